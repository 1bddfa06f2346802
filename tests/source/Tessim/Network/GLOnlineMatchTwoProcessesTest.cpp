// Two game processes play an online match on one machine against the loopback web service, lobby server and
// match server, which the test starts. Each process is the whole application on a headless screen, started
// by an invitation as the community overlay starts it: from the main menu the menus go on by themselves, the
// login menu logs in with the stored login, one player creates a room and the other finds it by the
// inviter's name and joins; in the waiting rooms the guest declares ready by itself and the creator touches
// the launch button, the lobby hands both the match server's address, and the connect screen (menu 36)
// announces the device, takes the server's greeting, makes the seats (GameMode 1: two a device, with the
// creator's and the guest's connection ids) and sends the ready record; the match state then plays to the
// end, where a tap opens the score screen. The computer plays the devices' colours. Every board a process
// showed must be the match server's board with as many squares, both processes end on the same board, and
// every placement passes the independent rules checker.
#include "../GLAppFixture.h"
#include "AppState/AppStateGame.h"
#include "Common/TolvexSettings.h"
#include "PackLive/CPackLive.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Pyrell/PyrellManager.h"
#include "menus/OnlineWaitMenus.h"
#include "SeatMatchSupport.h"
#include "TolvexLobbyServer.h"
#include "TolvexMatchServer.h"
#include "TolvexWebService.h"
#include "NetTransportTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int kRealTimeoutS = 240;

class GLOnlineMatchDevice : public tessim_test::GLAppFixture
{
protected:
    PyrellManager* Manager() const { return app->m_pOnlineManager; }
    // Frames until the predicate holds, within a few real seconds.
    bool Until(const std::function<bool()>& done, int realSeconds = 15)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
        }
        return true;
    }
};

std::string BoardLine(const CBoard& b, int quartersBack)
{
    std::string line;
    const int n = b.GetWidth();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const SquerePos v = seat_test::Turn(SquerePos(x, y), quartersBack, n);
            const int c = b.GetCell(v.x, v.y);
            line += c < 0 ? '.' : static_cast<char>('0' + c);
        }
    return line;
}
} // namespace

// One device; runs only when the two-process test starts it.
TEST_F(GLOnlineMatchDevice, Device)
{
    const char* out = std::getenv("TESSIM_E2E_OUT");
    const char* role = std::getenv("TESSIM_E2E_ROLE");
    if (!out || !role) GTEST_SKIP() << "started by GLOnlineMatchTwoProcesses only";
    const bool creator = std::string(role) == "creator";
    const char* name = creator ? "alice" : "bob";
    // The service's local configuration file, as the game ships one.
    tessim_test::TempDir config;
    const char local[] = "QVD: 1234\r\n";
    ASSERT_TRUE(tessim_test::writeAll(config.file("oconf.bar"), local, sizeof local - 1));
    tolvex::settings().configDir = config.path();
    Start(Options(true), "en");
    // The logo, then a tap: the main menu.
    Frames(170);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(menus->GetMenuType(), MenuMain);
    PyrellManager* pm = Manager();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(Until([&] { return pm->m_nConfigState == 2; }));

    ASSERT_TRUE(pm->SetLoginCredentials(name, creator ? "secret" : "hunter2"));
    const bool invitation =
        std::string(std::getenv("TESSIM_E2E_FLOW") ? std::getenv("TESSIM_E2E_FLOW") : "") == "invitation";
    if (invitation)
    {
        // The stored login is there; an invitation starts each game: the creator invites bob into a new room
        // (start mode 1), bob joins alice's room (start mode 2). The menus go on by themselves: multiplayer
        // kind (which sets GameMode 0), login, hub, create or join, the new room or the room search by
        // name, the waiting rooms.
        // The stored login of an earlier visit, with "remember" on.
        ASSERT_TRUE(CPackLive::SaveVnUserInfo(true, name, creator ? "secret" : "hunter2"));
        // What the overlay's invitation call does in the menus (this fixture's application has no GL view
        // that owns it, where the call finds it).
        app->m_nAutoStartMode = creator ? 1 : 2;
        delete[] app->m_pInviterName;
        app->m_pInviterName = new char[16];
        std::snprintf(app->m_pInviterName, 16, "%s", creator ? "bob" : "alice");
        menus->DoChangeMenu(MenuMain, 0);
    }
    else
    {
        // The online manager logs in and makes or joins a GameMode 1 room as the login and room menus do.
        ASSERT_EQ(pm->SendLogin(), 1);
        ASSERT_TRUE(Until([&] { return pm->m_bLobbyLoggedIn != 0; }));
        app->m_pNetworkEngine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
        app->m_bHost = creator ? 1 : 0;
        app->m_nPlayType = PLAYTYPE_MULTI;
        app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = GAMEMODE_TWO_PLAYERS;
        app->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 1;
        if (creator)
        {
            const char description[] = "alice&1&2&dabc";
            ASSERT_EQ(pm->m_lobby->mpSendCreateLobby(name, 1, 1, 2, description, sizeof description - 1,
                                                     nullptr, 0, nullptr),
                      1);
            ASSERT_TRUE(Until([&] { return pm->m_bRoomCreated != 0; }));
            menus->DoChangeMenu(MenuOnlineCreateWait, 0);
        }
        else
        {
            // The room list until the creator's room is in it, then a join.
            ASSERT_TRUE(Until(
                [&]
                {
                    if (pm->m_bListReceived && !pm->m_lobbyList.empty()) return true;
                    pm->m_bListReceived = 0;
                    pm->m_lobby->mpSendGetLobbyListWithGameParam(0, 0, 100, nullptr, 0);
                    for (int i = 0; i < 10 && !pm->m_bListReceived; ++i)
                        Frame();
                    return pm->m_bListReceived && !pm->m_lobbyList.empty();
                },
                60));
            ASSERT_EQ(pm->m_lobby->mpSendJoinLobby(pm->m_lobbyList.front()->id, 0, "", 0), 1);
            ASSERT_TRUE(Until([&] { return pm->m_bRoomJoined != 0; }));
            menus->DoChangeMenu(MenuOnlineJoinWait, 0);
        }
    }
    if (creator)
    {
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineCreateWait; }, 60))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        EXPECT_EQ(app->m_bHost, 1);
        // Once the guest is in and ready, a touch on the launch button.
        ASSERT_TRUE(Until([&] { return COnlineCreateWaitMenu::CanLaunch(); }, 120));
        Tap(CMenu::AREA_ITEM, 1);
    }
    else
    {
        // The guest's waiting room declares ready by itself after its wait.
        ASSERT_TRUE(Until([&] { return Menu() == MenuOnlineJoinWait; }, 90))
            << "menu " << Menu() << ", online state " << pm->m_eSubState << ", error " << pm->m_nErrorCode;
        EXPECT_EQ(app->m_bHost, 0);
    }
    EXPECT_TRUE(pm->m_bLobbyLoggedIn);
    // The lobby's push 50 hands the match server to the engine, and the waiting room opens the connect
    // screen.
    ASSERT_TRUE(Until([&] { return Menu() == MenuTestServerJoinRoom; }, 120));
    EXPECT_EQ(app->m_pNetworkEngine->m_bMatchServerSet, 1);
    // The seats appear when the server greets the device (two in GameMode 1); the computer plays them.
    ASSERT_TRUE(Until([&] { return app->GetHumanClient(0) != nullptr; }, 30));
    const int mode = app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
    EXPECT_EQ(mode, invitation ? GAMEMODE_FOUR_COLORS : GAMEMODE_TWO_PLAYERS);
    std::vector<CTessimClient*> seats = {app->GetHumanClient(0)};
    if (mode == GAMEMODE_TWO_PLAYERS)
    {
        ASSERT_NE(app->GetHumanClient(1), nullptr);
        ASSERT_NE(app->GetHumanClient(1), app->GetHumanClient(0));
        seats.push_back(app->GetHumanClient(1));
        EXPECT_EQ(seats[0]->GetConnection()->GetConnectionId(), creator ? 0 : 1);
        EXPECT_EQ(seats[1]->GetConnection()->GetConnectionId(), creator ? 2 : 3);
    }
    for (CTessimClient* s : seats)
        s->SetPlayerType(1);
    ASSERT_TRUE(Until([&] { return app->m_nAppState == CTessimApp::APPSTATE_GAME; }, 30));

    // The match; each seat's board is kept as it changes, turned back to the server's orientation.
    std::map<int, std::string> boards;
    bool tapped = false;
    const bool scored = Until(
        [&]
        {
            bool ended = true, atScore = true;
            for (CTessimClient* s : seats)
            {
                CTessimGameClient* copy = s->GetGame();
                if (!copy || !s->IsGameInited())
                {
                    ended = atScore = false;
                    continue;
                }
                boards[seat_test::UsedCells(*copy->m_pBoard)] = BoardLine(*copy->m_pBoard, copy->m_nRotation);
                ended = ended && copy->GetCurStateId() >= 3;
                atScore = atScore && copy->GetCurStateId() == 4;
            }
            if (ended && !atScore && !tapped)
            {
                Frames(5);
                TapAt(160, 240);
                tapped = true;
            }
            return atScore;
        },
        kRealTimeoutS - 60);
    EXPECT_TRUE(scored) << "the seats reached the score screen";
    // A little longer, so the server hears the last answers.
    Frames(20);
    std::ofstream f(out);
    for (const auto& b : boards)
        f << "B " << b.first << " " << b.second << "\n";
    f << (scored ? "scored\n" : "not scored\n");
}

// "invitation": both games start from an invitation and go through the menus by themselves (GameMode 0, the
// match server's computers in the two other seats); "lobby": the online managers make and join a GameMode 1
// room, then the waiting rooms and the connect screen.
class GLOnlineMatchTwoProcesses : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GLOnlineMatchTwoProcesses, TwoGamesLogInMeetInALobbyRoomAndPlayThroughTheMatchServer)
{
    const std::string flow = GetParam();
    const int mode = flow == "invitation" ? GAMEMODE_FOUR_COLORS : GAMEMODE_TWO_PLAYERS;
    tessim_test::TolvexWebService web;
    tessim_test::TolvexLobbyServer lobby;
    tessim_test::TolvexMatchServer matchServer;
    ASSERT_GT(web.port(), 0);
    ASSERT_GT(lobby.port(), 0);
    ASSERT_GT(matchServer.port(), 0);
    web.command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobby.port()) + "|");
    lobby.command("match-server 127.0.0.1:" + std::to_string(matchServer.port()));
    tessim_test::TempDir dir;

    pid_t children[2] = {-1, -1};
    const char* roles[2] = {"creator", "guest"};
    for (int k = 0; k < 2; ++k)
    {
        const int port = net_test::FreeUdpPort();
        const int discovery = net_test::FreeUdpPort();
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0)
        {
            setenv("TESSIM_E2E_OUT", dir.file(std::string(roles[k]) + ".txt").c_str(), 1);
            setenv("TESSIM_E2E_ROLE", roles[k], 1);
            setenv("TESSIM_E2E_FLOW", flow.c_str(), 1);
            setenv("TESSIM_ONLINE_HOST", ("127.0.0.1:" + std::to_string(web.port())).c_str(), 1);
            setenv("TESSIM_NET_PORT", std::to_string(port).c_str(), 1);
            setenv("TESSIM_NET_DISCOVERY_PORT", std::to_string(discovery).c_str(), 1);
            setenv("TESSIM_NET_BROADCAST", "127.255.255.255", 1);
            setenv("TESSIM_NET_LOCAL_IP", "127.0.0.1", 1);
            setenv("EGL_PLATFORM", "surfaceless", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            execl("/proc/self/exe", "tessim_game_tests", "--gtest_filter=GLOnlineMatchDevice.Device",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    for (pid_t child : children)
    {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a game process's checks failed (its output is above)";
    }
    ASSERT_NE(matchServer.stateLine("room 1 mode " + std::to_string(mode) + " "), "");
    EXPECT_NE(matchServer.stateLine("room 1 ").find("started 1 ended 1"), std::string::npos);

    // Each process's boards against the match server's with as many squares; both end on its last one.
    std::map<int, std::string> serverBoards;
    for (const std::string& l : matchServer.command("boards"))
    {
        std::istringstream in(l);
        std::string b, board;
        int count = 0;
        in >> b >> count >> board;
        serverBoards[count] = board;
    }
    ASSERT_GT(serverBoards.size(), 40u);
    for (const char* role : roles)
    {
        std::ifstream in(dir.file(std::string(role) + ".txt"));
        std::string kind, last;
        int compared = 0;
        bool scored = false;
        while (in >> kind)
        {
            if (kind == "scored")
            {
                scored = true;
                continue;
            }
            if (kind != "B")
            {
                std::getline(in, kind);
                continue;
            }
            int count = 0;
            std::string line;
            in >> count >> line;
            ASSERT_TRUE(serverBoards.count(count)) << role << " showed a board the server never had";
            EXPECT_EQ(line, serverBoards[count]) << role << ", " << count << " squares";
            last = line;
            ++compared;
        }
        EXPECT_TRUE(scored) << role;
        EXPECT_GT(compared, 40) << role;
        EXPECT_EQ(last, serverBoards.rbegin()->second) << role << " ends on the server's last board";
    }
    const std::string text = matchServer.moves();
    ASSERT_TRUE(tessim_test::writeAll(dir.file("moves.txt"), text.data(), text.size()));
    const std::string run = tessim_test::pythonCommand() + " " + std::string(TESSIM_SOURCE_DIR) +
                            "/bench/game/check_moves.py " + dir.file("moves.txt") + " > " +
                            dir.file("check.txt");
    EXPECT_EQ(std::system(run.c_str()), 0) << text;
    const std::vector<unsigned char> check = tessim_test::readAll(dir.file("check.txt"));
    EXPECT_EQ(std::string(check.begin(), check.end()), "ok: 1 matches\n");
}

INSTANTIATE_TEST_SUITE_P(GLFlows, GLOnlineMatchTwoProcesses, ::testing::Values("invitation", "lobby"));
