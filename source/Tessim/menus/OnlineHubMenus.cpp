/*
 * Holds two online menus: the ranking and the create-or-join choice (menu 29). The ranking menu
 * asks the rank service for rows and, when the reply is finished, chooses the first shown row. It
 * draws two pages of columns that the player swipes between, through an idle → dragging → sliding
 * state machine driven by the frame time. Its buttons fetch the top 100 or the rows around the
 * player, page the list, or go on to menu 29. Menu 29 sets the host flag and opens either room
 * creation or joining. Both menus press a button by themselves when the app's auto-start mode asks
 * for it.
 */
#include "menus/OnlineHubMenus.h"

#include "Common/Touchpad.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Pyrell/PyrellManager.h"
#include "Pyrell/PyrellRank.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

PyrellRank* Rank()
{
    PyrellManager* manager = Manager();
    return manager ? manager->m_pRank : nullptr;
}

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = MenuCommon::Sound()) s->PlaySoundEffect(id, 1.0f, false);
}

const int kSfxButton = 16;
// The digit separator is chosen by language index; an index outside 0..7 uses entry 0.
const char kSeperator[8] = {',', ' ', ' ', '.', ' ', ',', ',', ','};
const int kLanguageFrench = 1;
const int kLanguageSpanish = 2;
// A page is 320 px wide; a slow release flips the page only when dragged past 212 px.
const int kPageWidth = 320;
const int kFlipDistance = 212;

struct Button
{
    int normal, pressed, x, y, text;
};
// The entries match the item indices in GoNext: top ranking, around the player, page up, page
// down, then on to menu 29. A text of 0 means the button has no label.
const Button kButtons[5] = {
    {56, 57, 36, 370, 255}, {56, 57, 162, 370, 119}, {52, 53, 8, 375, 0},
    {54, 55, 287, 375, 0},  {33, 34, 70, 425, 118},
};

void DrawUtf8(const char* text, int x, int y, int anchor)
{
    unsigned short wide[64];
    // The UTF-8 text is converted into a 64-unit wide buffer before it is drawn.
    CMenu::_ConvertUTF8ToUnicode(wide, text, 64);
    MenuPaint::DrawText(0, wide, x, y, anchor);
}
} // namespace

const int COnlineItemMenu::kOffsetY[8] = {7, 7, 7, 7, 7, 5, 6, 6};

namespace
{
// The rows' and the header's texts are set on the middle of their band (the offsets above bring the line
// there in each language's font): set by their top they would hang onto the row's rule below them.
const int kRowAnchor = 2;
} // namespace

void COnlineItemMenu::FormatAmount(char* buf, int bufSize, int n, int language)
{
    // A null buffer or a size of zero or less leaves everything untouched.
    if (!buf || bufSize <= 0) return;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", n);
    // Values within ±999 stay plain. In French and Spanish, anything below 10000 stays plain too,
    // every negative value included.
    const bool plain = (n >= -999 && n <= 999) ||
                       ((language == kLanguageFrench || language == kLanguageSpanish) && n < 10000);
    if (plain)
    {
        std::snprintf(buf, static_cast<size_t>(bufSize), "%s", digits);
        return;
    }
    // Grouped from the right over the whole text; a minus sign counts as one character of its group.
    const char sep = kSeperator[language >= 0 && language < 8 ? language : 0];
    const int len = static_cast<int>(std::strlen(digits));
    char out[32];
    int o = 0;
    // A separator goes before each position whose remaining length is a multiple of 3. For
    // example, 1234567 with entry 0 gives "1,234,567", and -1000 gives "-1,000"; 32 bytes hold an
    // int's 11 characters and its separators.
    for (int i = 0; i < len; ++i)
    {
        if (i > 0 && (len - i) % 3 == 0) out[o++] = sep;
        out[o++] = digits[i];
    }
    out[o] = 0;
    std::snprintf(buf, static_cast<size_t>(bufSize), "%s", out);
}

COnlineItemMenu::COnlineItemMenu(CMenuFactory* factory)
    : CMenu(factory), m_nPageOffset(0), m_nSlideTarget(0), m_nDragState(DRAG_IDLE), m_fSlideDecel(0.5f),
      m_fSlideSpeed(0), m_nTouchStartX(0), m_nTouchLastX(0), m_nTouchPrevX(0), m_bTracking(0),
      m_bSlideLeft(0), m_nPage(0), m_nListTop(kListTop), m_nFirstRow(0), m_bRequestPending(0),
      m_bAroundMode(0), m_nLanguage(0), m_bButtonsEnabled(1)
{
    m_nItemCount = 5;
    m_bShowNext = 0;
}

int COnlineItemMenu::RowCount() const
{
    // Without a rank service there are no rows.
    PyrellRank* rank = Rank();
    return rank ? static_cast<int>(rank->m_rows.size()) : 0;
}

void COnlineItemMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_bNextSound = 0;
    m_nFirstRow = 0;
    // Every entry fetches the rows around the player and marks the request pending; Update then
    // places the list once the reply is finished.
    if (PyrellRank* rank = Rank()) rank->SendGetRankingAroundPlayer(50);
    m_bRequestPending = 1;
    m_bAroundMode = 1;
    m_nListTop = kListTop;
    m_nPageOffset = 0;
    m_nDragState = DRAG_IDLE;
    m_bTracking = 0;
    m_bButtonsEnabled = 1;
    Root* root = Root::Get();
    // The language is cached for the separators and the text offsets.
    m_nLanguage = root ? static_cast<int>(root->m_eLanguage) : 0;
}

void COnlineItemMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void COnlineItemMenu::GoNext()
{
    PyrellRank* rank = Rank();
    const int rows = RowCount();
    switch (m_nItem)
    {
    case 0:
    case 1:
        // The two fetch buttons stay off while a request runs; Update turns them back on only
        // after a successful reply.
        if (!m_bButtonsEnabled) break;
        if (rank)
        {
            if (m_nItem == 0)
                rank->SendGetRanking(100, 0);
            else
                rank->SendGetRankingAroundPlayer(50);
        }
        m_bRequestPending = 1;
        m_bAroundMode = m_nItem == 1;
        Sfx(kSfxButton);
        m_bButtonsEnabled = 0;
        break;
    case 2:
        // Paging up moves by one screen and stops at 0; the sound plays only when the list has not
        // reached the top.
        m_nFirstRow -= kRowsShown;
        if (m_nFirstRow < 0) m_nFirstRow = 0;
        if (m_nFirstRow > 0) Sfx(kSfxButton);
        break;
    case 3:
    {
        // Paging down stops where the last screen ends with the final row; no sound plays when it
        // lands there or when there are no rows.
        int first = m_nFirstRow + kRowsShown;
        if (first > rows - kRowsShown) first = rows - kRowsShown;
        if (first < 0) first = 0;
        m_nFirstRow = first;
        if (rows > 0 && first != rows - kRowsShown) Sfx(kSfxButton);
        break;
    }
    case 4:
        Sfx(kSfxButton);
        m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
        break;
    default:
        break;
    }
}

void COnlineItemMenu::GoBack()
{
    // Clearing the auto-start mode stops the automatic jump to menu 29, and the lobby is left
    // before returning to the multiplayer menu.
    if (m_pApp) m_pApp->m_nAutoStartMode = 0;
    PyrellManager* manager = Manager();
    if (manager && manager->m_lobby) manager->m_lobby->mpSendLeaveLobby();
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

void COnlineItemMenu::EndClickEffect()
{
    CMenu::EndClickEffect();
    // Pressed and chosen items and the counter are cleared, so no button stays lit after the
    // effect.
    m_nPressedItem = -1;
    m_nItem = -1;
    m_nClickCounter = -1;
}

void COnlineItemMenu::Update()
{
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    PyrellRank* rank = Rank();
    // A finished reply is handled once: the pending flag clears on success and on failure alike,
    // and on failure `m_nFirstRow` is left alone.
    if (m_bRequestPending && rank && rank->m_bFinished)
    {
        if (rank->m_bSucceeded)
        {
            if (m_bAroundMode)
            {
                if (rank->m_rows.empty())
                {
                    // Nobody around the player yet: the top of the ranking instead, drawn when it comes.
                    rank->SendGetRanking(100, 0);
                    m_bAroundMode = 0;
                }
                else if (rank->m_pOwnRow)
                {
                    // The own row goes 4 rows below the top. For example, if the first row has
                    // rank 51 and the player has rank 60, the list starts at row 5; negative
                    // results start at 0.
                    const int first = rank->m_pOwnRow->rank - rank->m_rows.front()->rank - 4;
                    m_nFirstRow = first > 0 ? first : 0;
                }
                else
                    m_nFirstRow = 0;
            }
            else
                m_nFirstRow = 0;
            m_bButtonsEnabled = 1;
        }
        m_bRequestPending = 0;
    }
    if (m_pApp)
    {
        const int mode = m_pApp->m_nAutoStartMode;
        // Auto-start modes 1 to 3 press the menu-29 button at once; otherwise the leaderboard flag
        // is cleared each frame.
        if (mode >= 1 && mode <= 3 && m_pFactory->GetCurMenu() == this)
        {
            m_nItem = 4;
            GoNext();
            return;
        }
        m_pApp->m_bEnterLeaderBoard = 0;
    }
    const int frameMs = GetMenuHost().GetTimeDiff();
    switch (m_nDragState)
    {
    case DRAG_IDLE:
        UpdateIdl(frameMs);
        break;
    case DRAG_DRAGGING:
        UpdateDrag(frameMs);
        break;
    case DRAG_SLIDING:
        UpdateSlide(frameMs);
        break;
    default:
        break;
    }
}

void COnlineItemMenu::UpdateIdl(int)
{
    CTouchpad* pad = MenuCommon::Pad();
    if (!pad || !pad->IsTouched(0))
    {
        m_bTracking = 0;
        return;
    }
    const SquerePos p = pad->GetPosition(0);
    // A touch that begins at y 350 or lower, in the button area, never starts a drag; once
    // tracking has begun, the finger may move there.
    if (p.y >= 350 && !m_bTracking) return;
    if (!m_bTracking)
    {
        m_nTouchStartX = m_nTouchLastX = m_nTouchPrevX = p.x;
        m_bTracking = 1;
        return;
    }
    // The first touched frame only records the start. A later move of more than 5 px either way
    // starts the drag with the page under the finger and a speed of 30.
    const int move = p.x - m_nTouchStartX;
    if (move > 5 || move < -5)
    {
        m_nDragState = DRAG_DRAGGING;
        m_nPageOffset = move;
        m_bSlideLeft = move < 0;
        m_fSlideSpeed = 30;
    }
    m_nTouchLastX = p.x;
}

void COnlineItemMenu::UpdateDrag(int frameMs)
{
    CTouchpad* pad = MenuCommon::Pad();
    if (pad && pad->IsTouched(0))
    {
        const int x = pad->GetPosition(0).x;
        if (x != m_nTouchLastX) m_bSlideLeft = x < m_nTouchLastX;
        m_nPageOffset = x - m_nTouchStartX;
        // The speed is the pixels moved per 20 ms. It is capped at 40, and anything between 3 and
        // 30 is raised to 30; for example, 6 px in 33 ms gives 3.6, which becomes 30.
        float speed = frameMs > 0 ? static_cast<float>(std::abs(x - m_nTouchPrevX) * 20) / frameMs : 0;
        if (speed >= 40)
            speed = 40;
        else if (speed > 3 && speed < 30)
            speed = 30;
        m_fSlideSpeed = speed;
        m_nTouchPrevX = m_nTouchLastX = x;
        return;
    }
    m_fSlideDecel = 0.5f;
    m_bTracking = 0;
    m_nDragState = DRAG_SLIDING;
    // A slow release decides by distance: beyond ±212 px the page flips to ±320, otherwise it goes
    // back to 0. An offset of exactly 0 returns straight to idle.
    if (m_fSlideSpeed < 3)
    {
        m_fSlideSpeed = 30;
        if (m_nPageOffset > kFlipDistance)
            m_nSlideTarget = kPageWidth;
        else if (m_nPageOffset < -kFlipDistance)
            m_nSlideTarget = -kPageWidth;
        else
            m_nSlideTarget = 0;
        if (m_nPageOffset == 0)
        {
            m_nDragState = DRAG_IDLE;
            return;
        }
        m_bSlideLeft = m_nSlideTarget < m_nPageOffset;
    }
    else if (m_bSlideLeft)
        m_nSlideTarget = m_nPageOffset < 0 ? -kPageWidth : 0;
    else
        m_nSlideTarget = m_nPageOffset > 0 ? kPageWidth : 0;
}

void COnlineItemMenu::UpdateSlide(int frameMs)
{
    // The speed drops by 0.5 per 33 ms with a floor of 2. For example, speed 30 and a 33 ms frame
    // give speed 29.5 and a step of 29 px.
    m_fSlideSpeed -= m_fSlideDecel * frameMs / 33.0f;
    if (m_fSlideSpeed < 2) m_fSlideSpeed = 2;
    const int step = static_cast<int>(m_fSlideSpeed * frameMs / 33.0f);
    m_nPageOffset += m_bSlideLeft ? -step : step;
    // The slide ends 10 px past the target in its direction, such as -330 for -320 or 10 for 0.
    const bool done =
        m_bSlideLeft ? m_nPageOffset <= m_nSlideTarget - 10 : m_nPageOffset >= m_nSlideTarget + 10;
    if (!done) return;
    // Both ±320 targets toggle the page between 0 and 1; a target of 0 keeps the page.
    if (m_nSlideTarget == -kPageWidth) m_nPage = (m_nPage + 1) % 2;
    if (m_nSlideTarget == kPageWidth) m_nPage = m_nPage == 0 ? 1 : 0;
    m_nPageOffset = 0;
    m_nDragState = DRAG_IDLE;
}

void COnlineItemMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
}

void COnlineItemMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(263);
}

void COnlineItemMenu::DisplayRankItem(int x, int i, const GameRankInfo* row)
{
    PyrellRank* rank = Rank();
    // Row i is 26 px below the row before it, starting 5 px above the list top.
    const int y = kListTop + 26 * i - 5;
    const int dy = kOffsetY[m_nLanguage >= 0 && m_nLanguage < 8 ? m_nLanguage : 0];
    // The player's own row is marked by a case-insensitive name match.
    if (rank && rank->m_pOwnRow && strcasecmp(rank->m_pOwnRow->name, row->name) == 0)
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 50, x + 15, y - 8);
    char text[48];
    std::snprintf(text, sizeof text, "%d", row->rank);
    DrawUtf8(text, x + 26, y + dy, kRowAnchor);
    // Names of 7 or more bytes are cut to 6 followed by "...".
    if (std::strlen(row->name) >= 7)
        std::snprintf(text, sizeof text, "%.6s...", row->name);
    else
        std::snprintf(text, sizeof text, "%s", row->name);
    DrawUtf8(text, x + 104, y + dy, kRowAnchor);
    FormatAmount(text, sizeof text, row->value[0], m_nLanguage);
    DrawUtf8(text, x + 202, y + dy, kRowAnchor);
}

void COnlineItemMenu::DisplayRankItemSecond(int x, int i, const GameRankInfo* row)
{
    PyrellRank* rank = Rank();
    const int y = kListTop + 26 * i - 5;
    const int dy = kOffsetY[m_nLanguage >= 0 && m_nLanguage < 8 ? m_nLanguage : 0];
    if (rank && rank->m_pOwnRow && strcasecmp(rank->m_pOwnRow->name, row->name) == 0)
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 50, x + 15, y - 8);
    char text[48];
    std::snprintf(text, sizeof text, "%d", row->value[2]);
    DrawUtf8(text, x + 26, y + dy, kRowAnchor);
    std::snprintf(text, sizeof text, "%d", row->value[3]);
    DrawUtf8(text, x + 114, y + dy, kRowAnchor);
    // The trend value picks an arrow frame, 160 for a positive value and 159 for a negative one;
    // zero draws no arrow.
    if (row->value[3] > 0)
        MenuPaint::Frame(MenuPaint::SPRITE_HINT, 160, x + 144, y + dy - 10);
    else if (row->value[3] < 0)
        MenuPaint::Frame(MenuPaint::SPRITE_HINT, 159, x + 144, y + dy - 10);
    DrawUtf8(row->text, x + 202, y + dy, kRowAnchor);
}

void COnlineItemMenu::DrawPage(int x, int page)
{
    const int dy = kOffsetY[m_nLanguage >= 0 && m_nLanguage < 8 ? m_nLanguage : 0];
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 49, x + 10, 55);
    // The ranking's own header words: rank, player and score, then level, trend and title.
    static const int kHeads[2][3] = {{428, 429, 430}, {431, 432, 433}};
    static const int kHeadX[3] = {55, 146, 252};
    for (int k = 0; k < 3; ++k)
        MenuPaint::DrawTextId(0, kHeads[page][k], x + kHeadX[k], 67 + dy, 1 | kRowAnchor);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 61, x + 10, 101);
    // Nine rules are drawn, eight at a 26 px pitch from y 127 and a last one at 335. They are 1 px
    // thick on page 0 and 2 px on page 1.
    const int thick = page == 0 ? 1 : 2;
    for (int i = 0; i <= 8; ++i)
    {
        const int ly = i < 8 ? 127 + 26 * i : 335;
        MenuPaint::FillRect(x + 18, ly, x + 301, ly + thick, ostrel::video::SColor(255, 255, 255, 255));
    }
    PyrellRank* rank = Rank();
    if (!rank) return;
    const int rows = static_cast<int>(rank->m_rows.size());
    // Rows are drawn from `m_nFirstRow` until a screen is full or the rows run out.
    for (int i = 0; i < kRowsShown && m_nFirstRow + i < rows; ++i)
    {
        const GameRankInfo* row = rank->m_rows[static_cast<size_t>(m_nFirstRow + i)];
        if (page == 0)
            DisplayRankItem(x, i, row);
        else
            DisplayRankItemSecond(x, i, row);
    }
}

void COnlineItemMenu::DrawItems()
{
    const int rows = RowCount();
    for (int i = 0; i < 5; ++i)
    {
        // Page up is hidden at the top, and page down is hidden once the last row is on screen.
        if (i == 2 && m_nFirstRow <= 0) continue;
        if (i == 3 && m_nFirstRow + kRowsShown >= rows) continue;
        const Button& b = kButtons[i];
        const bool lit = m_nHoverItem == i || MenuCommon::ChosenLit(*this, i);
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, lit ? b.pressed : b.normal, b.x, b.y);
        if (b.text)
        {
            // The two fetch buttons have their labels 60 px in; the menu-29 button has its label
            // 90 px in.
            const int dx = b.text == 119 || b.text == 255 ? 60 : 90;
            MenuPaint::DrawTextId(0, b.text, b.x + dx, b.y + 20 + kOffsetY[m_nLanguage & 7], 3);
        }
    }
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_HINT, GetMenuHost().GetTimeDiff());
    const bool moving = m_nDragState != DRAG_IDLE;
    // When idle both swipe hints show; during motion only the hint on the side the page moves
    // toward shows.
    if (!moving || m_bSlideLeft) MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 9, 310, 230);
    if (!moving || !m_bSlideLeft) MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 10, 10, 235);
    // The current page is drawn at the offset, and the other page on both sides, so a swipe either
    // way reveals it.
    DrawPage(m_nPageOffset, m_nPage);
    DrawPage(m_nPageOffset + kPageWidth, 1 - m_nPage);
    DrawPage(m_nPageOffset - kPageWidth, 1 - m_nPage);
    CMenu::DrawItems();
}

// ---- menu 29

COnlineCreateJoinMenu::COnlineCreateJoinMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 2;
    m_bShowNext = 0;
}

void COnlineCreateJoinMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
}

void COnlineCreateJoinMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void COnlineCreateJoinMenu::Update()
{
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    if (!m_pApp || m_pFactory->GetCurMenu() != this) return;
    const int mode = m_pApp->m_nAutoStartMode;
    // Auto-start modes 1 and 3 create a room and mode 2 joins one, but only while this menu is
    // current.
    if (mode == 1 || mode == 3)
        m_nItem = 0;
    else if (mode == 2)
        m_nItem = 1;
    else
        return;
    GoNext();
}

void COnlineCreateJoinMenu::GoNext()
{
    if (!m_pApp) return;
    if (m_nItem == 0)
    {
        // The host flag set here decides whether this device creates the room or joins one.
        m_pApp->m_bHost = 1;
        m_pFactory->DoChangeMenu(MenuOnlineCreateRoom, 0);
    }
    else if (m_nItem == 1)
    {
        m_pApp->m_bHost = 0;
        m_pFactory->DoChangeMenu(MenuOnlineJoin, 0);
    }
}

void COnlineCreateJoinMenu::GoBack()
{
    // The auto-start mode is cleared here; otherwise the ranking menu's Update would jump straight
    // back to this menu.
    if (m_pApp) m_pApp->m_nAutoStartMode = 0;
    m_pFactory->DoChangeMenu(MenuOnlineItem, 0);
}

void COnlineCreateJoinMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void COnlineCreateJoinMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(264);
}

void COnlineCreateJoinMenu::DrawItems()
{
    // The two large buttons sit at (60, 155) and (60, 290), each with its label centred at x 160,
    // 75 px below.
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, MenuCommon::ChosenLit(*this, 0) || m_nHoverItem == 0 ? 16 : 15,
                     60, 155);
    MenuPaint::DrawTextId(0, 102, 160, 230, 3);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, MenuCommon::ChosenLit(*this, 1) || m_nHoverItem == 1 ? 29 : 28,
                     60, 290);
    MenuPaint::DrawTextId(0, 103, 160, 365, 3);
    CMenu::DrawItems();
}
