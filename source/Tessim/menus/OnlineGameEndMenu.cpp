/*
 * Offers three ways on after an online match's score was sent: another online game (create or
 * join), the main menu, or the ranking. There are no next or back buttons, and GoBack does
 * nothing, so leaving happens only through a chosen button. The buttons stand 100 px apart from y
 * 130.
 */
#include "menus/OnlineGameEndMenu.h"

#include "MenuPaint.h"
#include "menus/MenuCommon.h"

COnlineGameEndMenu::COnlineGameEndMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowBack = 0;
    m_bShowNext = 0;
    m_nItemCount = 3;
}

void COnlineGameEndMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    StartFadeIn();
}

void COnlineGameEndMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    m_nItem = -1;
}

void COnlineGameEndMenu::GoNext()
{
    switch (m_nItem)
    {
    case 0:
        m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
        break;
    case 1:
        m_pFactory->DoChangeMenu(MenuMain, 0);
        break;
    case 2:
        m_pFactory->DoChangeMenu(MenuOnlineItem, 0);
        break;
    default:
        break;
    }
}

void COnlineGameEndMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    // The large panel of the multiplayer sheet, under the three buttons.
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void COnlineGameEndMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(263);
}

void COnlineGameEndMenu::DrawItems()
{
    const int texts[3] = {219, 75, 250};
    for (int k = 0; k < 3; ++k)
    {
        // The chosen item blinks during the click: it is lit while the counter mod 6 is 0 to 2 and
        // dark while it is 3 to 5.
        const bool lit = m_nHoverItem == k || (m_nItem == k && m_nClickCounter % 6 < 3);
        // For example, k = 2 puts the button at y 330 and its label, centred at x 155, at y 358.
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 35 : 36, 35, 130 + 100 * k);
        MenuPaint::DrawTextId(0, texts[k], 155, 158 + 100 * k, 3);
    }
    CMenu::DrawItems();
}
