#pragma once
// The game's GL view: runs one frame of the application on every call of the frame driver.
#include "ostrel/os/OstrelGLView.h"

namespace ostrel
{
class IDevice;
}

class EAGLView : public OstrelGLView
{
public:
    ~EAGLView() override;
    bool initWithCoder(platform::Platform& platform) override;
    void drawView() override;

    // While paused the frame driver keeps running but no frame is drawn.
    void setPaused(bool paused) { Paused = paused; }
    bool isPaused() const { return Paused; }
    long framesDrawn() const { return FramesDrawn; }
    // The engine device drawing into this view, made with the first frame; null before or when
    // GL cannot carry the engine's driver.
    ostrel::IDevice* device() const { return Device; }

private:
    // Draws and presents one frame of the application.
    void drawFrame();

    bool Paused = false;
    bool DeviceTried = false;
    ostrel::IDevice* Device = nullptr;
    long FramesDrawn = 0;
};
