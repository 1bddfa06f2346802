/*
 * Builds a modal-looking colour dialog centred in its parent, with a close button, OK and Cancel
 * buttons, a hue ring image and seven labelled edit and scroll bar rows. The ring texture is drawn
 * once per driver into a CImage and stored in the texture manager under a fixed name, and later
 * dialogs reuse it by name. onEvent copies each scroll bar position into its row's edit box, lets
 * the title area drag the dialog around inside the parent, and closes the dialog through finish
 * when a button is clicked. The dialog grabs every child it keeps a pointer to and drops them in
 * its destructor.
 */
#include "ostrel/gui/CGUIColorSelectDialog.h"
#include "ostrel/SEvent.h"
#include "ostrel/core/ostrelMath.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIScrollBar.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <cwchar>

namespace ostrel
{
namespace gui
{
namespace
{
// Fixed dialog size; every child position below is laid out within these bounds.
const s32 DialogWidth = 350;
const s32 DialogHeight = 300;
const c8* const RingTextureName = "#colorring";

// One row of number controls: X and Y place the label, and the edit box, unit and scroll bar
// follow at fixed offsets to the right.
struct SBatteryTemplate
{
    const wchar_t* Label;
    const wchar_t* InitialText;
    const wchar_t* Unit;
    s32 X, Y;
    s32 RangeDown, RangeUp;
};

// Row order is also the order of Battery, and onEvent indexes this table by Battery's index to
// find each row's RangeDown.
const SBatteryTemplate Template[] = {
    {L"A:", L"0", nullptr, 20, 165, 0, 255},    {L"R:", L"0", nullptr, 20, 205, 0, 255},
    {L"G:", L"0", nullptr, 20, 230, 0, 255},    {L"B:", L"0", nullptr, 20, 255, 0, 255},
    {L"H:", L"0", L"\u00b0", 180, 205, 0, 360}, {L"S:", L"0", L"%", 180, 230, 0, 100},
    {L"L:", L"0", L"%", 180, 255, 0, 100},
};

// Centred in the parent's own coordinates, so a parent of 800 by 600 gives (225, 150) to (575,
// 450); the parent must not be null.
core::rect<s32> centredIn(IGUIElement* parent)
{
    const core::rect<s32>& area = parent->getAbsoluteRect();
    const s32 left = (area.getWidth() - DialogWidth) / 2;
    const s32 top = (area.getHeight() - DialogHeight) / 2;
    return core::rect<s32>(left, top, left + DialogWidth, top + DialogHeight);
}

// One primary's share of the hue at angle u: rising over the first sixth of the turn, full for the
// next two sixths, falling over one more and off for the rest.
s32 hueChannel(f64 u)
{
    // Angles of any sign wrap into one turn first, so -pi/2 is treated as 3pi/2.
    const f64 turn = 2.0 * core::PI64;
    const f64 sixth = core::PI64 / 3.0;
    u = std::fmod(u, turn);
    if (u < 0.0) u += turn;
    // Rising edge: at u = pi/6, halfway up, the share is 127.
    if (u < sixth) return static_cast<s32>(u * 255.0 / sixth);
    if (u < core::PI64) return 255;
    if (u < 4.0 * sixth) return static_cast<s32>((4.0 * sixth - u) * 255.0 / sixth);
    return 0;
}
} // namespace

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment,
                                             IGUIElement* parent, s32 id)
    : IGUIColorSelectDialog(environment, parent, id, centredIn(parent)), DragStart(0, 0), Dragging(false),
      CloseButton(nullptr), OKButton(nullptr), CancelButton(nullptr), ColorRing(nullptr)
{
    setText(title);

    IGUISkin* skin = Environment->getSkin();
    // Without a skin, window buttons fall back to 15 pixels.
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    auto text = [skin](EGUI_DEFAULT_TEXT which, const wchar_t* fallback)
    { return skin ? skin->getDefaultText(which) : fallback; };
    // Marks a button as part of the dialog, pins it to the top-right corner when the dialog
    // resizes, and takes a reference the destructor drops.
    auto asDialogButton = [](IGUIButton* button)
    {
        button->setSubElement(true);
        button->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        button->grab();
        return button;
    };

    // Sits b pixels square in the top-right corner, 4 pixels from the edge.
    CloseButton = Environment->addButton(core::rect<s32>(DialogWidth - b - 4, 3, DialogWidth - 4, b + 3),
                                         this, -1, L"", text(EGDT_WINDOW_CLOSE, L"Close"));
    if (skin && skin->getSpriteBank())
    {
        CloseButton->setSpriteBank(skin->getSpriteBank());
        const s32 icon = static_cast<s32>(skin->getIcon(EGDI_WINDOW_CLOSE));
        const video::SColor symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
        CloseButton->setSprite(EGBS_BUTTON_UP, icon, symbol, false);
        CloseButton->setSprite(EGBS_BUTTON_DOWN, icon, symbol, false);
    }
    CloseButton->setTabStop(false);
    asDialogButton(CloseButton);

    OKButton = asDialogButton(Environment->addButton(
        core::rect<s32>(DialogWidth - 80, 30, DialogWidth - 10, 50), this, -1, text(EGDT_MSG_BOX_OK, L"OK")));
    CancelButton =
        asDialogButton(Environment->addButton(core::rect<s32>(DialogWidth - 80, 55, DialogWidth - 10, 75),
                                              this, -1, text(EGDT_MSG_BOX_CANCEL, L"Cancel")));

    if (video::IVideoDriver* driver = Environment->getVideoDriver())
    {
        // Looked up by name alone: the ring is made in memory, never read from a file.
        video::CTextureManager& textures = driver->getTextureManager();
        // The ring is shared across dialogs: a texture already stored under RingTextureName is
        // reused rather than drawn again.
        const u16 known = textures.getId(RingTextureName);
        if (known != video::CTextureManager::InvalidID)
            ColorRingTexture = textures.get(known);
        else
            ColorRingTexture = buildColorRing(driver, core::dimension2d<s32>(128, 128), 1);
    }
    // With no video driver the texture stays empty and the image element is still added.
    ColorRing = Environment->addImage(ColorRingTexture, core::position2d<s32>(20, 20), true, this, -1);
    ColorRing->setSubElement(true);
    ColorRing->grab();

    for (const SBatteryTemplate& row : Template)
    {
        const s32 x = row.X;
        const s32 y = row.Y;
        if (row.Label)
            Environment
                ->addStaticText(row.Label, core::rect<s32>(x, y, x + 15, y + 20), false, false, this, -1,
                                false)
                ->setSubElement(true);
        if (row.Unit)
            Environment
                ->addStaticText(row.Unit, core::rect<s32>(x + 52, y, x + 67, y + 20), false, false, this, -1,
                                false)
                ->setSubElement(true);

        SBatteryItem item;
        // Each row's edit box sits right of its 15-pixel label and starts out showing its initial
        // text.
        item.Edit = Environment->addEditBox(row.InitialText, core::rect<s32>(x + 15, y, x + 50, y + 20), true,
                                            this, -1);
        item.Edit->setSubElement(true);
        item.Edit->grab();
        item.Scrollbar =
            Environment->addScrollBar(true, core::rect<s32>(x + 70, y + 4, x + 130, y + 16), this, -1);
        item.Scrollbar->grab();
        item.Scrollbar->setSubElement(true);
        // The scroll bar runs from 0, so its range is shifted: the H row's bar spans 0 to 360 and
        // shows its position plus RangeDown.
        item.Scrollbar->setMax(row.RangeUp - row.RangeDown);
        item.Scrollbar->setSmallStep(1);
        Battery.push_back(item);
    }

    // The later call puts OK frontmost.
    bringToFront(CancelButton);
    bringToFront(OKButton);
}

CGUIColorSelectDialog::~CGUIColorSelectDialog()
{
    if (CloseButton) CloseButton->drop();
    if (OKButton) OKButton->drop();
    if (CancelButton) CancelButton->drop();
    // Each row holds one reference per control, taken in the constructor.
    for (SBatteryItem& item : Battery)
    {
        item.Edit->drop();
        item.Scrollbar->drop();
    }
    if (ColorRing) ColorRing->drop();
}

video::CImage* CGUIColorSelectDialog::createColorRingImage(const core::dimension2d<s32>& size,
                                                           s32 supersampling)
{
    // Rejects zero or negative sizes and sampling factors with nullptr; the caller owns the
    // returned image.
    if (supersampling < 1 || size.Width < 1 || size.Height < 1) return nullptr;
    // Drawn at supersampling times the size and box-filtered down at the end, which smooths the
    // ring's edges.
    const core::dimension2d<s32> drawn(size.Width * supersampling, size.Height * supersampling);
    video::CImage* image = new video::CImage(video::ECF_A8R8G8B8, drawn);
    // Unpainted pixels are fully transparent grey.
    image->fill(video::SColor(0, 128, 128, 128));

    const s32 half = drawn.Width / 2;
    // A 4-pixel margin inside half the width: for a 128-pixel image the radius is 60, and the ring
    // spans 30 to 60 from the centre.
    const s32 radius = half - 4;
    const f64 third = 2.0 * core::PI64 / 3.0;
    for (s32 y = -radius; y <= radius; ++y)
        for (s32 x = -radius; x <= radius; ++x)
        {
            if (x * x + y * y >= radius * radius) continue;
            const f64 d = std::sqrt(static_cast<f64>(x * x + y * y));
            const f64 t = d / radius;
            // The hole in the middle stays transparent.
            if (t < 0.5) continue;
            // Angle measured from the left of the centre, turned into a full turn below so that
            // points below the centre lie past pi.
            f64 a = std::acos(-x / d);
            if (y > 0) a = 2.0 * core::PI64 - a;
            // The quarter-turn offset puts hue 0 straight above the centre: that pixel gets a =
            // pi/2 and comes out pure red, 255 0 0.
            const f64 hue = a - core::PI64 / 2.0;
            // Red, green and blue sample the same curve a third of a turn apart.
            video::SColor colour(255, hueChannel(hue + third), hueChannel(hue), hueChannel(hue - third));
            // Both rims fade out over a twentieth of the radius, so the ring has smooth edges.
            if (t <= 0.55)
                colour.setAlpha(static_cast<u32>((t - 0.5) * 5100.0));
            else if (t >= 0.95)
                colour.setAlpha(static_cast<u32>(255.0 - (t - 0.95) * 5100.0));
            image->setPixel(half + x, half + y, colour);
        }

    // Without supersampling the drawn image is already the requested size.
    if (supersampling == 1) return image;
    video::CImage* scaled = new video::CImage(video::ECF_A8R8G8B8, size);
    image->copyToScalingBoxFilter(scaled, 0);
    image->drop();
    return scaled;
}

boost::intrusive_ptr<video::ITexture>
CGUIColorSelectDialog::buildColorRing(video::IVideoDriver* driver, const core::dimension2d<s32>& size,
                                      s32 supersampling)
{
    if (!driver) return nullptr;
    video::CImage* image = createColorRingImage(size, supersampling);
    // No driver or bad parameters give an empty pointer, which the dialog shows as an image with
    // no texture.
    if (!image) return nullptr;
    // The ring is drawn at its own size only: mip levels would be wasted memory.
    const bool mipMaps = driver->getOption(video::EDO_MIPMAPS);
    driver->setOption(video::EDO_MIPMAPS, false);
    boost::intrusive_ptr<video::ITexture> texture =
        driver->getTextureManager().addTexture(RingTextureName, image, true);
    driver->setOption(video::EDO_MIPMAPS, mipMaps);
    image->drop();
    return texture;
}

bool CGUIColorSelectDialog::toParent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

// Reports the outcome to the parent and removes the dialog; returns true so the click counts as
// handled.
bool CGUIColorSelectDialog::finish(EGUI_EVENT_TYPE kind)
{
    // The parent may hold the only reference and the clicked button is a child: both must outlive the
    // parent's answer and the removal.
    grab();
    if (Parent)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = this;
        e.GUIEvent.Element = nullptr;
        e.GUIEvent.EventType = kind;
        Parent->onEvent(e);
    }
    remove();
    drop();
    return true;
}

bool CGUIColorSelectDialog::onEvent(const SEvent& event)
{
    if (!IsEnabled) return toParent(event);

    if (event.EventType == EET_GUI_EVENT)
    {
        const IGUIElement* caller = event.GUIEvent.Caller;
        switch (event.GUIEvent.EventType)
        {
        case EGET_BUTTON_CLICKED:
            // Close and Cancel share one outcome; OK reports the other.
            if (caller && (caller == CloseButton || caller == CancelButton))
                return finish(EGET_FILE_CHOOSE_DIALOG_CANCELLED);
            if (caller && caller == OKButton) return finish(EGET_FILE_SELECTED);
            break;
        case EGET_SCROLL_BAR_CHANGED:
            // The edit box shows the bar position shifted by the row's RangeDown; Battery and
            // Template share indices.
            for (u32 i = 0; i < Battery.size(); ++i)
                if (Battery[i].Scrollbar == caller)
                {
                    wchar_t value[16];
                    std::swprintf(value, 16, L"%d", Battery[i].Scrollbar->getPos() + Template[i].RangeDown);
                    Battery[i].Edit->setText(value);
                }
            // Every scroll bar change is consumed here, including bars not in Battery.
            return true;
        case EGET_ELEMENT_FOCUS_LOST:
            // Losing focus ends any drag, so a later move does not jump the dialog.
            Dragging = false;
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
            // A press anywhere on the dialog not taken by a child starts a drag from that point.
            DragStart = at;
            Dragging = true;
            Environment->setFocus(this);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            Dragging = false;
            Environment->removeFocus(this);
            return true;
        case EMIE_MOUSE_MOVED:
            if (!Dragging) break;
            if (Parent)
            {
                // A step onto or past the parent's border is ignored, so the dialog cannot be lost.
                const core::rect<s32>& p = Parent->getAbsoluteRect();
                if (at.X < p.UpperLeftCorner.X + 1 || at.Y < p.UpperLeftCorner.Y + 1 ||
                    at.X > p.LowerRightCorner.X - 1 || at.Y > p.LowerRightCorner.Y - 1)
                    return true;
            }
            // Moves by the pointer's step since the last event: from (100, 100) to (105, 98) moves
            // the dialog by (5, -2).
            move(core::position2d<s32>(at.X - DragStart.X, at.Y - DragStart.Y));
            DragStart = at;
            return true;
        default:
            break;
        }
    }
    return toParent(event);
}

void CGUIColorSelectDialog::draw()
{
    if (!IsVisible) return;
    if (IGUISkin* skin = Environment->getSkin())
    {
        core::rect<s32> title = skin->draw3DWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                             AbsoluteRect, &AbsoluteClippingRect);
        if (!Text.empty())
        {
            title.UpperLeftCorner.X += 2;
            // Leaves room for the close button so the title does not run under it.
            title.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
            if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
                font->draw(Text.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true,
                           &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
