/*
 * Lays out and draws text from a sprite sheet whose frame 0 holds one module per glyph.
 * OrvaneDecodeChar turns bytes into glyph indices, accepting two- and three-byte UTF-8 forms, and
 * every measuring, drawing and wrapping loop walks the text through it. UpdateStringSizeEN leaves
 * its result in m_width and m_height, which anchored drawing, cutting with "..", and the marquee
 * read back. Wrap fills m_lineEnds and m_lineCount, so InitPage must run on a string before
 * DrawPage draws it. DrawPage then narrows m_rangeFirst and m_rangeEnd to each line, which the
 * measuring and drawing loops honour, and resets them afterwards.
 */
#include "Gles/OrvaneFont.h"

#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneGraphics.h"
#include "System/StringManager.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace orvane
{
namespace
{
// Glyphs of U+0080 to U+00FC; everything else of that block is glyph 160.
struct ExtMap
{
    int code;
    int glyph;
};
// Each row pairs a character code with its frame module; MapCharExt scans the whole table for the
// first equal code, so row order does not matter.
const ExtMap kExt[] = {
    {0xA1, 212}, {0xA3, 214}, {0xA4, 213}, {0xA5, 215}, {0xB0, 218}, {0xB4, 217}, {0xBF, 209}, {0xC0, 161},
    {0xC1, 162}, {0xC2, 163}, {0xC3, 164}, {0xC4, 165}, {0xC7, 210}, {0xC8, 166}, {0xC9, 167}, {0xCA, 168},
    {0xCB, 169}, {0xCC, 170}, {0xCD, 171}, {0xCE, 172}, {0xCF, 173}, {0xD1, 183}, {0xD2, 174}, {0xD3, 175},
    {0xD4, 176}, {0xD5, 177}, {0xD6, 178}, {0xD9, 179}, {0xDA, 180}, {0xDB, 181}, {0xDC, 182}, {0xDF, 207},
    {0xE0, 184}, {0xE1, 185}, {0xE2, 186}, {0xE3, 187}, {0xE4, 188}, {0xE7, 211}, {0xE8, 189}, {0xE9, 190},
    {0xEA, 191}, {0xEB, 192}, {0xEC, 193}, {0xED, 194}, {0xEE, 195}, {0xEF, 196}, {0xF1, 206}, {0xF2, 197},
    {0xF3, 198}, {0xF4, 199}, {0xF5, 200}, {0xF6, 201}, {0xF9, 202}, {0xFA, 203}, {0xFB, 204}, {0xFC, 205},
};

int MapCharExt(int code)
{
    for (const ExtMap& e : kExt)
        if (e.code == code) return e.glyph;
    return 160;
}

// True for bytes of the form 10xxxxxx, the only form a UTF-8 continuation byte takes.
bool Continuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// A null string measures as empty, so callers may pass null.
int Length(const char* s)
{
    return s ? static_cast<int>(std::strlen(s)) : 0;
}
} // namespace

// ASCII codes map by offset: the space is module 0 and 'A' (65) is module 33. Control codes give
// -1 so decoders skip them.
int OrvaneGlyphOfCode(int code)
{
    if (code < 0x80)
    {
        if (code == 0x20) return 0;
        if (code < 0x20) return -1;
        return code - 32;
    }
    if (code <= 0xFF)
    {
        const int m = MapCharExt(code);
        // A mapped value of 127 or less is read as a code and mapped again; larger values are
        // already glyph indices.
        return m <= 127 ? OrvaneGlyphOfCode(m) : m;
    }
    // Above the 8-bit range only these three codes have glyphs; every other code shows glyph 160.
    if (code == 0x2122) return 216;
    if (code == 0x20AC) return 213;
    if (code == 0x2022) return 217;
    return 160;
}

OrvaneChar OrvaneDecodeChar(const char* s, int at, int end)
{
    // Bytes are read as unsigned so the lead-byte comparisons work where char is signed.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s) + at;
    int code = b[0];
    int next = at + 1;
    // A three-byte form needs two continuation bytes before end, and a lead byte with too few
    // bytes left falls through to the shorter cases. A byte of 0x80 or more that starts no
    // complete form shows glyph 160 and consumes one byte, so decoding picks up again at the next
    // byte.
    if (b[0] >= 0xE0 && at + 2 < end && Continuation(b[1]) && Continuation(b[2]))
    {
        // The lead byte's marker bits are shifted past bit 15 and masked off: E2 82 AC gives
        // 0xE2000 | 0x080 | 0x2C, masked to 0x20AC, which OrvaneGlyphOfCode turns into glyph 213.
        code = ((b[0] << 12) | ((b[1] << 6) & 0xFFF) | (b[2] & 0x3F)) & 0xFFFF;
        next = at + 3;
    }
    else if (b[0] >= 0xC0 && at + 1 < end && Continuation(b[1]))
    {
        // Masking with 0xFFF drops the lead byte's marker bits: C3 A9 gives 0x0C0 | 0x29 = 0xE9,
        // which the extended table then maps.
        code = ((b[0] << 6) & 0xFFF) | (b[1] & 0x3F);
        next = at + 2;
    }
    else if (b[0] >= 0x80)
        return {OrvaneChar::Glyph, 160, next};
    if (code == 0x20) return {OrvaneChar::Space, 0, next};
    if (code == 0x0A) return {OrvaneChar::LineBreak, 0, next};
    const int glyph = OrvaneGlyphOfCode(code);
    if (glyph < 0) return {OrvaneChar::Skipped, 0, next};
    // Glyph 0 is the space's module, so anything mapping to it advances like a space instead of
    // painting.
    if (glyph == 0) return {OrvaneChar::Space, 0, next};
    return {OrvaneChar::Glyph, glyph, next};
}

COrvaneFont::~COrvaneFont() = default;

void COrvaneFont::Load(const char* name, const char* imageName)
{
    // The font owns the sheet through m_sprite, so loading again frees the previous sheet.
    m_sprite.reset(new COrvaneASprite(name, imageName, 1, false));
    m_loaded = true;
}

void COrvaneFont::Adopt(COrvaneASprite* sheet)
{
    m_sprite.reset(sheet);
    // A null sheet leaves the font unloaded, with every width and height accessor returning 0.
    m_loaded = sheet != nullptr;
}

int COrvaneFont::GlyphWidth(int glyph) const
{
    // Width of frame 0's module with that index; 0 without a sheet, so measuring an unloaded font
    // gives zero widths.
    return m_sprite ? m_sprite->GetFrameModuleWidth(0, glyph) : 0;
}

int COrvaneFont::SpaceWidth() const
{
    return m_sprite ? m_sprite->GetModuleWidth(0) : 0;
}

int COrvaneFont::Module0Height() const
{
    return m_sprite ? m_sprite->GetModuleHeight(0) : 0;
}

int COrvaneFont::GetLineHeight() const
{
    return m_lineSpacing + Module0Height();
}

// Each character adds m_charSpacing plus its width to the current line, and each line break adds a
// line. With widths a = 5, b = 6, c = 4 and spacing 1, "ab\nc" gives width 13 and a height of two
// module-0 heights plus m_lineSpacing.
void COrvaneFont::UpdateStringSizeEN(const char* s)
{
    const int h0 = Module0Height();
    m_width = 0;
    m_height = h0;
    if (!s) return;
    const int length = Length(s);
    // This honours the range DrawPage sets: -1 means the whole string, and an end past the string
    // is clamped to its length.
    const int first = m_rangeFirst < 0 ? 0 : m_rangeFirst;
    const int end = m_rangeEnd < 0 || m_rangeEnd > length ? length : m_rangeEnd;
    int line = 0;
    for (int i = first; i < end;)
    {
        const OrvaneChar c = OrvaneDecodeChar(s, i, end);
        switch (c.kind)
        {
        case OrvaneChar::Space:
            line += m_charSpacing + SpaceWidth();
            break;
        case OrvaneChar::LineBreak:
            // A line's width counts only once the line ends, so the last line is checked again
            // after the loop.
            if (line > m_width) m_width = line;
            line = 0;
            m_height += m_lineSpacing + h0;
            break;
        case OrvaneChar::Skipped:
            break;
        case OrvaneChar::Glyph:
            line += m_charSpacing + GlyphWidth(c.glyph);
            break;
        }
        i = c.next;
    }
    if (line > m_width) m_width = line;
}

void COrvaneFont::DrawStringEN(COrvaneGraphics* g, const char* s, int x, int y, int anchor, bool)
{
    if (!s || !m_sprite) return;
    // Top-left anchoring needs no size, so only the other anchors measure, which overwrites
    // m_width and m_height.
    if (anchor & (kOvnAnchorHCenter | kOvnAnchorVCenter | kOvnAnchorRight | kOvnAnchorBottom))
    {
        UpdateStringSizeEN(s);
        if (anchor & kOvnAnchorRight)
            x -= m_width;
        else if (anchor & kOvnAnchorHCenter)
            x -= m_width >> 1;
        if (anchor & kOvnAnchorBottom)
            y -= m_height;
        else if (anchor & kOvnAnchorVCenter)
            y -= m_height >> 1;
    }
    // Half the character spacing goes before the first glyph, balancing the spacing counted after
    // each one. Line breaks return the pen to this shifted x.
    x += m_charSpacing >> 1;
    int pen = x;
    const int length = Length(s);
    const int first = m_rangeFirst < 0 ? 0 : m_rangeFirst;
    const int end = m_rangeEnd < 0 || m_rangeEnd > length ? length : m_rangeEnd;
    for (int i = first; i < end;)
    {
        const OrvaneChar c = OrvaneDecodeChar(s, i, end);
        switch (c.kind)
        {
        case OrvaneChar::Space:
            pen += m_charSpacing + GlyphWidth(0);
            break;
        case OrvaneChar::LineBreak:
            pen = x;
            y += m_lineSpacing + Module0Height();
            break;
        case OrvaneChar::Skipped:
            break;
        case OrvaneChar::Glyph:
            m_sprite->PaintFModule(g, 0, c.glyph, pen, y, 0);
            pen += m_charSpacing + GlyphWidth(c.glyph);
            break;
        }
        i = c.next;
    }
}

// m_bUseColor makes the sheet's quads take m_color. It is cleared afterwards, so later untinted
// draws through the same graphics fall back to white.
void COrvaneFont::DrawString(COrvaneGraphics* g, const char* s, int x, int y, int anchor)
{
    if (!g) return;
    g->m_bUseColor = true;
    g->m_color = m_color;
    DrawStringEN(g, s, x, y, anchor, false);
    g->m_bUseColor = false;
}

// Cuts by bytes from the end. A "Hello" that does not fit becomes "Hel..", then "He..", then
// "H..", until it fits or shrinks to ".". A final " .." becomes "...". The measuring leaves
// m_width and m_height holding the returned text's size.
std::unique_ptr<char[]> COrvaneFont::CutToWidth(const char* s, int maxWidth)
{
    std::string t = s ? s : "";
    UpdateStringSizeEN(t.c_str());
    if (m_width > maxWidth)
    {
        if (t.size() >= 2)
            t.replace(t.size() - 2, 2, "..");
        else
            t = ".";
        UpdateStringSizeEN(t.c_str());
        while (m_width > maxWidth && t.size() > 1)
        {
            if (t.size() > 2)
                t.erase(t.size() - 3, 1);
            else
                t = ".";
            UpdateStringSizeEN(t.c_str());
        }
        if (t.size() >= 3 && t.compare(t.size() - 3, 3, " ..") == 0) t[t.size() - 3] = '.';
    }
    // The caller owns the copy, which includes the terminating NUL.
    std::unique_ptr<char[]> out(new char[t.size() + 1]);
    std::memcpy(out.get(), t.c_str(), t.size() + 1);
    return out;
}

void COrvaneFont::DrawString(COrvaneGraphics* g, const char* s, int x, int y, int anchor, int maxWidth)
{
    if (!s || !*s) return;
    std::unique_ptr<char[]> cut = CutToWidth(s, maxWidth);
    DrawString(g, cut.get(), x, y, anchor);
}

void COrvaneFont::DrawScrollString(COrvaneGraphics* g, const char* s, int x, int y, int width)
{
    if (!g) return;
    g->SaveClip();
    g->SetClip(x, y, width, Module0Height());
    // The offset grows by one per call and wraps to 0 past half the box plus m_width. m_width
    // holds whatever the last measurement on this font left.
    ++m_marquee;
    if (m_marquee > width / 2 + m_width || m_marquee < 0) m_marquee = 0;
    // The text starts at the box's middle and moves left as m_marquee grows, and the clip set
    // above hides what leaves the box.
    DrawString(g, s, x + width / 2 - m_marquee, y, 20);
    g->LoadClip();
}

// Greedy word wrap. m_lineEnds[k] holds the byte where line k ends: a space, a newline or, for a
// break inside a word, the last byte kept. lastSpace remembers the width up to the last space that
// fitted, and afterLastSpace the byte after it.
int COrvaneFont::Wrap(const char* s, int maxWidth, int x, int y, int linkStart, int linkEnd, int* out)
{
    const int length = Length(s);
    // Height of one wrapped line; it is used only to place link ends.
    const int lh = m_lineSpacing + (m_sprite ? m_sprite->GetFrameModuleHeight(0, 0) : 0);
    int lines = 0;
    int w = 0;
    int lastSpace = 0;
    int lineStart = 0;
    int afterLastSpace = 0;
    bool startSeen = false;
    bool endSeen = false;
    // Records where the first characters at or past linkStart and linkEnd begin: out[0] and out[1]
    // for the start, out[2] and out[3] for the end, as x plus the width so far and y plus whole
    // lines. Each is written once, and without out nothing is tracked.
    auto mark = [&](int at)
    {
        if (!out) return;
        if (!startSeen && at >= linkStart)
        {
            out[0] = x + w;
            out[1] = y + lines * lh;
            startSeen = true;
        }
        if (!endSeen && at >= linkEnd)
        {
            out[2] = x + w;
            out[3] = y + lines * lh;
            endSeen = true;
        }
    };
    auto newLine = [&]()
    {
        // Lines stop growing at kMaxLines - 1, so m_lineEnds stays in range and any further text
        // shares the last line.
        if (lines < kMaxLines - 1) ++lines;
    };
    for (int i = 0; i < length;)
    {
        mark(i);
        const OrvaneChar c = OrvaneDecodeChar(s, i, length);
        switch (c.kind)
        {
        case OrvaneChar::Space:
            // Each space provisionally ends the current line; a later break back to this space
            // keeps it as that line's end.
            m_lineEnds[lines] = i;
            w += m_charSpacing + GlyphWidth(0);
            if (w < maxWidth)
            {
                lastSpace = w;
                afterLastSpace = c.next;
            }
            else
            {
                newLine();
                lineStart = c.next;
                // The new line begins with the width of the space that overflowed, without its
                // spacing.
                w = GlyphWidth(0);
                lastSpace = 0;
            }
            break;
        case OrvaneChar::LineBreak:
            m_lineEnds[lines] = i;
            newLine();
            lineStart = c.next;
            w = 0;
            lastSpace = 0;
            break;
        case OrvaneChar::Skipped:
            break;
        case OrvaneChar::Glyph:
            w += m_charSpacing + GlyphWidth(c.glyph);
            if (w > maxWidth)
            {
                if (lastSpace != 0)
                {
                    newLine();
                    lineStart = afterLastSpace;
                    // Carries the word after the space to the new line. If the space ended at
                    // width 30, spacing is 1 and this glyph reaches 52, the new line holds 21.
                    w = w - lastSpace - m_charSpacing;
                    lastSpace = 0;
                }
                else if (i > lineStart)
                {
                    // Broken inside the word: this character starts the next line.
                    m_lineEnds[lines] = i - 1;
                    newLine();
                    lineStart = i;
                    w = 0;
                    // i is not advanced, so this character is decoded and measured again as the
                    // first of the new line.
                    continue;
                }
                // A glyph wider than the whole line stays on a line of its own rather than never fitting.
            }
            break;
        }
        i = c.next;
    }
    // Checked once more so a link ending at the text's end still gets its position.
    mark(length);
    m_lineEnds[lines] = length;
    m_lineCount = lines + 1;
    return m_lineCount;
}

int COrvaneFont::InitPage(const char* s, int maxWidth)
{
    // Without a link or out array, mark returns at once and only the line ends are computed.
    return Wrap(s, maxWidth, 0, 0, -1, -1, nullptr);
}

int COrvaneFont::InitLinkPosition(const char* s, int x, int y, int maxWidth, int linkStart, int linkEnd,
                                  int* out)
{
    if (!s) return 0;
    return Wrap(s, maxWidth, x, y, linkStart, linkEnd, out);
}

void COrvaneFont::DrawPage(COrvaneGraphics* g, const char* s, int x, int y, int anchor, int maxLines)
{
    // This needs line ends from a prior InitPage; a line count of 0 draws nothing.
    if (!g || !s || m_lineCount < 1) return;
    const int length = Length(s);
    int count = m_lineCount;
    bool cut = false;
    // When lines must be cut, one fewer line is drawn and "..." takes the last slot: 10 lines with
    // maxLines 4 draw 3 lines and the dots on the fourth.
    if (maxLines > 0 && maxLines < count)
    {
        count = maxLines - 1;
        cut = true;
    }
    const int lh = GetLineHeight();
    // Vertical anchors use the distance from the first to the last line. Horizontal anchors are
    // applied per line by DrawString, which measures each line's range.
    if (anchor & kOvnAnchorBottom)
        y -= (count - 1) * lh;
    else if (anchor & kOvnAnchorVCenter)
        y -= ((count - 1) * lh) / 2;
    // The clip is stored with translation added, so it is brought back into the caller's
    // coordinates before comparing with y.
    const int clipTop = g->m_clipTop - g->m_translateY;
    const int clipBottom = g->m_clipBottom - g->m_translateY;
    for (int i = 0; i < count; ++i)
    {
        // A line starts one byte past the previous line's end, skipping the space or newline
        // stored there.
        int first = i == 0 ? 0 : m_lineEnds[i - 1] + 1;
        int end = m_lineEnds[i];
        // Line ends come from the last InitPage; a different string must not take them past its end.
        if (first > length) first = length;
        if (end > length) end = length;
        const char last = end < length ? s[end] : '\0';
        if (last != ' ' && last != '\n' && last != '\0') ++end;
        // Lines wholly above the clip, or more than a line below it, are not drawn.
        if (y + (i + 1) * lh < clipTop || y + i * lh > clipBottom + lh) continue;
        if (end <= first) continue;
        m_rangeFirst = first;
        m_rangeEnd = end;
        DrawString(g, s, x, y + i * lh, anchor);
    }
    // Restores whole-string drawing for later callers.
    m_rangeFirst = -1;
    m_rangeEnd = -1;
    if (cut) DrawString(g, "...", x, y + count * lh, anchor);
}

char COrvaneFont::Separator() const
{
    // The host's language code picks the separator; codes outside 2 to 5 give a comma.
    const int language = GetHostLanguage();
    if (language == 2) return '.';
    if (language >= 3 && language <= 5) return ' ';
    return ',';
}

void COrvaneFont::UpdateStringSize(int n)
{
    const int language = GetHostLanguage();
    // Widened to 64 bits so the magnitude of the most negative int fits.
    const int64_t value = n < 0 ? -static_cast<int64_t>(n) : n;
    const std::string digits = std::to_string(value);
    const int count = static_cast<int>(digits.size());
    // Four-digit numbers are not grouped for languages 3 and 5; DrawNumber reads this flag.
    m_noGrouping = count == 4 && (language == 3 || language == 5);
    m_width = 0;
    for (char d : digits)
        m_width += m_charSpacing + GlyphWidth(d - 32);
    if (!m_noGrouping)
    {
        // The separator goes through the decoder, so a space comes back as glyph 0 and is measured
        // by module 0's width.
        const OrvaneChar sep = OrvaneDecodeChar(std::string(1, Separator()).c_str(), 0, 1);
        // There is one separator per full group of three after the first digit: 1234567 has 7
        // digits and (7 - 1) / 3 = 2 separators.
        m_width += (count - 1) / 3 * (m_charSpacing + GlyphWidth(sep.glyph));
    }
    if (n < 0) m_width += m_charSpacing + GlyphWidth('-' - 32);
    m_height = Module0Height();
}

void COrvaneFont::DrawNumber(COrvaneGraphics* g, int value, int x, int y, int anchor)
{
    if (!g || !m_sprite) return;
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    // Measured without its sign, so a '-' stands outside a right or centre anchored box.
    UpdateStringSize(static_cast<int>(magnitude > 0x7fffffff ? 0x7fffffff : magnitude));
    if (anchor & kOvnAnchorRight)
        x -= m_width;
    else if (anchor & kOvnAnchorHCenter)
        x -= m_width >> 1;
    if (anchor & kOvnAnchorBottom)
        y -= m_height;
    else if (anchor & kOvnAnchorVCenter)
        y -= m_height >> 1;
    const std::string digits = std::to_string(magnitude);
    const int sepGlyph = OrvaneDecodeChar(std::string(1, Separator()).c_str(), 0, 1).glyph;
    g->m_bUseColor = true;
    g->m_color = m_color;
    // Digits are painted right to left from the measured right edge, so grouping counts from the
    // last digit.
    int pen = x + m_width;
    int placed = 0;
    for (int i = static_cast<int>(digits.size()) - 1; i >= 0; --i)
    {
        const int glyph = digits[i] - 32;
        pen -= m_charSpacing + GlyphWidth(glyph);
        m_sprite->PaintFModule(g, 0, glyph, pen, y, 0);
        // A separator follows every third digit from the right while digits remain to its left.
        if (++placed % 3 == 0 && i > 0 && !m_noGrouping)
        {
            pen -= m_charSpacing + GlyphWidth(sepGlyph);
            // A space separator is glyph 0 and only advances the pen.
            if (sepGlyph != 0) m_sprite->PaintFModule(g, 0, sepGlyph, pen, y, 0);
        }
    }
    if (value < 0)
    {
        const int minus = '-' - 32;
        pen -= m_charSpacing + GlyphWidth(minus);
        m_sprite->PaintFModule(g, 0, minus, pen, y, 0);
    }
    g->m_bUseColor = false;
}
} // namespace orvane
