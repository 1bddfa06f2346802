#pragma once
// The match of everything played on one device: quick games, career rounds and the tutorial. One human
// (two colours in GameMode 1) against computer players, all local CTessimPlayers. It keeps its match
// states for its whole life and switches among them by id, runs the match's per-frame order, and keeps a
// game in progress in the save record's slot of the play type.
#include "GamePlay/GamePlayDataBase.h"

class CTessimApp;
class CTessimPlayer;
class CSingleGSInit;
class CSingleGSPlay;
class CSingleGSChangePlayer;
class CSingleGSEnd;
class CStateBase;

class CTessimSingleGame : public CGamePlayDataBase
{
public:
    explicit CTessimSingleGame(CTessimApp* app = nullptr);
    ~CTessimSingleGame() override;

    void Pause() override;
    void Resume() override;
    void SwitchNextState() override { SwitchNextStateKeep(); }
    int GetColorBySeat(int seat) override;
    void NextPlayer() override { SetState(2); }
    int GetTimeDiff() override;
    unsigned int GetTime() override;
    CBoard* GetBoard() override { return m_pBoard; }
    CTessimPlayerBase* GetCurPlayer() override;
    SquerePos GetStartPos(E_COLOR color) override;
    void CheckPut(CPiece* piece) override;
    int GetCurColor() override;
    bool IsDrawJoints() override { return true; }
    CPiece* GetCurPiece() override;
    void StartGame() override;
    void SetState(GameState id) override;
    void ReStart() override;
    void SaveGame() override;
    // Continues the game of the play type's slot. A slot that does not hold a game of this kind (damaged,
    // foreign or impossible values) is refused with a logged error: the slot is emptied and a new game
    // starts instead. Scores are rebuilt from the board, which the slot does not keep.
    void LoadGame() override;
    void DeleteGameData() override;
    void SetCurTutorial(Tutorial step) override;
    void InitPlayers() override;

    void Update();
    void Render();

    // The state object of an id (0-4, 7), null for others.
    CStateBase* GetStateObject(GameState id) const;
    // The id of the current state, -1 when none.
    int GetCurStateId() const;
    // The id last requested through SetState.
    int GetRequestedState() const { return m_nRequestedState; }

    CSingleGSInit* m_pStateInit;
    CSingleGSPlay* m_pStatePlay;
    CSingleGSChangePlayer* m_pStateChangePlayer;
    CSingleGSEnd* m_pStateEnd;
    // The tutorial and the score screen are states of their own subsystems; until they exist these stay
    // null and a request for them ends the current state.
    CStateBase* m_pStateTutorial;
    CStateBase* m_pStateScore;

private:
    void DeletePlayersAndPieces();
    bool LoadSlot();
    int m_nRequestedState = 0;
};
