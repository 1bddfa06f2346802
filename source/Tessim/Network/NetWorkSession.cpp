/*
 * Runs a multiplayer session over one transport chosen by play style, keeping a peer per remote
 * address in a list plus an address index that must stay in step. Update ticks every peer and the
 * transport, drops all peers when the device's address changes, then drains a bounded number of
 * datagrams. Broadcast-typed datagrams are split into per-channel messages queued for
 * ReceivePacket; all others go to their sender's peer. Sends enter a peer's queue, and Flush pulls
 * ready datagrams from each peer and hands them to the transport, disconnecting a peer whose send
 * fails.
 */
#include "Network/NetWorkSession.h"
#include "Network/NetworkConnection.h"
#include "Network/NetworkHost.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "Network/wifi/UdpConnectionByWifi.h"

CNetWorkSession::CNetWorkSession() : m_eStyle(ENV::MULTI_PLAYER_STYLE_NONE), m_pTransport(nullptr) {}

CNetWorkSession::~CNetWorkSession()
{
    // The engine releases the session before deleting it; this only frees what a test may leave.
    delete m_pTransport;
    DropAllPeers();
    for (auto& entry : m_ReceivedList)
        delete entry.second;
}

void CNetWorkSession::Init(ENV::MULTI_PLAYER_STYLE style)
{
    CNetworkConnection* transport = nullptr;
    // Online and Wi-Fi share the UDP-over-Wi-Fi transport; any other style leaves the session
    // without a transport, so peers still tick but nothing is sent or received.
    switch (style)
    {
    case ENV::MULTI_PLAYER_STYLE_ONLINE:
    case ENV::MULTI_PLAYER_STYLE_WIFI:
        transport = new CUdpConnectionByWifi(style);
        break;
    case ENV::MULTI_PLAYER_STYLE_BLUETOOTH:
        transport = new CUdpConnectionByBt();
        break;
    default:
        break;
    }
    Init(style, transport);
}

void CNetWorkSession::Init(ENV::MULTI_PLAYER_STYLE style, CNetworkConnection* transport)
{
    // Re-initialising first releases the old transport, which flushes pending data and drops all
    // peers and queued packets.
    if (m_pTransport) Release();
    m_eStyle = style;
    // The session owns the transport from here on and deletes it in Release.
    m_pTransport = transport;
    if (m_pTransport)
    {
        m_pTransport->init();
        // Kept so Update can notice when the transport's address changes.
        m_LocalAddr = m_pTransport->GetLocalAddr();
    }
}

void CNetWorkSession::Release()
{
    // Flushing before the transport is deleted lets peers' pending datagrams still go out through
    // it.
    Flush();
    if (m_pTransport)
    {
        m_pTransport->ReleaseBroadcast();
        delete m_pTransport;
        m_pTransport = nullptr;
    }
    DropAllPeers();
    for (auto& entry : m_ReceivedList)
        delete entry.second;
    m_ReceivedList.clear();
    m_LocalAddr = MyIPAddress();
}

void CNetWorkSession::DropAllPeers()
{
    // The list owns the peers; the index only points into it, so both are cleared together.
    for (CNetworkPeer* peer : m_Peers)
        delete peer;
    m_Peers.clear();
    m_PeerIndex.clear();
}

void CNetWorkSession::Update()
{
    // Peers tick even without a transport, so their timers keep running.
    for (CNetworkPeer* peer : m_Peers)
        peer->Update();
    if (!m_pTransport) return;
    m_pTransport->Update();

    // A rebuilt transport on a new address: the remote ends know this device by the old one, so every link
    // made through it is gone. The connections above notice the silence; their sends start new peers.
    const MyIPAddress local = m_pTransport->GetLocalAddr();
    if (local != m_LocalAddr)
    {
        if (!m_Peers.empty())
            NetWarning("This device's address moved from %s:%d to %s:%d; its %d peers are dropped.",
                       m_LocalAddr.getIP(), m_LocalAddr.getUdpPort(), local.getIP(), local.getUdpPort(),
                       static_cast<int>(m_Peers.size()));
        DropAllPeers();
        m_LocalAddr = local;
    }

    // At most kMaxDatagramsPerUpdate per call, and none once kMaxReceived packets wait; the rest
    // stay in the transport for the next Update.
    for (int n = 0; n < kMaxDatagramsPerUpdate && m_ReceivedList.size() < kMaxReceived; ++n)
    {
        CDataPacketBase* datagram = nullptr;
        if (!m_pTransport->ReceivePacket(datagram) || !datagram) break;
        // A datagram whose sender has no peer and no free peer slot is dropped.
        if (datagram->getDataType() == kBroadcastDataType)
            TakeBroadcastApart(datagram);
        else if (CNetworkPeer* peer = PeerForDatagram(datagram->getAddr()))
            peer->HandleReceivedPacket(datagram);
        // The datagram is always freed here, so neither path may keep it.
        delete datagram;
    }
}

void CNetWorkSession::TakeBroadcastApart(CDataPacketBase* datagram)
{
    // Every message takes at least a head, so the walk ends within the datagram.
    TMessageHead head;
    while (ReadMessageHead(*datagram, head))
    {
        CDataPacketBase* packet = nullptr;
        datagram->getPacket(packet);
        if (!packet) continue;
        // An empty packet is what a length running past the datagram gives; a channel beyond the 32 that
        // the engine's mask can name would never be taken.
        if (packet->getMessageLen() == 0 || head.byChannel >= CNetworkPeer::kChannels)
        {
            delete packet;
            continue;
        }
        // One broadcast can queue several packets, so the list may pass kMaxReceived up to the
        // hard cap.
        addToReceivedPacketList(head.byChannel, packet);
    }
}

CNetworkPeer* CNetWorkSession::CreatePeer(const MyIPAddress& address)
{
    CNetworkPeer* peer = new CNetworkPeer(address, this);
    m_Peers.push_back(peer);
    // CreatePeer is reached only after getPeer missed, so an address never gets two peers.
    m_PeerIndex[address] = peer;
    return peer;
}

void CNetWorkSession::DeletePeer(std::list<CNetworkPeer*>::iterator it)
{
    // The index entry goes first because its key is read from the peer about to be deleted.
    m_PeerIndex.erase((*it)->GetAddress());
    delete *it;
    m_Peers.erase(it);
}

CNetworkPeer* CNetWorkSession::PeerForDatagram(const MyIPAddress& from)
{
    if (CNetworkPeer* peer = getPeer(from)) return peer;
    if (m_Peers.size() >= kMaxPeers)
    {
        // An idle peer with nothing queued holds nothing of value: data before a connection is delivered
        // at once and never acknowledged.
        auto victim = m_Peers.end();
        for (auto it = m_Peers.begin(); it != m_Peers.end(); ++it)
        {
            const CNetworkPeer* p = *it;
            if (p->GetState() == CNetworkPeer::STATE_IDLE && p->GetOutgoingCount() == 0 &&
                p->GetHandshakeCount() == 0 && p->GetUnconfirmedCount() == 0)
            {
                victim = it;
                break;
            }
        }
        // Every peer is busy: no slot can be freed and the caller drops the datagram.
        if (victim == m_Peers.end()) return nullptr;
        DeletePeer(victim);
    }
    return CreatePeer(from);
}

bool CNetWorkSession::Send(const MyIPAddress& to, CDataPacketBase* packet, MESSAGE_RELIABILITY flags,
                           unsigned char channel, unsigned priority)
{
    if (!packet) return false;
    // Sending to an unknown address creates its peer here, without the kMaxPeers eviction that
    // incoming datagrams go through.
    return addPeer(to)->AddToSendBuffer(packet, flags, channel, priority);
}

void CNetWorkSession::connect(const MyIPAddress& address)
{
    addPeer(address)->Connect();
}

CNetworkPeer* CNetWorkSession::addPeer(const MyIPAddress& address)
{
    if (CNetworkPeer* peer = getPeer(address)) return peer;
    return CreatePeer(address);
}

CNetworkPeer* CNetWorkSession::getPeer(const MyIPAddress& address) const
{
    auto it = m_PeerIndex.find(address);
    return it == m_PeerIndex.end() ? nullptr : it->second;
}

void CNetWorkSession::RemovePeer(const MyIPAddress& address)
{
    // Does nothing when no peer has this address.
    for (auto it = m_Peers.begin(); it != m_Peers.end(); ++it)
        if ((*it)->GetAddress() == address)
        {
            DeletePeer(it);
            return;
        }
}

void CNetWorkSession::Broadcast(CDataPacketBase* packet)
{
    if (!packet) return;
    ContentDataPacket datagram;
    datagram.setDataType(kBroadcastDataType);
    TMessageHead head;
    head.nMsgId = 0;
    head.nIndex = -1;
    // The head mirrors what TakeBroadcastApart reads: one head, then the packet, on
    // kBroadcastChannel with index -1.
    head.nSendTime = static_cast<int>(NetGetCurMTime());
    head.nEchoTime = 0;
    head.byType = 0;
    head.bySendCount = 0;
    head.byChannel = kBroadcastChannel;
    head.byFlags = 0;
    WriteMessageHead(datagram, head);
    datagram.addPacket(packet);
    // Without a transport the datagram is built and thrown away.
    if (m_pTransport) m_pTransport->Broadcast(&datagram);
}

bool CNetWorkSession::ReceivePacket(CDataPacketBase*& out, int mask)
{
    out = nullptr;
    for (auto it = m_ReceivedList.begin(); it != m_ReceivedList.end(); ++it)
    {
        const int channel = it->first;
        // Each mask bit selects a channel: mask 0x5 takes channels 0 and 2; the oldest matching
        // packet comes first.
        if (channel < 0 || channel >= 32 || !((static_cast<unsigned>(mask) >> channel) & 1u)) continue;
        out = it->second;
        // Once erased, the packet is no longer freed by the session; the caller holds it.
        m_ReceivedList.erase(it);
        return true;
    }
    return false;
}

void CNetWorkSession::addToReceivedPacketList(int channel, CDataPacketBase* packet)
{
    if (!packet) return;
    // Past the hard cap packets are deleted, so a flood of broadcasts cannot grow the queue
    // without bound.
    if (m_ReceivedList.size() >= kMaxReceivedHard)
    {
        delete packet;
        return;
    }
    m_ReceivedList.emplace_back(channel, packet);
}

void CNetWorkSession::SendPacketTo(const MyIPAddress& to, CDataPacketBase& packet)
{
    if (!m_pTransport) return;
    // A transport failure disconnects the peer of that address, if one exists.
    if (!m_pTransport->SendPacketTo(to, &packet))
        if (CNetworkPeer* peer = getPeer(to)) peer->Disconnect();
}

void CNetWorkSession::Flush()
{
    for (CNetworkPeer* peer : m_Peers)
    {
        // Each peer sends at most kMaxDatagramsPerPeerFlush datagrams per flush, so one busy peer
        // cannot starve the others.
        for (int n = 0; n < kMaxDatagramsPerPeerFlush; ++n)
        {
            ContentDataPacket datagram;
            // A nonzero result means the peer has more to send after this datagram.
            const int more = peer->GetToSendPacket(datagram);
            if (datagram.getMessageLen() > 0) SendPacketTo(peer->GetAddress(), datagram);
            // A datagram that stayed empty although more was due cannot make progress.
            if (!more || datagram.getMessageLen() == 0) break;
        }
    }
}

MyIPAddress CNetWorkSession::GetLocalAddr() const
{
    // Reads the transport's current address rather than the copy Update compares against.
    return m_pTransport ? m_pTransport->GetLocalAddr() : MyIPAddress();
}

int CNetWorkSession::getDeviceState() const
{
    return m_pTransport ? m_pTransport->GetDeviceState() : 0;
}
