/*
 * Shows the outcome of a career round and the notice of newly unlocked icons, and lets the player
 * pick an icon from a grid. The result menu reads the achievement record before and after the
 * career evaluates the result, so it knows whether the evaluation unlocked icons. It plays win or
 * lose music, and on a tap goes either to the notice or back to round or cup selection.
 * m_bLeavingForIcons tells its OnExit to leave the music running; the notice's OnExit stops it.
 * The icon menu sizes its grid from the unlock count, saves the chosen icon, and goes on to the
 * menu held in the application's m_nIconNextMenu.
 */
#include "menus/CareerResultMenus.h"
#include "CareerMode.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"
#include "menus/NewConMenu.h"

using MenuCommon::Sound;

namespace
{
// True only while a root and touchpad exist and contact 0 reports up. With no pad it stays false,
// so menus that wait on it never advance.
bool Released()
{
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    return pad && pad->IsUp(0);
}
// False without a save system or record. Otherwise a slot whose first byte is nonzero counts as a
// saved game, which is the byte the confirm menu clears for a new game.
bool SavedGame(CTessimApp* app, int playType)
{
    if (!app->m_pSaveLoad || !app->m_pSaveLoad->GetRecord()) return false;
    const ostrel::u8* slot = app->m_pSaveLoad->GetGameSlot(playType);
    return slot && slot[0] != 0;
}
int CurCup(CTessimApp* app)
{
    // An out-of-range cup index falls back to 0, so callers can index m_cups without checking.
    const int c = app->m_pCareer->m_nCurCup;
    return c >= 0 && c < CUP_NUM ? c : 0;
}
// The round selection while the current cup has a round left, else the cup selection.
int RoundsOrCups(CTessimApp* app)
{
    // A result equal to kRoundNum is taken to mean the cup has no unfinished round.
    return app->m_pCareer->m_cups[CurCup(app)].FirstUnfinishedRoundIndex() != CCupParam::kRoundNum
               ? MenuRoundSelect
               : MenuCupSelect;
}
} // namespace

CCareerOKMenu::CCareerOKMenu(CMenuFactory* factory)
    : CMenu(factory), m_bWon(0), m_bCareerDone(0), m_bNewIcons(0)
{
    // Both buttons are hidden, so only a tap caught in DrawItems leaves this menu.
    m_bShowNext = 0;
    m_bShowBack = 0;
    m_bAltBackground = 1;
}

void CCareerOKMenu::OnEnter()
{
    ++m_nEnterCount;
    m_bNewIcons = 0;
    m_bLeavingForIcons = 0;
    // Snapshots of the record before and after EvaluateResult; a rise in m_nIcons marks new icons,
    // which later forces the notice. Without a save system both snapshots stay default-built and
    // cannot differ.
    AchievementSave before;
    if (m_pApp->m_pSaveLoad) m_pApp->m_pSaveLoad->ReadAchievements(before);
    m_bWon = m_pApp->m_pCareer->EvaluateResult(m_pApp) ? 1 : 0;
    AchievementSave after;
    if (m_pApp->m_pSaveLoad) m_pApp->m_pSaveLoad->ReadAchievements(after);
    if (after.m_nIcons > before.m_nIcons) m_bNewIcons = 1;
    if (ITessimSoundManagerInterface* s = Sound()) s->PlayBackgroundMusic(m_bWon ? 1 : 0, false);
    StartFadeIn();
    // Each entry starts on the result page, not the career-complete page.
    m_bCareerDone = 0;
}

void CCareerOKMenu::OnExit()
{
    // An exit without a matching enter does nothing.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    // The result music plays on under the unlocked-icons notice, which stops it.
    if (!m_bLeavingForIcons)
        if (ITessimSoundManagerInterface* s = Sound()) s->StopMusic();
}

// Counts the set achievements n and shows the notice once per threshold, recording each in a byte
// that is written back. Example: n = 10 with m_bOver8 clear sets it and returns MenuUnlockIcons;
// the next call with n = 10 finds it set and returns round or cup selection. n = 23 with m_bOver22
// clear sets both bytes; n = kCount with m_bAll36 clear sets all three. Calling it has these side
// effects, so it must run only on leaving.
int CCareerOKMenu::NextMenu()
{
    CCareerMode* career = m_pApp->m_pCareer;
    const int f = career->m_cups[CurCup(m_pApp)].FirstUnfinishedRoundIndex();
    AchievementSave a;
    if (m_pApp->m_pSaveLoad) m_pApp->m_pSaveLoad->ReadAchievements(a);
    int n = 0;
    for (int i = 0; i < AchievementSave::kCount; ++i)
        n += a.m_bAchievement[i] ? 1 : 0;
    int next;
    if (n == AchievementSave::kCount && !a.m_bAll36)
    {
        a.m_bOver8 = a.m_bOver22 = a.m_bAll36 = 1;
        next = MenuUnlockIcons;
    }
    else if (n <= 22 || a.m_bOver22)
    {
        next = f != CCupParam::kRoundNum ? MenuRoundSelect : MenuCupSelect;
        if (n > 8 && !a.m_bOver8)
        {
            a.m_bOver8 = 1;
            next = MenuUnlockIcons;
        }
    }
    else
    {
        a.m_bOver22 = a.m_bOver8 = 1;
        next = MenuUnlockIcons;
    }
    // The record is written even when no byte changed; new icons from the evaluation override any
    // choice made above.
    if (m_pApp->m_pSaveLoad) m_pApp->m_pSaveLoad->WriteAchievements(a);
    if (m_bNewIcons) next = MenuUnlockIcons;
    return next;
}

void CCareerOKMenu::GoNext()
{
    const int next = NextMenu();
    // Set before the menu changes so that OnExit, which reads it, keeps the music for the notice.
    m_bLeavingForIcons = next == MenuUnlockIcons ? 1 : 0;
    m_pFactory->DoChangeMenu(next, 0);
}

void CCareerOKMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 35, 17, 99);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 93);
}

void CCareerOKMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, m_bWon ? 388 : 235, 160, 114, 3);
}

void CCareerOKMenu::DrawItems()
{
    const bool released = Released();
    if (!m_bCareerDone)
    {
        MenuPaint::DrawTextId(0, m_bWon ? 389 : 236, 160, 194, 3);
        CCareerMode* career = m_pApp->m_pCareer;
        // The round index is clamped to 0..4 and the round number to 0..29, so the page text id
        // falls in 320..349; round number 7 gives text 327.
        const int round = career->m_nCurRound >= 0 && career->m_nCurRound < 5 ? career->m_nCurRound : 0;
        const int no = career->m_cups[CurCup(m_pApp)].m_rounds[round].m_nRoundNo;
        MenuPaint::DrawPage(0, MenuPaint::Text(320 + (no >= 0 && no < 30 ? no : 0)), 260, 160, 270, 3);
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, m_bWon ? 52 : 53, 213, 310);
        // The prompt blinks: it is drawn while the paint count modulo 30 is 0..21, 22 frames in
        // every 30.
        if (m_nPaintCount % 30 <= 21) MenuPaint::DrawTextId(1, 383, 160, 430, 3);
        if (released)
        {
            // A win at cup index 5 and round index 4 turns this menu into the career-complete page
            // instead of leaving; the next tap there leaves through GoNext.
            if (m_bWon && career->m_nCurCup == 5 && career->m_nCurRound == 4)
                m_bCareerDone = 1;
            else
                GoNext();
        }
    }
    else
    {
        MenuPaint::DrawPage(0, MenuPaint::Text(292), 280, 160, 261, 3);
        if (m_nPaintCount % 30 <= 21) MenuPaint::DrawTextId(1, 383, 160, 430, 3);
        if (released) GoNext();
    }
    CMenu::DrawItems();
}

CUnlockIconMenu::CUnlockIconMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 0;
    m_bAltBackground = 1;
}

// The music is left alone, so the result music started by the previous menu plays on under this
// notice.
void CUnlockIconMenu::OnEnter()
{
    ++m_nEnterCount;
    StartFadeIn();
}

void CUnlockIconMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    // Stops the result music that CCareerOKMenu left running.
    if (ITessimSoundManagerInterface* s = Sound()) s->StopMusic();
}

void CUnlockIconMenu::GoNext()
{
    m_pFactory->DoChangeMenu(RoundsOrCups(m_pApp), 0);
}

void CUnlockIconMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 35, 17, 99);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 93);
}

void CUnlockIconMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 388, 160, 114, 3);
}

void CUnlockIconMenu::DrawItems()
{
    MenuPaint::DrawPage(0, MenuPaint::Text(293), 260, 160, 270, 3);
    // The same 22-in-30 blink as the result menu, written as less than 22.
    if (m_nPaintCount % 30 < 22) MenuPaint::DrawTextId(1, 383, 160, 430, 3);
    if (Released()) GoNext();
    CMenu::DrawItems();
}

CIconMenu::CIconMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 1;
}

// The stored icon count plus one for each threshold byte; 5 icons with m_bOver8 and m_bOver22 set
// give 7.
int CIconMenu::UnlockCount() const
{
    AchievementSave a;
    if (m_pApp->m_pSaveLoad && m_pApp->m_pSaveLoad->GetRecord()) m_pApp->m_pSaveLoad->ReadAchievements(a);
    return a.m_nIcons + (a.m_bOver8 ? 1 : 0) + (a.m_bOver22 ? 1 : 0) + (a.m_bAll36 ? 1 : 0);
}

void CIconMenu::OnEnter()
{
    ++m_nEnterCount;
    const int u = UnlockCount();
    // More than 12 unlocks open all 16 cells. Otherwise u + 4 cells are selectable, at least 4, so
    // u = 3 gives 7; u = 12 gives 16 cells with m_nTouchList 0 as well.
    if (u > 12)
    {
        m_nItemCount = 16;
        m_nTouchList = 0;
    }
    else
    {
        m_nItemCount = u + 4 > 4 ? u + 4 : 4;
        m_nTouchList = u == 12 ? 0 : 1;
    }
    StartFadeIn();
}

void CIconMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CIconMenu::GoBack()
{
    m_pFactory->DoChangeMenu(m_pApp->m_nIconReturnMenu, 0);
}

void CIconMenu::GoNext()
{
    const int i = m_nItem;
    // Cells at or past m_nItemCount are locked and choose nothing.
    if (i < 0 || i >= m_nItemCount) return;
    m_pApp->m_nIcon = i;
    m_pApp->SaveGameSetting();
    const int after = m_pApp->m_nIconNextMenu;
    // Before career or quick play, an existing saved game sends the player to the continue menu,
    // mode 0 for career and 1 for quick. Otherwise the target opens and a new single game is
    // flagged. MenuNone returns to the live match.
    if (after == MenuCupSelect || after == MenuQuickGameSetting)
    {
        const bool career = after == MenuCupSelect;
        if (SavedGame(m_pApp, career ? PLAYTYPE_CAREER : PLAYTYPE_QUICK))
        {
            // The factory's MenuNewCon entry is cast to CNewConMenu; when it is null the mode is
            // not set but the change still happens.
            if (auto* m = static_cast<CNewConMenu*>(m_pFactory->GetMenu(MenuNewCon)))
                m->m_nMode = career ? 0 : 1;
            m_pFactory->DoChangeMenu(MenuNewCon, 0);
        }
        else
        {
            m_pFactory->DoChangeMenu(after, 0);
            m_pApp->m_bNewSingleGame = 1;
        }
    }
    else if (after == MenuNone)
        m_pApp->SetState(CTessimApp::APPSTATE_LIVE);
    else
        m_pFactory->DoChangeMenu(after, 0);
}

void CIconMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 10);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 34, 17, 102);
}

void CIconMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(178);
}

void CIconMenu::DrawItems()
{
    int top = 154;
    // Up to 15 cells, that is 11 or fewer unlocks, shows an explanatory page and moves the grid
    // from y 154 up to 114.
    if (m_nItemCount <= 15)
    {
        MenuPaint::DrawPage(0, MenuPaint::Text(295), 270, 160, 422, 1 | 32);
        top = 114;
    }
    const int icons = 26;
    for (int i = 0; i < 16; ++i)
    {
        // A 4 by 4 grid with 61-pixel columns and 60-pixel rows; cell 5 sits at x 109, one row
        // below top.
        const int x = 48 + (i % 4) * 61;
        const int y = top + (i / 4) * 60;
        // A cell is lit when hovered, or when it is the chosen cell of a running Next click and
        // the counter modulo 6 is below 3, giving the blink.
        const bool lit = m_nHoverItem == i || (m_nItem == i && m_nClickCounter >= 0 &&
                                               m_nAction == ACTION_GO_NEXT && m_nClickCounter % 6 < 3);
        // Locked cells use frame 16, lit cells frame i + 17, other cells frame i.
        MenuPaint::Frame(icons, i >= m_nItemCount ? 16 : lit ? i + 17 : i, x, y);
    }
    CMenu::DrawItems();
}
