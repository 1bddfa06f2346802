/*
 * Hosts the catalogue as a state. The constructor creates it in the game's language, Render paints
 * it, and Update returns to the main menu once g_enterIGP is set. The touchpad is cleared every
 * frame and on exit.
 */
#include "AppState/AppStateIGP.h"

#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuFactory.h"
#include "TessimApp.h"
#include "iPhone/EAGLView.h"

const int iLanguage[8] = {0, 3, 5, 2, 4, 1, 0, 0};

namespace
{
void ClearTouchpad()
{
    Root* root = Root::Get();
    if (root && root->m_pTouchpad) root->m_pTouchpad->Clear();
}
} // namespace

CAppStateIGP::CAppStateIGP(CTessimApp* app) : CAppStateBase(app)
{
    Root* root = Root::Get();
    const int language = root ? static_cast<int>(root->m_eLanguage) : 0;
    // A language outside 0 to 7 uses entry 0.
    GNewIGP(iLanguage[language >= 0 && language < 8 ? language : 0]);
}

CAppStateIGP::~CAppStateIGP()
{
    GDeleteIGP();
    ClearTouchpad();
}

void CAppStateIGP::Update()
{
    if (g_enterIGP)
    {
        Root* root = Root::Get();
        m_pApp->SetState(CTessimApp::APPSTATE_MENU);
        if (root && root->m_pMenuFactory) root->m_pMenuFactory->DoChangeMenu(MenuMain, 0);
    }
    ClearTouchpad();
}

void CAppStateIGP::Render()
{
    GPaintIGP();
}
