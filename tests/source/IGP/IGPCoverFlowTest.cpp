// The cover flow's motion and touches on a catalogue whose list holds placeholder entries: drags step the
// selection, the animation closes a third of the distance per frame and settles back to idle, and the
// corner tap code switches the link-check mode. Taps on drawn covers are in GLIGPScreensTest.cpp.
#include "IGPCoverFlow.h"
#include "IGPFixture.h"

#include <cmath>

using igp_test::CatalogueFiles;

namespace
{
class CoverFlowTouches : public CatalogueFiles
{
protected:
    void SetUp() override
    {
        CatalogueFiles::SetUp();
        env.bundleDir = bundle.path();
        env.documentsDir = docs.path();
        env.shell = &shell;
        igp = std::make_unique<IGP>(env, 0);
        // Five best sellers without pictures, the middle one selected, the catalogue idle.
        for (int i = 0; i < 5; ++i)
            igp->m_bestSellerGames[i] = &games[i];
        igp->m_bestSellerCount = 5;
        igp->m_currentViewId = 0;
        igp->m_selected[1] = 2;
        igp->m_coverPos = new float[2 * IGP::MaxGames]();
        igp->m_coverAngle = new float[IGP::MaxGames]();
        igp->m_coverScale = new float[IGP::MaxGames]();
        igp->m_coverShade = new float[IGP::MaxGames]();
        igp->InitCoverStartPositions();
        igp->m_state = IGP_STATE_IDLE;
    }
    void TearDown() override
    {
        for (IGPGame*& g : igp->m_bestSellerGames)
            g = nullptr;
        igp.reset();
        CatalogueFiles::TearDown();
    }
    Touch touch(int phase, float x, float y, float prevX, float prevY, int taps = 1)
    {
        Touch t;
        t.phase = phase;
        t.x = x;
        t.y = y;
        t.prevX = prevX;
        t.prevY = prevY;
        t.tapCount = taps;
        return t;
    }
    void drag(float fromX, float y, float dx)
    {
        flow->handleTouch(*igp, touch(0, fromX, y, fromX, y));
        flow->handleTouch(*igp, touch(1, fromX + dx, y, fromX, y));
    }
    void tapAt(float x, float y)
    {
        flow->handleTouch(*igp, touch(0, x, y, x, y));
        flow->handleTouch(*igp, touch(3, x, y, x, y));
    }
    int selected() const { return igp->m_selected[1]; }

    platform::Shell shell;
    IGPEnvironment env;
    IGPGame games[5];
    std::unique_ptr<IGP> igp;
    std::unique_ptr<IGPCoverFlow> flow = IGPMakeCoverFlow();
};
} // namespace

TEST_F(CoverFlowTouches, RestingPlacesFanOutFromTheSelection)
{
    const float expected[5] = {-170, -120, 0, 120, 170};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(igp->m_coverPos[2 * i], expected[i]) << i;
        EXPECT_FLOAT_EQ(igp->m_coverAngle[i], i < 2 ? 55.0f : (i == 2 ? 0.0f : -55.0f)) << i;
        EXPECT_FLOAT_EQ(igp->m_coverScale[i], i == 2 ? 1.3f : 1.0f) << i;
    }
    EXPECT_FLOAT_EQ(IGPRestingX(-4), -270);
}

TEST_F(CoverFlowTouches, DragsStepTheSelectionOneCoverAtATime)
{
    // 30 points to the left: one cover to the right, 5 points of drag left over; the state is moving.
    drag(200, 300, -30);
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(igp->m_drag, 5);
    EXPECT_EQ(igp->m_state, IGP_STATE_MOVING);
    // A step to the left gives back 50 points, not 25.
    flow->handleTouch(*igp, touch(1, 200, 300, 170, 300)); // 5 - 30 = -25
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(igp->m_drag, 25);
    // A movement is held to 50 points and makes one step only.
    flow->handleTouch(*igp, touch(1, 0, 300, 200, 300));
    EXPECT_EQ(igp->m_drag, 50);
    EXPECT_EQ(selected(), 3);
    flow->handleTouch(*igp, touch(3, 0, 300, 0, 300));
    EXPECT_EQ(igp->m_dragging, 0);
    EXPECT_EQ(igp->m_drag, 0);

    // At the first cover a drag to the right only clears the drag.
    igp->m_selected[1] = 0;
    igp->m_state = IGP_STATE_IDLE;
    drag(100, 300, 40);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(igp->m_drag, 0);
    flow->handleTouch(*igp, touch(4, 140, 300, 100, 300));
    EXPECT_EQ(igp->m_dragging, 0);

    // A touch that begins in the upper half does not drag the row.
    igp->m_state = IGP_STATE_IDLE;
    drag(200, 239, -40);
    EXPECT_EQ(igp->m_drag, 0);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(igp->m_state, IGP_STATE_MOVING);
}

TEST_F(CoverFlowTouches, TheCoversCloseAThirdOfTheWayEachFrameAndTheStateSettles)
{
    igp->m_selected[1] = 3;
    igp->m_state = IGP_STATE_MOVING;
    const float before = igp->m_coverPos[2 * 3];
    flow->animate(*igp);
    EXPECT_FLOAT_EQ(igp->m_coverPos[2 * 3], before - before / 3);
    EXPECT_FLOAT_EQ(igp->m_coverAngle[3], -55.0f + 55.0f / 3);
    EXPECT_FLOAT_EQ(igp->m_coverAngle[2], 0.0f - (0.0f - 55.0f) / 3);
    // A pending drag pulls every target and fades a third each frame without a finger.
    igp->m_drag = 30;
    flow->animate(*igp);
    EXPECT_EQ(igp->m_drag, 10);
    int frames = 0;
    while (igp->m_state == IGP_STATE_MOVING && frames < 100)
    {
        flow->animate(*igp);
        ++frames;
    }
    EXPECT_EQ(igp->m_state, IGP_STATE_IDLE);
    EXPECT_LE(std::abs(static_cast<int>(igp->m_coverPos[2 * 3])), 9);
    for (int i = 0; i < 60; ++i)
        flow->animate(*igp);
    EXPECT_NEAR(igp->m_coverPos[2 * 2], -120, 0.01);
    EXPECT_NEAR(igp->m_coverScale[3], 1.3, 0.001);
    EXPECT_NEAR(igp->m_coverShade[3], 1.0, 0.001);
    EXPECT_NEAR(igp->m_coverShade[0], parabolic(220 - 60, 240, 1, 0), 0.01);
}

TEST_F(CoverFlowTouches, TheCornerTapCodeSwitchesLinkCheckMode)
{
    const std::pair<float, float> left{20, 420}, right{300, 420}, elsewhere{160, 200};
    auto enter = [&](const std::string& code)
    {
        for (char c : code)
        {
            const auto p = c == '1' ? left : (c == '2' ? right : elsewhere);
            tapAt(p.first, p.second);
        }
    };
    EXPECT_EQ(IGPTapClass(50, 350), '1');
    EXPECT_EQ(IGPTapClass(51, 350), '3');
    EXPECT_EQ(IGPTapClass(270, 400), '2');
    EXPECT_EQ(IGPTapClass(270, 399), '3');
    EXPECT_EQ(IGPTapClass(20, 100), '3'); // the upper corners count for nothing

    enter("2212221");
    EXPECT_EQ(igp->m_tapIndex, 7);
    EXPECT_EQ(shell.topAlert(), nullptr);
    enter("2");
    EXPECT_EQ(igp->getCheatState(), 1);
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->title, "Cheat enabled");
    EXPECT_EQ(shell.topAlert()->message, "Hold the buy button for 3 seconds before releasing to check links");
    shell.answerAlert(0);
    // The touch after a completed code only starts over; the code then switches the mode off again.
    enter("2");
    EXPECT_EQ(igp->m_tapIndex, 0);
    enter("22122212");
    EXPECT_EQ(igp->getCheatState(), 0);
    EXPECT_NE(shell.topAlert(), nullptr);

    // A wrong corner in the middle starts the code over, and that touch is no first tap.
    enter("3");
    enter("221");
    enter("1");
    EXPECT_EQ(igp->m_tapIndex, 0);
    enter("2212221");
    EXPECT_EQ(igp->m_tapIndex, 7);
    // Touches anywhere else and in other states count too (the code is read on every touch-down).
    igp->m_state = IGP_STATE_LINK;
    enter("3");
    EXPECT_EQ(igp->m_tapIndex, 0);
}
