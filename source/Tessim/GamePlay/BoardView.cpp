// The board view: pinch zoom with its animations, panning of the zoomed board, the window that follows the
// active piece, the control hints' corner, the idle effect timers and the hidden cheat tap.
#include "GamePlay/Board.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include <cstdlib>

namespace
{
// The zoomed window is the 20 x 20 board's small view on both boards.
const int kWindowW = 295;
// Height of the zoomed window in big-board pixels. PanRangeY subtracts it from the big board's
// height to get the largest vertical scroll offset.
const int kWindowH = 287;
// Distance UpdateBoardWindow keeps between the followed point and each edge of the window before
// it scrolls.
const int kWindowMargin = 74;
// Largest change StepTowards makes to one offset in one call, so the window eases towards its
// scroll target instead of jumping.
const float kMaxScroll = 8.0f;

// Values of m_nZoomMode. Update dispatches on them: PINCH follows the fingers, ANIMATE runs
// UpdateAutoZoom, and ZOOMED and NORMAL are the two resting states.
enum
{
    ZOOM_NORMAL = 0,
    ZOOM_PINCH = 1,
    ZOOM_ANIMATE = 2,
    ZOOM_ZOOMED = 3,
};
// Values of m_nZoomKind. They choose which animation UpdateAutoZoom steps while the mode is
// ZOOM_ANIMATE.
enum
{
    KIND_TO_NORMAL = 0,
    KIND_INTO_ZOOM = 1,
    KIND_OUT_OF_ZOOM = 2,
    KIND_BACK_TO_ZOOM = 3,
};

// Expects lo <= hi; if lo is larger, every v comes back as lo.
int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
float ClampF(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// Moves v at most kMaxScroll towards target and lands on it exactly. Example: from 0 towards 20,
// successive calls give 8, 16, 20.
float StepTowards(float v, float target)
{
    if (v < target) return v + kMaxScroll < target ? v + kMaxScroll : target;
    if (v > target) return v - kMaxScroll > target ? v - kMaxScroll : target;
    return v;
}
CTouchpad* Pad()
{
    return GetLocalPlayerServices().GetTouchpad();
}
unsigned int Now()
{
    return GetGamePlayHost().GetCurMTime();
}
// The scale at which small cells are drawn as wide as big ones. An into-zoom animation scales up
// to this value, and then switches to big cells at scale 1.
float ZoomRatio()
{
    return static_cast<float>(BOARD_SQUARE_WIDTH_BIG) / static_cast<float>(BOARD_SQUARE_WIDTH_SMALL);
}
} // namespace

// Estimates the distance without a square root as max + 0.3125 * min, since m/2 + m/4 - m/16 is
// taken off the sum. Example: dx 30, dy 40 gives 70 - 15 - 7 + 1 = 49, where the true distance is
// 50.
int CBoard::ApproxDist(int dx, int dy)
{
    const int ax = std::abs(dx), ay = std::abs(dy);
    const int m = ax < ay ? ax : ay;
    return ax + ay - (m >> 1) - (m >> 2) + (m >> 4);
}

// The largest horizontal offset that still keeps the window inside the big board. Every pan clamps
// to the range 0 to this value.
int CBoard::PanRangeX()
{
    return kBoardWidthPixelBig - kWindowW;
}

int CBoard::PanRangeY()
{
    return kBoardHeightPixelBig - kWindowH;
}

// Returns null when the match is not a CGamePlayDataBase, and every caller here checks for that.
CGamePlayDataBase* CBoard::ViewGame() const
{
    return dynamic_cast<CGamePlayDataBase*>(m_pGame);
}

// The piece's centre on screen: the draw origin, plus m_nPosX as it stands, plus half the piece's
// width in cells times the current cell width, minus the scroll offset. With no active piece, the
// old values are kept.
void CBoard::ComputePieceScreenCentre(bool zoomed)
{
    CPiece* p = m_pActivePiece;
    if (!p) return;
    const int q = zoomed ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
    const int ox = zoomed ? kPieceDrawBigX : kPieceDrawSmallX;
    const int oy = zoomed ? kPieceDrawBigY : kPieceDrawSmallY;
    m_nPieceScreenX = static_cast<int>(ox + p->m_nPosX + q * p->GetWidth() / 2 - m_fOffsetX);
    m_nPieceScreenY = static_cast<int>(oy + p->m_nPosY + q * p->GetHeight() / 2 - m_fOffsetY);
}

// Keeps m_nHintFade in the range 0..10. It counts down while a gesture runs during a move, and
// otherwise climbs back to 10.
void CBoard::UpdateHintFadeAndCorner(bool zoomed, bool asMove)
{
    // The corner is picked again only on a move, or when m_nGesture is 0.
    const bool move = asMove || m_nGesture == 0;
    if (move && m_bGesture)
    {
        if (m_nHintFade > 0) --m_nHintFade;
    }
    else if (m_nHintFade < 10)
        ++m_nHintFade;
    if (!move) return;
    // The reference point differs between the zoomed view and the normal view of each board size.
    int x0 = 145, y0 = 141;
    if (!zoomed)
    {
        const bool small = GetGamePlayHost().GetModeSettingGameMode(GetGamePlayHost().GetPlayType()) == 2;
        x0 = small ? 91 : 97;
        y0 = small ? 89 : 100;
    }
    // Example, zoomed: a piece centre at (160, 160) gives dx 15 and dy 19. That picks
    // kCorner[1][1], which is corner 0 with frame 75.
    const int dx = m_nPieceScreenX - x0, dy = m_nPieceScreenY - y0;
    static const int kCorner[2][2] = {{3, 2}, {1, 0}}; // [dx >= 8][dy >= 10]
    static const int kFrame[4] = {75, 100, 101, 113};
    m_nHintCorner = kCorner[dx >= 8][dy >= 10];
    m_nHintFrame = kFrame[m_nHintCorner];
}

// The per-frame driver. A paused match freezes the timers, the pinch input and the zoom.
void CBoard::Update()
{
    CGamePlayDataBase* game = ViewGame();
    if (game && game->m_bPaused) return;
    const unsigned int now = Now();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps. On the big board a
    // shine starts once 180000 ticks have passed since the last one.
    if (!IsSmallBoard() && now - static_cast<unsigned int>(m_nShineTime) > 179999u)
    {
        m_bShine = true;
        m_nShineTime = static_cast<int>(now);
    }
    // A shine lasts 500 ticks.
    if (m_bShine && now - static_cast<unsigned int>(m_nShineTime) > 499u) m_bShine = false;
    // Starts a blink in the last 500 ticks of each 120000-tick period. It starts only when no
    // blink is already on.
    if (!IsSmallBoard() && !m_bBlink && now % 120000u > 119500u)
    {
        m_bBlink = true;
        m_nBlinkTime = static_cast<int>(now);
    }
    // Reads the touch input before the dispatch, so a pinch that begins this frame already moves
    // the offset in the ZOOM_PINCH case below.
    if (!m_bZoomLocked) UpdateZoomHumanControl();

    switch (m_nZoomMode)
    {
    case ZOOM_PINCH:
    {
        // Keeps the board point under the fingers still while scaling. Example: a start scale of
        // 1, scale 1.5 and focus x 100 give f 0.5, so the offset moves 50 past its start.
        const float f = (m_fScale - m_fPinchStartScale) / m_fPinchStartScale;
        m_fOffsetX = static_cast<float>(static_cast<int>(m_nFocusX * f) + m_nPinchStartOffX);
        m_fOffsetY = static_cast<float>(static_cast<int>(m_nFocusY * f) + m_nPinchStartOffY);
        break;
    }
    case ZOOM_ANIMATE:
        UpdateAutoZoom();
        break;
    case ZOOM_ZOOMED:
    case ZOOM_NORMAL:
    {
        const bool zoomed = m_nZoomMode == ZOOM_ZOOMED;
        // With no active piece, only the zoomed board can be dragged and eased towards its scroll
        // target.
        if (!m_pActivePiece)
        {
            if (zoomed)
            {
                UpdateOnBoardZoomMoveBoard();
                ScrollTowardsTargets();
            }
            break;
        }
        // The centre is computed before the control step, which reads it. It is computed again
        // afterwards because that step may move the piece.
        ComputePieceScreenCentre(zoomed);
        if (m_bControl)
        {
            if (zoomed)
                UpdateOnBoardZoom();
            else
                UpdateOnBoardNormal();
            // The control step may pop the piece through PopPiece, which leaves m_pActivePiece
            // null.
            if (!m_pActivePiece) break;
        }
        // Rotation is not animated here: the angle jumps straight to the target angle.
        m_pActivePiece->m_fAngle = m_pActivePiece->m_fTargetAngle;
        ComputePieceScreenCentre(zoomed);
        UpdateHintFadeAndCorner(zoomed, false);
        break;
    }
    default:
        break;
    }
    UpdateCheatArea();
}

void CBoard::ScrollTowardsTargets()
{
    m_fOffsetX = StepTowards(m_fOffsetX, m_fScrollTargetX);
    m_fOffsetY = StepTowards(m_fOffsetY, m_fScrollTargetY);
}

// Takes the new active piece. In every mode but ZOOM_NORMAL (pinch and animation included) it is
// drawn big. The hint corner is worked out at once, as a move.
void CBoard::PushPiece(CPiece* piece)
{
    m_bPiecePopped = false;
    m_pActivePiece = piece;
    if (!piece) return;
    const bool zoomed = m_nZoomMode != ZOOM_NORMAL;
    if (zoomed) piece->SetBig(true);
    ComputePieceScreenCentre(m_nZoomMode == ZOOM_ZOOMED);
    UpdateHintFadeAndCorner(m_nZoomMode == ZOOM_ZOOMED, true);
}

CPiece* CBoard::PopPiece()
{
    // UpdateAutoZoom reads this flag at the end of a zoom-out and leaves the active piece cleared.
    // PushPiece resets it.
    m_bPiecePopped = true;
    CPiece* piece = m_pActivePiece;
    m_pActivePiece = nullptr;
    // Starts a zoom-out only when m_bControl is set, since ZoomOut returns early otherwise.
    if (m_nZoomMode != ZOOM_NORMAL) ZoomOut();
    return piece;
}

// In a single game the player keeps control.
void CBoard::StopControlPiece()
{
    if (!GetGamePlayHost().IsSingleGame()) m_bControl = false;
}

// A pinch counts only when both touches lie above y 311. It starts once the fingers are more than
// 20 pixels apart.
void CBoard::UpdateZoomHumanControl()
{
    if (m_nZoomMode == ZOOM_ANIMATE) return;
    CTouchpad* pad = Pad();
    if (!pad) return;
    const bool t0 = pad->IsTouched(0), t1 = pad->IsTouched(1);
    // Lifting both fingers ends the pinch, which starts the settling animation. Clearing the pad
    // keeps the lift from being read as a tap.
    if (m_nZoomMode == ZOOM_PINCH && !t0 && !t1)
    {
        EndPinch();
        pad->Clear();
        m_bPinching = false;
        return;
    }
    const SquerePos p0 = pad->GetPosition(0), p1 = pad->GetPosition(1);
    CGamePlayDataBase* game = ViewGame();
    // During a restricted tutorial, pinching is allowed only at steps 10 and 11.
    const bool restricted =
        game && game->IsActionRestrict() && game->m_nCurTutorial != 10 && game->m_nCurTutorial != 11;
    const int frame = GetGamePlayHost().GetFrameCount();
    if (p0.y < 311 && p1.y < 311 && !restricted)
    {
        if (!(t0 && t1))
        {
            if (m_bPinching) EndPinch();
            m_bPinching = false;
        }
        else
        {
            // m_nPinchFrame records the last frame on which two fingers were seen. The check at
            // the end of this method uses it.
            const int d = ApproxDist(p0.x - p1.x, p0.y - p1.y);
            m_nPinchFrame = frame;
            if (!m_bPinching)
            {
                m_nPinchStartDist = d;
                if (d > 20)
                {
                    m_nModeBeforePinch = m_nZoomMode;
                    m_bPinching = true;
                    m_nZoomMode = ZOOM_PINCH;
                    m_fPinchStartScale = m_fScale;
                    // The board point under the midpoint of the fingers. The ZOOM_PINCH case in
                    // Update keeps it fixed.
                    m_nFocusX = static_cast<int>((p0.x + p1.x) / 2 - 13 + m_fOffsetX);
                    m_nFocusY = static_cast<int>((p0.y + p1.y) / 2 - 16 + m_fOffsetY);
                    m_nPinchStartOffX = static_cast<int>(m_fOffsetX);
                    m_nPinchStartOffY = static_cast<int>(m_fOffsetY);
                }
            }
            else
            {
                // The scale moves only 30% as fast as the finger distance changes. Example: a
                // start scale of 1 with the distance going from 100 to 200 gives 1.3.
                const float scale = m_fPinchStartScale * (0.7f + 0.3f * d / m_nPinchStartDist);
                if (d > m_nPinchStartDist)
                {
                    m_bSpreading = true;
                    m_fScale = scale;
                }
                else
                {
                    m_bSpreading = false;
                    // While pinching in, the scale follows only while the fingers are more than 50
                    // pixels apart.
                    if (d > 50) m_fScale = scale;
                }
                // However far the fingers move, the scale stays within 0.3 to 2.
                m_fScale = ClampF(m_fScale, 0.3f, 2.0f);
            }
        }
    }
    // If no two-finger frame has come for more than 10 frames, the pinching flag is dropped.
    // m_nZoomMode is left as it is.
    if (frame - m_nPinchFrame > 10) m_bPinching = false;
}

// Picks the settling animation from the mode before the pinch and from whether the fingers spread.
// From normal, pinching in goes back to normal and spreading zooms in. From zoomed, pinching in
// zooms out and spreading goes back to zoomed.
void CBoard::EndPinch()
{
    CGamePlayDataBase* game = ViewGame();
    const bool restricted = game && game->IsActionRestrict();
    const int step = game ? game->m_nCurTutorial : 0;
    if (m_nModeBeforePinch == ZOOM_NORMAL)
    {
        if (!m_bSpreading)
        {
            // The resting offset is 9 on the small board and 0 on the big one.
            const float normal = IsSmallBoard() ? 9.0f : 0.0f;
            m_nZoomKind = KIND_TO_NORMAL;
            m_nSteps = 6;
            // Step sizes chosen so that six steps bring the scale back to 1. Example: from scale
            // 0.7 each step adds 0.05.
            m_fScaleStep = (1.0f - m_fScale) / 6;
            m_fStepX = (m_fOffsetX - normal) / 6;
            m_fStepY = (m_fOffsetY - normal) / 6;
            if (m_pActivePiece) m_pActivePiece->SetBig(false);
        }
        else
        {
            // A restricted tutorial allows a zoom-in from a pinch only at step 10. Step 11 plays
            // the same role for the zoom-out below.
            if (restricted && step != 10) return;
            NormalToZoom();
        }
    }
    else
    {
        if (!m_bSpreading)
        {
            if (restricted && step != 11) return;
            m_nZoomKind = KIND_OUT_OF_ZOOM;
            m_nTargetX = m_nTargetY = IsSmallBoard() ? 9 : 0;
            m_nSteps = 10;
            m_fStepX = (m_fOffsetX - m_nTargetX) / 10;
            m_fStepY = (m_fOffsetY - m_nTargetY) / 10;
            m_fScaleStep =
                (m_fScale - static_cast<float>(BOARD_SQUARE_WIDTH_SMALL) / BOARD_SQUARE_WIDTH_BIG) / 10;
        }
        else
        {
            // Six steps take the scale down to 1 and the offset back to where the pinch began.
            m_nZoomKind = KIND_BACK_TO_ZOOM;
            m_nSteps = 6;
            m_fScaleStep = (m_fScale - 1.0f) / 6;
            // This step is added in UpdateAutoZoom, while the KIND_TO_NORMAL step above is
            // subtracted, so both signs carry the offset towards their targets.
            m_fStepX = (m_nPinchStartOffX - m_fOffsetX) / 6;
            m_fStepY = (m_nPinchStartOffY - m_fOffsetY) / 6;
        }
    }
    m_nZoomMode = ZOOM_ANIMATE;
}

// Sets up a zoom-in that keeps a focus point in view. The focus is the active piece's centre in
// small-board pixels, or else the view's centre.
void CBoard::NormalToZoom()
{
    const float r = ZoomRatio();
    m_nZoomKind = KIND_INTO_ZOOM;
    if (m_pActivePiece)
    {
        const int s = BOARD_SQUARE_WIDTH_SMALL;
        m_nFocusX = s * m_pActivePiece->GetPosX() + kPieceDrawSmallX + s * m_pActivePiece->GetWidth() / 2;
        m_nFocusY = s * m_pActivePiece->GetPosY() + kPieceDrawSmallY + s * m_pActivePiece->GetHeight() / 2;
    }
    else if (IsSmallBoard())
        m_nFocusX = m_nFocusY = 0;
    else
    {
        m_nFocusX = static_cast<int>(kBoardWidthPixelSmall / 2 + m_fOffsetX);
        m_nFocusY = static_cast<int>(kBoardHeightPixelSmall / 2 + m_fOffsetY);
    }
    // On the small board the target is the focus's shift under scaling: x is clamped to 0..76, y
    // snaps to 0 up to 23 and is capped at 75.
    if (IsSmallBoard())
    {
        m_nTargetX = Clamp(static_cast<int>(m_nFocusX * r) - m_nFocusX, 0, 76);
        m_nTargetY = static_cast<int>(m_nFocusY * r) - m_nFocusY;
        if (m_nTargetY <= 23) m_nTargetY = 0;
        if (m_nTargetY > 75) m_nTargetY = 75;
    }
    else
    {
        // On the big board the target puts the scaled focus in the middle of the view, clamped to
        // the pan range.
        m_nTargetX = Clamp(static_cast<int>(m_nFocusX * r) - kBoardWidthPixelSmall / 2, 0, PanRangeX());
        m_nTargetY = Clamp(static_cast<int>(m_nFocusY * r) - kBoardHeightPixelSmall / 2, 0, PanRangeY());
    }
    m_nSteps = 10;
    // Caps the scale at r, so the scale step below is never negative.
    if (m_fScale > r) m_fScale = r;
    m_fScaleStep = (r - m_fScale) / 10;
    // The per-step offsets are cut to whole pixels, so ten steps can fall short of the target. The
    // small board's finish in UpdateAutoZoom snaps onto it.
    m_fStepX = static_cast<float>(static_cast<int>(m_nTargetX - m_fOffsetX) / 10);
    m_fStepY = static_cast<float>(static_cast<int>(m_nTargetY - m_fOffsetY) / 10);
    // The piece stays small while the animation runs. UpdateAutoZoom makes it big when the
    // animation finishes.
    if (m_pActivePiece) m_pActivePiece->SetBig(false);
}

// Starts a ten-step zoom-in around the active piece, or around the board's centre. Nothing happens
// unless the player has control.
void CBoard::ZoomIn()
{
    if (!m_bControl) return;
    const float r = ZoomRatio();
    m_nZoomKind = KIND_INTO_ZOOM;
    m_nZoomMode = ZOOM_ANIMATE;
    m_nSteps = 10;
    // Small board: the target adds the focus's shift under scaling to the current offset, clamped
    // to -16..27 for x and -15..24 for y.
    if (IsSmallBoard())
    {
        if (m_pActivePiece)
        {
            const int s = BOARD_SQUARE_WIDTH_SMALL;
            m_nFocusX = s * m_pActivePiece->GetPosX() + kPieceDrawSmallX + s * m_pActivePiece->GetWidth() / 2;
            m_nFocusY =
                s * m_pActivePiece->GetPosY() + kPieceDrawSmallY + s * m_pActivePiece->GetHeight() / 2;
        }
        else
        {
            m_nFocusX = kBoardWidthPixelSmall / 2;
            m_nFocusY = kBoardHeightPixelSmall / 2;
        }
        m_nTargetX =
            Clamp(static_cast<int>(m_nFocusX * r) - m_nFocusX + static_cast<int>(m_fOffsetX), -16, 27);
        m_nTargetY =
            Clamp(static_cast<int>(m_nFocusY * r) - m_nFocusY + static_cast<int>(m_fOffsetY), -15, 24);
    }
    else
    {
        // Big board: the animation starts from offset 0, and the steps below are measured from
        // there.
        m_fOffsetX = m_fOffsetY = 0.0f;
        if (m_pActivePiece)
        {
            const int s = BOARD_SQUARE_WIDTH_SMALL;
            m_nFocusX = s * m_pActivePiece->GetPosX() + kPieceDrawSmallX + s * m_pActivePiece->GetWidth() / 2;
            m_nFocusY =
                s * m_pActivePiece->GetPosY() + kPieceDrawSmallY + s * m_pActivePiece->GetHeight() / 2;
        }
        else
        {
            m_nFocusX = kBoardWidthPixelSmall / 2;
            m_nFocusY = kBoardHeightPixelSmall / 2;
        }
        const int zx = static_cast<int>(m_nFocusX * r), zy = static_cast<int>(m_nFocusY * r);
        int tx = zx - m_nFocusX, ty = zy - m_nFocusY;
        const int marginX = kBoardWidthPixelSmall / 3;
        // Starting from a target that keeps the focus where it is on screen, these lines push the
        // focus inward so it sits at least a third of the view from each edge. Example: a focus 10
        // pixels from the left edge ends a third of the view in.
        if (zx - tx < marginX) tx = zx - marginX;
        if (tx + kBoardWidthPixelSmall - zx < marginX) tx = zx + marginX - kBoardWidthPixelSmall;
        if (zy - ty < marginX) ty = zy - marginX;
        if (ty + kBoardHeightPixelSmall - zy < marginX) ty = zy + marginX - kBoardHeightPixelSmall;
        m_nTargetX = Clamp(tx, 0, PanRangeX());
        m_nTargetY = Clamp(ty, 0, PanRangeY());
    }
    // Ten steps take the scale to r. UpdateAutoZoom then switches to big cells at scale 1.
    m_fScaleStep = (r - m_fScale) / 10;
    m_fStepX = static_cast<float>(static_cast<int>(m_nTargetX - m_fOffsetX) / 10);
    m_fStepY = static_cast<float>(static_cast<int>(m_nTargetY - m_fOffsetY) / 10);
}

// The same zoom-out as a pinch-in from zoomed, but with no tutorial check. It needs m_bControl.
void CBoard::ZoomOut()
{
    if (!m_bControl) return;
    m_nZoomMode = ZOOM_ANIMATE;
    m_nZoomKind = KIND_OUT_OF_ZOOM;
    m_nTargetX = m_nTargetY = IsSmallBoard() ? 9 : 0;
    m_nSteps = 10;
    m_fStepX = (m_fOffsetX - m_nTargetX) / 10;
    m_fStepY = (m_fOffsetY - m_nTargetY) / 10;
    m_fScaleStep = (m_fScale - static_cast<float>(BOARD_SQUARE_WIDTH_SMALL) / BOARD_SQUARE_WIDTH_BIG) / 10;
}

// Runs one frame of the current animation. m_nSteps is decremented first, so a count of 10 gives
// ten frames of change and then one frame that settles.
void CBoard::UpdateAutoZoom()
{
    --m_nSteps;
    const bool end = m_nSteps < 0;
    const bool small = IsSmallBoard();
    switch (m_nZoomKind)
    {
    case KIND_TO_NORMAL:
        if (!end)
        {
            m_fScale += m_fScaleStep;
            if (m_fScale > 1.0f) m_fScale = 1.0f;
            m_fOffsetX -= m_fStepX;
            m_fOffsetY -= m_fStepY;
            // On the big board, the offset going back to normal never passes 0.
            if (!small)
            {
                if (m_fOffsetX > 0) m_fOffsetX = 0;
                if (m_fOffsetY > 0) m_fOffsetY = 0;
            }
        }
        else
        {
            m_fScale = 1.0f;
            // Also syncs the scroll targets, so ScrollTowardsTargets does not drift the offset
            // afterwards.
            m_fOffsetX = m_fOffsetY = small ? 9.0f : 0.0f;
            m_fScrollTargetX = m_fOffsetX;
            m_fScrollTargetY = m_fOffsetY;
            if (m_pActivePiece) m_pActivePiece->SetBig(false);
            m_nZoomMode = ZOOM_NORMAL;
        }
        break;
    // The focus and the offset advance by the same step, so the piece's screen position, focus
    // minus offset, holds steady while the board grows.
    case KIND_INTO_ZOOM:
        if (!end)
        {
            const float r = ZoomRatio();
            m_fScale += m_fScaleStep;
            // Passing r ends the growth early and jumps to the target offset.
            if (m_fScale > r)
            {
                m_fScale = r;
                m_fOffsetX = static_cast<float>(m_nTargetX);
                m_fOffsetY = static_cast<float>(m_nTargetY);
            }
            else
            {
                m_nFocusX += static_cast<int>(m_fStepX);
                m_nFocusY += static_cast<int>(m_fStepY);
                m_fOffsetX += m_fStepX;
                m_fOffsetY += m_fStepY;
            }
            if (!small)
            {
                if (m_fOffsetX < 0) m_fOffsetX = 0;
                if (m_fOffsetY < 0) m_fOffsetY = 0;
            }
            m_nPieceScreenX = static_cast<int>(m_nFocusX - m_fOffsetX);
            m_nPieceScreenY = static_cast<int>(m_nFocusY - m_fOffsetY);
            m_fScrollTargetX = m_fOffsetX;
            m_fScrollTargetY = m_fOffsetY;
        }
        else
        {
            // At this point small cells at scale r look the same as big cells at scale 1, so the
            // switch to big cells makes no visible jump.
            m_fScale = 1.0f;
            m_nZoomMode = ZOOM_ZOOMED;
            UpdateHintFadeAndCorner(true, true);
            if (m_pActivePiece) m_pActivePiece->SetBig(true);
            if (small)
            {
                m_fOffsetX = m_fScrollTargetX = static_cast<float>(m_nTargetX);
                m_fOffsetY = m_fScrollTargetY = static_cast<float>(m_nTargetY);
            }
            else
            {
                if (m_fOffsetX < 0) m_fOffsetX = 0;
                if (m_fOffsetY < 0) m_fOffsetY = 0;
                m_fScrollTargetX = m_fOffsetX;
                m_fScrollTargetY = m_fOffsetY;
            }
        }
        break;
    // The reverse of zooming in: from big cells at scale 1 down to the small/big ratio, and then
    // to small cells at scale 1.
    case KIND_OUT_OF_ZOOM:
        if (!end)
        {
            const float minScale = static_cast<float>(BOARD_SQUARE_WIDTH_SMALL) / BOARD_SQUARE_WIDTH_BIG;
            m_fScale -= m_fScaleStep;
            if (m_fScale < minScale) m_fScale = minScale;
            m_fOffsetX -= m_fStepX;
            m_fOffsetY -= m_fStepY;
            if (CPiece* p = m_pActivePiece)
            {
                const int b = BOARD_SQUARE_WIDTH_BIG;
                const int cx = kPieceDrawBigX + p->m_nPosX + b * p->GetWidth() / 2;
                const int cy = kPieceDrawBigY + p->m_nPosY + b * p->GetHeight() / 2;
                // The piece's centre is tracked through the shrinking big-cell geometry, so the
                // hint corner follows it.
                m_nPieceScreenX = static_cast<int>(cx * m_fScale - m_fOffsetX);
                m_nPieceScreenY = static_cast<int>(cy * m_fScale - m_fOffsetY);
            }
        }
        else
        {
            m_fScale = 1.0f;
            m_fOffsetX = m_fScrollTargetX = small ? static_cast<float>(m_nTargetX) : 0.0f;
            m_fOffsetY = m_fScrollTargetY = small ? static_cast<float>(m_nTargetY) : 0.0f;
            m_nZoomMode = ZOOM_NORMAL;
            UpdateHintFadeAndCorner(false, true);
            if (m_pActivePiece) m_pActivePiece->SetBig(false);
            CGamePlayDataBase* game = ViewGame();
            CTessimPlayerBase* cur = game ? game->GetCurPlayer() : nullptr;
            // The current player's piece is reset too, because it can differ from the active
            // piece.
            if (cur && cur->m_pCurPiece) cur->m_pCurPiece->SetBig(false);
            // A popped piece is dropped only now, once the zoom-out has finished.
            if (m_bPiecePopped) m_pActivePiece = nullptr;
        }
        break;
    case KIND_BACK_TO_ZOOM:
        if (!end)
        {
            m_fScale -= m_fScaleStep;
            // Overshooting below scale 1 ends the animation early at the offset the pinch began
            // with.
            if (m_fScale < 1.0f)
            {
                m_fScale = 1.0f;
                m_fOffsetX = m_fScrollTargetX = static_cast<float>(m_nPinchStartOffX);
                m_fOffsetY = m_fScrollTargetY = static_cast<float>(m_nPinchStartOffY);
            }
            else
            {
                m_fOffsetX += m_fStepX;
                m_fOffsetY += m_fStepY;
            }
        }
        else
        {
            if (m_pActivePiece) m_pActivePiece->SetBig(true);
            m_nZoomMode = ZOOM_ZOOMED;
            m_fOffsetX = m_fScrollTargetX = static_cast<float>(m_nPinchStartOffX);
            m_fOffsetY = m_fScrollTargetY = static_cast<float>(m_nPinchStartOffY);
            m_fScale = 1.0f;
        }
        break;
    default:
        // An unknown kind falls back to the normal mode without any animation.
        m_nZoomMode = ZOOM_NORMAL;
        break;
    }
}

// Keeps the offset inside the pan range. With setTargets, a scroll target is moved only along an
// axis where the clamp changed the offset.
void CBoard::ClampToPanRange(bool setTargets)
{
    const float x = ClampF(m_fOffsetX, 0.0f, static_cast<float>(PanRangeX()));
    const float y = ClampF(m_fOffsetY, 0.0f, static_cast<float>(PanRangeY()));
    if (x != m_fOffsetX && setTargets) m_fScrollTargetX = x;
    if (y != m_fOffsetY && setTargets) m_fScrollTargetY = y;
    m_fOffsetX = x;
    m_fOffsetY = y;
}

void CBoard::UpdateOnBoardZoomMoveBoard()
{
    CGamePlayDataBase* game = ViewGame();
    CTessimPlayerBase* cur = game ? game->GetCurPlayer() : nullptr;
    // While the player drags a piece, the board does not pan.
    if (cur && cur->IsDragPiece()) return;
    CTouchpad* pad = Pad();
    const bool down = pad && pad->IsTouched(0);
    const SquerePos t = pad ? pad->GetPosition(0) : SquerePos(0, 0);
    // No touch, or a touch at y 299 or below it on screen, ends the drag.
    if (!down || t.y >= 299)
    {
        m_bGesture = false;
        ClampToPanRange(true);
        return;
    }
    // The first frame of a drag records the anchor offset and the touch point. Later frames move
    // the board from these.
    if (!m_bGesture)
    {
        m_fPanStartX = m_fOffsetX;
        m_fPanStartY = m_fOffsetY;
        m_nPanTouchX = t.x;
        m_nPanTouchY = t.y;
        m_bGesture = true;
        ClampToPanRange(true);
        return;
    }
    // The board follows the finger one for one. Setting the target too stops any easing from
    // pulling it back.
    m_fOffsetX = m_fScrollTargetX = m_fPanStartX - (t.x - m_nPanTouchX);
    m_fOffsetY = m_fScrollTargetY = m_fPanStartY - (t.y - m_nPanTouchY);
    m_fOffsetX = m_fScrollTargetX = ClampF(m_fOffsetX, 0.0f, static_cast<float>(PanRangeX()));
    m_fOffsetY = m_fScrollTargetY = ClampF(m_fOffsetY, 0.0f, static_cast<float>(PanRangeY()));
}

// Scrolls the window so that (x, y) stays at least kWindowMargin inside it, easing by at most
// kMaxScroll each call. Example: offset 0 and x 250 exceed 0 + 295 - 74 = 221, so the target
// becomes 29.
void CBoard::UpdateBoardWindow(int x, int y)
{
    float tx = m_fOffsetX, ty = m_fOffsetY;
    if (x > m_fOffsetX + kWindowW - kWindowMargin) tx = static_cast<float>(x - (kWindowW - kWindowMargin));
    if (x - kWindowMargin < m_fOffsetX) tx = static_cast<float>(x - kWindowMargin);
    if (y > m_fOffsetY + kWindowH - kWindowMargin) ty = static_cast<float>(y - (kWindowH - kWindowMargin));
    if (y - kWindowMargin < m_fOffsetY) ty = static_cast<float>(y - kWindowMargin);
    m_fScrollTargetX = ClampF(tx, 0.0f, static_cast<float>(PanRangeX()));
    m_fScrollTargetY = ClampF(ty, 0.0f, static_cast<float>(PanRangeY()));
    const float oldX = m_fOffsetX, oldY = m_fOffsetY;
    ScrollTowardsTargets();
    CTouchpad* pad = Pad();
    // During a touch gesture, its start point is shifted by the scroll just made, so the finger's
    // travel is measured in board terms.
    if (pad && pad->IsTouched(0) && m_bGesture && m_nGesture == 0)
    {
        m_nGestureStartX += static_cast<int>(oldX - m_fOffsetX);
        m_nGestureStartY += static_cast<int>(oldY - m_fOffsetY);
    }
}

// A tap inside the 16 x 16 corner toggles the host's cheat switch when cheat mode is available. If
// the switch returns true, the match pauses and the cheat menu opens.
void CBoard::UpdateCheatArea()
{
    IGamePlayHost& host = GetGamePlayHost();
    if (!host.IsCheatModeAvailable()) return;
    CTouchpad* pad = Pad();
    if (!pad || !pad->IsClicked(0)) return;
    const SquerePos t = pad->GetPosition(0);
    // A small area in the top-left corner, above the board's first cells.
    if (t.x >= 16 || t.y >= 16) return;
    if (host.SwitchCheat())
        if (CGamePlayDataBase* game = ViewGame()) game->Pause(true);
}
