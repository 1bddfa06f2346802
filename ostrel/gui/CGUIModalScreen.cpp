/*
 * Covers its parent's area with an element that keeps keyboard focus among its own children, and
 * removes itself once its last child goes. After its own handling it hands events on to its
 * parent. A left-button press, or an attempt to move focus outside the screen, stamps
 * MouseDownTime; draw then uses that stamp to flash a one-pixel frame around each visible child
 * for a short while.
 */
#include "ostrel/gui/CGUIModalScreen.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/os/Timer.h"

namespace ostrel
{
namespace gui
{
namespace
{
core::rect<s32> parentArea(IGUIElement* parent)
{
    // A parentless screen starts as an empty rectangle at the origin.
    return parent ? parent->getAbsoluteRect() : core::rect<s32>(0, 0, 0, 0);
}
} // namespace

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(EGUIET_MODAL_SCREEN, environment, parent, id, parentArea(parent)), MouseDownTime(0)
{
    // Ties left and top to the parent's upper-left and right and bottom to its lower-right, so the
    // screen keeps following the parent's area.
    setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    setTabGroup(true);
}

bool CGUIModalScreen::isInside(const IGUIElement* element) const
{
    // Walks up the parent chain, so the screen itself counts as inside; a null element is outside.
    for (const IGUIElement* e = element; e; e = e->getParent())
        if (e == this) return true;
    return false;
}

bool CGUIModalScreen::toParent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

bool CGUIModalScreen::onEvent(const SEvent& event)
{
    if (event.EventType == EET_GUI_EVENT)
    {
        switch (event.GUIEvent.EventType)
        {
        case EGET_ELEMENT_FOCUSED:
            // Focus that lands outside the screen is pulled back to it; returning false lets the
            // event continue.
            if (!isInside(event.GUIEvent.Caller)) Environment->setFocus(this);
            return false;
        case EGET_ELEMENT_FOCUS_LOST:
            // A move of focus to another element inside the screen is passed on to the parent; any
            // other loss keeps focus here and starts the flash.
            if (event.GUIEvent.Element && isInside(event.GUIEvent.Element)) return toParent(event);
            // The focus stays inside; the children blink to show where it is.
            MouseDownTime = os::Timer::getTime();
            return true;
        case EGET_ELEMENT_CLOSED:
            return toParent(event);
        default:
            break;
        }
    }
    else if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
    {
        MouseDownTime = os::Timer::getTime();
    }
    // Other events are shown to the parent, but the parent's answer is ignored and the screen
    // always reports them as handled.
    toParent(event);
    return true;
}

void CGUIModalScreen::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
}

void CGUIModalScreen::addChild(IGUIElement* child)
{
    IGUIElement::addChild(child);
    // Each newly added child takes focus at once.
    Environment->setFocus(child);
}

void CGUIModalScreen::removeChild(IGUIElement* child)
{
    IGUIElement::removeChild(child);
    // Removing the last child removes the screen too.
    if (Children.empty()) remove();
}

void CGUIModalScreen::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!skin) return;

    const u32 now = os::Timer::getTime();
    // Flashes for 300 timer units after the stamp, on odd 70-unit slices counted from zero rather
    // than from the stamp. With the stamp at 1000, frames show at 1050-1119 and 1190-1259.
    if (now - MouseDownTime < 300 && (now / 70) % 2 == 1)
    {
        for (IGUIElement* child : Children)
        {
            if (!child->isVisible()) continue;
            // The filled rectangle is one pixel larger on each side; children drawn afterwards
            // cover its middle, leaving a ring.
            core::rect<s32> r = child->getAbsoluteRect();
            r.LowerRightCorner.X += 1;
            r.LowerRightCorner.Y += 1;
            r.UpperLeftCorner.X -= 1;
            r.UpperLeftCorner.Y -= 1;
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), r, &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
