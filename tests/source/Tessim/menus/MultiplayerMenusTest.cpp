// The multiplayer set-up and local room menus over a real application object, the bundle's touch layout
// and a real network engine on the in-process nearby air, driven by touches: the kind, transport and role
// of a local game, the radio that cannot be used, the room settings, the rooms heard (and forgotten), a
// join that times out or succeeds, and the room on host and guest.
#include "MenuAppFixture.h"
#include "Network/NetworkEngine.h"
#include "Network/NetWorkSession.h"
#include "Network/TessimClient.h"
#include "Network/TessimServer.h"
#include "Network/bluetooth/BluetoothController.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "Network/wifi/NetReachability.h"
#include "menus/MultiplayerSetupMenus.h"
#include "menus/RoomMenus.h"
#include "menus/RoomSeats.h"
#include "platform/Nearby.h"

#include <chrono>
#include <thread>
#include <unistd.h>

extern bool g_bIsSupportBlueTooth;

using namespace tessim_test;

namespace
{
// Seat endpoints as the room menus see them, recording what the menus ask.
struct FakeSeats : IRoomSeats
{
    FakeSeats() { SetRoomSeats(this); }
    ~FakeSeats() override { SetRoomSeats(nullptr); }
    void ClientStart() override { ++starts, humans = true; }
    void ClientStartCpu() override { ++cpuStarts; }
    void ClientUpdate() override { ++updates; }
    void ClientShutdown() override { ++shutdowns, humans = false; }
    bool HasHuman(int) override { return humans; }
    bool IsHumanLinked(int index) override { return linked[index & 1]; }
    void SetHostAddress(int index, const MyIPAddress& a) override { host[index & 1] = a; }
    bool IsHumanInRoom() override { return inRoom; }
    bool HasHostLeft() override { return hostLeft; }
    void SendClientLeave() override { ++leaves; }
    bool GetRoomSeat(int, CRoomPlayerInfo&) override { return false; }
    int starts = 0, cpuStarts = 0, updates = 0, shutdowns = 0, leaves = 0;
    bool humans = false, linked[2] = {false, false}, inRoom = true, hostLeft = false;
    MyIPAddress host[2];
};

struct MpApp : MenuApp
{
    MpApp()
    {
        platform::setNearbyAir(air);
        Net_SetParkingWait(2, 10);
        CUdpConnectionByBt::ResetProgramDeviceState();
        g_bIsSupportBlueTooth = true;
        app.m_pNetworkEngine = new CNetworkEngine();
        // The touch areas as the game reads them from the bundle.
        char old[4096];
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(TESSIM_BUNDLE_DIR), 0);
        factory.LoadTouch();
        EXPECT_EQ(chdir(old), 0);
    }
    ~MpApp()
    {
        factory.ExitMenu();
        app.ServerShutdown();
        delete app.m_pNetworkEngine;
        app.m_pNetworkEngine = nullptr;
        g_bIsSupportBlueTooth = false;
        Net_WaitBackgroundIdle(3000);
        platform::setNearbyAir(nullptr);
        Net_SetParkingWait(24, 500);
    }
    int Cur() const { return factory.GetMenuType(); }
    // A tap on a touch area and the frames of its click effect.
    void Choose(int x, int y)
    {
        Tap(x, y);
        Settle(8);
    }
    void ChooseTop() { Choose(160, 200); }
    void ChooseBottom() { Choose(160, 340); }
    void ChooseBack() { Choose(30, 450); }
    // Closes the panel: taps only count once it has stood for a second.
    void ClosePanel()
    {
        host.now += 1100;
        Tap(160, 240);
        Frame();
    }
    bool PanelShows() { return factory.GetCurMenu() && factory.GetCurMenu()->m_bPanel; }
    int PanelText0() { return factory.GetCurMenu()->m_szPanelText[0]; }
    void Later(unsigned ms)
    {
        host.now += ms;
        Idle();
        Frame();
    }
    std::shared_ptr<platform::InProcessNearbyAir> air = std::make_shared<platform::InProcessNearbyAir>();
};
} // namespace

TEST(MultiplayerSetup, ALocalGameOverBluetoothLeadsToHostOrJoinAndBackAgain)
{
    MpApp m;
    m.Open(MenuMPSetting);
    EXPECT_EQ(m.host.sound.music.back().first, 15);
    m.ChooseTop();
    ASSERT_EQ(m.Cur(), MenuWiFiOrBlueTooth);
    EXPECT_EQ(m.Menu<CMenu>(MenuWiFiOrBlueTooth)->m_nItemCount, 2);
    m.ChooseBottom();
    ASSERT_EQ(m.Cur(), MenuMPHostJoin);
    EXPECT_EQ(m.Menu<CMultiHostJoinMenu>(MenuMPHostJoin)->m_bWiFi, 0);
    EXPECT_EQ(m.app.m_pNetworkEngine->GetStyle(), ENV::MULTI_PLAYER_STYLE_BLUETOOTH);
    EXPECT_EQ(m.app.m_bOnlinePlay, 0);
    m.ChooseBack();
    EXPECT_EQ(m.Cur(), MenuWiFiOrBlueTooth);
    m.ChooseBack();
    EXPECT_EQ(m.Cur(), MenuMPSetting);
    EXPECT_FALSE(m.app.m_pNetworkEngine->IsInit()); // entering the kind menu closes the transport
    m.ChooseBack();
    EXPECT_EQ(m.Cur(), MenuMain);

    // Without Bluetooth play the transport menu is skipped; no Wi-Fi gives its panel.
    g_bIsSupportBlueTooth = false;
    NetReachability::ForceFlags(0);
    m.Open(MenuMPSetting);
    m.ChooseTop();
    EXPECT_EQ(m.Cur(), MenuMPSetting);
    ASSERT_TRUE(m.PanelShows());
    NetReachability::ForceFlags(-1);
    m.Menu<CMultiHostJoinMenu>(MenuMPHostJoin)->m_bWiFi = 1;
    m.Open(MenuMPHostJoin);
    m.ChooseBack();
    EXPECT_EQ(m.Cur(), MenuMPSetting);
}

TEST(MultiplayerSetup, ABluetoothRadioThatCannotBeUsedShowsItsPanelOnceAndLeadsBack)
{
    MpApp m;
    m.air->setRadioOff(true);
    m.Open(MenuWiFiOrBlueTooth);
    m.ChooseBottom();
    // The failure comes from the air's thread a moment after the transport starts.
    for (int i = 0; i < 200 && m.Cur() == MenuMPHostJoin && !m.PanelShows(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m.Later(34);
    }
    ASSERT_TRUE(m.PanelShows());
    m.ClosePanel();
    EXPECT_EQ(m.Cur(), MenuMPSetting);

    // While host-or-join is shown the radio fails: the panel comes once, and closing it leads back.
    m.air->setRadioOff(false);
    CUdpConnectionByBt::ResetProgramDeviceState();
    m.Open(MenuWiFiOrBlueTooth);
    m.ChooseBottom();
    ASSERT_EQ(m.Cur(), MenuMPHostJoin);
    m.air->injectFailure(platform::kNearbyErrorUnavailable);
    m.air->drain();
    m.Later(34);
    ASSERT_TRUE(m.PanelShows());
    EXPECT_EQ(m.Menu<CMultiHostJoinMenu>(MenuMPHostJoin)->m_bWatchBluetooth, 0);
    m.ClosePanel();
    EXPECT_EQ(m.Cur(), MenuMPSetting);
}

TEST(MultiplayerSetup, APendingInvitationChoosesOnlinePlayWithoutAClickAndBackDropsIt)
{
    MpApp m;
    m.app.m_nAutoStartMode = 1;
    m.Open(MenuMPSetting);
    EXPECT_EQ(m.Menu<CMenu>(MenuMPSetting)->m_nFadeInTime, -1);
    m.Later(34);
    EXPECT_EQ(m.Menu<CMenu>(MenuMPSetting)->m_nItem, 2);
    EXPECT_EQ(m.Cur(), MenuMPSetting); // the online service is not ready: tried again next frame
    m.ChooseBack();
    EXPECT_EQ(m.app.m_nAutoStartMode, 0);
    EXPECT_EQ(m.Cur(), MenuMain);
}

TEST(RoomSettings, SwitchesCycleTheModeAndTurnTimeAndCreateOpensTheRoom)
{
    MpApp m;
    FakeSeats seats;
    m.app.m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 0;
    m.Open(MenuCreatRoom);
    ModeSetting& s = m.app.m_ModeSetting[PLAYTYPE_MULTI];
    EXPECT_EQ(s.m_ePieceTimer, 3);
    struct Case
    {
        int y, mode, timer;
    };
    const Case cases[] = {{180, 1, 3}, {180, 2, 3}, {260, 2, 4}, {260, 2, 5}, {260, 2, 6}, {260, 2, 1}};
    for (const Case& c : cases)
    {
        m.Tap(100, c.y);
        m.Frame();
        EXPECT_EQ(s.m_eGameMode, c.mode);
        EXPECT_EQ(s.m_ePieceTimer, c.timer);
        EXPECT_EQ(CCreatRoomMenu::Settings[1].m_nCurrent, c.timer);
    }
    EXPECT_EQ(m.host.sound.effects.back().first, 20);
    m.Choose(160, 340);
    ASSERT_EQ(m.Cur(), MenuRoom);
    EXPECT_EQ(m.app.m_bHost, 1);
    ASSERT_NE(m.app.m_pServer, nullptr);
    EXPECT_EQ(seats.starts, 1);
    EXPECT_EQ(m.factory.m_bRoomOpen, 1);
    EXPECT_EQ(m.host.sound.effects.back().first, 9);
    // Nobody has joined: the start button does nothing.
    m.Choose(160, 380);
    EXPECT_EQ(m.Menu<CRoomMenu>(MenuRoom)->m_bStartRequested, 0);
    EXPECT_EQ(seats.cpuStarts, 0);
    m.ChooseBack();
    EXPECT_EQ(m.Cur(), MenuCreatRoom);
    EXPECT_EQ(m.app.m_pServer, nullptr);
    EXPECT_EQ(m.factory.m_bRoomOpen, 0);
    EXPECT_EQ(seats.shutdowns, 1);
    // After a local match the score screen asks for the room again.
    m.factory.m_bAutoCreateRoom = 1;
    m.Later(34);
    EXPECT_EQ(m.Cur(), MenuRoom);
    EXPECT_EQ(m.factory.m_bAutoCreateRoom, 0);
}

namespace
{
DMessageType::TBroadCastServerInfo Room(const char* name, int port, int peer, int mode = 0, int players = 1)
{
    DMessageType::TBroadCastServerInfo r;
    r.strRoomName = name;
    r.strIp = "127.0.0.1";
    r.nUdpPort = port;
    r.nBtPeerId = peer;
    r.nGameMode = mode;
    r.nPieceTimer = 3;
    r.nPlayerCount = players;
    return r;
}
} // namespace

TEST(RoomList, RoomsAreKeptByAddressUpdatedAndForgottenWhenTheyFallSilent)
{
    MpApp m;
    FakeSeats seats;
    m.Open(MenuMultiPlayerRoomList);
    auto* list = m.Menu<CMultiPlayerRoomListMenu>(MenuMultiPlayerRoomList);
    list->AddServerInfo(Room("Ann", 31020, 1));
    list->AddServerInfo(Room("Bob", 31020, 2)); // same address but another peer: a room of its own
    list->AddServerInfo(Room("Renamed", 31020, 1, 3, 2));
    ASSERT_EQ(list->m_Rooms.size(), 2u);
    EXPECT_EQ(list->m_Rooms.front().strRoomName, "Ann");
    EXPECT_EQ(list->m_Rooms.front().nGameMode, 3);
    EXPECT_EQ(list->m_Rooms.front().nPlayerCount, 2);
    DMessageType::TBroadCastServerInfo closing = Room("Bob", 31020, 2);
    closing.bClosed = true;
    list->AddServerInfo(closing);
    EXPECT_EQ(list->m_Rooms.size(), 1u);

    // Silent for more than 1.5 s: gone, one room a frame.
    list->AddServerInfo(Room("Cy", 31021, 0));
    m.Later(1400);
    list->AddServerInfo(Room("Cy", 31021, 0));
    m.Later(200);
    ASSERT_EQ(list->m_Rooms.size(), 1u);
    EXPECT_EQ(list->m_Rooms.front().strRoomName, "Cy");
}

TEST(RoomList, AHostNameIsBoundedBeforeItIsConvertedAndDrawn)
{
    struct Case
    {
        std::string in;
        size_t keep;
    };
    const std::string e = "\xC3\xA9"; // two bytes
    std::string longE;
    for (int i = 0; i < 127; ++i)
        longE += e;
    const Case cases[] = {
        {"Ann", 3},
        {std::string(255, 'x'), 64},
        {std::string(63, 'x') + e, 63}, // the cut would split the last character
        {longE, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMultiPlayerRoomListMenu::BoundName(c.in).size(), c.keep) << c.in.size();

    MpApp m;
    m.Open(MenuMultiPlayerRoomList);
    auto* list = m.Menu<CMultiPlayerRoomListMenu>(MenuMultiPlayerRoomList);
    ContentDataPacket packet;
    DMessageType::TBroadCastServerInfo big = Room("", 31020, 0);
    big.strRoomName = std::string(255, 'W');
    packet.addDataContent(&big, DMessageType::TBroadCastServerInfoDesc);
    packet.setIP("127.0.0.9");
    list->OnReceivePacket(&packet);
    ASSERT_EQ(list->m_Rooms.size(), 1u);
    EXPECT_EQ(list->m_Rooms.front().strRoomName.size(), 64u);
    EXPECT_EQ(list->m_Rooms.front().strIp, "127.0.0.9"); // the source, not what the packet claims
    m.Frame();
}

TEST(RoomList, AJoinTimesOutAfterFifteenSecondsOrEntersTheRoom)
{
    MpApp m;
    FakeSeats seats;
    m.Open(MenuMultiPlayerRoomList);
    auto* list = m.Menu<CMultiPlayerRoomListMenu>(MenuMultiPlayerRoomList);
    auto hear = [&]
    {
        list->AddServerInfo(Room("Ann", 31020, 0));
        list->AddServerInfo(Room("Bob", 31022, 0, 1, 2));
    };
    hear();
    // The join button before a room is chosen does nothing.
    m.Choose(160, 380);
    EXPECT_EQ(list->m_bJoining, 0);
    m.Choose(160, 145); // row 0
    EXPECT_EQ(list->m_nSelectedRoom, 0);
    m.Choose(160, 380);
    ASSERT_EQ(list->m_bJoining, 1);
    EXPECT_EQ(seats.starts, 1);
    EXPECT_EQ(seats.host[0].getUdpPort(), 31020);
    EXPECT_EQ(m.app.m_bHost, 0);
    for (int t = 0; t < 15; ++t)
    {
        hear();
        m.Later(1000);
    }
    EXPECT_FALSE(m.PanelShows());
    hear();
    m.Later(1001);
    ASSERT_TRUE(m.PanelShows());
    EXPECT_EQ(list->m_bJoining, 0);
    EXPECT_EQ(seats.shutdowns, 1);
    EXPECT_EQ(list->m_Rooms.size(), 2u); // the list stays
    m.ClosePanel();

    // A two-colour room needs both seats of this device taken in.
    hear();
    m.Choose(160, 200); // row 1
    hear();
    m.Choose(160, 380);
    ASSERT_EQ(list->m_bJoining, 1);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode, 1);
    EXPECT_EQ(seats.host[1].getUdpPort(), 31022);
    seats.linked[0] = true;
    SRoomJoinFlags::m_bJoinRoomSuccess = 1;
    m.Later(34);
    EXPECT_EQ(m.Cur(), MenuMultiPlayerRoomList);
    seats.linked[1] = true;
    SRoomJoinFlags::m_bJoinRoomSuccessEx = 1;
    m.Later(34);
    EXPECT_EQ(m.Cur(), MenuRoom);
    EXPECT_EQ(m.host.sound.effects.back().first, 14);

    // In the room the host leaves: its panel, then back to the rooms.
    seats.inRoom = false;
    seats.hostLeft = true;
    m.Later(34);
    ASSERT_TRUE(m.PanelShows());
    m.ClosePanel();
    EXPECT_EQ(m.Cur(), MenuMultiPlayerRoomList);
    EXPECT_EQ(seats.shutdowns, 2);
}

TEST(RoomList, AfterAMatchTheGuestJoinsTheOldHostsRoomByItself)
{
    MpApp m;
    FakeSeats seats;
    m.Open(MenuMultiPlayerRoomList);
    auto* list = m.Menu<CMultiPlayerRoomListMenu>(MenuMultiPlayerRoomList);
    m.factory.m_bAutoJoinRoom = 1;
    m.factory.m_nAutoJoinTime = static_cast<int>(m.host.now);
    std::snprintf(m.factory.m_strAutoJoinName, sizeof(m.factory.m_strAutoJoinName), "Bob");
    list->AddServerInfo(Room("Ann", 31020, 0));
    m.Later(34);
    EXPECT_EQ(list->m_bJoining, 0);
    list->AddServerInfo(Room("Bob", 31022, 0));
    m.Later(34);
    EXPECT_EQ(list->m_bJoining, 1);
    EXPECT_EQ(seats.host[0].getUdpPort(), 31022);
    EXPECT_EQ(m.factory.m_bAutoJoinRoom, 0);
}

TEST(RoomList, ARoomAnnouncedOverBluetoothIsHeardWithItsHostsPeerId)
{
    MpApp m;
    m.Open(MenuWiFiOrBlueTooth);
    m.ChooseBottom();
    ASSERT_EQ(m.Cur(), MenuMPHostJoin);
    m.ChooseBottom();
    ASSERT_EQ(m.Cur(), MenuMultiPlayerRoomList);
    auto* list = m.Menu<CMultiPlayerRoomListMenu>(MenuMultiPlayerRoomList);

    // Another device hosts a room and announces it to the devices connected to it.
    CNetworkEngine other;
    other.InitNetwork(ENV::MULTI_PLAYER_STYLE_BLUETOOTH);
    auto* transport = static_cast<CUdpConnectionByBt*>(other.GetSession()->GetTransport());
    const int hostPeer = static_cast<int>(Net_GetOwnPeerId(transport->GetControllerIndex()));
    for (int i = 0; i < 300 && list->m_Rooms.empty(); ++i)
    {
        other.BroadcastServer(1, false);
        other.Update();
        m.app.m_pNetworkEngine->Update();
        m.Later(5);
    }
    ASSERT_EQ(list->m_Rooms.size(), 1u);
    EXPECT_EQ(list->m_Rooms.front().nBtPeerId, hostPeer);
    other.ReleaseNetwork();
}
