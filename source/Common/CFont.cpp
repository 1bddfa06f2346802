/*
 * Lays out and draws UTF-16 text, either as frames of an AnimObject2D glyph sheet looked up
 * through caMap_Char or through a CGLFont; usesGlyphFont picks one on each call. Text may carry
 * markups: a backslash before <, > or y sets the colour to red, white or yellow, a doubled
 * backslash stands for one backslash, a bar is an invisible break point and a line feed starts a
 * new line. Measuring and drawing read only the range set by m_nStart and m_nEnd, the whole text
 * while both are -1. DrawPage narrows that range to each line laid out by an earlier InitPage of
 * the same text, then restores it. Several calls leave their results in m_nStringWidth and
 * m_nStringHeight, which anchoring reads.
 */
#include "CFont.h"
#include "AnimObject2D.h"
#include "CGLFont.h"
#include "Graphics.h"
#include "Root.h"

namespace
{
const unsigned short kBackslash = '\\';
const unsigned short kBar = '|';
const unsigned short kLineFeed = '\n';
const unsigned short kSpace = ' ';
const unsigned short kCurrency = 0x00A4;
const unsigned short kSuperTwo = 0x00B2;

// Opaque red, white and opaque yellow, as the driver reads colour bytes.
const ostrel::video::SColor kRed = ostrel::video::SColor::fromR8G8B8A8Word(0xFF0000FFu);
const ostrel::video::SColor kWhite = ostrel::video::SColor::fromR8G8B8A8Word(0xFFFFFFFFu);
const ostrel::video::SColor kYellow = ostrel::video::SColor::fromR8G8B8A8Word(0xFF00FFFFu);

// The registry's graphics, or null when there is no registry.
Graphics* rootGraphics()
{
    Root* root = Root::msSingleton;
    return root ? root->m_pGraphics : nullptr;
}

// The decimal digits of |n| from the lowest; |n| as unsigned, so the most negative int has its digits too.
unsigned int magnitude(int n)
{
    return n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
}
} // namespace

const unsigned char CFont::caMap_Char[CFont::MAP_SIZE] = {
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  66,  145, 75,  131, 74,  146, 72,  141, 142,
    76,  144, 62,  69,  63,  70,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  143, 64,  68,  77,  73,
    67,  79,  0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  152, 149, 153, 77,  163, 164, 26,  27,  28,  29,  30,  31,  32,  33,
    34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  150, 77,  151,
    156, 77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  160, 77,  77,  77,  77,  77,  77,
    77,  78,  77,  77,  77,  77,  147, 77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  132, 80,  81,  82,  83,  84,  155, 86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  154, 97,
    96,  98,  99,  100, 101, 162, 157, 102, 103, 104, 105, 77,  77,  133, 106, 107, 108, 109, 110, 77,  111,
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 77,  158, 128, 129, 159,
    130, 77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,
    77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  77,  165,
};

// Codes that InitPage never treats as break points, though they lie outside printable ASCII.
const unsigned short CFont::m_sNonBreakCharset[10] = {0x201C, 0x201D, 0x2026, 0x3002, 0xFF01,
                                                      0xFF08, 0xFF09, 0xFF0C, 0xFF1A, 0xFF1F};

CFont::CFont()
    : m_pSprite(nullptr), m_nLineSpacing(1), m_nCharSpacing(1), m_textColor(kWhite), m_nLineEnd{},
      m_nLineCount(0), m_nStart(-1), m_nEnd(-1), m_nStringWidth(0), m_nStringHeight(0), m_nSpaceWidth(10),
      m_bBreakNonAscii(true), m_pGLFont(nullptr)
{
}

CFont::~CFont()
{
    // The font owns both the glyph sheet and the glyph font.
    delete m_pSprite;
    delete m_pGLFont;
}

void CFont::Load(const char* spriteFile, const char* textureFile)
{
    // Each Load replaces the sheet object. A failed texture load leaves one that measures zero and
    // paints nothing.
    delete m_pSprite;
    m_pSprite = new AnimObject2D();
    m_pSprite->Load(spriteFile, textureFile);
}

int CFont::FrameOf(unsigned short c)
{
    // Codes at or past MAP_SIZE give UNKNOWN_FRAME.
    return c < MAP_SIZE ? static_cast<int>(caMap_Char[c]) : static_cast<int>(UNKNOWN_FRAME);
}

bool CFont::usesGlyphFont() const
{
    Root* root = Root::msSingleton;
    // Without a registry the glyph sheet is used.
    return root && root->m_eLanguage > 4;
}

int CFont::GetHeight() const
{
    // The glyph font gives its own height; the sheet gives the height of module 0, scaled by its
    // render effect.
    if (usesGlyphFont()) return m_pGLFont ? m_pGLFont->GetFontHeight() : 0;
    return m_pSprite ? m_pSprite->GetModuleHeight(0) : 0;
}

int CFont::glyphWidth(unsigned short c) const
{
    if (usesGlyphFont()) return m_pGLFont ? m_pGLFont->GetCharWidth(c) : 0;
    return m_pSprite ? m_pSprite->GetFrameWidth(FrameOf(c)) : 0;
}

int CFont::advance(unsigned short c) const
{
    // A space is m_nSpaceWidth wide whatever the glyph source, and every character also adds
    // m_nCharSpacing.
    return m_nCharSpacing + (c == kSpace ? m_nSpaceWidth : glyphWidth(c));
}

void CFont::DrawChar(unsigned short c, int x, int y)
{
    if (!usesGlyphFont())
    {
        if (m_pSprite)
            m_pSprite->PaintFrame(FrameOf(c), static_cast<float>(x), static_cast<float>(y), 0, m_textColor);
        return;
    }
    Graphics* g = rootGraphics();
    // In 3D mode the character is put in a StringParameter allocated here, together with this
    // font, and passed to Graphics::DrawChar. Otherwise the glyph font paints it at once.
    if (g && g->Is3DMode())
    {
        g->DrawChar(new StringParameter{c, x, y, this});
        return;
    }
    if (m_pGLFont) m_pGLFont->DrawChar(c, x, y, m_textColor);
}

bool CFont::colourMarkup(const unsigned short* text, int i, int end, bool apply)
{
    // Both characters must lie before end, so a backslash at the last position of the range is
    // measured and drawn as an ordinary character.
    if (text[i] != kBackslash || i + 1 >= end) return false;
    const unsigned short next = text[i + 1];
    if (next != '<' && next != '>' && next != 'y') return false;
    if (apply) m_textColor = next == '<' ? kRed : (next == '>' ? kWhite : kYellow);
    return true;
}

void CFont::range(const unsigned short* text, int& begin, int& end) const
{
    // A range of 5 to 12 on a text of 8 characters gives 5 to 8.
    begin = m_nStart > 0 ? m_nStart : 0;
    // The walk stops at the terminator too, so a range laid out for a longer text never reads past this one.
    int length = 0;
    const int limit = m_nEnd >= 0 ? m_nEnd : 0x7FFFFFFF;
    while (length < limit && text[length])
        ++length;
    end = length;
    // A start past the end gives an empty range.
    if (begin > end) begin = end;
}

int CFont::UpdateStringSize(const unsigned short* text)
{
    int width = 0, height = GetHeight(), sum = 0;
    if (text)
    {
        int i, end;
        range(text, i, end);
        for (; i < end; ++i)
        {
            const unsigned short c = text[i];
            // Colour markups take no width and are not applied while measuring.
            if (colourMarkup(text, i, end, false))
            {
                ++i;
                continue;
            }
            if (c == kBackslash && i + 1 < end && text[i + 1] == kBackslash)
            {
                sum += advance(kBackslash);
                ++i;
            }
            else if (c == kBar)
                continue;
            else if (c == kLineFeed)
            {
                if (sum > width) width = sum;
                // Each line feed adds a line height except one that closes the range. So "ab\ncd"
                // is one font height plus one line height tall, and "ab\n" only one font height.
                if (i != end - 1) height += lineHeight();
                sum = 0;
            }
            else
                sum += advance(c);
        }
    }
    if (sum > width) width = sum;
    m_nStringWidth = width;
    m_nStringHeight = height;
    return width;
}

int CFont::measureDigits(unsigned int n) const
{
    int sum = 0;
    do
    {
        sum += advance(static_cast<unsigned short>('0' + n % 10));
        n /= 10;
    } while (n);
    return sum;
}

int CFont::UpdateStringSize(int n)
{
    // Unlike DrawNumber, the measured width here includes the minus sign.
    const int sign = n < 0 ? m_nCharSpacing + glyphWidth('-') : 0;
    m_nStringWidth = sign + measureDigits(magnitude(n));
    m_nStringHeight = GetHeight();
    return m_nStringWidth;
}

void CFont::DrawString(Graphics*, const unsigned short* text, int x, int y, int flags)
{
    if (!text) return;
    // Only anchored text needs measuring. Right wins over horizontal centre, and bottom over
    // vertical centre.
    if (flags & (ANCHOR_HCENTER | ANCHOR_VCENTER | ANCHOR_RIGHT | ANCHOR_BOTTOM))
    {
        UpdateStringSize(text);
        if (flags & ANCHOR_RIGHT)
            x -= m_nStringWidth;
        else if (flags & ANCHOR_HCENTER)
            x -= m_nStringWidth >> 1;
        if (flags & ANCHOR_BOTTOM)
            y -= m_nStringHeight;
        else if (flags & ANCHOR_VCENTER)
            y -= m_nStringHeight >> 1;
    }
    int pen = x, i, end;
    range(text, i, end);
    for (; i < end; ++i)
    {
        const unsigned short c = text[i];
        if (colourMarkup(text, i, end, true))
        {
            ++i;
            continue;
        }
        // A doubled backslash draws one backslash below and steps over the second.
        if (c == kBackslash && i + 1 < end && text[i + 1] == kBackslash) ++i;
        // A new line goes back to the anchored x. The currency sign and superscript two take up
        // space but are not drawn, and a bar takes none.
        if (c == kLineFeed)
        {
            pen = x;
            y += lineHeight();
        }
        else if (c == kSpace)
            pen += m_nCharSpacing + m_nSpaceWidth;
        else if (c == kCurrency)
            pen += m_nCharSpacing + 25;
        else if (c == kSuperTwo)
            pen += advance(c);
        else if (c != kBar)
        {
            DrawChar(c, pen, y);
            pen += advance(c);
        }
    }
}

void CFont::DrawString(Graphics* g, int textId, int x, int y, int flags)
{
    Root* root = Root::msSingleton;
    // Nothing is drawn without a registry.
    if (root) DrawString(g, root->GetString(textId), x, y, flags);
}

// Fills m_nLineEnd with the end index of each line, which is also where the next line begins, and
// sets m_nLineCount and m_nStringHeight. DrawPage reads the line ends and count, so the text and
// font settings must not change in between.
int CFont::InitPage(const unsigned short* text, int W)
{
    int n = 0;
    while (text && text[n])
        ++n;
    int lines = 0, sum = 0, breakWidth = 0, total = 0;
    const int lh = lineHeight();
    for (int i = 0; i < n; ++i)
    {
        unsigned short c = text[i];
        // Markups are skipped without colour and take no width; a doubled backslash is measured as
        // one backslash.
        if (colourMarkup(text, i, n, false))
        {
            ++i;
            continue;
        }
        if (c == kBackslash && i + 1 < n && text[i + 1] == kBackslash) c = text[++i];
        if (c == kLineFeed)
        {
            // Past the line limit, further line feeds are ignored and their text runs on in the
            // last line.
            if (lines + 1 >= MAX_LINES) continue;
            m_nLineEnd[lines] = i + 1;
            total += lh;
            lines += 1;
            sum = 0;
            breakWidth = 0;
        }
        else if (c == kSpace)
        {
            sum += m_nSpaceWidth + m_nCharSpacing;
            // A space ends its line after itself. breakWidth holds the width the current line
            // keeps if it breaks here.
            m_nLineEnd[lines] = i + 1;
            breakWidth = sum;
        }
        else if (c == kBar)
        {
            // A bar breaks before itself. The next line starts at the bar, which draws as nothing.
            m_nLineEnd[lines] = i;
            breakWidth = sum;
        }
        else
        {
            // With m_bBreakNonAscii set, a character outside printable ASCII and not in
            // m_sNonBreakCharset may start a new line, so text without spaces can still wrap.
            if (m_bBreakNonAscii && (c < 0x21 || c > 0x7E))
            {
                bool nonBreak = false;
                for (int k = 0; k < m_sCharsetLength; ++k)
                    nonBreak = nonBreak || m_sNonBreakCharset[k] == c;
                if (!nonBreak)
                {
                    m_nLineEnd[lines] = i;
                    breakWidth = sum;
                }
            }
            sum += advance(c);
            // Wrapping moves the width past the last break point to the new line; with no break
            // point yet, a long word runs past W. For example, with W 50 and letters and spaces 10
            // wide, in "aaa bbb" the second b makes 60. The line then ends after the space at
            // index 4, and the new line holds 20.
            if (breakWidth != 0 && sum > W && lines + 1 < MAX_LINES)
            {
                total += lh;
                lines += 1;
                sum -= breakWidth;
                breakWidth = 0;
            }
        }
    }
    m_nLineCount = lines + 1;
    m_nStringHeight = total + lh;
    // The last line ends with the text.
    m_nLineEnd[lines] = n;
    return lines + 1;
}

void CFont::DrawPage(Graphics* g, const unsigned short* text, int x, int y, int flags, int from, int to)
{
    if (!text) return;
    // to is used only when it lies between from and the line count; otherwise drawing runs to the
    // last line.
    const int count = m_nLineCount < MAX_LINES ? m_nLineCount : static_cast<int>(MAX_LINES);
    const int last = (to > from && to < count) ? to : count;
    const int lh = lineHeight();
    // The vertical anchor moves the first line up by (last - 1) line heights, or half that. The
    // flags also go on to each line, so horizontal anchors align every line by itself.
    if (flags & ANCHOR_BOTTOM)
        y -= (last - 1) * lh;
    else if (flags & ANCHOR_VCENTER)
        y -= ((last - 1) * lh) >> 1;
    for (int k = from < 0 ? 0 : from; k < last; ++k)
    {
        // Each line is its own DrawString over m_nLineEnd[k - 1] to m_nLineEnd[k]. Markups in
        // lines before from are never applied, and a colour set in one line carries into the next.
        m_nStart = k <= 0 ? 0 : m_nLineEnd[k - 1];
        m_nEnd = m_nLineEnd[k];
        DrawString(g, text, x, y, flags);
        y += lh;
    }
    // Restores the whole-text range for later calls.
    m_nStart = m_nEnd = -1;
}

void CFont::DrawNumber(Graphics*, int n, int x, int y, int flags)
{
    // Measured without the sign, which lands left of the anchored width.
    unsigned int rest = magnitude(n);
    const int measured = measureDigits(rest);
    m_nStringWidth = measured;
    m_nStringHeight = GetHeight();
    if (flags & ANCHOR_RIGHT)
        x -= measured;
    else if (flags & ANCHOR_HCENTER)
        x -= measured >> 1;
    if (flags & ANCHOR_BOTTOM)
        y -= m_nStringHeight;
    else if (flags & ANCHOR_VCENTER)
        y -= m_nStringHeight >> 1;
    // Digits are drawn right to left from the end of the measured width. For example, -42
    // right-anchored at 100 with digits 10 wide puts 2 at 90, 4 at 80 and the minus left of 80.
    int pen = x + measured;
    // The do-while draws a single 0 when n is 0.
    do
    {
        const unsigned short digit = static_cast<unsigned short>('0' + rest % 10);
        pen -= advance(digit);
        DrawChar(digit, pen, y);
        rest /= 10;
    } while (rest);
    if (n < 0)
    {
        pen -= m_nCharSpacing + glyphWidth('-');
        DrawChar('-', pen, y);
    }
}
