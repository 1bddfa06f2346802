/*
 * Decodes UTF-8 into code points and turns key presses and typed text into the KeyInput events
 * that Platform::inputKey receives. A press becomes two events, down then up; text becomes one
 * character event per code point.
 */
#include "platform/Keyboard.h"
#include "platform/Platform.h"

namespace platform
{
std::u32string utf8ToUtf32(const std::string& s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80)
            n = 1, cp = c;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, cp = c & 0x07;
        // An unknown lead byte, or one whose sequence runs past the end, fails here.
        bool ok = n != 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k)
        {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        if (ok && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // A bad sequence costs exactly one U+FFFD and one byte, so decoding picks up again at the
        // next byte: a two-byte lead followed by an ASCII letter gives U+FFFD and then the letter.
        if (!ok)
        {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

void Platform::pressKey(int key, bool shift, bool control)
{
    KeyInput k;
    k.key = key;
    k.shift = shift;
    k.control = control;
    inputKey(k);
    // The release repeats the key and its modifiers, with pressedDown cleared.
    k.pressedDown = false;
    inputKey(k);
}

void Platform::typeText(const std::string& utf8)
{
    // Each code point is sent with only its character set: no key code and no modifiers.
    for (char32_t c : utf8ToUtf32(utf8))
    {
        KeyInput k;
        k.character = c;
        inputKey(k);
    }
}
} // namespace platform
