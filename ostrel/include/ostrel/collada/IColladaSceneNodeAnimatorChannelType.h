#pragma once
// Which channel types may drive a target that a track of another type drives: one set of 64 bits per
// channel type 0 to 62, bit j of set i meaning that a channel of type j may take over a target of a
// track of type i. The sets group the types into classes of mutually compatible types (whole and
// per-axis position, every rotation, whole and per-axis scale, and a few groups of types without a
// track); any other type is compatible only with itself.
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace collada
{
namespace detail
{
struct IColladaSceneNodeAnimatorChannelType
{
    enum : u32
    {
        TypeCount = 63
    };
    // Two 32-bit words, bits 0 to 31 first.
    struct SChannelSet
    {
        u32 Words[2];
        bool test(u32 bit) const { return bit < 64 && (Words[bit / 32] >> (bit % 32) & 1u) != 0; }
    };

    static const SChannelSet CompatibilityTable[TypeCount];

    // Whether a channel of `channelType` may drive what a track of `trackType` drives; false for a type
    // outside 0 to 62 (the texture-transform types among them).
    static bool isCompatible(s32 trackType, s32 channelType)
    {
        if (trackType < 0 || trackType >= s32(TypeCount) || channelType < 0 || channelType >= s32(TypeCount))
            return false;
        return CompatibilityTable[trackType].test(static_cast<u32>(channelType));
    }
};
} // namespace detail
} // namespace collada
} // namespace ostrel
