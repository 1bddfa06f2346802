// The network session: peers per address, broadcast datagrams, the flush, refused sends, the cap on peers
// made by datagrams from new addresses, and a move of this device's address.
#include "NetTransportTestSupport.h"
#include "Network/MessageData.h"
#include "Network/NetWorkSession.h"
#include <gtest/gtest.h>

using namespace net_test;

namespace
{
// Sets only the IP text and UDP port; the TCP port keeps whatever MyIPAddress starts with.
MyIPAddress Addr(const char* ip, int port)
{
    MyIPAddress a;
    a.setIP(ip);
    a.setUdpPort(port);
    return a;
}

// Builds one datagram holding a head and a nested body with a single int. The head's message id is
// the value itself, so values 1, 2 and 3 give datagrams with distinct ids.
std::vector<unsigned char> DataDatagram(int value, int dataType = 1, int channel = 0)
{
    ContentDataPacket body;
    body.addInt(value);
    ContentDataPacket dg;
    dg.setDataType(dataType);
    TMessageHead head;
    head.nMsgId = value;
    head.byChannel = static_cast<unsigned char>(channel);
    // The head goes before the nested packet it describes, which is the order the session reads
    // them in.
    WriteMessageHead(dg, head);
    dg.addPacket(&body);
    return FrameOf(dg);
}

struct SessionFixture
{
    SessionFixture()
    {
        t = new FakeTransport(&hub, "127.0.0.1", 5000);
        s.Init(ENV::MULTI_PLAYER_STYLE_WIFI, t);
    }
    // Declared first, so the hub outlives the session and anything the session tears down, since
    // members are destroyed in reverse order.
    FakeHub hub;
    FakeTransport* t;
    CNetWorkSession s;
};
} // namespace

TEST(NetSession, ABroadcastDatagramDeliversEachOfItsPacketsWithoutAPeer)
{
    SessionFixture f;
    ContentDataPacket dg;
    dg.setDataType(CNetWorkSession::kBroadcastDataType);
    // Two head-and-body pairs share one datagram, and each pair comes out as its own received
    // packet, in order.
    for (int i = 0; i < 2; ++i)
    {
        TMessageHead head;
        head.byChannel = CNetWorkSession::kBroadcastChannel;
        WriteMessageHead(dg, head);
        ContentDataPacket body;
        body.addInt(100 + i);
        dg.addPacket(&body);
    }
    const MyIPAddress from = Addr("127.0.0.8", 6654);
    f.t->Inject(from, FrameOf(dg));
    f.s.Update();
    EXPECT_EQ(f.s.GetPeerCount(), 0u);
    for (int i = 0; i < 2; ++i)
    {
        CDataPacketBase* p = nullptr;
        // Bit n of the mask selects channel n, so this call takes only broadcast-channel packets.
        ASSERT_TRUE(f.s.ReceivePacket(p, 1 << CNetWorkSession::kBroadcastChannel));
        int v = 0;
        p->getInt(v);
        EXPECT_EQ(v, 100 + i);
        EXPECT_EQ(p->getAddr(), from);
        delete p;
    }
    CDataPacketBase* none = nullptr;
    // With ~0 every channel is asked for; nothing is left, and the out pointer stays null.
    EXPECT_FALSE(f.s.ReceivePacket(none, ~0));
    EXPECT_EQ(none, nullptr);
}

TEST(NetSession, MalformedBroadcastsDeliverOnlyWhatIsWhole)
{
    SessionFixture f;
    ContentDataPacket dg;
    dg.setDataType(CNetWorkSession::kBroadcastDataType);
    TMessageHead head;
    head.byChannel = 200; // beyond the channels a mask can name
    WriteMessageHead(dg, head);
    ContentDataPacket body;
    body.addInt(1);
    dg.addPacket(&body);
    head.byChannel = 30;
    WriteMessageHead(dg, head);
    dg.addShort(500); // a nested length running past the datagram
    dg.addInt(2);
    f.t->Inject(Addr("127.0.0.8", 6654), FrameOf(dg));
    f.s.Update();
    // Nothing is received: channel 200 lies past any mask, and the second piece is cut short by
    // its length of 500.
    EXPECT_EQ(f.s.GetReceivedCount(), 0u);
}

TEST(NetSession, ADatagramFromANewAddressMakesOnePeerAndTheNextReusesIt)
{
    SessionFixture f;
    const MyIPAddress from = Addr("127.0.0.8", 31020);
    f.t->Inject(from, DataDatagram(1));
    f.t->Inject(from, DataDatagram(2));
    f.s.Update();
    EXPECT_EQ(f.s.GetPeerCount(), 1u);
    ASSERT_NE(f.s.getPeer(from), nullptr);
    // A peer made by incoming data stays idle: no handshake starts, and its data is delivered at
    // once.
    EXPECT_EQ(f.s.getPeer(from)->GetState(), CNetworkPeer::STATE_IDLE);
    EXPECT_EQ(f.s.GetReceivedCount(), 2u) << "data before a connection is delivered at once";
    MyIPAddress sameButTcp = from;
    sameButTcp.setTcpPort(99);
    // Peers are keyed by IP and UDP port, so a different TCP port finds the same peer instead of
    // adding a new one.
    EXPECT_EQ(f.s.addPeer(sameButTcp), f.s.getPeer(from));
    f.s.RemovePeer(from);
    EXPECT_EQ(f.s.GetPeerCount(), 0u);
    // Removing an address that has no peer is harmless.
    f.s.RemovePeer(from);
}

TEST(NetSession, AFloodOfSpoofedSourcesKeepsThePeersBounded)
{
    SessionFixture f;
    // A connected peer and one the application sent to.
    FakeTransport* other = new FakeTransport(&f.hub, "127.0.0.2", 5000);
    CNetWorkSession remote;
    remote.Init(ENV::MULTI_PLAYER_STYLE_WIFI, other);
    // Four rounds of flush and update on both sides carry the handshake steps across the shared
    // hub.
    f.s.connect(other->local);
    for (int i = 0; i < 4; ++i)
    {
        f.s.Flush();
        remote.Update();
        remote.Flush();
        f.s.Update();
    }
    ASSERT_EQ(f.s.getPeer(other->local)->GetState(), CNetworkPeer::STATE_CONNECTED);
    // 40 frames of 250 make 10,000 spoofed sources; the bytes of n fill 10.x.y.z, so n = 300 gives
    // 10.0.1.44.
    for (int frame = 0; frame < 40; ++frame)
    {
        for (int i = 0; i < 250; ++i)
        {
            const int n = frame * 250 + i;
            char ip[32];
            std::snprintf(ip, sizeof ip, "10.%d.%d.%d", (n >> 16) & 255, (n >> 8) & 255, n & 255);
            // Connect requests, which make every new peer queue a reply.
            ContentDataPacket dg;
            TMessageHead head;
            head.byType = 4;
            head.byFlags = 1;
            WriteMessageHead(dg, head);
            ContentDataPacket empty;
            dg.addPacket(&empty);
            f.t->Inject(Addr(ip, 31020), FrameOf(dg));
        }
        f.s.Update();
        // Checked after each frame's Update and before its Flush, while the queued replies are
        // still held.
        ASSERT_LE(f.s.GetPeerCount(), CNetWorkSession::kMaxPeers);
        f.s.Flush();
    }
    ASSERT_NE(f.s.getPeer(other->local), nullptr) << "a connected peer is never pushed out";
    EXPECT_EQ(f.s.getPeer(other->local)->GetState(), CNetworkPeer::STATE_CONNECTED);
    // A legitimate newcomer still gets in.
    f.t->Inject(Addr("127.0.0.3", 31020), DataDatagram(5));
    f.s.Update();
    EXPECT_NE(f.s.getPeer(Addr("127.0.0.3", 31020)), nullptr);
}

TEST(NetSession, DatagramsTakenInOneUpdateAreBounded)
{
    SessionFixture f;
    const MyIPAddress from = Addr("127.0.0.8", 31020);
    // 3,000 datagrams from one address, far more than a single Update may take.
    for (int i = 0; i < 3000; ++i)
        f.t->Inject(from, DataDatagram(i + 1));
    f.s.Update();
    EXPECT_LE(f.s.GetReceivedCount(), CNetWorkSession::kMaxReceived);
    EXPECT_GT(f.t->inbound.size(), 0u) << "the rest waits for later frames";
}

TEST(NetSession, TwoHundredQueuedGamePacketsLeaveInFourDatagramsOfOneFlush)
{
    SessionFixture f;
    const MyIPAddress to = Addr("127.0.0.2", 31020);
    ContentDataPacket game;
    game.addInt(PACKET_GAME_DATA);
    SMessageData m = SMessageData::Make(MSG_PUT_PIECE_C1, 0);
    WriteGameData(game, m);
    ASSERT_EQ(game.getMessageLen(), 52);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(f.s.Send(to, &game, MESSAGE_RELIABLE_ORDERED, 0, 0));
    f.s.Flush();
    // 200 messages, at most 55 per datagram, go as 55, 55, 55 and 35, which makes four datagrams.
    ASSERT_EQ(f.t->sent.size(), 4u);
    for (const auto& sent : f.t->sent)
        EXPECT_EQ(sent.ip, "127.0.0.2");
    // A full datagram is 5 bytes of frame plus 55 messages of 74 bytes, each being the 52-byte
    // body and 22 bytes more.
    EXPECT_EQ(f.t->sent[0].frame.size(), 5u + 55 * 74);
}

TEST(NetSession, ARefusedDatagramDisconnectsItsPeer)
{
    SessionFixture f;
    FakeTransport* other = new FakeTransport(&f.hub, "127.0.0.2", 5000);
    CNetWorkSession remote;
    remote.Init(ENV::MULTI_PLAYER_STYLE_WIFI, other);
    f.s.connect(other->local);
    for (int i = 0; i < 4; ++i)
    {
        f.s.Flush();
        remote.Update();
        remote.Flush();
        f.s.Update();
    }
    ASSERT_EQ(f.s.getPeer(other->local)->GetState(), CNetworkPeer::STATE_CONNECTED);
    // From here every SendPacketTo fails, and the session answers the failed flush by moving the
    // peer to disconnecting.
    f.t->refuseSends = true;
    ContentDataPacket p;
    p.addInt(PACKET_GAME_DATA);
    f.s.Send(other->local, &p, MESSAGE_RELIABLE_ORDERED, 0, 0);
    f.s.Flush();
    EXPECT_EQ(f.s.getPeer(other->local)->GetState(), CNetworkPeer::STATE_DISCONNECTING);
}

TEST(NetSession, AfterReleaseNothingIsLeft)
{
    SessionFixture f;
    f.t->Inject(Addr("127.0.0.8", 31020), DataDatagram(1));
    f.s.Update();
    f.s.Release();
    EXPECT_STREQ(f.s.GetLocalAddr().getIP(), "0.0.0.0");
    EXPECT_EQ(f.s.getDeviceState(), 0);
    EXPECT_EQ(f.s.GetPeerCount(), 0u);
    EXPECT_EQ(f.s.GetReceivedCount(), 0u);
    // Update and Flush still run on a released session.
    f.s.Update();
    f.s.Flush();
}

TEST(NetSession, AMoveOfThisDevicesAddressDropsThePeersReachedThroughTheOldOne)
{
    SessionFixture f;
    f.t->Inject(Addr("127.0.0.8", 31020), DataDatagram(1));
    f.s.Update();
    // One peer made by incoming data and one made by connect give two peers on the old local
    // address.
    f.s.connect(Addr("127.0.0.9", 31020));
    ASSERT_EQ(f.s.GetPeerCount(), 2u);
    f.s.Update();
    EXPECT_EQ(f.s.GetPeerCount(), 2u) << "the same address keeps them";
    // Moving the transport's own UDP port from 5000 to 5001 is seen on the next Update, which
    // drops both peers.
    f.t->local.setUdpPort(5001);
    f.s.Update();
    EXPECT_EQ(f.s.GetPeerCount(), 0u);
}

TEST(NetSession, ReceivedPacketsAreTakenByChannelMask)
{
    SessionFixture f;
    f.s.addToReceivedPacketList(3, new ContentDataPacket());
    f.s.addToReceivedPacketList(0, new ContentDataPacket());
    CDataPacketBase* p = nullptr;
    // The mask 1 takes only the channel-0 packet, even though the channel-3 packet was queued
    // first; the caller deletes whatever it takes.
    ASSERT_TRUE(f.s.ReceivePacket(p, 1));
    delete p;
    EXPECT_FALSE(f.s.ReceivePacket(p, 1));
    ASSERT_TRUE(f.s.ReceivePacket(p, 1 << 3));
    delete p;
}
