// The reliable-UDP peer against ENet (Debian's libenet), both between two endpoints in this process on
// loopback UDP:
// - throughput: 52-byte game packets, reliable and ordered, with at most 1,000 undelivered at a time;
//   messages per second, the process's CPU time per message and the bytes both ends put on the wire per
//   message. Several rounds, the side that runs first alternating from round to round; medians are printed,
//   with the ratio of ours to ENet's;
// - delivery time: 2,000 messages at a match's pace (10 every 10 ms) through a relay on loopback that runs the
//   tests' seeded link simulator (5 ms delay, 2 ms jitter, 2% reordering, 1% duplication) at 0%, 5%, 10%, 20%
//   and 30% loss; mean, 99th percentile and the time until the last one arrived, and the bytes per message.
// Both protocols go through the same sockets, receive buffers, relay and simulator seed. ENet is set up as a
// game would use it: one channel, no bandwidth limit, and its documented timeout and throttle settings, which
// the output states. "dropped" means the protocol gave the connection up before every message arrived (ENet
// disconnects a peer after repeated timeouts).
// usage: bench_net_wire [messages per throughput round, default 200000] [throughput rounds, default 6]
//                       [peer|enet: throughput of that side only, for a profiler]
#include "BenchHarness.h"
#include "LinkSimulator.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkPeer.h"
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <enet/enet.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double NowMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// A message: its sequence number and the time it was handed to the sender, padded to a game packet's 52
// bytes.
struct Payload
{
    int seq;
    double sentMs;
};
constexpr int kMessageBytes = 52;
// Every socket of the benchmark, the relay's, ours and ENet's, gets the same receive buffer.
constexpr int kReceiveBuffer = 4 << 20;

void Encode(const Payload& p, unsigned char* out)
{
    std::memset(out, 0, kMessageBytes);
    std::memcpy(out, &p, sizeof p);
}
Payload Decode(const unsigned char* in)
{
    Payload p;
    std::memcpy(&p, in, sizeof p);
    return p;
}

// What the receiving side saw. The latencies' room is taken and touched before the run, so that growing it
// costs neither side time during the run.
struct Receipts
{
    int next = 0;
    bool inOrder = true;
    std::vector<double> latencies;
    void Expect(int count) { latencies.assign(static_cast<size_t>(count), 0.0); }
    void Take(const unsigned char* data, size_t size)
    {
        if (size != kMessageBytes) return;
        const Payload p = Decode(data);
        inOrder = inOrder && p.seq == next;
        if (static_cast<size_t>(next) < latencies.size()) latencies[static_cast<size_t>(next)] = NowMs() - p.sentMs;
        ++next;
    }
};

// One UDP socket bound on 127.0.0.1 with a free port.
struct UdpEnd
{
    int fd = -1;
    int port = 0;
    UdpEnd()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    }
    ~UdpEnd() { close(fd); }
    void SendTo(int to, const void* data, size_t n) const
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<unsigned short>(to));
        sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // One waiting datagram, or -1.
    int Recv(void* buffer, size_t size, int* from) const
    {
        sockaddr_in a = {};
        socklen_t len = sizeof a;
        const int n =
            static_cast<int>(recvfrom(fd, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len));
        if (n >= 0 && from) *from = ntohs(a.sin_port);
        return n;
    }
};

// A relay between two endpoints: what X sends to its relay socket reaches Y through the link simulator, from
// Y's relay socket, and back the same way.
class Relay
{
public:
    Relay(int portX, int portY, const tessim_test::LinkConditions& c, uint32_t seed)
        : x(portX), y(portY), sim(seed), start(NowMs())
    {
        sim.setConditions(c);
    }
    // The ports that X and Y send to.
    int ForX() const { return toY.port; }
    int ForY() const { return toX.port; }
    void Pump()
    {
        sim.advance(static_cast<int64_t>(NowMs() - start) - sim.now());
        char buffer[8192];
        int from = 0;
        for (int n; (n = toY.Recv(buffer, sizeof buffer, &from)) >= 0;)
            sim.send({"x", 0}, {"y", 0}, buffer, static_cast<size_t>(n));
        for (int n; (n = toX.Recv(buffer, sizeof buffer, &from)) >= 0;)
            sim.send({"y", 0}, {"x", 0}, buffer, static_cast<size_t>(n));
        tessim_test::SimDatagram d;
        while (sim.receive({"y", 0}, d))
            toX.SendTo(y, d.bytes.data(), d.bytes.size());
        while (sim.receive({"x", 0}, d))
            toY.SendTo(x, d.bytes.data(), d.bytes.size());
    }

private:
    int x, y;
    // toY receives from X and sends to X (it stands for Y); toX the other way round.
    UdpEnd toY, toX;
    tessim_test::LinkSimulator sim;
    double start;
};

// What one protocol put on the wire, both directions together: UDP payload bytes and datagrams.
struct WireCount
{
    uint64_t bytes = 0;
    uint64_t datagrams = 0;
};

// ---- our peer over a UDP socket, driven as the network session drives it

struct Sink : CNetworkPeerSink
{
    Receipts* receipts = nullptr;
    void addToReceivedPacketList(int, CDataPacketBase* packet) override
    {
        if (receipts) receipts->Take(packet->getMessageBody(), static_cast<size_t>(packet->getMessageLen()));
        delete packet;
    }
};

class OurEnd
{
public:
    OurEnd() : socket(nullptr, 0, nullptr)
    {
        socket.CreateUdpSocket();
        port = socket.Bind(nullptr, 0);
        setsockopt(socket.GetDescriptor(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    }
    void Aim(int remotePort)
    {
        remote = remotePort;
        MyIPAddress a;
        a.setIP("127.0.0.1");
        a.setUdpPort(remotePort);
        peer = std::make_unique<CNetworkPeer>(a, &sink);
    }
    // As the session does it: the peer's tick, every waiting datagram framed into a packet and handed to the
    // peer, then the peer's datagrams until it has nothing more due.
    void Pump()
    {
        peer->Update();
        char buffer[MyDefaultDataPacket::kMaxFrame + 16];
        char* ip = nullptr;
        int from = 0;
        for (int n; (n = socket.RecvFromUnkownIP(buffer, sizeof buffer, &ip, &from)) > 0;)
        {
            ContentDataPacket p;
            if (p.String2Packet(buffer, n) > 0)
            {
                p.setIP(ip);
                p.setPort(from);
                peer->HandleReceivedPacket(&p);
            }
            delete[] ip;
            ip = nullptr;
        }
        for (int more = 1; more;)
        {
            ContentDataPacket out;
            more = peer->GetToSendPacket(out);
            if (!out.getMessageLen()) break;
            int len = 0;
            out.Packet2String(buffer, len);
            if (socket.SendTo(buffer, len, "127.0.0.1", remote) == len)
            {
                wire.bytes += static_cast<uint64_t>(len);
                ++wire.datagrams;
            }
        }
    }
    void Send(const unsigned char* data)
    {
        ContentDataPacket p;
        p.addBytes(data, kMessageBytes);
        peer->AddToSendBuffer(&p, MESSAGE_RELIABLE_ORDERED, 0, 1);
    }
    bool Connected() const { return peer->GetState() == CNetworkPeer::STATE_CONNECTED; }

    CMyIPhoneSocket socket;
    int port = 0;
    int remote = 0;
    Sink sink;
    std::unique_ptr<CNetworkPeer> peer;
    WireCount wire;
};

// ---- ENet

// ENet's settings for the run, its documented defaults, set explicitly on both peers.
constexpr enet_uint32 kEnetTimeoutLimit = ENET_PEER_TIMEOUT_LIMIT;
constexpr enet_uint32 kEnetTimeoutMinimum = ENET_PEER_TIMEOUT_MINIMUM;
constexpr enet_uint32 kEnetTimeoutMaximum = ENET_PEER_TIMEOUT_MAXIMUM;
constexpr enet_uint32 kEnetThrottleInterval = ENET_PEER_PACKET_THROTTLE_INTERVAL;
constexpr enet_uint32 kEnetThrottleAcceleration = ENET_PEER_PACKET_THROTTLE_ACCELERATION;
constexpr enet_uint32 kEnetThrottleDeceleration = ENET_PEER_PACKET_THROTTLE_DECELERATION;

class EnetEnd
{
public:
    EnetEnd()
    {
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = 0;
        // One channel (the game's ordered stream), no bandwidth limits either way.
        host = enet_host_create(&a, 4, 1, 0, 0);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBuffer);
        sockaddr_in bound = {};
        socklen_t len = sizeof bound;
        getsockname(host->socket, reinterpret_cast<sockaddr*>(&bound), &len);
        port = ntohs(bound.sin_port);
    }
    ~EnetEnd() { enet_host_destroy(host); }
    void Connect(int remotePort)
    {
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = static_cast<enet_uint16>(remotePort);
        peer = enet_host_connect(host, &a, 1, 0);
        Configure(peer);
    }
    static void Configure(ENetPeer* p)
    {
        enet_peer_timeout(p, kEnetTimeoutLimit, kEnetTimeoutMinimum, kEnetTimeoutMaximum);
        enet_peer_throttle_configure(p, kEnetThrottleInterval, kEnetThrottleAcceleration,
                                     kEnetThrottleDeceleration);
    }
    void Pump(Receipts* receipts)
    {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0)
        {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
            {
                connected = true;
                if (!peer)
                {
                    peer = e.peer;
                    Configure(peer);
                }
            }
            else if (e.type == ENET_EVENT_TYPE_DISCONNECT)
                disconnected = true;
            else if (e.type == ENET_EVENT_TYPE_RECEIVE)
            {
                if (receipts) receipts->Take(e.packet->data, e.packet->dataLength);
                enet_packet_destroy(e.packet);
            }
        }
        enet_host_flush(host);
    }
    void Send(const unsigned char* data)
    {
        enet_peer_send(peer, 0, enet_packet_create(data, kMessageBytes, ENET_PACKET_FLAG_RELIABLE));
    }
    // The host's own counts of what it sent, from zero at the last call.
    WireCount TakeWire()
    {
        WireCount w;
        w.bytes = host->totalSentData;
        w.datagrams = host->totalSentPackets;
        host->totalSentData = 0;
        host->totalSentPackets = 0;
        return w;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int port = 0;
    bool connected = false;
    bool disconnected = false;
};

struct Result
{
    double wallMs = 0;
    double cpuUs = 0;
    bool ok = false;
    // The protocol gave the connection up before everything arrived.
    bool dropped = false;
    Receipts receipts;
    // Both ends' datagrams from the first message on (the handshake not counted).
    WireCount wire;

    double PerSecond() const { return receipts.next / (wallMs / 1000.0); }
    double CpuPerMessage() const { return cpuUs / std::max(1, receipts.next); }
    double BytesPerMessage() const
    {
        return static_cast<double>(wire.bytes) / std::max(1, receipts.next);
    }
    // With the 28 bytes of IPv4 and UDP header that each datagram carries.
    double WireBytesPerMessage() const
    {
        return static_cast<double>(wire.bytes + kIpUdpHead * wire.datagrams) / std::max(1, receipts.next);
    }
    double DatagramsPerMessage() const
    {
        return static_cast<double>(wire.datagrams) / std::max(1, receipts.next);
    }
    static constexpr uint64_t kIpUdpHead = 28;
};

// Sends `count` messages from the first end to the second: `burst` every `intervalMs` (0: as fast as the
// window of 1,000 undelivered allows), pumping `pump` between.
template <class SendFn, class PumpFn, class DroppedFn>
void Drive(int count, int burst, double intervalMs, Result& r, SendFn send, PumpFn pump, DroppedFn dropped)
{
    r.receipts.Expect(count);
    const double cpu0 = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double t0 = NowMs();
    double nextBurst = t0;
    int sent = 0;
    while (r.receipts.next < count)
    {
        const double now = NowMs();
        if (now - t0 > 120000) break; // a stall: reported as such
        if (dropped())
        {
            r.dropped = true;
            break;
        }
        if (intervalMs == 0)
        {
            while (sent < count && sent - r.receipts.next < 1000)
            {
                unsigned char data[kMessageBytes];
                Encode({sent++, NowMs()}, data);
                send(data);
            }
        }
        else if (now >= nextBurst)
        {
            for (int k = 0; k < burst && sent < count; ++k)
            {
                unsigned char data[kMessageBytes];
                Encode({sent++, NowMs()}, data);
                send(data);
            }
            nextBurst += intervalMs;
        }
        pump();
        if (intervalMs > 0) usleep(200);
    }
    r.wallMs = NowMs() - t0;
    r.cpuUs = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    r.ok = r.receipts.next == count && r.receipts.inOrder;
    r.receipts.latencies.resize(std::min(r.receipts.latencies.size(), static_cast<size_t>(r.receipts.next)));
}

Result RunOurs(int count, int burst, double intervalMs, const tessim_test::LinkConditions* link,
               uint32_t seed)
{
    OurEnd a, b;
    std::unique_ptr<Relay> relay;
    if (link)
    {
        relay = std::make_unique<Relay>(a.port, b.port, *link, seed);
        a.Aim(relay->ForX());
        b.Aim(relay->ForY());
    }
    else
    {
        a.Aim(b.port);
        b.Aim(a.port);
    }
    Result r;
    b.sink.receipts = &r.receipts;
    auto pump = [&]
    {
        a.Pump();
        if (relay) relay->Pump();
        b.Pump();
        if (relay) relay->Pump();
    };
    a.peer->Connect();
    const double t0 = NowMs();
    while (!(a.Connected() && b.Connected()) && NowMs() - t0 < 10000)
    {
        pump();
        usleep(100);
    }
    a.wire = b.wire = WireCount();
    Drive(
        count, burst, intervalMs, r, [&](const unsigned char* d) { a.Send(d); }, pump,
        [&] { return !a.Connected(); });
    r.wire.bytes = a.wire.bytes + b.wire.bytes;
    r.wire.datagrams = a.wire.datagrams + b.wire.datagrams;
    return r;
}

Result RunEnet(int count, int burst, double intervalMs, const tessim_test::LinkConditions* link,
               uint32_t seed)
{
    EnetEnd a, b;
    std::unique_ptr<Relay> relay;
    if (link) relay = std::make_unique<Relay>(a.port, b.port, *link, seed);
    Result r;
    auto pump = [&]
    {
        a.Pump(nullptr);
        if (relay) relay->Pump();
        b.Pump(&r.receipts);
        if (relay) relay->Pump();
    };
    a.Connect(relay ? relay->ForX() : b.port);
    const double t0 = NowMs();
    while (!(a.connected && b.connected) && NowMs() - t0 < 10000)
    {
        pump();
        usleep(100);
    }
    a.TakeWire();
    b.TakeWire();
    Drive(
        count, burst, intervalMs, r, [&](const unsigned char* d) { a.Send(d); }, pump,
        [&] { return a.disconnected || b.disconnected; });
    const WireCount wa = a.TakeWire(), wb = b.TakeWire();
    r.wire.bytes = wa.bytes + wb.bytes;
    r.wire.datagrams = wa.datagrams + wb.datagrams;
    return r;
}

double Percentile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

double Median(const std::vector<double>& v)
{
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

// The figures of one protocol over the throughput rounds.
struct Series
{
    std::vector<double> perSecond, cpu, bytes, wireBytes, datagrams;
    bool ok = true;
    void Add(const Result& r)
    {
        perSecond.push_back(r.PerSecond());
        cpu.push_back(r.CpuPerMessage());
        bytes.push_back(r.BytesPerMessage());
        wireBytes.push_back(r.WireBytesPerMessage());
        datagrams.push_back(r.DatagramsPerMessage());
        ok = ok && r.ok;
    }
    void Print(const char* name) const
    {
        std::printf("%-6s %12.0f %9.0f-%-9.0f %9.3f %9.1f %9.1f %9.3f %5s\n", name, Median(perSecond),
                    *std::min_element(perSecond.begin(), perSecond.end()),
                    *std::max_element(perSecond.begin(), perSecond.end()), Median(cpu), Median(bytes),
                    Median(wireBytes), Median(datagrams), ok ? "yes" : "NO");
    }
};
} // namespace

int main(int argc, char** argv)
{
    const int throughputCount = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 6;
    const std::string only = argc > 3 ? argv[3] : "";
    CMyIPhoneSocket::SetTrace(false);
    CNetworkPeer::SetTrace(false);
    if (enet_initialize() != 0)
    {
        std::printf("ENet does not start\n");
        return 1;
    }
    if (only == "peer" || only == "enet")
    {
        for (int round = 0; round < rounds; ++round)
        {
            const Result r = only == "peer" ? RunOurs(throughputCount, 0, 0, nullptr, 1)
                                            : RunEnet(throughputCount, 0, 0, nullptr, 1);
            std::printf("%s: %.0f messages/s, %.3f CPU us/message, %s\n", only.c_str(), r.PerSecond(),
                        r.CpuPerMessage(), r.ok ? "ok" : "NOT ok");
        }
        enet_deinitialize();
        return 0;
    }
    std::printf("ENet %u.%u.%u: 1 channel, no bandwidth limit; enet_peer_timeout(limit %u, minimum %u ms, "
                "maximum %u ms) and enet_peer_throttle_configure(interval %u ms, acceleration %u, deceleration "
                "%u), its documented defaults, on both peers. Every socket has a %d KiB receive buffer.\n",
                ENET_VERSION_GET_MAJOR(enet_linked_version()), ENET_VERSION_GET_MINOR(enet_linked_version()),
                ENET_VERSION_GET_PATCH(enet_linked_version()), kEnetTimeoutLimit, kEnetTimeoutMinimum,
                kEnetTimeoutMaximum, kEnetThrottleInterval, kEnetThrottleAcceleration,
                kEnetThrottleDeceleration, kReceiveBuffer / 1024);
    std::printf("Bytes are UDP payload of both directions per delivered message; \"wire\" adds 28 bytes of "
                "IPv4 and UDP header per datagram.\n\n");

    std::printf("Throughput on loopback UDP: %d messages of %d bytes, reliable and ordered, at most 1,000 "
                "undelivered; %d rounds, the first side alternating; medians\n",
                throughputCount, kMessageBytes, rounds);
    std::printf("%-6s %12s %19s %9s %9s %9s %9s %5s\n", "", "messages/s", "(lowest-highest)", "CPU us",
                "bytes", "wire", "datagrams", "ok");
    Series ours, enet;
    std::vector<double> speedRatios, cpuRatios;
    for (int round = 0; round < rounds; ++round)
    {
        Result r[2];
        for (int k = 0; k < 2; ++k)
        {
            const bool oursNow = (k == 0) == (round % 2 == 0);
            r[oursNow ? 0 : 1] =
                oursNow ? RunOurs(throughputCount, 0, 0, nullptr, 1) : RunEnet(throughputCount, 0, 0, nullptr, 1);
        }
        ours.Add(r[0]);
        enet.Add(r[1]);
        speedRatios.push_back(r[0].PerSecond() / r[1].PerSecond());
        cpuRatios.push_back(r[0].CpuPerMessage() / r[1].CpuPerMessage());
    }
    ours.Print("peer");
    enet.Print("ENet");
    std::printf("peer / ENet: throughput %.2fx (median of the rounds' ratios; lowest %.2fx, highest %.2fx), CPU "
                "per message %.2fx, bytes %.2fx, wire bytes %.2fx\n",
                Median(speedRatios), *std::min_element(speedRatios.begin(), speedRatios.end()),
                *std::max_element(speedRatios.begin(), speedRatios.end()), Median(cpuRatios),
                Median(ours.bytes) / Median(enet.bytes), Median(ours.wireBytes) / Median(enet.wireBytes));
    std::printf("The peer's frame: every message carries a 20-byte head (id, index, send and echo time as 32-bit "
                "ints, type, send count, channel, flags) and a 16-bit body length, and each reliable message is "
                "acknowledged by a message of its own with the same 22 bytes; every datagram adds a 5-byte frame "
                "head. A 52-byte game message thus costs 74 bytes plus a 22-byte acknowledgement.\n");

    const int count = 2000;
    std::printf(
        "\nDelivery time through the simulated link (5 ms delay, 2 ms jitter, 2%% reordered, 1%% duplicated):"
        " %d messages, 10 every 10 ms; the first side alternating\n",
        count);
    std::printf("%-6s %5s %10s %10s %11s %9s %9s %9s  %s\n", "", "loss", "mean ms", "p99 ms", "last at ms",
                "bytes", "wire", "datagrams", "ok");
    int order = 0;
    for (double loss : {0.0, 0.05, 0.10, 0.20, 0.30})
    {
        tessim_test::LinkConditions link;
        link.delayMs = 5;
        link.jitterMs = 2;
        link.reorder = 0.02;
        link.reorderMs = 10;
        link.duplicate = 0.01;
        link.loss = loss;
        Result r[2];
        for (int k = 0; k < 2; ++k)
        {
            const bool oursNow = (k == 0) == (order % 2 == 0);
            r[oursNow ? 0 : 1] = oursNow ? RunOurs(count, 10, 10, &link, 44) : RunEnet(count, 10, 10, &link, 44);
        }
        ++order;
        for (int which = 0; which < 2; ++which)
        {
            const Result& x = r[which];
            std::printf("%-6s %4.0f%% %10.1f %10.1f %11.0f %9.1f %9.1f %9.3f  %s, %d delivered\n",
                        which == 0 ? "peer" : "ENet", loss * 100, Mean(x.receipts.latencies),
                        Percentile(x.receipts.latencies, 0.99), x.wallMs, x.BytesPerMessage(),
                        x.WireBytesPerMessage(), x.DatagramsPerMessage(),
                        x.ok ? "yes" : (x.dropped ? "dropped" : "NO"), x.receipts.next);
        }
        const auto& p = r[0].receipts.latencies;
        const auto& e = r[1].receipts.latencies;
        if (!r[0].ok || !r[1].ok)
            std::printf("%-6s %4.0f%%  no ratios: not every message arrived on one side\n", "ratio", loss * 100);
        else
            std::printf("%-6s %4.0f%% %9.2fx %9.2fx %10.2fx %8.2fx %8.2fx   (ENet / peer for times, peer / "
                        "ENet for bytes)\n",
                        "ratio", loss * 100, Mean(e) / std::max(1e-9, Mean(p)),
                        Percentile(e, 0.99) / std::max(1e-9, Percentile(p, 0.99)),
                        r[1].wallMs / std::max(1e-9, r[0].wallMs),
                        r[0].BytesPerMessage() / std::max(1e-9, r[1].BytesPerMessage()),
                        r[0].WireBytesPerMessage() / std::max(1e-9, r[1].WireBytesPerMessage()));
    }
    enet_deinitialize();
    return 0;
}
