#include "iPhone/EAGLView.h"
#include <GLES/gl.h>

namespace
{
// Until the application object draws, each frame shows this colour (R, G, B, bytes).
const unsigned char StartColour[3] = {0x20, 0x60, 0xA0};
} // namespace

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
    glClearColor(StartColour[0] / 255.0f, StartColour[1] / 255.0f, StartColour[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    flush();
}
