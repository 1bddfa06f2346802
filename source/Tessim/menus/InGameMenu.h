#pragma once
// The pause menu of a match (menu 7): resume, quit (with a yes/no page), help, status, options and, in the
// career, the round's goal, drawn over the paused match.
#include "Menu.h"

class CInGameMenu : public CMenu
{
public:
    static const int BtnTextQuickGame[5];
    static const int BtnTextTourment[6];
    static const int BtnTextOnline[5];
    static int BTN_TOP;
    static int BTN_HEIGHT;
    static int TEXT_TOP;

    explicit CInGameMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void StartClickEffect() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_nSelRow;
    const int* m_pRowTexts;
    int m_nRowCount;
    int m_nListOffset;
    int m_nPressX;
    int m_nPressY;

private:
    int RowAt(int y) const;
    static bool InList(int x, int y) { return 27 < x && x <= 296 && 102 < y && y <= 469; }
};

// The game's yes/no question (menu 42); the factory's m_nConfirmType chooses what it asks.
class CConfirmMenu : public CMenu
{
public:
    explicit CConfirmMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawItems() override;
};
