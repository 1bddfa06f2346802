#pragma once
// The maker's logo (menu 18): the logo picture for 30 updates, then the main menu. Nothing switches to it in
// this game (the logo state shows a splash of its own), but it is created with the others.
#include "Menu.h"
#include "MenuPaint.h"

class Graphics;

class CTarvolinLogoMenu : public CMenu
{
public:
    explicit CTarvolinLogoMenu(CMenuFactory* factory);
    ~CTarvolinLogoMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void DrawItems() override;
    void GoNext() override {}
    void GoBack() override {}
    virtual void DrawBG(Graphics*) {}
    using CMenu::DrawBG;

    int m_nFrame;
    MenuPaint::TexturePtr m_pLogo;
};
