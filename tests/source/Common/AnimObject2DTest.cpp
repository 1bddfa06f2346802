#include "KitFixture.h"

using namespace kit_test;

namespace
{
class AnimTiming : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        SheetWriter w;
        w.modules = {{0, 0, 8, 12}};
        w.frames = {
            {0, 0, 8, 12, {{0, 0, 0, 0}}}, {-2, 0, 6, 12, {{0, 0, 0, 0}}}, {0, 0, 8, 12, {{0, 0, 0, 0}}}};
        // 0: three frames of one tick; 1: no duration; 2: a frame of 2 ticks, then one of 3
        w.anims = {{{0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {2, 1, 0, 0, 0}},
                   {{0, 0, 0, 0, 0}},
                   {{0, 2, 0, 0, 0}, {1, 3, 0, 0, 0}}};
        writeFile("anim.bsprite", w.bytes());
        addTexture("anim.tga", 16, 16);
        ASSERT_EQ(obj.Load("anim.bsprite", "anim.tga"), 1);
    }

    // The frame shown after each update of `dt` milliseconds, and whether the animation had ended.
    std::vector<std::pair<int, bool>> play(int anim, int loops, float dt, int updates)
    {
        obj.SetAnimation(anim, loops);
        std::vector<std::pair<int, bool>> out;
        for (int i = 0; i < updates; ++i)
        {
            obj.Update(dt);
            out.push_back(std::make_pair(obj.m_pAFrame[anim], obj.HasEnded(anim)));
        }
        return out;
    }

    AnimObject2D obj;
};

typedef std::vector<std::pair<int, bool>> Steps;
} // namespace

TEST_F(AnimTiming, PlayCountsDecideWrappingAndTheEnd)
{
    EXPECT_FALSE(obj.HasEnded(0)); // no update has run yet
    // Once: HasEnded only when the last play has run out, one tick after the last frame shows.
    EXPECT_EQ(play(0, 1, 100.f, 4), (Steps{{1, false}, {2, false}, {2, true}, {2, true}}));
    EXPECT_EQ(play(0, 2, 100.f, 7),
              (Steps{{1, false}, {2, false}, {0, false}, {1, false}, {2, false}, {2, true}, {2, true}}));
    EXPECT_EQ(play(0, -1, 100.f, 7),
              (Steps{{1, false}, {2, false}, {0, false}, {1, false}, {2, false}, {0, false}, {1, false}}));
    // Loops 0 plays once too, and counts as ended as soon as the last frame shows.
    EXPECT_EQ(play(0, 0, 100.f, 3), (Steps{{1, false}, {2, true}, {2, true}}));
}

TEST_F(AnimTiming, TicksDropTheRestOfEachStep)
{
    EXPECT_EQ(play(2, -1, 150.f, 5), (Steps{{0, false}, {1, false}, {1, false}, {1, false}, {0, false}}));
    obj.m_fTickTime = 33.333f;
    EXPECT_EQ(play(2, -1, 33.f, 3), (Steps{{0, false}, {0, false}, {0, false}}));
}

TEST_F(AnimTiming, ALongFrameDecrementsThePlayCountOnce)
{
    obj.SetAnimation(0, 3);
    obj.Update(1000.f); // ten ticks at once: wraps, but counts one play
    EXPECT_EQ(obj.m_pLoop[0], 2);
    EXPECT_FALSE(obj.HasEnded(0));
    obj.Update(1000.f);
    obj.Update(1000.f);
    EXPECT_EQ(obj.m_pLoop[0], 0);
    EXPECT_TRUE(obj.HasEnded(0));
    EXPECT_EQ(obj.m_pAFrame[0], 2);
}

TEST_F(AnimTiming, AnimationWithoutDurationIsNotAdvanced)
{
    obj.SetAnimation(1, -1);
    obj.Update(500.f);
    EXPECT_EQ(obj.m_pAFrame[1], 0);
    obj.m_fTickTime = 0.f;
    obj.SetAnimation(0, -1);
    obj.Update(500.f);
    EXPECT_EQ(obj.m_pAFrame[0], 0);
}

TEST_F(AnimTiming, DrawPaintsActiveAnimationsAtTheirPositions)
{
    obj.SetAnimation(0, 1);
    obj.m_pPosX[0] = 40;
    obj.m_pPosY[0] = 50;
    obj.Update(100.f);
    obj.Draw(0);
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(driver->rects[0].dest, ostrel::core::rect<int>(40, 50, 48, 62));
    obj.m_bVisible = false;
    obj.DrawAll();
    obj.Draw(0);
    obj.m_bVisible = true;
    obj.Draw(7);
    obj.Draw(-1);
    obj.Draw(2); // not active
    EXPECT_EQ(driver->rects.size(), 1u);
    // Sizes scale with the object's effect.
    obj.GetRenderFX()->SetScale(2.f, 0.5f);
    EXPECT_EQ(obj.GetFrameWidth(1), 16);
    EXPECT_EQ(obj.GetFrameHeight(1), 6);
    EXPECT_EQ(obj.GetModuleHeight(0), 6);
}
