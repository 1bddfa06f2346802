#pragma once
// The reliable datagram protocol with one remote address: a token handshake, message ids with
// acknowledgements that echo the sender's time, a retransmission timeout from the measured round trip,
// ordered and sequenced channels, four priority queues, and many messages packed into one datagram. The
// owner (the network session) hands it messages and datagrams and asks it for datagrams to send.
#include "Network/DataPacket.h"
#include "Network/MyIPAddress.h"
#include "Network/NetClock.h"
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

// The bits of a message head's flags.
enum MESSAGE_RELIABILITY : unsigned
{
    MESSAGE_UNRELIABLE = 0,
    // The receiver acknowledges; the sender resends until it does.
    MESSAGE_RELIABLE = 1,
    // The receiver drops a message older than the newest delivered on its channel.
    MESSAGE_SEQUENCED = 2,
    // The receiver delivers its channel strictly in index order (rules over MESSAGE_SEQUENCED).
    MESSAGE_ORDERED = 4,
    // The message goes at two flushes in a row.
    MESSAGE_SEND_TWICE = 8,
    // What game messages use.
    MESSAGE_RELIABLE_ORDERED = 7,
};

// Message types of the head.
enum
{
    PEER_MSG_DATA = 0,
    PEER_MSG_ACK = 1,
    PEER_MSG_ACK_DUPLICATE = 2,
    PEER_MSG_CONNECT_REQUEST = 4,
    PEER_MSG_CONNECT_REPLY = 5,
    PEER_MSG_CONNECT_CONFIRM = 6,
    PEER_MSG_CONNECT_ACCEPTED = 7,
    PEER_MSG_DISCONNECT_REQUEST = 8,
    PEER_MSG_DISCONNECT_REPLY = 9,
    PEER_MSG_KEEPALIVE = 10,
};

// Where a peer delivers the bodies it receives; the network session is one.
class CNetworkPeerSink
{
public:
    virtual ~CNetworkPeerSink() = default;
    // Takes ownership of packet, which carries the datagram's source address.
    virtual void addToReceivedPacketList(int channel, CDataPacketBase* packet) = 0;
};

// A set of ints kept as disjoint ascending ranges.
class CIdRange
{
public:
    // Ids of lost unreliable messages leave gaps for ever: past this many ranges the oldest gap is closed,
    // and a late arrival in it counts as a duplicate.
    static constexpr size_t kMaxRanges = 1024;

    bool find(int x) const;
    // False when x is held already.
    bool insert(int x);
    void clear() { m_Ranges.clear(); }
    size_t rangeCount() const { return m_Ranges.size(); }
    // The high end of the lowest range, or 0 when empty.
    int lowestHigh() const { return m_Ranges.empty() ? 0 : m_Ranges.front().second; }

private:
    std::vector<std::pair<int, int>> m_Ranges;
};

class CNetworkPeer
{
public:
    enum
    {
        STATE_IDLE = 0,
        STATE_CONNECTING = 1,
        STATE_CONNECTED = 3,
        STATE_DISCONNECTING = 4,
    };
    static constexpr int kChannels = 32;
    static constexpr int kPriorities = 4;
    // The most message bytes of one datagram body, and what each message costs on top of its body.
    static constexpr int kMaxDatagramBody = 4071;
    static constexpr int kMessageOverhead = 22;
    static constexpr int kMaxMessageBody = kMaxDatagramBody - kMessageOverhead;
    static constexpr unsigned kInitialRto = 500;
    static constexpr unsigned kMaxRto = 1000;
    static constexpr unsigned kRtoGrowth = 30;
    static constexpr unsigned kDisconnectWaitMs = 2000;
    // A message (or a connect request) sent this many times without an answer means the link is dead.
    static constexpr int kMaxSends = 64;
    // Ordered messages held at most, and how far past the next expected index one may be held.
    static constexpr size_t kMaxHeld = 1024;
    static constexpr int kMaxHeldAhead = 4096;

    CNetworkPeer(const MyIPAddress& address, CNetworkPeerSink* session);
    virtual ~CNetworkPeer();
    CNetworkPeer(const CNetworkPeer&) = delete;
    CNetworkPeer& operator=(const CNetworkPeer&) = delete;

    virtual void Update();
    // Queues a copy of the packet's body as one message; false (nothing queued) when the body can never fit
    // into a datagram.
    virtual bool AddToSendBuffer(CDataPacketBase* packet, MESSAGE_RELIABILITY flags, unsigned char channel,
                                 unsigned priority);
    // Appends to out as many due messages as fit into one datagram; 1 when a due message was left for another
    // datagram, else 0.
    virtual int GetToSendPacket(ContentDataPacket& out);

    // Takes apart one datagram that came from this peer's address.
    void HandleReceivedPacket(CDataPacketBase* packet);
    void Connect();
    int Disconnect();
    void ResetSent();
    void ResetRecv();

    int GetState() const { return m_nState; }
    const MyIPAddress& GetAddress() const { return m_Address; }
    unsigned GetRto() const { return m_nRto; }
    unsigned GetSrtt() const { return m_nSrtt; }
    unsigned GetRttVar() const { return m_nRttVar; }
    int GetLocalToken() const { return m_nLocalToken; }
    int GetRemoteToken() const { return m_nRemoteToken; }
    // Game messages and acknowledgements dropped while connected because they did not carry the
    // connection's token.
    int GetForgedCount() const { return m_nForged; }
    // Messages waiting: in the outgoing queues, for acknowledgement, and held back for order.
    size_t GetOutgoingCount() const;
    size_t GetUnconfirmedCount() const { return m_ToBeConfirmed.size(); }
    size_t GetHeldCount() const { return m_HeldList.size(); }
    size_t GetHandshakeCount() const { return m_SYNandFIN.size(); }
    const CIdRange& GetReceivedIds() const { return m_ReceivedIds; }

    // The token source; the default draws from the system's random source. Tests install a seeded one.
    using TokenSource = int (*)(void* context);
    static void SetTokenSource(TokenSource source, void* context);
    // Console lines about full datagrams and dead links (on by default); benchmarks turn them off.
    static void SetTrace(bool on);

    // A queued or held message: its head, a local time stamp and a copy of its body.
    struct SMessage
    {
        TMessageHead head;
        // When a held message arrived or an answer was queued; messages to send carry their time in the head,
        // stamped at each transmission.
        unsigned nLocalTime = 0;
        // Due at the next flush whatever its send time (the receiver's hint asked for it).
        bool bForce = false;
        std::vector<unsigned char> body;
    };

protected:
    void HandleACKMessage(const TMessageHead& head) { HandleACKMessage(head, NetNowMs()); }
    void HandleRequestMessage(const TMessageHead& head, bool duplicate)
    {
        HandleRequestMessage(head, duplicate, NetNowMs());
    }
    // The same, at the time `now` (the arrival of the datagram that carried the head).
    void HandleACKMessage(const TMessageHead& head, unsigned now);
    void HandleRequestMessage(const TMessageHead& head, bool duplicate, unsigned now);

private:
    void SetState(int state);
    void QueueHandshake(int type, int token, unsigned char flags);
    void Deliver(int channel, const unsigned char* body, int length, const CDataPacketBase& from);
    bool IsDue(const SMessage& m, unsigned now) const;
    // Appends one message to out when it fits; false when it does not.
    bool PutIn(ContentDataPacket& out, SMessage& m, unsigned now);
    static int DrawToken();
    // The connection was accepted with that token.
    void Accepted(int token);
    // ResetSent for a new connection with the same end: the data messages still waiting (queued or
    // unconfirmed) stay, numbered afresh on their channels, and go first.
    void ResetSentKeepingData();

    int m_nState;
    unsigned m_nStateTime;
    MyIPAddress m_Address;
    CNetworkPeerSink* m_pSession;
    int m_nNextMsgId;
    int m_nLocalToken;
    int m_nRemoteToken;
    int m_nForged = 0;
    // The token this end confirmed while connecting (0 before the other end's reply).
    int m_nConfirmedToken = 0;
    // This end queued something for the address: it speaks to it, and takes a connection back when the
    // other end still holds one. A peer made for a datagram from an unknown source never asks.
    bool m_bSpoken = false;
    std::list<SMessage> m_OutGoing[kPriorities];
    std::list<SMessage> m_SYNandFIN;
    std::list<SMessage> m_ToBeConfirmed;
    std::list<SMessage> m_HeldList;
    unsigned m_nSrtt;
    unsigned m_nRttVar;
    unsigned m_nRto;
    int m_nSeqSend[kChannels];
    int m_nOrderSend[kChannels];
    int m_nSeqRecv[kChannels];
    int m_nOrderRecv[kChannels];
    CIdRange m_ReceivedIds;
    // No unconfirmed message was sent before this time, unless m_bResendCheck is set: one was asked for
    // again, or left out of a full datagram.
    unsigned m_nOldestUnconfirmed;
    bool m_bResendCheck;
    // The acknowledgements waiting in outgoing queue 0, by the id they acknowledge.
    std::unordered_map<int, SMessage*> m_PendingAcks;
};
