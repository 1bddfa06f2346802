#include "Network/wifi/UdpConnectionByWifi.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkHost.h"
#include "Network/NetworkSettings.h"
#include "Network/wifi/NetConnectionModuleUdp.h"
#include "Network/wifi/NetReachability.h"
#include <cstring>
#include <sys/socket.h>

CUdpConnectionByWifi::CUdpConnectionByWifi(ENV::MULTI_PLAYER_STYLE style)
    : m_eStyle(style), m_pUdpModule(new CNetConnectionModuleUdp(style)),
      m_pBroadcastAddress(new MyIPAddress()), m_pBroadcastSocket(nullptr), m_nLastSenderPort(0),
      m_nBroadcastPort(NetworkSettings::kDefaultDiscoveryPort)
{
    std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
    Reachability_Init();
}

CUdpConnectionByWifi::~CUdpConnectionByWifi()
{
    Reachability_Destroy();
    delete m_pBroadcastSocket;
    delete m_pBroadcastAddress;
    delete m_pUdpModule;
}

void CUdpConnectionByWifi::LoadConfig(char* a, char* b)
{
    m_pUdpModule->LoadConfig(a, b);
    m_nBroadcastPort = GetNetworkSettings().discoveryPort;
    m_pBroadcastAddress->setBroadcastPort(m_nBroadcastPort);
}

void CUdpConnectionByWifi::StartSockets()
{
    LoadConfig();
    m_pUdpModule->init();
    InitBroadcast();
}

bool CUdpConnectionByWifi::init()
{
    m_nDeviceState = Reachability_IsWifiNetWorkEnable() ? DEVICE_STATE_AVAILABLE : DEVICE_STATE_UNAVAILABLE;
    StartSockets();
    return true;
}

void CUdpConnectionByWifi::RefreshDeviceState()
{
    m_nDeviceState = Reachability_IsWifiNetWorkEnable() ? DEVICE_STATE_AVAILABLE : DEVICE_STATE_UNAVAILABLE;
}

void CUdpConnectionByWifi::Update()
{
    const bool reachable = Reachability_IsWifiNetWorkEnable();
    if (reachable && m_nDeviceState == DEVICE_STATE_UNAVAILABLE)
    {
        // The network came back, perhaps on another address: both sockets start afresh.
        delete m_pUdpModule;
        m_pUdpModule = nullptr;
        ReleaseBroadcast();
        m_Recv.clear();
        m_OwnAnnouncements.clear();
        m_pUdpModule = new CNetConnectionModuleUdp(m_eStyle);
        StartSockets();
        m_nDeviceState = DEVICE_STATE_AVAILABLE;
    }
    else
        m_nDeviceState = reachable ? DEVICE_STATE_AVAILABLE : DEVICE_STATE_UNAVAILABLE;
    m_pUdpModule->Update();
}

bool CUdpConnectionByWifi::InitBroadcast()
{
    if (m_pBroadcastSocket) return true;
    m_pBroadcastSocket = new CMyIPhoneSocket(nullptr, 0, nullptr);
    if (!m_pBroadcastSocket->CreateUdpSocket())
    {
        NetWarning("The discovery socket cannot be opened.");
        delete m_pBroadcastSocket;
        m_pBroadcastSocket = nullptr;
        return false;
    }
    char ip[64] = {};
    if (m_pBroadcastSocket->GetLocalIP(ip)) m_pBroadcastAddress->setIP(ip);
    // Every game on this machine listens on the discovery port together: a broadcast reaches each socket
    // that shares it. A port held by another program without sharing still moves the bind up.
    const int reuse = 1;
    setsockopt(m_pBroadcastSocket->GetDescriptor(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    // Broadcasts only reach a socket bound to every interface; online no broadcast is awaited, and the socket
    // listens on the local address alone when one is set. A server of one address listens there alone.
    const NetworkSettings& settings = GetNetworkSettings();
    const char* at =
        m_eStyle == ENV::MULTI_PLAYER_STYLE_ONLINE ? settings.localAddress : settings.bindAddress;
    const int bound = m_pBroadcastSocket->Bind(at, static_cast<unsigned short>(m_nBroadcastPort));
    if (bound <= 0)
    {
        NetWarning("The discovery socket cannot be bound from port %d on.", m_nBroadcastPort);
        delete m_pBroadcastSocket;
        m_pBroadcastSocket = nullptr;
        return false;
    }
    if (bound != m_pBroadcastAddress->getBroadcastPort()) m_pBroadcastAddress->setBroadcastPort(bound);
    m_pBroadcastSocket->SetBroadcast();
    return true;
}

bool CUdpConnectionByWifi::ReleaseBroadcast()
{
    if (m_pBroadcastSocket)
    {
        m_pBroadcastSocket->CloseSocket();
        delete m_pBroadcastSocket;
        m_pBroadcastSocket = nullptr;
    }
    m_Recv.clear();
    return true;
}

int CUdpConnectionByWifi::GetBoundBroadcastPort() const
{
    return m_pBroadcastAddress->getBroadcastPort();
}

bool CUdpConnectionByWifi::Broadcast(CDataPacketBase* packet)
{
    if (!packet || !m_pBroadcastSocket) return false;
    std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
    int length = 0;
    packet->Packet2String(m_SendBuffer, length);
    if (length <= 0) return false;

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_SendBuffer);
    m_OwnAnnouncements.emplace_back(bytes, bytes + length);
    while (m_OwnAnnouncements.size() > kRememberedAnnouncements)
        m_OwnAnnouncements.pop_front();

    const int port = m_pBroadcastAddress->getBroadcastPort();
    const int sent = m_pBroadcastSocket->SendBroadcast(m_SendBuffer, length, port);
    // A bind that moved up still reaches the devices listening on the configured port.
    if (m_nBroadcastPort != port) m_pBroadcastSocket->SendBroadcast(m_SendBuffer, length, m_nBroadcastPort);
    if (sent == length) return true;
    RefreshDeviceState();
    return false;
}

bool CUdpConnectionByWifi::IsOwnAnnouncement(const std::string& ip, int port, const unsigned char* data,
                                             int n) const
{
    // Our broadcasts leave from the discovery socket, from this device's address (or the loopback
    // network's). Another game on this machine sends from the same address and port, so only the bytes
    // tell an announcement of ours from its: they carry each sender's own unicast port and send time.
    if (port != m_pBroadcastAddress->getBroadcastPort()) return false;
    if (ip != m_pBroadcastAddress->getIP() && ip.compare(0, 4, "127.") != 0) return false;
    for (const auto& own : m_OwnAnnouncements)
        if (static_cast<int>(own.size()) == n && std::memcmp(own.data(), data, static_cast<size_t>(n)) == 0)
            return true;
    return false;
}

bool CUdpConnectionByWifi::ReceivePacket(CDataPacketBase*& out)
{
    out = nullptr;
    if (m_pUdpModule->ReceivePacket(out)) return true;
    // Our own announcements are dropped unread; datagrams that are not frames are dropped, and reading goes
    // on.
    auto own = [](const void* self, const std::string& ip, int port, const unsigned char* data, int n)
    { return static_cast<const CUdpConnectionByWifi*>(self)->IsOwnAnnouncement(ip, port, data, n); };
    SFrameSocket from{
        m_pBroadcastSocket, m_Recv, m_strLastSenderIp, m_nLastSenderPort, m_nRefused, "discovery", own, this};
    return ReceiveFrame(from, kMaxSkippedPerReceive, out);
}

bool CUdpConnectionByWifi::SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet)
{
    if (m_pUdpModule->SendPacketTo(to, packet)) return true;
    RefreshDeviceState();
    return false;
}

MyIPAddress CUdpConnectionByWifi::GetLocalAddr()
{
    return m_pUdpModule->GetLocalAddr();
}
