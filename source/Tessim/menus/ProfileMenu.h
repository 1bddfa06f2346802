#pragma once
// The player's name (menu 19), typed into a native text field laid over the screen; a name of 1 to 5
// letters or digits is stored and the icon menu follows, anything else opens a warning page.
#include "Menu.h"

class CCustomEditBox;

class CProfileMenu : public CMenu
{
public:
    enum
    {
        NAME_MAX = 5,
    };
    explicit CProfileMenu(CMenuFactory* factory);
    ~CProfileMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override;
    void OnItemPressed() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void DrawWarningMessage();
    // 1 to 5 units, each a digit or a Latin letter.
    static bool IsValidName(const unsigned short* name);

    CCustomEditBox* m_pNameBox;
};
