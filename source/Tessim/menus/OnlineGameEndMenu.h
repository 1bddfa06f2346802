#pragma once
// Menu 60: after the score of an online match was sent, another online game, the main menu or the ranking.
#include "Menu.h"

class COnlineGameEndMenu : public CMenu
{
public:
    explicit COnlineGameEndMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
};
