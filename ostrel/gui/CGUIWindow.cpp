/*
 * Implements a draggable, closable window with three title-bar buttons. The constructor creates
 * close, restore and minimize buttons, keeps an extra reference to each that the destructor
 * releases, and makes the window a tab group. onEvent uses the DragStart and Dragging state to
 * turn left presses and mouse moves into dragging. It also raises the window when the window or a
 * descendant gains focus, and asks the parent before closing. draw paints the skinned frame and
 * caption, then the children.
 */
#include "ostrel/gui/CGUIWindow.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"

namespace ostrel
{
namespace gui
{
CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle, EGUI_ELEMENT_TYPE type)
    : IGUIWindow(environment, parent, id, rectangle, type), DragStart(0, 0), Dragging(false),
      CloseButton(nullptr), MinButton(nullptr), RestoreButton(nullptr)
{
    IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    s32 b = 15;
    IGUISpriteBank* bank = nullptr;
    video::SColor symbol(255, 255, 255, 255);
    if (skin)
    {
        b = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
        bank = skin->getSpriteBank();
        symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
    }
    auto tip = [skin](EGUI_DEFAULT_TEXT text, const wchar_t* fallback)
    { return skin ? skin->getDefaultText(text) : fallback; };

    // Buttons are laid out right to left from the title bar's right end, each b wide and 2 pixels
    // apart. At width 200 and b = 15, close covers x 181–196, restore 164–179 and minimize
    // 147–162.
    s32 x = RelativeRect.getWidth() - b - 4;
    CloseButton = Environment->addButton(core::rect<s32>(x, 3, x + b, 3 + b), this, -1, L"",
                                         tip(EGDT_WINDOW_CLOSE, L"Close"));
    x -= b + 2;
    RestoreButton = Environment->addButton(core::rect<s32>(x, 3, x + b, 3 + b), this, -1, L"",
                                           tip(EGDT_WINDOW_RESTORE, L"Restore"));
    // Restore and minimize are created hidden, so only close shows.
    RestoreButton->setVisible(false);
    x -= b + 2;
    MinButton = Environment->addButton(core::rect<s32>(x, 3, x + b, 3 + b), this, -1, L"",
                                       tip(EGDT_WINDOW_MINIMIZE, L"Minimize"));
    MinButton->setVisible(false);

    const struct
    {
        IGUIButton* button;
        EGUI_DEFAULT_ICON icon;
    } buttons[] = {{CloseButton, EGDI_WINDOW_CLOSE},
                   {RestoreButton, EGDI_WINDOW_RESTORE},
                   {MinButton, EGDI_WINDOW_MINIMIZE}};
    for (const auto& entry : buttons)
    {
        IGUIButton* button = entry.button;
        button->setSubElement(true);
        button->setTabStop(false);
        // Both horizontal edges follow the right side when the window is resized, while the
        // vertical edges stay tied to the top.
        button->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        if (bank)
        {
            button->setSpriteBank(bank);
            // skin is non-null here, because bank is only set from a skin.
            const s32 icon = static_cast<s32>(skin->getIcon(entry.icon));
            button->setSprite(EGBS_BUTTON_UP, icon, symbol, false);
            button->setSprite(EGBS_BUTTON_DOWN, icon, symbol, false);
        }
        // This extra reference keeps each button pointer valid until the destructor, even if the
        // button leaves the child list.
        button->grab();
    }

    setTabGroup(true);
    setTabStop(true);
    // -1 asks setTabOrder for one past the highest order among the tab groups.
    setTabOrder(-1);
}

CGUIWindow::~CGUIWindow()
{
    // Releases the extra references the constructor took.
    if (MinButton) MinButton->drop();
    if (RestoreButton) RestoreButton->drop();
    if (CloseButton) CloseButton->drop();
}

bool CGUIWindow::toParent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

bool CGUIWindow::onEvent(const SEvent& event)
{
    // A disabled window handles nothing itself, not even dragging or the close button.
    if (!IsEnabled) return toParent(event);

    if (event.EventType == EET_GUI_EVENT)
    {
        switch (event.GUIEvent.EventType)
        {
        case EGET_ELEMENT_FOCUS_LOST:
            // Losing focus ends a drag, so later mouse moves do not carry the window along until a
            // new press.
            Dragging = false;
            break;
        case EGET_ELEMENT_FOCUSED:
            // Without a parent there is nothing to raise the window in, and the event is not
            // passed on.
            if (!Parent) return false;
            // Walks up from the newly focused element, so focusing any descendant, such as a title
            // button, also raises the window.
            for (const IGUIElement* e = event.GUIEvent.Caller; e; e = e->getParent())
                if (e == this)
                {
                    Parent->bringToFront(this);
                    break;
                }
            break;
        case EGET_BUTTON_CLICKED:
            if (event.GUIEvent.Caller == CloseButton)
            {
                if (Parent)
                {
                    SEvent closed;
                    closed.EventType = EET_GUI_EVENT;
                    closed.GUIEvent.Caller = this;
                    closed.GUIEvent.EventType = EGET_ELEMENT_CLOSED;
                    // A parent that answers true keeps the window open.
                    if (!Parent->onEvent(closed)) remove();
                }
                else
                {
                    remove();
                }
                // The click counts as handled whether or not the window closed. Nothing after
                // remove touches members, because the drop in removeChild may have destroyed the
                // window.
                return true;
            }
            // Clicks on any other button, including restore and minimize, fall through to the
            // parent.
            break;
        default:
            break;
        }
    }
    else if (event.EventType == EET_MOUSE_INPUT_EVENT)
    {
        const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_LMOUSE_PRESSED_DOWN:
            // A press that reaches the window starts a drag and raises the window, and the press
            // is not forwarded.
            DragStart = at;
            Dragging = true;
            if (Parent) Parent->bringToFront(this);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            Dragging = false;
            return true;
        case EMIE_MOUSE_MOVED:
            if (!Dragging) break;
            if (Parent)
            {
                // Steps onto or past the parent's border are ignored, so the window cannot be lost.
                const core::rect<s32>& p = Parent->getAbsoluteRect();
                // With a parent at (0, 0, 640, 480), x = 0 or 640 is ignored while 1 to 639 moves
                // the window. DragStart is not updated for ignored points, so the next accepted
                // point moves the window by the whole distance since the last accepted one.
                if (at.X < p.UpperLeftCorner.X + 1 || at.Y < p.UpperLeftCorner.Y + 1 ||
                    at.X > p.LowerRightCorner.X - 1 || at.Y > p.LowerRightCorner.Y - 1)
                    return true;
            }
            // A move from (50, 10) to (55, 12) shifts the window by (5, 2). move also refreshes
            // the scale fractions and lays out the window and its children.
            move(core::position2d<s32>(at.X - DragStart.X, at.Y - DragStart.Y));
            DragStart = at;
            return true;
        default:
            break;
        }
    }
    // Moves without a drag, other mouse events and all other event types go to the parent.
    return toParent(event);
}

void CGUIWindow::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
}

void CGUIWindow::draw()
{
    if (!IsVisible) return;
    if (IGUISkin* skin = Environment->getSkin())
    {
        // The background call returns the title-bar area that the caption is then fitted into.
        core::rect<s32> title = skin->draw3DWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                             AbsoluteRect, &AbsoluteClippingRect);
        if (!Text.empty())
        {
            title.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
            title.UpperLeftCorner.Y += skin->getSize(EGDS_TEXT_DISTANCE_Y);
            // The right end is pulled in by one button width plus 5 pixels so the caption stops
            // before the close button.
            title.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
            if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
                font->draw(Text.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true,
                           &AbsoluteClippingRect);
        }
    }
    // Children are drawn even when there is no skin.
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
