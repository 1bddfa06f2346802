#pragma once
// Small vector steps shared by the particle models.
#include "ostrel/core/vector3d.h"
#include "ostrel/ps/PSRandom.h"
#include <cmath>

namespace ostrel
{
namespace ps
{
namespace detail
{
// x divided by its length, unless the length is 0.
inline core::vector3df unit(const core::vector3df& x)
{
    const f32 length = x.getLength();
    return length != 0 ? core::vector3df(x.X / length, x.Y / length, x.Z / length) : x;
}

// Turns d by three random angles, each within +-width/2 degrees: about z, then x, then y.
inline core::vector3df turnRandomly(const core::vector3df& d, f32 widthDegrees, PSRandom& random)
{
    f32 a[3];
    for (f32& angle : a)
        angle =
            static_cast<f32>((-widthDegrees / 2 + widthDegrees * random.uniform()) * 0.017453292519943295);
    f32 x = d.X, y = d.Y, z = d.Z;
    const f32 x1 = x * std::cos(a[0]) - y * std::sin(a[0]);
    const f32 y1 = x * std::sin(a[0]) + y * std::cos(a[0]);
    const f32 y2 = y1 * std::cos(a[1]) - z * std::sin(a[1]);
    const f32 z1 = z * std::cos(a[1]) + y1 * std::sin(a[1]);
    const f32 x2 = x1 * std::cos(a[2]) - z1 * std::sin(a[2]);
    const f32 z2 = z1 * std::cos(a[2]) + x1 * std::sin(a[2]);
    return core::vector3df(x2, y2, z2);
}
} // namespace detail
} // namespace ps
} // namespace ostrel
