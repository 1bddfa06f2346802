/*
 * Loads the game and menu resources over frames, showing the background and a loading animation.
 * It moves to the trademark state on the frame after loading reports done.
 */
#include "AppState/AppStateInit.h"
#include "AppState/LoadingScreen.h"
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "TessimApp.h"
#include "ostrel/video/C2DDriver.h"

CAppStateInit::~CAppStateInit()
{
    // End nulls the pointer after deleting it, so calling it again here frees nothing twice.
    End();
}

void CAppStateInit::Begin()
{
    m_pApp->m_nInGameLoadStep = 0;
    m_bLoaded = false;
}

void CAppStateInit::End()
{
    delete m_pLoading;
    m_pLoading = nullptr;
}

void CAppStateInit::Update()
{
    if (m_bLoaded)
        m_pApp->SetState(CTessimApp::APPSTATE_TRADEMARK);
    else
        m_bLoaded = m_pApp->LoadGameResAndMenuRes() != 0;
}

void CAppStateInit::Render()
{
    Root* root = Root::Get();
    AnimObject2D* bg = root ? root->GetSprite(Root::SPRITE_BG_VERTICAL) : nullptr;
    if (bg && bg->GetTexture())
        ostrel::video::C2DDriver::draw2DImage(root->m_pVideoDriver, bg->GetTexture(),
                                              ostrel::core::position2d<ostrel::s32>(0, 0));
    if (!m_bLoaded) DrawLoadingScreen(m_pLoading, m_pApp);
}
