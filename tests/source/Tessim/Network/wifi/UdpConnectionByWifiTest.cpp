// The local-network transport over real UDP on loopback: the game port walking up, discovery with the
// own-announcement filter, frames in datagrams, reachability lost and back, and the online style.
#include "../NetTransportTestSupport.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetConnectionModuleUdp.h"
#include "Network/wifi/NetReachability.h"
#include "Network/wifi/UdpConnectionByWifi.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace net_test;

namespace
{
// A plain socket holding a port (without sharing it), or listening on it.
struct HeldPort
{
    // Binds a UDP socket to the given port on every interface and records in `bound` whether the
    // bind worked, so a test can assert the port is really held before it creates a transport.
    // Without `share` no SO_REUSEADDR is set, and the discovery-port test relies on this to make
    // the transport move to another port.
    explicit HeldPort(int port, bool share = false)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        if (share) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<unsigned short>(port));
        bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // The 300 ms receive timeout is what makes Receive return an empty vector instead of
        // blocking when nothing arrives.
        timeval tv = {0, 300000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~HeldPort() { close(fd); }
    // One datagram, or an empty vector after 300 ms.
    std::vector<unsigned char> Receive()
    {
        // recv returns -1 on the timeout or an error, and the resize turns that into an empty
        // vector; a datagram longer than 8192 bytes would be cut to the buffer.
        std::vector<unsigned char> b(8192);
        const ssize_t n = recv(fd, b.data(), b.size(), 0);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return b;
    }
    void SendTo(int port, const std::vector<unsigned char>& bytes)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<unsigned short>(port));
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    int fd;
    bool bound;
};

// Asks a transport for a packet until one comes (loopback delivers at once, but the poll is a real one).
CDataPacketBase* ReceiveWithin(CNetworkConnection& t, int ms = 1000)
{
    // Polls every 2 ms until `ms` of sleeping has passed and returns the first packet, which the
    // caller deletes. The 100 ms calls below use the whole window to show that nothing arrives;
    // `waited` counts only the sleeps, so real time can run a little longer.
    for (int waited = 0; waited < ms; waited += 2)
    {
        CDataPacketBase* p = nullptr;
        if (t.ReceivePacket(p)) return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return nullptr;
}

// A content packet holding one int, which the receiving side reads back with getInt to tell
// packets apart.
ContentDataPacket IntPacket(int v)
{
    ContentDataPacket p;
    p.addInt(v);
    return p;
}

// The address a socket listens on ("" before it is bound).
std::string BoundTo(CMyIPhoneSocket* s)
{
    sockaddr_in a = {};
    socklen_t len = sizeof a;
    if (!s || getsockname(s->GetDescriptor(), reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_port == 0)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return std::string(text);
}

class NetSocketWifi : public ::testing::Test
{
protected:
    // Forcing the reachable flag makes init see an available device whatever the host's network
    // is. TearDown passes -1, which the reachability test below uses to read the real interfaces
    // again, and turns the trace back on.
    void SetUp() override
    {
        CMyIPhoneSocket::SetTrace(false);
        NetReachability::ForceFlags(kNetReachabilityReachable);
    }
    void TearDown() override
    {
        NetReachability::ForceFlags(-1);
        CMyIPhoneSocket::SetTrace(true);
    }
    // The tests read the configured game and discovery ports from here, and compare the walked-up
    // ports against them.
    LoopbackSettings settings;
};
} // namespace

TEST_F(NetSocketWifi, TheGamePortWalksUpWhenTakenAndTheAddressSaysWhere)
{
    // Holding the configured game port without sharing it makes init take the next one: with a
    // game port P, GetLocalAddr must report P + 1.
    HeldPort held(settings.gamePort);
    ASSERT_TRUE(held.bound);
    CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
    ASSERT_TRUE(t.init());
    EXPECT_EQ(t.GetDeviceState(), CNetworkConnection::DEVICE_STATE_AVAILABLE);
    const MyIPAddress local = t.GetLocalAddr();
    EXPECT_STREQ(local.getIP(), "127.0.0.1");
    EXPECT_EQ(local.getUdpPort(), settings.gamePort + 1);
    // And datagrams sent there arrive.
    ContentDataPacket p = IntPacket(42);
    // `held` still sits on the configured port, so this datagram crosses from the old port to the
    // walked-up one and shows the transport listens where GetLocalAddr says.
    held.SendTo(local.getUdpPort(), FrameOf(p));
    CDataPacketBase* got = ReceiveWithin(t);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->getIP(), "127.0.0.1");
    int v = 0;
    got->getInt(v);
    EXPECT_EQ(v, 42);
    delete got;
}

TEST_F(NetSocketWifi, ADatagramOfTwoFramesGivesTwoPacketsAndABadOneNothing)
{
    CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
    t.init();
    HeldPort sender(FreeUdpPort());
    ContentDataPacket a = IntPacket(1), b = IntPacket(2);
    std::vector<unsigned char> two = FrameOf(a);
    const std::vector<unsigned char> second = FrameOf(b);
    // Two complete frames back to back in one datagram must yield two packets in order, both
    // carrying the same sender address.
    two.insert(two.end(), second.begin(), second.end());
    sender.SendTo(t.GetLocalAddr().getUdpPort(), two);
    CDataPacketBase* p1 = ReceiveWithin(t);
    CDataPacketBase* p2 = ReceiveWithin(t);
    ASSERT_TRUE(p1 && p2);
    int v1 = 0, v2 = 0;
    p1->getInt(v1);
    p2->getInt(v2);
    EXPECT_EQ(v1, 1);
    EXPECT_EQ(v2, 2);
    EXPECT_EQ(p1->getAddr(), p2->getAddr());
    delete p1;
    delete p2;
    // Not FF FD: nothing, and the next good datagram is read whole.
    std::vector<unsigned char> bad = FrameOf(a);
    // Byte 1 belongs to the FF FD marker that starts a frame, so 0xFE makes the whole datagram
    // unframed.
    bad[1] = 0xFE;
    sender.SendTo(t.GetLocalAddr().getUdpPort(), bad);
    EXPECT_EQ(ReceiveWithin(t, 100), nullptr);
    // Only the frame holding 2 is sent next, and it must come out whole: the refused datagram left
    // no bytes behind to spoil the next read.
    sender.SendTo(t.GetLocalAddr().getUdpPort(), second);
    CDataPacketBase* p3 = ReceiveWithin(t);
    ASSERT_NE(p3, nullptr);
    int v3 = 0;
    p3->getInt(v3);
    EXPECT_EQ(v3, 2);
    delete p3;
}

// A flood of refused datagrams must not hide the good ones queued behind them: one read goes past every bad
// datagram (and the bad rest of a good one) to the next frame, on the game port and on the discovery port.
TEST_F(NetSocketWifi, RefusedDatagramsAreDroppedAndReadingGoesOnToTheNextGoodOne)
{
    CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
    t.init();
    HeldPort sender(FreeUdpPort());
    ContentDataPacket a = IntPacket(7), b = IntPacket(8);
    std::vector<unsigned char> notFramed = FrameOf(a);
    notFramed[1] = 0xFE;
    // Nine bytes that begin with the marker but are refused as a frame; appended to a good frame
    // they form a bad tail that must be discarded after the good packet.
    const std::vector<unsigned char> nineBytes = {0xFF, 0xFD, 0xFF, 0xFF, 1, 2, 3, 4, 5};
    std::vector<unsigned char> goodThenBad = FrameOf(a);
    goodThenBad.insert(goodThenBad.end(), nineBytes.begin(), nineBytes.end());
    const struct
    {
        const char* socket;
        int port;
    } cases[] = {{"game", t.GetLocalAddr().getUdpPort()}, {"discovery", t.GetBoundBroadcastPort()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.socket);
        // Forty refused datagrams alternate between the two kinds: odd i sends the unframed copy
        // and even i the nine bytes, twenty of each.
        for (int i = 0; i < 40; ++i)
            sender.SendTo(c.port, i % 2 ? notFramed : nineBytes);
        sender.SendTo(c.port, goodThenBad);
        sender.SendTo(c.port, FrameOf(b));
        // The pause lets all 42 datagrams queue up. The reads that follow are single calls, not
        // polls, so one ReceivePacket must skip every refused datagram ahead of the good one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int values[2] = {0, 0};
        for (int& v : values)
        {
            CDataPacketBase* p = nullptr;
            ASSERT_TRUE(t.ReceivePacket(p)) << "one read reaches the next good frame";
            ASSERT_NE(p, nullptr);
            p->getInt(v);
            delete p;
        }
        EXPECT_EQ(values[0], 7);
        EXPECT_EQ(values[1], 8);
        CDataPacketBase* none = nullptr;
        // After 7 and 8 the queue must be empty: the nine-byte tail of goodThenBad produced no
        // packet.
        EXPECT_FALSE(t.ReceivePacket(none));
    }
}

TEST_F(NetSocketWifi, AnnouncementsReachOtherGamesOnThisMachineButNotTheirSender)
{
    CUdpConnectionByWifi a(ENV::MULTI_PLAYER_STYLE_WIFI);
    a.init();
    // The second game gets its own game port (configured + 2) so both game sockets bind without
    // walking up, while the discovery port stays shared.
    GetNetworkSettings().gamePort = settings.gamePort + 2;
    CUdpConnectionByWifi b(ENV::MULTI_PLAYER_STYLE_WIFI);
    b.init();
    ASSERT_EQ(a.GetBoundBroadcastPort(), settings.discoveryPort);
    ASSERT_EQ(b.GetBoundBroadcastPort(), settings.discoveryPort) << "games share the discovery port";
    ContentDataPacket fromA = IntPacket(1);
    ASSERT_TRUE(a.Broadcast(&fromA));
    CDataPacketBase* heard = ReceiveWithin(b);
    ASSERT_NE(heard, nullptr);
    int v = 0;
    heard->getInt(v);
    EXPECT_EQ(v, 1);
    // A heard announcement carries the discovery port as its port, not the sender's game port.
    EXPECT_EQ(heard->getPort(), settings.discoveryPort);
    delete heard;
    EXPECT_EQ(ReceiveWithin(a, 100), nullptr) << "a's own announcement is filtered";
    ContentDataPacket fromB = IntPacket(2);
    ASSERT_TRUE(b.Broadcast(&fromB));
    heard = ReceiveWithin(a);
    ASSERT_NE(heard, nullptr);
    heard->getInt(v);
    EXPECT_EQ(v, 2);
    delete heard;
    EXPECT_EQ(ReceiveWithin(b, 100), nullptr);
}

TEST_F(NetSocketWifi, ATakenDiscoveryPortMovesTheBindAndEveryAnnouncementGoesTwice)
{
    // The configured discovery port is held unshared, so the transport must bind the next port
    // while keeping the configured one for sending.
    HeldPort listener(settings.discoveryPort); // not shared: the transport must move on
    ASSERT_TRUE(listener.bound);
    CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
    t.init();
    EXPECT_EQ(t.GetBoundBroadcastPort(), settings.discoveryPort + 1);
    EXPECT_EQ(t.GetConfiguredBroadcastPort(), settings.discoveryPort);
    // Opened with SO_REUSEADDR after init, so it listens on the moved discovery port beside the
    // transport's own socket.
    HeldPort moved(settings.discoveryPort + 1, true);
    ContentDataPacket p = IntPacket(5);
    ASSERT_TRUE(t.Broadcast(&p));
    // One Broadcast must put the same frame on both the configured port and the bound one; each
    // Receive waits up to 300 ms.
    EXPECT_EQ(listener.Receive(), FrameOf(p)) << "sent on the configured port";
    EXPECT_EQ(moved.Receive(), FrameOf(p)) << "and on the bound one";
    EXPECT_EQ(ReceiveWithin(t, 100), nullptr) << "its own copy is filtered";
}

TEST_F(NetSocketWifi, LosingTheNetworkAndGettingItBackRebuildsTheSocketsOnTheNewAddress)
{
    CNetworkEngine e;
    // The whole engine in the Wi-Fi style, so reachability changes reach the transport through
    // Update rather than through direct calls.
    e.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI);
    ASSERT_TRUE(Reachability_RequiresPersistentWiFi());
    // The cast relies on the Wi-Fi style giving the session a CUdpConnectionByWifi; the same
    // object is still used after the rebuild below.
    auto* t = static_cast<CUdpConnectionByWifi*>(e.GetSession()->GetTransport());
    const MyIPAddress before = e.GetLocalAddr();
    MyIPAddress peer;
    peer.setIP("127.0.0.1");
    // A peer on a free loopback port is enough to be counted, so the drop of peers can be checked
    // after the address changes.
    peer.setUdpPort(FreeUdpPort());
    e.Connection(peer);
    ASSERT_EQ(e.GetSession()->GetPeerCount(), 1u);

    // With no reachability flags, one Update marks the transport unavailable.
    NetReachability::ForceFlags(0);
    e.Update();
    EXPECT_EQ(t->GetDeviceState(), CNetworkConnection::DEVICE_STATE_UNAVAILABLE);
    EXPECT_FALSE(e.IsDeviceAvailable());
    // Reachable only through the cellular network still counts as unavailable, because this style
    // needs persistent Wi-Fi.
    NetReachability::ForceFlags(kNetReachabilityReachable | kNetReachabilityIsWWAN);
    e.Update();
    EXPECT_FALSE(e.IsDeviceAvailable()) << "the cellular network is no Wi-Fi";

    // The network comes back on another address.
    std::snprintf(GetNetworkSettings().localAddress, sizeof GetNetworkSettings().localAddress, "127.0.0.5");
    NetReachability::ForceFlags(kNetReachabilityReachable);
    e.Update();
    EXPECT_TRUE(e.IsDeviceAvailable());
    const MyIPAddress after = e.GetLocalAddr();
    EXPECT_STREQ(after.getIP(), "127.0.0.5");
    EXPECT_EQ(after.getUdpPort(), before.getUdpPort()) << "the old socket was closed before the new bind";
    EXPECT_EQ(e.GetSession()->GetPeerCount(), 0u) << "peers of the old address are dropped";
    // The rebuilt sockets work.
    HeldPort sender(FreeUdpPort());
    ContentDataPacket p = IntPacket(9);
    sender.SendTo(after.getUdpPort(), FrameOf(p));
    CDataPacketBase* got = ReceiveWithin(*t);
    ASSERT_NE(got, nullptr);
    delete got;
}

// The target is not an IP address, so the send fails; flags are forced to 0 first so the state
// refresh this failure triggers reads "unavailable". A null packet is refused as well.
TEST_F(NetSocketWifi, ARefusedSendReportsFalseAndRefreshesTheDeviceState)
{
    CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
    t.init();
    MyIPAddress nowhere;
    nowhere.setIP("not an address");
    nowhere.setUdpPort(1);
    ContentDataPacket p = IntPacket(1);
    NetReachability::ForceFlags(0);
    EXPECT_FALSE(t.SendPacketTo(nowhere, &p));
    EXPECT_EQ(t.GetDeviceState(), CNetworkConnection::DEVICE_STATE_UNAVAILABLE);
    EXPECT_FALSE(t.SendPacketTo(nowhere, nullptr));
}

TEST_F(NetSocketWifi, TheOnlineStyleListensOnTheLocalAddressSettingOnly)
{
    const auto boundTo = BoundTo;
    const struct
    {
        const char* setting;
        const char* gameBefore; // the game socket before its first send
        const char* after;      // both sockets once the game has sent
    } cases[] = {{"127.0.0.1", "127.0.0.1", "127.0.0.1"}, {"", "", "0.0.0.0"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        std::snprintf(GetNetworkSettings().localAddress, sizeof GetNetworkSettings().localAddress, "%s",
                      c.setting);
        CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_ONLINE);
        t.init();
        const MyIPAddress local = t.GetLocalAddr();
        EXPECT_STREQ(local.getIP(), "0.0.0.0");
        EXPECT_EQ(local.getUdpPort(), settings.gamePort);
        EXPECT_EQ(boundTo(t.GetModule()->GetSocket()), c.gameBefore);
        EXPECT_EQ(boundTo(t.GetBroadcastSocket()), c.after);
        // Answers of the match server come back to it.
        HeldPort server(FreeUdpPort());
        sockaddr_in a = {};
        socklen_t len = sizeof a;
        // The server's port is read back from its socket so the transport can be told where to
        // send.
        getsockname(server.fd, reinterpret_cast<sockaddr*>(&a), &len);
        MyIPAddress to;
        to.setIP("127.0.0.1");
        to.setUdpPort(ntohs(a.sin_port));
        ContentDataPacket p = IntPacket(3);
        ASSERT_TRUE(t.SendPacketTo(to, &p));
        EXPECT_EQ(boundTo(t.GetModule()->GetSocket()), c.after);
        sockaddr_in from = {};
        socklen_t fromLength = sizeof from;
        std::vector<unsigned char> got(8192);
        // recvfrom also captures the transport's source port; the answer goes back there, and its
        // arrival shows that replies reach the socket that sent.
        const ssize_t n = recvfrom(server.fd, got.data(), got.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                   &fromLength);
        got.resize(n > 0 ? static_cast<size_t>(n) : 0);
        EXPECT_EQ(got, FrameOf(p));
        ContentDataPacket answer = IntPacket(4);
        server.SendTo(ntohs(from.sin_port), FrameOf(answer));
        CDataPacketBase* back = ReceiveWithin(t);
        ASSERT_NE(back, nullptr);
        int v = 0;
        back->getInt(v);
        EXPECT_EQ(v, 4);
        delete back;
    }
}

TEST_F(NetSocketWifi, TheLocalStyleListensOnEveryInterfaceUnlessABindAddressIsSet)
{
    const struct
    {
        const char* setting;
        const char* bound; // both sockets
    } cases[] = {{"", "0.0.0.0"}, {"127.0.0.1", "127.0.0.1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        std::snprintf(GetNetworkSettings().bindAddress, sizeof GetNetworkSettings().bindAddress, "%s",
                      c.setting);
        CUdpConnectionByWifi t(ENV::MULTI_PLAYER_STYLE_WIFI);
        ASSERT_TRUE(t.init());
        EXPECT_EQ(BoundTo(t.GetModule()->GetSocket()), c.bound);
        EXPECT_EQ(BoundTo(t.GetBroadcastSocket()), c.bound);
        EXPECT_EQ(t.GetLocalAddr().getUdpPort(), settings.gamePort);
        // Datagrams to the loopback address arrive either way.
        HeldPort sender(FreeUdpPort());
        ContentDataPacket p = IntPacket(5);
        sender.SendTo(settings.gamePort, FrameOf(p));
        CDataPacketBase* got = ReceiveWithin(t);
        ASSERT_NE(got, nullptr);
        delete got;
    }
}

TEST(NetReachability, ReachabilityFollowsTheInterfacesAndTheirCallback)
{
    // -1 stops the forcing, so the loopback check below reads the real interfaces.
    NetReachability::ForceFlags(-1);
    // 0x7F000001 in host order is 127.0.0.1.
    NetReachability* loop = NetReachability::initWithIPv4Address(0x7F000001u);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->isReachable()) << "the loopback network is always there";
    EXPECT_NE(loop->description().find("reachable = 1"), std::string::npos);
    delete loop;
    // An empty host name and a null address give no object rather than one that is never
    // reachable.
    EXPECT_EQ(NetReachability::initWithHostName(""), nullptr);
    EXPECT_EQ(NetReachability::initWithAddress(nullptr), nullptr);

    NetReachability* any = NetReachability::initWithDefaultRoute(true);
    std::vector<unsigned> seen;
    any->setCallback([](NetReachability*, unsigned flags, void* info)
                     { static_cast<std::vector<unsigned>*>(info)->push_back(flags); },
                     &seen);
    // Polling reachable twice, then 0, then reachable with WWAN must give three callbacks: the
    // repeated reachable poll adds nothing. The callback's info pointer is `seen`, which gathers
    // the flags.
    NetReachability::ForceFlags(kNetReachabilityReachable);
    any->poll();
    any->poll();
    NetReachability::ForceFlags(0);
    any->poll();
    NetReachability::ForceFlags(kNetReachabilityReachable | kNetReachabilityIsWWAN);
    // isUsingCell and isReachable read the forced flags before any poll has taken them in.
    EXPECT_TRUE(any->isUsingCell());
    EXPECT_TRUE(any->isReachable());
    any->poll();
    EXPECT_EQ(seen, (std::vector<unsigned>{kNetReachabilityReachable, 0,
                                           kNetReachabilityReachable | kNetReachabilityIsWWAN}))
        << "a callback for each change, none for a repeat";
    delete any;
    // This plain TEST has no TearDown, so it lifts the forcing itself.
    NetReachability::ForceFlags(-1);
}
