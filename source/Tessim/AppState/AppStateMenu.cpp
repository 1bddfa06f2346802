#include "AppState/AppStateMenu.h"
#include "Common/Root.h"
#include "MenuFactory.h"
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
    if (CMenuFactory* menus = Menus()) menus->ExitMenu();
    m_pApp->ReleaseMenuResource();
    if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->StopMusic();
}

// The menus run inside this state: it hands them the frame.
CMenuFactory* CAppStateMenu::Menus()
{
    Root* root = Root::Get();
    return root ? root->m_pMenuFactory : nullptr;
}

void CAppStateMenu::Pause()
{
    if (CMenuFactory* menus = Menus()) menus->PauseMenu();
}

void CAppStateMenu::Resume()
{
    if (CMenuFactory* menus = Menus()) menus->ResumeMenu();
}

void CAppStateMenu::Update()
{
    if (CMenuFactory* menus = Menus()) menus->UpdateMenu();
}

void CAppStateMenu::Render()
{
    if (CMenuFactory* menus = Menus()) menus->PaintMenu();
}
