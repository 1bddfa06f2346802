// The turn clock on screen: while the human confirms a piece on the control plate, a dial of ticks round
// the preview well, one per sixtieth of the limit and a last one at the exact share; otherwise the bar
// above the tray whose fill is clipped to the time used. Seen through a recording painter.
#include "../GamePlay/BoardViewFixture.h"
#include "../GamePlay/RecordingPainter.h"
#include "Common/Root.h"
#include "GameState/SingleGameStates.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
const float kDegree = 3.14159265f / 180.f;

struct TurnClock
{
    TurnClock()
    {
        v.match.m_nPieceTimer = 1; // 10 s a turn
        v.match.m_nCurPlayer = 0;
        play.m_nStartTime = static_cast<int>(v.host.now);
    }
    void At(unsigned int elapsed)
    {
        rec.ops.clear();
        v.host.now = static_cast<unsigned int>(play.m_nStartTime) + elapsed;
        play.DrawTimeBar();
    }
    BoardView v;
    CSingleGSPlay play{&v.match};
    RecordingPainter rec;
};
} // namespace

TEST(TurnTimeDraw, TheDialFillsOneTickPerSixtiethThenTheExactShare)
{
    struct Case
    {
        unsigned int elapsed;
        int ticks;       // whole ticks drawn before the last one
        float lastAngle; // degrees
    };
    const Case cases[] = {
        {0, 1, 0.f},         // the start: the first tick only, twice
        {2500, 16, -90.f},   // a quarter: ticks 0 to 15
        {2600, 16, -93.6f},  // between ticks the last one runs ahead of the whole ones
        {10000, 61, -360.f}, // the limit: the full dial
        {40000, 61, -360.f}, // long past the limit (the piece being laid): still one full dial
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        TurnClock t;
        const SquerePos start = t.v.match.GetStartPos(t.v.human->GetColor());
        ASSERT_NE(t.v.ActivateType(19, start.x, start.y), nullptr);
        ASSERT_TRUE(t.v.human->IsControlPanel());
        t.At(c.elapsed);
        const std::vector<Op> ticks = t.rec.Of("frame", Root::SPRITE_BUTTON_CONTROL);
        ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks + 1);
        for (int i = 0; i < c.ticks; ++i)
        {
            EXPECT_EQ(ticks[i].n, 2);
            EXPECT_EQ(ticks[i].x, 153);
            EXPECT_EQ(ticks[i].y, 338);
            ASSERT_TRUE(ticks[i].turned);
            EXPECT_NEAR(ticks[i].angle, -6.f * i * kDegree, 1e-4f);
        }
        EXPECT_NEAR(ticks.back().angle, c.lastAngle * kDegree, 1e-3f);
        EXPECT_EQ(t.rec.centre[Root::SPRITE_BUTTON_CONTROL].x, 160);
        EXPECT_EQ(t.rec.centre[Root::SPRITE_BUTTON_CONTROL].y, 408);
        EXPECT_EQ(t.rec.turn.count(Root::SPRITE_BUTTON_CONTROL), 0u) << "the sheet's turn is reset";
        EXPECT_TRUE(t.rec.Of("frame", Root::SPRITE_PLATE).empty()) << "no bar under the dial";
    }
}

TEST(TurnTimeDraw, WithoutThePlateTheBarFillsLeftwardsAndNothingWithoutALimit)
{
    struct Case
    {
        unsigned int elapsed;
        int clipX; // left edge of the fill's clip: 75 + 180 x (1 - share)
    };
    const Case cases[] = {{2500, 75 + 135}, {5000, 75 + 90}, {10000, 75}, {30000, 75}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        TurnClock t;
        ASSERT_FALSE(t.v.human->IsControlPanel());
        t.At(c.elapsed);
        const std::vector<Op> bar = t.rec.Of("frame", Root::SPRITE_PLATE);
        ASSERT_EQ(bar.size(), 3u);
        EXPECT_EQ(bar[0].n, 123);
        EXPECT_EQ(bar[1].n, 124);
        EXPECT_EQ(bar[2].n, 122);
        const std::vector<Op> clips = t.rec.Of("clip");
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_EQ(clips[0].slot, c.clipX);
        EXPECT_EQ(clips[0].x, 320 - c.clipX) << "the fill ends at the screen's right edge";
        EXPECT_EQ(clips[1].slot, 0);
        EXPECT_EQ(clips[1].x, 320);
        EXPECT_TRUE(t.rec.Of("frame", Root::SPRITE_BUTTON_CONTROL).empty());
    }
    TurnClock none;
    none.v.match.m_nPieceTimer = 0;
    none.At(5000);
    EXPECT_TRUE(none.rec.ops.empty()) << "no limit, no clock";
}
