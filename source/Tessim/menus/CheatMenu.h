#pragma once
// The hidden pause menu for testing (menu 46): resume, win or lose the match at once, grant every
// achievement, unlock the whole career. It opens in place of the pause menu when the board's cheat area
// pauses a match, once the main menu's tap code has unlocked it.
#include "Menu.h"

class CCheatMenu : public CMenu
{
public:
    static const int BtnTextCheat[5];
    enum
    {
        ROW_TOP = 140,
        ROW_HEIGHT = 60,
        // A finger that moves further than this from where it went down chooses nothing.
        TAP_SLOP = 4,
    };

    explicit CCheatMenu(CMenuFactory* factory);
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
    int m_nScroll;
    int m_nPressX;
    int m_nPressY;

private:
    // Scores 1 for the humans and 0 for the computers (or the reverse) and ends the match.
    void EndMatch(bool humansWin);
    void EndCurrentMatch();
    static bool InHeldArea(int x, int y) { return 27 < x && x <= 296 && 132 < y && y < 436; }
    static bool InTapArea(int x, int y) { return 28 <= x && x <= 296 && 133 <= y && y <= 435; }
};
