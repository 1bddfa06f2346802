/*
 * Runs a single-player match and the tutorial side trip. The constructor makes the match in state
 * 1, and Begin sets the board type, tutorial marks and achievement flags before starting or
 * loading. BackUpCurGame sets the running match aside behind a new tutorial match. Update, or
 * ResumeGameFromTutorial, puts it back and deletes the tutorial. The destructor deletes both
 * matches and switches resources back to the main menu.
 */
#include "AppState/AppStateSingleGame.h"
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GameState/TessimSingleGame.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"

CAppStateSingleGame::CAppStateSingleGame(CTessimApp* app) : CAppStateBase(app), m_pBackupGame(nullptr)
{
    m_pCurGame = new CTessimSingleGame(app);
    m_pCurGame->SetState(1);
    app->InitMusicBox();
}

CAppStateSingleGame::~CAppStateSingleGame()
{
    if (m_pCurGame) m_pCurGame->EndFireWork();
    delete m_pCurGame;
    delete m_pBackupGame;
    m_pCurGame = m_pBackupGame = nullptr;
    m_pApp->SwitchResourceToMainMenu();
    m_pApp->DestroyMusicBox();
}

void CAppStateSingleGame::Begin()
{
    // An out-of-range play type reads mode setting 0 instead of going past the array.
    const int type = m_pApp->m_nPlayType >= 0 && m_pApp->m_nPlayType < PLAYTYPE_NUM ? m_pApp->m_nPlayType : 0;
    const int g = m_pApp->m_ModeSetting[type].m_eGameMode;
    CBoard::SetBoardType(g != 2);
    m_pApp->m_bSingleGame = 1;
    // Counts as from the start only when the tutorial play type was chosen outside a match.
    const bool tutorialFromStart = !m_pApp->m_bTutorialFromGame && m_pApp->m_nPlayType == PLAYTYPE_TUTORIAL;
    if (tutorialFromStart)
    {
        m_pCurGame->m_bTutorial = true;
        m_pCurGame->m_nCurTutorial = 13;
        m_pCurGame->m_bTutorialFromStart = true;
    }
    AchievementSave a;
    if (m_pApp->m_pSaveLoad) m_pApp->m_pSaveLoad->ReadAchievements(a);
    // Achievement flags are armed only for achievements not yet earned.
    m_pApp->m_AchFlags.allFivesFirst = !a.m_bAchievement[0];
    m_pApp->m_AchFlags.behind10 = false;
    m_pApp->m_AchFlags.sizeOrder = !a.m_bAchievement[29];
    if (g == 0) m_pApp->m_AchFlags.shutOut = false;
    m_pCurGame->SetState(0);
    // The tutorial always starts on an empty board, whatever game the player continued before.
    if (m_pApp->m_bNewSingleGame || tutorialFromStart)
        m_pCurGame->StartGame();
    else
        m_pCurGame->LoadGame();
}

void CAppStateSingleGame::Pause()
{
    if (m_pCurGame) m_pCurGame->Pause();
}

void CAppStateSingleGame::Resume()
{
    if (m_pCurGame) m_pCurGame->Resume();
}

void CAppStateSingleGame::Update()
{
    // When the tutorial mark drops on the tutorial match while a match is set aside, the set-aside
    // match comes back. Coming from a match, it returns through the in-game menu; otherwise it
    // resumes at once.
    if (m_pCurGame && !m_pCurGame->m_bTutorial && m_pBackupGame)
    {
        delete m_pCurGame;
        m_pCurGame = m_pBackupGame;
        m_pBackupGame = nullptr;
        if (m_pApp->m_bTutorialFromGame && Root::Get() && Root::Get()->m_pMenuFactory)
            Root::Get()->m_pMenuFactory->DoChangeMenu(MenuInGameMenu, 0);
        else
            m_pCurGame->Resume();
    }
    // The in-game sprites come in one step a frame while the match starts.
    if (m_pApp->m_nInGameLoadStep <= 20) m_pApp->LoadInGameSprite();
    if (m_pCurGame) m_pCurGame->Update();
}

void CAppStateSingleGame::Render()
{
    if (m_pCurGame) m_pCurGame->Render();
}

void CAppStateSingleGame::BackUpCurGame()
{
    // Any earlier set-aside match is deleted first, so at most one is kept.
    delete m_pBackupGame;
    m_pBackupGame = m_pCurGame;
    m_pCurGame = new CTessimSingleGame(m_pApp);
    // Marked as the tutorial before it starts: the play type is still that of the match set aside, whose kept
    // slot a new match would empty.
    m_pCurGame->m_bTutorial = true;
    m_pCurGame->StartGame();
    m_pCurGame->m_nCurTutorial = 13;
    m_pCurGame->m_bTutorialFromStart = false;
    // Pause acts on the new tutorial match, because m_pCurGame already points to it.
    Pause();
    m_pCurGame->SetState(7);
}

void CAppStateSingleGame::ResumeGameFromTutorial()
{
    // With no set-aside match there is nothing to swap, and the current match stays.
    if (!m_pBackupGame) return;
    delete m_pCurGame;
    m_pCurGame = m_pBackupGame;
    m_pBackupGame = nullptr;
}
