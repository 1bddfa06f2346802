#pragma once
// The application's one entry to local and online multiplayer networking: it picks the transport style,
// owns the network session with its peers and transport, sends packets to addresses with a chosen
// reliability, announces a hosted room by broadcast, and routes every received packet to the observers of
// its packet type. Under the online style everything goes to the online service's match server, whatever
// address the caller names. Main thread only: the application calls Update before its state machine runs
// and Flush after it.
#include "Network/DataPacket.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkPeer.h"
#include "Network/NetworkStyle.h"
#include <string>
#include <vector>

class CNetWorkSession;
class CNetworkConnection;

// The receiver of the packets of one packet type (the first int of the body).
class CPacketObserver
{
public:
    explicit CPacketObserver(int packetType) : m_nPacketType(packetType) {}
    virtual ~CPacketObserver() {}
    // The packet is a copy of its own, read position just after the packet type.
    virtual void OnReceivePacket(ContentDataPacket*) {}

    int m_nPacketType;
};

class CNetworkEngine
{
public:
    CNetworkEngine();
    ~CNetworkEngine();
    CNetworkEngine(const CNetworkEngine&) = delete;
    CNetworkEngine& operator=(const CNetworkEngine&) = delete;

    // Tears down whatever style ran (peers, transport, host cache) and starts the given one.
    void InitNetwork(ENV::MULTI_PLAYER_STYLE style);
    // The same over a given transport (owned from now on); tests use it.
    void InitNetwork(ENV::MULTI_PLAYER_STYLE style, CNetworkConnection* transport);
    // Only tears down.
    void ReleaseNetwork();
    // False while the transport's device cannot be used (state 2); true without a transport.
    bool IsDeviceAvailable() const;
    // This device's address on the transport, empty without one.
    MyIPAddress GetLocalAddr() const;
    // Queues the packet for the peer at `to` (created when new); it leaves at the next Flush. The third
    // argument is not used. False when the peer refused the packet (too large for any datagram).
    bool Send(MyIPAddress to, CDataPacketBase* packet, int unused, MESSAGE_RELIABILITY flags, int channel,
              unsigned priority);
    // The receive pump: the session's update, then every received packet to the observers of its type.
    void Update();
    // Every peer sends what it has queued.
    void Flush();
    // Finds or creates the peer and starts its connect handshake.
    void Connection(const MyIPAddress& address);
    // A peer at that address is connected.
    bool IsConnection(const MyIPAddress& address) const;
    // Drops the peer at that address without a farewell.
    void RemovePeer(const MyIPAddress& address);
    // Ids count up from 0 and are never given out again.
    int AddPacketObserver(CPacketObserver* observer);
    // An observer removed while packets are routed is not called afterwards.
    void RemovePacketObserver(int id);
    // Announces this device's room to everyone reachable; 0 (nothing sent) when no style is initialised.
    int BroadcastServer(int players, bool closed);

    ENV::MULTI_PLAYER_STYLE GetStyle() const { return m_eStyle; }
    bool IsInit() const { return m_bInit != 0; }
    CNetWorkSession* GetSession() const { return m_pSession; }
    size_t GetObserverCount() const;

    // The match server's address, pushed by the online service (the online manager writes them).
    unsigned char m_bMatchServerSet;
    std::string m_strMatchServerIp;
    int m_nMatchServerPort;

private:
    struct SObserver
    {
        int id;
        CPacketObserver* observer; // null once removed during a walk
    };
    void Teardown();
    void Route(CDataPacketBase* received);

    CNetWorkSession* m_pSession;
    unsigned char m_bInit;
    ENV::MULTI_PLAYER_STYLE m_eStyle;
    int m_nNextObserverId;
    std::vector<SObserver> m_Observers;
    // Routing walks in progress; removed entries are swept once none is.
    int m_nRouting;
};
