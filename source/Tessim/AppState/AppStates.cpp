#include "AppState/AppStates.h"
#include "AppState/AppStateInit.h"
#include "AppState/AppStateMenu.h"
#include "AppState/AppStateTradeMark.h"
#include "TessimApp.h"

CStateBase* CreateAppState(CTessimApp* app, int id)
{
    switch (id)
    {
    case CTessimApp::APPSTATE_INIT:
        return new CAppStateInit(app);
    case CTessimApp::APPSTATE_MENU:
        return new CAppStateMenu(app);
    case CTessimApp::APPSTATE_TRADEMARK:
        return new CAppStateTradeMark(app);
    default:
        return nullptr;
    }
}

CGamePlayDataBase* AppStateCurGame(CStateBase*)
{
    return nullptr;
}

void AppStateStartTutorial(CStateBase*) {}

void AppStateResumeFromTutorial(CStateBase*) {}

void AppStateRestartGame(CStateBase*) {}
