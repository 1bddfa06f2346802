// The rest of the overlay's platform socket on loopback: datagrams to one address and as broadcasts, and a
// listening socket that accepts a connection.
#include "Online/TolvexSocket.h"
#include "Online/ZP_API.h"
#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace orvane;

namespace
{
// Wraps the factory's raw pointer so each socket is deleted when the test leaves, a failed ASSERT
// included; the host is cast to char* only because GetSocket takes it that way.
std::unique_ptr<TolvexSocket> socketFor(const char* host = nullptr, int port = 0)
{
    return std::unique_ptr<TolvexSocket>(
        TolvexSocketFactory::GetSocket(const_cast<char*>(host), port, nullptr));
}

// Waits until the socket has something to read.
bool readable(TolvexSocket& s)
{
    // Polls Select through pumpUntil, so a socket that never becomes readable makes this return
    // false after the helper's real-time bound instead of hanging the test.
    return orvane_test::pumpUntil([&] { return s.Select(XSOCKET_READ) > 0; });
}
} // namespace

TEST(NetOverlaySocket, DatagramsToOneAddressAndAsBroadcasts)
{
    auto receiver = socketFor();
    auto sender = socketFor();
    ASSERT_TRUE(receiver->CreateUdpSocket());
    ASSERT_TRUE(sender->CreateUdpSocket());
    EXPECT_EQ(receiver->GetSocketType(), 2);
    char any[] = "";
    // Bind takes a writable char*, hence the array; port 0 lets the system pick a free port, which
    // GetSocketPort then reads back.
    ASSERT_TRUE(receiver->Bind(any, 0));
    const int port = receiver->GetSocketPort();
    ASSERT_GT(port, 0);

    ASSERT_EQ(sender->SendTo("ping", 4, "127.0.0.1", port), 4);
    ASSERT_TRUE(readable(*receiver));
    EXPECT_TRUE(receiver->IsReadyForRW());
    char buffer[16] = {0};
    char* from = nullptr;
    int fromPort = 0;
    // The sender's address comes back in an array that this caller owns and frees with delete[]
    // after the checks.
    ASSERT_EQ(receiver->RecvFromUnkownIP(buffer, sizeof buffer, &from, &fromPort), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_STREQ(from, "127.0.0.1");
    EXPECT_GT(fromPort, 0);
    delete[] from;

    // The broadcast target is read from the global settings; the loopback broadcast keeps the
    // datagram on this machine, and the settings are set back to their defaults further down so
    // later tests start from them.
    onlineSettings().broadcastAddress = "127.255.255.255";
    ASSERT_TRUE(sender->SetBroadcast());
    ASSERT_EQ(sender->SendBroadcast("all", 3, port), 3);
    ASSERT_TRUE(readable(*receiver));
    ASSERT_EQ(receiver->RecvFrom(buffer, sizeof buffer, "127.0.0.1", 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "all");
    onlineSettings() = OnlineSettings();
    EXPECT_EQ(sender->SendTo("x", 1, "not an address", port), -1);
}

TEST(NetOverlaySocket, AListeningSocketAcceptsAConnection)
{
    orvane_test::ScopedResolver resolver;
    auto listener = socketFor();
    ASSERT_TRUE(listener->CreateTcpSocket());
    char loopback[] = "127.0.0.1";
    ASSERT_TRUE(listener->Bind(loopback, 0));
    ASSERT_TRUE(listener->Listen(4));
    EXPECT_STREQ(listener->GetSocketAddr(), "127.0.0.1");
    const int port = listener->GetSocketPort();

    char name[] = "listener.test";
    auto client = socketFor(name, port);
    ASSERT_TRUE(client->CreateTcpSocket());
    ASSERT_TRUE(client->ConnectByName(name));
    // Accept hands over a new socket for the incoming connection, owned here by the unique_ptr.
    std::unique_ptr<TolvexSocket> peer(listener->Accept());
    ASSERT_NE(peer, nullptr);
    EXPECT_STREQ(peer->GetAcceptIP(), "127.0.0.1");
    EXPECT_GT(peer->GetAcceptPort(), 0);
    EXPECT_EQ(peer->GetSocketType(), 1);
    ASSERT_EQ(client->Send("hello", 5), 5);
    ASSERT_TRUE(readable(*peer));
    char buffer[8] = {0};
    EXPECT_EQ(peer->Recv(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    char local[INET_ADDRSTRLEN];
    EXPECT_TRUE(client->GetLocalIP(local));
    EXPECT_STREQ(local, "127.0.0.1");
    char* host = nullptr;
    // The name is allocated by GetHostName and freed by the caller.
    EXPECT_TRUE(client->GetHostName(&host));
    EXPECT_GT(std::strlen(host), 0u);
    delete[] host;
    char nowhere[] = "nowhere.invalid";
    EXPECT_FALSE(client->ConnectByName(nowhere));
}
