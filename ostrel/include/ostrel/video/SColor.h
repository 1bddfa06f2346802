#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
// A colour of four bytes lying in memory as red, green, blue, alpha (the layout of
// ECF_R8G8B8A8). Where a colour is one 32-bit number (attribute values, hex texts) that
// number is alpha << 24 | red << 16 | green << 8 | blue, see toA8R8G8B8().
class SColor
{
public:
    // Transparent black.
    SColor() : r(0), g(0), b(0), a(0) {}

    // Arguments in the order of the 32-bit number: alpha, red, green, blue.
    SColor(u32 alpha, u32 red, u32 green, u32 blue)
        : r(static_cast<u8>(red)), g(static_cast<u8>(green)), b(static_cast<u8>(blue)),
          a(static_cast<u8>(alpha))
    {
    }

    // From the number alpha << 24 | red << 16 | green << 8 | blue.
    explicit SColor(u32 argb)
        : r(static_cast<u8>(argb >> 16)), g(static_cast<u8>(argb >> 8)), b(static_cast<u8>(argb)),
          a(static_cast<u8>(argb >> 24))
    {
    }

    u32 getAlpha() const { return a; }
    u32 getRed() const { return r; }
    u32 getGreen() const { return g; }
    u32 getBlue() const { return b; }

    void setAlpha(u32 v) { a = static_cast<u8>(v); }
    void setRed(u32 v) { r = static_cast<u8>(v); }
    void setGreen(u32 v) { g = static_cast<u8>(v); }
    void setBlue(u32 v) { b = static_cast<u8>(v); }

    void set(u32 alpha, u32 red, u32 green, u32 blue)
    {
        a = static_cast<u8>(alpha);
        r = static_cast<u8>(red);
        g = static_cast<u8>(green);
        b = static_cast<u8>(blue);
    }
    void set(u32 argb) { *this = SColor(argb); }

    // The colour as one number: alpha << 24 | red << 16 | green << 8 | blue.
    u32 toA8R8G8B8() const
    {
        return (static_cast<u32>(a) << 24) | (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
    }
    u32 color() const { return toA8R8G8B8(); }

    // The four bytes read as a little-endian word: red lowest, alpha highest.
    u32 toR8G8B8A8Word() const
    {
        return static_cast<u32>(r) | (static_cast<u32>(g) << 8) | (static_cast<u32>(b) << 16) |
               (static_cast<u32>(a) << 24);
    }
    static SColor fromR8G8B8A8Word(u32 w)
    {
        return SColor(w >> 24, w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF);
    }

    // 16-bit forms: alpha bit 15, red 10..14, green 5..9, blue 0..4 / red 11..15, green 5..10, blue 0..4.
    u16 toA1R5G5B5() const
    {
        return static_cast<u16>((a ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
    u16 toR5G6B5() const { return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }
    static SColor fromA1R5G5B5(u16 c)
    {
        const u32 rr = (c >> 10) & 0x1F, gg = (c >> 5) & 0x1F, bb = c & 0x1F;
        return SColor((c & 0x8000) ? 255 : 0, (rr << 3) | (rr >> 2), (gg << 3) | (gg >> 2),
                      (bb << 3) | (bb >> 2));
    }
    static SColor fromR5G6B5(u16 c)
    {
        return SColor(255, (c & 0xF800) >> 8, (c & 0x07E0) >> 3, (c & 0x1F) << 3);
    }

    u32 getAverage() const { return (static_cast<u32>(r) + g + b) / 3; }
    f32 getLuminance() const { return 0.3f * r + 0.59f * g + 0.11f * b; }

    // d = 1 gives this colour, d = 0 the other one.
    SColor getInterpolated(const SColor& other, f32 d) const
    {
        if (d < 0.f) d = 0.f;
        if (d > 1.f) d = 1.f;
        const f32 inv = 1.0f - d;
        return SColor(static_cast<u32>(other.a * inv + a * d), static_cast<u32>(other.r * inv + r * d),
                      static_cast<u32>(other.g * inv + g * d), static_cast<u32>(other.b * inv + b * d));
    }

    // Channel-wise sum, saturated at 255.
    SColor operator+(const SColor& o) const
    {
        auto sat = [](u32 x) { return x > 255u ? 255u : x; };
        return SColor(sat(static_cast<u32>(a) + o.a), sat(static_cast<u32>(r) + o.r),
                      sat(static_cast<u32>(g) + o.g), sat(static_cast<u32>(b) + o.b));
    }

    bool operator==(const SColor& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColor& o) const { return !(*this == o); }
    // Orders by the 32-bit number.
    bool operator<(const SColor& o) const { return toA8R8G8B8() < o.toA8R8G8B8(); }

    u8 r, g, b, a;
};

static_assert(sizeof(SColor) == 4, "SColor is four bytes red, green, blue, alpha");

// A colour of four floats, normally 0 to 1.
class SColorf
{
public:
    SColorf() : r(0.f), g(0.f), b(0.f), a(1.f) {}
    SColorf(f32 red, f32 green, f32 blue, f32 alpha = 1.f) : r(red), g(green), b(blue), a(alpha) {}
    // Each byte times the single-precision 1/255.
    explicit SColorf(const SColor& c)
        : r(c.r * inv255()), g(c.g * inv255()), b(c.b * inv255()), a(c.a * inv255())
    {
    }

    static f32 inv255() { return 1.0f / 255.0f; }

    // Each channel times 255, converted toward zero to an unsigned integer (negative gives 0),
    // of which the low 8 bits are kept: 1.0 gives 255, 0.5 gives 127, 1.5 gives 126.
    static u32 toByte(f32 v)
    {
        const f32 x = v * 255.0f;
        if (!(x > 0.f)) return 0;
        if (x >= 18446744073709551616.0f) return 0;
        return static_cast<u32>(static_cast<u64>(x) & 0xFFu);
    }

    SColor toSColor() const { return SColor(toByte(a), toByte(r), toByte(g), toByte(b)); }

    void set(f32 red, f32 green, f32 blue) { r = red, g = green, b = blue; }
    void set(f32 alpha, f32 red, f32 green, f32 blue) { a = alpha, r = red, g = green, b = blue; }

    f32 getAlpha() const { return a; }
    f32 getRed() const { return r; }
    f32 getGreen() const { return g; }
    f32 getBlue() const { return b; }

    // d = 1 gives this colour, d = 0 the other one.
    SColorf getInterpolated(const SColorf& other, f32 d) const
    {
        const f32 inv = 1.0f - d;
        return SColorf(other.r * inv + r * d, other.g * inv + g * d, other.b * inv + b * d,
                       other.a * inv + a * d);
    }

    bool operator==(const SColorf& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SColorf& o) const { return !(*this == o); }

    f32 r, g, b, a;
};

} // namespace video
} // namespace ostrel
