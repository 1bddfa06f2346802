#pragma once
// Small pieces shared by the scene-graph particle system, its emitters and its affectors: the random
// source as an unsigned value, colour blending by channel, turning a point in a coordinate plane, and
// the checks that keep values from a description out of the arithmetic when they would poison it.
#include "ostrel/core/ostrelMath.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/SColor.h"
#include <cmath>
#include <string>

namespace ostrel
{
namespace scene
{
namespace particle
{
// The engine's generator gives positive values, so the unsigned view is the same number.
inline u32 rnd()
{
    return static_cast<u32>(os::Randomizer::rand());
}

// a + t * (b - a) per channel, held to [0, 255] and truncated.
inline video::SColor blend(const video::SColor& a, const video::SColor& b, f32 t)
{
    const auto channel = [t](u32 from, u32 to)
    {
        const f32 v = static_cast<f32>(from) + t * (static_cast<f32>(to) - static_cast<f32>(from));
        return static_cast<u32>(core::clamp(v, 0.0f, 255.0f));
    };
    return video::SColor(channel(a.getAlpha(), b.getAlpha()), channel(a.getRed(), b.getRed()),
                         channel(a.getGreen(), b.getGreen()), channel(a.getBlue(), b.getBlue()));
}

// Turns (u, v) about (cu, cv) by `degrees`: u' = u cos - v sin, v' = u sin + v cos, in double.
inline void turn(f32& u, f32& v, f64 degrees, f32 cu, f32 cv)
{
    const f64 a = degrees * core::DEGTORAD64;
    const f64 cs = std::cos(a);
    const f64 sn = std::sin(a);
    const f64 du = u - cu;
    const f64 dv = v - cv;
    u = static_cast<f32>(du * cs - dv * sn) + cu;
    v = static_cast<f32>(du * sn + dv * cs) + cv;
}

inline bool isFinite(f32 v)
{
    return std::isfinite(v);
}

inline bool isFinite(const core::vector3df& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// One warning per value a description gave that cannot be used; the setting keeps its value.
inline void logRefused(const char* owner, const char* attribute)
{
    const std::string text = std::string(owner) + ": value of \"" + attribute + "\" refused";
    os::Printer::log(text.c_str(), ELL_WARNING);
}

// A percentage of variation turned into whole hundredths to draw from: 0 when there is nothing to
// draw (a variation not above 0, or below one hundredth), held within the int.
inline s32 hundredths(f32 variation)
{
    if (!(variation > 0.0f)) return 0;
    return core::clampToS32(variation * 100.0f);
}
} // namespace particle
} // namespace scene
} // namespace ostrel
