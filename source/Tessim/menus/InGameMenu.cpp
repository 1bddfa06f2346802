/*
 * Shows a pause menu over the match with rows taken from one of three text tables by play type. A
 * tap near its press point blinks a row and the base click then runs GoNext. GoNext resumes, opens
 * another menu, or switches this same menu to a two-item quit question, with m_nTouchList going
 * from 0 to 1. The static layout values BTN_TOP and TEXT_TOP are shared by every instance and
 * reset by OnEnter for the play type. The confirm menu asks a two-item question for the type set
 * on the factory, then erases progress, leaves the tutorial, or starts a new quick or career game.
 */
#include "menus/InGameMenu.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/TessimPlayerBase.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// GoNext switches on these ids, so a new id needs its own case there.
const int CInGameMenu::BtnTextQuickGame[5] = {71, 75, 46, 190, 45};
const int CInGameMenu::BtnTextTourment[6] = {71, 75, 46, 190, 68, 45};
const int CInGameMenu::BtnTextOnline[5] = {71, 75, 194, 190, 45};
// Not constants: OnEnter changes them, and career play moves the list 20 pixels lower.
int CInGameMenu::BTN_TOP = 110;
int CInGameMenu::BTN_HEIGHT = 60;
int CInGameMenu::TEXT_TOP = 132;

CInGameMenu::CInGameMenu(CMenuFactory* factory)
    : CMenu(factory), m_nSelRow(-1), m_pRowTexts(BtnTextQuickGame), m_nRowCount(5), m_nListOffset(0),
      m_nPressX(-1), m_nPressY(-1)
{
    // A pause menu over the match: its rows and the quit question are its only way out.
    m_bShowBack = 0;
    m_bShowNext = 0;
}

void CInGameMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nSelRow = -1;
    m_nItemCount = 20;
    m_nTouchList = 0;
    // Any other play type keeps the tables and offsets of the previous entry.
    switch (m_pApp->m_nPlayType)
    {
    case PLAYTYPE_QUICK:
        m_pRowTexts = BtnTextQuickGame;
        m_nRowCount = 5;
        BTN_TOP = 110;
        TEXT_TOP = 132;
        break;
    case PLAYTYPE_CAREER:
        m_pRowTexts = BtnTextTourment;
        m_nRowCount = 6;
        BTN_TOP = 130;
        TEXT_TOP = 152;
        break;
    case PLAYTYPE_MULTI:
        m_pRowTexts = BtnTextOnline;
        m_nRowCount = 5;
        BTN_TOP = 110;
        TEXT_TOP = 132;
        break;
    default:
        break;
    }
    // Centres the list on five rows: five give 0, six give 60 · -1 / 2 = -30, so career rows start
    // at y 100.
    m_nListOffset = BTN_HEIGHT * (5 - m_nRowCount) / 2;
    m_nPressX = m_nPressY = -1;
    StartFadeIn();
    // Music stops while the match is paused.
    if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager()) s->StopMusic();
}

void CInGameMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CInGameMenu::StartClickEffect()
{
    // The action is fixed as Next before the base effect starts, whatever action was set earlier.
    m_nAction = ACTION_GO_NEXT;
    CMenu::StartClickEffect();
}

int CInGameMenu::RowAt(int y) const
{
    // With quick play, y 250 gives (250 - 0 - 110) / 60 = 2; truncation maps points just above the
    // top to row 0.
    return (y - m_nListOffset - BTN_TOP) / BTN_HEIGHT;
}

void CInGameMenu::Update()
{
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    // Touch is read only while no click is blinking and the row list, not the quit question, is
    // shown.
    if (pad && m_nClickCounter < 0 && m_nTouchList == 0)
    {
        const SquerePos p = pad->GetPosition(0);
        if (pad->IsTouched(0))
        {
            // The press point stays where the finger went down, so a slide chooses nothing.
            if (InList(p.x, p.y))
            {
                const int row = RowAt(p.y);
                // While held, the highlight follows the finger over the rows.
                if (row < m_nRowCount) m_nSelRow = row;
            }
            if (pad->IsClicked(0))
            {
                m_nPressX = p.x;
                m_nPressY = p.y;
            }
        }
        else
        {
            // A tap means release within 4 pixels each way of a press made inside the list. The
            // row is chosen only when IsUp reports that release; any other frame without a touch
            // clears the highlight.
            const bool tap = m_nPressX >= 0 && p.x - m_nPressX <= 4 && m_nPressX - p.x <= 4 &&
                             p.y - m_nPressY <= 4 && m_nPressY - p.y <= 4 && InList(m_nPressX, m_nPressY);
            const int row = tap ? RowAt(m_nPressY) : -1;
            if (tap && row >= 0 && row < m_nRowCount && pad->IsUp(0))
            {
                m_nSelRow = row;
                StartClickEffect();
                GoNextPlaySound();
            }
            else
                m_nSelRow = -1;
            m_nPressX = m_nPressY = -1;
        }
    }
    CMenu::Update();
}

void CInGameMenu::GoNext()
{
    if (m_nTouchList == 0)
    {
        if (m_nSelRow < 0 || m_nSelRow >= m_nRowCount) return;
        switch (m_pRowTexts[m_nSelRow])
        {
        // When the resumed match is on a computer's turn an indicator is shown at (260, 400);
        // otherwise it is hidden.
        case 71:
        {
            m_pApp->ResumeGame();
            CGamePlayDataBase* game = m_pApp->GetCurGame();
            CTessimPlayerBase* cur = game ? game->GetCurPlayer() : nullptr;
            if (cur && cur->IsCpu())
                CMenu::ShowIndicator(260, 400);
            else
                CMenu::HideIndicator();
            break;
        }
        case 75:
            // Switches this menu to the quit question with no item chosen.
            m_nTouchList = 1;
            m_nItem = -1;
            break;
        case 46:
            // These from-game flags tell the menus opened next where to return; the help menu's
            // GoBack reads m_bTutorialFromGame.
            m_pApp->m_bTutorialFromGame = 1;
            m_pFactory->DoChangeMenu(MenuInsTutor, 0);
            break;
        case 194:
            m_pApp->m_bTutorialFromGame = 1;
            m_pFactory->DoChangeMenu(MenuHelp, 0);
            break;
        case 68:
            m_pApp->m_bRoundInfoFromGame = 1;
            m_pFactory->DoChangeMenu(MenuRoundInfo, 0);
            break;
        case 190:
            m_pFactory->DoChangeMenu(MenuStatus, 0);
            break;
        case 45:
            m_pApp->m_bOptionsFromGame = 1;
            m_pFactory->DoChangeMenu(MenuOptions, 0);
            break;
        default:
            break;
        }
        m_bShowBack = 0;
        m_bShowNext = 0;
        return;
    }
    // The quit question.
    if (m_nItem == 1)
    {
        m_nTouchList = 0;
        m_nClickCounter = -1;
        m_nSelRow = -1;
        m_nItem = -1;
    }
    else if (m_nItem == 0)
    {
        CMenu::ClearMessages();
        CMenu::LeaveOnlineLobby();
        m_pApp->m_nAutoStartMode = 0;
        m_pFactory->DoChangeMenu(MenuMain, 0);
        m_pApp->SetState(CTessimApp::APPSTATE_MENU);
    }
}

void CInGameMenu::DrawBG()
{
    CMenu::DrawBG();
    // The board frame and title belong to the row list only.
    if (m_nTouchList == 0) MenuPaint::Frame(MenuPaint::SPRITE_GAME, 4, 230, 2);
}

void CInGameMenu::DrawTitle()
{
    if (m_nTouchList == 0) MenuCommon::DrawTitleText(74);
}

void CInGameMenu::DrawItems()
{
    const int game = MenuPaint::SPRITE_GAME;
    if (m_nTouchList == 0)
    {
        MenuPaint::Frame(game, m_nRowCount == 6 ? 15 : 14, 17, 94);
        int clip[4];
        MenuPaint::GetClip(clip);
        // Rows are clipped to the list window, and the previous clip is restored after the text
        // pass.
        MenuPaint::SetClip(27, 100, 270, 368);
        for (int i = 0; i < m_nRowCount; ++i)
        {
            const int y = BTN_TOP + m_nListOffset + i * BTN_HEIGHT;
            const bool sel = i == m_nSelRow;
            if (sel && m_nClickCounter >= 0 && m_nClickCounter % 6 <= 2) continue; // the blink
            MenuPaint::Frame(game, sel ? 9 : 10, 32, y);
            if (sel) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, 32, y + 3);
        }
        // Texts are drawn in a second pass over all buttons, so a blinking row keeps its text
        // while its button is hidden.
        for (int i = 0; i < m_nRowCount; ++i)
            MenuPaint::DrawTextId(0, m_pRowTexts[i], 160, TEXT_TOP + m_nListOffset + 6 + i * BTN_HEIGHT, 3);
        MenuPaint::SetClip(clip[0], clip[1], clip[2], clip[3]);
    }
    else
    {
        MenuPaint::Frame(game, 0, 17, 94);
        MenuPaint::DrawPage(0, MenuPaint::Text(180), 260, 160, 172, 3);
        // The quit question's two buttons sit at y 254 and 314, with text 30 pixels lower.
        const int ys[2] = {254, 314};
        const int texts[2] = {115, 116};
        for (int k = 0; k < 2; ++k)
        {
            const bool lit = m_nHoverItem == k || MenuCommon::ChosenLit(*this, k);
            MenuPaint::Frame(game, lit ? 9 : 10, 32, ys[k]);
            if (lit) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, 32, ys[k]);
            MenuPaint::DrawTextId(0, texts[k], 160, ys[k] + 30, 3);
        }
    }
    CMenu::DrawItems();
}

CConfirmMenu::CConfirmMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowBack = 0;
    m_bShowNext = 0;
    // Two answers, items 0 and 1.
    m_nItemCount = 2;
    m_bAltBackground = 1;
}

void CConfirmMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    StartFadeIn();
}

void CConfirmMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CConfirmMenu::DrawBG()
{
    CMenu::DrawBG();
    if (MenuCommon::IsMenuState())
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
    else
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 0, 17, 94);
}

void CConfirmMenu::DrawItems()
{
    // The message depends on the confirm type set on the factory before this menu opens.
    MenuPaint::DrawPage(0, MenuPaint::Text(m_pFactory->m_nConfirmType == CONFIRM_LEAVE_TUTORIAL ? 379 : 117),
                        260, 160, 180, 1);
    const int ys[2] = {270, 340};
    const int texts[2] = {115, 116};
    for (int k = 0; k < 2; ++k)
    {
        const bool lit = m_nHoverItem == k || MenuCommon::ChosenLit(*this, k);
        // In the menu state the menu's buttons are used; over a match the game's buttons are used
        // with a separate highlight.
        if (MenuCommon::IsMenuState())
            MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 35 : 36, 32, ys[k]);
        else
        {
            MenuPaint::Frame(MenuPaint::SPRITE_GAME, lit ? 9 : 10, 32, ys[k]);
            if (lit) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, 32, ys[k] + 3);
        }
        MenuPaint::DrawTextId(0, texts[k], 160, ys[k] + 30, 3);
    }
    CMenu::DrawItems();
}

void CConfirmMenu::GoNext()
{
    CSaveLoad* save = m_pApp->m_pSaveLoad;
    switch (m_pFactory->m_nConfirmType)
    {
    // Item 0 starts a new career, clears the name, resets the icon to -1, offers the tutorial
    // again and saves. Either answer returns to the options.
    case CONFIRM_ERASE_PROGRESS:
        if (m_nItem == 0)
        {
            m_pApp->StartNewCareer();
            m_pApp->m_OptionItems.m_szName[0] = 0;
            m_pApp->m_nIcon = -1;
            m_pApp->m_bOfferTutorial = 1;
            m_pApp->SaveGameSetting();
        }
        m_pFactory->DoChangeMenu(MenuOptions, 0);
        break;
    case CONFIRM_LEAVE_TUTORIAL:
        // Item 0 ends a tutorial begun from the start by going back to the menus. Otherwise it
        // resumes the interrupted match and reopens the pause menu. Item 1 resumes the tutorial
        // and clears the touchpad state.
        if (m_nItem == 0)
        {
            CGamePlayDataBase* game = m_pApp->GetCurGame();
            if (game && game->m_bTutorialFromStart)
            {
                m_pApp->SetState(CTessimApp::APPSTATE_MENU);
                m_pFactory->DoChangeMenu(m_pApp->m_bTutorialFromGame ? MenuMain : MenuInsTutor, 0);
            }
            else
            {
                m_pApp->ResumeGameFromTutorial();
                m_pFactory->DoChangeMenu(MenuInGameMenu, 0);
            }
        }
        else if (m_nItem == 1)
        {
            m_pApp->ResumeGame();
            if (Root::Get() && Root::Get()->m_pTouchpad) Root::Get()->m_pTouchpad->Clear();
        }
        break;
    case CONFIRM_NEW_QUICK_GAME:
        if (m_nItem == 0)
        {
            m_pApp->m_bNewSingleGame = 1;
            m_pApp->m_bSingleGame = 1;
            m_pFactory->DoChangeMenu(MenuQuickGameSetting, 0);
            // Item 0 zeroes the first byte of the quick-game slot, the byte SavedGame tests, so
            // the saved game is no longer offered. Item 1 goes back to the continue menu.
            if (save && save->GetRecord()) save->GetGameSlot(PLAYTYPE_QUICK)[0] = 0;
            m_pApp->SaveGameSetting();
        }
        else if (m_nItem == 1)
            m_pFactory->DoChangeMenu(MenuNewCon, 0);
        break;
    case CONFIRM_NEW_CAREER_GAME:
        if (m_nItem == 0)
        {
            m_pApp->m_bNewSingleGame = 1;
            m_pFactory->DoChangeMenu(MenuCupSelect, 0);
            // The same for career: the slot byte is cleared before the settings are saved and the
            // cup selection opens.
            if (save && save->GetRecord()) save->GetGameSlot(PLAYTYPE_CAREER)[0] = 0;
            m_pApp->SaveGameSetting();
        }
        else if (m_nItem == 1)
            m_pFactory->DoChangeMenu(MenuNewCon, 0);
        break;
    default:
        break;
    }
}
