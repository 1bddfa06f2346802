/*
 * Runs the simulated application: it checks options, keeps a single live instance, resolves the
 * bundle, Documents and music folders, and drives the delegate through launch, becoming active,
 * resigning and termination. Each step() pumps events, polls the audio queues, replays touches
 * scripted through touchDown and its siblings, then advances the run loop's timers and display
 * links. Touch input goes through inputDown, inputMove, inputUp and inputCancel, which keep held
 * fingers in Down and gather changed touches into Batch by phase. flushTouches then hands each
 * phase's batch to dispatch, which routes it to an alert, a text field or the root view.
 */
#include "platform/Platform.h"
#include "platform/Audio.h"
#include "platform/MediaLibrary.h"
#include "posix/Backends.h"
#include <cmath>
#include <cstdio>

namespace platform
{
namespace
{
// The one Platform alive, set at the end of the constructor and cleared by its destructor; create
// refuses a second instance while it is set.
Platform* Current = nullptr;
// Two taps count as one multi-tap when the second begins this soon and this near after the first ends.
const double MultiTapSeconds = 0.35;
const float MultiTapDistance = 20.0f;
} // namespace

// A touch change queued by touchDown, touchMove, touchUp or touchCancel and replayed on the next
// step; x and y are unused for Cancel.
struct Platform::Pending
{
    enum Kind
    {
        Down,
        Move,
        Up,
        Cancel
    } kind;
    int finger;
    float x, y;
};

// A finger held down: source identifies it across its input events, and touch is its latest state,
// copied into a batch on each change.
struct Platform::Tracked
{
    uint64_t source;
    Touch touch;
};

// Validates before building, so no backend starts on bad options; sizes may be zero and scale must
// lie in 1..8. Any backend other than Sdl gets the headless platform.
std::unique_ptr<Platform> Platform::create(const PlatformOptions& options, std::string* error)
{
    if (Current)
    {
        if (error) *error = "a platform is running already";
        return nullptr;
    }
    if (options.width < 0 || options.height < 0)
    {
        if (error) *error = "negative screen size";
        return nullptr;
    }
    if (options.scale < 1 || options.scale > 8)
    {
        if (error) *error = "window scale must be between 1 and 8";
        return nullptr;
    }
    if (options.backend == Backend::Sdl) return createSdlPlatform(options, error);
    return createHeadlessPlatform(options, error);
}

Platform* Platform::current()
{
    return Current;
}

Platform::Platform(const PlatformOptions& options) : Options(options)
{
    EnvLookup env = processEnvironment();
    // Absolute now: the device moves the working folder to the bundle once it starts.
    TheServices = Services(absolutePath(resolveBundleDir(options.bundleDir, env)),
                           absolutePath(resolveDocumentsDir(options.documentsDir, env)),
                           preferredLanguagesFromLocale(env), options.device);
    // The phone always has a Documents folder; make ours exist too.
    if (TheServices.documentsDir().empty())
        std::fprintf(stderr, "platform: no Documents folder (set HOME, XDG_DATA_HOME or TESSIM_DOCUMENTS)\n");
    else if (!makeDirectories(TheServices.documentsDir()))
        std::fprintf(stderr, "platform: cannot create the Documents folder %s\n",
                     TheServices.documentsDir().c_str());
    MediaLibrary::shared().setFolder(absolutePath(resolveMusicDir(options.musicDir, env)));
    Current = this;
}

Platform::~Platform()
{
    if (Current == this) Current = nullptr;
}

// Runs once: the delegate hears of launching, with the launch notification only when one is set,
// and then the application becomes active.
void Platform::launch()
{
    if (Launched) return;
    Launched = true;
    if (Delegate)
        Delegate->applicationDidFinishLaunchingWithOptions(LaunchNotification.empty() ? nullptr
                                                                                      : &LaunchNotification);
    becomeActive();
}

void Platform::terminate()
{
    // Only a launched, not yet terminated platform terminates; resigning first cancels held
    // touches before the delegate hears applicationWillTerminate.
    if (!Launched || Terminated) return;
    Terminated = true;
    QuitRequested = true;
    if (Active) resignActive();
    if (Delegate) Delegate->applicationWillTerminate();
}

bool Platform::step()
{
    // Launching lazily lets step be called on its own; a quit requested during launch stops the
    // frame before any events are pumped.
    if (!Launched) launch();
    if (QuitRequested) return false;
    double time = nextDisplayTime();
    EventTimeMs = time;
    pumpEvents();
    // The music queue refills its buffers on the main thread, between frames.
    AudioQueue::pollAll();

    // Touch handlers may script more touches: those wait for the next frame.
    std::vector<Pending> script;
    script.swap(Script);
    for (const Pending& p : script)
    {
        // Scripted fingers map to sources from 0x100000000 upward: finger 0 becomes 0x100000000
        // and finger 3 becomes 0x100000003, so each finger number keeps one source across its
        // Down, Move and Up.
        uint64_t source = 0x100000000ull + static_cast<uint32_t>(p.finger);
        switch (p.kind)
        {
        case Pending::Down:
            inputDown(source, p.x, p.y);
            break;
        case Pending::Move:
            inputMove(source, p.x, p.y);
            break;
        case Pending::Up:
            inputUp(source, p.x, p.y);
            break;
        case Pending::Cancel:
            inputCancel(source);
            break;
        }
        // Each scripted change is its own event, as a real finger's would be.
        flushTouches();
    }
    // A touch handler may have requested quitting; then neither timers nor the display frame run.
    if (QuitRequested) return false;

    // Timers fire before display links, both at this frame's time; Frames counts only frames that
    // got this far.
    Loop.advanceTo(time);
    Loop.displayFrame();
    ++Frames;
    return !QuitRequested;
}

int Platform::run(long maxFrames)
{
    launch();
    // A maxFrames of zero or less runs until something requests quitting; terminate runs either
    // way, and the result is always 0.
    while (!QuitRequested && (maxFrames <= 0 || Frames < maxFrames))
        step();
    terminate();
    return 0;
}

void Platform::resignActive()
{
    if (!Active) return;
    Active = false;
    // An interrupted application loses its touches.
    while (!Down.empty())
        inputCancel(Down.front().source);
    // inputCancel removes each finger from Down, so the loop above ends; the cancellations go out
    // as one Cancelled batch before the delegate is told.
    flushTouches();
    if (Delegate) Delegate->applicationWillResignActive();
}

void Platform::becomeActive()
{
    // A terminated application never becomes active again.
    if (Active || Terminated) return;
    Active = true;
    if (Delegate) Delegate->applicationDidBecomeActive();
}

void Platform::touchDown(int finger, float x, float y)
{
    // Scripted touches only queue here; the next step replays them, each flushed as its own event.
    Script.push_back({Pending::Down, finger, x, y});
}
void Platform::touchMove(int finger, float x, float y)
{
    Script.push_back({Pending::Move, finger, x, y});
}
void Platform::touchUp(int finger, float x, float y)
{
    Script.push_back({Pending::Up, finger, x, y});
}
void Platform::touchCancel(int finger)
{
    Script.push_back({Pending::Cancel, finger, 0, 0});
}

void Platform::inputDown(uint64_t source, float x, float y)
{
    // A second Down for a held source is dropped. Each new touch gets a fresh identity, and its
    // tapCount continues the last tap when this Down comes close enough in place and time to the
    // last Up.
    for (const Tracked& t : Down)
        if (t.source == source) return; // a finger cannot go down twice
    Touch touch;
    touch.identity = NextIdentity++;
    touch.phase = TouchPhase::Began;
    touch.location = {x, y};
    touch.previousLocation = touch.location;
    touch.timestamp = displayTimeSeconds();
    // For example, an Up at (100, 100) at 1.00 s with tapCount 1, then a Down at (110, 95) at 1.20
    // s: 10 and 5 points away and 0.20 s later, so tapCount is 2; at 1.40 s it would start again
    // at 1.
    bool near = std::fabs(x - LastTapLocation.x) <= MultiTapDistance &&
                std::fabs(y - LastTapLocation.y) <= MultiTapDistance;
    touch.tapCount = (near && touch.timestamp - LastTapTime <= MultiTapSeconds) ? LastTapCount + 1 : 1;
    Down.push_back({source, touch});
    Batch[static_cast<int>(TouchPhase::Began)].push_back(touch);
}

void Platform::inputMove(uint64_t source, float x, float y)
{
    for (Tracked& t : Down)
    {
        if (t.source != source) continue;
        // Moves for unknown sources, and moves that leave the location unchanged, produce no
        // event; otherwise the stored touch is updated and a copy joins the Moved batch.
        if (t.touch.location.x == x && t.touch.location.y == y) return;
        t.touch.previousLocation = t.touch.location;
        t.touch.location = {x, y};
        t.touch.phase = TouchPhase::Moved;
        t.touch.timestamp = displayTimeSeconds();
        Batch[static_cast<int>(TouchPhase::Moved)].push_back(t.touch);
        return;
    }
}

void Platform::inputUp(uint64_t source, float x, float y)
{
    for (size_t i = 0; i < Down.size(); ++i)
    {
        if (Down[i].source != source) continue;
        Touch touch = Down[i].touch;
        touch.previousLocation = touch.location;
        touch.location = {x, y};
        touch.phase = TouchPhase::Ended;
        touch.timestamp = displayTimeSeconds();
        // Every Up, wherever it ends, becomes the reference for the next multi-tap.
        LastTapLocation = touch.location;
        LastTapTime = touch.timestamp;
        LastTapCount = touch.tapCount;
        Down.erase(Down.begin() + static_cast<long>(i));
        Batch[static_cast<int>(TouchPhase::Ended)].push_back(touch);
        return;
    }
}

void Platform::inputCancel(uint64_t source)
{
    for (size_t i = 0; i < Down.size(); ++i)
    {
        if (Down[i].source != source) continue;
        Touch touch = Down[i].touch;
        touch.previousLocation = touch.location;
        // A cancelled touch keeps its last location and does not count as a tap.
        touch.phase = TouchPhase::Cancelled;
        touch.timestamp = displayTimeSeconds();
        Down.erase(Down.begin() + static_cast<long>(i));
        Batch[static_cast<int>(TouchPhase::Cancelled)].push_back(touch);
        return;
    }
}

void Platform::flushTouches()
{
    // Phases go out in a fixed order, Began, Moved, Ended, Cancelled, and empty phases are
    // skipped.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
    {
        TouchList& list = Batch[static_cast<int>(phase)];
        if (list.empty()) continue;
        TouchList out;
        // Swapping empties the batch before dispatch, so the list handed on is a private copy and
        // the batch is ready for the next change.
        out.swap(list);
        dispatch(phase, out);
    }
}

void Platform::dispatch(TouchPhase phase, TouchList& list)
{
    // An alert is modal: its buttons take the touches and the view hears of none.
    if (TheShell.topAlert())
    {
        // Only touches that end on a button answer it, and the first button that accepts ends the
        // dispatch; every other phase is dropped while an alert is up.
        if (phase == TouchPhase::Ended)
            for (const Touch& t : list)
            {
                const std::vector<Rect>& rects = TheShell.alertButtonRects();
                for (size_t b = 0; b < rects.size(); ++b)
                    if (rects[b].contains(t.location.x, t.location.y) &&
                        TheShell.answerAlert(static_cast<int>(b)))
                        return;
            }
        return;
    }
    // A text field lies over the view: a touch that begins on it goes to the field.
    if (phase == TouchPhase::Began)
    {
        TouchList rest;
        for (const Touch& t : list)
            if (!TheShell.tapTextFields(t.location.x, t.location.y)) rest.push_back(t);
        if (rest.empty()) return;
        list.swap(rest);
    }
    // Without a root view the touches are dropped.
    if (!RootView) return;
    switch (phase)
    {
    case TouchPhase::Began:
        RootView->touchesBegan(list);
        break;
    case TouchPhase::Moved:
        RootView->touchesMoved(list);
        break;
    case TouchPhase::Ended:
        RootView->touchesEnded(list);
        break;
    case TouchPhase::Cancelled:
        RootView->touchesCancelled(list);
        break;
    case TouchPhase::Stationary:
        break;
    }
}

void Platform::framePresented()
{
    ++Presented;
    showFrame(LastFrame);
}

bool Platform::captureFrame(const std::string& path, std::string* error) const
{
    // Writing is refused until framePresented has run at least once, since LastFrame holds nothing
    // shown before that.
    if (Presented == 0)
    {
        if (error) *error = "no frame has been presented";
        return false;
    }
    return writePng(path, LastFrame, error);
}
} // namespace platform
