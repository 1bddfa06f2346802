// Conversions between the game's 16-bit text and UTF-8, and the shortening of names with an ellipsis.
#include "Menu.h"

#include <climits>

namespace
{
const unsigned short kReplacement = 0xFFFD;

bool IsHighSurrogate(unsigned u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(unsigned u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Encodes one code point; returns the byte count (1-4).
int EncodeUTF8(unsigned cp, char out[4])
{
    if (cp < 0x80)
    {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// dstSize INT_MAX stands for "the caller sized the buffer".
char* ToUTF8(char* dst, const unsigned short* src, int dstSize)
{
    if (!dst || dstSize <= 0) return dst;
    int o = 0;
    if (src)
    {
        for (const unsigned short* p = src; *p; ++p)
        {
            unsigned cp = *p;
            // A pair is one character of four bytes; a half without its partner cannot be written as
            // valid UTF-8 and becomes the replacement character.
            if (IsHighSurrogate(cp) && IsLowSurrogate(p[1]))
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
            }
            else if (IsHighSurrogate(cp) || IsLowSurrogate(cp))
                cp = kReplacement;
            char bytes[4];
            int n = EncodeUTF8(cp, bytes);
            if (o + n > dstSize - 1) break;
            for (int i = 0; i < n; ++i)
                dst[o++] = bytes[i];
        }
    }
    dst[o] = 0;
    return dst;
}

unsigned short* ToUnicode(unsigned short* dst, const char* src, int dstSize)
{
    if (!dst || dstSize <= 0) return dst;
    int o = 0;
    if (src)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
        while (*p)
        {
            unsigned c = *p;
            unsigned units[2];
            int n = 1;
            if (c < 0x80)
            {
                units[0] = c;
                p += 1;
            }
            else if ((c & 0xF8) == 0xF0)
            {
                // Four bytes: a character beyond the 16-bit plane, written as a surrogate pair.
                if (!p[1] || !p[2] || !p[3]) break;
                unsigned cp =
                    ((c & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
                p += 4;
                if (cp >= 0x10000 && cp <= 0x10FFFF)
                {
                    cp -= 0x10000;
                    units[0] = 0xD800 + (cp >> 10);
                    units[1] = 0xDC00 + (cp & 0x3FF);
                    n = 2;
                }
                else
                    units[0] = kReplacement;
            }
            else if ((c & 0xF0) == 0xE0)
            {
                if (!p[1] || !p[2]) break;
                units[0] = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
                p += 3;
            }
            else if ((c & 0xE0) == 0xC0)
            {
                if (!p[1]) break;
                units[0] = ((c & 0x1F) << 6) | (p[1] & 0x3Fu);
                p += 2;
            }
            else
            {
                // A continuation byte (or F8-FF) where a character should start: a 0 unit, so the text
                // ends there for its readers.
                units[0] = 0;
                p += 1;
            }
            if (o + n > dstSize - 1) break;
            for (int i = 0; i < n; ++i)
                dst[o++] = static_cast<unsigned short>(units[i]);
        }
    }
    dst[o] = 0;
    return dst;
}

int Len16(const unsigned short* s)
{
    int n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}
} // namespace

char* CMenu::_ConvertUnicodeToUTF8(char* dst, const unsigned short* src)
{
    return ToUTF8(dst, src, INT_MAX);
}

char* CMenu::_ConvertUnicodeToUTF8(char* dst, const unsigned short* src, int dstSize)
{
    return ToUTF8(dst, src, dstSize);
}

unsigned short* CMenu::_ConvertUTF8ToUnicode(unsigned short* dst, const char* src)
{
    return ToUnicode(dst, src, INT_MAX);
}

unsigned short* CMenu::_ConvertUTF8ToUnicode(unsigned short* dst, const char* src, int dstSize)
{
    return ToUnicode(dst, src, dstSize);
}

unsigned short* CMenu::_GetFormatName(unsigned short* dst, const unsigned short* src, int n, int language)
{
    if (!dst) return dst;
    int len = Len16(src);
    for (int i = 0; i <= len; ++i)
        dst[i] = src ? src[i] : 0;
    if (n < 0) n = 0;
    if (len > n)
    {
        // The glyph fonts of Japanese, Chinese and Korean carry the ellipsis as one character.
        if (language >= 5 && language <= 7)
        {
            dst[n] = 0x2026;
            dst[n + 1] = 0;
        }
        else if (n + 3 <= len + 1)
        {
            dst[n] = dst[n + 1] = dst[n + 2] = '.';
            dst[n + 3] = 0;
        }
        else
        {
            // Three full stops would pass the caller's len + 2 units; as many as fit.
            int i = n;
            for (; i <= len; ++i)
                dst[i] = '.';
            dst[i] = 0;
        }
    }
    return dst;
}

#include "Common/CFont.h"
#include <vector>

unsigned short* GetPlayerShortName(CFont* font, unsigned short* dst, const unsigned short* name, int maxWidth)
{
    if (!dst) return dst;
    const int len = Len16(name);
    for (int i = 0; i <= len; ++i)
        dst[i] = name ? name[i] : 0;
    if (!font || !name) return dst;
    std::vector<unsigned short> source(name, name + len + 1);
    font->UpdateStringSize(source.data());
    if (font->m_nStringWidth <= maxWidth) return dst;
    int n = len - 1;
    for (; n > 0; --n)
    {
        CMenu::_GetFormatName(dst, source.data(), n);
        font->UpdateStringSize(dst);
        if (font->m_nStringWidth <= maxWidth) return dst;
    }
    return CMenu::_GetFormatName(dst, source.data(), 0);
}
