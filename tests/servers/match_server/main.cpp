// tessim_match_server: the loopback match server (see LoopbackMatchServer.h) as a program.
//
//   tessim_match_server [--port N] [--address A] [--speed N] [--verbose]
//
// It listens for UDP on 127.0.0.1 alone (or the address A; port 0, the default, picks a free one), prints
// "port N", then serves until "quit", SIGTERM or SIGINT. Meanwhile it reads commands on standard input, one a
// line, and answers each with its output lines and "ok" (the end of the input only ends the commands, so the
// program also runs in the background with nothing on its input, or with its input closed):
//   state    the room: "room R mode M timer T players P started S ended E", a "device" line per device, the
//            match host's "host state H game G" (its server state and its match's state) and a "seat" line
//            per seated link; between rooms the last room's lines, its first ending in "over: " and why it
//            was over
//   moves    the placements of the match so far in the rules checker's lines (G, M ..., E)
//   board    the match host's board, a digit per cell (the colour) or "." for an empty one
//   boards   every board the match host had, one a line: "B <squares in use> <board>"
//   reset    forgets the room
//   quit     ends the program
// The lobby asks whether the server is free on TCP, at the same address and port number as the UDP game port: a
// connection sends one line, "status" (answered "free R" or "busy R", R the rooms opened so far) or "state" (as
// above), gets the answer and "ok", and is closed. Nothing sent there changes the room. 16 connections wait
// for their lines at most; a new one closes the oldest that has said nothing yet (else the oldest).
// --speed N runs the program's clock N times as fast as the real one (the tests' games do the same).
// Run by hand with --port N and give the lobby server the same address, and the games play through it.
#include "LoopbackMatchServer.h"

#include "GamePlay/GamePlayHost.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkHost.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetReachability.h"
#include "platform/Clock.h"
#include "ostrel/os/Printer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>
#include <unistd.h>
#include <utility>

namespace
{
volatile std::sig_atomic_t g_stop = 0;
void Stop(int)
{
    g_stop = 1;
}

// The match host's computer seats and its match need a clock; nothing here draws or plays sound.
class ServerGamePlayHost : public IGamePlayHost
{
public:
    ServerGamePlayHost() : m_nLast(NetGetCurMTime()) { SetGamePlayHost(this); }
    ~ServerGamePlayHost() override { SetGamePlayHost(nullptr); }
    void Tick()
    {
        const unsigned now = NetGetCurMTime();
        m_nDiff = static_cast<int>(NetElapsedMs(now, m_nLast));
        m_nLast = now;
    }
    unsigned int GetCurMTime() override { return m_nLast; }
    int GetTimeDiff() override { return m_nDiff; }
    int GetPlayType() override { return 2; }
    // The multiplayer setting is the room's.
    int GetModeSettingGameMode(int playType) override
    {
        return playType == 2 && m_pServer && m_pServer->GetMode() >= 0 ? m_pServer->GetMode() : 0;
    }
    int GetCareerCup() override { return 0; }
    int GetCareerRound() override { return 0; }
    int GetTouchCount() override { return 0; }
    bool IsTouchUp(int) override { return false; }
    SquerePos GetTouchPosition(int) override { return SquerePos(0, 0); }
    bool IsTouchTap() override { return false; }
    bool IsTouchClicked(int) override { return false; }
    bool IsTouchDown(int) override { return false; }
    void TakeTouch(int) override {}
    void PauseGame() override {}
    void IndicatorHide() override {}
    bool IsMusicBoxOpen() override { return false; }
    void HideMusicBoxMiniLabel() override {}
    void RestartInGameAnimations() override {}
    void AddMessage(int, int, int, int, int, int, void*) override {}
    bool PaintSpriteFrame(int, int, int, int, int, float) override { return false; }
    void FillRect(int, int, int, int, int, int, int, int) override {}
    const unsigned short* GetString(int) override { return nullptr; }
    int GetTextWidth(CFont*, const unsigned short*) override { return 0; }
    CFont* GetFont(int) override { return nullptr; }
    void DrawTextWrapped(CFont*, const unsigned short*, int, int, int, int) override {}
    bool IsCellMarks() override { return false; }
    bool IsSingleGame() override { return false; }
    CMenuFactory* GetMenuFactory() override { return nullptr; }
    ITessimSoundManagerInterface* GetSoundManager() override { return nullptr; }
    EffectManager* GetEffectManager() override { return nullptr; }

    const CLoopbackMatchServer* m_pServer = nullptr;

private:
    unsigned m_nLast;
    int m_nDiff = 0;
};

// Warnings always, the traces with --verbose, all on standard error: standard output is the conversation.
class StderrLogger : public ostrel::CLogger
{
public:
    void log(const char* text, ostrel::ELOG_LEVEL level) override
    {
        if (level >= LogLevel) std::fprintf(stderr, "%s\n", text);
    }
    void log(const char* text, const char* hint, ostrel::ELOG_LEVEL level) override
    {
        if (level >= LogLevel) std::fprintf(stderr, "%s %s\n", text, hint);
    }
};

// Standard input, output and error that were closed at start get /dev/null: a socket opened later would
// otherwise take their descriptors, and the command reader would take its datagrams for commands (or the
// answers would go out to the network). False when that cannot be done.
bool GuardStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is this one.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd)
        {
            if (null >= 0) close(null);
            return false;
        }
    }
    return true;
}

// A UDP port on the address that nobody holds now.
int FreeUdpPort(const in_addr& address)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// A listening TCP socket on the address and port, non-blocking; -1 when it cannot be had.
int ListenTcp(const in_addr& address, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr = address;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// A UDP port on the address whose TCP port of the same number is free too (the status is asked there).
int FreeGamePort(const in_addr& address)
{
    for (int tries = 0; tries < 50; ++tries)
    {
        const int port = FreeUdpPort(address);
        const int fd = port > 0 ? ListenTcp(address, port) : -1;
        if (fd >= 0)
        {
            close(fd);
            return port;
        }
    }
    return 0;
}

// The status connections of the lobby: one line in, the answer out, closed.
class StatusPort
{
public:
    static constexpr size_t kMaxConnections = 16;
    static constexpr size_t kMaxLine = 256;
    static constexpr int kLimitMs = 2000;

    explicit StatusPort(int fd) : m_nFd(fd) {}
    ~StatusPort()
    {
        for (const SConnection& c : m_Connections)
            close(c.fd);
        if (m_nFd >= 0) close(m_nFd);
    }

    void Serve(const CLoopbackMatchServer& server)
    {
        const auto now = std::chrono::steady_clock::now();
        for (int fd; (fd = accept4(m_nFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        {
            // The lobby sends its line as it connects: most questions are answered here and then.
            SConnection c = {fd, std::string(), now};
            if (!Advance(c, server, now)) continue;
            // Any program on the loopback may hold connections open and say nothing: the oldest silent one
            // (else the oldest) makes room, so that such connections never shut the lobby out.
            if (m_Connections.size() >= kMaxConnections)
            {
                auto oldest = std::find_if(m_Connections.begin(), m_Connections.end(),
                                           [](const SConnection& open) { return open.line.empty(); });
                if (oldest == m_Connections.end()) oldest = m_Connections.begin();
                close(oldest->fd);
                m_Connections.erase(oldest);
            }
            m_Connections.push_back(std::move(c));
        }
        for (auto it = m_Connections.begin(); it != m_Connections.end();)
        {
            if (Advance(*it, server, now))
                ++it;
            else
                it = m_Connections.erase(it);
        }
    }

private:
    struct SConnection
    {
        int fd;
        std::string line;
        std::chrono::steady_clock::time_point opened;
    };

    // Reads what came on the connection and answers its line once it is whole; false when the connection is
    // done with (answered, ended by the other side, its line too long or too late) and closed.
    static bool Advance(SConnection& c, const CLoopbackMatchServer& server,
                        std::chrono::steady_clock::time_point now)
    {
        char chunk[128];
        const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) c.line.append(chunk, static_cast<size_t>(n));
        const size_t eol = c.line.find('\n');
        const bool late = now - c.opened > std::chrono::milliseconds(kLimitMs);
        if (eol == std::string::npos && n != 0 && c.line.size() <= kMaxLine && !late) return true;
        if (eol != std::string::npos)
        {
            std::string command = c.line.substr(0, eol);
            if (!command.empty() && command.back() == '\r') command.pop_back();
            std::string answer;
            if (command == "status")
                answer = std::string(server.IsBusy() ? "busy " : "free ") +
                         std::to_string(server.GetRoomCount()) + "\n";
            else if (command == "state")
                for (const std::string& l : server.Describe())
                    answer += l + "\n";
            else
                answer = "error unknown command\n";
            answer += "ok\n";
            send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        close(c.fd);
        return false;
    }

    int m_nFd;
    std::vector<SConnection> m_Connections;
};

void Answer(const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        std::printf("%s\n", l.c_str());
    std::printf("ok\n");
    std::fflush(stdout);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size())
    {
        const size_t eol = text.find('\n', at);
        out.push_back(text.substr(at, eol == std::string::npos ? std::string::npos : eol - at));
        if (eol == std::string::npos) break;
        at = eol + 1;
    }
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (!GuardStandardDescriptors())
    {
        std::fprintf(
            stderr, "tessim_match_server: /dev/null cannot take the place of a closed standard descriptor\n");
        return 1;
    }
    int port = 0;
    int speed = 1;
    bool verbose = false;
    std::string address = "127.0.0.1";
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--address") && i + 1 < argc)
            address = argv[++i];
        else if (!std::strcmp(argv[i], "--speed") && i + 1 < argc)
            speed = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else
        {
            std::fprintf(stderr, "usage: %s [--port N] [--address A] [--speed N] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
    {
        std::fprintf(stderr, "tessim_match_server: --address takes an IPv4 address\n");
        return 2;
    }
    if (speed < 1 || speed > 16)
    {
        std::fprintf(stderr, "tessim_match_server: --speed takes 1 to 16\n");
        return 2;
    }
    // The fast clock starts at the real time of day and then runs `speed` times as fast.
    const auto realStart = std::chrono::steady_clock::now();
    const int64_t dayStart = platform::clock().timeOfDayMs();
    platform::FakeClock fast(dayStart, platform::clock().monotonicMs());
    std::unique_ptr<platform::ScopedClock> useFast;
    if (speed > 1) useFast.reset(new platform::ScopedClock(fast));
    auto tickClock = [&]
    {
        if (speed <= 1) return;
        const int64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - realStart)
                                 .count();
        const int64_t step = dayStart + speed * real - fast.timeOfDayMs();
        if (step > 0) fast.advance(step);
    };
    if (port <= 0) port = FreeGamePort(parsed);
    if (port <= 0 || port > 65535)
    {
        std::fprintf(stderr, "tessim_match_server: no UDP port to listen on\n");
        return 1;
    }
    StderrLogger logger;
    logger.setLogLevel(verbose ? ostrel::ELL_INFORMATION : ostrel::ELL_WARNING);
    ostrel::os::Printer::Logger = &logger;
    CMyIPhoneSocket::SetTrace(verbose);

    // Loopback unless told otherwise: the game port asked for, a discovery port of its own, no broadcast
    // beyond 127/8, and both sockets listening on the address served alone.
    NetworkSettings& settings = GetNetworkSettings();
    settings.gamePort = port;
    settings.discoveryPort = FreeUdpPort(parsed);
    std::snprintf(settings.broadcastAddress, sizeof settings.broadcastAddress, "%s", "127.255.255.255");
    std::snprintf(settings.localAddress, sizeof settings.localAddress, "%s", address.c_str());
    std::snprintf(settings.bindAddress, sizeof settings.bindAddress, "%s", address.c_str());
    NetReachability::ForceFlags(kNetReachabilityReachable);

    ServerGamePlayHost clock;
    CNetworkEngine engine;
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI);
    const int bound = engine.GetLocalAddr().getUdpPort();
    if (bound <= 0)
    {
        std::fprintf(stderr, "tessim_match_server: UDP port %d cannot be opened\n", port);
        return 1;
    }
    const int statusFd = ListenTcp(parsed, bound);
    if (statusFd < 0)
    {
        std::fprintf(stderr, "tessim_match_server: TCP port %d for the lobby's status questions cannot be opened\n",
                     bound);
        engine.ReleaseNetwork();
        return 1;
    }
    StatusPort status(statusFd);
    std::printf("port %d\n", bound);
    std::fflush(stdout);

    int result = 0;
    {
        CLoopbackMatchServer server(&engine);
        clock.m_pServer = &server;
        std::string input;
        bool running = true;
        bool commands = true;
        std::signal(SIGTERM, Stop);
        std::signal(SIGINT, Stop);
        while (running && !g_stop)
        {
            pollfd p = {0, POLLIN, 0};
            if (!commands)
                poll(nullptr, 0, 4);
            else if (poll(&p, 1, 4) == 1)
            {
                char chunk[512];
                const ssize_t n = read(0, chunk, sizeof chunk);
                // The end of the commands is not the end of the service.
                if (n <= 0)
                    commands = false;
                else
                    input.append(chunk, static_cast<size_t>(n));
            }
            for (size_t eol; running && (eol = input.find('\n')) != std::string::npos;)
            {
                const std::string command = input.substr(0, eol);
                input.erase(0, eol + 1);
                if (command == "quit")
                    running = false;
                else if (command == "state")
                    Answer(server.Describe());
                else if (command == "moves")
                    Answer(Lines(server.MovesText()));
                else if (command == "board")
                    Answer({server.BoardLine()});
                else if (command == "boards")
                    Answer(server.BoardHistory());
                else if (command == "reset")
                {
                    server.ResetRoom();
                    Answer({});
                }
                else
                    Answer({"error unknown command " + command});
            }
            tickClock();
            clock.Tick();
            engine.Update();
            server.Update();
            engine.Flush();
            status.Serve(server);
        }
        clock.m_pServer = nullptr;
    }
    engine.ReleaseNetwork();
    ostrel::os::Printer::Logger = nullptr;
    return result;
}
