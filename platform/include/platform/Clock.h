#pragma once
// The one clock every time reading of the program goes through, so tests can drive time-outs and wraps.
#include <cstdint>

namespace platform
{
class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t timeOfDayMs() const = 0;
    // Milliseconds on a clock that never goes back; its origin is arbitrary.
    virtual int64_t monotonicMs() const = 0;
};

class SystemClock : public Clock
{
public:
    int64_t timeOfDayMs() const override;
    int64_t monotonicMs() const override;
};

// A clock that moves only when told to; both readings move together.
class FakeClock : public Clock
{
public:
    explicit FakeClock(int64_t timeOfDay = 0, int64_t monotonic = 0)
        : TimeOfDay(timeOfDay), Monotonic(monotonic)
    {
    }
    int64_t timeOfDayMs() const override { return TimeOfDay; }
    int64_t monotonicMs() const override { return Monotonic; }
    void advance(int64_t ms)
    {
        TimeOfDay += ms;
        Monotonic += ms;
    }
    void setTimeOfDayMs(int64_t ms) { TimeOfDay = ms; }
    void setMonotonicMs(int64_t ms) { Monotonic = ms; }

private:
    int64_t TimeOfDay;
    int64_t Monotonic;
};

// The clock in use: the system clock unless a test installed another.
Clock& clock();
// Installs a clock (not owned); null puts the system clock back.
void setClock(Clock* replacement);

// Installs a clock for the life of the object and puts the previous one back afterwards.
class ScopedClock
{
public:
    explicit ScopedClock(Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* Previous;
};
} // namespace platform
