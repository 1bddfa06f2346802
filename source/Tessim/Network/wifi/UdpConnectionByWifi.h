#pragma once
// The transport of the Wi-Fi and online styles: the unicast UDP module for peer traffic and a broadcast
// socket on the discovery port, on which hosting devices announce their rooms and joining devices hear
// them. It follows the network's reachability and rebuilds both sockets when the network comes back.
#include "Network/NetworkConnection.h"
#include "Network/NetworkStyle.h"
#include "Network/wifi/FrameBuffer.h"
#include <deque>
#include <string>
#include <vector>

class CMyIPhoneSocket;
class CNetConnectionModuleUdp;

class CUdpConnectionByWifi : public CNetworkConnection
{
public:
    // Own announcements remembered for the filter.
    static constexpr size_t kRememberedAnnouncements = 4;
    // Own announcements and datagrams that are not frames skipped in one ReceivePacket before it gives up
    // for this call.
    static constexpr int kMaxSkippedPerReceive = 256;

    explicit CUdpConnectionByWifi(ENV::MULTI_PLAYER_STYLE style);
    ~CUdpConnectionByWifi() override;

    // The module's ports (the game port) and the discovery port of the settings (6654).
    using CNetworkConnection::LoadConfig;
    void LoadConfig(char* a, char* b) override;
    bool init() override;
    void Update() override;
    bool InitBroadcast() override;
    bool ReleaseBroadcast() override;
    bool Broadcast(CDataPacketBase* packet) override;
    bool ReceivePacket(CDataPacketBase*& out) override;
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override;
    // The module's address: this device's IP text and its unicast port.
    MyIPAddress GetLocalAddr() override;

    CNetConnectionModuleUdp* GetModule() const { return m_pUdpModule; }
    CMyIPhoneSocket* GetBroadcastSocket() const { return m_pBroadcastSocket; }
    // The port the broadcast socket is bound to, and the configured discovery port.
    int GetBoundBroadcastPort() const;
    int GetConfiguredBroadcastPort() const { return m_nBroadcastPort; }

private:
    // A datagram of our own broadcast socket that carries bytes this transport announced.
    bool IsOwnAnnouncement(const std::string& ip, int port, const unsigned char* data, int n) const;
    void RefreshDeviceState();
    void StartSockets();

    ENV::MULTI_PLAYER_STYLE m_eStyle;
    CNetConnectionModuleUdp* m_pUdpModule;
    MyIPAddress* m_pBroadcastAddress;
    CMyIPhoneSocket* m_pBroadcastSocket;
    CFrameBuffer m_Recv;
    char m_SendBuffer[MyDefaultDataPacket::kMaxFrame];
    std::string m_strLastSenderIp;
    int m_nLastSenderPort;
    int m_nBroadcastPort;
    int m_nRefused = 0;
    std::deque<std::vector<unsigned char>> m_OwnAnnouncements;
};
