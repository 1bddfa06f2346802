// Whole computer-only matches through the local players: every GameMode, every level and many openings,
// played frame by frame to the end, then replayed on a fresh board and scored independently.
#include "ComputerMatch.h"
#include "Common/GameMath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace tessim_test;

namespace
{
std::mt19937 g_rng;
int SeededRandom(int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(g_rng);
}

struct RandomGuard
{
    explicit RandomGuard(unsigned seed)
    {
        g_rng.seed(seed);
        CTessimPlayer::SetRandomSource(SeededRandom);
    }
    ~RandomGuard() { CTessimPlayer::SetRandomSource(nullptr); }
};

// Checks a finished match: legal replay, identical board, everybody out, scores by the rule.
void CheckFinished(ComputerMatch& match)
{
    ASSERT_TRUE(match.ended);
    ReplayMatch rm(match.m_eGameMode, match);
    CBoard replay(&rm);
    replay.InitStartPoint(match.m_eGameMode);
    ASSERT_EQ(ReplayMoves(match, replay, rm), -1) << "every placement must be legal on a fresh board";
    for (int y = 0; y < replay.GetHeight(); ++y)
        for (int x = 0; x < replay.GetWidth(); ++x)
            ASSERT_EQ(replay.GetCell(x, y), match.m_pBoard->GetCell(x, y)) << x << "," << y;
    for (int i = 0; i < match.m_nPlayerNum; ++i)
    {
        CTessimPlayer* p = match.player(i);
        SCOPED_TRACE("player " + std::to_string(i));
        EXPECT_TRUE(p->m_bOver);
        int squares = 0, lastType = -1, placed = 0;
        for (const MoveRecord& m : match.moves)
            if (m.colour == p->m_eColor && m.laid)
            {
                squares += static_cast<int>(m.squares.size());
                lastType = m.type;
                ++placed;
            }
        EXPECT_EQ(placed, kPieceTypeNum - p->m_nRemain);
        int expected = squares;
        if (p->m_nRemain == 0) expected += 15 + (lastType == 19 ? 5 : 0);
        EXPECT_EQ(p->m_nScore, expected);
        // Nothing that is left fits anywhere.
        for (int k = 0; k < p->m_nRemain; ++k)
            for (int j = 0; j < match.m_pBoard->GetJointNum(p->m_eColor); ++j)
            {
                const SquerePos c = match.m_pBoard->GetJointPos(j, p->m_eColor);
                for (int v = 0; v < p->m_pieces[k]->GetVariantNum(); ++v)
                    for (int q = 0; q < p->m_pieces[k]->GetJointNum(); ++q)
                        EXPECT_FALSE(p->m_pieces[k]->CanPut(c.x, c.y, v, q, match.m_pBoard));
            }
    }
}

struct LevelCase
{
    GameMode mode;
    GameLevel level;
    int matches;
};
// Printed in test listings and CTest names: readable, not the case's bytes.
void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", level " << c.level << ", " << c.matches << " matches";
}

class ComputerMatches : public ::testing::TestWithParam<LevelCase>
{
protected:
    FakeHost host;
};
} // namespace

TEST_P(ComputerMatches, PlayToTheEndWithLegalBoardsAndScores)
{
    const LevelCase lc = GetParam();
    for (int s = 0; s < lc.matches; ++s)
    {
        SCOPED_TRACE("seed " + std::to_string(s));
        RandomGuard rg(1000 + s);
        const int n = lc.mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        ComputerMatch match(lc.mode, std::vector<GameLevel>(n, lc.level));
        ASSERT_TRUE(match.Run(host));
        CheckFinished(match);
        if (HasFatalFailure()) return;
    }
}

// Levels mixed at one table, with different openings: the seats of each level take turns in every order.
TEST(ComputerMatchesMixed, EveryLevelAtOneTable)
{
    FakeHost host;
    for (int s = 0; s < 6; ++s)
    {
        SCOPED_TRACE("seed " + std::to_string(s));
        RandomGuard rg(77 + s);
        std::vector<GameLevel> levels = {LEVEL_EASY, LEVEL_MEDIUM, LEVEL_HARD, LEVEL_MEDIUM};
        std::rotate(levels.begin(), levels.begin() + s % 4, levels.end());
        ComputerMatch match(static_cast<GameMode>(s % 4), levels);
        ASSERT_TRUE(match.Run(host));
        CheckFinished(match);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryModeAndLevel, ComputerMatches,
    ::testing::Values(
        LevelCase{GAMEMODE_FOUR_COLORS, LEVEL_EASY, 8}, LevelCase{GAMEMODE_FOUR_COLORS, LEVEL_MEDIUM, 8},
        LevelCase{GAMEMODE_FOUR_COLORS, LEVEL_HARD, 2}, LevelCase{GAMEMODE_TWO_PLAYERS, LEVEL_EASY, 8},
        LevelCase{GAMEMODE_TWO_PLAYERS, LEVEL_MEDIUM, 8}, LevelCase{GAMEMODE_TWO_PLAYERS, LEVEL_HARD, 2},
        LevelCase{GAMEMODE_SMALL_BOARD, LEVEL_EASY, 30}, LevelCase{GAMEMODE_SMALL_BOARD, LEVEL_MEDIUM, 30},
        LevelCase{GAMEMODE_SMALL_BOARD, LEVEL_HARD, 10}, LevelCase{GAMEMODE_TEAMS, LEVEL_EASY, 8},
        LevelCase{GAMEMODE_TEAMS, LEVEL_MEDIUM, 8}, LevelCase{GAMEMODE_TEAMS, LEVEL_HARD, 2}),
    [](const ::testing::TestParamInfo<LevelCase>& info)
    { return "Mode" + std::to_string(info.param.mode) + "Level" + std::to_string(info.param.level); });

// The printed form of whole matches, replayed by the independent checker that ships with the benchmark;
// the checker must also catch a placement that breaks the rules.
TEST(ComputerMatchesPrinted, IndependentReplayAcceptsThemAndCatchesABrokenMove)
{
    FakeHost host;
    std::string text;
    for (int mode = 0; mode < 4; ++mode)
    {
        RandomGuard rg(500 + mode);
        const int n = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        ComputerMatch match(static_cast<GameMode>(mode),
                            std::vector<GameLevel>(n, static_cast<GameLevel>(mode % 3)));
        text += FormatMatchStart(mode, mode, mode % 3, 500 + mode);
        ASSERT_TRUE(match.Run(host));
        for (const MoveRecord& m : match.moves)
            text += FormatMove(mode, m);
        text += FormatMatchEnd(mode, match);
    }
    TempDir dir;
    ASSERT_TRUE(writeAll(dir.file("moves.txt"), text.data(), text.size()));
    const std::string checker = std::string(TESSIM_SOURCE_DIR) + "/bench/game/check_moves.py";
    const std::string run = pythonCommand() + " " + checker + " ";
    EXPECT_EQ(std::system((run + dir.file("moves.txt") + " > " + dir.file("out.txt")).c_str()), 0);
    const std::vector<unsigned char> out = readAll(dir.file("out.txt"));
    EXPECT_EQ(std::string(out.begin(), out.end()), "ok: 4 matches\n");

    // Shift the third move of the first match by one cell: the checker must refuse it.
    size_t at = 0;
    for (int k = 0; k < 3; ++k)
        at = text.find("\nM ", at + 1);
    const size_t end = text.find('\n', at + 1);
    std::string line = text.substr(at + 1, end - at - 1);
    std::vector<std::string> f;
    for (size_t p = 0, q; p <= line.size(); p = q + 1)
    {
        q = line.find(' ', p);
        if (q == std::string::npos) q = line.size();
        f.push_back(line.substr(p, q - p));
    }
    std::string broken = "M";
    for (size_t i = 1; i < f.size(); ++i)
    {
        if (i == 7) f[i] = std::to_string(std::stoi(f[i]) + 1);
        if (i >= 8)
        {
            const size_t comma = f[i].find(',');
            f[i] = f[i].substr(0, comma) + "," + std::to_string(std::stoi(f[i].substr(comma + 1)) + 1);
        }
        broken += " " + f[i];
    }
    std::string bad = text.substr(0, at + 1) + broken + text.substr(end);
    ASSERT_TRUE(writeAll(dir.file("bad.txt"), bad.data(), bad.size()));
    EXPECT_NE(std::system((run + dir.file("bad.txt") + " > " + dir.file("out2.txt")).c_str()), 0);
}

// The computers' openings are drawn from the game's own generator: another library's srand() and rand() on
// every frame (effects, music, the online libraries) leave the match from a seed as it was.
TEST(ComputerMatchesSeeded, TheSameSeedPlaysTheSameMatchWhateverElseUsesTheCLibrarysGenerator)
{
    auto play = [](bool others)
    {
        FakeHost host;
        Math::Seed(9);
        ComputerMatch match(GAMEMODE_FOUR_COLORS, std::vector<GameLevel>(4, LEVEL_EASY));
        unsigned int clock = 0;
        match.beforeUpdate = [&](CTessimPlayer&)
        {
            if (!others) return;
            std::srand(++clock);
            (void)std::rand();
        };
        EXPECT_TRUE(match.Run(host));
        std::vector<std::vector<int>> moves;
        for (const MoveRecord& m : match.moves)
            moves.push_back({m.colour, m.type, m.variant, m.x, m.y, m.laid});
        return moves;
    };
    const std::vector<std::vector<int>> alone = play(false);
    ASSERT_GE(alone.size(), 4u);
    EXPECT_EQ(play(true), alone);
}
