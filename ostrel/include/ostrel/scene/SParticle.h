#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace scene
{
// One particle of a scene-graph particle system, copied by value. Emitters fill the first seven
// fields; the size and spin fields belong to the size and spin affectors, and stay 0 without them.
struct SParticle
{
    // Node coordinates, or absolute coordinates when the system's particles are global.
    core::vector3df position;
    // Units per millisecond.
    core::vector3df velocity;
    // Milliseconds of the engine's virtual timer.
    u32 startTime;
    u32 endTime;
    video::SColor color;
    video::SColor startColor;
    core::vector3df startVelocity;
    // Edge length of the quad.
    f32 size;
    // Percent by which this particle's size is reduced.
    f32 sizeVariation;
    // Radians.
    f32 spinAngle;
    // Percent by which this particle's spin period is reduced.
    f32 spinVariation;
};
} // namespace scene
} // namespace ostrel
