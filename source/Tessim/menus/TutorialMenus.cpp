/*
 * Two CMenu screens that lead into the tutorial. CInsTutorMenu has two pages chosen by
 * m_nTouchList. Page 0 offers help or the tutorial: outside a match the tutorial choice sets up
 * PLAYTYPE_TUTORIAL and goes to the load screen, and from a match it turns to page 1. Page 1 is a
 * yes/no question: yes copies the current play type's colour and mode into the tutorial settings,
 * starts the tutorial, resumes the game and sets the input state, and no returns to page 0.
 * CTutorialConfirmMenu draws a plain overlay with two buttons: yes starts the tutorial at
 * kFirstTutorial, and no only resumes the game.
 */
#include "menus/TutorialMenus.h"
#include "GamePlay/GamePlayDataBase.h"
#include "Input.h"
#include "Common/Root.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// Indexed [page][button]. Page 1's buttons sit lower and 60 points apart; page 0's are 76 apart.
const CInsTutorMenu::Pos CInsTutorMenu::kBtnPos[2][2] = {{{32, 194}, {32, 270}}, {{32, 254}, {32, 314}}};

namespace
{
// Hovered, or chosen and in the on half of a six-count blink (remainders 0 to 2).
bool Lit(const CMenu& m, int k)
{
    return m.m_nHoverItem == k || (m.m_nItem == k && m.m_nClickCounter % 6 <= 2);
}

// Does nothing when there is no Root or input object.
void SetInputState(int state)
{
    if (Root::Get() && Root::Get()->m_pInput) Root::Get()->m_pInput->SetInputState(state);
}
} // namespace

CInsTutorMenu::CInsTutorMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 1;
    m_nItemCount = 2;
}

void CInsTutorMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    // Every entry opens on page 0 with the back button shown.
    m_nTouchList = 0;
    m_bShowBack = 1;
    StartFadeIn();
}

void CInsTutorMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CInsTutorMenu::GoBack()
{
    // Returns to whichever menu the tutorial was reached from, using the flag the callers set.
    m_pFactory->DoChangeMenu(m_pApp->m_bTutorialFromGame ? MenuInGameMenu : MenuInfo, 0);
}

void CInsTutorMenu::GoNext()
{
    if (m_nTouchList == 0)
    {
        if (m_nItem == 0)
            m_pFactory->DoChangeMenu(MenuHelp, 0);
        else if (m_nItem == 1)
        {
            if (!m_pApp->m_bTutorialFromGame)
            {
                m_pApp->m_nPlayType = PLAYTYPE_TUTORIAL;
                m_pApp->m_ModeSetting[PLAYTYPE_TUTORIAL].m_eGameMode = 0;
                m_pApp->m_ModeSetting[PLAYTYPE_TUTORIAL].m_eColor = 0;
                m_pFactory->DoChangeMenu(MenuLoadScreen, 0);
            }
            else
            {
                // Moves to page 1 and hides back, so the question must be answered. m_nItem is
                // cleared so that the choice which opened the page is not read as the answer.
                m_nTouchList = 1;
                m_bShowBack = 0;
                m_nItem = -1;
            }
        }
        return;
    }
    if (m_nItem == 0)
    {
        CMenu::ClearMessages();
        ModeSetting& tutorial = m_pApp->m_ModeSetting[PLAYTYPE_TUTORIAL];
        // A play type out of range falls back to the settings at index 0, which keeps the indexing
        // in bounds.
        const int current =
            m_pApp->m_nPlayType >= 0 && m_pApp->m_nPlayType < PLAYTYPE_NUM ? m_pApp->m_nPlayType : 0;
        // The tutorial takes on the colour and game mode of the match being left.
        tutorial.m_eColor = m_pApp->m_ModeSetting[current].m_eColor;
        tutorial.m_eGameMode = m_pApp->m_ModeSetting[current].m_eGameMode;
        m_pApp->StartTutorial();
        if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->Resume();
        SetInputState(1);
    }
    else if (m_nItem == 1)
    {
        // "No" restores page 0 and its back button.
        m_nTouchList = 0;
        m_bShowBack = 1;
        m_nItem = -1;
    }
}

void CInsTutorMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuCommon::DrawSettingsHeader();
}

void CInsTutorMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(46);
}

void CInsTutorMenu::DrawButton(int textId, int x, int y, bool highlighted)
{
    MenuCommon::DrawListButton(textId, x, y, highlighted);
}

void CInsTutorMenu::DrawItems()
{
    if (m_nTouchList == 0)
    {
        DrawButton(194, kBtnPos[0][0].x, kBtnPos[0][0].y, Lit(*this, 0));
        DrawButton(195, kBtnPos[0][1].x, kBtnPos[0][1].y, Lit(*this, 1));
    }
    else
    {
        MenuPaint::DrawPage(0, MenuPaint::Text(196), 260, 170, 175, 1);
        DrawButton(115, kBtnPos[1][0].x, kBtnPos[1][0].y, Lit(*this, 0));
        DrawButton(116, kBtnPos[1][1].x, kBtnPos[1][1].y, Lit(*this, 1));
    }
}

CTutorialConfirmMenu::CTutorialConfirmMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 0;
    m_nItemCount = 2;
}

void CTutorialConfirmMenu::OnEnter()
{
    ++m_nEnterCount;
    // Unlike the instructions menu, no fade-in is started.
    m_nItem = -1;
}

void CTutorialConfirmMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CTutorialConfirmMenu::GoNext()
{
    if (m_nItem == 0)
    {
        m_pApp->StartTutorial();
        if (CGamePlayDataBase* game = m_pApp->GetCurGame())
        {
            game->Resume();
            // After StartTutorial and Resume, these fields are set so the game runs its tutorial
            // from kFirstTutorial.
            game->m_bTutorial = true;
            game->m_nCurTutorial = CGamePlayDataBase::kFirstTutorial;
            game->m_bTutorialFromStart = false;
            game->SetState(7);
        }
    }
    else if (m_nItem == 1)
    {
        if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->Resume();
    }
}

void CTutorialConfirmMenu::DrawBG()
{
    // Covers the whole 320x480 screen with one colour instead of calling CMenu::DrawBG.
    MenuPaint::FillRect(0, 0, 320, 480, ostrel::video::SColor(128, 50, 50, 50));
}

void CTutorialConfirmMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 17, 10, 100);
    MenuPaint::DrawPage(0, MenuPaint::Text(181), 240, 160, 128, 3);
    // These buttons light on hover only and do not blink.
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, m_nHoverItem == 0 ? 33 : 32, 58, 196, 3);
    MenuPaint::DrawTextId(0, 115, 90, 214, 3);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, m_nHoverItem == 1 ? 33 : 32, 198, 196, 3);
    MenuPaint::DrawTextId(0, 116, 233, 214, 3);
}
