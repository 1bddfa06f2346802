#pragma once
// A player whose moves are made elsewhere: each move arrives as a placement record, flies from the
// player's status strip to its cell, is laid, flashes and is scored, and the turn passes on.
#include "GamePlay/TessimPlayerBase.h"

class CTessimNetPlayer : public CTessimPlayerBase
{
public:
    static constexpr int kFlightMs = 400;
    static constexpr int kPlaceDelayMs = 500;

    explicit CTessimNetPlayer(CGamePlayDataBase* game);
    CTessimNetPlayer(CGamePlayDataBase* game, CTessimPlayerBase* source);

    void InitStartPos() override;
    void Update() override;
    void ExecPut() override;
    // Starts showing a received move. A move of another type, of a piece type the player no longer holds,
    // with a variant the type does not have, outside the board, or that the board would refuse is ignored
    // (logged): the player keeps waiting for its move.
    void RecvData(AIPacket move) override;
    // Its seat plate; on its turn also its remaining pieces (or the pieces of the player whose part of the
    // strip was tapped) over the tray plate, and its seat animation.
    void Draw() override;
    bool IsHumanOperate() override { return false; }
    void PutPiece(CPiece*) override {}
    void InitAI(GameLevel) override {}
    void SimulatRest() override {}
    bool Load(PlayerSave*) override { return true; }
    void Save(PlayerSave*) override {}

    int m_nChosenSlot = -1;
    int m_nChosenVariant = 0;
    int m_nChosenX = 0;
    int m_nChosenY = 0;
    int m_nDelay = 0;
    int m_nSpinTime = 0;

private:
    void UpdateFlight();
    void UpdatePlacing();
    bool m_bLaid = false;
    int m_nStartX = 0;
    int m_nStartY = 0;
};
