#pragma once
// The way from the main menu to a multiplayer room: the kind of game (menu 14: local or online), the
// transport of a local game (menu 55: Wi-Fi or Bluetooth) and the role of this device (menu 50: host or
// join), plus three menus of the family that nothing leads to (15, 16, 51).
#include "Menu.h"

namespace MultiplayerMenus
{
// The title, the two large buttons of the multiplayer sprite at (60, 155) and (60, 290) with their labels,
// the chosen one blinking during the click effect. `lit` is the button drawn pressed (-1 none).
void DrawTwoChoices(const CMenu& menu, int titleText, const int frames[2], const int labels[2], int count,
                    int lit);
void DrawHeader();
} // namespace MultiplayerMenus

class CMPSettingMenu : public CMenu
{
public:
    explicit CMPSettingMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override { m_nItem = -1; }
    void DrawBG() override;
    void DrawTitle() override {}
    void DrawItems() override;
    // Whether the online manager is ready for an invitation; without one it never is.
    static bool (*s_pOnlineAvailable)();
};

class CWiFiOrBlueToothMenu : public CMenu
{
public:
    explicit CWiFiOrBlueToothMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawItems() override;
};

class CMultiHostJoinMenu : public CMenu
{
public:
    explicit CMultiHostJoinMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawItems() override;

    unsigned char m_bWiFi;
    unsigned char m_bWatchBluetooth;
    int m_nLastHover;
};

class CAPSelectMenu : public CMenu
{
public:
    explicit CAPSelectMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override;
};

class CBTTeamMenu : public CMenu
{
public:
    explicit CBTTeamMenu(CMenuFactory* factory);
    void OnEnter() override { ++m_nEnterCount; }
    void OnExit() override;
    void GoNext() override {}
    void GoBack() override;
};

class CMultiPlayerCreateRoomMenu : public CMenu
{
public:
    explicit CMultiPlayerCreateRoomMenu(CMenuFactory* factory);
    void OnEnter() override { ++m_nEnterCount; }
    void OnExit() override;
    void GoNext() override {}
    void GoBack() override {}
    void StartClickEffect() override {}
    void DrawBG() override {}
    void DrawTitle() override {}
    void DrawItems() override {}
};
