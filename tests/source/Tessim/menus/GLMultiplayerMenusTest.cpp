// The multiplayer menus walked headless on Mesa with the generated bundle, by touches on the areas of the
// bundle's "touch.txt", over the in-process nearby air: the kind of game, the transport, host or join, the
// room settings, the host's room and the list of rooms heard. Each menu's first settled frame is compared
// with tests/golden/menus/<name>.png (every channel within 3; TESSIM_UPDATE_GOLDEN=1 writes new references,
// which are checked by eye).
#include "../GLAppFixture.h"
#include "Common/GameMath.h"
#include "Menu.h"
#include "Network/NetworkSettings.h"
#include "Network/bluetooth/BluetoothController.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "Network/TessimServer.h"
#include "menus/RoomMenus.h"
#include "platform/Nearby.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

extern bool g_bIsSupportBlueTooth;

namespace
{
class GLMultiplayerMenus : public tessim_test::GLAppFixture
{
protected:
    GLMultiplayerMenus()
    {
        Math::Seed(1);
        platform::setNearbyAir(air);
        Net_SetParkingWait(2, 10);
        CUdpConnectionByBt::ResetProgramDeviceState();
        // Nothing of this test may leave the machine, should a way lead to Wi-Fi after all.
        NetworkSettings& net = GetNetworkSettings();
        std::strcpy(net.broadcastAddress, "127.255.255.255");
        std::strcpy(net.localAddress, "127.0.0.1");
    }
    ~GLMultiplayerMenus() override
    {
        app.reset();
        g_bIsSupportBlueTooth = false;
        ResetNetworkSettings();
        Net_WaitBackgroundIdle(3000);
        platform::setNearbyAir(nullptr);
        Net_SetParkingWait(24, 500);
    }
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/menu_multiplayer.bsprite").good();
    }
    void Back() { Tap(CMenu::AREA_BACK, 0); }
    void Item(int v) { Tap(CMenu::AREA_ITEM, v); }
    void Press(int v) { Tap(CMenu::AREA_PRESS, v); }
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
    // Starts the game as far as the main menu with a player's name and icon, Bluetooth play offered.
    void ToMainMenu(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(StartAtMainMenuAs(name));
        g_bIsSupportBlueTooth = true;
    }
    // Frames, with real time between them for the other process, until done or ms of real time passed.
    bool FramesUntil(const std::function<bool()>& done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return true;
    }
    // The nearby stand-in between the processes of one test, on ports of its own.
    static int NearbyPorts()
    {
        const char* env = std::getenv("TESSIM_TEST_NEARBY_PORT");
        return env ? std::atoi(env)
                   : 33000 + (::getpid() % 200) * platform::LoopbackNearbyAir::kLoopbackPorts;
    }
    std::shared_ptr<platform::InProcessNearbyAir> air = std::make_shared<platform::InProcessNearbyAir>();
};

DMessageType::TBroadCastServerInfo Room(const char* name, int peer, int mode, int players)
{
    DMessageType::TBroadCastServerInfo r;
    r.strRoomName = name;
    r.nBtPeerId = peer;
    r.nGameMode = mode;
    r.nPieceTimer = 3;
    r.nPlayerCount = players;
    return r;
}
} // namespace

TEST_F(GLMultiplayerMenus, FromTheMainMenuToAHostedRoomAndTheRoomsHeard)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(u"Ann"));

    Item(2);
    ASSERT_EQ(Menu(), MenuMPSetting);
    Golden("mp_kind");
    Item(0);
    ASSERT_EQ(Menu(), MenuWiFiOrBlueTooth);
    Golden("mp_transport");
    Item(1);
    ASSERT_EQ(Menu(), MenuMPHostJoin);
    Golden("mp_host_join");
    Item(0);
    ASSERT_EQ(Menu(), MenuCreatRoom);
    Press(0); // two players
    Golden("room_settings");
    Item(2);
    ASSERT_EQ(Menu(), MenuRoom);
    ASSERT_NE(app->m_pServer, nullptr);
    // The host draws the seats' colours at random: fixed ones for the picture.
    for (int i = 0; i < CTessimServer::kSeatNum; ++i)
        app->m_pServer->m_RoomPlayers[i].m_nColor = i;
    Golden("room_host");
    Back();
    ASSERT_EQ(Menu(), MenuCreatRoom);
    Back();
    ASSERT_EQ(Menu(), MenuMPHostJoin);
    Item(1);
    ASSERT_EQ(Menu(), MenuMultiPlayerRoomList);
    auto* list = static_cast<CMultiPlayerRoomListMenu*>(menus->GetCurMenu());
    list->AddServerInfo(Room("Bob", 11, 0, 2));
    list->AddServerInfo(Room("Chiyo", 12, 1, 2));
    list->AddServerInfo(Room(std::string(255, 'W').c_str(), 13, 2, 1));
    list->AddServerInfo(Room("Dana", 14, 3, 3));
    list->AddServerInfo(Room("Eve", 15, 0, 1)); // a fifth room: kept, not drawn
    Item(1);
    EXPECT_EQ(list->m_nSelectedRoom, 1);
    list->m_nItem = 1;
    Golden("room_list");
    Back();
    ASSERT_EQ(Menu(), MenuMPHostJoin);
}

// The guest's side of the test below, started by it as a second game process.
TEST_F(GLMultiplayerMenus, GuestProcess)
{
    if (!std::getenv("TESSIM_TEST_MP_GUEST")) GTEST_SKIP() << "started only by the two-process test";
    platform::setNearbyAir(std::make_shared<platform::LoopbackNearbyAir>(NearbyPorts()));
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(u"Bob"));
    Item(2);
    Item(0);
    Item(1); // Bluetooth
    Item(1); // join
    ASSERT_EQ(Menu(), MenuMultiPlayerRoomList);
    auto* list = static_cast<CMultiPlayerRoomListMenu*>(menus->GetCurMenu());
    ASSERT_TRUE(FramesUntil([&] { return !list->m_Rooms.empty(); }, 15000)) << "no room heard";
    EXPECT_EQ(list->m_Rooms.front().strRoomName, "Ann");
    TapAt(160, 145); // the first row
    Frames(2);
    Item(4); // join
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuRoom; }, 15000)) << "not taken into the room";
    ASSERT_TRUE(FramesUntil([&] { return app->m_nAppState == CTessimApp::APPSTATE_GAME; }, 20000))
        << "the match did not start";
    // Stay a little, so the host sees this seat in the match.
    FramesUntil([] { return false; }, 1500);
}

TEST_F(GLMultiplayerMenus, TwoGameProcessesMeetOverTheNearbyStandInAndStartWithComputersInTheFreeSeats)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no multiplayer sheet or touch.txt";
    if (std::getenv("TESSIM_TEST_MP_GUEST")) GTEST_SKIP() << "this is the guest process";
    const int ports = NearbyPorts();
    platform::setNearbyAir(std::make_shared<platform::LoopbackNearbyAir>(ports));
    const pid_t guest = fork();
    ASSERT_GE(guest, 0);
    if (guest == 0)
    {
        setenv("TESSIM_TEST_MP_GUEST", "1", 1);
        setenv("TESSIM_TEST_NEARBY_PORT", std::to_string(ports).c_str(), 1);
        execl("/proc/self/exe", "tessim_game_tests", "--gtest_filter=GLMultiplayerMenus.GuestProcess",
              nullptr);
        _exit(127);
    }
    ASSERT_NO_FATAL_FAILURE(ToMainMenu(u"Ann"));
    Item(2);
    Item(0);
    Item(1); // Bluetooth
    Item(0); // host
    ASSERT_EQ(Menu(), MenuCreatRoom);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode, 0);
    Item(2);
    ASSERT_EQ(Menu(), MenuRoom);
    // Alone, the host cannot start.
    Frames(3);
    EXPECT_FALSE(app->m_pServer->IsReadyToGame());
    const bool ready = FramesUntil([&] { return app->m_pServer && app->m_pServer->IsReadyToGame(); }, 20000);
    if (ready)
    {
        Item(0); // start
        EXPECT_TRUE(FramesUntil([&] { return app->m_nAppState == CTessimApp::APPSTATE_GAME; }, 20000));
        if (app->m_pServer)
        {
            // The guest took seat 1; computers the first and last free seats of 1-3.
            EXPECT_EQ(app->m_pServer->m_RoomPlayers[1].m_nPlayerType, 0);
            EXPECT_EQ(app->m_pServer->m_RoomPlayers[2].m_nPlayerType, 1);
            EXPECT_EQ(app->m_pServer->m_RoomPlayers[3].m_nPlayerType, 1);
        }
    }
    EXPECT_TRUE(ready) << "the guest never joined";
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (waitpid(guest, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > end)
        {
            kill(guest, SIGKILL);
            waitpid(guest, &status, 0);
            break;
        }
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the guest process failed";
}
