/*
 * Provides a message window with word-wrapped text and a centred row of up to four buttons, chosen
 * by the EMBF flag bits in Flags. refreshControls creates or moves the text and buttons, then fits
 * and centres the window around them. onEvent turns button clicks, or a matching key press
 * followed by its release, into an EGET_MESSAGEBOX event sent to the parent. choose then removes
 * the box. The pressed state is shared between presses and releases. Serialization stores the
 * flags as four booleans plus the text and rebuilds the controls on load.
 */
#include "ostrel/gui/CGUIMessageBox.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/io/IAttributes.h"

namespace ostrel
{
namespace gui
{
CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text,
                               s32 flags, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIWindow(environment, parent, id, rectangle, EGUIET_MESSAGE_BOX), OkButton(nullptr),
      CancelButton(nullptr), YesButton(nullptr), NoButton(nullptr), StaticText(nullptr), Flags(flags),
      MessageText(text ? text : L""), Pressed(false)
{
    // Focus is cleared first and set to the box last, so refreshControls sees that the box has
    // focus and hands it to the first button.
    Environment->setFocus(nullptr);
    // The window keeps its references to these two; they only leave the tree.
    RestoreButton->remove();
    MinButton->remove();
    if (caption) setText(caption);
    Environment->setFocus(this);
    refreshControls();
}

// Releases the references taken with grab when the controls were created in refreshControls.
CGUIMessageBox::~CGUIMessageBox()
{
    if (StaticText) StaticText->drop();
    if (OkButton) OkButton->drop();
    if (CancelButton) CancelButton->drop();
    if (YesButton) YesButton->drop();
    if (NoButton) NoButton->drop();
}

void CGUIMessageBox::refreshControls()
{
    IGUISkin* skin = Environment->getSkin();
    // Every size and text of the layout is the skin's; without one the box keeps what it has.
    if (!skin) return;

    const s32 bh = skin->getSize(EGDS_BUTTON_HEIGHT);
    const s32 bw = skin->getSize(EGDS_BUTTON_WIDTH);
    const s32 t = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 2;
    const s32 gap = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
    // The layout uses the box's current clipped size. The text starts half a button width in and
    // spans the width minus one button width.
    const s32 w = AbsoluteClippingRect.getWidth();
    const s32 h = AbsoluteClippingRect.getHeight();

    core::rect<s32> textRect;
    textRect.UpperLeftCorner.X = bw / 2;
    textRect.UpperLeftCorner.Y = bh / 2 + t;
    textRect.LowerRightCorner.X = textRect.UpperLeftCorner.X + w - bw;
    textRect.LowerRightCorner.Y = textRect.UpperLeftCorner.Y + h - 3 * bh;

    if (!StaticText)
    {
        StaticText = Environment->addStaticText(MessageText.c_str(), textRect, false, false, this, -1, false);
        StaticText->setWordWrap(true);
        StaticText->setSubElement(true);
        StaticText->grab();
    }
    else
    {
        StaticText->setRelativeRect(textRect);
        StaticText->setText(MessageText.c_str());
    }

    // The text rectangle is shrunk to the wrapped text's real height, and the box height follows
    // from that.
    const s32 th = StaticText->getTextHeight();
    textRect.LowerRightCorner.Y = textRect.UpperLeftCorner.Y + th;
    StaticText->setRelativeRect(textRect);

    // For example, with bh 30, t 20 and a text height of 40, m is 20 + 75 + 40 = 135. A parent 600
    // high then puts the top at 232.
    const s32 m = t + static_cast<s32>(2.5f * static_cast<f32>(bh)) + th;
    core::rect<s32> box = RelativeRect;
    const s32 parentHeight = Parent ? Parent->getAbsoluteRect().getHeight() : 0;
    box.UpperLeftCorner.Y = (parentHeight - m) / 2;
    box.LowerRightCorner.Y = box.UpperLeftCorner.Y + m;
    setRelativeRect(box);

    s32 count = 0;
    for (s32 flag : {EMBF_OK, EMBF_CANCEL, EMBF_YES, EMBF_NO})
        if (Flags & flag) ++count;

    const s32 widthNow = AbsoluteClippingRect.getWidth();
    core::rect<s32> buttonRect;
    // The row is centred using each button's width plus one gap. For example, with a width of 300,
    // bw 80, a gap of 15 and two buttons, the row starts at (300 - 190) / 2 = 55.
    buttonRect.UpperLeftCorner.X = (widthNow - (bw + gap) * count) / 2;
    buttonRect.LowerRightCorner.X = buttonRect.UpperLeftCorner.X + bw;
    // The row sits below the text, one button height (bh / 2 twice) past the text's top offset.
    buttonRect.UpperLeftCorner.Y = t + bh / 2 + bh / 2 + th;
    buttonRect.LowerRightCorner.Y = buttonRect.UpperLeftCorner.Y + bh;

    IGUIButton* focusMe = nullptr;
    const struct
    {
        IGUIButton*& button;
        s32 flag;
        EGUI_DEFAULT_TEXT text;
    } order[] = {{OkButton, EMBF_OK, EGDT_MSG_BOX_OK},
                 {CancelButton, EMBF_CANCEL, EGDT_MSG_BOX_CANCEL},
                 {YesButton, EMBF_YES, EGDT_MSG_BOX_YES},
                 {NoButton, EMBF_NO, EGDT_MSG_BOX_NO}};
    // Buttons are placed left to right as OK, Cancel, Yes, No. Only those whose flag is set
    // advance the row, and the first one placed is the one that may receive focus.
    for (const auto& entry : order)
    {
        if (Flags & entry.flag)
        {
            if (!entry.button)
            {
                entry.button = Environment->addButton(buttonRect, this);
                entry.button->setSubElement(true);
                entry.button->grab();
            }
            else
            {
                entry.button->setRelativeRect(buttonRect);
            }
            entry.button->setText(skin->getDefaultText(entry.text));
            buttonRect.UpperLeftCorner.X += bw + gap;
            buttonRect.LowerRightCorner.X += bw + gap;
            if (!focusMe) focusMe = entry.button;
        }
        else if (entry.button)
        {
            // The member is cleared before remove and drop, so it never points to a button that
            // has been released.
            IGUIButton* gone = entry.button;
            entry.button = nullptr;
            gone->remove();
            gone->drop();
        }
    }

    if (Environment->hasFocus(this) && focusMe) Environment->setFocus(focusMe);
}

// A null button is ignored, so a key whose button is absent does not arm a choice. Pressed lets
// the key release confirm.
void CGUIMessageBox::pressButton(IGUIButton* button)
{
    if (!button) return;
    button->setPressed(true);
    Pressed = true;
}

bool CGUIMessageBox::choose(EGUI_EVENT_TYPE kind)
{
    // The box may be held by nothing but its parent: keep it alive until the choice is through.
    grab();
    if (Parent)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = this;
        e.GUIEvent.EventType = kind;
        // The parent hears of the choice while the box is still in the tree. The removal comes
        // afterwards.
        Parent->onEvent(e);
    }
    remove();
    drop();
    return true;
}

bool CGUIMessageBox::onEvent(const SEvent& event)
{
    if (!IsEnabled) return CGUIWindow::onEvent(event);

    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_BUTTON_CLICKED)
    {
        const IGUIElement* caller = event.GUIEvent.Caller;
        if (caller && caller == OkButton) return choose(EGET_MESSAGEBOX_OK);
        // Closing the window through its close button counts as a cancel.
        if (caller && (caller == CancelButton || caller == CloseButton))
            return choose(EGET_MESSAGEBOX_CANCEL);
        if (caller && caller == YesButton) return choose(EGET_MESSAGEBOX_YES);
        if (caller && caller == NoButton) return choose(EGET_MESSAGEBOX_NO);
        return CGUIWindow::onEvent(event);
    }

    if (event.EventType == EET_KEY_INPUT_EVENT)
    {
        const s32 key = event.KeyInput.Key;
        if (event.KeyInput.PressedDown)
        {
            switch (key)
            {
            // While a choice is armed, key 27 un-presses OK, Yes and No and clears Pressed.
            // Otherwise it arms Cancel, or the visible close button when there is no Cancel.
            case 27:
                if (Pressed)
                {
                    for (IGUIButton* b : {OkButton, YesButton, NoButton})
                        if (b) b->setPressed(false);
                    Pressed = false;
                }
                else if (CancelButton)
                {
                    pressButton(CancelButton);
                }
                else if (CloseButton && CloseButton->isVisible())
                {
                    pressButton(CloseButton);
                }
                break;
            case 13:
                pressButton(OkButton);
                break;
            case 89:
                pressButton(YesButton);
                break;
            case 78:
                pressButton(NoButton);
                break;
            default:
                break;
            }
        }
        else if (Pressed)
        {
            // A choice fires only on a release after some press has armed one, and only when the
            // matching button exists.
            if (key == 13 && OkButton) return choose(EGET_MESSAGEBOX_OK);
            if (key == 27 && (CancelButton || CloseButton)) return choose(EGET_MESSAGEBOX_CANCEL);
            if (key == 89 && YesButton) return choose(EGET_MESSAGEBOX_YES);
            if (key == 78 && NoButton) return choose(EGET_MESSAGEBOX_NO);
        }
    }
    return CGUIWindow::onEvent(event);
}

void CGUIMessageBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // The four flag bits are stored as separate booleans, so the layout can be rebuilt from them
    // alone.
    out->addBool("OkayButton", (Flags & EMBF_OK) != 0);
    out->addBool("CancelButton", (Flags & EMBF_CANCEL) != 0);
    out->addBool("YesButton", (Flags & EMBF_YES) != 0);
    out->addBool("NoButton", (Flags & EMBF_NO) != 0);
    out->addString("MessageText", MessageText.c_str());
}

void CGUIMessageBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // Flags are reset first, so any boolean that is missing or false leaves its button out.
    Flags = 0;
    if (in->getBool("OkayButton")) Flags |= EMBF_OK;
    if (in->getBool("CancelButton")) Flags |= EMBF_CANCEL;
    if (in->getBool("YesButton")) Flags |= EMBF_YES;
    if (in->getBool("NoButton")) Flags |= EMBF_NO;
    MessageText = in->getStringW("MessageText");
    // The base attributes, including the rectangle, are restored before refreshControls so that
    // the layout uses them.
    IGUIElement::deserializeAttributes(in, options);
    refreshControls();
}
} // namespace gui
} // namespace ostrel
