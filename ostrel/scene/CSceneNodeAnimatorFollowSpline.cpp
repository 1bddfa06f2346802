/*
 * Moves a node along a closed Hermite spline through a list of points, and writes and reads the
 * points as numbered attributes. animateNode splits the elapsed time into a segment number and a
 * fraction, takes the four neighbouring points around the loop and blends them, with Tightness
 * scaling the tangents.
 */
#include "ostrel/scene/CSceneNodeAnimatorFollowSpline.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/ISceneNode.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
// Only numbers 1 to 255 give a name, made of the prefix followed by the number itself as one
// character code; any other number returns false and leaves out unchanged.
bool numberedAttributeName(const char* prefix, u32 number, core::stringc& out)
{
    if (number == 0 || number > 255) return false;
    out = prefix;
    out += static_cast<char>(number);
    return true;
}

CSceneNodeAnimatorFollowSpline::CSceneNodeAnimatorFollowSpline(u32 startTime,
                                                               const core::vector<core::vector3df>& points,
                                                               f32 speed, f32 tightness)
    : Points(points), Speed(speed), Tightness(tightness), StartTime(startTime)
{
}

void CSceneNodeAnimatorFollowSpline::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || Points.empty()) return;
    const u32 count = static_cast<u32>(Points.size());
    if (count == 1)
    {
        node->setPosition(Points[0]);
        return;
    }
    // Speed counts points per second: at Speed 2, 1750 ms give t 3.5, which is segment 3 at
    // fraction 0.5.
    const f32 t = static_cast<f32>(timeMs - StartTime) * Speed * 0.001f;
    const f32 whole = std::floor(t);
    const f32 u = t - whole;
    // A NaN or infinite t stops here, before it is converted to an integer.
    if (!std::isfinite(t)) return;
    // A point number past the integers (an absurd speed read from a file) keeps its place on the loop.
    const s32 i =
        std::fabs(whole) < 2147483520.f
            ? static_cast<s32>(static_cast<u32>(static_cast<s32>(whole)) % count)
            : static_cast<s32>(std::fmod(std::fabs(static_cast<f64>(whole)), static_cast<f64>(count)));
    // i lies in 0 to count-1, so the offsets -1 and +2 reach at most one step past either end, and
    // a single add or subtract brings them back; this needs at least two points, which the
    // single-point case above ensures.
    const auto wrap = [count](s32 index) -> u32
    {
        if (index < 0) index += static_cast<s32>(count);
        if (index >= static_cast<s32>(count)) index -= static_cast<s32>(count);
        return static_cast<u32>(index);
    };
    const core::vector3df& p0 = Points[wrap(i - 1)];
    const core::vector3df& p1 = Points[wrap(i)];
    const core::vector3df& p2 = Points[wrap(i + 1)];
    const core::vector3df& p3 = Points[wrap(i + 2)];
    const f32 u2 = u * u;
    const f32 u3 = u2 * u;
    // h1 and h2 weigh p1 and p2, h3 and h4 the tangents (p2-p0) and (p3-p1); at u 0 the result is
    // p1 and at u 1 it is p2, so neighbouring segments meet.
    const f32 h1 = 2.f * u3 - 3.f * u2 + 1.f;
    const f32 h2 = -2.f * u3 + 3.f * u2;
    const f32 h3 = u3 - 2.f * u2 + u;
    const f32 h4 = u3 - u2;
    node->setPosition(p1 * h1 + p2 * h2 + (p2 - p0) * (h3 * Tightness) + (p3 - p1) * (h4 * Tightness));
}

ISceneNodeAnimator* CSceneNodeAnimatorFollowSpline::createClone()
{
    return new CSceneNodeAnimatorFollowSpline(StartTime, Points, Speed, Tightness);
}

void CSceneNodeAnimatorFollowSpline::serializeAttributes(io::IAttributes* out,
                                                         io::SAttributeReadWriteOptions* options) const
{
    out->addFloat("Speed", Speed);
    out->addFloat("Tightness", Tightness);
    const u32 count = static_cast<u32>(Points.size());
    // Flag bit 2 writes one extra zero point after the real ones; reading with that flag drops
    // trailing zero points again.
    const bool editor = options && (options->Flags & 2);
    core::stringc name;
    for (u32 i = 0; i < count + (editor ? 1u : 0u); ++i)
    {
        // Names run out after 255 points; the rest could not be read back under any name.
        if (!numberedAttributeName("Point", i + 1, name))
        {
            os::Printer::log("Spline has more points than can be named; the rest are not written",
                             ELL_WARNING);
            break;
        }
        out->addVector3d(name.c_str(), i < count ? Points[i] : core::vector3df(0, 0, 0));
    }
}

void CSceneNodeAnimatorFollowSpline::deserializeAttributes(io::IAttributes* in,
                                                           io::SAttributeReadWriteOptions* options)
{
    Speed = in->getFloat("Speed");
    Tightness = in->getFloat("Tightness");
    Points.clear();
    core::stringc name;
    // Reading stops at the first missing number, so a gap in the names cuts off every point after
    // it.
    for (u32 i = 1; numberedAttributeName("Point", i, name) && in->existsAttribute(name.c_str()); ++i)
        Points.push_back(in->getVector3d(name.c_str()));
    // At most two trailing zero points are dropped, and none once only two points remain.
    if (options && (options->Flags & 2))
        for (int dropped = 0;
             dropped < 2 && Points.size() > 2 && Points.back().equals(core::vector3df(0, 0, 0), 1e-6f);
             ++dropped)
            Points.pop_back();
}
} // namespace scene
} // namespace ostrel
