#pragma once
// The match host of a local multiplayer match: it owns the four seats of the room with their links, room
// entries and colours, runs the room (seats joining and leaving, readiness), the start handshake and, once
// play begins, the authoritative match. It watches every link: a silent seat is announced to the others, a
// lost seat is taken over by an in-process computer seat or ends the match for everybody.
//
// Who sent a message is always the seat of the link it arrived on; the seat byte of a received message is
// overwritten with it before anything reads it, so a seat can never speak for another.
#include "GameSetting.h"
#include "Network/Connection.h"
#include "Network/MessageData.h"
#include "Network/NetworkStyle.h"
#include "StateMachine/StateMachine.h"

class CNetworkEngine;
class CServerStateBase;
class CServerStateInit;
class CServerStateRoom;
class CServerStateStartGame;
class CServerStateRun;
class CTessimGame;

// Which seats have answered: a seat count and one flag per seat.
struct SSeatFlags
{
    static constexpr int kSeats = 4;
    explicit SSeatFlags(int count = 0) : nCount(count < 0 ? 0 : (count > kSeats ? kSeats : count)) {}
    // Out-of-range seats are ignored.
    void Set(int seat)
    {
        if (seat >= 0 && seat < kSeats) flags[seat] = 1;
    }
    bool IsSet(int seat) const { return seat >= 0 && seat < kSeats && flags[seat] != 0; }
    // Reads and clears one flag (0 for a seat out of range).
    unsigned char Take(int seat)
    {
        if (seat < 0 || seat >= kSeats) return 0;
        const unsigned char old = flags[seat];
        flags[seat] = 0;
        return old;
    }
    void Clear()
    {
        for (unsigned char& f : flags)
            f = 0;
    }
    // Every seat below the count has answered.
    bool All() const
    {
        for (int i = 0; i < nCount; ++i)
            if (!flags[i]) return false;
        return true;
    }
    int nCount;
    unsigned char flags[kSeats] = {};
};

// A seat endpoint of this device as the host sees it when a computer takes a lost seat over. The seat
// endpoints themselves live with the application.
class ITessimSeatEndpoint
{
public:
    virtual ~ITessimSeatEndpoint() {}
    // Pairs the endpoint's own in-process link with the host's side, given ready with its handler.
    virtual void DirectionConnect(CDirectConnection* hostSide) = 0;
    // Builds the endpoint's match copy from the host's match in progress, seen from `seat`.
    virtual void DelegateGame(int seat, CTessimGame* game) = 0;
    // Hands the endpoint a message as if its link had delivered it.
    virtual int OnRecvData(void* msg, int len) = 0;
};

// What the host needs of the application around it. The application installs its implementation; until
// then an idle one answers from the network host's multiplayer settings, with no engine and no seats, so
// the host also runs in tests and tools without an application.
class IMatchHostServices
{
public:
    virtual ~IMatchHostServices() {}
    // GameMode of the application's current play type (the multiplayer setting during a room).
    virtual int GetGameMode() = 0;
    // PieceTimer of the multiplayer setting, and the computers' GameLevel of the current play type.
    virtual int GetPieceTimer() = 0;
    virtual int GetGameLevel() = 0;
    // This device hosts the room (CTessimApp::m_bHost).
    virtual bool IsHost() = 0;
    // The room menu is shown, so the room may be announced.
    virtual bool IsRoomOpen() = 0;
    // The application's network engine, null when none.
    virtual CNetworkEngine* GetNetworkEngine() = 0;
    // The join sound.
    virtual void PlayJoinSound() = 0;
    // Creates a computer seat endpoint in that seat (owned by the application); null when none can be made.
    virtual ITessimSeatEndpoint* NewCpuClient(int seat) = 0;
};
IMatchHostServices& GetMatchHostServices();
// Null puts the idle services back.
void SetMatchHostServices(IMatchHostServices* services);

class CTessimServer : public CStateMachine, public CConnectionEventHandler
{
public:
    enum ServerState
    {
        SERVER_STATE_INIT = 0,
        SERVER_STATE_ROOM = 1,
        SERVER_STATE_STARTGAME = 2,
        SERVER_STATE_RUN = 3,
    };
    static constexpr int kSeatNum = 4;
    // Silence before a network seat is announced to the others, by transport.
    static constexpr int kSilentMs = 3000;
    static constexpr int kSilentBluetoothMs = 4000;

    CTessimServer();
    ~CTessimServer() override;
    CTessimServer(const CTessimServer&) = delete;
    CTessimServer& operator=(const CTessimServer&) = delete;

    // The four state objects live as long as the host.
    void SwitchNextState() override { SwitchNextStateKeep(); }

    void InitPlayerInfo();
    void SetState(int state);
    int GetServerState() const;

    // Seats in-process links of seat endpoints on this device.
    void DirectionConnect(CDirectConnection* seatSide, int connectionId, int playerType);
    bool AddDirectionConnectionHuman(CConnection* link, int connectionId);
    bool AddDirectionConnectionCpu(CConnection* link, int connectionId);
    // Seats a live network link by the current GameMode; false (link not taken) when no seat fits.
    bool AddServerConnection(CConnection* link, int connectionId);

    // A message from the link being updated. Outside a link's hand-on the sender is unknown and the
    // message is dropped.
    int OnRecvData(void* msg, int len) override;
    // A message from the given seat; byte 1 becomes that seat.
    int OnSeatData(int seat, void* msg, int len);

    void SendData(int seat, void* msg, int len);
    void SendPlayerInfo(int seat);
    // Moves a computer seat's icon to the next one that no other seat of the room shows.
    void GiveComputerFreeIcon(int seat);
    void Update();
    void UpdateGame();

    bool IsReadyToGame();
    bool IsAllNetPlayerConnect();
    bool IsAllClientConnection();
    bool IsServerReadyToStartGame();

    int StartGame();
    void SetClientColorSeat(int seat, int colour, int place);
    void SetPlayerInfo(int seat, const CRoomPlayerInfo& entry);
    // A computer takes the seat over; without one the seat only loses its link.
    void DelegatePlayer(int seat);
    void DelegatePlayer(int seat, ITessimSeatEndpoint* endpoint);
    void LoseConnection(int seat);
    void StopPalmus();

    // Helpers of the states and the match.
    int GetGameMode() const;
    int GetSeatCount() const;
    ENV::MULTI_PLAYER_STYLE GetStyle() const;
    CNetworkEngine* GetEngine() const;
    bool HasLink(int seat) const { return seat >= 0 && seat < kSeatNum && m_pConnections[seat]; }
    bool IsNetworkLink(int seat) const;
    CConnection* GetConnection(int seat) const { return HasLink(seat) ? m_pConnections[seat] : nullptr; }
    CTessimGame* GetGame() const { return m_pGame; }
    CServerStateRoom* GetRoomState() const { return m_pStateRoom; }
    // Message to every seat with a link except `except` (-1 for none).
    void SendToOthers(int except, SMessageData& msg, bool urgent);

    // Fields, in the order the host keeps them.
    unsigned char m_bMatchOver;
    CConnection* m_pConnections[kSeatNum];
    CRoomPlayerInfo m_RoomPlayers[kSeatNum];
    unsigned char m_bRemovePending;
    int m_nRemoveSeat;
    unsigned char m_bSilentNotified[kSeatNum];
    CTessimGame* m_pGame;
    unsigned char m_bMatchRunning;
    CServerStateInit* m_pStateInit;
    CServerStateRoom* m_pStateRoom;
    CServerStateRun* m_pStateRun;
    CServerStateStartGame* m_pStateStartGame;
    SSeatFlags* m_pRoomInfoDone;
    unsigned char m_bRoomLocked;
    int m_nStartTimeout;
    unsigned char m_bLoseRequest;
    int m_nLoseSeat;

    // Players of an online match, written by online play from the lobby.
    static int m_nGamePlayerNum;

private:
    // Hands seat messages to the host with the seat of the link they came on.
    class CSeatHandler : public CConnectionEventHandler
    {
    public:
        int OnRecvData(void* msg, int len) override { return m_pHost->OnSeatData(m_nSeat, msg, len); }
        CTessimServer* m_pHost = nullptr;
        int m_nSeat = -1;
    };
    // Makes the link the seat's and points it at the seat's handler.
    void AttachLink(int seat, CConnection* link);
    void DeleteLink(int seat);
    void SendSelfId(int seat);
    CServerStateBase* StateObject(int state) const;

    CSeatHandler m_SeatHandlers[kSeatNum];
    // The seat whose link is handing on, -1 outside.
    int m_nRecvSeat;
};
