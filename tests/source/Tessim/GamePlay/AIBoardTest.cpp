// The board analysis of the computer players on small hand-built positions.
#include "GamePlay/AIBoard.h"
#include "RulesTestSupport.h"

#include <gtest/gtest.h>

using namespace rules_test;

namespace
{
// Builds a piece with no owning player, lays it with the given colour, type, variant and top-left
// cell, and fails the test if the board refuses it; a failed ASSERT here ends only Lay, so the
// calling test goes on with its later lays and checks.
void Lay(CBoard& board, E_COLOR c, int type, int variant, int x, int y)
{
    // The cast picks the constructor that takes a CTessimPlayerBase pointer.
    CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
    placeAt(piece, c, type, variant, x, y);
    ASSERT_TRUE(board.PutPiece(&piece));
}
} // namespace

TEST(AIBoard, OpenCellsEnemyJointsAndBoxes)
{
    FakeMatch fm(GAMEMODE_FOUR_COLORS);
    CBoard board(&fm);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    // The box checks below show that type 19, variant 0, covers only its own cell: blue's cells
    // span (0,0) to (3,1).
    Lay(board, COLOR_BLUE, 19, 0, 0, 0);
    Lay(board, COLOR_YELLOW, 19, 0, 19, 0);
    Lay(board, COLOR_BLUE, 7, 1, 1, 1); // (1,1) (2,1) (3,1)

    CAIBoard ai(COLOR_BLUE);
    // Parsing with 13 pieces remaining sets m_bEarly; the parse below with 12 clears it and closes
    // more cells.
    ai.ParseBoard(&board, 13);
    EXPECT_TRUE(ai.m_bEarly);
    EXPECT_FALSE(ai.Node(0, 0).m_bOpen) << "the own colour is never open";
    EXPECT_FALSE(ai.Node(2, 1).m_bOpen);
    EXPECT_TRUE(ai.Node(19, 0).m_bOpen) << "an enemy cell is always open";
    // (8, 0) sees blue only to its left ((0, 0)); (5, 1) sees it to its left as well.
    EXPECT_TRUE(ai.Node(8, 0).m_bOpen);
    EXPECT_TRUE(ai.Node(5, 1).m_bOpen);
    // (2, 5) sees blue above it ((2, 1)) and nothing else.
    EXPECT_TRUE(ai.Node(2, 5).m_bOpen);
    // (0, 1) sees blue above and to its right: closed even early.
    EXPECT_FALSE(ai.Node(0, 1).m_bOpen);
    // A node's weight is the board's own AI score for that cell and colour.
    EXPECT_EQ(ai.Node(4, 2).m_nWeight, board.GetGridAIScore(4, 2, COLOR_BLUE));
    // (4,2) touches blue's (3,1) only at a corner, so it is a joint of the parsing colour.
    EXPECT_TRUE(ai.Node(4, 2).m_bOwnJoint);
    // (18,1) lies diagonally down and to the left of yellow's cell (19,0), which gives the enemy
    // joint direction.
    EXPECT_TRUE(ai.Node(18, 1).m_bEnemyJoint);
    EXPECT_EQ(ai.Node(18, 1).m_nEnemyJointDir, JOINT_DIR_DOWN_LEFT);
    EXPECT_FALSE(ai.Node(4, 2).m_bEnemyJoint);
    // Box slot 0 holds blue and slot 1 holds yellow, each as its minimum and maximum cell.
    EXPECT_EQ(ai.m_box[0][0], SquerePos(0, 0));
    EXPECT_EQ(ai.m_box[0][1], SquerePos(3, 1));
    EXPECT_EQ(ai.m_box[1][0], SquerePos(19, 0));

    ai.ParseBoard(&board, 12);
    EXPECT_FALSE(ai.m_bEarly);
    EXPECT_FALSE(ai.Node(8, 0).m_bOpen) << "from 12 remaining one own colour in sight closes a cell";
    EXPECT_FALSE(ai.Node(2, 5).m_bOpen);
    // (8,8) shares no row or column with a blue cell, so it stays open after early play ends.
    EXPECT_TRUE(ai.Node(8, 8).m_bOpen);
    EXPECT_TRUE(ai.Node(19, 0).m_bOpen);
}

TEST(AIBoard, RegionsAndFightCells)
{
    FakeMatch fm(GAMEMODE_FOUR_COLORS);
    CBoard board(&fm);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    Lay(board, COLOR_BLUE, 19, 0, 0, 0);
    Lay(board, COLOR_BLUE, 7, 1, 1, 1);
    // Blue's candidates now: (0, 2), (4, 0), (4, 2), all in one empty area.
    ASSERT_EQ(board.GetJointNum(COLOR_BLUE), 3);
    ASSERT_EQ(board.GetJointPos(0, COLOR_BLUE), SquerePos(0, 2));

    CAIBoard ai(COLOR_YELLOW);
    // Yellow's analysis still floods regions for blue in slot 0, which is what IsFightRegion
    // reads.
    ai.ParseBoard(&board, 21);
    ASSERT_EQ(ai.GetRegions(0).size(), 1u) << "joints of one area form one region";
    const AIRegion& r = ai.GetRegions(0)[0];
    EXPECT_EQ(r.m_nIndex, 0);
    // The one region covers most of the 20 x 20 board's 400 cells.
    EXPECT_GT(r.m_nCount, 300);
    for (int j = 0; j < 3; ++j)
    {
        const SquerePos p = board.GetJointPos(j, COLOR_BLUE);
        EXPECT_EQ(ai.Node(p.x, p.y).m_nRegion[0], 0);
    }
    EXPECT_EQ(ai.Node(0, 2).m_nDistX[0], 0);
    EXPECT_EQ(ai.Node(0, 2).m_nDistY[0], 0);
    EXPECT_EQ(ai.Node(4, 0).m_nDistX[0], 4) << "distances count from the joint that started the flood";
    // Distances are absolute per axis: (4,0) against the joint (0,2) gives |4-0| = 4 and |0-2| =
    // 2.
    EXPECT_EQ(ai.Node(4, 0).m_nDistY[0], 2);
    // Cells next to blue along an edge belong to no blue region.
    EXPECT_EQ(ai.Node(1, 2).m_nDistX[0], 0);
    EXPECT_EQ(ai.Node(1, 2).m_nDistY[0], 0);

    // Worked cases against the joint (0,2): (1,3) is 1 and 1 away, and (4,6) is 4 and 4 away, so
    // both count as fight cells; a cell needs a non-zero distance on both axes and at most 4 on
    // each.
    EXPECT_TRUE(ai.IsFightRegion(SquerePos(1, 3), &board));
    EXPECT_TRUE(ai.IsFightRegion(SquerePos(4, 6), &board));
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(0, 2), &board)) << "the joint itself lies at distance 0";
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(0, 5), &board)) << "same column as the joint";
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(5, 7), &board)) << "more than 4 away";
    // A cell off the board is never a fight cell.
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(-1, 3), &board));

    CAIBoard own(COLOR_BLUE);
    own.ParseBoard(&board, 21);
    EXPECT_FALSE(own.IsFightRegion(SquerePos(1, 3), &board)) << "the own colour's regions are no fight";

    // The red colour's region from its start joint reaches the whole empty board.
    ASSERT_EQ(ai.GetRegions(2).size(), 1u);
    EXPECT_EQ(ai.GetRegions(2)[0].m_min, SquerePos(0, 0));
    EXPECT_EQ(ai.GetRegions(2)[0].m_max, SquerePos(19, 19));
}

// In the teams mode red plays with blue, so the corner cell (1,1) of blue's piece is an enemy
// joint for yellow only.
TEST(AIBoard, TeamMateJointsAreNoEnemyJoints)
{
    FakeMatch fm(GAMEMODE_TEAMS);
    CBoard board(&fm);
    board.InitStartPoint(GAMEMODE_TEAMS);
    Lay(board, COLOR_BLUE, 19, 0, 0, 0);
    CAIBoard red(COLOR_RED), yellow(COLOR_YELLOW);
    red.ParseBoard(&board, 21);
    yellow.ParseBoard(&board, 21);
    EXPECT_FALSE(red.Node(1, 1).m_bEnemyJoint);
    EXPECT_TRUE(yellow.Node(1, 1).m_bEnemyJoint);
}

// The 14 x 14 mode has only purple and orange, in slots 0 and 1; slots 2 and 3 get no regions.
TEST(AIBoard, SmallBoardUsesTwoSlots)
{
    FakeMatch fm(GAMEMODE_SMALL_BOARD);
    CBoard board(&fm);
    board.InitStartPoint(GAMEMODE_SMALL_BOARD);
    Lay(board, COLOR_PURPLE, 19, 0, 9, 4);
    CAIBoard ai(COLOR_ORANGE);
    ai.ParseBoard(&board, 21);
    EXPECT_EQ(ai.m_nSize, 14);
    EXPECT_EQ(ai.m_nSlotNum, 2);
    EXPECT_EQ(ai.m_nFirstColor, COLOR_PURPLE);
    EXPECT_EQ(ai.m_nLastColor, COLOR_ORANGE);
    EXPECT_EQ(ai.GetRegions(0).size(), 1u);
    EXPECT_EQ(ai.GetRegions(1).size(), 1u);
    EXPECT_TRUE(ai.GetRegions(2).empty());
    EXPECT_TRUE(ai.GetRegions(3).empty());
    // One laid cell makes the box's minimum and maximum the same cell.
    EXPECT_EQ(ai.m_box[0][0], SquerePos(9, 4));
    EXPECT_EQ(ai.m_box[0][1], SquerePos(9, 4));
    // Purple's first joint is (8, 3): (9, 6) is (1, 3) from it, (8, 6) on its column.
    EXPECT_TRUE(ai.IsFightRegion(SquerePos(9, 6), &board));
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(8, 6), &board));
    EXPECT_FALSE(ai.IsFightRegion(SquerePos(14, 6), &board)) << "outside the 14 x 14 board";

    // Building from a pointer carries the parsed node grid but starts with empty regions.
    CAIBoard copy(&ai);
    EXPECT_TRUE(copy.Node(9, 6).m_bParsed);
    EXPECT_TRUE(copy.GetRegions(0).empty()) << "a copy's regions come from its own parse";
}
