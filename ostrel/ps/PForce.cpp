/*
 * Defines three particle forces, each placed by its data's transform matrix: gravity and wind
 * share one pull computation and differ in what they change, while the deflector bounces particles
 * off a bounded plane. In each matrix, elements 8 to 10 give a direction or plane normal and
 * elements 12 to 14 the origin; the deflector also reads elements 0 to 2 and 4 to 6 as width and
 * length axes. Each apply step returns at once when the data, its transform or the context is
 * missing, and takes the frame's time step from the context. The deflector keeps this frame's
 * matrix in Previous for the next call, so velocity inheritance compares against whatever matrix
 * the last apply saw.
 */
#include "ostrel/ps/PForce.h"
#include "PModelMath.h"
#include <cmath>
#include <cstdlib>

namespace ostrel
{
namespace ps
{
namespace
{
using detail::unit;

// Exponential falloff e^(-decay*distance), computed in double; for example decay 0.5 at distance 2
// gives about 0.368.
f32 decayFactor(f32 decay, f32 distance)
{
    return static_cast<f32>(std::exp(-static_cast<f64>(decay) * static_cast<f64>(distance)));
}

// The direction and strength of a gravity-like pull on a particle at `p`.
void pull(const core::matrix4& m, s32 shape, f32 m0, f32 decay, const core::vector3df& p,
          core::vector3df& dir, f32& strength)
{
    const core::vector3df origin(m[12], m[13], m[14]);
    // Any nonzero shape pulls toward the origin point. Shape 0 pulls along the fixed third-column
    // direction, with falloff measured by the distance to the plane through the origin normal to
    // that direction.
    if (shape != 0)
    {
        const core::vector3df r = origin - p;
        dir = unit(r);
        // A decay of zero or less means no falloff, so the strength is the full m0. A particle
        // exactly at the origin gets a zero direction from unit, so it is not pulled.
        strength = decay > 0 ? m0 * decayFactor(decay, r.getLength()) : m0;
        return;
    }
    dir = unit(core::vector3df(m[8], m[9], m[10]));
    // fabs makes points on either side of the plane decay alike.
    strength = decay > 0 ? m0 * decayFactor(decay, std::fabs((p - origin).dotProduct(dir))) : m0;
}

const f64 DegToRad = 3.14159265358979323846 / 180.0;
} // namespace

void PGravity::apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
                     IParticleContext* context)
{
    if (!Data || !Data->Transform || !context) return;
    const core::matrix4& m = *Data->Transform;
    const f32 dt = context->getDeltaTime();
    // Strength is scaled by 1000, so Strength 0.002 gives m0 = 2 before falloff.
    const f32 m0 = Data->Strength * 1000.0f;
    for (IParticleContext::ParticleItt it = first; it != last; ++it)
    {
        core::vector3df dir;
        f32 strength;
        pull(m, Data->Shape, m0, Data->Decay, it->position, dir, strength);
        // Gravity changes velocity by strength*dt along the pull, so it accelerates the particle.
        it->velocity += dir * (strength * dt);
    }
}

void PWind::apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
                  IParticleContext* context)
{
    if (!Data || !Data->Transform || !context) return;
    const core::matrix4& m = *Data->Transform;
    const f32 dt = context->getDeltaTime();
    const f32 m0 = Data->Strength * 1000.0f;
    // Each std::rand() value is multiplied by 2^-31 before it enters the turbulence term.
    const f32 twoToMinus31 = 4.656612873077392578125e-10f;
    for (IParticleContext::ParticleItt it = first; it != last; ++it)
    {
        core::vector3df dir;
        f32 strength;
        pull(m, Data->Shape, m0, Data->Decay, it->position, dir, strength);
        core::vector3df f = dir * (strength * dt);
        // Three draws per particle, one per axis, come from std::rand rather than the context's
        // generator.
        if (Data->Turbulence > 0)
        {
            const f32 a = static_cast<f32>(std::rand());
            const f32 b = static_cast<f32>(std::rand());
            const f32 c = static_cast<f32>(std::rand());
            f.X += Data->Turbulence * (Data->Frequency * dt * a * twoToMinus31);
            f.Y += Data->Turbulence * (Data->Frequency * dt * b * twoToMinus31);
            f.Z += Data->Turbulence * (Data->Frequency * dt * c * twoToMinus31);
        }
        // Wind moves the position directly, and f already holds one factor of dt, so the shift
        // scales with dt squared.
        it->position += f * dt;
    }
}

void PDeflector::apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
                       IParticleContext* context)
{
    if (!Data || !Data->Transform || !context) return;
    const core::matrix4& m = *Data->Transform;
    const f32 dt = context->getDeltaTime();
    const core::vector3df n = unit(core::vector3df(m[8], m[9], m[10]));
    const core::vector3df origin(m[12], m[13], m[14]);
    const core::vector3df lengthAxis(m[4], m[5], m[6]);
    const core::vector3df widthAxis(m[0], m[1], m[2]);
    // The half-extents combine the axis length with the data's size: an axis of length 2 and
    // Length 3 give halfLength 3.
    const f32 halfLength = lengthAxis.getLength() * Data->Length * 0.5f;
    const f32 halfWidth = widthAxis.getLength() * Data->Width * 0.5f;
    const f32 friction = Data->Friction;
    for (IParticleContext::ParticleItt it = first; it != last; ++it)
    {
        const core::vector3df p = it->position;
        const core::vector3df v = it->velocity;
        // den is the normal part of this frame's step. Zero means the particle moves parallel to
        // the plane and cannot cross it.
        const f32 den = dt * v.dotProduct(n);
        if (den == 0) continue;
        // t is the fraction of this step at which the plane is reached, and only hits within (0,
        // 1] count. For example, a particle 1 above the plane with v.n = -2 and dt = 1 gives den =
        // -2 and (origin - p).n = -1, so t = 0.5.
        const f32 t = (origin - p).dotProduct(n) / den;
        if (!(t > 0 && t <= 1)) continue;
        const core::vector3df h = p + v * dt * t;
        const core::vector3df q = h - origin;
        // s and u are the hit's coordinates in units of the half-extents, with s measured against
        // the length axis negated; anything outside [-1, 1] misses the deflector.
        const f32 s = -lengthAxis.dotProduct(q) / halfLength;
        const f32 u = widthAxis.dotProduct(q) / halfWidth;
        if (!(s >= -1 && s <= 1 && u >= -1 && u <= 1)) continue;

        const f32 spreadWidth = Data->Bounce * Data->Variation;
        // Variation spreads the bounce by up to half of Bounce*Variation either way, drawn from
        // the context's generator.
        const f32 var = spreadWidth != 0 ? spreadWidth * (context->getPRand().uniform() - 0.5f) : 0.0f;
        const f32 vn = v.dotProduct(n);
        const core::vector3df vt = v - n * vn;
        // w is the outgoing normal speed: the incoming one reversed and scaled by the bounce.
        // Bounce 0.5 with vn = -4 gives w = 2.
        const f32 w = -vn * (Data->Bounce + var);

        // k scales the tangential velocity: friction 1 stops it and friction 0 keeps it whole.
        f32 k = 1;
        if (friction == 1)
            k = 0;
        else if (friction != 0)
        {
            const f32 tangential = vt.getLength();
            const f64 tau = static_cast<f64>(dt) * (1.0 - static_cast<f64>(t));
            // power is (1 - friction) raised to tau, the part of the step left after the hit,
            // computed through exp and log.
            const f32 power = static_cast<f32>(std::exp(tau * std::log(1.0 - static_cast<f64>(friction))));
            // Fast rebounds take k = 1 - friction and slow ones take power; between the two
            // thresholds a runs from 0 to 1 and blends them continuously. A zero tangential speed
            // never reaches the division, because w >= 0 takes the first branch and w < 0 the
            // second.
            if (w >= 0.07f * tangential)
                k = 1 - friction;
            else if (w < 0.035f * tangential)
                k = power;
            else
            {
                const f32 a = w / tangential / 0.035f - 1;
                k = (1 - friction) * a + (1 - a) * power;
            }
        }
        core::vector3df out = vt * k + n * w;

        if (Data->Chaos > 0)
        {
            // Three angles, each within plus or minus 90*Chaos degrees, turn the outgoing velocity
            // about z, then x, then y.
            f32 angles[3];
            for (f32& angle : angles)
                angle = static_cast<f32>(
                    (-90.0f * Data->Chaos + 180.0f * Data->Chaos * context->getPRand().uniform()) * DegToRad);
            const f32 c1 = std::cos(angles[0]), s1 = std::sin(angles[0]);
            out = core::vector3df(out.X * c1 - out.Y * s1, out.Y * c1 + out.X * s1, out.Z);
            const f32 c2 = std::cos(angles[1]), s2 = std::sin(angles[1]);
            out = core::vector3df(out.X, out.Y * c2 - out.Z * s2, out.Z * c2 + out.Y * s2);
            const f32 c3 = std::cos(angles[2]), s3 = std::sin(angles[2]);
            out = core::vector3df(out.X * c3 - out.Z * s3, out.Y, out.Z * c3 + out.X * s3);
            const f32 into = out.dotProduct(n);
            // If the turn pointed the velocity into the plane, its normal part is mirrored so the
            // particle leaves from the front side.
            if (into < 0) out += n * (-2 * into);
        }

        if (Data->InheritVelocity > 0)
        {
            // g is where the same (s, u) point sat under the previous frame's matrix, so h - g is
            // the deflector's own movement at the hit, added scaled by InheritVelocity.
            const core::vector3df g =
                core::vector3df(Previous[12], Previous[13], Previous[14]) -
                core::vector3df(Previous[4], Previous[5], Previous[6]) * (s * halfLength) +
                core::vector3df(Previous[0], Previous[1], Previous[2]) * (u * halfWidth);
            out += (h - g) * Data->InheritVelocity;
        }

        // The particle is placed 0.3 along the normal from the hit point; the rest of the step
        // after the hit is not advanced.
        it->position = h + n * 0.3f;
        it->velocity = out;
    }
    // Previous is stored only after the loop, so every particle in this call compares against the
    // same earlier matrix.
    Previous = m;
}
} // namespace ps
} // namespace ostrel
