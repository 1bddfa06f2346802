#pragma once
// The community overlay as application state 7: the holder through which the game makes, runs and closes
// the overlay, and the two ways the overlay (and push notifications) lead back into the game.
#include "AppState/AppStateBase.h"
#include "PackLive/CPackLive.h"

class CAppStateLive : public CAppStateBase
{
public:
    explicit CAppStateLive(CTessimApp* app);
    ~CAppStateLive() override;
    void Begin() override {}
    void End() override;
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

private:
    CPackLive* m_pPack;
};

// Starts an online game from an invitation (mode 1 to 3 with the friend's name): straight to the online hub
// when logged in and connected to the lobby while in the menus, else by way of the main menu and the login.
void autoStartGame(int mode, const char* name);
// Opens the online ranking by way of the main menu and the login (which logs in by itself when a login is
// stored).
void enterLeaderBoard();
