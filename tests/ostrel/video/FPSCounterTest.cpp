#include "ostrel/video/CFPSCounter.h"
#include <gtest/gtest.h>

using ostrel::u32;
using ostrel::video::CFPSCounter;

namespace
{
// The first frame marks the start of the period; `frames` more follow evenly up to `start + span`.
void runPeriod(CFPSCounter& c, u32 start, u32 frames, u32 span, u32 primitives)
{
    c.registerFrame(start, primitives);
    for (u32 i = 1; i <= frames; ++i)
        c.registerFrame(start + static_cast<u32>(static_cast<unsigned long long>(span) * i / frames),
                        primitives);
}
} // namespace

TEST(FPSCounter, RatesOverAPeriod)
{
    struct Case
    {
        u32 frames;
        u32 span;
        int fps;
        u32 primitivesPerSecond;
    };
    const Case cases[] = {
        {90, 1500, 60, 6000}, // 100 primitives a frame
        {91, 1500, 61, 6067}, // rounded up
        {30, 3000, 10, 1000},
    };
    for (const Case& c : cases)
    {
        CFPSCounter counter;
        // Far from real time 0, as on a real clock.
        runPeriod(counter, 1700000000u, c.frames, c.span, 100);
        EXPECT_EQ(counter.getFPS(), c.fps) << c.frames;
        EXPECT_EQ(counter.getPrimitiveAverage(), c.primitivesPerSecond) << c.frames;
        EXPECT_EQ(counter.getPrimitiveTotal(), (c.frames + 1) * 100);
    }
}

TEST(FPSCounter, PeriodEndsOnlyAfterFifteenHundredMilliseconds)
{
    CFPSCounter counter;
    EXPECT_EQ(counter.getFPS(), 60);
    counter.registerFrame(5000, 1, 2, 3, 4);
    EXPECT_EQ(counter.getDrawCalls3D(), 2u);
    EXPECT_EQ(counter.getDrawCalls2D(), 3u);
    EXPECT_EQ(counter.getTextureBinds(), 4u);
    for (u32 t = 5010; t < 6499; t += 10)
        counter.registerFrame(t, 1);
    counter.registerFrame(6499, 7);
    EXPECT_EQ(counter.getFPS(), 60); // still the first period
    EXPECT_EQ(counter.getPrimitive(), 7u);
    counter.registerFrame(6500, 1);
    EXPECT_EQ(counter.getFPS(), 101); // 151 frames in 1500 ms

    // The next period starts at the frame that ended the last one.
    for (u32 t = 6600; t < 8000; t += 100)
        counter.registerFrame(t, 1);
    EXPECT_EQ(counter.getFPS(), 101);
    counter.registerFrame(8000, 1); // elapsed exactly 1500: 15 frames
    EXPECT_EQ(counter.getFPS(), 10);
}
