/*
 * Converts between wide text and UTF-8. toUtf8 encodes each wchar_t as one to four bytes. fromUtf8
 * decodes a zero-terminated byte string and keeps any byte it cannot decode as one character.
 */
#include "ostrel/core/utf8.h"

namespace ostrel
{
namespace core
{
std::string toUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    for (size_t k = 0; k < length; ++k)
    {
        const wchar_t wc = text[k];
        u32 c = static_cast<u32>(wc);
        // Each wchar_t is taken as a whole code point, so a surrogate half becomes U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // Four bytes cover U+10000 to U+10FFFF; for example, U+1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

stringw fromUtf8(const c8* text)
{
    stringw out;
    if (!text) return out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        const u32 b = *p;
        u32 need = 0, c = b;
        // C0, C1 and F5 to FF keep need 0, as do ASCII and stray continuation bytes, so each is
        // copied as one character.
        if (b >= 0xC2 && b <= 0xDF)
            need = 1, c = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            need = 2, c = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            need = 3, c = b & 0x07;
        u32 i = 1;
        // This stops at the first byte that is not a continuation byte, including the terminating
        // zero, so a short sequence never reads past the end.
        for (; i <= need && (p[i] & 0xC0) == 0x80; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        // Overlong three- and four-byte forms are rejected here; the C2 lower bound already shuts
        // out overlong two-byte forms.
        const bool valid = i == need + 1 && (need != 2 || c >= 0x800) && (need != 3 || c >= 0x10000) &&
                           c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (need && valid)
        {
            out += static_cast<wchar_t>(c);
            p += need + 1;
        }
        else
        {
            out += static_cast<wchar_t>(b);
            ++p;
        }
    }
    return out;
}
} // namespace core
} // namespace ostrel
