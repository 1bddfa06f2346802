// Helpers shared by the catalogue's screens: the row mapping of the game list, stars, texts, the mirror
// image under an icon, the top-deals link, and the small GUI elements of IGPScreenParts.h.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/os/Timer.h"
#include "platform/Shell.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>

// For star slot k, counted from 0, of a rating in half steps: 0 when the rating reaches 2k+2, 1
// when it is exactly 2k+1, 2 otherwise. For rating 7, slots 0 to 2 give 0, slot 3 gives 1 and slot
// 4 gives 2.
int IGPStarImage(int rating, int k)
{
    if (rating >= 2 * k + 2) return 0;
    if (rating == 2 * k + 1) return 1;
    return 2;
}

std::string IGPReviewText(int count)
{
    // Text 48 is used only for exactly one review; 0 and every other count take text 47, so 1
    // gives "1 " followed by text 48.
    return std::to_string(count) + " " + IGPcStr::GetNSString(count == 1 ? 48 : 47);
}

// Builds the faded mirror of the picture's bottom rows at the view's size. It samples by nearest
// pixel and returns an empty image for an empty picture or any size at or below 0. The mirror is
// never taller than the view.
platform::Image IGPReflectedImage(const platform::Image& picture, int viewW, int viewH, int height)
{
    platform::Image out;
    if (picture.empty() || viewW <= 0 || viewH <= 0 || height <= 0) return out;
    height = std::min(height, viewH);
    out.width = viewW;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(viewW) * height * 4, 0);
    for (int y = 0; y < height; ++y)
    {
        // Row y of the mirror is row viewH - 1 - y of the picture as the view shows it (scaled to fit).
        const int viewRow = viewH - 1 - y;
        // With viewH 100 and a picture 50 rows high, y 0 gives viewRow 99 and source row 99*50/100
        // = 49. The min keeps the row inside the picture.
        const int sy = std::min(picture.height - 1, viewRow * picture.height / viewH);
        // The mask runs from white at the row next to the picture to black at the far end.
        const float mask = 1.0f - static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < viewW; ++x)
        {
            const int sx = std::min(picture.width - 1, x * picture.width / viewW);
            const uint8_t* p = picture.pixel(sx, sy);
            uint8_t* q = &out.rgba[(static_cast<size_t>(y) * viewW + x) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            // Only alpha fades: row 0 keeps the full alpha and the last row keeps about 1/height
            // of it. Colour is copied unchanged.
            q[3] = static_cast<uint8_t>(std::lround(p[3] * mask));
        }
    }
    return out;
}

namespace
{
// Percent-encodes every byte except ASCII letters, digits and "-_.~". Each byte of a multi-byte
// UTF-8 character is encoded on its own, so a space becomes "%20".
std::string Escape(const std::string& value)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return out;
}

// The two addresses of the application store that the page may link to.
const char* const StorePrefixes[2] = {"https://store.tessim.invalid/app/",
                                      "http://store.tessim.invalid/app/"};
} // namespace

std::string IGPTopDealsLink(const std::string& base, const std::string& machine, const std::string& firmware,
                            const std::string& udid)
{
    // Each value goes into its own place once: a value that happened to spell another key is not filled in
    // again, and escaping keeps '&', '#' and spaces from changing the query.
    const std::string link = base + "/redir/topdeals/index.php?from=" + Escape(IGP::s_igpDataGame) +
                             "&ver=" + Escape(IGP::s_igpDataVersion) + "&lg=" + Escape(IGP::s_igpDataLang) +
                             "&country=" + Escape(IGP::s_igpDataLocale) + "&d=" + Escape(machine) +
                             "&f=" + Escape(firmware) + "&udid=" + Escape(udid);
    // The finished link is traced before it is returned.
    trace(128, "Top deals: %s\n", link.c_str());
    return link;
}

bool IGPIsStoreLink(const std::string& url)
{
    // rfind at position 0 is a prefix test, and it is case-sensitive. Only the two listed
    // addresses match.
    for (const char* prefix : StorePrefixes)
        if (url.rfind(prefix, 0) == 0) return true;
    return false;
}

int IGPCatalogRowCount(IGP& igp, bool paid)
{
    // The paid side counts every catalogue entry, without the MaxGames cap. The free side counts
    // only entries that exist and have a demo and files, and it stops at MaxGames.
    if (paid) return igp.m_catalogCount;
    int rows = 0;
    for (int i = 0; i < igp.m_catalogCount && i < IGP::MaxGames; ++i)
        if (igp.m_catalogGames[i] && igp.m_catalogGames[i]->hasDemoAndFiles()) ++rows;
    return rows;
}

int IGPCatalogEntryOfRow(IGP& igp, bool paid, int row)
{
    if (row < 0) return -1;
    if (paid) return row < igp.m_catalogCount ? row : -1;
    // n counts free entries, and n++ == row compares before counting. If entries 0, 2 and 3 are
    // free, row 1 maps to entry 2.
    for (int i = 0, n = 0; i < igp.m_catalogCount && i < IGP::MaxGames; ++i)
        if (igp.m_catalogGames[i] && igp.m_catalogGames[i]->hasDemoAndFiles() && n++ == row) return i;
    // A row past the free versions shows and opens nothing (it used to stand for the first entry).
    return -1;
}

namespace igp_screens
{
using namespace ostrel;

std::wstring Wide(const std::string& utf8)
{
    // Each UTF-16 unit becomes one wchar_t, so a surrogate pair stays two characters.
    const std::u16string units = platform::utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

void DrawText(gui::IGUIFont* font, const std::string& text, const Rect& box, SColor colour, bool hcentre,
              const Rect* clip)
{
    if (!font || text.empty()) return;
    font->draw(Wide(text).c_str(), box, colour, hcentre, true, clip);
}

// Without a parent the panel hangs from the environment's root element.
Panel::Panel(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r)
    : IGUIElement(gui::EGUIET_ELEMENT, env, parent ? parent : env->getRootGUIElement(), -1, r)
{
}

bool Panel::onEvent(const SEvent& event)
{
    // The clicked handler gets the first chance at a button click. When it returns false the event
    // goes on to the base element.
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED && clicked &&
        clicked(event.GUIEvent.Caller))
        return true;
    return IGUIElement::onEvent(event);
}

void Panel::draw()
{
    if (!IsVisible) return;
    video::IVideoDriver* driver = Environment->getVideoDriver();
    if (driver && border.getAlpha() > 0)
    {
        // The whole rectangle is painted in the border colour and then overpainted with fill,
        // inset by one pixel, which leaves a one-pixel frame. In this branch the fill is drawn
        // even when its alpha is 0.
        video::C2DDriver::draw2DRectangle(driver, border, AbsoluteRect, &AbsoluteClippingRect);
        Rect inner = AbsoluteRect;
        inner.UpperLeftCorner += core::position2d<s32>(1, 1);
        inner.LowerRightCorner -= core::position2d<s32>(1, 1);
        video::C2DDriver::draw2DRectangle(driver, fill, inner, &AbsoluteClippingRect);
    }
    else if (driver && fill.getAlpha() > 0)
        video::C2DDriver::draw2DRectangle(driver, fill, AbsoluteRect, &AbsoluteClippingRect);
    // Children are drawn after the background, so they appear on top of it.
    IGUIElement::draw();
}

ScrollArea::ScrollArea(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r)
    : IGUIElement(gui::EGUIET_ELEMENT, env, parent, -1, r)
{
    content = new Panel(env, this, R(0, 0, r.getWidth(), r.getHeight()));
    content->drop();
}

void ScrollArea::setContentHeight(int h)
{
    ContentHeight = h;
    // Applying the current offset again clamps it to the new height.
    setOffset(Offset);
}

void ScrollArea::setOffset(int y)
{
    // With content 500 high in a view 300 high, the offset can go up to 200, so asking for 250
    // gives 200. The content rectangle is never less than 1 high.
    const int most = std::max(0, ContentHeight - RelativeRect.getHeight());
    const int next = std::clamp(y, 0, most);
    const bool moved = next != Offset;
    Offset = next;
    content->setRelativeRect(R(0, -Offset, RelativeRect.getWidth(), std::max(ContentHeight, 1)));
    // The scrolled handler fires only when the clamped offset actually changed.
    if (moved && scrolled) scrolled();
}

bool ScrollArea::onEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT) return IGUIElement::onEvent(event);
    switch (event.MouseInput.Event)
    {
    case EMIE_LMOUSE_PRESSED_DOWN:
        Dragging = true;
        LastY = event.MouseInput.Y;
        return true;
    case EMIE_MOUSE_MOVED:
        if (!Dragging) return false;
        // The content follows the finger: moving up from Y 100 to Y 90 raises the offset by 10.
        setOffset(Offset - (event.MouseInput.Y - LastY));
        LastY = event.MouseInput.Y;
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        Dragging = false;
        return true;
    case EMIE_MOUSE_WHEEL:
        // Each wheel step moves the view 30 pixels; a positive wheel value moves it toward the
        // top.
        setOffset(Offset - static_cast<int>(event.MouseInput.Wheel * 30));
        return true;
    default:
        return false;
    }
}

void ScrollArea::draw()
{
    if (!IsVisible) return;
    IGUIElement::draw();
    // A thin bar shows where the view is while there is more to see.
    const int h = RelativeRect.getHeight();
    if (ContentHeight > h)
        if (video::IVideoDriver* driver = Environment->getVideoDriver())
        {
            // The bar's height is the visible share of the view, and never less than 20. A view
            // 300 high over content 600 high gives a bar of 150; at offset 150 the bar sits
            // 150*150/300 = 75 below the top.
            const int barH = std::max(20, h * h / ContentHeight);
            const int y = AbsoluteRect.UpperLeftCorner.Y + (h - barH) * Offset / (ContentHeight - h);
            const int x = AbsoluteRect.LowerRightCorner.X - 5;
            video::C2DDriver::draw2DRectangle(driver, SColor(110, 0, 0, 0),
                                              Rect(x, y + 2, x + 3, y + barH - 2), &AbsoluteClippingRect);
        }
}

Spinner::Spinner(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r)
    : IGUIElement(gui::EGUIET_ELEMENT, env, parent, -1, r)
{
}

void Spinner::draw()
{
    if (!IsVisible) return;
    video::IVideoDriver* driver = Environment->getVideoDriver();
    if (!driver) return;
    const float cx = (AbsoluteRect.UpperLeftCorner.X + AbsoluteRect.LowerRightCorner.X) / 2.0f;
    const float cy = (AbsoluteRect.UpperLeftCorner.Y + AbsoluteRect.LowerRightCorner.Y) / 2.0f;
    // The lead dot moves one place every 83 ms, so it goes round the 12 places in about a second.
    const int lead = static_cast<int>(os::Timer::getRealTime() / 83) % 12;
    for (int i = 0; i < 12; ++i)
    {
        // The dots are 30 degrees apart, 11 pixels from the centre, and start from the top.
        const float a = static_cast<float>(i) * 3.14159265f / 6.0f;
        const int x = static_cast<int>(cx + 11.0f * std::sin(a)),
                  y = static_cast<int>(cy - 11.0f * std::cos(a));
        // Each place behind the lead loses 18 alpha, so the dot just after the lead, at age 11, is
        // drawn with alpha 57.
        const int age = (lead - i + 12) % 12;
        video::C2DDriver::draw2DRectangle(driver, SColor(static_cast<u32>(255 - age * 18), 255, 255, 255),
                                          Rect(x - 2, y - 2, x + 2, y + 2), &AbsoluteClippingRect);
    }
}
} // namespace igp_screens

namespace igp_screens
{
void ForgetNewMark(const IGPGame& game)
{
    char name[64];
    // The name has the form "<code>_<language>_save" and is cut to 63 characters. It is checked as
    // a plain file name before any path is built from it.
    std::snprintf(name, sizeof(name), "%s_%s_save", game.GetCode(), IGP::s_igpDataLang);
    if (!IGPIsPlainFileName(name)) return;
    char path[256];
    GetFileName(name, true, path);
    // An empty path means there is nothing to remove.
    if (path[0]) std::remove(path);
}
} // namespace igp_screens
