/*
 * Bridges one nearby-device controller to the game's packet transport. The controller's thread
 * delivers state codes to ConnectionStateChanged and bytes to OnDataReceived, which fill the peer
 * list, the waiting list and each peer's buffer. The main thread's Update, ReceivePacket,
 * SendPacketTo and Broadcast read and write that same state under m_Lock. Creating a controller
 * and connecting waiting peers are done after the lock is released. Update counts idle calls so it
 * can recreate a missing controller or take down one that has no peers.
 */
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "Network/NetworkHost.h"
#include "Network/bluetooth/BluetoothController.h"
#include "platform/Nearby.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// Shared by every transport in the program: 0 at start, 1 once any peer connected, 2 when a
// failure came before any connection; a later failure never overrides 1.
std::atomic<int> s_btDeviceState{0};

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Whether the bytes start with a whole frame (1), could still become one (0), or can never be one (-1).
int FrameReady(const unsigned char* b, int n)
{
    // The first two bytes must be fixed marker bytes, each checked only once it has arrived, so a
    // lone correct first byte answers 0 and a wrong one -1.
    if (n >= 1 && b[0] != 0xFF) return -1;
    if (n >= 2 && b[1] != 0xFD) return -1;
    if (n < MyDefaultDataPacket::kFrameHead) return 0;
    // The body length is big-endian in bytes 3 and 4: b[3]=0x01, b[4]=0x02 gives 258, so the frame
    // is whole once n reaches 258 + kFrameHead.
    const int body = (b[3] << 8) | b[4];
    if (body > MyDefaultDataPacket::kMaxBody) return -1;
    return n >= body + MyDefaultDataPacket::kFrameHead ? 1 : 0;
}
} // namespace

// Starts in state 3 (disconnected) with no controller; the welcome flag read here is refreshed by
// each Update.
CUdpConnectionByBt::CUdpConnectionByBt()
    : m_nControllerIndex(-1), m_nLastState(3), m_nIdleCount(0),
      m_bWelcome(GetNetworkHost().IsNearbyPlayWelcome())
{
    std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
}

CUdpConnectionByBt::~CUdpConnectionByBt()
{
    int index;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Cleared under the lock before release, so a state callback arriving meanwhile passes -1
        // to the Net_ calls, which then return -2 and do nothing.
        index = m_nControllerIndex;
        m_nControllerIndex = -1;
    }
    // Parks the session for the next transport; the controller's calls into this object end here.
    if (index > 0) Net_ReleaseObject(index, true);
}

int CUdpConnectionByBt::GetProgramDeviceState()
{
    return s_btDeviceState.load();
}

void CUdpConnectionByBt::ResetProgramDeviceState()
{
    s_btDeviceState = 0;
}

int CUdpConnectionByBt::GetDeviceState()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nDeviceState;
}

int CUdpConnectionByBt::GetControllerIndex() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nControllerIndex;
}

int CUdpConnectionByBt::GetIdleCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nIdleCount;
}

int CUdpConnectionByBt::GetLastState() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nLastState;
}

size_t CUdpConnectionByBt::GetPeerCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_BtPeers.size();
}

void CUdpConnectionByBt::CreateController()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Back to state 3 and idle 0, so Update waits a full kRecreateAfter or kRecycleAfter
        // period again.
        m_nLastState = 3;
        m_nIdleCount = 0;
    }
    // The controller may call back at once (a failure known before), so the lock is not held here.
    const int index = Net_CreateBluetoothController(2, 3, this);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Any failed creation is stored as -1; Update then counts idle calls and tries again after
        // kRecreateAfter.
        m_nControllerIndex = index > 0 ? index : -1;
    }
    // The controller was made with unreliable data (protocol 2) in peer mode (mode 3) and is made
    // available at once; a failed creation is not.
    if (index > 0) Net_MakeAvailable(index, true);
    SleepMs(10);
}

bool CUdpConnectionByBt::init()
{
    // Always true, even when creation failed; the index stays -1 and Update retries later.
    if (GetControllerIndex() > 0) return true;
    CreateController();
    return true;
}

void CUdpConnectionByBt::ConnectionStateChanged(int code, const void* data, int length)
{
    // The peer id is the first int of data; with no data or fewer bytes it stays 0.
    int peer = 0;
    if (data && length >= static_cast<int>(sizeof(int))) std::memcpy(&peer, data, sizeof(int));
    const bool welcome = m_bWelcome.load();
    std::lock_guard<std::mutex> lock(m_Lock);
    switch (code)
    {
    // Connected: the peer leaves the waiting list and gets one receive buffer, never a second one
    // for a repeated code.
    case 2:
    {
        m_WaitingPeers.remove(peer);
        bool known = false;
        for (const BT_PEER& p : m_BtPeers)
            known = known || p.nPeerId == peer;
        if (!known)
        {
            m_BtPeers.emplace_back();
            m_BtPeers.back().nPeerId = peer;
        }
        m_nDeviceState = DEVICE_STATE_AVAILABLE;
        s_btDeviceState = 1;
        m_nIdleCount = 0;
        break;
    }
    // Disconnected: the peer and any bytes still in its buffer go; with no peer left the device
    // state falls back to unknown.
    case 3:
        m_BtPeers.remove_if([peer](const BT_PEER& p) { return p.nPeerId == peer; });
        if (m_BtPeers.empty()) m_nDeviceState = DEVICE_STATE_UNKNOWN;
        break;
    case 5:
        m_WaitingPeers.remove(peer);
        break;
    case 7:
        // A device seen while the player is elsewhere waits for the player to host or look for a room.
        if (welcome)
            Net_ClientConnect(m_nControllerIndex, static_cast<unsigned>(peer));
        else if (std::find(m_WaitingPeers.begin(), m_WaitingPeers.end(), peer) == m_WaitingPeers.end())
            m_WaitingPeers.push_back(peer);
        // Sightings and requests count as activity and hold off the recycle in Update.
        m_nIdleCount = 0;
        break;
    case 8:
        if (welcome)
            Net_AcceptConnection(m_nControllerIndex, static_cast<unsigned>(peer));
        else
            Net_DenyConnection(m_nControllerIndex, static_cast<unsigned>(peer));
        m_nIdleCount = 0;
        break;
    // Failure marks the device unavailable only when no peer was ever connected in this program.
    case 9:
        if (s_btDeviceState.load() != 1)
        {
            m_nDeviceState = DEVICE_STATE_UNAVAILABLE;
            s_btDeviceState = 2;
        }
        break;
    default:
        break;
    }
    // Every code, known or not, is kept as the last state.
    m_nLastState = code;
}

void CUdpConnectionByBt::OnDataReceived(unsigned peer, const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0) return;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Bytes from a peer not in the list are dropped.
    for (BT_PEER& p : m_BtPeers)
    {
        if (p.nPeerId != static_cast<int>(peer)) continue;
        // What does not fit is dropped whole: half a datagram would corrupt the frame it belongs to.
        if (length > kPeerBuffer - p.nLength) return;
        std::memcpy(p.buffer + p.nLength, bytes, static_cast<size_t>(length));
        p.nLength += length;
        return;
    }
}

bool CUdpConnectionByBt::ReceivePacket(CDataPacketBase*& out)
{
    out = nullptr;
    std::lock_guard<std::mutex> lock(m_Lock);
    // At most one packet per call: peers are scanned in list order and the first whole frame found
    // is returned.
    for (BT_PEER& p : m_BtPeers)
    {
        if (p.nLength <= 0) continue;
        const int ready = FrameReady(p.buffer, p.nLength);
        if (ready == 0) continue; // the rest of the frame is still on its way
        ContentDataPacket* packet = nullptr;
        // used stays -1 when the bytes can never be a frame, so the branch below empties that
        // buffer.
        int used = -1;
        if (ready > 0)
        {
            packet = new ContentDataPacket();
            used = packet->String2Packet(reinterpret_cast<const char*>(p.buffer), p.nLength);
        }
        // A parse error or a count beyond the buffer drops all this peer had buffered, as the next
        // frame's start can no longer be found.
        if (used <= 0 || used > p.nLength)
        {
            delete packet;
            p.nLength = 0;
            continue;
        }
        // The bytes after the frame move to the front: 300 buffered and 120 used leaves 180 at
        // offset 0.
        std::memmove(p.buffer, p.buffer + used, static_cast<size_t>(p.nLength - used));
        p.nLength -= used;
        MyIPAddress from;
        // The sender's address is its peer id, which SendPacketTo matches against the peer list.
        from.setBtPeerId(p.nPeerId);
        packet->setAddr(from);
        out = packet;
        return true;
    }
    return false;
}

void CUdpConnectionByBt::SendFrame(unsigned peer, int length)
{
    // With a limit of 1000, a 2500-byte frame goes out as 1000, 1000 and 500.
    const int chunk = static_cast<int>(platform::NearbySession::kMaxDatagram);
    for (int at = 0; at < length; at += chunk)
        Net_SendData(m_nControllerIndex, m_SendBuffer + at, length - at < chunk ? length - at : chunk, peer);
}

bool CUdpConnectionByBt::SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet)
{
    if (!packet) return false;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const BT_PEER& p : m_BtPeers)
        {
            if (p.nPeerId != to.getBtPeerId()) continue;
            // Serialised only for the matching peer, into the send buffer the lock guards; found
            // is true even when serialising gave no bytes.
            std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
            int length = 0;
            packet->Packet2String(m_SendBuffer, length);
            if (length > 0) SendFrame(static_cast<unsigned>(p.nPeerId), length);
            found = true;
            break;
        }
    }
    // Sleeps 2 ms outside the lock after every call, matched or not.
    SleepMs(2);
    return found;
}

bool CUdpConnectionByBt::Broadcast(CDataPacketBase* packet)
{
    if (!packet) return false;
    bool sent = false;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_BtPeers.empty())
        {
            std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
            int length = 0;
            // Serialised once and the same bytes sent to each peer; true whenever any peer is
            // connected.
            packet->Packet2String(m_SendBuffer, length);
            for (const BT_PEER& p : m_BtPeers)
                if (length > 0) SendFrame(static_cast<unsigned>(p.nPeerId), length);
            sent = true;
        }
    }
    SleepMs(2);
    return sent;
}

void CUdpConnectionByBt::Update()
{
    // The host's answer is read here, on the main thread, for the air's thread to use.
    m_bWelcome = GetNetworkHost().IsNearbyPlayWelcome();
    std::list<int> waiting;
    int index;
    bool anyPeer;
    int idle;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // While the device counts as available the idle count stays 0.
        if (m_nDeviceState == DEVICE_STATE_AVAILABLE) m_nIdleCount = 0;
        index = m_nControllerIndex;
        anyPeer = !m_BtPeers.empty();
        if (index <= 0 || !anyPeer) ++m_nIdleCount;
        idle = m_nIdleCount;
        // Waiting peers are taken only while welcome and with a controller, and connected after
        // the lock is released.
        if (m_bWelcome.load() && index > 0) waiting.swap(m_WaitingPeers);
    }
    for (int peer : waiting)
        Net_ClientConnect(index, static_cast<unsigned>(peer));
    if (index <= 0)
    {
        // With kRecreateAfter 89, a controller is made again on the 90th idle update.
        if (idle > kRecreateAfter) CreateController();
        return;
    }
    // A controller without peers is taken down, not parked, on the 1800th idle update; the count
    // restarts, so a new one follows 90 updates later.
    if (!anyPeer && idle > kRecycleAfter)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_nControllerIndex = -1;
            m_nIdleCount = 0;
        }
        Net_ReleaseObject(index, false);
    }
}
