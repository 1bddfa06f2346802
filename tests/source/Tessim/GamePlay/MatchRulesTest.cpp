// Results, pieces, pause and the touch helpers of the match model.
#include "MatchFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

using namespace tessim_test;

namespace
{
// Each test gets a fresh FakeHost, which registers itself as the game-play host when built and
// unregisters when destroyed. Matches are locals inside the test bodies, so they are destroyed
// before this member, and every host call they make lands on the recording host.
class MatchRules : public ::testing::Test
{
protected:
    FakeHost host;
};

// One result scenario. Scores are indexed by player, and humans lists the player indices built as
// human. The match is expected to name the champion index and report the draw flag.
struct ResultCase
{
    const char* name;
    GameMode mode;
    std::vector<int> scores;
    std::vector<int> humans;
    int champion; // player index
    bool draw;
};
// Printed in test listings and CTest names: the case's name, not its bytes.
void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace

class MatchResults : public MatchRules, public ::testing::WithParamInterface<ResultCase>
{
};

// The scores are written straight into the players after construction, so no placement scoring
// runs. Only GetCampion's pointer and IsDrawGame are compared.
TEST_P(MatchResults, WinnerAndDraw)
{
    const ResultCase& rc = GetParam();
    TestMatch m(rc.mode, rc.humans);
    for (size_t i = 0; i < rc.scores.size(); ++i)
        m.m_players[i]->m_nScore = rc.scores[i];
    EXPECT_EQ(m.GetCampion(), m.m_players[rc.champion]);
    EXPECT_EQ(m.IsDrawGame(), rc.draw);
}

// The name generator makes each case's name its test name, so every name must stay unique and made
// only of letters and digits. In team and two-player rows, the draw flag follows the side totals.
// For example, {40, 30, 40, 50} gives 0+2 = 80 against 1+3 = 80, a draw. {60, 30, 40, 50} gives
// 100 against 80, so side A wins and its human or first member is champion.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, MatchResults,
    ::testing::Values(
        // Among tied top scores a human beats a computer; among computers the first wins.
        ResultCase{"FourTieHumanWins", GAMEMODE_FOUR_COLORS, {40, 55, 55, 30}, {2}, 2, true},
        ResultCase{"FourTieComputersFirstWins", GAMEMODE_FOUR_COLORS, {40, 55, 55, 30}, {3}, 1, true},
        ResultCase{"FourTieLastHumanWins", GAMEMODE_FOUR_COLORS, {60, 20, 60, 30}, {0, 2}, 2, true},
        ResultCase{"FourClearWinner", GAMEMODE_FOUR_COLORS, {10, 20, 30, 70}, {0}, 3, false},
        ResultCase{"FourNobodyScored", GAMEMODE_FOUR_COLORS, {0, 0, 0, 0}, {3}, 3, true},
        ResultCase{"SmallBoardWinner", GAMEMODE_SMALL_BOARD, {50, 49}, {0}, 0, false},
        ResultCase{"SmallBoardTieHuman", GAMEMODE_SMALL_BOARD, {50, 50}, {1}, 1, true},
        // Sides: 0+2 against 1+3.
        ResultCase{"TeamsTieFirstHumanInOrder", GAMEMODE_TEAMS, {40, 30, 40, 50}, {1}, 1, true},
        ResultCase{"TeamsTieNoHuman", GAMEMODE_TEAMS, {40, 30, 40, 50}, {}, 1, true},
        ResultCase{"TeamsSideAHumanPartner", GAMEMODE_TEAMS, {60, 30, 40, 50}, {2}, 2, false},
        ResultCase{"TeamsSideANoHuman", GAMEMODE_TEAMS, {60, 30, 40, 50}, {1}, 0, false},
        ResultCase{"TeamsSideBHumanPartner", GAMEMODE_TEAMS, {10, 30, 40, 50}, {3}, 3, false},
        ResultCase{"TeamsSideBNoHuman", GAMEMODE_TEAMS, {10, 30, 40, 50}, {0}, 1, false},
        ResultCase{"TwoPlayersSideB", GAMEMODE_TWO_PLAYERS, {20, 41, 20, 40}, {1, 3}, 1, false},
        ResultCase{"TwoPlayersTieHumanSecondSide", GAMEMODE_TWO_PLAYERS, {41, 40, 40, 41}, {1, 3}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// GetHumanScore averages the human players' scores, takes a single human's score as it is, and
// gives -1 when nobody is human.
TEST_F(MatchRules, HumanScore)
{
    {
        TestMatch m(GAMEMODE_TWO_PLAYERS, {0, 2});
        m.m_players[0]->m_nScore = 41;
        m.m_players[2]->m_nScore = 40;
        EXPECT_EQ(m.GetHumanScore(), 40); // mean of both colours, toward zero
    }
    {
        TestMatch m(GAMEMODE_FOUR_COLORS, {2});
        m.m_players[2]->m_nScore = 33;
        EXPECT_EQ(m.GetHumanScore(), 33);
    }
    TestMatch none(GAMEMODE_FOUR_COLORS, {});
    EXPECT_EQ(none.GetHumanScore(), -1);
}

TEST_F(MatchRules, PartnersAndOffsets)
{
    // In teams, players 1 and 3 are partners, and so are 0 and 2. GetPlayerByOffset wraps round
    // the four colours, so colour 0 minus 1 is player 3 and colour 3 plus 2 (5 mod 4) is player 1.
    TestMatch four(GAMEMODE_TEAMS, {3});
    EXPECT_EQ(four.GetTeamMate(four.m_players[1]), four.m_players[3]);
    EXPECT_EQ(four.GetTeamMate(four.m_players[2]), four.m_players[0]);
    // Purple is one of the small-board colours, and it has no team-mate colour.
    EXPECT_EQ(CGamePlayDataBase::GetTeamMateColor(COLOR_PURPLE), COLOR_NONE);
    EXPECT_EQ(four.GetPlayerByOffset(0, -1), four.m_players[3]);
    EXPECT_EQ(four.GetPlayerByOffset(3, 2), four.m_players[1]);
    EXPECT_EQ(four.GetPlayerByOffset(2, 0), four.m_players[2]);

    TestMatch small(GAMEMODE_SMALL_BOARD, {0});
    EXPECT_EQ(small.GetTeamMate(small.m_players[0]), nullptr);
    EXPECT_EQ(small.GetPlayerByOffset(COLOR_ORANGE, -1), small.m_players[1]); // 5 -> 4
    EXPECT_EQ(small.GetPlayerByOffset(COLOR_PURPLE, 0), small.m_players[1]);
    EXPECT_EQ(small.GetPlayerByOffset(COLOR_BLUE, -1), nullptr); // 0 -> 3: nobody holds it
    // The host answers the mode setting only when asked about play type 2. With the small-board
    // setting, stepping back from purple is expected to reach orange, the other small-board
    // colour, instead of an unheld colour.
    host.multiplayerMode = GAMEMODE_SMALL_BOARD;
    EXPECT_EQ(small.GetPlayerByOffset(COLOR_PURPLE, -1), small.m_players[0]);
}

TEST_F(MatchRules, ColorBySeatAndStartPosOfEmptySeatsAndColours)
{
    // On the small board, player 0 sits at seat 3 with orange and player 1 at seat 1 with purple.
    // TestPlayer gives seat 3 the start cell (4, 9).
    TestMatch small(GAMEMODE_SMALL_BOARD, {0});
    EXPECT_EQ(small.GetColorBySeat(3), COLOR_ORANGE);
    EXPECT_EQ(small.GetColorBySeat(1), COLOR_PURPLE);
    EXPECT_EQ(small.GetColorBySeat(0), COLOR_NONE); // seats 0 and 2 are empty on the small board
    EXPECT_EQ(small.GetColorBySeat(2), COLOR_NONE);
    EXPECT_EQ(small.GetStartPos(COLOR_ORANGE), SquerePos(4, 9));
    // A colour nobody holds gets the start position (-1, -1).
    EXPECT_EQ(small.GetStartPos(COLOR_BLUE), SquerePos(-1, -1));
}

// The play type, cup and round are fed to the host. lockedTypes lists the piece types the human is
// expected to lose at construction.
struct LockCase
{
    int playType, cup, round;
    std::vector<int> lockedTypes;
};
// Builds the listing name; for example, {1, 4, 1} gives "Type1Cup4Round1". Every triple in the
// instantiation differs, so the names stay unique.
std::string lockCaseName(const LockCase& c)
{
    return "Type" + std::to_string(c.playType) + "Cup" + std::to_string(c.cup) + "Round" +
           std::to_string(c.round);
}
void PrintTo(const LockCase& c, std::ostream* os)
{
    *os << lockCaseName(c);
}

class CareerLocks : public MatchRules, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(CareerLocks, HumanPiecesTakenOutOfPlay)
{
    const LockCase& lc = GetParam();
    host.playType = lc.playType;
    host.cup = lc.cup;
    host.round = lc.round;
    // The host values are set before the match is built, because the locks are checked right after
    // construction with no other call.
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    for (int i = 0; i < 4; ++i)
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            bool locked = false;
            // Only player 3, the sole human, can lose pieces. Computer players keep every type
            // free whatever the round.
            for (int l : lc.lockedTypes)
                locked |= i == 3 && l == t;
            CPiece* piece = m.m_pieces[i][t];
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->GetType(), t);
            EXPECT_EQ(piece->GetColor(), m.m_players[i]->m_eColor);
            EXPECT_EQ(piece->GetState(), locked ? CPiece::PIECE_PLACED : CPiece::PIECE_FREE) << i << " " << t;
            EXPECT_EQ(m.m_players[i]->m_bPlaceable[t], !locked);
        }
    // The size counters stay: the all-pieces bonus is out of reach for a normal placement.
    EXPECT_EQ(m.m_players[3]->m_nSizeRemain[0], 1);
    EXPECT_EQ(m.m_players[3]->m_nSizeRemain[1], 1);
}

// Play type 0 locks nothing, even at cup 4 round 1. Rounds 2 of cups 4 and 5 lock nothing either.
INSTANTIATE_TEST_SUITE_P(Rounds, CareerLocks,
                         ::testing::Values(LockCase{1, 4, 1, {19, 9}}, LockCase{1, 4, 4, {19}},
                                           LockCase{1, 5, 3, {19}}, LockCase{1, 4, 2, {}},
                                           LockCase{1, 5, 2, {}}, LockCase{0, 4, 1, {}}),
                         [](const auto& info) { return lockCaseName(info.param); });

// The human's tray follows k_piecetype_arry, with the cells of k_piecet_pos. A computer's tray
// stays in type order, at the fixed pixel positions checked below.
TEST_F(MatchRules, TrayOrderAndPositions)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    TestPlayer* human = m.player(3);
    for (int j = 0; j < kPieceTypeNum; ++j)
    {
        EXPECT_EQ(human->m_pieces[j]->GetType(), k_piecetype_arry[j]);
        EXPECT_EQ(human->m_pieces[j]->m_nTrayX, k_piecet_pos[j].x);
        EXPECT_EQ(human->m_pieces[j]->m_nTrayY, k_piecet_pos[j].y);
    }
    TestPlayer* cpu = m.player(0);
    for (int t = 0; t < kPieceTypeNum; ++t)
        EXPECT_EQ(cpu->m_pieces[t]->GetType(), t);
    EXPECT_EQ(cpu->m_pieces[0]->m_nTrayX, 10);
    EXPECT_EQ(cpu->m_pieces[10]->m_nTrayY, 355);
    EXPECT_EQ(cpu->m_pieces[11]->m_nTrayX, 10);
    EXPECT_EQ(cpu->m_pieces[11]->m_nTrayY, 445 - 30);
    // The single square lies 23 pixels higher than the rest of its row.
    EXPECT_EQ(cpu->m_pieces[19]->m_nTrayX, 271);
    EXPECT_EQ(cpu->m_pieces[19]->m_nTrayY, 445 - 10 - 23);
}

TEST_F(MatchRules, PauseOpensTheRightMenuOnce)
{
    // One row per pause situation. Several are checked in a single test, so the shared host is
    // reset before each one.
    struct Case
    {
        bool tutorial, musicBox, cheat;
        int menu; // the menu open afterwards, MenuNone for none
    };
    const Case cases[] = {
        {false, false, false, MenuInGameMenu},
        {false, false, true, MenuCheat},
        {true, false, false, MenuConfirm},
        {false, true, false, MenuNone},
    };
    for (const Case& c : cases)
    {
        // host.menus outlives each match in the loop. Clearing the current menu, previous menu and
        // confirm type keeps one case's menu from showing up in the next.
        host.menus.m_eCurMenu = MenuNone;
        host.menus.m_ePrevMenu = MenuNone;
        host.menus.m_nConfirmType = 0;
        host.musicBoxOpen = c.musicBox;
        TestMatch m(GAMEMODE_FOUR_COLORS, {3});
        m.m_bTutorial = c.tutorial;
        host.now = 5000;
        m.Pause(c.cheat);
        m.Pause(c.cheat); // a second pause changes nothing
        EXPECT_TRUE(m.m_bPaused);
        EXPECT_EQ(host.menus.GetMenuType(), c.menu);
        EXPECT_EQ(host.menus.m_ePrevMenu, MenuNone); // switched once at most
        EXPECT_EQ(host.menus.m_nConfirmType, c.tutorial ? 1 : 0);
        // Pause stamps the current player with the host time at the moment of pausing.
        EXPECT_EQ(m.GetCurPlayer()->m_nPauseTime, 5000);
    }
}

// Outside multiplayer, Resume pushes the state start forward by the paused span. The state is
// entered at 10000 and paused from 10000 to 15000, so 10000 plus 5000 gives the expected 15000.
TEST_F(MatchRules, ResumeCountsPausedTimeOutsideMultiplayer)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    CTessimPlayerBase* cur = m.GetCurPlayer();
    host.now = 10000;
    cur->SetPlayerState(PLAYER_CHOOSE);
    m.Pause(false);
    host.now = 15000;
    m.Resume();
    EXPECT_FALSE(m.m_bPaused);
    EXPECT_EQ(cur->m_nStateTime, 15000);

    // Play type 2 is multiplayer: the paused span is not added, so the state time stays at 15000.
    host.playType = 2;
    host.now = 20000;
    m.Pause(false);
    host.now = 25000;
    m.Resume();
    EXPECT_EQ(cur->m_nStateTime, 15000);

    // The clock wraps: the paused time still counts as an unsigned difference.
    host.playType = 0;
    // The paused span is 0x00000F00 - 0xFFFFF000 = 0x1F00, taken unsigned. Adding it to 0xFFFFF000
    // wraps to 0x00000F00, which is compared as unsigned.
    host.now = 0xFFFFF000u;
    cur->SetPlayerState(PLAYER_CHOOSE);
    m.Pause(false);
    host.now = 0x00000F00u;
    m.Resume();
    EXPECT_EQ(static_cast<unsigned>(cur->m_nStateTime), 0x00000F00u);
}

TEST_F(MatchRules, ResumeWithoutCurrentPlayer)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    // With -1, GetCurPlayer returns null. Pause, Resume and LockTutorialPiece must then pass
    // without a current player, and only the pause flag is checked.
    m.m_nCurPlayer = -1;
    m.Pause(false);
    m.Resume();
    EXPECT_FALSE(m.m_bPaused);
    m.LockTutorialPiece(0);
}

TEST_F(MatchRules, PauseButton)
{
    struct Case
    {
        int slot;
        SquerePos pos;
        bool tap, hit;
    };
    // The cases bracket the button's edges. x 32 hits and x 33 misses; y 451 hits and y 450
    // misses. A release with no tap never pauses.
    const Case cases[] = {
        {0, {4, 451}, true, true},   {1, {32, 479}, true, true},   {0, {33, 460}, true, false},
        {0, {20, 450}, true, false}, {0, {20, 460}, false, false},
    };
    for (const Case& c : cases)
    {
        TestMatch m(GAMEMODE_FOUR_COLORS, {3});
        host.calls.clear();
        host.sound.effects.clear();
        // Both slots are cleared, and then only the case's slot holds a release, so each case sees
        // a single touch.
        host.touches[0] = host.touches[1] = FakeTouch();
        host.touches[c.slot] = FakeTouch{true, c.pos};
        host.tap = c.tap;
        EXPECT_EQ(m.CheckPauseButton(), c.hit);
        if (c.hit)
        {
            // A hit plays sound effect 13 and makes these three host calls in this order. A miss
            // makes no host call at all.
            EXPECT_EQ(host.calls, (std::vector<std::string>{"HideMiniLabel", "PauseGame", "IndicatorHide"}));
            ASSERT_EQ(host.sound.effects.size(), 1u);
            EXPECT_EQ(host.sound.effects[0].first, 13);
        }
        else
            EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(MatchRules, PauseButtonKeepsTheTouchesThatBeginOnIt)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    host.tap = true;
    // Each call is one frame: it sets both slots and asks the match once. The calls are cleared
    // first, so each check sees only that frame's TakeTouch or pause calls.
    auto frame = [&](FakeTouch t0, FakeTouch t1 = FakeTouch())
    {
        host.calls.clear();
        host.touches[0] = t0;
        host.touches[1] = t1;
        return m.CheckPauseButton();
    };
    const std::vector<std::string> none, take0{"TakeTouch 0"}, take1{"TakeTouch 1"};
    // Pressed on the button, held and slid off: every frame is the button's; the release off it pauses
    // nothing.
    EXPECT_FALSE(frame({false, {20, 460}, true, true}));
    EXPECT_EQ(host.calls, take0);
    EXPECT_FALSE(frame({false, {60, 400}, false, true}));
    EXPECT_EQ(host.calls, take0);
    EXPECT_FALSE(frame({true, {60, 400}}));
    EXPECT_EQ(host.calls, take0);
    // The release ended the claim, so an empty frame takes nothing.
    EXPECT_FALSE(frame({}));
    EXPECT_TRUE(host.calls.empty());

    // Begun on the tray and slid onto the button: not the button's, but its release there still pauses.
    EXPECT_FALSE(frame({}, {false, {60, 400}, true, true}));
    EXPECT_FALSE(frame({}, {false, {20, 460}, false, true}));
    EXPECT_EQ(host.calls, none);
    EXPECT_TRUE(frame({}, {true, {20, 460}}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"HideMiniLabel", "PauseGame", "IndicatorHide"}));

    // A touch the pad forgot under the finger (no release) leaves the next touch in that slot free.
    EXPECT_FALSE(frame({}, {false, {20, 460}, true, true}));
    EXPECT_EQ(host.calls, take1);
    // A frame with nothing down in slot 1 ends the claim there, so the touch that follows is
    // neither taken nor a pause.
    EXPECT_FALSE(frame({}));
    EXPECT_FALSE(frame({}, {false, {60, 400}, false, true}));
    EXPECT_EQ(host.calls, none);
}

TEST_F(MatchRules, ChoosePanel)
{
    struct Case
    {
        int players;
        SquerePos pos;
        bool chosen;
        int view;
    };
    // Four players: boxes of 53 pixels from x 163, both ends excluded.
    const Case cases[] = {
        {4, {6, 306}, true, 0},     {4, {162, 354}, true, 0},   {4, {163, 330}, false, -1},
        {4, {164, 330}, true, 1},   {4, {216, 330}, false, -1}, {4, {217, 330}, true, 2},
        {4, {270, 330}, true, 3},   {4, {100, 355}, false, -1}, {2, {200, 330}, true, 1},
        {2, {323, 330}, false, -1},
    };
    for (const Case& c : cases)
    {
        TestMatch m(c.players == 2 ? GAMEMODE_SMALL_BOARD : GAMEMODE_FOUR_COLORS, {0});
        // The view is set to -1 first, so a miss shows as the view left unchanged.
        m.m_nViewPanel = -1;
        host.touches[0] = FakeTouch{true, c.pos};
        EXPECT_EQ(m.CheckChoosePanel(), c.chosen) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(m.m_nViewPanel, c.view);
    }
    // While a piece is chosen every tap is ignored.
    TestMatch m(GAMEMODE_FOUR_COLORS, {0});
    // Setting the current player's piece directly marks a piece as chosen.
    m.GetCurPlayer()->m_pCurPiece = m.m_pieces[0][0];
    host.touches[0] = FakeTouch{true, {50, 330}};
    m.m_nViewPanel = 2;
    EXPECT_FALSE(m.CheckChoosePanel());
    EXPECT_EQ(m.m_nViewPanel, 2);
    host.touches[0] = FakeTouch();
}

TEST_F(MatchRules, Fireworks)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    // The flash "2.beff" loads before the fire "1.beff", so in an empty pool they take slots 0 and
    // 1. Their handles are static members, shared by every match in the process.
    m.InitFireWork();
    EXPECT_EQ(host.effects.created, (std::vector<std::string>{"2.beff", "1.beff"}));
    ASSERT_EQ(CGamePlayDataBase::m_nEffectFlash, 0);
    ASSERT_EQ(CGamePlayDataBase::m_nEffectFire, 1);
    RecordingEffect* fire = host.effects.slots[1];
    EXPECT_TRUE(fire->m_releaseWhenFinished);
    EXPECT_EQ(fire->scale, (std::vector<float>{10, 10, 1}));
    EXPECT_EQ(fire->pos, (std::vector<float>{-20, -15, 0}));
    EXPECT_EQ(host.effects.slots[0]->pos, (std::vector<float>{0, 5, 0}));

    // The pool frees the finished fireworks; a new effect may take the slot, and ending must not free it.
    fire->finished = true;
    // With the fire finished, one DrawFireWork is expected to add the host's timeDiff of 33 to the
    // firework time and drop the fire handle to -1.
    m.DrawFireWork();
    EXPECT_EQ(m.m_nFireworkTime, 33);
    EXPECT_EQ(CGamePlayDataBase::m_nEffectFire, -1);
    // The new effect takes the freed slot 1. The pool keeps retired effects alive, so slot 1 now
    // holds a different object from the old fire.
    const int other = host.effects.CreateEffectInstance("other.beff");
    EXPECT_EQ(other, 1);
    // Ending destroys only the flash in slot 0, because the fire handle is already -1. The
    // unrelated effect in slot 1 survives.
    m.EndFireWork();
    EXPECT_EQ(host.effects.destroyed, (std::vector<int>{0}));
    EXPECT_NE(host.effects.slots[1], nullptr);
    EXPECT_EQ(CGamePlayDataBase::m_nEffectFlash, -1);

    // A failed load leaves the handle at -1 and nothing to end.
    host.effects.missing = {"1.beff"};
    host.effects.destroyed.clear();
    m.InitFireWork();
    EXPECT_EQ(CGamePlayDataBase::m_nEffectFire, -1);
    EXPECT_GE(CGamePlayDataBase::m_nEffectFlash, 0);
    m.EndFireWork();
    EXPECT_EQ(host.effects.destroyed.size(), 1u);
}

TEST_F(MatchRules, StartGameAndMessagesGoThroughTheHost)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {3});
    m.StartGame();
    m.AddMessage(4, 17, 0, 3500, 0, 0, nullptr);
    // The host records calls in order. StartGame asks for an animation restart, and AddMessage
    // forwards only its type and value to the record.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"RestartAnimations", "AddMessage 4 17"}));
}

TEST_F(MatchRules, ActionRestrictedOnlyForTheTutorialLearner)
{
    // Player 0 is the only human and the tutorial learner. Restriction needs both the tutorial
    // flag and player 0 being current, as the three checks below show.
    TestMatch m(GAMEMODE_FOUR_COLORS, {0});
    m.m_bTutorial = true;
    m.m_nCurPlayer = 0; // seat 3
    EXPECT_TRUE(m.IsActionRestrict());
    m.m_nCurPlayer = 1;
    EXPECT_FALSE(m.IsActionRestrict());
    m.m_bTutorial = false;
    m.m_nCurPlayer = 0;
    EXPECT_FALSE(m.IsActionRestrict());
}
