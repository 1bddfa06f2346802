/*
 * Tests the process-wide engine clock kept in Timer's static fields, both through the static calls
 * and through CTimer objects that share those fields. The fixture swaps in a real-time source that
 * the test moves by hand, resets every static, and starts the clock. Each test therefore begins at
 * virtual time 0, with real time at 5000000 ms. Virtual time moves only when tick() runs. It then
 * adds the real time that passed since the previous tick, scaled by the speed, and adds nothing
 * while the clock is stopped.
 */
#include "ostrel/CTimer.h"
#include "ostrel/os/Timer.h"
#include <gtest/gtest.h>

using ostrel::u32;
using ostrel::os::Timer;

namespace
{
u32 g_now = 0;
u32 fakeNow()
{
    return g_now;
}

// Drives the process clock from g_now and puts its statics back to their load values.
struct EngineClock : ::testing::Test
{
    void SetUp() override
    {
        // The fake source is installed before initTimer, so the start time is read from g_now and
        // not from the system clock.
        Timer::setRealTimeSource(&fakeNow);
        Timer::VirtualTimerSpeed = 1.0f;
        Timer::VirtualTimerStopCounter = 0;
        Timer::LastVirtualTime = 0;
        Timer::StartRealTime = 0;
        Timer::StaticTime = 0;
        Timer::TickCount = 0;
        g_now = 5000000;
        Timer::initTimer();
    }
    void TearDown() override
    {
        // Null puts back the system source, as the SystemClock test checks, so later tests read
        // the real clock.
        Timer::setRealTimeSource(nullptr);
        Timer::VirtualTimerSpeed = 1.0f;
        Timer::VirtualTimerStopCounter = 0;
    }
    static void advance(u32 ms)
    {
        // Real time moves first and tick() then takes it in; changing g_now alone leaves getTime()
        // where it was.
        g_now += ms;
        Timer::tick();
    }
};
} // namespace

TEST_F(EngineClock, VirtualTimeMovesOnlyWithTicks)
{
    EXPECT_EQ(Timer::getTime(), 0u);
    g_now += 700; // no tick yet
    EXPECT_EQ(Timer::getTime(), 0u);
    Timer::tick();
    EXPECT_EQ(Timer::getTime(), 700u);
    EXPECT_EQ(Timer::TickCount, 1u);
    EXPECT_EQ(Timer::getRealTime(), g_now);
}

TEST_F(EngineClock, NestedStopsFreezeUntilTheLastStart)
{
    advance(100);
    // Each stop lowers the counter by one and each start raises it; the clock runs only while the
    // counter is 0.
    Timer::stopTimer();
    EXPECT_EQ(Timer::VirtualTimerStopCounter, -1);
    advance(50);
    Timer::stopTimer();
    EXPECT_EQ(Timer::VirtualTimerStopCounter, -2);
    EXPECT_EQ(Timer::getTime(), 100u);
    Timer::startTimer();
    EXPECT_TRUE(Timer::isStopped());
    // The 50 ms that pass while stopped are dropped, so after the last start the time resumes from
    // 100 and does not jump to 200.
    advance(50);
    EXPECT_EQ(Timer::getTime(), 100u);
    Timer::startTimer();
    EXPECT_FALSE(Timer::isStopped());
    EXPECT_EQ(Timer::getTime(), 100u);
    advance(30);
    EXPECT_EQ(Timer::getTime(), 130u);
}

TEST_F(EngineClock, StartWithoutStopCountsAsStopped)
{
    advance(200);
    Timer::stopTimer();
    Timer::startTimer(); // time resumes from 200
    Timer::startTimer(); // unmatched: counter 1
    EXPECT_EQ(Timer::VirtualTimerStopCounter, 1);
    EXPECT_TRUE(Timer::isStopped());
    // With the counter above zero the clock stays frozen, so 500 ms of real time leave it at 200.
    advance(500);
    EXPECT_EQ(Timer::getTime(), 200u);
    Timer::stopTimer(); // back to 0, running again, nothing re-based
    EXPECT_FALSE(Timer::isStopped());
}

TEST_F(EngineClock, SpeedChangesNeverJump)
{
    advance(1000);
    // The switch itself moves nothing; at speed 2 the next 500 ms add 1000, giving 1000 + 2 × 500
    // = 2000.
    Timer::setSpeed(2.0f);
    EXPECT_EQ(Timer::getTime(), 1000u);
    advance(500);
    EXPECT_EQ(Timer::getTime(), 2000u);

    // A negative speed is clamped to 0, which freezes time without counting as stopped.
    Timer::setSpeed(-1.0f);
    EXPECT_EQ(Timer::getSpeed(), 0.0f);
    advance(10000);
    EXPECT_EQ(Timer::getTime(), 2000u);
    EXPECT_FALSE(Timer::isStopped());

    // Changing the speed while stopped keeps the frozen time.
    Timer::setSpeed(1.0f);
    Timer::stopTimer();
    advance(10);
    Timer::setSpeed(3.0f);
    EXPECT_EQ(Timer::getTime(), 2000u);
}

TEST_F(EngineClock, SetTimeAndRealTimeWrap)
{
    Timer::setTime(42);
    advance(8);
    EXPECT_EQ(Timer::getTime(), 50u);

    // The real clock wraps past 2^32 ms; the unsigned difference stays right.
    g_now = 0xFFFFFF00u;
    // From 0xFFFFFF00, 0x200 ms later the counter reads 0x100, and 0x100 − 0xFFFFFF00 in u32 gives
    // back 0x200.
    Timer::setTime(1000);
    advance(0x200);
    EXPECT_EQ(Timer::getTime(), 1000u + 0x200u);
}

TEST_F(EngineClock, InitKeepsTheLastVirtualTime)
{
    advance(300);
    Timer::stopTimer();
    Timer::startTimer();
    advance(100);
    Timer::initTimer(); // restarts from LastVirtualTime (300), not from 400
    EXPECT_EQ(Timer::getTime(), 300u);
}

TEST_F(EngineClock, ObjectFormSharesTheProcessClock)
{
    ostrel::CTimer* a = new ostrel::CTimer;
    ostrel::CTimer* b = new ostrel::CTimer;
    g_now += 250;
    a->tick();
    // Both objects read and write the same statics, so a tick through one is seen through the
    // other, and so are stop, speed and set time.
    EXPECT_EQ(b->getTime(), 250u);
    b->stop();
    EXPECT_TRUE(a->isStopped());
    a->start();
    a->setSpeed(0.5f);
    EXPECT_EQ(b->getSpeed(), 0.5f);
    b->setTime(7);
    EXPECT_EQ(a->getTime(), 7u);
    EXPECT_EQ(a->getRealTime(), g_now);
    a->drop();
    b->drop();
}

TEST(SystemClock, RealTimeComesFromTheTimeOfDay)
{
    Timer::setRealTimeSource(nullptr);
    const u32 a = Timer::getRealTime();
    const u32 b = Timer::getRealTime();
    // Unsigned subtraction keeps the difference right even if the system clock wraps between the
    // two reads.
    EXPECT_LT(b - a, 1000u);
    EXPECT_EQ(Timer::getRealTimeSource(), &Timer::getSystemRealTime);
}

TEST(Randomizer, FirstValuesFromTheInitialSeed)
{
    // The seed is a shared static, so it is saved here and put back at the end to leave other
    // tests' sequences unchanged.
    const ostrel::s32 saved = ostrel::os::Randomizer::seed;
    ostrel::os::Randomizer::seed = 0x0F0F0F0F;
    EXPECT_EQ(ostrel::os::Randomizer::rand(), 632802407);
    EXPECT_EQ(ostrel::os::Randomizer::rand(), 1669591634);
    EXPECT_EQ(ostrel::os::Randomizer::rand(), 1237959964);
    for (int i = 0; i < 10000; ++i)
    {
        const ostrel::s32 r = ostrel::os::Randomizer::rand();
        ASSERT_GT(r, 0);
        ASSERT_LT(r, 2147483399);
    }
    ostrel::os::Randomizer::seed = saved;
}
