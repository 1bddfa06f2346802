#include "iPhone/GLESAppDelegate.h"
#include "TessimApp.h"
#include "TessimLog.h"
#include "iPhone/EAGLView.h"

void GLESAppDelegate::applicationDidFinishLaunching()
{
    GlView->startAnimation();
}

void GLESAppDelegate::applicationWillResignActive()
{
    if (!g_pApp) return;
    GlView->stopAnimation();
    g_pApp->Pause();
    g_pApp->NetPause();
}

void GLESAppDelegate::applicationDidBecomeActive()
{
    if (!g_pApp) return;
    GlView->startAnimation();
    g_pApp->Resume();
    g_pApp->NetResume();
}

void GLESAppDelegate::applicationWillTerminate()
{
    CloseTessimLog();
    GlView->stopAnimation();
    // Nothing is saved here: settings are saved whenever they change.
    if (g_pApp)
    {
        GlView->setCurrentContext();
        delete g_pApp;
        g_pApp = nullptr;
    }
}
