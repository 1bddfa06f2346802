// The loopback match server's list of devices under traffic that never finishes a handshake: announcements
// from addresses that never answer take the room's places, and must not keep them from the real devices.
#include "../../../servers/match_server/LoopbackMatchServer.cpp"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// No engine: nothing is sent, and no device's reliable peer ever comes up, as with a forged source address.
class SilentPeersServer : public CLoopbackMatchServer
{
public:
    SilentPeersServer() : CLoopbackMatchServer(nullptr) {}
};

// Device 0 announces as the room's creator, unless another is named.
void Announce(CLoopbackMatchServer& server, int device, int mode, bool creator = false)
{
    DMessageType::TSendClientIp r;
    r.nInt1 = 2;
    r.nInt4 = mode;
    r.nInt5 = 1;
    r.bFlag = creator || device == 0;
    ContentDataPacket p;
    p.addDataContent(&r, DMessageType::TSendClientIpDesc);
    ContentDataPacket in(&p);
    char text[32];
    std::snprintf(text, sizeof text, "127.0.0.%d:%d", 1 + device, 5000 + device);
    in.setAddr(MyIPAddress(text));
    server.OnReceivePacket(&in);
}
} // namespace

TEST(MatchServerDevices, DevicesThatNeverFinishTheirHandshakeAgeOutAndTheRoomOpensToRealOnes)
{
    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    SilentPeersServer server;
    for (int d = 0; d < 4; ++d)
        Announce(server, d, GAMEMODE_FOUR_COLORS);
    ASSERT_EQ(server.GetDeviceCount(), 4u);
    // Full: one more is turned away while they hold their places.
    Announce(server, 4, GAMEMODE_FOUR_COLORS);
    EXPECT_EQ(server.GetDeviceCount(), 4u);
    clock.advance(CLoopbackMatchServer::kHandshakeLimitMs / 2);
    server.Update();
    EXPECT_EQ(server.GetDeviceCount(), 4u) << "a handshake has its time";
    // A repeated announcement does not make a device younger.
    Announce(server, 0, GAMEMODE_FOUR_COLORS);
    clock.advance(CLoopbackMatchServer::kHandshakeLimitMs / 2 + 1);
    server.Update();
    EXPECT_EQ(server.GetDeviceCount(), 0u);
    // With no device left the room is forgotten, so its GameMode no longer turns others away either.
    EXPECT_EQ(server.GetMode(), -1);
    // The next room opens with its creator's announcement.
    Announce(server, 5, GAMEMODE_TWO_PLAYERS, true);
    EXPECT_EQ(server.GetMode(), GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(server.GetDeviceCount(), 1u);
    EXPECT_EQ(server.GetRoomCount(), 2);
}

TEST(MatchServerDevices, GuestsHeardBeforeAnyRoomAgeOutAndLeaveTheCreatorItsPlace)
{
    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    SilentPeersServer server;
    // Guests that never finish their handshake, heard before any creator.
    for (int d = 1; d <= 4; ++d)
        Announce(server, d, GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(server.GetMode(), -1);
    EXPECT_EQ(server.GetDeviceCount(), static_cast<size_t>(CLoopbackMatchServer::kMaxDevices - 1))
        << "one place waits for the room's creator";
    clock.advance(CLoopbackMatchServer::kHandshakeLimitMs + 1);
    server.Update();
    EXPECT_EQ(server.GetDeviceCount(), 0u) << "no room is needed for them to age";
    EXPECT_EQ(server.GetRoomCount(), 0);
    // Back at once, they take their places again, and still the creator gets in and opens its room.
    for (int d = 1; d <= 4; ++d)
        Announce(server, d, GAMEMODE_TWO_PLAYERS);
    Announce(server, 0, GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(server.GetMode(), GAMEMODE_TWO_PLAYERS);
    EXPECT_EQ(server.GetRoomCount(), 1);
    EXPECT_EQ(server.GetDeviceCount(), static_cast<size_t>(CLoopbackMatchServer::kMaxDevices));
}

// Started by hand in the background, with nothing on its input, the program serves until it is stopped.
TEST(MatchServerDevices, TheProgramServesPastTheEndOfItsInputUntilAsignalStopsIt)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        close(out[0]);
        execl(TESSIM_MATCH_SERVER, TESSIM_MATCH_SERVER, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char line[64] = {};
    ssize_t got = 0;
    for (ssize_t n; got < static_cast<ssize_t>(sizeof line) - 1 && !std::strchr(line, '\n') &&
                    (n = read(out[0], line + got, sizeof line - 1 - static_cast<size_t>(got))) > 0;)
        got += n;
    EXPECT_EQ(std::string(line).compare(0, 5, "port "), 0) << line;
    // Long past the end of its input.
    usleep(300000);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended with its input";
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "a stop is an orderly end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(out[0]);
}
