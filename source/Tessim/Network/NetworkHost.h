#pragma once
// What the multiplayer transport needs of the application object: the millisecond clock of every network
// time-out, whether this device hosts, the multiplayer settings and the room name it announces, and
// whether one of its human seats waits in a room on a given connection. The application installs its
// implementation at start-up (SetNetworkHost); until then an idle host answers "not hosting", mode 0, no
// name and no seat, so the network code also runs in tests without an application.
#include <string>

class CConnection;

class INetworkHost
{
public:
    virtual ~INetworkHost() {}
    // CTessimApp::m_bHost: this device hosts the room.
    virtual bool IsHost() = 0;
    // GameMode and PieceTimer of the multiplayer settings.
    virtual int GetMultiGameMode() = 0;
    virtual int GetMultiPieceTimer() = 0;
    // The host player's name as UTF-8, or the language's text 104 when the name is empty.
    virtual std::string GetRoomName() = 0;
    // Whether human seat 0 or 1 of this device exists, uses this connection and waits in its room state.
    virtual bool IsHumanClientInRoom(const CConnection* connection) = 0;
    // Whether nearby devices may be connected and their requests accepted now: only while the player hosts
    // or looks for a room, or plays a match over them. Without an application every device is welcome.
    virtual bool IsNearbyPlayWelcome() { return true; }
};

// The installed host, never null. Passing null puts the idle host back.
INetworkHost& GetNetworkHost();
void SetNetworkHost(INetworkHost* host);

// The game's millisecond clock (CTessimApp::GetCurMTime): (seconds modulo 65,536) x 1,000 + milliseconds.
unsigned NetGetCurMTime();
// The length of the clock's cycle.
constexpr unsigned kNetClockCycleMs = 65536u * 1000u;
// The reading `ms` milliseconds before `now`, on the clock's cycle.
unsigned NetClockBefore(unsigned now, unsigned ms);
// Milliseconds from `then` to `now` across the clock's wrap. A reading more than half a cycle ahead of
// `now` means the clock went back (the time of day was set back); that counts as no time at all, so a
// clock step never looks like a long silence.
unsigned NetElapsedMs(unsigned now, unsigned then);
// Whether `then` lies more than half a cycle before `now`: the clock went back, or the program slept for
// hours. Users that keep a time stamp start counting afresh from now.
bool NetClockWentBack(unsigned now, unsigned then);

// The network code's console lines go to the engine's log printer: traces as information, trouble as
// warnings. Trailing line ends are dropped.
void NetConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NetWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
