// A piece under the finger: picked up in the tray, dragged onto the board (or back), and handed to the
// board's touch control once the finger lifts; the refused blink.
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Input.h"

namespace
{
// Limits, in screen pixels, that keep a dragged piece on screen.
const int kScreenW = 320, kScreenH = 480;
// Cells per board side, used to keep a handed-over piece inside the board.
const int kBoardCells = 20;
} // namespace

void CPiece::Update()
{
    if (m_eColorState == PCOLOR_REFUSED)
    {
        // Post-decrement: starting from 10, the piece stays refused for nine updates and turns
        // active on the tenth.
        if (m_nBlink-- <= 1) m_eColorState = PCOLOR_ACTIVE;
    }
    CTouchpad* pad = GetLocalPlayerServices().GetTouchpad();
    const bool down = pad && pad->IsTouched(0);
    const bool pressed = pad && pad->IsClicked(0);
    const SquerePos t = pad ? pad->GetPosition(0) : SquerePos(0, 0);
    switch (m_eState)
    {
    case PIECE_FREE:
        // Update does no hit test itself: any touch picks up a free piece.
        if (!down) break;
        m_nTouchStartX = t.x;
        m_nTouchStartY = t.y;
        m_eState = PIECE_DRAG;
        m_eColorState = PCOLOR_ACTIVE;
        // The piece is placed 70 pixels up and left of the finger; with the finger nearer than 70
        // pixels to the left edge, it starts at x 0 and 80 pixels up.
        if (t.x - 70 < 0)
            m_nDragOriginX = 0, m_nDragOriginY = t.y - 80;
        else
            m_nDragOriginX = t.x - 70, m_nDragOriginY = t.y - 70;
        MoveTo(m_nDragOriginX, m_nDragOriginY);
        break;
    case PIECE_DRAG:
        if (down)
        {
            // Follows the finger's motion since pick-up, clamped so that the box, measured in
            // small squares, stays on the 320 x 480 screen.
            int x = m_nDragOriginX + t.x - m_nTouchStartX;
            int y = m_nDragOriginY + t.y - m_nTouchStartY;
            const int maxX = kScreenW - GetWidth() * BOARD_SQUARE_WIDTH_SMALL;
            const int maxY = kScreenH - GetHeight() * BOARD_SQUARE_WIDTH_SMALL;
            x = x < 0 ? 0 : (x > maxX ? maxX : x);
            y = y < 0 ? 0 : (y > maxY ? maxY : y);
            MoveTo(x, y);
        }
        else
            EndDrag(t);
        break;
    case PIECE_CHOSEN:
        if (pressed)
        {
            m_nTouchStartX = t.x;
            m_nTouchStartY = t.y;
        }
        else if (!down && m_bHandOver)
        {
            m_bHandOver = false;
            CBoard* board = m_pOwner && m_pOwner->m_pGame ? m_pOwner->m_pGame->GetBoard() : nullptr;
            GetLocalPlayerServices().PushPiece(board, this);
            OffsetGrid();
            const int w = GetSquareWidth();
            int cx = m_nPosX / w, cy = m_nPosY / w;
            const int maxX = kBoardCells - GetWidth(), maxY = kBoardCells - GetHeight();
            cx = cx < 0 ? 0 : (cx > maxX ? maxX : cx);
            cy = cy < 0 ? 0 : (cy > maxY ? maxY : cy);
            m_nPosX = cx * w;
            m_nPosY = cy * w;
        }
        break;
    default:
        break;
    }
}

void CPiece::EndDrag(SquerePos last)
{
    // The bottom-right corner of the piece on screen, GetAbsX and GetAbsY plus the box size in
    // small squares; the drop counts as on the board only if that corner is.
    const int bx = m_nPosX + (m_bBig ? CBoard::kPieceDrawBigX : CBoard::kPieceDrawSmallX) + 13 +
                   GetWidth() * BOARD_SQUARE_WIDTH_SMALL;
    const int by = m_nPosY + (m_bBig ? CBoard::kPieceDrawBigY : CBoard::kPieceDrawSmallY) + 16 +
                   GetHeight() * BOARD_SQUARE_WIDTH_SMALL;
    if (!CBoard::IsOnBoard(bx, by))
    {
        // Dropped off the board: the piece goes back to the tray, which also drops big squares.
        SetState(PIECE_FREE);
        return;
    }
    m_nTouchStartX = last.x;
    m_nTouchStartY = last.y;
    // The input goes to transform state before the piece becomes chosen and the owner moves to
    // confirm.
    if (CInput* input = GetLocalPlayerServices().GetInput()) input->SetInputState(CInput::STATE_TRANSFORM);
    SetState(PIECE_CHOSEN);
    if (m_pOwner) m_pOwner->SetPlayerState(PLAYER_CONFIRM);
    m_bHandOver = true;
    CBoard* board = m_pOwner && m_pOwner->m_pGame ? m_pOwner->m_pGame->GetBoard() : nullptr;
    // On a zoomed board, the screen position plus the rounded board scroll is divided into big
    // cells and expressed in the current square width. In small-board mode the position is shifted
    // by the scroll and then snapped.
    if (board && board->m_nZoomMode != 0)
    {
        const int w = GetSquareWidth();
        m_nPosX = w * ((m_nPosX + CBoard::kPieceDrawBigX + static_cast<int>(board->m_fOffsetX + 0.5f)) /
                       BOARD_SQUARE_WIDTH_BIG);
        m_nPosY = w * ((m_nPosY + CBoard::kPieceDrawBigY + static_cast<int>(board->m_fOffsetY + 0.5f)) /
                       BOARD_SQUARE_WIDTH_BIG);
    }
    else if (board && board->GetGameMod() == GAMEMODE_SMALL_BOARD)
    {
        m_nPosX += static_cast<int>(board->m_fOffsetX);
        m_nPosY += static_cast<int>(board->m_fOffsetY);
        OffsetGrid();
    }
}
