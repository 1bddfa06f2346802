#pragma once
// The game's GL view: runs one frame of the application on every call of the frame driver.
#include "ostrel/os/OstrelGLView.h"

class EAGLView : public OstrelGLView
{
public:
    bool initWithCoder(platform::Platform& platform) override;
    void drawView() override;

    // While paused the frame driver keeps running but no frame is drawn.
    void setPaused(bool paused) { Paused = paused; }
    bool isPaused() const { return Paused; }
    long framesDrawn() const { return FramesDrawn; }

private:
    // Draws and presents one frame of the application.
    void drawFrame();

    bool Paused = false;
    long FramesDrawn = 0;
};
