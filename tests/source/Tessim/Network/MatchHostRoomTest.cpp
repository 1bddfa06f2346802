// The match host's room over the network: which seat requests are queued (modes 0-3: duplicates, a locked
// room, the first device only), seating once a link is live, dead seats in the room, silent seats in play;
// and a whole match with remote seats over the lossy link simulator.
#include "LinkSimulator.h"
#include "MatchHostSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/NetworkEngine.h"
#include "Network/ServerStates.h"
#include <gtest/gtest.h>
#include <map>

using namespace host_test;

namespace
{
// ip and port become the packet's source, connectionId is sent as nInt3, and mode is sent as
// nInt4.
struct Request
{
    const char* ip;
    int port;
    int connectionId;
    int mode;
};

ContentDataPacket JoinPacket(const Request& r)
{
    DMessageType::TSendClientIp info;
    // The claimed address is deliberately different from every source ip, so the check at the end
    // of AdmissionTable can tell which one the host kept.
    info.strAddress = "10.9.9.9"; // what the request says of itself is replaced by its source
    info.nInt1 = 1;
    info.nInt3 = r.connectionId;
    info.nInt4 = r.mode;
    ContentDataPacket p;
    p.addDataContent(&info, DMessageType::TSendClientIpDesc);
    p.setIP(r.ip);
    p.setPort(r.port);
    return p;
}

// A host in its room with its own in-process human seat.
struct RoomHost
{
    // Every test here uses the room state only after this constructor has done two Updates
    // following SERVER_STATE_INIT. The host's own seat is then attached in-process through
    // own.link.
    explicit RoomHost(int mode)
    {
        services.gameMode = mode;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        host.Update();
        host.Update();
        host.DirectionConnect(&own.link, mode == GAMEMODE_TWO_PLAYERS ? 0 : 0, 0);
    }
    // The packet goes straight to the room state's OnReceivePacket, bypassing any transport. The
    // return value is the pending-queue length afterwards.
    size_t Offer(const Request& r)
    {
        ContentDataPacket p = JoinPacket(r);
        host.GetRoomState()->OnReceivePacket(&p);
        return host.GetRoomState()->m_Pending.size();
    }
    // clock and services are declared before host, so they are constructed before it and destroyed
    // after it.
    net_test::GameClock clock;
    TestServices services;
    CTessimServer host;
    ScriptedSeat own;
};
} // namespace

TEST(MatchHostRoom, AdmissionTable)
{
    struct Case
    {
        const char* what;
        int mode;
        std::vector<Request> requests;
        std::vector<size_t> queued; // after each request
        bool locked;
    };
    // a1again is an exact copy of a1, used to check that a repeat request is not queued twice.
    const Request a1{"127.0.0.2", 31020, 1, 0}, a1again = a1, b1{"127.0.0.3", 31020, 1, 0},
                                                c1{"127.0.0.4", 31020, 1, 0}, d1{"127.0.0.5", 31020, 1, 0};
    // Returns a copy of r with the given mode and, when cid is not negative, the given connection
    // id.
    auto inMode = [](Request r, int mode, int cid = -1)
    {
        r.mode = mode;
        if (cid >= 0) r.connectionId = cid;
        return r;
    };
    // In mode 0 the queue stops at 3 with seat 0 held by the host's own seat. a1, b1 and c1 are
    // queued, d1 finds no seat, and the repeat of a1 leaves the count at 1.
    const Case cases[] = {
        {"mode 0: a repeat is not queued twice, the fourth device finds no seat",
         0,
         {a1, a1again, b1, c1, d1},
         {1, 1, 2, 3, 3},
         false},
        {"mode 3 counts seats the same way",
         3,
         {inMode(a1, 3), inMode(b1, 3), inMode(c1, 3), inMode(d1, 3)},
         {1, 2, 3, 3},
         false},
        {"another GameMode is ignored", 0, {inMode(a1, 2)}, {0}, false},
        {"a locked room queues nothing", 0, {a1}, {0}, true},
        {"mode 2: only the first device", 2, {inMode(a1, 2), inMode(b1, 2), inMode(a1, 2)}, {1, 1, 1}, false},
        {"mode 1: one device's two seats, nobody else",
         1,
         {inMode(a1, 1, 1), inMode(a1, 1, 3), inMode(b1, 1, 1), inMode(a1, 1, 1)},
         {1, 2, 2, 2},
         false},
        {"mode 1: a second device while one request waits",
         1,
         {inMode(a1, 1, 1), inMode(b1, 1, 3)},
         {1, 1},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RoomHost r(c.mode);
        // The lock is set before any request is offered, so a locked room must keep its queue
        // empty from the start.
        r.host.m_bRoomLocked = c.locked ? 1 : 0;
        for (size_t i = 0; i < c.requests.size(); ++i)
            EXPECT_EQ(r.Offer(c.requests[i]), c.queued[i]) << "request " << i;
        // Every queued request carries its source, not what it claimed.
        for (const auto& q : r.host.GetRoomState()->m_Pending)
            EXPECT_EQ(q.strAddress.compare(0, 6, "127.0."), 0);
    }
}

TEST(MatchHostRoom, QueuedRequestsAgeOutAndAFullRoomIsNotAnnounced)
{
    RoomHost r(GAMEMODE_FOUR_COLORS);
    r.Offer({"127.0.0.2", 31020, 0, 0});
    // By time, however many updates: a thousand quick frames do not age it, its time does.
    for (int i = 0; i < 1000; ++i)
        r.host.Update();
    EXPECT_EQ(r.host.GetRoomState()->m_Pending.size(), 1u);
    // At exactly kMaxRequestAgeMs the request stays, and one millisecond later it is dropped. The
    // age must exceed the limit, not merely reach it.
    r.clock.advance(CServerStateRoom::kMaxRequestAgeMs);
    r.host.Update();
    EXPECT_EQ(r.host.GetRoomState()->m_Pending.size(), 1u);
    r.clock.advance(1);
    r.host.Update();
    EXPECT_EQ(r.host.GetRoomState()->m_Pending.size(), 0u);
    EXPECT_FALSE(r.host.IsAllNetPlayerConnect());
    FakeNetLink* links[3] = {new FakeNetLink("127.0.0.2:1"), new FakeNetLink("127.0.0.3:1"),
                             new FakeNetLink("127.0.0.4:1")};
    for (FakeNetLink* l : links)
        ASSERT_TRUE(r.host.AddServerConnection(l, 0));
    EXPECT_TRUE(r.host.IsAllNetPlayerConnect());
    // A null link and a fourth link are both refused once the room is full.
    EXPECT_FALSE(r.host.AddServerConnection(nullptr, 0));
    FakeNetLink extra;
    EXPECT_FALSE(r.host.AddServerConnection(&extra, 0)) << "no seat left";
    // The first message on the first link is SELF_ID carrying seat 1, so links take seats in the
    // order they are added.
    EXPECT_EQ(links[0]->sent[0].id, MSG_SELF_ID_S1);
    EXPECT_EQ(links[0]->sent[0].seat, 1);
    // A network seat's join plays the join sound.
    SMessageData joined = SMessageData::Make(MSG_CLIENT_JOINED, 0);
    // links[1] holds seat 2, so the joined flag must land on seat 2 and the host must play one
    // join sound.
    links[1]->Inject(joined);
    r.host.Update();
    EXPECT_EQ(r.services.joinSounds, 1);
    EXPECT_EQ(r.host.m_RoomPlayers[2].m_bFlag2, 1) << "the joined flag lands on the link's seat";
}

TEST(MatchHostRoom, ADeadLinkInTheRoomIsAnnouncedAndRemoved)
{
    RoomHost r(GAMEMODE_FOUR_COLORS);
    FakeNetLink* a = new FakeNetLink("127.0.0.2:1");
    FakeNetLink* b = new FakeNetLink("127.0.0.3:1");
    ASSERT_TRUE(r.host.AddServerConnection(a, 0));
    ASSERT_TRUE(r.host.AddServerConnection(b, 0));
    // Marking the link inactive is enough. On the next Update, seat 1 loses its link and present
    // flag, and the remaining link gets one CLIENT_LEAVE naming seat 1.
    a->active = false;
    r.host.Update();
    EXPECT_FALSE(r.host.HasLink(1));
    EXPECT_TRUE(r.host.HasLink(2));
    ASSERT_EQ(b->Count(MSG_CLIENT_LEAVE), 1);
    EXPECT_EQ(b->sent.back().seat, 1);
    EXPECT_EQ(r.host.m_RoomPlayers[1].m_bFlag0, 0);
}

TEST(MatchHostRoom, TwoColourLeaveClearsBothRemoteSeats)
{
    RoomHost r(GAMEMODE_TWO_PLAYERS);
    FakeNetLink* one = new FakeNetLink("127.0.0.2:1");
    // Both links share one address, as one device holding two seats does.
    FakeNetLink* three = new FakeNetLink("127.0.0.2:1");
    ASSERT_TRUE(r.host.AddServerConnection(one, 1));
    // Adding the same link again to seat 1 is refused.
    ASSERT_FALSE(r.host.AddServerConnection(one, 1));
    ASSERT_TRUE(r.host.AddServerConnection(three, 3));
    // A single leave arriving on seat 3's link, with seat byte 1, clears both remote seats and
    // their present flags.
    three->Inject(SMessageData::Make(MSG_CLIENT_LEAVE, 1));
    r.host.Update();
    EXPECT_FALSE(r.host.HasLink(1));
    EXPECT_FALSE(r.host.HasLink(3));
    EXPECT_EQ(r.host.m_RoomPlayers[1].m_bFlag0, 0);
    EXPECT_EQ(r.host.m_RoomPlayers[3].m_bFlag0, 0);
}

TEST(MatchHostRoom, AComputerSeatTakesAnIconNoOtherSeatShows)
{
    RoomHost r(GAMEMODE_FOUR_COLORS);
    // Seats 1 to 3 are marked present and joined so the host accepts their room data.
    for (int seat = 1; seat < 4; ++seat)
        r.host.m_RoomPlayers[seat].m_bFlag0 = r.host.m_RoomPlayers[seat].m_bFlag2 = 1;
    const struct
    {
        int seat, type, icon, shown;
    } cases[] = {
        {0, 0, 5, 5},  // the person keeps what was chosen
        {1, 1, 5, 6},  // a computer on the person's icon moves to the next free one
        {2, 1, 6, 7},  // and the next computer past both
        {3, 1, 15, 15}, // a free icon stays
    };
    for (const auto& c : cases)
    {
        SMessageData msg = SMessageData::Make(MSG_PLAY_ROOM_INFO_C1, c.seat);
        // The room record layout puts the icon at payload byte 2 and the player type at byte 4.
        msg.payload[2] = static_cast<unsigned char>(c.icon);
        msg.payload[4] = static_cast<unsigned char>(c.type);
        r.host.OnSeatData(c.seat, &msg, SMessageData::kSize);
        EXPECT_EQ(r.host.m_RoomPlayers[c.seat].m_nIcon, c.shown) << "seat " << c.seat;
    }
    // A person's icon is never changed: a computer that shows it gives way, even when the person announces
    // after the computers (as a device does that reaches the online match server after its computers were
    // seated).
    SMessageData msg = SMessageData::Make(MSG_PLAY_ROOM_INFO_C1, 0);
    // The person now takes 7, which seat 2's computer showed. Seat 2 moves to 8, the next icon
    // shown by no seat, while seat 1 keeps 6 and seat 3 keeps 15.
    msg.payload[2] = 7;
    r.host.OnSeatData(0, &msg, SMessageData::kSize);
    EXPECT_EQ(r.host.m_RoomPlayers[0].m_nIcon, 7);
    EXPECT_EQ(r.host.m_RoomPlayers[1].m_nIcon, 6);
    EXPECT_EQ(r.host.m_RoomPlayers[2].m_nIcon, 8) << "the next icon no other seat shows";
    EXPECT_EQ(r.host.m_RoomPlayers[3].m_nIcon, 15);
    // Two persons may show one icon; only computers give way.
    msg = SMessageData::Make(MSG_PLAY_ROOM_INFO_C1, 3);
    // Byte 4 is left at zero, so seat 3 is announced as a person here and keeps 7 next to seat 0's
    // 7.
    msg.payload[2] = 7;
    r.host.OnSeatData(3, &msg, SMessageData::kSize);
    EXPECT_EQ(r.host.m_RoomPlayers[3].m_nIcon, 7);
    EXPECT_EQ(r.host.m_RoomPlayers[0].m_nIcon, 7);
}

namespace
{
// The match with the host's own seat in-process and three remote seats on fake network links, driven to
// play.
struct NetMatch
{
    NetMatch()
    {
        services.gameMode = GAMEMODE_FOUR_COLORS;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        host.Update();
        host.Update();
        host.DirectionConnect(&own.link, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            links[i] = new FakeNetLink(("127.0.0." + std::to_string(i + 2) + ":1").c_str());
            host.AddServerConnection(links[i], 0);
            host.m_RoomPlayers[i + 1].m_nPlayerType = 0;
            host.m_RoomPlayers[i + 1].m_bFlag2 = 1;
        }
        own.placeMoves = false;
        host.StartGame();
        for (int i = 0; i < 4; ++i)
        {
            // Seat index equals room position here, with each seat keeping the colour the room
            // gave it.
            host.SetClientColorSeat(i, host.m_RoomPlayers[i].m_nColor, i);
            host.SetPlayerInfo(i, host.m_RoomPlayers[i]);
        }
        host.SetState(CTessimServer::SERVER_STATE_STARTGAME);
        host.Update();
        // Every link reports start, inited and running in this order. After eight frames, the
        // first test below requires SERVER_STATE_RUN.
        for (int id : {MSG_START_GAME_C1, MSG_GAME_INITED_C1, MSG_GAME_RUNNING_C1})
            for (FakeNetLink* l : links)
                l->Inject(SMessageData::Make(id, 0));
        for (int i = 0; i < 8; ++i)
            Frame();
    }
    // One frame is a host Update, then the own seat's frame against the host's game.
    void Frame()
    {
        host.Update();
        own.Frame(host.GetGame());
    }
    net_test::GameClock clock;
    TestServices services;
    CTessimServer host;
    ScriptedSeat own;
    FakeNetLink* links[3];
};
} // namespace

TEST(MatchHostRoom, ASilentSeatIsAnnouncedOnceAndADeadOneAfterTheGameOverIsLeftAlone)
{
    NetMatch m;
    ASSERT_EQ(m.host.GetServerState(), CTessimServer::SERVER_STATE_RUN);
    // A wait of 2999 is below the limit, so no NO_RESPONSE message is sent. From 3000 on, the
    // others hear of seat 1 once, and the count stays at 1 through the return to 0 and the later
    // wait of 5000.
    m.links[0]->wait = 2999;
    m.Frame();
    EXPECT_EQ(m.links[1]->Count(MSG_PLAYER_NO_RESPONSE_S1), 0);
    m.links[0]->wait = 3000;
    m.Frame();
    m.Frame();
    m.links[0]->wait = 0;
    m.Frame();
    m.links[0]->wait = 5000;
    m.Frame();
    EXPECT_EQ(m.links[1]->Count(MSG_PLAYER_NO_RESPONSE_S1), 1);
    EXPECT_EQ(m.links[0]->Count(MSG_PLAYER_NO_RESPONSE_S1), 0) << "not to the silent seat itself";
    // Once the match is over, a dead link is neither removed nor replaced by a computer seat.
    m.host.m_bMatchOver = 1;
    m.links[1]->active = false;
    m.Frame();
    EXPECT_TRUE(m.host.HasLink(2));
    EXPECT_TRUE(m.services.cpus.empty());
}

TEST(MatchHostRoom, LostNetworkSeatInPlayWithAndWithoutEnoughHumans)
{
    {
        NetMatch m;
        // With the other remote seats still people, losing seat 1 sends PLAYER_LOST to the others
        // and creates one computer seat for seat 1.
        m.links[0]->active = false;
        m.Frame();
        EXPECT_EQ(m.links[1]->Count(MSG_PLAYER_LOST_S1), 1);
        EXPECT_EQ(m.links[1]->Count(MSG_CONNECTION_LOST_S1), 0);
        ASSERT_EQ(m.services.cpus.size(), 1u);
        EXPECT_EQ(m.services.cpus[0]->seat, 1);
    }
    {
        NetMatch m;
        // With seats 2 and 3 made computers, losing seat 1 sends CONNECTION_LOST once through the
        // urgent path. No computer seat is made and seat 1's link is removed.
        m.host.m_RoomPlayers[2].m_nPlayerType = 1;
        m.host.m_RoomPlayers[3].m_nPlayerType = 1;
        m.links[0]->active = false;
        m.Frame();
        EXPECT_EQ(m.links[1]->Count(MSG_CONNECTION_LOST_S1), 1);
        EXPECT_EQ(m.links[1]->urgentSends, 1);
        EXPECT_TRUE(m.services.cpus.empty());
        EXPECT_FALSE(m.host.HasLink(1));
    }
    {
        NetMatch m;
        // When no computer seat can be created, the host falls back to CONNECTION_LOST instead of
        // PLAYER_LOST.
        m.services.noCpu = true;
        m.links[0]->active = false;
        m.Frame();
        EXPECT_EQ(m.links[1]->Count(MSG_PLAYER_LOST_S1), 0) << "no computer seat can be made";
        EXPECT_EQ(m.links[1]->Count(MSG_CONNECTION_LOST_S1), 1);
    }
}

namespace
{
// A transport over the link simulator: frames go through it as datagrams between IP:port pairs.
class SimTransport : public CNetworkConnection
{
public:
    SimTransport(tessim_test::LinkSimulator* sim, const char* ip, int port) : sim(sim)
    {
        local.setIP(ip);
        local.setUdpPort(port);
    }
    bool init() override { return true; }
    // Takes at most one datagram addressed to this IP:port and parses it with String2Packet. A
    // negative result frees the packet and reports nothing received. A parsed packet gets the
    // datagram's sender as its address, so the host sees the real source.
    bool ReceivePacket(CDataPacketBase*& out) override
    {
        out = nullptr;
        tessim_test::SimDatagram d;
        if (!sim->receive({local.getIP(), local.getUdpPort()}, d)) return false;
        ContentDataPacket* p = new ContentDataPacket();
        if (p->String2Packet(reinterpret_cast<const char*>(d.bytes.data()),
                             static_cast<int>(d.bytes.size())) < 0)
        {
            delete p;
            return false;
        }
        MyIPAddress from;
        from.setIP(d.from.ip.c_str());
        from.setUdpPort(d.from.port);
        p->setAddr(from);
        out = p;
        return true;
    }
    // Sending always reports success; loss, delay and duplication happen inside the simulator and
    // are visible only to the receiver.
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override
    {
        std::vector<unsigned char> f = net_test::FrameOf(*packet);
        sim->send({local.getIP(), local.getUdpPort()}, {to.getIP(), to.getUdpPort()}, f.data(), f.size());
        return true;
    }
    // Broadcast and its setup are no-ops that report success.
    bool Broadcast(CDataPacketBase*) override { return true; }
    bool InitBroadcast() override { return true; }
    bool ReleaseBroadcast() override { return true; }
    void Update() override {}
    MyIPAddress GetLocalAddr() override { return local; }
    tessim_test::LinkSimulator* sim;
    MyIPAddress local;
};

// A joining device: its engine, its link to the host once seated, and the scripted seat on it.
// An id outside the protocol would stay at the head of its link for ever and stall everything behind it, on
// the host as on a seat: it is taken and dropped (and logged), and the message behind it is handled next.
TEST(MatchHostRoom, AMessageIdThatNothingHandlesIsDroppedAndTheLinkGoesOn)
{
    // Each unknown id is followed by a CLIENT_JOINED. After two Updates the join sound count must
    // rise by one and the inbox must be empty, which shows the unknown id was consumed. The ids
    // include 0, the unused 38, values above 43 and negatives.
    RoomHost r(GAMEMODE_FOUR_COLORS);
    FakeNetLink* link = new FakeNetLink("127.0.0.2:1");
    ASSERT_TRUE(r.host.AddServerConnection(link, 0));
    int joins = 0;
    const int unknownIds[] = {0, MSG_UNUSED_38, 44, 100, 127, -128, -1};
    for (int id : unknownIds)
    {
        SCOPED_TRACE(id);
        link->Inject(SMessageData::Make(id, 1));
        link->Inject(SMessageData::Make(MSG_CLIENT_JOINED, 1));
        r.host.Update();
        r.host.Update();
        EXPECT_EQ(r.services.joinSounds, ++joins) << "the host";
        EXPECT_EQ(link->GetInboxSize(), 0u);
    }
}

struct RemoteDevice
{
    RemoteDevice(tessim_test::LinkSimulator* sim, const char* ip, const MyIPAddress& hostAddress)
        : hostAddress(hostAddress)
    {
        // Every device listens on port 31020 of its own IP, and its link to the host uses
        // connection id 0.
        engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(sim, ip, 31020));
        link.reset(new CSocketConnection(hostAddress, &engine));
        link->SetConnectionId(0);
        seat.Use(link.get());
    }
    void Frame(CTessimGame* game)
    {
        engine.Update();
        // Until the host assigns a seat, the device sends an unreliable client-info packet every
        // frame, so a lost request is simply repeated next frame.
        if (seat.seat < 0)
        {
            // Asks for a seat until the host gives one.
            DMessageType::TSendClientIp info;
            info.strAddress = engine.GetLocalAddr().getIP();
            info.nInt1 = 31020;
            info.nInt3 = 0;
            info.nInt4 = GAMEMODE_FOUR_COLORS;
            ContentDataPacket p;
            p.addInt(PACKET_CLIENT_INFO);
            p.addDataContent(&info, DMessageType::TSendClientIpDesc);
            engine.Send(hostAddress, &p, 0, MESSAGE_UNRELIABLE, 0, 0);
        }
        seat.Frame(game);
        // Flushing after the seat's frame sends what the seat queued in this same frame.
        engine.Flush();
    }
    MyIPAddress hostAddress;
    CNetworkEngine engine;
    std::unique_ptr<CSocketConnection> link;
    ScriptedSeat seat;
};
} // namespace

TEST(MatchHostRoom, AWholeMatchWithRemoteSeatsOverALossyLink)
{
    net_test::GameClock clock;
    // A fixed seed makes the lossy run repeat exactly.
    tessim_test::LinkSimulator sim(46);
    tessim_test::LinkConditions lossy;
    lossy.loss = 0.2;
    lossy.duplicate = 0.05;
    lossy.reorder = 0.1;
    lossy.delayMs = 5;
    lossy.jitterMs = 10;
    sim.setConditions(lossy);

    TestServices services;
    services.gameMode = GAMEMODE_FOUR_COLORS;
    CNetworkEngine hostEngine;
    hostEngine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(&sim, "127.0.0.1", 31020));
    services.engine = &hostEngine;
    MyIPAddress hostAddress = hostEngine.GetLocalAddr();
    {
        CTessimServer host;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        ScriptedSeat own;
        host.DirectionConnect(&own.link, 0, 0);
        std::vector<std::unique_ptr<RemoteDevice>> remotes;
        for (const char* ip : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
            remotes.emplace_back(new RemoteDevice(&sim, ip, hostAddress));
        // Frame order is host engine, host logic, own seat, flush, then each remote device. The
        // simulator and the game clock both advance 10 ms so link delays and host timers agree.
        auto frame = [&]
        {
            hostEngine.Update();
            host.Update();
            own.Frame(host.GetGame());
            hostEngine.Flush();
            for (auto& r : remotes)
                r->Frame(host.GetGame());
            sim.advance(10);
            clock.advance(10);
        };
        // At 10 ms a frame, 1000 frames allow ten simulated seconds for all three devices to be
        // seated.
        for (int i = 0; i < 1000 && !host.IsAllNetPlayerConnect(); ++i)
            frame();
        ASSERT_TRUE(host.IsAllNetPlayerConnect());
        for (auto& r : remotes)
        {
            r->seat.Send(MSG_CLIENT_JOINED);
            r->seat.Send(MSG_ROOM_INFO_DONE_C1);
        }
        own.Send(MSG_ROOM_INFO_DONE_C1);
        for (int i = 0; i < 1000 && !(host.IsReadyToGame() && host.IsServerReadyToStartGame()); ++i)
            frame();
        ASSERT_TRUE(host.IsReadyToGame());
        ASSERT_TRUE(host.IsServerReadyToStartGame());
        EXPECT_EQ(services.joinSounds, 3);
        // The room is locked before the match starts so no new seat request is queued during play.
        host.m_bRoomLocked = 1;
        host.StartGame();
        const int c0 = host.m_RoomPlayers[0].m_nColor;
        for (int i = 0; i < 4; ++i)
        {
            // Each seat is numbered from its colour relative to seat 0's colour. For example, with
            // c0 = 2, colour 1 gives (1 - 2 + 7) % 4 = 2, and colour c0 itself gives 3.
            host.SetClientColorSeat(i, host.m_RoomPlayers[i].m_nColor,
                                    (host.m_RoomPlayers[i].m_nColor - c0 + 7) % 4);
            host.SetPlayerInfo(i, host.m_RoomPlayers[i]);
        }
        host.SetState(CTessimServer::SERVER_STATE_STARTGAME);
        // Up to 60000 frames give ten simulated minutes to finish the match.
        for (int i = 0; i < 60000 && !host.m_bMatchOver; ++i)
            frame();
        ASSERT_TRUE(host.m_bMatchOver);
        for (int i = 0; i < 500 && host.GetGame()->GetGameStateId() != CTessimGame::GAMESTATE_END; ++i)
            frame();
        EXPECT_EQ(host.GetGame()->GetGameStateId(), CTessimGame::GAMESTATE_END);
        EXPECT_GT(sim.stats().lost, 0u);
        // Every remote seat saw every placement exactly once, in the host's order.
        std::vector<std::pair<int, int>> hostOrder;
        // The host's order is taken from its own seat as pairs of seat byte and payload byte 3,
        // for both kinds of placement message.
        for (const SMessageData& m : own.got)
            if (m.id == MSG_PUT_PIECE_S1 || m.id == MSG_PUT_PIECE_OTHER_S1)
                hostOrder.push_back({m.seat, m.payload[3]});
        for (auto& r : remotes)
        {
            std::vector<std::pair<int, int>> seen;
            for (const SMessageData& m : r->seat.got)
                if (m.id == MSG_PUT_PIECE_S1 || m.id == MSG_PUT_PIECE_OTHER_S1)
                    seen.push_back({m.seat, m.payload[3]});
            // Equality requires the same count and order on each device, so duplicates and
            // reordering on the link must not show through to the seats.
            EXPECT_EQ(seen, hostOrder);
            EXPECT_EQ(r->seat.Count(MSG_GAME_OVER_S1), 1);
        }
        // More than 20 placements keeps the order comparison from passing trivially.
        EXPECT_GT(hostOrder.size(), 20u);
    }
}

TEST(MatchHostRoom, TheRoomIsAnnouncedWithSeatsAndRequestsUntilEveryNetworkSeatIsLinked)
{
    net_test::FakeHub hub;
    net_test::FakeTransport* t = new net_test::FakeTransport(&hub, "127.0.0.1", 31021);
    net_test::FakeTransport* listener = new net_test::FakeTransport(&hub, "127.0.0.8", 31020);
    CNetworkEngine engine, other;
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, t);
    other.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, listener);
    // Records nPlayerCount from each room announcement that reaches the listening engine.
    struct RoomList : CPacketObserver
    {
        RoomList() : CPacketObserver(PACKET_ROOM_ANNOUNCE) {}
        void OnReceivePacket(ContentDataPacket* p) override
        {
            DMessageType::TBroadCastServerInfo info;
            if (p->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc))
                counts.push_back(info.nPlayerCount);
        }
        std::vector<int> counts;
    } list;
    other.AddPacketObserver(&list);

    net_test::GameClock clock;
    TestServices services;
    services.engine = &engine;
    CTessimServer host;
    host.InitPlayerInfo();
    host.SetState(CTessimServer::SERVER_STATE_INIT);
    host.Update();
    host.Update();
    ScriptedSeat own;
    host.DirectionConnect(&own.link, 0, 0);
    FakeNetLink* one = new FakeNetLink("127.0.0.2:1");
    FakeNetLink* two = new FakeNetLink("127.0.0.3:1");
    ASSERT_TRUE(host.AddServerConnection(one, 0));
    ASSERT_TRUE(host.AddServerConnection(two, 0));
    Request r{"127.0.0.4", 31020, 0, 0};
    ContentDataPacket p = JoinPacket(r);
    host.GetRoomState()->OnReceivePacket(&p);
    ASSERT_EQ(host.GetRoomState()->m_Pending.size(), 1u);
    // 400 ms is short of the 500 ms spacing, so nothing is heard yet.
    clock.advance(400);
    host.Update();
    other.Update();
    EXPECT_TRUE(list.counts.empty()) << "at most one announcement per 500 ms";
    clock.advance(200);
    host.Update();
    other.Update();
    ASSERT_EQ(list.counts.size(), 1u);
    // The count is 4 here: the own seat, two linked seats and one queued request.
    EXPECT_EQ(list.counts[0], 4);
    // A closed room menu announces nothing but keeps the rhythm.
    services.roomOpen = false;
    // A closed room menu sends nothing in this 600 ms, and the count stays at 1.
    clock.advance(600);
    host.Update();
    other.Update();
    EXPECT_EQ(list.counts.size(), 1u);
    services.roomOpen = true;
    FakeNetLink* three = new FakeNetLink("127.0.0.4:1");
    ASSERT_TRUE(host.AddServerConnection(three, 0));
    // With every network seat linked, announcements stop even with the room menu open.
    clock.advance(600);
    host.Update();
    other.Update();
    EXPECT_EQ(list.counts.size(), 1u) << "every network seat is linked";
}

TEST(MatchHostRoom, ResumeIsRelayedAndKeepAliveStopsAreHandled)
{
    NetMatch m;
    m.host.GetGame()->m_bPaused = true;
    // links[1] holds seat 2. The resume unpauses the game and is relayed to the other links with
    // byte 1 set to 2, but not echoed back to its sender.
    m.links[1]->Inject(SMessageData::Make(MSG_PLAYER_RESUME_C1, 0));
    m.Frame();
    EXPECT_FALSE(m.host.GetGame()->m_bPaused);
    EXPECT_EQ(m.links[0]->Count(MSG_PLAYER_RESUME_S1), 1);
    EXPECT_EQ(m.links[1]->Count(MSG_PLAYER_RESUME_S1), 0) << "not back to its sender";
    EXPECT_EQ(m.links[0]->sent.back().seat, 2) << "byte 1 is the sender's seat";
    m.links[0]->StartPalmus();
    m.links[1]->StartPalmus();
    m.links[2]->StartPalmus();
    // A stop from seat 2 halts the keep-alive on its own link and on the first link. STOP_S1 goes
    // to the first link and not back to the sender.
    m.links[1]->Inject(SMessageData::Make(MSG_PALMUS_STOP_C1, 3));
    m.Frame();
    EXPECT_FALSE(m.links[1]->IsPalmusRunning()) << "the sender's own keep-alive stops";
    EXPECT_FALSE(m.links[0]->IsPalmusRunning());
    EXPECT_EQ(m.links[0]->Count(MSG_PALMUS_STOP_S1), 1);
    EXPECT_EQ(m.links[1]->Count(MSG_PALMUS_STOP_S1), 0);
}

TEST(MatchHostRoom, InTwoPlayerModesAnyLostSeatEndsTheMatch)
{
    for (int mode : {GAMEMODE_TWO_PLAYERS, GAMEMODE_SMALL_BOARD})
    {
        SCOPED_TRACE(mode);
        net_test::GameClock clock;
        TestServices services;
        services.gameMode = mode;
        CTessimServer host;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        host.Update();
        host.Update();
        ScriptedSeat own;
        host.DirectionConnect(&own.link, 0, 0);
        FakeNetLink* remote = new FakeNetLink("127.0.0.2:1");
        // The single remote seat is placed on seat 1.
        ASSERT_TRUE(host.AddServerConnection(remote, 1));
        host.StartGame();
        host.SetState(CTessimServer::SERVER_STATE_STARTGAME);
        host.Update();
        // The host's own seat quits. Even in two-player modes, no computer seat replaces it and
        // its link is removed.
        own.Send(MSG_CLIENT_QUIT_C1);
        for (int i = 0; i < 3; ++i)
        {
            host.Update();
            own.link.Update();
        }
        EXPECT_TRUE(services.cpus.empty());
        EXPECT_FALSE(host.HasLink(0));
        EXPECT_EQ(remote->Count(MSG_CONNECTION_LOST_S1), 1);
        // The remote hears CONNECTION_LOST, with payload byte 0 set to the colour of the seat that
        // left.
        EXPECT_EQ(remote->sent.back().payload[0], host.m_RoomPlayers[0].m_nColor);
    }
}
