/*
 * A scrollable list of text rows with optional icons from a sprite bank, selectable by mouse, by
 * keys and by type-ahead, with per-item colour overrides. Every row shares ItemHeight, taken from
 * the skin's default font whenever recalculateItemHeight runs. That call also sets the range and
 * visibility of the child scroll bar, whose position is the pixel offset that drawing, mouse
 * mapping and recalculateScrollPos all use. Selection changes go to the parent as list box GUI
 * events through sendEvent. Items and their override colours round-trip through attribute names
 * built by itemLabel.
 */
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIScrollBar.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include <algorithm>
#include <utility>

namespace ostrel
{
namespace gui
{
// The scroll bar is a child at the right edge, one skin scroll-bar size wide (16 without a skin),
// and hidden until the rows overflow.
CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle, bool clip, bool drawBack, bool moveOverSelect)
    : IGUIListBox(environment, parent, id, rectangle), Selected(-1), ItemHeight(0), TotalItemHeight(0),
      ItemsIconWidth(0), Font(nullptr), IconBank(nullptr), ScrollBar(nullptr), Selecting(false),
      DrawBack(drawBack), MoveOverSelect(moveOverSelect), SelectTime(0), AutoScroll(true), LastKeyTime(0)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    const s32 s = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;
    const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    ScrollBar = new CGUIScrollBar(false, Environment, this, 0, core::rect<s32>(w - s, 0, w, h), !clip);
    ScrollBar->setSubElement(true);
    ScrollBar->setTabStop(false);
    ScrollBar->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    ScrollBar->setVisible(false);
    ScrollBar->setPos(0);

    setNotClipped(!clip);
    setTabStop(true);
    setTabOrder(-1);
    // updateAbsolutePosition also runs recalculateItemHeight, which uses ScrollBar, so the bar
    // must exist before this call.
    updateAbsolutePosition();
}

// ScrollBar drops the reference from its new; Font and IconBank drop the references this class
// grabbed.
CGUIListBox::~CGUIListBox()
{
    if (ScrollBar) ScrollBar->drop();
    if (Font) Font->drop();
    if (IconBank) IconBank->drop();
}

const wchar_t* CGUIListBox::getListItem(u32 id) const
{
    return id < Items.size() ? Items[id].text.c_str() : nullptr;
}

s32 CGUIListBox::getIcon(u32 index) const
{
    return index < Items.size() ? Items[index].icon : -1;
}

// A null text becomes an empty row. The height update resizes the scroll range, and the icon
// column widens if this icon is wider. The return value is the new item's index.
u32 CGUIListBox::addItem(const wchar_t* text, s32 icon)
{
    ListItem item;
    item.text = text ? text : L"";
    item.icon = icon;
    Items.push_back(item);
    recalculateItemHeight();
    recalculateItemWidth(icon);
    return static_cast<u32>(Items.size() - 1);
}

// An index past the end appends the item, and the index actually used is returned.
s32 CGUIListBox::insertItem(u32 index, const wchar_t* text, s32 icon)
{
    if (index > Items.size()) index = static_cast<u32>(Items.size());
    ListItem item;
    item.text = text ? text : L"";
    item.icon = icon;
    Items.insert(Items.begin() + index, item);
    recalculateItemHeight();
    recalculateItemWidth(icon);
    return static_cast<s32>(index);
}

void CGUIListBox::setItem(u32 index, const wchar_t* text, s32 icon)
{
    if (index >= Items.size()) return;
    Items[index].text = text ? text : L"";
    Items[index].icon = icon;
    recalculateItemHeight();
    recalculateItemWidth(icon);
}

void CGUIListBox::removeItem(u32 index)
{
    if (index >= Items.size()) return;
    // Keeps Selected on the same item. Removing the selected item clears the selection, and
    // removing an earlier one shifts it down, so Selected 5 becomes 4 when item 2 goes.
    if (static_cast<s32>(index) == Selected)
        Selected = -1;
    else if (static_cast<s32>(index) < Selected)
    {
        --Selected;
        SelectTime = os::Timer::getTime();
    }
    Items.erase(Items.begin() + index);
    recalculateItemHeight();
}

void CGUIListBox::swapItems(u32 index1, u32 index2)
{
    if (index1 >= Items.size() || index2 >= Items.size()) return;
    // Selected stays on its index, so it follows whatever item ends up there.
    std::swap(Items[index1], Items[index2]);
}

void CGUIListBox::clear()
{
    Items.clear();
    ItemsIconWidth = 0;
    Selected = -1;
    // Resetting the bar to 0 shows the top of the now empty list.
    if (ScrollBar) ScrollBar->setPos(0);
    recalculateItemHeight();
}

void CGUIListBox::setSpriteBank(IGUISpriteBank* bank)
{
    if (bank == IconBank) return;
    if (IconBank) IconBank->drop();
    IconBank = bank;
    if (IconBank) IconBank->grab();
}

// Any out-of-range index, including -1, clears the selection; the result is then scrolled into
// view.
void CGUIListBox::setSelected(s32 index)
{
    Selected = index >= 0 && static_cast<u32>(index) < Items.size() ? index : -1;
    SelectTime = os::Timer::getTime();
    recalculateScrollPos();
}

// ItemHeight changes only when the skin's font changes: a font whose "A" is 14 tall gives rows of
// 18. The bar's maximum is the overflow, so 10 rows of 18 in a box 100 tall give 80. When
// everything fits, the maximum is negative and the bar is hidden.
void CGUIListBox::recalculateItemHeight()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    if (font != Font)
    {
        if (Font) Font->drop();
        Font = font;
        if (Font) Font->grab();
        ItemHeight = Font ? Font->getDimension(L"A").Height + 4 : 0;
    }
    TotalItemHeight = ItemHeight * static_cast<s32>(Items.size());
    ScrollBar->setMax(TotalItemHeight - AbsoluteRect.getHeight());
    ScrollBar->setVisible(AbsoluteRect.getHeight() < TotalItemHeight);
}

// The icon column is as wide as the widest first frame among icons added. Icons outside the bank,
// or without a frame or rectangle, are ignored, and the width never shrinks here.
void CGUIListBox::recalculateItemWidth(s32 icon)
{
    if (!IconBank || icon < 0 || static_cast<size_t>(icon) >= IconBank->getSprites().size()) return;
    const SGUISprite& sprite = IconBank->getSprites()[static_cast<size_t>(icon)];
    if (sprite.Frames.empty() || sprite.Frames[0].rectNumber >= IconBank->getPositions().size()) return;
    const s32 w = IconBank->getPositions()[sprite.Frames[0].rectNumber].getWidth();
    if (w > ItemsIconWidth) ItemsIconWidth = w;
}

// p is the top of the target row, measured from the top of the view; with no selection the target
// is the end of the list. A row above the view is scrolled to the top, and one below is scrolled
// until its bottom meets the box's bottom. For example, rows of 18, a box 100 tall, scroll 0 and
// Selected 6 give p = 108, then position 108 - 100 + 18 = 26.
void CGUIListBox::recalculateScrollPos()
{
    if (!AutoScroll) return;
    const s32 p = (Selected == -1 ? TotalItemHeight : Selected * ItemHeight) - ScrollBar->getPos();
    if (p < 0)
        ScrollBar->setPos(ScrollBar->getPos() + p);
    else if (p > AbsoluteRect.getHeight() - ItemHeight)
        ScrollBar->setPos(ScrollBar->getPos() + p - AbsoluteRect.getHeight() + ItemHeight);
}

void CGUIListBox::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    recalculateItemHeight();
}

// Without a parent nobody hears the event, so nothing is built.
void CGUIListBox::sendEvent(s32 kind)
{
    if (!Parent) return;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    e.GUIEvent.Element = nullptr;
    e.GUIEvent.EventType = kind;
    Parent->onEvent(e);
}

// Maps a screen y to a row and clamps it. With top 50, scroll 26, rows of 18 and y 100, the row is
// (100 - 50 - 1 + 26) / 18 = 4. An empty list ends with Selected at -1, and with ItemHeight 0 the
// old index is only clamped.
void CGUIListBox::selectNew(s32 ypos, bool onlyHover)
{
    const u32 now = os::Timer::getTime();
    const s32 old = Selected;
    if (ItemHeight != 0)
        Selected = (ypos - AbsoluteRect.UpperLeftCorner.Y - 1 + ScrollBar->getPos()) / ItemHeight;
    if (Selected < 0) Selected = 0;
    if (Selected >= static_cast<s32>(Items.size())) Selected = static_cast<s32>(Items.size()) - 1;
    recalculateScrollPos();
    // A second click on the same item soon after the first selects it again.
    if (!onlyHover)
        sendEvent(Selected == old && now < SelectTime + 500 ? EGET_LISTBOX_SELECTED_AGAIN
                                                            : EGET_LISTBOX_CHANGED);
    SelectTime = now;
}

// A case-sensitive prefix test of the item text against KeyBuffer.
bool CGUIListBox::beginsWith(const core::stringw& text) const
{
    return text.size() >= KeyBuffer.size() && text.compare(0, KeyBuffer.size(), KeyBuffer) == 0;
}

// Characters typed within 500 ms extend KeyBuffer, otherwise the buffer restarts. Repeating the
// same single character keeps the buffer at one character, so repeated presses step through the
// items that begin with it. The search starts after the selection and wraps round up to and
// including it.
void CGUIListBox::typeAhead(wchar_t c)
{
    const u32 now = os::Timer::getTime();
    if (now - LastKeyTime >= 500)
        KeyBuffer = core::stringw(1, c);
    else if (!(KeyBuffer.size() == 1 && KeyBuffer[0] == c))
        KeyBuffer += c;
    LastKeyTime = now;

    const s32 start = Selected;
    // A longer buffer that still matches the current item keeps that item.
    if (start >= 0 && KeyBuffer.size() > 1 && beginsWith(Items[static_cast<size_t>(start)].text)) return;
    // While dragging or in hover-select mode, no change event is sent, but setSelected still moves
    // the selection.
    const bool quiet = Selecting || MoveOverSelect;
    for (s32 current = start + 1; current < static_cast<s32>(Items.size()); ++current)
        if (beginsWith(Items[static_cast<size_t>(current)].text))
        {
            if (Selected != current && !quiet) sendEvent(EGET_LISTBOX_CHANGED);
            setSelected(current);
            return;
        }
    for (s32 current = 0; start >= 0 && current <= start; ++current)
        if (beginsWith(Items[static_cast<size_t>(current)].text))
        {
            if (Selected != current && !quiet)
            {
                // Selected is set before this event so the parent reads the new index. In the
                // first loop the event goes out while Selected still holds the old one.
                Selected = current;
                sendEvent(EGET_LISTBOX_CHANGED);
            }
            setSelected(current);
            return;
        }
}

bool CGUIListBox::onEvent(const SEvent& event)
{
    // A disabled list hands every event to the base class.
    if (!IsEnabled) return IGUIElement::onEvent(event);
    switch (event.EventType)
    {
    case EET_KEY_INPUT_EVENT:
    {
        const s32 key = event.KeyInput.Key;
        // Six key codes move the selection: 0x21 and 0x22 a page back or forward, 0x23 to the last
        // row, 0x24 to the first, 0x26 back one and 0x28 forward one.
        if (event.KeyInput.PressedDown &&
            (key == 0x21 || key == 0x22 || key == 0x23 || key == 0x24 || key == 0x26 || key == 0x28))
        {
            const s32 old = Selected;
            const s32 count = static_cast<s32>(Items.size());
            // Without a font rows have no height and a page is one row.
            const s32 page = ItemHeight > 0 ? AbsoluteRect.getHeight() / ItemHeight : 1;
            // With rows of 18 in a box 100 tall, a page is 5 rows.
            switch (key)
            {
            case 0x21:
                Selected -= page;
                break;
            case 0x22:
                Selected += page;
                break;
            case 0x23:
                Selected = count - 1;
                break;
            case 0x24:
                Selected = 0;
                break;
            case 0x26:
                Selected -= 1;
                break;
            default:
                Selected += 1;
                break;
            }
            // The result is clamped into the list, and an empty list ends with no selection.
            if (Selected >= count)
                Selected = count - 1;
            else if (Selected < 0)
                Selected = 0;
            if (count == 0) Selected = -1;
            recalculateScrollPos();
            if (Selected != old && !Selecting && !MoveOverSelect) sendEvent(EGET_LISTBOX_CHANGED);
            return true;
        }
        // Releasing 0x20 or 0x0D reports the current item as selected again, whatever the
        // selection.
        if (!event.KeyInput.PressedDown && (key == 0x20 || key == 0x0D))
        {
            sendEvent(EGET_LISTBOX_SELECTED_AGAIN);
            return true;
        }
        // Any other press that carries a character feeds type-ahead and is consumed.
        if (event.KeyInput.PressedDown && event.KeyInput.Char)
        {
            typeAhead(event.KeyInput.Char);
            return true;
        }
        break;
    }
    case EET_GUI_EVENT:
        // Scroll bar changes need no work here, because draw reads the bar's position each frame.
        if (event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED && event.GUIEvent.Caller == ScrollBar)
            return true;
        // Losing focus ends a drag selection.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Selecting = false;
        break;
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        // A press only starts selecting; the selection and its event happen on release inside the
        // box.
        case EMIE_LMOUSE_PRESSED_DOWN:
            Selecting = true;
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            Selecting = false;
            if (isPointInside(p)) selectNew(p.Y);
            return true;
        case EMIE_MOUSE_MOVED:
            if ((Selecting || MoveOverSelect) && isPointInside(p))
            {
                selectNew(p.Y, true);
                return true;
            }
            break;
        case EMIE_MOUSE_WHEEL:
            // Each wheel step scrolls 10 pixels, and a positive wheel value moves toward the top.
            ScrollBar->setPos(ScrollBar->getPos() - static_cast<s32>(event.MouseInput.Wheel) * 10);
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

video::SColor CGUIListBox::getItemDefaultColor(EGUI_LISTBOX_COLOR colourType) const
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return video::SColor(255, 0, 0, 0);
    switch (colourType)
    {
    case EGUI_LBC_TEXT:
        return skin->getColor(EGDC_BUTTON_TEXT);
    case EGUI_LBC_TEXT_HIGHLIGHT:
        return skin->getColor(EGDC_HIGH_LIGHT_TEXT);
    case EGUI_LBC_ICON:
        return skin->getColor(EGDC_ICON);
    case EGUI_LBC_ICON_HIGHLIGHT:
        return skin->getColor(EGDC_ICON_HIGH_LIGHT);
    default:
        return video::SColor(255, 0, 0, 0);
    }
}

// Recomputing on every frame picks up a change of the skin's font before any row is placed.
void CGUIListBox::draw()
{
    if (!IsVisible) return;
    recalculateItemHeight();
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;

    // The client area is inset by one pixel at the left, top and bottom, and loses the scroll
    // bar's width while the bar shows. rowRight is read before clipping, so rows keep their full
    // width.
    core::rect<s32> clientClip(AbsoluteRect.UpperLeftCorner.X + 1, AbsoluteRect.UpperLeftCorner.Y + 1,
                               AbsoluteRect.LowerRightCorner.X, AbsoluteRect.LowerRightCorner.Y - 1);
    if (ScrollBar->isVisible()) clientClip.LowerRightCorner.X -= skin->getSize(EGDS_SCROLLBAR_SIZE);
    const s32 rowRight = clientClip.LowerRightCorner.X;
    clientClip.clipAgainst(AbsoluteClippingRect);

    skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, AbsoluteRect,
                           &clientClip);

    const s32 scroll = ScrollBar->getPos();
    core::rect<s32> row(AbsoluteRect.UpperLeftCorner.X + 1, AbsoluteRect.UpperLeftCorner.Y - scroll, rowRight,
                        AbsoluteRect.UpperLeftCorner.Y + ItemHeight - scroll);
    const u32 now = os::Timer::getTime();
    for (s32 i = 0; i < static_cast<s32>(Items.size()); ++i)
    {
        // Only rows that overlap the box vertically are drawn, but every row's rectangle is
        // advanced.
        if (row.LowerRightCorner.Y >= AbsoluteRect.UpperLeftCorner.Y &&
            row.UpperLeftCorner.Y <= AbsoluteRect.LowerRightCorner.Y)
        {
            const bool selected = i == Selected;
            const ListItem& item = Items[static_cast<size_t>(i)];
            if (selected) skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), row, &clientClip);
            if (Font)
            {
                core::rect<s32> textRect = row;
                textRect.UpperLeftCorner.X += 3;
                if (IconBank && item.icon >= 0)
                {
                    const EGUI_LISTBOX_COLOR type = selected ? EGUI_LBC_ICON_HIGHLIGHT : EGUI_LBC_ICON;
                    // The icon is placed at the middle of the icon column and the middle of the
                    // row.
                    const core::position2d<s32> at(textRect.UpperLeftCorner.X + ItemsIconWidth / 2,
                                                   textRect.UpperLeftCorner.Y + textRect.getHeight() / 2);
                    IconBank->draw2DSprite(static_cast<u32>(item.icon), at, &clientClip,
                                           item.OverrideColors[type].Use ? item.OverrideColors[type].Color
                                                                         : getItemDefaultColor(type),
                                           selected ? SelectTime : 0, selected ? now : 0, false, true);
                }
                // Text starts after a 3 pixel margin, the icon column and 3 more pixels, even for
                // rows without an icon.
                textRect.UpperLeftCorner.X += ItemsIconWidth + 3;
                const EGUI_LISTBOX_COLOR type = selected ? EGUI_LBC_TEXT_HIGHLIGHT : EGUI_LBC_TEXT;
                Font->draw(item.text.c_str(), textRect,
                           item.OverrideColors[type].Use ? item.OverrideColors[type].Color
                                                         : getItemDefaultColor(type),
                           false, true, &clientClip);
            }
        }
        row.UpperLeftCorner.Y += ItemHeight;
        row.LowerRightCorner.Y += ItemHeight;
    }
    IGUIElement::draw();
}

void CGUIListBox::setItemOverrideColor(u32 index, const video::SColor& colour)
{
    if (index >= Items.size()) return;
    // Sets every colour kind of the item at once.
    for (auto& c : Items[index].OverrideColors)
    {
        c.Use = true;
        c.Color = colour;
    }
}

void CGUIListBox::setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType, const video::SColor& colour)
{
    // Out-of-range items or colour kinds are ignored here and in the accessors below; getters then
    // return false or opaque black.
    if (index >= Items.size() || colourType < 0 || colourType >= EGUI_LBC_COUNT) return;
    Items[index].OverrideColors[colourType].Use = true;
    Items[index].OverrideColors[colourType].Color = colour;
}

void CGUIListBox::clearItemOverrideColor(u32 index)
{
    if (index >= Items.size()) return;
    for (auto& c : Items[index].OverrideColors)
        c.Use = false;
}

void CGUIListBox::clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType)
{
    if (index >= Items.size() || colourType < 0 || colourType >= EGUI_LBC_COUNT) return;
    Items[index].OverrideColors[colourType].Use = false;
}

bool CGUIListBox::hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const
{
    if (index >= Items.size() || colourType < 0 || colourType >= EGUI_LBC_COUNT) return false;
    return Items[index].OverrideColors[colourType].Use;
}

video::SColor CGUIListBox::getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const
{
    if (index >= Items.size() || colourType < 0 || colourType >= EGUI_LBC_COUNT)
        return video::SColor(255, 0, 0, 0);
    return Items[index].OverrideColors[colourType].Color;
}

// Gives the attribute names of one colour kind's flag and colour, or false for an out-of-range
// kind.
bool CGUIListBox::getSerializationLabels(EGUI_LISTBOX_COLOR colourType, core::stringc& useLabel,
                                         core::stringc& colourLabel)
{
    static const char* const labels[EGUI_LBC_COUNT][2] = {{"UseColText", "ColText"},
                                                          {"UseColTextHl", "ColTextHl"},
                                                          {"UseColIcon", "ColIcon"},
                                                          {"UseColIconHl", "ColIconHl"}};
    if (colourType < 0 || colourType >= EGUI_LBC_COUNT) return false;
    useLabel = labels[colourType][0];
    colourLabel = labels[colourType][1];
    return true;
}

namespace
{
// Item i's names end in the character i modulo 256; item 0's NUL ends them at the bare label.
core::stringc itemLabel(const core::stringc& base, u32 i)
{
    core::stringc label = base;
    // Items 256 apart get the same suffix, for example items 1 and 257.
    const char suffix = static_cast<char>(i % 256);
    if (suffix) label += suffix;
    return label;
}
} // namespace

void CGUIListBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("AutoScroll", AutoScroll);
    // ItemCount is written first so reading knows how many items to look up.
    out->addInt("ItemCount", static_cast<s32>(Items.size()));
    for (u32 i = 0; i < Items.size(); ++i)
    {
        out->addString(itemLabel("text", i).c_str(), Items[i].text.c_str());
        for (s32 c = 0; c < EGUI_LBC_COUNT; ++c)
        {
            core::stringc useLabel, colourLabel;
            getSerializationLabels(static_cast<EGUI_LISTBOX_COLOR>(c), useLabel, colourLabel);
            out->addBool(itemLabel(useLabel, i).c_str(), Items[i].OverrideColors[c].Use);
            // A colour is written only when its flag is set.
            if (Items[i].OverrideColors[c].Use)
                out->addColor(itemLabel(colourLabel, i).c_str(), Items[i].OverrideColors[c].Color);
        }
    }
}

void CGUIListBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // Clearing first makes the loaded items replace the current ones rather than append to them.
    clear();
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    AutoScroll = in->getBool("AutoScroll");
    IGUIElement::deserializeAttributes(in, options);
    // Every item written leaves attributes, which bounds what a damaged count can ask for.
    const s32 count = std::min(in->getInt("ItemCount"), in->getAttributeCount());
    for (s32 i = 0; i < count; ++i)
    {
        // Icons are not saved, so every restored item has icon -1.
        const u32 index = addItem(in->getStringW(itemLabel("text", static_cast<u32>(i)).c_str()).c_str(), -1);
        for (s32 c = 0; c < EGUI_LBC_COUNT; ++c)
        {
            core::stringc useLabel, colourLabel;
            getSerializationLabels(static_cast<EGUI_LISTBOX_COLOR>(c), useLabel, colourLabel);
            Items[index].OverrideColors[c].Use =
                in->getBool(itemLabel(useLabel, static_cast<u32>(i)).c_str());
            // A colour is read only when its flag was set; otherwise the item keeps its default.
            if (Items[index].OverrideColors[c].Use)
                Items[index].OverrideColors[c].Color =
                    in->getColor(itemLabel(colourLabel, static_cast<u32>(i)).c_str());
        }
    }
}
} // namespace gui
} // namespace ostrel
