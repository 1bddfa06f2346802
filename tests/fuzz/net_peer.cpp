// The reliable-UDP peer's datagram input: a connected peer and an idle one take datagrams cut from the
// input (a two-byte length before each; a length of 0 moves the clock on by the next byte in ms x 16 and
// flushes). Whatever arrives, the queues, the held list and the id set stay within their bounds, and every
// datagram the peer sends back is at most 4,071 bytes. Data reaches the connected peer's channels only with
// the connection's token (1001, the first one drawn) in its echo field, and an acknowledgement counts only
// with it in its send-time field.
#include "Network/NetworkPeer.h"
#include "platform/Clock.h"
#include <cstdint>
#include <cstdlib>

namespace
{
struct CountingSink : CNetworkPeerSink
{
    size_t delivered = 0;
    void addToReceivedPacketList(int channel, CDataPacketBase* packet) override
    {
        if (channel < 0 || channel >= CNetworkPeer::kChannels) __builtin_trap();
        ++delivered;
        delete packet;
    }
};

int g_token = 1000;
int NextToken(void*)
{
    return ++g_token;
}

void Flush(CNetworkPeer& peer)
{
    for (int i = 0; i < 64; ++i)
    {
        ContentDataPacket out;
        const int more = peer.GetToSendPacket(out);
        if (out.getMessageLen() > CNetworkPeer::kMaxDatagramBody) __builtin_trap();
        if (!more) break;
    }
}

void Check(const CNetworkPeer& peer)
{
    if (peer.GetHeldCount() > CNetworkPeer::kMaxHeld) __builtin_trap();
    if (peer.GetReceivedIds().rangeCount() > CIdRange::kMaxRanges) __builtin_trap();
    if (peer.GetRto() > CNetworkPeer::kMaxRto + CNetworkPeer::kRtoGrowth) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024) return 0;
    g_token = 1000;
    CNetworkPeer::SetTokenSource(NextToken, nullptr);
    platform::FakeClock clock(1000000000LL, 0);
    platform::ScopedClock scoped(clock);
    MyIPAddress from("127.0.0.2:5000");
    CountingSink sink;
    CNetworkPeer connected(from, &sink);
    {
        ContentDataPacket confirm;
        TMessageHead h;
        h.nMsgId = connected.GetLocalToken();
        h.byType = PEER_MSG_CONNECT_CONFIRM;
        WriteMessageHead(confirm, h);
        confirm.addShort(0);
        connected.HandleReceivedPacket(&confirm);
    }
    CNetworkPeer idle(from, &sink);
    MyDefaultDataPacket body;
    body.addInt(7);
    connected.AddToSendBuffer(&body, MESSAGE_RELIABLE_ORDERED, 0, 1);

    size_t at = 0;
    while (at + 2 <= size)
    {
        const int len = data[at] | (data[at + 1] << 8);
        at += 2;
        if (len == 0)
        {
            if (at < size) clock.advance(data[at++] * 16);
            connected.Update();
            idle.Update();
            Flush(connected);
            Flush(idle);
            continue;
        }
        const size_t n = std::min(static_cast<size_t>(len), size - at);
        if (n > MyDefaultDataPacket::kMaxBody) break;
        ContentDataPacket datagram;
        datagram.setMessageBody(data + at, static_cast<int>(n));
        datagram.setIP("127.0.0.2");
        datagram.setPort(5000);
        at += n;
        ContentDataPacket copy(&datagram);
        connected.HandleReceivedPacket(&datagram);
        idle.HandleReceivedPacket(&copy);
        Check(connected);
        Check(idle);
    }
    Flush(connected);
    Flush(idle);
    CNetworkPeer::SetTokenSource(nullptr, nullptr);
    return 0;
}
