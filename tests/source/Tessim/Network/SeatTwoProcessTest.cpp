// Two game processes play a whole Wi-Fi match on one machine. The test is the hosting device: it opens a
// room with its own seat, announces it by broadcast on loopback and starts this binary again as the joining
// device, which finds the room through the announcement, joins, and plays its seat. Once the joining seat is
// in, two computer seats fill the room and the match runs to its end and the score screen on both sides.
// The hosting device keeps the host's board after every placement; the joining device keeps its own copy's
// board (turned back to the host's orientation) as it changes and every placement it heard; afterwards each
// of its boards must equal the host's board with as many squares, and the placements must pass the
// independent rules checker. Both devices run on clocks that go up to four times as fast as the real one,
// but keep to the real one while they wait on the other process.
// The same match is played again under trouble: a steady flood of datagrams that are not frames, or of
// well-formed frames of junk, at both game ports and the discovery port; a joining process that the machine
// holds up for a few real seconds in the middle of the match; and a joining process that stops answering
// in the middle of the match, whose seat a computer on the hosting device takes over.
#include "SeatMatchSupport.h"
#include "NetTransportTestSupport.h"
#include "Network/DataPacket.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetReachability.h"
#include "TestSupport.h"
#include "HeldFrames.h"
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <atomic>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace seat_test;

namespace
{
// Each frame moves the game clock on by kStepMs and lasts at least kIdleMs of real time: four times as fast
// as the real clock at most.
constexpr int kStepMs = 12;
constexpr int kIdleMs = 3;
constexpr int kRealTimeoutS = 150;
// A link whose keep-alive has waited this long on the game clock for the other process's answer, more than
// a loaded machine's usual delay: the frames then keep to the real clock.
constexpr int kLinkHeldAfterMs = 4000;

class MatchGamePlayHost : public tessim_test::FakeHost
{
public:
    bool IsSingleGame() override { return false; }
};

class Services : public host_test::TestServices
{
public:
    int GetPieceTimer() override { return 1; }
    int GetGameLevel() override { return 0; }
    // A computer endpoint on this device takes over a lost seat, as the application's does.
    ITessimSeatEndpoint* NewCpuClient(int seat) override
    {
        RecordingSeat* s = new RecordingSeat;
        s->SetPlayerType(1);
        s->SetConnectionId(seat);
        taken.emplace_back(s);
        return s;
    }
    std::vector<std::unique_ptr<RecordingSeat>> taken;
};

// What goes wrong during the match.
enum class Trouble
{
    NONE,
    // Datagrams that are not frames at both game ports and the discovery port.
    BAD_DATAGRAMS,
    // Well-formed frames of junk there.
    JUNK_FRAMES,
    // The joining process stops (SIGSTOP) once the match is under way.
    JOINER_STOPS,
    // The joining process stops for three real seconds once the match is under way, and goes on.
    JOINER_STALLS,
};

// Sends one datagram about every millisecond to each game port on 127.0.0.1 and to the discovery port on
// the loopback network's broadcast address, from its own socket, until it is destroyed.
class Flooder
{
public:
    Flooder(Trouble kind, std::vector<int> gamePorts, int discoveryPort)
    {
        std::mt19937 random(7);
        for (int i = 0; i < 64; ++i)
        {
            std::vector<unsigned char> d;
            if (kind == Trouble::BAD_DATAGRAMS)
            {
                // Nine bytes, or a frame whose length runs past its datagram, or no frame mark at all.
                d = {0xFF, 0xFD, 0xFF, 0xFF, 1, 2, 3, 4, 5};
                if (i % 3 == 1) d = {0xFF, 0xFD, 0x00, 0x40, 0, 0, 0, 0};
                if (i % 3 == 2) d.assign(20 + i, static_cast<unsigned char>(random()));
            }
            else
            {
                ContentDataPacket p;
                p.setDataType(static_cast<int>(random() % 6));
                std::vector<unsigned char> body(1 + random() % 300);
                for (unsigned char& b : body)
                    b = static_cast<unsigned char>(random());
                p.setMessageBody(body.data(), static_cast<int>(body.size()));
                d = net_test::FrameOf(p);
            }
            datagrams.push_back(d);
        }
        for (int port : gamePorts)
            targets.push_back(Address(INADDR_LOOPBACK, port));
        targets.push_back(Address(0x7FFFFFFFu, discoveryPort));
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        thread = std::thread([this] { Run(); });
    }
    ~Flooder()
    {
        stop = true;
        thread.join();
        close(fd);
    }
    long long sent = 0;

private:
    static sockaddr_in Address(unsigned ip, int port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(static_cast<unsigned short>(port));
        return a;
    }
    void Run()
    {
        for (size_t n = 0; !stop; ++n)
        {
            for (const sockaddr_in& to : targets)
            {
                const std::vector<unsigned char>& d = datagrams[n % datagrams.size()];
                if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                    ++sent;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
    }
    std::vector<std::vector<unsigned char>> datagrams;
    std::vector<sockaddr_in> targets;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// One device: a game clock that runs ahead of the real one, the registry's touch pad, the match's host
// answers and the seats' view of the application.
//
// The game times the other process out on its own clock: a link is given up after 10 s of its silence, a
// message after 64 sends without an answer, a connect request after as many. Caught up to four times the
// real time after each frame, the clock jumped by four times any real delay; a process that a loaded
// machine starved for two or three real seconds looked silent to its peer for 10 s and was cut off. The
// frames run through HeldUntil instead: a fixed step each, held to the real clock while the device waits
// on the other process (see Waits), so the other process is never judged on more time than it really had.
struct DeviceBase
{
    DeviceBase() : clock(1700000000000LL, 0), scoped(clock), start(std::chrono::steady_clock::now())
    {
        Root::msSingleton = &root;
        root.m_pTouchpad = &pad;
        CMyIPhoneSocket::SetTrace(false);
        NetReachability::ForceFlags(kNetReachabilityReachable);
        engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI);
        seatHost.m_pEngine = &engine;
        seatHost.m_nMode = 0;
    }
    ~DeviceBase()
    {
        engine.ReleaseNetwork();
        Root::msSingleton = nullptr;
        NetReachability::ForceFlags(-1);
        CMyIPhoneSocket::SetTrace(true);
    }
    // Real milliseconds since the device started.
    long long RealMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }
    // The game clock moves on by one frame's step.
    void Tick()
    {
        clock.advance(kStepMs);
        gp.now += static_cast<unsigned>(kStepMs);
        gp.timeDiff = kStepMs;
        pad.Update();
    }
    // The link waits for the other process's answer to its keep-alive longer than a loaded machine's delay.
    static bool Waits(CConnection* link) { return link && link->GetWaitTime() > kLinkHeldAfterMs; }
    // Frames (each a Tick, the frame's work and AfterFrame) until `done` holds, within the real time limit.
    bool Run(const std::function<bool()>& done, const std::function<bool()>& held,
             const std::function<void()>& frame)
    {
        return tessim_test::HeldUntil(
            done, held,
            [&]
            {
                Tick();
                frame();
                AfterFrame();
            },
            kStepMs, kRealTimeoutS, kIdleMs);
    }
    void TapOnce()
    {
        TouchParam t{&pad, true, 160, 240};
        pad.TouchBegin(t);
        tapped = 2;
    }
    void AfterFrame()
    {
        if (tapped > 0 && --tapped == 0)
        {
            TouchParam t{&pad, true, 160, 240};
            pad.TouchEnd(t);
        }
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::chrono::steady_clock::time_point start;
    Root root;
    CTouchpad pad;
    MatchGamePlayHost gp;
    TestSeatHost seatHost;
    CNetworkEngine engine;
    int tapped = 0;
};

// The rooms a device hears announced: the first one is where it joins.
struct RoomList : CPacketObserver
{
    RoomList() : CPacketObserver(PACKET_ROOM_ANNOUNCE) {}
    void OnReceivePacket(ContentDataPacket* p) override
    {
        DMessageType::TBroadCastServerInfo info;
        if (heard || !p->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc)) return;
        heard = true;
        name = info.strRoomName;
        host.setIP(p->getIP());
        host.setUdpPort(info.nUdpPort);
    }
    bool heard = false;
    std::string name;
    MyIPAddress host;
};

std::string BoardLine(const CBoard& b, int quartersBack)
{
    std::string line;
    const int n = b.GetWidth();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // The cell of the copy's view that shows host cell (x, y).
            const SquerePos v = Turn(SquerePos(x, y), quartersBack, n);
            const int c = b.GetCell(v.x, v.y);
            line += c < 0 ? '.' : static_cast<char>('0' + c);
        }
    return line;
}

void SetLoopback(int gamePort, int discoveryPort)
{
    NetworkSettings& s = GetNetworkSettings();
    s.gamePort = gamePort;
    s.discoveryPort = discoveryPort;
    std::snprintf(s.broadcastAddress, sizeof s.broadcastAddress, "%s", "127.255.255.255");
    std::snprintf(s.localAddress, sizeof s.localAddress, "%s", "127.0.0.1");
}
} // namespace

// The joining device's half; runs only when the hosting device's test starts it.
TEST(NetSeatTwoProcessesChild, JoiningDevice)
{
    const char* out = std::getenv("TESSIM_SEAT_TEST_OUT");
    if (!out) GTEST_SKIP() << "started by NetSeatTwoProcesses only";
    const char* troubleText = std::getenv("TESSIM_SEAT_TEST_TROUBLE");
    const Trouble trouble = static_cast<Trouble>(troubleText ? std::atoi(troubleText) : 0);
    net_test::TestNetworkHost netHost;
    netHost.roomName = "joiner";
    DeviceBase device;
    RoomList rooms;
    device.engine.AddPacketObserver(&rooms);
    std::unique_ptr<RecordingSeat> seat;
    std::map<int, std::string> boards;
    bool scored = false;
    long long scoredAt = 0;
    // Until the match: the connect request and the room's keep-alive wait on the host.
    auto held = [&] { return seat && (!seat->GetGame() || DeviceBase::Waits(seat->GetConnection())); };
    auto frame = [&]
    {
        device.engine.Update();
        if (rooms.heard && !seat)
        {
            seat.reset(new RecordingSeat);
            // A person joins when the host is to count the seat as a person's, and leaves the play to the
            // computer once the room has its name and type.
            seat->SetPlayerType(trouble == Trouble::JOINER_STOPS ? 0 : 1);
            seat->SetConnectionId(0);
            seat->SetHostAddress(rooms.host);
            seat->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        }
        if (seat) seat->Update();
        if (seat && seat->m_nSelfId >= 0) seat->SetPlayerType(1);
        device.engine.Flush();
        if (CTessimGameClient* copy = seat ? seat->GetGame() : nullptr)
            if (seat->IsGameInited())
            {
                boards[UsedCells(*copy->m_pBoard)] = BoardLine(*copy->m_pBoard, copy->m_nRotation);
                if (copy->GetCurStateId() == 3 && !device.tapped && !scored) device.TapOnce();
                if (copy->GetCurStateId() == 4 && !scored)
                {
                    scored = true;
                    scoredAt = device.RealMs();
                }
            }
    };
    // A little longer, so the host hears the last answers.
    device.Run([&] { return scored && device.RealMs() - scoredAt > 1500; }, held, frame);
    EXPECT_EQ(rooms.name, "host");
    ASSERT_TRUE(seat);
    EXPECT_TRUE(scored) << "the joining seat reached the score screen";
    std::ofstream f(out);
    for (const auto& b : boards)
        f << "B " << b.first << " " << b.second << "\n";
    for (const SMsgPutPiece& p : seat->heard)
        f << "P " << int(p.color) << " " << int(p.x) << " " << int(p.y) << " " << int(p.type) << " "
          << int(p.variant) << " " << int(p.squares) << "\n";
}

namespace
{
// The moves heard by a seat, in the checker's form, must pass the independent rules checker.
void CheckMoves(const tessim_test::TempDir& dir, const std::vector<SMsgPutPiece>& heard, CTessimGame& game)
{
    const std::string text = PrintMatch(0, heard, game);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("moves.txt"), text.data(), text.size()));
    const std::string run = tessim_test::pythonCommand() + " " + std::string(TESSIM_SOURCE_DIR) +
                            "/bench/game/check_moves.py " + dir.file("moves.txt") + " > " + dir.file("check.txt");
    EXPECT_EQ(std::system(run.c_str()), 0);
    const std::vector<unsigned char> check = tessim_test::readAll(dir.file("check.txt"));
    EXPECT_EQ(std::string(check.begin(), check.end()), "ok: 1 matches\n");
}

// The hosting device's half: opens the room, starts the joining process, plays the match with it under the
// given trouble and checks both sides' boards and moves.
void PlayTwoProcessMatch(Trouble trouble)
{
    const int hostPort = net_test::FreeUdpPort(4);
    int joinPort = net_test::FreeUdpPort(4);
    while (joinPort >= hostPort - 4 && joinPort <= hostPort + 4)
        joinPort = net_test::FreeUdpPort(4);
    const int discoveryPort = net_test::FreeUdpPort();
    ASSERT_TRUE(hostPort && joinPort && discoveryPort);
    SetLoopback(hostPort, discoveryPort);
    tessim_test::TempDir dir;
    const std::string outFile = dir.file("joiner.txt");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("TESSIM_SEAT_TEST_OUT", outFile.c_str(), 1);
        setenv("TESSIM_SEAT_TEST_TROUBLE", std::to_string(static_cast<int>(trouble)).c_str(), 1);
        setenv("TESSIM_NET_PORT", std::to_string(joinPort).c_str(), 1);
        setenv("TESSIM_NET_DISCOVERY_PORT", std::to_string(discoveryPort).c_str(), 1);
        setenv("TESSIM_NET_BROADCAST", "127.255.255.255", 1);
        setenv("TESSIM_NET_LOCAL_IP", "127.0.0.1", 1);
        execl("/proc/self/exe", "tessim_game_tests", "--gtest_filter=NetSeatTwoProcessesChild.JoiningDevice",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::unique_ptr<Flooder> flood;
    if (trouble == Trouble::BAD_DATAGRAMS || trouble == Trouble::JUNK_FRAMES)
        flood.reset(new Flooder(trouble, {hostPort, joinPort}, discoveryPort));

    std::map<int, std::string> hostBoards;
    bool scored = false;
    {
        net_test::TestNetworkHost netHost;
        netHost.host = true;
        netHost.roomName = "host";
        DeviceBase device;
        // The keep-alive of every seat link runs in play, as the application starts it.
        device.seatHost.serverPalmus = true;
        Services services;
        services.engine = &device.engine;
        services.roomOpen = true;
        device.seatHost.m_bHost = true;
        CTessimServer server;
        server.InitPlayerInfo();
        server.SetState(CTessimServer::SERVER_STATE_INIT);
        device.seatHost.m_pServer = &server;
        std::vector<std::unique_ptr<RecordingSeat>> seats;
        auto addSeat = [&](int type, int id)
        {
            seats.emplace_back(new RecordingSeat);
            seats.back()->SetPlayerType(type);
            seats.back()->SetConnectionId(id);
            seats.back()->SetState(CTessimClient::CLIENT_STATE_CONNECT);
            device.seatHost.all.push_back(seats.back().get());
        };
        addSeat(0, 0);
        device.seatHost.human = seats[0].get();
        device.seatHost.ResetClientRender();
        bool cpusAdded = false, started = false, stopped = false;
        long long scoredAt = 0;
        // Game-clock times of the joiner's stop and of its seat's takeover, and the longest step of the
        // game clock between two frames.
        long long stalledAt = -1, stoppedAt = -1, takenAt = -1, longestStep = 0,
                  lastFrameAt = device.clock.timeOfDayMs();
        std::string seatOne;
        // Until the match has started the room waits on the joining device; then its seat's link may.
        auto held = [&] { return !started || DeviceBase::Waits(server.GetConnection(1)); };
        auto frame = [&]
        {
            longestStep = std::max(longestStep, device.clock.timeOfDayMs() - lastFrameAt);
            lastFrameAt = device.clock.timeOfDayMs();
            device.engine.Update();
            server.Update();
            for (auto& s : seats)
                s->Update();
            for (auto& s : services.taken)
                s->Update();
            device.engine.Flush();
            // The joining device is in: computers take the two seats left, and the person starts.
            if (!cpusAdded && server.HasLink(1))
            {
                addSeat(1, 2);
                addSeat(1, 3);
                cpusAdded = true;
            }
            if (cpusAdded && !started && server.IsReadyToGame() && server.IsAllClientConnection() &&
                server.IsServerReadyToStartGame())
            {
                // This device's person leaves the play to the computer, so the match runs by itself.
                seats[0]->SetPlayerType(1);
                // With a joiner that stops, the room counts seat 2 as a second person's of this device, so
                // that two people remain to go on when the joiner's seat is lost.
                if (trouble == Trouble::JOINER_STOPS) server.m_RoomPlayers[2].m_nPlayerType = 0;
                server.m_bRoomLocked = 1;
                server.StartGame();
                const int c0 = server.m_RoomPlayers[0].m_nColor;
                for (int i = 0; i < 4; ++i)
                {
                    const int c = server.m_RoomPlayers[i].m_nColor;
                    server.SetClientColorSeat(i, c, (c - c0 + 7) % 4);
                    server.SetPlayerInfo(i, server.m_RoomPlayers[i]);
                }
                server.SetState(CTessimServer::SERVER_STATE_STARTGAME);
                started = true;
            }
            if (CTessimGame* game = server.GetGame())
            {
                hostBoards[UsedCells(*game->m_pBoard)] = BoardLine(*game->m_pBoard, 0);
                if (trouble == Trouble::JOINER_STALLS && !stopped && UsedCells(*game->m_pBoard) >= 20)
                {
                    kill(child, SIGSTOP);
                    stopped = true;
                    stalledAt = device.RealMs();
                }
                if (trouble == Trouble::JOINER_STALLS && stalledAt >= 0 && device.RealMs() - stalledAt > 3000)
                {
                    kill(child, SIGCONT);
                    stalledAt = -1;
                }
                if (trouble == Trouble::JOINER_STOPS && !stopped && UsedCells(*game->m_pBoard) >= 20)
                {
                    kill(child, SIGSTOP);
                    stopped = true;
                    stoppedAt = device.clock.timeOfDayMs();
                }
                const CConnection* one = server.GetConnection(1);
                if (stopped && takenAt < 0 && one &&
                    one->GetConnectionType() == CConnection::CONNECTION_DIRECT)
                    takenAt = device.clock.timeOfDayMs();
                if (stopped && takenAt < 0)
                {
                    // What the host knows of the seat, for a failure's message.
                    seatOne = "link " + std::string(one ? "kept" : "gone");
                    if (one)
                        seatOne += std::string(", keep-alive ") + (one->IsPalmusRunning() ? "on" : "off") +
                                   ", silent for " +
                                   std::to_string(const_cast<CConnection*>(one)->GetWaitTime());
                    for (int i = 0; i < 4; ++i)
                        seatOne += "; entry " + std::to_string(i) + " type " +
                                   std::to_string(server.m_RoomPlayers[i].m_nPlayerType) + " present " +
                                   std::to_string(server.m_RoomPlayers[i].m_bFlag0);
                }
                bool ended = true;
                for (auto& s : seats)
                    ended = ended && s->GetGame() && s->GetGame()->GetCurStateId() >= 3;
                if (ended && !device.tapped && !scored) device.TapOnce();
                bool allScored = true;
                for (auto& s : seats)
                    allScored = allScored && s->GetGame() && s->GetGame()->GetCurStateId() == 4;
                if (allScored && !scored)
                {
                    scored = true;
                    scoredAt = device.RealMs();
                }
            }
        };
        device.Run([&] { return scored && device.RealMs() - scoredAt > 2500; }, held, frame);
        flood.reset();
        if (stalledAt >= 0) kill(child, SIGCONT);
        EXPECT_TRUE(started) << "the joining device never got into the room";
        EXPECT_TRUE(scored) << "the hosting device's seats reached the score screen";
        EXPECT_EQ(server.GetGame() ? server.GetGame()->GetGameStateId() : -1, CTessimGame::GAMESTATE_END)
            << "every seat answered the end";
        int status = 0;
        if (trouble == Trouble::JOINER_STOPS)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ASSERT_TRUE(stopped) << "the match never got under way";
            // The seat went silent at the stop: the host gives it up after the 10 s of silence a Wi-Fi link
            // may keep (counted from the last answer, at most at the stop), noticed at its next frame.
            ASSERT_GE(takenAt, 0) << "the silent seat was never given up: " << seatOne;
            EXPECT_LE(takenAt - stoppedAt, static_cast<long long>(CConnection::kDeathWifiMs) + longestStep)
                << "longest frame step " << longestStep << " ms";
            EXPECT_GE(takenAt - stoppedAt,
                      static_cast<long long>(CConnection::kDeathWifiMs - CConnection::kPalmusIntervalMs) -
                          longestStep)
                << "not before its silence could have been that long";
            ASSERT_EQ(services.taken.size(), 1u) << "a computer took the seat over";
            EXPECT_GE(services.taken[0]->GetGame()->GetCurStateId(), 3) << "and played it to the end";
            for (auto& s : seats)
                EXPECT_EQ(s->Count(MSG_PLAYER_LOST_S1), 1) << "every seat heard of the takeover";
            if (CTessimGame* game = server.GetGame()) CheckMoves(dir, seats[0]->heard, *game);
            for (auto& s : seats)
                s.reset();
            ResetNetworkSettings();
            return;
        }
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the joining device's checks failed (its output is above)";

        // The joining device's boards, each against the host's with as many squares.
        std::ifstream in(outFile);
        std::string kind;
        std::vector<SMsgPutPiece> heard;
        int compared = 0;
        while (in >> kind)
        {
            if (kind == "B")
            {
                int count;
                std::string line;
                in >> count >> line;
                ASSERT_TRUE(hostBoards.count(count)) << "the joiner showed a board the host never had";
                EXPECT_EQ(line, hostBoards[count]) << count << " squares";
                ++compared;
            }
            else
            {
                int v[6];
                for (int& x : v)
                    in >> x;
                SMsgPutPiece p;
                p.color = static_cast<unsigned char>(v[0]);
                p.x = static_cast<unsigned char>(v[1]);
                p.y = static_cast<unsigned char>(v[2]);
                p.type = static_cast<unsigned char>(v[3]);
                p.variant = static_cast<unsigned char>(v[4]);
                p.squares = static_cast<unsigned char>(v[5]);
                heard.push_back(p);
            }
        }
        EXPECT_GT(compared, 40);
        ASSERT_GT(heard.size(), 40u);
        if (CTessimGame* game = server.GetGame()) CheckMoves(dir, heard, *game);
        for (auto& s : seats)
            s.reset();
    }
    ResetNetworkSettings();
}
} // namespace

TEST(NetSeatTwoProcesses, AWholeWiFiMatchBetweenTwoGameProcesses)
{
    PlayTwoProcessMatch(Trouble::NONE);
}

// Refused datagrams are dropped and reading goes on, so the good ones behind them are not lost and the
// links live; frames of junk are taken apart and dropped.
TEST(NetSeatTwoProcesses, AFloodOfBadDatagramsOrJunkFramesDoesNotStopTheMatch)
{
    for (Trouble t : {Trouble::BAD_DATAGRAMS, Trouble::JUNK_FRAMES})
    {
        SCOPED_TRACE(t == Trouble::BAD_DATAGRAMS ? "datagrams that are not frames" : "frames of junk");
        PlayTwoProcessMatch(t);
    }
}

// A joining process held up for a few real seconds mid-match, as a loaded machine may starve it: each side
// judges the other's silence by the time that really passed, and the match goes on to its end.
TEST(NetSeatTwoProcesses, AJoiningProcessHeldUpForAFewSecondsPlaysOn)
{
    PlayTwoProcessMatch(Trouble::JOINER_STALLS);
}

// A joining process that stops answering mid-match: the host notices its silence and, with two people left
// in the room, a computer on the hosting device plays the seat to the end.
TEST(NetSeatTwoProcesses, AJoiningProcessThatStopsAnsweringIsTakenOverByAComputer)
{
    PlayTwoProcessMatch(Trouble::JOINER_STOPS);
}
