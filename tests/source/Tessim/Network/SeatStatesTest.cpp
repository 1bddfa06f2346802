// The seat states on their own (reaching the host, the room, the start) and the match copy's players,
// views, message answers, pause and end notices, each against a link whose far end records what is sent.
#include "SeatMatchSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/ClientStates.h"
#include <gtest/gtest.h>

using namespace seat_test;

namespace
{
// Records the id of each background music asked for, so a test can count how many began.
class MusicSound : public tessim_test::RecordingSound
{
public:
    void PlayBackgroundMusic(int id, bool) override { music.push_back(id); }
    std::vector<int> music;
};

// Texts are "T<id>" so that what is drawn can be read back.
class TextHost : public tessim_test::FakeHost
{
public:
    // Reports a network match rather than a single game, and answers sound requests with its own
    // music recorder.
    bool IsSingleGame() override { return false; }
    ITessimSoundManagerInterface* GetSoundManager() override { return &music; }
    MusicSound music;
    // Each id has its own row, so a pointer handed out earlier keeps its text while other ids are
    // read. Text 294 carries " %s", so a name fills it in: with a player named "P" it is drawn as
    // "T294 P". At most 31 characters are copied before the terminator.
    const unsigned short* GetString(int id) override
    {
        std::string t = "T" + std::to_string(id) + (id == 294 ? " %s" : "");
        unsigned short* out = texts[id];
        size_t i = 0;
        for (; i < t.size() && i < 31; ++i)
            out[i] = static_cast<unsigned short>(t[i]);
        out[i] = 0;
        return out;
    }
    unsigned short texts[500][32] = {};
};

struct Far : CConnectionEventHandler
{
    // Keeps a whole copy of each message and returns 1, so every message counts as taken.
    int OnRecvData(void* msg, int) override
    {
        got.push_back(*static_cast<SMessageData*>(msg));
        return 1;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> v;
        for (const SMessageData& m : got)
            v.push_back(m.id);
        return v;
    }
    int Count(int id) const
    {
        int n = 0;
        for (const SMessageData& m : got)
            n += m.id == id ? 1 : 0;
        return n;
    }
    std::vector<SMessageData> got;
};

class SeatStates : public ::testing::Test
{
protected:
    // The seat is linked directly to far, and far's handler is sink, so whatever the seat sends
    // lands in sink.got once far updates. The seat is the only seat the seat host knows, and it is
    // the human one.
    SeatStates() : clock(1700000000000LL, 0), scoped(clock)
    {
        far.SetEventHandler(&sink);
        seat.DirectionConnect(&far);
        seatHost.human = &seat;
        seatHost.all = {&seat};
    }
    void Deliver(int id, int seatByte = 0, std::vector<int> payload = {})
    {
        // Payload values are narrowed to bytes. The message goes from far toward the seat and is
        // handled at a later Update, not at once.
        SMessageData m = SMessageData::Make(id, seatByte);
        for (size_t i = 0; i < payload.size(); ++i)
            m.payload[i] = static_cast<unsigned char>(payload[i]);
        far.SendData(&m, SMessageData::kSize, false);
    }
    void Update(int n = 1)
    {
        // Each step moves the fake clock and the game host's time by 33 ms, then updates the seat
        // before far.
        for (int i = 0; i < n; ++i)
        {
            clock.advance(33);
            gp.now += 33;
            seat.Update();
            far.Update();
        }
    }
    // A copy of the match at the start, for a seat of the colour at the place.
    CTessimGameClient* StartCopy(int mode, int colour, int place, int type = 0)
    {
        // Skips the start handshake. Mode, own id, type, colour and place are set directly, the
        // copy is made, initialised and marked inited, and the seat goes straight into the running
        // state before one update.
        seatHost.m_nMode = mode;
        seat.m_nSelfId = 1;
        seat.SetPlayerType(type);
        seat.m_eColor = colour;
        seat.m_nSeat = place;
        seat.SetMustRender(true);
        seat.StartGame();
        seat.GetGame()->InitGame();
        seat.SetGameInited();
        seat.SetState(CTessimClient::CLIENT_STATE_RUNGAME);
        Update();
        return seat.GetGame();
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped;
    TextHost gp;
    TestSeatHost seatHost;
    Far sink;
    CDirectConnection far;
    CTessimClient seat;
};
} // namespace

TEST_F(SeatStates, AHostingDevicesSeatReachesTheRoomOnItsSecondUpdate)
{
    // A hosting device's seat needs no network. Its first update in CONNECT links it to the
    // in-process host on link 0 and asks for the room, and its second enters the room state. Once
    // the host has run, the seat learns its id 0.
    host_test::TestServices services;
    CTessimServer server;
    server.InitPlayerInfo();
    server.SetState(CTessimServer::SERVER_STATE_INIT);
    seatHost.m_bHost = true;
    seatHost.m_pServer = &server;
    CTessimClient own;
    own.SetConnectionId(0);
    own.SetState(CTessimClient::CLIENT_STATE_CONNECT);
    own.Update();
    EXPECT_NE(own.GetConnection(), nullptr);
    EXPECT_TRUE(server.HasLink(0)) << "seated in-process";
    EXPECT_NE(dynamic_cast<CClientStateConnect*>(own.GetCurState()), nullptr);
    EXPECT_TRUE(own.IsRoomState()) << "requested";
    own.Update();
    EXPECT_NE(dynamic_cast<CClientStateRoom*>(own.GetCurState()), nullptr);
    server.Update();
    own.Update();
    EXPECT_EQ(own.GetSelfId(), 0);
}

TEST_F(SeatStates, AJoiningSeatAsksEveryThirtyUpdatesUntilTheHostAnswers)
{
    CNetworkEngine engine;
    auto* transport = new net_test::FakeTransport(nullptr, "127.0.0.2", 31020);
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, transport);
    seatHost.m_pEngine = &engine;
    CTessimClient joining;
    joining.SetConnectionId(0);
    joining.SetHostAddress(MyIPAddress("127.0.0.1:31020"));
    joining.SetState(CTessimClient::CLIENT_STATE_CONNECT);
    std::vector<int> askedOn;
    size_t before = 0;
    for (int update = 1; update <= 100; ++update)
    {
        joining.Update();
        // Flushing after each update puts what the engine queued onto the fake transport, so the
        // count belongs to that update.
        engine.Flush();
        size_t requests = 0;
        for (const auto& s : transport->sent)
            requests += s.ip == "127.0.0.1" && s.port == 31020 ? 1 : 0;
        if (requests > before) askedOn.push_back(update);
        before = requests;
    }
    EXPECT_EQ(askedOn, (std::vector<int>{1, 30, 60, 90}));
    EXPECT_EQ(joining.GetState(), CTessimClient::CLIENT_STATE_CONNECT);
}

TEST_F(SeatStates, TheStartWaitsForTheResourcesAndOnlyAPersonsSeatTouchesTheMenusAndMusic)
{
    // Type 0 is a person's seat and type 1 a computer's. Each round has its own game host, which
    // installs itself when it is built, and its own link and sink.
    for (int type : {0, 1})
    {
        TestSeatHost host;
        host.m_bLoaded = false;
        Far s;
        CDirectConnection f;
        f.SetEventHandler(&s);
        CTessimClient c;
        c.SetPlayerType(type);
        c.DirectionConnect(&f);
        c.m_nSelfId = 1;
        c.SetState(CTessimClient::CLIENT_STATE_ROOM);
        c.Update();
        auto deliver = [&](int id)
        {
            SMessageData m = SMessageData::Make(id, 1);
            f.SendData(&m, SMessageData::kSize, false);
        };
        auto update = [&](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                c.Update();
                f.Update();
            }
        };
        deliver(MSG_START_GAME_S1);
        update(5);
        // Within five updates, the start notice puts the seat into the start state, sets the
        // application state to 3 and is answered once.
        EXPECT_EQ(c.GetState(), CTessimClient::CLIENT_STATE_STARTGAME);
        EXPECT_EQ(host.m_nAppState, 3) << "the application enters the network match";
        EXPECT_EQ(s.Count(MSG_START_GAME_C1), 1);
        update(50);
        // Fifty updates with the resources unloaded send no init notice; ten updates after loading
        // send exactly one.
        EXPECT_EQ(s.Count(MSG_GAME_INITED_C1), 0) << "not before the resources are loaded";
        host.m_bLoaded = true;
        update(10);
        EXPECT_EQ(s.Count(MSG_GAME_INITED_C1), 1) << "once";
        const size_t soundsBefore = gp.music.music.size();
        deliver(MSG_GAME_BEGIN_S1);
        update(3);
        EXPECT_EQ(c.GetState(), CTessimClient::CLIENT_STATE_RUNGAME);
        EXPECT_EQ(s.Count(MSG_GAME_RUNNING_C1), 1);
        // Only a person's seat marks the application running and starts one piece of music; a
        // computer's seat leaves both alone.
        EXPECT_EQ(host.m_bRunning, type == 0);
        EXPECT_EQ(gp.music.music.size() - soundsBefore, type == 0 ? 1u : 0u);
    }
}

TEST_F(SeatStates, EachCopySeesItsOwnColourWhereItsUserExpectsIt)
{
    struct Case
    {
        int mode, colour, place, type, rotation, ownPlace;
    };
    // Each case gives mode, colour, place, type, the expected rotation, and the place where the
    // seat's own colour is then shown.
    const Case cases[] = {
        {0, 2, 3, 0, 0, 3}, // the host's own seat
        {0, 3, 0, 0, 3, 3}, // the colour after the host's
        {0, 1, 2, 1, 0, 2}, // a computer keeps the host's view
        {2, 4, 1, 0, 2, 3}, // the small board: colour 4 turns twice
        {2, 5, 3, 0, 0, 3}, //   colour 5 not at all
        {1, 2, 1, 0, 0, 1}, // two colours of one user: colour 2 shares the view of colour 0
        {1, 0, 3, 0, 0, 3},
    };
    for (const Case& c : cases)
    {
        CTessimGameClient* copy = StartCopy(c.mode, c.colour, c.place, c.type);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " colour " + std::to_string(c.colour));
        EXPECT_EQ(copy->m_nRotation, c.rotation);
        EXPECT_EQ(copy->GetOwnPlayer()->m_eColor, c.colour);
        EXPECT_EQ(copy->GetOwnPlayer()->m_nSeat, c.ownPlace);
        if (c.mode == 1)
        {
            // In mode 1, colour 0 belongs to the same user as colour 2, so both views put it at
            // place 3.
            EXPECT_EQ(copy->GetPlayerByColor(0)->m_nSeat, 3) << "colour 0 at place 3 in both";
        }
        // Start cells are the host's turned into the view.
        const int n = copy->m_pBoard->GetWidth();
        for (int i = 0; i < copy->m_nPlayerNum; ++i)
        {
            CTessimPlayerBase* p = copy->m_players[i];
            static const int kx[4] = {0, 1, 1, 0}, ky[4] = {0, 0, 1, 1};
            // Undoes the view's turn to find the player's place on the host's board. A seat at
            // place 3 in a view turned 3 times is at (3 - 3 + 8) % 4 = 0; the 8 keeps the sum
            // positive.
            const int hostPlace = (p->m_nSeat - c.rotation + 8) % 4;
            // On the small board, place 3 starts at (4, 9) and the other place at (9, 4).
            // Otherwise places 0 to 3 start at (0, 0), (n-1, 0), (n-1, n-1) and (0, n-1).
            SquerePos hostStart = c.mode == 2 ? (hostPlace == 3 ? SquerePos(4, 9) : SquerePos(9, 4))
                                              : SquerePos(kx[hostPlace] * (n - 1), ky[hostPlace] * (n - 1));
            const SquerePos turned = Turn(hostStart, c.rotation, n);
            EXPECT_TRUE(p->GetStartPos().x == turned.x && p->GetStartPos().y == turned.y) << "colour " << i;
        }
    }
}

TEST_F(SeatStates, APlayerOutIsAnsweredAtOnceUnlessTheCopyIsDrawn)
{
    for (bool drawn : {false, true})
    {
        // The application draws the copy of its person's seat; a computer's copy runs unseen.
        seatHost.human = drawn ? &seat : nullptr;
        // The same seat is restarted in each round; the copy counts as drawn only when the seat
        // host names it as the human seat and it must render.
        CTessimGameClient* copy = StartCopy(0, 0, 3);
        seat.SetMustRender(drawn);
        Deliver(MSG_SET_PLAYER_STATE_S1, 1, {0});
        Update(3);
        sink.got.clear();
        Deliver(MSG_PLAYER_OVER_S1, 1, {1, 2});
        Update(1);
        // An undrawn copy answers the player-out notice in the same update that brings it.
        EXPECT_EQ(sink.Count(MSG_PLAYER_OVER_C1), drawn ? 0 : 1);
        if (!drawn) continue;
        // A drawn copy shows the notice for a second; its match states wait meanwhile (a turn given now
        // begins only after the answer).
        Deliver(MSG_SET_PLAYER_STATE_S1, 1, {0});
        // The notice arrived 26 updates ago, 858 ms, still under a second, so there is no answer
        // yet and the turn change waits. Ten more updates make 1188 ms, by which time the answer
        // has gone out; one update later nothing is pending.
        Update(25);
        EXPECT_EQ(sink.Count(MSG_PLAYER_OVER_C1), 0);
        EXPECT_TRUE(copy->IsChangePending());
        Update(10);
        EXPECT_EQ(sink.Count(MSG_PLAYER_OVER_C1), 1);
        Update(1);
        EXPECT_FALSE(copy->IsChangePending());
    }
}

TEST_F(SeatStates, APlacementOfAPieceThePlayerNoLongerHoldsIsRefused)
{
    // Colour 1 gets the turn. Its line of five is then marked placed and the pieces are
    // reorganised, so the player can no longer be looked up as holding it.
    CTessimGameClient* copy = StartCopy(0, 0, 3);
    Deliver(MSG_PLAYER_TURN_S1, 1, {1, 1});
    Deliver(MSG_SET_PLAYER_STATE_S1, 1, {0});
    Update(4);
    ASSERT_EQ(copy->GetCurColor(), 1);
    CTessimPlayerBase* yellow = copy->GetCurPlayer();
    // Yellow's line of five has gone; a placement naming it is not shown.
    CPiece* five = yellow->GetPieceByType(10);
    ASSERT_NE(five, nullptr);
    five->SetState(CPiece::PIECE_PLACED);
    yellow->ReOrgnizePiece();
    ASSERT_EQ(yellow->GetPieceByType(10), nullptr);
    struct Case
    {
        int type, variant, x, y;
    };
    // The cases are type 10 (no longer held), type 99, variant 40 and x 250. Each gets 30 updates,
    // about a second, and must leave no current piece, an empty board and no display-finish
    // answer.
    for (const Case c : {Case{10, 0, 0, 0}, Case{99, 0, 0, 0}, Case{3, 40, 0, 0}, Case{3, 0, 250, 3}})
    {
        SMsgPutPiece p;
        p.color = 1;
        p.type = static_cast<unsigned char>(c.type);
        p.variant = static_cast<unsigned char>(c.variant);
        p.x = static_cast<unsigned char>(c.x);
        p.y = static_cast<unsigned char>(c.y);
        SMessageData m = SMessageData::Make(MSG_PUT_PIECE_OTHER_S1, 1);
        p.Write(m.payload);
        far.SendData(&m, SMessageData::kSize, false);
        Update(30);
        EXPECT_EQ(yellow->m_pCurPiece, nullptr) << "type " << c.type;
        EXPECT_EQ(UsedCells(*copy->m_pBoard), 0);
        EXPECT_EQ(sink.Count(MSG_PLAYER_DISPLAY_FINISH_C1), 0);
    }
}

TEST_F(SeatStates, TheNetworksPauseStaysApartFromTheUsersOwn)
{
    CTessimGameClient* copy = StartCopy(0, 0, 3);
    // A pause from the host sets both the pause and the network-pause mark; the host's resume
    // clears the pause.
    Deliver(MSG_PLAYER_PAUSE_S1, 1);
    Update();
    EXPECT_TRUE(copy->m_bPaused);
    EXPECT_EQ(copy->m_bNetPause, 1);
    Deliver(MSG_PLAYER_RESUME_S1, 1);
    Update();
    EXPECT_FALSE(copy->m_bPaused);
    // Once the user has paused locally, a network pause leaves the network mark at 0.
    copy->Pause(false);
    ASSERT_TRUE(copy->m_bPaused);
    Deliver(MSG_PLAYER_PAUSE_S1, 1);
    Update();
    EXPECT_EQ(copy->m_bNetPause, 0) << "the user's pause stays local";
    EXPECT_EQ(sink.Count(MSG_PLAYER_PAUSE_C1), 0) << "pausing never tells the host";
}

TEST_F(SeatStates, AnEndedLinkShowsItsCauseUntilATapReturnsToTheMenus)
{
    struct Case
    {
        const char* what;
        int id;
        bool hosting;
        const char* text;
    };
    CNetworkEngine engine;
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI,
                       new net_test::FakeTransport(nullptr, "127.0.0.2", 31020));
    seatHost.m_pEngine = &engine;
    // Each case gives a cause, the message that reports it (0 for a link cut locally), whether the
    // device hosts, and the start of the text that must be drawn.
    for (const Case c :
         {Case{"lost player", MSG_CONNECTION_LOST_S1, false, "Text T294 P"},
          Case{"host shut down", MSG_SERVER_SHUTDOWN_S1, false, "Text T419"},
          Case{"dead link", 0, false, "Text T233"}, Case{"dead link, hosting", 0, true, "Text T294"}})
    {
        SCOPED_TRACE(c.what);
        seatHost.m_bHost = c.hosting;
        CTessimGameClient* copy = StartCopy(0, 0, 3);
        unsigned short name[2] = {'P', 0};
        // Colour 2 is named "P", so the lost-player text T294, which has a name slot, reads "T294
        // P" when the notice names colour 2.
        copy->GetPlayerByColor(2)->SetName(name);
        if (c.id)
            Deliver(c.id, 2, {2});
        else
            copy->OverforDisConnect(0);
        Update();
        ASSERT_TRUE(copy->IsDisconnected());
        gp.calls.clear();
        copy->Render();
        bool shown = false;
        for (const std::string& call : gp.calls)
            shown = shown || call.rfind(c.text, 0) == 0;
        EXPECT_TRUE(shown) << (gp.calls.empty() ? "" : gp.calls[0]);
        seatHost.m_nAppState = 3;
        // With state 3 set, three updates without a tap leave it unchanged; one update with a tap
        // returns the application to state 2.
        Update(3);
        EXPECT_EQ(seatHost.m_nAppState, 3);
        seatHost.tap = true;
        Update();
        seatHost.tap = false;
        EXPECT_EQ(seatHost.m_nAppState, 2) << "back to the menus";
    }
}

// The seat's side of the same: an id outside the protocol is taken and dropped, in any state, and the
// message behind it on the link is handled at the next update.
TEST_F(SeatStates, AMessageIdThatNothingHandlesIsDroppedAndTheLinkGoesOn)
{
    seat.SetState(CTessimClient::CLIENT_STATE_ROOM);
    Update();
    int seatByte = 0;
    // Ids that no handler takes, negatives included.
    const int unknownIds[] = {0, MSG_UNUSED_38, 44, 100, 127, -128, -1};
    for (int id : unknownIds)
    {
        SCOPED_TRACE(id);
        Deliver(id, 1);
        // The joined notice right behind the unknown id names a seat. Its flag being set after two
        // updates shows the link went on past the dropped id. The seat byte cycles from 0 to 3,
        // and the flag is cleared for the next round.
        Deliver(MSG_CLIENT_JOINED, seatByte);
        Update(2);
        EXPECT_EQ(seat.m_RoomPlayers[seatByte].m_bFlag2, 1);
        seat.m_RoomPlayers[seatByte].m_bFlag2 = 0;
        seatByte = (seatByte + 1) % 4;
    }
}
