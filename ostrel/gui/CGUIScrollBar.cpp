/*
 * Implements a scroll bar whose position Pos runs from 0 to Max. The user moves it with two child
 * step buttons, a draggable thumb, paging clicks on the tray, the mouse wheel and keys. setPos
 * clamps Pos, recalculateThumb turns it into DrawPos, and draw turns DrawPos into SliderRect;
 * onEvent hit-tests against the SliderRect from the last draw and maps the pointer back through
 * getPosFromMousePos. Changes made by the user reach the parent through sendChanged, while setPos
 * and setMax stay silent. Paging while the button is held on the tray is serviced from draw, so it
 * advances only as frames are drawn.
 */
#include "ostrel/gui/CGUIScrollBar.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"

namespace ostrel
{
namespace gui
{
CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             const core::rect<s32>& rectangle, bool noClip)
    : IGUIScrollBar(environment, parent, id, rectangle), UpButton(nullptr), DownButton(nullptr),
      Dragging(false), Horizontal(horizontal), DraggedBySlider(false), TrayClick(false), Pos(0), DrawPos(0),
      DrawHeight(0), Max(100), SmallStep(10), LargeStep(50), DesiredPos(0), LastChange(0)
{
    // The buttons are made while the bar is still clipped, so they stay clipped.
    refreshControls();
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
    // Clamps the start position and computes the first thumb geometry.
    setPos(0);
}

CGUIScrollBar::~CGUIScrollBar()
{
    // Releases the references this bar took when refreshControls created the buttons with new.
    if (UpButton) UpButton->drop();
    if (DownButton) DownButton->drop();
}

// Posts EGET_SCROLL_BAR_CHANGED straight to the parent; with no parent the change goes unreported.
void CGUIScrollBar::sendChanged()
{
    if (!Parent) return;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    e.GUIEvent.Element = nullptr;
    e.GUIEvent.EventType = EGET_SCROLL_BAR_CHANGED;
    Parent->onEvent(e);
}

void CGUIScrollBar::setMax(s32 max)
{
    // Any max below 1 becomes 0, which disables both buttons and makes draw skip the thumb.
    // Re-clamping through setPos pulls Pos in: Pos 80 with a new Max of 50 becomes 50.
    Max = max < 1 ? 0 : max;
    const bool enable = max > 0;
    if (UpButton) UpButton->setEnabled(enable);
    if (DownButton) DownButton->setEnabled(enable);
    setPos(Pos);
}

void CGUIScrollBar::setPos(s32 pos)
{
    Pos = pos < 0 ? 0 : (pos > Max ? Max : pos);
    recalculateThumb();
}

void CGUIScrollBar::recalculateThumb()
{
    // The thumb is as long as the bar is thick and travels over the length minus three
    // thicknesses. Take a vertical bar 14 wide and 114 high with Max 100: factor is (114 - 42) /
    // 100 = 0.72, so Pos 50 gives DrawPos 7 + 36 = 43. draw adds one thickness and subtracts half
    // the thumb, placing it at 50..64; Pos 100 lands at 86..100, next to the down button.
    const s32 thickness = Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
    const s32 length = Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight();
    const f32 factor = Max != 0 ? static_cast<f32>(length - 3 * thickness) / static_cast<f32>(Max) : 0.0f;
    DrawPos = static_cast<s32>(static_cast<f32>(thickness) * 0.5f + static_cast<f32>(Pos) * factor);
    DrawHeight = thickness;
}

s32 CGUIScrollBar::getPosFromMousePos(const core::position2d<s32>& p) const
{
    const s32 thickness = Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
    const s32 length = Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight();
    const s32 span = length - 3 * thickness;
    // A bar too short for its thumb to travel maps every point to its start.
    if (span <= 0) return 0;
    // Inverts recalculateThumb so the pointer maps to the thumb's centre: in the bar above, a
    // point 57 pixels down gives (57 - 21) / 72 * 100 = 50. The result is not clamped to 0..Max;
    // callers pass it through setPos or keep it as a target.
    const f32 along = Horizontal ? static_cast<f32>(p.X - AbsoluteRect.UpperLeftCorner.X)
                                 : static_cast<f32>(p.Y - AbsoluteRect.UpperLeftCorner.Y);
    const f32 v =
        (along - 1.5f * static_cast<f32>(thickness)) / static_cast<f32>(span) * static_cast<f32>(Max);
    // Casting a float outside the s32 range is undefined, so such values are capped first;
    // 2147483520 is the largest f32 below 2^31.
    if (v >= 2147483520.0f) return 0x7FFFFFFF;
    if (v <= -2147483520.0f) return -0x7FFFFFFF;
    return static_cast<s32>(v);
}

void CGUIScrollBar::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    refreshControls();
    recalculateThumb();
}

void CGUIScrollBar::refreshControls()
{
    video::SColor colour(255, 255, 255, 255);
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    IGUISpriteBank* bank = nullptr;
    if (skin)
    {
        bank = skin->getSpriteBank();
        colour = skin->getColor(EGDC_WINDOW_SYMBOL);
    }
    const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    // The buttons are squares of the bar's thickness at each end: a horizontal bar 200 by 14 gets
    // (0,0,14,14) and (186,0,200,14).
    const core::rect<s32> upRect = Horizontal ? core::rect<s32>(0, 0, h, h) : core::rect<s32>(0, 0, w, w);
    const core::rect<s32> downRect =
        Horizontal ? core::rect<s32>(w - h, 0, w, h) : core::rect<s32>(0, h - w, w, h);
    // Each entry holds a reference to a member pointer, so a button made in the loop is stored
    // straight into UpButton or DownButton. Later calls reuse those buttons and only refresh
    // sprites and rectangles.
    struct
    {
        CGUIButton*& button;
        core::rect<s32> r;
        EGUI_DEFAULT_ICON icon;
    } parts[] = {{UpButton, upRect, Horizontal ? EGDI_CURSOR_LEFT : EGDI_CURSOR_UP},
                 {DownButton, downRect, Horizontal ? EGDI_CURSOR_RIGHT : EGDI_CURSOR_DOWN}};
    for (auto& part : parts)
    {
        if (!part.button)
        {
            part.button = new CGUIButton(Environment, this, -1, part.r, NoClip);
            part.button->setSubElement(true);
            part.button->setTabStop(false);
        }
        // A sprite bank can only come from a skin, so skin is not null here.
        if (bank)
        {
            const s32 sprite = static_cast<s32>(skin->getIcon(part.icon));
            part.button->setSpriteBank(bank);
            part.button->setSprite(EGBS_BUTTON_UP, sprite, colour);
            part.button->setSprite(EGBS_BUTTON_DOWN, sprite, colour);
        }
        part.button->setRelativeRect(part.r);
    }
    if (Horizontal)
    {
        UpButton->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
        DownButton->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    }
    else
    {
        UpButton->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        DownButton->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    }
}

void CGUIScrollBar::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;

    // Holding the button down on the tray pages towards the pointer, one large step per 200 ms.
    const u32 now = os::Timer::getRealTime();
    // Each tick moves toward DesiredPos by at most one large step: from Pos 0 with DesiredPos 120
    // and LargeStep 50 it goes 50, 100, then 120.
    if (Dragging && !DraggedBySlider && TrayClick && now > LastChange + 200)
    {
        LastChange = now;
        const s32 old = Pos;
        if (DesiredPos >= Pos + LargeStep)
            setPos(Pos + LargeStep);
        else if (DesiredPos <= Pos - LargeStep)
            setPos(Pos - LargeStep);
        else
            setPos(DesiredPos);
        if (Pos != old) sendChanged();
    }

    // SliderRect is rebuilt from the bar's rectangle on every draw, and onEvent hit-tests presses
    // against the result of the latest draw.
    SliderRect = AbsoluteRect;
    skin->draw2DRectangle(this, skin->getColor(EGDC_SCROLLBAR), SliderRect, &AbsoluteClippingRect);
    // With Max 0 only the tray is drawn, and SliderRect stays the whole bar.
    if (Max != 0)
    {
        const s32 thickness = Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
        if (Horizontal)
        {
            SliderRect.UpperLeftCorner.X =
                AbsoluteRect.UpperLeftCorner.X + DrawPos + thickness - DrawHeight / 2;
            SliderRect.LowerRightCorner.X = SliderRect.UpperLeftCorner.X + DrawHeight;
        }
        else
        {
            SliderRect.UpperLeftCorner.Y =
                AbsoluteRect.UpperLeftCorner.Y + DrawPos + thickness - DrawHeight / 2;
            SliderRect.LowerRightCorner.Y = SliderRect.UpperLeftCorner.Y + DrawHeight;
        }
        skin->draw3DButtonPaneStandard(this, SliderRect, &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

bool CGUIScrollBar::onEvent(const SEvent& event)
{
    // A disabled bar leaves every event to the base handler.
    if (!IsEnabled) return IGUIElement::onEvent(event);
    switch (event.EventType)
    {
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        const bool inside = AbsoluteClippingRect.isPointInside(p);
        switch (event.MouseInput.Event)
        {
        // A press inside starts a drag: on the thumb it moves the thumb, elsewhere it starts tray
        // paging toward the pressed point.
        case EMIE_LMOUSE_PRESSED_DOWN:
            if (!inside) break;
            Dragging = true;
            DraggedBySlider = SliderRect.isPointInside(p);
            TrayClick = !DraggedBySlider;
            DesiredPos = getPosFromMousePos(p);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
        case EMIE_MOUSE_MOVED:
        {
            if (!Dragging) break;
            // Release ends the drag but still applies the final pointer position below.
            if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) Dragging = false;
            const s32 newPos = getPosFromMousePos(p);
            const s32 old = Pos;
            if (!DraggedBySlider)
            {
                // While paging, moving onto the thumb turns paging into a thumb drag. Leaving the
                // bar stops paging, and pointer moves outside change nothing.
                if (inside)
                {
                    DraggedBySlider = SliderRect.isPointInside(p);
                    TrayClick = !DraggedBySlider;
                }
                else
                {
                    TrayClick = false;
                    if (event.MouseInput.Event == EMIE_MOUSE_MOVED) return true;
                }
            }
            if (DraggedBySlider)
                setPos(newPos);
            else
                DesiredPos = newPos;
            if (Pos != old) sendChanged();
            return true;
        }
        case EMIE_MOUSE_WHEEL:
            // The wheel acts only on a focused bar. A positive wheel value lowers Pos by SmallStep
            // per unit, and a change is reported even at a limit.
            if (!Environment || !Environment->hasFocus(this)) break;
            setPos(getPos() - static_cast<s32>(event.MouseInput.Wheel) * SmallStep);
            sendChanged();
            return true;
        default:
            break;
        }
        break;
    }
    case EET_KEY_INPUT_EVENT:
    {
        if (!event.KeyInput.PressedDown) break;
        s32 newPos;
        // Of the eight handled key codes, two page by LargeStep, two jump to Max or 0 and four
        // step by SmallStep; any other key goes to the base handler.
        switch (event.KeyInput.Key)
        {
        case 0x21:
            newPos = Pos - LargeStep;
            break;
        case 0x22:
            newPos = Pos + LargeStep;
            break;
        case 0x23:
            newPos = Max;
            break;
        case 0x24:
            newPos = 0;
            break;
        case 0x25:
        case 0x26:
            newPos = Pos - SmallStep;
            break;
        case 0x27:
        case 0x28:
            newPos = Pos + SmallStep;
            break;
        default:
            return IGUIElement::onEvent(event);
        }
        const s32 old = Pos;
        setPos(newPos);
        if (Pos != old) sendChanged();
        return true;
    }
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED)
        {
            // Any button click that reaches the bar is reported as a change, whether or not Pos
            // moved.
            if (event.GUIEvent.Caller == UpButton)
                setPos(Pos - SmallStep);
            else if (event.GUIEvent.Caller == DownButton)
                setPos(Pos + SmallStep);
            sendChanged();
            return true;
        }
        // Losing focus ends any drag, so later pointer moves no longer move the thumb.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
            Dragging = false;
        break;
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

void CGUIScrollBar::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // These keys are the ones deserializeAttributes reads back.
    out->addBool("Horizontal", Horizontal);
    out->addInt("Value", Pos);
    out->addInt("Max", Max);
    out->addInt("SmallStep", SmallStep);
    out->addInt("LargeStep", LargeStep);
}

void CGUIScrollBar::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Horizontal = in->getBool("Horizontal");
    // Max is read before Value so the position is clamped against the new range. refreshControls
    // then rebuilds the buttons for a possibly changed orientation.
    setMax(in->getInt("Max"));
    setPos(in->getInt("Value"));
    setSmallStep(in->getInt("SmallStep"));
    setLargeStep(in->getInt("LargeStep"));
    refreshControls();
}
} // namespace gui
} // namespace ostrel
