// UDP and TCP sockets on loopback, the local-address rule, and the host lookup worker with its shared cache.
// Everything here talks to 127.0.0.0/8 only.
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkPeer.h"
#include "Network/NetworkSettings.h"
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
// Makes a UDP socket with no host and no observer and binds it with port 0; the tests use the
// return of Bind as the bound port. If creation fails it returns nullptr and leaves *port
// untouched.
std::unique_ptr<CMyIPhoneSocket> UdpSocket(int* port)
{
    auto s = std::make_unique<CMyIPhoneSocket>(nullptr, 0, nullptr);
    if (!s->CreateUdpSocket()) return nullptr;
    *port = s->Bind(nullptr, 0);
    return s;
}

// Polls until the condition holds, at most about two seconds: for the worker thread only.
template <typename F> bool WaitFor(F condition)
{
    // The loop runs 2000 times with a 1 ms sleep, plus one last check, so it gives up after at
    // least two seconds. Callers put the work in the lambda itself, such as Run or Pump, so each
    // poll also advances the code under test.
    for (int i = 0; i < 2000; ++i)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// The fixture runs Startup before each test and Clearup after it, then turns trace back on and
// resets the settings. The reset matters because several tests write straight into
// GetNetworkSettings(). Startup also empties the shared host cache, as the cache test shows, so
// each test starts with no cached names.
class NetSocket : public testing::Test
{
protected:
    void SetUp() override
    {
        CMyIPhoneSocket::Startup();
        CMyIPhoneSocket::SetTrace(false);
    }
    void TearDown() override
    {
        CMyIPhoneSocket::Clearup();
        CMyIPhoneSocket::SetTrace(true);
        ResetNetworkSettings();
    }
};
} // namespace

// ResetNetworkSettings rereads the environment, so each check needs a reset first. 70000 is above
// 65535, so the discovery port keeps its default 6654 while 40000 is taken. The variables are
// unset and the settings reset again at the end, so later tests see the defaults.
TEST(NetSettings, DefaultsAreTheGamesPortsAndTheGlobalBroadcast)
{
    unsetenv("TESSIM_NET_PORT");
    unsetenv("TESSIM_NET_DISCOVERY_PORT");
    unsetenv("TESSIM_NET_BROADCAST");
    unsetenv("TESSIM_NET_LOCAL_IP");
    ResetNetworkSettings();
    EXPECT_EQ(GetNetworkSettings().gamePort, 31020);
    EXPECT_EQ(GetNetworkSettings().discoveryPort, 6654);
    EXPECT_STREQ(GetNetworkSettings().broadcastAddress, "255.255.255.255");
    EXPECT_STREQ(GetNetworkSettings().localAddress, "");
    setenv("TESSIM_NET_PORT", "40000", 1);
    setenv("TESSIM_NET_DISCOVERY_PORT", "70000", 1);
    setenv("TESSIM_NET_BROADCAST", "127.255.255.255", 1);
    ResetNetworkSettings();
    EXPECT_EQ(GetNetworkSettings().gamePort, 40000);
    EXPECT_EQ(GetNetworkSettings().discoveryPort, 6654) << "not a port: the default stays";
    EXPECT_STREQ(GetNetworkSettings().broadcastAddress, "127.255.255.255");
    unsetenv("TESSIM_NET_PORT");
    unsetenv("TESSIM_NET_DISCOVERY_PORT");
    unsetenv("TESSIM_NET_BROADCAST");
    ResetNetworkSettings();
}

TEST(NetLocalAddress, LastUsableAddressWinsAndLinkLocalOnlyWhenFirst)
{
    using A = CMyIPhoneSocket::SInterfaceAddr;
    struct Case
    {
        const char* what;
        std::vector<A> list;
        const char* expected;
    };
    const Case cases[] = {
        {"only loopback", {{"lo", true, "127.0.0.1"}}, ""},
        {"nothing", {}, ""},
        {"wifi then link-local",
         {{"lo", true, "127.0.0.1"}, {"en0", true, "192.168.1.5"}, {"en1", true, "169.254.3.4"}},
         "192.168.1.5"},
        {"link-local alone", {{"lo", true, "127.0.0.1"}, {"en1", true, "169.254.3.4"}}, "169.254.3.4"},
        {"link-local then wifi", {{"en1", true, "169.254.3.4"}, {"en0", true, "192.168.1.5"}}, "192.168.1.5"},
        {"last of two wins", {{"en0", true, "10.0.0.2"}, {"en2", true, "192.168.1.5"}}, "192.168.1.5"},
        {"down interfaces do not count",
         {{"en0", true, "10.0.0.2"}, {"en2", false, "192.168.1.5"}},
         "10.0.0.2"},
        {"other loopback addresses count", {{"lo", true, "127.0.0.2"}}, "127.0.0.2"},
    };
    // The "nothing" case passes an empty vector, so the pointer may be null with a count of 0, and
    // the result must still be "".
    for (const Case& c : cases)
        EXPECT_EQ(CMyIPhoneSocket::SelectLocalIP(c.list.data(), static_cast<int>(c.list.size())), c.expected)
            << c.what;
}

TEST_F(NetSocket, LocalAddressFromTheInterfacesOrTheSetting)
{
    CMyIPhoneSocket s(nullptr, 0, nullptr);
    char ip[16] = {};
    if (s.GetLocalIP(ip))
    {
        EXPECT_STRNE(ip, "127.0.0.1");
        in_addr a;
        EXPECT_EQ(inet_pton(AF_INET, ip, &a), 1) << ip;
    }
    std::strcpy(GetNetworkSettings().localAddress, "127.0.0.1");
    ASSERT_TRUE(s.GetLocalIP(ip));
    EXPECT_STREQ(ip, "127.0.0.1");
}

// Two sockets on loopback each get their own port. A Select that returns 0 or less before any send
// shows that nothing is readable yet. The datagram is sent, and the receiver waits for Select to
// report data before it reads.
TEST_F(NetSocket, UdpDatagramsBetweenTwoSocketsOnLoopback)
{
    int portA = 0, portB = 0;
    auto a = UdpSocket(&portA);
    auto b = UdpSocket(&portB);
    ASSERT_TRUE(a && b);
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);
    EXPECT_EQ(b->GetSocketPort(), portB);
    EXPECT_LE(b->Select(CMyPlayerSocket::SELECT_READ), 0);
    EXPECT_FALSE(b->IsReadyForRW());
    const char data[] = "\xFF\xFD\x01\x00\x00";
    EXPECT_EQ(a->SendTo(data, 5, "127.0.0.1", portB), 5);
    ASSERT_TRUE(WaitFor([&] { return b->Select(CMyPlayerSocket::SELECT_READ) > 0; }));
    EXPECT_TRUE(b->IsReadyForRW());
    char buffer[64];
    char* ip = nullptr;
    int port = 0;
    // RecvFromUnkownIP hands back the sender address in a buffer allocated with new[], and the
    // caller frees it with delete[]. When nothing is waiting, it returns 0 or less and sets ip to
    // nullptr, so the pointer freed above is not reused.
    EXPECT_EQ(b->RecvFromUnkownIP(buffer, sizeof buffer, &ip, &port), 5);
    ASSERT_NE(ip, nullptr);
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_EQ(port, portA);
    EXPECT_EQ(std::memcmp(buffer, data, 5), 0);
    delete[] ip;
    // Nothing more waiting: the read does not block the frame.
    EXPECT_LE(b->RecvFromUnkownIP(buffer, sizeof buffer, &ip, &port), 0);
    EXPECT_EQ(ip, nullptr);
    // A destination that does not parse as an address fails with -1 without sending. Once the
    // socket is closed, Select returns -1, both for a named flag and for a value cast in from
    // outside the named ones.
    EXPECT_EQ(a->SendTo(data, 5, "not an address", portB), -1);
    EXPECT_TRUE(a->CloseSocket());
    EXPECT_EQ(a->Select(CMyPlayerSocket::SELECT_READ), -1);
    EXPECT_EQ(a->Select(static_cast<CMyPlayerSocket::XSocketSelectFlag>(5)), -1);
}

// When the requested port is taken, Bind tries higher ports, at most kMaxBindTries of them. For
// example, with taken = 50000 the result lies in 50001..50000+kMaxBindTries. A socket that was
// never created cannot bind at all, so Bind returns -1.
TEST_F(NetSocket, BindOnATakenPortMovesUpAndAMissingSocketNeverBinds)
{
    int taken = 0;
    auto first = UdpSocket(&taken);
    ASSERT_GT(taken, 0);
    CMyIPhoneSocket second(nullptr, 0, nullptr);
    ASSERT_TRUE(second.CreateUdpSocket());
    const int bound = second.Bind(nullptr, static_cast<unsigned short>(taken));
    EXPECT_GT(bound, taken);
    EXPECT_LE(bound, taken + CMyIPhoneSocket::kMaxBindTries);
    CMyIPhoneSocket never(nullptr, 0, nullptr);
    EXPECT_EQ(never.Bind(nullptr, 31020), -1);
}

TEST_F(NetSocket, BroadcastGoesToTheConfiguredAddress)
{
    std::strcpy(GetNetworkSettings().broadcastAddress, "127.255.255.255");
    int portR = 0, portS = 0;
    auto receiver = UdpSocket(&portR);
    auto sender = UdpSocket(&portS);
    ASSERT_TRUE(receiver && sender);
    ASSERT_TRUE(sender->SetBroadcast());
    EXPECT_EQ(sender->SendBroadcast("room", 4, portR), 4);
    ASSERT_TRUE(WaitFor([&] { return receiver->Select(CMyPlayerSocket::SELECT_READ) > 0; }));
    char buffer[16];
    char* ip = nullptr;
    int port = 0;
    EXPECT_EQ(receiver->RecvFromUnkownIP(buffer, sizeof buffer, &ip, &port), 4);
    EXPECT_EQ(port, portS);
    delete[] ip;
    CMyIPhoneSocket closed(nullptr, 0, nullptr);
    EXPECT_FALSE(closed.SetBroadcast());
    EXPECT_EQ(closed.SendBroadcast("x", 1, portR), -1);
}

// A null name or a 1025-character name returns nullptr at once. A valid name starts the lookup on
// a worker, so the first call returns nullptr and later calls poll until the entry appears. The
// result goes into a cache shared by all sockets, so a second socket gets the entry on its first
// call and starts no lookup.
TEST_F(NetSocket, HostLookupRunsOnAWorkerAndFillsTheSharedCache)
{
    CMyIPhoneSocket s(nullptr, 0, nullptr);
    EXPECT_EQ(s.GetHostByName(nullptr), nullptr);
    EXPECT_EQ(s.GetHostByName(std::string(1025, 'a').c_str()), nullptr);
    EXPECT_EQ(s.GetHostByName("localhost"), nullptr) << "the first call only starts the lookup";
    const SHostEntry* e = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (e = s.GetHostByName("localhost")) != nullptr; }));
    EXPECT_EQ(e->addrLength, 4);
    EXPECT_EQ(e->addr[0], 127);
    EXPECT_EQ(CMyIPhoneSocket::HostCacheCount(), 1);
    // Another socket finds the name in the cache at once.
    CMyIPhoneSocket other(nullptr, 0, nullptr);
    ASSERT_NE(other.GetHostByName("localhost"), nullptr);
    EXPECT_FALSE(other.IsLookupRunning());
}

TEST_F(NetSocket, CacheKeepsFourNamesAndAFifthStillResolves)
{
    const char* names[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (const char* name : names)
    {
        CMyIPhoneSocket s(nullptr, 0, nullptr);
        s.GetHostByName(name);
        const SHostEntry* e = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (e = s.GetHostByName(name)) != nullptr; })) << name;
        EXPECT_EQ(e->addr[3], name[8] - '0');
    }
    EXPECT_EQ(CMyIPhoneSocket::HostCacheCount(), 4);
    CMyIPhoneSocket::Startup();
    EXPECT_EQ(CMyIPhoneSocket::HostCacheCount(), 0);
}

// After a failed lookup the socket records the failure, and asking for the same name again returns
// nullptr without starting a new lookup. ConnectByName returns 0 and moves straight to
// CONNECT_FAILED. Start and Run then end in the error state.
TEST_F(NetSocket, FailedLookupIsNotRepeatedAndAConnectGivesUp)
{
    // Names that fail inside the resolver without asking any server.
    for (const char* name : {"", "a..b"})
    {
        CMyIPhoneSocket s(name, 80, nullptr);
        EXPECT_EQ(s.GetHostByName(name), nullptr);
        ASSERT_TRUE(WaitFor([&] { return !s.IsLookupRunning(); }));
        EXPECT_TRUE(s.HasLookupFailed());
        EXPECT_EQ(s.GetHostByName(name), nullptr);
        EXPECT_FALSE(s.IsLookupRunning()) << "no second lookup of a failed name";
        EXPECT_EQ(s.ConnectByName(name), 0);
        EXPECT_EQ(s.GetConnectState(), CMyIPhoneSocket::CONNECT_FAILED);
        s.Start();
        s.Run();
        EXPECT_TRUE(s.IsErrorOccurred());
    }
}

// Eight sockets are destroyed right after each one starts a lookup. A fresh socket must still get
// an answer afterwards, so the worker and the cache keep working after their requesters are gone.
TEST_F(NetSocket, DestroyingASocketDuringItsLookupIsSafe)
{
    for (int i = 0; i < 8; ++i)
    {
        auto s = std::make_unique<CMyIPhoneSocket>(nullptr, 0, nullptr);
        s->GetHostByName("localhost");
    }
    CMyIPhoneSocket last(nullptr, 0, nullptr);
    ASSERT_TRUE(WaitFor([&] { return last.GetHostByName("localhost") != nullptr; }));
}

namespace
{
// The observer supplies the bytes to send and receives each reply. It counts the calls so a test
// can check that the reply arrives exactly once.
struct Request : CMyPlayerSocketObserver
{
    std::string request = "GET / HTTP/1.0\r\n\r\n";
    std::string reply;
    int replies = 0;
    const char* GetRequestData() override { return request.data(); }
    int GetRequestLength() override { return static_cast<int>(request.size()); }
    void OnReply(const char* data, int length) override
    {
        reply.assign(data, static_cast<size_t>(length));
        ++replies;
    }
};

// A one-shot TCP server on 127.0.0.1 that answers the first request with `answer`, in two pieces.
struct OneShotServer
{
    int fd = -1;
    int port = 0;
    std::string got;
    std::thread thread;
    // The server binds port 0 on loopback, reads back the chosen port with getsockname and listens
    // with a backlog of one. The thread accepts a single client and reads once, at most 256 bytes.
    // It then sends the answer in two halves 5 ms apart, so the client must join pieces; a 60-byte
    // answer goes out as 30 and 30.
    explicit OneShotServer(std::string answer)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(fd, 1);
        thread = std::thread(
            [this, answer]
            {
                const int c = accept(fd, nullptr, nullptr);
                if (c < 0) return;
                char buffer[256];
                const ssize_t n = recv(c, buffer, sizeof buffer, 0);
                if (n > 0) got.assign(buffer, static_cast<size_t>(n));
                const size_t half = answer.size() / 2;
                send(c, answer.data(), half, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                send(c, answer.data() + half, answer.size() - half, 0);
                close(c);
            });
    }
    // Shutting down the listening socket before the join lets a thread still blocked in accept
    // return, because accept then gives a negative result and the thread exits.
    ~OneShotServer()
    {
        shutdown(fd, SHUT_RDWR);
        if (thread.joinable()) thread.join();
        close(fd);
    }
};
} // namespace

// Start begins the exchange and each Run advances it until it is no longer in progress. The
// observer gets only the body, the 11 bytes that Content-Length announces. The server thread is
// joined before `got` is read, because that thread writes it.
TEST_F(NetSocket, RequestMachineSendsAndCollectsAReply)
{
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello world");
    Request request;
    CMyIPhoneSocket s("127.0.0.1", server.port, &request);
    s.Start();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            s.Run();
            return !s.IsInProgress();
        }));
    EXPECT_EQ(s.GetState(), CMyPlayerSocket::STATE_DONE);
    EXPECT_EQ(request.replies, 1);
    EXPECT_EQ(request.reply, "hello world");
    if (server.thread.joinable()) server.thread.join();
    EXPECT_EQ(server.got, request.request);
}

// The probe binds a free port and is destroyed at the end of its block, so nothing listens there
// afterwards. The first ConnectTo returns 0 without a result, and repeated calls then drive the
// connect until the state becomes CONNECT_FAILED.
TEST_F(NetSocket, ConnectToARefusingPortFails)
{
    // A port that was bound and closed again: nobody listens there.
    int port = 0;
    {
        auto probe = std::make_unique<CMyIPhoneSocket>(nullptr, 0, nullptr);
        probe->CreateTcpSocket();
        port = probe->Bind(nullptr, 0);
    }
    CMyIPhoneSocket s(nullptr, 0, nullptr);
    ASSERT_TRUE(s.CreateTcpSocket());
    EXPECT_EQ(s.ConnectTo("127.0.0.1", port), 0);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            s.ConnectTo("127.0.0.1", port);
            return s.GetConnectState() == CMyIPhoneSocket::CONNECT_FAILED;
        }));
    EXPECT_TRUE(s.IsErrorOccurred());
}

// The subclass exists only to reach the protected reply buffer and CalculateTotalLength. The cases
// show the rules: -1 until the blank line that ends the headers arrives, 0 when there is no
// Content-Length, the header value even without a space or among other headers, whatever part of
// the body has come, and 0 for a negative value.
TEST(NetReply, TotalLengthFromTheHeader)
{
    struct Probe : CMyIPhoneSocket
    {
        Probe() : CMyIPhoneSocket(nullptr, 0, nullptr) {}
        int Length(const char* reply)
        {
            m_strReply = reply;
            return CalculateTotalLength();
        }
    } p;
    EXPECT_EQ(p.Length("HTTP/1.0 200 OK\r\nContent-Length: 12"), -1);
    EXPECT_EQ(p.Length("HTTP/1.0 200 OK\r\n\r\nbody"), 0);
    EXPECT_EQ(p.Length("HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n"), 12);
    EXPECT_EQ(p.Length("HTTP/1.0 200 OK\r\nX: 1\r\nContent-Length:7\r\nY: 2\r\n\r\nabc"), 7);
    EXPECT_EQ(p.Length("HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n"), 0);
}

namespace
{
// The sink reads the first int of each packet and then deletes the packet, so every delivered
// packet becomes the sink's to free.
struct QueueSink : CNetworkPeerSink
{
    std::vector<int> got;
    void addToReceivedPacketList(int, CDataPacketBase* packet) override
    {
        int v = -1;
        packet->getInt(v);
        got.push_back(v);
        delete packet;
    }
};

// A peer on its own UDP socket, driven as the network session drives it: datagrams in, then a flush.
struct SocketPeer
{
    CMyIPhoneSocket socket{nullptr, 0, nullptr};
    int port = 0;
    QueueSink sink;
    std::unique_ptr<CNetworkPeer> peer;

    // The peer itself is created later, by Aim, once the other side's port is known.
    SocketPeer()
    {
        socket.CreateUdpSocket();
        port = socket.Bind(nullptr, 0);
    }
    void Aim(int remote)
    {
        MyIPAddress a;
        a.setIP("127.0.0.1");
        a.setUdpPort(remote);
        peer = std::make_unique<CNetworkPeer>(a, &sink);
    }
    // Update runs first. Then every waiting datagram is parsed, tagged with its sender address and
    // port, and handed to the peer; the address buffer is freed on each pass. Finally
    // GetToSendPacket is called until it returns 0. The continue still rechecks `more`, so an
    // empty packet is skipped without stopping the drain.
    void Pump()
    {
        peer->Update();
        char buffer[MyDefaultDataPacket::kMaxFrame];
        char* ip = nullptr;
        int from = 0;
        while (socket.Select(CMyPlayerSocket::SELECT_READ) > 0)
        {
            const int n = socket.RecvFromUnkownIP(buffer, sizeof buffer, &ip, &from);
            if (n <= 0) break;
            MyDefaultDataPacket p;
            if (p.String2Packet(buffer, n) > 0)
            {
                p.setIP(ip);
                p.setPort(from);
                peer->HandleReceivedPacket(&p);
            }
            delete[] ip;
        }
        for (int more = 1; more;)
        {
            ContentDataPacket out;
            more = peer->GetToSendPacket(out);
            if (!out.getMessageLen()) continue;
            int len = 0;
            out.Packet2String(buffer, len);
            socket.SendTo(buffer, len, "127.0.0.1", peer->GetAddress().getUdpPort());
        }
    }
};
} // namespace

// The peer sends 300 ints as reliable ordered messages, and the test pumps both peers until b's
// sink holds all 300. Then it checks that a reached STATE_CONNECTED and that the values arrived in
// send order. Trace is off for the run and turned back on at the end.
TEST_F(NetSocket, TwoPeersConnectAndDeliverInOrderOverLoopbackUdp)
{
    CNetworkPeer::SetTrace(false);
    SocketPeer a, b;
    a.Aim(b.port);
    b.Aim(a.port);
    a.peer->Connect();
    for (int i = 0; i < 300; ++i)
    {
        MyDefaultDataPacket p;
        p.addInt(i);
        a.peer->AddToSendBuffer(&p, MESSAGE_RELIABLE_ORDERED, 0, 1);
    }
    ASSERT_TRUE(WaitFor(
        [&]
        {
            a.Pump();
            b.Pump();
            return b.sink.got.size() == 300;
        }));
    EXPECT_EQ(a.peer->GetState(), CNetworkPeer::STATE_CONNECTED);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(b.sink.got[i], i);
    CNetworkPeer::SetTrace(true);
}
