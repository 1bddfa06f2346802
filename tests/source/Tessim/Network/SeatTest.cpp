// The seat endpoint, its states and its match copy: the board rotation over every piece, variant and turn;
// the endpoint's own messages with their range checks; the start handshake; and whole matches of a host
// with a human seat and computer seats in one process, every copy's board checked against the host's as
// each placement lands and the placements replayed by the independent rules checker.
#include "SeatMatchSupport.h"
#include "LinkSimulator.h"
#include "NetTransportTestSupport.h"
#include "TestSupport.h"
#include "GamePlay/LocalPlayerServices.h"
#include "Input.h"
#include "MenuFactory.h"
#include "Network/ClientStates.h"
#include <gtest/gtest.h>
#include <cstdlib>

using namespace seat_test;
using host_test::TestServices;

namespace
{
// Every cell a placement covers on an n x n board.
std::vector<SquerePos> Cells(const SMsgPutPiece& p)
{
    // The piece belongs to no player, so only type, variant and position decide its cells.
    CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
    piece.SetType(p.type);
    piece.SetVariant(p.variant);
    piece.SetPosX(p.x);
    piece.SetPosY(p.y);
    SquerePos sq[kMaxPieceSquare];
    const int k = piece.GetBoardSquArray(sq);
    std::vector<SquerePos> v(sq, sq + k);
    // Cells are sorted by row and then column, so two placements can be compared cell by cell
    // whatever order the piece lists them in.
    std::sort(v.begin(), v.end(),
              [](SquerePos a, SquerePos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return v;
}
} // namespace

// Sweeps boards of 20 and 14, every quarter turn in both directions, and every piece type and
// variant. Positions are each corner the piece fits in, plus (3, 5). Turn normalises negative
// turns, so -1 acts as 3.
TEST(SeatRotation, EveryPieceVariantAndTurnCoversTheTurnedCellsAndComesBack)
{
    struct Case
    {
        int n, rotation;
    };
    const Case cases[] = {{20, 0}, {20, 1}, {20, 2}, {20, 3}, {20, -1}, {20, -2}, {20, -3},
                          {14, 0}, {14, 1}, {14, 2}, {14, 3}, {14, -1}, {14, -2}, {14, -3}};
    for (const Case& c : cases)
        for (int type = 0; type < kPieceTypeNum; ++type)
        {
            CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
            piece.SetType(type);
            for (int v = 0; v < piece.GetVariantNum(); ++v)
            {
                piece.SetVariant(v);
                // Width and height are taken at variant v, so every corner keeps the piece on the
                // board: a piece 5 wide on the 14 board is tried at x 9.
                const int w = piece.GetWidth(), h = piece.GetHeight();
                // Corners and a middle cell of the area the piece fits in.
                for (const SquerePos at : {SquerePos(0, 0), SquerePos(c.n - w, 0), SquerePos(0, c.n - h),
                                           SquerePos(c.n - w, c.n - h), SquerePos(3, 5)})
                {
                    // Before each call the piece object is set to variant 2 % count, which is
                    // generally not v, and it is checked afterwards. RotatePlacement must leave
                    // that object as it found it.
                    piece.SetVariant(2 % piece.GetVariantNum());
                    SMsgPutPiece p;
                    p.type = static_cast<unsigned char>(type);
                    p.variant = static_cast<unsigned char>(v);
                    p.x = static_cast<unsigned char>(at.x);
                    p.y = static_cast<unsigned char>(at.y);
                    p.color = 3;
                    // Colour and square count are filled in, but only colour and type are checked
                    // to come through unchanged.
                    p.squares = 5;
                    const SMsgPutPiece turned =
                        CTessimGameClient::RotatePlacement(p, &piece, c.rotation, c.n);
                    SCOPED_TRACE("n " + std::to_string(c.n) + " rotation " + std::to_string(c.rotation) +
                                 " type " + std::to_string(type) + " variant " + std::to_string(v));
                    EXPECT_EQ(piece.GetVariant(), 2 % piece.GetVariantNum()) << "the piece is left as it was";
                    EXPECT_EQ(turned.color, 3);
                    EXPECT_EQ(turned.type, type);
                    std::vector<SquerePos> expect;
                    // The expected cells are the original cells, each turned by Turn. On the 20
                    // board one quarter turn sends (0, 0) to (19, 0) and (19, 0) to (19, 19).
                    for (SquerePos q : Cells(p))
                        expect.push_back(Turn(q, c.rotation, c.n));
                    std::sort(expect.begin(), expect.end(),
                              [](SquerePos a, SquerePos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
                    const std::vector<SquerePos> got = Cells(turned);
                    ASSERT_EQ(got.size(), expect.size());
                    for (size_t i = 0; i < got.size(); ++i)
                        EXPECT_TRUE(got[i].x == expect[i].x && got[i].y == expect[i].y);
                    // Turning back by the opposite amount must give back the same corner and
                    // variant, not just the same cells.
                    const SMsgPutPiece back =
                        CTessimGameClient::RotatePlacement(turned, &piece, -c.rotation, c.n);
                    EXPECT_EQ(back.x, p.x);
                    EXPECT_EQ(back.y, p.y);
                    EXPECT_EQ(back.variant, p.variant);
                }
            }
        }
}

namespace
{
// An endpoint on a direct link whose far end records what the endpoint sends.
struct LinkedSeat
{
    LinkedSeat()
    {
        // The seat sends on far, and far reports to sink, so what the seat sends is in sink.got
        // after far updates.
        seat.DirectionConnect(&far);
        far.SetEventHandler(&sink);
    }
    void Deliver(const SMessageData& m)
    {
        SMessageData copy = m;
        // Bypasses the link: a copy of the message goes straight to the seat's handler, which must
        // take it (1).
        EXPECT_EQ(seat.OnRecvData(&copy, SMessageData::kSize), 1);
    }
    std::vector<int> SentIds()
    {
        // Sixty-four updates of far collect what the seat has queued. sink.got is never cleared,
        // so the ids cover everything sent since the seat was made.
        for (int i = 0; i < 64; ++i)
            far.Update();
        std::vector<int> ids;
        for (const SMessageData& m : sink.got)
            ids.push_back(m.id);
        return ids;
    }
    struct Sink : CConnectionEventHandler
    {
        int OnRecvData(void* msg, int) override
        {
            got.push_back(*static_cast<SMessageData*>(msg));
            return 1;
        }
        std::vector<SMessageData> got;
    } sink;
    CDirectConnection far;
    RecordingSeat seat;
};

SMessageData RoomEntry(int seat, int colour)
{
    // An initialised room record with only its colour changed, written into the payload of a
    // room-info message for that seat.
    SMessageData m = SMessageData::Make(MSG_PLAY_ROOM_INFO_S1, seat);
    CRoomPlayerInfo e;
    e.Init();
    e.m_nColor = colour;
    WriteRoomRecord(e, m.payload);
    return m;
}
} // namespace

TEST(SeatEndpoint, RoomEntriesInAnyOrderSendOneAcknowledgementPerSetOfFour)
{
    TestSeatHost host;
    LinkedSeat s;
    // Each round delivers entries for seats 2, 0 and 3, updates, then delivers seat 1 and updates
    // twice. Over the two rounds exactly two acknowledgements go out, one per complete set.
    for (int round = 0; round < 2; ++round)
    {
        for (int seat : {2, 0, 3})
            s.Deliver(RoomEntry(seat, seat));
        s.seat.Update();
        s.Deliver(RoomEntry(1, 1));
        s.seat.Update();
        s.seat.Update();
    }
    const std::vector<int> ids = s.SentIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_ROOM_INFO_DONE_C1), 2);
}

TEST(SeatEndpoint, SelfIdAnnouncesItselfOnlyInTheHostsModeAndTakesItsSettings)
{
    struct Case
    {
        int hostMode, ownMode;
        bool announced;
    };
    // In both cases the seat takes the host's mode and the piece timer from the payload. The
    // joined announcement and its success flag follow only when the host's mode 0 matches the
    // seat's own 0, not for host mode 3. Each case sends one player-info message.
    for (const Case c : {Case{0, 0, true}, Case{3, 0, false}})
    {
        TestSeatHost host;
        host.m_nMode = c.ownMode;
        // The join flags are static, so they are cleared before each case, and again after the
        // test so later tests start from 0.
        SRoomJoinFlags::m_bJoinRoomSuccess = SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
        LinkedSeat s;
        SMessageData m = SMessageData::Make(MSG_SELF_ID_S1, 2);
        m.payload[0] = static_cast<unsigned char>(c.hostMode);
        m.payload[1] = 5;
        s.Deliver(m);
        EXPECT_EQ(s.seat.GetSelfId(), 2);
        EXPECT_EQ(host.m_nMode, c.hostMode);
        EXPECT_EQ(host.m_nPieceTimer, 5);
        EXPECT_EQ(SRoomJoinFlags::m_bJoinRoomSuccess, c.announced ? 1 : 0);
        const std::vector<int> ids = s.SentIds();
        EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_CLIENT_JOINED), c.announced ? 1 : 0);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), MSG_PLAY_ROOM_INFO_C1), 1);
        // The second seat of the device sets the second flag.
        if (c.announced)
        {
            // A second endpoint taking the same self id sets the second flag.
            LinkedSeat second;
            second.Deliver(m);
            EXPECT_EQ(SRoomJoinFlags::m_bJoinRoomSuccessEx, 1);
        }
    }
    SRoomJoinFlags::m_bJoinRoomSuccess = SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
}

TEST(SeatEndpoint, SeatsAndColoursFromTheHostAreRangeChecked)
{
    TestSeatHost host;
    struct Case
    {
        int mode, colour, place;
        bool taken;
    };
    // In mode 0, colour 2 at place 1 is taken, but colour 4, colour 200 and place 4 are not. In
    // mode 2, colour 4 at place 1 is taken, and colour 1 at place 3 is not.
    for (const Case c : {Case{0, 2, 1, true}, Case{0, 4, 1, false}, Case{0, 200, 1, false},
                         Case{0, 1, 4, false}, Case{2, 4, 1, true}, Case{2, 1, 3, false}})
    {
        host.m_nMode = c.mode;
        LinkedSeat s;
        SMessageData m = SMessageData::Make(MSG_CLIENT_COLOR_SEAT, 0);
        m.payload[0] = static_cast<unsigned char>(c.colour);
        m.payload[1] = static_cast<unsigned char>(c.place);
        s.Deliver(m);
        EXPECT_EQ(s.seat.m_eColor == c.colour && s.seat.m_nSeat == c.place, c.taken)
            << c.mode << " " << c.colour << " " << c.place;
    }
    LinkedSeat s;
    // Seat bytes out of range name no room entry.
    for (int id : {MSG_SELF_ID_S1, MSG_PLAY_ROOM_INFO_S1, MSG_CLIENT_LEAVE, MSG_PLAYER_NO_RESPONSE_S1,
                   MSG_CLIENT_JOINED})
        s.Deliver(SMessageData::Make(id, 9));
    // Seat byte 9 names no room entry for any of the five ids, so the self id stays -1.
    EXPECT_EQ(s.seat.m_nSelfId, -1);
    s.Deliver(RoomEntry(1, 9));
    EXPECT_EQ(s.seat.m_RoomPlayers[1].m_nColor, 0)
        << "a room entry naming a colour the game has not is refused";
}

TEST(SeatEndpoint, ComputerSeatsAreNamedByTheirNumber)
{
    TestSeatHost host;
    // Id -1 gives the name "CPU", and ids 1 and 2 give "CPU 1" and "CPU 2". Each seat sends
    // exactly one player-info message.
    for (int id : {-1, 1, 2})
    {
        LinkedSeat s;
        s.seat.SetPlayerType(1);
        s.seat.SetCpuId(id);
        s.seat.m_nSelfId = 1;
        s.seat.SendPlayerInfoToServer();
        s.SentIds();
        ASSERT_EQ(s.sink.got.size(), 1u);
        CRoomPlayerInfo e;
        ReadRoomRecord(s.sink.got[0].payload, e);
        std::string name;
        for (int i = 0; e.m_szName[i]; ++i)
            name += static_cast<char>(e.m_szName[i]);
        EXPECT_EQ(name, id == -1 ? "CPU" : "CPU " + std::to_string(id));
        EXPECT_EQ(e.m_nPlayerType, 1);
        // Only the low byte of the colour is compared, against 255.
        EXPECT_EQ(e.m_nColor & 0xFF, 255) << "the host decides the colour";
        EXPECT_GE(e.m_nIcon, 0);
        EXPECT_LE(e.m_nIcon, 15);
    }
}

TEST(SeatEndpoint, LeavingSendsQuitOnlyFromAJoiningDevice)
{
    // Each round makes a seat with own id 1 and destroys it at the end of the inner block; far
    // then shows whether the destruction sent anything.
    for (bool hosting : {false, true})
    {
        TestSeatHost host;
        host.m_bHost = hosting;
        CNetworkEngine engine;
        engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI,
                           new net_test::FakeTransport(nullptr, "127.0.0.1", 5000));
        host.m_pEngine = &engine;
        CDirectConnection far;
        LinkedSeat::Sink sink;
        far.SetEventHandler(&sink);
        {
            CTessimClient seat;
            seat.DirectionConnect(&far);
            seat.m_nSelfId = 1;
        }
        far.Update();
        // On destruction a joining device's seat sends one quit message, and a hosting device's
        // seat sends none.
        EXPECT_EQ(sink.got.size(), hosting ? 0u : 1u);
        if (!sink.got.empty())
        {
            EXPECT_EQ(sink.got[0].id, MSG_CLIENT_QUIT_C1);
        }
    }
}

namespace
{
class MatchGamePlayHost : public tessim_test::FakeHost
{
public:
    bool IsSingleGame() override { return false; }
};

// The application's answers to the host: its computers for lost seats are real seat endpoints.
class SeatServices : public TestServices
{
public:
    // Every host these tests make gets piece timer 1 and level 0.
    int GetPieceTimer() override { return 1; }
    int GetGameLevel() override { return 0; }
    // With makeCpu cleared the host gets no computer. Otherwise the new seat is a computer on the
    // lost seat's connection id, owned by taken, which the fixture updates each frame.
    ITessimSeatEndpoint* NewCpuClient(int seat) override
    {
        if (!makeCpu) return nullptr;
        RecordingSeat* s = new RecordingSeat;
        s->SetPlayerType(1);
        s->SetConnectionId(seat);
        taken.emplace_back(s);
        return s;
    }
    bool makeCpu = true;
    std::vector<std::unique_ptr<RecordingSeat>> taken;
};

// The touch pad and in-game input of the device's person.
class TouchServices : public ILocalPlayerServices
{
public:
    // Installs itself when built and removes itself when destroyed. factory is declared before
    // input, so input is given a factory that is already built.
    TouchServices() : input(&factory, nullptr) { SetLocalPlayerServices(this); }
    ~TouchServices() override { SetLocalPlayerServices(nullptr); }
    CInput* GetInput() override { return &input; }
    CTouchpad* GetTouchpad() override { return pad; }
    CMenuFactory factory;
    CInput input;
    CTouchpad* pad = nullptr;
};

class SeatMatch : public ::testing::Test
{
protected:
    SeatMatch() : clock(1700000000000LL, 0), scoped(clock)
    {
        // Root's singleton points at the fixture's root, and the root and the touch services share
        // one pad, so touches reach both.
        Root::msSingleton = &root;
        root.m_pTouchpad = &pad;
        touch.pad = &pad;
        seatHost.m_nMode = 0;
        seatHost.m_nLevel = 0;
    }
    ~SeatMatch() override
    {
        // The seats and then the computers the host made are destroyed before the host. By
        // declaration order alone, the computers held in services would outlive it. The singleton
        // is then cleared, since root goes with the fixture.
        seats.clear();
        services.taken.clear();
        server.reset();
        Root::msSingleton = nullptr;
    }

    // A room of the hosting device: its human seat 0 and computer seats on 1 to 3.
    void OpenRoom(int mode)
    {
        services.gameMode = mode;
        seatHost.m_nMode = mode;
        seatHost.m_bHost = true;
        server.reset(new CTessimServer());
        server->InitPlayerInfo();
        server->SetState(CTessimServer::SERVER_STATE_INIT);
        seatHost.m_pServer = server.get();
        // The small board has two seats and the others four. Only computers on a four-seat board
        // are given a number.
        const int n = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
        for (int s = 0; s < n; ++s)
        {
            seats.emplace_back(new RecordingSeat);
            seats.back()->SetPlayerType(s == 0 ? 0 : 1);
            seats.back()->SetConnectionId(s);
            if (s > 0 && n > 2) seats.back()->SetCpuId(s);
            seats.back()->SetState(CTessimClient::CLIENT_STATE_CONNECT);
            seatHost.all.push_back(seats.back().get());
        }
        seatHost.human = seats[0].get();
        // All seats start in CONNECT; after this only seat 0, the human seat, renders.
        seatHost.ResetClientRender();
    }
    void Frame()
    {
        // Each frame is 33 ms on the fake clock and the game host. The pad, the host, the room's
        // seats and the computers the host made then update, in that order.
        clock.advance(33);
        gp.now += 33;
        gp.timeDiff = 33;
        pad.Update();
        server->Update();
        for (auto& s : seats)
            s->Update();
        for (auto& s : services.taken)
            s->Update();
    }
    // What the hosting room menu does when its player starts the match.
    void Start()
    {
        int frames = 0;
        // Waits up to 300 frames for a ready room with every seat linked.
        while (!(server->IsReadyToGame() && server->IsAllClientConnection() &&
                 server->IsServerReadyToStartGame()) &&
               frames++ < 300)
            Frame();
        ASSERT_LT(frames, 300) << "the room never became ready";
        server->m_bRoomLocked = 1;
        server->StartGame();
        const int n = server->GetSeatCount();
        const int c0 = server->m_RoomPlayers[0].m_nColor;
        for (int i = 0; i < n; ++i)
        {
            const int c = server->m_RoomPlayers[i].m_nColor;
            // Seat 0's colour goes to place 3 and each following colour one place on. With c0 = 0,
            // colour 1 gets (1 - 0 + 7) % 4 = 0 and colour 2 gets 1; the 7 keeps the sum positive.
            // On the small board, purple goes to place 1 and the other colour to 3.
            const int place =
                services.gameMode == GAMEMODE_SMALL_BOARD ? (c == COLOR_PURPLE ? 1 : 3) : (c - c0 + 7) % 4;
            server->SetClientColorSeat(i, c, place);
            server->SetPlayerInfo(i, server->m_RoomPlayers[i]);
        }
        server->SetState(CTessimServer::SERVER_STATE_STARTGAME);
    }
    std::vector<CTessimClient*> AllSeats()
    {
        std::vector<CTessimClient*> v;
        for (auto& s : seats)
            v.push_back(s.get());
        for (auto& s : services.taken)
            v.push_back(s.get());
        return v;
    }
    // Plays until every live copy shows the end; checks each copy's board against the host's whenever it has
    // caught up with it. The number of such checks.
    int PlayToTheEnd(int maxFrames, const std::function<void(int)>& each = nullptr)
    {
        // A seat with no copy, not inited or without a link counts as not ended, and with no host
        // game yet nothing has ended. A board is compared only when the copy has as many used
        // cells as the host's, the sign that it has caught up.
        int checks = 0;
        for (int f = 0; f < maxFrames; ++f)
        {
            Frame();
            if (each) each(f);
            CTessimGame* game = server->GetGame();
            bool allEnded = game != nullptr;
            for (CTessimClient* s : AllSeats())
            {
                CTessimGameClient* copy = s->GetGame();
                if (!copy || !s->IsGameInited() || s->GetConnection() == nullptr)
                {
                    allEnded = false;
                    continue;
                }
                if (game && UsedCells(*copy->m_pBoard) == UsedCells(*game->m_pBoard))
                {
                    EXPECT_TRUE(SameBoard(*game->m_pBoard, *copy)) << "frame " << f;
                    ++checks;
                }
                // State ids of 3 and above count as ended.
                allEnded = allEnded && copy->GetCurStateId() >= 3;
            }
            if (allEnded) return checks;
        }
        ADD_FAILURE() << "the match did not end";
        return checks;
    }
    // The person of the hosting device plays its first turn by touch: a tap on the tray's first piece, which
    // flies onto its start corner, then the confirm button.
    void PlayFirstTurnByTouch()
    {
        CTessimClient* me = seats[0].get();
        int frames = 0;
        // Waits up to 5000 frames for the person's own turn, with the player choosing.
        while (!(me->GetGame() && me->GetGame()->m_nTurnState == CTessimGameClient::TURN_OWN &&
                 me->GetGame()->GetOwnPlayer()->m_ePlayerState == PLAYER_CHOOSE) &&
               frames++ < 5000)
            Frame();
        ASSERT_LT(frames, 5000) << "the person's turn never came";
        CTessimPlayerBase* own = me->GetGame()->GetOwnPlayer();
        // A touch that begins at (30, 380) and ends at (32, 383) picks the tray's first piece, and
        // on the next frame the player is moving it.
        TouchParam t{&pad, true, 30, 380};
        pad.TouchBegin(t);
        Frame();
        t.x = 32;
        t.y = 383;
        pad.TouchEnd(t);
        Frame();
        ASSERT_EQ(own->m_ePlayerState, PLAYER_MOVING);
        // Fourteen frames let the piece reach its start corner, where the player waits for
        // confirmation.
        for (int i = 0; i < 14; ++i)
            Frame();
        ASSERT_EQ(own->m_ePlayerState, PLAYER_CONFIRM);
        // The confirm entry is released for one frame, then set back to -1 so the press is not
        // seen again.
        touch.input.SetReleased(CInput::ENTRY_CONFIRM);
        Frame();
        touch.input.SetReleased(-1);
        CTessimPlayerBase* hostPlayer = server->GetGame()->GetPlayerByColor(own->m_eColor);
        frames = 0;
        // The host's player keeps every piece until the placement reaches it; up to 100 frames are
        // allowed.
        while (hostPlayer->m_nRemain == kPieceTypeNum && frames++ < 100)
            Frame();
        EXPECT_EQ(hostPlayer->m_nRemain, kPieceTypeNum - 1) << "the host took the placement";
        EXPECT_EQ(hostPlayer->m_nScore, 5);
        EXPECT_FALSE(own->m_bAutoChoose) << "placed by touch, not by the time limit";
    }
    void Tap()
    {
        // A tap mid-screen at (160, 240), followed by two frames for the copies to change screen.
        TouchParam t{&pad, true, 160, 240};
        pad.TouchBegin(t);
        Frame();
        pad.TouchEnd(t);
        Frame();
        Frame();
    }
    void CheckRules(const std::vector<SMsgPutPiece>& moves)
    {
        tessim_test::TempDir dir;
        // The printed match uses the host's game for owners and places. The checker runs under
        // Python with its output sent to a file, and it must exit with 0 and report exactly one
        // match.
        const std::string text = PrintMatch(services.gameMode, moves, *server->GetGame());
        ASSERT_TRUE(tessim_test::writeAll(dir.file("moves.txt"), text.data(), text.size()));
        const std::string checker = std::string(TESSIM_SOURCE_DIR) + "/bench/game/check_moves.py";
        const std::string run = tessim_test::pythonCommand() + " " + checker + " " + dir.file("moves.txt") +
                                " > " + dir.file("out.txt");
        EXPECT_EQ(std::system(run.c_str()), 0) << text;
        const std::vector<unsigned char> out = tessim_test::readAll(dir.file("out.txt"));
        EXPECT_EQ(std::string(out.begin(), out.end()), "ok: 1 matches\n");
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped;
    Root root;
    CTouchpad pad;
    MatchGamePlayHost gp;
    TouchServices touch;
    TestSeatHost seatHost;
    SeatServices services;
    // The links and engines of the devices of a match over links; they outlive the host and the seats that
    // send on them.
    tessim_test::LinkSimulator sim{47};
    CNetworkEngine hostEngine, seatEngine;
    std::unique_ptr<CTessimServer> server;
    std::vector<std::unique_ptr<RecordingSeat>> seats;
};
} // namespace

TEST_F(SeatMatch, AHostsHumanAndComputerSeatsPlayAWholeMatchToTheScoreScreen)
{
    // Four-colour and team matches run in one fixture, and the seats and the seat host's list are
    // emptied before each.
    for (int mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TEAMS})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        seats.clear();
        seatHost.all.clear();
        OpenRoom(mode);
        Start();
        // Every seat's copy sees its own colour at the bottom left.
        int frames = 0;
        // Waits up to 100 frames for the human seat's copy to be inited before checking every
        // copy.
        while (!seats[0]->IsGameInited() && frames++ < 100)
            Frame();
        for (auto& s : seats)
        {
            ASSERT_NE(s->GetGame(), nullptr);
            const CTessimGameClient* copy = s->GetGame();
            if (s->GetPlayerType() == 1)
                EXPECT_EQ(copy->m_nRotation, 0) << "computers keep the host's view";
            else
                EXPECT_EQ(copy->GetOwnPlayer()->m_nSeat, 3);
        }
        EXPECT_EQ(seats[0]->GetGame()->m_nRotation, 0) << "the host's own seat sees the host's board";
        PlayFirstTurnByTouch();
        const int checks = PlayToTheEnd(40000);
        // More than 40 checks means the copies were compared repeatedly as placements landed, not
        // only at the end.
        EXPECT_GT(checks, 40);
        ASSERT_NE(server->GetGame(), nullptr);
        Tap();
        for (auto& s : seats)
            EXPECT_EQ(s->GetGame()->GetCurStateId(), 4) << "the score screen after a tap";
        for (auto& s : seats)
            for (int i = 0; i < server->GetGame()->m_nPlayerNum; ++i)
            {
                CTessimPlayerBase* h = server->GetGame()->m_players[i];
                CTessimPlayerBase* own = s->GetGame()->GetPlayerByColor(h->m_eColor);
                ASSERT_NE(own, nullptr);
                EXPECT_EQ(own->m_nScore, h->m_nScore) << "colour " << h->m_eColor;
            }
        // Seat 1's record of what it heard, its own placements and the others', is replayed by the
        // checker.
        CheckRules(seats[1]->heard);
    }
}

// A seat that goes in the middle of the match is played on by a computer from where it stood: with its
// turn begun, or right after the host told it of another colour's placement (it answers that at once).
TEST_F(SeatMatch, AComputerTakesALostSeatOverFromWhereItStood)
{
    enum When
    {
        TURN_BEGUN,
        AFTER_OTHERS_PLACEMENT,
    };
    for (When when : {TURN_BEGUN, AFTER_OTHERS_PLACEMENT})
    {
        SCOPED_TRACE(when == TURN_BEGUN ? "turn begun" : "after another's placement");
        seats.clear();
        services.taken.clear();
        seatHost.all.clear();
        OpenRoom(GAMEMODE_FOUR_COLORS);
        Start();
        bool lost = false;
        int displayAcks = 0;
        // The hook runs after each frame and acts once, at the first frame where seat 2 is at the
        // chosen moment.
        const int checks =
            PlayToTheEnd(40000,
                         [&](int)
                         {
                             CTessimGame* game = server->GetGame();
                             RecordingSeat* s2 = seats.size() > 2 ? seats[2].get() : nullptr;
                             if (lost || !game || !s2 || !s2->GetGame() || !s2->IsGameInited()) return;
                             CTessimPlayerBase* own = s2->GetGame()->GetOwnPlayer();
                             // Turn begun means the host's last message to seat 2 set its state to
                             // 1 while seat 2 holds fewer than 19 pieces. After another's
                             // placement means that message reported another colour's placement
                             // while the current player holds fewer than 19.
                             const bool moment = when == TURN_BEGUN
                                                     ? game->GetLastMsg(2).id == MSG_SET_PLAYER_STATE_S1 &&
                                                           game->GetLastMsg(2).payload[0] == 1 &&
                                                           own->m_nRemain < 19
                                                     : game->GetLastMsg(2).id == MSG_PUT_PIECE_OTHER_S1 &&
                                                           game->GetCurPlayer()->m_nRemain < 19;
                             if (!moment) return;
                             // Seats 0 to 2 stand for people, so the host hands the seat over.
                             for (int i = 0; i < 3; ++i)
                                 server->m_RoomPlayers[i].m_nPlayerType = 0;
                             // Seat 2 is taken off the seat host's list and destroyed before the
                             // host loses its link, so nothing updates it again.
                             seatHost.all.erase(std::find(seatHost.all.begin(), seatHost.all.end(),
                                                          static_cast<CTessimClient*>(s2)));
                             seats.erase(seats.begin() + 2);
                             // Losing link 2 makes the host ask the services for a computer. That
                             // computer must be the only one, carry self id 2, and keep the host's
                             // view.
                             server->LoseConnection(2);
                             lost = true;
                             ASSERT_EQ(services.taken.size(), 1u);
                             RecordingSeat* cpu = services.taken[0].get();
                             ASSERT_NE(cpu->GetGame(), nullptr);
                             EXPECT_EQ(cpu->GetSelfId(), 2);
                             EXPECT_EQ(cpu->GetGame()->m_nRotation, 0);
                             if (when == AFTER_OTHERS_PLACEMENT)
                             {
                                 // Its answer is waiting on the host's side of the link.
                                 CConnection* hostSide = server->GetConnection(2);
                                 ASSERT_NE(hostSide, nullptr);
                                 // In the second case, the messages waiting on the host's side of
                                 // link 2 are counted as the computer's answers to the placement
                                 // notice.
                                 displayAcks = static_cast<int>(hostSide->GetInboxSize());
                             }
                         });
        EXPECT_TRUE(lost);
        if (when == AFTER_OTHERS_PLACEMENT)
        {
            EXPECT_GE(displayAcks, 1) << "the computer answered at once";
        }
        EXPECT_GT(checks, 40);
        ASSERT_EQ(services.taken.size(), 1u);
        // The computer's copy must also reach the end state, and the match must still pass the
        // rules checker.
        EXPECT_GE(services.taken[0]->GetGame()->GetCurStateId(), 3)
            << "the computer played the seat to the end";
        CheckRules(seats[1]->heard);
    }
}

namespace
{
// A device's transport over the seeded simulator of lossy links.
class SimTransport : public CNetworkConnection
{
public:
    SimTransport(tessim_test::LinkSimulator* sim, const char* ip, int port) : sim(sim)
    {
        local.setIP(ip);
        local.setUdpPort(port);
        // The device reports itself available; it is known to the simulator by this ip and port.
        m_nDeviceState = DEVICE_STATE_AVAILABLE;
    }
    bool init() override { return true; }
    bool ReceivePacket(CDataPacketBase*& out) override
    {
        // Takes one datagram addressed to this device. If there is none, or it does not parse, out
        // stays null and false is returned; otherwise the sender's address is set on the packet.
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
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override
    {
        // Frames the packet and hands it to the simulator, always reporting success; any losses
        // happen inside the simulator.
        std::vector<unsigned char> f = net_test::FrameOf(*packet);
        sim->send({local.getIP(), local.getUdpPort()}, {to.getIP(), to.getUdpPort()}, f.data(), f.size());
        return true;
    }
    // Broadcasts send nothing; the joining seats here are given the host's address directly.
    bool Broadcast(CDataPacketBase*) override { return true; }
    bool InitBroadcast() override { return true; }
    bool ReleaseBroadcast() override { return true; }
    void Update() override {}
    MyIPAddress GetLocalAddr() override { return local; }
    tessim_test::LinkSimulator* sim;
    MyIPAddress local;
};
} // namespace

// The same match with one seat on another device, its link losing a fifth of the datagrams each way: the
// seat joins through the host's room and every copy ends with the host's board.
TEST_F(SeatMatch, NetARemoteSeatOverALossyLinkEndsWithTheHostsBoard)
{
    // 20% of datagrams are lost each way, with a 20 ms delay and 20 ms of jitter.
    tessim_test::LinkConditions lossy;
    lossy.loss = 0.2;
    lossy.delayMs = 20;
    lossy.jitterMs = 20;
    sim.setConditions(lossy);
    hostEngine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(&sim, "127.0.0.1", 31020));
    seatEngine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(&sim, "127.0.0.2", 31020));
    services.engine = &hostEngine;
    // The devices differ in whether they host and which engine they use; Use installs one of them
    // into the seat host before that device runs.
    const Device hostDevice{true, &hostEngine}, seatDevice{false, &seatEngine};
    seatHost.Use(hostDevice);
    // The hosting device: its person and two computers; the fourth seat joins from the other device.
    services.gameMode = GAMEMODE_FOUR_COLORS;
    server.reset(new CTessimServer());
    server->InitPlayerInfo();
    server->SetState(CTessimServer::SERVER_STATE_INIT);
    seatHost.m_pServer = server.get();
    // The hosting device has three seats: a person on 0 and computers on 1 and 2. The fourth seat
    // is the remote one.
    for (int s = 0; s < 3; ++s)
    {
        seats.emplace_back(new RecordingSeat);
        seats.back()->SetPlayerType(s == 0 ? 0 : 1);
        seats.back()->SetConnectionId(s);
        seats.back()->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        seatHost.all.push_back(seats.back().get());
    }
    seatHost.human = seats[0].get();
    seatHost.ResetClientRender();
    // The remote seat is a computer on the other device and reaches the host through the address
    // of the host's engine.
    RecordingSeat remote;
    remote.SetPlayerType(1);
    remote.SetConnectionId(0);
    remote.SetHostAddress(hostEngine.GetLocalAddr());
    remote.SetState(CTessimClient::CLIENT_STATE_CONNECT);

    // One frame of both devices, each with its own engine and its own view of the application.
    auto frame = [&]
    {
        // The simulator and clock advance 33 ms. The hosting device then runs with its view
        // installed (engine in, host, seats, engine out), the joining device does the same, and
        // the hosting device is installed again.
        sim.advance(33);
        clock.advance(33);
        gp.now += 33;
        pad.Update();
        seatHost.Use(hostDevice);
        hostEngine.Update();
        server->Update();
        for (auto& s : seats)
            s->Update();
        hostEngine.Flush();
        seatHost.Use(seatDevice);
        seatEngine.Update();
        remote.Update();
        seatEngine.Flush();
        seatHost.Use(hostDevice);
    };
    int frames = 0;
    // Allows up to 3000 frames, 99 s of fake time, for the remote seat to reach the room over the
    // lossy link.
    while (
        !(server->IsReadyToGame() && server->IsAllClientConnection() && server->IsServerReadyToStartGame()) &&
        frames++ < 3000)
        frame();
    ASSERT_LT(frames, 3000) << "the remote seat never got into the room";
    EXPECT_EQ(remote.GetState(), CTessimClient::CLIENT_STATE_ROOM);
    server->m_bRoomLocked = 1;
    server->StartGame();
    const int c0 = server->m_RoomPlayers[0].m_nColor;
    for (int i = 0; i < 4; ++i)
    {
        const int c = server->m_RoomPlayers[i].m_nColor;
        // The same places as in Start, with seat 0's colour at place 3.
        server->SetClientColorSeat(i, c, (c - c0 + 7) % 4);
        server->SetPlayerInfo(i, server->m_RoomPlayers[i]);
    }
    server->SetState(CTessimServer::SERVER_STATE_STARTGAME);
    bool ended = false;
    // Allows up to 60000 frames; the match has ended once the remote copy and every local copy
    // reach state 3 or later.
    for (int f = 0; f < 60000 && !ended; ++f)
    {
        frame();
        ended = remote.GetGame() && remote.GetGame()->GetCurStateId() >= 3;
        for (auto& s : seats)
            ended = ended && s->GetGame() && s->GetGame()->GetCurStateId() >= 3;
    }
    ASSERT_TRUE(ended) << "the match did not end";
    CTessimGame* game = server->GetGame();
    EXPECT_TRUE(SameBoard(*game->m_pBoard, *remote.GetGame()));
    for (auto& s : seats)
        EXPECT_TRUE(SameBoard(*game->m_pBoard, *s->GetGame()));
    // More than ten lost datagrams shows that the link really dropped traffic.
    EXPECT_GT(sim.stats().lost, 10u);
    CheckRules(remote.heard);
    seatHost.Use(seatDevice);
}

// The computer given a seat whose turn has begun thinks afresh with the pieces it was handed, rather than
// wait for a choice made before it held any: it places within a few seconds, with no message from the host.
TEST_F(SeatMatch, AComputerHandedABegunTurnPlacesWithoutBeingToldAgain)
{
    OpenRoom(GAMEMODE_FOUR_COLORS);
    Start();
    CTessimGame* game = nullptr;
    int frames = 0;
    while (frames++ < 20000)
    {
        Frame();
        game = server->GetGame();
        // Waits for the host's last message to seat 2 to begin its turn, once seat 2 holds fewer
        // than 19 pieces.
        if (game && game->GetLastMsg(2).id == MSG_SET_PLAYER_STATE_S1 &&
            game->GetLastMsg(2).payload[0] == 1 && game->m_players[2]->m_nRemain < 19)
            break;
    }
    ASSERT_LT(frames, 20000);
    LinkedSeat::Sink hostSink;
    CDirectConnection hostSide;
    hostSide.SetEventHandler(&hostSink);
    // A fresh computer on its own link, with nothing delivered to it, is handed seat 2 of the
    // running game and starts in its own turn.
    CTessimClient cpu;
    cpu.SetPlayerType(1);
    cpu.DirectionConnect(&hostSide);
    cpu.DelegateGame(2, game);
    ASSERT_NE(cpu.GetGame(), nullptr);
    EXPECT_EQ(cpu.GetGame()->m_nTurnState, CTessimGameClient::TURN_OWN);
    bool placed = false;
    // Allows up to 300 updates of 33 ms, about 10 s, and stops as soon as a placement has reached
    // the host's side.
    for (int f = 0; f < 300 && !placed; ++f)
    {
        clock.advance(33);
        gp.now += 33;
        cpu.Update();
        hostSide.Update();
        for (const SMessageData& m : hostSink.got)
            placed = placed || m.id == MSG_PUT_PIECE_C1;
    }
    EXPECT_TRUE(placed);
}

// Eight devices join rooms, one after another, through links that lose 35% of the datagrams each way, at the
// tests' 3 ms frames. A joining device stops asking once its own side of the link is up, which may be long
// before the host's side is: every one of them still gets its seat (message 1).
TEST_F(SeatMatch, NetEightJoinsThroughALinkLosingAThirdOfItsDatagramsAllGetTheirSeat)
{
    tessim_test::LinkConditions lossy;
    lossy.loss = 0.35;
    lossy.delayMs = 5;
    lossy.jitterMs = 10;
    sim.setConditions(lossy);
    services.gameMode = GAMEMODE_FOUR_COLORS;
    seatHost.m_nMode = GAMEMODE_FOUR_COLORS;
    for (int join = 0; join < 8; ++join)
    {
        SCOPED_TRACE(join);
        // Each join uses fresh engines on the one simulator: 127.0.1.k for the host and 127.0.2.k
        // for the joiner, k from 1 to 8, so losses add up across joins.
        const std::string hostIp = "127.0.1." + std::to_string(join + 1);
        const std::string seatIp = "127.0.2." + std::to_string(join + 1);
        CNetworkEngine hostNet, seatNet;
        hostNet.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(&sim, hostIp.c_str(), 31020));
        seatNet.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, new SimTransport(&sim, seatIp.c_str(), 31020));
        services.engine = &hostNet;
        const Device hostDevice{true, &hostNet}, seatDevice{false, &seatNet};
        // The host is built with the hosting device installed, and the joining seat with the
        // joining device installed.
        seatHost.Use(hostDevice);
        CTessimServer host;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        seatHost.Use(seatDevice);
        CTessimClient joining;
        joining.SetPlayerType(1);
        joining.SetConnectionId(0);
        joining.SetHostAddress(hostNet.GetLocalAddr());
        joining.SetState(CTessimClient::CLIENT_STATE_CONNECT);
        // Up to a minute of game time.
        for (int f = 0; f < 20000 && joining.m_nSelfId < 0; ++f)
        {
            sim.advance(3);
            clock.advance(3);
            seatHost.Use(hostDevice);
            hostNet.Update();
            host.Update();
            hostNet.Flush();
            seatHost.Use(seatDevice);
            seatNet.Update();
            joining.Update();
            seatNet.Flush();
        }
        EXPECT_GE(joining.m_nSelfId, 0) << "the joining device never got its seat";
        seatHost.Use(seatDevice);
    }
    // Across all eight joins, more than 50 datagrams are lost.
    EXPECT_GT(sim.stats().lost, 50u);
}
