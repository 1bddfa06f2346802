#pragma once
// Little-endian pixel words and the 16/32-bit channel packings shared by the image code.
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
namespace colorbits
{
inline u16 get16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}
inline void put16(u8* p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline u32 get32(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
inline void put32(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}
// Writes the word 0xAARRGGBB as the bytes red, green, blue, alpha.
inline void putRGBA(u8* p, u32 argb)
{
    p[0] = static_cast<u8>(argb >> 16);
    p[1] = static_cast<u8>(argb >> 8);
    p[2] = static_cast<u8>(argb);
    p[3] = static_cast<u8>(argb >> 24);
}
// Widens a 5-bit channel so that 31 becomes 255.
inline u32 widen5(u32 c)
{
    return (c << 3) | (c >> 2);
}

inline u32 a1r5g5b5ToA8R8G8B8(u16 c)
{
    return ((c & 0x8000) ? 0xFF000000u : 0u) | (widen5((c >> 10) & 0x1F) << 16) |
           (widen5((c >> 5) & 0x1F) << 8) | widen5(c & 0x1F);
}
inline u32 r5g6b5ToA8R8G8B8(u16 c)
{
    return 0xFF000000u | (u32((c >> 11) & 0x1F) << 19) | (u32((c >> 5) & 0x3F) << 10) | (u32(c & 0x1F) << 3);
}
inline u16 a1r5g5b5ToR5G6B5(u16 c)
{
    return static_cast<u16>(((c & 0x7FE0) << 1) | (c & 0x1F));
}
inline u16 r5g6b5ToA1R5G5B5(u16 c)
{
    return static_cast<u16>(0x8000 | ((c & 0xFFC0) >> 1) | (c & 0x1F));
}
inline u16 rgbToA1R5G5B5(u32 r, u32 g, u32 b, bool alpha)
{
    return static_cast<u16>((alpha ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
inline u16 rgbToR5G6B5(u32 r, u32 g, u32 b)
{
    return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
} // namespace colorbits
} // namespace video
} // namespace ostrel
