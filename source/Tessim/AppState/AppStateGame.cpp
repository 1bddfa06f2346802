/*
 * Runs a network match as an application state. Begin swaps the menu resources for in-game ones
 * and starts the start clock. Update steps loading, the server and the clients, and watches the
 * start limit. Render draws the seat on screen once its client is ready, and a loading or waiting
 * screen before that. The start clock and the started and failed flags are static, shared by every
 * instance and reset in Begin.
 */
#include "AppState/AppStateGame.h"
#include "Pyrell/PyrellManager.h"
#include "AppState/LoadingScreen.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "MenuFactory.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Network/TessimServer.h"
#include "TessimApp.h"

bool CAppStateGame::m_bGameStarted = false;
bool CAppStateGame::m_bStartGameFailed = false;
unsigned int CAppStateGame::m_nStartOnlineGameTime = 0;

namespace
{
constexpr int kTextWaiting = 241;
constexpr int kTextStartFailed = 421;
} // namespace

CAppStateGame::CAppStateGame(CTessimApp* app) : CAppStateBase(app), m_pLoading(nullptr), m_bLoading(false)
{
    app->m_bInGameResReady = 0;
    app->m_bClientRenderReady = 0;
    app->m_bNetGameLoaded = 0;
    app->m_bNetGameRunning = 0;
    app->InitMusicBox();
}

// Undoes the constructor and Begin. The server shuts down before the clients, menu resources come
// back, and the four readiness flags are cleared.
CAppStateGame::~CAppStateGame()
{
    // The fireworks of a finished match belong to the copy on screen, which goes with its seat.
    if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->EndFireWork();
    m_pApp->ServerShutdown();
    m_pApp->ClientShutdown();
    m_pApp->SwitchResourceToMainMenu();
    m_pApp->m_bInGameResReady = 0;
    m_pApp->m_bClientRenderReady = 0;
    m_pApp->m_bNetGameLoaded = 0;
    m_pApp->m_bNetGameRunning = 0;
    delete m_pLoading;
    m_pLoading = nullptr;
    m_pApp->DestroyMusicBox();
    // Every match, online or not, ends the lobby login: the next online game logs in to the lobby again.
    if (m_pApp->m_pOnlineManager) m_pApp->m_pOnlineManager->m_bLobbyLoggedIn = 0;
}

void CAppStateGame::Begin()
{
    CBoard::SetBoardType(m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode != 2);
    m_pApp->m_bSingleGame = 0;
    m_bLoading = true;
    m_nStartOnlineGameTime = CTessimApp::GetCurMTime();
    m_bGameStarted = false;
    m_bStartGameFailed = false;
    m_pApp->ReleaseMenuResource();
    m_pApp->LoadInGameSprite();
}

void CAppStateGame::End()
{
    delete m_pLoading;
    m_pLoading = nullptr;
}

void CAppStateGame::Update()
{
    Root* root = Root::Get();
    // After a failed start, only a tap leads anywhere: it returns to menu state. The match is no
    // longer updated.
    if (m_bStartGameFailed)
    {
        CTouchpad* pad = root ? root->m_pTouchpad : nullptr;
        if (pad && pad->IsClicked(0))
        {
            if (root->m_pMenuFactory) root->m_pMenuFactory->DoChangeMenu(0, 0);
            m_pApp->SetState(CTessimApp::APPSTATE_MENU);
        }
        return;
    }
    // The limit is 30 s, except for a host that is not online and has a server, which uses the
    // server's timeout. It is compared in milliseconds, so 30 becomes 30000.
    int limit = kStartLimitSeconds;
    const bool online =
        m_pApp->m_pNetworkEngine && m_pApp->m_pNetworkEngine->GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE;
    if (m_pApp->m_bHost && !online && m_pApp->m_pServer) limit = m_pApp->m_pServer->m_nStartTimeout;
    if (!m_bGameStarted &&
        CTessimApp::GetCurMTime() - m_nStartOnlineGameTime > static_cast<unsigned>(limit) * 1000u)
        m_bStartGameFailed = true;
    // Loading ends once the load step passes 20 or LoadInGameSprite reports completion. Past step
    // 20 the call is skipped.
    if (m_bLoading && (m_pApp->m_nInGameLoadStep > 20 || m_pApp->LoadInGameSprite()))
    {
        m_pApp->m_bInGameResReady = 1;
        m_pApp->m_bNetGameLoaded = 1;
        m_bLoading = false;
    }
    m_pApp->ServerUpdate();
    m_pApp->ClientUpdate();
    // The seat on screen is drawn once its copy of the match is set up.
    if (!m_pApp->m_bClientRenderReady)
        for (CTessimClient* c : m_pApp->m_pClients)
            if (c && c->MustRender() && c->GetGame() && c->IsGameInited()) m_pApp->m_bClientRenderReady = 1;
}

void CAppStateGame::Render()
{
    IGamePlayHost& h = GetGamePlayHost();
    if (m_pApp->m_bClientRenderReady)
        m_pApp->ClientRander();
    else
    {
        h.PaintSpriteFrame(Root::SPRITE_BG_VERTICAL, 0, 0, 0, 0, 1.0f);
        if (m_pApp->m_bInGameResReady)
        {
            if (const unsigned short* t = h.GetString(kTextWaiting))
                h.DrawTextWrapped(h.GetFont(0), t, 300, 160, 370, 1);
        }
        else
            DrawLoadingScreen(m_pLoading, m_pApp);
    }
    // The failure notice is drawn last, over the whole 320 x 480 screen, on top of whichever
    // screen was drawn before it.
    if (m_bStartGameFailed)
    {
        h.FillRect(0, 0, 320, 480, 128, 0, 0, 0);
        h.PaintSpriteFrame(Root::SPRITE_IN_GAME_RES, 12, 17, 120, 0, 1.0f);
        if (const unsigned short* t = h.GetString(kTextStartFailed))
            h.DrawTextWrapped(h.GetFont(0), t, 226, 160, 188, 3);
    }
}
