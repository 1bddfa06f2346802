// A piece's looks: on the board (with its shadow, lit, refused and being laid, with the burst), while it is
// moved, in a human's tray, in another player's status view and on the control plate.
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Sounds/ITessimSoundManagerInterface.h"

namespace
{
// Sprite frame and animation indices: kLitFrame, kRefusedFrame, kLayingAnim and kShadowFrame are
// bases to which a shape's frame from Frame is added, and the rest are used as they are.
const int kLitFrame = 1456;
const int kRefusedFrame = 1548;
const int kSquareMarker = 1547;
const int kLayingAnim = 91;
const int kShadowFrame = 82;
const int kTrayDeadSquare = 78, kTrayPlacedSquare = 79;
const int kOtherDeadSquare = 80, kOtherPlacedSquare = 81;
const int kBurstAnim = 1;
// Sound effect id played when an active piece first fits.
const int kFitSound = 28;

int Frame(int type, int variant)
{
    // An out-of-range type or variant, or a negative table entry, gives frame 0.
    if (type < 0 || type >= kPieceTypeNum || variant < 0 || variant >= kMaxVariant) return 0;
    const int f = kTypeVariant2Frame[type][variant];
    return f < 0 ? 0 : f;
}

bool Bivo()
{
    IGamePlayHost& host = GetGamePlayHost();
    // True when the host's mode setting for the current play type is 2; big sprites are then
    // scaled by 25/21.
    return host.GetModeSettingGameMode(host.GetPlayType()) == 2;
}

int BlockSlot(E_COLOR c)
{
    // A colour outside 0..kColorNum-1 falls back to colour 0's slot.
    return Root::SPRITE_BLOCK_BIG + (c >= 0 && c < kColorNum ? c : 0);
}
} // namespace

int CPiece::ShapeFrame() const
{
    return Frame(m_nType, m_nVariant);
}

float CPiece::SpriteScale() const
{
    // Big pieces draw at m_fScale, and small ones are reduced further by SCALE_TO_SMALL.
    if (m_bBig) return Bivo() ? m_fScale * 25.f / 21.f : m_fScale;
    return m_fScale * SCALE_TO_SMALL;
}

void CPiece::PieceOffset(bool snap, int& px, int& py) const
{
    // A snapped offset uses the nearest cell at the current square width and ignores m_fScale. An
    // unsnapped one scales the raw pixel position by m_fScale.
    if (snap)
    {
        const int w = GetSquareWidth();
        px = GetPosX() * w;
        py = GetPosY() * w;
    }
    else
    {
        px = static_cast<int>(m_nPosX * m_fScale);
        py = static_cast<int>(m_nPosY * m_fScale);
    }
}

void CPiece::DrawSquareMarkers(int x, int y, int pitch, float scale) const
{
    if (!GetGamePlayHost().IsCellMarks()) return;
    IPlayPainter& p = GetPlayPainter();
    const int slot = BlockSlot(m_eColor);
    SquerePos squares[kMaxPieceSquare];
    const int n = GetSquArray(m_nType, m_nVariant, 0, squares);
    // The marker pitch follows the sprite scale so the markers stay on the squares; the square
    // order is always joint 0's.
    const int step = static_cast<int>(pitch * scale);
    for (int i = 0; i < n; ++i)
        p.PaintFrame(slot, kSquareMarker, x + squares[i].x * step, y + squares[i].y * step, 0);
}

void CPiece::Draw(int x, int y, bool snap)
{
    IPlayPainter& p = GetPlayPainter();
    // A shadow is drawn first for any colour state other than active and refused, that is, for the
    // placement flash.
    if (m_eColorState != PCOLOR_ACTIVE && m_eColorState != PCOLOR_REFUSED) DrawShadow(x, y, snap);
    const int slot = BlockSlot(m_eColor);
    const float s = SpriteScale();
    // The scale is set on the colour's slot and put back to 1 at the end, so later draws of that
    // slot are not scaled.
    p.SetScale(slot, s, s);
    int px, py;
    PieceOffset(snap, px, py);
    const int f = ShapeFrame();
    if (m_eColorState == PCOLOR_PLACED)
    {
        // The burst plays only while the owner is putting and the piece is already placed.
        if (m_pOwner && m_pOwner->m_ePlayerState == PLAYER_PUTTING && m_eState == PIECE_PLACED)
            DrawConfirmEffect(x + px, y + py, m_bBig);
        p.PlaceAnim(slot, kLayingAnim + f, x + px, y + py);
        p.DrawAnim(slot, kLayingAnim + f);
    }
    else if (m_eColorState == PCOLOR_ACTIVE)
    {
        p.PaintFrame(slot, kLitFrame + f, x + px, y + py, 0);
        CBoard* board = m_pOwner && m_pOwner->m_pGame ? m_pOwner->m_pGame->GetBoard() : nullptr;
        // A fit counts only at unit scale, between 0.99 and 1.01.
        const bool fits = board && board->CanPut(this) && m_fScale > 0.99f && m_fScale < 1.01f;
        if (fits)
        {
            int tx, ty;
            // The fit sound plays once per fit and only with no finger down; leaving the fit
            // clears the latch.
            if (!m_bFitSound && !TouchDown(tx, ty))
            {
                m_bFitSound = true;
                if (ITessimSoundManagerInterface* sound = GetGamePlayHost().GetSoundManager())
                    sound->PlaySoundEffect(kFitSound, 1.0f, false);
            }
        }
        else
        {
            m_bFitSound = false;
            // When the piece does not fit, the plain shape animation is drawn over the lit frame.
            p.PlaceAnim(slot, f, x + px, y + py);
            p.DrawAnim(slot, f);
        }
    }
    else if (m_eColorState == PCOLOR_REFUSED)
        p.PaintFrame(slot, kRefusedFrame + f, x + px, y + py, 0);
    DrawSquareMarkers(x + px, y + py, GetSquareWidth(), m_fScale);
    p.SetScale(slot, 1.f, 1.f);
}

void CPiece::DirectDraw(int x, int y)
{
    IPlayPainter& p = GetPlayPainter();
    DirectDrawShadow(x, y);
    const int slot = BlockSlot(m_eColor);
    const float s = SpriteScale();
    p.SetScale(slot, s, s);
    const int f = ShapeFrame();
    CBoard* board = m_pOwner && m_pOwner->m_pGame ? m_pOwner->m_pGame->GetBoard() : nullptr;
    // The same fit test as in Draw, at the given top-left but without the sound: the lit frame
    // when it fits, the plain animation otherwise.
    if (board && board->CanPut(this) && m_fScale > 0.99f && m_fScale < 1.01f)
        p.PaintFrame(slot, kLitFrame + f, x, y, 0);
    else
    {
        p.PlaceAnim(slot, f, x, y);
        p.DrawAnim(slot, f);
    }
    DrawSquareMarkers(x, y, GetSquareWidth(), m_fScale);
    p.SetScale(slot, 1.f, 1.f);
}

void CPiece::PaintShadow(int x, int y)
{
    IPlayPainter& p = GetPlayPainter();
    const int slot = BlockSlot(m_eColor);
    // The shadow is the block sprite's effect copied onto the joint slot. It is shifted 8 pixels
    // for big pieces or 5 scaled to small, and drawn 4 pixels down and right, or SCALE_TO_SMALL
    // truncated for small pieces. The joint slot's scale and rotation are reset afterwards.
    const float shift = m_bBig ? 8.f : 5.f * SCALE_TO_SMALL;
    p.CopyEffect(slot, Root::SPRITE_JOINT, shift, shift);
    const float s = m_bBig ? m_fScale : m_fScale * SCALE_TO_SMALL;
    p.SetScale(Root::SPRITE_JOINT, s, s);
    const int off = m_bBig ? 4 : static_cast<int>(SCALE_TO_SMALL);
    p.PaintFrame(Root::SPRITE_JOINT, kShadowFrame + ShapeFrame(), x + off, y + off, 0);
    p.SetScale(Root::SPRITE_JOINT, 1.f, 1.f);
    p.ResetRotate(Root::SPRITE_JOINT);
}

void CPiece::DrawShadow(int x, int y, bool snap)
{
    // Flash countdown from StartFlash's 4. Calls at 4, 3 and 2 draw the shadow shifted by 0, -1
    // and -2 pixels. The call at 1 starts the burst animation at tick 50, sets -1 and draws no
    // shadow. From then on the shadow stays hidden until StartFlash runs again.
    if (m_nFlash > 0)
    {
        x += m_nFlash - 4;
        y += m_nFlash - 4;
        if (m_nFlash == 1)
        {
            m_nFlash = -1;
            IPlayPainter& p = GetPlayPainter();
            p.SetTickTime(Root::SPRITE_EFFECT_QIZI, 50.f);
            p.SetAnimation(Root::SPRITE_EFFECT_QIZI, kBurstAnim, 1);
        }
        else
            --m_nFlash;
    }
    if (m_nFlash < 0) return;
    int px, py;
    PieceOffset(snap, px, py);
    PaintShadow(x + px, y + py);
}

void CPiece::DirectDrawShadow(int x, int y)
{
    PaintShadow(x, y);
}

// Draws nothing.
void CPiece::DrawLogicShadow(int, int) {}

void CPiece::DrawConfirmEffect(int x, int y, bool big)
{
    IPlayPainter& p = GetPlayPainter();
    const float dt = m_pOwner ? static_cast<float>(m_pOwner->GetTimeDiff()) : 0.f;
    // Advances animations 0 and 1 of the effect sprite by the owner's frame time, or by 0 when
    // there is no owner.
    for (int a = 0; a < 2; ++a)
        p.UpdateAnim(Root::SPRITE_EFFECT_QIZI, a, dt);
    const int w = big ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
    const int step = static_cast<int>(w * m_fScale);
    // The burst is centred on the piece box: step times width over 2 across, step times height
    // over 2 down.
    p.PlaceAnim(Root::SPRITE_EFFECT_QIZI, kBurstAnim, x + step * GetWidth() / 2, y + step * GetHeight() / 2);
    p.DrawAnim(Root::SPRITE_EFFECT_QIZI, kBurstAnim);
}

void CPiece::DrawPanelPiece(int x, int y, int, float)
{
    IPlayPainter& p = GetPlayPainter();
    // The tray always shows variant 0, whatever the piece is turned to.
    const int f = Frame(m_nType, 0);
    // A free piece shows its shadow and shape. A placed or dead one shows one square frame per
    // cell, and the frame tells dead from placed.
    if (m_eState == PIECE_FREE)
    {
        p.SetScale(Root::SPRITE_JOINT, SCALE_TO_SMALL, SCALE_TO_SMALL);
        p.PaintFrame(Root::SPRITE_JOINT, kShadowFrame + f, static_cast<int>(x + SCALE_TO_SMALL),
                     static_cast<int>(y + SCALE_TO_SMALL), 0);
        p.SetScale(Root::SPRITE_JOINT, 1.f, 1.f);
        const int slot = BlockSlot(m_eColor);
        p.SetScale(slot, SCALE_TO_SMALL, SCALE_TO_SMALL);
        p.PaintFrame(slot, f, x, y, 0);
    }
    else
    {
        SquerePos squares[kMaxPieceSquare];
        const int n = GetSquArray(m_nType, 0, 0, squares);
        const int frame = m_eState == PIECE_DEAD ? kTrayDeadSquare : kTrayPlacedSquare;
        for (int i = 0; i < n; ++i)
            p.PaintFrame(Root::SPRITE_JOINT, frame, x + squares[i].x * BOARD_SQUARE_WIDTH_SMALL,
                         y + squares[i].y * BOARD_SQUARE_WIDTH_SMALL, 0);
    }
    if (GetGamePlayHost().IsCellMarks())
    {
        const int slot = BlockSlot(m_eColor);
        p.SetScale(slot, SCALE_TO_SMALL, SCALE_TO_SMALL);
        SquerePos squares[kMaxPieceSquare];
        const int n = GetSquArray(m_nType, 0, 0, squares);
        for (int i = 0; i < n; ++i)
            p.PaintFrame(slot, kSquareMarker, x + squares[i].x * BOARD_SQUARE_WIDTH_SMALL,
                         y + squares[i].y * BOARD_SQUARE_WIDTH_SMALL, 0);
    }
    // Only the colour slot is reset here; the shadow path has already reset the joint slot.
    p.SetScale(BlockSlot(m_eColor), 1.f, 1.f);
}

void CPiece::DrawPanelPieceEx(int x, int y, int)
{
    // A hidden piece draws nothing; unlike DrawPanelPiece, this uses the current variant.
    if (!m_bVisible) return;
    IPlayPainter& p = GetPlayPainter();
    const int slot = BlockSlot(m_eColor);
    p.SetScale(slot, SCALE_TO_SMALL, SCALE_TO_SMALL);
    p.PaintFrame(slot, ShapeFrame(), x, y, 0);
    p.SetScale(slot, 1.f, 1.f);
}

void CPiece::DrawEx(int variant, int, bool)
{
    IPlayPainter& p = GetPlayPainter();
    if (m_eState == PIECE_FREE)
    {
        const int slot = BlockSlot(m_eColor);
        const float s = 31207.f / 65536.f; // 10 pixels a square
        p.SetScale(slot, s, s);
        // A free piece draws at its tray position in the given variant. Other states draw one
        // frame per square at a 10-pixel pitch.
        p.PaintFrame(slot, Frame(m_nType, variant), m_nTrayX, m_nTrayY, 0);
        p.SetScale(slot, 1.f, 1.f);
        return;
    }
    SquerePos squares[kMaxPieceSquare];
    const int n = GetSquArray(m_nType, 0, 0, squares);
    const int frame = m_eState == PIECE_DEAD ? kOtherDeadSquare : kOtherPlacedSquare;
    for (int i = 0; i < n; ++i)
        p.PaintFrame(Root::SPRITE_JOINT, frame, m_nTrayX + 10 * squares[i].x, m_nTrayY + 10 * squares[i].y,
                     0);
}

void CPiece::StartFlash()
{
    // Starts the four-step countdown that DrawShadow runs.
    m_nFlash = 4;
}

void CPiece::UpdateRotate()
{
    // Jumps straight to the target angle; nothing eases it in between.
    m_fAngle = m_fTargetAngle;
}

bool CPiece::TouchDown(int& x, int& y)
{
    // False when no touch source is set.
    return s_touchQuery && s_touchQuery(x, y);
}
