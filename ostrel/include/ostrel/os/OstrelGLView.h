#pragma once
// The engine's OpenGL ES view: owns the GL ES 1 context, the frame buffer it draws into and the frame
// driver that calls drawView() once per display frame. The application derives its own view from it,
// overrides drawView() to run a frame, and the device presents each finished frame through flush().
//
// The frame buffer is the default frame buffer of the platform's drawable (frame buffer object 0), made
// with RGBA8 colour and 16-bit depth: the drawable already is the screen, so no frame buffer object of
// our own is needed, and binding frame buffer 0 returns drawing to the screen as the driver expects.
#include "platform/Platform.h"
#include <memory>

class OstrelGLView : public platform::Responder
{
public:
    OstrelGLView();
    // Stops the frame driver, destroys the frame buffer and releases the context.
    ~OstrelGLView() override;
    OstrelGLView(const OstrelGLView&) = delete;
    OstrelGLView& operator=(const OstrelGLView&) = delete;

    // Set-up on the platform's screen: context, frame buffer, choice of frame driver. False when the view
    // cannot draw (no context, or the frame buffer is incomplete); the failure has been logged.
    virtual bool initWithCoder(platform::Platform& platform);

    // The last view whose set-up succeeded and that still lives, or null.
    static OstrelGLView* OstrelViewInstance();

    bool createFrameBuffer();
    void destroyFrameBuffer();
    void setCurrentContext();
    // Presents the frame buffer's picture.
    void flush();

    // The frame driver: a display link when the OS has one (3.1 and later), else a 1/60 s timer.
    // Starting while running and stopping while stopped do nothing.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return Animating; }

    int animationFrameInterval() const { return AnimationFrameInterval; }
    // Values below 1 are ignored; a running driver restarts with the new interval.
    void setAnimationFrameInterval(int frameInterval);
    double animationInterval() const { return AnimationInterval; }
    void setAnimationInterval(double seconds) { AnimationInterval = seconds; }
    // The repeating timer while it runs, else 0.
    platform::RunLoop::Handle animationTimer() const { return AnimationTimer; }
    void setAnimationTimer(platform::RunLoop::Handle timer) { AnimationTimer = timer; }
    platform::RunLoop::Handle displayLink() const { return DisplayLink; }
    platform::GLContext* context() const { return Context.get(); }
    void setContext(std::unique_ptr<platform::GLContext> context) { Context = std::move(context); }

    bool isDisplayLinkSupported() const { return DisplayLinkSupported; }
    int backingWidth() const { return BackingWidth; }
    int backingHeight() const { return BackingHeight; }
    platform::Platform* screen() const { return Screen; }

    virtual void layoutSubviews();
    // The frame callback; the application's view replaces it.
    virtual void drawView();

protected:
    platform::Platform* Screen = nullptr;
    int BackingWidth = 0;
    int BackingHeight = 0;
    bool Animating = false;
    bool DisplayLinkSupported = false;
    int AnimationFrameInterval = 0;
    platform::RunLoop::Handle DisplayLink = 0;
    platform::RunLoop::Handle AnimationTimer = 0;
    double AnimationInterval = 1.0 / 60.0;
    std::unique_ptr<platform::GLContext> Context;
    // GL names of the frame buffer and its render buffers; 0 when absent (the drawable's own buffers).
    unsigned ViewRenderbuffer = 0;
    unsigned ViewFramebuffer = 0;
    unsigned DepthRenderbuffer = 0;
};
