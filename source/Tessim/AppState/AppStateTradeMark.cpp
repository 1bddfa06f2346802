/*
 * Logo sequence. Update counts milliseconds from Begin and turns to page 1 after 3000 ms, loading
 * the splash picture then. After 6000 ms it shows the splash and starts the music. A release of
 * touch 0 then leaves for the main menu. Render draws the page text on black until the splash is
 * shown, then the picture and a blinking prompt.
 */
#include "AppState/AppStateTradeMark.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"

namespace
{
// String ids of the two text pages, indexed by m_nPage.
const int kPageId[2] = {132, 133};
// Text wrap width for each language, indexed by the bounded language in Render.
const int PAGE_WIDTH[8] = {250, 250, 250, 250, 250, 260, 260, 288};
} // namespace

CAppStateTradeMark::~CAppStateTradeMark()
{
    End();
}

void CAppStateTradeMark::End()
{
    delete m_pSplash;
    m_pSplash = nullptr;
}

void CAppStateTradeMark::Update()
{
    // The first Update after Begin starts the clock at zero instead of adding a frame gap.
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
        const bool japanese = Root::Get() && Root::Get()->m_eLanguage == LANGUAGE_JP;
        delete m_pSplash;
        m_pSplash = new AnimObject2D();
        if (!m_pSplash->Load("splash_tessim.bsprite",
                             japanese ? "splash_tessim_JP.tga" : "splash_tessim.tga"))
        {
            delete m_pSplash; // logged by the loader; the screen goes on without the picture
            m_pSplash = nullptr;
        }
        // Returns after the page turn, so the 6000 ms check waits for a later frame.
        return;
    }
    Root* root = Root::Get();
    if (m_bSplashShown)
    {
        CTouchpad* pad = root ? root->m_pTouchpad : nullptr;
        if (pad && pad->IsUp(0))
        {
            m_pApp->SetState(CTessimApp::APPSTATE_MENU);
            if (root->m_pMenuFactory) root->m_pMenuFactory->DoChangeMenu(MenuMain, 0);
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

void CAppStateTradeMark::Render()
{
    Root* root = Root::Get();
    if (!root || !root->m_pVideoDriver) return;
    const int lang = root->m_eLanguage >= 0 && root->m_eLanguage < 8 ? root->m_eLanguage : 0;
    if (m_bSplashShown)
    {
        if (m_pSplash) m_pSplash->PaintFrame(0, 0, 0, 0, ostrel::video::SColor(255, 255, 255, 255));
        // The prompt shows for 22 frames of every 30 (frame count mod 30 from 0 to 21) and hides
        // for 8.
        if (m_pApp->m_nFrameCount % 30 <= 21 && root->m_pFonts[1])
        {
            const unsigned short* text = root->GetString(383);
            root->m_pFonts[1]->InitPage(text, 310);
            root->m_pFonts[1]->DrawPage(root->m_pGraphics, text, 160, 428, 3, 0, -1);
        }
        return;
    }
    // Clears the whole 320x480 screen to black behind the page text.
    ostrel::video::C2DDriver::draw2DRectangle(root->m_pVideoDriver, ostrel::video::SColor(255, 0, 0, 0),
                                              ostrel::core::rect<ostrel::s32>(0, 0, 320, 480), nullptr);
    if (root->m_pFonts[0])
    {
        const unsigned short* text = root->GetString(kPageId[m_nPage]);
        root->m_pFonts[0]->InitPage(text, PAGE_WIDTH[lang]);
        root->m_pFonts[0]->DrawPage(root->m_pGraphics, text, 160, 240, 3, 0, -1);
    }
}
