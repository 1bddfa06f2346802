/*
 * Implements a check box element whose Checked value flips on a completed click or on release of
 * an activating key. Pressed only tracks a press in progress, and the flip happens in toggle,
 * which also tells the parent with EGET_CHECKBOX_CHANGED and does nothing when there is no parent.
 * draw shows the box sunken while pressed, the check icon animated from CheckTime, and the label
 * to the right of the box. Unconsumed events bubble up to the parent.
 */
#include "ostrel/gui/CGUICheckBox.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"

namespace ostrel
{
namespace gui
{
CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUICheckBox(environment, parent, id, rectangle), Pressed(false), Checked(checked), CheckTime(0)
{
    setTabStop(true);
    setTabOrder(-1);
}

// Without a parent, unhandled events are reported as not handled.
bool CGUICheckBox::toParent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

void CGUICheckBox::toggle()
{
    // Without a parent nobody would hear of the change, so there is none.
    if (!Parent) return;
    // State changes only together with the event, so the parent never misses a change.
    Checked = !Checked;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    e.GUIEvent.EventType = EGET_CHECKBOX_CHANGED;
    Parent->onEvent(e);
}

bool CGUICheckBox::onEvent(const SEvent& event)
{
    if (!IsEnabled) return toParent(event);

    if (event.EventType == EET_MOUSE_INPUT_EVENT)
    {
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
        {
            Pressed = true;
            // Starts the check icon animation that draw plays from CheckTime.
            CheckTime = os::Timer::getTime();
            Environment->setFocus(this);
            return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
        {
            const bool wasPressed = Pressed;
            // Focus is given on press and taken back on every release, wherever it happens.
            Environment->removeFocus(this);
            Pressed = false;
            // The click counts only if the press began on the box and the release is inside its
            // clipping rectangle; releasing elsewhere leaves Checked as it was.
            if (wasPressed && Parent &&
                AbsoluteClippingRect.isPointInside(
                    core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
                toggle();
            return true;
        }
    }
    else if (event.EventType == EET_KEY_INPUT_EVENT)
    {
        const s32 key = event.KeyInput.Key;
        // Two key codes press the box, while key 27 aborts a press in progress.
        const bool activates = key == 32 || key == 13;
        if (event.KeyInput.PressedDown && activates)
        {
            Pressed = true;
            return true;
        }
        // Key releases and key 27 matter only while pressed, so a release without a prior key down
        // does nothing.
        if (Pressed)
        {
            if (event.KeyInput.PressedDown && key == 27)
            {
                Pressed = false;
                return true;
            }
            if (!event.KeyInput.PressedDown && activates)
            {
                Pressed = false;
                toggle();
                return true;
            }
        }
    }
    else if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST &&
             event.GUIEvent.Caller == this)
    {
        // Dropping focus mid-press cancels it, so the box cannot stay drawn pressed.
        Pressed = false;
    }
    return toParent(event);
}

void CGUICheckBox::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment->getSkin();
    if (skin)
    {
        const s32 s = skin->getSize(EGDS_CHECK_BOX_WIDTH);
        core::rect<s32> check;
        check.UpperLeftCorner.X = AbsoluteRect.UpperLeftCorner.X;
        // The box is a square of the skin's width, centred vertically: with height 20 and width 16
        // it starts 2 pixels down.
        check.UpperLeftCorner.Y = AbsoluteRect.UpperLeftCorner.Y + (AbsoluteRect.getHeight() - s) / 2;
        check.LowerRightCorner.X = check.UpperLeftCorner.X + s;
        check.LowerRightCorner.Y = check.UpperLeftCorner.Y + s;

        skin->draw3DSunkenPane(this,
                               skin->getColor(Pressed || !IsEnabled ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION),
                               false, true, check, &AbsoluteClippingRect);
        if (Checked)
            skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED, check.getCenter(), CheckTime, os::Timer::getTime(),
                           false, &AbsoluteClippingRect);

        if (!Text.empty())
        {
            core::rect<s32> textRect = AbsoluteRect;
            // Label starts 5 pixels right of the box.
            textRect.UpperLeftCorner.X += s + 5;
            if (IGUIFont* font = skin->getFont(EGDF_DEFAULT))
                font->draw(Text.c_str(), textRect, skin->getColor(EGDC_BUTTON_TEXT), false, true,
                           &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

void CGUICheckBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Checked", Checked);
}

void CGUICheckBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // Checked is set directly, so loading raises no change event for the parent.
    Checked = in->getBool("Checked");
    IGUIElement::deserializeAttributes(in, options);
}
} // namespace gui
} // namespace ostrel
