/*
 * Declares the button, the menu and the message box. OrvaneMenu owns its items and, as a friend,
 * sets their pressed state and reads their rectangles directly. Buttons report clicks to their
 * observer by id. None of the three classes can be copied, because each owns heap strings or
 * items.
 */
#pragma once
// Touch buttons with a delayed click, the menus that hold them, and the dimmed message panel.
#include "Online/TolvexObserver.h"
#include "System/OrvanePlatform.h"

#include <memory>

class OrvaneStateHandler;

class OrvaneMenuItem
{
public:
    OrvaneMenuItem(orvane::TolvexObserver* observer, int id, const orvane::_TouchRect& rect,
                   const char* title);
    ~OrvaneMenuItem();
    OrvaneMenuItem(const OrvaneMenuItem&) = delete;
    OrvaneMenuItem& operator=(const OrvaneMenuItem&) = delete;

    void OnClicked();
    const orvane::_TouchRect& GetRect() const { return m_rect; }
    void SetEnable(bool enable);
    void SetVisible(bool visible);
    bool IsEnable() const { return m_enabled; }
    bool IsVisible() const { return m_visible; }
    bool IsPressed() const { return m_pressed; }
    int GetId() const { return m_id; }
    const char* GetTitle() const { return m_title; }
    void SetFont(int font, int lineSpacing);
    void SetTitlePos(int x, int y, int anchor, int width);
    void SetPic(int sheet, int frame, int x, int y);
    void SetSelPic(int sheet, int frame, int x, int y);
    void SetTitle(const char* title);
    void Repaint(OrvaneStateHandler* handler);

private:
    friend class OrvaneMenu;
    // A sheet or frame of -1 means unset, so nothing is painted. x and y are screen coordinates.
    struct Pic
    {
        int sheet = -1;
        int frame = -1;
        int x = 0;
        int y = 0;
        bool IsSet() const { return sheet >= 0 && frame >= 0; }
    };

    orvane::_TouchRect m_rect;
    orvane::TolvexObserver* m_observer;
    char* m_title = nullptr;
    int m_titleX;
    int m_titleY;
    // The anchor is passed unchanged to the font's DrawPage.
    int m_titleAnchor = 3;
    int m_titleWidth;
    bool m_pressed = false;
    bool m_enabled = true;
    bool m_visible = true;
    int m_id;
    // Font index 2 is the default. A line spacing of -1 keeps the font's own spacing.
    int m_font = 2;
    int m_lineSpacing = -1;
    std::unique_ptr<Pic> m_pic;
    std::unique_ptr<Pic> m_selPic;
};

class OrvaneMenu
{
public:
    // There are ten slots for at most nine items, so the last slot always stays null.
    static constexpr int kSlots = 10;
    static constexpr int kMaxItems = 9;
    // A tap clicks once the press has been shown for this many updates.
    static constexpr int kClickDelay = 5;

    OrvaneMenu(int offsetX, int offsetY);
    ~OrvaneMenu();
    OrvaneMenu(const OrvaneMenu&) = delete;
    OrvaneMenu& operator=(const OrvaneMenu&) = delete;

    // The new button, or null once nine are held.
    OrvaneMenuItem* AddMenuItem(orvane::TolvexObserver* observer, int id, const char* title,
                                const orvane::_TouchRect& rect);
    OrvaneMenuItem* GetItem(int index);
    OrvaneMenuItem* GetItemById(int id);
    int GetItemCount() const { return m_count; }
    void Repaint(OrvaneStateHandler* handler);
    bool Update();
    bool HandleEvent(orvane::_event event);

private:
    void ClickPressed();

    // This is -1 straight after a click and rises by one on each Update while a press is pending.
    int m_pressCounter = -1;
    int m_offsetX;
    int m_offsetY;
    OrvaneMenuItem* m_items[kSlots] = {};
    int m_count = 0;
    // The index of the pressed item, or -1 when no item is pressed.
    int m_pressed = -1;
    // True from a press event until the next release event.
    bool m_held = false;
};

class COrvaneMessageBox
{
public:
    // These are the ids that the confirm menu's buttons send to the observer.
    static constexpr int kConfirmYes = 1792;
    static constexpr int kConfirmNo = 1793;

    COrvaneMessageBox(const char* title, const char* text);
    virtual ~COrvaneMessageBox();
    COrvaneMessageBox(const COrvaneMessageBox&) = delete;
    COrvaneMessageBox& operator=(const COrvaneMessageBox&) = delete;

    void SetTitle(const char* title);
    void SetText(const char* text);
    void SetButtonType(int type);
    void Repaint(OrvaneStateHandler* handler);
    static OrvaneMenu* GenerateConfirmMenu(orvane::TolvexObserver* observer);

    const char* GetText() const { return m_text; }
    const char* GetTitle() const { return m_title; }
    int GetKind() const { return m_kind; }
    // Returns the current panel geometry, which SetButtonType sets.
    orvane::_TouchRect GetPanel() const { return {m_x, m_y, m_w, m_h}; }

private:
    char* m_text = nullptr;
    char* m_title = nullptr;
    int m_kind = 0;
    // These defaults equal the geometry that SetButtonType(0) sets.
    int16_t m_x = 99;
    int16_t m_y = 85;
    int16_t m_w = 280;
    int16_t m_h = 150;
};
