/*
 * Holds the look shared by GUI elements: colour, size, text and icon tables filled from constant
 * defaults, a font per slot and one sprite bank, whose references the skin grabs and drops.
 * Accessors range-check their enum and fall back to a fixed value outside it. The draw3D methods
 * build bevels from nested solid rectangles, each later fill covering most of the earlier one so
 * only one-pixel strips remain, and switch to gradients when UseGradient is set.
 * serializeAttributes and readAttributes move the tables to and from attributes under the names in
 * the Names arrays.
 */
#include "ostrel/gui/CGUISkin.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/C2DDriver.h"
#include <algorithm>

namespace ostrel
{
namespace gui
{
// Each name list ends with nullptr so it can be walked without a count.
const char* const GUISkinTypeNames[] = {"windowsClassic", "windowsMetallic", "burning", "unknown", nullptr};

// The i-th name labels Colors[i] in serializeAttributes and readAttributes, so the order follows
// the colour enum.
const char* const GUISkinColorNames[] = {
    "3DDarkShadow",      "3DShadow",      "3DFace",         "3DHighlight",     "3DLight",
    "ActiveBorder",      "ActiveCaption", "AppWorkspace",   "ButtonText",      "GrayText",
    "Highlight",         "HighlightText", "InactiveBorder", "InactiveCaption", "ToolTip",
    "ToolTipBackground", "ScrollBar",     "Window",         "WindowSymbol",    "Icon",
    "IconHighlight",     nullptr};

// Indexed like Sizes by EGUI_DEFAULT_SIZE.
const char* const GUISkinSizeNames[] = {"ScrollBarSize",
                                        "MenuHeight",
                                        "WindowButtonWidth",
                                        "CheckBoxWidth",
                                        "MessageBoxWidth",
                                        "MessageBoxHeight",
                                        "ButtonWidth",
                                        "ButtonHeight",
                                        "TextDistanceX",
                                        "TextDistanceY",
                                        nullptr};

// Indexed like Texts by EGUI_DEFAULT_TEXT.
const char* const GUISkinTextNames[] = {"MessageBoxOkay",       "MessageBoxCancel",    "MessageBoxYes",
                                        "MessageBoxNo",         "WindowButtonClose",   "WindowButtonMaximize",
                                        "WindowButtonMinimize", "WindowButtonRestore", nullptr};

// Indexed like Icons by EGUI_DEFAULT_ICON.
const char* const GUISkinIconNames[] = {"windowMaximize", "windowRestore",   "windowClose",
                                        "windowMinimize", "windowResize",    "cursorUp",
                                        "cursorDown",     "cursorLeft",      "cursorRight",
                                        "menuMore",       "checkBoxChecked", "dropDown",
                                        "smallCursorUp",  "smallCursorDown", "radioButtonChecked",
                                        "moreLeft",       "moreRight",       "moreUp",
                                        "moreDown",       "expand",          "collapse",
                                        "file",           "directory",       nullptr};

namespace
{
struct SARGB
{
    // Channels of a default colour, in the argument order of video::SColor.
    u32 a, r, g, b;
};

// "windowsClassic" and "windowsMetallic", then "burning" and "unknown".
const SARGB ClassicColors[EGDC_COUNT] = {{101, 50, 50, 50},    {101, 130, 130, 130}, {101, 210, 210, 210},
                                         {101, 255, 255, 255}, {101, 210, 210, 210}, {101, 16, 14, 115},
                                         {200, 255, 255, 255}, {101, 100, 100, 100}, {240, 10, 10, 10},
                                         {240, 130, 130, 130}, {101, 8, 36, 107},    {240, 255, 255, 255},
                                         {101, 165, 165, 165}, {101, 210, 210, 210}, {200, 0, 0, 0},
                                         {200, 255, 255, 225}, {101, 230, 230, 230}, {101, 255, 255, 255},
                                         {200, 10, 10, 10},    {200, 255, 255, 255}, {200, 8, 36, 107}};
// Used for every skin type that is neither classic nor metallic.
const SARGB BurningColors[EGDC_COUNT] = {
    {96, 118, 121, 130},  {80, 228, 232, 241},  {192, 203, 210, 217}, {64, 199, 204, 220},  {128, 46, 49, 58},
    {128, 64, 64, 64},    {240, 208, 208, 208}, {192, 100, 100, 100}, {208, 22, 22, 22},    {60, 20, 20, 20},
    {108, 96, 96, 96},    {208, 224, 224, 224}, {240, 165, 165, 165}, {240, 210, 210, 210}, {240, 15, 32, 51},
    {192, 203, 210, 217}, {240, 224, 224, 224}, {240, 240, 240, 240}, {208, 22, 22, 22},    {208, 22, 22, 22},
    {208, 96, 96, 96}};
// Default sizes in EGUI_DEFAULT_SIZE order; the classic table also serves the metallic type.
const s32 ClassicSizes[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
const s32 BurningSizes[EGDS_COUNT] = {14, 48, 15, 18, 500, 200, 80, 30, 3, 2};
const wchar_t* const DefaultTexts[EGDT_COUNT] = {L"OK",    L"Cancel",   L"Yes",      L"No",
                                                 L"Close", L"Maximize", L"Minimize", L"Restore"};
// Default sprite-bank indices, one per icon, which drawIcon passes to draw2DSprite.
const u32 DefaultIcons[EGDI_COUNT] = {225, 226, 227, 228, 242, 229, 230, 231, 232, 232, 233, 234,
                                      235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246};

// Larger than any screen this engine drives; a size beyond it can only come from a broken description.
const s32 MaxSkinSize = 16384;

const video::SColor White(255, 255, 255, 255);
const video::SColor OpaqueBlack(255, 0, 0, 0);

u32 towardChannel(u32 c, u32 t, f32 p)
{
    // Linear blend of one channel, clamped to 0..255 and truncated: c 200, t 255 and p 0.1 give
    // 205.5, stored as 205.
    f32 v = static_cast<f32>(c) + (static_cast<f32>(t) - static_cast<f32>(c)) * p;
    v = std::min(255.f, std::max(0.f, v));
    return static_cast<u32>(v);
}

// Moves c toward t by the share 1 - keep.
video::SColor toward(video::SColor c, video::SColor t, f32 keep)
{
    // keep 0.9 keeps 90% of c and moves 10% of the way to t; keep 0.2 moves 80%.
    const f32 p = 1.f - keep;
    return video::SColor(
        towardChannel(c.getAlpha(), t.getAlpha(), p), towardChannel(c.getRed(), t.getRed(), p),
        towardChannel(c.getGreen(), t.getGreen(), p), towardChannel(c.getBlue(), t.getBlue(), p));
}
} // namespace

CGUISkin::CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver)
    : SpriteBank(nullptr), Driver(driver),
      UseGradient(type == EGST_WINDOWS_METALLIC || type == EGST_BURNING_SKIN), Type(type)
{
    // Unknown types take the burning tables.
    const bool classic = type == EGST_WINDOWS_CLASSIC || type == EGST_WINDOWS_METALLIC;
    const SARGB* colours = classic ? ClassicColors : BurningColors;
    for (s32 i = 0; i < EGDC_COUNT; ++i)
        Colors[i] = video::SColor(colours[i].a, colours[i].r, colours[i].g, colours[i].b);
    std::copy(classic ? ClassicSizes : BurningSizes, (classic ? ClassicSizes : BurningSizes) + EGDS_COUNT,
              Sizes);
    for (s32 i = 0; i < EGDT_COUNT; ++i)
        Texts[i] = DefaultTexts[i];
    std::copy(DefaultIcons, DefaultIcons + EGDI_COUNT, Icons);
    // Slots stay empty until setFont, so getFont can return null.
    std::fill(Fonts, Fonts + EGDF_COUNT, nullptr);
}

CGUISkin::~CGUISkin()
{
    // Drops the references taken in setFont and setSpriteBank.
    for (IGUIFont* font : Fonts)
        if (font) font->drop();
    if (SpriteBank) SpriteBank->drop();
}

video::SColor CGUISkin::getColor(EGUI_DEFAULT_COLOR colour) const
{
    // Outside the table: transparent black.
    return (colour >= 0 && colour < EGDC_COUNT) ? Colors[colour] : video::SColor();
}

void CGUISkin::setColor(EGUI_DEFAULT_COLOR which, video::SColor colour)
{
    if (which >= 0 && which < EGDC_COUNT) Colors[which] = colour;
}

s32 CGUISkin::getSize(EGUI_DEFAULT_SIZE size) const
{
    // Out-of-range sizes read as 0.
    return (size >= 0 && size < EGDS_COUNT) ? Sizes[size] : 0;
}

void CGUISkin::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    if (which >= 0 && which < EGDS_COUNT) Sizes[which] = size;
}

const wchar_t* CGUISkin::getDefaultText(EGUI_DEFAULT_TEXT text) const
{
    // An out-of-range id gets the first text rather than null.
    return (text >= 0 && text < EGDT_COUNT) ? Texts[text].c_str() : Texts[0].c_str();
}

void CGUISkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    // A null text is stored as empty.
    if (which >= 0 && which < EGDT_COUNT) Texts[which] = newText ? newText : L"";
}

IGUIFont* CGUISkin::getFont(EGUI_DEFAULT_FONT which) const
{
    if (which >= 0 && which < EGDF_COUNT && Fonts[which]) return Fonts[which];
    // An empty slot falls back to the default font, which may itself be null; out-of-range ids get
    // it too.
    return Fonts[EGDF_DEFAULT];
}

void CGUISkin::setFont(IGUIFont* font, EGUI_DEFAULT_FONT which)
{
    if (which < 0 || which >= EGDF_COUNT) return;
    // Grab first: the new font may be the old one.
    if (font) font->grab();
    if (Fonts[which]) Fonts[which]->drop();
    Fonts[which] = font;
}

void CGUISkin::setSpriteBank(IGUISpriteBank* bank)
{
    // Grabbing before dropping keeps a bank that is passed in again alive.
    if (bank) bank->grab();
    if (SpriteBank) SpriteBank->drop();
    SpriteBank = bank;
}

u32 CGUISkin::getIcon(EGUI_DEFAULT_ICON icon) const
{
    // Out-of-range icons read as index 0.
    return (icon >= 0 && icon < EGDI_COUNT) ? Icons[icon] : 0;
}

void CGUISkin::setIcon(EGUI_DEFAULT_ICON icon, u32 index)
{
    if (icon >= 0 && icon < EGDI_COUNT) Icons[icon] = index;
}

void CGUISkin::fill(const core::rect<s32>& r, video::SColor colour, const core::rect<s32>* clip)
{
    // All drawing goes through fill and gradient, which pass Driver on to C2DDriver.
    video::C2DDriver::draw2DRectangle(Driver, colour, r, clip);
}

void CGUISkin::gradient(const core::rect<s32>& r, video::SColor ul, video::SColor ll, video::SColor ur,
                        video::SColor lr, const core::rect<s32>* clip)
{
    video::C2DDriver::draw2DRectangle(Driver, r, ul, ll, ur, lr, clip);
}

void CGUISkin::draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& r,
                                        const core::rect<s32>* clip)
{
    // The pane methods do nothing without a driver.
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    if (Type == EGST_BURNING_SKIN)
    {
        // Burning buttons are sunken panes one pixel larger on every side, filled with the window
        // colour moved 10% toward white.
        draw3DSunkenPane(element, toward(Colors[EGDC_WINDOW], White, 0.9f), false, true,
                         core::rect<s32>(x1 - 1, y1 - 1, x2 + 1, y2 + 1), clip);
        return;
    }
    // Each inner fill stops one pixel short of the last on the right and bottom, or on all sides:
    // dark shadow stays on the outer right and bottom, highlight on the top and left, and shadow
    // on the inner right and bottom around the face.
    fill(r, Colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x1, y1, x2 - 1, y2 - 1), Colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
    const core::rect<s32> face(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
    if (UseGradient)
    {
        // The ur and lr corners keep 40% of the face and move 60% toward the dark shadow; the ul
        // and ll corners get the plain face.
        const video::SColor side = toward(Colors[EGDC_3D_FACE], Colors[EGDC_3D_DARK_SHADOW], 0.4f);
        gradient(face, Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE], side, side, clip);
    }
    else
        fill(face, Colors[EGDC_3D_FACE], clip);
}

void CGUISkin::draw3DButtonPanePressed(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // Swaps the outer highlight and dark shadow of the standard pane and starts the face one pixel
    // further right and down, so the button looks pushed in.
    fill(r, Colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1, y1, x2 - 1, y2 - 1), Colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
    const core::rect<s32> face(x1 + 2, y1 + 2, x2 - 1, y2 - 1);
    if (UseGradient)
    {
        const video::SColor side = toward(Colors[EGDC_3D_FACE], Colors[EGDC_3D_DARK_SHADOW], 0.4f);
        gradient(face, Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE], side, side, clip);
    }
    else
        fill(face, Colors[EGDC_3D_FACE], clip);
}

void CGUISkin::draw3DSunkenPane(IGUIElement*, video::SColor bgcolor, bool flat, bool fillBackGround,
                                const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // Flat panes get one-pixel lines only: shadow on top and left, highlight on right and bottom.
    if (flat)
    {
        if (fillBackGround) fill(r, bgcolor, clip);
        fill(core::rect<s32>(x1, y1, x2, y1 + 1), Colors[EGDC_3D_SHADOW], clip);
        fill(core::rect<s32>(x1, y1, x1 + 1, y2), Colors[EGDC_3D_SHADOW], clip);
        fill(core::rect<s32>(x2 - 1, y1, x2, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x1, y2 - 1, x2, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
        return;
    }
    // The layers leave, from outside in, shadow then dark shadow on top and left, and highlight
    // then light on right and bottom. bgcolor fills the middle, inset by two pixels; the optional
    // outer fill uses the highlight colour, not bgcolor.
    if (fillBackGround) fill(r, Colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1, y1, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 1, y2 - 1), Colors[EGDC_3D_LIGHT], clip);
    fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2 - 2), Colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x1 + 2, y1 + 2, x2 - 2, y2 - 2), bgcolor, clip);
}

void CGUISkin::drawWindowFrame(const core::rect<s32>& r, const core::rect<s32>* clip)
{
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // Highlight on top and left, dark shadow on the outer right and bottom, and a shadow line just
    // inside those.
    fill(core::rect<s32>(x1, y1, x2, y1 + 1), Colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x1, y1, x1 + 1, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
    fill(core::rect<s32>(x2 - 1, y1, x2, y2), Colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
    fill(core::rect<s32>(x1, y2 - 1, x2, y2), Colors[EGDC_3D_DARK_SHADOW], clip);
    fill(core::rect<s32>(x1 + 1, y2 - 2, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
}

core::rect<s32> CGUISkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, video::SColor titleBarColor,
                                                 const core::rect<s32>& r, const core::rect<s32>* clip)
{
    // Without a driver nothing is drawn and the whole rectangle comes back as the title area.
    if (!Driver) return r;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    drawWindowFrame(r, clip);

    const core::rect<s32> body(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
    // Classic fills the body flat. Burning blends the window colour from 10% toward white at the
    // ul/ll corners to 20% at ur/lr. Metallic shades only the lr corner.
    if (!UseGradient)
        fill(body, Colors[EGDC_3D_FACE], clip);
    else if (Type == EGST_BURNING_SKIN)
    {
        const video::SColor left = toward(Colors[EGDC_WINDOW], White, 0.9f);
        const video::SColor right = toward(Colors[EGDC_WINDOW], White, 0.8f);
        gradient(body, left, left, right, right, clip);
    }
    else
        gradient(body, Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE],
                 Colors[EGDC_3D_SHADOW], clip);

    // The title area sits two pixels inside the frame and is EGDS_WINDOW_BUTTON_WIDTH + 2 high: 17
    // with the default 15. It is returned whether or not the bar is drawn, so callers get the same
    // layout either way.
    const core::rect<s32> title(x1 + 2, y1 + 2, x2 - 2, y1 + Sizes[EGDS_WINDOW_BUTTON_WIDTH] + 4);
    if (drawTitleBar)
    {
        if (Type == EGST_BURNING_SKIN)
        {
            const video::SColor right = toward(titleBarColor, White, 0.8f);
            gradient(title, titleBarColor, titleBarColor, right, right, clip);
        }
        else
        {
            // Non-burning title bars darken their ll and lr corners 80% toward opaque black.
            const video::SColor bottom = toward(titleBarColor, OpaqueBlack, 0.2f);
            gradient(title, titleBarColor, bottom, titleBarColor, bottom, clip);
        }
    }
    return title;
}

void CGUISkin::draw3DMenuPane(IGUIElement* element, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver) return;
    if (Type == EGST_BURNING_SKIN)
    {
        // Burning menus are drawn as button panes reaching three pixels higher, which for this
        // type go on to draw3DSunkenPane.
        core::rect<s32> raised = r;
        raised.UpperLeftCorner.Y -= 3;
        draw3DButtonPaneStandard(element, raised, clip);
        return;
    }
    drawWindowFrame(r, clip);
    const core::rect<s32> body(r.UpperLeftCorner.X + 1, r.UpperLeftCorner.Y + 1, r.LowerRightCorner.X - 2,
                               r.LowerRightCorner.Y - 2);
    if (UseGradient)
        gradient(body, Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE], Colors[EGDC_3D_SHADOW],
                 Colors[EGDC_3D_SHADOW], clip);
    else
        fill(body, Colors[EGDC_3D_FACE], clip);
}

void CGUISkin::draw3DToolBar(IGUIElement*, const core::rect<s32>& r, const core::rect<s32>* clip)
{
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // A one-pixel shadow line marks the bottom edge; the burning gradient below covers the whole
    // rectangle, line included.
    fill(core::rect<s32>(x1, y2 - 1, x2, y2), Colors[EGDC_3D_SHADOW], clip);
    if (!UseGradient)
        fill(core::rect<s32>(x1, y1, x2, y2 - 1), Colors[EGDC_3D_FACE], clip);
    else if (Type == EGST_BURNING_SKIN)
    {
        video::SColor top = Colors[EGDC_3D_FACE];
        video::SColor bottom = Colors[EGDC_3D_SHADOW];
        // OR-ing with 0xF0 raises alpha to at least 240: 101 becomes 245, 192 becomes 240.
        top.setAlpha(top.getAlpha() | 0xF0);
        bottom.setAlpha(bottom.getAlpha() | 0xF0);
        gradient(r, top, bottom, top, bottom, clip);
    }
    else
        gradient(core::rect<s32>(x1, y1, x2, y2 - 1), Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE],
                 Colors[EGDC_3D_SHADOW], Colors[EGDC_3D_SHADOW], clip);
}

void CGUISkin::draw3DTabButton(IGUIElement*, bool, const core::rect<s32>& r, const core::rect<s32>* clip,
                               EGUI_ALIGNMENT alignment)
{
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The unnamed active flag is not used. Tabs aligned upper-left get highlight on top and left
    // and shadow then dark shadow on the right; other alignments mirror this vertically, with the
    // face shifted one pixel up.
    if (alignment == EGUIA_UPPERLEFT)
    {
        fill(core::rect<s32>(x1 + 1, y1, x2 - 2, y1 + 1), Colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x1, y1 + 1, x1 + 1, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x1 + 1, y1 + 1, x2 - 2, y2), Colors[EGDC_3D_FACE], clip);
        fill(core::rect<s32>(x2 - 2, y1 + 1, x2 - 1, y2), Colors[EGDC_3D_SHADOW], clip);
        fill(core::rect<s32>(x2 - 1, y1 + 2, x2, y2), Colors[EGDC_3D_DARK_SHADOW], clip);
    }
    else
    {
        fill(core::rect<s32>(x1 + 1, y2 - 1, x2 - 2, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x1, y1, x1 + 1, y2 - 1), Colors[EGDC_3D_HIGH_LIGHT], clip);
        fill(core::rect<s32>(x1 + 1, y1 - 1, x2 - 2, y2 - 1), Colors[EGDC_3D_FACE], clip);
        fill(core::rect<s32>(x2 - 2, y1 - 1, x2 - 1, y2 - 1), Colors[EGDC_3D_SHADOW], clip);
        fill(core::rect<s32>(x2 - 1, y1 - 1, x2, y2 - 2), Colors[EGDC_3D_DARK_SHADOW], clip);
    }
}

void CGUISkin::draw3DTabBody(IGUIElement*, bool border, bool background, const core::rect<s32>& r,
                             const core::rect<s32>* clip, s32 tabHeight, EGUI_ALIGNMENT alignment)
{
    if (!Driver) return;
    const s32 x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const s32 x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // A tabHeight of -1 uses the skin's button height.
    const s32 h = tabHeight == -1 ? Sizes[EGDS_BUTTON_HEIGHT] : tabHeight;
    const bool above = alignment == EGUIA_UPPERLEFT;
    // Borders skip the h + 2 pixel strip of the tabs: with h 30 and tabs above, the side lines
    // start at y1 + 32. Tabs above get a bottom line, tabs below a top line.
    if (border)
    {
        if (above)
        {
            fill(core::rect<s32>(x1, y1 + h + 2, x1 + 1, y2), Colors[EGDC_3D_HIGH_LIGHT], clip);
            fill(core::rect<s32>(x2 - 1, y1 + h + 2, x2, y2), Colors[EGDC_3D_SHADOW], clip);
            fill(core::rect<s32>(x1, y2 - 1, x2, y2), Colors[EGDC_3D_SHADOW], clip);
        }
        else
        {
            fill(core::rect<s32>(x1, y1, x1 + 1, y2 - h - 2), Colors[EGDC_3D_HIGH_LIGHT], clip);
            fill(core::rect<s32>(x2 - 1, y1, x2, y2 - h - 2), Colors[EGDC_3D_SHADOW], clip);
            fill(core::rect<s32>(x1, y1, x2, y1 + 1), Colors[EGDC_3D_HIGH_LIGHT], clip);
        }
    }
    if (!background) return;
    const core::rect<s32> body = above ? core::rect<s32>(x1 + 1, y1 + h + 2, x2 - 1, y2 - 1)
                                       : core::rect<s32>(x1 + 1, y1 - 1, x2 - 1, y2 - h - 2);
    if (UseGradient)
        gradient(body, Colors[EGDC_3D_FACE], Colors[EGDC_3D_FACE], Colors[EGDC_3D_SHADOW],
                 Colors[EGDC_3D_SHADOW], clip);
    else
        fill(body, Colors[EGDC_3D_FACE], clip);
}

void CGUISkin::drawIcon(IGUIElement*, EGUI_DEFAULT_ICON icon, const core::position2d<s32>& position,
                        u32 starttime, u32 currenttime, bool loop, const core::rect<s32>* clip)
{
    // Unknown icons, or a skin without a sprite bank, draw nothing.
    if (!SpriteBank || icon < 0 || icon >= EGDI_COUNT) return;
    SpriteBank->draw2DSprite(Icons[icon], position, clip, video::SColor(255, 0, 0, 0), starttime, currenttime,
                             loop, true);
}

void CGUISkin::draw2DRectangle(IGUIElement*, const video::SColor& colour, const core::rect<s32>& pos,
                               const core::rect<s32>* clip)
{
    // The element is ignored; this is a plain fill behind a driver check.
    if (!Driver) return;
    fill(pos, colour, clip);
}

void CGUISkin::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    // Writes in enum order under the shared names, with icons cast to s32 for addInt.
    for (s32 i = 0; i < EGDC_COUNT; ++i)
        out->addColor(GUISkinColorNames[i], Colors[i]);
    for (s32 i = 0; i < EGDS_COUNT; ++i)
        out->addInt(GUISkinSizeNames[i], Sizes[i]);
    for (s32 i = 0; i < EGDT_COUNT; ++i)
        out->addString(GUISkinTextNames[i], Texts[i].c_str());
    for (s32 i = 0; i < EGDI_COUNT; ++i)
        out->addInt(GUISkinIconNames[i], static_cast<s32>(Icons[i]));
}

bool CGUISkin::readAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    // Everything is checked before anything is taken, so a refused description leaves the skin whole.
    s32 sizes[EGDS_COUNT];
    s32 icons[EGDI_COUNT];
    for (s32 i = 0; i < EGDS_COUNT; ++i)
    {
        sizes[i] = in->getInt(GUISkinSizeNames[i]);
        // A size outside 0..MaxSkinSize, such as -1 or 20000, logs the offending name and refuses
        // the whole description.
        if (sizes[i] < 0 || sizes[i] > MaxSkinSize)
        {
            os::Printer::log("Skin description refused, bad size", GUISkinSizeNames[i], ELL_ERROR);
            return false;
        }
    }
    for (s32 i = 0; i < EGDI_COUNT; ++i)
    {
        icons[i] = in->getInt(GUISkinIconNames[i]);
        // Icons are stored unsigned, so a negative value is refused.
        if (icons[i] < 0)
        {
            os::Printer::log("Skin description refused, bad icon", GUISkinIconNames[i], ELL_ERROR);
            return false;
        }
    }
    // Colours and texts are taken as read, without checks.
    for (s32 i = 0; i < EGDC_COUNT; ++i)
        Colors[i] = in->getColor(GUISkinColorNames[i]);
    std::copy(sizes, sizes + EGDS_COUNT, Sizes);
    for (s32 i = 0; i < EGDT_COUNT; ++i)
        Texts[i] = in->getStringW(GUISkinTextNames[i]);
    for (s32 i = 0; i < EGDI_COUNT; ++i)
        Icons[i] = static_cast<u32>(icons[i]);
    return true;
}
} // namespace gui
} // namespace ostrel
