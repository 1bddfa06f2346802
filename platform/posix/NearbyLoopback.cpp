// Nearby sessions of processes on one machine: each session binds a UDP port of a small range on
// 127.0.0.1 and, while available, tells every other port of the range so every 200 ms. A datagram is
// "TNB1", a kind byte, the sender's peer id (big-endian) and, for data, the payload. A peer id is tied to
// the port it was first heard from, so nobody else on the machine can speak for it.
#include "platform/Nearby.h"
#include "posix/NearbyDelegateSlot.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
// The byte at offset 4 of every datagram.
enum Kind : unsigned char
{
    KIND_BEACON = 1,
    KIND_GONE = 2,
    KIND_REQUEST = 3,
    KIND_ACCEPT = 4,
    KIND_DENY = 5,
    KIND_DATA = 6,
    KIND_BYE = 7,
};
// 4 tag bytes, 1 kind byte and 4 id bytes.
constexpr size_t kHeader = 9;

using Clock = std::chrono::steady_clock;

// Each session owns a socket, a thread and a table of peers keyed by id. The thread reads
// datagrams, updates peers and queues delegate calls in Pending under Mu, then makes those calls
// outside it.
class LoopSession : public NearbySession
{
public:
    // The id is random and nonzero. The socket binds the first free port of [firstPort, firstPort
    // + ports); if it cannot be made or every port is taken, OwnPort stays 0, sends do nothing and
    // setAvailable(true) fails.
    LoopSession(int firstPort, int ports) : FirstPort(firstPort), Ports(ports)
    {
        std::random_device entropy;
        while (Id == 0)
            Id = entropy();
        Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        for (int p = firstPort; Socket >= 0 && p < firstPort + ports; ++p)
        {
            sockaddr_in a = address(p);
            if (::bind(Socket, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0)
            {
                OwnPort = p;
                break;
            }
        }
        Thread = std::thread([this] { run(); });
    }
    // Known peers are told BYE and GONE before the thread stops; calls still in Pending are never
    // delivered. run() notices Stop within one 20 ms poll.
    ~LoopSession() override
    {
        {
            std::lock_guard<std::mutex> lock(Mu);
            for (auto& entry : Peers)
            {
                if (entry.second.connected) sendKind(entry.second.port, KIND_BYE);
                if (Available) sendKind(entry.second.port, KIND_GONE);
            }
        }
        Stop = true;
        Thread.join();
        if (Socket >= 0) ::close(Socket);
    }

    uint32_t ownId() const override { return Id; }
    void setDelegate(NearbyDelegate* delegate) override { Slot.set(delegate, Thread.get_id()); }

    // Turning on beacons at once; turning off sends GONE to every other port of the range, not
    // just to known peers.
    void setAvailable(bool available) override
    {
        std::lock_guard<std::mutex> lock(Mu);
        if (available && OwnPort == 0)
        {
            // No port of the range could be had: the radio of this device cannot be used.
            Pending.push_back([](NearbyDelegate* d) { d->nearbyFailed(kNearbyErrorUnavailable); });
            return;
        }
        if (Available == available) return;
        Available = available;
        if (available)
            beacon();
        else
            for (int p = FirstPort; p < FirstPort + Ports; ++p)
                if (p != OwnPort) sendKind(p, KIND_GONE);
    }
    bool isAvailable() const override
    {
        std::lock_guard<std::mutex> lock(Mu);
        return Available;
    }
    // Only a peer already heard from and not connected can be asked. Housekeeping clears the
    // request after timeoutMs, so a late ACCEPT is ignored; the peer is not told.
    void connect(uint32_t peer, int timeoutMs) override
    {
        std::lock_guard<std::mutex> lock(Mu);
        auto it = Peers.find(peer);
        if (it == Peers.end() || it->second.connected) return;
        it->second.requested = true;
        it->second.requestDeadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        sendKind(it->second.port, KIND_REQUEST);
        Pending.push_back([peer](NearbyDelegate* d)
                          { d->nearbyPeerChanged(peer, NearbyPeerState::Connecting); });
    }
    // Only a peer whose REQUEST arrived and is still unanswered can be accepted.
    void acceptConnection(uint32_t peer) override
    {
        std::lock_guard<std::mutex> lock(Mu);
        auto it = Peers.find(peer);
        if (it == Peers.end() || !it->second.askedUs || it->second.connected) return;
        it->second.askedUs = false;
        it->second.connected = true;
        sendKind(it->second.port, KIND_ACCEPT);
        Pending.push_back([peer](NearbyDelegate* d)
                          { d->nearbyPeerChanged(peer, NearbyPeerState::Connected); });
    }
    void denyConnection(uint32_t peer) override
    {
        std::lock_guard<std::mutex> lock(Mu);
        auto it = Peers.find(peer);
        if (it == Peers.end() || !it->second.askedUs) return;
        it->second.askedUs = false;
        sendKind(it->second.port, KIND_DENY);
    }
    void disconnectAll() override
    {
        std::lock_guard<std::mutex> lock(Mu);
        for (auto& entry : Peers)
            if (entry.second.connected) dropConnection(entry.first, entry.second, true);
    }
    // The stack frame fits the header plus the largest payload allowed. true means the frame was
    // passed to sendto, not that it arrived.
    bool send(uint32_t peer, const void* data, size_t length) override
    {
        if (!data || length == 0 || length > kMaxDatagram) return false;
        std::lock_guard<std::mutex> lock(Mu);
        auto it = Peers.find(peer);
        if (it == Peers.end() || !it->second.connected) return false;
        unsigned char frame[kHeader + kMaxDatagram];
        header(frame, KIND_DATA);
        std::memcpy(frame + kHeader, data, length);
        sendTo(it->second.port, frame, kHeader + length);
        return true;
    }
    std::string displayName(uint32_t peer) const override { return "Device " + std::to_string(peer); }
    size_t connectedCount() const override
    {
        std::lock_guard<std::mutex> lock(Mu);
        size_t n = 0;
        for (auto& entry : Peers)
            n += entry.second.connected ? 1 : 0;
        return n;
    }

private:
    struct Peer
    {
        int port = 0;
        // Time of the last datagram from this peer; housekeeping forgets a peer silent too long.
        Clock::time_point heard;
        // True once Available has been reported for this peer.
        bool available = false;
        bool connected = false;
        bool requested = false; // we asked it
        // Set by its REQUEST, cleared when this session accepts or denies.
        bool askedUs = false;
        Clock::time_point requestDeadline;
    };

    static sockaddr_in address(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // The id is written big-endian: Id 0x01020304 puts 01 02 03 04 in bytes 5 to 8.
    void header(unsigned char* out, Kind kind) const
    {
        std::memcpy(out, "TNB1", 4);
        out[4] = kind;
        out[5] = static_cast<unsigned char>(Id >> 24);
        out[6] = static_cast<unsigned char>(Id >> 16);
        out[7] = static_cast<unsigned char>(Id >> 8);
        out[8] = static_cast<unsigned char>(Id);
    }
    // MSG_DONTWAIT drops a datagram when the socket buffer is full instead of blocking while Mu is
    // held.
    void sendTo(int port, const unsigned char* bytes, size_t n) const
    {
        if (Socket < 0 || OwnPort == 0) return;
        sockaddr_in a = address(port);
        ::sendto(Socket, bytes, n, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    void sendKind(int port, Kind kind) const
    {
        unsigned char frame[kHeader];
        header(frame, kind);
        sendTo(port, frame, kHeader);
    }
    // Under Mu.
    void beacon()
    {
        for (int p = FirstPort; p < FirstPort + Ports; ++p)
            if (p != OwnPort) sendKind(p, KIND_BEACON);
        LastBeacon = Clock::now();
    }
    // tell is false when the peer already ended the connection or went silent, since a BYE would
    // tell it nothing.
    void dropConnection(uint32_t id, Peer& peer, bool tell)
    {
        peer.connected = false;
        if (tell) sendKind(peer.port, KIND_BYE);
        Pending.push_back([id](NearbyDelegate* d)
                          { d->nearbyPeerChanged(id, NearbyPeerState::Disconnected); });
    }

    // Datagrams that are too short, lack the tag, come from off the loopback address, come from
    // outside the range or come from this session's own port are ignored.
    void receive(const unsigned char* bytes, size_t n, const sockaddr_in& from)
    {
        if (n < kHeader || std::memcmp(bytes, "TNB1", 4) != 0) return;
        const int port = ntohs(from.sin_port);
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || port < FirstPort || port >= FirstPort + Ports ||
            port == OwnPort)
            return;
        const uint32_t id = (uint32_t(bytes[5]) << 24) | (uint32_t(bytes[6]) << 16) |
                            (uint32_t(bytes[7]) << 8) | uint32_t(bytes[8]);
        // Id 0 never belongs to a session, and a datagram carrying this session's own id is
        // ignored.
        if (id == 0 || id == Id) return;
        std::lock_guard<std::mutex> lock(Mu);
        auto it = Peers.find(id);
        if (it != Peers.end() && it->second.port != port) return; // someone else's id
        if (it == Peers.end())
        {
            // A new port may only be heard through its beacon, and only while this session looks around.
            if (bytes[4] != KIND_BEACON || !Available) return;
            // A port stays tied to its old id until housekeeping erases that entry, so a restarted
            // session there is not learned before then.
            for (auto& entry : Peers)
                if (entry.second.port == port) return; // that port still speaks for another id
            it = Peers.emplace(id, Peer()).first;
            it->second.port = port;
        }
        Peer& peer = it->second;
        // Any datagram refreshes heard, even one ignored below, which keeps the peer from timing
        // out.
        peer.heard = Clock::now();
        switch (bytes[4])
        {
        case KIND_BEACON:
            // Available is reported once per peer, and only while this session is itself
            // available.
            if (!peer.available && Available)
            {
                peer.available = true;
                Pending.push_back([id](NearbyDelegate* d)
                                  { d->nearbyPeerChanged(id, NearbyPeerState::Available); });
                // Answer at once, so both sides see each other within one round.
                sendKind(port, KIND_BEACON);
            }
            break;
        case KIND_GONE:
            if (peer.available)
            {
                peer.available = false;
                Pending.push_back([id](NearbyDelegate* d)
                                  { d->nearbyPeerChanged(id, NearbyPeerState::Unavailable); });
            }
            break;
        case KIND_REQUEST:
            // A repeated REQUEST while one is pending is not reported again.
            if (!peer.connected && !peer.askedUs)
            {
                peer.askedUs = true;
                Pending.push_back([id](NearbyDelegate* d) { d->nearbyConnectionRequest(id); });
            }
            break;
        case KIND_ACCEPT:
            // An ACCEPT counts only while this session's own request is pending and unexpired.
            if (peer.requested && !peer.connected)
            {
                peer.requested = false;
                peer.connected = true;
                Pending.push_back([id](NearbyDelegate* d)
                                  { d->nearbyPeerChanged(id, NearbyPeerState::Connected); });
            }
            break;
        // No delegate call: the local side stays at Connecting.
        case KIND_DENY:
            peer.requested = false;
            break;
        case KIND_BYE:
            if (peer.connected) dropConnection(id, peer, false);
            break;
        case KIND_DATA:
            // The payload is copied because the receive buffer is reused by the next recvfrom
            // before the call is delivered.
            if (peer.connected)
            {
                auto copy = std::make_shared<std::vector<unsigned char>>(bytes + kHeader, bytes + n);
                Pending.push_back([id, copy](NearbyDelegate* d)
                                  { d->nearbyData(id, copy->data(), copy->size()); });
            }
            break;
        default:
            break;
        }
    }

    // Runs after every poll round. It beacons when the interval has passed and clears expired
    // requests. A silent peer is reported Disconnected, then Unavailable, and erased, so its id
    // and port can be learned again from a beacon.
    void housekeeping()
    {
        std::lock_guard<std::mutex> lock(Mu);
        const Clock::time_point now = Clock::now();
        if (Available && now - LastBeacon >= std::chrono::milliseconds(LoopbackNearbyAir::kBeaconMs))
            beacon();
        for (auto it = Peers.begin(); it != Peers.end();)
        {
            Peer& peer = it->second;
            const uint32_t id = it->first;
            // Expiry is silent: neither the delegate nor the peer is told.
            if (peer.requested && now > peer.requestDeadline) peer.requested = false;
            if (now - peer.heard > std::chrono::milliseconds(LoopbackNearbyAir::kPeerSilenceMs))
            {
                if (peer.connected) dropConnection(id, peer, false);
                if (peer.available)
                    Pending.push_back([id](NearbyDelegate* d)
                                      { d->nearbyPeerChanged(id, NearbyPeerState::Unavailable); });
                it = Peers.erase(it);
                continue;
            }
            ++it;
        }
    }

    // Each round waits up to 20 ms for input, reads every queued datagram without blocking, does
    // housekeeping, then makes the pending delegate calls. Those calls run outside Mu, so a
    // delegate can call back into the session, which takes Mu, without deadlock.
    void run()
    {
        // 65536 bytes holds any UDP datagram.
        std::vector<unsigned char> buffer(65536);
        while (!Stop)
        {
            if (Socket >= 0)
            {
                pollfd p{Socket, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0)
                {
                    // Drains all waiting datagrams before housekeeping, so a burst is handled in
                    // one round.
                    for (;;)
                    {
                        sockaddr_in from{};
                        socklen_t len = sizeof(from);
                        const ssize_t n = ::recvfrom(Socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                                     reinterpret_cast<sockaddr*>(&from), &len);
                        if (n <= 0) break;
                        receive(buffer.data(), static_cast<size_t>(n), from);
                    }
                }
            }
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Still runs without a socket, so beacons and timeouts keep their timing.
            housekeeping();
            // Swapping under the lock hands over exactly the calls queued so far; calls queued
            // during delivery wait for the next round.
            std::deque<std::function<void(NearbyDelegate*)>> calls;
            {
                std::lock_guard<std::mutex> lock(Mu);
                calls.swap(Pending);
            }
            for (auto& call : calls)
                Slot.call(call);
        }
    }

    const int FirstPort;
    const int Ports;
    // Nonzero once the constructor finishes; receive() rejects id 0.
    uint32_t Id = 0;
    int Socket = -1;
    // 0 means no port of the range could be bound.
    int OwnPort = 0;
    // mutable so the const isAvailable and connectedCount can lock it.
    mutable std::mutex Mu;
    bool Available = false;
    Clock::time_point LastBeacon;
    std::map<uint32_t, Peer> Peers;
    // Filled under Mu by any thread and emptied only by run().
    std::deque<std::function<void(NearbyDelegate*)>> Pending;
    NearbyDelegateSlot Slot;
    // Atomic because the destructor's thread sets it while run() reads it.
    std::atomic<bool> Stop{false};
    std::thread Thread;
};
} // namespace

// A port of 0 or less means choose one: the environment variable's value when it is positive and
// leaves room for the whole range below 65536, else kDefaultPort. A non-number reads as 0 and
// falls back too.
LoopbackNearbyAir::LoopbackNearbyAir(int firstPort) : FirstPort(firstPort)
{
    if (FirstPort <= 0)
    {
        const char* env = std::getenv("TESSIM_NEARBY_PORT");
        const int value = env ? std::atoi(env) : 0;
        FirstPort = value > 0 && value < 65536 - kLoopbackPorts ? value : kDefaultPort;
    }
}

// The name is not used. Each session gets its own socket, thread and port, so two sessions of one
// process also see each other.
std::shared_ptr<NearbySession> LoopbackNearbyAir::createSession(const std::string&)
{
    return std::make_shared<LoopSession>(FirstPort, kLoopbackPorts);
}
} // namespace platform
