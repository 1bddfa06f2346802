// The cheat menu over a real single-player match, driven by the application's frame on the headless
// platform: its rows end the match as stated, resume it, grant achievements and unlock the career.
#include "AppState/AppStateSingleGame.h"
#include "CareerMode.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/SingleGameStates.h"
#include "GameState/TessimSingleGame.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "menus/CheatMenu.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
class GLCheatMenu : public ::testing::Test
{
protected:
    GLCheatMenu() : clock(1700000000000LL, 0), scoped(clock)
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        EXPECT_TRUE(screen) << error;
        view.reset(new OstrelGLView());
        EXPECT_TRUE(view->initWithCoder(*screen));
        app.reset(new CTessimApp());
        app->SetYieldHook([this] { clock.advance(1); });
        EXPECT_EQ(app->init(320, 480), 1);
        app->m_bOfferTutorial = 0;
    }
    ~GLCheatMenu() override
    {
        app.reset();
        view.reset();
        screen.reset();
        DOCUMENT_PATH = nullptr;
    }
    void StartMatch(int playType)
    {
        app->m_nPlayType = playType;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        ASSERT_NE(Game(), nullptr);
    }
    CTessimSingleGame* Game() { return static_cast<CTessimSingleGame*>(app->GetCurGame()); }
    CCheatMenu* Menu() { return static_cast<CCheatMenu*>(Root::Get()->m_pMenuFactory->GetMenu(MenuCheat)); }
    void Frame(int ms = 40)
    {
        clock.advance(ms);
        app->draw();
    }
    void Down(int x, int y) { Root::Get()->m_pTouchpad->TouchBegin(TouchParam{&finger, true, x, y}); }
    void Move(int x, int y) { Root::Get()->m_pTouchpad->TouchUpdate(TouchParam{&finger, true, x, y}); }
    void Up(int x, int y) { Root::Get()->m_pTouchpad->TouchEnd(TouchParam{&finger, false, x, y}); }
    // Opens the cheat menu over the paused match and taps a row.
    void ChooseRow(int row)
    {
        static_cast<CGamePlayDataBase*>(Game())->Pause(true);
        Frame();
        ASSERT_EQ(MenuCheat, Root::Get()->m_pMenuFactory->GetMenuType());
        const int y = CCheatMenu::ROW_TOP + CCheatMenu::ROW_HEIGHT * row + 20;
        Down(160, y);
        Frame();
        Up(160, y);
        Frame();
        Frame();
        Frame();
    }

    tessim_test::TempDir docs;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    std::unique_ptr<CTessimApp> app;
    int finger = 0;
};
} // namespace

TEST_F(GLCheatMenu, WinAndLoseEndTheMatchWithTheirSideAhead)
{
    for (int row : {1, 2})
    {
        StartMatch(PLAYTYPE_QUICK);
        CTessimSingleGame* game = Game();
        ChooseRow(row);
        EXPECT_FALSE(game->m_bPaused) << "the match resumes";
        EXPECT_EQ(3, game->GetRequestedState() == 3 ? 3 : game->GetCurStateId());
        for (int i = 0; i < game->m_nPlayerNum; ++i)
        {
            CTessimPlayerBase* p = game->m_players[i];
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
    CCheatMenu* menu = Menu();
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
    EXPECT_EQ(-100, menu->m_nScroll);
    Up(160, 300);
    Frame();
    EXPECT_EQ(-60, menu->m_nScroll);
    EXPECT_EQ(MenuCheat, Root::Get()->m_pMenuFactory->GetMenuType());
}
