#pragma once
// The endpoint of one seat of a multiplayer match, human or computer: its view of the room (the four room
// entries the host sends), its link to the match host, its seat state (reaching the host, the room, the
// start, play) and, once the match begins, its own copy of the match. Everything it exchanges with the
// host is a 43-byte game message. Main thread only.
//
// Seat numbers and colours in the host's messages index the endpoint's arrays and the copy's players, so
// every one is range-checked before use; a message that names no seat is ignored.
#include "GameSetting.h"
#include "Network/Connection.h"
#include "Network/MessageData.h"
#include "Network/MyIPAddress.h"
#include "Network/TessimServer.h"
#include "StateMachine/StateMachine.h"

class CClientStateBase;
class CTessimGame;
class CTessimGameClient;

// The room list's join flags, shared by every endpoint of the device: the first seat of this device has
// been seated by a host, and the second one (a user who plays two colours).
struct SRoomJoinFlags
{
    static unsigned char m_bJoinRoomSuccess;
    static unsigned char m_bJoinRoomSuccessEx;
};

class CTessimClient : public CStateMachine, public CConnectionEventHandler, public ITessimSeatEndpoint
{
public:
    enum ClientState
    {
        CLIENT_STATE_CONNECT = 0,
        CLIENT_STATE_CREATEGAME = 1,
        CLIENT_STATE_ROOM = 2,
        CLIENT_STATE_STARTGAME = 3,
        CLIENT_STATE_RUNGAME = 4,
    };
    static constexpr int kSeatNum = 4;
    // Silence of the host before the one-time notice, over Wi-Fi.
    static constexpr int kWaitNoticeMs = 3000;

    CTessimClient();
    ~CTessimClient() override;
    CTessimClient(const CTessimClient&) = delete;
    CTessimClient& operator=(const CTessimClient&) = delete;

    void SetPlayerType(int type) { m_ePlayerType = type == 1 ? 1 : 0; }
    int GetPlayerType() const { return m_ePlayerType; }
    void SetCpuId(int id) { m_nCpuId = id; }
    void SetConnectionId(int id) { m_nConnectionId = id; }
    int GetConnectionId() const { return m_nConnectionId; }
    void SetHostAddress(const MyIPAddress& a) { m_HostAddress = a; }
    const MyIPAddress& GetHostAddress() const { return m_HostAddress; }

    // Records the state and requests its object; it takes over at the next update.
    void SetState(int state);
    ClientState GetState() const { return m_eState; }
    void Update();
    void Render() { CStateMachine::Render(); }

    int OnRecvData(void* msg, int len) override;
    void SendData(void* msg, int len);
    void SendPlayerInfoToServer();
    void DirectionConnect(CDirectConnection* hostSide) override;
    void DisConnect();
    bool IsConnect() const;
    void StartGame();
    void DelegateGame(int seat, CTessimGame* game) override;
    void RenderClientGame();
    void UpdateClientGame();
    int GetSelfId() const;
    bool IsRoomState() const { return m_eState == CLIENT_STATE_ROOM; }
    bool MustRender() const { return m_bMustRender != 0; }
    void SetMustRender(bool on) { m_bMustRender = on ? 1 : 0; }
    bool IsCurrentPlayerControl() const;

    // The link (owned); the states install it.
    CConnection* GetConnection() const { return m_pConnection; }
    void SetConnection(CConnection* c);
    CTessimGameClient* GetGame() const { return m_pGame; }
    bool IsGameInited() const { return m_bGameInited != 0; }
    void SetGameInited() { m_bGameInited = 1; }
    // The room entry of a seat, null out of range.
    const CRoomPlayerInfo* GetRoomPlayer(int seat) const
    {
        return seat >= 0 && seat < kSeatNum ? &m_RoomPlayers[seat] : nullptr;
    }
    // The entry whose colour is given, null when none.
    const CRoomPlayerInfo* GetRoomPlayerByColor(int colour) const;

    // Fields, in the order the endpoint keeps them.
    CRoomPlayerInfo m_RoomPlayers[kSeatNum];
    MyIPAddress m_HostAddress;
    CConnection* m_pConnection;
    int m_nConnectionId;
    int m_bInRoom;
    int m_bHostLeft;
    int m_eColor;
    int m_nSeat;
    int m_ePlayerType;
    CTessimGameClient* m_pGame;
    int m_nSelfId;
    int m_bGameInited;
    int m_nCpuId;
    int m_nSeatCount;
    unsigned char m_bRoomInfo[kSeatNum];
    unsigned char m_bMustRender;
    ClientState m_eState;
    unsigned char m_bWaitNoticeShown;
    unsigned char m_bRoomCheck;

private:
    CClientStateBase* CurClientState() const;
    void ShowNotice(int value, const unsigned short* name);
};
