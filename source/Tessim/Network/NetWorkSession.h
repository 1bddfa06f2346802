#pragma once
// The network session: the transport of the current style, one reliable-UDP peer per remote address and
// the packets received for the engine. Each frame it polls the transport and hands every datagram to the
// peer of its source address (broadcast datagrams it takes apart itself), and at each flush it sends what
// every peer has queued. Main thread only.
#include "Network/DataPacket.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkPeer.h"
#include "Network/NetworkStyle.h"
#include <list>
#include <map>
#include <utility>

class CNetworkConnection;

class CNetWorkSession : public CNetworkPeerSink
{
public:
    // The data type of a broadcast datagram and the channel its packets are delivered on.
    static constexpr int kBroadcastDataType = 4;
    static constexpr int kBroadcastChannel = 30;
    // Peers at most. A datagram from a new address beyond it takes the place of the oldest idle peer with
    // nothing queued, or is dropped when there is none, so spoofed sources cannot grow the session.
    static constexpr size_t kMaxPeers = 32;
    // Datagrams taken from the transport in one update, and received packets waiting at most: a flood
    // waits in the system's socket buffer instead of the game's memory.
    static constexpr int kMaxDatagramsPerUpdate = 256;
    static constexpr size_t kMaxReceived = 1024;
    // One datagram can deliver many packets (held ordered messages too); beyond this many waiting, the
    // session drops what peers deliver, which only a peer flooding it can reach.
    static constexpr size_t kMaxReceivedHard = 4096;
    // Datagrams one peer may send in one flush (a full outgoing queue of 4,096 game messages needs 75).
    static constexpr int kMaxDatagramsPerPeerFlush = 256;

    CNetWorkSession();
    ~CNetWorkSession() override;
    CNetWorkSession(const CNetWorkSession&) = delete;
    CNetWorkSession& operator=(const CNetWorkSession&) = delete;

    // Creates and starts the transport of the style: Wi-Fi for 1 (online) and 2, none for any other.
    void Init(ENV::MULTI_PLAYER_STYLE style);
    // The same over a given transport (owned from now on), which is started here; tests use it.
    void Init(ENV::MULTI_PLAYER_STYLE style, CNetworkConnection* transport);
    // Flushes, releases the transport, forgets every peer and every received packet.
    void Release();
    void Update();
    void Flush();

    // The peer for `to` (found or created) queues a copy of the packet; false when it refused it.
    bool Send(const MyIPAddress& to, CDataPacketBase* packet, MESSAGE_RELIABILITY flags,
              unsigned char channel, unsigned priority);
    void connect(const MyIPAddress& address);
    CNetworkPeer* addPeer(const MyIPAddress& address);
    CNetworkPeer* getPeer(const MyIPAddress& address) const;
    void RemovePeer(const MyIPAddress& address);
    // Sends the packet to everyone reachable in a broadcast datagram (no peer, no acknowledgement).
    void Broadcast(CDataPacketBase* packet);
    // The oldest received packet whose channel's bit is set in the mask; the caller owns it.
    bool ReceivePacket(CDataPacketBase*& out, int mask);
    void addToReceivedPacketList(int channel, CDataPacketBase* packet) override;
    // Sends one ready datagram; when the transport refuses it, the peer at that address disconnects.
    void SendPacketTo(const MyIPAddress& to, CDataPacketBase& packet);
    MyIPAddress GetLocalAddr() const;
    int getDeviceState() const;

    ENV::MULTI_PLAYER_STYLE GetStyle() const { return m_eStyle; }
    size_t GetPeerCount() const { return m_Peers.size(); }
    size_t GetReceivedCount() const { return m_ReceivedList.size(); }
    CNetworkConnection* GetTransport() const { return m_pTransport; }

private:
    // The peer for a datagram's source: found, created, or null when the session is full of live peers.
    CNetworkPeer* PeerForDatagram(const MyIPAddress& from);
    CNetworkPeer* CreatePeer(const MyIPAddress& address);
    void DeletePeer(std::list<CNetworkPeer*>::iterator it);
    void TakeBroadcastApart(CDataPacketBase* datagram);
    void DropAllPeers();

    ENV::MULTI_PLAYER_STYLE m_eStyle;
    CNetworkConnection* m_pTransport;
    std::list<CNetworkPeer*> m_Peers;
    std::map<MyIPAddress, CNetworkPeer*> m_PeerIndex;
    std::list<std::pair<int, CDataPacketBase*>> m_ReceivedList;
    // This device's address when the transport was last looked at; the peers were reached through it.
    MyIPAddress m_LocalAddr;
};
