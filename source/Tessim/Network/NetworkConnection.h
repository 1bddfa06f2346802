#pragma once
// The transport under a network session: it sends and receives framed datagrams for one transport style
// (UDP on the local network, or the Bluetooth session) and tells whether its device can be used.
#include "Network/MyIPAddress.h"

class CDataPacketBase;

class CNetworkConnection
{
public:
    enum
    {
        // 0 and 1: usable (Wi-Fi: 1 reachable); 2: not usable.
        DEVICE_STATE_UNKNOWN = 0,
        DEVICE_STATE_AVAILABLE = 1,
        DEVICE_STATE_UNAVAILABLE = 2,
    };

    CNetworkConnection() : m_nDeviceState(DEVICE_STATE_UNKNOWN) {}
    virtual ~CNetworkConnection() {}
    CNetworkConnection(const CNetworkConnection&) = delete;
    CNetworkConnection& operator=(const CNetworkConnection&) = delete;

    // Opens sockets or sessions.
    virtual bool init() = 0;
    // One received frame as a new packet owned by the caller, its source address filled in; false when
    // nothing is waiting.
    virtual bool ReceivePacket(CDataPacketBase*& out) = 0;
    // One packet as a frame to one address; true when it went out whole.
    virtual bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) = 0;
    // One packet as a frame to everyone reachable; true when it went out.
    virtual bool Broadcast(CDataPacketBase* packet) = 0;
    virtual bool InitBroadcast() = 0;
    virtual bool ReleaseBroadcast() = 0;
    // Once a frame.
    virtual void Update() = 0;
    // This device's address on the transport.
    virtual MyIPAddress GetLocalAddr() = 0;
    virtual int GetDeviceState() { return m_nDeviceState; }
    // Reads the transport's configuration; the transports ignore both arguments.
    virtual void LoadConfig(char*, char*) {}
    void LoadConfig()
    {
        char a[64] = {};
        char b[64] = {};
        LoadConfig(a, b);
    }

protected:
    int m_nDeviceState;
};
