// Touch control of the active piece: the gesture thresholds as a table of scripted touches, lifting by
// holding or moving, dragging off the board, turning around the piece and on the wheel, flips, and
// RepairAfterRotation at the board's edge.
#include "BoardViewFixture.h"
#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
// Arms the control (finger 0 seen up), then presses at `at` for one frame.
void Press(BoardView& v, SquerePos at)
{
    v.Idle(1);
    v.Frame(true, at);
}
} // namespace

TEST(BoardControl, PressThresholdsPickTheGesture)
{
    struct Case
    {
        int dx, dy; // from the touch centre; dy = 1000 means the absolute y below
        int absY;
        int gesture;
    };
    const Case cases[] = {
        {62, 0, -1, 0},
        {63, 0, -1, 1},
        {0, 0, 329, 1},
        {0, 0, 330, 2},
    };
    for (const Case& c : cases)
    {
        BoardView v;
        v.Activate(10, 5, 5);
        const SquerePos centre = v.Centre();
        const SquerePos at =
            c.absY < 0 ? SquerePos(centre.x + c.dx, centre.y + c.dy) : SquerePos(200, c.absY);
        Press(v, at);
        EXPECT_TRUE(v.board->m_bGesture);
        EXPECT_EQ(v.board->m_nGesture, c.gesture) << c.dx << " " << c.absY;
    }
}

TEST(BoardControl, ATapNearTheCentreAsksToLayThePiece)
{
    for (int d : {34, 35})
    {
        BoardView v;
        ASSERT_NE(v.ActivateType(19, 0, 19), nullptr); // the single square on the start cell
        const SquerePos centre = v.Centre();
        Press(v, SquerePos(centre.x + d, centre.y));
        v.Frame(false, SquerePos(centre.x + d, centre.y));
        EXPECT_EQ(v.match.moves.size(), d <= 34 ? 1u : 0u) << d;
    }
}

TEST(BoardControl, HoldingOrMovingLiftsThePiece)
{
    // Held still: lifted once more than 250 ms and five updates have passed, one square up and left.
    BoardView v;
    CPiece* p = v.Activate(10, 5, 5);
    const SquerePos centre = v.Centre();
    Press(v, centre);
    int frames = 1;
    while (p->m_nPosX == 5 * 14 && frames < 20)
    {
        v.Frame(true, centre);
        ++frames;
    }
    EXPECT_EQ(frames, 9) << "33 ms frames: the first past 250 ms";
    EXPECT_EQ(p->m_nPosX, 4 * 14);
    EXPECT_EQ(p->m_nPosY, 4 * 14);
    EXPECT_TRUE(v.Played(17));
    // The lifted piece follows the finger.
    v.Frame(true, SquerePos(centre.x + 28, centre.y + 14));
    EXPECT_EQ(p->m_nPosX, 4 * 14 + 28);
    v.Frame(false, SquerePos(centre.x + 28, centre.y + 14));
    EXPECT_EQ(p->GetPosX(), 6);

    // Moving 5 pixels lifts at once; 4 do not.
    for (int move : {4, 5})
    {
        BoardView w;
        CPiece* q = w.Activate(10, 5, 5);
        const SquerePos c = w.Centre();
        Press(w, c);
        w.Frame(true, SquerePos(c.x + move, c.y));
        EXPECT_EQ(q->m_nPosX != 5 * 14, move == 5) << move;
    }
}

TEST(BoardControl, DraggingBelowTheBoardReturnsThePieceToTheTray)
{
    for (int below : {30, 31})
    {
        BoardView v;
        CPiece* p = v.Activate(10, 5, 10);
        const int h = p->GetHeight();
        const SquerePos c = v.Centre();
        Press(v, c);
        v.Frame(true, SquerePos(c.x, c.y + 5)); // lifted one square up and left
        const int lifted = p->m_nPosY - 5;
        // Drag so that the piece's bottom lies `below` pixels under the board's bottom.
        const int target = 20 * 14 - h * 14 + below;
        v.Frame(true, SquerePos(c.x, c.y + target - lifted));
        if (below == 30)
        {
            EXPECT_EQ(v.board->m_pActivePiece, p);
            EXPECT_EQ(p->m_nPosY, 20 * 14 - h * 14);
        }
        else
        {
            EXPECT_EQ(v.board->m_pActivePiece, nullptr);
            EXPECT_EQ(p->GetState(), CPiece::PIECE_DRAG);
            EXPECT_EQ(v.human->m_ePlayerState, PLAYER_CHOOSE);
            EXPECT_TRUE(v.Played(22));
        }
    }
}

TEST(BoardControl, TurningAroundThePieceRoundsToQuarterTurns)
{
    struct Case
    {
        float degrees;
        int cwTurns; // expected change as clockwise quarter turns (mod 4)
    };
    const Case cases[] = {{44, 0}, {46, 3}, {-100, 1}};
    for (const Case& c : cases)
    {
        BoardView v;
        CPiece* p = v.Activate(12, 8, 8);
        CPiece reference(p);
        reference.SetVariant(p->GetVariant());
        for (int i = 0; i < c.cwTurns; ++i)
            reference.Change(CHANGE_TURN_CW);
        const SquerePos centre = v.Centre();
        // Start on the ring at 45 degrees, outside both flip areas.
        Press(v, SquerePos(centre.x + 70, centre.y - 70));
        ASSERT_EQ(v.board->m_nGesture, 1);
        ASSERT_TRUE(v.board->m_bTurning);
        const float a = (45 + c.degrees) * 3.14159265f / 180;
        const SquerePos to(centre.x + static_cast<int>(std::lround(99 * std::cos(a))),
                           centre.y - static_cast<int>(std::lround(99 * std::sin(a))));
        v.Frame(true, to);
        v.Frame(false, to);
        EXPECT_EQ(p->GetVariant(), reference.GetVariant()) << c.degrees;
        EXPECT_EQ(v.Played(30), c.cwTurns != 0) << c.degrees;
        EXPECT_EQ(p->m_fAngle, 0.0f);
    }
}

TEST(BoardControl, FlipSwipeMirrorsOnlyOnceItCrossedTheCentre)
{
    for (bool crossed : {false, true})
    {
        BoardView v;
        CPiece* p = v.Activate(12, 8, 8);
        CPiece reference(p);
        reference.SetVariant(p->GetVariant());
        reference.Change(CHANGE_MIRROR_X);
        const SquerePos centre = v.Centre();
        v.board->m_nHintCorner = 0; // the left-right area left of the piece
        Press(v, SquerePos(centre.x - 100, centre.y));
        ASSERT_TRUE(v.board->m_bFlipX);
        v.Frame(true, SquerePos(centre.x + 20, centre.y));
        v.board->m_bFlipDone = crossed; // the hint ring's drawing reports the crossing
        v.Frame(false, SquerePos(centre.x + 20, centre.y));
        EXPECT_EQ(p->GetVariant() == reference.GetVariant(), crossed);
        EXPECT_EQ(v.Played(30), crossed);
    }
}

TEST(BoardControl, TurnWheelSpeedsAndCentre)
{
    // A slow circle turns; a press at the wheel's centre turns nothing.
    BoardView v;
    CPiece* p = v.Activate(12, 8, 8);
    const int before = p->GetVariant();
    Press(v, SquerePos(220, 408)); // angle 0 on the wheel
    for (int i = 1; i <= 6; ++i)
    {
        const float a = i * 15 * 3.14159265f / 180;
        v.Frame(true, SquerePos(160 + static_cast<int>(60 * std::cos(a)),
                                408 - static_cast<int>(60 * std::sin(a))));
    }
    EXPECT_TRUE(v.board->m_bTurning);
    v.Frame(false, SquerePos(160, 348));
    EXPECT_NE(p->GetVariant(), before);

    BoardView centre;
    CPiece* q = centre.Activate(12, 8, 8);
    const int v0 = q->GetVariant();
    Press(centre, SquerePos(170, 410));
    centre.Frame(true, SquerePos(170, 360));
    EXPECT_FALSE(centre.board->m_bTurning);
    centre.Frame(false, SquerePos(170, 360));
    EXPECT_EQ(q->GetVariant(), v0);

    // A fast swipe stops the turning and, released far from where it began, mirrors left-right.
    BoardView fast;
    CPiece* r = fast.Activate(12, 8, 8);
    CPiece mirrored(r);
    mirrored.SetVariant(r->GetVariant());
    mirrored.Change(CHANGE_MIRROR_X);
    Press(fast, SquerePos(100, 380));
    fast.Frame(true, SquerePos(140, 383)); // 40 px in 33 ms: far above 800 px/s
    EXPECT_FALSE(fast.board->m_bTurning);
    fast.Frame(false, SquerePos(140, 383));
    EXPECT_EQ(r->GetVariant(), mirrored.GetVariant());
}

TEST(BoardControl, RepairAfterRotationKeepsThePieceOnTheBoard)
{
    BoardView v;
    CPiece* p = v.Activate(10, 19, 2); // the vertical line of five at the right edge
    const int w0 = p->GetWidth(), h0 = p->GetHeight();
    p->Change(CHANGE_TURN_CW);
    v.board->RepairAfterRotation(w0 / 2, h0 / 2);
    EXPECT_EQ(p->GetPosX() + p->GetWidth(), 20);
    EXPECT_GE(p->GetPosY(), 0);
}

TEST(BoardControl, ZoomedTapLimitsAre51And52)
{
    for (int d : {51, 52})
    {
        BoardView v;
        v.board->ZoomIn();
        v.Idle(12);
        ASSERT_EQ(v.board->m_nZoomMode, 3);
        ASSERT_NE(v.ActivateType(19, 0, 19), nullptr);
        v.Idle(30); // the window scrolls to the piece and settles
        const SquerePos c(v.board->m_nPieceScreenX + 13, v.board->m_nPieceScreenY + 16);
        v.Frame(true, SquerePos(c.x + d, c.y));
        v.Frame(false, SquerePos(c.x + d, c.y));
        EXPECT_EQ(v.match.moves.size(), d <= 51 ? 1u : 0u) << d;
    }
}
