/*
 * Draws the shell's own overlays with the engine's 2D driver on a fixed 320 x 480 screen: each
 * text field's text and caret, the activity indicator, and the topmost alert. DrawShellOverlays
 * draws them in that order, so the alert's dimming lies over everything else. Drawing the alert
 * also hands the shell the rectangles of its buttons, in the positions they were drawn. Fonts come
 * from the root's font table, and all text is turned into zero-terminated UTF-16 units for them.
 */
#include "iPhone/ShellOverlay.h"
#include "Common/CFont.h"
#include "Common/Root.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/C2DDriver.h"
#include "platform/Platform.h"
#include <algorithm>
#include <cmath>
#include <vector>

using ostrel::video::SColor;

namespace
{
const SColor kWhite(255, 0xF5, 0xF7, 0xFA);
const SColor kFieldText(255, 180, 180, 180); // the field's grey text
const SColor kPanel(235, 0x25, 0x32, 0x4F);
const SColor kPanelBorder(255, 0x4A, 0x5A, 0x80);
const SColor kButton(255, 0x3C, 0x7B, 0xE0);
const SColor kButtonRim(255, 0x2A, 0x5C, 0xB8);
// Width of the alert panel; the message and the buttons use an inner width 30 smaller, 240.
const int kAlertWidth = 270;
// The panel keeps this much of the screen free above and below it.
const int kAlertMargin = 10;

void Fill(ostrel::video::IVideoDriver* driver, int x1, int y1, int x2, int y2, SColor c)
{
    ostrel::video::C2DDriver::draw2DRectangle(driver, c, ostrel::core::rect<ostrel::s32>(x1, y1, x2, y2),
                                              nullptr);
}

// The border colour fills the whole rectangle and the fill colour then covers all but a one-pixel
// rim.
void Frame(ostrel::video::IVideoDriver* driver, int x1, int y1, int x2, int y2, SColor fill, SColor border)
{
    Fill(driver, x1, y1, x2, y2, border);
    Fill(driver, x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
}

std::vector<unsigned short> Units(const std::u16string& s)
{
    // The font calls take zero-terminated units, so a 0 is appended; a size above 1 therefore
    // means the text is not empty.
    std::vector<unsigned short> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

void DrawField(ostrel::video::IVideoDriver* driver, CFont* font, const platform::TextField& f, unsigned ms)
{
    std::u16string shown = f.text();
    // A secure field shows one '*' for each UTF-16 unit of its text.
    if (f.secure) shown.assign(shown.size(), u'*');
    const std::vector<unsigned short> text = Units(shown);
    const int cx = f.bounds.x + f.bounds.w / 2, cy = f.bounds.y + f.bounds.h / 2;
    int width = 0;
    if (font)
    {
        // The font's colour is put back afterwards, so other text drawn with the same font keeps
        // its own colour.
        const SColor saved = font->m_textColor;
        font->SetTextColor(kFieldText);
        width = font->UpdateStringSize(text.data());
        font->DrawString(nullptr, text.data(), cx, cy, CFont::ANCHOR_HCENTER | CFont::ANCHOR_VCENTER);
        font->m_textColor = saved;
    }
    // The caret blinks after the text while the field is edited.
    if (f.isFirstResponder() && (ms / 500) % 2 == 0)
    {
        // The caret shows for 500 ms and hides for 500 ms: at 1200 ms, 1200 / 500 is 2, which is
        // even, so it shows. It sits one pixel right of the centred text and is 14 high when there
        // is no font.
        const int x = cx + width / 2 + 1, h = font ? font->GetHeight() : 14;
        Fill(driver, x, cy - h / 2, x + 2, cy + h / 2, kWhite);
    }
}

void DrawIndicator(ostrel::video::IVideoDriver* driver, const platform::ActivityIndicator& ind, unsigned ms)
{
    // Twelve spokes around the centre, the brightest one going round once a second.
    const float cx = ind.frame.x + ind.frame.w / 2.0f, cy = ind.frame.y + ind.frame.h / 2.0f;
    // lead moves one spoke every 83 ms, so 12 steps take 996 ms. A stopped indicator keeps spoke 0
    // as the brightest.
    const int lead = ind.animating ? static_cast<int>(ms / 83) % 12 : 0;
    for (int i = 0; i < 12; ++i)
    {
        // Spoke i lies at i times 30 degrees, measured clockwise from the top, at radius 11.
        const float a = i * 3.14159265f / 6.0f;
        const int x = static_cast<int>(cx + 11.0f * std::sin(a)),
                  y = static_cast<int>(cy - 11.0f * std::cos(a));
        // Each spoke behind the lead loses 18 of alpha: the lead has 255 and the spoke 11 behind
        // it has 57.
        const int age = (lead - i + 12) % 12;
        Fill(driver, x - 2, y - 2, x + 2, y + 2, SColor(255 - age * 18, 255, 255, 255));
    }
}

void DrawAlert(ostrel::video::IVideoDriver* driver, CFont* body, CFont* title, platform::Shell& shell,
               const platform::Alert& alert)
{
    // Darkens the whole screen at half alpha under the panel.
    Fill(driver, 0, 0, 320, 480, SColor(128, 0, 0, 0));
    const std::vector<unsigned short> titleText = Units(platform::utf8ToUtf16(alert.title));
    const std::vector<unsigned short> message = Units(platform::utf8ToUtf16(alert.message));
    const int lineH = body ? body->GetHeight() + body->GetLineSpacing() : 16;
    int lines = 0;
    // InitPage wraps the message into the 240-wide inner width and returns the number of lines it
    // takes.
    if (body && message.size() > 1) lines = body->InitPage(message.data(), kAlertWidth - 30);
    const int titleH = title && titleText.size() > 1 ? title->GetHeight() + 8 : 0;
    const int buttonH = 36;
    // The alert is modal and the game waits for its answer: however long the message, the buttons stay on
    // the screen. Lines that do not fit are left out, the message ending with the last whole line that does.
    const int frameH = 16 + titleH + 14 + buttonH + 14;
    // With a title font 20 high, titleH is 28 and frameH is 108. With a line height of 18, (480 -
    // 20 - 108) / 18 gives at most 19 lines.
    const int maxLines = lineH > 0 ? std::max(0, (480 - 2 * kAlertMargin - frameH) / lineH) : 0;
    if (lines > maxLines) lines = maxLines;
    const int height = frameH + lines * lineH;
    // A 270-wide panel starts at x = 25 and is centred vertically by its final height.
    const int x1 = (320 - kAlertWidth) / 2, y1 = (480 - height) / 2;
    Frame(driver, x1, y1, x1 + kAlertWidth, y1 + height, kPanel, kPanelBorder);
    int y = y1 + 16;
    if (titleH)
    {
        title->DrawString(nullptr, titleText.data(), 160, y, CFont::ANCHOR_HCENTER);
        y += titleH;
    }
    if (lines)
    {
        body->DrawPage(nullptr, message.data(), 160, y, CFont::ANCHOR_HCENTER, 0, lines);
        y += lines * lineH;
    }
    y += 14;
    const int n = static_cast<int>(alert.buttons.size());
    const int gap = 10, inner = kAlertWidth - 30;
    // Two buttons get (240 - 10) / 2 = 115 each, placed at x1 + 15 and x1 + 140; with no buttons,
    // the loop draws nothing.
    const int bw = n > 0 ? (inner - gap * (n - 1)) / n : inner;
    std::vector<platform::Rect> rects;
    for (int i = 0; i < n; ++i)
    {
        const int bx = x1 + 15 + i * (bw + gap);
        Frame(driver, bx, y, bx + bw, y + buttonH, kButton, kButtonRim);
        rects.push_back({bx, y, bw, buttonH});
        if (body)
        {
            const std::vector<unsigned short> label = Units(platform::utf8ToUtf16(alert.buttons[i]));
            body->DrawString(nullptr, label.data(), bx + bw / 2, y + buttonH / 2,
                             CFont::ANCHOR_HCENTER | CFont::ANCHOR_VCENTER);
        }
    }
    // The rectangles follow the order of alert.buttons, so index i covers button i.
    shell.setAlertButtonRects(std::move(rects));
}
} // namespace

void DrawShellOverlays()
{
    platform::Platform* p = platform::Platform::current();
    Root* root = Root::Get();
    // Without a platform, a root or a video driver, nothing is drawn.
    if (!p || !root || !root->m_pVideoDriver) return;
    ostrel::video::IVideoDriver* driver = root->m_pVideoDriver;
    platform::Shell& shell = p->shell();
    CFont* body = root->m_pFonts[0];
    // The title font falls back to the body font; if both are null, the alert is drawn without
    // title, message or labels.
    CFont* title = root->m_pFonts[2] ? root->m_pFonts[2] : body;
    const unsigned ms = ostrel::os::Timer::getRealTime();
    for (const platform::TextField* f : shell.textFields())
        DrawField(driver, body, *f, ms);
    if (shell.indicator().visible) DrawIndicator(driver, shell.indicator(), ms);
    if (const platform::Alert* alert = shell.topAlert()) DrawAlert(driver, body, title, shell, *alert);
}
