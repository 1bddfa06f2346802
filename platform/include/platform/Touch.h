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

// The application's life cycle.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
};
} // namespace platform
