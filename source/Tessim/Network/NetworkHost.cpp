/*
 * Keeps the installed application host behind a pointer that falls back to a file-local idle host.
 * It also measures the game clock's readings on its 65,536-second cycle, and sends network log
 * lines to the engine's printer at two levels.
 */
#include "Network/NetworkHost.h"
#include "TessimApp.h"
#include "ostrel/os/Printer.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
class CIdleNetworkHost : public INetworkHost
{
public:
    bool IsHost() override { return false; }
    int GetMultiGameMode() override { return 0; }
    int GetMultiPieceTimer() override { return 0; }
    std::string GetRoomName() override { return std::string(); }
    bool IsHumanClientInRoom(const CConnection*) override { return false; }
};

CIdleNetworkHost g_idleNetworkHost;
INetworkHost* g_pNetworkHost = &g_idleNetworkHost;
} // namespace

INetworkHost& GetNetworkHost()
{
    return *g_pNetworkHost;
}

void SetNetworkHost(INetworkHost* host)
{
    // Null puts the idle host back, so GetNetworkHost never dereferences null.
    g_pNetworkHost = host ? host : &g_idleNetworkHost;
}

unsigned NetGetCurMTime()
{
    return CTessimApp::GetCurMTime();
}

unsigned NetClockBefore(unsigned now, unsigned ms)
{
    // For example, with now = 1,000 and ms = 3,000, the result is 1,000 + 65,536,000 − 3,000 =
    // 65,534,000.
    now %= kNetClockCycleMs;
    ms %= kNetClockCycleMs;
    return now >= ms ? now - ms : now + kNetClockCycleMs - ms;
}

namespace
{
unsigned CycleDifference(unsigned now, unsigned then)
{
    now %= kNetClockCycleMs;
    then %= kNetClockCycleMs;
    return now >= then ? now - then : now + kNetClockCycleMs - then;
}
} // namespace

unsigned NetElapsedMs(unsigned now, unsigned then)
{
    const unsigned d = CycleDifference(now, then);
    // For example, with now = 5,000 and then = 10,000, d is 65,531,000. That is more than half the
    // cycle (32,768,000), so the result is 0.
    return d > kNetClockCycleMs / 2 ? 0 : d;
}

bool NetClockWentBack(unsigned now, unsigned then)
{
    return CycleDifference(now, then) > kNetClockCycleMs / 2;
}

namespace
{
void NetPrint(ostrel::ELOG_LEVEL level, const char* format, va_list args)
{
    char text[512];
    // vsnprintf truncates longer lines to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    size_t n = std::strlen(text);
    // Trailing newlines and spaces are stripped, so format strings ending in " \n" reach the
    // printer without them.
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == ' '))
        text[--n] = 0;
    ostrel::os::Printer::log(text, level);
}
} // namespace

void NetConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetPrint(ostrel::ELL_INFORMATION, format, args);
    va_end(args);
}

void NetWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NetPrint(ostrel::ELL_WARNING, format, args);
    va_end(args);
}
