/*
 * Lays out and draws a horizontal menu bar whose items sit side by side across the top of the
 * parent, each opening its submenu beneath it. recalculateSize measures every item with the skin's
 * menu font, stores its x offset in PosY and its size in Dim, and places each submenu under its
 * item. getRect and getHRect turn those offsets into screen rectangles for drawing. onEvent takes
 * focus on a press, closes submenus when focus leaves the bar and its children, and uses the
 * shared HighLighted index and open submenus to follow the mouse. draw re-measures first whenever
 * the skin font has changed.
 */
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"

namespace ostrel
{
namespace gui
{
CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
    : CGUIContextMenu(environment, parent, id, rectangle, false, true)
{
    // Unlike a pop-up, the bar stays inside its parent.
    setNotClipped(false);
    Type = EGUIET_MENU;
    recalculateSize();
}

// Without a font, and given a parent and skin, the bar falls back to the parent's width and the
// skin's menu height; without a parent or skin it keeps its rectangle.
void CGUIMenu::recalculateSize()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    if (!font)
    {
        if (Parent && skin)
        {
            RelativeRect = core::rect<s32>(0, 0, Parent->getAbsoluteRect().LowerRightCorner.X,
                                           skin->getSize(EGDS_MENU_HEIGHT));
            DesiredRect = RelativeRect;
        }
        return;
    }
    // Every item and the bar share one height taken from the font, so separators get zero width
    // but the full height.
    const s32 height = font->getDimension(L"A").Height + 5;
    s32 x = 0;
    for (SItem& item : Items)
    {
        if (item.IsSeparator)
            item.Dim = core::dimension2d<s32>(0, height);
        else
        {
            item.Dim = font->getDimension(item.Text.c_str());
            // A 20 pixel margin frames the text. For example, texts 30 and 32 pixels wide give
            // widths 50 and 52, PosY values 0 and 50, and x ends at 102.
            item.Dim.Width += 20;
        }
        item.PosY = x;
        x += item.Dim.Width;
    }
    // The bar spans the whole parent; only a parent-less bar shrinks to the summed item widths.
    const s32 width = Parent ? Parent->getAbsoluteRect().getWidth() : x;
    setRelativeRect(core::rect<s32>(0, 0, width, height));

    // This pass runs after every item has its PosY and the bar its height, so each submenu opens
    // just below its item.
    for (SItem& item : Items)
        if (item.SubMenu)
        {
            const s32 w = item.SubMenu->getAbsoluteRect().getWidth();
            const s32 h = item.SubMenu->getAbsoluteRect().getHeight();
            item.SubMenu->setRelativeRect(core::rect<s32>(item.PosY, height, item.PosY + w - 5, height + h));
        }
}

// An index past the end yields the whole rectangle unchanged. Otherwise the result keeps the bar's
// full height and narrows to the item's x range.
core::rect<s32> CGUIMenu::getHRect(u32 item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r(absolute);
    if (item >= Items.size()) return r;
    r.UpperLeftCorner.X += Items[item].PosY;
    r.LowerRightCorner.X = r.UpperLeftCorner.X + Items[item].Dim.Width;
    return r;
}

core::rect<s32> CGUIMenu::getRect(u32 item, const core::rect<s32>& absolute) const
{
    return getHRect(item, absolute);
}

// Stretches the desired width to the parent's current width before the base computes absolute
// rectangles, so the bar follows a resized parent.
void CGUIMenu::updateAbsolutePosition()
{
    if (Parent) DesiredRect.LowerRightCorner.X = Parent->getAbsoluteRect().getWidth();
    IGUIElement::updateAbsolutePosition();
}

bool CGUIMenu::onEvent(const SEvent& event)
{
    // A disabled bar handles nothing itself and forwards every event to its parent.
    if (!IsEnabled) return Parent ? Parent->onEvent(event) : false;
    switch (event.EventType)
    {
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
        {
            bool inside = false;
            // Climbs from the parent of the newly focused element. Focus moving into one of the
            // bar's own descendants, such as a submenu, leaves the open menus alone.
            for (const IGUIElement* e = event.GUIEvent.Element ? event.GUIEvent.Element->getParent()
                                                               : nullptr;
                 e; e = e->getParent())
                if (e == this) inside = true;
            if (!inside)
            {
                closeAllSubMenus();
                HighLighted = -1;
            }
        }
        else if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && event.GUIEvent.Caller == this)
        {
            if (!Parent) return false;
            Parent->bringToFront(this);
        }
        break;
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_LMOUSE_PRESSED_DOWN:
        {
            if (Environment && !Environment->hasFocus(this)) Environment->setFocus(this);
            if (Parent) Parent->bringToFront(this);
            // Read before highlight runs, so the second press on the bar can tell that a submenu
            // was already open.
            const bool wasOpen = hasOpenSubMenu();
            if (isInside(p, AbsoluteClippingRect))
            {
                highlight(p, true);
                // A second press on the bar closes what the first opened.
                if (wasOpen) closeAllSubMenus();
            }
            else
            {
                // Presses outside the bar go to the open submenus. When sendClick answers 0 or 1,
                // the bar gives up focus.
                const u32 answer = sendClick(p);
                if ((answer == 0 || answer == 1) && Environment && Environment->hasFocus(this))
                    Environment->removeFocus(this);
                highlight(p, true);
            }
            return true;
        }
        case EMIE_MOUSE_MOVED:
            // Hover only tracks the cursor while the bar has focus. The second argument says
            // whether a submenu is already open.
            if (Environment && Environment->hasFocus(this)) highlight(p, hasOpenSubMenu());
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

void CGUIMenu::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;
    // Item widths depend on the font, so a font change forces a new layout before anything is
    // drawn.
    if (refreshFont()) recalculateSize();
    IGUIFont* font = LastFont;

    skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect);
    for (size_t i = 0; i < Items.size(); ++i)
    {
        const SItem& item = Items[i];
        if (item.IsSeparator) continue;
        const core::rect<s32> r = getRect(static_cast<u32>(i), AbsoluteRect);
        // Disabled items never show the sunken highlight, even when HighLighted points at them,
        // and they draw in grey text.
        const bool lit = static_cast<s32>(i) == HighLighted && item.Enabled;
        if (lit)
            skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_DARK_SHADOW), true, true, r,
                                   &AbsoluteClippingRect);
        const video::SColor colour = lit            ? skin->getColor(EGDC_HIGH_LIGHT_TEXT)
                                     : item.Enabled ? skin->getColor(EGDC_BUTTON_TEXT)
                                                    : skin->getColor(EGDC_GRAY_TEXT);
        if (font) font->draw(item.Text.c_str(), r, colour, true, true, &AbsoluteClippingRect);
    }
    // Children, including open submenus, are drawn after the bar and so appear on top of it.
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
