#pragma once
// The random source of one particle system: the minimal-standard multiplicative generator (multiplier
// 48271, modulus 2^31 - 1, the sequence of minstd_rand), so that a system replays identically after a
// reset. Schrage's method keeps every product inside 32 bits.
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace ps
{
struct PSRandom
{
    enum : s32
    {
        Multiplier = 48271,
        Modulus = 2147483647,
        Quotient = 44488, // Modulus / Multiplier
        Remainder = 3399, // Modulus % Multiplier
        InitialSeed = 123456789
    };

    // The generator draws from `state`; a reset starts it again from `seed`.
    s32 state = InitialSeed;
    s32 seed = InitialSeed;

    s32 next()
    {
        const s32 hi = state / Quotient;
        const s32 lo = state % Quotient;
        state = Multiplier * lo - Remainder * hi;
        if (state < 0) state += Modulus;
        return state;
    }
    // A value in (0, 1) for any state but 0 (which stays 0).
    f32 uniform() { return static_cast<f32>(static_cast<f64>(next()) / 2147483647.0); }
    void reset() { state = seed; }
};
} // namespace ps
} // namespace ostrel
