#include "ostrel/os/OstrelGLView.h"
#include "ostrel/os/Printer.h"
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <cstdio>
#include <cstring>

namespace
{
OstrelGLView* Instance = nullptr;

// The OES frame-buffer entry points, when the GL has them.
struct FramebufferCalls
{
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
};

// Looked up once, with the first current context: the entry points are the same for every context.
FramebufferCalls framebufferCalls()
{
    static bool known = false;
    static FramebufferCalls calls;
    if (known) return calls;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return calls;
    known = true;
    if (!std::strstr(extensions, "GL_OES_framebuffer_object")) return calls;
    calls.bindFramebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(platform::glProcAddress("glBindFramebufferOES"));
    calls.checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(
        platform::glProcAddress("glCheckFramebufferStatusOES"));
    calls.deleteFramebuffers =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(platform::glProcAddress("glDeleteFramebuffersOES"));
    calls.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(
        platform::glProcAddress("glDeleteRenderbuffersOES"));
    return calls;
}
} // namespace

OstrelGLView::OstrelGLView() = default;

OstrelGLView::~OstrelGLView()
{
    stopAnimation();
    destroyFrameBuffer();
    Context.reset();
    // The device finds the view through the instance pointer; it must not outlive the view.
    if (Instance == this) Instance = nullptr;
}

OstrelGLView* OstrelGLView::OstrelViewInstance()
{
    return Instance;
}

bool OstrelGLView::initWithCoder(platform::Platform& platform)
{
    stopAnimation(); // a second set-up must not leave a driver behind
    Screen = &platform;
    OstrelGLView* previous = Instance;
    Instance = this;
    ViewRenderbuffer = ViewFramebuffer = DepthRenderbuffer = 0;
    BackingWidth = BackingHeight = 0;
    Context = platform.createContext(1);
    if (!Context || !Context->makeCurrent())
    {
        ostrel::os::Printer::log("Error while creating OpenGL context....", ostrel::ELL_ERROR);
        // Without it current, GL queries would answer for whatever context is current instead.
        Context.reset();
    }

    bool complete = createFrameBuffer();

    Animating = false;
    DisplayLink = AnimationTimer = 0;
    AnimationInterval = 1.0 / 60.0;
    DisplayLinkSupported = platform::compareVersions(platform.services().device().systemVersion, "3.1") >= 0;

    // A view that cannot draw must not be handed to the device as the screen.
    if (!complete)
    {
        Instance = previous;
        return false;
    }
    return true;
}

bool OstrelGLView::createFrameBuffer()
{
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0;
    GLenum status = 0;
    if (Context && Screen)
    {
        FramebufferCalls calls = framebufferCalls();
        ViewFramebuffer = ViewRenderbuffer = DepthRenderbuffer = 0;
        if (calls.bindFramebuffer) calls.bindFramebuffer(GL_FRAMEBUFFER_OES, ViewFramebuffer);
        BackingWidth = Screen->drawableWidth();
        BackingHeight = Screen->drawableHeight();
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_GREEN_BITS, &green);
        glGetIntegerv(GL_BLUE_BITS, &blue);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        status = calls.checkFramebufferStatus ? calls.checkFramebufferStatus(GL_FRAMEBUFFER_OES)
                                              : static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_OES);
    }
    // GL calls a zero-sized default frame buffer complete; nothing could be drawn into it, so it is not.
    bool complete = status == GL_FRAMEBUFFER_COMPLETE_OES && BackingWidth > 0 && BackingHeight > 0 &&
                    red >= 8 && green >= 8 && blue >= 8 && alpha >= 8 && depth >= 16;
    if (!complete)
    {
        char detail[160];
        std::snprintf(detail, sizeof detail, "status 0x%04x, %d x %d, colour %d%d%d%d, depth %d",
                      static_cast<unsigned>(status), BackingWidth, BackingHeight, red, green, blue, alpha,
                      depth);
        ostrel::os::Printer::log("failed to make complete framebuffer object.", detail, ostrel::ELL_ERROR);
    }
    return complete;
}

void OstrelGLView::destroyFrameBuffer()
{
    // Names of the drawable's own buffers are 0 and are never deleted; the calls only matter for
    // frame buffer objects of our own.
    if (ViewFramebuffer || ViewRenderbuffer || DepthRenderbuffer)
    {
        FramebufferCalls calls = framebufferCalls();
        if (ViewFramebuffer && calls.deleteFramebuffers) calls.deleteFramebuffers(1, &ViewFramebuffer);
        if (ViewRenderbuffer && calls.deleteRenderbuffers) calls.deleteRenderbuffers(1, &ViewRenderbuffer);
        if (DepthRenderbuffer && calls.deleteRenderbuffers) calls.deleteRenderbuffers(1, &DepthRenderbuffer);
    }
    ViewFramebuffer = ViewRenderbuffer = DepthRenderbuffer = 0;
}

void OstrelGLView::setCurrentContext()
{
    if (Context) Context->makeCurrent();
}

void OstrelGLView::flush()
{
    if (!Context) return;
    FramebufferCalls calls = framebufferCalls();
    // Present the view's own frame buffer even if a render target was left bound.
    if (calls.bindFramebuffer) calls.bindFramebuffer(GL_FRAMEBUFFER_OES, ViewFramebuffer);
    Context->presentRenderbuffer();
    if (calls.bindFramebuffer) calls.bindFramebuffer(GL_FRAMEBUFFER_OES, ViewFramebuffer);
}

void OstrelGLView::startAnimation()
{
    if (Animating || !Screen) return;
    platform::RunLoop& loop = Screen->runLoop();
    if (DisplayLinkSupported)
        DisplayLink = loop.addDisplayLink([this] { drawView(); }, AnimationFrameInterval);
    else
        AnimationTimer = loop.addTimer(AnimationInterval, [this] { drawView(); });
    Animating = true;
}

void OstrelGLView::stopAnimation()
{
    if (!Animating) return;
    Animating = false;
    // The drivers died with their platform if it went first.
    if (Screen != platform::Platform::current())
    {
        DisplayLink = AnimationTimer = 0;
        return;
    }
    platform::RunLoop& loop = Screen->runLoop();
    if (DisplayLinkSupported)
    {
        loop.invalidate(DisplayLink);
        DisplayLink = 0;
    }
    else
    {
        loop.invalidate(AnimationTimer);
        AnimationTimer = 0;
    }
}

void OstrelGLView::setAnimationFrameInterval(int frameInterval)
{
    if (frameInterval < 1) return;
    AnimationFrameInterval = frameInterval;
    if (Animating)
    {
        stopAnimation();
        startAnimation();
    }
}

void OstrelGLView::layoutSubviews()
{
    startAnimation();
}

void OstrelGLView::drawView()
{
    std::fputs("(void) drawView:(id)sender - reimplement me ! Your gamelogic stuff goes in here :) \n",
               stdout);
}
