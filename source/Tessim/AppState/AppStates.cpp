/*
 * Maps state ids to new state objects, and forwards match calls from the application to whichever
 * state is in play, recognised by dynamic_cast. Only the single-player state takes the tutorial
 * trip and the restart. Both the single-player and tutorial states give out their match.
 */
#include "AppState/AppStates.h"
#include "AppState/AppStateGame.h"
#include "AppState/AppStateIGP.h"
#include "AppState/AppStateInit.h"
#include "AppState/AppStateLive.h"
#include "AppState/AppStateMenu.h"
#include "AppState/AppStateSingleGame.h"
#include "AppState/AppStateTradeMark.h"
#include "AppState/AppStateTutorialGame.h"
#include "GameState/TessimSingleGame.h"
#include "TessimApp.h"

CStateBase* CreateAppState(CTessimApp* app, int id)
{
    switch (id)
    {
    case CTessimApp::APPSTATE_INIT:
        return new CAppStateInit(app);
    case CTessimApp::APPSTATE_MENU:
        return new CAppStateMenu(app);
    case CTessimApp::APPSTATE_GAME:
        return new CAppStateGame(app);
    case CTessimApp::APPSTATE_SINGLE_GAME:
        return new CAppStateSingleGame(app);
    case CTessimApp::APPSTATE_TUTORIAL_GAME:
        return new CAppStateTutorialGame(app);
    case CTessimApp::APPSTATE_TRADEMARK:
        return new CAppStateTradeMark(app);
    case CTessimApp::APPSTATE_IGP:
        return new CAppStateIGP(app);
    case CTessimApp::APPSTATE_LIVE:
        return new CAppStateLive(app);
    default:
        // Unknown ids give null.
        return nullptr;
    }
}

namespace
{
CAppStateSingleGame* Single(CStateBase* state)
{
    return dynamic_cast<CAppStateSingleGame*>(state);
}
} // namespace

CGamePlayDataBase* AppStateCurGame(CStateBase* state)
{
    if (CAppStateSingleGame* s = Single(state)) return s->GetCurGame();
    // The tutorial state's match is read from its public field, since that class has no getter.
    if (CAppStateTutorialGame* t = dynamic_cast<CAppStateTutorialGame*>(state)) return t->m_pCurGame;
    return nullptr;
}

void AppStateStartTutorial(CStateBase* state)
{
    // Any other state, or null, is ignored, because dynamic_cast of a null pointer gives null.
    if (CAppStateSingleGame* s = Single(state)) s->BackUpCurGame();
}

void AppStateResumeFromTutorial(CStateBase* state)
{
    if (CAppStateSingleGame* s = Single(state)) s->ResumeGameFromTutorial();
}

void AppStateRestartGame(CStateBase* state)
{
    // A single-player state without a match is left alone.
    if (CAppStateSingleGame* s = Single(state))
        if (s->GetCurGame()) s->GetCurGame()->ReStart();
}
