/*
 * Forwards every network operation to the one session the constructor creates and the destructor
 * deletes. Each InitNetwork first tears down whatever style ran: the session is released and the
 * socket layer cleaned up. Only then are sockets started and the session brought up for the new
 * style. Update runs the session, routes each received packet to the observers registered for the
 * first int of its body, and then deletes the packet. Observers removed while packets are routed
 * are nulled and swept once the outermost walk ends. Under the online style, Send redirects every
 * packet to the match server.
 */
#include "Network/NetworkEngine.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetWorkSession.h"
#include "Network/NetworkHost.h"
#include <algorithm>

CNetworkEngine::CNetworkEngine()
    : m_bMatchServerSet(0), m_nMatchServerPort(0), m_pSession(new CNetWorkSession()), m_bInit(0),
      m_eStyle(ENV::MULTI_PLAYER_STYLE_NONE), m_nNextObserverId(0), m_nRouting(0)
{
}

CNetworkEngine::~CNetworkEngine()
{
    // Teardown calls m_pSession->Release(), so it must run while the session still exists.
    Teardown();
    delete m_pSession;
    m_pSession = nullptr;
    m_Observers.clear();
}

void CNetworkEngine::Teardown()
{
    m_eStyle = ENV::MULTI_PLAYER_STYLE_NONE;
    m_pSession->Release();
    CMyIPhoneSocket::Clearup();
    m_bInit = 0;
}

void CNetworkEngine::InitNetwork(ENV::MULTI_PLAYER_STYLE style)
{
    // Tearing down first lets InitNetwork be called again without leaking the previous transport,
    // and keeps each Startup paired with one Clearup.
    Teardown();
    CMyIPhoneSocket::Startup();
    m_eStyle = style;
    m_pSession->Init(style);
    m_bInit = 1;
}

void CNetworkEngine::InitNetwork(ENV::MULTI_PLAYER_STYLE style, CNetworkConnection* transport)
{
    Teardown();
    CMyIPhoneSocket::Startup();
    m_eStyle = style;
    m_pSession->Init(style, transport);
    m_bInit = 1;
}

void CNetworkEngine::ReleaseNetwork()
{
    Teardown();
}

bool CNetworkEngine::IsDeviceAvailable() const
{
    // 2 is the unavailable device state, so states 0 and 1 both count as usable.
    return m_pSession->getDeviceState() != 2;
}

MyIPAddress CNetworkEngine::GetLocalAddr() const
{
    return m_pSession->GetLocalAddr();
}

bool CNetworkEngine::Send(MyIPAddress to, CDataPacketBase* packet, int, MESSAGE_RELIABILITY flags,
                          int channel, unsigned priority)
{
    // Only the IP and UDP port of `to` are replaced; the caller's other address fields pass
    // through unchanged.
    if (m_eStyle == ENV::MULTI_PLAYER_STYLE_ONLINE)
    {
        to.setIP(m_strMatchServerIp.c_str());
        to.setUdpPort(m_nMatchServerPort);
    }
    return m_pSession->Send(to, packet, flags, static_cast<unsigned char>(channel), priority);
}

void CNetworkEngine::Update()
{
    m_pSession->Update();
    CDataPacketBase* received = nullptr;
    // A mask of ~0 sets every channel's bit, so packets of every channel are taken, oldest first.
    while (m_pSession->ReceivePacket(received, ~0))
    {
        Route(received);
        // ReceivePacket hands ownership to the caller, and Route keeps no pointer to the packet,
        // so it is freed here.
        delete received;
        received = nullptr;
    }
}

void CNetworkEngine::Route(CDataPacketBase* received)
{
    ContentDataPacket typed(received);
    int type = 0;
    typed.getInt(type);

    ++m_nRouting;
    // Observers registered during the walk wait for the next packet; those removed during it are skipped.
    const size_t count = m_Observers.size();
    for (size_t i = 0; i < count; ++i)
    {
        CPacketObserver* observer = m_Observers[i].observer;
        if (!observer || observer->m_nPacketType != type) continue;
        // Each observer gets its own packet with the type read off, so one observer's reads cannot
        // move another's read position.
        ContentDataPacket copy(received);
        int skipped = 0;
        copy.getInt(skipped);
        observer->OnReceivePacket(&copy);
    }
    // Only the outermost walk sweeps the nulled entries, because erasing them during a nested walk
    // would shift the indices an outer walk is using.
    if (--m_nRouting == 0)
        m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                         [](const SObserver& o) { return o.observer == nullptr; }),
                          m_Observers.end());
}

void CNetworkEngine::Flush()
{
    m_pSession->Flush();
}

void CNetworkEngine::Connection(const MyIPAddress& address)
{
    m_pSession->connect(address);
}

bool CNetworkEngine::IsConnection(const MyIPAddress& address) const
{
    const CNetworkPeer* peer = m_pSession->getPeer(address);
    return peer && peer->GetState() == CNetworkPeer::STATE_CONNECTED;
}

void CNetworkEngine::RemovePeer(const MyIPAddress& address)
{
    m_pSession->RemovePeer(address);
}

int CNetworkEngine::AddPacketObserver(CPacketObserver* observer)
{
    const int id = m_nNextObserverId++;
    NetConsole("Add NetworkEngine Message Observer Id : %d \n", id);
    m_Observers.push_back({id, observer});
    return id;
}

void CNetworkEngine::RemovePacketObserver(int id)
{
    for (auto it = m_Observers.begin(); it != m_Observers.end(); ++it)
    {
        if (it->id != id || !it->observer) continue;
        // While routing is under way, erasing the entry would shift the walk's indices. The entry
        // is nulled instead, and the null check above keeps an id from being removed twice.
        if (m_nRouting > 0)
            it->observer = nullptr;
        else
            m_Observers.erase(it);
        NetConsole("Remove NetworkEngine Message Observer Id : %d \n", id);
        return;
    }
}

size_t CNetworkEngine::GetObserverCount() const
{
    // Nulled entries waiting to be swept do not count.
    return static_cast<size_t>(std::count_if(m_Observers.begin(), m_Observers.end(),
                                             [](const SObserver& o) { return o.observer != nullptr; }));
}

int CNetworkEngine::BroadcastServer(int players, bool closed)
{
    if (!m_bInit) return 0;
    INetworkHost& host = GetNetworkHost();
    const MyIPAddress local = GetLocalAddr();
    DMessageType::TBroadCastServerInfo info;
    info.strRoomName = host.GetRoomName();
    info.strReserved.clear();
    info.strIp = local.getIP();
    info.nUdpPort = local.getUdpPort();
    info.nBtPeerId = local.getBtPeerId();
    info.nGameMode = host.GetMultiGameMode();
    info.nPieceTimer = host.GetMultiPieceTimer();
    info.nPlayerCount = players;
    info.bClosed = closed;

    ContentDataPacket packet;
    // The packet type goes first, because receivers route on the first int of the body.
    packet.addInt(PACKET_ROOM_ANNOUNCE);
    packet.addDataContent(&info, DMessageType::TBroadCastServerInfoDesc);
    m_pSession->Broadcast(&packet);
    return 1;
}
