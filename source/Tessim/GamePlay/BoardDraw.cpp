// The board's drawing: the board image of the view, the laid pieces, cell marks and corner markers, the hint
// ring with the active piece (and its flip preview), the shine and the edge glide, the frame lines, and the
// turn-start sweep.
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayerBase.h"
#include <cmath>

namespace
{
const int kWindowX = 13, kWindowY = 16, kWindowW = 295, kWindowH = 287;
const int kFrameGrey = 50;
const int kLaidFrame = 910;
const int kCellMarkFrame = 1547;
const int kShineFrame = 46;
const int kGlideFrame = 45;
// Extra scale for laid blocks in the big view when the game mode is 2.
const float kBivoBigScale = 25.0f / 21.0f;

int CurrentGameMode()
{
    IGamePlayHost& host = GetGamePlayHost();
    return host.GetModeSettingGameMode(host.GetPlayType());
}

int DirIndex(int dir)
{
    // Turns a one-bit direction 1, 2, 4 or 8 into 0..3, the offset among a colour's four joint
    // animations; any other value uses 0.
    switch (dir)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

int Q7(int v)
{
    // Truncates towards zero, so Q7(20) = 2 and Q7(-20) = -2; HintFrameFor relies on this for
    // negative distances.
    return v / 7;
}
} // namespace

void CBoard::Draw()
{
    // The full board: image, laid pieces, marks, shine, glide and active piece.
    DrawView(true, true);
}

void CBoard::DrawActivePieceWithHint(bool withRing)
{
    // Only the active piece and optionally its ring; the board image, laid pieces, shine and glide
    // are skipped, the frame lines are not.
    DrawView(false, withRing);
}

void CBoard::DrawView(bool whole, bool withRing)
{
    IPlayPainter& p = GetPlayPainter();
    CGamePlayDataBase* game = ViewGame();
    const int c = game ? game->GetCurColor() : 0;
    const SquerePos touch = GetGamePlayHost().GetTouchPosition(0);
    // The touch point is kept for the flip preview in DrawHintAndActivePiece, which measures
    // against it.
    m_nDrawTouchX = touch.x;
    m_nDrawTouchY = touch.y;

    p.SetClip(kWindowX, kWindowY, kWindowW, kWindowH);
    // Origins for the big (ox, oy) and normal (sx, sy) board images, both moved by the scroll
    // offset.
    const int ox = static_cast<int>(kWindowX - m_fOffsetX), oy = static_cast<int>(kWindowY - m_fOffsetY);
    const int sx = static_cast<int>(kBoardOffsetSmallX - m_fOffsetX);
    const int sy = static_cast<int>(kBoardOffsetSmallY - m_fOffsetY);
    switch (m_nZoomMode)
    {
    // Mode 0 is the normal view and 3 the zoomed view; 1 and 2 draw the board at m_fScale from the
    // normal or the big image.
    case 0:
        if (whole)
        {
            p.PaintFrame(Root::SPRITE_BOARD_VERTICAL, 0, sx, sy, 0);
            DrawFixedPiecesAndHintsSmall(static_cast<E_COLOR>(c), sx, sy);
        }
        DrawHintAndActivePiece(false, sx + kPieceDrawSmallX, sy + kPieceDrawSmallY, BOARD_SQUARE_WIDTH_SMALL,
                               withRing);
        break;
    case 3:
        if (whole)
        {
            p.PaintFrame(Root::SPRITE_BOARD_BIG, 0, ox, oy, 0);
            DrawFixedPiecesAndHints(static_cast<E_COLOR>(c), ox, oy);
        }
        DrawHintAndActivePiece(true, ox + kPieceDrawBigX, oy + kPieceDrawBigY, BOARD_SQUARE_WIDTH_BIG,
                               withRing);
        break;
    case 1:
    case 2:
    {
        const bool fromNormal =
            m_nZoomMode == 1 ? m_nModeBeforePinch == 0 : (m_nZoomKind == 0 || m_nZoomKind == 1);
        if (fromNormal)
        {
            if (whole)
            {
                p.SetScale(Root::SPRITE_BOARD_VERTICAL, m_fScale, m_fScale);
                p.PaintFrame(Root::SPRITE_BOARD_VERTICAL, 0, sx, sy, 0);
                p.SetScale(Root::SPRITE_BOARD_VERTICAL, 1.f, 1.f);
                DrawFixedPiecesAndHintsSmall(static_cast<E_COLOR>(c), sx, sy);
            }
            if (m_pActivePiece)
            {
                const bool switchForm = m_nZoomMode == 1;
                m_pActivePiece->m_fScale = m_fScale;
                // In mode 1 the piece is drawn in its small form for this frame only and turned
                // back to big right after.
                if (switchForm) m_pActivePiece->SetBig(false);
                m_pActivePiece->Draw(static_cast<int>(sx + kPieceDrawSmallX * m_fScale),
                                     static_cast<int>(sy + kPieceDrawSmallY * m_fScale), false);
                if (switchForm) m_pActivePiece->SetBig(true);
                // The piece's scale goes back to 1 so other draws of it are not scaled.
                m_pActivePiece->m_fScale = 1.f;
            }
        }
        else
        {
            if (whole)
            {
                p.SetScale(Root::SPRITE_BOARD_BIG, m_fScale, m_fScale);
                p.PaintFrame(Root::SPRITE_BOARD_BIG, 0, ox, oy, 0);
                p.SetScale(Root::SPRITE_BOARD_BIG, 1.f, 1.f);
                DrawFixedPiecesAndHints(static_cast<E_COLOR>(c), ox, oy);
            }
            if (m_pActivePiece)
            {
                m_pActivePiece->m_fScale = m_fScale;
                m_pActivePiece->Draw(static_cast<int>(ox + kPieceDrawBigX * m_fScale),
                                     static_cast<int>(oy + kPieceDrawBigY * m_fScale), false);
                m_pActivePiece->m_fScale = 1.f;
            }
        }
        break;
    }
    default:
        break;
    }

    const unsigned int now = GetGamePlayHost().GetCurMTime();
    if (whole && m_bShine)
    {
        if (m_nZoomMode == 0)
            p.SetClip(kBoardOffsetSmallX + kPieceDrawSmallX, kBoardOffsetSmallY + kPieceDrawSmallY,
                      kBoardWidthPixelSmall - 2 * kPieceDrawSmallX,
                      kBoardHeightPixelSmall - 2 * kPieceDrawSmallY);
        const unsigned int since = now - static_cast<unsigned int>(m_nShineTime);
        const int t = since < 500u ? static_cast<int>(since) : 500;
        // The sweep starts at x = -150 and moves 320 px per 300 ms, stopping at 500 ms: t = 300
        // gives 170, t = 500 gives 383.
        p.PaintFrame(Root::SPRITE_IN_GAME_RES, kShineFrame, (t * 320) / 300 - 150, m_nZoomMode == 0 ? 20 : 30,
                     0);
    }
    p.SetClip(0, 0, 320, 480);
    if (whole)
    {
        if (m_nZoomMode != 0)
            m_bBlink = false;
        else if (m_bBlink)
        {
            const unsigned int t = now - static_cast<unsigned int>(m_nBlinkTime);
            if (t > 2000)
                m_bBlink = false;
            else
            {
                const int ti = static_cast<int>(t);
                float a = 1.f;
                // Alpha ramps up over the first third of the 2000 ms, stays 1 in the middle and
                // falls over the last third, e.g. t = 1500 gives 0.75.
                if (3 * ti < 2000)
                    a = 3.f * ti / 2000.f;
                else if (3 * ti > 4000)
                    a = 3.f * (2000 - ti) / 2000.f;
                p.SetAlpha(Root::SPRITE_IN_GAME_RES, a);
                // The glide moves linearly along the bottom edge of the board over the 2000 ms.
                p.PaintFrame(Root::SPRITE_IN_GAME_RES, kGlideFrame,
                             ((kBoardWidthPixelSmall - kPieceDrawSmallX - 32) * ti) / 2000 +
                                 kBoardOffsetSmallX,
                             kBoardHeightPixelSmall + 13 - kPieceDrawSmallY, 0);
                p.SetAlpha(Root::SPRITE_IN_GAME_RES, 1.f);
            }
        }
    }
    p.SetClip(0, 0, 320, 480);
    // The grey frame lines are drawn last with no clip, so they cover anything that ran past the
    // window edges.
    p.FillRect(11, 16, 13, 303, 255, kFrameGrey, kFrameGrey, kFrameGrey);
    p.FillRect(13, 12, 308, 16, 255, kFrameGrey, kFrameGrey, kFrameGrey);
    p.FillRect(0, 0, 320, 1, 255, kFrameGrey, kFrameGrey, kFrameGrey);
}

void CBoard::DrawFixedPiecesAndHintsSmall(E_COLOR c, int x, int y)
{
    DrawFixedPieces(c, x, y, false);
}

void CBoard::DrawFixedPiecesAndHints(E_COLOR c, int x, int y)
{
    DrawFixedPieces(c, x, y, true);
}

void CBoard::DrawFixedPieces(E_COLOR c, int x, int y, bool big)
{
    IPlayPainter& p = GetPlayPainter();
    CGamePlayDataBase* game = ViewGame();
    const float z = m_fScale;
    const int pitch = big ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
    const int dx = big ? kPieceDrawBigX : kPieceDrawSmallX;
    const int dy = big ? kPieceDrawBigY : kPieceDrawSmallY;
    // The block sprites are big-view ones: the small view scales them by SCALE_TO_SMALL, and the
    // big view in mode 2 by an extra 25/21.
    const float k = big ? (CurrentGameMode() == 2 ? z * kBivoBigScale : z) : z * SCALE_TO_SMALL;

    for (int s = 0; s < kSeatNum; ++s)
    {
        const int n = m_nRecordNum[s];
        if (n <= 0) continue;
        // Each record frame packs colour (frame / 91) and block frame (frame % 91); the colour of
        // a seat's first piece picks the sprite for all its pieces.
        const int colour = m_nRecordFrame[s][0] / 91;
        if (colour < 0 || colour >= kColorNum) continue;
        const int slot = Root::SPRITE_BLOCK_BIG + colour;
        p.SetScale(slot, k, k);
        // At most kPieceTypeNum records per seat are drawn, whatever m_nRecordNum says.
        for (int i = 0; i < n && i < kPieceTypeNum; ++i)
            p.PaintFrame(slot, kLaidFrame + m_nRecordFrame[s][i] % 91,
                         static_cast<int>(x + pitch * m_nRecordX[s][i] * z + z * dx),
                         static_cast<int>(y + pitch * m_nRecordY[s][i] * z + z * dy), 0);
        p.SetScale(slot, 1.f, 1.f);
    }

    if (GetGamePlayHost().IsCellMarks())
    {
        for (int row = 0; row < m_nHeight; ++row)
            for (int col = 0; col < m_nWidth; ++col)
            {
                // Cells whose value is not a colour index in 0..kColorNum-1 are skipped.
                const int colour = m_grid[row][col];
                if (colour < 0 || colour >= kColorNum) continue;
                const int slot = Root::SPRITE_BLOCK_BIG + colour;
                p.SetScale(slot, k, k);
                p.PaintFrame(slot, kCellMarkFrame, static_cast<int>(x + pitch * col * z + z * dx),
                             static_cast<int>(y + pitch * row * z + z * dy), 0);
                p.SetScale(slot, 1.f, 1.f);
            }
    }

    if (!game || !game->IsDrawJoints()) return;
    const float dt = static_cast<float>(game->GetTimeDiff());
    p.SetScale(Root::SPRITE_JOINT, k, k);
    CTessimPlayerBase* cur = game->GetCurPlayer();
    if (game->m_eGameMode == 2)
    {
        // In mode 2 the start marker shows only while the current player still holds every piece
        // and the start cell is empty.
        if (cur && cur->GetRemain() == kPieceTypeNum)
        {
            const SquerePos start = game->GetStartPos(cur->GetColor());
            if (IsEmpty(start.x, start.y))
            {
                const int a = cur->GetColor() + 20;
                p.UpdateAnim(Root::SPRITE_JOINT, a, dt);
                // Small per-view nudges of a pixel or two to place the start marker on its cell.
                const int px = big ? static_cast<int>(x + (start.x * pitch + dx) * z + 2)
                                   : static_cast<int>(x + (start.x * pitch + dx) * z - 1);
                const int py = big ? static_cast<int>(y + (start.y * pitch + dy) * z + 2)
                                   : static_cast<int>(y + (start.y * pitch + dy) * z);
                p.PlaceAnim(Root::SPRITE_JOINT, a, px, py);
                p.DrawAnim(Root::SPRITE_JOINT, a);
            }
        }
    }
    else
    {
        // The four direction animations of the current colour advance once per frame, before any
        // joint is placed.
        for (int d = 0; d < 4; ++d)
            p.UpdateAnim(Root::SPRITE_JOINT, 4 * c + d, dt);
        const int bx = static_cast<int>(x + dx * z), by = static_cast<int>(y + dy * z);
        auto drawJoint = [&](const Joint& j)
        {
            const int a = 4 * c + DirIndex(j.dir);
            p.PlaceAnim(Root::SPRITE_JOINT, a, static_cast<int>(bx + j.x * z * pitch),
                        static_cast<int>(by + j.y * z * pitch));
            p.DrawAnim(Root::SPRITE_JOINT, a);
        };
        if (!game->GetCurPiece())
        {
            // A player count of 0 or less is treated as 1 so the modulo cannot divide by zero.
            const int players = game->m_nPlayerNum > 0 ? game->m_nPlayerNum : 1;
            const int slot = c % players;
            const int n = GetJointNum(slot);
            for (int i = 0; i < n; ++i)
                drawJoint(GetJoint(i, slot));
        }
        else
        {
            // With a piece in play, only the useful joints stored in m_usefulJoints are drawn.
            for (int i = 0; i < m_nUsefulJointNum; ++i)
                drawJoint(m_usefulJoints[i]);
        }
    }
    p.SetScale(Root::SPRITE_JOINT, 1.f, 1.f);
}

void CBoard::DrawHintAndActivePiece(bool zoomed, int ox, int oy, int pitch, bool withRing)
{
    if (!m_pActivePiece) return;
    IPlayPainter& p = GetPlayPainter();
    const bool bivo = CurrentGameMode() == 2;
    if (withRing)
    {
        // m_nHintFade runs in tenths, e.g. 5 gives alpha 0.5.
        p.SetAlpha(Root::SPRITE_HINT, m_nHintFade / 10.f);
        if (!zoomed)
        {
            p.SetScale(Root::SPRITE_HINT, m_fScale, m_fScale);
            if (bivo)
                p.PaintFrame(Root::SPRITE_HINT, m_nHintFrame, m_nPieceScreenX - 91, m_nPieceScreenY - 89, 0);
            else
                p.PaintFrame(Root::SPRITE_HINT, m_nHintFrame, m_nPieceScreenX - 97, m_nPieceScreenY - 100, 0);
        }
        else
        {
            // The ring sprite is sized for the normal view; in the zoomed view it is scaled up by
            // 1 / SCALE_TO_SMALL, or by 1.5 in mode 2.
            const float s = bivo ? 1.5f * m_fScale : m_fScale / SCALE_TO_SMALL;
            p.SetScale(Root::SPRITE_HINT, s, s);
            p.PaintFrame(Root::SPRITE_HINT, m_nHintFrame, m_nPieceScreenX - 145, m_nPieceScreenY - 141, 0);
        }
        p.SetScale(Root::SPRITE_HINT, 1.f, 1.f);
        p.SetAlpha(Root::SPRITE_HINT, 1.f);
    }

    CPiece* piece = m_pActivePiece;
    // Values 1 and 2 are the ring and wheel gestures of the touch code; otherwise the piece is
    // drawn plainly with its shadow at its cell position.
    if (m_nGesture != 1 && m_nGesture != 2)
    {
        piece->DrawLogicShadow(ox + pitch * piece->GetPosX(), oy + pitch * piece->GetPosY());
        piece->Draw(ox, oy, false);
        return;
    }

    const float a = piece->m_fAngle;
    int cx, cy, cw, ch;
    p.GetClip(cx, cy, cw, ch);
    // Rotated and flipped drawing may leave the board window, so the clip is opened to the full
    // screen and restored at the end.
    p.SetClip(0, 0, 320, 480);
    const int left = ox + piece->m_nPosX, top = oy + piece->m_nPosY;
    const int halfW = (pitch * piece->GetWidth()) / 2, halfH = (pitch * piece->GetHeight()) / 2;
    const int centreX = left + halfW, centreY = top + halfH;
    const int slot = Root::SPRITE_BLOCK_BIG + piece->GetColor();
    // The piece's block sprite turns around the piece's pixel centre by m_fAngle.
    if (p.HasSprite(slot)) p.SetRotate(slot, float(centreX), float(centreY), a);

    if (!m_bFlipX && !m_bFlipY)
        piece->Draw(ox, oy, false);
    else
    {
        // The large start value makes the preview angle -1, a plain draw; when both flips are set,
        // the X distance replaces the Y one.
        int d = 1000000;
        if (m_bFlipY)
        {
            d = centreY - m_nDrawTouchY;
            // The sign is turned per corner so that a drag towards the far side of the piece
            // always lowers d.
            if (m_nHintCorner == 1 || m_nHintCorner == 3) d = -d;
        }
        if (m_bFlipX)
        {
            d = centreX - m_nDrawTouchX;
            if (m_nHintCorner == 2 || m_nHintCorner == 3) d = -d;
        }
        // Once the touch reaches or passes the centre the flip counts as done, which the touch
        // code checks on release.
        m_bFlipDone = d <= 0;
        const int angle = FlipPreviewAngle(d, zoomed);
        auto drawFlip = [&](bool leftRight)
        {
            if (angle < 0)
                piece->Draw(ox, oy, false);
            else if (angle == 170)
            {
                const E_CHANGE_TYPE t =
                    leftRight ? static_cast<E_CHANGE_TYPE>(0) : static_cast<E_CHANGE_TYPE>(1);
                piece->Change(t);
                piece->Draw(ox, oy, false);
                // The change is applied again after the draw so the piece is drawn mirrored and
                // left as it was.
                piece->Change(t);
            }
            else if (angle != 90)
            {
                const float th = angle * 3.14159265358979f / 180.f;
                const float cs = std::cos(th), sn = std::sin(th);
                if (leftRight)
                {
                    const float m[16] = {cs, 0, -sn, 0, 0, 1, 0, 0, sn, 0, cs, 0, 0, 0, 0, 1};
                    p.StartRender3D(m);
                    // The matrix scales x by cos, so drawing at centreX / cos - halfW keeps the
                    // squeezed piece centred on centreX; past 90 degrees cos is negative and the
                    // image shows mirrored.
                    piece->DirectDraw(static_cast<int>(centreX / cs - halfW), top);
                    p.EndRender3D();
                }
                else
                {
                    const float m[16] = {1, 0, 0, 0, 0, cs, sn, 0, 0, -sn, cs, 0, 0, 0, 0, 1};
                    p.StartRender3D(m);
                    piece->DirectDraw(left, static_cast<int>(centreY / cs - halfH));
                    p.EndRender3D();
                }
            }
        };
        if (m_bFlipX) drawFlip(true);
        if (m_bFlipY) drawFlip(false);
    }
    if (p.HasSprite(slot)) p.ResetRotate(slot);
    p.SetClip(cx, cy, cw, ch);
}

int CBoard::FlipPreviewAngle(int d, bool zoomed)
{
    int angle;
    if (!zoomed)
    {
        // Normal view: d > 63 draws no preview; 51..63 gives 10; -49..50 gives 90 - 100d/63, e.g.
        // d = 31 gives 41 and d = -31 gives 139; below -49 gives 170, the fully mirrored draw.
        if (d > 63) return -1;
        if (d >= 51)
            angle = 10;
        else if (d >= -49)
            angle = 90 - (100 * d) / 63;
        else
            angle = 170;
    }
    else
    {
        // The zoomed view uses the same limits in big-view pixels, 63 / SCALE_TO_SMALL, with 80%
        // of it for the 10 and 170 ends.
        const float t = 63.f / SCALE_TO_SMALL;
        if (d > t) return -1;
        if (d > 0.8f * t)
            angle = 10;
        else if (d < 0 && d <= -0.8f * t)
            angle = 170;
        else
            angle = 90 - (100 * d) / 63;
    }
    // An angle of 0 is reported as -1, the same as no preview.
    return angle == 0 ? -1 : angle;
}

void CBoard::UpdateHintAnimation()
{
    // Hint frames advance only in the normal and zoomed views, not while the zoom changes.
    if (m_nZoomMode != 0 && m_nZoomMode != 3) return;
    const SquerePos t = GetGamePlayHost().GetTouchPosition(0);
    int dx = t.x - m_nGestureStartX, dy = t.y - m_nGestureStartY;
    if (m_nZoomMode == 3)
    {
        // Zoomed drag offsets are scaled to normal-view pixels so the frame limits in HintFrameFor
        // hold in both views.
        dx = static_cast<int>(dx * SCALE_TO_SMALL);
        dy = static_cast<int>(dy * SCALE_TO_SMALL);
    }
    if (m_bFlipX) m_nHintFrame = HintFrameFor(m_nHintCorner, true, dx);
    // If both flips are set, the Y frame replaces the X one.
    if (m_bFlipY) m_nHintFrame = HintFrameFor(m_nHintCorner, false, dy);
}

int CBoard::HintFrameFor(int corner, bool leftRight, int v)
{
    // Runs that follow a positive distance (first frame, last frame) and those that follow a negative one.
    int first, last;
    bool positive;
    if (leftRight)
    {
        const bool runA = corner == 0 || corner == 2;
        first = runA ? 75 : 114;
        // Each run holds 13 frames, first to first + 12.
        last = first + 12;
        positive = corner == 0 || corner == 1;
    }
    else
    {
        const bool runB = corner == 0 || corner == 1;
        first = runB ? 88 : 101;
        last = first + 12;
        positive = corner == 0 || corner == 2;
    }
    if (positive)
    {
        // Drags against the run's direction hold the first frame; 1..37 px step up one frame per 7
        // px (37 gives first + 6); 38..159 hold first + 6; 160..192 step again (192 gives first +
        // 11); beyond that the last frame.
        if (v <= 0) return first;
        if (v <= 37) return first + 1 + Q7(v);
        if (v <= 159) return first + 6;
        if (v <= 192) return first + 7 + Q7(v - 159);
        return last;
    }
    if (v >= 0) return last;
    // The mirror of the above for runs that follow a negative distance: -20 gives last - 3, -37
    // gives last - 6, -192 gives last - 11.
    if (v >= -37) return last - 1 + Q7(v);
    if (v >= -159) return last - 6;
    if (v >= -192) return last - 7 + Q7(v + 159);
    return first;
}

void CBoard::DrawNewPlayerShow(int seat, E_COLOR colour, int t)
{
    IPlayPainter& p = GetPlayPainter();
    // The clip is set before the mode check, so it stays set even when nothing is drawn.
    p.SetClip(kWindowX, kWindowY, kWindowW, kWindowH);
    if (m_nZoomMode != 0 && m_nZoomMode != 3) return;
    const int W = m_nWidth, H = m_nHeight;
    // Manhattan distance of a cell from the seat's corner: seat 0 top-left, 1 top-right, 2
    // bottom-right, 3 bottom-left.
    auto dist = [&](int x, int y)
    {
        switch (seat)
        {
        case 1:
            return (W - x) + y;
        case 2:
            return (W - x) + (H - y);
        case 3:
            return x + (H - y);
        default:
            return x + y;
        }
    };
    if (m_nZoomMode == 0)
    {
        const int bx = static_cast<int>(kBoardOffsetSmallX - m_fOffsetX) + kPieceDrawSmallX;
        const int by = static_cast<int>(kBoardOffsetSmallY - m_fOffsetY) + kPieceDrawSmallY;
        const int pitch = BOARD_SQUARE_WIDTH_SMALL;
        for (int r = 0; r < kSeatNum; ++r)
        {
            const int n = m_nRecordNum[r];
            if (n <= 0) continue;
            const int rc = m_nRecordFrame[r][0] / 91;
            if (rc < 0 || rc >= kColorNum) continue;
            const int slot = Root::SPRITE_BLOCK_BIG + rc;
            for (int i = 0; i < n && i < kPieceTypeNum; ++i)
            {
                p.SetScale(slot, m_fScale * SCALE_TO_SMALL, m_fScale * SCALE_TO_SMALL);
                if (rc == colour)
                {
                    // The wave reaches each step of distance 20 time units later (100 / 5); a laid
                    // piece of the new colour animates only while its local time is 1..499.
                    const int T = 5 * t - 100 * dist(m_nRecordX[r][i], m_nRecordY[r][i]);
                    if (T >= 1 && T <= 499)
                    {
                        const int a = m_nRecordFrame[r][i] % 91;
                        p.UpdateAnim(slot, a, float(T));
                        p.PlaceAnim(slot, a, pitch * m_nRecordX[r][i] + bx, pitch * m_nRecordY[r][i] + by);
                        p.DrawAnim(slot, a);
                    }
                }
                p.SetScale(slot, 1.f, 1.f);
            }
        }
        // Flash animation 2 or 3 by seat parity in the normal view, 0 or 1 in the zoomed view.
        const int a = (seat % 2) + 2;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                if (m_grid[y][x] != colour) continue;
                p.SetAnimation(Root::SPRITE_FLASH, a, 1);
                p.UpdateAnim(Root::SPRITE_FLASH, a, float(5 * t - 100 * dist(x, y)));
                p.PlaceAnim(Root::SPRITE_FLASH, a, bx + pitch * x, by + pitch * y);
                p.DrawAnim(Root::SPRITE_FLASH, a);
            }
        return;
    }
    const int bx = static_cast<int>(13 - m_fOffsetX + kPieceDrawBigX);
    const int by = static_cast<int>(16 - m_fOffsetY + kPieceDrawBigY);
    const int pitch = BOARD_SQUARE_WIDTH_BIG;
    const int a = seat % 2;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            if (m_grid[y][x] != colour) continue;
            // In the zoomed view the wave runs on 8t - 200 per step, so each step of distance is
            // 25 time units later.
            p.UpdateAnim(Root::SPRITE_FLASH, a, float(8 * t - 200 * dist(x, y)));
            p.PlaceAnim(Root::SPRITE_FLASH, a, bx + pitch * x, by + pitch * y);
            p.DrawAnim(Root::SPRITE_FLASH, a);
        }
}
