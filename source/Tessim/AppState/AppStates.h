#pragma once
// The application states by id, and the calls the application object forwards to the state in play.
class CGamePlayDataBase;
class CStateBase;
class CTessimApp;

// A new state object of the id with the application as owner; null for an id without a state.
CStateBase* CreateAppState(CTessimApp* app, int id);
// The single-player state's match, null when the state is not a single-player match.
CGamePlayDataBase* AppStateCurGame(CStateBase* state);
// The tutorial trip of a single-player match and the restart; nothing outside one.
void AppStateStartTutorial(CStateBase* state);
void AppStateResumeFromTutorial(CStateBase* state);
void AppStateRestartGame(CStateBase* state);
