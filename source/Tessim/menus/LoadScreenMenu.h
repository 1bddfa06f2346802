#pragma once
// The screen between the menus and a single-player match (menu 57): the menu sprites are freed, the in-game
// sprites load one step a frame under a loading animation and a game hint, then a tap starts the match (or,
// in the career, opens the colour choice first).
#include "Menu.h"
#include "menus/MenuCommon.h"
#include <cstdint>

class AnimObject2D;

class CLoadScreenMenu : public CMenu
{
public:
    using Pos = MenuCommon::Pos;
    static const Pos IconPos[8];

    explicit CLoadScreenMenu(CMenuFactory* factory);
    ~CLoadScreenMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawItems() override;

    uint8_t m_bLoaded;
    int m_nHintText;
    int m_nSavedLineSpacing;
    AnimObject2D* m_pLoadingAnim;
    uint8_t m_bSkipTurnSelect;
};
