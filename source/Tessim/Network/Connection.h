#pragma once
// The link between a seat's endpoint and the match host, one object at each end, carrying 43-byte game
// messages both ways. A direct connection pairs two objects in one process; a socket connection reaches
// the other device (or the online match server) through the network engine, reliable and ordered unless a
// message is urgent. Every connection keeps a first-in first-out inbox and hands its handler at most one
// message a frame; a refused message stays at the head for the next frame. A keep-alive ping measures the
// round trip and declares the link dead after a silence whose length depends on the transport style.
// Main thread only; times are the game clock's milliseconds.
#include "Network/MessageData.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkStyle.h"
#include <deque>
#include <memory>

// The receiver of a connection's messages.
class CConnectionEventHandler
{
public:
    virtual ~CConnectionEventHandler() {}
    // Nonzero when the message was taken; 0 keeps it at the head of the inbox for the next frame.
    virtual int OnRecvData(void* msg, int len) = 0;
};

class CConnection : public CPacketObserver
{
public:
    enum
    {
        CONNECTION_DIRECT = 0,
        CONNECTION_SOCKET = 1,
    };
    // The keep-alive: a ping once this long after the last answer, and the silences that mean death.
    static constexpr unsigned kPalmusIntervalMs = 1000;
    static constexpr unsigned kDeathWifiMs = 10000;
    static constexpr unsigned kDeathOnlineMs = 18000;
    static constexpr unsigned kDeathBluetoothMs = 24000;
    static constexpr int kPalmusSeqMax = 100;
    // Messages waiting at most. A game keeps a handful waiting; beyond this a peer floods the link, and
    // what arrives is dropped.
    static constexpr size_t kMaxInbox = 4096;

    explicit CConnection(const MyIPAddress& address);
    ~CConnection() override;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    void OnReceivePacket(ContentDataPacket*) override {}
    virtual bool IsActive() { return m_bActive != 0; }
    // Runs the keep-alive; the kinds add the handing on of one message.
    virtual void Update();
    virtual void SendData(SMessageData* msg, int len, bool urgent) { (void)msg, (void)len, (void)urgent; }
    virtual void SetEventHandler(CConnectionEventHandler* handler) { m_pEventHandler = handler; }
    virtual void ResetDirectorConnectionTarget(CConnection*) {}
    virtual int GetWaitTime() { return 0; }

    void SetConnectionId(int id) { m_nConnectionId = id; }
    int GetConnectionId() const { return m_nConnectionId; }
    int GetConnectionType() const { return m_nConnectionType; }
    const MyIPAddress& GetAddress() const { return m_Address; }
    CConnectionEventHandler* GetEventHandler() const { return m_pEventHandler; }

    void StartPalmus();
    void StopPalmus();
    // Takes a ping's answer; one that does not echo the ping waiting for it is ignored.
    void OnPalmus(SMessageData* answer);
    bool IsPalmusRunning() const { return m_bPalmus != 0; }
    bool IsPalmusWaiting() const { return m_bPalmusWaiting != 0; }
    int GetPalmusSeq() const { return m_nPalmusSeq; }
    float GetAveragePing() const { return m_fAveragePing; }
    int GetPingCount() const { return m_nPingCount; }
    size_t GetInboxSize() const { return m_MessageList.size(); }

protected:
    // The style whose silence limit applies.
    virtual ENV::MULTI_PLAYER_STYLE GetTransportStyle() const { return ENV::MULTI_PLAYER_STYLE_NONE; }
    // A ping arrived (socket connections note the host's ping in a room).
    virtual void OnPingArrived() {}
    // Appends a received message to the inbox.
    void PushMessage(const SMessageData& msg);
    // Reads a game message (the int count and the text) as the game packets carry it: at most 43 bytes of
    // the text over a message that starts as 255, 255 and zeros. False when the packet holds none.
    static bool ReadMessage(ContentDataPacket* packet, SMessageData& out);
    // Writes the int 43 and the first len bytes of the message as a text.
    static void WriteMessage(ContentDataPacket& packet, const SMessageData& msg, int len);
    // Hands the oldest message on: pings are answered, answers taken, the rest offered to the handler.
    void HandOn();

    MyIPAddress m_Address;
    int m_nConnectionType;
    int m_nConnectionId;
    int m_bPalmusWaiting;
    unsigned m_nPalmusSendTime;
    unsigned m_nLastPalmusTime;
    int m_nPalmusSeq;
    float m_fAveragePing;
    int m_nTotalPing;
    int m_nPingCount;
    unsigned char m_bActive;
    int m_nObserverId;
    std::deque<SMessageData> m_MessageList;
    CConnectionEventHandler* m_pEventHandler;
    int m_bPalmus;

private:
    // Cleared when the object goes, so a handler that deletes its connection is noticed.
    std::shared_ptr<bool> m_pAlive;
};

// Both ends in one process: sending puts the message straight into the partner's inbox.
class CDirectConnection : public CConnection
{
public:
    CDirectConnection();
    ~CDirectConnection() override;

    void SetTargetConnection(CConnection* target) { m_pTargetConnection = target; }
    CConnection* GetTargetConnection() const { return m_pTargetConnection; }
    void ResetDirectorConnectionTarget(CConnection* c) override;
    // Byte 42 becomes the connection id. Without a partner the message is dropped.
    void SendData(SMessageData* msg, int len, bool urgent) override;
    void OnReceivePacket(ContentDataPacket* packet) override;
    // Only the handing on; a direct link never dies.
    void Update() override;
    bool IsActive() override { return true; }

private:
    CConnection* m_pTargetConnection;
};

// The other end on another device, or the online match server, through the network engine.
class CSocketConnection : public CConnection
{
public:
    // Registers with the engine (the application's when none is given) as an observer of game packets.
    explicit CSocketConnection(const MyIPAddress& peer, CNetworkEngine* engine = nullptr);
    ~CSocketConnection() override;

    // Reliable and ordered, leaving with the engine's next flush; an urgent message goes once, unreliable,
    // and leaves before SendData returns.
    void SendData(SMessageData* msg, int len, bool urgent) override;
    // Accepts game packets from the peer's address whose byte 42 equals the connection id.
    void OnReceivePacket(ContentDataPacket* packet) override;
    void Update() override;
    // The silence since the last ping answer, 0 while the keep-alive is off.
    int GetWaitTime() override;
    // On a seat waiting in a room: notes that the host's ping arrived.
    void HandleServerPalmus();
    // False once the host's pings stopped for 10 s (24 s over Bluetooth) after one reached the room.
    bool IsClientRoomActive();
    CNetworkEngine* GetEngine() const { return m_pEngine; }
    int GetObserverId() const { return m_nObserverId; }

protected:
    ENV::MULTI_PLAYER_STYLE GetTransportStyle() const override;
    void OnPingArrived() override { HandleServerPalmus(); }

private:
    CNetworkEngine* m_pEngine;
    unsigned char m_bRoomPalmus;
    unsigned m_nRoomPalmusTime;
};
