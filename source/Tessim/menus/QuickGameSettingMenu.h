#pragma once
// Quick-game set-up (menu 13): game mode, the computers' level, the turn time limit and the player's colour,
// written straight into the quick game's ModeSetting; the start button leads through the loading screen.
#include "Menu.h"

struct SwitchItem
{
    int m_nLabel;
    int m_nCount;
    int m_nCurrent;
    int m_nChoices[10];
};

class CQuickGameSettingMenu : public CMenu
{
public:
    enum
    {
        ROW_MODE = 0,
        ROW_LEVEL = 1,
        ROW_TIME = 2,
        ROW_NUM = 3,
    };
    static SwitchItem QuickSettings[ROW_NUM];
    static const int kColorName[6];

    explicit CQuickGameSettingMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawSwitchItem(int row, int x, int y, bool pressed);
    void DrawColorSelector();
};
