#pragma once
// The nearby-device session of the Bluetooth style and the table of up to 15 controllers through which the
// transport drives it. A controller owns one session of the platform's nearby air, is its delegate, and
// passes its events on to its transport as state codes:
//   1 unknown peer state, 2 connected, 3 disconnected, 5 unavailable, 6 connecting, 7 available,
//   8 connection request, 9 the session failed (the radio cannot be used).
// Sessions are slow to set up and take down, so a released controller may park its session for the next
// controller to take back, and sessions are taken down on background threads. A session is shared: it goes
// away when its last holder lets it go, so no thread ever waits on somebody else's reference.
#include <atomic>
#include <memory>
#include <string>

namespace platform
{
class NearbySession;
}
class CUdpConnectionByBt;

class BluetoothController;

enum
{
    BT_STATE_UNKNOWN = 1,
    BT_STATE_CONNECTED = 2,
    BT_STATE_DISCONNECTED = 3,
    BT_STATE_UNAVAILABLE = 5,
    BT_STATE_CONNECTING = 6,
    BT_STATE_AVAILABLE = 7,
    BT_STATE_REQUEST = 8,
    BT_STATE_FAILED = 9,
};

// Table slots 1 to 15 name controllers.
constexpr int kBtControllerSlots = 15;
// A controller's session identifier, and the time a connect request waits.
extern const char* const kBtSessionId;
constexpr int kBtConnectTimeoutMs = 20000;

// Each returns -2 for an index outside 1-15, else 0 (an empty slot does nothing).
// -2 for a null callback, -1 when every slot is taken, else the new controller's index.
int Net_CreateBluetoothController(int protocol, int mode, CUdpConnectionByBt* callback);
// Parks the session for reuse when `park` is set, else takes it down at once (on a background thread).
int Net_ReleaseObject(int index, bool park);
int Net_MakeAvailable(int index, bool available);
int Net_AcceptConnection(int index, unsigned peer);
int Net_DenyConnection(int index, unsigned peer);
int Net_ClientConnect(int index, unsigned peer);
int Net_SendData(int index, const void* bytes, int length, unsigned peer);
// This device's peer id in the controller's session, 0 without one.
unsigned Net_GetOwnPeerId(int index);
// The controller in a slot (tests look at it), null for an empty slot or a bad index.
std::shared_ptr<BluetoothController> Net_GetController(int index);

// Sessions parked and background threads running, for tests and shutdown.
size_t Net_ParkedSessionCount();
// Waits until no background thread runs (at most timeoutMs); true when none does.
bool Net_WaitBackgroundIdle(int timeoutMs);
// How long a parked session waits for a new controller: polls x pollMs (24 x 500 by default).
void Net_SetParkingWait(int polls, int pollMs);

class BluetoothController
{
public:
    // protocol 1 reliable data, else unreliable; mode 1 server, 2 client, else peer.
    BluetoothController(int protocol, int mode);
    ~BluetoothController();
    BluetoothController(const BluetoothController&) = delete;
    BluetoothController& operator=(const BluetoothController&) = delete;

    // A failure reported before the callback is set reaches it as soon as it is.
    void setCallback(CUdpConnectionByBt* callback);
    void makeAvailable(bool available);
    void connect(unsigned peer);
    void acceptConnection(unsigned peer);
    void denyConnection(unsigned peer);
    static std::string getStringForID(unsigned peer);
    std::string getDisplayNameForID(unsigned peer) const;
    unsigned getOwnID() const;
    void send(const void* bytes, int length, unsigned peer);
    void disConnectAll();
    void setDeallocDelay(bool park) { m_bDeallocDelay = park; }
    // Stops every call from the session into this controller, waiting for one under way.
    void detach();

    int GetState() const { return m_nState.load(); }
    int GetMode() const { return m_nMode; }
    const std::shared_ptr<platform::NearbySession>& GetSession() const { return m_pSession; }

    class Delegate;

private:
    friend class Delegate;
    void Report(int code, unsigned peer, bool withPeer);
    void OnData(unsigned peer, const unsigned char* bytes, size_t length);

    std::shared_ptr<platform::NearbySession> m_pSession;
    std::unique_ptr<Delegate> m_pDelegate;
    std::atomic<CUdpConnectionByBt*> m_pCallbackObj;
    int m_nMode;
    std::atomic<int> m_nState;
    bool m_bDeallocDelay;
};
