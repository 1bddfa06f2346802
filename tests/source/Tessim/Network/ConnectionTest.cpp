// Connections: the direct pair, the inbox, the keep-alive with its death rule on the game clock (wrap
// included), the socket link through two engines on an in-process hub, its id filter and urgent sends.
#include "NetTransportTestSupport.h"
#include "PeerHarness.h"
#include "Network/Connection.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkEngine.h"
#include <gtest/gtest.h>
#include <vector>

using namespace net_test;

namespace
{
class Recorder : public CConnectionEventHandler
{
public:
    int OnRecvData(void* msg, int len) override
    {
        EXPECT_EQ(len, SMessageData::kSize);
        const SMessageData* m = static_cast<const SMessageData*>(msg);
        if (!accept) return 0;
        got.push_back(*m);
        return 1;
    }
    bool accept = true;
    std::vector<SMessageData> got;
};

SMessageData Msg(int id, int seat, unsigned char fill = 0)
{
    SMessageData m = SMessageData::Make(id, seat);
    m.payload[0] = fill;
    return m;
}

// Two engines on the hub, each with one socket connection to the other.
struct LinkedEngines
{
    explicit LinkedEngines(ENV::MULTI_PLAYER_STYLE style = ENV::MULTI_PLAYER_STYLE_WIFI)
    {
        ta = new FakeTransport(&hub, "127.0.0.1", 5000);
        tb = new FakeTransport(&hub, "127.0.0.1", 6000);
        a.InitNetwork(style, ta);
        b.InitNetwork(style, tb);
        ca.reset(new CSocketConnection(tb->local, &a));
        cb.reset(new CSocketConnection(ta->local, &b));
        ca->SetEventHandler(&ra);
        cb->SetEventHandler(&rb);
    }
    // The reliable-UDP handshake of a's peer for b, frame by frame.
    void Connect()
    {
        a.Connection(tb->local);
        for (int i = 0; i < 10 && !(a.IsConnection(tb->local) && b.IsConnection(ta->local)); ++i)
            Frame();
        ASSERT_TRUE(a.IsConnection(tb->local));
        ASSERT_TRUE(b.IsConnection(ta->local));
    }
    // One frame of both devices: receive, let the links work, send.
    void Frame()
    {
        a.Update();
        b.Update();
        ca->Update();
        cb->Update();
        a.Flush();
        b.Flush();
    }
    FakeHub hub;
    FakeTransport* ta;
    FakeTransport* tb;
    CNetworkEngine a, b;
    std::unique_ptr<CSocketConnection> ca, cb;
    Recorder ra, rb;
};
} // namespace

TEST(NetConnection, DirectPairDeliversOneMessageAFrameInOrderWithTheSendersId)
{
    CDirectConnection host, seat;
    host.SetTargetConnection(&seat);
    seat.SetTargetConnection(&host);
    host.SetConnectionId(2);
    Recorder r;
    seat.SetEventHandler(&r);
    for (int i = 0; i < 3; ++i)
    {
        SMessageData m = Msg(16 + i, 1, static_cast<unsigned char>(i));
        host.SendData(&m, SMessageData::kSize, i == 1);
        EXPECT_EQ(m.connectionId, 2) << "byte 42 of the caller's message carries the id";
    }
    EXPECT_EQ(seat.GetInboxSize(), 3u);
    for (int frame = 0; frame < 3; ++frame)
    {
        seat.Update();
        ASSERT_EQ(r.got.size(), static_cast<size_t>(frame + 1));
        EXPECT_EQ(r.got.back().id, 16 + frame);
        EXPECT_EQ(r.got.back().payload[0], frame);
        EXPECT_EQ(r.got.back().connectionId, 2);
    }
    EXPECT_TRUE(seat.IsActive());
}

TEST(NetConnection, ARefusedMessageBlocksEverythingBehindItPingsIncluded)
{
    CDirectConnection host, seat;
    host.SetTargetConnection(&seat);
    seat.SetTargetConnection(&host);
    Recorder r;
    r.accept = false;
    seat.SetEventHandler(&r);
    SMessageData game = Msg(MSG_PLAYER_TURN_S1, 0);
    SMessageData ping = Msg(MSG_PALMUS_SEND, 0);
    host.SendData(&game, SMessageData::kSize, false);
    host.SendData(&ping, SMessageData::kSize, false);
    for (int frame = 0; frame < 5; ++frame)
        seat.Update();
    EXPECT_EQ(seat.GetInboxSize(), 2u);
    EXPECT_EQ(host.GetInboxSize(), 0u) << "the ping behind the refused message is not answered";
    r.accept = true;
    seat.Update();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].id, MSG_PLAYER_TURN_S1);
    seat.Update();
    ASSERT_EQ(host.GetInboxSize(), 1u) << "the ping is answered although this side runs no keep-alive";
    EXPECT_EQ(seat.GetInboxSize(), 0u);
}

TEST(NetConnection, DestroyingOneMemberOfAPairLeavesTheOtherSendingIntoNothing)
{
    CDirectConnection* host = new CDirectConnection();
    CDirectConnection seat;
    host->SetTargetConnection(&seat);
    seat.SetTargetConnection(host);
    delete host;
    EXPECT_EQ(seat.GetTargetConnection(), nullptr);
    SMessageData m = Msg(MSG_CLIENT_LEAVE, 1);
    seat.SendData(&m, SMessageData::kSize, false);
    seat.Update();
}

TEST(NetConnection, AHandlerThatDeletesItsConnectionEndsTheHandingOnSafely)
{
    struct Deleter : CConnectionEventHandler
    {
        int OnRecvData(void*, int) override
        {
            delete target;
            target = nullptr;
            return 1;
        }
        CDirectConnection* target = nullptr;
    } handler;
    CDirectConnection host;
    CDirectConnection* seat = new CDirectConnection();
    host.SetTargetConnection(seat);
    seat->SetTargetConnection(&host);
    handler.target = seat;
    seat->SetEventHandler(&handler);
    SMessageData m = Msg(MSG_SERVER_LEAVE, 0);
    host.SendData(&m, SMessageData::kSize, false);
    seat->Update();
    EXPECT_EQ(handler.target, nullptr);
    EXPECT_EQ(host.GetTargetConnection(), nullptr);
}

TEST(NetConnection, GamePacketsAreReadWithoutOverrunningTheMessage)
{
    // The count and the text as a peer may send them: the message takes at most 43 bytes of what is there,
    // over 255, 255 and zeros.
    struct Case
    {
        int count;
        int textLength;
        bool taken;
        int copied;
    } cases[] = {{43, 43, true, 43},   {43, 10, true, 10}, {5, 43, true, 5},
                 {200, 255, true, 43}, {-7, 43, true, 0},  {43, -1, false, 0}};
    for (const Case& c : cases)
    {
        CDirectConnection seat;
        ContentDataPacket p;
        p.addInt(c.count);
        std::vector<char> text(255, 'x');
        if (c.textLength >= 0) p.addString(text.data(), static_cast<unsigned char>(c.textLength));
        seat.OnReceivePacket(&p);
        ASSERT_EQ(seat.GetInboxSize(), c.taken ? 1u : 0u) << c.count << "/" << c.textLength;
        if (!c.taken) continue;
        Recorder r;
        seat.SetEventHandler(&r);
        seat.Update();
        ASSERT_EQ(r.got.size(), 1u);
        unsigned char bytes[SMessageData::kSize];
        r.got[0].ToBytes(bytes);
        for (int i = 0; i < SMessageData::kSize; ++i)
        {
            const unsigned char expected = i < c.copied ? 'x' : (i < 2 ? 255 : 0);
            ASSERT_EQ(bytes[i], expected) << c.count << "/" << c.textLength << " byte " << i;
        }
    }
}

TEST(NetConnection, SocketLinksCarryMessagesBothWaysReliablyAndInOrder)
{
    LinkedEngines l;
    l.Connect();
    l.ca->SetConnectionId(1);
    l.cb->SetConnectionId(1);
    for (int i = 0; i < 20; ++i)
    {
        SMessageData m = Msg(MSG_PUT_PIECE_C1, 1, static_cast<unsigned char>(i));
        l.cb->SendData(&m, SMessageData::kSize, false);
    }
    for (int i = 0; i < 30; ++i)
        l.Frame();
    ASSERT_EQ(l.ra.got.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(l.ra.got[i].payload[0], i);
}

TEST(NetConnection, TheConnectionIdAndTheSourceAddressFilterWhatIsTaken)
{
    LinkedEngines l;
    l.ca->SetConnectionId(2);
    l.cb->SetConnectionId(3);
    SMessageData m = Msg(MSG_PLAYER_TURN_S1, 0);
    l.cb->SendData(&m, SMessageData::kSize, false); // byte 42 = 3
    l.cb->SetConnectionId(2);
    SMessageData n = Msg(MSG_PLAYER_OVER_S1, 0);
    l.cb->SendData(&n, SMessageData::kSize, false); // byte 42 = 2
    // The right id from a third address is not this link's either.
    FakeTransport stranger(&l.hub, "127.0.0.9", 7000);
    ContentDataPacket p;
    p.addInt(PACKET_GAME_DATA);
    SMessageData s = Msg(MSG_GAME_OVER_S1, 0);
    s.connectionId = 2;
    WriteGameData(p, s);
    stranger.SendPacketTo(l.ta->local, &p);
    for (int i = 0; i < 5; ++i)
        l.Frame();
    ASSERT_EQ(l.ra.got.size(), 1u);
    EXPECT_EQ(l.ra.got[0].id, MSG_PLAYER_OVER_S1);
}

// Once the link is up a datagram that only bears the other end's address is not the other end: a forged
// urgent message (a seat's quit) and one forged into the next place of the reliable channel are dropped
// without a trace, while the real end's messages go on as before, and packets other than game messages
// pass as they do before a connection.
TEST(NetConnection, ForgedMessagesFromTheOtherEndsAddressAreDroppedOnceTheLinkIsUp)
{
    LinkedEngines l;
    l.Connect();
    l.ca->SetConnectionId(1);
    l.cb->SetConnectionId(1);
    const CNetworkPeer* peer = l.a.GetSession()->getPeer(l.tb->local);
    ASSERT_NE(peer, nullptr);
    const int token = peer->GetRemoteToken();
    ContentDataPacket game;
    game.addInt(PACKET_GAME_DATA);
    SMessageData quit = Msg(MSG_CLIENT_QUIT_C1, 1);
    quit.connectionId = 1;
    WriteGameData(game, quit);
    const Bytes body = Body(game);
    struct Case
    {
        const char* what;
        int flags;
        int index;
        int echo;
    } cases[] = {
        {"urgent, no token", MESSAGE_UNRELIABLE, -1, 0},
        {"reliable, next index, no token", MESSAGE_RELIABLE_ORDERED, 0, 0},
        {"reliable, next index, another token", MESSAGE_RELIABLE_ORDERED, 0, token ^ 0x1234},
        {"sequenced, far ahead", MESSAGE_RELIABLE | MESSAGE_SEQUENCED, 1000, token + 1},
    };
    int id = 5000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParsedMessage m = Head(PEER_MSG_DATA, ++id, c.index, 0, c.flags, body);
        m.head.nEchoTime = c.echo;
        ContentDataPacket forged = MakeDatagram({m});
        l.ta->Inject(l.tb->local, FrameOf(forged));
        for (int i = 0; i < 3; ++i)
            l.Frame();
        EXPECT_TRUE(l.ra.got.empty());
        EXPECT_TRUE(l.a.IsConnection(l.tb->local));
    }
    // What is not a game message still passes without the token, as before a connection: a game started
    // again on the other device asks to join before its new handshake.
    struct Asks : CPacketObserver
    {
        Asks() : CPacketObserver(PACKET_CLIENT_INFO) {}
        void OnReceivePacket(ContentDataPacket*) override { ++heard; }
        int heard = 0;
    } asks;
    const int asksId = l.a.AddPacketObserver(&asks);
    ContentDataPacket ask;
    ask.addInt(PACKET_CLIENT_INFO);
    ContentDataPacket askDatagram = MakeDatagram({Head(PEER_MSG_DATA, ++id, -1, 0, 0, Body(ask))});
    l.ta->Inject(l.tb->local, FrameOf(askDatagram));
    l.Frame();
    EXPECT_EQ(asks.heard, 1);
    l.a.RemovePacketObserver(asksId);
    for (int urgent = 0; urgent < 2; ++urgent)
    {
        SMessageData real = Msg(MSG_PLAYER_TURN_S1 + urgent, 1);
        l.cb->SendData(&real, SMessageData::kSize, urgent != 0);
    }
    for (int i = 0; i < 5; ++i)
        l.Frame();
    ASSERT_EQ(l.ra.got.size(), 2u) << "the real end's messages, reliable and urgent, still arrive";
    EXPECT_EQ(l.ra.got[0].id + l.ra.got[1].id, 2 * MSG_PLAYER_TURN_S1 + 1);
}

TEST(NetConnection, AnIdOfMinusOneTakesExactlyTheMessagesCarrying255)
{
    LinkedEngines l;
    SMessageData m = Msg(MSG_SELF_ID_S1, 0);
    l.cb->SendData(&m, SMessageData::kSize, false);
    for (int i = 0; i < 3; ++i)
        l.Frame();
    ASSERT_EQ(l.ra.got.size(), 1u);
    EXPECT_EQ(l.ra.got[0].connectionId, 255);
}

TEST(NetConnection, AnUrgentSendLeavesAtOnceWithoutDeliveringToObservers)
{
    LinkedEngines l;
    // Something waits for engine a's observers; an urgent send must not hand it to them mid-frame.
    SMessageData waiting = Msg(MSG_PLAYER_TURN_S1, 0);
    l.cb->SendData(&waiting, SMessageData::kSize, false);
    l.b.Flush();
    ASSERT_EQ(l.ta->inbound.size(), 1u);
    const size_t sentBefore = l.ta->sent.size();
    SMessageData urgent = Msg(MSG_PLAYER_PAUSE_C1, 0);
    l.ca->SendData(&urgent, SMessageData::kSize, true);
    ASSERT_EQ(l.ta->sent.size(), sentBefore + 1) << "the datagram left before SendData returned";
    EXPECT_EQ(l.ta->inbound.size(), 1u);
    EXPECT_EQ(l.ca->GetInboxSize(), 0u);
    // Unreliable: the head's flags are 0.
    ContentDataPacket dg;
    const auto& frame = l.ta->sent.back().frame;
    ASSERT_GT(dg.String2Packet(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size())),
              0);
    TMessageHead head;
    ASSERT_TRUE(ReadMessageHead(dg, head));
    EXPECT_EQ(head.byFlags, 0);
    l.b.Update();
    l.cb->Update();
    ASSERT_EQ(l.rb.got.size(), 1u);
    EXPECT_EQ(l.rb.got[0].id, MSG_PLAYER_PAUSE_C1);
}

TEST(NetConnection, KeepAliveMeasuresTheRoundTripAndRunsTheSequence)
{
    GameClock clock;
    LinkedEngines l;
    l.Connect();
    l.ca->StartPalmus();
    EXPECT_FALSE(l.ca->IsPalmusWaiting());
    clock.advance(1);
    l.Frame(); // the first ping leaves 1 ms after the start
    EXPECT_TRUE(l.ca->IsPalmusWaiting());
    clock.advance(40);
    for (int i = 0; i < 3; ++i)
        l.Frame(); // the far side answers without a keep-alive of its own; the answer comes back
    EXPECT_FALSE(l.ca->IsPalmusWaiting());
    EXPECT_EQ(l.ca->GetPingCount(), 1);
    EXPECT_EQ(l.ca->GetPalmusSeq(), 1);
    EXPECT_FLOAT_EQ(l.ca->GetAveragePing(), 40.0f);
    EXPECT_EQ(l.ca->GetWaitTime(), 0);
    clock.advance(1000);
    l.Frame();
    EXPECT_FALSE(l.ca->IsPalmusWaiting()) << "the next ping waits until more than 1,000 ms have passed";
    clock.advance(1);
    l.Frame();
    EXPECT_TRUE(l.ca->IsPalmusWaiting());
    EXPECT_EQ(l.ca->GetWaitTime(), 1001);
}

TEST(NetConnection, OnlyTheAnswerToThePingOutCounts)
{
    GameClock clock;
    CDirectConnection c; // OnPalmus is the base's; no partner needed
    c.StartPalmus();
    clock.advance(1);
    c.CConnection::Update();
    ASSERT_TRUE(c.IsPalmusWaiting());
    SMessageData stale = Msg(MSG_PALMUS_BACK, 7);
    c.OnPalmus(&stale);
    EXPECT_TRUE(c.IsPalmusWaiting());
    EXPECT_EQ(c.GetPingCount(), 0);
    // 101 answers run the sequence 0..100 and back to 0.
    for (int i = 0; i <= CConnection::kPalmusSeqMax; ++i)
    {
        SMessageData answer = Msg(MSG_PALMUS_BACK, c.GetPalmusSeq());
        c.OnPalmus(&answer);
        ASSERT_FALSE(c.IsPalmusWaiting());
        SMessageData again = answer;
        c.OnPalmus(&again); // a duplicate answer finds no ping waiting
        EXPECT_EQ(c.GetPingCount(), i + 1);
        clock.advance(1001);
        c.CConnection::Update();
        ASSERT_TRUE(c.IsPalmusWaiting());
    }
    EXPECT_EQ(c.GetPalmusSeq(), 0);
}

TEST(NetConnection, ASilentLinkDiesAfterTheSilenceOfItsStyle)
{
    struct Case
    {
        ENV::MULTI_PLAYER_STYLE style;
        unsigned limit;
    } cases[] = {{ENV::MULTI_PLAYER_STYLE_WIFI, 10000},
                 {ENV::MULTI_PLAYER_STYLE_ONLINE, 18000},
                 {ENV::MULTI_PLAYER_STYLE_BLUETOOTH, 24000}};
    // Starts far from the wrap, and 3 s before it: the wrap changes nothing.
    for (unsigned start : {1000000u, kNetClockCycleMs - 3000u})
        for (const Case& c : cases)
        {
            GameClock clock(start);
            LinkedEngines l(c.style);
            l.hub.cut = true;
            l.ca->StartPalmus();
            // The last answer counts as 1,000 ms before the start.
            clock.advance(c.limit - 1000);
            l.ca->Update();
            EXPECT_TRUE(l.ca->IsActive()) << c.style << " from " << start;
            clock.advance(1);
            l.ca->Update();
            EXPECT_FALSE(l.ca->IsActive()) << c.style << " from " << start;
            clock.advance(60000);
            l.ca->Update();
            EXPECT_FALSE(l.ca->IsActive()) << "only StopPalmus revives it";
            l.ca->StopPalmus();
            EXPECT_TRUE(l.ca->IsActive());
        }
}

TEST(NetConnection, AKeepAliveRunningAcrossTheClocksWrapStaysAlive)
{
    GameClock clock(kNetClockCycleMs - 5000);
    LinkedEngines l;
    l.Connect();
    l.ca->StartPalmus();
    l.cb->StartPalmus();
    // 30 s of frames every 100 ms, through the wrap at 65,536 s.
    for (int i = 0; i < 300; ++i)
    {
        clock.advance(100);
        l.Frame();
        ASSERT_TRUE(l.ca->IsActive()) << i;
        ASSERT_TRUE(l.cb->IsActive()) << i;
        ASSERT_LT(l.ca->GetWaitTime(), 2000) << i;
    }
    EXPECT_LT(clock.now(), 30000u) << "the clock wrapped";
    EXPECT_GE(l.ca->GetPingCount(), 20);
    EXPECT_LT(l.ca->GetAveragePing(), 500.0f);
}

TEST(NetConnection, ASetBackClockNeverLooksLikeSilenceButSilenceAfterItStillKills)
{
    GameClock clock(2000000);
    LinkedEngines l;
    l.hub.cut = true;
    l.ca->StartPalmus();
    clock.advance(500);
    l.ca->Update();
    // The time of day goes back two seconds.
    GameClock earlier(clock.now() - 2000);
    l.ca->Update();
    EXPECT_TRUE(l.ca->IsActive());
    EXPECT_EQ(l.ca->GetWaitTime(), 0);
    earlier.advance(10000);
    l.ca->Update();
    EXPECT_TRUE(l.ca->IsActive());
    earlier.advance(1);
    l.ca->Update();
    EXPECT_FALSE(l.ca->IsActive()) << "the silence is counted from the step back";
}

TEST(NetConnection, TheHostsPingKeepsASeatsRoomAliveOutsideTheOnlineStyle)
{
    GameClock clock;
    TestNetworkHost host;
    LinkedEngines l;
    l.Connect();
    host.inRoom = true;
    host.roomConnection = l.cb.get();
    EXPECT_TRUE(l.cb->IsClientRoomActive());
    l.ca->StartPalmus(); // a, the host, pings b, the seat
    clock.advance(1);
    for (int i = 0; i < 3; ++i)
        l.Frame();
    EXPECT_TRUE(l.cb->IsClientRoomActive());
    l.hub.cut = true;
    clock.advance(10000);
    EXPECT_TRUE(l.cb->IsClientRoomActive());
    clock.advance(1);
    EXPECT_FALSE(l.cb->IsClientRoomActive());
}

TEST(NetConnection, AHostingDeviceNeverNotesARoomPing)
{
    GameClock clock;
    TestNetworkHost host;
    host.host = true;
    host.inRoom = true;
    LinkedEngines l;
    l.Connect();
    l.ca->StartPalmus();
    clock.advance(1);
    for (int i = 0; i < 3; ++i)
        l.Frame();
    l.hub.cut = true;
    clock.advance(60000);
    EXPECT_TRUE(l.cb->IsClientRoomActive());
}

TEST(NetConnection, DestroyingASocketLinkDropsItsPeerAndItsObserver)
{
    LinkedEngines l;
    l.a.Connection(l.tb->local);
    ASSERT_NE(l.a.GetSession()->getPeer(l.tb->local), nullptr);
    const size_t observers = l.a.GetObserverCount();
    l.ca.reset();
    EXPECT_EQ(l.a.GetSession()->getPeer(l.tb->local), nullptr);
    EXPECT_EQ(l.a.GetObserverCount(), observers - 1);
}

// One end loses the connection while the other keeps it: the game started again, its link was made anew
// (which drops the peer), or its peer gave up while nothing got through. When it speaks to the other end
// again and hears from it, the two agree a new token: what the other end still had for it arrives once,
// and game messages go both ways afterwards.
TEST(NetConnection, AnEndThatLostTheConnectionGetsItBackAndMessagesGoBothWays)
{
    enum Loss
    {
        Restarted,
        LinkMadeAnew,
        GaveUp
    };
    for (Loss loss : {Restarted, LinkMadeAnew, GaveUp})
    {
        SCOPED_TRACE(loss);
        GameClock clock;
        LinkedEngines l;
        l.Connect();
        l.ca->SetConnectionId(1);
        l.cb->SetConnectionId(1);
        SMessageData hello = Msg(MSG_PLAYER_TURN_S1, 1, 1);
        l.ca->SendData(&hello, SMessageData::kSize, false);
        for (int i = 0; i < 3; ++i)
            l.Frame();
        ASSERT_EQ(l.rb.got.size(), 1u);
        const int oldToken = l.a.GetSession()->getPeer(l.tb->local)->GetRemoteToken();

        auto newLink = [&l]
        {
            l.cb.reset(new CSocketConnection(l.ta->local, &l.b));
            l.cb->SetEventHandler(&l.rb);
            l.cb->SetConnectionId(1);
        };
        if (loss == Restarted)
        {
            l.cb.reset();
            l.tb = new FakeTransport(&l.hub, "127.0.0.1", 6000);
            l.b.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, l.tb);
            newLink();
        }
        else if (loss == LinkMadeAnew)
            newLink();
        else
        {
            l.hub.cut = true;
            SMessageData lost = Msg(MSG_PLAYER_OVER_S1, 1);
            l.cb->SendData(&lost, SMessageData::kSize, false);
            for (int i = 0;
                 i < 2000 && l.b.GetSession()->getPeer(l.ta->local)->GetState() != CNetworkPeer::STATE_IDLE;
                 ++i)
            {
                clock.advance(100);
                l.b.Update();
                l.b.Flush();
            }
            ASSERT_EQ(l.b.GetSession()->getPeer(l.ta->local)->GetState(), CNetworkPeer::STATE_IDLE);
            l.hub.cut = false;
        }
        ASSERT_TRUE(l.a.IsConnection(l.tb->local)) << "the other end still holds the old connection";

        // The end that came back asks again (a join request, an announcement), and the other end still has
        // a game message for it.
        ContentDataPacket ask;
        ask.addInt(PACKET_CLIENT_INFO);
        l.b.Send(l.ta->local, &ask, 0, MESSAGE_UNRELIABLE, 0, 0);
        SMessageData pending = Msg(MSG_PLAYER_TURN_S1, 1, 2);
        l.ca->SendData(&pending, SMessageData::kSize, false);
        for (int i = 0; i < 20; ++i)
        {
            clock.advance(20);
            l.Frame();
        }
        ASSERT_TRUE(l.a.IsConnection(l.tb->local));
        ASSERT_TRUE(l.b.IsConnection(l.ta->local));
        const int token = l.a.GetSession()->getPeer(l.tb->local)->GetRemoteToken();
        EXPECT_EQ(l.b.GetSession()->getPeer(l.ta->local)->GetRemoteToken(), token);
        EXPECT_NE(token, oldToken);
        ASSERT_EQ(l.rb.got.size(), 2u) << "the message waiting for the end that came back arrives once";
        EXPECT_EQ(l.rb.got[1].payload[0], 2);

        for (int i = 0; i < 3; ++i)
        {
            SMessageData toA = Msg(MSG_PUT_PIECE_C1, 1, static_cast<unsigned char>(10 + i));
            SMessageData toB = Msg(MSG_PLAYER_TURN_S1, 1, static_cast<unsigned char>(20 + i));
            l.cb->SendData(&toA, SMessageData::kSize, false);
            l.ca->SendData(&toB, SMessageData::kSize, i == 2);
        }
        for (int i = 0; i < 10; ++i)
        {
            clock.advance(20);
            l.Frame();
        }
        ASSERT_EQ(l.ra.got.size(), 3u);
        ASSERT_EQ(l.rb.got.size(), 5u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(l.ra.got[i].payload[0], 10 + i);
            EXPECT_EQ(l.rb.got[2 + i].payload[0] + 0, 20 + i) << "reliable ones in order, the urgent last";
        }
    }
}

// A peer that never spoke to an address does not start a handshake for data that claims a connection:
// datagrams from forged sources would otherwise fill the session with connecting peers.
TEST(NetConnection, DataClaimingAConnectionFromAnUnknownAddressStartsNothing)
{
    LinkedEngines l;
    FakeTransport stranger(&l.hub, "127.0.0.9", 7000);
    ContentDataPacket game;
    game.addInt(PACKET_GAME_DATA);
    SMessageData m = Msg(MSG_PLAYER_TURN_S1, 1);
    m.connectionId = 1;
    WriteGameData(game, m);
    ParsedMessage forged = Head(PEER_MSG_DATA, 7, 0, 0, MESSAGE_RELIABLE_ORDERED, Body(game));
    forged.head.nEchoTime = 0x1234;
    ContentDataPacket d = MakeDatagram({forged});
    l.ta->Inject(stranger.local, FrameOf(d));
    l.Frame();
    const CNetworkPeer* peer = l.a.GetSession()->getPeer(stranger.local);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->GetState(), CNetworkPeer::STATE_IDLE);
    EXPECT_EQ(peer->GetHandshakeCount(), 0u);
    EXPECT_TRUE(stranger.inbound.empty() && l.ra.got.empty());
}
