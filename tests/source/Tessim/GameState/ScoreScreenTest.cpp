// The score screen driven by the real application frame on the headless platform with a fake clock:
// the fade-in, rows every 200 ms and their counting, the touch that shows everything at once, the swipe
// from player to player, the ranking (team ties, stable order) and what the next step and the buttons do
// in a quick game and in a career round.
#include "../GLAppFixture.h"
#include "../Network/NetTransportTestSupport.h"
#include "GameState/SingleGSScore.h"
#include "Network/NetworkEngine.h"
#include "Pyrell/PyrellManager.h"
#include "menus/RoomSeats.h"
#include <gtest/gtest.h>

namespace
{
class GLScoreScreen : public tessim_test::GLAppFixture
{
protected:
    void SetUp() override
    {
        frameMs = 33;
        // The generated bundle: sheets, fonts, texts and touch layouts as the game has them.
        ASSERT_NO_FATAL_FAILURE(Start(Options(true)));
        app->m_bOfferTutorial = 0;
        // Menu 37's entries come from the bundle's touch layout: next at the bottom right, back at the left.
        EXPECT_EQ(menus->GetTouchList(MenuScore, 0).m_nCount, 2);
    }

    // A finished match of the mode with these scores, entering the score screen.
    void EnterScores(int mode, int playType, std::vector<int> scores)
    {
        app->m_nPlayType = playType;
        ModeSetting& s = app->m_ModeSetting[playType];
        s.m_eGameMode = mode;
        s.m_eColor = mode == 2 ? 4 : 3;
        s.m_eGameLevel = 0;
        s.m_ePieceTimer = 0;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        game = static_cast<CTessimSingleGame*>(app->GetCurGame());
        ASSERT_NE(game, nullptr);
        for (int i = 0; i < game->m_nPlayerNum; ++i)
        {
            CTessimPlayerBase* p = game->m_players[i];
            p->m_nScore = scores[i];
            p->m_bOver = true;
            // The best player placed everything.
            for (int k = 0; k < 5; ++k)
                p->m_nSizeRemain[k] = scores[i] == 109 ? 0 : 1;
        }
        game->m_nOverNum = game->m_nPlayerNum;
        game->SetState(4);
        Frame();
        score = static_cast<CSingleGSScore*>(game->m_pStateScore);
        ASSERT_EQ(game->GetCurState(), score);
    }
    // Past the fade-in, with every row of the page shown.
    void ShowAllRows()
    {
        for (int i = 0; i < 30; ++i)
            Frame();
        TapAt(160, 300);
        Frame();
    }

    CTessimSingleGame* game = nullptr;
    CSingleGSScore* score = nullptr;
};
} // namespace

TEST(ScoreCounting, NumbersCountUpAfterAQuarterSecond)
{
    const struct
    {
        unsigned int ms;
        int shown;
    } cases[] = {{0, 0}, {249, 0}, {250, 15}, {330, 20}, {1000, 60}, {2200, 89}, {100000, 89}};
    for (const auto& c : cases)
        EXPECT_EQ(CSingleGSScore::CountedValue(89, c.ms), c.shown) << c.ms;
    EXPECT_EQ(CSingleGSScore::CountedValue(5, 500), 5);
    EXPECT_EQ(CSingleGSScore::CountedValue(200, 2200), 133);
    EXPECT_EQ(CSingleGSScore::CountedValue(200, 2201), 200);
}

TEST_F(GLScoreScreen, RowsOpenEveryTwoHundredMillisecondsAndATouchShowsThemAll)
{
    EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_QUICK, {40, 109, 70, 55});
    // The first human: the quick game's colour 3 is the player at index 3 (seat order).
    EXPECT_EQ(game->m_players[score->m_nShownPlayer]->m_bCpu, 0);
    EXPECT_TRUE(score->m_bWaiting);
    for (int i = 0; i < 25; ++i)
        Frame(); // 825 ms: the fade-in is over
    EXPECT_FALSE(score->m_bWaiting);
    EXPECT_EQ(score->m_nRows, 0);
    for (int i = 0; i < 7; ++i)
        Frame(); // 231 ms later
    EXPECT_EQ(score->m_nRows, 1);
    EXPECT_FALSE(score->m_bRowsDone);
    // A touch shows every row with its final number; the rows count as done at once.
    Down(160, 300);
    Frame();
    EXPECT_EQ(score->m_nRows, 9);
    EXPECT_TRUE(score->m_bRowsDone);
    Up(160, 300);
    Frame();
    EXPECT_EQ(score->m_bRanking, 0);
    EXPECT_TRUE(score->m_bCountDone);
}

TEST_F(GLScoreScreen, SwipesCycleThroughThePlayersAndSlowShortDragsSpringBack)
{
    EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_QUICK, {40, 109, 70, 55});
    ShowAllRows();
    const int first = score->m_nShownPlayer;
    // A quick drag to the left: the next player, wrapping around.
    Down(250, 300);
    Frame();
    for (int x = 230; x >= 90; x -= 20)
    {
        Move(x, 300);
        Frame();
    }
    EXPECT_EQ(score->m_nSlideState, CSingleGSScore::SLIDE_DRAG);
    Up(90, 300);
    for (int i = 0; i < 60 && score->m_nSlideState != CSingleGSScore::SLIDE_IDLE; ++i)
        Frame();
    EXPECT_EQ(score->m_nSlideState, CSingleGSScore::SLIDE_IDLE);
    EXPECT_EQ(score->m_nShownPlayer, (first + 1) % 4);
    EXPECT_EQ(score->m_nOffset, 0);
    // A slow drag of 60 pixels to the right springs back.
    Down(100, 300);
    Frame();
    for (int x = 102; x <= 160; x += 2)
    {
        Move(x, 300);
        Frame();
    }
    Frame();
    Up(160, 300);
    for (int i = 0; i < 60 && score->m_nSlideState != CSingleGSScore::SLIDE_IDLE; ++i)
        Frame();
    EXPECT_EQ(score->m_nShownPlayer, (first + 1) % 4);
    // And a quick one to the right goes back to the first.
    Down(60, 300);
    Frame();
    for (int x = 80; x <= 240; x += 20)
    {
        Move(x, 300);
        Frame();
    }
    Up(240, 300);
    for (int i = 0; i < 60 && score->m_nSlideState != CSingleGSScore::SLIDE_IDLE; ++i)
        Frame();
    EXPECT_EQ(score->m_nShownPlayer, first);
}

// The side arrows of the detail page turn it as a swipe that way does: the left one to the player before,
// the right one to the next, after a quick game and after an online match alike. A tap between them turns
// nothing.
TEST_F(GLScoreScreen, TheSideArrowsTurnThePageAsASwipeThatWayDoes)
{
    const struct
    {
        bool online;
        int x; // the tap, beside an arrow at y 235
        int step;
    } cases[] = {{false, 12, 3}, {false, 310, 1}, {true, 310, 1}, {true, 12, 3}};
    net_test::FakeHub hub;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.online) + " " + std::to_string(c.x));
        if (c.online)
            app->m_pNetworkEngine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE,
                                               new net_test::FakeTransport(&hub, "127.0.0.1", 0));
        EnterScores(GAMEMODE_FOUR_COLORS, c.online ? PLAYTYPE_MULTI : PLAYTYPE_QUICK, {40, 109, 70, 55});
        ShowAllRows();
        const int first = score->m_nShownPlayer;
        TapAt(160, 235);
        Frames(5);
        EXPECT_EQ(score->m_nShownPlayer, first);
        EXPECT_EQ(score->m_nSlideState, CSingleGSScore::SLIDE_IDLE);
        TapAt(c.x, 235);
        for (int i = 0; i < 60 && score->m_nSlideState != CSingleGSScore::SLIDE_IDLE; ++i)
            Frame();
        EXPECT_EQ(score->m_nSlideState, CSingleGSScore::SLIDE_IDLE);
        EXPECT_EQ(score->m_nShownPlayer, (first + c.step) % 4);
        EXPECT_EQ(score->m_nOffset, 0);
        EXPECT_EQ(score->m_bRanking, 0);
        if (c.online) app->m_pNetworkEngine->ReleaseNetwork();
    }
}

TEST_F(GLScoreScreen, RankingKeepsPlayerOrderOnEqualScoresAndListsTiedTeamsOddFirst)
{
    EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_QUICK, {50, 80, 50, 80});
    score->BuildRanking();
    EXPECT_EQ(score->m_pRank[0], game->m_players[1]);
    EXPECT_EQ(score->m_pRank[1], game->m_players[3]);
    EXPECT_EQ(score->m_pRank[2], game->m_players[0]);
    EXPECT_EQ(score->m_pRank[3], game->m_players[2]);
    // Ties whose order a swap would change: 70, 70 and then 50, 50 stay in player order.
    const int tie[4] = {50, 70, 70, 50};
    for (int i = 0; i < 4; ++i)
        game->m_players[i]->m_nScore = tie[i];
    score->BuildRanking();
    EXPECT_EQ(score->m_pRank[0], game->m_players[1]);
    EXPECT_EQ(score->m_pRank[1], game->m_players[2]);
    EXPECT_EQ(score->m_pRank[2], game->m_players[0]);
    EXPECT_EQ(score->m_pRank[3], game->m_players[3]);
    const int back[4] = {50, 80, 50, 80};
    for (int i = 0; i < 4; ++i)
        game->m_players[i]->m_nScore = back[i];
    game->m_eGameMode = GAMEMODE_TEAMS;
    score->BuildRanking(); // 100 against 160
    EXPECT_EQ(score->m_pRank[0], game->m_players[3]);
    EXPECT_EQ(score->m_pRank[3], game->m_players[0]);
    game->m_players[0]->m_nScore = 80; // 130 against 160
    game->m_players[2]->m_nScore = 80;
    game->m_players[1]->m_nScore = 80;
    game->m_players[3]->m_nScore = 80; // 160 each: players 1 and 3 first
    score->BuildRanking();
    EXPECT_EQ(score->m_pRank[0], game->m_players[3]);
    EXPECT_EQ(score->m_pRank[1], game->m_players[1]);
    game->m_players[0]->m_nScore = 81;
    score->BuildRanking();
    EXPECT_EQ(score->m_pRank[0], game->m_players[0]);
    EXPECT_EQ(score->m_pRank[1], game->m_players[2]);
}

TEST_F(GLScoreScreen, QuickGameGoesOnToTheButtonsAndToTheMainMenu)
{
    EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_QUICK, {40, 109, 70, 55});
    ShowAllRows();
    TapAt(290, 450); // next
    ASSERT_EQ(score->m_bRanking, 1);
    EXPECT_EQ(score->m_pRank[0], game->m_players[1]);
    TapAt(20, 450); // back
    EXPECT_EQ(score->m_bRanking, 0);
    ShowAllRows();
    TapAt(290, 450);
    ASSERT_EQ(score->m_bRanking, 1);
    TapAt(290, 450); // next on the ranking: the buttons
    ASSERT_TRUE(score->m_bButtons);
    TapAt(160, 270); // main menu
    EXPECT_EQ(score->m_nChosen, 1);
    for (int i = 0; i < 20 && app->m_nAppState != CTessimApp::APPSTATE_MENU; ++i)
        Frame();
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), MenuMain);
}

// After an online match the next step from the ranking hands the human's score to the upload menu, which
// leads on to the game-end menu and its Main Menu button.
TEST_F(GLScoreScreen, AnOnlineMatchHandsTheScoreToTheUploadMenu)
{
    net_test::FakeHub hub;
    app->m_pNetworkEngine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE,
                                       new net_test::FakeTransport(&hub, "127.0.0.1", 0));
    ASSERT_NE(app->m_pOnlineManager, nullptr);
    app->m_pOnlineManager->m_nScoreToUpload = 0;
    EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_MULTI, {40, 109, 70, 55});
    ShowAllRows();
    TapAt(290, 450);
    ASSERT_EQ(score->m_bRanking, 1);
    TapAt(290, 450);
    EXPECT_TRUE(score->m_bButtons);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), MenuOnlineUploadScore);
    EXPECT_EQ(app->m_pOnlineManager->m_nScoreToUpload, game->GetHumanScore());
    EXPECT_GT(app->m_pOnlineManager->m_nScoreToUpload, 0);
    app->m_pNetworkEngine->ReleaseNetwork();
}

TEST_F(GLScoreScreen, TheTwoPlayerRankingShowsEachPlayersIcon)
{
    // The same rows of two players and of two teams: the person's row first, on the same plate; only the
    // two-player row is one player's and has an icon left of the name.
    std::vector<ostrel::video::SColor> seen[2];
    const int modes[2] = {GAMEMODE_TWO_PLAYERS, GAMEMODE_TEAMS};
    // The icons, as the menus before any match have loaded them; the profile has one.
    for (int step = 0; step < 10 && !app->LoadGameResAndMenuRes(); ++step)
    {
    }
    app->m_nIcon = 4;
    for (int m = 0; m < 2; ++m)
    {
        EnterScores(modes[m], PLAYTYPE_QUICK, {10, 50, 10, 50});
        ShowAllRows();
        TapAt(290, 450);
        ASSERT_EQ(score->m_bRanking, 1);
        ShowAllRows();
        const std::string shot = docs.file("ranking.png");
        std::string error;
        ASSERT_TRUE(screen->captureFrame(shot, &error)) << error;
        ostrel::video::IImage* image =
            Root::Get()->m_pVideoDriver->getTextureManager().createImageFromFile(shot.c_str());
        ASSERT_NE(image, nullptr);
        for (int y = 195; y < 235; ++y)
            for (int x = 27; x < 67; ++x)
                seen[m].push_back(image->getPixel(x, y));
        image->drop();
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
    int differ = 0;
    for (size_t i = 0; i < seen[0].size(); ++i)
        differ += seen[0][i].r != seen[1][i].r || seen[0][i].g != seen[1][i].g || seen[0][i].b != seen[1][i].b;
    EXPECT_GT(differ, 400) << "no icon on the two-player row";
}

TEST_F(GLScoreScreen, PlayAgainRestartsTheMatch)
{
    EnterScores(GAMEMODE_TWO_PLAYERS, PLAYTYPE_QUICK, {40, 60, 70, 55});
    ShowAllRows();
    TapAt(290, 450);
    TapAt(290, 450);
    ASSERT_TRUE(score->m_bButtons);
    TapAt(160, 190); // play again
    for (int i = 0; i < 20 && game->GetCurState() == score; ++i)
        Frame();
    EXPECT_NE(game->GetCurState(), score);
    EXPECT_EQ(score->m_pRank[0], nullptr);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        EXPECT_EQ(game->m_players[i]->m_nScore, 0);
}

TEST_F(GLScoreScreen, CareerRoundsGoToTheAchievementsOnlyWhenOneWasEarned)
{
    for (int earned = 0; earned < 2; ++earned)
    {
        EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_CAREER, {40, 109, 70, 55});
        for (int i = 0; i < CTessimApp::ACHIEVEMENT_NUM; ++i)
            app->m_bNewAchievement[i] = 0;
        app->m_bNewAchievement[30] = static_cast<unsigned char>(earned);
        ShowAllRows();
        TapAt(290, 450);
        ASSERT_EQ(score->m_bRanking, 1);
        TapAt(290, 450);
        Frame();
        EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
        EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), earned ? MenuResultAchievement : MenuCareerOK);
    }
}

namespace
{
struct NamedHostSeats : IRoomSeats
{
    NamedHostSeats() { SetRoomSeats(this); }
    ~NamedHostSeats() override { SetRoomSeats(nullptr); }
    void ClientStart() override {}
    void ClientStartCpu() override {}
    void ClientUpdate() override {}
    void ClientShutdown() override {}
    bool HasHuman(int) override { return false; }
    bool IsHumanLinked(int) override { return false; }
    void SetHostAddress(int, const MyIPAddress&) override {}
    bool IsHumanInRoom() override { return false; }
    bool HasHostLeft() override { return false; }
    void SendClientLeave() override {}
    bool GetRoomSeat(int seat, CRoomPlayerInfo& out) override
    {
        if (seat != 0) return false;
        const char16_t name[] = u"Bj\u00f6rn";
        for (int i = 0; i < 6; ++i)
            out.m_szName[i] = static_cast<unsigned short>(name[i]);
        return true;
    }
};
} // namespace

TEST_F(GLScoreScreen, PlayingALocalMatchAgainOpensTheRoomAgainOrJoinsTheOldHost)
{
    NamedHostSeats seats;
    for (int host = 1; host >= 0; --host)
    {
        EnterScores(GAMEMODE_FOUR_COLORS, PLAYTYPE_QUICK, {40, 60, 70, 55});
        app->m_bSingleGame = 0; // the match was a local multiplayer one
        app->m_bHost = static_cast<unsigned char>(host);
        ShowAllRows();
        TapAt(290, 450);
        TapAt(290, 450);
        ASSERT_TRUE(score->m_bButtons);
        TapAt(160, 190); // play again
        for (int i = 0; i < 20 && app->m_nAppState != CTessimApp::APPSTATE_MENU; ++i)
            Frame();
        Frames(3);
        CMenuFactory* f = Root::Get()->m_pMenuFactory;
        if (host)
        {
            // The room settings go on to the room by themselves.
            EXPECT_EQ(f->GetMenuType(), MenuRoom);
            EXPECT_EQ(f->m_bAutoCreateRoom, 0);
            EXPECT_NE(app->m_pServer, nullptr);
            app->ServerShutdown();
        }
        else
        {
            EXPECT_EQ(f->GetMenuType(), MenuMultiPlayerRoomList);
            EXPECT_EQ(f->m_bAutoJoinRoom, 1);
            EXPECT_STREQ(f->m_strAutoJoinName, "Bj\xc3\xb6rn");
        }
        f->m_bAutoJoinRoom = 0;
        f->DoChangeMenu(MenuMain, 0);
        app->m_bSingleGame = 1;
    }
}

TEST_F(GLScoreScreen, TheButtonsHideTheRankingRowsBehindThem)
{
    // The band of the two buttons, across the ranking's panel: with the buttons up, nothing of the rows (plates,
    // icons, names, scores) shows there; the same screen drawn without the rows is the reference.
    const int left = 17, right = 303, top = 170, bottom = 249 + 47;
    const auto band = [&](const char* name) {
        Frame();
        const std::string shot = docs.file(name);
        std::string error;
        EXPECT_TRUE(screen->captureFrame(shot, &error)) << error;
        std::vector<ostrel::video::SColor> pixels;
        ostrel::video::IImage* image =
            Root::Get()->m_pVideoDriver->getTextureManager().createImageFromFile(shot.c_str());
        if (!image) return pixels;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                pixels.push_back(image->getPixel(x, y));
        image->drop();
        return pixels;
    };
    for (int mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS})
    {
        SCOPED_TRACE(mode == GAMEMODE_FOUR_COLORS ? "four players" : "two players");
        EnterScores(mode, PLAYTYPE_QUICK, {60, 109, 70, 55});
        ShowAllRows();
        TapAt(290, 450);
        ASSERT_EQ(score->m_bRanking, 1);
        ShowAllRows();
        TapAt(290, 450);
        ASSERT_TRUE(score->m_bButtons);
        const std::vector<ostrel::video::SColor> withRows = band("with_rows.png");
        CTessimPlayerBase* first = score->m_pRank[0];
        score->m_pRank[0] = nullptr; // the ranking is drawn only while it holds its players
        const std::vector<ostrel::video::SColor> withoutRows = band("without_rows.png");
        score->m_pRank[0] = first;
        ASSERT_EQ(withRows.size(), withoutRows.size());
        ASSERT_FALSE(withRows.empty());
        int shown = 0, firstX = -1, firstY = -1;
        for (size_t i = 0; i < withRows.size(); ++i)
        {
            const ostrel::video::SColor a = withRows[i], b = withoutRows[i];
            if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
            if (!shown++)
            {
                firstX = left + static_cast<int>(i) % (right - left);
                firstY = top + static_cast<int>(i) / (right - left);
            }
        }
        EXPECT_EQ(shown, 0) << "pixels of the rows show around the buttons, first at " << firstX << ", " << firstY;
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}
