#pragma once
// The match host's four states: Init (one update, local styles only), Room (seats join, leave and are
// announced), StartGame (the start handshake with every seat) and Run (the host's match plays). Each state
// is made once by the host and kept; a switch neither creates nor deletes one.
#include "Network/DataPacket.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkEngine.h"
#include "StateMachine/StateBase.h"
#include <list>

class CTessimServer;
struct SSeatFlags;

class CServerStateBase : public CStateBase
{
public:
    explicit CServerStateBase(CTessimServer* server);
    void Begin() override {}
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override {}
    void Render() override {}
    // 1 when the message was taken, 0 to keep it queued on its link.
    virtual int OnRecvData(void* msg, int len);

    int m_nStateId;

protected:
    CTessimServer* m_pServer;
};

class CServerStateInit : public CServerStateBase
{
public:
    using CServerStateBase::CServerStateBase;
    void Update() override;
};

class CServerStateRoom : public CServerStateBase, public CPacketObserver
{
public:
    // How long a queued request waits for its link before it is dropped (game-clock milliseconds, so the
    // same whatever the frame rate).
    static constexpr unsigned kMaxRequestAgeMs = 5000;
    // Announcements are at least this far apart.
    static constexpr unsigned kBroadcastMs = 500;
    // Requests queued at most: each one costs a peer and a handshake, and only three seats can be free.
    static constexpr size_t kMaxPending = 16;

    explicit CServerStateRoom(CTessimServer* server);
    ~CServerStateRoom() override;
    void Begin() override;
    void End() override;
    void Update() override;
    // A seat request (client info packet) from a joining device.
    void OnReceivePacket(ContentDataPacket* packet) override;

    // The request is already seated or queued, or no seat is left for it.
    bool IsConnectionAdded(const MyIPAddress& address, int connectionId);
    void AddClientInfo(const DMessageType::TSendClientIp& record);
    void UpdateClientInfo();
    void UpdateServerConnection();
    // Whether two addresses are one device under the current style.
    bool IsSameDevice(const MyIPAddress& a, const MyIPAddress& b) const;
    static MyIPAddress AddressOf(const DMessageType::TSendClientIp& record);

    // A queued request and when it was queued.
    struct SPendingRequest : DMessageType::TSendClientIp
    {
        unsigned nQueuedAt = 0;
    };
    std::list<SPendingRequest> m_Pending;
    unsigned m_nLastBroadcast;
    int m_nObserverId;

private:
    void Unregister();
    CNetworkEngine* m_pObservedEngine;
};

class CServerStateStartGame : public CServerStateBase
{
public:
    using CServerStateBase::CServerStateBase;
    ~CServerStateStartGame() override;
    void Begin() override;
    void End() override;
    void Update() override;
    int OnRecvData(void* msg, int len) override;

    SSeatFlags* m_pAck11 = nullptr;
    SSeatFlags* m_pAck13 = nullptr;
    SSeatFlags* m_pAck14 = nullptr;
    unsigned char m_bBeginSent = 0;

private:
    void FreeRecords();
};

class CServerStateRun : public CServerStateBase
{
public:
    using CServerStateBase::CServerStateBase;
    void Update() override;
    int OnRecvData(void* msg, int len) override;
};
