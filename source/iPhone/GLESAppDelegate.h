#pragma once
// The application delegate: the frame driver runs while the application is active.
#include "platform/Touch.h"

class EAGLView;

class GLESAppDelegate : public platform::ApplicationDelegate
{
public:
    explicit GLESAppDelegate(EAGLView* glView) : GlView(glView) {}

    void applicationDidFinishLaunching() override;
    void applicationWillResignActive() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;

    EAGLView* glView() const { return GlView; }

private:
    EAGLView* GlView;
};
