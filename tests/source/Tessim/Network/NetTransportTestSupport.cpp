/*
 * Carries frames between test transports in memory. FakeTransport serialises each sent packet with
 * FrameOf, records it and hands it to its FakeHub. The hub queues the frame on each attached
 * transport whose IP text and UDP port match, or on all other transports for a broadcast, and
 * ReceivePacket later parses queued frames back into packets. Transports attach to the hub when
 * built and detach when destroyed. GameClock installs a fake clock at a chosen reading, and
 * LoopbackSettings writes free loopback ports into the global network settings until it goes.
 */
#include "NetTransportTestSupport.h"
#include "Network/NetworkSettings.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net_test
{
FakeTransport::FakeTransport(FakeHub* h, const char* ip, int port) : hub(h)
{
    local.setIP(ip);
    local.setUdpPort(port);
    local.setTcpPort(port);
    m_nDeviceState = DEVICE_STATE_AVAILABLE;
    if (hub) hub->Attach(this);
}

FakeTransport::~FakeTransport()
{
    if (hub) hub->Detach(this);
}

std::vector<unsigned char> FrameOf(CDataPacketBase& packet)
{
    // Serialises into a buffer of kMaxFrame bytes; Packet2String reports the written length in n,
    // and the vector is cut to that length.
    std::vector<unsigned char> frame(MyDefaultDataPacket::kMaxFrame);
    int n = 0;
    packet.Packet2String(reinterpret_cast<char*>(frame.data()), n);
    frame.resize(static_cast<size_t>(n));
    return frame;
}

bool FakeTransport::ReceivePacket(CDataPacketBase*& out)
{
    out = nullptr;
    // One frame per call, oldest first; a frame that fails to parse is discarded, and the call
    // returns false even when more frames wait.
    if (inbound.empty()) return false;
    auto item = inbound.front();
    inbound.pop_front();
    ContentDataPacket* p = new ContentDataPacket();
    if (p->String2Packet(reinterpret_cast<const char*>(item.second.data()),
                         static_cast<int>(item.second.size())) < 0)
    {
        delete p;
        return false;
    }
    p->setAddr(item.first);
    // On success the caller gets a new packet tagged with the address that was given to Inject.
    out = p;
    return true;
}

bool FakeTransport::SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet)
{
    if (!packet || refuseSends) return false;
    const std::vector<unsigned char> frame = FrameOf(*packet);
    // Recorded even when no hub is set or no transport matches the address.
    sent.push_back({to.getIP(), to.getUdpPort(), frame});
    if (hub) hub->Deliver(local, to.getIP(), to.getUdpPort(), frame);
    return true;
}

bool FakeTransport::Broadcast(CDataPacketBase* packet)
{
    if (!packet) return false;
    const std::vector<unsigned char> frame = FrameOf(*packet);
    sent.push_back({"*", 0, frame});
    if (hub) hub->DeliverToAll(this, frame);
    return true;
}

void FakeTransport::Inject(const MyIPAddress& from, const std::vector<unsigned char>& frame)
{
    inbound.emplace_back(from, frame);
}

void FakeHub::Detach(FakeTransport* t)
{
    transports.erase(std::remove(transports.begin(), transports.end(), t), transports.end());
}

void FakeHub::Deliver(const MyIPAddress& from, const std::string& ip, int port,
                      const std::vector<unsigned char>& frame)
{
    // A cut hub drops frames silently, after the sender has already recorded them and reported
    // success.
    if (cut) return;
    for (FakeTransport* t : transports)
        if (ip == t->local.getIP() && port == t->local.getUdpPort()) t->Inject(from, frame);
}

void FakeHub::DeliverToAll(const FakeTransport* from, const std::vector<unsigned char>& frame)
{
    if (cut) return;
    for (FakeTransport* t : transports)
        if (t != from) t->Inject(from->local, frame);
}

namespace
{
// Game-clock reading of a time of day.
int64_t TimeOfDayFor(unsigned gameMs)
{
    // Day 20,000 since 1970 is a multiple of 65,536 s away from nothing in particular; any base works as
    // long as seconds modulo 65,536 and milliseconds give the reading.
    const int64_t base = int64_t(65536) * 1000 * 30000;
    // The sum is base + gameMs. Base is 30,000 × 65,536 s, so the seconds modulo 65,536 and the
    // milliseconds equal those of gameMs; for example, 1,000,000 reads as second 1,000,
    // millisecond 0.
    return base + (gameMs / 1000) * 1000 + gameMs % 1000;
}
} // namespace

GameClock::GameClock(unsigned startMs) : fake(TimeOfDayFor(startMs), 0), scope(fake) {}

unsigned GameClock::now() const
{
    return NetGetCurMTime();
}

int FreeUdpPort(int span)
{
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        // Port 0 lets the system pick the port, and the socket is closed straight away, so the
        // port may be taken again before the caller binds it.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        const int port = ntohs(a.sin_port);
        if (port + span > 65535) continue;
        bool free = true;
        // The base port was bound on loopback, while ports base+1 to base+span−1 are probed on any
        // address; for example, span 4 from 40000 probes 40001 to 40003.
        for (int i = 1; i < span && free; ++i)
        {
            int probe = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in b = {};
            b.sin_family = AF_INET;
            b.sin_addr.s_addr = htonl(INADDR_ANY);
            b.sin_port = htons(static_cast<unsigned short>(port + i));
            free = bind(probe, reinterpret_cast<sockaddr*>(&b), sizeof b) == 0;
            close(probe);
        }
        if (free) return port;
    }
    return 0;
}

LoopbackSettings::LoopbackSettings() : gamePort(FreeUdpPort(4)), discoveryPort(FreeUdpPort(4))
{
    NetworkSettings& s = GetNetworkSettings();
    s.gamePort = gamePort;
    s.discoveryPort = discoveryPort;
    std::snprintf(s.broadcastAddress, sizeof s.broadcastAddress, "%s", "127.255.255.255");
    std::snprintf(s.localAddress, sizeof s.localAddress, "%s", "127.0.0.1");
}

LoopbackSettings::~LoopbackSettings()
{
    ResetNetworkSettings();
}
} // namespace net_test
