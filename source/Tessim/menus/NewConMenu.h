#pragma once
// Before a career or a quick game with a saved game (menu 64): start anew (after a confirmation) or continue
// the saved game.
#include "Menu.h"
#include <cstdint>

class CNewConMenu : public CMenu
{
public:
    explicit CNewConMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawButtonItem(int textId, int x, int y, bool highlighted);

    uint8_t m_nMode; // 0 career, 1 quick game
};
