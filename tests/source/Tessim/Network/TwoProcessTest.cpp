// Two game processes on one machine: each runs a network engine over real UDP on loopback, announces a
// room and hears the other's (never its own); the joiner sends its seat information to the host it heard,
// the host connects, and both exchange game messages over socket connections with the keep-alive running.
// The test runs the host itself and starts this binary again as the joiner.
#include "NetTransportTestSupport.h"
#include "Network/Connection.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetReachability.h"
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace net_test;

namespace
{
constexpr int kMessages = 20;
constexpr int kTimeoutMs = 8000;

// One device: its engine, what it heard and what its link carried.
class Side : public CConnectionEventHandler
{
public:
    explicit Side(bool hosting) : hosting(hosting), rooms(this), joins(this)
    {
        engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI);
        engine.AddPacketObserver(&rooms);
        engine.AddPacketObserver(&joins);
        ownPort = engine.GetLocalAddr().getUdpPort();
    }
    ~Side() override
    {
        link.reset();
        engine.ReleaseNetwork();
    }

    int OnRecvData(void* msg, int) override
    {
        const SMessageData* m = static_cast<const SMessageData*>(msg);
        received.push_back(m->payload[0]);
        return 1;
    }

    // The room list: a room heard from another device.
    struct Rooms : CPacketObserver
    {
        explicit Rooms(Side* s) : CPacketObserver(PACKET_ROOM_ANNOUNCE), side(s) {}
        void OnReceivePacket(ContentDataPacket* p) override
        {
            DMessageType::TBroadCastServerInfo info;
            if (!p->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc)) return;
            if (info.nUdpPort == side->ownPort) ++side->ownRoomsHeard;
            if (side->roomHeard) return;
            side->roomHeard = true;
            side->otherRoomName = info.strRoomName;
            // As a room list does: the source's IP text with the announced port.
            side->other.setIP(p->getIP());
            side->other.setUdpPort(info.nUdpPort);
        }
        Side* side;
    };

    // The host's room state: a joining seat's information.
    struct Joins : CPacketObserver
    {
        explicit Joins(Side* s) : CPacketObserver(PACKET_CLIENT_INFO), side(s) {}
        void OnReceivePacket(ContentDataPacket* p) override
        {
            DMessageType::TSendClientIp info;
            if (!side->hosting || side->link || !p->getDataContent(&info, DMessageType::TSendClientIpDesc))
                return;
            MyIPAddress seat;
            seat.setIP(p->getIP());
            seat.setUdpPort(p->getPort());
            EXPECT_EQ(info.nInt1, p->getPort()) << "the seat announced its own port";
            side->engine.Connection(seat);
            side->Open(seat);
        }
        Side* side;
    };

    void Open(const MyIPAddress& to)
    {
        link.reset(new CSocketConnection(to, &engine));
        link->SetConnectionId(1);
        link->SetEventHandler(this);
        link->StartPalmus();
        for (int i = 0; i < kMessages; ++i)
        {
            SMessageData m = SMessageData::Make(hosting ? MSG_PUT_PIECE_S1 : MSG_PUT_PIECE_C1, 1);
            m.payload[0] = static_cast<unsigned char>(i);
            link->SendData(&m, SMessageData::kSize, false);
        }
    }

    void SendJoin()
    {
        DMessageType::TSendClientIp info;
        info.strAddress = engine.GetLocalAddr().getIP();
        info.nInt1 = ownPort;
        info.nInt3 = 1;
        info.nInt6 = -1;
        ContentDataPacket p;
        p.addInt(PACKET_CLIENT_INFO);
        p.addDataContent(&info, DMessageType::TSendClientIpDesc);
        engine.Send(other, &p, 0, MESSAGE_UNRELIABLE, 0, 0);
    }

    bool Done() const
    {
        if (!roomHeard || !link || static_cast<int>(received.size()) < kMessages || link->GetPingCount() < 1)
            return false;
        const CNetworkPeer* peer = engine.GetSession()->getPeer(link->GetAddress());
        return peer && peer->GetUnconfirmedCount() == 0 && peer->GetOutgoingCount() == 0;
    }

    // Frames of 10 ms until done or out of time; true when done.
    bool Run()
    {
        const auto start = std::chrono::steady_clock::now();
        int frame = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kTimeoutMs))
        {
            engine.Update();
            if (frame % 10 == 0) engine.BroadcastServer(1, false);
            // A seat asks to join until the host has connected to it; its link opens with the connection
            // (what it sent before would travel unreliably to a host that has no link for it yet).
            if (!hosting && roomHeard && !link)
            {
                if (engine.IsConnection(other))
                    Open(other);
                else if (frame % 10 == 0)
                    SendJoin();
            }
            if (link) link->Update();
            engine.Flush();
            if (Done())
            {
                // A few more frames, so the last acknowledgements reach the other side.
                for (int i = 0; i < 20; ++i)
                {
                    engine.Update();
                    link->Update();
                    engine.Flush();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return true;
            }
            ++frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void Check() const
    {
        EXPECT_TRUE(roomHeard);
        EXPECT_EQ(ownRoomsHeard, 0) << "a device never hears its own room";
        EXPECT_EQ(otherRoomName, hosting ? "joiner" : "host");
        ASSERT_EQ(static_cast<int>(received.size()), kMessages);
        for (int i = 0; i < kMessages; ++i)
            EXPECT_EQ(received[i], i);
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->IsActive());
        EXPECT_GE(link->GetPingCount(), 1);
    }

    bool hosting;
    CNetworkEngine engine;
    Rooms rooms;
    Joins joins;
    std::unique_ptr<CSocketConnection> link;
    int ownPort = 0;
    bool roomHeard = false;
    int ownRoomsHeard = 0;
    std::string otherRoomName;
    MyIPAddress other;
    std::vector<int> received;
};

void SetLoopback(int gamePort, int discoveryPort)
{
    NetworkSettings& s = GetNetworkSettings();
    s.gamePort = gamePort;
    s.discoveryPort = discoveryPort;
    std::snprintf(s.broadcastAddress, sizeof s.broadcastAddress, "%s", "127.255.255.255");
    std::snprintf(s.localAddress, sizeof s.localAddress, "%s", "127.0.0.1");
}
} // namespace

// The joiner's half; runs only when the host's test starts it.
TEST(NetSocketTwoProcessesChild, Joiner)
{
    if (!std::getenv("TESSIM_NET_TEST_JOINER")) GTEST_SKIP() << "started by NetSocketTwoProcesses only";
    CMyIPhoneSocket::SetTrace(false);
    NetReachability::ForceFlags(kNetReachabilityReachable);
    TestNetworkHost host;
    host.roomName = "joiner";
    Side side(false);
    EXPECT_TRUE(side.Run());
    side.Check();
}

TEST(NetSocketTwoProcesses, EnginesExchangeGameMessagesAndHearEachOthersRooms)
{
    CMyIPhoneSocket::SetTrace(false);
    NetReachability::ForceFlags(kNetReachabilityReachable);
    const int hostPort = FreeUdpPort(4);
    int joinPort = FreeUdpPort(4);
    while (joinPort >= hostPort - 4 && joinPort <= hostPort + 4)
        joinPort = FreeUdpPort(4);
    const int discoveryPort = FreeUdpPort();
    ASSERT_TRUE(hostPort && joinPort && discoveryPort);
    SetLoopback(hostPort, discoveryPort);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("TESSIM_NET_TEST_JOINER", "1", 1);
        setenv("TESSIM_NET_PORT", std::to_string(joinPort).c_str(), 1);
        setenv("TESSIM_NET_DISCOVERY_PORT", std::to_string(discoveryPort).c_str(), 1);
        setenv("TESSIM_NET_BROADCAST", "127.255.255.255", 1);
        setenv("TESSIM_NET_LOCAL_IP", "127.0.0.1", 1);
        execl("/proc/self/exe", "tessim_game_tests", "--gtest_filter=NetSocketTwoProcessesChild.Joiner",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    bool done = false;
    {
        TestNetworkHost host;
        host.host = true;
        host.roomName = "host";
        Side side(true);
        EXPECT_EQ(side.ownPort, hostPort);
        done = side.Run();
        side.Check();
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(done);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the joiner's checks failed (its output is above)";
    NetReachability::ForceFlags(-1);
    ResetNetworkSettings();
    CMyIPhoneSocket::SetTrace(true);
}
