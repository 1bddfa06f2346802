/*
 * Keeps one process-wide virtual clock in static fields. Real time comes from a replaceable
 * source; tick samples it into StaticTime, and getTime returns LastVirtualTime plus the real time
 * elapsed since StartRealTime, scaled by the speed. Each change of time or speed, and each
 * restart, first settles LastVirtualTime and resets StartRealTime, so a new speed applies only
 * from that point.
 */
#include "ostrel/os/Timer.h"
#include "platform/Clock.h"

namespace ostrel
{
namespace os
{
f32 Timer::VirtualTimerSpeed = 1.0f;
s32 Timer::VirtualTimerStopCounter = 0;
u32 Timer::LastVirtualTime = 0;
u32 Timer::StartRealTime = 0;
u32 Timer::StaticTime = 0;
u32 Timer::TickCount = 0;
Timer::RealTimeSource Timer::Source = &Timer::getSystemRealTime;

u32 Timer::getSystemRealTime()
{
    // The time of day of the platform's clock, which tests can replace for the whole program.
    // Wraps like the 32-bit millisecond clock it stands for.
    return static_cast<u32>(static_cast<u64>(platform::clock().timeOfDayMs()));
}

void Timer::setRealTimeSource(RealTimeSource source)
{
    // A null source restores the system clock.
    Source = source ? source : &Timer::getSystemRealTime;
}
Timer::RealTimeSource Timer::getRealTimeSource()
{
    return Source;
}

u32 Timer::getRealTime()
{
    return Source();
}

void Timer::initTimer()
{
    StaticTime = getRealTime();
    StartRealTime = StaticTime;
}

void Timer::tick()
{
    StaticTime = getRealTime();
    ++TickCount;
}

u32 Timer::getTime()
{
    if (VirtualTimerStopCounter != 0) return LastVirtualTime;
    // Unsigned subtraction stays correct across a wrap of the real clock: 5 - 4294967290 gives 11.
    const u32 elapsed = StaticTime - StartRealTime;
    const f32 scaled = static_cast<f32>(elapsed) * VirtualTimerSpeed;
    // Truncate through 64 bits so that a value past 2^32 wraps instead of being undefined.
    const u64 whole = scaled < 1.8e19f ? static_cast<u64>(scaled) : ~static_cast<u64>(0);
    return LastVirtualTime + static_cast<u32>(whole);
}

void Timer::setTime(u32 time)
{
    StaticTime = getRealTime();
    StartRealTime = StaticTime;
    LastVirtualTime = time;
}

void Timer::stopTimer()
{
    if (VirtualTimerStopCounter == 0) LastVirtualTime = getTime();
    // Stops nest: two stopTimer calls need two startTimer calls before time runs again.
    --VirtualTimerStopCounter;
}

void Timer::startTimer()
{
    ++VirtualTimerStopCounter;
    // Restarting the real base here skips the real time that passed while stopped.
    if (VirtualTimerStopCounter == 0)
    {
        StaticTime = getRealTime();
        StartRealTime = StaticTime;
    }
}

void Timer::setSpeed(f32 speed)
{
    const u32 now = getTime();
    StaticTime = getRealTime();
    StartRealTime = StaticTime;
    LastVirtualTime = now;
    // Negative speeds are stored as 0, which freezes the virtual time without marking it stopped.
    VirtualTimerSpeed = speed < 0.0f ? 0.0f : speed;
}

f32 Timer::getSpeed()
{
    return VirtualTimerSpeed;
}
bool Timer::isStopped()
{
    return VirtualTimerStopCounter != 0;
}

s32 Randomizer::seed = 0x0f0f0f0f;

s32 Randomizer::rand()
{
    const s32 m = 2147483399; // a prime below 2^31
    const s32 a = 40692;
    const s32 q = m / a; // 52774
    const s32 r = m % a; // 3791
    // Splitting m into q and r keeps a*(seed%q) and r*(seed/q) within 32 bits, so a*seed mod m is
    // formed without overflow.
    seed = a * (seed % q) - r * (seed / q);
    if (seed < 0) seed += m;
    return seed;
}
} // namespace os
} // namespace ostrel
