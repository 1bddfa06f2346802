// The online menus walked headless on Mesa with the generated bundle, by touches on the areas of the
// bundle's "touch.txt", against the loopback web service and lobby server: the multiplayer menu's online
// choice, the login form, the password request, the login itself, the hub with its ranking and the
// create-or-join choice. Each menu's settled frame is compared with tests/golden/menus/<name>.png (every
// channel within 3; TESSIM_UPDATE_GOLDEN=1 writes new references, which are checked by eye).
#include "../GLAppFixture.h"
#include "../ShotProbe.h"
#include "Common/GameMath.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Menu.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Pyrell/PyrellManager.h"
#include "Pyrell/PyrellRank.h"
#include "../Pyrell/AwaitingReply.h"
#include "../Pyrell/SecondDevice.h"
#include "TolvexLobbyServer.h"
#include "TolvexWebService.h"
#include "../Network/NetTransportTestSupport.h"
#include "HeldFrames.h"
#include "MenuPaint.h"
#include "menus/OnlineConnectMenu.h"
#include "menus/OnlineHubMenus.h"
#include "menus/OnlineLoginMenus.h"
#include "menus/OnlineRoomMenus.h"
#include "menus/ProfileMenu.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace
{
// A loopback TCP port on which nothing listens.
int ClosedTcpPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

class GLOnlineMenus : public tessim_test::GLAppFixture
{
protected:
    GLOnlineMenus()
    {
        Math::Seed(1);
        saved = tolvex::settings();
        tolvex::settings().configHost = "127.0.0.1";
        tolvex::settings().configPort = web.port();
        tolvex::settings().configDir = bundle.path();
        const char local[] = "QVD: 1234\r\n";
        tessim_test::writeAll(bundle.file("oconf.bar"), local, sizeof local - 1);
        TolvexSereverConfig::Reset();
        web.command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobby.port()) + "|");
    }
    ~GLOnlineMenus() override
    {
        app.reset();
        COrvane::SetSaveFolder(std::string());
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/menu_multiplayer.bsprite").good();
    }
    void Back() { Tap(CMenu::AREA_BACK, 0); }
    void Item(int v) { Tap(CMenu::AREA_ITEM, v); }
    void Golden(const std::string& name)
    {
        if (CMenu* m = menus->GetCurMenu())
        {
            CMenu::m_nPosX1 = CMenu::m_nPosX2 = CMenu::m_nPosX3 = CMenu::m_nPosX4 = CMenu::m_nPosX5 = 0;
            CMenu::m_sMosaicElapse = 0;
            m->m_nMosaic1 = 11;
            m->m_nMosaic2 = 22;
            m->m_nFadeInTime = -1;
            m->m_nPaintCount = 0;
        }
        Frames(1);
        tessim_test::GoldenDiff diff;
        ASSERT_NO_FATAL_FAILURE(DiffWithGolden(
            name, std::string(TESSIM_SOURCE_DIR) + "/tests/golden/menus/" + name + ".png", 3, &diff));
        EXPECT_LE(diff.worst, 3) << name;
    }
    // The hub's two ranking rows, in the frame captured by Golden(name), stand in their bands: white text in
    // each band, and none on the two pixel rows above and below the band's rule.
    void ExpectRowsClearOfTheirRules(const std::string& name)
    {
        ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
        ostrel::video::IImage* shot = tm.createImageFromFile(docs.file(name + ".png").c_str());
        ASSERT_NE(shot, nullptr);
        auto white = [&](int y)
        {
            int n = 0;
            for (int x = 20; x < 300; ++x)
            {
                const ostrel::video::SColor p = shot->getPixel(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
            return n;
        };
        for (int rule : {127, 153})
        {
            SCOPED_TRACE(rule);
            int text = 0;
            for (int y = rule - 20; y <= rule - 4; ++y)
                text += white(y);
            EXPECT_GT(text, 20);
            for (int y : {rule - 2, rule - 1, rule + 2, rule + 3})
                EXPECT_EQ(white(y), 0) << "y " << y;
        }
        shot->drop();
    }
    // Captures the last frame as <name>.png and counts its near-white pixels in the rectangle (x0, y0) to
    // (x1, y1), ends excluded.
    int WhiteIn(const std::string& name, int x0, int y0, int x1, int y1)
    {
        std::string error;
        EXPECT_TRUE(screen->captureFrame(docs.file(name + ".png"), &error)) << error;
        ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
        ostrel::video::IImage* shot = tm.createImageFromFile(docs.file(name + ".png").c_str());
        if (!shot) return -1;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const ostrel::video::SColor p = shot->getPixel(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        shot->drop();
        return n;
    }
    // Frames until the predicate holds, within `seconds` of real time. While the game (or the other device
    // given) waits on a reply of the services, which it times out on its own clock, the clock keeps to the
    // real one: a service that the machine starves answers late, but not too late.
    bool FramesUntil(const std::function<bool()>& done, int seconds = 60,
                     const PyrellManager* other = nullptr)
    {
        const auto awaiting = [&]
        {
            return (app->m_pOnlineManager && pyrell_test::AwaitingReply(*app->m_pOnlineManager)) ||
                   (other && pyrell_test::AwaitingReply(*other));
        };
        return tessim_test::HeldUntil(done, awaiting, [&] { Frame(); }, frameMs, seconds, 2);
    }
    static void Type(IMenuTextField* box, const char16_t* text)
    {
        box->SetText(reinterpret_cast<const unsigned short*>(text));
    }
    // From the game's start, as the player Ann, through Multiplayer to the online login form.
    void ToTheLogin(COnlineLoginMenu*& login)
    {
        ASSERT_NO_FATAL_FAILURE(StartAtMainMenuAs(u"Ann"));
        Item(2);
        ASSERT_EQ(Menu(), MenuMPSetting);
        Item(1);
        ASSERT_EQ(Menu(), MenuOrvaneLogin);
        login = static_cast<COnlineLoginMenu*>(menus->GetCurMenu());
    }
    // On to the online hub, logged in as alice.
    void ToTheHub()
    {
        COnlineLoginMenu* login = nullptr;
        ASSERT_NO_FATAL_FAILURE(ToTheLogin(login));
        Type(login->m_pNameBox, u"alice");
        Type(login->m_pPasswordBox, u"secret");
        Item(0);
        ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineItem; }));
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService web;
    tessim_test::TolvexLobbyServer lobby;
    tessim_test::TempDir bundle;
};
} // namespace

TEST_F(GLOnlineMenus, FromTheMultiplayerMenuThroughTheLoginToTheHubAndTheCreateOrJoinChoice)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    COnlineLoginMenu* login = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToTheLogin(login));
    Golden("online_login");

    Item(2);
    ASSERT_EQ(Menu(), MenuOnlineRetrievePassword);
    Golden("online_password");
    Back();
    ASSERT_EQ(Menu(), MenuOrvaneLogin);

    Type(login->m_pNameBox, u"alice");
    Type(login->m_pPasswordBox, u"secret");
    // The password is drawn as stars; the name is not.
    EXPECT_TRUE(login->m_pPasswordBox->IsSecure());
    EXPECT_FALSE(login->m_pNameBox->IsSecure());
    Item(0);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineItem; }));
    auto* hub = static_cast<COnlineItemMenu*>(menus->GetCurMenu());
    ASSERT_TRUE(FramesUntil(
        [&] { return !hub->m_bRequestPending && app->m_pOnlineManager->m_pRank->m_rows.size() == 2; }));
    Frames(5);
    Golden("online_hub");
    ExpectRowsClearOfTheirRules("online_hub");
    hub->m_nPage = 1;
    Golden("online_hub_details");
    ExpectRowsClearOfTheirRules("online_hub_details");
    {
        // The trend column: an arrow beside a row's trend, red down for a fall, green up for a climb, none
        // for no change. The rows come as (0, "t1") and (-1, "t2").
        auto red = [](const ostrel::video::SColor& p) { return p.r > 170 && p.g < 110 && p.b < 100; };
        auto green = [](const ostrel::video::SColor& p) { return p.g > 130 && p.r < 110 && p.b < 120; };
        auto arrow = [&](ostrel::video::IImage* shot, int row, bool up)
        {
            const int top = 101 + 26 * row;
            return tessim_test::CountPixels(shot, 138, top + 2, 170, top + 25,
                                            [&](const ostrel::video::SColor& p) { return up ? green(p) : red(p); });
        };
        ostrel::video::IImage* shot = tessim_test::CaptureShot(*screen, docs.file("trend.png"));
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(arrow(shot, 0, false) + arrow(shot, 0, true), 0);
        EXPECT_GE(arrow(shot, 1, false), 40);
        EXPECT_EQ(arrow(shot, 1, true), 0);
        shot->drop();
        std::vector<GameRankInfo*>& rows = app->m_pOnlineManager->m_pRank->m_rows;
        const int trend = rows[0]->value[3];
        rows[0]->value[3] = 3;
        Frames(1);
        shot = tessim_test::CaptureShot(*screen, docs.file("trend_up.png"));
        ASSERT_NE(shot, nullptr);
        EXPECT_GE(arrow(shot, 0, true), 40);
        EXPECT_EQ(arrow(shot, 0, false), 0);
        shot->drop();
        rows[0]->value[3] = trend;
    }
    hub->m_nPage = 0;

    Item(4);
    ASSERT_EQ(Menu(), MenuOnlineCreateJoin);
    Golden("online_create_join");
    Back();
    ASSERT_EQ(Menu(), MenuOnlineItem);
    Back();
    ASSERT_EQ(Menu(), MenuMPSetting);
}

// The web service stops answering for a few real seconds while the hub asks for the ranking, as a process
// that a loaded machine starves does: the hub takes the ranking it then sends.
TEST_F(GLOnlineMenus, TheHubTakesTheRankingOfAServiceThatWasStarvedForAWhile)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(ToTheHub());
    auto* hub = static_cast<COnlineItemMenu*>(menus->GetCurMenu());
    PyrellRank* rank = app->m_pOnlineManager->m_pRank;
    ASSERT_TRUE(FramesUntil(
        [&] { return !hub->m_bRequestPending && rank->m_bFinished && rank->m_rows.size() == 2; }));
    ASSERT_TRUE(hub->m_bButtonsEnabled);
    // The top of the ranking asked while the service is stopped; it goes on once the game's clock has passed
    // the request's time-out (which a clock that runs ahead of a starved service does in a few real seconds),
    // or after eight real seconds.
    struct Stopped
    {
        pid_t pid;
        ~Stopped() { kill(pid, SIGCONT); }
    } stopped{web.pid()};
    ASSERT_EQ(kill(web.pid(), SIGSTOP), 0);
    const auto stoppedAt = std::chrono::steady_clock::now();
    const unsigned askedAt = CTessimApp::GetCurMTime();
    hub->m_nItem = 0;
    hub->GoNext();
    ASSERT_TRUE(hub->m_bRequestPending);
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            if (std::chrono::steady_clock::now() - stoppedAt > std::chrono::seconds(8) ||
                CTessimApp::GetCurMTime() - askedAt > TolvexWebComponent::kRequestTimeoutMs + 2000)
                kill(web.pid(), SIGCONT);
            return !hub->m_bRequestPending;
        }));
    EXPECT_TRUE(rank->m_bSucceeded);
    EXPECT_EQ(rank->m_rows.size(), 2u);
    EXPECT_TRUE(hub->m_bButtonsEnabled);
}

TEST_F(GLOnlineMenus, RoomSettingsWaitingRoomsFriendsRoomListAndTheConnectScreen)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(ToTheHub());
    PyrellManager* manager = app->m_pOnlineManager;
    ASSERT_TRUE(FramesUntil(
        [&] { return !static_cast<COnlineItemMenu*>(menus->GetCurMenu())->m_bRequestPending; }));
    Item(4);
    ASSERT_EQ(Menu(), MenuOnlineCreateJoin);

    // The room's settings, then the host's room with a ready guest.
    Item(0);
    ASSERT_EQ(Menu(), MenuOnlineCreateRoom);
    app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = 0;
    Tap(CMenu::AREA_PRESS, 1);
    Golden("online_room_settings");
    // The seats' colours are drawn at random, after however many frames the services took: the same each run.
    Math::Seed(1);
    Item(2);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineCreateWait; }));
    lobby.command("push 17 0003626f620003424f4203000130");
    ASSERT_TRUE(FramesUntil([&] { return manager->m_roomPlayers.size() == 2; }));
    Frames(2);
    Golden("online_host_room");

    // The friends, then back through the room to the choice.
    Item(0);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineInviteFriend; }));
    Frames(2);
    Golden("online_friends");
    Back();
    ASSERT_EQ(Menu(), MenuOnlineCreateWait);
    Back();
    ASSERT_EQ(Menu(), MenuOnlineCreateJoin);

    // bob, on another device, opens a room (the one just left closed with its host); the room list holds it,
    // and joining it leads to a guest's room.
    PyrellManager bob;
    const auto bobUntil = [&](const std::function<bool()>& done)
    {
        return FramesUntil(
            [&]
            {
                bob.Update();
                return done();
            },
            60, &bob);
    };
    ASSERT_TRUE(pyrell_test::LogInSecondDevice(bob, "bob", "hunter2", bobUntil));
    ASSERT_EQ(bob.m_lobby->mpSendCreateLobby(bob.m_szUserName, 1, 1, 4, "bob&0&3&bcda", 12, nullptr, 0, nullptr), 1);
    ASSERT_TRUE(bobUntil([&] { return bob.m_pOwnPlayer && bob.m_pOwnPlayer->status == 3; }));
    Item(1);
    ASSERT_EQ(Menu(), MenuOnlineJoin);
    auto* list = static_cast<COnlineJoinMenu*>(menus->GetCurMenu());
    ASSERT_TRUE(FramesUntil([&] { return !list->m_bWaitingList && list->RoomOfRow(0); }));
    // However long the lobby took on this clock, the list is not asked for again before the picture.
    list->m_nListTime = CTessimApp::GetCurMTime();
    Tap(CMenu::AREA_PRESS, 0);
    Frames(2);
    Golden("online_room_list");
    Item(4);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineJoinWait; }));
    Frames(2);
    Golden("online_guest_room");

    // The connect screen while the match server is silent.
    menus->DoChangeMenu(MenuTestServerJoinRoom, 0);
    Frames(2);
    CMenu::HideIndicator();
    Golden("online_connect");
}

TEST_F(GLOnlineMenus, TheConnectScreenGivesUpWhenTheMatchServerIsDown)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(ToTheHub());
    PyrellManager* manager = app->m_pOnlineManager;
    ASSERT_TRUE(FramesUntil(
        [&] { return !static_cast<COnlineItemMenu*>(menus->GetCurMenu())->m_bRequestPending; }));
    Item(4);
    Item(0);
    ASSERT_EQ(Menu(), MenuOnlineCreateRoom);
    Item(2);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineCreateWait; }));
    // The lobby sends the room to a match server that is not there.
    lobby.command("match-server 127.0.0.1:" + std::to_string(net_test::FreeUdpPort()));
    manager->m_bPlayRequested = 1;
    ASSERT_EQ(manager->m_lobby->mpSendLaunchLobbyGame(), 1);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuTestServerJoinRoom; }));
    auto* connect = static_cast<CTestServerJoinRoomMenu*>(menus->GetCurMenu());
    const unsigned start = connect->m_nStartTime;
    ASSERT_TRUE(FramesUntil(
        [&] { return CTessimApp::GetCurMTime() - start > CTestServerJoinRoomMenu::kTimeLimitMs + 1000; },
        120));
    EXPECT_EQ(Menu(), MenuTestServerJoinRoom);
    ASSERT_TRUE(connect->m_bPanel) << "online state " << manager->m_eSubState << ", error "
                                   << manager->m_nErrorCode;
    const unsigned short* want = MenuPaint::Text(421);
    ASSERT_TRUE(want && want[0]);
    for (int i = 0; want[i] && i < CMenu::PANEL_TEXT_LEN - 1; ++i)
        EXPECT_EQ(connect->m_szPanelText[i], want[i]) << i;
}

// The login's failures read differently for what went wrong: no service set up (the shipped configuration
// names none, or there is none), a service that does not answer, or a wrong password. Each is known at once
// or from the first answer; the login never waits on a request that was not sent. Once the failure panel is
// open, the activity indicator is gone from it.
TEST_F(GLOnlineMenus, LoginFailuresSayWhetherNoServiceIsSetUpNoneAnswersOrThePasswordIsWrong)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    tessim_test::TempDir nothing;
    struct Case
    {
        const char* what;
        std::string host;
        int port;
        std::string configDir;
        const char16_t* password;
        int text;           // the failure panel's text
        bool sent;          // the login reached the service
        const char* golden; // the failure panel's reference picture, when one is kept
    } cases[] = {
        // Without the shipped configuration file there is no game identifier to ask with.
        {"no configuration file", "127.0.0.1", web.port(), nothing.path(), u"secret", 434, false, nullptr},
        {"no service named", "ope.tolvex.invalid", 80, bundle.path(), u"secret", 434, false,
         "online_login_not_set_up"},
        {"nothing listens", "127.0.0.1", ClosedTcpPort(), bundle.path(), u"secret", 404, false,
         "online_login_no_service"},
        {"wrong password", "127.0.0.1", web.port(), bundle.path(), u"wrong", 427, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Quit();
        TolvexSereverConfig::Reset();
        tolvex::settings().configHost = c.host;
        tolvex::settings().configPort = c.port;
        tolvex::settings().configDir = c.configDir;
        web.command("clear");
        COnlineLoginMenu* login = nullptr;
        ASSERT_NO_FATAL_FAILURE(ToTheLogin(login));
        Type(login->m_pNameBox, u"alice");
        Type(login->m_pPasswordBox, c.password);
        Item(0);
        int frames = 0;
        EXPECT_TRUE(FramesUntil(
            [&]
            {
                ++frames;
                return login->m_nPhase == COnlineLoginMenu::PHASE_FAILED;
            }))
            << "phase " << login->m_nPhase << ", configuration " << app->m_pOnlineManager->m_nConfigState;
        // Well within the time a request may take (18 s of the game's clock): the failure is known from the
        // first answer, or at once when there is nothing to ask.
        EXPECT_LT(frames * frameMs, 18000);
        EXPECT_TRUE(login->m_bPanel);
        const unsigned short* want = MenuPaint::Text(c.text);
        ASSERT_TRUE(want && want[0]);
        for (int i = 0; want[i] && i < CMenu::PANEL_TEXT_LEN - 1; ++i)
            ASSERT_EQ(login->m_szPanelText[i], want[i]) << "text " << c.text << ", unit " << i;
        EXPECT_EQ(web.requests().empty(), !c.sent);
        Frames(2);
        // No spoke of the indicator on the panel (they stand on a circle round (276, 226)): the panel's
        // words are left alone. The same probe sees the indicator when it is shown there.
        EXPECT_EQ(WhiteIn("login_failed", 265, 212, 291, 241), 0);
        CMenu::ShowIndicator(260, 210);
        Frames(1);
        EXPECT_GT(WhiteIn("login_failed_indicator", 265, 212, 291, 241), 20);
        CMenu::HideIndicator();
        // The panel reads right.
        if (c.golden) Golden(c.golden);
    }
}

// The game-end menu stands on the multiplayer sheet's large panel: around its three buttons lies the panel,
// the same on the left and on the right, and nothing is drawn over the first button's corner.
TEST_F(GLOnlineMenus, TheGameEndMenuStandsOnTheLargePanelWithNothingOverItsFirstButton)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(OpenScreen(Options(true), "en"));
    ASSERT_NO_FATAL_FAILURE(StartApp());
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    menus->DoChangeMenu(MenuOnlineGameEnd, 0);
    Frames(30);
    ASSERT_EQ(Menu(), MenuOnlineGameEnd);
    const std::string file = docs.file("online_game_end.png");
    std::string error;
    ASSERT_TRUE(screen->captureFrame(file, &error)) << error;
    ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
    ostrel::video::IImage* shot = tm.createImageFromFile(file.c_str());
    ASSERT_NE(shot, nullptr);
    // Above the first button ("Play Again" at (35, 130)), by the panel's left and right edges.
    for (int y : {100, 112, 124})
    {
        const ostrel::video::SColor left = shot->getPixel(24, y), right = shot->getPixel(294, y);
        EXPECT_LE(std::abs(int(left.r) - int(right.r)) + std::abs(int(left.g) - int(right.g)) +
                      std::abs(int(left.b) - int(right.b)),
                  12)
            << "y " << y;
    }
    // No light glyph in the first button's top-left corner, the place of a stray arrow.
    int light = 0;
    for (int y = 96; y < 130; ++y)
        for (int x = 19; x < 60; ++x)
        {
            const ostrel::video::SColor p = shot->getPixel(x, y);
            light += p.r > 200 && p.g > 200 && p.b > 200;
        }
    EXPECT_EQ(light, 0);
    shot->drop();
}
