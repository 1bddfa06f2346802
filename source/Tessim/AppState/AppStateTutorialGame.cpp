/*
 * The tutorial as its own match. Begin marks the match as a tutorial from the start and turns
 * loading on. Update then loads the in-game sprites one step per frame, and once they are in it
 * sets state 7 and starts the match. Render draws nothing while loading.
 */
#include "AppState/AppStateTutorialGame.h"
#include "GamePlay/Board.h"
#include "GameState/TessimSingleGame.h"
#include "TessimApp.h"

CAppStateTutorialGame::CAppStateTutorialGame(CTessimApp* app) : CAppStateBase(app)
{
    m_pCurGame = new CTessimSingleGame(app);
    m_pCurGame->SetState(1);
}

CAppStateTutorialGame::~CAppStateTutorialGame()
{
    delete m_pCurGame;
    m_pCurGame = nullptr;
    m_pApp->SwitchResourceToMainMenu();
}

void CAppStateTutorialGame::Begin()
{
    const int type = m_pApp->m_nPlayType >= 0 && m_pApp->m_nPlayType < PLAYTYPE_NUM ? m_pApp->m_nPlayType : 0;
    // Board type follows the current play type's game mode, bounded the same way as in the
    // single-player state; mode 2 gets the other board.
    CBoard::SetBoardType(m_pApp->m_ModeSetting[type].m_eGameMode != 2);
    m_pApp->m_bSingleGame = 1;
    m_pCurGame->m_bTutorial = true;
    m_pCurGame->m_nCurTutorial = 13;
    m_pCurGame->m_bTutorialFromStart = true;
    m_bLoading = true;
}

void CAppStateTutorialGame::Update()
{
    if (m_bLoading)
    {
        // Loaded already (by the loading screen) or loaded with this step.
        if (m_pApp->m_nInGameLoadStep > 20 || m_pApp->LoadInGameSprite())
        {
            m_pCurGame->SetState(7);
            m_pCurGame->StartGame();
            m_bLoading = false;
        }
        return;
    }
    m_pCurGame->Update();
}

void CAppStateTutorialGame::Render()
{
    // Nothing is drawn before StartGame has run.
    if (!m_bLoading) m_pCurGame->Render();
}
