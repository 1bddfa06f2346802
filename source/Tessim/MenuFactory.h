#pragma once

// The part of the menu factory that the match and the game flow call: switching menus and the
// question the confirm menu asks. The menu subsystem supplies the implementation.
class CMenuFactory
{
public:
    // Menu ids the match opens.
    enum
    {
        MENU_MAIN = 0,
        MENU_IN_GAME = 7,
        MENU_CONFIRM = 42,
        MENU_CHEAT = 46,
        MENU_NONE = 65,
    };
    // Questions of the confirm menu.
    enum
    {
        CONFIRM_LEAVE_TUTORIAL = 1,
    };

    virtual ~CMenuFactory() {}
    // Leaves the current menu and enters menu id with arg as its first chosen item.
    virtual void DoChangeMenu(int id, int arg) = 0;
    // The current menu id, MENU_NONE when there is none.
    virtual int GetMenuType() = 0;

    int m_nConfirmType = 0;
};
