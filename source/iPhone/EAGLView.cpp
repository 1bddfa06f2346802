#include "iPhone/EAGLView.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"

namespace
{
// Until the application object draws, each frame shows this colour (R, G, B, bytes).
const unsigned char StartColour[3] = {0x20, 0x60, 0xA0};
} // namespace

EAGLView::~EAGLView()
{
    // The driver's GL objects go while the view's context still exists.
    if (Device)
    {
        setCurrentContext();
        Device->drop();
    }
}

bool EAGLView::initWithCoder(platform::Platform& platform)
{
    if (!OstrelGLView::initWithCoder(platform)) return false;
    Paused = false;
    FramesDrawn = 0;
    return true;
}

void EAGLView::drawView()
{
    if (!Paused)
    {
        drawFrame();
        ++FramesDrawn;
    }
    // The application paces its frames itself; the view ignores 0.
    setAnimationFrameInterval(0);
}

void EAGLView::drawFrame()
{
    setCurrentContext();
    if (!DeviceTried)
    {
        DeviceTried = true;
        ostrel::SCreationParameters params; // driver kind 1: the OpenGL ES 1 driver
        params.WindowWidth = backingWidth();
        params.WindowHeight = backingHeight();
        Device = ostrel::createDeviceEx(params);
        if (!Device)
            ostrel::os::Printer::log("The engine device cannot draw on this system.", ostrel::ELL_ERROR);
        else
        {
            ostrel::video::IVideoDriver* driver = Device->getVideoDriver();
            driver->setClearColorImpl(
                ostrel::video::SColor(255, StartColour[0], StartColour[1], StartColour[2]));
            driver->clearBuffers(3);
        }
    }
    if (!Device) return;
    // The frame protocol of the engine; swapBuffers presents and clears for the next frame.
    ostrel::video::IVideoDriver* driver = Device->getVideoDriver();
    driver->beginScene();
    driver->beginScene2D();
    driver->endScene2D();
    driver->endScene();
    driver->swapBuffers(3);
}
