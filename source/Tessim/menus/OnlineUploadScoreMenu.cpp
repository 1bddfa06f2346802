/*
 * Sends the score that the online manager holds for upload, then polls the rank service's upload
 * state on each Update once a frame countdown has run out. An accepted upload is shown for
 * kShownFrames and then leads to the game-end menu. A refused answer, a missing rank service, or
 * more than kUploadTimeoutMs without an answer moves to the refused state. There, item 0 resends
 * with a shorter countdown and Back goes on without the score. After construction every state
 * change goes through SetState, so m_bShowBack stays tied to the refused state.
 */
#include "menus/OnlineUploadScoreMenu.h"

#include "MenuHost.h"
#include "MenuPaint.h"
#include "Pyrell/PyrellManager.h"
#include "Pyrell/PyrellRank.h"
#include "Root.h"
#include "menus/MenuCommon.h"

namespace
{
// The rank service behind the root's online manager, or null when either is missing; Update reads
// a null service as a refused upload.
PyrellRank* Rank()
{
    Root* root = Root::Get();
    PyrellManager* manager = root ? root->m_pOnlineManager : nullptr;
    return manager ? manager->m_pRank : nullptr;
}
} // namespace

COnlineUploadScoreMenu::COnlineUploadScoreMenu(CMenuFactory* factory)
    : CMenu(factory), m_nState(STATE_IDLE), m_nScore(0), m_nCheckCounter(0), m_nDisplayCounter(0),
      m_nSentTime(0)
{
    m_bShowBack = 0;
    m_bShowNext = 0;
    m_nItemCount = 1;
}

void COnlineUploadScoreMenu::SetState(int state)
{
    m_nState = state;
    // The way on without the score exists only once the upload has failed.
    m_bShowBack = state == STATE_REFUSED ? 1 : 0;
}

void COnlineUploadScoreMenu::Send(int checkFrames)
{
    m_nCheckCounter = checkFrames;
    m_nDisplayCounter = kShownFrames;
    // This time starts the millisecond timeout that Update checks on its own clock, apart from the
    // frame countdown.
    m_nSentTime = GetMenuHost().GetCurMTime();
    SetState(STATE_UPLOADING);
    PyrellRank* rank = Rank();
    // Without the online services there is nothing to send: the check finds the upload refused.
    if (rank) rank->SendUploadScore(m_nScore);
}

void COnlineUploadScoreMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    Root* root = Root::Get();
    PyrellManager* manager = root ? root->m_pOnlineManager : nullptr;
    m_nScore = manager ? manager->m_nScoreToUpload : 0;
    Send(kFirstCheckFrames);
}

void COnlineUploadScoreMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    m_nItem = -1;
    HideIndicator();
}

void COnlineUploadScoreMenu::Update()
{
    CMenu::Update();
    UpdateLobbyConnectionStatus();
    if (m_nState == STATE_UPLOADING)
    {
        ShowIndicator(260, 210);
        // The answer is read only once the countdown reaches zero. From 90 it returns on the first
        // 89 calls and reads on the 90th; a retry waits 30. After that the counter stays at 0, so
        // a pending upload is polled every frame.
        if (m_nCheckCounter > 0) --m_nCheckCounter;
        if (m_nCheckCounter > 0) return;
        PyrellRank* rank = Rank();
        const int upload = rank ? rank->m_nUploadState : PyrellRank::UPLOAD_REFUSED;
        // The timeout is measured from Send, so it covers the countdown frames as well as the
        // polling.
        const bool timedOut = GetMenuHost().GetCurMTime() - m_nSentTime > kUploadTimeoutMs;
        // Acceptance is tested before the timeout, so an answer that arrives on the same frame as
        // the timeout still counts as uploaded.
        if (upload == PyrellRank::UPLOAD_ACCEPTED)
        {
            SetState(STATE_UPLOADED);
            m_nDisplayCounter = kShownFrames;
            HideIndicator();
        }
        else if (upload == PyrellRank::UPLOAD_REFUSED || timedOut)
        {
            SetState(STATE_REFUSED);
            HideIndicator();
        }
    }
    else if (m_nState == STATE_UPLOADED)
    {
        // The success message stays up for kShownFrames updates, then the menu moves on by itself.
        if (m_nDisplayCounter > 0) --m_nDisplayCounter;
        if (m_nDisplayCounter <= 0)
        {
            SetState(STATE_IDLE);
            m_pFactory->DoChangeMenu(MenuOnlineGameEnd, 0);
        }
    }
}

void COnlineUploadScoreMenu::GoNext()
{
    // A retry is possible only from the refused state with item 0 chosen.
    if (m_nItem == 0 && m_nState == STATE_REFUSED) Send(kRetryCheckFrames);
}

void COnlineUploadScoreMenu::GoBack()
{
    // Back does nothing while uploading or after success, so the score is never silently dropped.
    if (m_nState != STATE_REFUSED) return;
    SetState(STATE_IDLE);
    m_pFactory->DoChangeMenu(MenuOnlineGameEnd, 0);
}

void COnlineUploadScoreMenu::OnPopPanelState()
{
    // Closing a panel during the success message skips the rest of its display time.
    if (m_nState == STATE_UPLOADED) m_pFactory->DoChangeMenu(MenuOnlineGameEnd, 0);
}

void COnlineUploadScoreMenu::DrawBG()
{
    CMenu::DrawBG();
}

void COnlineUploadScoreMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(263);
}

void COnlineUploadScoreMenu::DrawItems()
{
    switch (m_nState)
    {
    case STATE_UPLOADING:
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
        MenuPaint::DrawPage(0, MenuPaint::Text(247), 226, 160, 180, 3);
        break;
    case STATE_UPLOADED:
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
        MenuPaint::DrawTextId(0, 249, 160, 170, 3);
        break;
    case STATE_REFUSED:
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
        MenuPaint::DrawPage(0, MenuPaint::Text(423), 226, 160, 180, 3);
        // The retry button is lit while hovered, or while pressed on click-counter values whose
        // remainder mod 6 is 0 to 2.
        const bool lit = m_nHoverItem == 0 || (m_nItem == 0 && m_nClickCounter % 6 < 3);
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 35 : 36, 60, 300);
        MenuPaint::DrawTextId(0, 246, 152, 328, 3);
        break;
    }
    default:
        break;
    }
    CMenu::DrawItems();
}
