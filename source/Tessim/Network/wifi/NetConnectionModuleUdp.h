#pragma once
// The unicast UDP side of the local-network transport: one socket bound to the game port (the next free
// one above it when it is taken), through which all peer traffic goes. Under the online style the socket
// stays unbound and the system gives it a port at its first send.
#include "Network/NetworkConnection.h"
#include "Network/NetworkStyle.h"
#include "Network/wifi/FrameBuffer.h"
#include <string>

class CMyIPhoneSocket;

class CNetConnectionModuleUdp : public CNetworkConnection
{
public:
    // Datagrams that are not frames dropped in one ReceivePacket before it gives up for this call: a bad
    // datagram is dropped and reading goes on, so a flood of them cannot hide the good ones behind it.
    static constexpr int kMaxRefusedPerReceive = 256;

    explicit CNetConnectionModuleUdp(ENV::MULTI_PLAYER_STYLE style);
    ~CNetConnectionModuleUdp() override;

    // The local address's UDP and TCP ports become the game port of the settings (31020).
    using CNetworkConnection::LoadConfig;
    void LoadConfig(char*, char*) override;
    bool init() override;
    bool ReceivePacket(CDataPacketBase*& out) override;
    bool SendPacketTo(const MyIPAddress& to, CDataPacketBase* packet) override;
    bool Broadcast(CDataPacketBase*) override { return false; }
    bool InitBroadcast() override { return false; }
    bool ReleaseBroadcast() override { return false; }
    void Update() override {}
    MyIPAddress GetLocalAddr() override { return *m_pLocalAddress; }

    CMyIPhoneSocket* GetSocket() const { return m_pSocket; }
    // Datagrams (or rests of datagrams) dropped because they were not frames.
    int GetRefusedCount() const { return m_nRefused; }

private:
    ENV::MULTI_PLAYER_STYLE m_eStyle;
    MyIPAddress* m_pLocalAddress;
    CMyIPhoneSocket* m_pSocket;
    CFrameBuffer m_Recv;
    char m_SendBuffer[MyDefaultDataPacket::kMaxFrame];
    std::string m_strLastSenderIp;
    int m_nLastSenderPort;
    int m_nRefused = 0;
};

// Receives one datagram from a socket that has one waiting (a zero-time poll first) into the buffer's free
// part. The byte count, 0 when nothing came; the sender's IP text and port.
int ReceiveDatagram(CMyIPhoneSocket* socket, CFrameBuffer& buffer, std::string& senderIp, int& senderPort);
// Counts a datagram that was not a frame and tells the console of the first and of every 1,024th.
void NoteRefusedDatagram(int& count, const char* socketName, const std::string& ip, int port);

// A socket whose datagrams carry frames, with what its reading keeps between calls: the buffer, the
// sender of the datagram whose frames are being taken, and the count of refused datagrams.
struct SFrameSocket
{
    CMyIPhoneSocket* socket;
    CFrameBuffer& buffer;
    std::string& lastSenderIp;
    int& lastSenderPort;
    int& refused;
    // The socket's name in the console lines.
    const char* name;
    // Datagrams dropped unread and uncounted (our own announcements); may be null.
    bool (*skip)(const void* context, const std::string& ip, int port, const unsigned char* data, int n);
    const void* skipContext;
};
// The next frame: one left in the buffer from the last datagram, else datagrams are read until one holds
// a frame. A datagram that is not a frame is noted and dropped and reading goes on, at most `most`
// datagrams a call, so a flood of bad ones cannot hide the good ones behind it. False when none came.
bool ReceiveFrame(SFrameSocket& from, int most, CDataPacketBase*& out);
