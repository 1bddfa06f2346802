/*
 * Builds a constant table that gives, for each channel type from 0 to 62, a two-word bit set of
 * the types compatible with it. The types of one listed group are all compatible with each other,
 * and a type outside every group is compatible with itself alone. The constexpr helper computes
 * each set from the groups, and the table stores one set per type, indexed by type.
 */
#include "ostrel/collada/IColladaSceneNodeAnimatorChannelType.h"

namespace ostrel
{
namespace collada
{
namespace detail
{
namespace
{
// The classes of mutually compatible types, as first and last type.
struct SGroup
{
    u32 First, Last;
};
// The bounds are inclusive and no two groups overlap. Type 7, for example, falls in {5, 9}, so its
// set holds bits 5 to 9.
constexpr SGroup Groups[] = {{1, 4}, {5, 9}, {10, 13}, {21, 25}, {47, 51}, {52, 56}, {57, 61}};

constexpr IColladaSceneNodeAnimatorChannelType::SChannelSet setOf(u32 type)
{
    // If no group matches, the range stays at the type itself, so type 0 gets only bit 0.
    u32 first = type, last = type;
    for (const SGroup& g : Groups)
        if (type >= g.First && type <= g.Last)
        {
            first = g.First;
            last = g.Last;
        }
    IColladaSceneNodeAnimatorChannelType::SChannelSet set{{0u, 0u}};
    // Bit b goes into word b / 32 at position b % 32. Type 50, for example, sets bit 18 of word 1.
    for (u32 bit = first; bit <= last; ++bit)
        set.Words[bit / 32] |= 1u << (bit % 32);
    return set;
}

} // namespace

const IColladaSceneNodeAnimatorChannelType::SChannelSet IColladaSceneNodeAnimatorChannelType::
    CompatibilityTable[IColladaSceneNodeAnimatorChannelType::TypeCount] = {
        setOf(0),  setOf(1),  setOf(2),  setOf(3),  setOf(4),  setOf(5),  setOf(6),  setOf(7),  setOf(8),
        setOf(9),  setOf(10), setOf(11), setOf(12), setOf(13), setOf(14), setOf(15), setOf(16), setOf(17),
        setOf(18), setOf(19), setOf(20), setOf(21), setOf(22), setOf(23), setOf(24), setOf(25), setOf(26),
        setOf(27), setOf(28), setOf(29), setOf(30), setOf(31), setOf(32), setOf(33), setOf(34), setOf(35),
        setOf(36), setOf(37), setOf(38), setOf(39), setOf(40), setOf(41), setOf(42), setOf(43), setOf(44),
        setOf(45), setOf(46), setOf(47), setOf(48), setOf(49), setOf(50), setOf(51), setOf(52), setOf(53),
        setOf(54), setOf(55), setOf(56), setOf(57), setOf(58), setOf(59), setOf(60), setOf(61), setOf(62)};
} // namespace detail
} // namespace collada
} // namespace ostrel
