#include "platform/RunLoop.h"
#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
// Loop time is a double of milliseconds; a period of 1/60 s summed up must still meet the display time.
const double Slack = 1e-6;
// The shortest period a timer may have, as the phone's timers have one.
const double MinimumPeriodMs = 0.1;
} // namespace

RunLoop::Driver* RunLoop::find(Handle handle)
{
    for (Driver& d : Drivers)
        if (d.handle == handle) return &d;
    return nullptr;
}

RunLoop::Handle RunLoop::addDisplayLink(Callback callback, int frameInterval)
{
    Driver d{NextHandle++, false, std::max(frameInterval, 1), 0, 0, 0, std::move(callback)};
    Drivers.push_back(std::move(d));
    return Drivers.back().handle;
}

RunLoop::Handle RunLoop::addTimer(double seconds, Callback callback)
{
    double period = std::max(seconds * 1000.0, MinimumPeriodMs);
    if (!std::isfinite(period)) period = MinimumPeriodMs;
    Driver d{NextHandle++, true, 0, 0, period, NowMs + period, std::move(callback)};
    Drivers.push_back(std::move(d));
    return Drivers.back().handle;
}

void RunLoop::invalidate(Handle handle)
{
    Drivers.erase(
        std::remove_if(Drivers.begin(), Drivers.end(), [&](const Driver& d) { return d.handle == handle; }),
        Drivers.end());
}

bool RunLoop::isValid(Handle handle) const
{
    return handle != 0 &&
           std::any_of(Drivers.begin(), Drivers.end(), [&](const Driver& d) { return d.handle == handle; });
}

size_t RunLoop::activeDrivers() const
{
    return Drivers.size();
}

void RunLoop::advanceTo(double nowMs)
{
    if (nowMs > NowMs) NowMs = nowMs;
    // Callbacks may add or remove drivers: walk a list of handles and look each one up again.
    std::vector<Handle> due;
    for (const Driver& d : Drivers)
        if (d.isTimer && d.dueMs <= NowMs + Slack) due.push_back(d.handle);
    for (Handle h : due)
    {
        Driver* d = find(h);
        if (!d) continue;
        double missed = std::floor((NowMs + Slack - d->dueMs) / d->periodMs);
        d->dueMs += (missed + 1) * d->periodMs;
        Callback callback = d->callback;
        callback();
    }
}

void RunLoop::displayFrame()
{
    std::vector<Handle> due;
    for (Driver& d : Drivers)
    {
        if (d.isTimer) continue;
        if (++d.framesWaited >= d.frameInterval)
        {
            d.framesWaited = 0;
            due.push_back(d.handle);
        }
    }
    for (Handle h : due)
    {
        Driver* d = find(h);
        if (!d) continue;
        Callback callback = d->callback;
        callback();
    }
}
} // namespace platform
