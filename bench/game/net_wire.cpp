// The reliable-UDP peer against ENet (Debian's libenet), both between two endpoints in this process on
// loopback UDP:
// - throughput: 52-byte game packets, reliable and ordered, with at most 1,000 undelivered at a time;
//   messages per second and the process's CPU time per message;
// - delivery time: 2,000 messages at a match's pace (10 every 10 ms) through a relay on loopback that runs
// the
//   tests' seeded link simulator (5 ms delay, 2 ms jitter, 2% reordering, 1% duplication) at 0%, 5% and 20%
//   loss; mean, 99th percentile and the time until the last one arrived.
// Both protocols go through the same sockets, relay and simulator seed. "dropped" means the protocol gave the
// connection up before every message arrived (ENet disconnects a peer after repeated timeouts).
// usage: bench_net_wire [messages for the throughput run, default 200000]
#include "BenchHarness.h"
#include "LinkSimulator.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkPeer.h"
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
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

// What the receiving side saw.
struct Receipts
{
    int next = 0;
    bool inOrder = true;
    std::vector<double> latencies;
    void Take(const unsigned char* data, size_t size)
    {
        if (size != kMessageBytes) return;
        const Payload p = Decode(data);
        inOrder = inOrder && p.seq == next;
        ++next;
        latencies.push_back(NowMs() - p.sentMs);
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
        const int big = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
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
        const int big = 4 << 20;
        setsockopt(socket.GetDescriptor(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    }
    void Aim(int remotePort)
    {
        remote = remotePort;
        MyIPAddress a;
        a.setIP("127.0.0.1");
        a.setUdpPort(remotePort);
        peer = std::make_unique<CNetworkPeer>(a, &sink);
    }
    void Pump()
    {
        peer->Update();
        char buffer[MyDefaultDataPacket::kMaxFrame + 16];
        char* ip = nullptr;
        int from = 0;
        for (int n; (n = socket.RecvFromUnkownIP(buffer, sizeof buffer, &ip, &from)) > 0;)
        {
            MyDefaultDataPacket p;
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
            if (!out.getMessageLen()) continue;
            int len = 0;
            out.Packet2String(buffer, len);
            socket.SendTo(buffer, len, "127.0.0.1", remote);
        }
    }
    void Send(const unsigned char* data)
    {
        MyDefaultDataPacket p;
        p.addBytes(data, kMessageBytes);
        peer->AddToSendBuffer(&p, MESSAGE_RELIABLE_ORDERED, 0, 1);
    }
    bool Connected() const { return peer->GetState() == CNetworkPeer::STATE_CONNECTED; }

    CMyIPhoneSocket socket;
    int port = 0;
    int remote = 0;
    Sink sink;
    std::unique_ptr<CNetworkPeer> peer;
};

// ---- ENet

class EnetEnd
{
public:
    EnetEnd()
    {
        ENetAddress a;
        enet_address_set_host(&a, "127.0.0.1");
        a.port = 0;
        host = enet_host_create(&a, 4, 1, 0, 0);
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
    }
    void Pump(Receipts* receipts)
    {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0)
        {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
            {
                connected = true;
                if (!peer) peer = e.peer;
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
};

// Sends `count` messages from the first end to the second: `burst` every `intervalMs` (0: as fast as the
// window of 1,000 undelivered allows), pumping `pump` between.
template <class SendFn, class PumpFn, class DroppedFn>
void Drive(int count, int burst, double intervalMs, Result& r, SendFn send, PumpFn pump, DroppedFn dropped)
{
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
    Drive(
        count, burst, intervalMs, r, [&](const unsigned char* d) { a.Send(d); }, pump,
        [&] { return !a.Connected(); });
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
    Drive(
        count, burst, intervalMs, r, [&](const unsigned char* d) { a.Send(d); }, pump,
        [&] { return a.disconnected || b.disconnected; });
    return r;
}

double Percentile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

double Mean(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}
} // namespace

int main(int argc, char** argv)
{
    const int throughputCount = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
    CMyIPhoneSocket::SetTrace(false);
    CNetworkPeer::SetTrace(false);
    if (enet_initialize() != 0)
    {
        std::printf("ENet does not start\n");
        return 1;
    }

    std::printf("Throughput on loopback UDP: %d messages of %d bytes, reliable and ordered\n",
                throughputCount, kMessageBytes);
    std::printf("%-10s %14s %16s %8s\n", "protocol", "messages/s", "CPU us/message", "ok");
    for (int which = 0; which < 2; ++which)
    {
        const Result r = which == 0 ? RunOurs(throughputCount, 0, 0, nullptr, 1)
                                    : RunEnet(throughputCount, 0, 0, nullptr, 1);
        std::printf("%-10s %14.0f %16.3f %8s\n", which == 0 ? "peer" : "ENet",
                    r.receipts.next / (r.wallMs / 1000.0), r.cpuUs / std::max(1, r.receipts.next),
                    r.ok ? "yes" : "NO");
    }

    const int count = 2000;
    std::printf(
        "\nDelivery time through the simulated link (5 ms delay, 2 ms jitter, 2%% reordered, 1%% duplicated):"
        " %d messages, 10 every 10 ms\n",
        count);
    std::printf("%-10s %6s %12s %12s %12s %8s\n", "protocol", "loss", "mean ms", "p99 ms", "last at ms",
                "ok");
    for (double loss : {0.0, 0.05, 0.20})
    {
        tessim_test::LinkConditions link;
        link.delayMs = 5;
        link.jitterMs = 2;
        link.reorder = 0.02;
        link.reorderMs = 10;
        link.duplicate = 0.01;
        link.loss = loss;
        for (int which = 0; which < 2; ++which)
        {
            const Result r =
                which == 0 ? RunOurs(count, 10, 10, &link, 44) : RunEnet(count, 10, 10, &link, 44);
            std::printf("%-10s %5.0f%% %12.1f %12.1f %12.0f %8s  %d delivered\n",
                        which == 0 ? "peer" : "ENet", loss * 100, Mean(r.receipts.latencies),
                        Percentile(r.receipts.latencies, 0.99), r.wallMs,
                        r.ok ? "yes" : (r.dropped ? "dropped" : "NO"), r.receipts.next);
        }
    }
    enet_deinitialize();
    return 0;
}
