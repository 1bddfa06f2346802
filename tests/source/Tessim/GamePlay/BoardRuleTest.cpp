// The placement rule on chosen positions: start cells, contact along edges and corners, the board's edges,
// both board sizes, the candidates a placement adds and removes, and undoing a placement.
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "RulesTestSupport.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <map>
#include <vector>

using rules_test::BoardState;
using rules_test::FakeMatch;
using rules_test::placeAt;
using rules_test::stateOf;

namespace
{
// Every piece in these tests is built without an owning player.
CTessimPlayerBase* const kNoOwner = nullptr;

// One placement as handed to placeAt: colour, piece type, variant and top-left cell.
struct Move
{
    E_COLOR color;
    int type, variant, x, y;
};

// Piece type numbers. The cases rely on MONO covering one cell, DOMINO two and LINE5 five in a
// line: LINE5 vertical from (0,15) ends on row 19 and fits, while from (0,16) it would need row
// 20.
const int MONO = 19, DOMINO = 9, LINE5 = 10, CORNER3 = 8, U5 = 4;
// Variant numbers of the two line orientations. DOMINO HORIZONTAL at (19,0) needs column 20, and
// VERTICAL at (0,-1) starts above row 0, so both overhang.
const int VERTICAL = 0, HORIZONTAL = 1;

// One row of the placement table. The setup moves are laid in order and each must be accepted. The
// query is then asked of CanPut and of PutPiece, and fits is the answer expected from both.
struct RuleCase
{
    const char* name;
    GameMode mode;
    std::map<int, SquerePos> starts; // overrides of the start cells
    std::vector<Move> setup;
    Move query;
    bool fits;
};

// Built once as a function-local static and shared by every pass over the table.
const std::vector<RuleCase>& ruleCases()
{
    // Without overrides the starts are blue (0,0), yellow (19,0), red (19,19) and green (0,19),
    // and on the small board purple (9,4) and orange (4,9). Overrides put a start beside or under
    // another colour's piece. With yellow at (1,0), yellow may share an edge with blue at (0,0).
    // Once blue covers a shared (0,0), yellow's first piece no longer fits there.
    static const std::vector<RuleCase> cases = {
        {"first piece on its start corner", GAMEMODE_FOUR_COLORS, {}, {}, {COLOR_BLUE, MONO, 0, 0, 0}, true},
        {"first piece off its corner", GAMEMODE_FOUR_COLORS, {}, {}, {COLOR_BLUE, MONO, 0, 1, 1}, false},
        {"first piece on another colour's corner",
         GAMEMODE_FOUR_COLORS,
         {},
         {},
         {COLOR_BLUE, MONO, 0, 19, 0},
         false},
        {"yellow starts top right", GAMEMODE_FOUR_COLORS, {}, {}, {COLOR_YELLOW, MONO, 0, 19, 0}, true},
        {"red starts bottom right", GAMEMODE_TEAMS, {}, {}, {COLOR_RED, CORNER3, 3, 18, 18}, true},
        {"green line reaching its corner",
         GAMEMODE_FOUR_COLORS,
         {},
         {},
         {COLOR_GREEN, LINE5, VERTICAL, 0, 15},
         true},
        {"overhang at the bottom",
         GAMEMODE_FOUR_COLORS,
         {},
         {},
         {COLOR_GREEN, LINE5, VERTICAL, 0, 16},
         false},
        {"overhang at the left",
         GAMEMODE_FOUR_COLORS,
         {},
         {},
         {COLOR_BLUE, DOMINO, HORIZONTAL, -1, 0},
         false},
        {"overhang at the top", GAMEMODE_FOUR_COLORS, {}, {}, {COLOR_BLUE, DOMINO, VERTICAL, 0, -1}, false},
        {"overhang at the right",
         GAMEMODE_TWO_PLAYERS,
         {},
         {},
         {COLOR_YELLOW, DOMINO, HORIZONTAL, 19, 0},
         false},
        {"corner contact with its own colour",
         GAMEMODE_FOUR_COLORS,
         {},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_BLUE, MONO, 0, 1, 1},
         true},
        {"edge contact with its own colour",
         GAMEMODE_FOUR_COLORS,
         {},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_BLUE, MONO, 0, 1, 0},
         false},
        {"edge contact with its own colour while covering a candidate",
         GAMEMODE_FOUR_COLORS,
         {},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_BLUE, DOMINO, HORIZONTAL, 0, 1},
         false},
        {"no candidate under the piece",
         GAMEMODE_FOUR_COLORS,
         {},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_BLUE, MONO, 0, 5, 5},
         false},
        {"edge contact with another colour",
         GAMEMODE_FOUR_COLORS,
         {{COLOR_YELLOW, SquerePos(1, 0)}},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_YELLOW, MONO, 0, 1, 0},
         true},
        {"overlap with another colour on a shared start cell",
         GAMEMODE_FOUR_COLORS,
         {{COLOR_YELLOW, SquerePos(0, 0)}},
         {{COLOR_BLUE, MONO, 0, 0, 0}},
         {COLOR_YELLOW, MONO, 0, 0, 0},
         false},
        {"purple starts at (9, 4)", GAMEMODE_SMALL_BOARD, {}, {}, {COLOR_PURPLE, MONO, 0, 9, 4}, true},
        {"orange starts at (4, 9)",
         GAMEMODE_SMALL_BOARD,
         {},
         {},
         {COLOR_ORANGE, LINE5, HORIZONTAL, 0, 9},
         true},
        {"purple on orange's start", GAMEMODE_SMALL_BOARD, {}, {}, {COLOR_PURPLE, MONO, 0, 4, 9}, false},
        {"column 14 lies outside the small board",
         GAMEMODE_SMALL_BOARD,
         {{COLOR_PURPLE, SquerePos(13, 4)}},
         {},
         {COLOR_PURPLE, DOMINO, HORIZONTAL, 13, 4},
         false},
        {"column 13 is the small board's last",
         GAMEMODE_SMALL_BOARD,
         {{COLOR_PURPLE, SquerePos(13, 4)}},
         {},
         {COLOR_PURPLE, DOMINO, HORIZONTAL, 12, 4},
         true},
        {"row 14 lies outside the small board",
         GAMEMODE_SMALL_BOARD,
         {{COLOR_ORANGE, SquerePos(4, 13)}},
         {},
         {COLOR_ORANGE, DOMINO, VERTICAL, 4, 13},
         false},
        {"a piece without a colour", GAMEMODE_FOUR_COLORS, {}, {}, {COLOR_NONE, MONO, 0, 0, 0}, false},
    };
    return cases;
}
} // namespace

TEST(BoardRule, PlacementTable)
{
    for (const RuleCase& c : ruleCases())
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh match and board. Start overrides are written into the match
        // before the board is built and before InitStartPoint runs.
        FakeMatch match(c.mode);
        for (const auto& s : c.starts)
            match.starts[s.first] = s.second;
        CBoard board(&match);
        board.InitStartPoint(c.mode);
        // The setup pieces are owned here and deleted at the end of the case.
        std::vector<CPiece*> laid;
        for (const Move& m : c.setup)
        {
            CPiece* p = new CPiece(kNoOwner);
            placeAt(*p, m.color, m.type, m.variant, m.x, m.y);
            ASSERT_TRUE(board.PutPiece(p));
            laid.push_back(p);
        }
        CPiece piece(kNoOwner);
        placeAt(piece, c.query.color, c.query.type, c.query.variant, c.query.x, c.query.y);
        // CanPut and PutPiece must give the same answer.
        EXPECT_EQ(c.fits, board.CanPut(&piece));

        // The snapshot shows that a refused PutPiece changes nothing and leaves the piece FREE.
        const BoardState before = stateOf(board);
        EXPECT_EQ(c.fits, board.PutPiece(&piece));
        if (!c.fits)
        {
            EXPECT_TRUE(before == stateOf(board)) << "a refused piece changed the board";
            EXPECT_EQ(CPiece::PIECE_FREE, piece.GetState());
        }
        for (CPiece* p : laid)
            delete p;
    }
}

TEST(BoardRule, BoardSizesAndCells)
{
    FakeMatch big(GAMEMODE_TEAMS);
    CBoard board(&big);
    EXPECT_EQ(20, board.GetWidth());
    EXPECT_TRUE(board.IsInsideBoard(19, 19));
    EXPECT_FALSE(board.IsInsideBoard(20, 0));
    EXPECT_FALSE(board.IsInsideBoard(0, -1));
    EXPECT_TRUE(board.IsEmpty(19, 0));
    // A cell outside the board reads as not empty, so a square off the board counts as occupied.
    EXPECT_FALSE(board.IsEmpty(-1, 0));
    EXPECT_EQ(0.0f, board.m_fOffsetX);

    FakeMatch small(GAMEMODE_SMALL_BOARD);
    CBoard smallBoard(&small);
    EXPECT_EQ(14, smallBoard.GetWidth());
    EXPECT_EQ(14, smallBoard.GetHeight());
    EXPECT_FALSE(smallBoard.IsInsideBoard(14, 3));
    EXPECT_FALSE(smallBoard.IsEmpty(14, 3));
    // The small board is offset by 9.0 in x. It starts with m_bControl set and m_nHoldFrames at
    // -1.
    EXPECT_EQ(9.0f, smallBoard.m_fOffsetX);
    EXPECT_TRUE(smallBoard.m_bControl);
    EXPECT_EQ(-1, smallBoard.m_nHoldFrames);

    // Colour 4 plays in slot 0 and colour 5 in slot 1; slots 2 and 3 stay empty.
    smallBoard.InitStartPoint(GAMEMODE_SMALL_BOARD);
    EXPECT_EQ(0, smallBoard.GetSlot(COLOR_PURPLE));
    EXPECT_EQ(1, smallBoard.GetSlot(COLOR_ORANGE));
    // Purple's single start candidate (9,4) carries bit 2, the same bit as yellow's top-right
    // start.
    EXPECT_TRUE(smallBoard.GetBoardCheck(0)->IsJoint(SquerePos(9, 4)));
    EXPECT_EQ(2, smallBoard.GetBoardCheck(0)->GetJoint(0).dir);
    EXPECT_TRUE(smallBoard.GetBoardCheck(1)->IsJoint(SquerePos(4, 9)));
    EXPECT_EQ(0, smallBoard.GetBoardCheck(2)->GetJointNum());
    EXPECT_EQ(0, smallBoard.GetBoardCheck(3)->GetJointNum());

    // IsOnBoard is static. The test expects (100,324) in and (100,325) out, while (1000,0) still
    // counts as on the board.
    EXPECT_TRUE(CBoard::IsOnBoard(100, 324));
    EXPECT_FALSE(CBoard::IsOnBoard(100, 325));
    EXPECT_TRUE(CBoard::IsOnBoard(1000, 0));
}

TEST(BoardRule, StartCellsOfTheFourColours)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    const struct
    {
        E_COLOR c;
        int x, y, dir;
    } starts[] = {
        {COLOR_BLUE, 0, 0, 1}, {COLOR_YELLOW, 19, 0, 2}, {COLOR_RED, 19, 19, 8}, {COLOR_GREEN, 0, 19, 4}};
    // After InitStartPoint each colour has exactly one candidate, its start cell, with the bit for
    // that corner.
    for (const auto& s : starts)
    {
        ASSERT_EQ(1, board.GetJointNum(s.c));
        EXPECT_EQ(SquerePos(s.x, s.y), board.GetJointPos(0, s.c));
        EXPECT_EQ(s.dir, board.GetJoint(0, s.c).dir);
    }
    // An index past the list or an unknown colour value gives (-1,-1), and a negative colour gives
    // a count of 0.
    EXPECT_EQ(SquerePos(-1, -1), board.GetJointPos(1, COLOR_BLUE));
    EXPECT_EQ(SquerePos(-1, -1), board.GetJointPos(0, 9));
    EXPECT_EQ(0, board.GetJointNum(-1));
    // (1,1) lies on blue's band from (0,0) but far from red's corner (19,19), so it weighs 2 for
    // blue and 1 for red.
    EXPECT_EQ(2, board.GetGridAIScore(1, 1, COLOR_BLUE));
    EXPECT_EQ(1, board.GetGridAIScore(1, 1, COLOR_RED));
}

TEST(BoardRule, NewCandidatesAndTheirBits)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    CPiece a(kNoOwner), b(kNoOwner);
    placeAt(a, COLOR_BLUE, MONO, 0, 0, 0);
    ASSERT_TRUE(board.PutPiece(&a));
    EXPECT_EQ(1, board.GetNewJointNum());
    // After the first mono, blue's list is just (1,1) with bit 1, read from the flattened state.
    // GetNewJointNum counts that one addition.
    EXPECT_EQ((std::vector<int>{1, 1, 1}), stateOf(board).joints[0]);

    // The U's squares (1,1) and (1,3) both reach (0,2); it is added once, with the bit of (1,1), the earlier
    // square in the U's order.
    placeAt(b, COLOR_BLUE, U5, 0, 1, 1);
    ASSERT_TRUE(board.PutPiece(&b));
    Joint j;
    ASSERT_TRUE(board.GetBoardCheck(0)->FindJoint(SquerePos(0, 2), j));
    EXPECT_EQ(JOINT_DIR_DOWN_LEFT, j.dir);
    int found = 0;
    for (int i = 0; i < board.GetJointNum(COLOR_BLUE); ++i)
        found += board.GetJointPos(i, COLOR_BLUE) == SquerePos(0, 2);
    // Counting matches of (0,2) over the whole list shows the cell was pushed only once.
    EXPECT_EQ(1, found);
    // The new candidates are the last entries of the colour's list.
    const int n = board.GetNewJointNum();
    EXPECT_EQ(board.GetJointNum(COLOR_BLUE), n) << "the only old candidate (1,1) was covered";
    EXPECT_EQ(4, n); // (0,2), (3,0), (3,4), (0,4)
}

TEST(BoardRule, AnExistingCandidateKeepsItsBit)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    const Move moves[] = {
        {COLOR_BLUE, MONO, 0, 0, 0}, {COLOR_BLUE, MONO, 0, 1, 1}, {COLOR_BLUE, MONO, 0, 2, 0}};
    CPiece pieces[3] = {CPiece(kNoOwner), CPiece(kNoOwner), CPiece(kNoOwner)};
    for (int i = 0; i < 3; ++i)
    {
        placeAt(pieces[i], moves[i].color, moves[i].type, moves[i].variant, moves[i].x, moves[i].y);
        ASSERT_TRUE(board.PutPiece(&pieces[i]));
    }
    Joint j;
    ASSERT_TRUE(board.GetBoardCheck(0)->FindJoint(SquerePos(2, 2), j));
    EXPECT_EQ(JOINT_DIR_DOWN_RIGHT, j.dir);
    CPiece next(kNoOwner);
    // (3,1) is diagonal to both (2,0) and (2,2) and shares no edge with blue, so it fits.
    placeAt(next, COLOR_BLUE, MONO, 0, 3, 1);
    ASSERT_TRUE(board.PutPiece(&next));
    ASSERT_TRUE(board.GetBoardCheck(0)->FindJoint(SquerePos(2, 2), j));
    EXPECT_EQ(JOINT_DIR_DOWN_RIGHT, j.dir) << "reached again from (3,1), but bits are never merged";
    // (4,2) is new, reached from the lower-right corner of (3,1).
    ASSERT_TRUE(board.GetBoardCheck(0)->FindJoint(SquerePos(4, 2), j));
    EXPECT_EQ(JOINT_DIR_DOWN_RIGHT, j.dir);
    EXPECT_EQ(2, board.GetNewJointNum()); // (4,0) and (4,2)
}

TEST(BoardRule, CandidatesRemovedByAPlacement)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    // With yellow starting at (2,1) and red at (1,1), red's only candidate is the cell blue covers
    // next.
    match.starts[COLOR_YELLOW] = SquerePos(2, 1);
    match.starts[COLOR_RED] = SquerePos(1, 1);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    CPiece blue(kNoOwner), yellow(kNoOwner), blue2(kNoOwner);
    placeAt(blue, COLOR_BLUE, MONO, 0, 0, 0);
    ASSERT_TRUE(board.PutPiece(&blue));
    placeAt(yellow, COLOR_YELLOW, MONO, 0, 2, 1);
    ASSERT_TRUE(board.PutPiece(&yellow));
    // Yellow's mono at (2,1) makes (1,0) and (1,2) yellow candidates, and both share an edge with
    // (1,1).
    ASSERT_TRUE(board.IsJoint(SquerePos(1, 0), COLOR_YELLOW));
    ASSERT_TRUE(board.IsJoint(SquerePos(1, 2), COLOR_YELLOW));
    ASSERT_TRUE(board.IsJoint(SquerePos(1, 1), COLOR_RED));

    placeAt(blue2, COLOR_BLUE, MONO, 0, 1, 1);
    ASSERT_TRUE(board.PutPiece(&blue2));
    EXPECT_FALSE(board.IsJoint(SquerePos(1, 1), COLOR_RED)) << "a covered cell is no candidate of any colour";
    EXPECT_FALSE(board.IsJoint(SquerePos(1, 1), COLOR_BLUE));
    EXPECT_TRUE(board.IsJoint(SquerePos(1, 0), COLOR_YELLOW)) << "other colours' candidates beside it stay";
    EXPECT_TRUE(board.IsJoint(SquerePos(1, 2), COLOR_YELLOW));
    // Blue's (1,1) adds (2,0) and (2,2) even though each shares an edge with yellow's (2,1). Only
    // edges with a piece's own colour forbid a cell.
    EXPECT_TRUE(board.IsJoint(SquerePos(2, 0), COLOR_BLUE));
    EXPECT_TRUE(board.IsJoint(SquerePos(2, 2), COLOR_BLUE));

    // A blue piece beside blue's candidate (2,0) takes that candidate away.
    CPiece blue3(kNoOwner);
    placeAt(blue3, COLOR_BLUE, DOMINO, VERTICAL, 3, 2);
    ASSERT_FALSE(board.CanPut(&blue3)) << "(3,2) and (3,3) touch no candidate";
    placeAt(blue3, COLOR_BLUE, MONO, 0, 2, 2);
    ASSERT_TRUE(board.PutPiece(&blue3));
    CPiece blue4(kNoOwner);
    placeAt(blue4, COLOR_BLUE, DOMINO, VERTICAL, 3, 0);
    ASSERT_TRUE(board.PutPiece(&blue4));
    // Blue's square at (3,0) shares an edge with (2,0), so blue can no longer lay there and the
    // cell leaves blue's list. Yellow's (1,0) stays.
    EXPECT_FALSE(board.IsJoint(SquerePos(2, 0), COLOR_BLUE));
    EXPECT_TRUE(board.IsJoint(SquerePos(1, 0), COLOR_YELLOW));
}

TEST(BoardRule, PutThenRemoveRestoresExactly)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    // Records are kept per seat, and seat 2 makes the pieces below count for record 2.
    match.seat = 2;
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    CPiece first(kNoOwner), trial(kNoOwner);
    placeAt(first, COLOR_RED, 14, 2, 17, 17);
    ASSERT_TRUE(board.PutPiece(&first));
    EXPECT_EQ(1, board.GetRecordNum(2));
    // The expected frame follows the rule the random games also check: colour value times 91 plus
    // the frame-table entry for type 14, variant 2. X and Y are the piece's top-left cell.
    EXPECT_EQ(2 * 91 + 65, board.GetRecordFrame(2, 0));
    EXPECT_EQ(17, board.GetRecordX(2, 0));
    EXPECT_EQ(17, board.GetRecordY(2, 0));

    const BoardState before = stateOf(board);
    EXPECT_FALSE(board.RemovePiece(&trial)) << "not placed";
    placeAt(trial, COLOR_RED, 12, 0, 15, 15);
    ASSERT_TRUE(board.PutPiece(&trial));
    EXPECT_EQ(CPiece::PIECE_PLACED, trial.GetState());
    EXPECT_EQ(2, board.GetRecordNum(2));
    EXPECT_FALSE(board.RemovePiece(&first)) << "only the last piece laid can be lifted";
    ASSERT_TRUE(board.RemovePiece(&trial));
    EXPECT_EQ(CPiece::PIECE_FREE, trial.GetState());
    EXPECT_TRUE(before == stateOf(board));
    EXPECT_FALSE(board.RemovePiece(&trial));
    // Forcing the state back to PLACED does not make the piece removable, and the board keeps its
    // earlier state.
    trial.SetState(CPiece::PIECE_PLACED);
    EXPECT_FALSE(board.RemovePiece(&trial)) << "already lifted";
    EXPECT_TRUE(before == stateOf(board));
}

TEST(BoardRule, UsefulJointsAreTheCandidatesWhereThePieceFits)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    CPiece mono(kNoOwner), line(kNoOwner);
    placeAt(mono, COLOR_BLUE, MONO, 0, 0, 0);
    // Before blue has laid anything, the mono's only useful joint is its start cell.
    board.CalcUsefulJoint(&mono);
    ASSERT_EQ(1, board.GetUsefulJointNum());
    EXPECT_EQ(0, board.GetUsefulJoint(0).x);
    ASSERT_TRUE(board.PutPiece(&mono));
    // Once the mono is laid, the useful list reads empty.
    EXPECT_EQ(0, board.GetUsefulJointNum());

    placeAt(line, COLOR_BLUE, LINE5, 0, 3, 3);
    // The line lies at (3,3), yet the joint found is (1,1), so the search runs over the colour's
    // candidates rather than the piece's cell. The piece's variant and position are left as they
    // were.
    board.CalcUsefulJoint(&line);
    ASSERT_EQ(1, board.GetUsefulJointNum());
    EXPECT_EQ(1, board.GetUsefulJoint(0).x);
    EXPECT_EQ(1, board.GetUsefulJoint(0).y);
    EXPECT_EQ(1, board.GetUsefulJoint(0).dir);
    EXPECT_EQ(0, line.GetVariant());
    EXPECT_EQ(3, line.GetPosX());
}

TEST(BoardRule, BlockingThreeOpponentsCountsOnlyInFourColours)
{
    for (GameMode mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS, GAMEMODE_TEAMS})
    {
        for (int shared : {2, 3})
        {
            FakeMatch match(mode);
            // Colour values 1 through shared all start at (5,5), the cell the blue domino covers.
            // The domino thus takes the only candidate from that many opponents.
            for (int c = 1; c <= shared; ++c)
                match.starts[c] = SquerePos(5, 5);
            CBoard board(&match);
            board.InitStartPoint(mode);
            CPiece piece(kNoOwner);
            placeAt(piece, COLOR_BLUE, DOMINO, HORIZONTAL, 4, 5);
            // Only three blocked opponents count, and only in four-colour mode. The two-sided
            // modes never report a block.
            EXPECT_EQ(mode == GAMEMODE_FOUR_COLORS && shared == 3, board.IsBlock3Opponents(&piece))
                << "mode " << mode << ", opponents " << shared;
        }
    }
    FakeMatch small(GAMEMODE_SMALL_BOARD);
    CBoard smallBoard(&small);
    smallBoard.InitStartPoint(GAMEMODE_SMALL_BOARD);
    CPiece piece(kNoOwner);
    placeAt(piece, COLOR_PURPLE, MONO, 0, 4, 9);
    // On the small board, covering orange's start is not a block of three, and a null piece gives
    // false.
    EXPECT_FALSE(smallBoard.IsBlock3Opponents(&piece));
    EXPECT_FALSE(smallBoard.IsBlock3Opponents(nullptr));
}

TEST(BoardRule, EnemyCandidatesSkipThePartnerInTwoSidedModes)
{
    for (GameMode mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS, GAMEMODE_TEAMS})
    {
        FakeMatch match(mode);
        CBoard board(&match);
        // No InitStartPoint runs: the lists are filled by hand and indexed by colour value. A zero
        // bit pushed on a cell that is no start corner stays 0.
        board.GetBoardCheck(COLOR_YELLOW)->PushJointPos(SquerePos(5, 5), 0);
        board.GetBoardCheck(COLOR_YELLOW)->PushJointPos(SquerePos(6, 6), 4);
        board.GetBoardCheck(COLOR_RED)->PushJointPos(SquerePos(6, 6), 0);
        board.GetBoardCheck(COLOR_RED)->PushJointPos(SquerePos(7, 7), 2);
        board.GetBoardCheck(COLOR_GREEN)->PushJointPos(SquerePos(6, 6), 0);
        board.GetBoardCheck(COLOR_GREEN)->PushJointPos(SquerePos(7, 7), 8);
        board.GetBoardCheck(COLOR_BLUE)->PushJointPos(SquerePos(8, 8), 0);
        board.GetBoardCheck(COLOR_BLUE)->PushJointPos(SquerePos(8, 8), 1);
        const bool twoSided = mode != GAMEMODE_FOUR_COLORS;
        int dirs = -1;
        EXPECT_TRUE(board.CheckJointOfEnemy(SquerePos(7, 7), COLOR_BLUE, dirs));
        // dirs is the OR of the opponents' bits at the cell. In four colours, red's 2 and green's
        // 8 give 10. In the two-sided modes red is passed over as blue's partner, which leaves 8.
        EXPECT_EQ(twoSided ? 8 : 10, dirs) << "mode " << mode;
        EXPECT_TRUE(board.CheckJointOfEnemy(SquerePos(6, 6), COLOR_BLUE, dirs));
        // At (6,6), yellow's 4 is ORed with red's and green's 0.
        EXPECT_EQ(4, dirs);
        EXPECT_FALSE(board.CheckJointOfEnemy(SquerePos(8, 8), COLOR_BLUE, dirs)) << "its own candidate";
        // When no opponent lists the cell, the call returns false and sets dirs to 0.
        EXPECT_EQ(0, dirs);
        // Blue's (8,8) is an enemy candidate for red only in four-colour mode, and for yellow in
        // every mode.
        EXPECT_EQ(!twoSided, board.IsJointOfEnemy(SquerePos(8, 8), COLOR_RED));
        EXPECT_TRUE(board.IsJointOfEnemy(SquerePos(8, 8), COLOR_YELLOW));
        EXPECT_FALSE(board.IsJointOfEnemy(SquerePos(0, 0), COLOR_YELLOW));
    }
}

TEST(BoardRule, CopyIsEqualAndIndependent)
{
    FakeMatch match(GAMEMODE_SMALL_BOARD);
    match.seat = 3;
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_SMALL_BOARD);
    CPiece piece(kNoOwner), other(kNoOwner);
    placeAt(piece, COLOR_ORANGE, LINE5, HORIZONTAL, 0, 9);
    ASSERT_TRUE(board.PutPiece(&piece));

    CBoard* copy = new CBoard(&board);
    EXPECT_TRUE(stateOf(board) == stateOf(*copy));
    // The copy takes the board state but not the drawing offsets: both read 0, though the
    // small-board source has 9.0 in x.
    EXPECT_EQ(0.0f, copy->m_fOffsetX);
    EXPECT_EQ(0.0f, copy->m_fOffsetY);
    EXPECT_FALSE(copy->RemovePiece(&piece)) << "the copy laid nothing itself";

    placeAt(other, COLOR_PURPLE, MONO, 0, 9, 4);
    // Laying on the copy leaves the source's cell empty. Lifting the piece again makes the two
    // states equal.
    ASSERT_TRUE(copy->PutPiece(&other));
    EXPECT_FALSE(stateOf(board) == stateOf(*copy));
    EXPECT_EQ(COLOR_NONE, board.GetCell(9, 4));
    ASSERT_TRUE(copy->RemovePiece(&other));
    EXPECT_TRUE(stateOf(board) == stateOf(*copy));

    // The copy's sets read the copy, so the copy works on after its source is gone.
    CBoard* source = new CBoard(&board);
    CBoard* orphan = new CBoard(source);
    delete source;
    orphan->GetBoardCheck(0)->Init(9, 4);
    // On the small board Init gives the flat weight 1, checked here at (13,13).
    EXPECT_EQ(1, orphan->GetBoardCheck(0)->GetGridAIScore(13, 13));
    delete orphan;
    delete copy;
}
