// The career: the goals of all 30 rounds as a table, best scores, icon awards and the unlock sound,
// completion, the result's turn to the human's colour, and rounds outside the ladder.
#include "CareerMode.h"
#include <gtest/gtest.h>

namespace
{
// Counts the career's calls back into the game, so a test can see how often the sound played, how
// many icons were awarded and how often the career was saved.
struct Host : ICareerHost
{
    void PlayCareerUnlockSound() override { ++sounds; }
    void AddUnlockedIcons(int n) override { icons += n; }
    void SaveCareer() override { ++saves; }
    int sounds = 0, icons = 0, saves = 0;
};

// One result for one round. cup and round pick the goal, s holds the four scores, and the
// remaining counts are written into the career before it is evaluated; met is the expected
// outcome.
struct Goal
{
    int cup, round;
    int s[4];
    // r1, r2 and r5 go to m_nRemain[0][0..2], and r1Partner goes to m_nRemain[2][0].
    int r1, r2, r5, r1Partner;
    int special; // index of m_bSpecialWin set, -1 none
    bool met;
};

// Each round once with its goal just met and once just missed.
const Goal kGoals[] = {
    {0, 0, {50, 60, 60, 40}, 1, 1, 0, 1, -1, true}, {0, 0, {30, 60, 60, 40}, 1, 1, 0, 1, -1, false},
    {0, 1, {60, 0, 0, 0}, 1, 1, 0, 1, -1, true},    {0, 1, {59, 0, 0, 0}, 1, 1, 0, 1, -1, false},
    {0, 2, {10, 80, 10, 74}, 1, 1, 0, 1, -1, true}, {0, 2, {10, 75, 10, 80}, 1, 1, 0, 1, -1, false},
    {0, 3, {60, 0, 0, 0}, 1, 1, 0, 1, -1, true},    {0, 3, {59, 90, 0, 0}, 1, 1, 0, 1, -1, false},
    {0, 4, {41, 40, 0, 0}, 1, 1, 0, 1, -1, true},   {0, 4, {40, 40, 0, 0}, 1, 1, 0, 1, -1, false},
    {1, 0, {70, 70, 70, 70}, 1, 1, 0, 1, -1, true}, {1, 0, {69, 10, 10, 10}, 1, 1, 0, 1, -1, false},
    {1, 1, {75, 60, 10, 20}, 1, 1, 0, 1, -1, true}, {1, 1, {75, 60, 10, 25}, 1, 1, 0, 1, -1, false},
    {1, 2, {50, 40, 50, 59}, 1, 1, 0, 1, -1, true}, {1, 2, {50, 40, 50, 60}, 1, 1, 0, 1, -1, false},
    {1, 3, {51, 50, 0, 0}, 1, 1, 0, 1, -1, true},   {1, 3, {51, 50, 0, 0}, 1, 1, 1, 1, -1, false},
    {1, 4, {81, 0, 0, 0}, 1, 1, 0, 1, -1, true},    {1, 4, {80, 0, 0, 0}, 1, 1, 0, 1, -1, false},
    {2, 0, {60, 0, 0, 0}, 1, 1, 0, 1, -1, true},    {2, 0, {59, 0, 0, 0}, 1, 1, 0, 1, -1, false},
    {2, 1, {10, 11, 12, 10}, 1, 1, 0, 1, -1, true}, {2, 1, {10, 11, 12, 13}, 1, 1, 0, 1, -1, false},
    {2, 2, {65, 0, 65, 0}, 1, 1, 0, 1, -1, true},   {2, 2, {65, 0, 64, 0}, 1, 1, 0, 1, -1, false},
    {2, 3, {0, 90, 0, 74}, 1, 1, 0, 1, -1, true},   {2, 3, {0, 75, 0, 75}, 1, 1, 0, 1, -1, false},
    {2, 4, {70, 69, 0, 0}, 1, 1, 0, 1, -1, true},   {2, 4, {69, 68, 0, 0}, 1, 1, 0, 1, -1, false},
    {3, 0, {70, 69, 69, 69}, 1, 1, 0, 1, -1, true}, {3, 0, {70, 70, 10, 10}, 1, 1, 0, 1, -1, false},
    {3, 1, {40, 30, 40, 49}, 1, 1, 0, 1, -1, true}, {3, 1, {40, 30, 40, 50}, 1, 1, 0, 1, -1, false},
    {3, 2, {0, 64, 0, 90}, 1, 1, 0, 1, -1, true},   {3, 2, {0, 65, 0, 65}, 1, 1, 0, 1, -1, false},
    {3, 3, {2, 1, 0, 0}, 1, 1, 0, 1, -1, true},     {3, 3, {1, 1, 0, 0}, 1, 1, 0, 1, -1, false},
    {3, 4, {5, 4, 4, 4}, 1, 1, 0, 1, -1, true},     {3, 4, {5, 5, 4, 4}, 1, 1, 0, 1, -1, false},
    {4, 0, {80, 10, 10, 79}, 1, 1, 0, 1, -1, true}, {4, 0, {79, 0, 0, 0}, 1, 1, 0, 1, -1, false},
    {4, 1, {0, 90, 90, 90}, 0, 0, 0, 1, 0, true},   {4, 1, {9, 8, 8, 8}, 1, 1, 0, 1, -1, true},
    {4, 1, {9, 8, 8, 8}, 1, 0, 0, 1, -1, false},    {4, 2, {1, 0, 1, 1}, 1, 1, 0, 1, -1, true},
    {4, 2, {1, 0, 1, 2}, 1, 1, 0, 1, -1, false},    {4, 3, {0, 0, 0, 0}, 1, 1, 0, 1, -1, true},
    {4, 3, {90, 0, 0, 0}, 1, 1, 1, 1, -1, false},   {4, 4, {0, 9, 0, 0}, 0, 1, 0, 1, 1, true},
    {4, 4, {9, 8, 0, 0}, 1, 0, 0, 1, -1, true},     {4, 4, {9, 8, 0, 0}, 0, 0, 0, 1, -1, false},
    {5, 0, {65, 0, 65, 0}, 1, 1, 0, 1, -1, true},   {5, 0, {64, 0, 65, 0}, 1, 1, 0, 1, -1, false},
    {5, 1, {1, 0, 0, 0}, 1, 1, 0, 1, -1, true},     {5, 1, {0, 0, 0, 0}, 1, 1, 0, 1, -1, false},
    {5, 2, {0, 9, 0, 9}, 0, 0, 0, 0, 2, true},      {5, 2, {5, 1, 5, 1}, 0, 0, 0, 1, -1, true},
    {5, 2, {5, 1, 5, 1}, 0, 0, 0, 0, -1, false},    {5, 3, {0, 9, 0, 0}, 0, 0, 0, 0, 3, true},
    {5, 3, {2, 1, 0, 0}, 1, 0, 0, 0, -1, true},     {5, 3, {2, 1, 0, 0}, 0, 0, 0, 0, -1, false},
    {5, 4, {5, 4, 4, 4}, 1, 1, 0, 1, -1, true},     {5, 4, {5, 4, 5, 4}, 1, 1, 0, 1, -1, false},
};
} // namespace

TEST(CareerMode, EveryRoundsGoal)
{
    for (const Goal& g : kGoals)
    {
        // A fresh career for each row, so flags and best scores from earlier rows cannot affect
        // this one.
        CCareerMode c;
        c.StartNewCareer();
        c.m_nCurCup = g.cup;
        c.m_nCurRound = g.round;
        for (int i = 0; i < 4; ++i)
            c.m_nScore[i] = g.s[i];
        c.m_nRemain[0][0] = g.r1;
        c.m_nRemain[0][1] = g.r2;
        c.m_nRemain[0][2] = g.r5;
        c.m_nRemain[2][0] = g.r1Partner;
        // Rows with -1 leave the special-win flags as StartNewCareer set them.
        if (g.special >= 0) c.m_bSpecialWin[g.special] = 1;
        Host host;
        EXPECT_EQ(c.EvaluateResult(&host), g.met) << "cup " << g.cup << " round " << g.round;
        // A met goal marks the round finished; a missed goal leaves it unfinished.
        EXPECT_EQ(c.m_cups[g.cup].m_rounds[g.round].m_bFinished, g.met ? 1 : 0);
    }
}

TEST(CareerMode, BestScoresIconsSoundAndSaving)
{
    CCareerMode c;
    c.StartNewCareer();
    Host host;
    // A lost round still raises its best score; the team rounds count S0 + S2.
    c.m_nCurCup = 0;
    c.m_nCurRound = 2;
    c.m_nScore[0] = 30;
    c.m_nScore[1] = 80;
    c.m_nScore[2] = 20;
    c.m_nScore[3] = 80;
    EXPECT_FALSE(c.EvaluateResult(&host));
    EXPECT_EQ(c.m_cups[0].m_rounds[2].m_nBestScore, 50);
    // 10 + 10 = 20 is below 50, so the best score stays at 50.
    c.m_nScore[0] = 10;
    c.m_nScore[2] = 10;
    c.EvaluateResult(&host);
    EXPECT_EQ(c.m_cups[0].m_rounds[2].m_nBestScore, 50) << "best scores only grow";

    // A final round awards its icons once and plays the unlock sound each time the goal is met.
    c.m_nCurRound = 4;
    c.m_nScore[0] = 50;
    c.m_nScore[1] = 10;
    // A pending result makes this evaluation save once and clear the flag.
    c.m_bResultPending = 1;
    EXPECT_TRUE(c.EvaluateResult(&host));
    EXPECT_EQ(host.icons, 2);
    EXPECT_EQ(host.sounds, 1);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(c.m_bResultPending, 0);
    // Meeting the goal again adds no icons and no save, but the sound plays again.
    EXPECT_TRUE(c.EvaluateResult(&host));
    EXPECT_EQ(host.icons, 2);
    EXPECT_EQ(host.sounds, 2);
    EXPECT_EQ(host.saves, 1) << "saved only when a result was pending";

    // Cup 4's final round awards icons without the sound.
    c.m_nCurCup = 4;
    // With special win 1 set, the final round of cup 4 is met: two more icons, making 4, and the
    // sound count stays at 2.
    c.m_bSpecialWin[1] = 1;
    EXPECT_TRUE(c.EvaluateResult(&host));
    EXPECT_EQ(host.icons, 4);
    EXPECT_EQ(host.sounds, 2);

    // Outside the ladder nothing but the pending flag changes.
    c.m_nCurCup = 6;
    c.m_bResultPending = 1;
    EXPECT_FALSE(c.EvaluateResult(&host));
    EXPECT_EQ(c.m_bResultPending, 0);
    c.m_nCurCup = 0;
    // Round 5 lies past a cup's rounds 0 to 4.
    c.m_nCurRound = 5;
    EXPECT_FALSE(c.EvaluateResult(&host));
}

TEST(CareerMode, CompletionCountsInPlayOrder)
{
    CCareerMode c;
    c.StartNewCareer();
    EXPECT_EQ(c.GetCompletion(), 0);
    for (int r = 0; r < 5; ++r)
        c.m_cups[0].m_rounds[r].m_bFinished = 1;
    c.m_cups[1].m_rounds[0].m_bFinished = 1;
    c.m_cups[1].m_rounds[1].m_bFinished = 1;
    c.m_cups[3].m_rounds[0].m_bFinished = 1;
    // Cup 0's five rounds and cup 1's first two give 7. Cup 3 round 0 does not count because the
    // rounds before it in play order are unfinished.
    EXPECT_EQ(c.GetCompletion(), 7);
    EXPECT_EQ(c.m_cups[1].FirstUnfinishedRoundIndex(), 2);
    EXPECT_TRUE(c.m_cups[0].IsCupFinished());
    c.UnlockAll();
    // UnlockAll finishes all rounds: six cups of five make 30.
    EXPECT_EQ(c.GetCompletion(), 30);
}

TEST(CareerMode, ResultIsTurnedToTheHumansColour)
{
    const int scores[6] = {10, 11, 12, 13, 14, 15};
    const int remain[6][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    CCareerMode c;
    // In mode 0 with human colour 2, index i takes entry (i + 2) % 4. The scores become 12, 13,
    // 10, 11, and row 3 of the remaining counts takes remain[1].
    c.SetResult(scores, remain, 0, 2);
    EXPECT_EQ(c.m_eResultMode, 0);
    EXPECT_EQ(c.m_nScore[0], 12);
    EXPECT_EQ(c.m_nScore[1], 13);
    EXPECT_EQ(c.m_nScore[2], 10);
    EXPECT_EQ(c.m_nScore[3], 11);
    EXPECT_EQ(c.m_nRemain[3][1], 1);
    // On the small board, by colour - 4: the human's own, then the other.
    c.m_nScore[2] = 77;
    // In mode 2 with colour 5, 5 - 4 = 1. Index 0 takes scores[1] = 11 and index 1 takes the other
    // colour's scores[0] = 10.
    c.SetResult(scores, remain, 2, 5);
    EXPECT_EQ(c.m_nScore[0], 11);
    EXPECT_EQ(c.m_nScore[1], 10);
    EXPECT_EQ(c.m_nScore[2], 77) << "the last two keep their values";
}
