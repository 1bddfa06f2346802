#pragma once
#include "ostrel/ostrelTypes.h"
#include <cmath>

namespace ostrel
{
namespace core
{
// PI as the nearest float (3.14159274); rotations built from it rely on that exact value.
const f32 PI = 3.14159265359f;
const f64 PI64 = 3.1415926535897932384626433832795028841971693993751;
const f32 DEGTORAD = PI / 180.0f;
const f32 RADTODEG = 180.0f / PI;
const f64 DEGTORAD64 = PI64 / 180.0;
const f64 RADTODEG64 = 180.0 / PI64;

const f32 ROUNDING_ERROR_f32 = 0.000001f;
const f64 ROUNDING_ERROR_f64 = 0.00000001;
const s32 ROUNDING_ERROR_s32 = 0;

inline f32 reciprocal_squareroot(f32 x)
{
    return 1.0f / std::sqrt(x);
}
inline f64 reciprocal_squareroot(f64 x)
{
    return 1.0 / std::sqrt(x);
}
inline f32 squareroot(f32 x)
{
    return std::sqrt(x);
}
inline f64 squareroot(f64 x)
{
    return std::sqrt(x);
}

inline bool equals(f32 a, f32 b, f32 tolerance = ROUNDING_ERROR_f32)
{
    return (a + tolerance >= b) && (a - tolerance <= b);
}
inline bool equals(f64 a, f64 b, f64 tolerance = ROUNDING_ERROR_f64)
{
    return (a + tolerance >= b) && (a - tolerance <= b);
}
inline bool equals(s32 a, s32 b, s32 tolerance = ROUNDING_ERROR_s32)
{
    return (a + tolerance >= b) && (a - tolerance <= b);
}
inline bool iszero(f32 a, f32 tolerance = ROUNDING_ERROR_f32)
{
    return std::fabs(a) <= tolerance;
}
inline bool iszero(f64 a, f64 tolerance = ROUNDING_ERROR_f64)
{
    return std::fabs(a) <= tolerance;
}
inline bool iszero(s32 a, s32 tolerance = 0)
{
    return (a < 0 ? -a : a) <= tolerance;
}

template <class T> inline const T& min_(const T& a, const T& b)
{
    return a < b ? a : b;
}
template <class T> inline const T& max_(const T& a, const T& b)
{
    return a < b ? b : a;
}
template <class T> inline T abs_(const T& a)
{
    return a < T(0) ? -a : a;
}
template <class T> inline const T clamp(const T& value, const T& low, const T& high)
{
    return min_(max_(value, low), high);
}
// The float truncated toward zero, held at the int's ends where it lies beyond them (times and sizes
// from files may), and 0 for no number: a plain conversion of those is undefined.
inline s32 clampToS32(f32 f)
{
    if (!(f == f)) return 0;
    if (f >= 2147483520.f) return 2147483647;
    if (f <= -2147483648.f) return -2147483647 - 1;
    return static_cast<s32>(f);
}
} // namespace core
} // namespace ostrel
