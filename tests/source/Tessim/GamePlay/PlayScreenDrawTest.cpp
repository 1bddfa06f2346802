// The numbers of the play screen's drawing, seen through a recording painter: where the board's cells and
// laid pieces go on both board sizes, the corner markers, the frame lines, the hint ring frames by swipe and
// the flip preview's angles, the sweep's windows, the tray's physics, the control plate's frames and the
// score strip's positions.
#include "BoardViewFixture.h"
#include "Common/Root.h"
#include "GamePlay/Panel.h"
#include "GamePlay/PlayPainter.h"
#include "RecordingPainter.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tessim_test;

namespace
{
// Lays one piece of a colour's type-19 single square (or of a type) where the board's rule allows it.
void Lay(CBoard* board, CTessimPlayerBase* player, int type, int x, int y)
{
    for (int i = 0; i < kPieceTypeNum; ++i)
    {
        CPiece* p = player->m_pieces[i];
        if (!p || p->GetType() != type) continue;
        p->SetVariant(0);
        p->SetPosX(x);
        p->SetPosY(y);
        ASSERT_TRUE(board->PutPiece(p));
        return;
    }
}
} // namespace

TEST(PlayScreenDraw, LaidPiecesLandOnTheirCellsInBothBoardSizes)
{
    struct Case
    {
        GameMode mode;
        int x0, y0, pitch; // cell (0, 0)'s screen point in the normal view and the cell pitch
    };
    // 20 x 20: origin (9, 9) + (11, 11), 14 a cell; 14 x 14: (15 - 9, 15 - 9) + (16, 12), 20 a cell.
    const Case cases[] = {{GAMEMODE_FOUR_COLORS, 20, 20, 14}, {GAMEMODE_SMALL_BOARD, 22, 18, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        BoardView v(c.mode);
        RecordingPainter rec;
        const SquerePos start = v.match.GetStartPos(v.human->GetColor());
        Lay(v.board, v.human, 19, start.x, start.y);
        v.board->Draw();
        const int slot = Root::SPRITE_BLOCK_BIG + v.human->GetColor();
        const std::vector<Op> laid = rec.Of("frame", slot);
        ASSERT_FALSE(laid.empty());
        EXPECT_EQ(laid[0].n, 910 + kTypeVariant2Frame[19][0]);
        EXPECT_EQ(laid[0].x, c.x0 + c.pitch * start.x);
        EXPECT_EQ(laid[0].y, c.y0 + c.pitch * start.y);
        EXPECT_FLOAT_EQ(rec.scale[slot], 1.f) << "scale put back";
        const std::vector<Op> image = rec.Of("frame", Root::SPRITE_BOARD_VERTICAL);
        ASSERT_EQ(image.size(), 1u);
        EXPECT_EQ(image[0].x, c.mode == GAMEMODE_SMALL_BOARD ? 6 : 9);
        // The three frame lines come last.
        const std::vector<Op> rects = rec.Of("rect");
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_EQ(rec.ops.back().what, "rect");
        EXPECT_EQ(rects[0].slot, 11);
        EXPECT_EQ(rects[1].n, 12);
    }
    // The far corner of the 20 x 20 board, (19, 19), at (286, 286).
    BoardView v;
    for (int i = 0; i < 4; ++i)
    {
        CTessimPlayerBase* pl = v.match.player(i);
        const SquerePos start = v.match.GetStartPos(pl->GetColor());
        if (start.x != 19 || start.y != 19) continue;
        RecordingPainter rec;
        Lay(v.board, pl, 19, 19, 19);
        v.board->Draw();
        const std::vector<Op> laid = rec.Of("frame", Root::SPRITE_BLOCK_BIG + pl->GetColor());
        ASSERT_FALSE(laid.empty());
        EXPECT_EQ(laid[0].x, 286);
        EXPECT_EQ(laid[0].y, 286);
    }
}

TEST(PlayScreenDraw, CornerMarkersUseTheirDirectionsAnimation)
{
    BoardView v;
    RecordingPainter rec;
    v.match.m_pieces[0][0]->SetState(CPiece::PIECE_FREE);
    v.human->m_pCurPiece = nullptr;
    v.board->Draw();
    // The start cell carries the direction that points into the board: animation 4c + d at the cell.
    const std::vector<Op> marks = rec.Of("anim", Root::SPRITE_JOINT);
    ASSERT_TRUE(v.match.IsDrawJoints());
    ASSERT_EQ(marks.size(), 1u);
    const int c = v.match.GetCurColor();
    const SquerePos start = v.match.GetStartPos(static_cast<E_COLOR>(c));
    const int d = (start.x == 0 ? 0 : 1) + (start.y == 0 ? 0 : 2); // directions 1, 2, 4, 8 into the board
    EXPECT_EQ(marks[0].n, 4 * c + d);
    EXPECT_EQ(marks[0].x, 20 + 14 * start.x);
    EXPECT_EQ(marks[0].y, 20 + 14 * start.y);
}

TEST(PlayScreenDraw, HintRingFramesFollowTheSwipe)
{
    struct Case
    {
        int corner;
        bool leftRight;
        int v, frame;
    };
    const Case cases[] = {{0, true, 0, 75},     {0, true, 14, 78},    {0, true, 100, 81},
                          {0, true, 166, 83},   {0, true, 500, 87},   {3, true, -160, 119},
                          {3, true, -192, 115}, {3, true, -193, 114}, {1, false, 5, 100},
                          {1, false, -8, 98},   {2, false, 0, 101},   {2, false, 193, 113},
                          {2, true, -1, 86},    {1, true, 37, 120}};
    for (const Case& c : cases)
        EXPECT_EQ(CBoard::HintFrameFor(c.corner, c.leftRight, c.v), c.frame)
            << "corner " << c.corner << " v " << c.v;
}

TEST(PlayScreenDraw, FlipPreviewAngles)
{
    SCALE_TO_SMALL = 14.f / 21.f;
    // Normal view: 64 flat, 63 and 51 at 10 degrees, 50 at 11, 0 edge-on, -50 flipped flat.
    EXPECT_EQ(CBoard::FlipPreviewAngle(64, false), -1);
    EXPECT_EQ(CBoard::FlipPreviewAngle(63, false), 10);
    EXPECT_EQ(CBoard::FlipPreviewAngle(51, false), 10);
    EXPECT_EQ(CBoard::FlipPreviewAngle(50, false), 11);
    EXPECT_EQ(CBoard::FlipPreviewAngle(0, false), 90);
    EXPECT_EQ(CBoard::FlipPreviewAngle(-50, false), 170);
    // Zoomed 20 x 20 view: 95 none, 80 ten degrees, 57 an angle of 0 (none), 60 minus five.
    EXPECT_EQ(CBoard::FlipPreviewAngle(95, true), -1);
    EXPECT_EQ(CBoard::FlipPreviewAngle(80, true), 10);
    EXPECT_EQ(CBoard::FlipPreviewAngle(57, true), -1);
    EXPECT_EQ(CBoard::FlipPreviewAngle(60, true), -5);
}

TEST(PlayScreenDraw, SweepFlashesEachPieceInItsWindow)
{
    BoardView v;
    const SquerePos start = v.match.GetStartPos(v.human->GetColor());
    Lay(v.board, v.human, 19, start.x, start.y);
    // The seat whose corner is the start cell, so that the piece is at the wave's start (distance 0 only
    // for the top-left corner; the far corners count from the board's size, 1 or 2 away).
    const int seat = start.x == 0 ? (start.y == 0 ? 0 : 3) : (start.y == 0 ? 1 : 2);
    const int dist = (start.x == 0 ? 0 : 1) + (start.y == 0 ? 0 : 1);
    for (int t : {0, 1, 99, 100})
    {
        const int when = t + 20 * dist; // each step of distance starts 20 ms later
        RecordingPainter rec;
        v.board->DrawNewPlayerShow(seat, v.human->GetColor(), when);
        const std::vector<Op> piece = rec.Of("anim", Root::SPRITE_BLOCK_BIG + v.human->GetColor());
        EXPECT_EQ(piece.size(), (t >= 1 && t <= 99) ? 1u : 0u) << "t " << when;
        // Every cell of the colour gets the flash on every frame, from the normal view's animations.
        const std::vector<Op> cells = rec.Of("anim", Root::SPRITE_FLASH);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].n, seat % 2 + 2);
        EXPECT_EQ(cells[0].x, 20 + 14 * start.x);
        EXPECT_EQ(rec.clip[0], 13);
    }
    // Pinching draws nothing but sets the clip.
    RecordingPainter rec;
    v.board->m_nZoomMode = 1;
    v.board->DrawNewPlayerShow(seat, v.human->GetColor(), 50);
    EXPECT_TRUE(rec.Of("anim").empty());
    EXPECT_EQ(rec.clip[2], 295);
}

namespace
{
class TrayPanel : public CPanel
{
public:
    TrayPanel() : CPanel(nullptr) {}
    bool PieceEdgeAt(int x, int, int& left, int& width) override
    {
        for (const auto& e : edges)
            if (x >= e.first && x <= e.first + e.second)
            {
                left = e.first;
                width = e.second;
                return true;
            }
        return false;
    }
    std::vector<std::pair<int, int>> edges;
};
} // namespace

TEST(PlayScreenDraw, TrayDragFlingAndSettle)
{
    PadServices services;
    FakeHost host;
    host.timeDiff = 33;
    TrayPanel tray;
    int id = 0;
    auto frame = [&](bool down, int x, int y)
    {
        static bool wasDown = false;
        TouchParam t{&id, down, x, y};
        if (down && !wasDown)
            services.pad.TouchBegin(t);
        else if (down)
            services.pad.TouchUpdate(t);
        else if (wasDown)
            services.pad.TouchEnd(t);
        wasDown = down;
        services.pad.Update();
        tray.Update();
    };
    // A touch above the tray is never followed; 5 pixels right do not start a drag, 6 do.
    frame(true, 100, 349);
    frame(true, 110, 349);
    EXPECT_EQ(tray.m_nState, CPanel::STATE_IDLE);
    frame(false, 110, 349);
    frame(true, 100, 400);
    frame(true, 105, 400);
    EXPECT_EQ(tray.m_nState, CPanel::STATE_IDLE);
    frame(true, 106, 399);
    EXPECT_EQ(tray.m_nState, CPanel::STATE_DRAG);
    EXPECT_FLOAT_EQ(tray.m_fOffset, 6.f);
    // Dragging past the first page follows at half the travel from the touch start.
    frame(true, 200, 399);
    EXPECT_FLOAT_EQ(tray.m_fOffset, 50.f);
    // Released once stopped: the strip slides back to 0 starting at 50 x 60 / 320.
    frame(true, 200, 399);
    frame(false, 200, 399);
    EXPECT_EQ(tray.m_nState, CPanel::STATE_SLIDE);
    EXPECT_TRUE(tray.m_bSettling);
    EXPECT_FLOAT_EQ(tray.m_fSpeed, 9.375f);
    EXPECT_EQ(tray.m_nTarget, 0);

    // A slow release at -200 with a piece under the left edge brings that piece's left edge to x 10.
    TrayPanel settle;
    settle.m_fOffset = -200;
    settle.m_bForward = true;
    settle.edges = {{180, 60}};
    settle.m_nState = CPanel::STATE_SLIDE;
    settle.m_fSpeed = 5;
    settle.m_fDecel = 1.0f;
    // The settle rule runs from the slide when the speed is low (dt 0 keeps the offset).
    settle.Update();
    EXPECT_EQ(settle.m_nTarget, -170);
    // With no piece within reach the strip stays and goes idle.
    TrayPanel empty;
    empty.m_fOffset = -200;
    empty.m_nState = CPanel::STATE_SLIDE;
    empty.m_fSpeed = 5;
    empty.Update();
    EXPECT_EQ(empty.m_nState, CPanel::STATE_IDLE);
    EXPECT_FLOAT_EQ(empty.m_fOffset, -200.f);
    // The indicator sits at 24 on the first page and at 88 at offset -180.
    empty.m_fOffset = -180;
    empty.Update();
    EXPECT_EQ(empty.m_nBarX, 88);
}

TEST(PlayScreenDraw, ControlPlateFrames)
{
    BoardView v;
    RecordingPainter rec;
    // No current piece: the plate with both buttons off.
    v.human->m_pCurPiece = nullptr;
    int frames[6];
    int n = v.human->ControlPlateFrames(frames);
    EXPECT_EQ(std::vector<int>(frames, frames + n), (std::vector<int>{14, 5, 8}));
    // A piece that does not fit where it lies (off its start cell): confirm off.
    CPiece* p = v.ActivateType(19, 5, 5);
    ASSERT_NE(p, nullptr);
    n = v.human->ControlPlateFrames(frames);
    EXPECT_EQ(std::vector<int>(frames, frames + n), (std::vector<int>{14, 8, 19}));
    // On its start cell it fits: no off frame.
    const SquerePos start = v.match.GetStartPos(v.human->GetColor());
    p->SetPosX(start.x);
    p->SetPosY(start.y);
    n = v.human->ControlPlateFrames(frames);
    EXPECT_EQ(std::vector<int>(frames, frames + n), (std::vector<int>{14, 19}));
}

TEST(PlayScreenDraw, ScoreStripPositions)
{
    BoardView v;
    RecordingPainter rec;
    CTessimPlayerBase* cur = v.match.GetCurPlayer();
    ASSERT_NE(cur, nullptr);
    const int c = cur->GetColor();
    // Banner at rest: the current colour's score at 161, the colour before it at 213 and so on.
    rec.ended = true;
    v.match.DrawGamePlay();
    std::vector<Op> numbers = rec.Of("number");
    ASSERT_EQ(numbers.size(), 4u);
    for (const Op& o : numbers)
        EXPECT_EQ(o.y, 319);
    EXPECT_EQ(numbers[c].x, 161);
    EXPECT_EQ(numbers[(c + 3) % 4].x, 213);
    EXPECT_EQ(numbers[(c + 1) % 4].x, 317);
    const std::vector<Op> banner = rec.Of("frame", Root::SPRITE_PLATE);
    bool rest = false;
    for (const Op& o : banner)
        rest = rest || (o.n == 72 + c && o.x == 0 && o.y == 314);
    EXPECT_TRUE(rest);
    EXPECT_EQ(rec.Of("text").size(), 1u) << "the name once the banner has ended";
    // Sliding (animation frame 2, v = 20): shifted by v and the current score again at 3v + 11, no name.
    RecordingPainter slide;
    slide.ended = false;
    slide.animFrame = 2;
    v.match.DrawGamePlay();
    numbers = slide.Of("number");
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[(c + 3) % 4].x, 183);
    EXPECT_EQ(numbers[4].x, 71);
    EXPECT_TRUE(slide.Of("text").empty());
    EXPECT_FALSE(slide.Of("anim", Root::SPRITE_PLATE).empty());
}

TEST(PlayScreenDraw, PieceDragFromTheTrayOntoTheBoard)
{
    BoardView v;
    CPiece* p = nullptr;
    for (CPiece* q : v.human->m_pieces)
        if (q && q->GetType() == 19) p = q;
    ASSERT_NE(p, nullptr);
    p->SetState(CPiece::PIECE_FREE);
    int id = 0;
    bool wasDown = false;
    auto finger = [&](bool down, int x, int y)
    {
        TouchParam t{&id, down, x, y};
        if (down && !wasDown)
            v.services.pad.TouchBegin(t);
        else if (down)
            v.services.pad.TouchUpdate(t);
        else if (wasDown)
            v.services.pad.TouchEnd(t);
        wasDown = down;
        v.services.pad.Update();
        p->Update();
    };
    // Picked up at x 50: the drag origin is (0, y - 80).
    finger(true, 50, 400);
    EXPECT_EQ(p->GetState(), CPiece::PIECE_DRAG);
    EXPECT_EQ(p->m_nDragOriginX, 0);
    EXPECT_EQ(p->m_nDragOriginY, 320);
    // Let go low on the screen: back to the tray.
    finger(true, 60, 420);
    finger(false, 60, 420);
    EXPECT_EQ(p->GetState(), CPiece::PIECE_FREE);
    // Dragged up over the board and let go: chosen, the player confirms, then the board takes it.
    finger(true, 150, 400);
    finger(true, 150, 200);
    finger(false, 150, 200);
    EXPECT_EQ(p->GetState(), CPiece::PIECE_CHOSEN);
    EXPECT_TRUE(p->m_bHandOver);
    EXPECT_EQ(v.human->m_ePlayerState, PLAYER_CONFIRM);
    p->Update();
    EXPECT_FALSE(p->m_bHandOver);
    EXPECT_EQ(v.board->m_pActivePiece, p);
    EXPECT_EQ(p->m_nPosX % BOARD_SQUARE_WIDTH_SMALL, 0) << "snapped to a cell";
}

TEST(PlayScreenDraw, RefusedPieceBlinksTenUpdates)
{
    BoardView v;
    CPiece* p = v.ActivateType(19, 5, 5);
    ASSERT_NE(p, nullptr);
    p->SetColorState(CPiece::PCOLOR_REFUSED);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(p->GetColorState(), CPiece::PCOLOR_REFUSED) << i;
        p->Update();
    }
    EXPECT_EQ(p->GetColorState(), CPiece::PCOLOR_ACTIVE);
}
