/*
 * Converts pixel data between colour layouts byte by byte, both for whole images and for flat runs
 * of pixels. The image routines walk source rows whose stride is the packed row plus a gap given
 * by the caller. They write packed target rows, in reverse row order through targetRow when flip
 * is set. convert_viaFormat picks a routine or an inline loop from the pair of ECOLOR_FORMAT
 * values, and calls the image routines with a single row. The 16-bit packing and unpacking comes
 * from the colorbits helpers.
 */
#include "ostrel/video/CColorConverter.h"
#include "ColorBits.h"
#include <cstring>

namespace ostrel
{
namespace video
{
using namespace colorbits;

namespace
{
// Target row for source row y when the picture is stored bottom row first.
inline u8* targetRow(void* target, s32 y, s32 height, size_t rowBytes, bool flip)
{
    // With flip on, source row y lands at height - 1 - y, so for height 4 row 0 goes to row 3 and
    // row 3 to row 0; otherwise each row keeps its index.
    const size_t row = flip ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
    return static_cast<u8*>(target) + row * rowBytes;
}
} // namespace

// Widens 3-byte pixels to 4 bytes with alpha 0xFF; each target row is packed at width * 4 bytes
// with no gap, and a zero or negative size writes nothing.
void CColorConverter::convert_R8G8B8toR8G8B8A8(const void* source, void* target, s32 width, s32 height,
                                               s32 sourceRowGap, bool flip, bool swapRedBlue)
{
    if (width <= 0 || height <= 0) return;
    const u8* s = static_cast<const u8*>(source);
    // Here the gap counts bytes: width 5 with gap 1 gives a source stride of 16 bytes.
    const size_t srcRow = static_cast<size_t>(width) * 3 + sourceRowGap;
    for (s32 y = 0; y < height; ++y)
    {
        const u8* sp = s + static_cast<size_t>(y) * srcRow;
        u8* dp = targetRow(target, y, height, static_cast<size_t>(width) * 4, flip);
        for (s32 x = 0; x < width; ++x, sp += 3, dp += 4)
        {
            // swapRedBlue exchanges the first and third bytes; the middle byte always passes
            // straight through.
            dp[0] = swapRedBlue ? sp[2] : sp[0];
            dp[1] = sp[1];
            dp[2] = swapRedBlue ? sp[0] : sp[2];
            dp[3] = 0xFF;
        }
    }
}

// Reorders each 4-byte pixel from memory order blue, green, red, alpha to red, green, blue, alpha,
// writing packed rows of width * 4 bytes.
void CColorConverter::convert_A8R8G8B8toR8G8B8A8(const void* source, void* target, s32 width, s32 height,
                                                 s32 sourceRowGap, bool flip)
{
    if (width <= 0 || height <= 0) return;
    const u8* s = static_cast<const u8*>(source);
    // Unlike the 24-bit routine, the gap counts pixels: width 5 with gap 1 gives a stride of (5 +
    // 1) * 4 = 24 bytes.
    const size_t srcRow = (static_cast<size_t>(width) + sourceRowGap) * 4;
    for (s32 y = 0; y < height; ++y)
    {
        const u8* sp = s + static_cast<size_t>(y) * srcRow;
        u8* dp = targetRow(target, y, height, static_cast<size_t>(width) * 4, flip);
        for (s32 x = 0; x < width; ++x, sp += 4, dp += 4)
        {
            // Byte 3 is carried over unchanged as alpha.
            const u8 b = sp[0], g = sp[1], r = sp[2], a = sp[3];
            dp[0] = r;
            dp[1] = g;
            dp[2] = b;
            dp[3] = a;
        }
    }
}

// In-place form that swaps bytes 0 and 2 of each 4-byte pixel and leaves bytes 1 and 3, so running
// it twice restores the data; a count of zero or less changes nothing.
void CColorConverter::convert_A8R8G8B8toR8G8B8A8(void* data, s32 pixelCount)
{
    u8* p = static_cast<u8*>(data);
    for (s32 i = 0; i < pixelCount; ++i, p += 4)
    {
        const u8 t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

// Copies 2-byte pixels row by row with memcpy, reordering rows only when flip is set.
void CColorConverter::convert16BitTo16Bit(const void* source, void* target, s32 width, s32 height,
                                          s32 sourceRowGap, bool flip)
{
    if (width <= 0 || height <= 0) return;
    const u8* s = static_cast<const u8*>(source);
    const size_t rowBytes = static_cast<size_t>(width) * 2;
    // The byte gap is rounded down to an even number, so a gap of 3 is treated as 2 and the stride
    // stays a multiple of the 2-byte pixel.
    const size_t srcRow = rowBytes + (sourceRowGap & ~1);
    for (s32 y = 0; y < height; ++y)
        std::memcpy(targetRow(target, y, height, rowBytes, flip), s + static_cast<size_t>(y) * srcRow,
                    rowBytes);
}

// Copies 3-byte pixels with the gap counted in bytes; with swapRedBlue off, each row is a single
// memcpy.
void CColorConverter::convert24BitTo24Bit(const void* source, void* target, s32 width, s32 height,
                                          s32 sourceRowGap, bool flip, bool swapRedBlue)
{
    if (width <= 0 || height <= 0) return;
    const u8* s = static_cast<const u8*>(source);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t srcRow = rowBytes + sourceRowGap;
    for (s32 y = 0; y < height; ++y)
    {
        const u8* sp = s + static_cast<size_t>(y) * srcRow;
        u8* dp = targetRow(target, y, height, rowBytes, flip);
        if (!swapRedBlue)
        {
            std::memcpy(dp, sp, rowBytes);
            continue;
        }
        for (s32 x = 0; x < width; ++x, sp += 3, dp += 3)
        {
            // With the swap on, the three bytes of each pixel are written in reverse order.
            const u8 a = sp[0], b = sp[1], c = sp[2];
            dp[0] = c;
            dp[1] = b;
            dp[2] = a;
        }
    }
}

// Expands each 2-byte source word through a1r5g5b5ToA8R8G8B8 into a 4-byte target word; both sides
// are walked as packed runs of count pixels.
void CColorConverter::convert_A1R5G5B5toA8R8G8B8(const void* source, s32 count, void* target)
{
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += 2, d += 4)
        put32(d, a1r5g5b5ToA8R8G8B8(get16(s)));
}

// Drops bit 15 and writes the 5-bit fields from bits 10–14, 5–9 and 0–4 as three bytes in that
// order.
void CColorConverter::convert_A1R5G5B5toB8G8R8(const void* source, s32 count, void* target)
{
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u16 c = get16(s);
        // Each field is shifted left by 3 with its low bits left zero, so a full field of 31
        // becomes 248, not 255.
        d[0] = static_cast<u8>(((c >> 10) & 0x1F) << 3);
        d[1] = static_cast<u8>(((c >> 5) & 0x1F) << 3);
        d[2] = static_cast<u8>((c & 0x1F) << 3);
    }
}

// Unpacks each word into three bytes: for 0xFFFF the output is 0xF8, 0xFC, 0xF8, because the
// six-bit middle field moves to bits 2–7 and the five-bit fields to bits 3–7.
void CColorConverter::convert_R5G6B5toR8G8B8(const void* source, s32 count, void* target)
{
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u16 c = get16(s);
        d[0] = static_cast<u8>((c & 0xF800) >> 8);
        d[1] = static_cast<u8>((c & 0x07E0) >> 3);
        d[2] = static_cast<u8>((c & 0x1F) << 3);
    }
}

// One 2-byte word in, one 2-byte word out, through r5g6b5ToA1R5G5B5.
void CColorConverter::convert_R5G6B5toA1R5G5B5(const void* source, s32 count, void* target)
{
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += 2, d += 2)
        put16(d, r5g6b5ToA1R5G5B5(get16(s)));
}

// Same-layout copy of count * 3 bytes; a count of zero or less copies nothing.
void CColorConverter::convert_R8G8B8toR8G8B8(const void* source, s32 count, void* target)
{
    if (count > 0) std::memcpy(target, source, static_cast<size_t>(count) * 3);
}

// Same-layout copy of count * 4 bytes, with the same rule for a count of zero or less.
void CColorConverter::convert_A8R8G8B8toA8R8G8B8(const void* source, s32 count, void* target)
{
    if (count > 0) std::memcpy(target, source, static_cast<size_t>(count) * 4);
}

// Drops byte 3 of each 4-byte pixel and writes bytes 2, 1, 0 in that order.
void CColorConverter::convert_A8R8G8B8toR8G8B8(const void* source, s32 count, void* target)
{
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += 4, d += 3)
    {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

// Returns true when the pair was handled, including a count of zero or less, which writes nothing;
// returns false for any pair without a case below, leaving the target untouched.
bool CColorConverter::convert_viaFormat(const void* source, ECOLOR_FORMAT sourceFormat, s32 count,
                                        void* target, ECOLOR_FORMAT targetFormat)
{
    if (count <= 0) return true;
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    const size_t n = static_cast<size_t>(count);

    if (sourceFormat == targetFormat)
    {
        // Equal formats are a plain copy sized from bits per pixel: 16 bits copy 2 bytes a pixel
        // and 32 bits copy 4, while a size reported as 0 or above 32 fails.
        const unsigned bits = getBitsPerPixelFromFormat(sourceFormat);
        if (bits == 0 || bits > 32) return false;
        std::memcpy(d, s, n * (bits / 8));
        return true;
    }

    switch (sourceFormat)
    {
    case ECF_A1R5G5B5:
        switch (targetFormat)
        {
        case ECF_R5G6B5:
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i, a1r5g5b5ToR5G6B5(get16(s + 2 * i)));
            return true;
        case ECF_R8G8B8:
            convert_A1R5G5B5toB8G8R8(s, count, d);
            return true;
        case ECF_A8R8G8B8:
            convert_A1R5G5B5toA8R8G8B8(s, count, d);
            return true;
        case ECF_R8G8B8A8:
            for (size_t i = 0; i < n; ++i)
                putRGBA(d + 4 * i, a1r5g5b5ToA8R8G8B8(get16(s + 2 * i)));
            return true;
        default:
            return false;
        }
    case ECF_R5G6B5:
        switch (targetFormat)
        {
        case ECF_A1R5G5B5:
            convert_R5G6B5toA1R5G5B5(s, count, d);
            return true;
        case ECF_R8G8B8:
            convert_R5G6B5toR8G8B8(s, count, d);
            return true;
        case ECF_A8R8G8B8:
            for (size_t i = 0; i < n; ++i)
                put32(d + 4 * i, r5g6b5ToA8R8G8B8(get16(s + 2 * i)));
            return true;
        case ECF_R8G8B8A8:
            for (size_t i = 0; i < n; ++i)
                putRGBA(d + 4 * i, r5g6b5ToA8R8G8B8(get16(s + 2 * i)));
            return true;
        default:
            return false;
        }
    case ECF_R8G8B8:
        switch (targetFormat)
        {
        case ECF_A1R5G5B5:
            // Source bytes are taken as red, green and blue in memory order, and the alpha bit is
            // always set.
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i, rgbToA1R5G5B5(s[3 * i], s[3 * i + 1], s[3 * i + 2], true));
            return true;
        case ECF_R5G6B5:
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i, rgbToR5G6B5(s[3 * i], s[3 * i + 1], s[3 * i + 2]));
            return true;
        case ECF_A8R8G8B8:
            // Source byte 0 goes to bits 16–23, byte 1 to bits 8–15 and byte 2 to bits 0–7, under
            // a top byte of 0xFF, and the word is written through put32.
            for (size_t i = 0; i < n; ++i)
                put32(d + 4 * i,
                      0xFF000000u | (u32(s[3 * i]) << 16) | (u32(s[3 * i + 1]) << 8) | s[3 * i + 2]);
            return true;
        case ECF_R8G8B8A8:
            // The image routine, called with width count, height 1 and no gap or flip, handles the
            // flat run as one row.
            convert_R8G8B8toR8G8B8A8(s, d, count, 1, 0, false, false);
            return true;
        default:
            return false;
        }
    case ECF_A8R8G8B8:
        switch (targetFormat)
        {
        case ECF_A1R5G5B5:
            // Bytes 2, 1 and 0 give red, green and blue; the alpha bit is set when byte 3 is 128
            // or more, so 0x7F gives a clear bit and 0x80 a set one.
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i,
                      rgbToA1R5G5B5(s[4 * i + 2], s[4 * i + 1], s[4 * i], (s[4 * i + 3] & 0x80) != 0));
            return true;
        case ECF_R5G6B5:
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i, rgbToR5G6B5(s[4 * i + 2], s[4 * i + 1], s[4 * i]));
            return true;
        case ECF_R8G8B8:
            convert_A8R8G8B8toR8G8B8(s, count, d);
            return true;
        case ECF_R8G8B8A8:
            // A one-row call, as in the R8G8B8 case above.
            convert_A8R8G8B8toR8G8B8A8(s, d, count, 1, 0, false);
            return true;
        default:
            return false;
        }
    case ECF_R8G8B8A8:
        switch (targetFormat)
        {
        case ECF_A1R5G5B5:
            // Uses the same threshold on byte 3 as the A8R8G8B8 case, with the colour taken from
            // bytes 0, 1 and 2.
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i,
                      rgbToA1R5G5B5(s[4 * i], s[4 * i + 1], s[4 * i + 2], (s[4 * i + 3] & 0x80) != 0));
            return true;
        case ECF_R5G6B5:
            for (size_t i = 0; i < n; ++i)
                put16(d + 2 * i, rgbToR5G6B5(s[4 * i], s[4 * i + 1], s[4 * i + 2]));
            return true;
        case ECF_R8G8B8:
            for (size_t i = 0; i < n; ++i)
            {
                // Drops the fourth byte and copies the first three as they are.
                d[3 * i] = s[4 * i];
                d[3 * i + 1] = s[4 * i + 1];
                d[3 * i + 2] = s[4 * i + 2];
            }
            return true;
        case ECF_A8R8G8B8:
            // The same byte exchange as the other way round.
            convert_A8R8G8B8toR8G8B8A8(s, d, count, 1, 0, false);
            return true;
        default:
            return false;
        }
    case ECF_A8:
        // A8 converts only to R8G8B8A8: each source byte becomes the alpha of a white pixel, so
        // 0x40 gives FF FF FF 40.
        if (targetFormat != ECF_R8G8B8A8) return false;
        for (size_t i = 0; i < n; ++i)
        {
            d[4 * i] = d[4 * i + 1] = d[4 * i + 2] = 0xFF;
            d[4 * i + 3] = s[i];
        }
        return true;
    default:
        return false;
    }
}
} // namespace video
} // namespace ostrel
