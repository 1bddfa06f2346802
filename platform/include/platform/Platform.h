#pragma once
// The phone's OS as the program sees it: one screen with a GL ES drawable, the main run loop with its
// frame drivers, touches, the application's life cycle and the small system services.
//   sdl       a window on the desktop, frames paced at 60 Hz, mouse and touch screen as touches
//   headless  no window; frames run as fast as the caller asks; touches are scripted
// Both keep the last presented picture, which captureFrame writes as PNG.
#include "platform/GLContext.h"
#include "platform/Image.h"
#include "platform/Keyboard.h"
#include "platform/RunLoop.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/Touch.h"
#include <memory>
#include <string>

namespace platform
{
enum class Backend
{
    Sdl,
    Headless
};

struct PlatformOptions
{
    Backend backend = Backend::Headless;
    // Logical screen in points; the drawable has one pixel per point.
    int width = 320;
    int height = 480;
    // Window pixels per point (sdl).
    int scale = 1;
    // Whether losing the window's focus interrupts the application as a phone call would (sdl); minimising
    // always does. Off keeps a game running beside another window, e.g. two games on one desktop.
    bool pauseWhenUnfocused = true;
    // Empty: resolved from the environment (see Services.h).
    std::string documentsDir;
    std::string bundleDir;
    // The device's music library (see MediaLibrary.h); empty: resolved from the environment.
    std::string musicDir;
    DeviceInfo device;
    // Depth bits of the drawable.
    int depthBits = 16;
    std::string title = "Tessim";
};

class Platform
{
public:
    // Null (with the reason in *error) when the back-end cannot start. One platform at a time.
    static std::unique_ptr<Platform> create(const PlatformOptions& options, std::string* error);
    // The live platform, or null.
    static Platform* current();
    virtual ~Platform();

    Backend backend() const { return Options.backend; }
    const PlatformOptions& options() const { return Options; }
    Services& services() { return TheServices; }
    Shell& shell() { return TheShell; }
    RunLoop& runLoop() { return Loop; }

    // GL ES context for the drawable; null when it cannot be made.
    virtual std::unique_ptr<GLContext> createContext(int api) = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    virtual SurfaceFormat drawableFormat() const = 0;

    void setDelegate(ApplicationDelegate* delegate) { Delegate = delegate; }
    void setRootView(Responder* view) { RootView = view; }
    // Keys and typed text that no text field of the shell takes go to the listener (not owned).
    void setKeyboardListener(KeyboardListener* listener) { Keyboard = listener; }
    KeyboardListener* keyboardListener() const { return Keyboard; }
    virtual Clipboard& clipboard() { return OwnClipboard; }
    // Scripted keys and text, handed on at once as the window would.
    void pressKey(int key, bool shift = false, bool control = false);
    void typeText(const std::string& utf8);

    // The application's life: launch (did finish launching, then did become active), display frames,
    // terminate (will terminate, once). run() does all three; maxFrames 0 runs until quit is asked.
    void launch();
    // A push notification that launches the program (handed to the delegate with the launch).
    void setLaunchNotification(const PushPayload& payload) { LaunchNotification = payload; }
    // One display frame: events and scripted touches, due timers, display links. False once quit.
    bool step();
    void terminate();
    int run(long maxFrames);
    void requestQuit() { QuitRequested = true; }
    bool quitRequested() const { return QuitRequested; }
    long framesRun() const { return Frames; }

    bool isActive() const { return Active; }
    void resignActive();
    void becomeActive();

    // Scripted touches, delivered at the next step. `finger` names one finger until it is lifted.
    void touchDown(int finger, float x, float y);
    void touchMove(int finger, float x, float y);
    void touchUp(int finger, float x, float y);
    void touchCancel(int finger);

    const Image& lastPresentedFrame() const { return LastFrame; }
    long presentedFrames() const { return Presented; }
    bool captureFrame(const std::string& path, std::string* error) const;

protected:
    explicit Platform(const PlatformOptions& options);
    // Back-end events up to now; may deliver touches and life-cycle changes.
    virtual void pumpEvents() = 0;
    // Waits for the next display refresh and returns the display time in milliseconds.
    virtual double nextDisplayTime() = 0;
    // Shows a presented picture (the window back-end draws it).
    virtual void showFrame(const Image&) {}

    // Called by contexts when they present: the picture read back from the drawable.
    void framePresented();
    Image& frameStore() { return LastFrame; }

    // Touch input in logical points; `source` names one finger of one device.
    void inputDown(uint64_t source, float x, float y);
    void inputMove(uint64_t source, float x, float y);
    void inputUp(uint64_t source, float x, float y);
    void inputCancel(uint64_t source);
    void inputKey(const KeyInput& key)
    {
        if (Keyboard) Keyboard->keyInput(key);
    }
    // Touches of one event go out together: open a batch, feed it, then flush.
    void flushTouches();
    double displayTimeSeconds() const { return EventTimeMs / 1000.0; }

    PlatformOptions Options;

private:
    struct Pending;
    struct Tracked;
    void dispatch(TouchPhase phase, TouchList& list);

    Services TheServices;
    Shell TheShell;
    PushPayload LaunchNotification;
    RunLoop Loop;
    ApplicationDelegate* Delegate = nullptr;
    Responder* RootView = nullptr;
    KeyboardListener* Keyboard = nullptr;
    MemoryClipboard OwnClipboard;
    bool Launched = false;
    bool Terminated = false;
    bool Active = false;
    bool QuitRequested = false;
    long Frames = 0;
    double EventTimeMs = 0;
    long Presented = 0;
    Image LastFrame;

    std::vector<Pending> Script;
    std::vector<Tracked> Down;
    TouchList Batch[5];
    uint64_t NextIdentity = 1;
    Point LastTapLocation;
    double LastTapTime = -1e9;
    int LastTapCount = 0;
};
} // namespace platform
