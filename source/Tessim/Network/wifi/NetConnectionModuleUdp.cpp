#include "Network/wifi/NetConnectionModuleUdp.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkHost.h"
#include "Network/NetworkSettings.h"
#include <cstring>

CNetConnectionModuleUdp::CNetConnectionModuleUdp(ENV::MULTI_PLAYER_STYLE style)
    : m_eStyle(style), m_pLocalAddress(new MyIPAddress()), m_pSocket(nullptr), m_nLastSenderPort(0)
{
    std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
}

CNetConnectionModuleUdp::~CNetConnectionModuleUdp()
{
    delete m_pSocket;
    delete m_pLocalAddress;
}

void CNetConnectionModuleUdp::LoadConfig(char*, char*)
{
    const int port = GetNetworkSettings().gamePort;
    m_pLocalAddress->setTcpPort(port);
    m_pLocalAddress->setUdpPort(port);
}

bool CNetConnectionModuleUdp::init()
{
    if (!m_pSocket)
    {
        m_pSocket = new CMyIPhoneSocket(nullptr, 0, nullptr);
        if (!m_pSocket->CreateUdpSocket()) NetWarning("The game's UDP socket cannot be opened.");
    }
    if (m_eStyle == ENV::MULTI_PLAYER_STYLE_ONLINE)
    {
        // Online, the socket only talks to the match server. With a local address set it listens there alone
        // (on a port of the system's choosing); without one the system binds it at its first send.
        const char* local = GetNetworkSettings().localAddress;
        if (local[0] && m_pSocket->Bind(local, 0) <= 0)
            NetWarning("The game's UDP socket cannot be bound to %s.", local);
        return true;
    }

    char ip[64] = {};
    if (m_pSocket->GetLocalIP(ip)) m_pLocalAddress->setIP(ip);
    // Local games listen on every interface (the address above is only what this device tells others), a
    // server of one address there alone.
    const int bound = m_pSocket->Bind(GetNetworkSettings().bindAddress,
                                      static_cast<unsigned short>(m_pLocalAddress->getUdpPort()));
    if (bound > 0)
        m_pLocalAddress->setUdpPort(bound);
    else
        NetWarning("The game's UDP socket cannot be bound from port %d on.", m_pLocalAddress->getUdpPort());
    return true;
}

bool CNetConnectionModuleUdp::SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet)
{
    if (!packet || !m_pSocket) return false;
    std::memset(m_SendBuffer, 0, sizeof(m_SendBuffer));
    int length = 0;
    packet->Packet2String(m_SendBuffer, length);
    if (length <= 0) return false;
    return m_pSocket->SendTo(m_SendBuffer, length, to.getIP(), to.getUdpPort()) == length;
}

int ReceiveDatagram(CMyIPhoneSocket* socket, CFrameBuffer& buffer, std::string& senderIp, int& senderPort)
{
    if (!socket || buffer.room() <= 0 || socket->Select(CMyPlayerSocket::SELECT_READ) <= 0) return 0;
    char* ip = nullptr;
    int port = 0;
    const int n = socket->RecvFromUnkownIP(reinterpret_cast<char*>(buffer.tail()), buffer.room(), &ip, &port);
    senderIp = ip ? ip : "";
    senderPort = port;
    delete[] ip;
    return n > 0 ? n : 0;
}

void NoteRefusedDatagram(int& count, const char* socketName, const std::string& ip, int port)
{
    // A flood would fill the console: the first refusal and then one in 1,024 are told.
    if (count++ % 1024 == 0)
        NetWarning("A datagram on the %s socket from %s:%d is not a frame; dropped (%d so far).", socketName,
                   ip.c_str(), port, count);
}

bool ReceiveFrame(SFrameSocket& from, int most, CDataPacketBase*& out)
{
    out = nullptr;
    if (!from.buffer.empty())
    {
        out = from.buffer.TakeFrame(from.lastSenderIp.c_str(), from.lastSenderPort);
        if (out) return true;
        // The rest of that datagram was not a frame and is gone; the next datagram may be good.
        NoteRefusedDatagram(from.refused, from.name, from.lastSenderIp, from.lastSenderPort);
    }
    for (int read = 0; read < most; ++read)
    {
        std::string ip;
        int port = 0;
        const int n = ReceiveDatagram(from.socket, from.buffer, ip, port);
        if (n <= 0) return false;
        if (from.skip && from.skip(from.skipContext, ip, port, from.buffer.tail(), n))
        {
            from.buffer.discardTail();
            continue;
        }
        from.buffer.grow(n);
        out = from.buffer.TakeFrame(ip.c_str(), port);
        if (out)
        {
            from.lastSenderIp = ip;
            from.lastSenderPort = port;
            return true;
        }
        NoteRefusedDatagram(from.refused, from.name, ip, port);
    }
    return false;
}

bool CNetConnectionModuleUdp::ReceivePacket(CDataPacketBase*& out)
{
    SFrameSocket from{m_pSocket,  m_Recv, m_strLastSenderIp, m_nLastSenderPort,
                      m_nRefused, "game", nullptr,           nullptr};
    return ReceiveFrame(from, kMaxRefusedPerReceive, out);
}
