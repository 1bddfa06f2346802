/*
 * An OpenGL ES 1 driver built on the shared fixed-function driver template. createOpenGLES1Driver
 * constructs it, then calls genericDriverInit with the window size and stencil choice from the
 * device's creation parameters. It returns null when that initialization fails.
 */
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CMaterial.h"

namespace ostrel
{
namespace video
{
// The manager only keeps the driver's address here; it uses it once the driver is built.
COpenGLESDriver::COpenGLESDriver(IDevice* device)
    : CFixedGLDriver<COpenGLESDriver>(device, new CFixedGLShaderManager(static_cast<IVideoDriver*>(this)))
{
}

COpenGLESDriver::~COpenGLESDriver() {}

bool COpenGLESDriver::swapBuffers(int clearFlags)
{
    // Does nothing beyond calling the template's swapBuffers.
    return CFixedGLDriver<COpenGLESDriver>::swapBuffers(clearFlags);
}

IVideoDriver* createOpenGLES1Driver(IDevice* device)
{
    COpenGLESDriver* driver = new COpenGLESDriver(device);
    // With no device there are no parameters, so the size falls back to 320x480 and no stencil
    // buffer is requested.
    const SCreationParameters* params = device ? &device->getCreationParameters() : nullptr;
    const core::dimension2d<s32> size =
        params ? core::dimension2d<s32>(params->WindowWidth, params->WindowHeight)
               : core::dimension2d<s32>(320, 480);
    if (!driver->genericDriverInit(size, params && params->StencilBuffer))
    {
        // Drops the only reference, which frees the half-initialized driver.
        driver->drop();
        return nullptr;
    }
    return driver;
}
} // namespace video
} // namespace ostrel
