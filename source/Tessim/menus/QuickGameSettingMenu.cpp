/*
 * Sets up and draws the quick-game options and writes each change straight into the quick play
 * type's ModeSetting. The QuickSettings rows mirror the mode, level and timer held there. OnEnter
 * resets both to the defaults, OnItemPressed steps one option per press, and the draw methods read
 * both places each frame. The colour has no row of its own because its range depends on the mode,
 * so DrawColorSelector reads it from the ModeSetting. GoNext marks the play type as quick before
 * the loading screen takes over.
 */
#include "menus/QuickGameSettingMenu.h"
#include "Common/Root.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// Each row holds a label text, the number of choices, the current choice and the choice texts;
// m_nCount bounds which choice DrawSwitchItem will draw.
SwitchItem CQuickGameSettingMenu::QuickSettings[ROW_NUM] = {
    {5, 4, 0, {6, 7, 8, 9}},
    {19, 3, 1, {10, 11, 12}},
    {20, 7, 0, {14, 183, 184, 185, 186, 187, 188}},
};
const int CQuickGameSettingMenu::kColorName[6] = {78, 79, 80, 81, 82, 83};

namespace
{
const int kSfxOptionChange = 20;
}

CQuickGameSettingMenu::CQuickGameSettingMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 4;
}

void CQuickGameSettingMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    // Every entry resets the quick game to mode 0, level 1, timer 0 and colour 0, whatever was
    // chosen the last time.
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_QUICK];
    s.m_eGameMode = 0;
    s.m_eGameLevel = 1;
    s.m_ePieceTimer = 0;
    s.m_eColor = 0;
    QuickSettings[ROW_MODE].m_nCurrent = 0;
    QuickSettings[ROW_LEVEL].m_nCurrent = 1;
    QuickSettings[ROW_TIME].m_nCurrent = 0;
    StartFadeIn();
}

void CQuickGameSettingMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CQuickGameSettingMenu::OnItemPressed()
{
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_QUICK];
    switch (m_nItem)
    {
    case 1:
        // Changing mode also moves the colour into the new mode's range: mode 2 uses colours 4 and
        // 5, and the others start at 0. For example, mode 1 to 2 sets colour 4, and mode 2 to 3
        // sets it back to 0.
        s.m_eGameMode = (s.m_eGameMode + 1) % 4;
        s.m_eColor = s.m_eGameMode == 2 ? 4 : 0;
        QuickSettings[ROW_MODE].m_nCurrent = s.m_eGameMode;
        break;
    case 2:
        s.m_eGameLevel = (s.m_eGameLevel + 1) % 3;
        QuickSettings[ROW_LEVEL].m_nCurrent = s.m_eGameLevel;
        break;
    case 3:
        s.m_ePieceTimer = (s.m_ePieceTimer + 1) % 7;
        QuickSettings[ROW_TIME].m_nCurrent = s.m_ePieceTimer;
        break;
    case 4:
        // The colour cycles within the mode: mode 1 between 0 and 1, each standing for a pair,
        // mode 2 between 4 and 5, and every other mode through 0 to 3.
        if (s.m_eGameMode == 1)
            s.m_eColor = (s.m_eColor + 1) % 2;
        else if (s.m_eGameMode == 2)
            s.m_eColor = s.m_eColor == 4 ? 5 : 4;
        else
            s.m_eColor = (s.m_eColor + 1) % 4;
        break;
    default:
        // Any other item, including the start button at 0, changes nothing and plays no sound.
        return;
    }
    if (ITessimSoundManagerInterface* snd = GetMenuHost().GetSoundManager())
        snd->PlaySoundEffect(kSfxOptionChange, 1.0f, false);
}

void CQuickGameSettingMenu::GoNext()
{
    m_pApp->m_nPlayType = PLAYTYPE_QUICK;
    m_pFactory->DoChangeMenu(MenuLoadScreen, 0);
}

void CQuickGameSettingMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CQuickGameSettingMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void CQuickGameSettingMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(42);
}

void CQuickGameSettingMenu::DrawItems()
{
    bool startLit = m_nHoverItem == 0 || m_nItem == 0;
    // Once the start button is clicked it flashes: it is hidden while the click counter modulo 6
    // is 3 to 5, so counters 0 to 2 show it and 3 to 5 hide it.
    if (m_nItem == 0 && m_nClickCounter >= 0 && m_nClickCounter % 6 > 2) startLit = false;
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, startLit ? 16 : 13, 31, 106);
    MenuPaint::DrawTextId(0, 191, 160, 132, 3);
    DrawSwitchItem(ROW_MODE, 31, 170, m_nHoverPress == 1);
    DrawSwitchItem(ROW_LEVEL, 31, 300, m_nHoverPress == 2);
    DrawSwitchItem(ROW_TIME, 31, 362, m_nHoverPress == 3);
    DrawColorSelector();
    CMenu::DrawItems();
}

void CQuickGameSettingMenu::DrawSwitchItem(int row, int x, int y, bool pressed)
{
    if (row < 0 || row >= ROW_NUM) return;
    const SwitchItem& item = QuickSettings[row];
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, pressed ? 17 : 15, x, y);
    MenuPaint::DrawTextId(0, item.m_nLabel, x + 68, y + 26, 3);
    if (item.m_nCurrent >= 0 && item.m_nCurrent < item.m_nCount)
        MenuPaint::DrawTextId(0, item.m_nChoices[item.m_nCurrent], x + 192, y + 26, 3);
    // The hint animation is advanced by the frame's time on each call, and this method runs once
    // for each of the three rows.
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_HINT, GetMenuHost().GetTimeDiff());
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 0, x + 133, y + 25);
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 1, x + 253, y + 25);
}

void CQuickGameSettingMenu::DrawColorSelector()
{
    const ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_QUICK];
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, m_nHoverPress == 4 ? 17 : 15, 31, 234);
    const int language = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
    // Languages 5 and 7 lift the colour text by 5 instead of 4.
    const int d = language == 5 || language == 7 ? -5 : -4;
    MenuPaint::DrawTextId(0, 21, 99, 262 + d, 3);
    // Colours outside 0 to 5 give -1 instead of reading past kColorName.
    auto name = [](int colour) { return colour >= 0 && colour < 6 ? kColorName[colour] : -1; };
    if (s.m_eGameMode == 1)
    {
        // Colour 0 stands for the pair 0 and 2, colour 1 for 1 and 3.
        MenuPaint::DrawTextId(0, name(s.m_eColor), 223, 252 + d, 3);
        // For colour 1 this draws the names of colours 1 and 3.
        MenuPaint::DrawTextId(0, name(s.m_eColor + 2), 223, 274 + d, 3);
    }
    else
        MenuPaint::DrawTextId(0, name(s.m_eColor), 223, 262 + d, 3);
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 0, 164, 259);
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 1, 284, 259);
}
