#include "ostrel/video/CFPSCounter.h"
#include <gtest/gtest.h>

using ostrel::u32;
using ostrel::video::CFPSCounter;

namespace
{
// `frames` frames evenly from `start` to `start + span`, both ends included.
void runPeriod(CFPSCounter& c, u32 start, u32 frames, u32 span, u32 primitives)
{
    for (u32 i = 0; i < frames; ++i)
        c.registerFrame(start + static_cast<u32>(static_cast<unsigned long long>(span) * i / (frames - 1)),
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
        {2, 3000, 1, 67},     // one slow frame after the first
    };
    // From real time 0, as in the stated example, and far from it, as on a real clock.
    for (u32 start : {0u, 1700000000u})
        for (const Case& c : cases)
        {
            CFPSCounter counter;
            runPeriod(counter, start, c.frames, c.span, 100);
            EXPECT_EQ(counter.getFPS(), c.fps) << c.frames << " from " << start;
            EXPECT_EQ(counter.getPrimitiveAverage(), c.primitivesPerSecond) << c.frames;
            EXPECT_EQ(counter.getPrimitiveTotal(), c.frames * 100);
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
    EXPECT_EQ(counter.getFPS(), 102); // 152 frames in 1500 ms, the first one included

    // The next period starts at the frame that ended the last one.
    for (u32 t = 6600; t < 8000; t += 100)
        counter.registerFrame(t, 1);
    EXPECT_EQ(counter.getFPS(), 102);
    counter.registerFrame(8000, 1); // elapsed exactly 1500: 15 frames
    EXPECT_EQ(counter.getFPS(), 10);
}
