// The network engine: routing by packet type with observers that come and go during the walk, the online
// style's address, room announcements and the device state.
#include "NetTransportTestSupport.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkEngine.h"
#include <functional>
#include <gtest/gtest.h>

using namespace net_test;

namespace
{
// Records the first int of each packet it gets, which is the value after the packet type, since
// the engine positions each copy past the type. onReceive lets a test act in the middle of
// routing.
class Observer : public CPacketObserver
{
public:
    explicit Observer(int type) : CPacketObserver(type) {}
    void OnReceivePacket(ContentDataPacket* p) override
    {
        int first = 0;
        p->getInt(first);
        firsts.push_back(first);
        if (onReceive) onReceive();
    }
    std::vector<int> firsts;
    std::function<void()> onReceive;
};

// A datagram of one head, with message id 1, and a body holding the packet type followed by value.
std::vector<unsigned char> Unreliable(int type, int value)
{
    ContentDataPacket body;
    body.addInt(type);
    body.addInt(value);
    ContentDataPacket dg;
    TMessageHead head;
    head.nMsgId = 1;
    WriteMessageHead(dg, head);
    dg.addPacket(&body);
    return FrameOf(dg);
}

struct EngineFixture
{
    EngineFixture()
    {
        t = new FakeTransport(&hub, "127.0.0.1", 5000);
        e.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, t);
        from.setIP("127.0.0.2");
        from.setUdpPort(5001);
    }
    FakeHub hub;
    FakeTransport* t;
    CNetworkEngine e;
    MyIPAddress from;
};
} // namespace

TEST(NetEngine, PacketsReachEveryObserverOfTheirTypeInOrderOfRegistration)
{
    EngineFixture f;
    Observer g1(PACKET_GAME_DATA), rooms(PACKET_ROOM_ANNOUNCE), g2(PACKET_GAME_DATA);
    std::vector<int> order;
    g1.onReceive = [&] { order.push_back(1); };
    g2.onReceive = [&] { order.push_back(2); };
    // Ids follow registration order from 0, whatever the observer's type.
    EXPECT_EQ(f.e.AddPacketObserver(&g1), 0);
    EXPECT_EQ(f.e.AddPacketObserver(&rooms), 1);
    EXPECT_EQ(f.e.AddPacketObserver(&g2), 2);
    f.t->Inject(f.from, Unreliable(PACKET_GAME_DATA, 77));
    // No observer is registered for type 9, so this packet is routed to nobody.
    f.t->Inject(f.from, Unreliable(9, 78)); // nobody's type
    f.t->Inject(f.from, Unreliable(PACKET_ROOM_ANNOUNCE, 79));
    f.e.Update();
    EXPECT_EQ(g1.firsts, std::vector<int>{77}) << "each copy is positioned after the packet type";
    EXPECT_EQ(g2.firsts, std::vector<int>{77});
    EXPECT_EQ(rooms.firsts, std::vector<int>{79});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Routing takes every packet out of the session, including the unmatched type-9 one.
    EXPECT_EQ(f.e.GetSession()->GetReceivedCount(), 0u);
}

TEST(NetEngine, AShortPacketCountsAsTypeZero)
{
    EngineFixture f;
    Observer rooms(PACKET_ROOM_ANNOUNCE);
    f.e.AddPacketObserver(&rooms);
    ContentDataPacket body;
    // A 2-byte body is too short for an int type, so it counts as type zero and the room observer
    // receives it.
    body.addShort(2);
    ContentDataPacket dg;
    TMessageHead head;
    WriteMessageHead(dg, head);
    dg.addPacket(&body);
    f.t->Inject(f.from, FrameOf(dg));
    f.e.Update();
    EXPECT_EQ(rooms.firsts.size(), 1u);
}

TEST(NetEngine, ObserversMayLeaveAndJoinWhileAPacketIsRouted)
{
    EngineFixture f;
    Observer first(PACKET_GAME_DATA), second(PACKET_GAME_DATA), third(PACKET_GAME_DATA);
    Observer late(PACKET_GAME_DATA);
    const int id1 = f.e.AddPacketObserver(&first);
    const int id2 = f.e.AddPacketObserver(&second);
    f.e.AddPacketObserver(&third);
    int lateId = -1;
    // The first removes itself and the second, and registers another one.
    first.onReceive = [&]
    {
        f.e.RemovePacketObserver(id1);
        f.e.RemovePacketObserver(id2);
        lateId = f.e.AddPacketObserver(&late);
    };
    f.t->Inject(f.from, Unreliable(PACKET_GAME_DATA, 1));
    f.t->Inject(f.from, Unreliable(PACKET_GAME_DATA, 2));
    f.e.Update();
    EXPECT_EQ(first.firsts, std::vector<int>{1});
    EXPECT_TRUE(second.firsts.empty()) << "removed during the walk, never called afterwards";
    // The third observer, registered last, still gets packet 1 after the first observer removes
    // others.
    EXPECT_EQ(third.firsts, (std::vector<int>{1, 2}));
    EXPECT_EQ(late.firsts, std::vector<int>{2}) << "joined during the walk: from the next packet on";
    EXPECT_EQ(lateId, 3);
    // Two remain: third and late.
    EXPECT_EQ(f.e.GetObserverCount(), 2u);
    f.e.RemovePacketObserver(id2); // unknown by now: nothing happens
    Observer next(PACKET_GAME_DATA);
    // Ids 0 to 3 were given out and 0 and 1 removed, yet the next id is 4.
    EXPECT_EQ(f.e.AddPacketObserver(&next), 4) << "ids are never given out again";
}

TEST(NetEngine, TheOnlineStyleSendsEverythingToTheMatchServer)
{
    FakeHub hub;
    FakeTransport* t = new FakeTransport(&hub, "0.0.0.0", 0);
    CNetworkEngine e;
    e.InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE, t);
    // Every send is redirected to this server address, whatever address it names.
    e.m_strMatchServerIp = "127.0.0.77";
    e.m_nMatchServerPort = 9123;
    ContentDataPacket p;
    p.addInt(PACKET_CLIENT_INFO);
    // One parseable address and one built from null text; both sends end at the server.
    for (const char* text : {"127.0.0.5:31020", static_cast<const char*>(nullptr)})
    {
        MyIPAddress anywhere(text);
        e.Send(anywhere, &p, -1, MESSAGE_UNRELIABLE, 0, 0);
    }
    e.Flush();
    ASSERT_EQ(t->sent.size(), 1u) << "both went to one peer, in one datagram";
    EXPECT_EQ(t->sent[0].ip, "127.0.0.77");
    EXPECT_EQ(t->sent[0].port, 9123);
}

TEST(NetEngine, RoomsAreAnnouncedOnlyOnceAStyleRuns)
{
    TestNetworkHost host;
    host.roomName = "Ada's room";
    host.gameMode = 2;
    host.pieceTimer = 5;
    CNetworkEngine idle;
    // An engine that was never initialised announces nothing and returns 0.
    EXPECT_EQ(idle.BroadcastServer(2, false), 0);

    FakeHub hub;
    FakeTransport* t = new FakeTransport(&hub, "127.0.0.1", 31021);
    FakeTransport* listener = new FakeTransport(&hub, "127.0.0.3", 31020);
    CNetworkEngine e, other;
    e.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, t);
    other.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, listener);
    struct RoomList : CPacketObserver
    {
        RoomList() : CPacketObserver(PACKET_ROOM_ANNOUNCE) {}
        void OnReceivePacket(ContentDataPacket* p) override
        {
            DMessageType::TBroadCastServerInfo info;
            // A failing ASSERT here only returns from OnReceivePacket; the size check below
            // catches that case.
            ASSERT_TRUE(p->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc));
            rooms.push_back(info);
            sources.push_back(p->getAddr());
        }
        std::vector<DMessageType::TBroadCastServerInfo> rooms;
        std::vector<MyIPAddress> sources;
    } list;
    other.AddPacketObserver(&list);
    // Returns 1 for the one broadcast sent, and the count 3 comes back as nPlayerCount.
    EXPECT_EQ(e.BroadcastServer(3, false), 1);
    ASSERT_EQ(t->sent.size(), 1u);
    // Byte 2 of the frame is the datagram's data type.
    EXPECT_EQ(t->sent[0].frame[2], CNetWorkSession::kBroadcastDataType);
    other.Update();
    ASSERT_EQ(list.rooms.size(), 1u);
    const auto& room = list.rooms[0];
    EXPECT_EQ(room.strRoomName, "Ada's room");
    EXPECT_EQ(room.strReserved, "");
    // The address and port come from the announcing transport's local address, not from the host
    // object.
    EXPECT_EQ(room.strIp, "127.0.0.1");
    EXPECT_EQ(room.nUdpPort, 31021);
    EXPECT_EQ(room.nBtPeerId, 0);
    EXPECT_EQ(room.nGameMode, 2);
    EXPECT_EQ(room.nPieceTimer, 5);
    EXPECT_EQ(room.nPlayerCount, 3);
    EXPECT_FALSE(room.bClosed);
    // The received packet's address is the sender's local address, which DeliverToAll passes as
    // the source.
    EXPECT_EQ(list.sources[0], t->local);
    EXPECT_EQ(other.GetSession()->GetPeerCount(), 0u) << "broadcasts pass no peer";
}

TEST(NetEngine, TheDeviceIsAvailableUnlessTheTransportSaysOtherwise)
{
    CNetworkEngine e;
    // Before InitNetwork there is no transport: the device counts as available, and the address is
    // 0.0.0.0.
    EXPECT_TRUE(e.IsDeviceAvailable());
    EXPECT_STREQ(e.GetLocalAddr().getIP(), "0.0.0.0");
    FakeHub hub;
    FakeTransport* t = new FakeTransport(&hub, "127.0.0.1", 5000);
    e.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, t);
    EXPECT_TRUE(e.IsDeviceAvailable());
    t->SetDeviceState(CNetworkConnection::DEVICE_STATE_UNAVAILABLE);
    // The transport's device state is read on each call, not copied at init.
    EXPECT_FALSE(e.IsDeviceAvailable());
    EXPECT_EQ(e.GetLocalAddr(), t->local);
    e.ReleaseNetwork();
    EXPECT_FALSE(e.IsInit());
    EXPECT_EQ(e.GetStyle(), ENV::MULTI_PLAYER_STYLE_NONE);
    // After ReleaseNetwork the engine gives its uninitialised answers again.
    EXPECT_TRUE(e.IsDeviceAvailable());
    EXPECT_EQ(e.BroadcastServer(1, false), 0);
}

TEST(NetEngine, AnUnknownStyleStartsNoTransport)
{
    // The list holds only MULTI_PLAYER_STYLE_NONE.
    for (auto style : {ENV::MULTI_PLAYER_STYLE_NONE})
    {
        CNetworkEngine e;
        e.InitNetwork(style);
        // Initialised but without a transport, the engine must still return quietly from sending,
        // updating and flushing.
        EXPECT_EQ(e.GetSession()->GetTransport(), nullptr);
        EXPECT_TRUE(e.IsInit());
        ContentDataPacket p;
        p.addInt(PACKET_CLIENT_INFO);
        e.Send(MyIPAddress("127.0.0.1:5"), &p, 0, MESSAGE_UNRELIABLE, 0, 0);
        e.Update();
        e.Flush();
    }
}
