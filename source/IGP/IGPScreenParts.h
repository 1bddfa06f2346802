#pragma once
// The catalogue screens' own GUI elements: a plain panel that hands button clicks to the screens, a
// dragged scroll area, the game list's table and the spinning activity indicator; and the house colours.
#include "IGPScreens.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::gui
{
class IGUIScrollBar;
}

namespace igp_screens
{
using ostrel::s32;
using ostrel::video::SColor;
using Rect = ostrel::core::rect<s32>;

// x, y, width, height as the layouts give them.
inline Rect R(int x, int y, int w, int h)
{
    return Rect(x, y, x + w, y + h);
}

const SColor DarkRed(255, 135, 0, 0);
const SColor LightGrey(255, 240, 240, 240);
const SColor Cream(255, 255, 255, 230);
const SColor White(255, 255, 255, 255);
const SColor Black(255, 0, 0, 0);
// The house style: panels, their border, buttons and text on dark ground.
const SColor PanelColour(235, 0x25, 0x32, 0x4F);
const SColor PanelBorder(255, 0x4A, 0x5A, 0x80);
const SColor ButtonTop(255, 0x3C, 0x7B, 0xE0);
const SColor ButtonBottom(255, 0x2A, 0x5C, 0xB8);
const SColor TextOnDark(255, 0xF5, 0xF7, 0xFA);
const SColor BadColour(255, 0xE0, 0x41, 0x3A);

std::wstring Wide(const std::string& utf8);

// A plain element, optionally filled, that passes the clicks of the buttons inside it to a handler.
class Panel : public ostrel::gui::IGUIElement
{
public:
    Panel(ostrel::gui::IGUIEnvironment* env, ostrel::gui::IGUIElement* parent, const Rect& r);
    bool onEvent(const ostrel::SEvent& event) override;
    void draw() override;
    std::function<bool(ostrel::gui::IGUIElement*)> clicked;
    SColor fill{0, 0, 0, 0};
    // A solid frame of this colour when its alpha is above 0.
    SColor border{0, 0, 0, 0};
};

// A clipped area whose content is dragged up and down (finger or mouse) or moved by the wheel; the content
// is the `content` panel, as tall as setContentHeight says.
class ScrollArea : public ostrel::gui::IGUIElement
{
public:
    ScrollArea(ostrel::gui::IGUIEnvironment* env, ostrel::gui::IGUIElement* parent, const Rect& r);
    bool onEvent(const ostrel::SEvent& event) override;
    void draw() override;
    void setContentHeight(int h);
    void setOffset(int y);
    int offset() const { return Offset; }
    int contentHeight() const { return ContentHeight; }
    Panel* content = nullptr;
    std::function<void()> scrolled;

private:
    int ContentHeight = 0;
    int Offset = 0;
    bool Dragging = false;
    int LastY = 0;
};

// The catalogue's game list: rows of 70 points with icon, name, price, stars, review count and the "new"
// badge; a row tapped without dragging is selected.
class GameTable : public ostrel::gui::IGUIElement
{
public:
    GameTable(IGPScreens& screens, ostrel::gui::IGUIEnvironment* env, ostrel::gui::IGUIElement* parent,
              const Rect& r);
    bool onEvent(const ostrel::SEvent& event) override;
    void draw() override;
    void reloadData();
    void scrollToTop() { Offset = 0; }
    void deselect() { Highlighted = -1; }
    int rowCount() const { return Rows; }
    int offset() const { return Offset; }
    int highlighted() const { return Highlighted; }
    static constexpr int RowHeight = 70;
    std::function<void(int row)> selected;

private:
    void drawRow(int row, const Rect& box, const Rect& clip);
    IGPScreens& Screens;
    int Rows = 0;
    int Offset = 0;
    int Highlighted = -1;
    int PressY = 0;
    int LastY = 0;
    bool Pressed = false;
    bool Dragged = false;
    std::vector<std::pair<const platform::Image*, IGPTexturePtr>> Cache;
};

// The large white spinner shown while a link opens.
class Spinner : public ostrel::gui::IGUIElement
{
public:
    Spinner(ostrel::gui::IGUIEnvironment* env, ostrel::gui::IGUIElement* parent, const Rect& r);
    void draw() override;
};

// Deletes the game's not-yet-seen marker file from the Documents folder when there is one.
void ForgetNewMark(const IGPGame& game);

// Draws a text in a box through the font, clipped to the clip rectangle.
void DrawText(ostrel::gui::IGUIFont* font, const std::string& text, const Rect& box, SColor colour,
              bool hcentre, const Rect* clip);
} // namespace igp_screens
