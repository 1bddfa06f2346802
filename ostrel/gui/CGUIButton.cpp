/*
 * Implements a clickable button element that acts as a plain button or, when PushButton is set, as
 * a toggle that stays down between clicks. Input arrives through onEvent, which changes the
 * pressed state only via setPressed so that ClickTime marks every change, and reports a finished
 * click to the parent as an EGET_BUTTON_CLICKED event. Events it does not consume go on to the
 * parent. draw reads the same pressed state to choose the skin pane, the image and its rectangle,
 * the sprite and the text offset. The override font and the sprite bank are reference counted:
 * setters grab the new one before dropping the old, and the destructor drops whatever is held.
 */
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/C2DDriver.h"

namespace ostrel
{
namespace gui
{
namespace
{
// Edges count as inside, so a point exactly on the lower-right corner is not outside.
bool outside(const core::rect<s32>& r, s32 x, s32 y)
{
    return x < r.UpperLeftCorner.X || y < r.UpperLeftCorner.Y || x > r.LowerRightCorner.X ||
           y > r.LowerRightCorner.Y;
}
} // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle, bool noClip)
    : IGUIButton(environment, parent, id, rectangle), Pressed(false), PushButton(false),
      UseAlphaChannel(false), DrawBorder(true), ClickTime(0), SpriteBank(nullptr), OverrideFont(nullptr)
{
    // Buttons joining the tab order with -1 leave the position to the environment.
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
}

CGUIButton::~CGUIButton()
{
    if (OverrideFont) OverrideFont->drop();
    if (SpriteBank) SpriteBank->drop();
}

bool CGUIButton::toParent(const SEvent& event)
{
    // Unhandled events bubble up; a button without a parent reports them unhandled.
    return Parent ? Parent->onEvent(event) : false;
}

// Fires the click to the parent only; without a parent the click is lost.
void CGUIButton::click()
{
    if (!Parent) return;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    e.GUIEvent.EventType = EGET_BUTTON_CLICKED;
    Parent->onEvent(e);
}

void CGUIButton::setPressed(bool pressed)
{
    // ClickTime changes only on a real change of state, so repeated presses do not restart the
    // sprite animation that draw starts from ClickTime.
    if (Pressed == pressed) return;
    ClickTime = os::Timer::getTime();
    Pressed = pressed;
}

bool CGUIButton::onEvent(const SEvent& event)
{
    if (!IsEnabled) return toParent(event);

    switch (event.EventType)
    {
    case EET_KEY_INPUT_EVENT:
    {
        const s32 key = event.KeyInput.Key;
        // Two key codes press the button; key 27 below cancels a held plain button.
        const bool activates = key == 32 || key == 13;
        if (event.KeyInput.PressedDown && activates)
        {
            // On key down a push button flips at once, while a plain button only goes down and
            // waits for the key release to click.
            setPressed(PushButton ? !Pressed : true);
            return true;
        }
        if (event.KeyInput.PressedDown && Pressed && !PushButton && key == 27)
        {
            setPressed(false);
            return true;
        }
        // A plain button pops back up and clicks; a push button keeps the state it took at key
        // down and clicks only if that state is down.
        if (!event.KeyInput.PressedDown && Pressed && activates)
        {
            if (!PushButton) setPressed(false);
            click();
            return true;
        }
        break;
    }
    case EET_GUI_EVENT:
        // Only the button's own focus loss matters; a push button keeps its toggled state when
        // focus moves away.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this &&
            !PushButton)
            setPressed(false);
        break;
    case EET_MOUSE_INPUT_EVENT:
    {
        const s32 x = event.MouseInput.X, y = event.MouseInput.Y;
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
        {
            // A press outside while focused gives up focus and returns false, so the caller can
            // pass the press on to whatever lies under the pointer.
            if (Environment->hasFocus(this) && outside(AbsoluteClippingRect, x, y))
            {
                Environment->removeFocus(this);
                return false;
            }
            // A push button does not change on mouse down; it toggles only on release, so dragging
            // off and releasing outside cancels the toggle.
            if (!PushButton) setPressed(true);
            Environment->setFocus(this);
            return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
        {
            const bool wasPressed = Pressed;
            // Releasing outside the button cancels: nothing clicks, and a plain button pops up.
            if (outside(AbsoluteClippingRect, x, y))
            {
                if (!PushButton) setPressed(false);
                return true;
            }
            if (!PushButton)
                setPressed(false);
            else
                setPressed(!wasPressed);
            // A plain button clicks only if it was down at release, that is the press began on it.
            // After the toggle just above, a push button's state always differs from wasPressed,
            // so every inside release clicks it.
            if ((!PushButton && wasPressed) || (PushButton && wasPressed != Pressed)) click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return toParent(event);
}

void CGUIButton::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment->getSkin();
    video::IVideoDriver* driver = Environment->getVideoDriver();
    // The override font wins over the skin's button font; with neither there is no text.
    IGUIFont* font = OverrideFont ? OverrideFont : (skin ? skin->getFont(EGDF_BUTTON) : nullptr);
    const core::position2d<s32> centre((AbsoluteRect.UpperLeftCorner.X + AbsoluteRect.LowerRightCorner.X) / 2,
                                       (AbsoluteRect.UpperLeftCorner.Y + AbsoluteRect.LowerRightCorner.Y) /
                                           2);
    // The state doubles as the index into ButtonSprites, so the sprite follows the pressed look.
    const EGUI_BUTTON_STATE state = Pressed ? EGBS_BUTTON_DOWN : EGBS_BUTTON_UP;

    if (DrawBorder && skin)
    {
        if (Pressed)
            skin->draw3DButtonPanePressed(this, AbsoluteRect, &AbsoluteClippingRect);
        else
            skin->draw3DButtonPaneStandard(this, AbsoluteRect, &AbsoluteClippingRect);
    }

    const TexturePtr& image = Pressed ? PressedImage : Image;
    const core::rect<s32>& source = Pressed ? PressedImageRect : ImageRect;
    if (image && driver)
    {
        // The image is centred on the button: with a 32 by 16 source and centre (100, 50) it is
        // drawn from (84, 42).
        core::position2d<s32> pos(centre.X - source.getWidth() / 2, centre.Y - source.getHeight() / 2);
        // The same picture for both looks: the pressed one seems pushed in.
        if (Pressed && Image == PressedImage && ImageRect == PressedImageRect)
        {
            pos.X += 1;
            pos.Y += 1;
        }
        video::C2DDriver::draw2DImage(driver, image, pos, source, &AbsoluteClippingRect,
                                      video::SColor(255, 255, 255, 255), UseAlphaChannel);
    }

    // Index -1 marks a state with no sprite; the animation runs from ClickTime to now, so it
    // restarts on each press or release.
    const SButtonSprite& sprite = ButtonSprites[state];
    if (SpriteBank && sprite.Index != -1)
        SpriteBank->draw2DSprite(static_cast<u32>(sprite.Index), centre, &AbsoluteClippingRect, sprite.Colour,
                                 ClickTime, os::Timer::getTime(), sprite.Loop, true);

    if (!Text.empty() && font && skin)
    {
        core::rect<s32> textRect = AbsoluteRect;
        // Pressed text drops 2 pixels so the caption moves with the sunken pane.
        if (Pressed) textRect.UpperLeftCorner.Y += 2;
        font->draw(Text.c_str(), textRect, skin->getColor(IsEnabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT),
                   true, true, &AbsoluteClippingRect);
    }

    IGUIElement::draw();
}

void CGUIButton::setOverrideFont(IGUIFont* font)
{
    // Grabbing before dropping keeps the font alive when the same font is set again; a null
    // argument clears the override.
    if (font) font->grab();
    if (OverrideFont) OverrideFont->drop();
    OverrideFont = font;
}

// Same grab-then-drop order as the font, so setting the bank it already holds is harmless.
void CGUIButton::setSpriteBank(IGUISpriteBank* bank)
{
    if (bank) bank->grab();
    if (SpriteBank) SpriteBank->drop();
    SpriteBank = bank;
}

void CGUIButton::setSprite(EGUI_BUTTON_STATE state, s32 index, video::SColor colour, bool loop)
{
    if (state < 0 || state >= EGBS_COUNT) return;
    // With no bank the sprite is disabled rather than stored, so a sprite set before setSpriteBank
    // is lost and must be set again.
    if (!SpriteBank)
    {
        ButtonSprites[state].Index = -1;
        return;
    }
    ButtonSprites[state].Index = index;
    ButtonSprites[state].Colour = colour;
    ButtonSprites[state].Loop = loop;
}

void CGUIButton::setImage(const TexturePtr& image)
{
    Image = image;
    // A null image leaves ImageRect as it was; otherwise the whole texture becomes the source
    // rectangle.
    if (image)
    {
        const core::dimension2d<s32>& size = image->getOriginalSize();
        ImageRect = core::rect<s32>(0, 0, size.Width, size.Height);
    }
    // Until a pressed image is given, the normal image serves for both states, which is the case
    // draw shifts by one pixel.
    if (!PressedImage) setPressedImage(Image);
}

void CGUIButton::setImage(const TexturePtr& image, const core::rect<s32>& pos)
{
    Image = image;
    ImageRect = pos;
    // Mirrors the source rectangle too, so both states keep showing the same part of the texture.
    if (!PressedImage) setPressedImage(Image, pos);
}

void CGUIButton::setPressedImage(const TexturePtr& image)
{
    PressedImage = image;
    if (image)
    {
        const core::dimension2d<s32>& size = image->getOriginalSize();
        PressedImageRect = core::rect<s32>(0, 0, size.Width, size.Height);
    }
}

void CGUIButton::setPressedImage(const TexturePtr& image, const core::rect<s32>& pos)
{
    PressedImage = image;
    PressedImageRect = pos;
}

void CGUIButton::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", PushButton);
    // Pressed is stored only for push buttons; a plain button's pressed state is momentary.
    if (PushButton) out->addBool("Pressed", Pressed);
    out->addTexture("Image", Image);
    out->addRect("ImageRect", ImageRect);
    out->addTexture("PressedImage", PressedImage);
    out->addRect("PressedImageRect", PressedImageRect);
    out->addBool("Border", DrawBorder);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
}

void CGUIButton::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    PushButton = in->getBool("PushButton");
    // A plain button always loads unpressed, matching what serialize writes.
    Pressed = PushButton ? in->getBool("Pressed") : false;

    // A valid stored rectangle keeps a cut-out of the texture; otherwise the whole texture is
    // used.
    core::rect<s32> rect = in->getRect("ImageRect");
    if (rect.isValid())
        setImage(in->getTexture("Image"), rect);
    else
        setImage(in->getTexture("Image"));

    // Runs after the normal image, so a stored pressed image replaces the copy setImage may have
    // made.
    rect = in->getRect("PressedImageRect");
    if (rect.isValid())
        setPressedImage(in->getTexture("PressedImage"), rect);
    else
        setPressedImage(in->getTexture("PressedImage"));

    setDrawBorder(in->getBool("Border"));
    UseAlphaChannel = in->getBool("UseAlphaChannel");
    // Recomputes absolute rectangles after the base class restored position and alignment.
    updateAbsolutePosition();
}
} // namespace gui
} // namespace ostrel
