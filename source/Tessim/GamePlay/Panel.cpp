/*
 * Scrolls the tray strip under the finger through three states. Update runs once a frame: it reads
 * touch point 0, takes the frame time from the player or the host, hands control to the idle, drag
 * or slide handler, and then places the indicator. Idle waits for a flat swipe below the tray top,
 * drag follows the finger and measures its speed, and slide lets the strip glide and slow down.
 * Once the strip is slow or too far out, Settle picks a target from the piece edges found through
 * PieceEdgeAt, or from the range ends.
 */
#include "GamePlay/Panel.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayer.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include <cmath>
#include <cstdlib>

namespace
{
// A touch with a smaller y than this is not a tray touch: it clears m_bTouched and never starts a
// drag.
const int kTrayTop = 350;
const float kMaxSpeed = 30.f;
const int kIndicatorFrame = 125;
const int kDragSound = 18;
} // namespace

// Nothing is written to left or width when there is no player or no piece at the point; the values
// come from entries 0 and 2 of the touch rectangle.
bool CPanel::PieceEdgeAt(int x, int y, int& left, int& width)
{
    if (!m_pPlayer) return false;
    CPiece* p = m_pPlayer->CheckPiece(x, y, true);
    if (!p) return false;
    int r[4];
    CTessimPlayer::GetTouchRect(p, true, r);
    left = r[0];
    width = r[2];
    return true;
}

void CPanel::Update()
{
    // Counted before the restriction check, so restricted frames are counted too.
    ++m_nUpdates;
    if (m_pPlayer && m_pPlayer->m_pGame && m_pPlayer->m_pGame->IsActionRestrict()) return;
    CTouchpad* pad = GetLocalPlayerServices().GetTouchpad();
    const bool touched = pad && pad->IsTouched(0);
    const SquerePos pos = pad ? pad->GetPosition(0) : SquerePos(0, 0);
    const float dt =
        static_cast<float>(m_pPlayer ? m_pPlayer->GetTimeDiff() : GetGamePlayHost().GetTimeDiff());
    switch (m_nState)
    {
    case STATE_IDLE:
        UpdateIdl(touched, pos.x, pos.y);
        break;
    case STATE_DRAG:
        UpdateDrag(touched, pos.x, dt);
        break;
    case STATE_SLIDE:
        UpdateSlide(dt);
        break;
    default:
        break;
    }
    // The indicator runs from x 24 at offset 0 to 24 + 129 = 153 at offset -m_nRange; with range
    // 360 and offset -180 it sits at 88. A zero range keeps it at 24 and avoids dividing by zero.
    m_nBarX = m_nRange > 0 ? static_cast<int>(m_fOffset * -129 / m_nRange + 24) : 24;
}

void CPanel::UpdateIdl(bool touched, int x, int y)
{
    if (!touched || y < kTrayTop)
    {
        m_bTouched = false;
        return;
    }
    if (!m_bTouched)
    {
        m_bTouched = true;
        m_nTouchStartX = x;
        m_nTouchStartY = y;
        m_nPrevX = m_nLastX = x;
        return;
    }
    const int dx = x - m_nTouchStartX;
    // The angle of the move since the touch started, with y up. A move within about 10 degrees of
    // horizontal (0.1745 and 2.967 rad) counts as flat, and so does any move with the finger going
    // down, because its angle is negative.
    const float angle = std::atan2(static_cast<float>(m_nTouchStartY - y), static_cast<float>(dx));
    const bool flat = angle <= 0.17453294f || angle >= 2.9670596f;
    // A swipe of more than 5 pixels starts a drag only while the strip can still go that way, with
    // 50 pixels of slack past each end.
    if (flat && ((dx > 5 && m_fOffset <= 50) || (dx < -5 && m_nRange > 0 && m_fOffset > -50 - m_nRange)))
    {
        m_nState = STATE_DRAG;
        m_fOffset += dx;
        if (ITessimSoundManagerInterface* sound = GetGamePlayHost().GetSoundManager())
            sound->PlaySoundEffect(kDragSound, 1.0f, false);
    }
    m_nLastX = x;
    m_fSpeed = kMaxSpeed;
}

void CPanel::UpdateDrag(bool touched, int x, float dt)
{
    if (!touched)
    {
        m_bTouched = false;
        m_bSettling = false;
        if (m_fSpeed > 10)
        {
            m_fDecel = 1.0f;
            m_nState = STATE_SLIDE;
        }
        else
            Settle();
        return;
    }
    if (x > m_nPrevX)
        m_bForward = true;
    else if (x < m_nPrevX)
        m_bForward = false;
    m_nPrevX = x;
    // Past either end the strip follows the finger at half rate from the touch start: a start at x
    // 100 with the finger at 160 gives offset 30 instead of 60. Inside the range it follows the
    // finger 1:1.
    if (m_fOffset > 0 && x != m_nLastX)
        m_fOffset = (x - m_nTouchStartX) / 2.f;
    else if (m_fOffset < -m_nRange && x != m_nLastX)
        m_fOffset = (x - m_nTouchStartX) / 2.f - m_nRange;
    else
        m_fOffset += x - m_nLastX;
    if (dt > 0)
    {
        // Pixels moved times 20 per unit of dt. For example, 6 pixels over dt 33 gives 3.6, which
        // is raised to 15. Values of 30 and up are capped, and values of 3 or less are kept, so a
        // nearly still finger lets go below 10 and the strip settles.
        float s = std::fabs((x - m_nLastX) * 20 / dt);
        if (s >= kMaxSpeed)
            s = kMaxSpeed;
        else if (s > 3 && s < 15)
            s = 15;
        m_fSpeed = s;
    }
    m_nLastX = x;
}

bool CPanel::Settle()
{
    bool moving = true;
    if (m_fOffset > 0)
    {
        m_nTarget = 0;
        m_bForward = false;
        m_fSpeed = m_fOffset * 60 / 320;
    }
    else if (m_fOffset < -m_nRange)
    {
        m_nTarget = -m_nRange;
        m_bForward = true;
        m_fSpeed = (-m_fOffset - m_nRange) * 60 / 320;
    }
    else
    {
        int left = 0, width = 0;
        // Content x at the screen's left edge, in the tray row; failing that, 25 pixels further in
        // the direction of motion.
        bool found = PieceEdgeAt(static_cast<int>(-m_fOffset), 380, left, width);
        if (!found)
            found = PieceEdgeAt(static_cast<int>((m_bForward ? 25 : -25) - m_fOffset), 380, left, width);
        if (!found)
        {
            m_nState = STATE_IDLE;
            moving = false;
        }
        else if (m_bForward)
        {
            // Puts the piece's left edge at screen x 10: offset -100 and left 95 give -100 + (10 -
            // (95 - 100)) = -85.
            m_nTarget = static_cast<int>(m_fOffset + static_cast<int>(10 - (left + m_fOffset)));
            if (m_nTarget > 0) m_nTarget = 0;
            m_fSpeed = 10;
        }
        else
        {
            // Puts the piece's right edge at screen x 5, scrolling it fully out to the left.
            m_nTarget = static_cast<int>(m_fOffset - static_cast<int>(left + width + m_fOffset - 5));
            if (m_nTarget < -m_nRange) m_nTarget = -m_nRange;
            m_fSpeed = 10;
        }
    }
    if (moving)
    {
        m_fDecel = 1.5f;
        m_nState = STATE_SLIDE;
    }
    // Set even when the strip stopped, so UpdateSlide no longer settles on speed alone.
    m_bSettling = true;
    return moving;
}

void CPanel::UpdateSlide(float dt)
{
    m_fSpeed -= m_fDecel * dt / 33;
    // A free glide slowed to 10, or a strip more than 100 pixels past an end, goes to Settle. With
    // dt 33 the speed falls by m_fDecel each frame.
    if ((!m_bSettling && m_fSpeed <= 10) || m_fOffset > 100 || m_fOffset < -100 - m_nRange)
        if (!Settle()) return;
    if (m_fSpeed < 2) m_fSpeed = 2;
    if (m_bForward)
    {
        m_fOffset += m_fSpeed * dt / 33;
        if (m_bSettling && m_fOffset >= m_nTarget)
        {
            m_fOffset = static_cast<float>(m_nTarget);
            m_nState = STATE_IDLE;
        }
    }
    else
    {
        m_fOffset -= m_fSpeed * dt / 33;
        if (m_bSettling && m_fOffset <= m_nTarget)
        {
            m_fOffset = static_cast<float>(m_nTarget);
            m_nState = STATE_IDLE;
        }
    }
}

void CPanel::Draw()
{
    IPlayPainter& p = GetPlayPainter();
    p.SetClip(10, 0, 300, 480);
    if (m_nState != STATE_IDLE) p.PaintFrame(Root::SPRITE_PLATE, kIndicatorFrame, m_nBarX, 460, 0);
    p.SetClip(0, 0, 320, 480);
}
