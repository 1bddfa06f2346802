// The online manager's road to the match server against the loopback web service, lobby server and match
// server: the launch brings the match server's address (push 50) into the network engine, and the device
// announces itself there, is greeted and has its GameMode 1 seats taken under its own connection ids.
#include "../Network/MatchServerSupport.h"
#include "PyrellTestSupport.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/wifi/NetReachability.h"
#include "../Network/NetTransportTestSupport.h"
#include "TolvexMatchServer.h"

using namespace pyrell_test;

namespace
{
class NetPyrellMatchServer : public OnlineFixture
{
protected:
    // The base fixture starts first, then socket tracing is silenced and reachability is forced
    // on, so the engine sees a usable network. Last, the lobby is pointed at this loopback match
    // server, so push 50 carries matchServer's own port.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        CMyIPhoneSocket::SetTrace(false);
        NetReachability::ForceFlags(kNetReachabilityReachable);
        lobby.command("match-server 127.0.0.1:" + std::to_string(matchServer.port()));
    }
    void TearDown() override
    {
        // The device was built on the engine, so it goes before the engine releases its network;
        // the remaining lines undo SetUp's settings before the base fixture tears down.
        device.reset();
        engine.ReleaseNetwork();
        NetReachability::ForceFlags(-1);
        CMyIPhoneSocket::SetTrace(true);
        ResetNetworkSettings();
        OnlineFixture::TearDown();
    }
    // The manager, the engine and the device, on a clock that follows the real one.
    template <class Pred> bool run(Pred done, int seconds = 10)
    {
        // Each pass advances the fixture's clock by the wall time since the previous pass, e.g. 3
        // ms elapsed gives advance(3). The engine updates, the device runs its frame, and the
        // engine flushes last, so whatever the frame queued is sent in the same pass.
        auto last = std::chrono::steady_clock::now();
        return pump(
            [&]
            {
                const auto now = std::chrono::steady_clock::now();
                clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
                last = now;
                engine.Update();
                if (device) device->Frame();
                engine.Flush();
                return done();
            },
            seconds);
    }

    // The match server is a member, so its port is known by the time SetUp tells the lobby about
    // it.
    tessim_test::TolvexMatchServer matchServer;
    seat_test::TestSeatHost seatHost;
    std::unique_ptr<match_server_test::OnlineDevice> device;
};
} // namespace

TEST_F(NetPyrellMatchServer, LaunchHandsTheServerToTheEngineWhichIsGreetedAndSeatedByItsIds)
{
    ASSERT_GT(matchServer.port(), 0);
    inRoom();
    NetworkSettings& s = GetNetworkSettings();
    // Free UDP ports keep the game and discovery sockets from colliding with other listeners on
    // the loopback.
    s.gamePort = net_test::FreeUdpPort();
    s.discoveryPort = net_test::FreeUdpPort();
    std::snprintf(s.localAddress, sizeof s.localAddress, "%s", "127.0.0.1");
    std::snprintf(s.broadcastAddress, sizeof s.broadcastAddress, "%s", "127.255.255.255");
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
    seatHost.m_pEngine = &engine;

    manager->m_bPlayRequested = 1;
    ASSERT_EQ(manager->m_lobby->mpSendLaunchLobbyGame(), 1);
    // The launch succeeded only once the manager reports the match ready, that is, once push 50
    // has been applied to the engine.
    ASSERT_TRUE(run([&] { return manager->m_bMatchReady != 0; }));
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_MATCH_SERVER);
    EXPECT_EQ(engine.m_bMatchServerSet, 1);
    EXPECT_EQ(engine.m_strMatchServerIp, "127.0.0.1");
    EXPECT_EQ(engine.m_nMatchServerPort, matchServer.port());

    device.reset(
        new match_server_test::OnlineDevice(engine, true, manager->GetGamePlayerNum(), GAMEMODE_TWO_PLAYERS));
    // holdReady keeps the device from declaring itself ready until HandOver, so the greeting can
    // be checked first.
    device->holdReady = true;
    ASSERT_TRUE(run([&] { return device->greeted; }));
    // The greeting comes on connection id 255, before any seat id has been given.
    EXPECT_EQ(device->first.connectionId, 255);
    EXPECT_EQ(device->first.payload[0], GAMEMODE_TWO_PLAYERS);
    // A non-empty state line means the server lists the room with mode 1, its timer running and
    // one player.
    EXPECT_NE(matchServer.stateLine("room 1 mode 1 timer 1 players 1 "), "");

    device->HandOver();
    ASSERT_TRUE(run(
        [&]
        {
            return device->seats.size() == 2 && device->seats[0]->GetSelfId() >= 0 &&
                   device->seats[1]->GetSelfId() >= 0;
        }));
    // The seats keep the ids the server hands out, 0 and 2, which match the ids in the device's
    // state line.
    EXPECT_EQ(device->seats[0]->GetSelfId(), 0);
    EXPECT_EQ(device->seats[1]->GetSelfId(), 2);
    EXPECT_NE(
        matchServer.stateLine("device 127.0.0.1:").find(" creator 1 greeted 1 ready 1 seated 1 ids 0 2"),
        std::string::npos);
}
