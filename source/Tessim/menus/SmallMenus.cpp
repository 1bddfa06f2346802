/*
 * Three menus built on CMenu: a two-button on/off choice that sets the app's cell-marks flag and
 * saves the settings, a status screen that draws one panel per player of the current game, and a
 * four-button hub that opens other menus or raises a share request. Each menu raises m_nEnterCount
 * in OnEnter and lowers it in OnExit, never below zero. The base class fills m_nItem and
 * m_nHoverItem from input and calls GoNext or GoBack. The share request leaves through two
 * globals, which code here only sets.
 */
#include "menus/SmallMenus.h"
#include "Common/Root.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/TessimPlayerBase.h"
#include "MenuPaint.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// Raised to 1 by the hub's fourth button; nothing in this file lowers it again.
unsigned char g_bTouchTwitter = 0;
int languageSelectedNumber = 0;

// Top-left corners of the two buttons: index 0 sits above index 1, 76 points apart.
const COnOffMenu::Pos COnOffMenu::kBtnPos[2] = {{32, 240}, {32, 316}};

COnOffMenu::COnOffMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 1;
    m_nItemCount = 2;
}

void COnOffMenu::OnEnter()
{
    ++m_nEnterCount;
    // -1 means nothing is chosen, so a choice left from an earlier visit neither blinks nor gets
    // applied.
    m_nItem = -1;
    StartFadeIn();
}

void COnOffMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void COnOffMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuOptions, 0);
}

void COnOffMenu::GoNext()
{
    // Item 0 turns the marks on; any other value, 1 included, turns them off. The settings are
    // saved after the menu change is asked for.
    m_pApp->m_bCellMarks = m_nItem == 0 ? 1 : 0;
    m_pFactory->DoChangeMenu(MenuOptions, 0);
    m_pApp->SaveGameSetting();
}

void COnOffMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuCommon::DrawSettingsHeader();
}

void COnOffMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(206);
}

void COnOffMenu::DrawOnOffItem(int textId, int x, int y, bool highlighted)
{
    MenuCommon::DrawListButton(textId, x, y, highlighted, 30);
}

void COnOffMenu::DrawItems()
{
    MenuPaint::DrawPage(0, MenuPaint::Text(261), 244, 160, 168, 3);
    // A button is lit while hovered, or after it is chosen when m_nClickCounter % 6 is 0, 1 or 2,
    // so the choice blinks three counts on and three off.
    for (int k = 0; k < 2; ++k)
        DrawOnOffItem(k == 0 ? 25 : 26, kBtnPos[k].x, kBtnPos[k].y,
                      m_nHoverItem == k || (m_nItem == k && m_nClickCounter % 6 <= 2));
    CMenu::DrawItems();
}

CStatusMenu::CStatusMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CStatusMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItemCount = 16;
    StartFadeIn();
}

void CStatusMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CStatusMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuInGameMenu, 0);
}

void CStatusMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(190);
}

void CStatusMenu::DrawItems()
{
    if (CGamePlayDataBase* game = m_pApp->GetCurGame())
    {
        // The count is clamped to kMaxPlayer so that indexing m_players stays in bounds; a count
        // of zero or less draws no panels.
        const int n = game->m_nPlayerNum < CGamePlayDataBase::kMaxPlayer ? game->m_nPlayerNum
                                                                         : CGamePlayDataBase::kMaxPlayer;
        for (int i = 0; i < n; ++i)
        {
            // Panels are stacked 95 points apart. Player 1's frame is at y 145, and its status is
            // drawn 6 points higher, at 44 + 95 = 139.
            MenuPaint::Frame(MenuPaint::SPRITE_GAME, 43, 10, 50 + 95 * i);
            // An empty player slot leaves its frame drawn but blank.
            if (game->m_players[i]) game->m_players[i]->DrawStatusOnMenu(8, 44 + 95 * i);
        }
    }
    CMenu::DrawItems();
}

CInfoMenu::CInfoMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
    m_nItemCount = 4;
}

void CInfoMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    StartFadeIn();
}

void CInfoMenu::OnExit()
{
    // m_nItem is reset only when the entry count was positive.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    m_nItem = -1;
}

void CInfoMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CInfoMenu::GoNext()
{
    switch (m_nItem)
    {
    case 0:
        // Tells the achievement menu to return here rather than elsewhere.
        m_pApp->m_nAchievementReturnMenu = MenuInfo;
        m_pFactory->DoChangeMenu(MenuAchievement, 0);
        break;
    case 1:
        // With this cleared, the tutorial menu's GoBack returns to MenuInfo instead of
        // MenuInGameMenu.
        m_pApp->m_bTutorialFromGame = 0;
        m_pFactory->DoChangeMenu(MenuInsTutor, 0);
        break;
    case 2:
        m_pFactory->DoChangeMenu(MenuAbout, 0);
        break;
    case 3:
        // The shell serves one share request at a time; setting the flag again while it runs starts none.
        m_nHoverItem = -1;
        g_bTouchTwitter = 1;
        // Without a Root instance the language recorded is 0.
        languageSelectedNumber = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
        break;
    default:
        break;
    }
}

void CInfoMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void CInfoMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(207);
}

void CInfoMenu::DrawButtonItem(int index, int textId, bool highlighted)
{
    // Buttons step 77 points down from y 114. Index 2's frame is at y 268 and its label is centred
    // at x 160, y 296. Index 3 gets an image frame and no text.
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, highlighted ? 35 : 36, 32, 114 + 77 * index);
    if (index == 3)
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 46, 95, 128 + 77 * index);
    else
        MenuPaint::DrawTextId(0, textId, 160, 142 + 77 * index, 3);
}

void CInfoMenu::DrawItems()
{
    // The fourth id is never drawn, because DrawButtonItem shows an image for index 3.
    const int texts[4] = {141, 46, 47, 47};
    for (int k = 0; k < 4; ++k)
        DrawButtonItem(k, texts[k], m_nHoverItem == k || (m_nItem == k && m_nClickCounter % 6 < 3));
    CMenu::DrawItems();
}
