/*
 * Tabbed container: CGUITab pages are children of a CGUITabControl, which keeps them in Tabs at
 * the index given by each page's Number and shows only the page at ActiveTab. Captions are drawn
 * as a strip of tab buttons along the top or bottom edge, starting at CurrentScrollTabIndex. When
 * the captions overflow the width, two arrow buttons appear that move that start index, and
 * selectTab hit-tests the strip with the same widths draw uses. Each actual change of active page
 * is reported to the parent as EGET_TAB_CHANGED. Entries in Tabs are dropped when removed or when
 * the control is destroyed, and the arrow buttons are grabbed and dropped alike.
 */
#include "ostrel/gui/CGUITabControl.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"
#include <algorithm>

namespace ostrel
{
namespace gui
{
CGUITab::CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent,
                 const core::rect<s32>& rectangle, s32 id)
    : IGUITab(environment, parent, id, rectangle), Number(number), BackColor(0, 0, 0, 0),
      DrawBackground(false), TextColor(255, 0, 0, 0)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // Caption colour follows the skin's button text colour, else stays opaque black.
    if (skin) TextColor = skin->getColor(EGDC_BUTTON_TEXT);
}

void CGUITab::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // The page fills its area only when DrawBackground is set.
    if (skin && DrawBackground) skin->draw2DRectangle(this, BackColor, AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}

void CGUITab::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addInt("TabNumber", Number);
    out->addBool("DrawBackground", DrawBackground);
    out->addColor("BackColor", BackColor);
    out->addColor("TextColor", TextColor);
}

void CGUITab::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setNumber(in->getInt("TabNumber"));
    setDrawBackground(in->getBool("DrawBackground"));
    setBackgroundColor(in->getColor("BackColor"));
    setTextColor(in->getColor("TextColor"));
    // A page read back under a tab control registers there by its number, and one saved as visible
    // becomes the active page; the dynamic_cast guards against another element reporting that
    // type.
    if (Parent && Parent->getType() == EGUIET_TAB_CONTROL)
        if (auto* control = dynamic_cast<CGUITabControl*>(Parent))
        {
            control->addTab(this);
            if (isVisible()) control->setActiveTab(this);
        }
}

CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent,
                               const core::rect<s32>& rectangle, bool fillbackground, bool border, s32 id)
    : IGUITabControl(environment, parent, id, rectangle), ActiveTab(-1), Border(border),
      FillBackground(fillbackground), ScrollControl(false), TabHeight(0), VerticalAlignment(EGUIA_UPPERLEFT),
      UpButton(nullptr), DownButton(nullptr), TabMaxWidth(0), CurrentScrollTabIndex(0), TabExtraWidth(20)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUISpriteBank* sprites = nullptr;
    video::SColor colour(255, 255, 255, 255);
    // Strip height is 32 without a skin, else the skin button height plus 2.
    TabHeight = 32;
    if (skin)
    {
        sprites = skin->getSpriteBank();
        colour = skin->getColor(EGDC_WINDOW_SYMBOL);
        TabHeight = skin->getSize(EGDS_BUTTON_HEIGHT) + 2;
    }
    if (Environment)
    {
        // 10×10 placeholders; setTabVerticalAlignment at the end of the constructor gives them
        // their real size and place, and they stay hidden until recalculateScrollBar finds
        // overflow.
        UpButton = Environment->addButton(core::rect<s32>(0, 0, 10, 10), this, -1, nullptr, nullptr);
        DownButton = Environment->addButton(core::rect<s32>(0, 0, 10, 10), this, -1, nullptr, nullptr);
        const EGUI_DEFAULT_ICON icons[2] = {EGDI_CURSOR_LEFT, EGDI_CURSOR_RIGHT};
        IGUIButton* buttons[2] = {UpButton, DownButton};
        for (int i = 0; i < 2; ++i)
        {
            IGUIButton* b = buttons[i];
            if (sprites && skin)
            {
                b->setSpriteBank(sprites);
                b->setSprite(EGBS_BUTTON_UP, static_cast<s32>(skin->getIcon(icons[i])), colour);
                b->setSprite(EGBS_BUTTON_DOWN, static_cast<s32>(skin->getIcon(icons[i])), colour);
            }
            b->setVisible(false);
            b->setSubElement(true);
            b->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
            b->setOverrideFont(Environment->getBuiltInFont());
            b->grab();
        }
    }
    setTabVerticalAlignment(EGUIA_UPPERLEFT);
}

CGUITabControl::~CGUITabControl()
{
    for (CGUITab* tab : Tabs)
        if (tab) tab->drop();
    if (UpButton) UpButton->drop();
    if (DownButton) DownButton->drop();
}

IGUITab* CGUITabControl::addTab(const wchar_t* caption, s32 id)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return nullptr;
    const s32 w = AbsoluteRect.getWidth(), h = AbsoluteRect.getHeight();
    // Pages fill the area below a top strip or above a bottom one, inset one pixel: 200×150 with
    // TabHeight 32 at the top gives (1, 32, 199, 149).
    const core::rect<s32> r = VerticalAlignment == EGUIA_UPPERLEFT
                                  ? core::rect<s32>(1, TabHeight, w - 1, h - 1)
                                  : core::rect<s32>(1, 1, w - 1, h - TabHeight);
    // The new page's number is the current count, so it matches its index when appended.
    CGUITab* tab = new CGUITab(static_cast<s32>(Tabs.size()), Environment, this, r, id);
    tab->setText(caption);
    tab->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    tab->setVisible(false);
    Tabs.push_back(tab);
    // The first page becomes active and visible, with no change event; later pages start hidden.
    if (ActiveTab == -1)
    {
        ActiveTab = 0;
        tab->setVisible(true);
    }
    recalculateScrollBar();
    return tab;
}

void CGUITabControl::addTab(CGUITab* tab)
{
    // Null and already listed pages are ignored, so one page never holds two slots.
    if (!tab || std::find(Tabs.begin(), Tabs.end(), tab) != Tabs.end()) return;
    tab->grab();
    // An honest number indexes one of the control's pages, which are all among its children; anything
    // else (a damaged description) joins at the end rather than padding the list without bound.
    const s32 number = tab->getNumber();
    // With 3 children, a stored number of 7 is replaced by the current length of Tabs.
    if (number < 0 || number >= static_cast<s32>(Children.size()))
        tab->setNumber(static_cast<s32>(Tabs.size()));
    const size_t at = static_cast<size_t>(tab->getNumber());
    // Missing slots up to the number are padded with null entries, which other methods skip.
    if (Tabs.size() <= at) Tabs.resize(at + 1, nullptr);
    // A page already in the slot moves to the end and takes that index as its number; with Tabs
    // [A, B] and a new page numbered 1, B moves to index 2.
    if (Tabs[at])
    {
        Tabs.push_back(Tabs[at]);
        Tabs.back()->setNumber(static_cast<s32>(Tabs.size() - 1));
    }
    Tabs[at] = tab;
    if (ActiveTab == -1) ActiveTab = tab->getNumber();
    // Shows the page, and hides the rest, when it holds the active index.
    if (tab->getNumber() == ActiveTab) setActiveTab(ActiveTab);
}

IGUITab* CGUITabControl::getTab(s32 idx) const
{
    return idx >= 0 && idx < static_cast<s32>(Tabs.size()) ? Tabs[static_cast<size_t>(idx)] : nullptr;
}

bool CGUITabControl::setActiveTab(s32 idx)
{
    // An index outside the list is rejected and ActiveTab is left as it was.
    if (idx < 0 || idx >= static_cast<s32>(Tabs.size())) return false;
    const bool changed = idx != ActiveTab;
    ActiveTab = idx;
    for (size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i]) Tabs[i]->setVisible(static_cast<s32>(i) == idx);
    // The parent hears only of a real change; choosing the same page again still refreshes
    // visibility.
    if (changed && Parent)
    {
        SEvent event;
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.Caller = this;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = EGET_TAB_CHANGED;
        Parent->onEvent(event);
    }
    return true;
}

bool CGUITabControl::setActiveTab(IGUIElement* tab)
{
    for (size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i] && Tabs[i] == tab) return setActiveTab(static_cast<s32>(i));
    return false;
}

void CGUITabControl::setTabHeight(s32 height)
{
    if (height < 0) height = 0;
    TabHeight = height;
    // setTabVerticalAlignment later recomputes TabMaxWidth from the arrow button size.
    TabMaxWidth = 2 * height;
    recalculateScrollBar();
}

void CGUITabControl::setTabExtraWidth(s32 extraWidth)
{
    // A negative extra width is clamped to zero.
    TabExtraWidth = std::max(0, extraWidth);
    recalculateScrollBar();
}

void CGUITabControl::setTabVerticalAlignment(EGUI_ALIGNMENT alignment)
{
    VerticalAlignment = alignment;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    s32 s = 16;
    // Arrow button size: the skin's window button width capped by the strip height, or 16 without
    // a skin.
    if (skin) s = std::min(skin->getSize(EGDS_WINDOW_BUTTON_WIDTH), TabHeight);
    // For s 16 the arrow area is 40 wide, and x places it flush with the right edge less one
    // pixel.
    TabMaxWidth = static_cast<s32>(s * 2.5f);
    const s32 x = RelativeRect.getWidth() - TabMaxWidth - 1;
    s32 y;
    if (VerticalAlignment == EGUIA_UPPERLEFT)
    {
        // Buttons are centred in a top strip: TabHeight 32 and s 16 give y 8.
        y = TabHeight / 2 - s / 2;
        for (IGUIButton* b : {UpButton, DownButton})
            if (b) b->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    }
    else
    {
        // For a bottom strip on a 150-high control: 150 − 16 − 8 = 126.
        y = RelativeRect.getHeight() - TabHeight / 2 - s / 2;
        for (IGUIButton* b : {UpButton, DownButton})
            if (b)
                b->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    }
    if (UpButton) UpButton->setRelativeRect(core::rect<s32>(x, y, x + s, y + s));
    // The down button sits one pixel right of the up button.
    if (DownButton) DownButton->setRelativeRect(core::rect<s32>(x + s + 1, y, x + 2 * s + 1, y + s));
    recalculateScrollBar();
}

s32 CGUITabControl::tabButtonWidth(const CGUITab* tab) const
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    // Without a font each caption is only the extra width wide.
    if (!font) return TabExtraWidth;
    // A caption 60 wide with extra width 20 takes 80 pixels.
    return font->getDimension(tab ? tab->getText() : L"").Width + TabExtraWidth;
}

bool CGUITabControl::needScrollControl(s32 startIndex, bool withScrollControl)
{
    const s32 count = static_cast<s32>(Tabs.size());
    // A start index at or past the end moves back one and is then clamped at 0; an empty list
    // never needs scrolling.
    if (startIndex >= count) startIndex -= 1;
    if (startIndex < 0) startIndex = 0;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin || !skin->getFont(EGDF_DEFAULT) || count == 0 || startIndex >= count) return false;
    // The right limit excludes the arrow area when the arrows are to be shown.
    const s32 right = AbsoluteRect.LowerRightCorner.X - (withScrollControl ? TabMaxWidth : 0);
    // At left 0 and width 200, three 80-wide captions reach 2 + 80 + 80 = 162 and then 242, past
    // 200, so scrolling is needed.
    s32 x = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = startIndex; i < count; ++i)
    {
        x += tabButtonWidth(Tabs[static_cast<size_t>(i)]);
        if (x > right) return true;
    }
    return false;
}

void CGUITabControl::recalculateScrollBar()
{
    if (!UpButton || !DownButton) return;
    // The arrows stay visible while scrolled even if all captions would fit, so the strip can be
    // scrolled back.
    ScrollControl = needScrollControl(0, false) || CurrentScrollTabIndex > 0;
    UpButton->setVisible(ScrollControl);
    DownButton->setVisible(ScrollControl);
    // Raised above the pages so the arrows draw on top and take clicks first.
    bringToFront(UpButton);
    bringToFront(DownButton);
}

void CGUITabControl::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    recalculateScrollBar();
}

void CGUITabControl::removeChild(IGUIElement* child)
{
    bool removed = false;
    // The index does not advance after an erase, so every matching entry is removed.
    for (size_t i = 0; i < Tabs.size();)
        if (Tabs[i] && Tabs[i] == child)
        {
            Tabs[i]->drop();
            Tabs.erase(Tabs.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
        else
            ++i;
    // Remaining pages are renumbered to their index so Number matches position again.
    if (removed)
        for (size_t i = 0; i < Tabs.size(); ++i)
            if (Tabs[i]) Tabs[i]->setNumber(static_cast<s32>(i));
    // The base removal runs after the list has dropped its own reference.
    IGUIElement::removeChild(child);
    recalculateScrollBar();
}

bool CGUITabControl::selectTab(const core::position2d<s32>& p)
{
    // The hit area is the caption strip only; a top strip starts 2 pixels below the top edge.
    core::rect<s32> row(AbsoluteRect);
    if (VerticalAlignment == EGUIA_UPPERLEFT)
    {
        row.UpperLeftCorner.Y += 2;
        row.LowerRightCorner.Y = row.UpperLeftCorner.Y + TabHeight;
    }
    else
        row.UpperLeftCorner.Y = row.LowerRightCorner.Y - TabHeight;
    if (!row.isPointInside(p)) return false;
    s32 x = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = CurrentScrollTabIndex; i < static_cast<s32>(Tabs.size()); ++i)
    {
        // While scrolling is active, captions that start past the right edge cannot be hit.
        if (ScrollControl && x > AbsoluteRect.LowerRightCorner.X) break;
        const s32 right = x + tabButtonWidth(Tabs[static_cast<size_t>(i)]);
        // Both ends are inclusive, so a shared edge pixel selects the left caption.
        if (p.X >= x && p.X <= right)
        {
            setActiveTab(i);
            return true;
        }
        x = right;
    }
    return false;
}

bool CGUITabControl::onEvent(const SEvent& event)
{
    // A disabled control passes every event straight to its parent.
    if (!IsEnabled) return Parent ? Parent->onEvent(event) : false;
    switch (event.EventType)
    {
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED)
        {
            if (event.GUIEvent.Caller == UpButton)
            {
                // Up moves the strip's first shown caption one tab to the left.
                if (CurrentScrollTabIndex > 0) --CurrentScrollTabIndex;
                recalculateScrollBar();
                return true;
            }
            if (event.GUIEvent.Caller == DownButton)
            {
                // Down advances only when the current caption is not the last and the rest still
                // overflow with the arrow area reserved.
                if (CurrentScrollTabIndex < static_cast<s32>(Tabs.size()) - 1 &&
                    needScrollControl(CurrentScrollTabIndex, true))
                    ++CurrentScrollTabIndex;
                recalculateScrollBar();
                return true;
            }
        }
        break;
    case EET_MOUSE_INPUT_EVENT:
        // The press is consumed; selection happens on release inside the strip.
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) return true;
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP &&
            selectTab(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
            return true;
        break;
    default:
        break;
    }
    // Anything unhandled goes to the parent, not to the base element.
    return Parent ? Parent->onEvent(event) : false;
}

void CGUITabControl::drawCaption(const CGUITab* tab, const core::rect<s32>& r, const core::rect<s32>& clip)
{
    IGUIFont* font = Environment->getSkin()->getFont(EGDF_DEFAULT);
    // The caption is centred in its button in the page's own text colour.
    if (tab) font->draw(tab->getText(), r, tab->getTextColor(), true, true, &clip);
}

void CGUITabControl::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;
    const core::rect<s32>& a = AbsoluteRect;
    if (Tabs.empty())
        skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), a, &AbsoluteClippingRect);
    if (!skin->getFont(EGDF_DEFAULT)) return;

    const bool top = VerticalAlignment == EGUIA_UPPERLEFT;
    core::rect<s32> row(a);
    if (top)
    {
        row.UpperLeftCorner.Y = a.UpperLeftCorner.Y + 2;
        row.LowerRightCorner.Y = row.UpperLeftCorner.Y + TabHeight;
    }
    else
    {
        // A bottom strip ends 2 pixels above the bottom edge.
        row.UpperLeftCorner.Y = a.LowerRightCorner.Y - TabHeight - 1;
        row.LowerRightCorner.Y = a.LowerRightCorner.Y - 2;
    }

    s32 x = a.UpperLeftCorner.X + 2;
    s32 activeLeft = 0, activeRight = 0;
    const CGUITab* active = nullptr;
    // Captions are laid out from the scroll index with the same widths selectTab uses.
    for (s32 i = CurrentScrollTabIndex; i < static_cast<s32>(Tabs.size()); ++i)
    {
        const CGUITab* tab = Tabs[static_cast<size_t>(i)];
        core::rect<s32> span(row);
        span.UpperLeftCorner.X = x;
        span.LowerRightCorner.X = x + tabButtonWidth(tab);
        x = span.LowerRightCorner.X;
        // The active caption is drawn after the loop so it overlaps its neighbours.
        if (i == ActiveTab)
        {
            activeLeft = span.UpperLeftCorner.X;
            activeRight = span.LowerRightCorner.X;
            active = tab;
            continue;
        }
        skin->draw3DTabButton(this, false, span, &AbsoluteClippingRect, VerticalAlignment);
        drawCaption(tab, span, AbsoluteClippingRect);
    }

    // The active caption is drawn only if the loop reached it. It is widened 2 pixels each side
    // and raised 2 toward the outer edge, and the strip's edge line runs on both sides of it,
    // leaving a gap where it joins the page body. Without a drawn active caption the line is
    // unbroken.
    if (activeLeft != 0 && activeRight != 0)
    {
        core::rect<s32> span(row);
        span.UpperLeftCorner.X = activeLeft - 2;
        span.LowerRightCorner.X = activeRight + 2;
        if (top)
            span.UpperLeftCorner.Y -= 2;
        else
            span.LowerRightCorner.Y += 2;
        skin->draw3DTabButton(this, true, span, &AbsoluteClippingRect, VerticalAlignment);
        drawCaption(active, span, AbsoluteClippingRect);
        // The edge line is a highlight under a top strip and a dark shadow over a bottom one.
        const s32 y0 = top ? row.LowerRightCorner.Y - 1 : row.UpperLeftCorner.Y - 1;
        const video::SColor colour = skin->getColor(top ? EGDC_3D_HIGH_LIGHT : EGDC_3D_DARK_SHADOW);
        skin->draw2DRectangle(this, colour,
                              core::rect<s32>(a.UpperLeftCorner.X, y0, span.UpperLeftCorner.X - 1, y0 + 1),
                              &AbsoluteClippingRect);
        skin->draw2DRectangle(this, colour,
                              core::rect<s32>(span.LowerRightCorner.X, y0, a.LowerRightCorner.X, y0 + 1),
                              &AbsoluteClippingRect);
    }
    else if (top)
        skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT),
                              core::rect<s32>(a.UpperLeftCorner.X, row.LowerRightCorner.Y - 1,
                                              a.LowerRightCorner.X, row.LowerRightCorner.Y),
                              &AbsoluteClippingRect);
    else
        skin->draw2DRectangle(
            this, skin->getColor(EGDC_3D_DARK_SHADOW),
            core::rect<s32>(a.UpperLeftCorner.X, row.UpperLeftCorner.Y - 1, 1000, row.UpperLeftCorner.Y),
            &AbsoluteClippingRect);

    // The page body is drawn last, with border and fill as configured.
    skin->draw3DTabBody(this, Border, FillBackground, a, &AbsoluteClippingRect, TabHeight, VerticalAlignment);
    IGUIElement::draw();
}

void CGUITabControl::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addInt("ActiveTab", ActiveTab);
    out->addBool("Border", Border);
    out->addBool("FillBackground", FillBackground);
    out->addInt("TabHeight", TabHeight);
    out->addEnum("TabVerticalAlignment", VerticalAlignment, GUIAlignmentNames);
}

void CGUITabControl::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    Border = in->getBool("Border");
    FillBackground = in->getBool("FillBackground");
    // ActiveTab is reset so that pages registering through addTab before the stored index is
    // applied start from no active page.
    ActiveTab = -1;
    // Stored heights are capped at 65536; negatives become 0 in setTabHeight.
    setTabHeight(std::min(in->getInt("TabHeight"), 1 << 16));
    IGUIElement::deserializeAttributes(in, options);
    setActiveTab(in->getInt("ActiveTab"));
    const s32 alignment = in->getEnum("TabVerticalAlignment", GUIAlignmentNames);
    // An alignment name not in the table falls back to a top strip.
    setTabVerticalAlignment(alignment < 0 ? EGUIA_UPPERLEFT : static_cast<EGUI_ALIGNMENT>(alignment));
}
} // namespace gui
} // namespace ostrel
