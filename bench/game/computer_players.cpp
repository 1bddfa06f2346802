// Whole computer-only matches at each level in every GameMode, on a clock that runs in real time while a
// computer thinks and steps 33 ms per frame otherwise. Prints, per level, the think time per move (median
// and worst) and the 49 ms slices each move used. With --moves it prints every match's moves, one line each:
//   G <match> <mode> <level> <seed>
//   M <match> <seat> <colour> <type> <variant> <column> <row> <x>,<y> ...   (top-left cell, squares covered)
//   E <match> <colour>:<score> ...
// bench/game/check_moves.py replays such output and checks every placement and score on its own.
// Options: --matches N (matches per mode and level, default 25), --seed S (first seed, default 1), --moves.
#include "../../tests/source/Tessim/GamePlay/ComputerMatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace tessim_test;

namespace
{
using Clock = std::chrono::steady_clock;

// Reports the inherited `now` plus the real milliseconds since this host was made. Time spent
// inside a frame therefore shows on the clock. For example, a `now` of 330 plus 12 ms of real time
// reads 342.
class RealTimeHost : public FakeHost
{
public:
    unsigned int GetCurMTime() override
    {
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        return now + static_cast<unsigned int>(real);
    }
    // Set when the host is constructed. Each match makes its own host, so the real-time part
    // starts from zero for every match.
    Clock::time_point start = Clock::now();
};

// Global so that SeededRandom, which is handed to the players as a plain function, can reach it.
// `main` reseeds it before every match.
std::mt19937 g_rng;
int SeededRandom(int lo, int hi)
{
    // Both `lo` and `hi` can be drawn, as uniform_int_distribution is inclusive.
    return std::uniform_int_distribution<int>(lo, hi)(g_rng);
}

// Totals for one level, gathered over every mode.
struct LevelStats
{
    std::vector<double> thinkMs;
    std::vector<int> slices;
    // Opening moves are counted here and kept out of thinkMs and slices.
    int openings = 0;
    int matches = 0;
    long scoreSum = 0;
    int scoreCount = 0;
};

// Takes a copy, so the caller's vector stays unsorted. The index is q * (size - 1), truncated.
// With 10 values, q 0.5 picks index 4, q 0.9 picks index 8, and q 1.0 picks the maximum. An empty
// vector gives T().
template <typename T> T Percentile(std::vector<T> v, double q)
{
    if (v.empty()) return T();
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * (v.size() - 1))];
}
} // namespace

int main(int argc, char** argv)
{
    int matchesPer = 25;
    unsigned seed = 1;
    bool printMoves = false;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--moves"))
            printMoves = true;
        else if (!std::strcmp(argv[i], "--matches") && i + 1 < argc)
            matchesPer = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
        {
            // An unknown option, or an option missing its value, prints the usage line and ends
            // with status 2.
            std::fprintf(stderr, "usage: %s [--matches N] [--seed S] [--moves]\n", argv[0]);
            return 2;
        }
    }
    InitPieceData();
    // Every random choice of the players is drawn from SeededRandom. The source is reset to
    // nullptr before exit.
    CTessimPlayer::SetRandomSource(SeededRandom);
    LevelStats stats[3];
    int matchId = 0;
    for (int level = 0; level < 3; ++level)
        for (int mode = 0; mode < 4; ++mode)
            for (int m = 0; m < matchesPer; ++m)
            {
                // matchId grows across levels, modes and matches, so each match gets its own seed,
                // `seed + matchId`, which is also printed on its G line.
                const unsigned s = seed + static_cast<unsigned>(matchId);
                g_rng.seed(s);
                RealTimeHost host;
                // The small-board mode seats two players; every other mode seats four.
                const int n = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
                ComputerMatch match(static_cast<GameMode>(mode),
                                    std::vector<GameLevel>(n, static_cast<GameLevel>(level)));
                if (printMoves)
                {
                    std::fputs(FormatMatchStart(matchId, mode, level, s).c_str(), stdout);
                    // Prints only moves that laid a piece. The lambda captures matchId by
                    // reference and is used only while this match runs.
                    match.onMove = [&](const MoveRecord& mv)
                    {
                        if (mv.laid) std::fputs(FormatMove(matchId, mv).c_str(), stdout);
                    };
                }
                LevelStats& st = stats[level];
                double acc = 0.0;
                match.Start();
                // A cap of 200,000 frames. A match still running after that is reported as not
                // ended.
                while (match.frames < 200000)
                {
                    CTessimPlayer* p = match.player(match.m_nCurPlayer);
                    // Sampled before Frame. A frame counts toward think time when the current
                    // player is a computer that is choosing and has not yet chosen. When m_bChosen
                    // turns true during the frame, that stretch of thinking is closed.
                    const bool thinking = p->m_bCpu && p->m_ePlayerState == PLAYER_CHOOSE && !p->m_bChosen;
                    const bool opening = p->m_bFirstMove;
                    const auto t0 = Clock::now();
                    const bool running = match.Frame(host);
                    // The wall time of the whole Frame call. Across the frames of one move, `acc`
                    // sums these times into that move's think time.
                    const double dt = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (thinking)
                    {
                        acc += dt;
                        // `p` is still the player that was current before Frame, so this check
                        // sees the choice that player just made.
                        if (p->m_bChosen)
                        {
                            if (opening)
                                ++st.openings;
                            else
                            {
                                st.thinkMs.push_back(acc);
                                // A player without a strategy records 0 slices.
                                st.slices.push_back(p->GetStrategy() ? p->GetStrategy()->GetSliceCount() : 0);
                            }
                            acc = 0.0;
                        }
                    }
                    // Tested after the bookkeeping, so the time of the final frame is still
                    // counted.
                    if (!running) break;
                }
                if (!match.ended) std::fprintf(stderr, "match %d did not end\n", matchId);
                if (printMoves) std::fputs(FormatMatchEnd(matchId, match).c_str(), stdout);
                // Every seat's final score goes into its level's average.
                for (int i = 0; i < n; ++i)
                {
                    st.scoreSum += match.player(i)->m_nScore;
                    ++st.scoreCount;
                }
                ++st.matches;
                ++matchId;
            }
    static const char* kNames[3] = {"easy", "medium", "hard"};
    std::printf(
        "# computer players: %d matches per GameMode and level, think time per move over whole matches "
        "(opening-table moves excluded)\n",
        matchesPer);
    std::printf("# %-7s %8s %8s %10s %10s %10s %12s %12s %12s %10s\n", "level", "matches", "moves",
                "think_med", "think_p90", "think_max", "slices_med", "slices_max", "slices_mean",
                "avg_score");
    for (int level = 0; level < 3; ++level)
    {
        const LevelStats& st = stats[level];
        double mean = 0.0;
        for (int s : st.slices)
            mean += s;
        // The mean slices per move, or 0 when no move was recorded.
        mean = st.slices.empty() ? 0.0 : mean / st.slices.size();
        std::printf("  %-7s %8d %8zu %8.2fms %8.2fms %8.2fms %12d %12d %12.2f %10.1f\n", kNames[level],
                    st.matches, st.thinkMs.size(), Percentile(st.thinkMs, 0.5), Percentile(st.thinkMs, 0.9),
                    Percentile(st.thinkMs, 1.0), Percentile(st.slices, 0.5), Percentile(st.slices, 1.0), mean,
                    st.scoreCount ? static_cast<double>(st.scoreSum) / st.scoreCount : 0.0);
    }
    // Strength: the three levels at one four-colour table, seats rotated, average score per level.
    {
        // Sums and counts are indexed by each seat's level.
        long sum[3] = {};
        int count[3] = {};
        const GameLevel table[4] = {LEVEL_EASY, LEVEL_MEDIUM, LEVEL_HARD, LEVEL_MEDIUM};
        // At least four matches, so the rotation (i + m) % 4 puts each table entry at each seat
        // once. For example, match 1 gives seat 0 table[1], which is medium.
        const int mixed = std::max(4, matchesPer);
        for (int m = 0; m < mixed; ++m)
        {
            // Seeds offset by 100000 from the per-level matches' seeds, so the two sets of matches
            // draw different sequences.
            g_rng.seed(seed + 100000u + static_cast<unsigned>(m));
            // A plain FakeHost, because only scores are collected here. Run plays the whole match.
            FakeHost host;
            std::vector<GameLevel> levels(4);
            for (int i = 0; i < 4; ++i)
                levels[i] = table[(i + m) % 4];
            ComputerMatch match(GAMEMODE_FOUR_COLORS, levels);
            match.Run(host);
            for (int i = 0; i < 4; ++i)
            {
                sum[levels[i]] += match.player(i)->m_nScore;
                ++count[levels[i]];
            }
        }
        std::printf(
            "# mixed four-colour table (easy, medium, hard, medium; seats rotated), %d matches: average "
            "score easy %.1f, medium %.1f, hard %.1f\n",
            mixed, count[0] ? double(sum[0]) / count[0] : 0.0, count[1] ? double(sum[1]) / count[1] : 0.0,
            count[2] ? double(sum[2]) / count[2] : 0.0);
    }
    CTessimPlayer::SetRandomSource(nullptr);
    ReleasePieceData();
    return 0;
}
