/*
 * Moves and restyles particles after they are emitted: each affector's affect walks the particle
 * array and rewrites position, velocity, colour, size or spin angle. It works from the particle's
 * age, its remaining life or the time since the affector's previous call. Attraction and rotation
 * keep LastTime and use their first call only to record it. Fade-out, gravity, size and spin
 * derive everything from start and end times, so they work at any call rate. Size and spin draw a
 * per-particle variation only on the call whose time equals the particle's start time.
 * Deserialization reads attributes by position, stops at the first absent name with earlier fields
 * already updated, and logs each refused value.
 */
#include "ostrel/scene/CParticleAffectors.h"
#include "ParticleHelpers.h"
#include "ostrel/io/IAttributes.h"
#include <cstring>

namespace ostrel
{
namespace scene
{
// Ends with a null entry, so the list can be walked without a separate count.
const char* const ParticleAffectorTypeNames[] = {"None",   "Attract", "FadeOut", "Gravity",
                                                 "Rotate", "Size",    "Spin",    nullptr};

namespace
{
const char* const AffectorOwner = "Particle affector";

// Affectors read by position: whether the attribute at `index` is the one named `name`.
bool nameAt(io::IAttributes* in, s32 index, const char* name)
{
    // An index outside the list, including one advanced past the last attribute, reads as a
    // mismatch, so deserialization stops there.
    if (index < 0 || index >= in->getAttributeCount()) return false;
    const char* found = in->getAttributeName(index);
    return found && std::strcmp(found, name) == 0;
}

// A time or duration read from a description: a finite value not below 0, else refused.
bool acceptTime(f32 value, const char* name)
{
    if (particle::isFinite(value) && value >= 0.0f) return true;
    // A refused value is logged and the caller keeps the field as it was.
    particle::logRefused(AffectorOwner, name);
    return false;
}

// A variation is a percentage of reduction.
bool acceptVariation(f32 value, const char* name)
{
    // Only the upper bound of 100 is checked; values below 0 pass.
    if (particle::isFinite(value) && value <= 100.0f) return true;
    particle::logRefused(AffectorOwner, name);
    return false;
}

// Age and remaining life as the affectors see them: unsigned differences, so a particle past its end
// has a remaining life that wraps to a very large value.
f32 ageOf(const SParticle& p, u32 now)
{
    return static_cast<f32>(now - p.startTime);
}
f32 remainingOf(const SParticle& p, u32 now)
{
    return static_cast<f32>(p.endTime - now);
}

// Whole hundredths of a percent in [0, variation), drawn at a particle's birth.
f32 drawVariation(f32 variation)
{
    const s32 k = particle::hundredths(variation);
    // A count of 0 or less gives no variation and keeps the modulo below off a zero divisor.
    if (k <= 0) return 0.0f;
    // Example: k = 2500 gives a draw from 0 to 2499, so 0.00 to 24.99 after dividing by 100.
    return static_cast<f32>(os::Randomizer::rand() % k) / 100.0f;
}
} // namespace

CParticleAttractionAffector::CParticleAttractionAffector(const core::vector3df& point, f32 speed,
                                                         bool attract, bool affectX, bool affectY,
                                                         bool affectZ)
    : Point(point), Speed(speed), AffectX(affectX), AffectY(affectY), AffectZ(affectZ), Attract(attract),
      LastTime(0)
{
}

void CParticleAttractionAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    // The first call only stamps the clock, since there is no earlier time to measure a step from;
    // a call at time 0 leaves LastTime at 0, so the next call is again only a stamp.
    if (LastTime == 0)
    {
        LastTime = now;
        return;
    }
    // Seconds since the previous call; the clock is updated before the Enabled test, so a disabled
    // spell does not turn into one large step when re-enabled.
    const f32 dt = static_cast<f32>(now - LastTime) / 1000.0f;
    LastTime = now;
    if (!Enabled || count == 0) return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& p = particlearray[i];
        core::vector3df d = Point - p.position;
        d.normalize();
        // Each particle moves Speed units per second along the unit direction to Point, or away
        // from it when Attract is false: Speed 2 over 0.5 s moves it 1 unit.
        d *= Speed;
        d *= dt;
        if (!Attract) d = -d;
        // Axes switched off keep their coordinate, so the motion can be held to a plane or a line.
        if (AffectX) p.position.X += d.X;
        if (AffectY) p.position.Y += d.Y;
        if (AffectZ) p.position.Z += d.Z;
    }
}

// A zero fade-out time becomes 1 ms, so the division in affect has a non-zero divisor.
CParticleFadeOutAffector::CParticleFadeOutAffector(const video::SColor& targetColor, u32 fadeOutTime)
    : TargetColor(targetColor), FadeOutTime(fadeOutTime ? static_cast<f32>(fadeOutTime) : 1.0f)
{
}

void CParticleFadeOutAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    if (!Enabled || count == 0) return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& p = particlearray[i];
        // A particle past its end wraps to a huge remaining life and is left alone.
        const f32 remaining = remainingOf(p, now);
        // Only below the fade-out time, which is then above 0: no division by 0.
        if (!(remaining < FadeOutTime)) continue;
        // Example: 250 ms left of a 1000 ms fade gives f = 0.25, so blend gets weight 0.75 toward
        // TargetColor.
        const f32 f = core::clamp(remaining / FadeOutTime, 0.0f, 1.0f);
        p.color = particle::blend(p.startColor, TargetColor, 1.0f - f);
    }
}

void CParticleFadeOutAffector::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    // Written in the order deserializeAttributes expects, since it reads by position.
    out->addColor("TargetColor", TargetColor, false);
    out->addFloat("FadeOutTime", FadeOutTime, false);
}

s32 CParticleFadeOutAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!in || !nameAt(in, i, "TargetColor")) return i;
    TargetColor = in->getColor(i++);
    if (!nameAt(in, i, "FadeOutTime")) return i;
    // As read: a time of 0 stays 0 here, and then never changes a colour.
    const f32 time = in->getFloat(i++);
    if (acceptTime(time, "FadeOutTime")) FadeOutTime = time;
    return i;
}

CParticleGravityAffector::CParticleGravityAffector(const core::vector3df& gravity, u32 timeForceLost)
    : TimeForceLost(static_cast<f32>(timeForceLost)), Gravity(gravity)
{
}

void CParticleGravityAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    if (!Enabled || count == 0) return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& p = particlearray[i];
        // Age as a share of the time the start velocity takes to give way to Gravity: 1000 ms and
        // age 250 give 0.25.
        f32 d = ageOf(p, now) / TimeForceLost;
        // A time force lost of 0 at age 0 gives no number: full gravity, as at every later age.
        if (d != d) d = 1.0f;
        d = core::clamp(d, 0.0f, 1.0f);
        // The velocity is replaced, not accumulated: with d = 0.25 it is 0.75 of the start
        // velocity plus 0.25 of Gravity, and from d = 1 on it is Gravity alone.
        p.velocity = p.startVelocity * (1.0f - d) + Gravity * d;
    }
}

void CParticleGravityAffector::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addVector3d("Gravity", Gravity, false);
    out->addFloat("TimeForceLost", TimeForceLost, false);
}

s32 CParticleGravityAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!in || !nameAt(in, i, "Gravity")) return i;
    const core::vector3df gravity = in->getVector3d(i++);
    // A non-finite vector is logged and the previous gravity kept; reading still goes on to the
    // next attribute.
    if (particle::isFinite(gravity))
        Gravity = gravity;
    else
        particle::logRefused(AffectorOwner, "Gravity");
    if (!nameAt(in, i, "TimeForceLost")) return i;
    const f32 time = in->getFloat(i++);
    if (acceptTime(time, "TimeForceLost")) TimeForceLost = time;
    return i;
}

CParticleRotationAffector::CParticleRotationAffector(const core::vector3df& speed,
                                                     const core::vector3df& pivotPoint)
    : PivotPoint(pivotPoint), Speed(speed), LastTime(0)
{
}

void CParticleRotationAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    // Same clock handling as the attraction affector: the first call only stamps the time.
    if (LastTime == 0)
    {
        LastTime = now;
        return;
    }
    const f32 dt = static_cast<f32>(now - LastTime) / 1000.0f;
    LastTime = now;
    if (!Enabled || count == 0) return;
    // Turn per axis for this step, in the degrees particle::turn takes: Speed.Y 90 over 0.5 s
    // turns 45.
    const f64 ax = static_cast<f64>(dt * Speed.X);
    const f64 ay = static_cast<f64>(dt * Speed.Y);
    const f64 az = static_cast<f64>(dt * Speed.Z);
    for (u32 i = 0; i < count; ++i)
    {
        core::vector3df& p = particlearray[i].position;
        // Each axis turns the two coordinates across it about the pivot's matching coordinates, in
        // the order X, Y, Z; axes with zero speed are skipped.
        if (Speed.X != 0) particle::turn(p.Y, p.Z, ax, PivotPoint.Y, PivotPoint.Z);
        if (Speed.Y != 0) particle::turn(p.X, p.Z, ay, PivotPoint.X, PivotPoint.Z);
        if (Speed.Z != 0) particle::turn(p.X, p.Y, az, PivotPoint.X, PivotPoint.Y);
    }
}

CParticleSizeAffector::CParticleSizeAffector(f32 targetSize, f32 variation, u32 growForTime, u32 fadeForTime)
    : TargetSize(targetSize), Variation(variation), GrowForTime(static_cast<f32>(growForTime)),
      FadeForTime(static_cast<f32>(fadeForTime))
{
}

void CParticleSizeAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    if (!Enabled || count == 0) return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& p = particlearray[i];
        // Variation is drawn only on the call at the particle's birth time; a particle first seen
        // later keeps the sizeVariation it was built with.
        if (p.startTime == now) p.sizeVariation = drawVariation(Variation);
        // Example: TargetSize 10 and sizeVariation 20 give base 8.
        const f32 base = TargetSize * (1.0f - p.sizeVariation / 100.0f);
        p.size = base;
        const f32 age = ageOf(p, now);
        // Growth from 0: with GrowForTime 500, age 125 gives 8 * 125 / 500 = 2.
        if (GrowForTime > 0 && age < GrowForTime) p.size = base * age / GrowForTime;
        const f32 remaining = remainingOf(p, now);
        // Applied after growth, so where both windows overlap the fade wins; a particle past its
        // end has a wrapped remaining life and keeps base.
        if (FadeForTime > 0 && remaining < FadeForTime) p.size = base * remaining / FadeForTime;
    }
}

void CParticleSizeAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addFloat("TargetSize", TargetSize, false);
    out->addFloat("Variation", Variation, false);
    out->addFloat("GrowForTime", GrowForTime, false);
    out->addFloat("FadeForTime", FadeForTime, false);
}

s32 CParticleSizeAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    // Attributes are read in a fixed order; a missing name ends reading with the earlier fields
    // already updated.
    if (!in || !nameAt(in, i, "TargetSize")) return i;
    const f32 size = in->getFloat(i++);
    if (particle::isFinite(size))
        TargetSize = size;
    else
        particle::logRefused(AffectorOwner, "TargetSize");
    if (!nameAt(in, i, "Variation")) return i;
    const f32 variation = in->getFloat(i++);
    if (acceptVariation(variation, "Variation")) Variation = variation;
    if (!nameAt(in, i, "GrowForTime")) return i;
    const f32 grow = in->getFloat(i++);
    if (acceptTime(grow, "GrowForTime")) GrowForTime = grow;
    if (!nameAt(in, i, "FadeForTime")) return i;
    const f32 fade = in->getFloat(i++);
    if (acceptTime(fade, "FadeForTime")) FadeForTime = fade;
    return i;
}

// A spin time of 0 becomes 1000 ms here, though setSpinTime and deserialization can still set 0.
CParticleSpinAffector::CParticleSpinAffector(u32 spinTime, f32 variation)
    : SpinTime(spinTime ? spinTime : 1000), Variation(variation)
{
}

// A NaN fails the first test and gives 0, which affect treats as no spin.
void CParticleSpinAffector::setSpinTime(f32 time)
{
    // Cut to whole milliseconds, held within the unsigned range (a plain conversion of a value
    // beyond it has no meaning).
    if (!(time > 0.0f))
        SpinTime = 0;
    else if (time >= 4294967295.0f)
        SpinTime = 0xffffffffu;
    else
        SpinTime = static_cast<u32>(time);
}

void CParticleSpinAffector::affect(u32 now, SParticle* particlearray, u32 count)
{
    if (!Enabled || count == 0) return;
    for (u32 i = 0; i < count; ++i)
    {
        SParticle& p = particlearray[i];
        // Drawn only at birth, as in the size affector.
        if (p.startTime == now) p.spinVariation = drawVariation(Variation);
        p.spinAngle = 0;
        // Example: SpinTime 1000 and spinVariation 20 give period 800; at age 1000 the angle is
        // 200 / 800 of a turn, pi / 2.
        const s32 period = core::clampToS32(static_cast<f32>(SpinTime) * (1.0f - p.spinVariation / 100.0f));
        // A period of 0, as from spin time 0, leaves the angle at 0 rather than dividing by it.
        if (period <= 0) continue;
        const s32 age = static_cast<s32>(now - p.startTime);
        p.spinAngle = static_cast<f32>(age % period) / static_cast<f32>(period) * 2.0f * core::PI;
    }
}

void CParticleSpinAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addFloat("SpinTime", static_cast<f32>(SpinTime), false);
    out->addFloat("Variation", Variation, false);
}

s32 CParticleSpinAffector::deserializeAttributes(s32 startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    s32 i = startIndex;
    if (!in || !nameAt(in, i, "SpinTime")) return i;
    const f32 time = in->getFloat(i++);
    // The upper bound keeps the cast to u32 defined; a too large value is logged by the else
    // branch only, since acceptTime already logged non-finite and negative ones.
    if (acceptTime(time, "SpinTime") && time < 4294967296.0f)
        SpinTime = static_cast<u32>(time);
    else if (particle::isFinite(time) && time >= 0.0f)
        particle::logRefused(AffectorOwner, "SpinTime");
    if (!nameAt(in, i, "Variation")) return i;
    const f32 variation = in->getFloat(i++);
    if (acceptVariation(variation, "Variation")) Variation = variation;
    return i;
}
} // namespace scene
} // namespace ostrel
