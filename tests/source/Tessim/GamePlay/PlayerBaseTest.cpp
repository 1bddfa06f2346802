// The player base: can it still move, did a placement free a piece, the tray after a placement, the
// scoring rule and the saved record.
#include "MatchFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tessim_test;

namespace
{
class PlayerBase : public ::testing::Test
{
protected:
    // Replaces the board's cells and blue's corner candidates.
    static void CraftBoard(TestMatch& m, const std::vector<std::pair<SquerePos, int>>& cells,
                           const std::vector<SquerePos>& blueJoints)
    {
        auto save = std::make_unique<BoardSave>();
        m.m_pBoard->Save(save.get());
        for (const auto& c : cells)
            save->grid[c.first.y][c.first.x] = c.second;
        save->checks[0].count = static_cast<int>(blueJoints.size());
        for (size_t i = 0; i < blueJoints.size(); ++i)
            save->checks[0].joints[i] = Joint(blueJoints[i].x, blueJoints[i].y, 1);
        ASSERT_TRUE(m.m_pBoard->Load(save.get()));
    }

    // Leaves the player holding only the given piece types, in this order.
    static void KeepOnly(TestPlayer* p, CGamePlayDataBase& m, int idx, const std::vector<int>& types)
    {
        for (int k = 0; k < kPieceTypeNum; ++k)
            p->m_pieces[k] = k < static_cast<int>(types.size()) ? m.m_pieces[idx][types[k]] : nullptr;
        p->m_nRemain = static_cast<int>(types.size());
    }

    FakeHost host;
};

// A pocket at (1, 1) for blue: blue holds (0, 0), yellow walls (2, 1), (1, 2) and (2, 2); only the single
// square fits there. A second blue square at (10, 10) leaves open room at (11, 11).
const std::vector<std::pair<SquerePos, int>> kPocket = {
    {{0, 0}, 0}, {{2, 1}, 1}, {{1, 2}, 1}, {{2, 2}, 1}, {{10, 10}, 0}};
} // namespace

TEST_F(PlayerBase, CheckOverKeepsUsefulCandidatesOnly)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* blue = m.player(0);
    CraftBoard(m, kPocket, {{1, 1}, {11, 11}});
    KeepOnly(blue, m, 0, {0}); // the 2 x 2 square
    EXPECT_FALSE(blue->CheckOver());
    EXPECT_FALSE(blue->m_bOver);
    EXPECT_EQ(blue->m_nDeadNum, 0);
    EXPECT_EQ(m.m_pieces[0][0]->GetState(), CPiece::PIECE_FREE);
    ASSERT_EQ(m.m_pBoard->GetJointNum(COLOR_BLUE), 1);
    EXPECT_EQ(m.m_pBoard->GetJointPos(0, COLOR_BLUE), SquerePos(11, 11));
}

TEST_F(PlayerBase, CheckOverMarksDeadPiecesAndStaysOut)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* blue = m.player(0);
    CraftBoard(m, kPocket, {{1, 1}});
    KeepOnly(blue, m, 0, {0, 19});
    m.m_pieces[0][19]->SetState(CPiece::PIECE_PLACED); // not in the tray: skipped
    EXPECT_TRUE(blue->CheckOver());
    EXPECT_EQ(m.m_pieces[0][0]->GetState(), CPiece::PIECE_DEAD);
    EXPECT_EQ(m.m_pieces[0][19]->GetState(), CPiece::PIECE_PLACED);
    EXPECT_EQ(blue->m_nDeadNum, 1);
    EXPECT_EQ(m.m_pBoard->GetJointNum(COLOR_BLUE), 0);
    // Once out, the board is not looked at again.
    m.m_pieces[0][0]->SetState(CPiece::PIECE_FREE);
    EXPECT_TRUE(blue->CheckOver());
    EXPECT_EQ(m.m_pieces[0][0]->GetState(), CPiece::PIECE_FREE);

    // The single square fits the pocket: the candidate stays.
    TestMatch m2(GAMEMODE_FOUR_COLORS, {});
    CraftBoard(m2, kPocket, {{1, 1}});
    KeepOnly(m2.player(0), m2, 0, {0, 19});
    EXPECT_FALSE(m2.player(0)->CheckOver());
    EXPECT_EQ(m2.player(0)->m_nDeadNum, 1);
    EXPECT_EQ(m2.m_pBoard->GetJointNum(COLOR_BLUE), 1);

    // A colour without candidates has nothing that fits.
    TestMatch m3(GAMEMODE_FOUR_COLORS, {});
    CraftBoard(m3, {}, {});
    EXPECT_TRUE(m3.player(0)->CheckOver());
    EXPECT_EQ(m3.player(0)->m_nDeadNum, 21);
}

TEST_F(PlayerBase, IsPieceFreeLooksAtTheNewCandidatesOnly)
{
    struct Case
    {
        const char* name;
        int remain;      // pieces the player holds (the dead 2 x 2 square first)
        bool deadPieces; // the 2 x 2 square is marked dead
        bool freed;
    };
    const Case cases[] = {
        {"FreedByNewCandidate", 17, true, true},
        {"EighteenRemainNeverFree", 18, true, false},
        {"NoDeadPiece", 17, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMatch m(GAMEMODE_FOUR_COLORS, {});
        TestPlayer* blue = m.player(0);
        std::vector<int> types = {0};
        for (int t = 1; t < c.remain; ++t)
            types.push_back(t);
        KeepOnly(blue, m, 0, types);
        if (c.deadPieces) m.m_pieces[0][0]->SetState(CPiece::PIECE_DEAD);
        // Blue lays its single square on its start corner (0, 19): (1, 18) is the one new candidate.
        CPiece* single = m.m_pieces[0][19];
        single->SetPosX(blue->m_startPos.x);
        single->SetPosY(blue->m_startPos.y);
        ASSERT_TRUE(m.m_pBoard->PutPiece(single));
        ASSERT_EQ(m.m_pBoard->GetNewJointNum(), 1);
        EXPECT_EQ(blue->IsPieceFree(), c.freed);
    }

    // A dead piece that fits only at an older candidate does not count: blue lays its single square at
    // (10, 10), whose new corners (11, 9), (9, 11) and (11, 11) are walled by yellow against the 2 x 2
    // square, which still fits at the old candidate (1, 1).
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* blue = m.player(0);
    KeepOnly(blue, m, 0, {0, 1, 2});
    m.m_pieces[0][0]->SetState(CPiece::PIECE_DEAD);
    CraftBoard(m, {{{0, 0}, 0}, {{9, 9}, 0}, {{12, 11}, 1}, {{12, 9}, 1}, {{9, 12}, 1}}, {{1, 1}, {10, 10}});
    CPiece* single = m.m_pieces[0][19];
    single->SetPosX(10);
    single->SetPosY(10);
    ASSERT_TRUE(m.m_pBoard->PutPiece(single));
    ASSERT_EQ(m.m_pBoard->GetNewJointNum(), 3);
    EXPECT_FALSE(blue->IsPieceFree());
}

TEST_F(PlayerBase, ScoringBothBonusPaths)
{
    struct Case
    {
        const char* name;
        int lastType;
        int remainAfter;
        int sizeRemain0, sizeRemain1; // 1- and 2-square counters after the placement
        bool humanConfirmed;
        int points;
    };
    const Case cases[] = {
        {"SingleSquareLast", 19, 0, 0, 0, false, 1 + 15 + 5},
        {"FiveLast", 10, 0, 0, 0, false, 5 + 15},
        {"NotLast", 19, 3, 0, 1, false, 1},
        {"HumanFiveLast", 10, 0, 0, 0, true, 5 + 15},
        // A career round took the single square: its counter stays 1, so a confirmed placement gets no bonus,
        // while an automatic one does.
        {"HumanLockedSingleConfirmed", 10, 0, 1, 0, true, 5},
        {"HumanLockedSingleAutomatic", 10, 0, 1, 0, false, 5 + 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestMatch m(GAMEMODE_FOUR_COLORS, {3});
        CTessimPlayerBase* p = m.m_players[3];
        p->m_nScore = 0;
        p->m_nRemain = c.remainAfter;
        p->m_nSizeRemain[0] = c.sizeRemain0;
        p->m_nSizeRemain[1] = c.sizeRemain1;
        p->AddPlacementScore(m.m_pieces[3][c.lastType], c.humanConfirmed);
        EXPECT_EQ(p->m_nScore, c.points);
    }
}

TEST_F(PlayerBase, FullGameOfOnePlayerReachesTheBestScore)
{
    // Blue alone lays all 21 pieces, the single square last: 89 + 15 + 5.
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* blue = m.player(0);
    std::mt19937 rng(5);
    // Keep the single square for last by holding it out of the tray until the others are down.
    CPiece* single = m.m_pieces[0][19];
    single->SetState(CPiece::PIECE_DEAD);
    int guard = 0;
    while (blue->m_nRemain > 1 && guard++ < 40)
        ASSERT_TRUE(blue->PlaceRandom(rng)) << "blue is boxed in before its 20th piece";
    ASSERT_EQ(blue->m_nRemain, 1);
    single->SetState(CPiece::PIECE_FREE);
    ASSERT_TRUE(blue->PlaceRandom(rng));
    EXPECT_EQ(blue->m_nRemain, 0);
    EXPECT_EQ(blue->m_nScore, 109);
    for (int k = 0; k < kPieceTypeNum; ++k)
        EXPECT_EQ(blue->m_pieces[k], nullptr);
}

TEST_F(PlayerBase, ScoreRestWithoutBonus)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* p = m.player(1);
    KeepOnly(p, m, 1, {19, 10});
    m.m_pieces[1][10]->SetState(CPiece::PIECE_DEAD);
    p->m_nScore = 80;
    p->ScoreRestWithoutBonus();
    EXPECT_EQ(p->m_nScore, 81);
    EXPECT_EQ(p->m_nSizeRemain[0], 0);
    EXPECT_EQ(p->m_nSizeRemain[4], 12);
    EXPECT_TRUE(p->m_bOver);

    KeepOnly(p, m, 1, {19});
    m.m_pieces[1][19]->SetState(CPiece::PIECE_FREE);
    p->m_nScore = 88;
    p->ScoreRestWithoutBonus();
    EXPECT_EQ(p->m_nScore, 89) << "every remaining piece counted still gives no bonus";
}

TEST_F(PlayerBase, ReorganiseHumanTrayAfterTheLineOfFive)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    TestPlayer* human = m.player(3);
    ASSERT_EQ(human->m_pieces[0]->GetType(), 10);
    human->m_pieces[0]->SetState(CPiece::PIECE_PLACED);
    human->ReOrgnizePiece();
    ASSERT_EQ(human->m_nRemain, 20);
    EXPECT_EQ(human->m_pieces[20], nullptr);
    // Two rows of five on the first page, the rest split over the second page's rows.
    const SquerePos want[20] = {{10, 350},  {70, 350},  {130, 350}, {190, 350}, {250, 350},
                                {10, 412},  {70, 412},  {130, 412}, {190, 412}, {250, 412},
                                {310, 350}, {370, 350}, {430, 350}, {490, 350}, {550, 350},
                                {310, 412}, {370, 412}, {430, 412}, {490, 412}, {550, 412}};
    for (int j = 0; j < 20; ++j)
    {
        EXPECT_EQ(human->m_pieces[j]->GetType(), k_piecetype_arry[j + 1]);
        EXPECT_EQ(SquerePos(human->m_pieces[j]->m_nTrayX, human->m_pieces[j]->m_nTrayY), want[j]) << j;
    }
    EXPECT_EQ(human->m_nTrayScrollRange, 300);
    EXPECT_EQ(human->panelRange, 300);
}

TEST_F(PlayerBase, ReorganiseHumanTrayBesideTheLineOfFive)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    TestPlayer* human = m.player(3);
    human->m_pieces[1]->SetState(CPiece::PIECE_MOVING); // type 2 leaves
    human->m_pieces[2]->SetState(CPiece::PIECE_PLACED); // and type 5
    human->ReOrgnizePiece();
    ASSERT_EQ(human->m_nRemain, 19);
    EXPECT_EQ(human->m_pieces[0]->GetType(), 10);
    EXPECT_EQ(SquerePos(human->m_pieces[0]->m_nTrayX, human->m_pieces[0]->m_nTrayY), SquerePos(10, 370));
    // n = 19, r = 5: slots 1-4 top row, 5-8 bottom row, 9-13 top row of the next columns, 14-18 bottom.
    const std::pair<int, SquerePos> want[] = {{1, {70, 350}},   {4, {250, 350}}, {5, {70, 412}},
                                              {8, {250, 412}},  {9, {310, 350}}, {13, {550, 350}},
                                              {14, {310, 412}}, {18, {550, 412}}};
    for (const auto& w : want)
        EXPECT_EQ(SquerePos(human->m_pieces[w.first]->m_nTrayX, human->m_pieces[w.first]->m_nTrayY), w.second)
            << w.first;
    // The range counts every place handed out during the reorganisation, also the passing ones: moving up,
    // the piece after the top row's last (610, 350) took that place for a moment.
    EXPECT_EQ(human->m_nTrayScrollRange, 360);
}

TEST_F(PlayerBase, ReorganiseComputerStrip)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* cpu = m.player(0);
    cpu->m_pieces[0]->SetState(CPiece::PIECE_MOVING);
    cpu->ReOrgnizePiece();
    ASSERT_EQ(cpu->m_nRemain, 20);
    // Slot 0 (now type 1) takes the old first place; the others follow at 10 pixels a cell plus 5.
    CPiece* p0 = cpu->m_pieces[0];
    CPiece* p1 = cpu->m_pieces[1];
    EXPECT_EQ(p0->GetType(), 1);
    EXPECT_EQ(SquerePos(p0->m_nTrayX, p0->m_nTrayY), SquerePos(10, 355));
    EXPECT_EQ(p1->m_nTrayX, 10 + 10 * p0->GetWidth() + 5);
    EXPECT_EQ(p1->m_nTrayY, 355);
    // Some piece wraps to the second row, where y depends on its height.
    bool wrapped = false;
    for (int k = 1; k < cpu->m_nRemain; ++k)
    {
        CPiece* p = cpu->m_pieces[k];
        if (p->m_nTrayX == 10)
        {
            wrapped = true;
            EXPECT_EQ(p->m_nTrayY, 445 - 10 * p->GetHeight());
        }
        EXPECT_LE(p->m_nTrayX + 10 * p->GetWidth(), 310 + 60) << k;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(cpu->m_nTrayScrollRange, -1) << "a computer has no tray to scroll";
    EXPECT_EQ(cpu->panelRange, -1);

    // The last piece leaves: no slot remains.
    KeepOnly(cpu, m, 0, {5});
    m.m_pieces[0][5]->SetState(CPiece::PIECE_PLACED);
    cpu->ReOrgnizePiece();
    EXPECT_EQ(cpu->m_nRemain, 0);
    for (int k = 0; k < kPieceTypeNum; ++k)
        EXPECT_EQ(cpu->m_pieces[k], nullptr);
}

TEST_F(PlayerBase, TutorialLockAndReleaseAndLookups)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {0});
    TestPlayer* p = m.player(0);
    p->LockTutorialPiece(2);
    for (int k = 0; k < kPieceTypeNum; ++k)
        EXPECT_EQ(p->m_pieces[k]->GetState(), k == 2 ? CPiece::PIECE_FREE : CPiece::PIECE_DEAD);
    EXPECT_EQ(p->GetPieceByType(k_piecetype_arry[3]), p->m_pieces[3]);
    p->m_nRemain = 3;
    EXPECT_EQ(p->GetPieceByType(k_piecetype_arry[3]), nullptr);

    CPiece* cur = p->m_pieces[1];
    cur->SetVariant(3);
    cur->SetState(CPiece::PIECE_CHOSEN);
    p->m_pCurPiece = cur;
    EXPECT_TRUE(p->IsControlPanel());
    p->ReleasePiece();
    EXPECT_EQ(cur->GetState(), CPiece::PIECE_FREE);
    EXPECT_EQ(cur->GetVariant(), 0);
    EXPECT_EQ(p->m_pCurPiece, nullptr);
    EXPECT_FALSE(p->IsControlPanel());
    p->SetPlayerState(PLAYER_AUTO_CHOOSE);
    EXPECT_TRUE(p->m_bAutoChoose);
    EXPECT_FALSE(p->IsControlPanel()) << "automatic choice shows no control plate";
}

TEST_F(PlayerBase, CopyForASeatsMatch)
{
    TestMatch host(GAMEMODE_TEAMS, {1});
    CTessimPlayerBase* src = host.m_players[1];
    const unsigned short name[] = {'B', 'e', 'a', 0};
    src->SetName(name);
    src->m_nScore = 42;
    src->m_nRemain = 12;
    src->m_nDeadNum = 2;
    src->m_bPlaceable[7] = false;
    src->m_nSizeRemain[2] = 1;
    src->m_nIcon = 9;
    src->m_bAutoChoose = true;
    src->m_bFreed = true;
    src->m_ePlayerState = PLAYER_MOVING;
    TestMatch copyMatch(GAMEMODE_TEAMS, {1});
    TestPlayer c(&copyMatch, src);
    EXPECT_EQ(c.m_pGame, &copyMatch);
    EXPECT_EQ(c.m_bCpu, 0);
    EXPECT_EQ(c.m_eColor, src->m_eColor);
    EXPECT_EQ(c.m_nSeat, src->m_nSeat);
    EXPECT_EQ(c.m_startPos, src->m_startPos);
    EXPECT_EQ(c.m_nScore, 42);
    EXPECT_EQ(c.m_nRemain, 12);
    EXPECT_EQ(c.m_nDeadNum, 2);
    EXPECT_EQ(c.m_nIcon, 9);
    EXPECT_EQ(c.m_ePlayerState, PLAYER_MOVING);
    EXPECT_FALSE(c.m_bPlaceable[7]);
    EXPECT_EQ(c.m_nSizeRemain[2], 1);
    EXPECT_FALSE(c.m_bAutoChoose);
    EXPECT_FALSE(c.m_bFreed);
    EXPECT_EQ(c.m_pieces[0], nullptr);
    EXPECT_NE(c.m_pName, src->m_pName);
    EXPECT_EQ(c.m_pName[2], 'a');
}
