#pragma once
// The hub of the game (menu 0): career, quick game, multiplayer, community, information, catalogue and
// options. Before the career, a quick game, multiplayer or the community it makes sure a player name and an
// icon exist; it watches for the hidden twelve-tap code that unlocks the cheat menu, and answers a pending
// game invitation or leaderboard request.
#include "Menu.h"

class CMainMenu : public CMenu
{
public:
    enum
    {
        CHEAT_LEN = 12,
    };
    static const int CHEAT_ARRAY[CHEAT_LEN];

    explicit CMainMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void UpdateInputCheat();

    int m_nCheatIndex;

private:
    // The name and icon checks: true when the player was sent to the profile or icon menu first.
    bool SendToProfileOrIcon(int afterMenu, bool singleGame);
};
