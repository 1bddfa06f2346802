#include "ostrel/core/fast_atof.h"
#include <cmath>

namespace ostrel
{
namespace core
{
const f32 fast_atof_table[16] = {0.f,     0.1f,    0.01f,    0.001f,    0.0001f,    1e-5f,      1e-6f,      1e-7f,
                                 1e-8f,   1e-9f,   1e-10f,   1e-11f,    1e-12f,     1e-13f,     1e-14f,     1e-15f};

namespace
{
inline bool isDigit(c8 c) { return c >= '0' && c <= '9'; }

// Digits into an unsigned 32-bit accumulator. Digits that would overflow it are still consumed; the caller
// learns how many were taken in and how many were dropped.
const c8* readDigits(const c8* in, u32& value, u32& taken, u32& dropped)
{
    value = 0;
    taken = 0;
    dropped = 0;
    while (isDigit(*in))
    {
        const u32 d = static_cast<u32>(*in - '0');
        if (dropped == 0 && value <= (0xFFFFFFFFu - d) / 10u)
        {
            value = value * 10u + d;
            ++taken;
        }
        else
            ++dropped;
        ++in;
    }
    return in;
}
} // namespace

const c8* fast_atof_move(const c8* in, f32& out)
{
    out = 0.f;
    if (!in)
        return in;
    bool negative = false;
    if (*in == '-')
    {
        negative = true;
        ++in;
    }

    u32 intValue, taken, dropped;
    in = readDigits(in, intValue, taken, dropped);
    f32 value = static_cast<f32>(intValue);
    // A whole part too long for 32 bits keeps its magnitude instead of wrapping round.
    if (dropped)
        value = static_cast<f32>(static_cast<f64>(intValue) * std::pow(10.0, static_cast<f64>(dropped)));

    if (*in == '.')
    {
        ++in;
        u32 fraction;
        in = readDigits(in, fraction, taken, dropped);
        // The table scales at most 15 digits; later digits are below float precision and are ignored.
        while (taken > 15)
        {
            fraction /= 10u;
            --taken;
        }
        value = value + static_cast<f32>(fraction) * fast_atof_table[taken];

        if (*in == 'e')
        {
            ++in;
            bool negativeExp = false;
            if (*in == '-')
            {
                negativeExp = true;
                ++in;
            }
            u32 exp;
            in = readDigits(in, exp, taken, dropped);
            if (dropped)
                exp = 0xFFFFFFFFu; // an exponent that large over- or underflows either way
            const f32 signedExp = negativeExp ? -static_cast<f32>(exp) : static_cast<f32>(exp);
            value = value * static_cast<f32>(std::pow(10.0, static_cast<f64>(signedExp)));
        }
    }

    out = negative ? -value : value;
    return in;
}

f32 fast_atof(const c8* in)
{
    f32 v = 0.f;
    fast_atof_move(in, v);
    return v;
}
} // namespace core
} // namespace ostrel
