/*
 * Menu state as a thin adapter: Begin loads all menu resources in one blocking loop, and every
 * other call forwards to the menu factory from Root, doing nothing when Root or the factory is
 * missing.
 */
#include "AppState/AppStateMenu.h"
#include "Common/Root.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

namespace
{
CMenuFactory* Factory()
{
    return Root::Get() ? Root::Get()->m_pMenuFactory : nullptr;
}
} // namespace

void CAppStateMenu::Begin()
{
    // Resets the step counter so loading starts from the first step. The loop then blocks until
    // LoadGameResAndMenuRes reports it is done.
    m_pApp->m_nMenuLoadStep = 0;
    while (!m_pApp->LoadGameResAndMenuRes())
    {
    }
    if (CMenuFactory* menus = Factory())
        if (CMenu* cur = menus->GetCurMenu()) cur->ResetChoosenItem();
}

void CAppStateMenu::End()
{
    m_pApp->ReleaseMenuResource();
    if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->StopMusic();
    if (CMenuFactory* menus = Factory()) menus->ExitMenu();
}

void CAppStateMenu::Pause()
{
    if (CMenuFactory* menus = Factory()) menus->PauseMenu();
}

void CAppStateMenu::Resume()
{
    if (CMenuFactory* menus = Factory()) menus->ResumeMenu();
}

void CAppStateMenu::Update()
{
    if (CMenuFactory* menus = Factory()) menus->UpdateMenu();
}

void CAppStateMenu::Render()
{
    if (CMenuFactory* menus = Factory()) menus->PaintMenu();
}
