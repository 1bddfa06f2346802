/*
 * Implements a pop-up menu of items, each text or a separator and each with enabled, checked and
 * command id flags, stacked vertically; any item may own a nested CGUIContextMenu child shown to
 * its right. recalculateSize caches each item's PosY and Dim from the menu font, resizes the menu
 * and places the sub-menus; highlight, sendClick and draw read those cached values, so every item
 * or text change runs it. Mouse moves call highlight and a left release calls sendClick, and both
 * ask an open sub-menu before this menu. A chosen enabled leaf item reports
 * EGET_MENU_ITEM_SELECTED to the parent or, once the menu has no parent, to EventParent. Items
 * hold a reference to their sub-menus and drop it when the item goes.
 */
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include <algorithm>

namespace ostrel
{
namespace gui
{
namespace
{
// True only for elements strictly below ancestor; the element itself does not count, and null
// gives false.
bool isDescendant(const IGUIElement* ancestor, const IGUIElement* element)
{
    for (const IGUIElement* e = element ? element->getParent() : nullptr; e; e = e->getParent())
        if (e == ancestor) return true;
    return false;
}

// Item k's keys end in the character k modulo 256; item 0's NUL ends them at the bare name.
core::stringc itemKey(const char* base, u32 k)
{
    // Example: base "Text" with k = 2 gives "Text" followed by the character of code 2.
    core::stringc key = base;
    const char suffix = static_cast<char>(k % 256);
    if (suffix) key += suffix;
    return key;
}
} // namespace

CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(environment, parent, id, rectangle), Pos(rectangle.UpperLeftCorner),
      EventParent(nullptr), LastFont(nullptr), ChangeTime(0), HighLighted(-1), AllowFocus(allowFocus)
{
    recalculateSize();
    if (getFocus && Environment) Environment->setFocus(this);
    setNotClipped(true);
    updateAbsolutePosition();
}

CGUIContextMenu::~CGUIContextMenu()
{
    // Drops the reference each item holds on its sub-menu and the one held on the cached font.
    for (SItem& item : Items)
        if (item.SubMenu) item.SubMenu->drop();
    if (LastFont) LastFont->drop();
}

u32 CGUIContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked)
{
    SItem item;
    // A null text marks a separator and is stored as empty, so addItem(L"") makes an ordinary
    // empty item.
    item.Text = text ? text : L"";
    item.IsSeparator = text == nullptr;
    item.Enabled = enabled;
    item.Checked = checked;
    item.CommandId = commandId;
    if (hasSubMenu)
    {
        // The sub-menu is a child of this menu with the item's command id as its id, starts
        // hidden, and may not take focus. The creation reference becomes the item's reference.
        item.SubMenu =
            new CGUIContextMenu(Environment, this, commandId, core::rect<s32>(0, 0, 100, 100), false, false);
        item.SubMenu->setVisible(false);
    }
    Items.push_back(item);
    recalculateSize();
    // Example: on a menu with 3 items this returns 3.
    return static_cast<u32>(Items.size() - 1);
}

void CGUIContextMenu::addSeparator()
{
    // Separators get command id -1.
    addItem(nullptr, -1, true, false, false);
}

const wchar_t* CGUIContextMenu::getItemText(u32 idx) const
{
    return idx < Items.size() ? Items[idx].Text.c_str() : nullptr;
}

void CGUIContextMenu::setItemText(u32 idx, const wchar_t* text)
{
    if (idx >= Items.size()) return;
    Items[idx].Text = text ? text : L"";
    // Width depends on the text, so layout is redone.
    recalculateSize();
}

bool CGUIContextMenu::isItemEnabled(u32 idx) const
{
    // Out-of-range indexes read as false, as do the checked queries below.
    return idx < Items.size() && Items[idx].Enabled;
}

void CGUIContextMenu::setItemEnabled(u32 idx, bool enabled)
{
    if (idx < Items.size()) Items[idx].Enabled = enabled;
}

bool CGUIContextMenu::isItemChecked(u32 idx) const
{
    return idx < Items.size() && Items[idx].Checked;
}

void CGUIContextMenu::setItemChecked(u32 idx, bool checked)
{
    if (idx < Items.size()) Items[idx].Checked = checked;
}

s32 CGUIContextMenu::getItemCommandId(u32 idx) const
{
    // Out of range gives -1, the same value addSeparator stores.
    return idx < Items.size() ? Items[idx].CommandId : -1;
}

void CGUIContextMenu::setItemCommandId(u32 idx, s32 id)
{
    if (idx < Items.size()) Items[idx].CommandId = id;
}

IGUIContextMenu* CGUIContextMenu::getSubMenu(u32 idx) const
{
    return idx < Items.size() ? Items[idx].SubMenu : nullptr;
}

core::dimension2d<s32> CGUIContextMenu::getItemDim(u32 idx) const
{
    return idx < Items.size() ? Items[idx].Dim : core::dimension2d<s32>(0, 0);
}

s32 CGUIContextMenu::getItemPosY(u32 idx) const
{
    return idx < Items.size() ? Items[idx].PosY : 0;
}

void CGUIContextMenu::removeItem(u32 idx)
{
    if (idx >= Items.size()) return;
    // The sub-menu stays a hidden child until the menu goes.
    if (Items[idx].SubMenu) Items[idx].SubMenu->drop();
    // Later items move down one index, and recalculateSize moves their PosY up by the removed
    // height.
    Items.erase(Items.begin() + idx);
    recalculateSize();
}

void CGUIContextMenu::removeAllItems()
{
    for (SItem& item : Items)
        if (item.SubMenu) item.SubMenu->drop();
    Items.clear();
    // With no items the menu shrinks to 100x10.
    recalculateSize();
}

void CGUIContextMenu::setSubMenu(u32 index, CGUIContextMenu* menu)
{
    if (index >= Items.size()) return;
    // Any previous sub-menu's reference is dropped before the new one is stored.
    if (Items[index].SubMenu) Items[index].SubMenu->drop();
    Items[index].SubMenu = menu;
    if (menu)
    {
        menu->setVisible(false);
        // The menu is grabbed, so the item holds its own reference beside whatever the caller
        // holds. A new sub-menu that had focus hands it to this menu, since sub-menus may not keep
        // focus.
        menu->grab();
        menu->AllowFocus = false;
        if (Environment && Environment->getFocus() == menu) Environment->setFocus(this);
    }
    recalculateSize();
}

void CGUIContextMenu::setVisible(bool visible)
{
    // Showing or hiding resets the highlight and closes every sub-menu. ChangeTime restarts the
    // clock that draw gives to the highlighted row's icons.
    HighLighted = -1;
    ChangeTime = os::Timer::getTime();
    for (SItem& item : Items)
        if (item.SubMenu) item.SubMenu->setVisible(false);
    IGUIElement::setVisible(visible);
}

void CGUIContextMenu::closeAllSubMenus()
{
    for (SItem& item : Items)
        if (item.SubMenu) item.SubMenu->setVisible(false);
}

bool CGUIContextMenu::hasOpenSubMenu() const
{
    for (const SItem& item : Items)
        if (item.SubMenu && item.SubMenu->isVisible()) return true;
    return false;
}

void CGUIContextMenu::setEventParent(IGUIElement* parent)
{
    EventParent = parent;
    // Passed down the whole sub-menu tree, so a selection at any depth reaches the same receiver
    // once menus lose their parent.
    for (SItem& item : Items)
        if (item.SubMenu) item.SubMenu->setEventParent(parent);
}

void CGUIContextMenu::recalculateSize()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    // Without a menu font the layout stays as it is; draw re-runs it when refreshFont sees a font
    // appear.
    if (!font) return;

    // Width is at least 100; each text item is its text width plus 40, and separators are 100x10
    // and never widen the menu. Example: items 16 pixels high with text widths 50 and 90 get PosY
    // 3 and 19, widths 90 and 130, menu width 130 and height 3 + 32 + 5 = 40.
    s32 width = 100, y = 3;
    for (SItem& item : Items)
    {
        if (item.IsSeparator)
            item.Dim = core::dimension2d<s32>(100, 10);
        else
        {
            item.Dim = font->getDimension(item.Text.c_str());
            item.Dim.Width += 40;
            width = std::max(width, item.Dim.Width);
        }
        item.PosY = y;
        y += item.Dim.Height;
    }
    s32 height = std::max(y + 5, 10);
    if (Items.empty())
    {
        width = 100;
        height = 10;
    }
    // Only the size changes; the upper-left corner stays where it was.
    const core::position2d<s32> corner = RelativeRect.UpperLeftCorner;
    setRelativeRect(core::rect<s32>(corner.X, corner.Y, corner.X + width, corner.Y + height));

    for (SItem& item : Items)
        if (item.SubMenu)
        {
            // Sub-menus keep their own size, overlap this menu's right edge by 5 pixels, and
            // top-align with their item. Example: width 130 and PosY 19 put a sub-menu at x 125, y
            // 19.
            const s32 w = item.SubMenu->getAbsoluteRect().getWidth();
            const s32 h = item.SubMenu->getAbsoluteRect().getHeight();
            item.SubMenu->setRelativeRect(
                core::rect<s32>(width - 5, item.PosY, width - 5 + w, item.PosY + h));
        }
}

core::rect<s32> CGUIContextMenu::getHRect(u32 item, const core::rect<s32>& absolute) const
{
    // The item's row band across the full menu width; an out-of-range index returns the whole
    // rectangle unchanged.
    core::rect<s32> r(absolute);
    if (item >= Items.size()) return r;
    r.UpperLeftCorner.Y += Items[item].PosY;
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + Items[item].Dim.Height;
    return r;
}

core::rect<s32> CGUIContextMenu::getRect(u32 item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r = getHRect(item, absolute);
    // The text area starts 20 pixels in, leaving the left margin for the check icon.
    r.UpperLeftCorner.X += 20;
    return r;
}

bool CGUIContextMenu::highlight(const core::position2d<s32>& p, bool canOpenSubMenu)
{
    // The first open sub-menu gets the point first. If anything in it, at any depth, is hit, this
    // menu highlights the item owning it, so the whole path stays lit.
    s32 openItem = -1;
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].SubMenu && Items[i].SubMenu->isVisible())
        {
            if (Items[i].SubMenu->highlight(p, canOpenSubMenu))
            {
                HighLighted = static_cast<s32>(i);
                ChangeTime = os::Timer::getTime();
                return true;
            }
            openItem = static_cast<s32>(i);
            break;
        }

    for (size_t i = 0; i < Items.size(); ++i)
        if (isInside(p, getHRect(static_cast<u32>(i), AbsoluteRect)))
        {
            HighLighted = static_cast<s32>(i);
            ChangeTime = os::Timer::getTime();
            for (size_t j = 0; j < Items.size(); ++j)
                if (Items[j].SubMenu)
                {
                    if (j != i)
                        Items[j].SubMenu->setVisible(false);
                    else if (canOpenSubMenu)
                        Items[j].SubMenu->setVisible(true);
                }
            return true;
        }
    // Off every row, the highlight falls back to the item whose sub-menu is open, or -1, and no
    // sub-menu is opened or closed.
    HighLighted = openItem;
    return false;
}

void CGUIContextMenu::sendSelected()
{
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = EGET_MENU_ITEM_SELECTED;
    // The parent is preferred; EventParent is used only when the menu has none.
    if (Parent)
        Parent->onEvent(event);
    else if (EventParent)
        EventParent->onEvent(event);
}

u32 CGUIContextMenu::sendClick(const core::position2d<s32>& p)
{
    // An open sub-menu answers first, and any nonzero answer from it is passed up.
    for (SItem& item : Items)
        if (item.SubMenu && item.SubMenu->isVisible())
        {
            const u32 answer = item.SubMenu->sendClick(p);
            if (answer != 0) return answer;
            break;
        }
    // Returns 0 when the click is off this menu or no valid item is highlighted, 2 for a disabled
    // item, a separator or a sub-menu owner, and 1 after reporting a selection.
    if (!isPointInside(p)) return 0;
    if (HighLighted < 0 || HighLighted >= static_cast<s32>(Items.size())) return 0;
    const SItem& item = Items[static_cast<size_t>(HighLighted)];
    if (!item.Enabled || item.IsSeparator || item.SubMenu) return 2;
    sendSelected();
    return 1;
}

bool CGUIContextMenu::onEvent(const SEvent& event)
{
    // A disabled menu handles nothing and passes every event on.
    if (!IsEnabled) return Parent ? Parent->onEvent(event) : false;
    switch (event.EventType)
    {
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
        {
            // Focus moving into one of this menu's descendants keeps it open, and menus that may
            // not take focus ignore the loss; any other focus loss removes the menu.
            if (isDescendant(this, event.GUIEvent.Element) || !AllowFocus) break;
            // Leaving the parent: a click still on its way reaches the old parent through the event parent.
            setEventParent(Parent);
            remove();
            return false;
        }
        // Sub-menus consume their own focus notice, so it does not travel on to the parent.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && event.GUIEvent.Caller == this && !AllowFocus)
            return true;
        break;
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_LMOUSE_LEFT_UP:
        {
            // The click may end this menu (its parent may drop it); it stays alive until we are done.
            grab();
            const u32 answer = sendClick(p);
            // Focus is given up after a click off the menu or a completed selection; a click on a
            // disabled item, separator or sub-menu owner keeps the menu focused and open.
            if ((answer == 0 || answer == 1) && Environment && Environment->hasFocus(this))
                Environment->removeFocus(this);
            drop();
            return true;
        }
        case EMIE_MOUSE_MOVED:
            // Only the focused menu tracks the pointer; sub-menus, which may not take focus, get
            // their highlight through this menu's recursive highlight call.
            if (Environment && Environment->hasFocus(this)) highlight(p, true);
            return true;
        case EMIE_LMOUSE_PRESSED_DOWN:
            // Presses are consumed here and not passed to the parent.
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return Parent ? Parent->onEvent(event) : false;
}

bool CGUIContextMenu::refreshFont()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    // Returns true when the skin's menu font differs from the one held, including when a font
    // first appears; the new font is grabbed and the old one dropped.
    if (font == LastFont) return false;
    if (LastFont) LastFont->drop();
    LastFont = font;
    if (LastFont) LastFont->grab();
    return true;
}

void CGUIContextMenu::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;
    // A font change redoes the layout before anything is drawn with the cached sizes.
    if (refreshFont()) recalculateSize();
    IGUIFont* font = LastFont;
    IGUISpriteBank* sprites = skin->getSpriteBank();

    skin->draw3DMenuPane(this, AbsoluteRect, nullptr);
    const core::rect<s32>& a = AbsoluteRect;
    const u32 now = os::Timer::getTime();
    for (size_t i = 0; i < Items.size(); ++i)
    {
        const SItem& item = Items[i];
        if (item.IsSeparator)
        {
            // A separator is two 1-pixel lines at PosY + 3 and PosY + 4, shadow above highlight,
            // inset 5 pixels from each side, giving an etched line within its 10-pixel row.
            core::rect<s32> line(a.UpperLeftCorner.X + 5, a.UpperLeftCorner.Y + item.PosY + 3,
                                 a.LowerRightCorner.X - 5, a.UpperLeftCorner.Y + item.PosY + 4);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, nullptr);
            line.UpperLeftCorner.Y += 1;
            line.LowerRightCorner.Y += 1;
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), line, nullptr);
            continue;
        }
        const core::rect<s32> r = getRect(static_cast<u32>(i), a);
        // Only an enabled item gets the filled highlight and highlight text colour; a disabled
        // highlighted row keeps grey text but still animates its icons.
        const bool lit = static_cast<s32>(i) == HighLighted && item.Enabled;
        if (lit)
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT),
                                  core::rect<s32>(a.UpperLeftCorner.X + 5, r.UpperLeftCorner.Y,
                                                  a.LowerRightCorner.X - 5, r.LowerRightCorner.Y),
                                  nullptr);
        const video::SColor colour = lit            ? skin->getColor(EGDC_HIGH_LIGHT_TEXT)
                                     : item.Enabled ? skin->getColor(EGDC_BUTTON_TEXT)
                                                    : skin->getColor(EGDC_GRAY_TEXT);
        if (font) font->draw(item.Text.c_str(), r, colour, false, true, nullptr);
        if (sprites)
        {
            const bool highlighted = static_cast<s32>(i) == HighLighted;
            // Icons are centred 7 pixels inside the text area's edges: the arrow at (2 * right -
            // 15) / 2 and the check at (2 * left - 15) / 2. Example: left 120 gives x (240 - 15) /
            // 2 = 112. Only the highlighted row gets ChangeTime and the current time, so only its
            // icons animate from the moment the highlight changed.
            const s32 middleY = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
            if (item.SubMenu)
                sprites->draw2DSprite(skin->getIcon(EGDI_CURSOR_RIGHT),
                                      core::position2d<s32>((2 * r.LowerRightCorner.X - 15) / 2, middleY),
                                      nullptr, colour, highlighted ? ChangeTime : 0, highlighted ? now : 0,
                                      highlighted, true);
            if (item.Checked)
                sprites->draw2DSprite(skin->getIcon(EGDI_CHECK_BOX_CHECKED),
                                      core::position2d<s32>((2 * r.UpperLeftCorner.X - 15) / 2, middleY),
                                      nullptr, colour, highlighted ? ChangeTime : 0, highlighted ? now : 0,
                                      highlighted, true);
        }
    }
    IGUIElement::draw();
}

void CGUIContextMenu::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addPosition2d("Position", Pos);
    // Under a menu parent, ParentItem is the index of the parent item that owns this menu, or the
    // parent's item count when none does.
    if (Parent && (Parent->getType() == EGUIET_CONTEXT_MENU || Parent->getType() == EGUIET_MENU))
    {
        const auto* owner = static_cast<const IGUIContextMenu*>(Parent);
        u32 i = 0;
        while (i < owner->getItemCount() && owner->getSubMenu(i) != this)
            ++i;
        out->addInt("ParentItem", static_cast<s32>(i));
    }
    out->addInt("ItemCount", static_cast<s32>(Items.size()));
    for (u32 k = 0; k < Items.size(); ++k)
    {
        out->addBool(itemKey("IsSeparator", k).c_str(), Items[k].IsSeparator);
        // Separators write only their flag; other items write Text, CommandID and Enabled.
        if (Items[k].IsSeparator) continue;
        out->addString(itemKey("Text", k).c_str(), Items[k].Text.c_str());
        out->addInt(itemKey("CommandID", k).c_str(), Items[k].CommandId);
        out->addBool(itemKey("Enabled", k).c_str(), Items[k].Enabled);
    }
}

void CGUIContextMenu::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Pos = in->getPosition2d("Position");
    if (Parent && (Parent->getType() == EGUIET_CONTEXT_MENU || Parent->getType() == EGUIET_MENU))
        if (auto* owner = dynamic_cast<CGUIContextMenu*>(Parent))
        {
            const s32 item = in->getInt("ParentItem");
            if (item >= 0) owner->setSubMenu(static_cast<u32>(item), this);
        }
    // Items are rebuilt without sub-menus; a sub-menu links itself to its owner's item through
    // ParentItem in its own deserialization.
    removeAllItems();
    // Every item written leaves at least one attribute, which bounds what a damaged count can ask for.
    const s32 count = std::min(in->getInt("ItemCount"), in->getAttributeCount());
    for (s32 i = 0; i < count; ++i)
    {
        const u32 k = static_cast<u32>(i);
        if (in->getBool(itemKey("IsSeparator", k).c_str()))
            addSeparator();
        else
            addItem(in->getStringW(itemKey("Text", k).c_str()).c_str(),
                    in->getInt(itemKey("CommandID", k).c_str()), in->getBool(itemKey("Enabled", k).c_str()),
                    false, in->getBool(itemKey("Checked", k).c_str()));
    }
    recalculateSize();
}
} // namespace gui
} // namespace ostrel
