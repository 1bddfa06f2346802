#pragma once
// Reading key values of an animation in place. Key k of a family with n elements per key starts at
// element k x n of the output data of sampler 0; reads outside the image give 0.
#include "ostrel/collada/SAnimation.h"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
inline res::Ref keyData(const SAnimation& anim)
{
    return anim.getSampler(0).getOutput().getData();
}

// Byte offset of element c of key k with n elements of `bytes` each; false when beyond 32 bits (and a
// negative key is beyond them).
inline bool keyOffset(s32 k, u32 n, u32 c, u32 bytes, u32& offset)
{
    if (k < 0) return false;
    const u64 at = (u64(static_cast<u32>(k)) * n + c) * bytes;
    if (at > 0xFFFFFFFFull) return false;
    offset = static_cast<u32>(at);
    return true;
}

inline f32 keyFloat(const res::Ref& data, s32 k, u32 n, u32 c)
{
    u32 at = 0;
    return keyOffset(k, n, c, 4, at) ? data.f32At(at) : 0.f;
}

inline u8 keyByte(const res::Ref& data, s32 k, u32 n, u32 c)
{
    u32 at = 0;
    return keyOffset(k, n, c, 1, at) ? data.u8At(at) : 0;
}

// Truncation toward zero to an integer, of which the low byte is kept; out of range gives 0.
inline u8 truncateToByte(f32 v)
{
    if (!(v > -9.2e18f && v < 9.2e18f)) return 0;
    return static_cast<u8>(static_cast<u64>(static_cast<s64>(v)) & 0xFFu);
}
} // namespace animation_track
} // namespace collada
} // namespace ostrel
