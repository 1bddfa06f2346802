#pragma once
// Four small menus: the on/off setting (41, the cell marks), the player status over a paused match (43), the
// information hub (49) and the share menu (62), which has no behaviour of its own.
#include "Menu.h"
#include "menus/MenuCommon.h"

class COnOffMenu : public CMenu
{
public:
    using Pos = MenuCommon::Pos;
    static const Pos kBtnPos[2];

    explicit COnOffMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawOnOffItem(int textId, int x, int y, bool highlighted);
};

class CStatusMenu : public CMenu
{
public:
    explicit CStatusMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override {}
    void DrawTitle() override;
    void DrawItems() override;
};

class CInfoMenu : public CMenu
{
public:
    explicit CInfoMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawButtonItem(int index, int textId, bool highlighted);
};

class CTwitterMenu : public CMenu
{
public:
    explicit CTwitterMenu(CMenuFactory* factory) : CMenu(factory) {}
    void OnEnter() override {}
    void OnExit() override {}
    void GoBack() override {}
    void GoNext() override {}
    void DrawBG() override {}
    void DrawItems() override {}
};

// The share request the GL view serves on its next frame (set by the information menu).
extern unsigned char g_bTouchTwitter;
extern int languageSelectedNumber;
