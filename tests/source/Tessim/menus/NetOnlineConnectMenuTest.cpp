// The online match connect screen (36) against a small match server on 127.0.0.1: a network engine of its
// own with the reliable peer, a handler of the players' announcements (packet type 1) and game messages
// over a socket connection, as the service's match server speaks them.
#include "../Network/NetTransportTestSupport.h"
#include "MenuAppFixture.h"
#include "Network/AppSeatHost.h"
#include "Network/Connection.h"
#include "Network/DataPacket.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Pyrell/PyrellManager.h"
#include "menus/OnlineConnectMenu.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// The match server's side: announcements and ready records heard, the handshake started after the first
// announcement, game messages to and from each connection id.
class MatchPeer : public CPacketObserver, public CConnectionEventHandler
{
public:
    explicit MatchPeer(CNetworkEngine* e) : CPacketObserver(PACKET_CLIENT_INFO), engine(e)
    {
        observer = engine->AddPacketObserver(this);
    }
    ~MatchPeer() override
    {
        links.clear();
        engine->RemovePacketObserver(observer);
    }
    void OnReceivePacket(ContentDataPacket* p) override
    {
        DMessageType::TSendClientIp r;
        if (!p->getDataContent(&r, DMessageType::TSendClientIpDesc)) return;
        if (r.nInt2 == CTestServerJoinRoomMenu::kReadyMark)
            ready.push_back(r);
        else
        {
            announcements.push_back(r);
            // Until the game began, an announcement (again) starts a handshake afresh: the client may have
            // dropped its end meanwhile.
            if (links.empty())
            {
                client = p->getAddr();
                engine->RemovePeer(client);
                engine->Connection(client);
            }
        }
    }
    int OnRecvData(void* data, int) override
    {
        heard.push_back(*static_cast<const SMessageData*>(data));
        return 1;
    }
    // A link speaking to one connection id of the client (-1: 255, before the client chose one).
    CSocketConnection* Link(int id)
    {
        for (auto& l : links)
            if (l->GetConnectionId() == id) return l.get();
        links.emplace_back(new CSocketConnection(client, engine));
        links.back()->SetConnectionId(id);
        links.back()->SetEventHandler(this);
        return links.back().get();
    }
    void Send(int id, int message, int mode, int seat = 0)
    {
        SMessageData msg = SMessageData::Make(message, seat);
        msg.payload[0] = static_cast<unsigned char>(mode);
        Link(id)->SendData(&msg, SMessageData::kSize, false);
    }
    void Frame()
    {
        for (auto& l : links)
            l->Update();
    }

    CNetworkEngine* engine;
    int observer;
    MyIPAddress client;
    std::vector<DMessageType::TSendClientIp> announcements, ready;
    std::vector<SMessageData> heard;
    std::vector<std::unique_ptr<CSocketConnection>> links;
};

class NetOnlineConnectMenu : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Attach()); }
    // The application of the menus meets the online manager, the engines and the seats' host.
    void Attach()
    {
        InstallAppSeatHost(&m->app);
        const std::vector<unsigned char> texts = tessim_test::readAll(TESSIM_BUNDLE_DIR "/en.bin");
        ASSERT_TRUE(m->root.LoadTextFromMemory(texts.data(), texts.size(), static_cast<GameLanguage>(0)));
        m->app.m_pNetworkEngine = &clientEngine;
        m->root.m_pNetworkEngine = &clientEngine;
        m->root.m_pOnlineManager = &manager;
        m->app.m_pOnlineManager = &manager;
        // A fresh server and client end each time.
        serverEngine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI);
        clientEngine.InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
        clientEngine.m_strMatchServerIp = "127.0.0.1";
        clientEngine.m_nMatchServerPort = loopback.gamePort;
        clientEngine.m_bMatchServerSet = 1;
        peer.reset(new MatchPeer(&serverEngine));
        for (int i = 0; i < 4; ++i)
            manager.m_nSeatColour[i] = i < 2 ? 3 - i : -1;
    }
    void TearDown() override { Detach(); }
    void Detach()
    {
        m->Open(MenuMain);
        m->app.ClientShutdown();
        peer.reset();
        m->app.m_pOnlineManager = nullptr;
        m->root.m_pOnlineManager = nullptr;
        m->app.m_pNetworkEngine = nullptr;
        m->root.m_pNetworkEngine = nullptr;
        UninstallAppSeatHost(&m->app);
    }
    // A new application, as the start of the match has switched the old one's state.
    void Renew()
    {
        Detach();
        m.reset();
        m.reset(new tessim_test::MenuApp);
        Attach();
    }
    CTestServerJoinRoomMenu* menu() { return m->Menu<CTestServerJoinRoomMenu>(MenuTestServerJoinRoom); }
    // One frame of both ends, with a little real time for the datagrams.
    void Frame()
    {
        serverEngine.Update();
        peer->Frame();
        serverEngine.Flush();
        clientEngine.Update();
        m->Frame();
        clientEngine.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool FramesUntil(const std::function<bool()>& done, int most = 2000)
    {
        for (int i = 0; i < most && !done(); ++i)
            Frame();
        return done();
    }

    net_test::LoopbackSettings loopback;
    std::unique_ptr<tessim_test::MenuApp> m{new tessim_test::MenuApp};
    PyrellManager manager;
    CNetworkEngine serverEngine, clientEngine;
    std::unique_ptr<MatchPeer> peer;
};

TEST_F(NetOnlineConnectMenu, AnnouncesItselfHandsTheConnectionToTheSeatsAndEntersTheMatch)
{
    struct Case
    {
        int mode;
        bool host;
        int ids[2];  // the connection ids of the seats (-1: none chosen, one seat)
        int ownSeat; // the player's seat in the room (-1: not known)
    } cases[] = {{0, true, {-1, -1}, 0}, {1, true, {0, 2}, 0}, {1, false, {1, 3}, 1}, {2, false, {-1, -1}, -1},
                 {0, false, {-1, -1}, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.host);
        ASSERT_NO_FATAL_FAILURE(Renew());
        m->app.m_bHost = c.host;
        manager.m_nOwnSeat = c.ownSeat;
        // The profile's name is this device's; the match knows the player by the online login.
        const char16_t profile[] = u"Anna";
        for (int i = 0; i < 5; ++i)
            m->app.m_OptionItems.m_szName[i] = static_cast<unsigned short>(profile[i]);
        std::snprintf(manager.m_szUserName, sizeof manager.m_szUserName, "%s", "alice");
        m->app.m_nAutoStartMode = 2;
        m->app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = c.mode == 0 ? 3 : 0;
        m->app.m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 4;
        m->Open(MenuTestServerJoinRoom);
        EXPECT_EQ(m->app.m_nAutoStartMode, 0);
        ASSERT_TRUE(FramesUntil([&] { return peer->client.getUdpPort() != 0; }));
        const DMessageType::TSendClientIp& a = peer->announcements.front();
        EXPECT_EQ(a.nInt5, 4);
        EXPECT_EQ(a.nInt7, 3);
        EXPECT_EQ(a.nInt8, 2);
        EXPECT_EQ(a.nInt9, -1);
        EXPECT_EQ(a.nInt10, -1);
        // After the room's four colours, the player's own seat in the room.
        EXPECT_EQ(a.nInt11, c.ownSeat);
        EXPECT_EQ(a.bFlag, c.host);
        // The handshake done, the screen links to the server and waits for its first message.
        ASSERT_TRUE(FramesUntil([&] { return menu()->m_pConnection != nullptr; }));
        EXPECT_FALSE(menu()->m_bConnected);
        peer->Send(-1, MSG_SELF_ID_S1, c.mode);
        ASSERT_TRUE(FramesUntil([&] { return menu()->m_bConnected != 0; }));
        // The server listens on every seat's connection id before the seats speak.
        for (int id : c.ids)
            peer->Link(id);
        EXPECT_EQ(menu()->m_pConnection, nullptr);
        EXPECT_EQ(m->app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode, c.mode);
        ASSERT_TRUE(FramesUntil([&] { return !peer->ready.empty(); }));
        EXPECT_EQ(peer->ready[0].nInt1, -1);
        EXPECT_EQ(peer->ready[0].nInt3, -1);
        const int seats = c.mode == 1 ? 2 : 1;
        for (int n = 0; n < seats; ++n)
        {
            CTessimClient* seat = m->app.GetHumanClient(n);
            ASSERT_NE(seat, nullptr);
            ASSERT_NE(seat->GetConnection(), nullptr);
            EXPECT_EQ(seat->GetConnection()->GetConnectionId(), c.ids[n]);
        }
        if (c.mode != 1)
        {
            EXPECT_EQ(m->app.GetHumanClient(1), m->app.GetHumanClient(0));
        }
        // The seats pass to their room, and the server's start takes the application into the match.
        ASSERT_TRUE(FramesUntil([&] { return m->app.GetHumanClient(0)->IsRoomState(); }));
        // Told its seat, each seat sends its player record, which the room and the match show: it carries
        // the login name.
        for (int n = 0; n < seats; ++n)
            peer->Send(c.ids[n], MSG_SELF_ID_S1, c.mode, c.mode == 1 ? c.ids[n] : (c.host ? 0 : 1));
        int records = 0;
        ASSERT_TRUE(FramesUntil(
            [&]
            {
                records = 0;
                for (const SMessageData& heard : peer->heard)
                    records += heard.id == MSG_PLAY_ROOM_INFO_C1;
                return records >= seats;
            }));
        for (const SMessageData& heard : peer->heard)
        {
            if (heard.id != MSG_PLAY_ROOM_INFO_C1) continue;
            CRoomPlayerInfo record;
            ReadRoomRecord(heard.payload, record);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.m_szName)), u"alice");
        }
        peer->Send(c.ids[0], MSG_START_GAME_S1, c.mode);
        ASSERT_TRUE(FramesUntil([&] { return m->app.m_nAppState == 3; }));
        EXPECT_EQ(m->app.GetHumanClient(0)->GetState(), CTessimClient::CLIENT_STATE_STARTGAME);
        m->Open(MenuMain);
    }
}

TEST_F(NetOnlineConnectMenu, ASilentServerHearsAnAnnouncementEverySixSecondsAndFortySecondsEndTheSession)
{
    // The server does not exist: nothing answers.
    clientEngine.m_nMatchServerPort = net_test::FreeUdpPort();
    manager.m_bLobbyLoggedIn = 0;
    m->Open(MenuTestServerJoinRoom);
    const unsigned start = menu()->m_nStartTime;
    int sent = 1;
    unsigned last = start;
    for (unsigned t = start; t - start <= CTestServerJoinRoomMenu::kTimeLimitMs; t += 500)
    {
        m->host.now = t;
        Frame();
        if (menu()->m_nLastSendTime != last)
        {
            ++sent;
            EXPECT_GT(menu()->m_nLastSendTime - last, CTestServerJoinRoomMenu::kAnnounceEveryMs);
            last = menu()->m_nLastSendTime;
        }
    }
    EXPECT_EQ(sent, 7);
    EXPECT_FALSE(menu()->m_bPanel);
    m->host.now = start + CTestServerJoinRoomMenu::kTimeLimitMs + 1;
    Frame();
    ASSERT_TRUE(menu()->m_bPanel);
    const unsigned short* want = m->root.GetString(421);
    ASSERT_TRUE(want && want[0]);
    for (int i = 0; want[i] && i < CMenu::PANEL_TEXT_LEN - 1; ++i)
        EXPECT_EQ(menu()->m_szPanelText[i], want[i]) << i;
    // The panel's tap leads to the multiplayer menu.
    m->host.now += 1100;
    m->Tap(160, 240);
    m->Settle(2);
    EXPECT_EQ(m->factory.GetMenuType(), MenuMPSetting);
}

TEST_F(NetOnlineConnectMenu, TheLimitHoldsAfterTheHandOverAndReEntryDropsAnOldConnection)
{
    m->app.m_bHost = 1;
    m->Open(MenuTestServerJoinRoom);
    ASSERT_TRUE(FramesUntil([&] { return menu()->m_pConnection != nullptr; }));
    // Entered again before the server spoke: the old link goes.
    m->Open(MenuTestServerJoinRoom);
    EXPECT_EQ(menu()->m_pConnection, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return menu()->m_pConnection != nullptr; }));
    peer->Send(-1, MSG_SELF_ID_S1, 0);
    ASSERT_TRUE(FramesUntil([&] { return menu()->m_bConnected != 0; }));
    ASSERT_NE(m->app.GetHumanClient(0), nullptr);
    // The match never starts: the seats go, the panel says so.
    m->host.now = menu()->m_nStartTime + CTestServerJoinRoomMenu::kTimeLimitMs + 1;
    Frame();
    EXPECT_TRUE(menu()->m_bPanel);
    EXPECT_EQ(m->app.GetHumanClient(0), nullptr);
    EXPECT_NE(m->app.m_nAppState, 3);
}
} // namespace
