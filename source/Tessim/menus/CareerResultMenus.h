#pragma once
// After a career round: the round's result (53) with the career-complete page after the last round, and the
// notice of newly unlocked icons (63). The cup result (25) and new career (27) menus exist without behaviour.
#include "Menu.h"
#include <cstdint>

class CCareerOKMenu : public CMenu
{
public:
    explicit CCareerOKMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    // The menu after the result, with the achievement-icon bytes it sets (Next of the result page).
    int NextMenu();

    uint8_t m_bWon;
    uint8_t m_bCareerDone;
    uint8_t m_bNewIcons;

private:
    uint8_t m_bLeavingForIcons = 0;
};

class CUnlockIconMenu : public CMenu
{
public:
    explicit CUnlockIconMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
};

// The player icon (34): a grid of 16 of which the unlocked ones can be chosen.
class CIconMenu : public CMenu
{
public:
    explicit CIconMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    // Career icons plus the achievement icons given.
    int UnlockCount() const;
};

class CCupResultMenu : public CMenu
{
public:
    explicit CCupResultMenu(CMenuFactory* factory) : CMenu(factory) { m_bShowBack = 0; }
    void OnEnter() override {}
    void OnExit() override {}
    void GoBack() override {}
    void GoNext() override {}
    void DrawBG() override {}
    void DrawItems() override {}
};

class CNewCareerMenu : public CMenu
{
public:
    explicit CNewCareerMenu(CMenuFactory* factory) : CMenu(factory) { m_nItem = -1; }
    void OnEnter() override { m_nItemCount = 2; }
    void OnExit() override {}
    void GoBack() override { m_pFactory->DoChangeMenu(MenuMain, 0); }
    void GoNext() override {}
    void DrawBG() override {}
    void DrawItems() override {}
};
