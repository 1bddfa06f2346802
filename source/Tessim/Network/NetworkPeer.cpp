#include "Network/NetworkPeer.h"
#include "Network/NetClock.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/random.h>

namespace
{
unsigned Now()
{
    return NetNowMs();
}

// The index after i, wrapping as the 32-bit counters on the wire do.
int Next(int i)
{
    return static_cast<int>(static_cast<unsigned>(i) + 1u);
}

bool g_bTrace = true;
CNetworkPeer::TokenSource g_TokenSource = nullptr;
void* g_TokenContext = nullptr;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// CIdRange

bool CIdRange::find(int x) const
{
    for (auto it = m_Ranges.rbegin(); it != m_Ranges.rend(); ++it)
    {
        if (it->second < x) return false;
        if (it->first <= x) return true;
    }
    return false;
}

bool CIdRange::insert(int x)
{
    // The first range whose high end is at or above x.
    auto it = std::lower_bound(m_Ranges.begin(), m_Ranges.end(), x,
                               [](const std::pair<int, int>& r, int v) { return r.second < v; });
    if (it != m_Ranges.end() && it->first <= x) return false;
    const bool joinsBelow =
        it != m_Ranges.begin() && std::prev(it)->second != INT_MAX && std::prev(it)->second + 1 == x;
    const bool joinsAbove = it != m_Ranges.end() && x != INT_MAX && it->first == x + 1;
    if (joinsBelow && joinsAbove)
    {
        std::prev(it)->second = it->second;
        m_Ranges.erase(it);
        return true;
    }
    if (joinsBelow)
    {
        std::prev(it)->second = x;
        return true;
    }
    if (joinsAbove)
    {
        it->first = x;
        return true;
    }
    m_Ranges.insert(it, {x, x});
    if (m_Ranges.size() > kMaxRanges)
    {
        m_Ranges[0].second = m_Ranges[1].second;
        m_Ranges.erase(m_Ranges.begin() + 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// CNetworkPeer

void CNetworkPeer::SetTrace(bool on)
{
    g_bTrace = on;
}

void CNetworkPeer::SetTokenSource(TokenSource source, void* context)
{
    g_TokenSource = source;
    g_TokenContext = context;
}

int CNetworkPeer::DrawToken()
{
    // The tokens are what keeps a forged handshake or disconnect from taking over a connection, so they come
    // from the system's random source, never from a generator seeded with the time. 0 stands for "no token".
    for (;;)
    {
        unsigned u = 0;
        if (g_TokenSource)
            u = static_cast<unsigned>(g_TokenSource(g_TokenContext));
        else if (getrandom(&u, sizeof u, 0) != static_cast<ssize_t>(sizeof u))
            u = static_cast<unsigned>(std::rand()) ^ (Now() << 11);
        const int token = static_cast<int>(u & 0x7FFFFFFFu);
        if (token != 0) return token;
    }
}

CNetworkPeer::CNetworkPeer(const MyIPAddress& address, CNetworkPeerSink* session)
    : m_nState(STATE_IDLE), m_nStateTime(Now()), m_Address(address), m_pSession(session), m_nNextMsgId(1),
      m_nLocalToken(0), m_nRemoteToken(0), m_nSrtt(0), m_nRttVar(0), m_nRto(kInitialRto),
      m_nOldestUnconfirmed(0), m_bResendCheck(false)
{
    ResetSent();
    ResetRecv();
}

CNetworkPeer::~CNetworkPeer() = default;

void CNetworkPeer::SetState(int state)
{
    m_nState = state;
    m_nStateTime = Now();
    if (state != STATE_CONNECTING) m_nConfirmedToken = 0;
    if (state == STATE_IDLE)
    {
        ResetSent();
        ResetRecv();
    }
}

void CNetworkPeer::ResetSent()
{
    m_nRemoteToken = 0;
    m_nLocalToken = DrawToken();
    for (auto& q : m_OutGoing)
        q.clear();
    m_PendingAcks.clear();
    m_ToBeConfirmed.clear();
    m_bResendCheck = false;
    std::memset(m_nSeqSend, 0, sizeof m_nSeqSend);
    std::memset(m_nOrderSend, 0, sizeof m_nOrderSend);
}

void CNetworkPeer::ResetRecv()
{
    m_nSrtt = 0;
    m_nRttVar = 0;
    m_nRto = kInitialRto;
    m_HeldList.clear();
    std::memset(m_nSeqRecv, 0, sizeof m_nSeqRecv);
    std::memset(m_nOrderRecv, 0, sizeof m_nOrderRecv);
    m_ReceivedIds.clear();
}

size_t CNetworkPeer::GetOutgoingCount() const
{
    size_t n = 0;
    for (const auto& q : m_OutGoing)
        n += q.size();
    return n;
}

void CNetworkPeer::QueueHandshake(int type, int token, unsigned char flags)
{
    // A flood of requests queues one answer, not one each.
    for (const SMessage& m : m_SYNandFIN)
        if (m.head.byType == type && m.head.nMsgId == token && m.head.bySendCount == 0) return;
    SMessage m;
    m.head.nMsgId = token;
    m.head.nIndex = -1;
    m.head.byType = static_cast<unsigned char>(type);
    m.head.byFlags = flags;
    m.nLocalTime = Now();
    m_SYNandFIN.push_back(std::move(m));
}

bool CNetworkPeer::AddToSendBuffer(CDataPacketBase* packet, MESSAGE_RELIABILITY flags, unsigned char channel,
                                   unsigned priority)
{
    if (!packet) return false;
    m_bSpoken = true;
    const int length = packet->getMessageLen();
    // Such a message could never fit into a datagram and would hold up every flush behind it.
    if (length < 0 || length > kMaxMessageBody)
    {
        std::fprintf(stderr, "CNetworkPeer::AddToSendBuffer() refused a body of %d bytes (at most %d)\n",
                     length, kMaxMessageBody);
        return false;
    }
    // No clock reading here: every transmission stamps the head with its own send time, and a message
    // never sent is due whatever its time.
    SMessage m;
    m.head.nMsgId = m_nNextMsgId;
    m_nNextMsgId = m_nNextMsgId == INT_MAX ? 1 : m_nNextMsgId + 1;
    m.head.nIndex = -1;
    m.head.nSendTime = 0;
    m.head.byType = PEER_MSG_DATA;
    m.head.byFlags = static_cast<unsigned char>(flags);
    const int c = channel % kChannels;
    if (flags & MESSAGE_ORDERED)
    {
        m.head.byChannel = static_cast<unsigned char>(c);
        m.head.nIndex = m_nOrderSend[c];
        m_nOrderSend[c] = Next(m_nOrderSend[c]);
    }
    else if (flags & MESSAGE_SEQUENCED)
    {
        m.head.byChannel = static_cast<unsigned char>(c);
        m.head.nIndex = m_nSeqSend[c];
        m_nSeqSend[c] = Next(m_nSeqSend[c]);
    }
    m.body.assign(packet->getMessageBody(), packet->getMessageBody() + length);
    m_OutGoing[std::min(priority, static_cast<unsigned>(kPriorities - 1))].push_back(std::move(m));
    return true;
}

bool CNetworkPeer::IsDue(const SMessage& m, unsigned now) const
{
    return m.bForce || m.head.bySendCount == 0 ||
           ElapsedMs(now, static_cast<unsigned>(m.head.nSendTime)) > m_nRto;
}

bool CNetworkPeer::PutIn(ContentDataPacket& out, SMessage& m, unsigned now)
{
    const int length = static_cast<int>(m.body.size());
    if (out.getMessageLen() + kMessageOverhead + length > kMaxDatagramBody) return false;
    ++m.head.bySendCount;
    m.head.nSendTime = static_cast<int>(now);
    // A data message proves its connection: the echo field, which only acknowledgements use, carries the
    // connection's token (0 while there is none). An acknowledgement's own send time is of no use to the
    // other end (it echoes the time of the message it acknowledges), so that field carries the token.
    if (m.head.byType == PEER_MSG_DATA)
        m.head.nEchoTime = m_nRemoteToken;
    else if (m.head.byType == PEER_MSG_ACK || m.head.byType == PEER_MSG_ACK_DUPLICATE)
        m.head.nSendTime = m_nRemoteToken;
    m.bForce = false;
    // The head and the body's 16-bit length in one piece.
    unsigned char head[kMessageHeadBytes + 2];
    EncodeMessageHead(m.head, head);
    head[kMessageHeadBytes] = static_cast<unsigned char>((length >> 8) & 0xFF);
    head[kMessageHeadBytes + 1] = static_cast<unsigned char>(length & 0xFF);
    out.addBytes(head, sizeof head);
    out.addBytes(m.body.data(), length);
    return true;
}

int CNetworkPeer::GetToSendPacket(ContentDataPacket& out)
{
    const unsigned now = Now();
    int more = 0;
    auto full = [&more](const char* list)
    {
        if (!more && g_bTrace) std::printf("!!!warning, %s buffer is full!!!\n", list);
        more = 1;
    };

    bool gaveUpConnecting = false;
    for (auto it = m_SYNandFIN.begin(); it != m_SYNandFIN.end();)
    {
        if (!IsDue(*it, now))
        {
            ++it;
            continue;
        }
        const bool repeated = (it->head.byFlags & MESSAGE_RELIABLE) != 0;
        if (repeated && it->head.bySendCount >= kMaxSends)
        {
            // Nobody answers at that address: stop asking rather than ask for ever.
            it = m_SYNandFIN.erase(it);
            gaveUpConnecting = true;
            continue;
        }
        if (!PutIn(out, *it, now))
        {
            full("mSYNandFINPacketList");
            ++it;
            continue;
        }
        if (repeated)
            ++it;
        else
            it = m_SYNandFIN.erase(it);
    }
    if (gaveUpConnecting)
    {
        std::fprintf(stderr, "CNetworkPeer: %s:%d does not answer the connect request, given up\n",
                     m_Address.getIP(), m_Address.getUdpPort());
        if (m_nState == STATE_CONNECTING) SetState(STATE_IDLE);
    }

    auto dropAck = [this](const SMessage& m)
    {
        if (m.head.byType == PEER_MSG_ACK || m.head.byType == PEER_MSG_ACK_DUPLICATE)
            m_PendingAcks.erase(m.head.nMsgId);
    };

    if (m_nState == STATE_CONNECTED)
    {
        bool anyDue = false;
        bool dead = false;
        // The walk over every unconfirmed message is skipped while none can be due: none was sent longer
        // than a timeout ago and none was asked for again.
        if (!m_ToBeConfirmed.empty() &&
            (m_bResendCheck || ElapsedMs(now, m_nOldestUnconfirmed) > m_nRto))
        {
            m_bResendCheck = false;
            unsigned oldestAge = 0;
            m_nOldestUnconfirmed = now;
            for (SMessage& m : m_ToBeConfirmed)
            {
                if (IsDue(m, now))
                {
                    anyDue = true;
                    if (m.head.bySendCount >= kMaxSends)
                        dead = true;
                    else if (!PutIn(out, m, now))
                        full("mToBeConfirmedPacketList");
                }
                m_bResendCheck = m_bResendCheck || m.bForce;
                const unsigned age = ElapsedMs(now, static_cast<unsigned>(m.head.nSendTime));
                if (age >= oldestAge)
                {
                    oldestAge = age;
                    m_nOldestUnconfirmed = static_cast<unsigned>(m.head.nSendTime);
                }
            }
            // A message left out (the datagram was full, or its link is given up) is looked at again.
            m_bResendCheck = m_bResendCheck || more || dead;
        }
        if (anyDue && m_nRto < kMaxRto) m_nRto += kRtoGrowth;

        for (auto& queue : m_OutGoing)
        {
            for (auto it = queue.begin(); it != queue.end();)
            {
                if (!PutIn(out, *it, now))
                {
                    full("mOutGoingPacketList");
                    ++it;
                    continue;
                }
                const unsigned char flags = it->head.byFlags;
                const bool keep = (flags & MESSAGE_RELIABLE) &&
                                  (!(flags & MESSAGE_SEND_TWICE) || it->head.bySendCount == 1);
                const bool again = (flags & MESSAGE_SEND_TWICE) && it->head.bySendCount < 2;
                if (keep && m_ToBeConfirmed.empty()) m_nOldestUnconfirmed = now;
                if (keep && !again)
                    // The message itself moves over: no copy of its body.
                    m_ToBeConfirmed.splice(m_ToBeConfirmed.end(), queue, it++);
                else
                {
                    if (keep) m_ToBeConfirmed.push_back(*it);
                    if (again)
                        ++it;
                    else
                    {
                        dropAck(*it);
                        it = queue.erase(it);
                    }
                }
            }
        }
        if (dead)
        {
            // A message resent this often without an answer: the remote is gone. Closing lets the queues go
            // rather than grow and resend for ever.
            std::fprintf(stderr, "CNetworkPeer: %s:%d acknowledges nothing after %d sends, disconnecting\n",
                         m_Address.getIP(), m_Address.getUdpPort(), kMaxSends);
            Disconnect();
        }
    }
    else if (m_nState == STATE_IDLE || m_nState == STATE_DISCONNECTING)
    {
        for (auto& queue : m_OutGoing)
        {
            for (auto it = queue.begin(); it != queue.end();)
            {
                if (!PutIn(out, *it, now))
                {
                    full("mOutGoingPacketList");
                    ++it;
                    continue;
                }
                dropAck(*it);
                it = queue.erase(it);
            }
        }
    }
    return more;
}

void CNetworkPeer::Deliver(int channel, const unsigned char* body, int length, const CDataPacketBase& from)
{
    MyDefaultDataPacket* p = new MyDefaultDataPacket();
    p->setMessageBody(body, length);
    p->setIP(from.getIP());
    p->setPort(from.getPort());
    p->setPeerId(from.getPeerId());
    if (m_pSession)
        m_pSession->addToReceivedPacketList(channel, p);
    else
        delete p;
}

void CNetworkPeer::HandleReceivedPacket(CDataPacketBase* packet)
{
    if (!packet) return;
    // The bodies are read where they lie in the datagram; only a delivered or held one is copied.
    MyDefaultDataPacket* inPlace = dynamic_cast<MyDefaultDataPacket*>(packet);
    // One clock reading serves every message of the datagram.
    const unsigned now = Now();
    for (;;)
    {
        TMessageHead head;
        const unsigned char* body = nullptr;
        int length = 0;
        std::unique_ptr<CDataPacketBase> bodyPacket;
        if (inPlace)
        {
            unsigned char bytes[kMessageHeadBytes];
            if (!inPlace->getBytes(bytes, kMessageHeadBytes)) break;
            DecodeMessageHead(bytes, head);
            if (!inPlace->getPacketInPlace(body, length)) break;
        }
        else
        {
            if (!ReadMessageHead(*packet, head)) break;
            CDataPacketBase* p = nullptr;
            const bool ok = packet->getPacket(p);
            bodyPacket.reset(p);
            if (!ok) break;
            body = bodyPacket->getMessageBody();
            length = bodyPacket->getMessageLen();
        }
        const int c = head.byChannel;

        switch (head.byType)
        {
        case PEER_MSG_DATA:
        case PEER_MSG_ACK:
        case PEER_MSG_ACK_DUPLICATE:
            // Data carrying the token this end confirmed comes from an end that took the confirmation:
            // its acceptance was lost or is late, and the data is as good a proof.
            if (m_nState == STATE_CONNECTING && head.byType == PEER_MSG_DATA && m_nConfirmedToken != 0 &&
                head.nEchoTime == m_nConfirmedToken)
                Accepted(m_nConfirmedToken);
            if (m_nState != STATE_CONNECTED)
            {
                if (head.byType != PEER_MSG_DATA || c >= kChannels) break;
                // Data carrying a token belongs to a connection the other end still holds while this end
                // lost it (started again, dropped its peer, or gave up on a silence), or to an older one.
                // It is not delivered here, outside its order: the other end keeps its unconfirmed
                // messages for the new connection, which this end asks for when it is one that speaks to
                // that address.
                if (head.nEchoTime != 0)
                {
                    if (m_nState == STATE_IDLE && m_bSpoken)
                    {
                        if (g_bTrace)
                            std::printf("CNetworkPeer: %s:%d still holds a connection this end lost, "
                                        "connecting again\n",
                                        m_Address.getIP(), m_Address.getUdpPort());
                        Connect();
                    }
                    break;
                }
                Deliver(c, body, length, *packet);
                break;
            }
            if (head.byType != PEER_MSG_DATA)
            {
                // An acknowledgement proves its connection as data does (the token in its send-time
                // field): a forged one would make this end forget a message that never arrived.
                if (head.nSendTime != m_nRemoteToken)
                    ++m_nForged;
                else
                    HandleACKMessage(head, now);
                break;
            }
            // Channels past the counters are nobody's: dropped, never acknowledged.
            if (c >= kChannels) break;
            // Data that does not carry the connection's token was not sent over this connection: by
            // someone else from its address, or by the other end after it lost the connection (a restarted
            // game asking to join again). It is never acknowledged nor ordered; a game message, which
            // only the connection may carry, is dropped, anything else is delivered as data before a
            // connection is.
            if (head.nEchoTime != m_nRemoteToken)
            {
                // The body's first int names its kind (big-endian, as every int on the wire).
                const bool game = length >= 4 &&
                                  static_cast<int>((uint32_t(body[0]) << 24) | (uint32_t(body[1]) << 16) |
                                                   (uint32_t(body[2]) << 8) | uint32_t(body[3])) ==
                                      PACKET_GAME_DATA;
                if (game)
                    ++m_nForged;
                else
                    Deliver(c, body, length, *packet);
                break;
            }
            if (m_ReceivedIds.find(head.nMsgId))
            {
                HandleRequestMessage(head, true, now);
                break;
            }
            if (head.byFlags & MESSAGE_ORDERED)
            {
                // How far ahead of the next expected index; an early message is held only within bounds, and
                // is otherwise left unacknowledged so that its sender brings it again later.
                const long long ahead = static_cast<long long>(head.nIndex) - m_nOrderRecv[c];
                if (ahead > kMaxHeldAhead || (ahead > 0 && m_HeldList.size() >= kMaxHeld)) break;
            }
            m_ReceivedIds.insert(head.nMsgId);
            if (head.byFlags & MESSAGE_RELIABLE) HandleRequestMessage(head, false, now);
            if (head.byFlags & MESSAGE_ORDERED)
            {
                if (head.nIndex == m_nOrderRecv[c])
                {
                    m_nOrderRecv[c] = Next(m_nOrderRecv[c]);
                    Deliver(c, body, length, *packet);
                    for (bool found = true; found;)
                    {
                        found = false;
                        for (auto it = m_HeldList.begin(); it != m_HeldList.end(); ++it)
                        {
                            if (it->head.byChannel != c || it->head.nIndex != m_nOrderRecv[c]) continue;
                            Deliver(c, it->body.data(), static_cast<int>(it->body.size()), *packet);
                            m_HeldList.erase(it);
                            m_nOrderRecv[c] = Next(m_nOrderRecv[c]);
                            found = true;
                            break;
                        }
                    }
                }
                else if (head.nIndex > m_nOrderRecv[c])
                {
                    bool held = false;
                    for (const SMessage& m : m_HeldList)
                        held = held || (m.head.byChannel == c && m.head.nIndex == head.nIndex);
                    if (!held)
                    {
                        SMessage m;
                        m.head = head;
                        m.nLocalTime = now;
                        m.body.assign(body, body + length);
                        m_HeldList.push_back(std::move(m));
                    }
                }
                // An index below the counter was delivered already under another id: it would wait for ever.
            }
            else if (head.byFlags & MESSAGE_SEQUENCED)
            {
                if (static_cast<unsigned>(head.nIndex) >= static_cast<unsigned>(m_nSeqRecv[c]))
                {
                    m_nSeqRecv[c] = Next(head.nIndex);
                    Deliver(c, body, length, *packet);
                }
            }
            else
                Deliver(c, body, length, *packet);
            break;
        case PEER_MSG_CONNECT_REQUEST:
            QueueHandshake(PEER_MSG_CONNECT_REPLY, m_nLocalToken, 0);
            break;
        case PEER_MSG_CONNECT_REPLY:
            if (m_nState == STATE_CONNECTING && head.nMsgId != 0)
            {
                m_nConfirmedToken = head.nMsgId;
                QueueHandshake(PEER_MSG_CONNECT_CONFIRM, head.nMsgId, 0);
            }
            break;
        case PEER_MSG_CONNECT_CONFIRM:
            if (head.nMsgId == m_nLocalToken)
            {
                // The other end asks for a new connection while this one holds the old: it lost it. What
                // this end still had for it goes over the new one.
                const bool wasConnected = m_nState == STATE_CONNECTED;
                SetState(STATE_CONNECTED);
                m_SYNandFIN.clear();
                if (wasConnected)
                    ResetSentKeepingData();
                else
                    ResetSent();
                ResetRecv();
                m_nRemoteToken = head.nMsgId;
                m_nLocalToken = DrawToken();
                QueueHandshake(PEER_MSG_CONNECT_ACCEPTED, head.nMsgId, 0);
            }
            break;
        case PEER_MSG_CONNECT_ACCEPTED:
            // Only the acceptance of the token this end confirmed: a forged one would set a token that
            // its sender knows.
            if (m_nState == STATE_CONNECTING && m_nConfirmedToken != 0 && head.nMsgId == m_nConfirmedToken)
                Accepted(head.nMsgId);
            break;
        case PEER_MSG_DISCONNECT_REQUEST:
            // Token 0 is no connection: such a request would only break a handshake under way.
            if (m_nRemoteToken != 0 && head.nMsgId == m_nRemoteToken)
            {
                QueueHandshake(PEER_MSG_DISCONNECT_REPLY, head.nMsgId, 0);
                SetState(STATE_IDLE);
            }
            break;
        case PEER_MSG_DISCONNECT_REPLY:
            if (m_nRemoteToken != 0 && head.nMsgId == m_nRemoteToken) SetState(STATE_IDLE);
            break;
        case PEER_MSG_KEEPALIVE:
            HandleRequestMessage(head, false, now);
            break;
        default:
            break;
        }
    }
}

void CNetworkPeer::HandleRequestMessage(const TMessageHead& head, bool duplicate, unsigned now)
{
    const int c = head.byChannel;
    int hintChannel = 255;
    int hintIndex = 0;
    if ((head.byFlags & MESSAGE_ORDERED) &&
        c<kChannels&& static_cast<unsigned>(head.nIndex)> static_cast<unsigned>(m_nOrderRecv[c]))
    {
        hintChannel = c;
        hintIndex = m_nOrderRecv[c];
    }
    else if (!m_HeldList.empty())
    {
        hintChannel = m_HeldList.front().head.byChannel;
        hintIndex = m_nOrderRecv[hintChannel];
    }

    auto pending = m_PendingAcks.find(head.nMsgId);
    if (pending != m_PendingAcks.end())
    {
        pending->second->head.byType = PEER_MSG_ACK_DUPLICATE;
        return;
    }
    SMessage ack;
    ack.head.nMsgId = head.nMsgId;
    ack.head.nIndex = hintIndex;
    ack.head.nSendTime = 0;
    ack.head.nEchoTime = head.nSendTime;
    ack.head.byType = duplicate ? PEER_MSG_ACK_DUPLICATE : PEER_MSG_ACK;
    ack.head.byChannel = static_cast<unsigned char>(hintChannel);
    ack.head.byFlags = 0;
    ack.nLocalTime = now;
    m_OutGoing[0].push_back(std::move(ack));
    m_PendingAcks[head.nMsgId] = &m_OutGoing[0].back();
}

void CNetworkPeer::HandleACKMessage(const TMessageHead& ack, unsigned now)
{
    for (auto it = m_ToBeConfirmed.begin(); it != m_ToBeConfirmed.end(); ++it)
    {
        if (it->head.byChannel == ack.byChannel && it->head.nIndex == ack.nIndex)
        {
            it->bForce = true;
            m_bResendCheck = true;
        }
        if (it->head.nMsgId == ack.nMsgId)
        {
            m_ToBeConfirmed.erase(it);
            break;
        }
    }
    const unsigned sample = ElapsedMs(now, static_cast<unsigned>(ack.nEchoTime));
    if (m_nSrtt == 0)
        m_nSrtt = sample;
    else
        m_nSrtt =
            static_cast<unsigned>(0.125f * static_cast<float>(sample) + 0.875f * static_cast<float>(m_nSrtt));
    if (m_nRttVar == 0)
        m_nRttVar = sample / 2;
    else
    {
        const float diff =
            m_nSrtt > sample ? static_cast<float>(m_nSrtt - sample) : static_cast<float>(sample - m_nSrtt);
        m_nRttVar = static_cast<unsigned>(0.25f * diff + 0.75f * static_cast<float>(m_nRttVar));
    }
    // In 64 bits: a sample from a forged echo time must not wrap the sum into a small timeout.
    m_nRto = static_cast<unsigned>(std::min<uint64_t>(uint64_t(m_nSrtt) + 2 * uint64_t(m_nRttVar), kMaxRto));
}

void CNetworkPeer::Accepted(int token)
{
    m_SYNandFIN.remove_if([](const SMessage& m) { return m.head.byType == PEER_MSG_CONNECT_REQUEST; });
    m_nRemoteToken = token;
    SetState(STATE_CONNECTED);
}

void CNetworkPeer::ResetSentKeepingData()
{
    // The data messages still waiting, queued or unconfirmed; acknowledgements belong to the old connection.
    std::list<SMessage> kept;
    kept.splice(kept.end(), m_ToBeConfirmed);
    for (auto& queue : m_OutGoing)
        for (auto it = queue.begin(); it != queue.end();)
        {
            if (it->head.byType == PEER_MSG_DATA)
                kept.splice(kept.end(), queue, it++);
            else
                ++it;
        }
    // The counters start again at 0 on both ends: each channel's messages are numbered afresh in the
    // order they had, oldest first. How old an index is counts back from the next one its channel gives.
    std::vector<std::pair<unsigned, SMessage*>> numbered;
    for (SMessage& m : kept)
    {
        const int c = m.head.byChannel % kChannels;
        if (m.head.byFlags & MESSAGE_ORDERED)
            numbered.emplace_back(
                static_cast<unsigned>(m_nOrderSend[c]) - static_cast<unsigned>(m.head.nIndex), &m);
        else if (m.head.byFlags & MESSAGE_SEQUENCED)
            numbered.emplace_back(static_cast<unsigned>(m_nSeqSend[c]) - static_cast<unsigned>(m.head.nIndex),
                                  &m);
        m.head.bySendCount = 0;
        m.head.nSendTime = 0;
        m.bForce = false;
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const std::pair<unsigned, SMessage*>& x, const std::pair<unsigned, SMessage*>& y)
                     { return x.first > y.first; });
    ResetSent();
    for (const auto& n : numbered)
    {
        SMessage& m = *n.second;
        const int c = m.head.byChannel % kChannels;
        int& counter = (m.head.byFlags & MESSAGE_ORDERED) ? m_nOrderSend[c] : m_nSeqSend[c];
        m.head.nIndex = counter;
        counter = Next(counter);
    }
    m_OutGoing[0].splice(m_OutGoing[0].begin(), kept);
}

void CNetworkPeer::Connect()
{
    // Asked again while connected: what was waiting goes over the new connection.
    m_nConfirmedToken = 0;
    m_bSpoken = true;
    if (m_nState == STATE_CONNECTED)
        ResetSentKeepingData();
    else
        ResetSent();
    m_SYNandFIN.remove_if([](const SMessage& m) { return m.head.byType == PEER_MSG_CONNECT_REQUEST; });
    QueueHandshake(PEER_MSG_CONNECT_REQUEST, 0, MESSAGE_RELIABLE);
    SetState(STATE_CONNECTING);
}

int CNetworkPeer::Disconnect()
{
    if (m_nState != STATE_CONNECTING && m_nState != STATE_CONNECTED) return 1;
    QueueHandshake(PEER_MSG_DISCONNECT_REQUEST, m_nRemoteToken, 0);
    SetState(STATE_DISCONNECTING);
    return 1;
}

void CNetworkPeer::Update()
{
    if (m_nState == STATE_DISCONNECTING && ElapsedMs(Now(), m_nStateTime) > kDisconnectWaitMs)
        SetState(STATE_IDLE);
}
