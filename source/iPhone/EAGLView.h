#pragma once
// The game's GL view: creates the application object when it is set up, runs one application frame on
// every call of the frame driver, and hands touches to the touch pad.
#include "ostrel/os/OstrelGLView.h"

class CTessimApp;

class EAGLView : public OstrelGLView
{
public:
    ~EAGLView() override;
    bool initWithCoder(platform::Platform& platform) override;
    void drawView() override;

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

    long framesDrawn() const { return FramesDrawn; }
    CTessimApp* app() const;

private:
    // Sends a set of touches to the touch pad: began 0, moved 1, ended 2.
    void feedTouches(const platform::TouchList& touches, int phase);

    long FramesDrawn = 0;
};

// The view and the application object while they exist.
extern EAGLView* g_pEAGLView;
