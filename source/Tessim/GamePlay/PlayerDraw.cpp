// A local player's part of the play screen: its seat plate, and for the player to move the lower screen:
// the human's scrolling tray or the control plate with its buttons and turning preview, a computer's
// remaining pieces, or the pieces of the player whose part of the strip was tapped.
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Panel.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayer.h"
#include "Common/Touchpad.h"
#include "Input.h"

namespace
{
// This is the plate frame behind the lower-screen tray, painted at (5, 344).
const int kTrayPlateFrame = 121;
const int kPlateX = 160, kPlateY = 157;
const int kControlX = 103, kControlY = 345;
// All 24 plate animations are advanced each frame, not only the one being shown.
const int kSeatAnimNum = 24;

// The tray and the control plate show their pieces at 14 pixels a square, whatever the board's size.
struct SmallSquares
{
    // Members are initialised before the constructor body runs, so scale and width capture the
    // previous globals before they are overwritten. The destructor puts them back at any scope
    // exit.
    float scale = SCALE_TO_SMALL;
    int width = BOARD_SQUARE_WIDTH_SMALL;
    SmallSquares()
    {
        SCALE_TO_SMALL = 2.0f / 3.0f;
        BOARD_SQUARE_WIDTH_SMALL = 14;
    }
    ~SmallSquares()
    {
        SCALE_TO_SMALL = scale;
        BOARD_SQUARE_WIDTH_SMALL = width;
    }
};

// Without a game, dt is 0, so the plate animations stand still for that frame.
void AdvanceSeatPlates(CGamePlayDataBase* game)
{
    IPlayPainter& p = GetPlayPainter();
    const float dt = game ? static_cast<float>(game->GetTimeDiff()) : 0.f;
    for (int a = 0; a < kSeatAnimNum; ++a)
        p.UpdateAnim(Root::SPRITE_PLATE, a, dt);
}
} // namespace

void CTessimPlayer::SetPanelRange(int range)
{
    if (m_pPanel) m_pPanel->m_nRange = range;
}

void CTessimPlayer::Draw()
{
    IPlayPainter& p = GetPlayPainter();
    // The frame and animation index come from seat and colour. For example, seat 2 with colour 1
    // gives 2 + 4 = 6.
    const int plate = m_nSeat + 4 * m_eColor;
    p.PaintFrame(Root::SPRITE_PLATE, plate, kPlateX, kPlateY, 0);
    // Only the player whose turn it is draws the lower screen; every other player shows just the
    // seat plate.
    if (!m_pGame || m_pGame->GetCurPlayer() != this) return;
    if (IsControlPanel())
        DrawControlPlate();
    else if (m_bCpu == 0)
        DrawRollPanel();
    else
    {
        p.PaintFrame(Root::SPRITE_PLATE, kTrayPlateFrame, 5, 344, 0);
        const int k = m_pGame->m_nViewPanel;
        // A nonzero m_nViewPanel picks the player at offset -k from this colour. That player's
        // status replaces this player's pieces.
        CTessimPlayerBase* other = k != 0 ? m_pGame->GetPlayerByOffset(m_eColor, -k) : nullptr;
        if (other)
            other->DrawStatus(0, 350);
        else
            for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
                if (m_pieces[i]) m_pieces[i]->DrawEx(0, 0, false);
    }
    // Reached only on this player's turn, so the plate animations advance only then.
    AdvanceSeatPlates(m_pGame);
    p.PlaceAnim(Root::SPRITE_PLATE, plate, kPlateX, kPlateY);
    p.DrawAnim(Root::SPRITE_PLATE, plate);
}

void CTessimPlayer::DrawRollPanel()
{
    SmallSquares small;
    IPlayPainter& p = GetPlayPainter();
    p.PaintFrame(Root::SPRITE_PLATE, kTrayPlateFrame, 5, 344, 0);
    // Clipping to x 10 to 310 cuts the scrolled pieces at the tray edges. Both branches reset to
    // the full screen before the hints and the panel are drawn.
    p.SetClip(10, 0, 300, 480);
    const int k = m_pGame ? m_pGame->m_nViewPanel : 0;
    CTessimPlayerBase* other = k != 0 && m_pGame ? m_pGame->GetPlayerByOffset(m_eColor, -k) : nullptr;
    if (other)
    {
        other->DrawStatus(0, 350);
        p.SetClip(0, 0, 320, 480);
    }
    else
    {
        const int o = m_pPanel ? static_cast<int>(m_pPanel->m_fOffset) : 0;
        for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        {
            CPiece* piece = m_pieces[i];
            if (!piece) continue;
            piece->DrawPanelPiece(TrayDrawX(piece), piece->m_nTrayY, 0, 0.f);
        }
        p.SetClip(0, 0, 320, 480);
        const float dt = m_pGame ? static_cast<float>(m_pGame->GetTimeDiff()) : 0.f;
        const int range = m_pPanel ? m_pPanel->m_nRange : 0;
        // A negative scroll offset shows the left hint at x 10.
        if (o < 0)
        {
            p.PlaceAnim(Root::SPRITE_HINT, 0, 10, 400);
            p.UpdateAnim(Root::SPRITE_HINT, 0, dt);
            p.DrawAnim(Root::SPRITE_HINT, 0);
        }
        // The right hint shows once the offset passes 10 - range. For example, with range 200 it
        // shows for any offset above -190.
        if (m_pPanel && m_pPanel->m_fOffset > 10 - range)
        {
            p.PlaceAnim(Root::SPRITE_HINT, 1, 305, 400);
            p.UpdateAnim(Root::SPRITE_HINT, 1, dt);
            p.DrawAnim(Root::SPRITE_HINT, 1);
        }
    }
    if (m_pPanel) m_pPanel->Draw();
}

// The frames are painted in order. The list always starts with 14 and holds at most four entries:
// three when no piece is in hand, otherwise ending with 19.
int CTessimPlayer::ControlPlateFrames(int frames[6])
{
    int n = 0;
    frames[n++] = 14;
    CPiece* piece = m_pCurPiece;
    if (!piece || piece->GetState() == CPiece::PIECE_PLACED)
    {
        frames[n++] = 5;
        frames[n++] = 8;
        return n;
    }
    CInput* input = GetLocalPlayerServices().GetInput();
    const int v = input ? input->GetTouched() : -1;
    CTouchpad* pad = GetLocalPlayerServices().GetTouchpad();
    const SquerePos t = pad ? pad->GetPosition(0) : SquerePos(0, 0);
    CBoard* board = m_pGame ? m_pGame->GetBoard() : nullptr;
    const bool fits = board && board->CanPut(piece);
    // Touch index 0 in the bottom-left corner (x up to 27, y from 451) adds 31 in the tutorial or
    // 24 otherwise; anywhere else it adds 4.
    if (v == 0)
        frames[n++] = (t.x <= 27 && t.y >= 451) ? (m_pGame && m_pGame->m_bTutorial ? 31 : 24) : 4;
    else if (v == 1)
    {
        // Touch index 1 adds 7 unless the touch is in the bottom-right corner, and only when the
        // piece fits or the board is not in control mode.
        if (!(t.x > 290 && t.y > 450) && (fits || (board && !board->m_bControl))) frames[n++] = 7;
    }
    // Frame 8 is added whenever the piece does not fit, which includes having no board.
    if (!fits) frames[n++] = 8;
    frames[n++] = 19;
    return n;
}

void CTessimPlayer::DrawControlPlate()
{
    IPlayPainter& p = GetPlayPainter();
    int frames[6];
    const int n = ControlPlateFrames(frames);
    for (int i = 0; i < n; ++i)
        p.PaintFrame(Root::SPRITE_BUTTON_CONTROL, frames[i], kControlX, kControlY, 0);
    CPiece* piece = m_pCurPiece;
    if (!piece || piece->GetState() == CPiece::PIECE_PLACED) return;

    SmallSquares small;
    int cx, cy, cw, ch;
    // The caller's clip is saved and restored around the preview, so the turning piece can spill
    // outside it.
    p.GetClip(cx, cy, cw, ch);
    p.SetClip(0, 0, 320, 480);
    const int slot = Root::SPRITE_BLOCK_BIG + (piece->GetColor() >= 0 ? piece->GetColor() : 0);
    const bool loaded = p.HasSprite(slot);
    // The rotation is set on the colour's big-block slot only while this piece is drawn, about the
    // preview centre (160, 408), then reset so later users of the slot are not turned.
    if (loaded) p.SetRotate(slot, 160.f, 408.f, piece->m_fAngle);
    // This centres the piece on (160, 408) at 14 pixels a square. For example, a piece 3 wide and
    // 2 high starts at (139, 394).
    piece->DrawPanelPieceEx(160 - (piece->GetWidth() * 14) / 2, 408 - (piece->GetHeight() * 14) / 2, 0);
    if (loaded) p.ResetRotate(slot);
    p.SetClip(cx, cy, cw, ch);
}

int CTessimPlayerBase::TrayDrawX(const CPiece* piece) const
{
    const int o = m_pPanel ? static_cast<int>(m_pPanel->m_fOffset) : 0;
    const int w = CPiece::GetWidth(piece->GetType(), 0, 0);
    // The piece's unturned width is centred in a 60-pixel cell. For example, width 3 gives 42
    // pixels, (60 - 42) / 2 = 9, so x = trayX + offset + 9.
    return piece->m_nTrayX + o + (60 - w * 14) / 2;
}
