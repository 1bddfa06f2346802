#pragma once
// Nearby devices: the peer-to-peer session that the phone offered between devices in radio range, which a
// desktop has no service for. A session advertises itself, hears other sessions come and go, connects to
// them on request and accepts or denies their requests, and exchanges unreliable datagrams of at most
// kMaxDatagram bytes with connected peers. Peers are named by random 32-bit ids.
//
// Two kinds of "air" carry the sessions:
//   in-process  every session of the process hears every other; loss and failures can be injected; tests
//   loopback    sessions of processes on one machine find each other over UDP on 127.0.0.1, on a small
//               range of ports (TESSIM_NEARBY_PORT, default 31040, and the next kLoopbackPorts - 1)
// In both, events reach the delegate on a thread of the air, never on the caller's thread, so the user's
// locks are exercised as on the phone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform
{
enum class NearbyPeerState
{
    Available,
    Unavailable,
    Connected,
    Disconnected,
    Connecting,
};

// The failure a session reports when the radio cannot be used (switched off, or none).
constexpr int kNearbyErrorUnavailable = 30509;

class NearbyDelegate
{
public:
    virtual ~NearbyDelegate() {}
    virtual void nearbyPeerChanged(uint32_t peer, NearbyPeerState state) = 0;
    virtual void nearbyConnectionRequest(uint32_t peer) = 0;
    virtual void nearbyFailed(int code) = 0;
    virtual void nearbyData(uint32_t peer, const unsigned char* data, size_t length) = 0;
};

class NearbySession
{
public:
    static constexpr size_t kMaxDatagram = 1500;

    virtual ~NearbySession() {}
    virtual uint32_t ownId() const = 0;
    // The delegate is not owned. Setting a new one (or null) waits for a call into the old one that is under
    // way on the air's thread, unless it is made from inside such a call; afterwards the old one is never
    // called again.
    virtual void setDelegate(NearbyDelegate* delegate) = 0;
    // Seen by other sessions (and seeing them) or not.
    virtual void setAvailable(bool available) = 0;
    virtual bool isAvailable() const = 0;
    // Asks an available peer to connect; it gets a connection request. Nothing comes of it after timeoutMs.
    virtual void connect(uint32_t peer, int timeoutMs) = 0;
    virtual void acceptConnection(uint32_t peer) = 0;
    virtual void denyConnection(uint32_t peer) = 0;
    virtual void disconnectAll() = 0;
    // One datagram to a connected peer; false when it is too large or the peer is not connected. Delivery
    // is not promised.
    virtual bool send(uint32_t peer, const void* data, size_t length) = 0;
    virtual std::string displayName(uint32_t peer) const = 0;
    virtual size_t connectedCount() const = 0;
};

class NearbyAir
{
public:
    virtual ~NearbyAir() {}
    virtual std::shared_ptr<NearbySession> createSession(const std::string& sessionId) = 0;
};

// The in-process air. Events are queued and delivered in order on one thread of its own.
class InProcessNearbyAir : public NearbyAir
{
public:
    InProcessNearbyAir();
    ~InProcessNearbyAir() override;
    std::shared_ptr<NearbySession> createSession(const std::string& sessionId) override;

    // Datagrams lost at random with this probability (0 none, 1 all), from a seeded generator.
    void setLoss(double probability, uint32_t seed = 1);
    // While off, a session made available reports failure kNearbyErrorUnavailable instead of being seen.
    void setRadioOff(bool off);
    // Every live session reports this failure code.
    void injectFailure(int code);
    // Returns once every event queued so far has been delivered.
    void drain();
    // Ids are random unless a test fixes the next one (0 takes a random one again).
    void setNextId(uint32_t id);

    struct Impl;

private:
    std::shared_ptr<Impl> m;
};

// The loopback stand-in between processes: one UDP socket and one thread a session.
class LoopbackNearbyAir : public NearbyAir
{
public:
    static constexpr int kDefaultPort = 31040;
    static constexpr int kLoopbackPorts = 8;
    // A peer unheard for this long is gone.
    static constexpr int kPeerSilenceMs = 2000;
    static constexpr int kBeaconMs = 200;

    // firstPort 0: TESSIM_NEARBY_PORT or the default.
    explicit LoopbackNearbyAir(int firstPort = 0);
    std::shared_ptr<NearbySession> createSession(const std::string& sessionId) override;
    int firstPort() const { return FirstPort; }

private:
    int FirstPort;
};

// The air the game uses: the one installed, else a loopback air made on first use.
std::shared_ptr<NearbyAir> nearbyAir();
// Null puts the default back.
void setNearbyAir(std::shared_ptr<NearbyAir> air);
} // namespace platform
