#pragma once
// A seat's own full copy of a multiplayer match, run by the same match states as the single-player match:
// one local player (the seat's colour, a human on the touch screen or a computer) and a remote player for
// every other colour. It never decides the game itself: its own placements go to the host and take effect
// when the host answers; the turn, the other colours' placements, players out and the end come from the
// host. It sees the board turned so that its own colour sits at the bottom of the screen; placements are
// turned on the way in and out. Only the copy its endpoint marks as drawn draws, shows notices and takes
// touches.
#include "GamePlay/GamePlayDataBase.h"
#include "Network/Connection.h"
#include "Network/MessageData.h"

class CTessimClient;
class CTessimGame;
class CSingleGSInit;
class CSingleGSPlay;
class CSingleGSChangePlayer;
class CSingleGSEnd;
class CSingleGSScore;

class CTessimGameClient : public CConnectionEventHandler, public CGamePlayDataBase
{
public:
    enum
    {
        TURN_OWN = 0,
        TURN_NOT_YET = 1,
        TURN_OTHER = 2,
    };
    // The player-out answer waits this long on a drawn copy, so its notice can be read.
    static constexpr unsigned kOverReplyMs = 1000;

    // A copy for a normal start, from the multiplayer setting.
    explicit CTessimGameClient(CTessimClient* client);
    // A computer's copy of the host's match in progress, seen from `seat` (players indexed by seat).
    CTessimGameClient(CTessimClient* client, int seat, CTessimGame* hostMatch);
    ~CTessimGameClient() override;

    void SetColor(int colour) { m_eColor = colour; }
    void SetSeat(int seat) { m_nSeat = seat; }
    void SetType(int type) { m_eType = type; }

    void InitGame();
    void InitPlayers() override;
    void SetState(GameState state) override;
    void SwitchNextState() override { SwitchNextStateKeep(); }
    // The id of the current single-game state (0-4), -1 when none.
    int GetCurStateId() const;

    CBoard* GetBoard() override { return m_pBoard; }
    unsigned int GetTime() override;
    int GetTimeDiff() override;
    void NextPlayer() override;
    void CheckPut(CPiece* piece) override;
    CTessimPlayerBase* GetCurPlayer() override;
    int GetCurColor() override;
    CPiece* GetCurPiece() override;
    SquerePos GetStartPos(E_COLOR color) override;
    int GetColorBySeat(int seat) override;
    void Pause(bool cheat) override;
    void Pause() override { Pause(false); }
    void Resume() override;
    void StartGame() override {}
    void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data) override;
    bool MustRender() override;

    int OnRecvData(void* msg, int len) override;
    void OverforDisConnect(int seat);

    void Update();
    void Render();
    void RenderNetPause();

    // Board rotation between the host's orientation and the copy's view, by m_nRotation quarter turns.
    // The piece is used to turn the variant and left as it was.
    SMsgPutPiece ConverToClientBoard(const SMsgPutPiece& p, CPiece* piece) const;
    SMsgPutPiece ConverToServerBoard(const SMsgPutPiece& p, CPiece* piece) const;
    static SMsgPutPiece RotatePlacement(const SMsgPutPiece& p, CPiece* piece, int rotation, int boardSize);

    CTessimPlayerBase* GetOwnPlayer() const;
    bool IsDisconnected() const { return m_bDisconnected != 0; }

    CTessimClient* m_pClient;
    int m_eColor;
    int m_nSeat;
    int m_eType;
    int m_nTurnState;
    unsigned char m_bTurnGiven;
    unsigned char m_bGameOver;
    unsigned char m_bNetPause;
    int m_nLostSeat;
    unsigned char m_bDisconnected;
    unsigned char m_bServerShutdown;
    unsigned char m_bPlayerLost;
    CTessimPlayerBase* m_pLostPlayer;
    CSingleGSInit* m_pStateInit;
    CSingleGSPlay* m_pStatePlay;
    CSingleGSChangePlayer* m_pStateChangePlayer;
    CSingleGSEnd* m_pStateEnd;
    CSingleGSScore* m_pStateScore;
    int m_nRotation;
    unsigned char m_bOverReplyPending;
    unsigned int m_nOverTime;
    int m_nDisconnectStyle;
    int m_nOwnIndex;

private:
    void CreateStates();
    void Send(int id, int payload0 = 0);
    void ComputerName(CTessimPlayerBase* p);
    void NameFromRoom(CTessimPlayerBase* p, int colour);
    void TakeTurnState(int state);
    void DeletePlayersAndPieces();
    // The player index holding the colour, -1 when none.
    int IndexOfColor(int colour) const;
};
