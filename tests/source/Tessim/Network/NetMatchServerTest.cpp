// Online matches through the loopback match server (a process of its own): the greeting and the connection
// ids, the seats' colours as the room showed them, and a whole GameMode 1 match of two devices whose seats
// the computer plays. Every clock, the server's too, runs four times as fast as the real one.
#include "MatchServerSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetReachability.h"
#include "TestSupport.h"
#include "TolvexMatchServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace match_server_test;
using namespace seat_test;

namespace
{
constexpr int kSpeed = 4;

class MatchGamePlayHost : public tessim_test::FakeHost
{
public:
    bool IsSingleGame() override { return false; }
};

class NetMatchServer : public ::testing::Test
{
protected:
    NetMatchServer()
        : server(std::vector<std::string>{"--speed", std::to_string(kSpeed)}), clock(1700000000000LL, 0),
          scoped(clock), start(std::chrono::steady_clock::now())
    {
        Root::msSingleton = &root;
        root.m_pTouchpad = &pad;
        CMyIPhoneSocket::SetTrace(false);
        NetReachability::ForceFlags(kNetReachabilityReachable);
        GetNetworkSettings().discoveryPort = net_test::FreeUdpPort();
        for (CNetworkEngine* e : {&engineA, &engineB, &engineC})
            StartOnlineEngine(*e, net_test::FreeUdpPort(), server.port());
        seatHost.m_pEngine = &engineA;
    }
    ~NetMatchServer() override
    {
        devices.clear();
        engineA.ReleaseNetwork();
        engineB.ReleaseNetwork();
        engineC.ReleaseNetwork();
        Root::msSingleton = nullptr;
        NetReachability::ForceFlags(-1);
        CMyIPhoneSocket::SetTrace(true);
        ResetNetworkSettings();
    }
    long long RealMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // One frame of both devices on the fast clock.
    void Frame()
    {
        const long long target = 1700000000000LL + kSpeed * RealMs();
        const long long step = target - clock.timeOfDayMs();
        gp.timeDiff = step > 0 ? static_cast<int>(step) : 0;
        if (step > 0)
        {
            clock.advance(step);
            gp.now += static_cast<unsigned>(step);
        }
        pad.Update();
        for (auto& d : devices)
        {
            d->engine.Update();
            d->Frame();
            d->engine.Flush();
        }
        if (tapped > 0 && --tapped == 0)
        {
            TouchParam t{&pad, true, 160, 240};
            pad.TouchEnd(t);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template <class Pred> bool RunUntil(Pred done, int realSeconds)
    {
        const long long end = RealMs() + realSeconds * 1000LL;
        while (!done())
        {
            if (RealMs() > end) return false;
            Frame();
        }
        return true;
    }
    void TapOnce()
    {
        TouchParam t{&pad, true, 160, 240};
        pad.TouchBegin(t);
        tapped = 2;
    }
    OnlineDevice& Add(CNetworkEngine& e, bool creator, int mode)
    {
        devices.emplace_back(new OnlineDevice(e, creator, 2, mode));
        return *devices.back();
    }

    tessim_test::TolvexMatchServer server;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::chrono::steady_clock::time_point start;
    Root root;
    CTouchpad pad;
    MatchGamePlayHost gp;
    TestSeatHost seatHost;
    CNetworkEngine engineA, engineB, engineC;
    std::vector<std::unique_ptr<OnlineDevice>> devices;
    int tapped = 0;
};

std::string BoardLine(const CBoard& b, int quartersBack)
{
    std::string line;
    const int n = b.GetWidth();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const SquerePos v = Turn(SquerePos(x, y), quartersBack, n);
            const int c = b.GetCell(v.x, v.y);
            line += c < 0 ? '.' : static_cast<char>('0' + c);
        }
    return line;
}
} // namespace

TEST_F(NetMatchServer, GreetsEachDeviceWithByte42At255ThenSeatsTheConnectionIdsTheDevicesGave)
{
    ASSERT_GT(server.port(), 0);
    OnlineDevice& creator = Add(engineA, true, GAMEMODE_TWO_PLAYERS);
    OnlineDevice& guest = Add(engineB, false, GAMEMODE_TWO_PLAYERS);
    creator.holdReady = guest.holdReady = true;
    ASSERT_TRUE(RunUntil([&] { return creator.greeted && guest.greeted; }, 10));
    // The first message goes to the link of id -1 and names the GameMode; no seat is taken before the ready
    // record.
    for (OnlineDevice* d : {&creator, &guest})
    {
        EXPECT_EQ(d->first.connectionId, 255);
        EXPECT_EQ(d->first.payload[0], GAMEMODE_TWO_PLAYERS);
        EXPECT_EQ(d->announcements, 1) << "the handshake began after the first announcement";
    }
    EXPECT_NE(server.stateLine("room 1 mode 1 "), "");
    EXPECT_EQ(server.stateLine("seat "), "");

    creator.HandOver();
    guest.HandOver();
    auto seated = [&]
    {
        for (OnlineDevice* d : {&creator, &guest})
            for (auto& s : d->seats)
                if (s->GetSelfId() < 0) return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(seated, 10));
    // Seats follow the ids: 0 and 2 on the room's creator, 1 and 3 on the other device.
    ASSERT_EQ(creator.seats.size(), 2u);
    ASSERT_EQ(guest.seats.size(), 2u);
    EXPECT_EQ(creator.seats[0]->GetSelfId(), 0);
    EXPECT_EQ(creator.seats[1]->GetSelfId(), 2);
    EXPECT_EQ(guest.seats[0]->GetSelfId(), 1);
    EXPECT_EQ(guest.seats[1]->GetSelfId(), 3);
    const std::vector<std::string> state = server.state();
    int seats = 0;
    for (const std::string& l : state)
    {
        if (l.compare(0, 5, "seat ") != 0) continue;
        int seat = -1, id = -2;
        std::sscanf(l.c_str(), "seat %d", &seat);
        std::sscanf(l.c_str() + l.find(" id ") + 4, "%d", &id);
        EXPECT_EQ(seat, id) << l;
        EXPECT_NE(l.find(" device 127.0.0.1:"), std::string::npos) << l;
        ++seats;
    }
    EXPECT_EQ(seats, 4);
}

TEST_F(NetMatchServer, TheRoomTakesItsTurnTimeFromItsCreatorWhoeverAnnouncesFirst)
{
    // A guest that knows nothing of the room's turn time announces first; it is heard, not answered.
    OnlineDevice& guest = Add(engineB, false, GAMEMODE_TWO_PLAYERS);
    guest.pieceTimer = 0;
    guest.holdReady = true;
    ASSERT_TRUE(RunUntil([&] { return server.stateLine("device ") != ""; }, 10));
    EXPECT_FALSE(RunUntil([&] { return guest.greeted; }, 1));
    OnlineDevice& creator = Add(engineA, true, GAMEMODE_TWO_PLAYERS);
    creator.pieceTimer = 4;
    creator.holdReady = true;
    ASSERT_TRUE(RunUntil([&] { return creator.greeted && guest.greeted; }, 10));
    EXPECT_EQ(creator.first.payload[1], 4);
    EXPECT_EQ(guest.first.payload[1], 4);
    EXPECT_NE(server.stateLine("room 1 mode 1 timer 4 "), "");
}

TEST_F(NetMatchServer, GuestsThatNeverAnswerDoNotKeepTheCreatorOutOfItsRoom)
{
    // Four addresses announce themselves as guests before any room exists, and again every second, but never
    // answer the server's handshake (their engines only send).
    CNetworkEngine junk[4];
    std::vector<std::unique_ptr<OnlineDevice>> guests;
    for (CNetworkEngine& e : junk)
    {
        StartOnlineEngine(e, net_test::FreeUdpPort(), server.port());
        guests.emplace_back(new OnlineDevice(e, false, 2, GAMEMODE_TWO_PLAYERS));
    }
    unsigned lastRound = 0;
    auto announceJunk = [&]
    {
        for (auto& g : guests)
        {
            g->SendRecord(false);
            g->engine.Flush();
        }
        lastRound = NetGetCurMTime();
    };
    auto devices = [&]
    {
        int n = 0;
        for (const std::string& l : server.state())
            n += l.compare(0, 7, "device ") == 0 ? 1 : 0;
        return n;
    };
    announceJunk();
    ASSERT_TRUE(RunUntil([&] { return devices() >= 3; }, 10));
    for (int i = 0; i < 50; ++i)
        Frame();
    // The creator comes, announcing as the game does; it is answered and its room opens.
    OnlineDevice& creator = Add(engineA, true, GAMEMODE_TWO_PLAYERS);
    creator.holdReady = true;
    auto greeted = [&]
    {
        if (NetElapsedMs(NetGetCurMTime(), lastRound) >= 1000) announceJunk();
        return creator.greeted;
    };
    EXPECT_TRUE(RunUntil(greeted, 15)) << creator.announcements << " announcements unanswered";
    EXPECT_NE(server.stateLine("room 1 mode 1 "), "");
    guests.clear();
    for (CNetworkEngine& e : junk)
        e.ReleaseNetwork();
}

TEST_F(NetMatchServer, AnIdlePlayersTurnsTimeOutAtTheRoomsTurnTime)
{
    // A small-board match of two devices; the guest, who announces first and knows no turn time, never moves.
    OnlineDevice& guest = Add(engineB, false, GAMEMODE_SMALL_BOARD);
    guest.pieceTimer = 0;
    guest.idle = true;
    ASSERT_TRUE(RunUntil([&] { return server.stateLine("device ") != ""; }, 10));
    OnlineDevice& creator = Add(engineA, true, GAMEMODE_SMALL_BOARD);
    creator.soleId = -1;
    ASSERT_TRUE(RunUntil([&] { return guest.seats.size() == 1 && guest.seats[0]->IsGameInited(); }, 30));
    EXPECT_EQ(guest.seats[0]->GetGame()->m_nPieceTimer, 1);
    // The match goes on: the idle player's turns end at the turn time with a placement made for him.
    ASSERT_TRUE(RunUntil([&] { return guest.seats[0]->heard.size() >= 6; }, 60))
        << guest.seats[0]->heard.size() << " placements";
}

// A room's colours as its waiting rooms showed them, and its devices by their seats in the room, in the order
// in which they announce themselves.
struct RoomColours
{
    int mode;
    int colours[4];
    std::vector<int> roomSeats;
};

class NetMatchServerColours : public NetMatchServer, public ::testing::WithParamInterface<RoomColours>
{
};

TEST_P(NetMatchServerColours, EverySeatPlaysTheColourItsSeatInTheRoomShowed)
{
    const RoomColours& room = GetParam();
    CNetworkEngine* engines[3] = {&engineA, &engineB, &engineC};
    const int players = static_cast<int>(room.roomSeats.size());
    for (int i = 0; i < players; ++i)
    {
        const bool creator = room.roomSeats[i] == 0;
        devices.emplace_back(new OnlineDevice(*engines[i], creator, players, room.mode));
        OnlineDevice& d = *devices.back();
        std::copy(std::begin(room.colours), std::end(room.colours), d.colours);
        d.roomSeat = room.roomSeats[i];
        if (room.mode == GAMEMODE_SMALL_BOARD && creator) d.soleId = -1;
    }
    // The seats have their colours once the match copies are made.
    auto started = [&]
    {
        for (auto& d : devices)
        {
            if (d->seats.empty()) return false;
            for (auto& s : d->seats)
                if (!s->IsGameInited()) return false;
        }
        return true;
    };
    ASSERT_TRUE(RunUntil(started, 60)) << server.stateLine("room 1 ");
    for (auto& d : devices)
        for (size_t k = 0; k < d->seats.size(); ++k)
        {
            // In GameMode 1 a device's second colour is its seat two further on.
            const int roomSeat = d->roomSeat + 2 * static_cast<int>(k);
            SCOPED_TRACE("room seat " + std::to_string(roomSeat));
            EXPECT_EQ(d->seats[k]->m_eColor, room.colours[roomSeat]);
            ASSERT_NE(d->seats[k]->GetGame(), nullptr);
            ASSERT_NE(d->seats[k]->GetGame()->GetOwnPlayer(), nullptr);
            EXPECT_EQ(d->seats[k]->GetGame()->GetOwnPlayer()->m_eColor, room.colours[roomSeat]);
        }
}

INSTANTIATE_TEST_SUITE_P(
    NetRooms, NetMatchServerColours,
    ::testing::Values(RoomColours{GAMEMODE_FOUR_COLORS, {1, 3, 0, 2}, {0, 1}},
                      RoomColours{GAMEMODE_TEAMS, {2, 0, 3, 1}, {0, 3, 1}},
                      RoomColours{GAMEMODE_TWO_PLAYERS, {3, 0, 1, 2}, {0, 1}},
                      RoomColours{GAMEMODE_SMALL_BOARD, {5, 4, -1, -1}, {0, 1}}));

// GameMode 1 (two seats a device, connection ids 0 and 2 against 1 and 3) and GameMode 2 (one link a device,
// numbered 0 on one device and left at -1 on the other).
class NetMatchServerWhole : public NetMatchServer, public ::testing::WithParamInterface<int>
{
};

TEST_P(NetMatchServerWhole, AMatchOfTwoDevicesThroughTheServerToTheScoreScreen)
{
    const int mode = GetParam();
    ASSERT_GT(server.port(), 0);
    Add(engineA, true, mode).soleId = -1;
    Add(engineB, false, mode).soleId = 0;
    const size_t seatCount = mode == GAMEMODE_TWO_PLAYERS ? 4 : 2;
    std::map<int, std::string> seen[4];
    auto allSeats = [&]
    {
        std::vector<RecordingSeat*> out;
        for (auto& d : devices)
            for (auto& s : d->seats)
                out.push_back(s.get());
        return out;
    };
    bool scored = false;
    auto step = [&]
    {
        const std::vector<RecordingSeat*> seats = allSeats();
        bool ended = seats.size() == seatCount, atScore = seats.size() == seatCount;
        for (RecordingSeat* s : seats)
        {
            CTessimGameClient* copy = s->GetGame();
            if (!copy || !s->IsGameInited())
            {
                ended = atScore = false;
                continue;
            }
            const int id = s->GetSelfId();
            if (id >= 0 && id < 4)
                seen[id][UsedCells(*copy->m_pBoard)] = BoardLine(*copy->m_pBoard, copy->m_nRotation);
            ended = ended && copy->GetCurStateId() >= 3;
            atScore = atScore && copy->GetCurStateId() == 4;
        }
        if (ended && !atScore && !tapped) TapOnce();
        scored = atScore;
        return scored;
    };
    EXPECT_TRUE(RunUntil(step, 150)) << "every seat reached the score screen";
    // The seats show the score screen on their own; the server hears of the end a little later on a busy machine.
    const std::string endLine = "room 1 mode " + std::to_string(mode) + " timer 1 players 2 started 1 ended 1";
    ASSERT_TRUE(RunUntil([&] { return server.stateLine(endLine) != ""; }, 10)) << server.stateLine("room 1 ");

    // Each board a seat showed is the server's board with as many squares, and the last ones are equal.
    std::map<int, std::string> hostBoards;
    for (const std::string& l : server.command("boards"))
    {
        std::istringstream in(l);
        std::string b, board;
        int count = 0;
        in >> b >> count >> board;
        hostBoards[count] = board;
    }
    ASSERT_GT(hostBoards.size(), 20u);
    for (int seat = 0; seat < static_cast<int>(seatCount); ++seat)
    {
        ASSERT_FALSE(seen[seat].empty());
        for (const auto& b : seen[seat])
        {
            ASSERT_TRUE(hostBoards.count(b.first))
                << "seat " << seat << " showed a board the server never had";
            EXPECT_EQ(b.second, hostBoards[b.first]) << "seat " << seat << ", " << b.first << " squares";
        }
        EXPECT_EQ(seen[seat].rbegin()->second, hostBoards.rbegin()->second) << "seat " << seat;
    }
    // Every placement is legal by the independent rules checker.
    tessim_test::TempDir dir;
    const std::string text = server.moves();
    ASSERT_TRUE(tessim_test::writeAll(dir.file("moves.txt"), text.data(), text.size()));
    const std::string run = tessim_test::pythonCommand() + " " + std::string(TESSIM_SOURCE_DIR) +
                            "/bench/game/check_moves.py " + dir.file("moves.txt") + " > " +
                            dir.file("check.txt");
    EXPECT_EQ(std::system(run.c_str()), 0) << text;
    const std::vector<unsigned char> check = tessim_test::readAll(dir.file("check.txt"));
    EXPECT_EQ(std::string(check.begin(), check.end()), "ok: 1 matches\n");
}

INSTANTIATE_TEST_SUITE_P(NetModes, NetMatchServerWhole,
                         ::testing::Values(GAMEMODE_TWO_PLAYERS, GAMEMODE_SMALL_BOARD));

// The first room's match ends, its players leave half-way, or its devices vanish half-way without a word; the
// server says the room is over and why, and the next room is greeted and played.
struct RoomEnd
{
    const char* how;
    const char* why;
};
void PrintTo(const RoomEnd& e, std::ostream* os)
{
    *os << e.how;
}

class NetMatchServerNextRoom : public NetMatchServer, public ::testing::WithParamInterface<RoomEnd>
{
};

TEST_P(NetMatchServerNextRoom, TheNextRoomIsGreetedAndPlayedOnceTheFirstIsOver)
{
    const std::string how = GetParam().how;
    ASSERT_GT(server.port(), 0);
    Add(engineA, true, GAMEMODE_SMALL_BOARD).soleId = -1;
    Add(engineB, false, GAMEMODE_SMALL_BOARD);
    auto playing = [&](size_t from, size_t placements)
    {
        if (devices.size() < from + 2) return false;
        for (size_t i = from; i < devices.size(); ++i)
        {
            if (devices[i]->seats.size() != 1 || !devices[i]->seats[0]->IsGameInited()) return false;
            if (devices[i]->seats[0]->heard.size() < placements) return false;
        }
        return true;
    };
    ASSERT_TRUE(RunUntil([&] { return playing(0, 4); }, 60)) << server.stateLine("room 1 ");
    CNetworkEngine engineD;
    CNetworkEngine* next[2] = {&engineA, &engineB};
    if (how == "ended")
    {
        // The players stay on their score screens; the room is over all the same, and the next is another's.
        auto ended = [&]
        {
            for (auto& d : devices)
                if (d->seats[0]->GetGame()->GetCurStateId() < 3) return false;
            return true;
        };
        ASSERT_TRUE(RunUntil(ended, 150));
        StartOnlineEngine(engineD, net_test::FreeUdpPort(), server.port());
        next[0] = &engineC;
        next[1] = &engineD;
    }
    else if (how == "left")
    {
        // Half-way, both leave: their seats say goodbye as they go. They play again from the same addresses.
        devices.clear();
    }
    else
    {
        // Half-way, both devices die: their links are gone without a word; they come back on new ports.
        for (auto& d : devices)
            d->seats[0]->SetConnection(nullptr);
        devices.clear();
        for (CNetworkEngine* e : {&engineA, &engineB})
        {
            e->ReleaseNetwork();
            StartOnlineEngine(*e, net_test::FreeUdpPort(), server.port());
        }
    }
    const std::string over = std::string("over: ") + GetParam().why;
    ASSERT_TRUE(RunUntil([&] { return server.stateLine("room 1 ").find(over) != std::string::npos; }, 60))
        << server.stateLine("room 1 ");
    const size_t first = devices.size();
    Add(*next[0], true, GAMEMODE_SMALL_BOARD).soleId = -1;
    Add(*next[1], false, GAMEMODE_SMALL_BOARD);
    EXPECT_TRUE(RunUntil([&] { return playing(first, 2); }, 60)) << server.stateLine("room ");
    EXPECT_NE(server.stateLine("room 2 mode 2 "), "");
    devices.clear();
    engineD.ReleaseNetwork();
}

INSTANTIATE_TEST_SUITE_P(NetRoomEnds, NetMatchServerNextRoom,
                         ::testing::Values(RoomEnd{"ended", "its match has ended"},
                                           RoomEnd{"left", "its players have left"},
                                           RoomEnd{"silent", "its devices fell silent"}),
                         [](const ::testing::TestParamInfo<RoomEnd>& i) { return std::string(i.param.how); });
