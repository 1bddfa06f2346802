#include "AppState/AppStateTradeMark.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"

CAppStateTradeMark::~CAppStateTradeMark()
{
    End();
}

void CAppStateTradeMark::End()
{
    DeleteSplash();
}

void CAppStateTradeMark::Update()
{
    if (m_bJustBegun)
    {
        m_nTime = 0;
        m_bJustBegun = false;
    }
    else
        m_nTime += static_cast<int>(m_pApp->GetTimeDiff());

    if (m_nPage == 0 && m_nTime > 3000)
    {
        m_nPage = 1;
        m_pSplash = NewSplash();
        return;
    }
    Root* root = Root::Get();
    if (m_bSplashShown)
    {
        CTouchpad* pad = root ? root->m_pTouchpad : nullptr;
        if (pad && pad->IsUp(0))
        {
            m_pApp->SetState(CTessimApp::APPSTATE_MENU);
            if (root->m_pMenuFactory) root->m_pMenuFactory->DoChangeMenu(CMenuFactory::MENU_MAIN, 0);
            if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->PlaySoundEffect(16, 1.0f, false);
        }
        return;
    }
    if (m_nTime > 6000)
    {
        m_bSplashShown = true;
        if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->PlayBackgroundMusic(15, true);
    }
}
