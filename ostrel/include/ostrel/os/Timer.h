#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace os
{
// The engine clock, one per process: a real time in milliseconds and a virtual time that can be
// stopped (nested) and run at another speed. The virtual time moves only when tick() samples the
// real clock. Times are unsigned 32-bit milliseconds and wrap after about 49.7 days.
class Timer
{
public:
    // Source of the real time in milliseconds. The default reads the time of day; tests put in
    // their own to drive the clock.
    typedef u32 (*RealTimeSource)();
    static void setRealTimeSource(RealTimeSource source);
    static RealTimeSource getRealTimeSource();
    static u32 getSystemRealTime();

    static u32 getRealTime();
    static void initTimer();
    static void tick();
    static u32 getTime();
    static void setTime(u32 time);
    static void stopTimer();
    static void startTimer();
    static void setSpeed(f32 speed);
    static f32 getSpeed();
    static bool isStopped();

    static f32 VirtualTimerSpeed;
    static s32 VirtualTimerStopCounter;
    static u32 LastVirtualTime;
    static u32 StartRealTime;
    static u32 StaticTime;
    static u32 TickCount;

private:
    static RealTimeSource Source;
};

// The engine's pseudo-random numbers: the multiplicative congruential generator
// seed * 40692 mod 2147483399, by Schrage's method so that nothing overflows.
class Randomizer
{
public:
    static s32 rand();
    static s32 seed;
};
} // namespace os
} // namespace ostrel
