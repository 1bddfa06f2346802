/*
 * The single GL view creates the application object through a replaceable factory once its context
 * is current, and runs one frame per drawView call. Each frame first services the share link, then
 * lets the application draw unless it is paused or the catalogue suppresses the frame. While no
 * application exists, an engine device made on first use clears to the start colour instead.
 * Touches go to the open catalogue, otherwise to the overlay and the root's touch pad. As delegate
 * of the native text fields, the view enforces the global length limit and forwards edit begin and
 * return to the control named by each field's tag.
 */
#include "iPhone/EAGLView.h"
#include "AppState/AppStateIGP.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "iPhone/CustomControl.h"
#include "iPhone/DeviceServices.h"
#include "iPhone/MenuTextField.h"
#include "iPhone/PlatformHelpers.h"
#include "iPhone/ShareLink.h"
#include "iPhone/TessimShellApp.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"

EAGLView* g_pEAGLView = nullptr;
CatalogueView* g_pmyIGP = nullptr;
unsigned char g_enterIGP = 0;
OverlayView* g_pOrvane = nullptr;

namespace
{
// Until an application object draws, each frame shows this colour (R, G, B, bytes).
const unsigned char StartColour[3] = {0x20, 0x60, 0xA0};
// Left empty unless a factory is set; initWithCoder then makes a TessimShellApplication.
ShellApplicationFactory g_factory;

enum
{
    PHASE_BEGAN,
    PHASE_MOVED,
    PHASE_ENDED,
    PHASE_CANCELLED
};

// Null before the root exists; routeTouches then drops every touch.
CTouchpad* Touchpad()
{
    Root* root = Root::msSingleton;
    return root ? root->m_pTouchpad : nullptr;
}
} // namespace

void EAGLView::setApplicationFactory(ShellApplicationFactory factory)
{
    g_factory = std::move(factory);
}

EAGLView::~EAGLView()
{
    // The frame driver stops first, so no frame runs while the application and device are torn
    // down.
    stopAnimation();
    deleteApp();
    IndicatorDispose();
    // The driver's GL objects go while the view's context still exists.
    if (Device)
    {
        setCurrentContext();
        Device->drop();
    }
    // Only the registered view clears the global and the menu's text-field hook.
    if (g_pEAGLView == this)
    {
        g_pEAGLView = nullptr;
        RemoveShellTextFields();
    }
}

void EAGLView::deleteApp()
{
    if (!App) return;
    // The application is destroyed with this view's context current, so its GL objects go with
    // that context.
    setCurrentContext();
    App.reset();
}

bool EAGLView::initWithCoder(platform::Platform& platform)
{
    DecideDeviceCapabilities();
    if (!OstrelGLView::initWithCoder(platform)) return false;
    curTextField = nullptr;
    // Set before the hook is installed and the application is initialised, so any field made
    // during init finds this view as its delegate.
    g_pEAGLView = this;
    needRender = true;
    FramesDrawn = 0;
    setCurrentContext();
    InstallShellTextFields();
    // If the factory returns null, init is skipped and the view draws the start frame.
    App = g_factory ? g_factory() : std::make_unique<TessimShellApplication>();
    if (App && !App->init(platform.options().width, platform.options().height))
    {
        ostrel::os::Printer::log("The game cannot start on this system.", ostrel::ELL_ERROR);
        deleteApp();
        return false;
    }
    // The install report goes out once per start, before any catalogue can open: it writes the install
    // date a catalogue needs to start.
    Root* root = Root::Get();
    const int language = root ? static_cast<int>(root->m_eLanguage) : 0;
    // An index outside 0 to 7 falls back to 0; for example, 9 sends iLanguage[0].
    GSendInstallInfo(iLanguage[language >= 0 && language < 8 ? language : 0]);
    return true;
}

void EAGLView::drawView()
{
    // The share link starts and finishes here, also while the game is paused.
    if (g_bTouchTwitter && !IsTwitterRequestRunning())
    {
        TwitterInitialize();
        TouchTwitter();
    }
    UpdateTwitter();
    // A catalogue that need not render suppresses this frame's application draw.
    if (g_pmyIGP && !g_pmyIGP->MustRender()) needRender = false;
    if (App && App->isPaused())
    {
        needRender = false;
        // The phone drew its alerts over a paused game: the picture is drawn again, nothing advances.
        if (!g_pmyIGP && Screen && Screen->shell().topAlert())
        {
            setCurrentContext();
            App->redraw();
        }
    }
    if (needRender)
    {
        setCurrentContext();
        if (App)
            App->draw();
        else
            drawStartFrame();
        // Counts only frames that were actually drawn.
        ++FramesDrawn;
    }
    // Reset on every call, so a suppression lasts a single frame.
    needRender = true;
    // The application paces its frames itself; the view ignores 0.
    setAnimationFrameInterval(0);
}

void EAGLView::drawStartFrame()
{
    if (!DeviceTried)
    {
        // The device is tried once; a failure is logged and is not retried every frame.
        DeviceTried = true;
        ostrel::SCreationParameters params; // driver kind 1: the OpenGL ES 1 driver
        params.WindowWidth = backingWidth();
        params.WindowHeight = backingHeight();
        Device = ostrel::createDeviceEx(params);
        if (!Device)
            ostrel::os::Printer::log("The engine device cannot draw on this system.", ostrel::ELL_ERROR);
        else
            Device->getVideoDriver()->setClearColorImpl(
                ostrel::video::SColor(255, StartColour[0], StartColour[1], StartColour[2]));
    }
    if (!Device) return;
    ostrel::video::IVideoDriver* driver = Device->getVideoDriver();
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    driver->endScene2D();
    driver->endScene();
    driver->swapBuffers(3);
}

void EAGLView::routeTouches(const platform::TouchList& touches, int phase)
{
    CTouchpad* pad = Touchpad();
    if (!pad) return;
    for (const platform::Touch& t : touches)
    {
        // While the catalogue is open it takes every touch, and neither the overlay nor the pad
        // sees any.
        if (g_pmyIGP)
        {
            g_pmyIGP->handleTouch(t);
            continue;
        }
        // Ended and cancelled touches both report as released.
        const bool pressed = phase == PHASE_BEGAN || phase == PHASE_MOVED;
        if (g_pOrvane) g_pOrvane->handleTouch(t.location.x, t.location.y, pressed);
        if (phase == PHASE_CANCELLED)
        {
            // A cancel clears the whole pad instead of ending each touch; the overlay has already
            // been told of the release.
            pad->Clear();
            continue;
        }
        TouchParam p;
        // The touch identity serves as a pointer-sized key for the pad.
        p.touch = reinterpret_cast<void*>(static_cast<uintptr_t>(t.identity));
        p.pressed = pressed;
        // Negative coordinates clamp to 0 and the rest truncate, so -3.5 becomes 0 and 12.7
        // becomes 12.
        p.x = t.location.x > 0 ? static_cast<int>(static_cast<unsigned>(t.location.x)) : 0;
        p.y = t.location.y > 0 ? static_cast<int>(static_cast<unsigned>(t.location.y)) : 0;
        // These globals end up holding the last touch in the list.
        g_bMousePressed = pressed;
        g_mouseX = p.x;
        g_mouseY = p.y;
        if (phase == PHASE_BEGAN)
            pad->TouchBegin(p);
        else if (phase == PHASE_MOVED)
            pad->TouchUpdate(p);
        else
            pad->TouchEnd(p);
    }
    if (phase == PHASE_CANCELLED) ostrel::os::Printer::log("touch cancelled ", ostrel::ELL_INFORMATION);
}

void EAGLView::touchesBegan(const platform::TouchList& touches)
{
    routeTouches(touches, PHASE_BEGAN);
}

void EAGLView::touchesMoved(const platform::TouchList& touches)
{
    routeTouches(touches, PHASE_MOVED);
}

void EAGLView::touchesEnded(const platform::TouchList& touches)
{
    routeTouches(touches, PHASE_ENDED);
}

void EAGLView::touchesCancelled(const platform::TouchList& touches)
{
    routeTouches(touches, PHASE_CANCELLED);
}

bool EAGLView::shouldChangeCharacters(platform::TextField& field, int location, int length,
                                      const std::u16string& replacement)
{
    (void)location;
    const size_t now = field.text().size();
    // A negative limit counts as 0, so only changes that do not lengthen the text pass.
    const size_t limit = static_cast<size_t>(g_nEditBoxTextLengthMax > 0 ? g_nEditBoxTextLengthMax : 0);
    // A change may not make the text longer than the limit: a paste of any length used to pass while the
    // field held fewer characters, and the control's 130-unit text buffer then overflowed. Deleting and
    // same-length replacing always work.
    if (replacement.size() <= static_cast<size_t>(length)) return true;
    // Example: with 48 characters held, 2 selected and 5 pasted, the result is 48 - 2 + 5 = 51,
    // which a limit of 50 rejects.
    return now - static_cast<size_t>(length) + replacement.size() <= limit;
}

void EAGLView::didBeginEditing(platform::TextField& field)
{
    curTextField = &field;
    if (CCustomControl* control = ControlOfField(field)) control->BeginEdit();
}

bool EAGLView::shouldReturn(platform::TextField& field)
{
    // Cleared before EndEdit, so the return callback sees no current field.
    curTextField = nullptr;
    if (CCustomControl* control = ControlOfField(field)) control->EndEdit();
    if (CTouchpad* pad = Touchpad()) pad->Clear();
    return true;
}

void GNewIGP(CatalogueView* catalogue)
{
    g_pmyIGP = catalogue;
    g_enterIGP = 0;
}

int GPaintIGP()
{
    if (g_pmyIGP && g_pmyIGP->MustRender())
    {
        // The paint result is stored cut to one byte and returned.
        g_enterIGP = static_cast<unsigned char>(g_pmyIGP->PaintIGP());
        return g_enterIGP;
    }
    return 0;
}

// The view handed to GNewIGP is owned here and deleted.
void GDeleteIGP()
{
    delete g_pmyIGP;
    g_pmyIGP = nullptr;
}

void GNewOrvane(OverlayView* overlay)
{
    g_pOrvane = overlay;
}

int GUpdateOrvane()
{
    // Reports 1 when no overlay is open.
    return g_pOrvane ? g_pOrvane->Update() : 1;
}

void GDeleteOrvane()
{
    delete g_pOrvane;
    g_pOrvane = nullptr;
}
