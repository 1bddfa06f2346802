#pragma once
// The seat states of a seat endpoint: reaching the host, waiting in the room, building the match copy at
// the start, and playing. Each is created by CTessimClient::SetState and deleted when the next one takes
// over; together they send the seat's half of the start handshake.
#include "StateMachine/StateBase.h"

class CTessimClient;

class CClientStateBase : public CStateBase
{
public:
    explicit CClientStateBase(CTessimClient* client) : CStateBase(client), m_pClient(client) {}
    void Begin() override {}
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override {}
    void Render() override {}
    // To the host, urgent off; nothing without a link.
    virtual void SendData(void* msg, int len);
    virtual int OnRecvData(void*, int) { return 0; }
    virtual bool IsRoomState() const { return false; }

protected:
    void SendId(int id);
    CTessimClient* m_pClient;
};

class CClientStateConnect : public CClientStateBase
{
public:
    // Updates between two join requests while the host has not answered.
    static constexpr int kJoinRequestEvery = 30;
    using CClientStateBase::CClientStateBase;
    void Begin() override;
    void Update() override;
    // The join request to the host's address.
    void SendMyIp();

    int m_nCounter = 0;
};

// The join request of the seat's device to the host's address (a client info packet, unreliable).
void SendJoinRequest(CTessimClient* client);

// Nothing enters it; it is kept for the numbering of the states.
class CClientStateCreateGame : public CClientStateBase
{
public:
    using CClientStateBase::CClientStateBase;
};

class CClientStateRoom : public CClientStateBase
{
public:
    using CClientStateBase::CClientStateBase;
    // A joining device's link can be up on its side while the host has not seated it yet (the host's side of
    // the handshake came later than its request could wait): it asks again every kJoinRequestEvery updates
    // until the host gives it a seat.
    void Update() override;
    int OnRecvData(void* msg, int len) override;
    bool IsRoomState() const override { return true; }

    int m_nCounter = 0;
};

class CClientStateStartGame : public CClientStateBase
{
public:
    using CClientStateBase::CClientStateBase;
    void Begin() override;
    void Update() override;
    int OnRecvData(void* msg, int len) override;

    unsigned char m_bInited = 0;
};

class CClientStateRunGame : public CClientStateBase
{
public:
    using CClientStateBase::CClientStateBase;
    void Begin() override;
    void Update() override;
    void Render() override;
    int OnRecvData(void* msg, int len) override;
};
