#include "AppState/AppStateMenu.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

void CAppStateMenu::Begin()
{
    m_pApp->m_nMenuLoadStep = 0;
    while (!m_pApp->LoadGameResAndMenuRes())
    {
    }
}

void CAppStateMenu::End()
{
    m_pApp->ReleaseMenuResource();
    if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->StopMusic();
}

void CAppStateMenu::Pause() {}

void CAppStateMenu::Resume() {}

void CAppStateMenu::Update() {}

void CAppStateMenu::Render() {}
