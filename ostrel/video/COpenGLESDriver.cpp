#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CNullShaderManager.h"

namespace ostrel
{
namespace video
{
namespace
{
// The fixed-function shader manager comes with the material system; until it is in the build
// the driver's shaders are plain named shaders.
IShaderManager* makeShaderManager() { return new CNullShaderManager(); }
} // namespace

COpenGLESDriver::COpenGLESDriver(IDevice* device) : CFixedGLDriver<COpenGLESDriver>(device, makeShaderManager()) {}

COpenGLESDriver::~COpenGLESDriver() {}

bool COpenGLESDriver::swapBuffers(int clearFlags) { return CFixedGLDriver<COpenGLESDriver>::swapBuffers(clearFlags); }

IVideoDriver* createOpenGLES1Driver(IDevice* device)
{
    COpenGLESDriver* driver = new COpenGLESDriver(device);
    const SCreationParameters* params = device ? &device->getCreationParameters() : nullptr;
    const core::dimension2d<s32> size = params ? core::dimension2d<s32>(params->WindowWidth, params->WindowHeight)
                                               : core::dimension2d<s32>(320, 480);
    if (!driver->genericDriverInit(size, params && params->StencilBuffer))
    {
        driver->drop();
        return nullptr;
    }
    return driver;
}
} // namespace video
} // namespace ostrel
