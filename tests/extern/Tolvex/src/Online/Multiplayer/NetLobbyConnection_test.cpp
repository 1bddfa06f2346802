// The lobby connection's framing against a plain listening socket of the test: what goes on the wire, and how
// received bytes become packets over the frames.
#include "Common/TolvexSocket.h"
#include "LobbyTestSupport.h"
#include "platform/Clock.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using lobby_test::hex;
using lobby_test::unhex;

namespace
{
class Listener
{
public:
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(fd, 1);
        socklen_t len = sizeof at;
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len);
        port = ntohs(at.sin_port);
    }
    ~Listener()
    {
        if (peer >= 0) close(peer);
        close(fd);
    }
    // Polls the connection's connect until it is made, and accepts it here.
    bool connect(Connection& c)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!c.connect())
        {
            if (c.getConnectStep() == Connection::STEP_FAILED || std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        peer = accept(fd, nullptr, nullptr);
        return peer >= 0;
    }
    void send(const std::string& hexBytes)
    {
        const std::vector<unsigned char> b = unhex(hexBytes);
        ASSERT_EQ(::send(peer, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Everything that arrived within a short while.
    std::string received()
    {
        std::string out;
        unsigned char buffer[8192];
        pollfd p = {peer, POLLIN, 0};
        while (poll(&p, 1, 50) == 1)
        {
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out += hex(buffer, static_cast<int>(n));
        }
        return out;
    }
    int fd = -1;
    int peer = -1;
    int port = 0;
};

TEST(NetLobbyConnection, ABodySplitOverFramesIsQueuedWhenWhole)
{
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    Listener server;
    ConnectionLobby c("127.0.0.1", server.port);
    ASSERT_TRUE(server.connect(c));
    EXPECT_TRUE(c.isConnected());
    // The establish packet went as the connection was made.
    const std::string establish = server.received();
    ASSERT_EQ(establish.size(), 24u);
    EXPECT_EQ(establish.substr(0, 12), "000a01020000");

    server.send("00");
    c.receiveDataLen();
    server.send("0a 0102 0000");
    c.receiveDataLen(); // the second length byte, not yet the body
    EXPECT_EQ(c.getNextIncomingPacket(), nullptr);
    c.receiveDataLen(); // 4 bytes of the body
    EXPECT_EQ(c.getNextIncomingPacket(), nullptr);
    server.send("0011 00000001 00");
    c.receiveDataLen();
    std::unique_ptr<DataPacket> p(c.getNextIncomingPacket());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hex(p->getMessageBody(), p->getMessageLen()), "01020000001100000001");
    // The next packet's length came with it and waits for the next frame.
    c.receiveDataLen();
    EXPECT_EQ(c.getNextIncomingPacket(), nullptr);

    // The largest message is taken whole; requests go out in the order they are made.
    server.send("06 0102 00000023");
    c.receiveDataLen(); // the rest of the length
    EXPECT_EQ(c.getNextIncomingPacket(), nullptr);
    c.receiveDataLen();
    p.reset(c.getNextIncomingPacket());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hex(p->getMessageBody(), p->getMessageLen()), "010200000023");
    ASSERT_EQ(c.sendSetPlayerStatusPackage(3), 1);
    ASSERT_EQ(c.sendLeaveLobbyPackage(), 1);
    EXPECT_EQ(server.received(), "000701020000002703"
                                 "0006010200000013");
    server.send("1000 0102 00000050" + std::string(2 * 4090, '0'));
    for (int i = 0; i < 50 && !c.getNextIncomingPacket(); ++i)
        c.receiveDataLen();
    EXPECT_TRUE(c.isConnected());

    // The peer closing ends the connection, and its queues.
    close(server.peer);
    server.peer = -1;
    for (int i = 0; i < 5 && c.isConnected(); ++i)
        c.receiveDataLen();
    EXPECT_FALSE(c.isConnected());
    EXPECT_EQ(c.getSocket(), nullptr);
    EXPECT_EQ(c.sendLeaveLobbyPackage(), 0);
}

TEST(NetLobbyConnection, TheBaseFramingUsesOneLengthByte)
{
    Listener server;
    Connection c("127.0.0.1", server.port);
    c.setName("ab");
    ASSERT_TRUE(server.connect(c));
    // "sw" and "sr" with one number, each behind its length byte.
    const std::string sent = server.received();
    ASSERT_EQ(sent.size(), 28u);
    EXPECT_EQ(sent.substr(0, 6), "067377");
    EXPECT_EQ(sent.substr(14, 6), "067372");
    EXPECT_EQ(sent.substr(6, 8), sent.substr(20, 8));
    server.send("03616263");
    for (int i = 0; i < 3; ++i)
        c.receiveDataLen();
    std::unique_ptr<DataPacket> p(c.getNextIncomingPacket());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hex(p->getMessageBody(), p->getMessageLen()), "616263");
    c.sendFinishConnectionPackage();
    EXPECT_EQ(server.received(), "027378");
}

TEST(NetLobbyConnection, NoHostOrNoServerFailsTheConnect)
{
    ConnectionLobby none(nullptr, 5);
    EXPECT_EQ(none.connect(), 0);
    EXPECT_EQ(none.getConnectStep(), Connection::STEP_FAILED);
    int port = 0;
    {
        Listener gone;
        port = gone.port;
    }
    ConnectionLobby refused("127.0.0.1", port);
    for (int i = 0; i < 2000 && refused.getConnectStep() != Connection::STEP_FAILED; ++i)
    {
        EXPECT_EQ(refused.connect(), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(refused.getConnectStep(), Connection::STEP_FAILED);
    // A packet for a connection that is not there is dropped.
    refused.addOutgoingPacket(new DataPacketLobby());
    EXPECT_EQ(refused.outgoingCount(), 0);
}
} // namespace
