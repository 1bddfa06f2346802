// Peer addresses: equality decides which peer a datagram belongs to.
#include "Network/MyIPAddress.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
// Builds an address one field at a time, so each case below can differ from its partner in exactly
// one field; the TCP port, broadcast port and peer id default to 0.
MyIPAddress Make(const char* ip, int udp, int tcp = 0, int broadcast = 0, int bt = 0)
{
    MyIPAddress a;
    a.setIP(ip);
    a.setUdpPort(udp);
    a.setTcpPort(tcp);
    a.setBroadcastPort(broadcast);
    a.setBtPeerId(bt);
    return a;
}
} // namespace

TEST(Address, EqualityAndOrder)
{
    struct Case
    {
        const char* what;
        MyIPAddress a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same", Make("10.0.0.1", 5), Make("10.0.0.1", 5), true},
        {"TCP port is not compared", Make("10.0.0.1", 5, 1), Make("10.0.0.1", 5, 2), true},
        {"broadcast port is", Make("10.0.0.1", 5, 0, 1), Make("10.0.0.1", 5, 0, 2), false},
        {"UDP port is", Make("10.0.0.1", 5), Make("10.0.0.1", 6), false},
        {"peer id is", Make("0.0.0.0", 0, 0, 0, 7), Make("0.0.0.0", 0, 0, 0, 8), false},
        {"IP text is", Make("10.0.0.1", 5), Make("10.0.0.2", 5), false},
        {"no IP text is 0.0.0.0", Make(nullptr, 5), Make("0.0.0.0", 5), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
        // The order agrees with equality: neither before the other exactly when equal.
        EXPECT_EQ(!(c.a < c.b) && !(c.b < c.a), c.equal) << c.what;
    }
    // The first two keys differ only in TCP port, which equality ignores, so they are one map key
    // and the second assignment replaces the first: two entries in all.
    std::map<MyIPAddress, int> peers;
    peers[Make("127.0.0.1", 31020, 1)] = 1;
    peers[Make("127.0.0.1", 31020, 2)] = 2;
    peers[Make("127.0.0.1", 31021)] = 3;
    EXPECT_EQ(peers.size(), 2u);
}

TEST(Address, TextFormsAndCopies)
{
    MyIPAddress empty(nullptr);
    EXPECT_STREQ(empty.getIP(), "0.0.0.0");
    EXPECT_EQ(empty.getUdpPort(), 0);
    MyIPAddress noColon("10.1.2.3");
    // Text without a colon is expected to leave the address equal to a default-constructed one.
    EXPECT_EQ(noColon, MyIPAddress());
    MyIPAddress withPort("10.1.2.3:31020");
    EXPECT_STREQ(withPort.getIP(), "10.1.2.3");
    EXPECT_EQ(withPort.getUdpPort(), 31020);
    // The port after the colon is expected to set both the UDP and the TCP port, while the
    // broadcast port stays 0.
    EXPECT_EQ(withPort.getTcpPort(), 31020);
    EXPECT_EQ(withPort.getBroadcastPort(), 0);

    MyIPAddress copy(empty);
    EXPECT_STREQ(copy.getIP(), "0.0.0.0");
    copy = withPort;
    EXPECT_STREQ(copy.getIP(), "10.1.2.3");
    // Self-assignment must keep the IP text intact.
    copy = copy;
    EXPECT_STREQ(copy.getIP(), "10.1.2.3");
    copy.setIP(nullptr);
    EXPECT_STREQ(copy.getIP(), "0.0.0.0");
}
