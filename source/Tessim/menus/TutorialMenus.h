#pragma once
// The two ways into the tutorial: the instructions-or-tutorial menu (40), with a second page asking whether
// to leave a running match for it, and the tutorial question (39) shown over the first match.
#include "Menu.h"
#include "menus/MenuCommon.h"

class CInsTutorMenu : public CMenu
{
public:
    using Pos = MenuCommon::Pos;
    static const Pos kBtnPos[2][2];

    explicit CInsTutorMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawButton(int textId, int x, int y, bool highlighted);
};

class CTutorialConfirmMenu : public CMenu
{
public:
    explicit CTutorialConfirmMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawItems() override;
};
