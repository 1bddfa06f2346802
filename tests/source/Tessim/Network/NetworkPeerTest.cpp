// The reliable-UDP peer: handshake, acknowledgements, round trip and timeout, ordered and sequenced
// delivery, packing, and what it does with bad or hostile input.
#include "Network/MessageData.h"
#include "PeerHarness.h"
#include <gtest/gtest.h>

using namespace net_test;

namespace
{
// A peer connected by the confirmation a remote sends with the peer's own token.
struct ConnectedPeer
{
    // Declared before the peer, so the peer is built while the fake clock is already installed;
    // members are built in declaration order.
    platform::FakeClock clock{1000000000LL, 0};
    platform::ScopedClock scoped{clock};
    CollectingSink sink;
    CNetworkPeer peer{PeerPair::Addr({"127.0.0.2", 5000}), &sink};

    ConnectedPeer()
    {
        // A confirm carrying the peer's own local token connects it directly, without this side
        // sending a request.
        Receive({Head(PEER_MSG_CONNECT_CONFIRM, peer.GetLocalToken())});
        Flush(); // the acceptance
    }
    // Data and acknowledgements carry the connection's token, as the real other end sends them.
    void Receive(std::vector<ParsedMessage> messages)
    {
        for (ParsedMessage& m : messages)
        {
            // Stamps the token where the peer checks it: nEchoTime on data and nSendTime on
            // acknowledgements; other types pass unchanged.
            if (m.head.byType == PEER_MSG_DATA) m.head.nEchoTime = peer.GetRemoteToken();
            if (m.head.byType == PEER_MSG_ACK || m.head.byType == PEER_MSG_ACK_DUPLICATE)
                m.head.nSendTime = peer.GetRemoteToken();
        }
        ReceiveAsIs(messages);
    }
    // Sends messages exactly as given, for forged or broken input.
    void ReceiveAsIs(const std::vector<ParsedMessage>& messages)
    {
        ContentDataPacket p = MakeDatagram(messages);
        peer.HandleReceivedPacket(&p);
    }
    std::vector<ParsedMessage> Flush(int* more = nullptr)
    {
        ContentDataPacket out;
        // GetToSendPacket returns nonzero while more waits for another datagram: 1 after a full
        // datagram, 0 when everything went.
        const int m = peer.GetToSendPacket(out);
        if (more) *more = m;
        return ParseDatagram(out);
    }
    std::vector<int> Delivered()
    {
        std::vector<int> ids;
        for (auto& g : sink.got)
            ids.push_back(g.second->getMessageBody()[0]);
        return ids;
    }
    static Bytes One(int v) { return Bytes{static_cast<unsigned char>(v)}; }
};
} // namespace

TEST(IdRange, InsertJoinsExtendsAndSplits)
{
    CIdRange r;
    EXPECT_FALSE(r.find(1));
    // insert reports whether the id was new, so inserting 5 twice gives true and then false.
    EXPECT_TRUE(r.insert(5));
    EXPECT_FALSE(r.insert(5));
    EXPECT_TRUE(r.insert(7));
    EXPECT_EQ(r.rangeCount(), 2u);
    EXPECT_TRUE(r.insert(6)); // fills the single gap
    EXPECT_EQ(r.rangeCount(), 1u);
    EXPECT_TRUE(r.insert(4)); // extends below
    EXPECT_TRUE(r.insert(8)); // extends above
    EXPECT_TRUE(r.insert(20));
    EXPECT_TRUE(r.insert(1));
    // Three ranges: 1, 4 to 8, and 20.
    EXPECT_EQ(r.rangeCount(), 3u);
    for (int x : {1, 4, 5, 6, 7, 8, 20})
        EXPECT_TRUE(r.find(x)) << x;
    for (int x : {0, 2, 3, 9, 19, 21})
        EXPECT_FALSE(r.find(x)) << x;
    // The two int extremes are accepted and found like any other id.
    EXPECT_TRUE(r.insert(2147483647));
    EXPECT_TRUE(r.insert(-2147483647 - 1));
    EXPECT_TRUE(r.find(2147483647));
    r.clear();
    EXPECT_FALSE(r.find(5));
}

TEST(IdRange, SparseIdsStayBounded)
{
    CIdRange r;
    // 10,000 odd ids from 1 to 19,999 would need 10,000 ranges. The set merges the oldest gaps, so
    // 2 reads as present, while 19,998, near the newest ids, does not.
    for (int i = 0; i < 10000; ++i)
        r.insert(2 * i + 1);
    EXPECT_LE(r.rangeCount(), CIdRange::kMaxRanges);
    // The newest ids are exact, the oldest gaps closed.
    EXPECT_TRUE(r.find(19999));
    EXPECT_FALSE(r.find(19998));
    EXPECT_TRUE(r.find(1));
    EXPECT_TRUE(r.find(2));
}

TEST(Peer, HandshakeConnectsBothSidesWithOneToken)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    EXPECT_NE(pair.a->GetRemoteToken(), 0);
    EXPECT_EQ(pair.a->GetRemoteToken(), pair.b->GetRemoteToken());
    // After success, no handshake message is left for resending.
    EXPECT_EQ(pair.a->GetHandshakeCount(), 0u) << "the repeated request is gone";
}

TEST(Peer, HandshakeCompletesWhenItsLaterStepsAreLost)
{
    // Message type of the first head in a frame: 5 bytes of frame, 16 of ints, then the type.
    auto type = [](const tessim_test::SimDatagram& d) { return d.bytes.size() > 21 ? d.bytes[21] : -1; };
    for (int lost : {PEER_MSG_CONNECT_REPLY, PEER_MSG_CONNECT_CONFIRM, PEER_MSG_CONNECT_ACCEPTED})
    {
        PeerPair pair;
        int dropped = 0;
        pair.sim.setDropFilter(
            [&](const tessim_test::SimDatagram& d)
            {
                // Drops the first two datagrams whose first message has the lost type, so that
                // step must be sent a third time.
                if (type(d) != lost || dropped >= 2) return false;
                ++dropped;
                return true;
            });
        ASSERT_TRUE(pair.Connect(1000)) << "type " << lost << " lost twice";
        EXPECT_EQ(dropped, 2);
        // Both sides still agree on one token, whichever step was lost.
        EXPECT_EQ(pair.a->GetRemoteToken(), pair.b->GetRemoteToken()) << "type " << lost;
    }
}

TEST(Peer, RetransmissionTimeoutFollowsTheSamples)
{
    ConnectedPeer d;
    // 500 ms before any sample.
    EXPECT_EQ(d.peer.GetRto(), 500u);
    MyDefaultDataPacket body;
    body.addByte(1);
    d.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    d.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    auto s = d.Flush();
    ParsedMessage first = Head(PEER_MSG_ACK, s[0].head.nMsgId, 0, 255);
    first.head.nEchoTime = static_cast<int>(NetNowMs() - 80);
    d.Receive({first});
    // The first sample is 80: SRTT = 80, RTTVAR = 80 / 2 = 40, and RTO = SRTT + 2 × RTTVAR = 160.
    EXPECT_EQ(d.peer.GetSrtt(), 80u);
    EXPECT_EQ(d.peer.GetRttVar(), 40u);
    EXPECT_EQ(d.peer.GetRto(), 160u);
    ParsedMessage second = Head(PEER_MSG_ACK, s[1].head.nMsgId, 0, 255);
    second.head.nEchoTime = static_cast<int>(NetNowMs() - 120);
    d.Receive({second});
    // The second sample is 120: SRTT = 7/8 × 80 + 1/8 × 120 = 85, RTTVAR = 3/4 × 40 + |85 − 120| /
    // 4 = 38 in whole ms, and RTO = 85 + 2 × 38 = 161.
    EXPECT_EQ(d.peer.GetSrtt(), 85u);
    EXPECT_EQ(d.peer.GetRttVar(), 38u);
    EXPECT_EQ(d.peer.GetRto(), 161u);
    EXPECT_EQ(d.peer.GetUnconfirmedCount(), 0u);

    // A long round trip is capped at 1,000 ms; resends add 30 ms while below it.
    d.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    d.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    s = d.Flush();
    ParsedMessage slow = Head(PEER_MSG_ACK, s[0].head.nMsgId, 0, 255);
    // SRTT becomes about 699 and RTTVAR about 1,103, giving an RTO near 2,905 that the cap brings
    // down to 1,000.
    slow.head.nEchoTime = static_cast<int>(NetNowMs() - 5000);
    d.Receive({slow});
    EXPECT_EQ(d.peer.GetRto(), 1000u);
    unsigned highest = 0;
    for (int i = 0; i < 5; ++i)
    {
        // Each 1,100 ms step passes the 1,000 ms RTO, so every flush resends; at the cap, a resend
        // adds nothing.
        d.clock.advance(1100);
        EXPECT_EQ(d.Flush().size(), 1u) << "the unacknowledged message is resent";
        highest = std::max(highest, d.peer.GetRto());
    }
    EXPECT_EQ(highest, 1000u) << "no growth at the cap";
}

// An acknowledgement names its message by id, and ids count up from 1: anyone who can send from the other
// end's address could make the sender forget a message that never arrived. Only an acknowledgement that
// carries the connection's token is taken; the forged ones leave the message waiting and the timeout as
// it was.
TEST(Peer, OnlyAcknowledgementsCarryingTheTokenConfirmAMessage)
{
    ConnectedPeer c;
    MyDefaultDataPacket body;
    body.addByte(1);
    c.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    const auto sent = c.Flush();
    ASSERT_EQ(sent.size(), 1u);
    const int token = c.peer.GetRemoteToken();
    struct Case
    {
        const char* what;
        int type;
        int sendTime;
    } cases[] = {
        {"no token", PEER_MSG_ACK, 0},
        {"a duplicate's, no token", PEER_MSG_ACK_DUPLICATE, 0},
        {"the message's own send time", PEER_MSG_ACK, sent[0].head.nSendTime},
        {"another token", PEER_MSG_ACK, token ^ 0x40},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        ParsedMessage ack = Head(k.type, sent[0].head.nMsgId, 0, 255, 0, {}, k.sendTime);
        // The echo is the message's real send time, so an accepted ack would yield a sample and
        // move the RTO off 500.
        ack.head.nEchoTime = sent[0].head.nSendTime;
        c.ReceiveAsIs({ack});
        EXPECT_EQ(c.peer.GetUnconfirmedCount(), 1u);
        EXPECT_EQ(c.peer.GetRto(), 500u);
    }
    // 600 ms passes the untouched 500 ms RTO.
    c.clock.advance(600);
    const auto again = c.Flush();
    ASSERT_EQ(again.size(), 1u) << "the message is still resent";
    EXPECT_EQ(again[0].head.nMsgId, sent[0].head.nMsgId);
    // The other end's own acknowledgement carries the token in its send-time field.
    ParsedMessage real = Head(PEER_MSG_ACK, sent[0].head.nMsgId, 0, 255);
    // The echo names the resend's send time, and Receive stamps the token.
    real.head.nEchoTime = again[0].head.nSendTime;
    c.Receive({real});
    EXPECT_EQ(c.peer.GetUnconfirmedCount(), 0u);
    // And the acknowledgements this end sends carry it too.
    c.Receive({Head(PEER_MSG_DATA, 1, 0, 0, MESSAGE_RELIABLE_ORDERED, c.One(7))});
    const auto acks = c.Flush();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].head.byType, PEER_MSG_ACK);
    EXPECT_EQ(acks[0].head.nSendTime, token);
}

TEST(Peer, TimeoutGrowsBy30OnResendsUpTo1029)
{
    ConnectedPeer c;
    MyDefaultDataPacket body;
    body.addByte(1);
    c.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    c.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    auto s = c.Flush();
    // A sample of 333 ms: 333 + 2 x 166 = 665.
    ParsedMessage ack = Head(PEER_MSG_ACK, s[0].head.nMsgId, 0, 255);
    ack.head.nEchoTime = static_cast<int>(NetNowMs() - 333);
    c.Receive({ack});
    ASSERT_EQ(c.peer.GetRto(), 665u);
    // Each 1,100 ms step passes the current RTO, so each flush resends and grows the RTO by 30
    // until it reaches 1,000 or more; 999 + 30 = 1,029 is the highest it can reach.
    std::vector<unsigned> seen;
    for (int i = 0; i < 20; ++i)
    {
        c.clock.advance(1100);
        c.Flush();
        seen.push_back(c.peer.GetRto());
    }
    EXPECT_EQ(seen.front(), 695u);
    EXPECT_EQ(seen.back(), 1025u) << "665 + 12 x 30, the last step from below 1,000";
}

TEST(Peer, OrderedMessagesAreDeliveredInOrderAndTheAckHintsAtTheGap)
{
    ConnectedPeer c;
    // After the type, Head takes id, index, channel, reliability and body: id 1 at index 0, then
    // id 3 at index 2, which leaves index 1 missing.
    c.Receive({Head(PEER_MSG_DATA, 1, 0, 0, MESSAGE_RELIABLE_ORDERED, c.One(0))});
    c.Receive({Head(PEER_MSG_DATA, 3, 2, 0, MESSAGE_RELIABLE_ORDERED, c.One(2))});
    EXPECT_EQ(c.Delivered(), (std::vector<int>{0}));
    // Index 2 waits in the held list until index 1 arrives.
    EXPECT_EQ(c.peer.GetHeldCount(), 1u);
    auto acks = c.Flush();
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0].head.byType, PEER_MSG_ACK);
    // The ack of id 1 is on channel 255; the ack of id 3 is on channel 0 and names in nIndex the
    // index still missing.
    EXPECT_EQ(acks[0].head.byChannel, 255);
    EXPECT_EQ(acks[1].head.nMsgId, 3);
    EXPECT_EQ(acks[1].head.byChannel, 0);
    EXPECT_EQ(acks[1].head.nIndex, 1) << "the receiver waits for index 1";
    c.Receive({Head(PEER_MSG_DATA, 2, 1, 0, MESSAGE_RELIABLE_ORDERED, c.One(1))});
    // Index 1 arrives and releases the held index 2 right after it.
    EXPECT_EQ(c.Delivered(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c.peer.GetHeldCount(), 0u);

    // A duplicate is acknowledged again as a duplicate and not delivered.
    c.Flush();
    c.Receive({Head(PEER_MSG_DATA, 2, 1, 0, MESSAGE_RELIABLE_ORDERED, c.One(1))});
    EXPECT_EQ(c.sink.got.size(), 3u);
    acks = c.Flush();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].head.byType, PEER_MSG_ACK_DUPLICATE);
}

TEST(Peer, HintMakesTheSenderResendTheMissingMessageAtOnce)
{
    ConnectedPeer c;
    MyDefaultDataPacket body;
    body.addByte(1);
    for (int i = 0; i < 3; ++i)
        c.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    auto sent = c.Flush();
    ASSERT_EQ(sent.size(), 3u);
    // The remote got 0 and 2: it acknowledges 2 and hints at index 1.
    c.Receive(
        {Head(PEER_MSG_ACK, sent[0].head.nMsgId, 0, 255), Head(PEER_MSG_ACK, sent[2].head.nMsgId, 1, 0)});
    auto resent = c.Flush();
    ASSERT_EQ(resent.size(), 1u) << "due at once, long before the timeout";
    EXPECT_EQ(resent[0].head.nMsgId, sent[1].head.nMsgId);
    // The second transmission of that message.
    EXPECT_EQ(resent[0].head.bySendCount, 2);
}

TEST(Peer, SequencedMessageOlderThanTheNewestIsDroppedAfterItsAck)
{
    ConnectedPeer c;
    // All on channel 2: index 5 is delivered, index 3 is older than 5 and dropped, and index 6
    // goes through even though it is unreliable.
    c.Receive({Head(PEER_MSG_DATA, 1, 5, 2, MESSAGE_RELIABLE | MESSAGE_SEQUENCED, c.One(5))});
    c.Receive({Head(PEER_MSG_DATA, 2, 3, 2, MESSAGE_RELIABLE | MESSAGE_SEQUENCED, c.One(3))});
    c.Receive({Head(PEER_MSG_DATA, 3, 6, 2, MESSAGE_SEQUENCED, c.One(6))});
    EXPECT_EQ(c.Delivered(), (std::vector<int>{5, 6}));
    EXPECT_EQ(c.sink.got[0].first, 2) << "delivered on its channel";
    // Ids 1 and 2 are acknowledged, id 2 even though it was dropped; the unreliable id 3 gets no
    // acknowledgement.
    EXPECT_EQ(c.Flush().size(), 2u) << "both reliable ones are acknowledged";
}

TEST(Peer, DataBeforeTheConnectionIsDeliveredAtOnceAndNeverAcknowledged)
{
    platform::FakeClock clock(1000000000LL, 0);
    platform::ScopedClock scoped(clock);
    CollectingSink sink;
    CNetworkPeer peer(PeerPair::Addr({"127.0.0.2", 5000}), &sink);
    // Two copies of id 9 from a peer that never connected: both are delivered with no duplicate
    // check, and nothing is queued in reply.
    ContentDataPacket p = MakeDatagram({Head(PEER_MSG_DATA, 9, 4, 0, MESSAGE_RELIABLE_ORDERED, Bytes{7}),
                                        Head(PEER_MSG_DATA, 9, 4, 0, MESSAGE_RELIABLE_ORDERED, Bytes{7})},
                                       "127.0.0.2", 5000);
    peer.HandleReceivedPacket(&p);
    ASSERT_EQ(sink.got.size(), 2u);
    EXPECT_STREQ(sink.got[0].second->getIP(), "127.0.0.2");
    EXPECT_EQ(sink.got[0].second->getPort(), 5000);
    ContentDataPacket out;
    EXPECT_EQ(peer.GetToSendPacket(out), 0);
    EXPECT_EQ(out.getMessageLen(), 0);
}

TEST(Peer, QueuedMessagesWaitWhileConnectingAndGoOnceWhileIdle)
{
    platform::FakeClock clock(1000000000LL, 0);
    platform::ScopedClock scoped(clock);
    CollectingSink sink;
    MyDefaultDataPacket body;
    body.addInt(1);

    CNetworkPeer idle(PeerPair::Addr({"127.0.0.2", 5000}), &sink);
    // An idle peer sends a queued message once, with index 0, and keeps no copy for resending.
    idle.AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    ContentDataPacket out;
    idle.GetToSendPacket(out);
    auto sent = ParseDatagram(out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.nIndex, 0);
    EXPECT_EQ(idle.GetOutgoingCount() + idle.GetUnconfirmedCount(), 0u) << "nothing kept";

    CNetworkPeer connecting(PeerPair::Addr({"127.0.0.3", 5000}), &sink);
    // While connecting, the first datagram holds only the connect request, and the data stays in
    // the outgoing list.
    connecting.Connect();
    connecting.AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    ContentDataPacket first;
    connecting.GetToSendPacket(first);
    sent = ParseDatagram(first);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.byType, PEER_MSG_CONNECT_REQUEST);
    EXPECT_EQ(sent[0].head.byFlags, 1);
    EXPECT_EQ(connecting.GetOutgoingCount(), 1u);
    // The request goes again once due, every timeout.
    clock.advance(400);
    ContentDataPacket early;
    connecting.GetToSendPacket(early);
    EXPECT_EQ(early.getMessageLen(), 0);
    clock.advance(101);
    ContentDataPacket again;
    connecting.GetToSendPacket(again);
    // At 501 ms, past the 500 ms RTO, the request goes again; its length of one head plus 2 bytes
    // leaves out the data still queued.
    EXPECT_EQ(again.getMessageLen(), kMessageHeadBytes + 2);
}

TEST(Peer, ConnectedPeerAnswersAnotherRequestWithItsCurrentToken)
{
    ConnectedPeer c;
    // A second request to a connected peer gets a reply with the current local token.
    c.Receive({Head(PEER_MSG_CONNECT_REQUEST, 0, -1, 0, 1)});
    auto out = c.Flush();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].head.byType, PEER_MSG_CONNECT_REPLY);
    EXPECT_EQ(out[0].head.nMsgId, c.peer.GetLocalToken());
    EXPECT_EQ(c.peer.GetState(), CNetworkPeer::STATE_CONNECTED);
}

TEST(Peer, ForgedHandshakeOrDisconnectDoesNotResetAConnectedPeer)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    MyDefaultDataPacket body;
    body.addByte(1);
    pair.b->AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    // The cut keeps b's message unconfirmed, so a reset caused by forged input would show up as a
    // lost message.
    pair.sim.setConditions({.cut = true}); // keep the message unacknowledged
    pair.Frame();
    ASSERT_EQ(pair.b->GetUnconfirmedCount(), 1u);
    const int remote = pair.b->GetRemoteToken();
    // What a forger can know or guess: nothing, old tokens, the connection's token, small numbers.
    for (int token : {0, 1, 2, remote, remote + 1, 0x7FFFFFFF})
    {
        // A confirm with b's own local token is the genuine handshake step, so that value is left
        // out.
        if (token == pair.b->GetLocalToken()) continue;
        ContentDataPacket forged = MakeDatagram(
            {Head(PEER_MSG_CONNECT_REQUEST, 0, -1, 0, 1), Head(PEER_MSG_CONNECT_CONFIRM, token),
             Head(PEER_MSG_CONNECT_ACCEPTED, token), Head(PEER_MSG_DISCONNECT_REPLY, token + 1)});
        pair.b->HandleReceivedPacket(&forged);
        EXPECT_EQ(pair.b->GetState(), CNetworkPeer::STATE_CONNECTED) << token;
        EXPECT_EQ(pair.b->GetUnconfirmedCount(), 1u) << token;
        EXPECT_EQ(pair.b->GetRemoteToken(), remote) << token;
    }
}

TEST(Peer, TokensComeFromTheSystemRandomSource)
{
    platform::FakeClock clock(1000000000LL, 0);
    platform::ScopedClock scoped(clock);
    CollectingSink sink;
    // Two peers made in the same millisecond draw different tokens.
    CNetworkPeer a(PeerPair::Addr({"127.0.0.2", 1}), &sink), b(PeerPair::Addr({"127.0.0.2", 2}), &sink);
    EXPECT_NE(a.GetLocalToken(), b.GetLocalToken());
    EXPECT_GT(a.GetLocalToken(), 0);
}

TEST(Peer, DisconnectHandshakeAndItsTimeout)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    pair.a->Disconnect();
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_DISCONNECTING);
    for (int i = 0; i < 5; ++i)
        pair.Frame();
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_IDLE);
    EXPECT_EQ(pair.b->GetState(), CNetworkPeer::STATE_IDLE);

    ASSERT_TRUE(pair.Connect());
    pair.sim.setConditions({.cut = true});
    pair.b->Disconnect();
    // With the link cut, no reply comes; frames step 1,000, 1,000, 1 and 1 ms, and b gives up only
    // on the fourth, once more than 2,000 ms have passed.
    pair.Frame(1000);
    pair.Frame(1000);
    pair.Frame(1);
    EXPECT_EQ(pair.b->GetState(), CNetworkPeer::STATE_DISCONNECTING) << "2,000 ms are not more than 2,000";
    pair.Frame(1);
    EXPECT_EQ(pair.b->GetState(), CNetworkPeer::STATE_IDLE) << "more than 2,000 ms without a reply";
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_CONNECTED) << "the request never arrived";
}

TEST(Peer, FiftyFiveGamePacketsFillOneDatagram)
{
    ConnectedPeer c;
    ContentDataPacket game;
    WriteGamePacket(game, SMessageData::Make(MSG_PUT_PIECE_C1, 0));
    // 55 messages of 74 bytes each (52 of body and 22 more) take 4,070 bytes, and a 56th message
    // does not fit.
    ASSERT_EQ(game.getMessageLen(), 52);
    for (int i = 0; i < 56; ++i)
        c.peer.AddToSendBuffer(&game, MESSAGE_RELIABLE_ORDERED, 0, 1);
    int more = 0;
    // Standard output is captured because the full-buffer warning is printed there.
    testing::internal::CaptureStdout();
    auto first = c.Flush(&more);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(first.size(), 55u);
    EXPECT_EQ(more, 1);
    EXPECT_NE(printed.find("!!!warning, mOutGoingPacketList buffer is full!!!"), std::string::npos);
    auto second = c.Flush(&more);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(more, 0);
    // The leftover keeps its order: index 55 follows indices 0 to 54.
    EXPECT_EQ(second[0].head.nIndex, 55);
}

TEST(Peer, ResendsThatOverflowADatagramGoInTheNextOnesOfTheFlush)
{
    ConnectedPeer c;
    ContentDataPacket game;
    WriteGamePacket(game, SMessageData::Make(MSG_PUT_PIECE_C1, 0));
    for (int i = 0; i < 60; ++i)
        c.peer.AddToSendBuffer(&game, MESSAGE_RELIABLE_ORDERED, 0, 1);
    testing::internal::CaptureStdout();
    // 60 messages go as 55 and then 5.
    EXPECT_EQ(c.Flush().size(), 55u);
    EXPECT_EQ(c.Flush().size(), 5u);
    EXPECT_TRUE(c.Flush().empty()) << "nothing due before the timeout";
    // Past the timeout of 500 ms and the 530 that it grows to with the first resends.
    c.clock.advance(600);
    int more = 0;
    auto first = c.Flush(&more);
    EXPECT_EQ(first.size(), 55u);
    EXPECT_EQ(more, 1);
    auto second = c.Flush(&more);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(second.size(), 5u) << "the rest of the due resends, long before another timeout";
    EXPECT_EQ(more, 0);
    EXPECT_EQ(second[0].head.nIndex, 55);
    // The second transmission, with the same index as before.
    EXPECT_EQ(second[0].head.bySendCount, 2);
    EXPECT_TRUE(c.Flush().empty());
}

TEST(Peer, SendTwiceGoesAtTwoFlushesAndIsConfirmedOnce)
{
    ConnectedPeer c;
    MyDefaultDataPacket body;
    body.addByte(3);
    c.peer.AddToSendBuffer(&body, static_cast<MESSAGE_RELIABILITY>(MESSAGE_RELIABLE | MESSAGE_SEND_TWICE), 0,
                           2);
    // The first flush sends the message and keeps it outgoing. The second flush sends it again
    // with send count 2 and moves it to the unconfirmed list, where it waits for one ack.
    EXPECT_EQ(c.Flush().size(), 1u);
    EXPECT_EQ(c.peer.GetOutgoingCount(), 1u);
    auto second = c.Flush();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].head.bySendCount, 2);
    EXPECT_EQ(c.peer.GetOutgoingCount(), 0u);
    EXPECT_EQ(c.peer.GetUnconfirmedCount(), 1u);
}

TEST(Peer, BadInputStaysBounded)
{
    ConnectedPeer c;
    // Channels past the 32 counters: dropped, not acknowledged.
    c.Receive({Head(PEER_MSG_DATA, 1, 0, 32, MESSAGE_RELIABLE_ORDERED, c.One(1)),
               Head(PEER_MSG_DATA, 2, 0, 255, MESSAGE_RELIABLE | MESSAGE_SEQUENCED, c.One(1))});
    EXPECT_TRUE(c.sink.got.empty());
    EXPECT_TRUE(c.Flush().empty());
    // Id 1 was not even recorded as received.
    EXPECT_FALSE(c.peer.GetReceivedIds().find(1));

    // Ordered indices far ahead, and many early ones: the held list keeps within its bound and nothing that
    // it refuses is acknowledged, so the sender brings it again.
    c.Receive({Head(PEER_MSG_DATA, 10, 1 << 30, 0, MESSAGE_RELIABLE_ORDERED, c.One(1))});
    // Index 1 << 30 is too far ahead to hold.
    EXPECT_EQ(c.peer.GetHeldCount(), 0u);
    EXPECT_TRUE(c.Flush().empty());
    for (int i = 1; i <= 3000; ++i)
        c.Receive({Head(PEER_MSG_DATA, 100 + i, i, 0, MESSAGE_RELIABLE_ORDERED, c.One(i & 0xFF))});
    // Indices from 1 fill the held list up to kMaxHeld, and later ones are refused.
    EXPECT_EQ(c.peer.GetHeldCount(), CNetworkPeer::kMaxHeld);
    c.Receive({Head(PEER_MSG_DATA, 100, 0, 0, MESSAGE_RELIABLE_ORDERED, c.One(0))});
    // Index 0 arrives and releases the contiguous held run, giving kMaxHeld + 1 deliveries.
    EXPECT_EQ(c.sink.got.size(), CNetworkPeer::kMaxHeld + 1);
    EXPECT_EQ(c.peer.GetHeldCount(), 0u);

    // Sparse ids keep the id set bounded.
    for (int i = 0; i < 5000; ++i)
        c.Receive({Head(PEER_MSG_DATA, 100000 + 7 * i, -1, 0, 0, c.One(0))});
    EXPECT_LE(c.peer.GetReceivedIds().rangeCount(), CIdRange::kMaxRanges);

    // Negative and odd indices, keep-alives on odd channels, unknown types.
    c.Receive({Head(PEER_MSG_DATA, 200001, -5, 3, MESSAGE_RELIABLE_ORDERED, c.One(0)),
               Head(PEER_MSG_KEEPALIVE, 0, 9, 250, MESSAGE_RELIABLE_ORDERED), Head(3, 1), Head(11, 1),
               Head(200, 1)});
    // None of this changes the state.
    EXPECT_EQ(c.peer.GetState(), CNetworkPeer::STATE_CONNECTED);
}

TEST(Peer, BodyTooLargeForOneDatagramIsRefused)
{
    ConnectedPeer c;
    MyDefaultDataPacket big;
    std::vector<unsigned char> bytes(4050, 1);
    big.addBytes(bytes.data(), 4050);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A 4,050-byte body is refused with a message on standard error only. 4,049 bytes is the
    // largest body accepted, and it fills one datagram on its own.
    EXPECT_FALSE(c.peer.AddToSendBuffer(&big, MESSAGE_RELIABLE_ORDERED, 0, 1));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(errors.find("refused a body of 4050 bytes"), std::string::npos) << errors;
    MyDefaultDataPacket largest;
    largest.addBytes(bytes.data(), 4049);
    EXPECT_TRUE(c.peer.AddToSendBuffer(&largest, MESSAGE_RELIABLE_ORDERED, 0, 1));
    int more = 1;
    auto out = c.Flush(&more);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(more, 0);
}

TEST(Peer, ResendsAreBounded)
{
    PeerPair pair;
    ASSERT_TRUE(pair.Connect());
    MyDefaultDataPacket body;
    body.addByte(1);
    pair.a->AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);
    pair.sim.setConditions({.cut = true});
    int frames = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Frames of 200 ms run on a cut link, bounded at 1,000 frames, until a turns to disconnecting
    // after 64 unacknowledged sends.
    while (pair.a->GetState() == CNetworkPeer::STATE_CONNECTED && frames < 1000)
    {
        pair.Frame(200);
        ++frames;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_DISCONNECTING);
    // Giving the link up is a warning: standard error has it, standard output stays quiet.
    EXPECT_NE(errors.find("acknowledges nothing after 64 sends, disconnecting"), std::string::npos) << errors;
    EXPECT_EQ(printed, "");
    // Twelve more frames, 2,400 ms in all, pass the disconnect wait of more than 2,000 ms, and the
    // unconfirmed message goes with the link.
    for (int i = 0; i < 12; ++i)
        pair.Frame(200);
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_IDLE);
    EXPECT_EQ(pair.a->GetUnconfirmedCount(), 0u);

    // A connect request nobody answers stops too, with its warning on standard error alone.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pair.a->Connect();
    // Each 1,100 ms frame passes the RTO, so each one resends the request until the peer gives up.
    for (int i = 0; i < 200 && pair.a->GetState() == CNetworkPeer::STATE_CONNECTING; ++i)
        pair.Frame(1100);
    const std::string connectErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(connectErrors.find("does not answer the connect request, given up"), std::string::npos)
        << connectErrors;
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_IDLE);
    EXPECT_EQ(pair.a->GetHandshakeCount(), 0u);
}

TEST(Peer, DatagramInputStopsAtTheFirstBrokenMessage)
{
    ConnectedPeer c;
    ParsedMessage one = Head(PEER_MSG_DATA, 1, -1, 0, 0, c.One(1));
    ParsedMessage two = Head(PEER_MSG_DATA, 2, -1, 0, 0, c.One(2));
    one.head.nEchoTime = two.head.nEchoTime = c.peer.GetRemoteToken();
    ContentDataPacket p = MakeDatagram({one});
    // Bytes after the last whole message end the read, and message one is still delivered.
    p.addInt(5); // a head cut short
    c.peer.HandleReceivedPacket(&p);
    ContentDataPacket q = MakeDatagram({two});
    // The byte after the head is set to 0x7F; the length this gives runs past the datagram, so
    // message two is never delivered.
    q.getMessageBody()[kMessageHeadBytes] = 0x7F; // the body's length past the end
    c.peer.HandleReceivedPacket(&q);
    EXPECT_EQ(c.Delivered(), (std::vector<int>{1}));
}

class PeerOverLossyLink : public testing::TestWithParam<uint32_t>
{
};

TEST_P(PeerOverLossyLink, EveryOrderedMessageArrivesOnceAndInOrder)
{
    // The seed drives the simulator's loss, duplication and reordering.
    PeerPair pair(GetParam());
    tessim_test::LinkConditions lossy;
    lossy.loss = 0.2;
    lossy.duplicate = 0.1;
    lossy.reorder = 0.2;
    lossy.reorderMs = 40;
    lossy.delayMs = 15;
    lossy.jitterMs = 10;
    pair.sim.setConditions(lossy);
    ASSERT_TRUE(pair.Connect(2000));

    // 600 messages go each way: a sends 3 a frame on channel 0, which takes 200 frames, and b
    // sends 2 a frame on channel 5, which takes 300 frames.
    const int kMessages = 600;
    int sentA = 0, sentB = 0;
    for (int frame = 0; frame < 20000; ++frame)
    {
        // A few messages a frame each way, as a match does, with a cut link for a while.
        for (int k = 0; k < 3 && sentA < kMessages; ++k, ++sentA)
        {
            MyDefaultDataPacket p;
            p.addInt(sentA);
            pair.a->AddToSendBuffer(&p, MESSAGE_RELIABLE_ORDERED, 0, 1);
        }
        for (int k = 0; k < 2 && sentB < kMessages; ++k, ++sentB)
        {
            MyDefaultDataPacket p;
            p.addInt(sentB);
            pair.b->AddToSendBuffer(&p, MESSAGE_RELIABLE_ORDERED, 5, 1);
        }
        tessim_test::LinkConditions now = lossy;
        // Frames 100 to 129 cut the link: 30 frames of 33 ms, 990 ms in all.
        now.cut = frame >= 100 && frame < 130;
        pair.sim.setConditions(now);
        pair.Frame(33);
        // Stops once both sinks hold every message.
        if (pair.bSink.got.size() == kMessages && pair.aSink.got.size() == kMessages) break;
    }
    ASSERT_EQ(pair.bSink.got.size(), static_cast<size_t>(kMessages));
    ASSERT_EQ(pair.aSink.got.size(), static_cast<size_t>(kMessages));
    // The i-th delivery on each side must carry value i on the sender's channel, so no loss,
    // duplicate or reordering reached the sink.
    for (int i = 0; i < kMessages; ++i)
    {
        int v = -1;
        pair.bSink.got[i].second->getInt(v);
        ASSERT_EQ(v, i);
        EXPECT_EQ(pair.bSink.got[i].first, 0);
        pair.aSink.got[i].second->getInt(v);
        ASSERT_EQ(v, i);
        EXPECT_EQ(pair.aSink.got[i].first, 5);
    }
    EXPECT_GT(pair.sim.stats().lost, 0u);
    EXPECT_GT(pair.sim.stats().duplicated, 0u);
    EXPECT_GT(pair.sim.stats().reordered, 0u);
    EXPECT_EQ(pair.a->GetState(), CNetworkPeer::STATE_CONNECTED);
    // 1,029 is 999 + 30, the highest RTO that resends can reach.
    EXPECT_LE(pair.b->GetRto(), 1029u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PeerOverLossyLink, testing::Values(1u, 2u, 3u, 44u));

TEST(Peer, CountersWrapAndForgedEchoTimesKeepTheTimeoutCapped)
{
    ConnectedPeer c;
    // A sequenced index at the top of the range wraps the counter instead of overflowing.
    c.Receive({Head(PEER_MSG_DATA, 1, 0x7FFFFFFF, 1, MESSAGE_SEQUENCED, c.One(1)),
               Head(PEER_MSG_DATA, 2, 5, 1, MESSAGE_SEQUENCED, c.One(2))});
    EXPECT_EQ(c.Delivered(), (std::vector<int>{1}));
    MyDefaultDataPacket body;
    body.addByte(1);
    c.peer.AddToSendBuffer(&body, MESSAGE_RELIABLE, 0, 1);
    auto s = c.Flush();
    // An echo time from the future: the sample is huge, the timeout stays at the cap.
    ParsedMessage ack = Head(PEER_MSG_ACK, s.back().head.nMsgId, 0, 255);
    // The echo is 5 ms in the future, so now minus echo gives a huge sample, and the RTO stops at
    // 1,000.
    ack.head.nEchoTime = static_cast<int>(NetNowMs() + 5);
    c.Receive({ack});
    EXPECT_EQ(c.peer.GetRto(), 1000u);
}
