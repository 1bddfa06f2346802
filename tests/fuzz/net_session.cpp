// The network session's datagram input, as the local-network transport hands it over: raw datagrams cut
// from the input (a source byte and a two-byte length before each; a length of 0 moves the clock on by the
// next byte in ms x 16 and runs a frame) are split into frames, taken apart by the session and its peers,
// and routed by the engine to a socket connection and a room observer. Whatever arrives, the peers made by
// unknown sources, the received packets and the connection's inbox stay within their bounds, and every
// datagram sent back is at most 4,071 bytes.
#include "Network/Connection.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkConnection.h"
#include "Network/NetworkEngine.h"
#include "Network/wifi/FrameBuffer.h"
#include "platform/Clock.h"
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace
{
// Datagrams from the input, cut into frames as the real transport does.
class InputTransport : public CNetworkConnection
{
public:
    bool init() override { return true; }
    bool ReceivePacket(CDataPacketBase*& out) override
    {
        out = nullptr;
        if (buffer.empty())
        {
            if (datagrams.empty()) return false;
            const auto& d = datagrams.front();
            const int n = static_cast<int>(d.second.size()) < buffer.room()
                              ? static_cast<int>(d.second.size())
                              : buffer.room();
            for (int i = 0; i < n; ++i)
                buffer.tail()[i] = d.second[static_cast<size_t>(i)];
            buffer.grow(n);
            sender = d.first;
            datagrams.pop_front();
        }
        char ip[32];
        std::snprintf(ip, sizeof ip, "127.0.%d.%d", sender >> 4, sender & 15);
        out = buffer.TakeFrame(ip, 5000 + (sender & 3));
        return out != nullptr;
    }
    bool SendPacketTo(const MyIPAddress&, CDataPacketBase* packet) override
    {
        if (packet->getMessageLen() > CNetworkPeer::kMaxDatagramBody) __builtin_trap();
        return (++sends % 7) != 0; // now and then the system refuses
    }
    bool Broadcast(CDataPacketBase*) override { return true; }
    bool InitBroadcast() override { return true; }
    bool ReleaseBroadcast() override { return true; }
    void Update() override {}
    MyIPAddress GetLocalAddr() override { return MyIPAddress("127.0.0.1:31020"); }

    std::deque<std::pair<int, std::vector<unsigned char>>> datagrams;
    CFrameBuffer buffer;
    int sender = 0;
    int sends = 0;
};

struct Rooms : CPacketObserver
{
    Rooms() : CPacketObserver(PACKET_ROOM_ANNOUNCE) {}
    void OnReceivePacket(ContentDataPacket* p) override
    {
        DMessageType::TBroadCastServerInfo info;
        if (p->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc) && info.strRoomName.size() > 255)
            __builtin_trap();
    }
};

struct Taker : CConnectionEventHandler
{
    int OnRecvData(void*, int len) override
    {
        if (len != SMessageData::kSize) __builtin_trap();
        return ++count % 3 != 0; // refuses now and then
    }
    int count = 0;
};

void Frame(CNetworkEngine& engine, CSocketConnection& link)
{
    engine.Update();
    link.Update();
    engine.Flush();
    if (engine.GetSession()->GetPeerCount() > CNetWorkSession::kMaxPeers + 1) __builtin_trap();
    if (engine.GetSession()->GetReceivedCount() != 0) __builtin_trap();
    if (link.GetInboxSize() > CConnection::kMaxInbox) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    platform::FakeClock clock(1000000000LL, 0);
    platform::ScopedClock scoped(clock);
    InputTransport* transport = new InputTransport();
    CNetworkEngine engine;
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_WIFI, transport);
    Rooms rooms;
    engine.AddPacketObserver(&rooms);
    // The link to source 0's address, connected through the application's own handshake.
    CSocketConnection link(MyIPAddress("127.0.0.0:5000"), &engine);
    Taker taker;
    link.SetEventHandler(&taker);
    link.StartPalmus();
    engine.Connection(link.GetAddress());

    size_t pos = 0;
    while (pos + 3 <= size)
    {
        const int source = data[pos];
        const size_t length = static_cast<size_t>(data[pos + 1]) << 8 | data[pos + 2];
        pos += 3;
        if (length == 0)
        {
            if (pos < size) clock.advance(int64_t(data[pos++]) * 16);
            Frame(engine, link);
            continue;
        }
        const size_t n = length < size - pos ? length : size - pos;
        transport->datagrams.emplace_back(source, std::vector<unsigned char>(data + pos, data + pos + n));
        pos += n;
    }
    for (int i = 0; i < 4; ++i)
    {
        clock.advance(600);
        Frame(engine, link);
    }
    return 0;
}
