/*
 * Checks CPiece on its own: construction and copying, variant changes, the rounding between pixels
 * and cells, the big and small scales, screen placement, drag start, CanPut, and saving and
 * loading records. Board type and touch query are static, so the fixture sets the big board before
 * each test and restores it and clears the query after. CanPut takes a FakeMatch and a real CBoard
 * with its start points set.
 */
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "RulesTestSupport.h"
#include <gtest/gtest.h>
#include <vector>

using rules_test::FakeMatch;
using rules_test::placeAt;

namespace
{
// Pieces here are built without an owning player.
CTessimPlayerBase* const kNoOwner = nullptr;

class PieceTest : public ::testing::Test
{
protected:
    void SetUp() override { CBoard::SetBoardType(true); }
    void TearDown() override
    {
        CBoard::SetBoardType(true);
        CPiece::SetTouchQuery(nullptr);
    }
};

// Touch query that always succeeds with a finger at (150, 200); the drag test reads these numbers
// back.
bool fingerAt(int& x, int& y)
{
    x = 150;
    y = 200;
    return true;
}
} // namespace

TEST_F(PieceTest, NewPieceAndCopy)
{
    CPiece piece(kNoOwner);
    EXPECT_TRUE(piece.m_bVisible);
    EXPECT_EQ(COLOR_NONE, piece.GetColor());
    EXPECT_EQ(CPiece::PIECE_FREE, piece.GetState());
    EXPECT_EQ(1.0f, piece.m_fScale);

    placeAt(piece, COLOR_RED, 14, 5, 7, 8);
    piece.SetState(CPiece::PIECE_DEAD);
    piece.SetBig(true);
    // The copy takes type, colour and state only: variant, position and the big flag fall back to
    // their defaults.
    CPiece copy(&piece);
    EXPECT_EQ(14, copy.GetType());
    EXPECT_EQ(COLOR_RED, copy.GetColor());
    EXPECT_EQ(CPiece::PIECE_DEAD, copy.GetState());
    EXPECT_EQ(0, copy.GetVariant());
    EXPECT_EQ(0, copy.m_nPosX);
    EXPECT_FALSE(copy.IsBig());
}

TEST_F(PieceTest, ChangeOnSymmetricPiecesStays)
{
    CPiece piece(kNoOwner);
    // Types 0, 19 and 15 look the same after every change of kinds 0 to 3, so their variant stays
    // 0.
    for (int type : {0, 19, 15})
    {
        piece.SetType(type);
        for (int t = 0; t < 4; ++t)
        {
            piece.Change(static_cast<E_CHANGE_TYPE>(t));
            EXPECT_EQ(0, piece.GetVariant()) << "type " << type;
        }
    }
    piece.SetType(1);
    // Kind 4 leaves the variant alone, while mirroring type 1 along X goes from variant 0 to 7.
    piece.Change(static_cast<E_CHANGE_TYPE>(4));
    EXPECT_EQ(0, piece.GetVariant());
    piece.Change(CHANGE_MIRROR_X);
    EXPECT_EQ(7, piece.GetVariant());
}

TEST_F(PieceTest, CellRoundingOfPositions)
{
    struct Case
    {
        // Exact halves round down and anything above rounds up: 21 / 14 = 1.5 gives 1, 22 / 14
        // gives 2, 7 / 14 gives 0, 8 / 14 gives 1.
        int pixels, width, cell;
    } cases[] = {{21, 14, 1}, {22, 14, 2}, {0, 14, 0},  {7, 14, 0}, {8, 14, 1},
                 {31, 21, 1}, {32, 21, 2}, {30, 20, 1}, {31, 20, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.cell, CPiece::CellOf(c.pixels, c.width)) << c.pixels << " at " << c.width;

    CPiece piece(kNoOwner);
    // With 14-pixel cells, x 22 rounds to cell 2 and y 21 (1.5) to cell 1; OffsetGrid then snaps
    // to 2 * 14 = 28 and 1 * 14 = 14.
    piece.m_nPosX = 22;
    piece.m_nPosY = 21;
    EXPECT_EQ(2, piece.GetPosX());
    EXPECT_EQ(1, piece.GetPosY());
    piece.OffsetGrid();
    EXPECT_EQ(28, piece.m_nPosX);
    EXPECT_EQ(14, piece.m_nPosY);
}

TEST_F(PieceTest, BigAndSmallKeepTheCell)
{
    for (bool bigBoard : {true, false})
    {
        CBoard::SetBoardType(bigBoard);
        CPiece piece(kNoOwner);
        for (int cell = 0; cell < 20; ++cell)
        {
            // SetPosX stores pixels at the current scale; switching big on or off rescales the
            // pixels but keeps the cell.
            piece.SetPosX(cell);
            piece.SetPosY(19 - cell);
            piece.SetBig(true);
            EXPECT_EQ(cell * BOARD_SQUARE_WIDTH_BIG, piece.m_nPosX);
            EXPECT_EQ(cell, piece.GetPosX());
            piece.SetBig(false);
            EXPECT_EQ(cell, piece.GetPosX());
            EXPECT_EQ(19 - cell, piece.GetPosY());
        }
        // Going back to the tray always leaves the big squares.
        piece.SetBig(true);
        // Entering PIECE_FREE clears the big flag and rescales, so cell 5 is 5 small widths again.
        piece.SetPosX(5);
        piece.SetState(CPiece::PIECE_FREE);
        EXPECT_FALSE(piece.IsBig());
        EXPECT_EQ(5 * BOARD_SQUARE_WIDTH_SMALL, piece.m_nPosX);
    }
}

TEST_F(PieceTest, ScreenPositionsFollowTheLayout)
{
    CPiece piece(kNoOwner);
    // MoveTo subtracts 20 from each coordinate at normal size; GetAbsX then adds 24 and GetAbsY
    // adds 27.
    piece.MoveTo(100, 120);
    EXPECT_EQ(100 - 20, piece.m_nPosX);
    EXPECT_EQ(120 - 20, piece.m_nPosY);
    EXPECT_EQ(80 + 11 + 13, piece.GetAbsX());
    EXPECT_EQ(100 + 11 + 16, piece.GetAbsY());
    piece.SetBig(true);
    piece.MoveTo(100, 120);
    EXPECT_EQ(100 - 26, piece.m_nPosX);
    EXPECT_EQ(120 - 27, piece.m_nPosY);

    // The small board uses other MoveTo offsets (31 and 27) and 20 pixels per cell, so cell 3 is x
    // 60.
    CBoard::SetBoardType(false);
    CPiece small(kNoOwner);
    small.MoveTo(100, 120);
    EXPECT_EQ(100 - 31, small.m_nPosX);
    EXPECT_EQ(120 - 27, small.m_nPosY);
    small.SetPosX(3);
    EXPECT_EQ(60, small.m_nPosX);
}

TEST_F(PieceTest, DragStartTakesTheFingerUnlessComingFromTheTray)
{
    CPiece::SetTouchQuery(fingerAt);
    CPiece piece(kNoOwner);
    // Going from FREE to DRAG does not read the touch, so the origin of 7 survives.
    piece.m_nDragOriginX = 7;
    piece.SetState(CPiece::PIECE_DRAG);
    EXPECT_EQ(CPiece::PIECE_DRAG, piece.GetState());
    EXPECT_EQ(7, piece.m_nDragOriginX);

    // From CHOSEN the drag reads the finger: the origin is (150, 200 - 60).
    piece.SetState(CPiece::PIECE_CHOSEN);
    piece.SetState(CPiece::PIECE_DRAG);
    EXPECT_EQ(150, piece.m_nTouchStartX);
    EXPECT_EQ(200, piece.m_nTouchStartY);
    EXPECT_EQ(150, piece.m_nDragOriginX);
    EXPECT_EQ(140, piece.m_nDragOriginY);

    // A refused colour starts a blink counter of 10.
    piece.SetColorState(CPiece::PCOLOR_REFUSED);
    EXPECT_EQ(10, piece.m_nBlink);
}

TEST_F(PieceTest, CanPutLeavesThePieceAsItWas)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    CPiece piece(kNoOwner);
    placeAt(piece, COLOR_BLUE, 1, 3, 6, 9);
    // Three pixels off the grid, so the test can see that CanPut puts back the raw pixels.
    piece.m_nPosX += 3; // between cells
    piece.SetColorState(CPiece::PCOLOR_PLACED);
    const int x = piece.m_nPosX, y = piece.m_nPosY;

    // Joint 0 of type 1 variant 1 is its (0, 0) square: on the start corner it fits.
    EXPECT_TRUE(piece.CanPut(0, 0, 1, 0, &board));
    // Joint 2 of the same variant is (0, 3): put on the corner, the piece hangs above the board.
    EXPECT_FALSE(piece.CanPut(0, 0, 1, 2, &board));
    // Variant 8, joint 3 and a null board are all refused; afterwards variant, pixels, colour
    // state and state are as before.
    EXPECT_FALSE(piece.CanPut(0, 0, 8, 0, &board));
    EXPECT_FALSE(piece.CanPut(0, 0, 1, 3, &board));
    EXPECT_FALSE(piece.CanPut(0, 0, 1, 0, nullptr));
    EXPECT_EQ(3, piece.GetVariant());
    EXPECT_EQ(x, piece.m_nPosX);
    EXPECT_EQ(y, piece.m_nPosY);
    EXPECT_EQ(CPiece::PCOLOR_PLACED, piece.GetColorState());
    EXPECT_EQ(CPiece::PIECE_FREE, piece.GetState());
}

TEST_F(PieceTest, SaveBlockBytesAndLoadRules)
{
    CPiece piece(kNoOwner);
    piece.SetType(17);
    piece.SetTrayPos(610, -425);
    piece.SetState(CPiece::PIECE_PLACED);
    PieceSave save;
    piece.Save(&save);
    unsigned char bytes[PieceSave::kSize];
    // The record is written as 16 bytes, and reading from a 15-byte buffer fails.
    save.WriteBytes(bytes);
    const unsigned char expected[16] = {17, 0, 0, 0, 0x62, 0x02, 0, 0, 0x57, 0xFE, 0xFF, 0xFF, 5, 0, 0, 0};
    EXPECT_EQ(0, memcmp(expected, bytes, sizeof(expected)));

    PieceSave back;
    EXPECT_FALSE(back.ReadBytes(bytes, 15));
    ASSERT_TRUE(back.ReadBytes(bytes, sizeof(bytes)));
    CPiece loaded(kNoOwner);
    ASSERT_TRUE(loaded.Load(&back));
    EXPECT_EQ(17, loaded.GetType());
    EXPECT_EQ(610, loaded.m_nTrayX);
    EXPECT_EQ(-425, loaded.m_nTrayY);
    EXPECT_EQ(CPiece::PIECE_PLACED, loaded.GetState());

    // Only settled states come back from a record.
    const struct
    {
        int saved;
        CPiece::EPieceState after;
    } states[] = {{0, CPiece::PIECE_FREE},   {1, CPiece::PIECE_MOVING}, {2, CPiece::PIECE_MOVING},
                  {4, CPiece::PIECE_MOVING}, {5, CPiece::PIECE_PLACED}, {6, CPiece::PIECE_DEAD},
                  {3, CPiece::PIECE_MOVING}};
    // Saved 0, 5 and 6 become FREE, PLACED and DEAD; 1 to 4 leave the piece in the MOVING state it
    // already had.
    for (const auto& s : states)
    {
        CPiece p(kNoOwner);
        p.SetState(CPiece::PIECE_MOVING);
        PieceSave rec = {3, 0, 0, s.saved};
        EXPECT_TRUE(p.Load(&rec));
        EXPECT_EQ(s.after, p.GetState()) << "saved state " << s.saved;
    }

    // A record whose type is no piece is refused and changes nothing.
    for (int badType : {-1, 21, 0x7FFFFFFF})
    {
        CPiece p(kNoOwner);
        p.SetType(8);
        p.SetVariant(3);
        PieceSave rec = {badType, 1, 2, 5};
        EXPECT_FALSE(p.Load(&rec));
        EXPECT_EQ(8, p.GetType());
        EXPECT_EQ(3, p.GetVariant());
        EXPECT_EQ(CPiece::PIECE_FREE, p.GetState());
    }
    // A new type with fewer variants does not keep a variant it lacks.
    CPiece p(kNoOwner);
    p.SetType(1);
    p.SetVariant(7);
    // Type 19 has only variant 0, so the loaded piece drops variant 7.
    PieceSave rec = {19, 0, 0, 0};
    ASSERT_TRUE(p.Load(&rec));
    EXPECT_EQ(0, p.GetVariant());
}
