// The loopback match server fed client records and game messages from four devices. The input is chunks,
// each a control byte and its bytes: the low two bits name the device; bits 2-3 the kind: 0 an announcement
// (six bytes: players, GameMode, piece timer, creator flag and two colours), 1 the ready record (one byte:
// the creator flag), 2 a client record as raw bytes (a length byte, then the bytes after the packet type), 3
// a 43-byte game message arriving on the link of seat (control bits 4-5), when one exists; bit 7 runs five
// server frames after the chunk instead of one. Every device's reliable peer counts as connected. Whatever
// arrives, the server keeps at most four devices, seats links only under the connection ids of the room's
// GameMode (0 or -1 for a device's one link), and never crashes.
#include "../servers/match_server/LoopbackMatchServer.cpp"

#include <cstdint>
#include <cstdio>

namespace
{
class FuzzServer : public CLoopbackMatchServer
{
public:
    FuzzServer() : CLoopbackMatchServer(nullptr) {}

protected:
    bool IsPeerUp(const MyIPAddress&) const override { return true; }
};

MyIPAddress Device(int d)
{
    char text[32];
    std::snprintf(text, sizeof text, "127.0.0.%d:%d", 1 + d, 5000 + d);
    return MyIPAddress(text);
}

void Deliver(FuzzServer& server, int device, const DMessageType::TSendClientIp& r)
{
    ContentDataPacket p;
    p.addDataContent(&r, DMessageType::TSendClientIpDesc);
    ContentDataPacket in(&p);
    in.setAddr(Device(device));
    server.OnReceivePacket(&in);
}

void Check(const FuzzServer& server)
{
    if (server.GetDeviceCount() > CLoopbackMatchServer::kMaxDevices) __builtin_trap();
    const CTessimServer* host = server.GetHost();
    if (!host) return;
    for (int s = 0; s < CTessimServer::kSeatNum; ++s)
    {
        const CConnection* c = host->GetConnection(s);
        if (!c || c->GetConnectionType() != CConnection::CONNECTION_SOCKET) continue;
        const int id = c->GetConnectionId();
        if (server.GetMode() == GAMEMODE_TWO_PLAYERS ? id != s : (id != 0 && id != -1)) __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A few hundred chunks say all there is to say; longer inputs only cost time.
    if (size > 4096) return 0;
    FuzzServer server;
    size_t at = 0;
    while (at < size)
    {
        const int control = data[at++];
        const int device = control & 3;
        const int kind = (control >> 2) & 3;
        auto take = [&](size_t n) -> const uint8_t*
        {
            if (size - at < n) return nullptr;
            const uint8_t* p = data + at;
            at += n;
            return p;
        };
        if (kind == 0)
        {
            const uint8_t* b = take(6);
            if (!b) break;
            DMessageType::TSendClientIp r;
            r.nInt1 = static_cast<int8_t>(b[0]);
            r.nInt4 = static_cast<int8_t>(b[1]);
            r.nInt5 = static_cast<int8_t>(b[2]);
            r.bFlag = b[3] & 1;
            r.nInt7 = static_cast<int8_t>(b[4]);
            r.nInt8 = static_cast<int8_t>(b[5]);
            Deliver(server, device, r);
        }
        else if (kind == 1)
        {
            const uint8_t* b = take(1);
            if (!b) break;
            DMessageType::TSendClientIp r;
            r.nInt1 = -1;
            r.nInt2 = CLoopbackMatchServer::kReadyMark;
            r.nInt3 = -1;
            r.bFlag = b[0] & 1;
            Deliver(server, device, r);
        }
        else if (kind == 2)
        {
            const uint8_t* n = take(1);
            if (!n) break;
            const uint8_t* b = take(*n);
            if (!b) break;
            ContentDataPacket in;
            in.setMessageBody(b, *n);
            in.setAddr(Device(device));
            server.OnReceivePacket(&in);
        }
        else
        {
            const uint8_t* b = take(SMessageData::kSize);
            if (!b) break;
            const int seat = (control >> 4) & 3;
            CConnection* link = server.GetHost() ? server.GetHost()->GetConnection(seat) : nullptr;
            if (link && link->GetConnectionType() == CConnection::CONNECTION_SOCKET)
            {
                ContentDataPacket p;
                DMessageType::TGameData length;
                length.nLength = SMessageData::kSize;
                p.addDataContent(&length, DMessageType::TGameDataDesc);
                p.addString(reinterpret_cast<const char*>(b), SMessageData::kSize);
                ContentDataPacket in(&p);
                in.setAddr(link->GetAddress());
                link->OnReceivePacket(&in);
            }
        }
        for (int i = 0; i < ((control & 0x80) ? 5 : 1); ++i)
            server.Update();
        Check(server);
    }
    return 0;
}
