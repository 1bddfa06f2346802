#pragma once
// The base of every menu screen. It gives each menu one frame cycle: the touch areas of its layout turned
// into item choices, arrows, page turns and the two command buttons; a short click effect before an
// action takes effect; a message panel over the menu; a fade-in; and a paint in four layers over the
// shared animated background. A menu supplies OnEnter, OnExit, OnItemPressed, GoBack and GoNext and
// overrides drawing and updating where it needs to.
#include "MenuFactory.h"
#include <cstdint>

class CFont;
class CTessimApp;
class IMenuTextField;

class CMenu
{
public:
    enum
    {
        ACTION_GO_NEXT = 128,
        ACTION_GO_BACK = 64,
        ACTION_NONE = 255,
    };
    // What a touch area does (its id in the layout).
    enum
    {
        AREA_ITEM = 0,
        AREA_LEFT = 1,
        AREA_RIGHT = 2,
        AREA_UP = 3,
        AREA_DOWN = 4,
        AREA_NEXT = 5,
        AREA_BACK = 6,
        AREA_PAGE_UP = 7,
        AREA_PAGE_DOWN = 8,
        AREA_PRESS = 9,
    };
    enum
    {
        PANEL_TEXT_LEN = 64,
        CLICK_EFFECT_MS = 400,
        FADE_IN_MS = 400,
        PANEL_LOCK_MS = 1000,
    };
    // Sprite frames of the command buttons and the panel.
    enum
    {
        FRAME_MENU_BACK = 44,
        FRAME_MENU_BACK_HELD = 50,
        FRAME_MENU_NEXT = 45,
        FRAME_MENU_NEXT_HELD = 51,
        FRAME_GAME_BACK = 5,
        FRAME_GAME_BACK_HELD = 7,
        FRAME_GAME_NEXT = 6,
        FRAME_GAME_NEXT_HELD = 8,
        FRAME_MENU_PANEL = 29,
        FRAME_GAME_PANEL = 13,
    };

    explicit CMenu(CMenuFactory* factory);
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    virtual void UpdateInput();
    virtual void Update();
    virtual void UpdateKeypad() {}
    virtual void UpdateTouchpad();
    virtual void Paint();
    virtual int Load() { return 1; }
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    virtual void OnItemMoveUp();
    virtual void OnItemMoveDown();
    virtual void OnItemMoveLeft() {}
    virtual void OnItemMoveRight() {}
    virtual void OnItemPageUp() {}
    virtual void OnItemPageDown() {}
    // A touch on a press area (AREA_PRESS) with m_nItem set to its value; menus without such areas have none.
    virtual void OnItemPressed() {}
    virtual void GoBack() = 0;
    virtual void GoNext() = 0;
    virtual void OnPause();
    virtual void OnResume() {}
    virtual void GoNextPlaySound();
    virtual void GoBackPlaySound();
    virtual void OnLeftPlaySound() {}
    virtual void OnRightPlaySound() {}
    virtual void DrawBG();
    virtual void DrawTitle() {}
    virtual void DrawItems();
    virtual void DrawCommandBar();
    virtual void Draw3D() {}
    virtual void DrawSlideItem(int, int, bool) {}
    virtual void SelectSlideItem(int) {}
    virtual void UpdateCommandBar() {}
    virtual void StartClickEffect();
    virtual void EndClickEffect();
    // True when the click effect has ended.
    virtual bool UpdateClickEffect();
    virtual void DrawSelectBG() {}
    virtual void DrawPanel();
    virtual void SetupBackground() {}
    virtual void OnPopPanelState() {}
    virtual void ResetChoosenItem() { m_nItem = -1; }

    void StartFadeIn() { m_nFadeInTime = 0; }
    // The online menus' check of the lobby connection, once a frame: after the lobby login, a lost or
    // refused connection ends the session and a panel leads back to the login menu.
    void UpdateLobbyConnectionStatus();
    // Opens the message panel with a copy of a text of the current language; ignored while one is open.
    void PushPanelState(int textId);
    // The same with a text given directly (at most PANEL_TEXT_LEN - 1 units are kept).
    void PushPanelText(const unsigned short* text);

    // The game's 16-bit text and UTF-8. The two-argument forms write as much as the source needs (up to
    // three bytes a unit, one unit a byte, plus the terminator); the sized forms never write more than
    // dstSize bytes or units, cut only between whole characters, and always terminate.
    static char* _ConvertUnicodeToUTF8(char* dst, const unsigned short* src);
    static char* _ConvertUnicodeToUTF8(char* dst, const unsigned short* src, int dstSize);
    static unsigned short* _ConvertUTF8ToUnicode(unsigned short* dst, const char* src);
    static unsigned short* _ConvertUTF8ToUnicode(unsigned short* dst, const char* src, int dstSize);
    // A copy of src cut to n units and ended with an ellipsis when it is longer; dst holds len(src) + 2.
    static unsigned short* _GetFormatName(unsigned short* dst, const unsigned short* src, int n);
    static unsigned short* _GetFormatName(unsigned short* dst, const unsigned short* src, int n,
                                          int language);

    // Services of neighbours that the menus call. The shell's activity indicator (a test may install hooks
    // in its place):
    static void HideIndicator();
    static void ShowIndicator(int x, int y);
    static void (*s_pHideIndicator)();
    static void (*s_pShowIndicator)(int x, int y);
    // The message centre and the online lobby install these; a missing hook does nothing.
    // Empties the message centre's queue.
    static void ClearMessages();
    static void (*s_pClearMessages)();
    // In an online match: the lobby client leaves the lobby and disconnects, the lobby flag is cleared.
    static void LeaveOnlineLobby();
    static void (*s_pLeaveOnlineLobby)();
    // Makes the shell's native text field of a kind (the profile's name field is kind 2); without it the
    // profile keeps a field that only holds its text.
    static IMenuTextField* (*s_pCreateTextField)(int kind);
    // Loads a language's text table and fonts and makes it current (the registry's, unless a hook is set).
    static void LoadLanguage(int language);
    static void (*s_pLoadLanguage)(int language);

    CMenuFactory* m_pFactory;
    CTessimApp* m_pApp;
    int m_nItem;
    int m_nItemCount;
    uint8_t m_bShowNext;
    uint8_t m_bShowBack;
    int m_nTouchList;
    int m_nTouchValue;
    int m_nPaintCount;
    int m_nPauseTime;
    int m_nAction;
    int m_nClickCounter;
    int m_nPressedArea;
    int m_nPressedArea2;
    uint8_t m_bClickEffect;
    uint8_t m_bBackSound;
    uint8_t m_bNextSound;
    int m_nHoverItem;
    int m_nHoverLeft;
    int m_nHoverRight;
    int m_nHoverPress;
    uint8_t m_bBackHeld;
    uint8_t m_bNextHeld;
    int m_nPressedItem;
    uint8_t m_bPanel;
    unsigned short m_szPanelText[PANEL_TEXT_LEN];
    int m_nPanelTime;
    uint8_t m_bLobbyErrorPanel;
    int m_nFadeInTime;
    int m_nClickTime;
    int m_nMosaic1;
    int m_nMosaic2;
    uint8_t m_bAltBackground;
    int m_nEnterCount;

    // Shared by all menus, so the background runs on seamlessly across switches.
    static int m_nPosX1, m_nPosX2, m_nPosX3, m_nPosX4, m_nPosX5;
    static int m_sMosaicElapse;

protected:
    // The touch list of this menu's layout that is active now.
    const STouchList& CurrentTouchList() const;
    // The id of this menu in its factory (the current id while it runs).
    int MenuId() const;
    void ResetHover();
    void UpdateBackground();
};

// Fits a name into maxWidth pixels of a font: a plain copy when it fits, else cut one unit at a time and
// ended with an ellipsis until it fits. dst holds the name's length plus two units.
unsigned short* GetPlayerShortName(CFont* font, unsigned short* dst, const unsigned short* name,
                                   int maxWidth);
