// Touch control of the active piece with finger 0: tap to lay it, lift and drag it, flip it with a swipe
// across it, turn it around itself or on the turn wheel, in the normal and the zoomed view.
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include <cmath>
#include <cstdlib>

namespace
{
// Half turn in radians, used to wrap atan2 results into [0, 2 pi) and to size the quarter turns
// when a turn is snapped on release.
const float kPi = 3.14159265358979f;
// Centre of the turn wheel in screen pixels; WheelAngle measures around it and a press within 25
// px of it cancels a wheel turn.
const int kWheelX = 160;
const int kWheelY = 408;
// A new press at or below this screen row starts a wheel gesture, whatever its distance from the
// piece.
const int kWheelTop = 330;

enum
{
    GESTURE_MOVE = 0,
    GESTURE_RING = 1,
    GESTURE_WHEEL = 2,
};
enum
{
    SFX_MOVE_PIECE = 17,
    SFX_PIECE_BACK = 22,
    SFX_ROTATE_PIECE = 30,
};

// Shared by both views: what the current press on the piece has done (0 pressing, 1 tapped, 2 lifted)
// and when it began.
int s_PutorMove = 0;
// Starting at -250 makes the unsigned difference now - start wrap to now + 250, so the 250 ms
// window counts as already past until a press on the piece stores a real time.
int s_startTimePutMove = -250;
// The flip areas around the piece's touch centre, {left, top, right, bottom}, edges included.
int FlipXRect[4];
// Both rects are offsets from the piece's touch centre in normal-view pixels; SetFlipRects fills
// them for the hint corner when a ring gesture begins.
int FlipYRect[4];
// Where and when finger 0 last went down, one set per view.
struct Click
{
    int x = 0;
    int y = 0;
    int time = 0;
};
// Index 0 holds the normal view and index 1 the zoomed view, so a press in one view does not shift
// the tap and speed checks of the other.
Click s_click[2];

void Play(int id)
{
    // With no sound manager the effect is skipped silently.
    if (ITessimSoundManagerInterface* sound = GetGamePlayHost().GetSoundManager())
        sound->PlaySoundEffect(id, 1.0f, false);
}

// The angle of a screen vector in [0, 2 pi), growing anticlockwise on the screen.
float AngleOf(int dx, int dy)
{
    // Screen y grows downwards, so dy is negated to make angles grow anticlockwise as seen.
    float a = std::atan2(static_cast<float>(-dy), static_cast<float>(dx));
    if (a < 0) a += 2 * kPi;
    return a;
}

float WheelAngle(int tx, int ty)
{
    // Same convention as AngleOf, measured from the wheel centre: a touch straight right of it
    // gives 0, straight above gives pi/2.
    float a = std::atan2(static_cast<float>(kWheelY - ty), static_cast<float>(tx - kWheelX));
    if (a < 0) a += 2 * kPi;
    return a;
}

bool Inside(const int* r, int x, int y)
{
    // Edges count as inside, e.g. x = r[2] passes.
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

void SetFlipRects(int corner)
{
    // One row per hint corner, each as {left, top, right, bottom}.
    static const int kX[4][4] = {
        {-129, -33, -63, 33}, {-129, -33, -63, 33}, {63, -33, 129, 33}, {63, -33, 129, 33}};
    static const int kY[4][4] = {
        {-66, -129, 46, -63}, {-66, 63, 46, 129}, {-66, -129, 46, -63}, {-66, 63, 46, 129}};
    // A corner outside 0..3 falls back to corner 0.
    const int c = corner >= 0 && corner < 4 ? corner : 0;
    for (int i = 0; i < 4; ++i)
    {
        FlipXRect[i] = kX[c][i];
        FlipYRect[i] = kY[c][i];
    }
}
} // namespace

void CBoard::UpdateOnBoardNormal()
{
    UpdateOnBoard(false);
}

void CBoard::UpdateOnBoardZoom()
{
    UpdateOnBoard(true);
}

void CBoard::LiftPiece(int q)
{
    // Nothing to lift without an active piece; the press state stays as it was.
    CPiece* p = m_pActivePiece;
    if (!p) return;
    // State 2 switches UpdateOnBoard into dragging and stops the still-press timer from lifting
    // the piece again.
    s_PutorMove = 2;
    s_startTimePutMove = -250;
    // The piece moves one square (q px) up and left and is held at 0, e.g. q = 15 and x = 10 gives
    // 0, not -5.
    p->m_nPosX = p->m_nPosX - q > 0 ? p->m_nPosX - q : 0;
    p->m_nPosY = p->m_nPosY - q > 0 ? p->m_nPosY - q : 0;
    p->OffsetGrid();
    // Drag offsets are added to this position, so it must be stored after the shift and
    // OffsetGrid.
    m_nDragStartX = p->m_nPosX;
    m_nDragStartY = p->m_nPosY;
    Play(SFX_MOVE_PIECE);
}

void CBoard::UpdateOnBoard(bool zoomed)
{
    CTouchpad* pad = GetLocalPlayerServices().GetTouchpad();
    CPiece* piece = m_pActivePiece;
    if (!pad || !piece) return;
    CGamePlayDataBase* game = ViewGame();
    const bool restricted = game && game->IsActionRestrict();
    const int tut = game ? game->m_nCurTutorial : 0;
    const unsigned int now = GetGamePlayHost().GetCurMTime();
    const bool down = pad->IsTouched(0);

    // Any frame with finger 0 up rearms input; while m_bArmed is false a held press is ignored
    // until it ends.
    if (!down) m_bArmed = true;
    if (down && !m_bArmed) return;
    // A second finger in the zoomed view skips the whole frame, so no gesture starts or advances
    // then.
    if (zoomed && down && pad->IsTouched(1)) return;

    const SquerePos t = pad->GetPosition(0);
    const int tx = t.x, ty = t.y;
    Click& click = s_click[zoomed ? 1 : 0];
    // The press point and time are stored only on the frame the finger goes down; the tap and
    // speed checks below measure from them.
    if (pad->IsClicked(0))
    {
        click.x = tx;
        click.y = ty;
        click.time = static_cast<int>(now);
    }
    const int q = zoomed ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
    int cx, cy;
    // cx, cy is the piece's touch centre on screen; dx, dy below are the touch offsets from it
    // that pick the gesture and the turn angle.
    if (zoomed)
    {
        cx = m_nPieceScreenX + 13;
        cy = m_nPieceScreenY + 16;
    }
    else
    {
        const int s = BOARD_SQUARE_WIDTH_SMALL;
        cx = static_cast<int>(kPieceDrawSmallX + piece->m_nPosX + kBoardOffsetSmallX +
                              s * piece->GetWidth() / 2 - m_fOffsetX);
        cy = static_cast<int>(kPieceDrawSmallY + piece->m_nPosY + kBoardOffsetSmallY +
                              s * piece->GetHeight() / 2 - m_fOffsetY);
    }
    const int dx = tx - cx, dy = ty - cy;
    const unsigned int elapsed = now - static_cast<unsigned int>(click.time);
    // Speeds are pixels per second since the press; with no time elapsed the huge span makes them
    // about 0 rather than dividing by zero, e.g. 40 px in 100 ms gives 400.
    const float span = elapsed == 0 ? 100000.0f : static_cast<float>(elapsed);
    const int vx = static_cast<int>(std::abs(click.x - tx) * 1000 / span);
    const int vy = static_cast<int>(std::abs(click.y - ty) * 1000 / span);
    CTessimPlayerBase* cur = game ? game->GetCurPlayer() : nullptr;

    if (down)
    {
        if (!m_bGesture)
        {
            bool begun = true;
            if (ty >= kWheelTop)
            {
                // In a restricted tutorial step other than 6 the wheel press is refused:
                // m_bGesture stays false, so the next frame tries again.
                if (restricted && tut != 6)
                    begun = false;
                else
                {
                    m_nGesture = GESTURE_WHEEL;
                    m_fTurnStartAngle = WheelAngle(tx, ty);
                    m_bTurning = true;
                }
            }
            else if (ApproxDist(dx, dy) < 63)
            {
                m_nGesture = GESTURE_MOVE;
                // The piece lifts either when the finger moves within the hold frames or the first
                // 250 ms, or when a still press outlasts both.
                m_nHoldFrames = 4;
                s_PutorMove = 0;
                s_startTimePutMove = static_cast<int>(now);
            }
            else
            {
                m_nGesture = GESTURE_RING;
                m_bFlipX = m_bFlipY = m_bFlipDone = false;
                SetFlipRects(m_nHintCorner);
                // The flip rects are in normal-view pixels, so zoomed offsets are scaled down
                // first.
                const int fx = zoomed ? static_cast<int>(dx * SCALE_TO_SMALL) : dx;
                const int fy = zoomed ? static_cast<int>(dy * SCALE_TO_SMALL) : dy;
                // A press in a flip area prepares a flip with no turning; when it lies in both,
                // the X flip wins; anywhere else on the ring turning starts from the press angle.
                if (Inside(FlipXRect, fx, fy) || Inside(FlipYRect, fx, fy))
                {
                    (Inside(FlipXRect, fx, fy) ? m_bFlipX : m_bFlipY) = true;
                    m_fTurnStartAngle = 0;
                    m_bTurning = false;
                }
                else
                {
                    m_fTurnStartAngle = AngleOf(dx, dy);
                    m_bTurning = true;
                }
            }
            if (begun)
            {
                m_nGestureStartX = tx;
                m_nGestureStartY = ty;
                m_bGesture = true;
                m_bMoved = false;
            }
        }
        else if (m_nGesture == GESTURE_MOVE)
        {
            const int ex = tx - m_nGestureStartX, ey = ty - m_nGestureStartY;
            // Moves of up to 4 px in either axis still count as a tap.
            const bool moved = std::abs(ex) > 4 || std::abs(ey) > 4;
            if (moved) m_bMoved = true;
            if (!restricted || tut == 3)
            {
                // A fast move lifts the piece at once; m_nHoldFrames is zeroed so this does not
                // repeat.
                if (moved &&
                    (m_nHoldFrames > 0 || now - static_cast<unsigned int>(s_startTimePutMove) < 250u))
                {
                    m_nHoldFrames = 0;
                    LiftPiece(q);
                }
                if (s_PutorMove == 2)
                {
                    int x = m_nDragStartX + ex, y = m_nDragStartY + ey;
                    const int w = piece->GetWidth(), h = piece->GetHeight();
                    if (x < 0) x = 0;
                    // The piece is kept inside the board in pixels, e.g. a width of 3 on a
                    // 14-square board with q = 15 limits x to 165.
                    if (x + w * q > m_nWidth * q) x = m_nWidth * q - w * q;
                    if (y < 0) y = 0;
                    piece->m_nPosX = x;
                    piece->m_nPosY = y;
                    if (y + h * q > m_nHeight * q)
                    {
                        // Up to 30 px of overhang at the bottom, or any overhang in a tutorial,
                        // just clamps the piece; more than that sends it back.
                        if ((game && game->m_bTutorial) || y + h * q <= m_nHeight * q + 30)
                            piece->m_nPosY = m_nHeight * q - h * q;
                        else
                        {
                            // Dragged off the bottom: back to a drag from the tray.
                            piece->SetState(CPiece::PIECE_DRAG);
                            piece->SetVariant(0);
                            if (cur) cur->SetPlayerState(PLAYER_CHOOSE);
                            // From here m_pActivePiece is null; later steps check it instead of
                            // the local pointer.
                            m_pActivePiece = nullptr;
                            Play(SFX_PIECE_BACK);
                        }
                    }
                }
            }
        }
        else if (m_nGesture == GESTURE_RING)
        {
            if (!restricted || tut == 4 || tut == 5)
            {
                UpdateHintAnimation();
                // The target angle is the touch angle around the piece relative to where the press
                // began.
                if (m_bTurning) piece->m_fTargetAngle = AngleOf(dx, dy) - m_fTurnStartAngle;
            }
        }
        else if (m_nGesture == GESTURE_WHEEL)
        {
            // Moving faster than 800 px/s on either axis, or coming within 25 px of the wheel
            // centre, cancels turning for the rest of this press.
            if (vy > 800 || vx > 800 || ApproxDist(tx - kWheelX, ty - kWheelY) <= 25)
            {
                m_bTurning = false;
                piece->m_fTargetAngle = 0;
            }
            if (m_bTurning) piece->m_fTargetAngle = WheelAngle(tx, ty) - m_fTurnStartAngle;
        }
    }
    else
    {
        if (m_bGesture && m_pActivePiece)
        {
            if (m_nGesture == GESTURE_MOVE)
                piece->OffsetGrid();
            else
            {
                if (m_bTurning)
                {
                    const float a = piece->m_fAngle;
                    const int w0 = piece->GetWidth(), h0 = piece->GetHeight(), v0 = piece->GetVariant();
                    const float quarter = kPi / 2;
                    // |a| is rounded to the nearest quarter turn: a = -2.0 gives n = 1 (remainder
                    // 0.43 < pi/4), one clockwise step; a = 2.5 gives n = 2 (remainder 0.93), two
                    // anticlockwise steps.
                    int n = static_cast<int>(std::fabs(a) / quarter);
                    if (std::fabs(a) - n * quarter > kPi / 4) ++n;
                    for (int i = 0; i < n; ++i)
                        piece->Change(a < 0 ? CHANGE_TURN_CW : CHANGE_TURN_CCW);
                    if (n > 0) Play(SFX_ROTATE_PIECE);
                    // Passing the half size from before the turn keeps the piece roughly centred
                    // where it was while it is clamped back onto the board.
                    RepairAfterRotation(w0 / 2, h0 / 2);
                    if (!zoomed && m_nGesture == GESTURE_RING && restricted && tut == 4 &&
                        piece->GetVariant() != v0 && game)
                        game->SetCurTutorial(5);
                }
                else if (m_nGesture == GESTURE_RING || zoomed)
                {
                    static const int kRest[4] = {75, 100, 101, 113};
                    // The hint ring rests on a fixed frame per corner; corners outside 0..3 use
                    // corner 0's.
                    m_nHintFrame = kRest[m_nHintCorner >= 0 && m_nHintCorner < 4 ? m_nHintCorner : 0];
                    for (int axis = 0; axis < 2; ++axis)
                    {
                        // A flip takes effect only if the drag crossed the piece's centre, which
                        // sets m_bFlipDone while the preview is drawn.
                        if (!(axis == 0 ? m_bFlipX : m_bFlipY) || !m_bFlipDone) continue;
                        piece->Change(axis == 0 ? CHANGE_MIRROR_X : CHANGE_MIRROR_Y);
                        Play(SFX_ROTATE_PIECE);
                        if (!zoomed && restricted && tut == 5 && game) game->SetCurTutorial(6);
                    }
                    m_bFlipX = m_bFlipY = false;
                }
                else
                {
                    // A swipe on the turn wheel mirrors the piece in the normal view.
                    const int ex = tx - m_nGestureStartX, ey = ty - m_nGestureStartY;
                    // Wheel drags of up to 26 px change nothing.
                    if (ApproxDist(ex, ey) > 26)
                    {
                        // A swipe that swings more than 3 pi/4 around the wheel mirrors along its
                        // dominant axis; otherwise a swipe of at least 251 px/s on either axis
                        // mirrors along its faster axis.
                        if (std::fabs(WheelAngle(tx, ty) - m_fTurnStartAngle) > 3 * kPi / 4)
                        {
                            piece->Change(std::abs(ey) < std::abs(ex) ? CHANGE_MIRROR_X : CHANGE_MIRROR_Y);
                            Play(SFX_ROTATE_PIECE);
                        }
                        else if (vy >= 251 || vx >= 251)
                        {
                            piece->Change(vy < vx ? CHANGE_MIRROR_X : CHANGE_MIRROR_Y);
                            Play(SFX_ROTATE_PIECE);
                        }
                    }
                }
                // Every ring or wheel release resets both angles, so the next frame draws the
                // piece unrotated.
                piece->m_fAngle = piece->m_fTargetAngle = 0;
            }
        }
        // Tap: ask to lay the piece.
        const int tapLimit = zoomed ? 51 : 34;
        const bool allowed = zoomed ? !restricted : (!restricted || tut == 7);
        // A tap needs the release to lie within tapLimit px of the piece centre, measured from
        // where the press began, with no move past 4 px.
        if (pad->IsUp(0) && !m_bMoved && m_nGesture == GESTURE_MOVE &&
            ApproxDist(click.x - cx, click.y - cy) <= tapLimit && m_pActivePiece && allowed)
        {
            s_PutorMove = 1;
            if (cur) cur->PutPiece(m_pActivePiece);
            if (!zoomed && tut == 7 && game) game->SetCurTutorial(18);
        }
        m_bGesture = false;
    }

    // Still press: a press held on the piece lifts it.
    if (s_PutorMove == 0 && m_nGesture == GESTURE_MOVE && (!restricted || tut == 3))
    {
        // Runs every frame while no lift or tap has happened; IsTouched stops a release frame from
        // lifting the piece.
        --m_nHoldFrames;
        if (m_nHoldFrames < 0 && now - static_cast<unsigned int>(s_startTimePutMove) > 250u &&
            pad->IsTouched(0) && m_pActivePiece)
            LiftPiece(q);
    }

    if (zoomed && m_pActivePiece)
    {
        CPiece* p = m_pActivePiece;
        const int b = BOARD_SQUARE_WIDTH_BIG;
        // The board window follows the piece's centre in big-view pixels, then scrolls towards it.
        UpdateBoardWindow(p->m_nPosX + kPieceDrawBigX + b * p->GetWidth() / 2,
                          p->m_nPosY + kPieceDrawBigY + b * p->GetHeight() / 2);
        ScrollTowardsTargets();
    }
}

void CBoard::RepairAfterRotation(int halfW, int halfH)
{
    CPiece* p = m_pActivePiece;
    if (!p) return;
    // Board size in squares: 14 on the small board, 20 otherwise.
    const int n = IsSmallBoard() ? 14 : 20;
    const int w = p->GetWidth(), h = p->GetHeight();
    // Example: a piece at x = 13 that grew from width 1 (halfW 0) to width 4 gives 13 + 0 - 2 =
    // 11; 11 + 4 exceeds 14 on the small board, so x becomes 10.
    int x = p->GetPosX() + halfW - w / 2;
    if (x < 0)
        x = 0;
    else if (x + w > n)
        x = n - w;
    int y = p->GetPosY() + halfH - h / 2;
    if (y < 0)
        y = 0;
    else if (y + h > n)
        y = n - h;
    p->SetPosX(x);
    p->SetPosY(y);
}
