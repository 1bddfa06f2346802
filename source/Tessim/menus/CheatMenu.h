#pragma once
// The hidden pause menu for testing (menu 46), open only after the main menu's tap code: resume, win or lose
// the match at once, every achievement, the whole career.
#include "Menu.h"

class CCheatMenu : public CMenu
{
public:
    static const int BtnTextCheat[5];

    explicit CCheatMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void StartClickEffect() override;
    void GoNext() override;
    void GoBack() override {}
    void OnItemPressed() override {}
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
    // Scores the match's players (computer players get cpuScore, the others humanScore) and ends it.
    void EndMatch(int humanScore, int cpuScore, bool markRound);
};
