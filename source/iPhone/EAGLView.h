#pragma once
// The game's GL view: creates the application object and runs one of its frames on every call of the frame
// driver, routes touches (to the promotion catalogue while it is open, else to the community overlay and the
// touch pad) and is the delegate of the native text fields laid over it.
#include "iPhone/ShellApplication.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Shell.h"

namespace ostrel
{
class IDevice;
}

// What the shell needs of the promotion catalogue and the community overlay while they are open.
class CatalogueView
{
public:
    virtual ~CatalogueView() = default;
    virtual bool MustRender() = 0;
    virtual int PaintIGP() = 0;
    virtual void handleTouch(const platform::Touch& touch) = 0;
    virtual void HideNotify() {}
    virtual void ShowNotify() {}
};
class OverlayView
{
public:
    virtual ~OverlayView() = default;
    virtual void handleTouch(float x, float y, bool pressed) = 0;
    virtual int Update() = 0;
};

class EAGLView : public OstrelGLView, public platform::TextFieldDelegate
{
public:
    ~EAGLView() override;
    bool initWithCoder(platform::Platform& platform) override;
    void drawView() override;

    void touchesBegan(const platform::TouchList& touches) override;
    void touchesMoved(const platform::TouchList& touches) override;
    void touchesEnded(const platform::TouchList& touches) override;
    void touchesCancelled(const platform::TouchList& touches) override;

    bool shouldChangeCharacters(platform::TextField& field, int location, int length,
                                const std::u16string& replacement) override;
    void didBeginEditing(platform::TextField& field) override;
    bool shouldReturn(platform::TextField& field) override;

    // How the view makes the application object (the game's own when none is set; tests set their own).
    static void setApplicationFactory(ShellApplicationFactory factory);
    ShellApplication* app() const { return App.get(); }
    // Deletes the application object (termination).
    void deleteApp();

    platform::TextField* curTextField = nullptr;
    bool needRender = true;
    long framesDrawn() const { return FramesDrawn; }
    ostrel::IDevice* device() const { return Device; }

private:
    void drawStartFrame();
    void routeTouches(const platform::TouchList& touches, int phase);

    std::unique_ptr<ShellApplication> App;
    bool DeviceTried = false;
    ostrel::IDevice* Device = nullptr;
    long FramesDrawn = 0;
};

extern EAGLView* g_pEAGLView;
extern CatalogueView* g_pmyIGP;
extern unsigned char g_enterIGP;
extern OverlayView* g_pOrvane;
// The share-link request and its language (defined with the information menu that sets them).
extern unsigned char g_bTouchTwitter;
extern int languageSelectedNumber;

// Entry points of the catalogue and the overlay (their subsystems make the views they hand in).
void GNewIGP(CatalogueView* catalogue);
// Makes the promotion catalogue in the catalogue language given (ShellCatalogue.cpp).
void GNewIGP(int languageIndex);
// Reports the installation to the promotion service and writes the install date the catalogue needs.
void GSendInstallInfo(int languageIndex);
int GPaintIGP();
void GDeleteIGP();
void GNewOrvane(OverlayView* overlay);
int GUpdateOrvane();
void GDeleteOrvane();
