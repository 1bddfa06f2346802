#pragma once
// One particle of a scene-file particle system, kept by value. A new particle is a copy of
// SParticle::Template(); the models' initialisation hooks set age, life, sizes and spin.
#include "ostrel/core/vector3d.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace ps
{
struct SParticle
{
    core::vector3df position;
    // Units per second.
    core::vector3df velocity;
    video::SColor color;
    // 2 x 3 texture-coordinate transform, rows (m00, m01, m02) and (m10, m11, m12).
    f32 texTransform[6];
    // Seconds into the colour and texture tracks.
    f32 animOffset;
    f32 animLength;
    f32 age;
    f32 life;
    f32 size;
    f32 targetSize;
    f32 spinTime;
    f32 spinAngle;
    core::vector3df spinAxis;

    static const SParticle& Template();
};
} // namespace ps
} // namespace ostrel
