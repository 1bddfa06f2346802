#pragma once
// The match as the match host keeps it: one board, one remote player per seat, and the turn. It announces
// every turn, waits for every seat's answers, applies each placement to its own board and hands it on to
// the other seats, finds the colours that can no longer move and ends the match when all are out. It never
// draws and never thinks for a player: every move comes from a seat.
#include "GamePlay/GamePlayDataBase.h"
#include "Network/Connection.h"
#include "Network/MessageData.h"
#include "Network/TessimServer.h"
#include "StateMachine/StateBase.h"

class CTessimGame;

class CGameStateBase : public CStateBase
{
public:
    explicit CGameStateBase(CTessimGame* game);
    void Begin() override {}
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override {}
    void Render() override {}
    virtual int OnRecvData(void* msg, int len);
    void SendData(int seat, void* msg, int len);

protected:
    // UpdateTurn and Play read and clear the sender's resynchronisation flag on every message but 14; its
    // old value is the result for a message they do not handle (a just-replaced seat's leftovers are
    // dropped, anything else waits on its link).
    int Resync(const SMessageData& msg);
    CTessimGame* m_pGame;
};

class CGameStateInit : public CGameStateBase
{
public:
    using CGameStateBase::CGameStateBase;
    void Begin() override;
};

class CGameStateUpdateTurn : public CGameStateBase
{
public:
    using CGameStateBase::CGameStateBase;
    ~CGameStateUpdateTurn() override;
    void Begin() override;
    void End() override;
    void Update() override;
    int OnRecvData(void* msg, int len) override;
    void ChoosePlayer();

    SSeatFlags* m_pAck22 = nullptr;
    SSeatFlags* m_pAck24 = nullptr;
    SSeatFlags* m_pAck26 = nullptr;
    int m_nGameOverAcks = 0;

private:
    void FreeRecords();
};

class CGameStatePlay : public CGameStateBase
{
public:
    explicit CGameStatePlay(CTessimGame* game);
    int OnRecvData(void* msg, int len) override;

    SSeatFlags m_pAck20;
};

class CGameStateEnd : public CGameStateBase
{
public:
    using CGameStateBase::CGameStateBase;
    int OnRecvData(void*, int) override { return 1; }
};

class CTessimGame : public CConnectionEventHandler, public CGamePlayDataBase
{
public:
    enum GameStateId
    {
        GAMESTATE_INIT = 0,
        GAMESTATE_UPDATETURN = 1,
        GAMESTATE_PLAY = 2,
        GAMESTATE_END = 3,
    };

    explicit CTessimGame(CTessimServer* server);
    ~CTessimGame() override;

    // Switches without deleting: the four state objects live as long as the match.
    void SwitchNextState() override { SwitchNextStateKeep(); }
    void SetState(GameState state) override;
    int GetGameStateId() const;

    void StartGame() override;
    void InitPlayers() override;
    void NextPlayer() override;
    CBoard* GetBoard() override { return m_pBoard; }
    CTessimPlayerBase* GetCurPlayer() override;
    CPiece* GetCurPiece() override { return nullptr; }
    void Update() { CGamePlayDataBase::Update(); }
    void Render() { CGamePlayDataBase::Render(); }

    int OnRecvData(void* msg, int len) override;

    void InitPlayerTurn();
    void SendData(int seat, void* msg, int len);
    SMessageData GetLastMsg(int seat) const;
    void MsgChangePlayer(int seat);
    void MsgChangePlayerOver(int seat);
    void MsgChangeGameOver();
    void MsgChangeClientState(int seat, int state);
    // Applies a placement of the seat's player to the host's board; false (and nothing changed) when the
    // seat's player does not hold the piece or the board refuses it.
    bool PutPiece(const SMsgPutPiece& p, int seat);
    // The colour of the seat's room entry, -1 for a seat out of range.
    int SeatColor(int seat) const;
    // A seat below the match's seat count.
    bool IsSeat(int seat) const { return seat >= 0 && seat < m_nPlayerNum; }

    CTessimServer* m_pServer;
    CGameStateInit* m_pStateInit;
    CGameStatePlay* m_pStatePlay;
    CGameStateUpdateTurn* m_pStateUpdateTurn;
    CGameStateEnd* m_pStateEnd;
    int m_nTurnSeat;
    SMessageData m_LastMsg[CTessimServer::kSeatNum];
    SSeatFlags m_pResync;

private:
    void MsgTurn(int id, int seat);
    CGameStateBase* CurGameState() const;
};
