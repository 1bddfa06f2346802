// Whole matches of random legal placements in every GameMode, played to the end through the match model
// alone, with the scores checked against the board.
#include "MatchFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace tessim_test;

namespace
{
struct GameCase
{
    GameMode mode;
    unsigned seed;
};
std::string gameCaseName(const GameCase& c)
{
    // The mode is printed as its number, so a mode numbered 1 with seed 7 gives "Mode1Seed7"; the
    // names must stay unique because they become test names.
    return "Mode" + std::to_string(c.mode) + "Seed" + std::to_string(c.seed);
}
// Printed in test listings and CTest names: readable, not the case's bytes.
void PrintTo(const GameCase& c, std::ostream* os)
{
    *os << gameCaseName(c);
}

class WholeGame : public ::testing::TestWithParam<GameCase>
{
protected:
    FakeHost host;
};

// The score a colour must have: its squares on the board, plus the bonus when all 21 pieces are down.
int ExpectedScore(CBoard* board, TestPlayer* p)
{
    int squares = 0;
    for (int y = 0; y < board->GetHeight(); ++y)
        for (int x = 0; x < board->GetWidth(); ++x)
            if (board->GetCell(x, y) == p->m_eColor) ++squares;
    // A colour with any piece left earns no bonus.
    if (p->m_nRemain > 0) return squares;
    return squares + 15 + (p->lastType == 19 ? 5 : 0);
}
} // namespace

TEST_P(WholeGame, RandomLegalPlacementsToTheEnd)
{
    const GameCase gc = GetParam();
    std::mt19937 rng(gc.seed);
    TestMatch match(gc.mode, {gc.mode == GAMEMODE_SMALL_BOARD ? 0 : 3});
    const int n = match.m_nPlayerNum;

    int turns = 0;
    // The 200-turn cap keeps a match that never ends from looping forever; the assertion after the
    // loop then reports it.
    while (match.m_nOverNum < n && turns < 200)
    {
        TestPlayer* p = match.player(match.m_nCurPlayer);
        // A player who is already out still takes up a turn slot, so the turn advances without a
        // move.
        if (!p->m_bOver)
        {
            // The out count rises only when CheckOver reports that nothing fits; otherwise a piece
            // must be placed, and the tray shrinks by exactly one.
            if (p->CheckOver())
                ++match.m_nOverNum;
            else
            {
                const int remainBefore = p->m_nRemain;
                ASSERT_TRUE(p->PlaceRandom(rng)) << "CheckOver said a piece fits";
                EXPECT_EQ(p->m_nRemain, remainBefore - 1);
            }
        }
        // Seats are walked round-robin; for example, with n = 4, seat 3 passes to seat 0.
        match.m_nCurPlayer = (match.m_nCurPlayer + 1) % n;
        ++turns;
    }
    ASSERT_EQ(match.m_nOverNum, n) << "the match must end";

    int best = -1;
    for (int i = 0; i < n; ++i)
    {
        TestPlayer* p = match.player(i);
        SCOPED_TRACE("player " + std::to_string(i));
        EXPECT_EQ(p->m_nScore, ExpectedScore(match.m_pBoard, p));
        // With 21 pieces a colour, fewer than 16 left means at least six were laid.
        EXPECT_LT(p->m_nRemain, 16) << "a random game lays well over five pieces a colour";
        // The slots hold exactly the pieces still to be placed, all in the tray.
        int placeable = 0, sizeSum = 0;
        for (int t = 0; t < kPieceTypeNum; ++t)
            placeable += p->m_bPlaceable[t];
        for (int s = 0; s < 5; ++s)
            sizeSum += p->m_nSizeRemain[s];
        EXPECT_EQ(placeable, p->m_nRemain);
        EXPECT_EQ(sizeSum, p->m_nRemain);
        // The remaining pieces sit packed at the front of m_pieces, and every slot from m_nRemain
        // onwards is null.
        for (int k = 0; k < kPieceTypeNum; ++k)
        {
            if (k < p->m_nRemain)
            {
                ASSERT_NE(p->m_pieces[k], nullptr);
                EXPECT_TRUE(p->m_bPlaceable[p->m_pieces[k]->GetType()]);
                EXPECT_EQ(p->m_pieces[k]->GetState(), CPiece::PIECE_DEAD) << "out: nothing fits";
            }
            else
                EXPECT_EQ(p->m_pieces[k], nullptr);
        }
        // When a player is out, every piece still held must be dead.
        EXPECT_EQ(p->m_nDeadNum, p->m_nRemain);
        EXPECT_EQ(match.m_pBoard->GetJointNum(p->m_eColor), 0) << "no useful candidate is left";
        best = std::max(best, p->m_nScore);
    }

    // The result agrees with the scores.
    CTessimPlayerBase* champ = match.GetCampion();
    ASSERT_NE(champ, nullptr);
    // In these modes colours 0 and 2 score against 1 and 3, and the champion's colour parity names
    // the winning side; for example, a = 40 and b = 38 requires an even colour.
    if (gc.mode == GAMEMODE_TWO_PLAYERS || gc.mode == GAMEMODE_TEAMS)
    {
        const int a = match.m_players[0]->m_nScore + match.m_players[2]->m_nScore;
        const int b = match.m_players[1]->m_nScore + match.m_players[3]->m_nScore;
        EXPECT_EQ(match.IsDrawGame(), a == b);
        if (a != b)
        {
            EXPECT_EQ(champ->m_eColor % 2, a > b ? 0 : 1);
        }
    }
    else
    {
        // In the other modes the champion holds the top score, and a tie for it means a draw.
        EXPECT_EQ(champ->m_nScore, best);
        int top = 0;
        for (int i = 0; i < n; ++i)
            top += match.m_players[i]->m_nScore == best;
        EXPECT_EQ(match.IsDrawGame(), top > 1);
    }
}

// Each mode runs with two seeds, and the lambda names each case through gameCaseName.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, WholeGame,
    ::testing::Values(GameCase{GAMEMODE_FOUR_COLORS, 1}, GameCase{GAMEMODE_FOUR_COLORS, 7},
                      GameCase{GAMEMODE_TWO_PLAYERS, 2}, GameCase{GAMEMODE_TWO_PLAYERS, 8},
                      GameCase{GAMEMODE_SMALL_BOARD, 3}, GameCase{GAMEMODE_SMALL_BOARD, 9},
                      GameCase{GAMEMODE_TEAMS, 4}, GameCase{GAMEMODE_TEAMS, 10}),
    [](const auto& info) { return gameCaseName(info.param); });
