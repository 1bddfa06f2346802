#pragma once
// A four-colour match whose human (player 0, blue) holds a piece on the board under touch control, with a
// real touch pad fed finger by finger, a frame counter and a clock that moves 33 ms a frame.
#include "ComputerMatch.h"
#include "Common/Touchpad.h"
#include "GamePlay/LocalPlayerServices.h"
#include <algorithm>

namespace tessim_test
{
class ViewHost : public FakeHost
{
public:
    int GetFrameCount() override { return frame; }
    bool IsCheatModeAvailable() override { return cheatMode; }
    bool SwitchCheat() override
    {
        cheat = !cheat;
        return cheat;
    }
    int GetModeSettingGameMode(int) override { return mode; }
    int frame = 0;
    int mode = 0;
    bool cheatMode = false;
    bool cheat = false;
};

class PadServices : public ILocalPlayerServices
{
public:
    PadServices() { SetLocalPlayerServices(this); }
    ~PadServices() override { SetLocalPlayerServices(nullptr); }
    CTouchpad* GetTouchpad() override { return &pad; }
    CTouchpad pad;
};

class BoardView
{
public:
    explicit BoardView(GameMode mode = GAMEMODE_FOUR_COLORS)
        : match(mode, {LEVEL_EASY, LEVEL_EASY, LEVEL_EASY, LEVEL_EASY}, {0})
    {
        host.mode = mode;
        board = match.m_pBoard;
        match.Start();
        human = match.player(0);
    }

    // Puts the human's piece of tray slot `slot` on the board at cell (x, y) as the active piece.
    CPiece* Activate(int slot, int x, int y)
    {
        CPiece* p = human->m_pieces[slot];
        p->SetState(CPiece::PIECE_CHOSEN);
        p->SetVariant(0);
        p->SetPosX(x);
        p->SetPosY(y);
        human->m_pCurPiece = p;
        human->SetPlayerState(PLAYER_CONFIRM);
        board->PushPiece(p);
        return p;
    }

    // The same for the human's piece of a type.
    CPiece* ActivateType(int type, int x, int y)
    {
        for (int slot = 0; slot < kPieceTypeNum; ++slot)
            if (human->m_pieces[slot] && human->m_pieces[slot]->GetType() == type)
                return Activate(slot, x, y);
        return nullptr;
    }

    // One frame: finger i down at pos[i] (or up), then the touch pad and the board update.
    void Frame(bool down0, SquerePos p0, bool down1 = false, SquerePos p1 = SquerePos(0, 0))
    {
        Finger(0, down0, p0);
        Finger(1, down1, p1);
        services.pad.Update();
        board->Update();
        host.now += 33;
        ++host.frame;
    }
    void Idle(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(false, last[0]);
    }
    // The touch centre of the active piece in the normal view.
    SquerePos Centre() const
    {
        CPiece* p = board->m_pActivePiece;
        const int s = BOARD_SQUARE_WIDTH_SMALL;
        return SquerePos(static_cast<int>(CBoard::kPieceDrawSmallX + p->m_nPosX + CBoard::kBoardOffsetSmallX +
                                          s * p->GetWidth() / 2 - board->m_fOffsetX),
                         static_cast<int>(CBoard::kPieceDrawSmallY + p->m_nPosY + CBoard::kBoardOffsetSmallY +
                                          s * p->GetHeight() / 2 - board->m_fOffsetY));
    }
    bool Played(int id) const
    {
        return std::any_of(host.sound.effects.begin(), host.sound.effects.end(),
                           [id](const std::pair<int, float>& e) { return e.first == id; });
    }

    ViewHost host;
    PadServices services;
    ComputerMatch match;
    CBoard* board;
    CTessimPlayer* human;

private:
    void Finger(int i, bool down, SquerePos p)
    {
        TouchParam t{&ids[i], down, p.x, p.y};
        if (down && !isDown[i])
            services.pad.TouchBegin(t);
        else if (down)
            services.pad.TouchUpdate(t);
        else if (isDown[i])
            services.pad.TouchEnd(TouchParam{&ids[i], false, last[i].x, last[i].y});
        isDown[i] = down;
        if (down) last[i] = p;
    }
    int ids[2] = {};
    bool isDown[2] = {};
    SquerePos last[2] = {SquerePos(0, 0), SquerePos(0, 0)};
};
} // namespace tessim_test
