/*
 * Gives the program its wall-clock and monotonic times in milliseconds, truncating the
 * nanoseconds. clock() returns the clock installed by setClock or a ScopedClock, else the system
 * one; a ScopedClock restores the clock it found, so nested ones must end in reverse order.
 */
#include "platform/Clock.h"
#include <time.h>

namespace platform
{
int64_t SystemClock::timeOfDayMs() const
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SystemClock::monotonicMs() const
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace
{
SystemClock TheSystemClock;
Clock* Installed = nullptr;
} // namespace

Clock& clock()
{
    return Installed ? *Installed : TheSystemClock;
}

void setClock(Clock* replacement)
{
    Installed = replacement;
}

ScopedClock::ScopedClock(Clock& replacement) : Previous(Installed)
{
    Installed = &replacement;
}

ScopedClock::~ScopedClock()
{
    Installed = Previous;
}
} // namespace platform
