/*
 * Keeps a numbered table of Bluetooth controllers, each wrapping one nearby-air session and
 * passing its peer-state changes and datagrams on to a CUdpConnectionByBt callback. The Net_
 * functions are the entry points: Net_CreateBluetoothController fills a free slot, the others look
 * the slot up under the table lock and act through their own share of the controller, and
 * Net_ReleaseObject empties the slot and detaches the controller. A destroyed controller hands its
 * session to a detached background thread that takes it down. With parking, the session first
 * waits in a shared list where the next controller built can reuse it, before the thread finally
 * drops it.
 */
#include "Network/bluetooth/BluetoothController.h"
#include "Network/NetworkHost.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "platform/Nearby.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

// Identifier every session created here is given through createSession.
const char* const kBtSessionId = "VRTQ";

namespace
{
using Session = std::shared_ptr<platform::NearbySession>;

// The parked sessions and the background threads that take sessions down. It lives as long as the
// program, so a thread still waiting at exit never touches a destroyed object.
struct Background
{
    std::mutex mu;
    std::condition_variable cv;
    // Sessions waiting to be reused by the next constructor; the last one pushed is the first
    // taken.
    std::vector<Session> parked;
    // Detached threads still running, raised by StartThread and awaited by Net_WaitBackgroundIdle.
    int running = 0;
    // A parking release thread waits up to polls times pollMs for the list to empty, 24 × 500 =
    // 12000 ms by default.
    int polls = 24;
    int pollMs = 500;
};
Background& Bg()
{
    // Allocated once and never deleted, so it outlives static destruction.
    static Background* bg = new Background();
    return *bg;
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The count is raised before the thread exists, so Net_WaitBackgroundIdle cannot see zero while a
// thread is about to start; the thread lowers it and wakes every waiter once the body returns.
void StartThread(void (*body)(Session), Session session)
{
    {
        std::lock_guard<std::mutex> lock(Bg().mu);
        ++Bg().running;
    }
    // The lambda holds its own share of the session, so the session stays alive for the thread
    // even after every other holder lets go.
    std::thread(
        [body, session]() mutable
        {
            body(std::move(session));
            std::lock_guard<std::mutex> lock(Bg().mu);
            --Bg().running;
            Bg().cv.notify_all();
        })
        .detach();
}

// Runs on a background thread, so makeAvailable(true) returns at once and the session turns
// visible about 10 ms later.
void ThreadMakeAvailable(Session session)
{
    Sleep(10);
    session->setAvailable(true);
}

// Drops every peer, then waits 100 ms before hiding the session from discovery.
void TakeDown(const Session& session)
{
    session->disconnectAll();
    Sleep(100);
    session->setAvailable(false);
}

// Given a session (no parking), it takes that session down and ends its share; given null, it
// works on the parked list instead.
void ThreadRelease(Session session)
{
    Sleep(10);
    if (session)
    {
        TakeDown(session);
        Sleep(100);
        // Dropping this thread's share ends the session once nobody else holds it.
        return;
    }
    // The last parked session is taken down outside the lock, then put back so a new controller
    // can still reuse it.
    Background& bg = Bg();
    Session parked;
    {
        std::lock_guard<std::mutex> lock(bg.mu);
        if (!bg.parked.empty())
        {
            parked = bg.parked.back();
            bg.parked.pop_back();
        }
    }
    if (parked)
    {
        TakeDown(parked);
        std::lock_guard<std::mutex> lock(bg.mu);
        bg.parked.push_back(parked);
        parked.reset();
    }
    // Each pass waits at most pollMs and ends early once TakeParked empties the list; polls and
    // pollMs are read again on every pass.
    std::unique_lock<std::mutex> lock(bg.mu);
    for (int i = 0; i < bg.polls && !bg.parked.empty(); ++i)
        bg.cv.wait_for(lock, std::chrono::milliseconds(bg.pollMs), [&bg] { return bg.parked.empty(); });
    // Nothing reused it in time, so one session is removed here and its share dropped after the
    // lock is released.
    if (!bg.parked.empty())
    {
        parked = bg.parked.back();
        bg.parked.pop_back();
    }
    lock.unlock();
    parked.reset();
}

// A null session starts no thread. Parking pushes the session into the list and starts a release
// thread with no session of its own; otherwise the thread gets the session itself.
void ReleasePush(Session session, bool park)
{
    if (!session) return;
    if (park)
    {
        {
            std::lock_guard<std::mutex> lock(Bg().mu);
            Bg().parked.push_back(std::move(session));
        }
        StartThread(&ThreadRelease, nullptr);
    }
    else
        StartThread(&ThreadRelease, std::move(session));
}

// Hands the most recently parked session to a constructor and wakes release threads so their wait
// sees the shorter list.
Session TakeParked()
{
    std::lock_guard<std::mutex> lock(Bg().mu);
    if (Bg().parked.empty()) return nullptr;
    Session s = Bg().parked.back();
    Bg().parked.pop_back();
    Bg().cv.notify_all();
    return s;
}

// The table. The transport's callbacks reach it from the air's thread, so slots are read under a lock and
// a controller is used through a share of its own.
std::mutex g_TableMutex;
// Slot 0 is never used; valid slots run from 1 to kBtControllerSlots.
std::shared_ptr<BluetoothController> g_NetworkObjects[kBtControllerSlots + 1];
// The slot handed out last; the next search starts just after it.
int g_CurrentNetworkObjectIndex = 0;

bool ValidIndex(int index)
{
    return index >= 1 && index <= kBtControllerSlots;
}
} // namespace

// Turns session callbacks, which arrive on the air's thread, into BT_STATE codes for the owning
// controller.
class BluetoothController::Delegate : public platform::NearbyDelegate
{
public:
    explicit Delegate(BluetoothController* owner) : m_pOwner(owner) {}
    void nearbyPeerChanged(uint32_t peer, platform::NearbyPeerState state) override
    {
        NetConsole("BluetoothController:: session:peer:didChangeState");
        const std::string id = getStringForID(peer);
        switch (state)
        {
        case platform::NearbyPeerState::Available:
            NetConsole("Peer %s Available", id.c_str());
            m_pOwner->Report(BT_STATE_AVAILABLE, peer, true);
            break;
        case platform::NearbyPeerState::Unavailable:
            NetConsole("Peer %s Unavailable", id.c_str());
            m_pOwner->Report(BT_STATE_UNAVAILABLE, peer, true);
            break;
        case platform::NearbyPeerState::Connected:
            NetConsole("Peer %s Connected", id.c_str());
            m_pOwner->Report(BT_STATE_CONNECTED, peer, true);
            break;
        case platform::NearbyPeerState::Disconnected:
            NetConsole("Peer %s Disconnected", id.c_str());
            m_pOwner->Report(BT_STATE_DISCONNECTED, peer, true);
            break;
        case platform::NearbyPeerState::Connecting:
            NetConsole("Peer %s Connecting", id.c_str());
            m_pOwner->Report(BT_STATE_CONNECTING, peer, true);
            break;
        // Any other state is reported without a peer.
        default:
            NetConsole("session:peer:didChangeState: unknown state");
            m_pOwner->Report(BT_STATE_UNKNOWN, 0, false);
            break;
        }
    }
    void nearbyConnectionRequest(uint32_t peer) override
    {
        NetConsole("BluetoothController:: session:didReceiveConnectionRequestFromPeer %u", peer);
        m_pOwner->Report(BT_STATE_REQUEST, peer, true);
    }
    // Only the unavailable error is acted on. The failure is kept in m_nState even without a
    // callback, so setCallback can replay it.
    void nearbyFailed(int code) override
    {
        if (code != platform::kNearbyErrorUnavailable) return;
        m_pOwner->m_nState = BT_STATE_FAILED;
        if (CUdpConnectionByBt* cb = m_pOwner->m_pCallbackObj.load())
            cb->ConnectionStateChanged(BT_STATE_FAILED, nullptr, 0);
    }
    void nearbyData(uint32_t peer, const unsigned char* data, size_t length) override
    {
        m_pOwner->OnData(peer, data, length);
    }

private:
    // Raw back-pointer: detach clears the session's delegate before the controller and this
    // delegate go away.
    BluetoothController* m_pOwner;
};

// Protocol 1 gives m_nMode 0; any other protocol gives 1. A parked session is reused when one
// exists, otherwise a new one is created, and either way it is pointed at this controller's
// delegate.
BluetoothController::BluetoothController(int protocol, int mode)
    : m_pDelegate(new Delegate(this)), m_pCallbackObj(nullptr), m_nMode(protocol == 1 ? 0 : 1),
      m_nState(BT_STATE_UNKNOWN), m_bDeallocDelay(false)
{
    (void)mode; // the nearby air knows one kind of session: every device is a peer
    m_pSession = TakeParked();
    if (m_pSession)
        NetConsole("GKSession reuse");
    else
    {
        m_pSession = platform::nearbyAir()->createSession(kBtSessionId);
        NetConsole("GKSession alloc");
    }
    m_pSession->setDelegate(m_pDelegate.get());
}

BluetoothController::~BluetoothController()
{
    detach();
    // m_bDeallocDelay, set by Net_ReleaseObject, decides whether the session is parked for reuse
    // or taken down and ended.
    ReleasePush(std::move(m_pSession), m_bDeallocDelay);
}

void BluetoothController::detach()
{
    if (m_pSession) m_pSession->setDelegate(nullptr);
    m_pCallbackObj = nullptr;
}

// A failure reported before any callback was set is delivered now, so it is not lost between
// construction and this call.
void BluetoothController::setCallback(CUdpConnectionByBt* callback)
{
    m_pCallbackObj = callback;
    if (callback && m_nState.load() == BT_STATE_FAILED)
        callback->ConnectionStateChanged(BT_STATE_FAILED, nullptr, 0);
}

// The peer travels as a pointer to an int plus its size, or as null and 0 without a peer. m_nState
// changes only when a callback is present.
void BluetoothController::Report(int code, unsigned peer, bool withPeer)
{
    CUdpConnectionByBt* cb = m_pCallbackObj.load();
    if (!cb) return;
    int id = static_cast<int>(peer);
    cb->ConnectionStateChanged(code, withPeer ? &id : nullptr, withPeer ? static_cast<int>(sizeof(id)) : 0);
    m_nState = code;
}

void BluetoothController::OnData(unsigned peer, const unsigned char* bytes, size_t length)
{
    CUdpConnectionByBt* cb = m_pCallbackObj.load();
    if (!cb) return;
    // A datagram longer than the air allows was not ours: taking its first part would cut a frame.
    if (length > platform::NearbySession::kMaxDatagram)
    {
        NetWarning("A nearby datagram of %zu bytes from %u was refused.", length, peer);
        return;
    }
    cb->OnDataReceived(peer, bytes, static_cast<int>(length));
}

// Turning visible goes through a background thread holding its own share of the session; hiding
// happens at once.
void BluetoothController::makeAvailable(bool available)
{
    if (available)
        StartThread(&ThreadMakeAvailable, m_pSession);
    else
        m_pSession->setAvailable(false);
}

void BluetoothController::connect(unsigned peer)
{
    NetConsole("BluetoothController:: connect to %d", static_cast<int>(peer));
    m_pSession->connect(peer, kBtConnectTimeoutMs);
}

void BluetoothController::acceptConnection(unsigned peer)
{
    m_pSession->acceptConnection(peer);
}

void BluetoothController::denyConnection(unsigned peer)
{
    m_pSession->denyConnection(peer);
}

// Decimal text of the peer; 16 bytes hold the ten digits of any 32-bit value plus the terminator.
std::string BluetoothController::getStringForID(unsigned peer)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u", peer);
    return text;
}

std::string BluetoothController::getDisplayNameForID(unsigned peer) const
{
    return m_pSession->displayName(peer);
}

unsigned BluetoothController::getOwnID() const
{
    return m_pSession->ownId();
}

// A zero or negative length sends nothing.
void BluetoothController::send(const void* bytes, int length, unsigned peer)
{
    if (length <= 0) return;
    m_pSession->send(peer, bytes, static_cast<size_t>(length));
}

void BluetoothController::disConnectAll()
{
    m_pSession->disconnectAll();
}

// Returns the slot on success, -2 for a null callback and -1 when every slot is taken. The search
// wraps: with 4 slots and slot 4 last used, index goes 4 % 4 + 1 = 1, then 2, 3, 4.
int Net_CreateBluetoothController(int protocol, int mode, CUdpConnectionByBt* callback)
{
    if (!callback) return -2;
    int found = -1;
    {
        std::lock_guard<std::mutex> lock(g_TableMutex);
        int index = g_CurrentNetworkObjectIndex;
        for (int i = 0; i < kBtControllerSlots; ++i)
        {
            index = index % kBtControllerSlots + 1;
            if (!g_NetworkObjects[index])
            {
                found = index;
                break;
            }
        }
        if (found < 0) return -1;
        g_CurrentNetworkObjectIndex = found;
    }
    // The controller is built and given its callback without the table lock held, then stored in
    // the chosen slot.
    auto controller = std::make_shared<BluetoothController>(protocol, mode);
    controller->setCallback(callback);
    std::lock_guard<std::mutex> lock(g_TableMutex);
    g_NetworkObjects[found] = controller;
    return found;
}

std::shared_ptr<BluetoothController> Net_GetController(int index)
{
    if (!ValidIndex(index)) return nullptr;
    std::lock_guard<std::mutex> lock(g_TableMutex);
    return g_NetworkObjects[index];
}

// Empties the slot under the lock, then marks whether to park and detaches, so no more callbacks
// reach the connection. The controller ends when the last share, here or a caller's, drops. An
// empty slot still returns 0.
int Net_ReleaseObject(int index, bool park)
{
    if (!ValidIndex(index)) return -2;
    std::shared_ptr<BluetoothController> controller;
    {
        std::lock_guard<std::mutex> lock(g_TableMutex);
        controller.swap(g_NetworkObjects[index]);
    }
    if (!controller) return 0;
    controller->setDeallocDelay(park);
    controller->detach();
    return 0;
}

// Like the calls below, this returns -2 for a bad index and 0 otherwise, even when the slot is
// empty and nothing was done.
int Net_MakeAvailable(int index, bool available)
{
    if (!ValidIndex(index)) return -2;
    if (auto c = Net_GetController(index)) c->makeAvailable(available);
    return 0;
}

int Net_AcceptConnection(int index, unsigned peer)
{
    if (!ValidIndex(index)) return -2;
    if (auto c = Net_GetController(index)) c->acceptConnection(peer);
    return 0;
}

int Net_DenyConnection(int index, unsigned peer)
{
    if (!ValidIndex(index)) return -2;
    if (auto c = Net_GetController(index)) c->denyConnection(peer);
    return 0;
}

int Net_ClientConnect(int index, unsigned peer)
{
    if (!ValidIndex(index)) return -2;
    if (auto c = Net_GetController(index)) c->connect(peer);
    return 0;
}

int Net_SendData(int index, const void* bytes, int length, unsigned peer)
{
    if (!ValidIndex(index)) return -2;
    if (auto c = Net_GetController(index)) c->send(bytes, length, peer);
    return 0;
}

// 0 when the index is bad or the slot is empty.
unsigned Net_GetOwnPeerId(int index)
{
    auto c = Net_GetController(index);
    return c ? c->getOwnID() : 0;
}

size_t Net_ParkedSessionCount()
{
    std::lock_guard<std::mutex> lock(Bg().mu);
    return Bg().parked.size();
}

// True once no background thread is running, false when the timeout comes first.
bool Net_WaitBackgroundIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(Bg().mu);
    return Bg().cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return Bg().running == 0; });
}

// Release threads already waiting pick the new values up on their next pass.
void Net_SetParkingWait(int polls, int pollMs)
{
    std::lock_guard<std::mutex> lock(Bg().mu);
    Bg().polls = polls;
    Bg().pollMs = pollMs;
}
