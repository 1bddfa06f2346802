// The board view: the pinch and its thresholds, the four zoom animations, panning within the range, the
// window following the active piece, the idle timers, pausing and the cheat tap area.
#include "BoardViewFixture.h"
#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
// Two fingers `d` apart across, centred on (cx, 150).
void Pinch(BoardView& v, int cx, int d)
{
    v.Frame(true, SquerePos(cx - d / 2, 150), true, SquerePos(cx - d / 2 + d, 150));
}
} // namespace

TEST(BoardView, APinchStartsOnlyAbove20Pixels)
{
    for (int d : {20, 21})
    {
        BoardView v;
        Pinch(v, 150, d);
        Pinch(v, 150, d);
        EXPECT_EQ(v.board->m_nZoomMode, d > 20 ? 1 : 0) << d;
        EXPECT_EQ(v.board->m_bPinching, d > 20) << d;
    }
    // Fingers on the tray (below y 311) never pinch.
    BoardView v;
    v.Frame(true, SquerePos(100, 320), true, SquerePos(200, 320));
    EXPECT_EQ(v.board->m_nZoomMode, 0);
}

TEST(BoardView, SpreadingEndsZoomedAndClosingEndsNormal)
{
    BoardView v;
    Pinch(v, 150, 60);
    for (int d = 70; d <= 150; d += 20)
        Pinch(v, 150, d);
    EXPECT_TRUE(v.board->m_bSpreading);
    EXPECT_GT(v.board->m_fScale, 1.0f);
    v.Idle(1);
    EXPECT_EQ(v.board->m_nZoomMode, 2);
    EXPECT_EQ(v.board->m_nZoomKind, 1);
    v.Idle(12);
    EXPECT_EQ(v.board->m_nZoomMode, 3);
    EXPECT_FLOAT_EQ(v.board->m_fScale, 1.0f);
    EXPECT_GE(v.board->m_fOffsetX, 0.0f);
    EXPECT_LE(v.board->m_fOffsetX, 151.0f);
    EXPECT_LE(v.board->m_fOffsetY, 156.0f);

    // From the zoomed view, fingers closing end in the normal view (kind 2).
    Pinch(v, 150, 150);
    Pinch(v, 150, 120);
    Pinch(v, 150, 90);
    EXPECT_FALSE(v.board->m_bSpreading);
    v.Idle(1);
    EXPECT_EQ(v.board->m_nZoomKind, 2);
    v.Idle(12);
    EXPECT_EQ(v.board->m_nZoomMode, 0);
    EXPECT_EQ(v.board->m_fOffsetX, 0.0f);
    EXPECT_EQ(v.board->m_fOffsetY, 0.0f);
}

TEST(BoardView, PinchScaleKeepsItsValueBelow50AndStaysClamped)
{
    BoardView v;
    Pinch(v, 150, 100);
    Pinch(v, 150, 60);
    const float at60 = v.board->m_fScale;
    EXPECT_FLOAT_EQ(at60, 0.7f + 0.3f * 60 / 100);
    Pinch(v, 150, 40);
    EXPECT_FLOAT_EQ(v.board->m_fScale, at60) << "50 pixels or less keeps the last scale";
    // Far apart: clamped at 2.0.
    BoardView w;
    Pinch(w, 150, 22);
    Pinch(w, 150, 290);
    EXPECT_FLOAT_EQ(w.board->m_fScale, 2.0f);
}

TEST(BoardView, LiftingTheSecondFingerEndsThePinch)
{
    BoardView v;
    Pinch(v, 150, 60);
    Pinch(v, 150, 80);
    // One finger stays down: the pinch ends at once (spreading: into the zoomed view).
    v.Frame(true, SquerePos(120, 150));
    EXPECT_FALSE(v.board->m_bPinching);
    EXPECT_EQ(v.board->m_nZoomMode, 2);
}

TEST(BoardView, PanningStaysInsideTheRangeAndPopZoomsOut)
{
    BoardView v;
    v.board->ZoomIn();
    v.Idle(12);
    ASSERT_EQ(v.board->m_nZoomMode, 3);
    // Dragging far to the left and up pushes the offsets to their maxima, and no further.
    v.Frame(true, SquerePos(250, 250));
    for (int i = 0; i < 5; ++i)
        v.Frame(true, SquerePos(250 - 60 * i, 250 - 60 * i));
    EXPECT_EQ(v.board->m_fOffsetX, 151.0f);
    EXPECT_EQ(v.board->m_fOffsetY, 156.0f);
    v.Frame(false, SquerePos(10, 10));
    v.Frame(true, SquerePos(10, 10));
    v.Frame(true, SquerePos(290, 290));
    EXPECT_EQ(v.board->m_fOffsetX, 0.0f);
    EXPECT_EQ(v.board->m_fOffsetY, 0.0f);
    v.Frame(false, SquerePos(290, 290));

    // An active piece in the zoomed view, then taken back: the 10-step zoom-out, no active piece.
    CPiece* p = v.Activate(10, 8, 8);
    EXPECT_TRUE(p->IsBig());
    EXPECT_EQ(v.board->PopPiece(), p);
    EXPECT_EQ(v.board->m_pActivePiece, nullptr);
    EXPECT_EQ(v.board->m_nZoomMode, 2);
    EXPECT_EQ(v.board->m_nSteps, 10);
    v.Idle(11);
    EXPECT_EQ(v.board->m_nZoomMode, 0);
}

TEST(BoardView, TheWindowFollowsADraggedPieceByAtMost8PixelsAFrame)
{
    BoardView v;
    v.board->ZoomIn();
    v.Idle(12);
    v.board->m_fOffsetX = v.board->m_fScrollTargetX = 0;
    v.board->m_fOffsetY = v.board->m_fScrollTargetY = 0;
    v.Activate(10, 0, 5);
    // The piece's centre far right of the window: the view scrolls 8 + 8 pixels a frame.
    v.board->UpdateBoardWindow(400, 100);
    EXPECT_EQ(v.board->m_fScrollTargetX, 151.0f);
    EXPECT_EQ(v.board->m_fOffsetX, 8.0f);
    v.board->UpdateBoardWindow(260, 100);
    EXPECT_EQ(v.board->m_fScrollTargetX, 260.0f - (295 - 74));
    EXPECT_EQ(v.board->m_fOffsetX, 16.0f);
}

TEST(BoardView, TimersPauseAndTheCheatArea)
{
    BoardView v;
    v.host.now = 180000 + 500;
    v.Idle(1);
    EXPECT_TRUE(v.board->m_bShine);
    v.host.now += 600;
    v.Idle(1);
    EXPECT_FALSE(v.board->m_bShine);
    v.host.now = 239600;
    v.Idle(1);
    EXPECT_TRUE(v.board->m_bBlink);

    BoardView small(GAMEMODE_SMALL_BOARD);
    small.host.now = 239600;
    small.Idle(1);
    EXPECT_FALSE(small.board->m_bShine);
    EXPECT_FALSE(small.board->m_bBlink);

    // A paused match changes nothing.
    BoardView paused;
    paused.match.m_bPaused = true;
    Pinch(paused, 150, 60);
    Pinch(paused, 150, 90);
    EXPECT_EQ(paused.board->m_nZoomMode, 0);
    paused.match.m_bPaused = false;

    // The cheat tap works only while the cheat mode is available.
    BoardView cheat;
    cheat.Frame(true, SquerePos(5, 5));
    EXPECT_FALSE(cheat.host.cheat);
    cheat.Frame(false, SquerePos(5, 5));
    cheat.host.cheatMode = true;
    cheat.Frame(true, SquerePos(5, 5));
    EXPECT_TRUE(cheat.host.cheat);
}

TEST(BoardView, TheSmallBoardZoomsIntoItsOwnRange)
{
    BoardView v(GAMEMODE_SMALL_BOARD);
    EXPECT_EQ(v.board->m_fOffsetX, 9.0f);
    Pinch(v, 150, 60);
    for (int d = 80; d <= 160; d += 20)
        Pinch(v, 150, d);
    v.Idle(13);
    EXPECT_EQ(v.board->m_nZoomMode, 3);
    EXPECT_GE(v.board->m_fOffsetX, 0.0f);
    EXPECT_LE(v.board->m_fOffsetX, 76.0f);
    EXPECT_LE(v.board->m_fOffsetY, 75.0f);
    v.board->ZoomOut();
    v.Idle(11);
    EXPECT_EQ(v.board->m_nZoomMode, 0);
    EXPECT_EQ(v.board->m_fOffsetX, 9.0f) << "the small board's normal offset";
}
