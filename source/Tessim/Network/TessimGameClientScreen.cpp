// The seat's match copy on screen: the frame step (end notice, pause menu, music box, the delayed answer
// to a player-out message, the single-game states), its drawing and its pause.
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "Common/UString.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Media/MenuUiViewMusicBox.h"
#include "Media/MusicBox.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"

namespace
{
constexpr int kAppStateMenu = 2;
constexpr int kMenuMultiplayerKind = 14;
constexpr int kTextNetPause = 74;
constexpr int kTextLinkLost = 233;
constexpr int kTextPlayerLost = 294;
constexpr int kTextTapToGoOn = 383;
constexpr int kTextHostShutDown = 419;
constexpr int kPanelFrame = 12;

// True while the music box list covers the screen; while it is open the pause menu is neither
// updated nor painted, and the board frame is replaced by the list's back control.
bool ListOpen()
{
    return GetGamePlayHost().IsMusicBoxOpen();
}

// Draws string `id` from the host, wrapped to 226, and draws nothing when the host has no such
// string; with `name` the string is used as a format with the name filled in, through a 256-unit
// buffer.
void Page(int id, int x, int y, const unsigned short* name = nullptr)
{
    IGamePlayHost& h = GetGamePlayHost();
    const unsigned short* text = h.GetString(id);
    if (!text) return;
    unsigned short formatted[256];
    if (name)
    {
        _sprintf(formatted, text, name);
        text = formatted;
    }
    h.DrawTextWrapped(h.GetFont(0), text, 226, x, y, 3);
}
} // namespace

// A lost link stops the whole frame step: the copy only waits for a tap, then clears the notices
// and returns to the menu app state on the multiplayer menu.
void CTessimGameClient::Update()
{
    ISeatHost& host = GetSeatHost();
    if (m_bDisconnected)
    {
        if (host.IsTapped())
        {
            host.ClearMessages();
            host.SetAppState(kAppStateMenu);
            host.ChangeMenu(kMenuMultiplayerKind, 0);
        }
        return;
    }
    // Until the first turn is settled, the single-game states do not advance; only the pause menu
    // of the drawn copy runs.
    if (m_nTurnState == TURN_NOT_YET)
    {
        if (m_bPaused && !ListOpen() && MustRender()) host.UpdateMenu();
        return;
    }
    const int state = GetCurStateId();
    // State ids 3 and 4 stop the pause button and the music box for the rest of the match.
    const bool ended = state == 3 || state == 4;
    // Touches are the drawn copy's alone; the device's other copies never see the pause button.
    if (!ended && !m_bPaused && !ListOpen() && MustRender()) CheckPauseButton();
    if (m_bPaused && !ListOpen())
    {
        if (MustRender()) host.UpdateMenu();
    }
    else if (!ended && MustRender())
        if (CMusicBox* box = host.GetMusicBox()) box->update(static_cast<int>(host.GetFrameTime()));
    // While the delayed player-out answer waits, the choose panel and the state machine are held.
    // With m_nOverTime 5000, the answer is still held at 5999 and goes at 6000; unsigned
    // subtraction keeps this right when the clock wraps.
    if (m_bOverReplyPending)
    {
        if (GetTime() - m_nOverTime >= kOverReplyMs)
        {
            m_bOverReplyPending = 0;
            Send(MSG_PLAYER_OVER_C1);
        }
    }
    else
    {
        if (!m_bPaused) CheckChoosePanel();
        CStateMachine::Update();
    }
    // Notices advance only on the drawn copy, the same one that renders them.
    if (MustRender()) host.UpdateMessages(host.GetFrameTime());
}

// On a lost link the board stays under a panel. A lost player's name with a tap prompt comes
// first; on Wi-Fi or Bluetooth the text depends on being host or a shut-down host; otherwise only
// "link lost" shows, without the arrow.
void CTessimGameClient::Render()
{
    ISeatHost& host = GetSeatHost();
    IGamePlayHost& gp = GetGamePlayHost();
    if (m_bDisconnected)
    {
        CStateMachine::Render();
        gp.PaintSpriteFrame(Root::SPRITE_HINT, kPanelFrame, 17, 120, 0, 1.0f);
        const ENV::MULTI_PLAYER_STYLE style = static_cast<ENV::MULTI_PLAYER_STYLE>(m_nDisconnectStyle);
        const bool local =
            style == ENV::MULTI_PLAYER_STYLE_WIFI || style == ENV::MULTI_PLAYER_STYLE_BLUETOOTH;
        bool arrow = false;
        if (m_bPlayerLost)
        {
            Page(kTextPlayerLost, 160, 188, m_pLostPlayer ? m_pLostPlayer->GetName() : nullptr);
            Page(kTextTapToGoOn, 160, 430);
            arrow = true;
        }
        else if (local)
        {
            Page(host.IsHost() ? kTextPlayerLost : (m_bServerShutdown ? kTextHostShutDown : kTextLinkLost),
                 160, 188);
            arrow = true;
        }
        else
            Page(kTextLinkLost, 160, 188);
        // The arrow is the hint sprite's first animation, moved to 250,240 when it is active, and
        // is drawn only when the sprite has animations.
        AnimObject2D* hint = Root::Get() ? Root::Get()->GetSprite(Root::SPRITE_HINT) : nullptr;
        if (arrow && hint && hint->GetNumAnimations() > 0)
        {
            hint->Update(static_cast<float>(host.GetFrameTime()), 0);
            if (hint->m_pActive && hint->m_pActive[0])
            {
                hint->m_pPosX[0] = 250;
                hint->m_pPosY[0] = 240;
            }
            hint->Draw(0);
        }
        return;
    }
    // A paused copy draws only the pause page (network pause or menu) and hides the board, unless
    // the music box list is open.
    if (m_bPaused && !ListOpen())
    {
        if (m_bNetPause)
            RenderNetPause();
        else
            host.PaintMenu();
        return;
    }
    CStateMachine::Render();
    host.RenderMessages();
    const int state = GetCurStateId();
    // After state id 3 or 4 only the states and notices are drawn, without the board frame or
    // music box.
    if (state == 3 || state == 4) return;
    if (!ListOpen()) gp.PaintSpriteFrame(Root::SPRITE_BOARD_VERTICAL, 23, 103, 345, 0, 1.0f);
    if (host.IsMusicBoxNeeded())
    {
        if (ListOpen())
            gp.PaintSpriteFrame(Root::SPRITE_HINT, 5, MenuUiViewMusicBox::kBackControlX,
                                MenuUiViewMusicBox::kBackControlY, 0, 1.0f);
        else
            gp.PaintSpriteFrame(Root::SPRITE_BOARD_VERTICAL, 21, 103, 345, 0, 1.0f);
    }
    if (CMusicBox* box = host.GetMusicBox()) box->draw();
}

void CTessimGameClient::RenderNetPause()
{
    CStateMachine::Render();
    GetGamePlayHost().PaintSpriteFrame(Root::SPRITE_HINT, kPanelFrame, 17, 120, 0, 1.0f);
    Page(kTextNetPause, 160, 150);
}

// In state 4 only the state machine is paused, not the base game; the indicator is hidden in both
// cases, and a second call does nothing.
void CTessimGameClient::Pause(bool cheat)
{
    if (m_bPaused) return;
    if (GetCurStateId() == 4)
        CStateMachine::Pause();
    else
        CGamePlayDataBase::Pause(cheat);
    GetGamePlayHost().IndicatorHide();
}

// In state 4 the base Resume is skipped, so the states and the current player are resumed here and
// m_bPaused is cleared by hand.
void CTessimGameClient::Resume()
{
    if (!m_bPaused) return;
    if (GetCurStateId() == 4)
    {
        CStateMachine::Resume();
        if (CTessimPlayerBase* cur = GetCurPlayer()) cur->Resume();
        m_bPaused = false;
    }
    else
        CGamePlayDataBase::Resume();
}
