/*
 * Simulates nearby devices inside one process. One Impl, shared by the air and every session,
 * holds the session table, a queue of delegate calls and a worker thread that delivers them in
 * order. Session methods change shared state under Impl's mutex and post events; the worker runs
 * each outside the lock through the target's delegate slot, skipping sessions already destroyed.
 * The air can drop sends at random, refuse availability, fail every session, fix the next id and
 * wait until all events are delivered. nearbyAir() and setNearbyAir() pick the process-wide air, a
 * loopback one by default.
 */
#include "platform/Nearby.h"
#include "posix/NearbyDelegateSlot.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace platform
{
namespace
{
class InSession;
} // namespace

struct InProcessNearbyAir::Impl
{
    struct Event
    {
        // Held weakly, so a queued event neither keeps its session alive nor reaches it after
        // destruction.
        std::weak_ptr<InSession> target;
        std::function<void(NearbyDelegate*)> call;
    };

    std::mutex mu;
    std::condition_variable cv;
    std::deque<Event> queue;
    // True while a popped event runs outside the lock; drain() needs it because the queue is
    // already empty by then.
    bool delivering = false;
    bool stop = false;
    std::thread worker;
    // Raw pointers: each session is added in createSession and removed in its own destructor under
    // mu, so the map only holds live sessions.
    std::map<uint32_t, InSession*> sessions;
    // A fixed seed keeps the drop pattern repeatable until setLoss reseeds it.
    std::mt19937 lossRng{1};
    double loss = 0;
    bool radioOff = false;
    uint32_t nextId = 0;
    std::random_device entropy;

    // Under mu.
    void post(InSession* target, std::function<void(NearbyDelegate*)> call);
    // An id set by setNextId is used once and then cleared. Zero, or an id already in use, falls
    // back to random draws until a free nonzero value appears. For example, setNextId(7) while
    // session 7 exists gives a random id.
    uint32_t newId()
    {
        uint32_t id = nextId;
        nextId = 0;
        while (id == 0 || sessions.count(id))
            id = entropy();
        return id;
    }
    void run();
};

namespace
{
class InSession : public NearbySession, public std::enable_shared_from_this<InSession>
{
public:
    InSession(std::shared_ptr<InProcessNearbyAir::Impl> air, uint32_t id) : Air(std::move(air)), Id(id) {}
    // Under the air's lock, the session leaves the table and every other session's requests and
    // connections. Each connected peer is told Disconnected and, if both were available,
    // Unavailable; events for this session itself are never posted.
    ~InSession() override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        Air->sessions.erase(Id);
        for (auto& entry : Air->sessions)
        {
            InSession* other = entry.second;
            other->Requests.erase(Id);
            if (other->Connected.erase(Id))
                Air->post(other, [id = Id](NearbyDelegate* d)
                          { d->nearbyPeerChanged(id, NearbyPeerState::Disconnected); });
            if (Available && other->Available)
                Air->post(other, [id = Id](NearbyDelegate* d)
                          { d->nearbyPeerChanged(id, NearbyPeerState::Unavailable); });
        }
    }

    uint32_t ownId() const override { return Id; }
    // The worker's id lets a delegate replaced from inside a delivered call skip the lock that
    // this same call holds.
    void setDelegate(NearbyDelegate* delegate) override { Slot.set(delegate, Air->worker.get_id()); }
    void deliver(const std::function<void(NearbyDelegate*)>& call) { Slot.call(call); }

    // While the radio is off, turning on only reports a failure and leaves the state as it was.
    // Turning on tells each available other session about this one, and this one about each of
    // them; turning off tells only the others. Sessions that are not available hear nothing.
    void setAvailable(bool available) override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        if (available && Air->radioOff)
        {
            Air->post(this, [](NearbyDelegate* d) { d->nearbyFailed(kNearbyErrorUnavailable); });
            return;
        }
        if (available == Available) return;
        Available = available;
        for (auto& entry : Air->sessions)
        {
            InSession* other = entry.second;
            if (other == this || !other->Available) continue;
            const NearbyPeerState state =
                available ? NearbyPeerState::Available : NearbyPeerState::Unavailable;
            Air->post(other, [id = Id, state](NearbyDelegate* d) { d->nearbyPeerChanged(id, state); });
            if (available)
                Air->post(this, [id = other->Id](NearbyDelegate* d)
                          { d->nearbyPeerChanged(id, NearbyPeerState::Available); });
        }
    }
    bool isAvailable() const override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        return Available;
    }

    // Only an existing, available peer that is not yet connected can be asked; the timeout is
    // ignored. Asking again adds nothing to the peer's set but posts both events again.
    void connect(uint32_t peer, int) override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        auto it = Air->sessions.find(peer);
        if (it == Air->sessions.end() || !it->second->Available || Connected.count(peer)) return;
        it->second->Requests.insert(Id);
        Air->post(this,
                  [peer](NearbyDelegate* d) { d->nearbyPeerChanged(peer, NearbyPeerState::Connecting); });
        Air->post(it->second, [id = Id](NearbyDelegate* d) { d->nearbyConnectionRequest(id); });
    }
    // The request is consumed even when the peer is gone. Both sides are marked connected and
    // told.
    void acceptConnection(uint32_t peer) override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        auto it = Air->sessions.find(peer);
        if (!Requests.erase(peer) || it == Air->sessions.end()) return;
        if (!Connected.insert(peer).second) return;
        it->second->Connected.insert(Id);
        Air->post(this,
                  [peer](NearbyDelegate* d) { d->nearbyPeerChanged(peer, NearbyPeerState::Connected); });
        Air->post(it->second,
                  [id = Id](NearbyDelegate* d) { d->nearbyPeerChanged(id, NearbyPeerState::Connected); });
    }
    // The requester is not told, and its delegate stays at Connecting.
    void denyConnection(uint32_t peer) override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        Requests.erase(peer);
    }
    // Both sides hear Disconnected; a peer no longer in the table is only reported to this side.
    void disconnectAll() override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        for (uint32_t peer : Connected)
        {
            Air->post(this, [peer](NearbyDelegate* d)
                      { d->nearbyPeerChanged(peer, NearbyPeerState::Disconnected); });
            auto it = Air->sessions.find(peer);
            if (it == Air->sessions.end()) continue;
            it->second->Connected.erase(Id);
            Air->post(it->second, [id = Id](NearbyDelegate* d)
                      { d->nearbyPeerChanged(id, NearbyPeerState::Disconnected); });
        }
        Connected.clear();
    }
    bool send(uint32_t peer, const void* data, size_t length) override
    {
        if (!data || length == 0 || length > kMaxDatagram) return false;
        std::lock_guard<std::mutex> lock(Air->mu);
        auto it = Air->sessions.find(peer);
        if (!Connected.count(peer) || it == Air->sessions.end()) return false;
        // With loss set, a send may be dropped and still return true, so true means accepted, not
        // delivered. For example, loss 0.25 drops about one send in four.
        if (Air->loss > 0 && std::uniform_real_distribution<double>(0, 1)(Air->lossRng) < Air->loss)
            return true;
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        auto copy = std::make_shared<std::vector<unsigned char>>(bytes, bytes + length);
        Air->post(it->second,
                  [id = Id, copy](NearbyDelegate* d) { d->nearbyData(id, copy->data(), copy->size()); });
        return true;
    }
    std::string displayName(uint32_t peer) const override { return "Device " + std::to_string(peer); }
    size_t connectedCount() const override
    {
        std::lock_guard<std::mutex> lock(Air->mu);
        return Connected.size();
    }

    std::shared_ptr<InProcessNearbyAir::Impl> Air;
    const uint32_t Id;
    // Under the air's mutex.
    bool Available = false;
    std::set<uint32_t> Connected;
    std::set<uint32_t> Requests; // peers that asked this session to connect
    NearbyDelegateSlot Slot;
};
} // namespace

// Called with mu held. The target must be owned by a shared_ptr for weak_from_this to track it.
// notify_all wakes both the worker and any drain() waiter.
void InProcessNearbyAir::Impl::post(InSession* target, std::function<void(NearbyDelegate*)> call)
{
    queue.push_back({target->weak_from_this(), std::move(call)});
    cv.notify_all();
}

void InProcessNearbyAir::Impl::run()
{
    std::unique_lock<std::mutex> lock(mu);
    for (;;)
    {
        cv.wait(lock, [this] { return stop || !queue.empty(); });
        // The destructor clears the queue as it sets stop, so pending events are dropped rather
        // than delivered.
        if (queue.empty()) return; // stopping
        Event event = std::move(queue.front());
        queue.pop_front();
        delivering = true;
        lock.unlock();
        if (std::shared_ptr<InSession> target = event.target.lock()) target->deliver(event.call);
        // The last owner may have been this event; the session goes here, outside the lock.
        event.target.reset();
        lock.lock();
        delivering = false;
        cv.notify_all();
    }
}

InProcessNearbyAir::InProcessNearbyAir() : m(std::make_shared<Impl>())
{
    // The thread holds a raw Impl pointer; the join in the destructor ends it before the air lets
    // go of Impl.
    m->worker = std::thread([impl = m.get()] { impl->run(); });
}

// Sessions keep Impl alive after the air is gone, but their later events are never delivered. The
// join waits for a call already in flight.
InProcessNearbyAir::~InProcessNearbyAir()
{
    {
        std::lock_guard<std::mutex> lock(m->mu);
        m->stop = true;
        m->queue.clear();
        m->cv.notify_all();
    }
    m->worker.join();
}

// The name is not used; each session gets a fresh id from newId().
std::shared_ptr<NearbySession> InProcessNearbyAir::createSession(const std::string&)
{
    std::lock_guard<std::mutex> lock(m->mu);
    auto session = std::make_shared<InSession>(m, m->newId());
    m->sessions[session->ownId()] = session.get();
    return session;
}

// Reseeding with the same seed repeats the same drop pattern from here on.
void InProcessNearbyAir::setLoss(double probability, uint32_t seed)
{
    std::lock_guard<std::mutex> lock(m->mu);
    m->loss = probability;
    m->lossRng.seed(seed);
}

// Only affects later setAvailable(true) calls; sessions already available stay so.
void InProcessNearbyAir::setRadioOff(bool off)
{
    std::lock_guard<std::mutex> lock(m->mu);
    m->radioOff = off;
}

// Every registered session gets the failure, available or not.
void InProcessNearbyAir::injectFailure(int code)
{
    std::lock_guard<std::mutex> lock(m->mu);
    for (auto& entry : m->sessions)
        m->post(entry.second, [code](NearbyDelegate* d) { d->nearbyFailed(code); });
}

// Returns once the queue is empty and no call is running. Events that delegates post while being
// called are waited for too.
void InProcessNearbyAir::drain()
{
    std::unique_lock<std::mutex> lock(m->mu);
    m->cv.wait(lock, [this] { return m->stop || (m->queue.empty() && !m->delivering); });
}

void InProcessNearbyAir::setNextId(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m->mu);
    m->nextId = id;
}

namespace
{
std::mutex g_airMutex;
std::shared_ptr<NearbyAir> g_air;
} // namespace

// A loopback air is made on first use and shared until setNearbyAir replaces it; sessions already
// made keep their own air.
std::shared_ptr<NearbyAir> nearbyAir()
{
    std::lock_guard<std::mutex> lock(g_airMutex);
    if (!g_air) g_air = std::make_shared<LoopbackNearbyAir>();
    return g_air;
}

// Passing null makes the next nearbyAir() build a new loopback air.
void setNearbyAir(std::shared_ptr<NearbyAir> air)
{
    std::lock_guard<std::mutex> lock(g_airMutex);
    g_air = std::move(air);
}
} // namespace platform
