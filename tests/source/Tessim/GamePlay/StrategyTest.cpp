// The computer strategies: evaluations on known positions, the choice rules, the five-square restriction
// and its fallback, the sliced search against an uninterrupted one, and the opening table.
#include "ComputerMatch.h"
#include "GamePlay/AIBoard.h"
#include "RulesTestSupport.h"

#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
// A clock that moves one millisecond each time it is read, so that every slice ends after 50 reads.
class TickingHost : public FakeHost
{
public:
    unsigned int GetCurMTime() override { return ticking ? now++ : now; }
    bool ticking = false;
};

int g_fixedRow = 0;
int FixedRow(int, int)
{
    return g_fixedRow;
}

// Lays a player's piece of `type` outside the turn course and takes it out of the tray.
void Lay(ComputerMatch& match, int player, int type, int variant, int x, int y)
{
    CTessimPlayer* p = match.player(player);
    CPiece* piece = p->GetPieceByType(type);
    ASSERT_NE(piece, nullptr);
    piece->SetVariant(variant);
    piece->SetPosX(x);
    piece->SetPosY(y);
    match.m_nCurPlayer = player;
    ASSERT_TRUE(match.m_pBoard->PutPiece(piece));
    p->MarkPiecePlaced(piece);
    p->ReOrgnizePiece();
    p->m_bFirstMove = false;
}

int SlotOf(CTessimPlayer* p, int type)
{
    for (int i = 0; i < p->m_nRemain; ++i)
        if (p->m_pieces[i]->GetType() == type) return i;
    return -1;
}

// Runs the search to its end; the number of calls it took.
int SearchToEnd(CTessimStrategy* s)
{
    int calls = 1;
    while (s->AIChoose() == 0)
        ++calls;
    return calls;
}

bool SameCandidates(const ostrel::core::vector<ScoreAccount>& a, const ostrel::core::vector<ScoreAccount>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_nScore != b[i].m_nScore || a[i].m_nPiece != b[i].m_nPiece ||
            a[i].m_nVariant != b[i].m_nVariant || a[i].m_pos != b[i].m_pos)
            return false;
    return true;
}
} // namespace

TEST(Strategy, EvaluationsOfOneCandidatePerLevel)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY});
    Lay(match, 0, 19, 0, 0, 19); // blue's single square on its start cell; its joint is (1, 18)
    CTessimPlayer* p = match.player(0);
    CBoard* board = match.m_pBoard;
    const int slot = SlotOf(p, 7);
    // The line of three upright, its bottom end on the joint: (1, 16) (1, 17) (1, 18). It adds the joints
    // (0, 15), (2, 15) and (2, 19) and covers (1, 18): G = 3. The cell beyond its top end is empty: -1.
    // Its bottom square is open (blue is out of sight along all four lines).
    const int w = board->GetGridAIScore(1, 16, COLOR_BLUE) + board->GetGridAIScore(1, 17, COLOR_BLUE) +
                  board->GetGridAIScore(1, 18, COLOR_BLUE);
    const int lastW = board->GetGridAIScore(1, 18, COLOR_BLUE);
    const int expected[3] = {3 + w - lastW, 3 + w - 1 + 1, 3 + w - 1 + 1 + 1};
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        p->InitAI(static_cast<GameLevel>(level));
        CTessimStrategy* s = p->GetStrategy();
        s->StartThink();
        EXPECT_FALSE(s->m_bLookAhead);
        int x = -1, y = -1;
        EXPECT_EQ(s->GetSinglePieceScore(slot, 1, 18, 0, 1, board, s->GetAIBoard(), x, y, false),
                  expected[level]);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 16);
        CPiece* piece = p->m_pieces[slot];
        EXPECT_EQ(piece->GetVariant(), 0);
        EXPECT_EQ(piece->m_nPosX, 0);
        EXPECT_EQ(piece->m_nPosY, 0);
        EXPECT_EQ(piece->GetState(), CPiece::PIECE_FREE);
        EXPECT_EQ(board->GetCell(1, 17), COLOR_NONE) << "the trial is lifted again";
        EXPECT_EQ(s->GetSinglePieceScore(slot, 1, 18, 1, 1, board, s->GetAIBoard(), x, y, false), -1)
            << "off the board";
    }
    // The medium level's extension list saw the candidate: the box (0,19)-(0,19) grows right by 1 and up
    // by 3.
    p->InitAI(LEVEL_MEDIUM);
    p->GetStrategy()->StartThink();
    int x, y;
    p->GetStrategy()->GetSinglePieceScore(slot, 1, 18, 0, 1, board, p->GetStrategy()->GetAIBoard(), x, y,
                                          false);
    EXPECT_EQ(p->GetStrategy()->m_extend[0].m_nScore, 4);
    EXPECT_EQ(p->GetStrategy()->m_extend[0].m_pos, SquerePos(1, 16));
    EXPECT_EQ(p->GetStrategy()->m_extend[1].m_nScore, 0);
}

TEST(Strategy, LineEndTermAtTheEdgeAndBeforeAnEmptyCell)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_SMALL_BOARD, {LEVEL_MEDIUM, LEVEL_MEDIUM});
    CTessimPlayer* p = match.player(1); // purple, start (9, 4)
    match.m_nCurPlayer = 1;
    const int slot = SlotOf(p, 10);
    CBoard* board = match.m_pBoard;
    auto difference = [&](int pieceJoint, int lastY)
    {
        // medium - easy = line end + open square (the empty board is all open) + the last square's weight.
        p->InitAI(LEVEL_MEDIUM);
        p->GetStrategy()->StartThink();
        int x, y;
        const int medium = p->GetStrategy()->GetSinglePieceScore(slot, 9, 4, 0, pieceJoint, board,
                                                                 p->GetStrategy()->GetAIBoard(), x, y, false);
        p->InitAI(LEVEL_EASY);
        p->GetStrategy()->StartThink();
        const int easy = p->GetStrategy()->GetSinglePieceScore(slot, 9, 4, 0, pieceJoint, board,
                                                               p->GetStrategy()->GetAIBoard(), x, y, false);
        return medium - easy - 1 - board->GetGridAIScore(9, lastY, COLOR_PURPLE);
    };
    EXPECT_EQ(difference(1, 4), 1) << "(9,0)-(9,4): the cell beyond (9,0) is off the board";
    EXPECT_EQ(difference(0, 8), -1) << "(9,4)-(9,8): the cell beyond (9,8) is empty";
}

TEST(Strategy, ChoiceRulesAndTies)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_MEDIUM, LEVEL_HARD, LEVEL_EASY});
    ComputerMatch small(GAMEMODE_SMALL_BOARD, {LEVEL_MEDIUM, LEVEL_HARD});
    typedef ostrel::core::vector<ScoreAccount> List;
    CTessimStrategy* easy = match.player(0)->GetStrategy();
    CTessimStrategy* medium = match.player(1)->GetStrategy();
    CTessimStrategy* hard = match.player(2)->GetStrategy();

    EXPECT_EQ(easy->getChoice(List{}), -1);
    EXPECT_EQ(easy->getChoice(List{{0, 3, 0, {1, 1}}, {0, 4, 0, {2, 2}}}), 0) << "a score of 0 can be chosen";
    EXPECT_EQ(easy->getChoice(List{{5, 0, 0, {1, 1}}, {7, 1, 0, {2, 2}}, {7, 2, 0, {3, 3}}}), 1)
        << "the first of a tie";

    EXPECT_EQ(medium->getChoice(List{{5, 1, 0, {2, 2}}, {3, 0, 0, {0, 0}}}), 0)
        << "an empty extension record favours no candidate";
    // Record k of the extension list gives 3, 2, 1, 0.
    medium->m_extend[0] = ScoreAccount{4, 1, 0, SquerePos(2, 2)};
    medium->m_extend[3] = ScoreAccount{1, 2, 0, SquerePos(3, 3)};
    EXPECT_EQ(medium->getChoice(List{{5, 0, 0, {1, 1}}, {3, 1, 0, {2, 2}}}), 1);
    EXPECT_EQ(medium->getChoice(List{{6, 0, 0, {1, 1}}, {3, 1, 0, {2, 2}}}), 0)
        << "6 against 3 + 3: the first";
    EXPECT_EQ(medium->getChoice(List{{5, 0, 0, {1, 1}}, {3, 1, 1, {2, 2}}}), 0)
        << "another variant is no match";
    EXPECT_EQ(medium->getChoice(List{{5, 0, 0, {1, 1}}, {5, 2, 0, {3, 3}}}), 0) << "record 3 gives nothing";
    CTessimStrategy* smallMedium = small.player(0)->GetStrategy();
    smallMedium->m_extend[0] = ScoreAccount{4, 1, 0, SquerePos(2, 2)};
    EXPECT_EQ(smallMedium->getChoice(List{{5, 0, 0, {1, 1}}, {3, 1, 0, {2, 2}}}), 0)
        << "the small board: plain maximum";

    // Piece 1 fits at one top-left cell only (in two variants): it goes first, whatever the others score.
    const List withUnique{{9, 0, 0, {1, 1}}, {9, 0, 1, {3, 3}}, {1, 1, 0, {5, 5}},
                          {2, 1, 3, {5, 5}}, {8, 2, 0, {6, 6}}, {8, 2, 0, {7, 7}}};
    EXPECT_EQ(hard->getChoice(withUnique), 3);
    const List noUnique{{9, 0, 0, {1, 1}}, {9, 0, 1, {3, 3}}, {1, 1, 0, {5, 5}}, {2, 1, 3, {6, 5}}};
    EXPECT_EQ(hard->getChoice(noUnique), 0) << "without such a piece the base rule decides";
    EXPECT_EQ(easy->getChoice(withUnique), 0);
}

TEST(Strategy, FiveSquarePiecesOnlyWhileEighteenRemain)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_MEDIUM, LEVEL_MEDIUM, LEVEL_MEDIUM, LEVEL_MEDIUM});
    CTessimPlayer* p = match.player(0);
    for (int remain : {20, 19, 18, 17})
    {
        SCOPED_TRACE("remaining " + std::to_string(remain));
        if (remain < 20)
        {
            // Blue lays its next piece by its own choice.
            p->GetStrategy()->StartThink();
            SearchToEnd(p->GetStrategy());
            CPiece* piece = p->m_pieces[p->m_nChosenSlot];
            Lay(match, 0, piece->GetType(), p->m_nChosenVariant, p->m_nChosenX, p->m_nChosenY);
        }
        else
            Lay(match, 0, 12, 0, 0, 17);
        ASSERT_EQ(p->m_nRemain, remain);
        match.m_nCurPlayer = 0;
        p->GetStrategy()->StartThink();
        SearchToEnd(p->GetStrategy());
        ASSERT_TRUE(p->GetStrategy()->IsDone());
        bool small = false;
        for (const ScoreAccount& a : p->GetStrategy()->GetScores())
            small = small || p->m_pieces[a.m_nPiece]->GetSquNum() < 5;
        EXPECT_EQ(small, remain < 18);
    }
}

TEST(Strategy, NoFiveSquarePieceFitsSoEveryPieceIsSearched)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_HARD, LEVEL_HARD, LEVEL_HARD, LEVEL_HARD});
    // Blue has laid its single square on (0, 19); yellow walls its only joint (1, 18) in so that just the
    // cells (1, 18) and (1, 17) are free for it.
    BoardSave save;
    match.m_pBoard->Save(&save);
    save.grid[19][0] = COLOR_BLUE;
    for (SquerePos c : {SquerePos(2, 18), SquerePos(2, 17), SquerePos(1, 16), SquerePos(0, 17)})
        save.grid[c.y][c.x] = COLOR_YELLOW;
    save.checks[0].count = 1;
    save.checks[0].joints[0] = Joint(1, 18, JOINT_DIR_UP_RIGHT);
    ASSERT_TRUE(match.m_pBoard->Load(&save));
    CTessimPlayer* p = match.player(0);
    p->GetPieceByType(19)->SetState(CPiece::PIECE_PLACED);
    p->ReOrgnizePiece();
    p->m_bFirstMove = false;
    ASSERT_EQ(p->m_nRemain, 20);
    for (int level = 0; level < 3; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        p->InitAI(static_cast<GameLevel>(level));
        match.m_nCurPlayer = 0;
        p->GetStrategy()->StartThink();
        SearchToEnd(p->GetStrategy());
        ASSERT_TRUE(p->GetStrategy()->IsDone()) << "the turn must not stall";
        EXPECT_EQ(p->m_pieces[p->m_nChosenSlot]->GetType(), 9);
        EXPECT_EQ(p->m_nChosenX, 1);
        EXPECT_EQ(p->m_nChosenY, 17);
    }
    // The turn itself moves on: the domino is laid and the next player gets the turn.
    p->SetPlayerState(PLAYER_CHOOSE);
    for (int f = 0; f < 200 && match.moves.empty(); ++f)
        match.Frame(host);
    ASSERT_EQ(match.moves.size(), 1u);
    EXPECT_TRUE(match.moves[0].laid);
    EXPECT_EQ(match.moves[0].type, 9);
}

TEST(Strategy, SlicedSearchChoosesExactlyAsAnUninterruptedOne)
{
    TickingHost host;
    ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_HARD, LEVEL_MEDIUM, LEVEL_EASY, LEVEL_HARD});
    CTessimPlayer::SetRandomSource(FixedRow);
    g_fixedRow = 3;
    match.Start();
    // Play into the middle game, to the start of a turn.
    while (match.Frame(host) &&
           !(match.moves.size() >= 30 && match.player(match.m_nCurPlayer)->m_ePlayerState == PLAYER_CHOOSE &&
             !match.player(match.m_nCurPlayer)->m_bChosen))
    {
    }
    ASSERT_FALSE(match.ended);
    CTessimPlayer* p = match.player(match.m_nCurPlayer);
    const rules_test::BoardState before = rules_test::stateOf(*match.m_pBoard);
    for (int level = 0; level < 3; ++level)
        for (int remainCap : {0, 1})
        {
            SCOPED_TRACE("level " + std::to_string(level) + (remainCap ? " look-ahead forced" : ""));
            p->InitAI(static_cast<GameLevel>(level));
            CTessimStrategy* s = p->GetStrategy();
            host.ticking = false;
            s->StartThink();
            if (remainCap) s->m_bLookAhead = level == 2;
            EXPECT_EQ(SearchToEnd(s), 1);
            ASSERT_TRUE(s->IsDone());
            const ostrel::core::vector<ScoreAccount> whole = s->GetScores();
            const int chosen[4] = {p->m_nChosenSlot, p->m_nChosenVariant, p->m_nChosenX, p->m_nChosenY};

            host.ticking = true;
            s->StartThink();
            if (remainCap) s->m_bLookAhead = level == 2;
            p->m_nChosenSlot = -1;
            const int calls = SearchToEnd(s);
            host.ticking = false;
            EXPECT_GT(calls, 5) << "the search must have been cut into many slices";
            EXPECT_EQ(s->GetSliceCount(), calls);
            ASSERT_TRUE(s->IsDone());
            EXPECT_TRUE(SameCandidates(whole, s->GetScores()));
            EXPECT_EQ(p->m_nChosenSlot, chosen[0]);
            EXPECT_EQ(p->m_nChosenVariant, chosen[1]);
            EXPECT_EQ(p->m_nChosenX, chosen[2]);
            EXPECT_EQ(p->m_nChosenY, chosen[3]);
            EXPECT_TRUE(rules_test::stateOf(*match.m_pBoard) == before)
                << "the search leaves the board as it was";
        }
    CTessimPlayer::SetRandomSource(nullptr);
}

TEST(Strategy, OpeningTableFitsEverySeat)
{
    FakeHost host;
    for (int row = 0; row < 5; ++row)
    {
        ComputerMatch match(GAMEMODE_FOUR_COLORS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY});
        CTessimPlayer::SetRandomSource(FixedRow);
        g_fixedRow = row;
        for (int i = 0; i < 4; ++i)
        {
            CTessimPlayer* p = match.player(i);
            SCOPED_TRACE("row " + std::to_string(row) + " seat " + std::to_string(p->m_nSeat));
            ASSERT_EQ(p->AIChoosePiece(), 1);
            ASSERT_TRUE(p->m_bFirstMove);
            CPiece* piece = p->m_pieces[p->m_nChosenSlot];
            EXPECT_EQ(piece->GetType(), CTessimPlayer::PIECE_FOR_FIRST_STEP[row][0]);
            piece->SetVariant(p->m_nChosenVariant);
            piece->SetPosX(p->m_nChosenX);
            piece->SetPosY(p->m_nChosenY);
            match.m_nCurPlayer = i;
            EXPECT_TRUE(match.m_pBoard->CanPut(piece));
            SquerePos sq[kMaxPieceSquare];
            const int n = piece->GetBoardSquArray(sq);
            bool covers = false;
            for (int k = 0; k < n; ++k)
                covers = covers || sq[k] == p->m_startPos;
            EXPECT_TRUE(covers);
            piece->SetVariant(0);
            if (row == 4 && p->m_nSeat == 3)
            {
                // Type 14 in variant 4 with its piece joint 1 on (0, 19).
                EXPECT_EQ(p->m_nChosenVariant, 4);
                EXPECT_EQ(p->m_nChosenX, 0 - CPiece::GetJointOff_X(14, 4, 1));
                EXPECT_EQ(p->m_nChosenY, 19 - CPiece::GetJointOff_Y(14, 4, 1));
            }
        }
        CTessimPlayer::SetRandomSource(nullptr);
    }
}

TEST(Strategy, PieceScorersForTheAutomaticPlacementAndTheBlockCount)
{
    FakeHost host;
    ComputerMatch match(GAMEMODE_TEAMS, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY});
    Lay(match, 1, 19, 0, 0, 0);  // yellow (seat 0) on (0, 0): its joint (1, 1)
    Lay(match, 2, 19, 0, 19, 0); // red (seat 1) on (19, 0): its joint (18, 1)
    CBoard* board = match.m_pBoard;
    // A blue piece over yellow's joint counts one; red, blue's team mate, does not count.
    CTessimPlayer* blue = match.player(0);
    CPiece* domino = blue->GetPieceByType(9);
    domino->SetVariant(1);
    domino->SetPosX(1);
    domino->SetPosY(1);
    EXPECT_EQ(domino->GetBlockedNum(board), 1);
    domino->SetPosX(17);
    EXPECT_EQ(domino->GetBlockedNum(board), 0);
    domino->SetPosX(5);
    domino->SetPosY(5);
    EXPECT_EQ(domino->GetBlockedNum(board), 0);

    // Blue's automatic placement of its line of three on its start cell (0, 19), upright, bottom on it.
    CPiece* line = blue->GetPieceByType(7);
    line->SetPosX(3);
    line->SetPosY(4);
    const int s = line->GetAIScore(0, 19, 0, 1, board);
    // Squares (0,17) (0,18) (0,19); the start cell is a blue joint (-1); new corners (1, 16) and (1, 20) ->
    // only (1,16) is on the board (+1); no square has blue in sight (+1); ends: (0,16) empty, (0,20) off
    // (-1).
    const int w = board->GetGridAIScore(0, 17, COLOR_BLUE) + board->GetGridAIScore(0, 18, COLOR_BLUE) +
                  board->GetGridAIScore(0, 19, COLOR_BLUE);
    EXPECT_EQ(s, w - 1 + 1 + 1 - 1);
    EXPECT_EQ(line->m_nBestX, 0);
    EXPECT_EQ(line->m_nBestY, 17);
    EXPECT_EQ(line->GetPosX(), 3) << "the piece is back where it was";
    EXPECT_EQ(line->GetPosY(), 4);
    EXPECT_EQ(line->GetVariant(), 0);
    EXPECT_EQ(line->GetAIScore(0, 19, 0, 0, board), -1) << "downwards from the start cell leaves the board";
}
