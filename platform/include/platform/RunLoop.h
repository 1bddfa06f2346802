#pragma once
// Frame drivers of the main thread: display links that fire with the display's refresh, and repeating
// timers. The back-end tells the loop when a display frame happens and what time it is; callbacks may
// add and invalidate drivers (their own included) while they run.
#include <cstdint>
#include <functional>
#include <vector>

namespace platform
{
class RunLoop
{
public:
    using Callback = std::function<void()>;
    // 0 names no driver.
    using Handle = uint32_t;

    // Fires every frameInterval-th display frame; intervals below 1 count as 1.
    Handle addDisplayLink(Callback callback, int frameInterval);
    // Fires every `seconds` of loop time, first one period after now; missed periods are skipped.
    Handle addTimer(double seconds, Callback callback);
    void invalidate(Handle handle);
    bool isValid(Handle handle) const;
    size_t activeDrivers() const;

    // Loop time in milliseconds, as last given by the back-end.
    double now() const { return NowMs; }
    // Moves loop time forward and fires the timers that became due.
    void advanceTo(double nowMs);
    // One refresh of the display: fires the display links whose interval is up.
    void displayFrame();

private:
    struct Driver
    {
        Handle handle;
        bool isTimer;
        int frameInterval;
        int framesWaited;
        double periodMs;
        double dueMs;
        Callback callback;
    };
    Driver* find(Handle handle);

    std::vector<Driver> Drivers;
    Handle NextHandle = 1;
    double NowMs = 0;
};
} // namespace platform
