/*
 * Builds a bar that spans its parent's width and places its buttons left to right. The constructor
 * stacks the bar under existing full-width children. addButton moves the ButtonX cursor along for
 * each new button. updateAbsolutePosition ties the horizontal span to the parent on every layout
 * pass, and onEvent consumes left presses on the bar before they reach whatever lies beneath it.
 */
#include "ostrel/gui/CGUIToolBar.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace gui
{
namespace
{
// The bar's height when the environment has been left without a skin.
const s32 FallbackHeight = 30;
} // namespace

CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUIToolBar(environment, parent, id, rectangle), ButtonX(5)
{
    // Stack under the full-width bars that already line the parent's top.
    s32 y = 0;
    s32 width = 100;
    if (parent)
    {
        width = parent->getAbsoluteRect().getWidth();
        // Children are visited in list order, and a bar counts only if its top is at or above the
        // current y. Bars at 0–30 and then 30–60 give y = 60, while the same bars in the opposite
        // order give y = 30.
        for (IGUIElement* child : parent->getChildren())
        {
            const core::rect<s32>& r = child->getAbsoluteRect();
            if (r.UpperLeftCorner.X == 0 && r.LowerRightCorner.X == width && r.UpperLeftCorner.Y <= y)
                y = r.LowerRightCorner.Y;
        }
    }
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    const s32 height = skin ? skin->getSize(EGDS_MENU_HEIGHT) : FallbackHeight;
    // setRelativeRect also recomputes the scale fractions and lays out the bar and its children in
    // the same call.
    setRelativeRect(core::rect<s32>(0, y, width, y + height));
}

IGUIButton* CGUIToolBar::addButton(s32 id, const wchar_t* text, const wchar_t* tooltiptext,
                                   const boost::intrusive_ptr<video::ITexture>& img,
                                   const boost::intrusive_ptr<video::ITexture>& pressedimg, bool isPushButton,
                                   bool useAlphaChannel)
{
    // Each button starts 3 pixels past the previous one. With ButtonX at its initial 5 and a 16x16
    // image, the first button gets (8, 2, 32, 24) and ButtonX ends at 32.
    ButtonX += 3;
    core::rect<s32> rectangle(ButtonX, 2, 0, 0);
    if (img)
    {
        const core::dimension2d<s32>& size = img->getOriginalSize();
        rectangle.LowerRightCorner.X = ButtonX + size.Width + 8;
        rectangle.LowerRightCorner.Y = size.Height + 8;
        ButtonX += size.Width + 8;
    }
    else
    {
        // A button without an image sits in the corner between the origin and this slot.
        rectangle.repair();
        // repair turns (ButtonX, 2, 0, 0) into (0, 0, ButtonX, 2). Resetting the cursor to 0 puts
        // the next button at x = 3.
        ButtonX = 0;
    }

    CGUIButton* button = new CGUIButton(Environment, this, id, rectangle);
    // Releases the creation reference. The button stays alive through the reference the toolbar
    // took when the button became its child, so the returned pointer belongs to the toolbar.
    button->drop();
    if (text) button->setText(text);
    if (tooltiptext) button->setToolTipText(tooltiptext);
    if (img) button->setImage(img);
    if (pressedimg) button->setPressedImage(pressedimg);
    if (isPushButton) button->setIsPushButton(true);
    if (useAlphaChannel) button->setUseAlphaChannel(true);
    return button;
}

bool CGUIToolBar::onEvent(const SEvent& event)
{
    // An enabled bar consumes left presses inside its visible part; every other event goes up to
    // the parent.
    if (IsEnabled && event.EventType == EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN &&
        AbsoluteClippingRect.isPointInside(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
        return true;
    return Parent ? Parent->onEvent(event) : false;
}

void CGUIToolBar::updateAbsolutePosition()
{
    // The bar always spans its parent.
    if (Parent)
    {
        DesiredRect.UpperLeftCorner.X = 0;
        // Only the horizontal edges are forced; y and height keep whatever the base layout pass
        // gives them.
        DesiredRect.LowerRightCorner.X = Parent->getAbsoluteRect().getWidth();
    }
    IGUIElement::updateAbsolutePosition();
}

void CGUIToolBar::draw()
{
    // Without a skin nothing is drawn, not even the buttons.
    if (!IsVisible) return;
    IGUISkin* skin = Environment->getSkin();
    if (!skin) return;
    skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
