/*
 * Implements the 16-bit string helpers: length, copies, widening to wchar_t, an ASCII converter
 * and a bounded formatter. _sprintf walks the format once and sends literal units and each
 * conversion's output through a Sink that stops at size - 1 units. PutNumber builds each integer
 * in a small field first, and the terminator is written after the walk.
 */
#include "Common/UString.h"
#include <cstdarg>

int _strlen(const unsigned short* s)
{
    if (!s) return 0;
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

// The do/while copies the terminator as its last unit.
unsigned short* _strcpy(unsigned short* dst, const unsigned short* src)
{
    if (!dst || !src) return dst;
    int i = 0;
    do
        dst[i] = src[i];
    while (src[i++]);
    return dst;
}

// index is where src starts in dst, not dst's length; whatever dst held from there on is
// overwritten.
unsigned short* _strncat(unsigned short* dst, const unsigned short* src, int index)
{
    if (!dst || !src) return dst;
    _strcpy(dst + index, src);
    return dst;
}

// Writes up to n units and then a 0, so dst needs n + 1 characters. A null src gives an empty
// string, and the return is n whatever was copied.
int _wcsncpy(wchar_t* dst, const unsigned short* src, int n)
{
    int i = 0;
    if (src)
    {
        for (; i < n && src[i]; ++i)
            dst[i] = static_cast<wchar_t>(src[i]);
    }
    dst[i] = 0;
    return n;
}

namespace
{
const int kNumberField = 15;

// Where formatted units go: at most size - 1 of them, so that the terminator always fits.
struct Sink
{
    unsigned short* out;
    int size;
    int n;
    void put(unsigned short unit)
    {
        // Keeps out's last unit for the terminator; later units are dropped and not counted.
        if (n < size - 1) out[n++] = unit;
    }
};

// Digits from the lowest into a field of at most 15 units, then the sign and the padding, written to the
// sink highest first.
void PutNumber(Sink& sink, unsigned int magnitude, bool negative, unsigned int base, bool zeroPad, int width)
{
    static const char kDigits[] = "0123456789ABCDEF";
    unsigned short field[kNumberField];
    int n = 0;
    // Example: magnitude 42, negative, base 10, width 5, no zero flag. The field becomes '2' '4'
    // '-' ' ' ' ' and is written reversed as "  -42". A width above 15 pads only to 15.
    do
    {
        field[n++] = static_cast<unsigned short>(kDigits[magnitude % base]);
        magnitude /= base;
    } while (magnitude && n < kNumberField);
    if (negative && n < kNumberField) field[n++] = '-';
    while (n < width && n < kNumberField)
        field[n++] = zeroPad ? '0' : ' ';
    for (int i = 0; i < n; ++i)
        sink.put(field[n - 1 - i]);
}
} // namespace

int _sprintf(unsigned short* out, int size, const unsigned short* format, ...)
{
    if (!out || size <= 0) return 0;
    va_list args;
    va_start(args, format);
    Sink sink = {out, size, 0};
    const unsigned short* f = format;
    while (f && *f)
    {
        if (*f != '%')
        {
            sink.put(*f++);
            continue;
        }
        ++f;
        if (*f == '%')
        {
            sink.put('%');
            ++f;
            continue;
        }
        bool zeroPad = false;
        int width = 0;
        if (*f == '0')
        {
            zeroPad = true;
            ++f;
        }
        while (*f >= '0' && *f <= '9')
        {
            // The cap keeps width from overflowing on a long run of digits.
            if (width < 1000) width = width * 10 + (*f - '0');
            ++f;
        }
        if (*f == 'l' || *f == 'L') ++f;
        // A terminator right after '%' arrives here as letter 0 and ends the output in the last
        // branch.
        const unsigned short letter = *f;
        if (letter == 's' || letter == 'S')
        {
            const unsigned short* s = va_arg(args, const unsigned short*);
            if (s)
                while (*s)
                    sink.put(*s++);
        }
        else if (letter == 'c' || letter == 'C')
            sink.put(static_cast<unsigned short>(va_arg(args, int)));
        else if (letter == 'd')
        {
            const int v = va_arg(args, int);
            // Negating in unsigned arithmetic keeps the most negative int representable:
            // -2147483648 gives magnitude 2147483648.
            const unsigned int magnitude =
                v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
            PutNumber(sink, magnitude, v < 0, 10, zeroPad, width);
        }
        else if (letter == 'D' || letter == 'u' || letter == 'U')
            PutNumber(sink, static_cast<unsigned int>(va_arg(args, int)), false, 10, zeroPad, width);
        else if (letter == 'x' || letter == 'X')
            PutNumber(sink, static_cast<unsigned int>(va_arg(args, int)), false, 16, zeroPad, width);
        else
            break; // an unknown conversion, or the format's end, ends the output
        // Steps over the conversion letter.
        ++f;
    }
    va_end(args);
    out[sink.n] = 0;
    return sink.n;
}

unsigned short* _ascii(unsigned short* out, const char* text, int size)
{
    if (!out || size <= 0) return out;
    int i = 0;
    // Each byte becomes one unit from 0 to 255; no multi-byte sequence is decoded.
    for (; text && text[i] && i < size - 1; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
    return out;
}
