// The cheat menu over a real single-player match, driven by the application's frame on the headless
// platform: its rows end the match as stated, resume it, grant achievements and unlock the career.
#include "../GLAppFixture.h"
#include "AppState/AppStateSingleGame.h"
#include "CareerMode.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GameState/SingleGameStates.h"
#include "menus/CheatMenu.h"
#include <gtest/gtest.h>

namespace
{
// Fixture over the started application. Each test must begin a match with StartMatch before
// ChooseRow, since the cheat menu is reached only by pausing that match.
class GLCheatMenu : public tessim_test::GLAppFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(Options(false)));
        app->m_bOfferTutorial = 0;
    }
    void StartMatch(int playType)
    {
        // The play type is set before the state change so that the match started is of that type.
        // The ASSERT_NE below returns only from this helper, so callers carry on after a failure
        // here.
        app->m_nPlayType = playType;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        ASSERT_NE(Game(), nullptr);
    }
    // The cast relies on the factory's MenuCheat entry being a CCheatMenu.
    CCheatMenu* Cheat() { return static_cast<CCheatMenu*>(menus->GetMenu(MenuCheat)); }
    // Opens the cheat menu over the paused match and taps a row.
    void ChooseRow(int row)
    {
        static_cast<CGamePlayDataBase*>(Game())->Pause(true);
        Frame();
        ASSERT_EQ(MenuCheat, Menu());
        // The tap lands 20 pixels below the row's top at the screen's middle x. For row 2 that is
        // ROW_TOP + 2 * ROW_HEIGHT + 20.
        const int y = CCheatMenu::ROW_TOP + CCheatMenu::ROW_HEIGHT * row + 20;
        TapAt(160, y);
        // Two frames run after the tap, so the chosen row has an update in which to act before the
        // checks run.
        Frame();
        Frame();
    }
};
} // namespace

TEST_F(GLCheatMenu, WinAndLoseEndTheMatchWithTheirSideAhead)
{
    // Row 1 wins and row 2 loses. Each pass starts its own match and returns to the menu state at
    // the end.
    for (int row : {1, 2})
    {
        StartMatch(PLAYTYPE_QUICK);
        CTessimSingleGame* game = Game();
        ChooseRow(row);
        EXPECT_FALSE(game->m_bPaused) << "the match resumes";
        // The check passes if state 3 is either requested or already current, since the end may
        // not have been entered within the frames run.
        EXPECT_EQ(3, game->GetRequestedState() == 3 ? 3 : game->GetCurStateId());
        for (int i = 0; i < game->m_nPlayerNum; ++i)
        {
            CTessimPlayerBase* p = game->m_players[i];
            // Row 1 expects 1 for each human and 0 for each CPU, and row 2 flips this. For
            // example, with row 2 and a CPU player, (false != true) is true, so 1 is expected.
            EXPECT_EQ((row == 1) != p->IsCpu() ? 1 : 0, p->m_nScore) << "row " << row << ", player " << i;
        }
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}

TEST_F(GLCheatMenu, WinningACareerRoundMarksItFinished)
{
    CCareerMode& career = *app->m_pCareer;
    career.m_nCurCup = 0;
    career.m_nCurRound = 2;
    StartMatch(PLAYTYPE_CAREER);
    ChooseRow(1);
    // Cup 0, round 2 was set before the match, so the win is booked to that round.
    EXPECT_EQ(1, career.m_cups[0].m_rounds[2].m_bFinished);
}

TEST_F(GLCheatMenu, ResumeAchievementsAndCareerRows)
{
    StartMatch(PLAYTYPE_QUICK);
    ChooseRow(0);
    EXPECT_FALSE(Game()->m_bPaused);
    EXPECT_NE(3, Game()->GetRequestedState());

    ChooseRow(3);
    AchievementSave a;
    ASSERT_TRUE(app->m_pSaveLoad->ReadAchievements(a));
    for (int i = 0; i < AchievementSave::kCount; ++i)
        EXPECT_EQ(1, a.m_bAchievement[i]) << i;

    // The test goes back to the menu state and starts a fresh quick match before row 4, the same
    // round trip the win/lose test makes between its rows.
    app->SetState(CTessimApp::APPSTATE_MENU);
    Frame();
    StartMatch(PLAYTYPE_QUICK);
    ChooseRow(4);
    EXPECT_EQ(30, app->m_pCareer->GetCompletion());
}

TEST_F(GLCheatMenu, DraggingScrollsNeverAboveTheTopAndSettlesOnAWholeRow)
{
    StartMatch(PLAYTYPE_QUICK);
    static_cast<CGamePlayDataBase*>(Game())->Pause(true);
    Frame();
    CCheatMenu* menu = Cheat();
    // Down at the top: the list stays at 0.
    Down(160, 200);
    Frame();
    Move(160, 260);
    Frame();
    Up(160, 260);
    Frame();
    EXPECT_EQ(0, menu->m_nScroll);
    EXPECT_EQ(-1, menu->m_nSelRow) << "a drag chooses nothing";
    // Up by 100 pixels: one whole row after the release.
    Down(160, 400);
    Frame();
    Move(160, 350);
    Frame();
    Move(160, 300);
    Frame();
    // While the finger is held, the list follows it exactly: moving from 400 to 300 gives -100.
    EXPECT_EQ(-100, menu->m_nScroll);
    Up(160, 300);
    Frame();
    // On release, -100 becomes -60 rather than staying put. The cheat menu stays open because the
    // gesture was a drag.
    EXPECT_EQ(-60, menu->m_nScroll);
    EXPECT_EQ(MenuCheat, Root::Get()->m_pMenuFactory->GetMenuType());
}
