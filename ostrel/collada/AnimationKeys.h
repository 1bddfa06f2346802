#pragma once
// Reading key values of an animation in place. Key k of a family with n elements per key starts at
// element k x n of the output data of sampler 0; reads outside the image give 0.
#include "ostrel/collada/SAnimation.h"
#include <cstring>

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

// Values of a family's type in the untyped buffers the tracks pass around (which need not be aligned for
// it): value i of an array, the value at p, and a value stored at p.
template <class V> V loadValue(const void* values, s32 i)
{
    V v;
    std::memcpy(&v, static_cast<const u8*>(values) + static_cast<size_t>(i) * sizeof(V), sizeof(V));
    return v;
}

template <class V> V load(const void* p)
{
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

template <class V> void store(void* p, const V& v)
{
    std::memcpy(p, &v, sizeof(V));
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
