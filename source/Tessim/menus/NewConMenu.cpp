/*
 * Runs the screen shown before a career or quick game that has a save: item 0 asks to start anew
 * through the confirmation menu, and item 1 continues the saved game through the load screen.
 * `m_nMode` chooses between career (0) and quick game (1). It sets the title text, the
 * confirmation type and what the load screen is told. Drawing stacks the base background, a panel
 * from the multiplayer sheet and then two buttons.
 */
#include "menus/NewConMenu.h"
#include "MenuPaint.h"
#include "TessimApp.h"
#include "menus/LoadScreenMenu.h"
#include "menus/MenuCommon.h"

// The menu starts in quick-game mode until `m_nMode` is set to 0 for a career.
CNewConMenu::CNewConMenu(CMenuFactory* factory) : CMenu(factory), m_nMode(1)
{
    m_bShowNext = 0;
    m_nItemCount = 2;
    m_bAltBackground = 0;
}

void CNewConMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    StartFadeIn();
}

void CNewConMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CNewConMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CNewConMenu::GoNext()
{
    // Starting anew never happens directly: the confirmation menu is told which kind of new game
    // it is confirming.
    if (m_nItem == 0)
    {
        m_pFactory->m_nConfirmType = m_nMode == 0 ? CONFIRM_NEW_CAREER_GAME : CONFIRM_NEW_QUICK_GAME;
        m_pFactory->DoChangeMenu(MenuConfirm, 0);
    }
    else if (m_nItem == 1)
    {
        // Continuing clears the new-game flag in both modes; only the quick game also marks the
        // play as single.
        m_pApp->m_bNewSingleGame = 0;
        if (m_nMode == 1)
        {
            m_pApp->m_bSingleGame = 1;
            m_pApp->m_nPlayType = PLAYTYPE_QUICK;
        }
        else
        {
            m_pApp->m_nPlayType = PLAYTYPE_CAREER;
            // The load screen is flagged only when the factory returns that menu, and this happens
            // before the change below enters it.
            if (auto* load = static_cast<CLoadScreenMenu*>(m_pFactory->GetMenu(MenuLoadScreen)))
                load->m_bSkipTurnSelect = 1;
        }
        m_pFactory->DoChangeMenu(MenuLoadScreen, 0);
    }
}

void CNewConMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void CNewConMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(m_nMode == 0 ? 43 : 42);
}

void CNewConMenu::DrawButtonItem(int textId, int x, int y, bool highlighted)
{
    // Without the menu sprite only the label is drawn; when highlighted, a background-sheet frame
    // is laid 3 px under the pressed button frame.
    if (MenuPaint::HasSprite(MenuPaint::SPRITE_MENU))
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, highlighted ? 35 : 36, x, y);
        if (highlighted) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, x, y + 3);
    }
    // The label is always centred at x 160, 30 px below the button's top, whatever `x` is.
    MenuPaint::DrawTextId(0, textId, 160, y + 30, 3);
}

void CNewConMenu::DrawItems()
{
    // Buttons sit at y 195 and 279 and light on hover or while the chosen one blinks.
    DrawButtonItem(298, 32, 195, m_nHoverItem == 0 || MenuCommon::ChosenLit(*this, 0));
    DrawButtonItem(299, 32, 279, m_nHoverItem == 1 || MenuCommon::ChosenLit(*this, 1));
    CMenu::DrawItems();
}
