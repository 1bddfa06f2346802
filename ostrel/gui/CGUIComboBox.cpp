/*
 * Implements a drop-down selector: a static text shows the chosen entry of a wide-string item
 * vector, and a side button or the keyboard opens a CGUIListBox child that lists the same items.
 * Selected indexes Items, with -1 meaning none. setSelected is the single place that changes it,
 * and it also refreshes the shown text. openCloseMenu toggles the list, building it on open and
 * retiring it on close; the retired list keeps one extra reference until the next draw, so a list
 * closed from inside its own event handler is not freed under that handler. Key, wheel and list
 * events change the selection and report it to the parent as EGET_COMBO_BOX_CHANGED.
 */
#include "ostrel/gui/CGUIComboBox.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/io/IAttributes.h"
#include <algorithm>

namespace ostrel
{
namespace gui
{
namespace
{
// True when element is ancestor itself or any element on its parent chain; a null element gives
// false. Used both for whether focus sits on this box or its children and for whether an event or
// focus lies inside the open list.
bool isWithin(const IGUIElement* ancestor, const IGUIElement* element)
{
    for (const IGUIElement* e = element; e; e = e->getParent())
        if (e == ancestor) return true;
    return false;
}

// Builds the attribute name for item k: "Item", then the character whose code is k modulo 256
// unless that is zero, then "Text". Item 0 gets "ItemText"; item 1 gets "Item", the character of
// code 1, then "Text".
core::stringc itemKey(u32 k)
{
    core::stringc key = "Item";
    const char suffix = static_cast<char>(k % 256);
    if (suffix) key += suffix;
    return key + "Text";
}
} // namespace

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUIComboBox(environment, parent, id, rectangle), ListButton(nullptr), SelectedText(nullptr),
      ListBox(nullptr), Retired(nullptr), Selected(-1), HasFocus(false), LastFocus(nullptr),
      HAlign(EGUIA_UPPERLEFT), VAlign(EGUIA_CENTER)
{
    // Children are created only when an environment exists; without one ListButton and
    // SelectedText stay null, and every later use checks for that.
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
    // The button width comes from the skin, or 15 pixels without one. Example: a 120x20 box with b
    // = 15 places the button at x 103..118, y 2..18.
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    if (Environment)
    {
        ListButton =
            Environment->addButton(core::rect<s32>(w - b - 2, 2, w - 2, h - 2), this, -1, L"", nullptr);
        if (skin && skin->getSpriteBank())
        {
            ListButton->setSpriteBank(skin->getSpriteBank());
            const s32 icon = static_cast<s32>(skin->getIcon(EGDI_CURSOR_DOWN));
            ListButton->setSprite(EGBS_BUTTON_UP, icon, skin->getColor(EGDC_WINDOW_SYMBOL));
            ListButton->setSprite(EGBS_BUTTON_DOWN, icon, skin->getColor(EGDC_WINDOW_SYMBOL));
        }
        // Anchors the button to the right edge, so it stays at the right when the box is resized.
        ListButton->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
        ListButton->setSubElement(true);
        ListButton->setTabStop(false);

        // The text area is measured from the button as created and ends at w - buttonWidth - 2,
        // which is 120 - 15 - 2 = 103 in the example above, where the button begins.
        const s32 buttonWidth = ListButton->getAbsoluteRect().getWidth();
        SelectedText = Environment->addStaticText(L"", core::rect<s32>(2, 2, w - buttonWidth - 2, h - 2),
                                                  false, false, this, -1, false);
        SelectedText->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
        SelectedText->setSubElement(true);
        SelectedText->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
        SelectedText->enableOverrideColor(true);
    }
    // Not clipped, so the list, which is placed below the box's own rectangle, can still be drawn.
    setNotClipped(true);
    setTabStop(true);
    setTabOrder(-1);
}

CGUIComboBox::~CGUIComboBox()
{
    // Releases a list that was closed after the last draw and not yet let go.
    if (Retired) Retired->drop();
}

const wchar_t* CGUIComboBox::getItem(u32 idx) const
{
    // Out-of-range indexes give null rather than touching the vector.
    return idx < Items.size() ? Items[idx].c_str() : nullptr;
}

const wchar_t* CGUIComboBox::getText() const
{
    // Null when nothing is selected; otherwise the selected item's text.
    return Selected < 0 ? nullptr : getItem(static_cast<u32>(Selected));
}

u32 CGUIComboBox::addItem(const wchar_t* text)
{
    // A null text is stored as an empty item. The first item added to a box with no selection
    // selects index 0. Example: after clear, adding "a" selects "a" and returns 0.
    Items.push_back(text ? text : L"");
    if (Selected == -1) setSelected(0);
    return static_cast<u32>(Items.size() - 1);
}

void CGUIComboBox::removeItem(u32 idx)
{
    if (idx >= Items.size()) return;
    // Clearing the selection before erasing keeps SelectedText from showing a removed item.
    if (static_cast<s32>(idx) == Selected) setSelected(-1);
    Items.erase(Items.begin() + idx);
    // The selection stays on its item, whose text is the one shown.
    if (static_cast<s32>(idx) < Selected) --Selected;
}

void CGUIComboBox::clear()
{
    Items.clear();
    setSelected(-1);
}

void CGUIComboBox::setSelected(s32 idx)
{
    // Accepts -1 through size - 1 and silently ignores anything else, leaving the old selection.
    // It never sends a change event; callers that need one use clampAndReport or send it
    // themselves.
    if (idx < -1 || idx >= static_cast<s32>(Items.size())) return;
    Selected = idx;
    if (SelectedText) SelectedText->setText(idx == -1 ? L"" : Items[static_cast<size_t>(idx)].c_str());
}

void CGUIComboBox::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    // Stored here as well so that serialization has the alignment even when SelectedText was never
    // created.
    HAlign = horizontal;
    VAlign = vertical;
    if (SelectedText) SelectedText->setTextAlignment(horizontal, vertical);
}

void CGUIComboBox::sendSelectionChangedEvent()
{
    // Without a parent there is no one to notify, so nothing is sent. Element is left null.
    if (!Parent) return;
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = EGET_COMBO_BOX_CHANGED;
    Parent->onEvent(event);
}

void CGUIComboBox::clampAndReport(s32 old)
{
    // Pulls the selection back into range and reports only a real change. Example: with 3 items
    // and Selected 2, a next-item key calls setSelected(3), which is refused; Selected stays 2,
    // equals old, and no event is sent. With no items, both setSelected calls leave -1.
    if (Selected < 0) setSelected(0);
    if (Selected >= static_cast<s32>(Items.size())) setSelected(static_cast<s32>(Items.size()) - 1);
    if (Selected != old) sendSelectionChangedEvent();
}

void CGUIComboBox::openCloseMenu()
{
    if (ListBox)
    {
        // Focus returns to the box before the list goes, so focus does not stay on a removed
        // element.
        if (Environment) Environment->setFocus(this);
        // The list may be closing from inside its own event handler: it is kept alive until the next draw.
        if (Retired) Retired->drop();
        // The reference taken here, not the parent link that remove() undoes, is what keeps the
        // list alive; draw or the destructor releases it.
        Retired = ListBox;
        Retired->grab();
        ListBox = nullptr;
        Retired->remove();
        return;
    }
    if (Parent) Parent->bringToFront(this);
    // One to five rows. Example: 0 items gives 1 row, 3 gives 3, and 9 gives 5. With a font 14
    // pixels high, 3 rows are 3 * (14 + 4) = 54 pixels. Without a font the height is just the row
    // count in pixels.
    const s32 rows = std::min(std::max(static_cast<s32>(Items.size()), 1), 5);
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    const s32 height = font ? rows * (font->getDimension(L"A").Height + 4) : rows;
    const s32 w = AbsoluteRect.getWidth(), h = AbsoluteRect.getHeight();
    // The list sits directly under the box and is as wide as it. Dropping the creation reference
    // leaves this element's child link as the holder, so ListBox is a plain pointer to a child.
    CGUIListBox* list =
        new CGUIListBox(Environment, this, -1, core::rect<s32>(0, h, w, h + height), false, true, true);
    list->setSubElement(true);
    list->drop();
    ListBox = list;
    for (const core::stringw& item : Items)
        ListBox->addItem(item.c_str());
    // The list opens on the current item and takes focus, so that losing focus later can close it
    // through EGET_ELEMENT_FOCUS_LOST.
    ListBox->setSelected(Selected);
    if (Environment) Environment->setFocus(ListBox);
}

bool CGUIComboBox::onEvent(const SEvent& event)
{
    // A disabled box handles nothing and passes every event on.
    if (!IsEnabled) return Parent ? Parent->onEvent(event) : false;
    switch (event.EventType)
    {
    case EET_KEY_INPUT_EVENT:
    {
        const s32 key = event.KeyInput.Key;
        const bool down = event.KeyInput.PressedDown;
        // Key 0x1B acts only on a press and only while the list is open; otherwise it falls
        // through to the other key handling.
        if (key == 0x1B && down && ListBox)
        {
            openCloseMenu();
            return true;
        }
        // Keys 0x0D and 0x20 toggle the list on release. Both press and release are consumed. The
        // button is shown pressed exactly when no list is open after any toggle.
        if (key == 0x0D || key == 0x20)
        {
            if (!down) openCloseMenu();
            if (ListButton) ListButton->setPressed(ListBox == nullptr);
            return true;
        }
        // Key releases other than those above go to the parent.
        if (!down) break;
        const s32 old = Selected;
        const s32 count = static_cast<s32>(Items.size());
        bool handled = true;
        // 0x21 and 0x24 jump to the first item, 0x22 and 0x23 to the last, 0x26 to the previous
        // and 0x28 to the next. An unhandled key still runs clampAndReport, which selects item 0
        // and reports it when nothing was selected and items exist.
        switch (key)
        {
        case 0x21:
        case 0x24:
            setSelected(0);
            break;
        case 0x22:
        case 0x23:
            setSelected(count - 1);
            break;
        case 0x26:
            // On the first item this sets -1, which setSelected accepts; clampAndReport then
            // returns to 0, equal to old, so no event is sent.
            setSelected(Selected - 1);
            break;
        case 0x28:
            setSelected(Selected + 1);
            break;
        default:
            handled = false;
            break;
        }
        clampAndReport(old);
        if (handled) return true;
        break;
    }
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_LMOUSE_LEFT_UP:
            // A release inside the open list goes to the list first. The list is grabbed around
            // the call because its handler may close it through this box.
            if (ListBox && ListBox->getAbsoluteRect().isPointInside(p))
            {
                IGUIListBox* list = ListBox;
                list->grab();
                const bool consumed = list->onEvent(event);
                list->drop();
                if (consumed) return true;
            }
            // A release that the list did not consume, or one anywhere else, toggles the list, so
            // clicking the box opens it.
            openCloseMenu();
            return true;
        case EMIE_LMOUSE_PRESSED_DOWN:
            // Presses are always consumed; only those inside the list reach it.
            if (ListBox && ListBox->isPointInside(p)) ListBox->onEvent(event);
            return true;
        case EMIE_MOUSE_WHEEL:
        {
            const s32 old = Selected;
            // A negative wheel moves to the next item and anything else to the previous one;
            // clampAndReport holds the first and last items. The event then goes on to the parent.
            setSelected(event.MouseInput.Wheel < 0 ? Selected + 1 : Selected - 1);
            clampAndReport(old);
            break;
        }
        default:
            break;
        }
        break;
    }
    case EET_GUI_EVENT:
        switch (event.GUIEvent.EventType)
        {
        case EGET_ELEMENT_FOCUS_LOST:
        {
            const IGUIElement* next = event.GUIEvent.Element;
            // Closes only an open list whose focus is being lost, and only when the new focus is
            // neither this box, its button, nor inside the list. Excluding the button leaves
            // closing to its click toggle, which would otherwise reopen the list just closed.
            if (ListBox &&
                ((Environment && Environment->hasFocus(ListBox)) ||
                 isWithin(ListBox, event.GUIEvent.Caller)) &&
                next != this && next != ListButton && !isWithin(ListBox, next))
                openCloseMenu();
            break;
        }
        case EGET_BUTTON_CLICKED:
            if (event.GUIEvent.Caller == ListButton)
            {
                openCloseMenu();
                return true;
            }
            break;
        case EGET_LISTBOX_CHANGED:
        case EGET_LISTBOX_SELECTED_AGAIN:
            // List events from any other list box are swallowed unhandled.
            if (!ListBox || event.GUIEvent.Caller != ListBox) return true;
            setSelected(ListBox->getSelected());
            if (Selected < 0 || Selected >= static_cast<s32>(Items.size())) setSelected(-1);
            // The list closes before the parent is told, and the event is sent even when the same
            // item was picked again.
            openCloseMenu();
            sendSelectionChangedEvent();
            return true;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return Parent ? Parent->onEvent(event) : false;
}

void CGUIComboBox::draw()
{
    if (!IsVisible) return;
    // By the time of the next draw, the handler that closed the list has returned, so its
    // reference can go.
    if (Retired)
    {
        Retired->drop();
        Retired = nullptr;
    }
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIElement* focus = Environment ? Environment->getFocus() : nullptr;
    // Focus styling is redone only when focus changes. The box counts as focused when focus is on
    // it or on any descendant, including the open list.
    if (focus != LastFocus && skin && SelectedText)
    {
        HasFocus = isWithin(this, focus);
        LastFocus = focus;
        SelectedText->setBackgroundColor(skin->getColor(EGDC_HIGH_LIGHT));
        SelectedText->setDrawBackground(HasFocus);
        SelectedText->setOverrideColor(skin->getColor(HasFocus ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT));
    }
    // The pane is drawn before IGUIElement::draw, so the text, the button and the list are painted
    // over it.
    if (skin)
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
    IGUIElement::draw();
}

void CGUIComboBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // Writes the count, then one itemKey-named string per item; Selected is written as it is, -1
    // included.
    out->addEnum("HTextAlign", HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, GUIAlignmentNames);
    out->addInt("Selected", Selected);
    out->addInt("ItemCount", static_cast<s32>(Items.size()));
    for (u32 k = 0; k < Items.size(); ++k)
        out->addString(itemKey(k).c_str(), Items[k].c_str());
}

void CGUIComboBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // A negative enum result keeps the current alignment.
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames);
    const s32 v = in->getEnum("VTextAlign", GUIAlignmentNames);
    setTextAlignment(h < 0 ? HAlign : static_cast<EGUI_ALIGNMENT>(h),
                     v < 0 ? VAlign : static_cast<EGUI_ALIGNMENT>(v));
    // Clearing first means the loop's first addItem selects item 0; the stored Selected then
    // replaces it, and an out-of-range value is ignored and leaves item 0. A negative count adds
    // nothing.
    clear();
    // Every item written leaves an attribute, which bounds what a damaged count can ask for.
    const s32 count = std::min(in->getInt("ItemCount"), in->getAttributeCount());
    for (s32 i = 0; i < count; ++i)
        addItem(in->getStringW(itemKey(static_cast<u32>(i)).c_str()).c_str());
    setSelected(in->getInt("Selected"));
}
} // namespace gui
} // namespace ostrel
