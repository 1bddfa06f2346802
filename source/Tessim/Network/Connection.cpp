/*
 * Carries fixed-size game messages between two connection objects and tracks whether each link is
 * alive. A send writes the message into a game-data packet. The receiving end decodes it with
 * ReadMessage, queues it with PushMessage, and each kind's Update hands on at most the oldest
 * message through HandOn. StartPalmus, StopPalmus, Update and OnPalmus share the keep-alive state
 * (sequence, waiting flag, send and answer times). Update sends a ping, the peer's HandOn echoes
 * it back, and OnPalmus accepts the echo. A direct link delivers straight into its partner's
 * inbox; a socket link goes through the network engine and keeps only what matches its address and
 * id.
 */
#include "Network/Connection.h"
#include "Common/Root.h"
#include "Network/NetworkHost.h"
#include <cstring>

// A new connection is active, has id -1 and has the keep-alive off. The last-answer time is set
// from the send time exactly as StartPalmus sets it.
CConnection::CConnection(const MyIPAddress& address)
    : CPacketObserver(PACKET_GAME_DATA), m_Address(address), m_nConnectionType(CONNECTION_DIRECT),
      m_nConnectionId(-1), m_bPalmusWaiting(0), m_nPalmusSendTime(NetGetCurMTime()),
      m_nLastPalmusTime(NetClockBefore(m_nPalmusSendTime, kPalmusIntervalMs)), m_nPalmusSeq(0),
      m_fAveragePing(0.0f), m_nTotalPing(0), m_nPingCount(0), m_bActive(1), m_nObserverId(-1),
      m_pEventHandler(nullptr), m_bPalmus(0), m_pAlive(std::make_shared<bool>(true))
{
}

// HandOn holds a copy of this flag, so clearing it is how HandOn learns that its handler deleted
// the connection.
CConnection::~CConnection()
{
    *m_pAlive = false;
}

void CConnection::StartPalmus()
{
    // A second start is ignored and keeps the outstanding ping. Neither start nor stop resets the
    // ping totals, so the average spans every run.
    if (m_bPalmus) return;
    const unsigned now = NetGetCurMTime();
    m_nPalmusSeq = 0;
    m_bPalmusWaiting = 0;
    m_bPalmus = 1;
    m_nPalmusSendTime = now;
    m_nLastPalmusTime = NetClockBefore(now, kPalmusIntervalMs);
}

void CConnection::StopPalmus()
{
    const unsigned now = NetGetCurMTime();
    // This revives a link that Update marked dead. m_bActive is cleared only in Update and set
    // again only here.
    m_bActive = 1;
    m_bPalmus = 0;
    // With the waiting flag cleared, OnPalmus ignores the answer to any ping still in flight.
    m_bPalmusWaiting = 0;
    m_nPalmusSendTime = now;
    m_nLastPalmusTime = NetClockBefore(now, kPalmusIntervalMs);
    m_nPalmusSeq = 0;
}

void CConnection::OnPalmus(SMessageData* answer)
{
    // Only the answer to the ping out now counts: a late answer to an earlier ping (one sent before the
    // keep-alive was restarted) would otherwise give a wrong round trip and keep a dead link alive.
    if (!answer || !m_bPalmusWaiting || static_cast<unsigned char>(answer->seat) != m_nPalmusSeq) return;
    // The sequence counts 0 to kPalmusSeqMax and then wraps: 99 becomes 100, and 100 becomes 0.
    m_nPalmusSeq = m_nPalmusSeq + 1 > kPalmusSeqMax ? 0 : m_nPalmusSeq + 1;
    const unsigned now = NetGetCurMTime();
    m_nLastPalmusTime = now;
    // The round trip is measured from the send in Update: a ping sent at 5000 and answered at 5063
    // gives 63 ms.
    const int roundTrip = static_cast<int>(NetElapsedMs(now, m_nPalmusSendTime));
    m_nTotalPing += roundTrip;
    ++m_nPingCount;
    // The average covers every accepted answer: answers of 40, 60 and 80 ms give 180 / 3 = 60.
    m_fAveragePing = static_cast<float>(m_nTotalPing) / static_cast<float>(m_nPingCount);
    NetConsole("Cur Ping time = %d\n", roundTrip);
    NetConsole("Average Ping time = %d\n", static_cast<int>(m_fAveragePing));
    m_bPalmusWaiting = 0;
}

void CConnection::Update()
{
    // While the keep-alive is off, the link is never declared dead.
    if (!m_bPalmus) return;
    const unsigned now = NetGetCurMTime();
    // After the clock went back the silence is counted from now, so the link still dies if it stays silent.
    if (NetClockWentBack(now, m_nLastPalmusTime)) m_nLastPalmusTime = now;
    if (NetClockWentBack(now, m_nPalmusSendTime)) m_nPalmusSendTime = now;
    // Only one ping is out at a time, and it is never resent. If its answer never comes, the death
    // check below ends the link.
    if (!m_bPalmusWaiting && NetElapsedMs(now, m_nLastPalmusTime) > kPalmusIntervalMs)
    {
        SMessageData ping;
        ping.Reset();
        ping.id = MSG_PALMUS_SEND;
        // The peer echoes this field back unchanged, and OnPalmus compares it.
        ping.seat = static_cast<signed char>(m_nPalmusSeq);
        SendData(&ping, SMessageData::kSize, false);
        m_bPalmusWaiting = 1;
        m_nPalmusSendTime = now;
    }
    const ENV::MULTI_PLAYER_STYLE style = GetTransportStyle();
    // Online allows 18 s of silence, Bluetooth 24 s, and every other style 10 s. For example, a
    // Wi-Fi link last answered at 2000 dies once more than 10000 ms have passed since.
    const unsigned limit = style == ENV::MULTI_PLAYER_STYLE_ONLINE      ? kDeathOnlineMs
                           : style == ENV::MULTI_PLAYER_STYLE_BLUETOOTH ? kDeathBluetoothMs
                                                                        : kDeathWifiMs;
    if (NetElapsedMs(now, m_nLastPalmusTime) > limit) m_bActive = 0;
}

void CConnection::PushMessage(const SMessageData& msg)
{
    if (m_MessageList.size() >= kMaxInbox)
    {
        NetWarning("A connection's inbox is full (%d messages); a received message is dropped.",
                   static_cast<int>(m_MessageList.size()));
        return;
    }
    m_MessageList.push_back(msg);
}

bool CConnection::ReadMessage(ContentDataPacket* packet, SMessageData& out)
{
    if (!packet) return false;
    // The int count is read first; it limits how many bytes of the text are used.
    DMessageType::TGameData data;
    if (!packet->getDataContent(&data, DMessageType::TGameDataDesc)) return false;
    char* text = nullptr;
    unsigned char length = 0;
    if (!packet->getString(text, length)) return false;
    int n = data.nLength;
    // The copy takes the smallest of the declared count, the text's length and the message size. A
    // count of 43 with a 10-byte text copies 10 bytes. A negative count copies nothing, yet the
    // call still returns true.
    if (n > length) n = length;
    if (n > SMessageData::kSize) n = SMessageData::kSize;
    unsigned char bytes[SMessageData::kSize];
    std::memset(bytes, 0, sizeof(bytes));
    bytes[0] = 255;
    bytes[1] = 255;
    if (n > 0) std::memcpy(bytes, text, static_cast<size_t>(n));
    // getString allocated the text with new[]; it is freed here on every path past that call.
    delete[] text;
    out.FromBytes(bytes);
    return true;
}

void CConnection::WriteMessage(ContentDataPacket& packet, const SMessageData& msg, int len)
{
    // len is clamped to 0..kSize, but the count written is always the full size. ReadMessage then
    // copies only the shorter text.
    if (len < 0) len = 0;
    if (len > SMessageData::kSize) len = SMessageData::kSize;
    unsigned char bytes[SMessageData::kSize];
    msg.ToBytes(bytes);
    DMessageType::TGameData data;
    data.nLength = SMessageData::kSize;
    packet.addDataContent(&data, DMessageType::TGameDataDesc);
    packet.addString(reinterpret_cast<const char*>(bytes), static_cast<unsigned char>(len));
}

void CConnection::HandOn()
{
    if (m_MessageList.empty()) return;
    // A copy is taken, so the ping can be turned into its answer after it leaves the inbox.
    SMessageData msg = m_MessageList.front();
    switch (static_cast<unsigned char>(msg.id))
    {
    case MSG_PALMUS_SEND:
    {
        // Answered whether or not this side runs its own keep-alive.
        m_MessageList.pop_front();
        // This runs before the answer goes out, so a socket link records the host's ping first.
        OnPingArrived();
        msg.id = MSG_PALMUS_BACK;
        SendData(&msg, SMessageData::kSize, false);
        return;
    }
    case MSG_PALMUS_BACK:
        m_MessageList.pop_front();
        OnPalmus(&msg);
        return;
    default:
        break;
    }
    if (!m_pEventHandler) return;
    // The handler may end this connection (a seat that leaves deletes its link); then nothing is touched.
    const std::shared_ptr<bool> alive = m_pAlive;
    // The handler receives a pointer into the inbox, which is only valid during the call.
    const int taken = m_pEventHandler->OnRecvData(&m_MessageList.front(), SMessageData::kSize);
    if (!*alive || !taken) return;
    // The handler may have emptied the inbox itself, so emptiness is checked again before popping.
    if (!m_MessageList.empty()) m_MessageList.pop_front();
}

CDirectConnection::CDirectConnection() : CConnection(MyIPAddress()), m_pTargetConnection(nullptr)
{
    m_nConnectionType = CONNECTION_DIRECT;
}

CDirectConnection::~CDirectConnection()
{
    // The partner forgets this object only if it points here, so it never sends to it once it is
    // gone.
    if (m_pTargetConnection) m_pTargetConnection->ResetDirectorConnectionTarget(this);
}

void CDirectConnection::ResetDirectorConnectionTarget(CConnection* c)
{
    if (m_pTargetConnection == c) m_pTargetConnection = nullptr;
}

void CDirectConnection::SendData(SMessageData* msg, int len, bool)
{
    if (!msg) return;
    // The id is stamped even when the message is then dropped. It is stored as one byte, so -1
    // travels as 255.
    msg->connectionId = static_cast<unsigned char>(m_nConnectionId);
    if (!m_pTargetConnection) return;
    ContentDataPacket packet;
    WriteMessage(packet, *msg, len);
    // Delivery is synchronous: the message sits in the partner's inbox until the partner's next
    // Update. The urgent flag changes nothing here.
    m_pTargetConnection->OnReceivePacket(&packet);
}

void CDirectConnection::OnReceivePacket(ContentDataPacket* packet)
{
    SMessageData msg;
    if (ReadMessage(packet, msg)) PushMessage(msg);
}

void CDirectConnection::Update()
{
    HandOn();
}

CSocketConnection::CSocketConnection(const MyIPAddress& peer, CNetworkEngine* engine)
    : CConnection(peer), m_pEngine(engine), m_bRoomPalmus(0), m_nRoomPalmusTime(0)
{
    m_nConnectionType = CONNECTION_SOCKET;
    if (!m_pEngine && Root::Get()) m_pEngine = Root::Get()->m_pNetworkEngine;
    // Without any engine the observer id stays -1 and every send is dropped.
    if (m_pEngine) m_nObserverId = m_pEngine->AddPacketObserver(this);
}

CSocketConnection::~CSocketConnection()
{
    if (!m_pEngine) return;
    // The peer is removed along with the observer, so nothing more arrives for this object.
    m_pEngine->RemovePeer(m_Address);
    m_pEngine->RemovePacketObserver(m_nObserverId);
}

ENV::MULTI_PLAYER_STYLE CSocketConnection::GetTransportStyle() const
{
    return m_pEngine ? m_pEngine->GetStyle() : ENV::MULTI_PLAYER_STYLE_NONE;
}

void CSocketConnection::SendData(SMessageData* msg, int len, bool urgent)
{
    if (!msg) return;
    msg->connectionId = static_cast<unsigned char>(m_nConnectionId);
    if (!m_pEngine) return;
    ContentDataPacket packet;
    packet.addInt(PACKET_GAME_DATA);
    WriteMessage(packet, *msg, len);
    if (!urgent)
    {
        m_pEngine->Send(m_Address, &packet, 0, MESSAGE_RELIABLE_ORDERED, 0, 0);
        return;
    }
    m_pEngine->Send(m_Address, &packet, 0, MESSAGE_UNRELIABLE, 0, 0);
    // Only the send side: receiving here would call observers (this one included) in the middle of the
    // caller's own frame step.
    m_pEngine->Flush();
}

void CSocketConnection::OnReceivePacket(ContentDataPacket* packet)
{
    // Every registered connection sees each game packet, so each one keeps only those from its own
    // peer.
    if (!packet || packet->getAddr() != m_Address) return;
    SMessageData msg;
    if (!ReadMessage(packet, msg)) return;
    // The byte is compared as signed, so id -1 matches the 255 that SendData writes for it.
    if (static_cast<signed char>(msg.connectionId) != m_nConnectionId) return;
    PushMessage(msg);
}

void CSocketConnection::Update()
{
    // The keep-alive runs first, so a message is still handed on in the frame the link is declared
    // dead.
    CConnection::Update();
    HandOn();
}

int CSocketConnection::GetWaitTime()
{
    if (!m_bPalmus) return 0;
    return static_cast<int>(NetElapsedMs(NetGetCurMTime(), m_nLastPalmusTime));
}

void CSocketConnection::HandleServerPalmus()
{
    // No room ping is recorded online, on the host, or for a non-human client; IsClientRoomActive
    // then stays true.
    if (GetTransportStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE) return;
    INetworkHost& host = GetNetworkHost();
    if (host.IsHost()) return;
    if (!host.IsHumanClientInRoom(this)) return;
    m_bRoomPalmus = 1;
    m_nRoomPalmusTime = NetGetCurMTime();
}

bool CSocketConnection::IsClientRoomActive()
{
    if (!m_bRoomPalmus) return true;
    const unsigned now = NetGetCurMTime();
    if (NetClockWentBack(now, m_nRoomPalmusTime)) m_nRoomPalmusTime = now;
    const unsigned limit =
        GetTransportStyle() == ENV::MULTI_PLAYER_STYLE_BLUETOOTH ? kDeathBluetoothMs : kDeathWifiMs;
    return NetElapsedMs(now, m_nRoomPalmusTime) <= limit;
}
