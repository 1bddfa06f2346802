#pragma once
// Helpers of the transport tests: an in-process hub of fake transports that carry frames between
// sessions, a network host with settable answers, the game clock on a fake clock, and free loopback ports.
#include "Network/DataPacket.h"
#include "Network/NetworkConnection.h"
#include "Network/NetworkHost.h"
#include "platform/Clock.h"
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace net_test
{
class FakeHub;

// A transport whose datagrams travel through a hub as real frames.
class FakeTransport : public CNetworkConnection
{
public:
    FakeTransport(FakeHub* hub, const char* ip, int port);
    ~FakeTransport() override;

    bool init() override { return true; }
    bool ReceivePacket(CDataPacketBase*& out) override;
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override;
    bool Broadcast(CDataPacketBase* packet) override;
    bool InitBroadcast() override { return true; }
    bool ReleaseBroadcast() override { return true; }
    void Update() override { ++updates; }
    MyIPAddress GetLocalAddr() override { return local; }

    // Queues a frame as if it arrived from `from`.
    void Inject(const MyIPAddress& from, const std::vector<unsigned char>& frame);
    void SetDeviceState(int state) { m_nDeviceState = state; }

    MyIPAddress local;
    // Every frame sent, with where it went ("*" for broadcasts).
    struct Sent
    {
        std::string ip;
        int port;
        std::vector<unsigned char> frame;
    };
    std::vector<Sent> sent;
    std::deque<std::pair<MyIPAddress, std::vector<unsigned char>>> inbound;
    bool refuseSends = false;
    int updates = 0;
    FakeHub* hub;
};

// Delivers frames between the transports attached to it, by IP text and UDP port.
class FakeHub
{
public:
    void Attach(FakeTransport* t) { transports.push_back(t); }
    void Detach(FakeTransport* t);
    void Deliver(const MyIPAddress& from, const std::string& ip, int port,
                 const std::vector<unsigned char>& f);
    void DeliverToAll(const FakeTransport* from, const std::vector<unsigned char>& frame);
    std::vector<FakeTransport*> transports;
    // While true, nothing reaches anybody.
    bool cut = false;
};

// The frame of a packet.
std::vector<unsigned char> FrameOf(CDataPacketBase& packet);

// A network host whose answers the test sets.
class TestNetworkHost : public INetworkHost
{
public:
    TestNetworkHost() { SetNetworkHost(this); }
    ~TestNetworkHost() override { SetNetworkHost(nullptr); }
    bool IsHost() override { return host; }
    int GetMultiGameMode() override { return gameMode; }
    int GetMultiPieceTimer() override { return pieceTimer; }
    std::string GetRoomName() override { return roomName; }
    bool IsHumanClientInRoom(const CConnection* c) override
    {
        return inRoom && (!roomConnection || c == roomConnection);
    }
    bool host = false;
    int gameMode = 0;
    int pieceTimer = 3;
    std::string roomName = "Ada";
    bool inRoom = false;
    const CConnection* roomConnection = nullptr;
};

// The game clock on a fake clock: starts at the given game-clock reading and moves when told.
class GameClock
{
public:
    explicit GameClock(unsigned startMs = 1000000);
    unsigned now() const;
    void advance(unsigned ms) { fake.advance(ms); }

private:
    platform::FakeClock fake;
    platform::ScopedClock scope;
};

// A UDP port on 127.0.0.1 that was free a moment ago (and the next `span` ports above it too).
int FreeUdpPort(int span = 1);

// Loopback settings for the local-network transport: free ports, 127.255.255.255 and 127.0.0.1; the old
// settings come back afterwards.
class LoopbackSettings
{
public:
    LoopbackSettings();
    ~LoopbackSettings();
    int gamePort;
    int discoveryPort;
};
} // namespace net_test
