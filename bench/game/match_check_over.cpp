// Prints what the turn-start test of a player (CheckOver: every remaining piece, variant and piece joint at
// every corner candidate, without an early exit) costs over whole random matches, per GameMode.
#include "../../tests/source/Tessim/GamePlay/MatchFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

// The random matches are the ones the match tests play: TestMatch with its TestPlayers.
using tessim_test::TestMatch;
using tessim_test::TestPlayer;

int main()
{
    using Clock = std::chrono::steady_clock;
    InitPieceData();
    const char* names[4] = {"four colours", "two players", "14 x 14 board", "teams"};
    for (int mode = 0; mode < 4; ++mode)
    {
        std::vector<double> checks;
        double gameMs = 0;
        const int games = 20;
        for (int g = 0; g < games; ++g)
        {
            std::mt19937 rng(1000 * mode + g);
            const auto g0 = Clock::now();
            TestMatch m(static_cast<GameMode>(mode));
            while (m.m_nOverNum < m.m_nPlayerNum)
            {
                TestPlayer* p = m.player(m.m_nCurPlayer);
                if (!p->m_bOver)
                {
                    const auto t0 = Clock::now();
                    const bool over = p->CheckOver();
                    checks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                    if (over)
                        ++m.m_nOverNum;
                    else
                        p->PlaceRandom(rng);
                }
                m.m_nCurPlayer = (m.m_nCurPlayer + 1) % m.m_nPlayerNum;
            }
            gameMs += std::chrono::duration<double, std::milli>(Clock::now() - g0).count();
        }
        std::sort(checks.begin(), checks.end());
        double sum = 0;
        for (double c : checks)
            sum += c;
        std::printf("GameMode %d (%s): %zu CheckOver calls, mean %.1f us, median %.1f us, max %.1f us; "
                    "whole random match %.2f ms\n",
                    mode, names[mode], checks.size(), sum / checks.size(), checks[checks.size() / 2],
                    checks.back(), gameMs / games);
    }
    ReleasePieceData();
    return 0;
}
