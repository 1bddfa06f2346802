#pragma once
// Touches as the phone delivers them: logical points on the 320 x 480 screen, origin at the top left.
#include <cstdint>
#include <vector>

namespace platform
{
enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Cancelled
};

struct Point
{
    float x = 0;
    float y = 0;
};

struct Touch
{
    // Stays the same from began to ended/cancelled; never reused for a later touch.
    uint64_t identity = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;
    Point previousLocation;
    int tapCount = 1;
    // Seconds on the display clock.
    double timestamp = 0;
};

using TouchList = std::vector<Touch>;

// What receives touches: the window's view.
class Responder
{
public:
    virtual ~Responder() = default;
    virtual void touchesBegan(const TouchList&) {}
    virtual void touchesMoved(const TouchList&) {}
    virtual void touchesEnded(const TouchList&) {}
    virtual void touchesCancelled(const TouchList&) {}
};

class PushPayload;

// The application's life cycle.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    // The launch with its options: the push notification that launched the program, or null. Delegates
    // that do not look at launch options finish launching as usual.
    virtual void applicationDidFinishLaunchingWithOptions(const PushPayload* remoteNotification)
    {
        (void)remoteNotification;
        applicationDidFinishLaunching();
    }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
};
} // namespace platform
