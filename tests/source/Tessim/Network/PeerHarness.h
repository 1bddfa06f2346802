/*
 * Runs two reliable-UDP peers against each other through the link simulator, one frame at a time,
 * and splits datagrams into message heads with bodies or builds them back. PeerPair owns the fake
 * clock (installed for its lifetime), the simulator, both peers and their sinks. Each Frame pumps
 * A and then B: update, drain the simulator's inbox into the peer, send what it has queued. Only
 * after both have run do the simulator and the clock move forward, together.
 */
#pragma once
// Reliable-UDP peers driven frame by frame over the link simulator, on the injected clock.
#include "LinkSimulator.h"
#include "NetTestBytes.h"
#include "Network/NetworkPeer.h"
#include "platform/Clock.h"
#include <memory>
#include <utility>
#include <vector>

namespace net_test
{
// Collects what a peer delivers.
struct CollectingSink : CNetworkPeerSink
{
    // Each packet the peer hands over is owned from then on by its unique_ptr, kept with its
    // channel, and freed when the sink goes.
    std::vector<std::pair<int, std::unique_ptr<CDataPacketBase>>> got;
    void addToReceivedPacketList(int channel, CDataPacketBase* packet) override
    {
        got.emplace_back(channel, packet);
    }
};

// A datagram body of messages, head by head.
struct ParsedMessage
{
    TMessageHead head;
    Bytes body;
};
inline std::vector<ParsedMessage> ParseDatagram(CDataPacketBase& p)
{
    std::vector<ParsedMessage> out;
    // Reads a head and then a length-prefixed body until either read fails; a head whose body
    // cannot be read is not kept.
    for (;;)
    {
        ParsedMessage m;
        if (!ReadMessageHead(p, m.head)) break;
        CDataPacketBase* body = nullptr;
        const bool ok = p.getPacket(body);
        // A body that came back is copied even on a failed read, and it is deleted in every case;
        // deleting null does nothing.
        if (body) m.body = Body(*body);
        delete body;
        if (!ok) break;
        out.push_back(std::move(m));
    }
    return out;
}

// One datagram holding the given messages, with the source address of `from`.
inline ContentDataPacket MakeDatagram(const std::vector<ParsedMessage>& messages,
                                      const char* ip = "127.0.0.2", int port = 5000)
{
    ContentDataPacket p;
    for (const ParsedMessage& m : messages)
    {
        WriteMessageHead(p, m.head);
        // Each body is written as a 16-bit length followed by its bytes.
        p.addShort(static_cast<short>(m.body.size()));
        p.addBytes(m.body.data(), static_cast<int>(m.body.size()));
    }
    p.setIP(ip);
    p.setPort(port);
    return p;
}

// Type, channel and flags are narrowed to unsigned char, so 256 arrives as 0; the index defaults
// to -1.
inline ParsedMessage Head(int type, int id, int index = -1, int channel = 0, int flags = 0, Bytes body = {},
                          int sendTime = 0)
{
    ParsedMessage m;
    m.head.nMsgId = id;
    m.head.nIndex = index;
    m.head.byType = static_cast<unsigned char>(type);
    m.head.byChannel = static_cast<unsigned char>(channel);
    m.head.byFlags = static_cast<unsigned char>(flags);
    m.head.nSendTime = sendTime;
    m.body = std::move(body);
    return m;
}

// Two peers, A and B, each knowing the other's address, over one simulator.
class PeerPair
{
public:
    // The clock starts at 1000000000, and scoped is declared after it, so it is built after it.
    // Each peer gets the other's address and its own sink.
    explicit PeerPair(uint32_t seed = 1)
        : clock(1000000000LL, 0), scoped(clock),
          sim(seed), aAddr{"127.0.0.1", 31020}, bAddr{"127.0.0.2", 31021}
    {
        a = std::make_unique<CNetworkPeer>(Addr(bAddr), &aSink);
        b = std::make_unique<CNetworkPeer>(Addr(aAddr), &bSink);
    }

    static MyIPAddress Addr(const tessim_test::SimAddress& s)
    {
        MyIPAddress m;
        m.setIP(s.ip.c_str());
        m.setUdpPort(s.port);
        return m;
    }

    // One frame of both peers (update, receive, flush), then time moves on by ms.
    void Frame(int ms = 10)
    {
        // A runs before B, and time moves only after both, so B reads what A sent in the same
        // frame only if the simulator delivers it without delay.
        Pump(*a, aAddr, bAddr);
        Pump(*b, bAddr, aAddr);
        Advance(ms);
    }
    void Advance(int ms)
    {
        // Moving both by the same amount keeps link delays and peer timers on one timeline.
        sim.advance(ms);
        clock.advance(ms);
    }
    // Only A is asked to connect. With 10 ms frames, the default of 500 frames gives up after 5 s
    // of fake time.
    bool Connect(int maxFrames = 500)
    {
        a->Connect();
        for (int i = 0; i < maxFrames; ++i)
        {
            Frame();
            if (a->GetState() == CNetworkPeer::STATE_CONNECTED &&
                b->GetState() == CNetworkPeer::STATE_CONNECTED)
                return true;
        }
        return false;
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped;
    tessim_test::LinkSimulator sim;
    tessim_test::SimAddress aAddr, bAddr;
    CollectingSink aSink, bSink;
    std::unique_ptr<CNetworkPeer> a, b;
    size_t datagramsSent = 0;

private:
    void Pump(CNetworkPeer& peer, const tessim_test::SimAddress& self, const tessim_test::SimAddress& other)
    {
        peer.Update();
        tessim_test::SimDatagram d;
        while (sim.receive(self, d))
        {
            MyDefaultDataPacket p;
            // A datagram that does not parse is dropped. The sender's address is copied onto the
            // packet so that the peer knows where it came from.
            if (p.String2Packet(reinterpret_cast<const char*>(d.bytes.data()),
                                static_cast<int>(d.bytes.size())) < 0)
                continue;
            p.setIP(d.from.ip.c_str());
            p.setPort(d.from.port);
            peer.HandleReceivedPacket(&p);
        }
        // Runs at least once and goes on while GetToSendPacket reports more; an empty packet is
        // skipped without ending the loop.
        for (int more = 1; more;)
        {
            ContentDataPacket out;
            more = peer.GetToSendPacket(out);
            if (out.getMessageLen() == 0) continue;
            char frame[MyDefaultDataPacket::kMaxFrame];
            int len = 0;
            out.Packet2String(frame, len);
            sim.send(self, other, frame, static_cast<size_t>(len));
            ++datagramsSent;
        }
    }
};
} // namespace net_test
