// The match host with scripted seats over in-process links: seating, room entries, readiness, the start
// handshake, turns, players out and the game over, lost seats in each state, and the mends (the sender is
// the link's seat, placements out of turn or refused by the board never travel).
#include "MatchHostSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/ServerStates.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace host_test;

namespace
{
// A host in its room with `humans` human and computer seats as given, all in-process.
struct Room
{
    explicit Room(int mode, int cpuSeats = 3)
    {
        services.gameMode = mode;
        host.reset(new CTessimServer);
        host->InitPlayerInfo();
        host->SetState(CTessimServer::SERVER_STATE_INIT);
        host->Update(); // Init
        host->Update(); // Room
        Add(0, 0);
        if (mode == GAMEMODE_TWO_PLAYERS)
            Add(2, 0);
        else
            for (int i = 0; i < cpuSeats; ++i)
                Add(0, 1);
        Frames(2);
    }
    void Add(int connectionId, int type)
    {
        seats.emplace_back(new ScriptedSeat);
        host->DirectionConnect(&seats.back()->link, connectionId, type);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            host->Update();
            for (auto& s : seats)
                s->Frame(host->GetGame());
            for (auto& s : services.cpus)
                s->Frame(host->GetGame());
        }
    }
    // The room menu's start: room entries done, colours and places given, StartGame.
    void Start()
    {
        for (auto& s : seats)
            s->Send(MSG_ROOM_INFO_DONE_C1);
        Frames(2);
        ASSERT_TRUE(host->IsAllClientConnection());
        ASSERT_TRUE(host->IsServerReadyToStartGame());
        host->m_bRoomLocked = 1;
        host->StartGame();
        const int n = host->GetSeatCount();
        const int c0 = host->m_RoomPlayers[0].m_nColor;
        for (int i = 0; i < n; ++i)
        {
            const int c = host->m_RoomPlayers[i].m_nColor;
            const int place = services.gameMode == GAMEMODE_SMALL_BOARD ? (c == 4 ? 1 : 3) : (c - c0 + 7) % 4;
            host->SetClientColorSeat(i, c, place);
            host->SetPlayerInfo(i, host->m_RoomPlayers[i]);
        }
        host->SetState(CTessimServer::SERVER_STATE_STARTGAME);
    }
    ScriptedSeat& Seat(int i)
    {
        for (auto& s : seats)
            if (s->seat == i) return *s;
        return *seats.front();
    }
    int SeatOfColor(int c) const
    {
        for (int i = 0; i < 4; ++i)
            if (host->m_RoomPlayers[i].m_nColor == c) return i;
        return -1;
    }
    net_test::GameClock clock;
    TestServices services;
    std::unique_ptr<CTessimServer> host;
    std::vector<std::unique_ptr<ScriptedSeat>> seats;
};
} // namespace

TEST(MatchHost, ColoursAreAPermutationAndTwoColourPlayersHoldOppositeColours)
{
    for (int mode : {0, 1, 2, 3})
        for (int round = 0; round < 20; ++round)
        {
            TestServices services;
            services.gameMode = mode;
            CTessimServer host;
            host.InitPlayerInfo();
            int c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = host.m_RoomPlayers[i].m_nColor;
            if (mode == 2)
            {
                EXPECT_TRUE((c[0] == 4 && c[1] == 5) || (c[0] == 5 && c[1] == 4));
                continue;
            }
            std::vector<int> sorted(c, c + 4);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3})) << "mode " << mode;
            if (mode == 1)
            {
                EXPECT_EQ((c[0] + 2) % 4, c[2]);
                EXPECT_EQ((c[1] + 2) % 4, c[3]);
            }
            EXPECT_EQ(host.m_RoomPlayers[0].m_nPlayerType, 0);
        }
}

TEST(MatchHost, SeatsGetTheirNumberRoomEntriesAndReadiness)
{
    Room r(GAMEMODE_FOUR_COLORS, 1);
    ASSERT_EQ(r.seats.size(), 2u);
    EXPECT_EQ(r.seats[0]->seat, 0);
    EXPECT_EQ(r.seats[1]->seat, 1);
    EXPECT_EQ(r.seats[0]->got[0].payload[1], 3) << "the piece timer travels with the seat number";
    EXPECT_TRUE(r.host->IsReadyToGame());
    EXPECT_FALSE(r.host->IsAllClientConnection());

    // A room record: icon, type and name are taken; every seat hears the four entries.
    SMessageData info = SMessageData::Make(MSG_PLAY_ROOM_INFO_C1, 3); // byte 1 lies
    info.payload[2] = 7;
    info.payload[4] = 0;
    info.payload[5] = 'B';
    r.seats[1]->link.SendData(&info, SMessageData::kSize, false);
    r.Frames(16); // a link hands on one message a frame
    EXPECT_EQ(r.host->m_RoomPlayers[1].m_nIcon, 7);
    EXPECT_EQ(r.host->m_RoomPlayers[1].m_szName[0], 'B');
    EXPECT_EQ(r.host->m_RoomPlayers[3].m_nIcon, 0) << "the sender is the link's seat, not byte 1";
    EXPECT_EQ(r.seats[0]->Count(MSG_PLAY_ROOM_INFO_S1), 4);

    // Ready toggles twice back; both resend the entries.
    r.seats[1]->Send(MSG_SET_READY_C1);
    r.Frames(16); // a link hands on one message a frame
    EXPECT_EQ(r.host->m_RoomPlayers[1].m_bFlag1, 0);
    r.seats[1]->Send(MSG_SET_READY_C1);
    r.Frames(16); // a link hands on one message a frame
    EXPECT_EQ(r.host->m_RoomPlayers[1].m_bFlag1, 1);
    EXPECT_EQ(r.seats[0]->Count(MSG_PLAY_ROOM_INFO_S1), 12);

    // Joined is relayed to everyone, the sender included; no sound for an in-process seat.
    r.seats[1]->Send(MSG_CLIENT_JOINED);
    r.Frames(16); // a link hands on one message a frame
    EXPECT_EQ(r.seats[0]->Count(MSG_CLIENT_JOINED), 1);
    EXPECT_EQ(r.seats[1]->Count(MSG_CLIENT_JOINED), 1);
    EXPECT_EQ(r.services.joinSounds, 0);

    // A seat that leaves the room is removed; the others hear it.
    r.seats[1]->Send(MSG_CLIENT_LEAVE);
    r.Frames(16); // a link hands on one message a frame
    EXPECT_FALSE(r.host->HasLink(1));
    EXPECT_EQ(r.host->m_RoomPlayers[1].m_bFlag0, 0);
    EXPECT_EQ(r.seats[0]->Count(MSG_CLIENT_LEAVE), 1);
    EXPECT_FALSE(r.host->IsReadyToGame()) << "one seat is not enough";
    // Sending to a free seat sends nothing and does not crash.
    SMessageData m = SMessageData::Make(MSG_NOP_C1, 1);
    r.host->SendData(1, &m, SMessageData::kSize);
}

TEST(MatchHost, TwoColourModeSeatsHumansByConnectionId)
{
    Room r(GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(r.seats[0]->seat, 0);
    EXPECT_EQ(r.seats[1]->seat, 2);
    EXPECT_FALSE(r.host->IsReadyToGame()) << "all four seats are needed";
    ScriptedSeat extra;
    r.host->DirectionConnect(&extra.link, 1, 0);
    EXPECT_EQ(extra.link.GetTargetConnection(), nullptr) << "connection id 1 is no in-process seat";
    r.host->DirectionConnect(&extra.link, 0, 1);
    EXPECT_EQ(extra.link.GetTargetConnection(), nullptr) << "no computers in this mode";
}

TEST(MatchHost, StartHandshakeAndAnEarlyPlacementWaitsOnItsLink)
{
    Room r(GAMEMODE_FOUR_COLORS);
    for (auto& s : r.seats)
        s->placeMoves = false;
    const int first = r.SeatOfColor(0);
    // The seat that will be on turn holds back its answers to 10 and sends a placement at once.
    ScriptedSeat& eager = r.Seat(first);
    eager.autoAnswer = false;
    r.Start();
    r.Frames(3);
    EXPECT_EQ(r.host->GetServerState(), CTessimServer::SERVER_STATE_STARTGAME);
    for (auto& s : r.seats)
        EXPECT_EQ(s->Count(MSG_CLIENT_COLOR_SEAT), 1);
    EXPECT_EQ(r.seats[1]->Count(MSG_GAME_BEGIN_S1), 0) << "12 waits for every 11 and 13";
    SMsgPutPiece p;
    ASSERT_TRUE(ScriptedSeat::FindMove(r.host->GetGame(), first, p));
    SMessageData put = SMessageData::Make(MSG_PUT_PIECE_C1, first);
    eager.seat = first;
    eager.Send(MSG_START_GAME_C1);
    eager.Send(MSG_GAME_INITED_C1);
    p.Write(put.payload);
    eager.link.SendData(&put, SMessageData::kSize, false);
    eager.autoAnswer = true;
    r.Frames(4);
    EXPECT_EQ(r.seats[1]->Count(MSG_GAME_BEGIN_S1), 1);
    // The 16 blocks the eager seat's link: its 14 cannot pass, so the host stays in StartGame.
    EXPECT_EQ(r.host->GetServerState(), CTessimServer::SERVER_STATE_STARTGAME);
    EXPECT_GE(r.host->GetConnection(first)->GetInboxSize(), 1u);
    // More 11s and 13s do not send 12 again.
    r.Seat((first + 1) % 4).Send(MSG_START_GAME_C1);
    r.Frames(2);
    for (auto& s : r.seats)
        EXPECT_LE(s->Count(MSG_GAME_BEGIN_S1), 1);
}

TEST(MatchHost, TurnsRunThroughEveryRoundAndTheMatchEnds)
{
    for (int mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_SMALL_BOARD, GAMEMODE_TWO_PLAYERS})
    {
        SCOPED_TRACE(mode);
        Room r(mode, mode == GAMEMODE_SMALL_BOARD ? 0 : 3);
        if (mode == GAMEMODE_SMALL_BOARD)
        {
            // No second in-process human: seat 1 is seated as a network seat would be.
            ScriptedSeat* s1 = new ScriptedSeat;
            CDirectConnection* hostSide = new CDirectConnection;
            s1->DirectionConnect(hostSide);
            ASSERT_TRUE(r.host->AddServerConnection(hostSide, 1));
            r.seats.emplace_back(s1);
            r.host->m_RoomPlayers[1].m_bFlag2 = 1;
            r.Frames(2);
        }
        if (mode == GAMEMODE_TWO_PLAYERS)
            for (int cid : {1, 3})
            {
                ScriptedSeat* s = new ScriptedSeat;
                CDirectConnection* hostSide = new CDirectConnection;
                s->DirectionConnect(hostSide);
                ASSERT_TRUE(r.host->AddServerConnection(hostSide, cid));
                r.seats.emplace_back(s);
                r.host->m_RoomPlayers[cid].m_bFlag2 = 1;
            }
        r.Frames(2);
        ASSERT_TRUE(r.host->IsReadyToGame());
        r.Start();
        for (int i = 0; i < 4000 && !r.host->m_bMatchOver; ++i)
            r.Frames(1);
        ASSERT_TRUE(r.host->m_bMatchOver);
        r.Frames(5);
        CTessimGame* g = r.host->GetGame();
        EXPECT_EQ(g->GetGameStateId(), CTessimGame::GAMESTATE_END);
        const int seats = r.host->GetSeatCount();
        for (int i = 0; i < seats; ++i)
        {
            ScriptedSeat& s = r.Seat(i);
            EXPECT_EQ(s.Count(MSG_GAME_OVER_S1), 1);
            EXPECT_EQ(s.Count(MSG_PLAYER_OVER_S1), seats == 2 ? 2 : 4) << "each colour is found out once";
            EXPECT_GT(s.Count(MSG_PLAYER_TURN_S1), 10);
            EXPECT_EQ(s.Count(MSG_PUT_PIECE_S1) + s.Count(MSG_PUT_PIECE_OTHER_S1),
                      s.Count(MSG_PLAYER_TURN_S1));
            EXPECT_EQ(s.Count(MSG_SET_PLAYER_STATE_S1), s.Count(MSG_PLAYER_TURN_S1));
        }
        // The first turn goes to colour 0 (colour 5 on the small board), then the colours follow in order.
        ScriptedSeat& s0 = r.Seat(0);
        std::vector<int> colours;
        for (const SMessageData& m : s0.got)
            if (m.id == MSG_PLAYER_TURN_S1) colours.push_back(m.payload[1]);
        ASSERT_GE(colours.size(), 4u);
        if (mode == GAMEMODE_SMALL_BOARD)
            EXPECT_EQ((std::vector<int>(colours.begin(), colours.begin() + 3)), (std::vector<int>{5, 4, 5}));
        else
            EXPECT_EQ((std::vector<int>(colours.begin(), colours.begin() + 4)),
                      (std::vector<int>{0, 1, 2, 3}));
        // The host's board holds every placement it relayed.
        int squares = 0;
        for (int y = 0; y < g->m_pBoard->GetHeight(); ++y)
            for (int x = 0; x < g->m_pBoard->GetWidth(); ++x)
                squares += g->m_pBoard->GetCell(x, y) != COLOR_NONE ? 1 : 0;
        int relayed = 0;
        for (const SMessageData& m : s0.got)
            if (m.id == MSG_PUT_PIECE_S1 || m.id == MSG_PUT_PIECE_OTHER_S1) relayed += m.payload[5];
        EXPECT_EQ(squares, relayed);
    }
}

TEST(MatchHost, PlacementsOutOfTurnOrRefusedByTheBoardNeverTravel)
{
    Room r(GAMEMODE_FOUR_COLORS);
    for (auto& s : r.seats)
        s->placeMoves = false;
    r.Start();
    for (int i = 0; i < 20 && r.host->GetGame()->GetGameStateId() != CTessimGame::GAMESTATE_PLAY; ++i)
        r.Frames(1);
    ASSERT_EQ(r.host->GetGame()->GetGameStateId(), CTessimGame::GAMESTATE_PLAY);
    const int turn = r.host->GetGame()->m_nTurnSeat;
    const int other = (turn + 1) % 4;
    SMsgPutPiece p;
    ASSERT_TRUE(ScriptedSeat::FindMove(r.host->GetGame(), other, p));
    // Out of turn, even with byte 1 naming the seat on turn.
    SMessageData put = SMessageData::Make(MSG_PUT_PIECE_C1, turn);
    p.Write(put.payload);
    r.Seat(other).link.SendData(&put, SMessageData::kSize, false);
    // On turn, but not at the start corner; then a piece type and variant out of range.
    SMsgPutPiece bad;
    ASSERT_TRUE(ScriptedSeat::FindMove(r.host->GetGame(), turn, bad));
    bad.x = static_cast<unsigned char>(bad.x == 0 ? 8 : 0);
    bad.y = 9;
    for (SMsgPutPiece q : {bad, SMsgPutPiece{0, 0, 0, 200, 0, 1}, SMsgPutPiece{0, 250, 250, 0, 90, 1}})
    {
        SMessageData m = SMessageData::Make(MSG_PUT_PIECE_C1, turn);
        q.Write(m.payload);
        r.Seat(turn).link.SendData(&m, SMessageData::kSize, false);
    }
    r.Frames(6);
    for (auto& s : r.seats)
    {
        EXPECT_EQ(s->Count(MSG_PUT_PIECE_S1), 0);
        EXPECT_EQ(s->Count(MSG_PUT_PIECE_OTHER_S1), 0);
    }
    EXPECT_EQ(r.host->GetGame()->m_players[turn]->m_nRemain, 21);
    EXPECT_EQ(r.host->GetGame()->m_players[other]->m_nRemain, 21);
    // The seat on turn still places normally, and the last messages follow the placement.
    ASSERT_TRUE(ScriptedSeat::FindMove(r.host->GetGame(), turn, p));
    SMessageData good = SMessageData::Make(MSG_PUT_PIECE_C1, turn);
    p.Write(good.payload);
    r.Seat(turn).autoAnswer = false;
    r.Seat(turn).link.SendData(&good, SMessageData::kSize, false);
    r.Frames(1);
    EXPECT_EQ(r.host->GetGame()->GetLastMsg(turn).id, MSG_PUT_PIECE_S1);
    EXPECT_EQ(r.host->GetGame()->GetLastMsg(other).id, MSG_PUT_PIECE_OTHER_S1);
    EXPECT_EQ(r.host->GetGame()->GetLastMsg(other).seat, turn);
    EXPECT_EQ(r.host->GetGame()->m_players[turn]->m_nRemain, 20);
}

TEST(MatchHost, LostSeats)
{
    struct Case
    {
        const char* what;
        int humans;    // human seats (the rest computers)
        bool inRun;    // lose during play rather than during the start
        bool takeover; // a computer takes the seat over
    };
    const Case cases[] = {
        {"three humans, play: takeover with 31", 3, true, true},
        {"three humans, start: takeover without 31", 3, false, true},
        {"two humans, play: 43 ends the match", 2, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Room r(GAMEMODE_FOUR_COLORS);
        for (int i = 1; i < c.humans; ++i)
            r.host->m_RoomPlayers[i].m_nPlayerType = 0;
        r.Start();
        if (c.inRun)
            for (int i = 0; i < 20 && r.host->GetServerState() != CTessimServer::SERVER_STATE_RUN; ++i)
                r.Frames(1);
        else
            r.host->Update(); // StartGame begins
        const int lost = 1;
        r.Seat(lost).Send(MSG_CLIENT_QUIT_C1);
        r.Frames(12);
        EXPECT_EQ(r.services.cpus.size(), c.takeover ? 1u : 0u);
        EXPECT_EQ(r.Seat(0).Count(MSG_PLAYER_LOST_S1), c.takeover && c.inRun ? 1 : 0);
        EXPECT_EQ(r.Seat(0).Count(MSG_CONNECTION_LOST_S1), c.takeover ? 0 : 1);
        if (c.takeover)
        {
            EXPECT_TRUE(r.services.cpus[0]->delegated);
            EXPECT_EQ(r.services.cpus[0]->seat, lost);
            EXPECT_TRUE(r.host->HasLink(lost));
            // The match goes on to its end with the computer in the seat.
            for (int i = 0; i < 4000 && !r.host->m_bMatchOver; ++i)
                r.Frames(1);
            EXPECT_TRUE(r.host->m_bMatchOver);
        }
        else
            EXPECT_FALSE(r.host->HasLink(lost));
    }
}

TEST(MatchHost, AComputerTakingOverAnswersThePendingQuestionAndItsLeftoversAreDropped)
{
    Room r(GAMEMODE_FOUR_COLORS);
    for (int i = 1; i < 4; ++i)
        r.host->m_RoomPlayers[i].m_nPlayerType = 0;
    const int lost = 2;
    r.Seat(lost).autoAnswer = false;
    r.Start();
    for (int i = 0; i < 10; ++i)
        r.Frames(1);
    // Stuck in StartGame on the silent seat.
    EXPECT_EQ(r.host->GetServerState(), CTessimServer::SERVER_STATE_STARTGAME);
    r.Seat(lost).autoAnswer = true;
    r.Seat(lost).seat = lost;
    r.Seat(lost).Send(MSG_START_GAME_C1);
    r.Seat(lost).Send(MSG_GAME_INITED_C1);
    r.Frames(4);
    // Now in play; the seat stops answering the turn and quits.
    r.Seat(lost).autoAnswer = false;
    for (int i = 0; i < 10; ++i)
        r.Frames(1);
    ASSERT_EQ(r.host->GetServerState(), CTessimServer::SERVER_STATE_RUN);
    const SMessageData last = r.host->GetGame()->GetLastMsg(lost);
    ASSERT_EQ(last.id, MSG_PLAYER_TURN_S1);
    r.Seat(lost).Send(MSG_CLIENT_QUIT_C1);
    r.Frames(2);
    ASSERT_EQ(r.services.cpus.size(), 1u);
    ScriptedSeat& cpu = *r.services.cpus[0];
    ASSERT_FALSE(cpu.got.empty());
    EXPECT_EQ(cpu.got[0].id, MSG_PLAYER_TURN_S1) << "the last question is handed to the computer";
    r.Frames(12);
    EXPECT_EQ(r.Seat(0).Count(MSG_PLAYER_LOST_S1), 1);
    EXPECT_NE(r.host->GetGame()->GetLastMsg(0).id, MSG_PLAYER_LOST_S1) << "31 is never a last message";
    for (int i = 0; i < 4000 && !r.host->m_bMatchOver; ++i)
        r.Frames(1);
    EXPECT_TRUE(r.host->m_bMatchOver);
}

TEST(MatchHost, LosingASeatBeforeTheMatchExistsIsSafe)
{
    TestServices services;
    CTessimServer host;
    host.InitPlayerInfo();
    host.SetState(CTessimServer::SERVER_STATE_INIT);
    ScriptedSeat seat;
    host.DirectionConnect(&seat.link, 0, 0);
    host.Update(); // Init is current
    ASSERT_EQ(host.GetServerState(), CTessimServer::SERVER_STATE_INIT);
    host.LoseConnection(0);
    host.LoseConnection(7);
    host.LoseConnection(-1);
    EXPECT_FALSE(host.HasLink(0));
    host.Update();
    EXPECT_EQ(host.GetServerState(), CTessimServer::SERVER_STATE_ROOM);
}

TEST(MatchHost, DestroyingTheHostSaysGoodbyeOnEveryLink)
{
    Room r(GAMEMODE_FOUR_COLORS, 1);
    r.host.reset();
    for (auto& s : r.seats)
    {
        s->link.Update();
        s->link.Update();
    }
    EXPECT_EQ(r.seats[0]->Count(MSG_SERVER_LEAVE), 1);
    EXPECT_EQ(r.seats[0]->Count(MSG_SERVER_SHUTDOWN_S1), 1);
    EXPECT_EQ(CTessimServer::m_nGamePlayerNum, 100);
}
