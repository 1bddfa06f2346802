/*
 * Loads the logo texture on each entry and draws it at the screen's corner. Once m_nFrame passes
 * 30, every update asks for the main menu. The counter is zeroed only in the constructor, so a
 * later entry leaves at once.
 */
#include "menus/LogoMenu.h"

CTarvolinLogoMenu::CTarvolinLogoMenu(CMenuFactory* factory) : CMenu(factory), m_nFrame(0) {}

CTarvolinLogoMenu::~CTarvolinLogoMenu()
{
    m_pLogo = nullptr;
}

void CTarvolinLogoMenu::OnEnter()
{
    ++m_nEnterCount;
    m_pLogo = MenuPaint::LoadTexture("logo.tga");
}

void CTarvolinLogoMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CTarvolinLogoMenu::Update()
{
    CMenu::Update();
    if (++m_nFrame > 30) m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CTarvolinLogoMenu::DrawItems()
{
    MenuPaint::DrawTexture(m_pLogo, 0, 0);
}
