#include "iPhone/EAGLView.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "TessimApp.h"
#include "iPhone/DeviceServices.h"
#include "ostrel/os/Printer.h"
#include <cstdio>

EAGLView* g_pEAGLView = nullptr;

EAGLView::~EAGLView()
{
    stopAnimation();
    // The application's GL objects go while the view's context still exists.
    if (g_pApp)
    {
        setCurrentContext();
        delete g_pApp;
        g_pApp = nullptr;
    }
    if (g_pEAGLView == this) g_pEAGLView = nullptr;
}

bool EAGLView::initWithCoder(platform::Platform& platform)
{
    DecideDeviceCapabilities();
    if (!OstrelGLView::initWithCoder(platform)) return false;
    g_pEAGLView = this;
    FramesDrawn = 0;
    setCurrentContext();
    CTessimApp* app = new CTessimApp();
    g_pApp = app;
    if (!app->init(platform.options().width, platform.options().height))
    {
        ostrel::os::Printer::log("The game cannot start on this system.", ostrel::ELL_ERROR);
        delete app;
        g_pApp = nullptr;
        return false;
    }
    return true;
}

CTessimApp* EAGLView::app() const
{
    return g_pApp;
}

void EAGLView::drawView()
{
    if (g_pApp && !g_pApp->m_bPaused)
    {
        setCurrentContext();
        g_pApp->draw();
        ++FramesDrawn;
    }
    // The application paces its frames itself; the view ignores 0.
    setAnimationFrameInterval(0);
}

void EAGLView::feedTouches(const platform::TouchList& touches, int phase)
{
    Root* root = Root::Get();
    CTouchpad* pad = root ? root->m_pTouchpad : nullptr;
    if (!pad) return;
    for (const platform::Touch& t : touches)
    {
        TouchParam p;
        // The platform's touch identity stands for the touch object.
        p.touch = reinterpret_cast<void*>(static_cast<uintptr_t>(t.identity));
        p.pressed = phase != 2;
        p.x = t.location.x > 0 ? static_cast<int>(static_cast<unsigned int>(t.location.x)) : 0;
        p.y = t.location.y > 0 ? static_cast<int>(static_cast<unsigned int>(t.location.y)) : 0;
        g_bMousePressed = p.pressed;
        g_mouseX = p.x;
        g_mouseY = p.y;
        if (phase == 0)
            pad->TouchBegin(p);
        else if (phase == 1)
            pad->TouchUpdate(p);
        else
            pad->TouchEnd(p);
    }
}

void EAGLView::touchesBegan(const platform::TouchList& touches)
{
    feedTouches(touches, 0);
}

void EAGLView::touchesMoved(const platform::TouchList& touches)
{
    feedTouches(touches, 1);
}

void EAGLView::touchesEnded(const platform::TouchList& touches)
{
    feedTouches(touches, 2);
}

void EAGLView::touchesCancelled(const platform::TouchList&)
{
    Root* root = Root::Get();
    if (!root || !root->m_pTouchpad) return;
    root->m_pTouchpad->Clear();
    std::printf("touch cancelled \n");
}
