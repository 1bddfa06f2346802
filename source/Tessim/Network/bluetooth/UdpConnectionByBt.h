#pragma once
// The transport of the Bluetooth style: one nearby-device controller whose session finds the other devices
// of the game, connects to them and accepts their requests by itself, and the connected peers with their
// receive buffers. The controller's events arrive on the air's thread; every touch of the peers and the
// buffers is under one lock.
//
// Devices are connected to, and their requests accepted, only while the player hosts or looks for a room
// (INetworkHost::IsNearbyPlayWelcome); otherwise a request is denied and an available device left alone.
#include "Network/NetworkConnection.h"
#include "Network/DataPacket.h"
#include <atomic>
#include <list>
#include <mutex>

class CUdpConnectionByBt : public CNetworkConnection
{
public:
    // A peer's receive buffer holds one whole frame of the largest size and a datagram behind it.
    static constexpr int kPeerBuffer = MyDefaultDataPacket::kMaxFrame + 1500;
    // Updates without a controller before one is made again, and with one but no peer before it goes.
    static constexpr int kRecreateAfter = 89;
    static constexpr int kRecycleAfter = 1799;

    struct BT_PEER
    {
        int nPeerId = 0;
        unsigned char buffer[kPeerBuffer];
        int nLength = 0;
    };

    CUdpConnectionByBt();
    ~CUdpConnectionByBt() override;

    bool init() override;
    void Update() override;
    bool ReceivePacket(CDataPacketBase*& out) override;
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override;
    bool Broadcast(CDataPacketBase* packet) override;
    bool InitBroadcast() override { return true; }
    bool ReleaseBroadcast() override { return false; }
    // Over the air a device has no address of its own: receivers take the sender's peer id.
    MyIPAddress GetLocalAddr() override { return MyIPAddress(); }
    int GetDeviceState() override;

    // From the controller, on the air's thread.
    void ConnectionStateChanged(int code, const void* data, int length);
    void OnDataReceived(unsigned peer, const unsigned char* bytes, int length);

    int GetControllerIndex() const;
    int GetLastState() const;
    int GetIdleCount() const;
    size_t GetPeerCount() const;
    // The program-wide device state: 0, 1 once any peer was ever connected, 2 after a failure before that.
    static int GetProgramDeviceState();
    // Tests start each program afresh.
    static void ResetProgramDeviceState();

private:
    void CreateController();
    // Sends a frame to one peer in datagrams the air can carry; under the lock.
    void SendFrame(unsigned peer, int length);

    mutable std::mutex m_Lock;
    char m_SendBuffer[MyDefaultDataPacket::kMaxFrame];
    int m_nControllerIndex;
    std::list<BT_PEER> m_BtPeers;
    // Devices seen while they were not welcome, connected to once they are.
    std::list<int> m_WaitingPeers;
    int m_nLastState;
    int m_nIdleCount;
    // Whether devices may be connected now: written on the main thread, read on the air's.
    std::atomic<bool> m_bWelcome;
};
