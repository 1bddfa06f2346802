/*
 * Tests platform::RunLoop with no real clock: display links fire as displayFrame is called by
 * hand, and timers fire as advanceTo moves time forward. Both kinds of driver are reached through
 * Handles, which callbacks may invalidate or replace while the loop is running.
 */
#include "platform/RunLoop.h"
#include <gtest/gtest.h>

TEST(PlatformRunLoop, DisplayLinkFiresEveryIntervalFrames)
{
    struct Case
    {
        int interval;
        int expectedIn6;
    } cases[] = {{1, 6}, {2, 3}, {3, 2}, {0, 6}, {-4, 6}};
    for (const Case& c : cases)
    {
        platform::RunLoop loop;
        int fired = 0;
        loop.addDisplayLink([&] { ++fired; }, c.interval);
        for (int i = 0; i < 6; ++i)
            loop.displayFrame();
        EXPECT_EQ(fired, c.expectedIn6) << "interval " << c.interval;
    }
}

TEST(PlatformRunLoop, TimerRepeatsAndSkipsMissedPeriods)
{
    platform::RunLoop loop;
    int fired = 0;
    loop.addTimer(1.0 / 60.0, [&] { ++fired; });
    for (int frame = 1; frame <= 60; ++frame)
        loop.advanceTo(frame * 1000.0 / 60.0);
    EXPECT_EQ(fired, 60);
    // A long stall fires once, not once per missed period.
    loop.advanceTo(5000.0);
    // Jumping from 1000 ms to 5000 ms skips about 240 periods, yet the count rises by one only.
    EXPECT_EQ(fired, 61);
    loop.advanceTo(5000.0 + 1000.0 / 60.0);
    EXPECT_EQ(fired, 62);
}

TEST(PlatformRunLoop, CallbacksMayChangeTheDrivers)
{
    platform::RunLoop loop;
    int first = 0, second = 0;
    platform::RunLoop::Handle a = 0, b = 0;
    // During displayFrame this callback invalidates itself and b before b's turn, so second stays
    // 0 and the replacement link is the only active driver.
    a = loop.addDisplayLink(
        [&]
        {
            ++first;
            // Restart as the GL view does when its interval changes, and stop the other driver.
            loop.invalidate(a);
            loop.invalidate(b);
            a = loop.addDisplayLink([&] { ++first; }, 1);
        },
        1);
    b = loop.addDisplayLink([&] { ++second; }, 1);
    loop.displayFrame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(loop.activeDrivers(), 1u);
    loop.displayFrame();
    EXPECT_EQ(first, 2);
    EXPECT_FALSE(loop.isValid(b));
    // Handle 0, the value a and b start with, is never a valid driver.
    EXPECT_FALSE(loop.isValid(0));
}
