/*
 * Draws the seven hub buttons and routes each choice. GoNext reads m_nItem and may first send the
 * player to the profile or icon menu, may resume a saved career or quick game through the continue
 * menu, or switches menus or app states directly. Update checks the hidden tap code, forces the
 * multiplayer choice while an auto-start mode or leaderboard request is set, and asks for the
 * title music again. OnEnter also sets the achievement threshold flags from the count of earned
 * achievements and writes them back.
 */
#include "menus/MainMenu.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"
#include "menus/NewConMenu.h"

#include <cstdio>

// The touch-area value expected at each of the twelve taps; any wrong tap restarts the sequence.
const int CMainMenu::CHEAT_ARRAY[CHEAT_LEN] = {2, 0, 3, 1, 2, 0, 3, 1, 3, 0, 2, 1};

namespace
{
const int kMusicTitle = 15;
struct Button
{
    int frame, pressed, x, y;
};
// Normal frame, pressed frame and position for each item in m_nItem order. Entry 5's zero frames
// are replaced by the language's catalogue frames in DrawItems.
const Button kButtons[7] = {
    {4, 8, 40, 113},   {5, 9, 40, 190},  {7, 11, 40, 267},  {6, 10, 40, 344},
    {43, 49, 10, 437}, {0, 0, 211, 425}, {54, 55, 67, 437},
};
// The catalogue button by language: normal and pressed frames.
const int kCatalogueFrames[8][2] = {{56, 57}, {58, 59}, {62, 63}, {60, 61},
                                    {64, 65}, {66, 67}, {68, 69}, {70, 71}};

void PlayTitleMusic()
{
    if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager())
        s->PlayBackgroundMusic(kMusicTitle, true);
}

bool SavedGame(CTessimApp* app, int playType)
{
    if (!app->m_pSaveLoad || !app->m_pSaveLoad->GetRecord()) return false;
    const ostrel::u8* slot = app->m_pSaveLoad->GetGameSlot(playType);
    // A slot counts as saved only when its first byte is nonzero; with no save system or no record
    // there is never a saved game.
    return slot && slot[0] != 0;
}
} // namespace

CMainMenu::CMainMenu(CMenuFactory* factory) : CMenu(factory), m_nCheatIndex(0)
{
    m_nItem = -1;
    m_bShowBack = 0;
    m_bShowNext = 0;
    m_nItemCount = 7;
}

void CMainMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_nCheatIndex = 0;
    PlayTitleMusic();
    StartFadeIn();
    // Achievement icons: the thresholds are set only, never cleared, in the record held in memory.
    if (m_pApp->m_pSaveLoad && m_pApp->m_pSaveLoad->GetRecord())
    {
        AchievementSave a;
        m_pApp->m_pSaveLoad->ReadAchievements(a);
        int n = 0;
        for (int i = 0; i < AchievementSave::kCount; ++i)
            n += a.m_bAchievement[i] ? 1 : 0;
        // The thresholds are strict: 9 achievements set m_bOver8, 23 also set m_bOver22, and only
        // all kCount set all three flags.
        if (n == AchievementSave::kCount)
            a.m_bOver8 = a.m_bOver22 = a.m_bAll36 = 1;
        else if (n > 22)
            a.m_bOver8 = a.m_bOver22 = 1;
        else if (n > 8)
            a.m_bOver8 = 1;
        m_pApp->m_pSaveLoad->WriteAchievements(a);
    }
    if (m_pApp->m_nAutoStartMode != 0)
    {
        // With an auto-start pending, the fade-in and click timers are set to -1, the value
        // ChosenLit treats as no effect running.
        m_nFadeInTime = -1;
        m_nClickTime = -1;
        m_nClickCounter = -1;
    }
}

void CMainMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CMainMenu::Update()
{
    UpdateInputCheat();
    // Both checks choose item 2 on every update while their flag stays set; GoNext's case 2 then
    // switches to the multiplayer setting menu.
    if (m_pApp->m_nAutoStartMode != 0)
    {
        m_nItem = 2;
        GoNext();
    }
    if (m_pApp->m_bEnterLeaderBoard)
    {
        m_nItem = 2;
        GoNext();
    }
    // The music is requested on every update, not only on entry.
    PlayTitleMusic();
    CMenu::Update();
}

void CMainMenu::UpdateInputCheat()
{
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    // Only a click counts. Nothing happens once cheat mode is on, or when there is no touch pad.
    if (m_pApp->m_bCheatMode || !pad || !pad->IsClicked(0)) return;
    const SquerePos p = pad->GetPosition(0);
    const STouchList& list = m_pFactory->GetTouchList(MenuMain, 2);
    // Every area containing the tap is tested, from last to first, and each one advances or resets
    // the index, so overlapping areas would apply several steps for one tap.
    for (int i = list.m_nCount - 1; i >= 0; --i)
    {
        if (!list.m_Areas[i].Contains(p.x, p.y)) continue;
        // The bound keeps CHEAT_ARRAY indexed within its twelve entries.
        if (m_nCheatIndex < CHEAT_LEN && list.m_Areas[i].value == CHEAT_ARRAY[m_nCheatIndex])
            ++m_nCheatIndex;
        else
            m_nCheatIndex = 0;
    }
    // An index of 12 means all twelve taps matched in order. Cheat mode is turned on, panel 253 is
    // shown and the index is reset.
    if (m_nCheatIndex > 11)
    {
        m_pApp->m_bCheatMode = 1;
        PushPanelState(253);
        m_nCheatIndex = 0;
    }
}

bool CMainMenu::SendToProfileOrIcon(int afterMenu, bool singleGame)
{
    // An empty name sends the player to the profile menu first; otherwise an icon of -1 sends them
    // to the icon menu. Both routes record MenuMain as the way back and afterMenu as the menu to
    // open next.
    if (m_pApp->m_OptionItems.m_szName[0] == 0)
    {
        m_pApp->m_nProfileReturnMenu = MenuMain;
        m_pApp->m_nIconNextMenu = afterMenu;
        if (singleGame) m_pApp->m_bSingleGame = 1;
        m_pFactory->DoChangeMenu(MenuProfile, 0);
        return true;
    }
    if (m_pApp->m_nIcon == -1)
    {
        m_pApp->m_nIconReturnMenu = MenuMain;
        m_pApp->m_nIconNextMenu = afterMenu;
        if (singleGame) m_pApp->m_bSingleGame = 1;
        m_pFactory->DoChangeMenu(MenuIcon, 0);
        return true;
    }
    return false;
}

void CMainMenu::GoNext()
{
    switch (m_nItem)
    {
    case 0:
        if (SendToProfileOrIcon(MenuCupSelect, false)) return;
        // With a saved career, the continue menu opens in mode 0 instead of the cup selection.
        if (SavedGame(m_pApp, PLAYTYPE_CAREER))
        {
            if (auto* m = static_cast<CNewConMenu*>(m_pFactory->GetMenu(MenuNewCon))) m->m_nMode = 0;
            m_pFactory->DoChangeMenu(MenuNewCon, 0);
            return;
        }
        m_pFactory->DoChangeMenu(MenuCupSelect, 0);
        // Only a fresh start marks a new single game; the detour and continue paths return before
        // this line.
        m_pApp->m_bNewSingleGame = 1;
        break;
    case 1:
        if (SendToProfileOrIcon(MenuQuickGameSetting, true)) return;
        if (SavedGame(m_pApp, PLAYTYPE_QUICK))
        {
            if (auto* m = static_cast<CNewConMenu*>(m_pFactory->GetMenu(MenuNewCon))) m->m_nMode = 1;
            m_pFactory->DoChangeMenu(MenuNewCon, 0);
            return;
        }
        m_pApp->m_bSingleGame = 1;
        m_pFactory->DoChangeMenu(MenuQuickGameSetting, 0);
        m_pApp->m_bNewSingleGame = 1;
        break;
    case 2:
        // A forced entry (auto-start or leaderboard) skips the name and icon checks.
        if (m_pApp->m_nAutoStartMode != 0 || m_pApp->m_bEnterLeaderBoard)
        {
            m_pApp->m_nPlayType = PLAYTYPE_MULTI;
            m_pApp->m_bSingleGame = 0;
            m_pFactory->DoChangeMenu(MenuMPSetting, 0);
            return;
        }
        // Repeats SendToProfileOrIcon's test so that the play type and single-game flag are set
        // before the detour.
        if (m_pApp->m_OptionItems.m_szName[0] == 0 || m_pApp->m_nIcon == -1)
        {
            m_pApp->m_nPlayType = PLAYTYPE_MULTI;
            m_pApp->m_bSingleGame = 0;
            SendToProfileOrIcon(MenuMPSetting, false);
            return;
        }
        m_pFactory->DoChangeMenu(MenuMPSetting, 0);
        break;
    case 3:
        if (SendToProfileOrIcon(MenuNone, false)) return;
        // The community leaves the menus for APPSTATE_LIVE once a name and icon exist.
        m_pApp->SetState(CTessimApp::APPSTATE_LIVE);
        break;
    case 4:
        m_pFactory->DoChangeMenu(MenuInfo, 0);
        break;
    case 5:
        m_pApp->SetState(CTessimApp::APPSTATE_IGP);
        break;
    case 6:
        m_pApp->m_bOptionsFromGame = 0;
        m_pFactory->DoChangeMenu(MenuOptions, 0);
        break;
    default:
        break;
    }
}

void CMainMenu::DrawBG()
{
    CMenu::DrawBG();
    if (MenuPaint::HasSprite(MenuPaint::SPRITE_GAME))
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 3, 70, 14);
    else
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 1, 70, 14);
}

void CMainMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 75, 6, 12, 6);
}

void CMainMenu::DrawItems()
{
    // Without the menu sprite nothing is drawn here, not even the text labels.
    if (!MenuPaint::HasSprite(MenuPaint::SPRITE_MENU)) return;
    int language = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
    if (language < 0 || language > 7) language = 0;
    for (int i = 0; i < m_nItemCount; ++i)
    {
        // A button looks pressed while hovered or while it blinks as the chosen one; the four
        // large buttons (0 to 3) also get the background's frame 5.
        bool pressed = m_nHoverItem == i || MenuCommon::ChosenLit(*this, i);
        Button b = kButtons[i];
        if (i == 5)
        {
            b.frame = kCatalogueFrames[language][0];
            b.pressed = kCatalogueFrames[language][1];
        }
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, pressed ? b.pressed : b.frame, b.x, b.y);
        if (pressed && i <= 3) MenuPaint::Frame(MenuPaint::SPRITE_BG, 5, b.x, b.y);
    }
    unsigned short label[128];
    const unsigned short* fmt = MenuPaint::Text(398);
    // Completion out of 30 as a whole percentage: 15 gives 15 * 100 / 30 = 50, and 7 gives 700 /
    // 30 = 23 after truncation.
    const int percent = m_pApp->m_pCareer ? m_pApp->m_pCareer->GetCompletion() * 100 / 30 : 0;
    if (fmt)
    {
        _sprintf(label, fmt, percent);
        MenuPaint::DrawText(0, label, 162, 140, 3);
    }
    MenuPaint::DrawTextId(0, 42, 162, 219, 3);
    MenuPaint::DrawTextId(0, 44, 162, 294, 3);
    MenuPaint::DrawTextId(0, 231, 162, 373, 3);
    CMenu::DrawItems();
}
