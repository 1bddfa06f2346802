#include "iPhone/GLESAppDelegate.h"
#include "iPhone/EAGLView.h"

void GLESAppDelegate::applicationDidFinishLaunching()
{
    GlView->startAnimation();
}

void GLESAppDelegate::applicationWillResignActive()
{
    GlView->stopAnimation();
}

void GLESAppDelegate::applicationDidBecomeActive()
{
    GlView->startAnimation();
}

void GLESAppDelegate::applicationWillTerminate()
{
    GlView->stopAnimation();
}
