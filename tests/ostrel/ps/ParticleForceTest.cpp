// Gravity, wind and deflector forces on placed particles, and the order and ownership of a system's forces.
#include "ParticleTestSystem.h"
#include "ostrel/ps/PForce.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace ostrel;
using namespace ostrel::ps;
using ps_test::TestSystem;

namespace
{
// Builds a placement matrix with the given z axis in slots 8 to 10 and the origin as its
// translation; the other axes stay as in the identity.
core::matrix4 at(const core::vector3df& origin, const core::vector3df& z = core::vector3df(0, 0, 1))
{
    core::matrix4 m;
    m[8] = z.X;
    m[9] = z.Y;
    m[10] = z.Z;
    m.setTranslation(origin);
    return m;
}

// Compares each component within a tolerance, since exact vector equality fails on float rounding.
void expectNear(const core::vector3df& a, const core::vector3df& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.X, b.X, tolerance);
    EXPECT_NEAR(a.Y, b.Y, tolerance);
    EXPECT_NEAR(a.Z, b.Z, tolerance);
}
} // namespace

TEST(ParticleForces, GravityPlanarAndSpherical)
{
    TestSystem s;
    s.setDelta(0.5f);
    const core::matrix4 planarAt = at(core::vector3df(3, 3, 3), core::vector3df(0, 0, 2));
    SGravityForceData planar = {&planarAt, 0.01f, 0, 0};
    s.addPForce(new PForceProxy<PGravity>(PGravity(&planar), 0));
    s.add(core::vector3df(7, -1, 2), core::vector3df(1, 0, 0));
    // The 0.5 s step adds 10 × 0.5 = 5 along z to the starting velocity (1, 0, 0) and leaves x
    // untouched.
    s.applyForces();
    // The axis is made unit length and the strength multiplied by 1000: 10 units/s^2 along z.
    expectNear(s.getParticles()[0].velocity, core::vector3df(1, 0, 5));

    TestSystem t;
    t.setDelta(1);
    const core::matrix4 centre = at(core::vector3df(0, 0, 0));
    // The strength 0.001 × 1000 gives 1. Over the 1 s step the particle two units out along x is
    // pulled toward the centre by e^−2.
    SGravityForceData spherical = {&centre, 0.001f, 1, 1};
    t.addPForce(new PForceProxy<PGravity>(PGravity(&spherical), 0));
    t.add(core::vector3df(2, 0, 0), core::vector3df(0, 0, 0));
    t.add(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0));
    t.applyForces();
    expectNear(t.getParticles()[0].velocity, core::vector3df(-std::exp(-2.0f), 0, 0));
    // A particle exactly at the node is pulled along the zero vector: not at all.
    expectNear(t.getParticles()[1].velocity, core::vector3df(0, 0, 0), 0);
}

TEST(ParticleForces, WindTurbulenceOnlyDriftsPositionsPositively)
{
    TestSystem s;
    s.setDelta(0.1f);
    const core::matrix4 m = at(core::vector3df(0, 0, 0));
    // Of the wind fields only 5 and 2 are non-zero, and the drift per axis is bounded by 5 × 2 ×
    // 0.1² = 0.1.
    SWindForceData wind = {&m, 0, 0, 5, 2, 0, 0};
    s.addPForce(new PForceProxy<PWind>(PWind(&wind), 0));
    for (int i = 0; i < 50; ++i)
        s.add(core::vector3df(0, 0, 0), core::vector3df(1, 2, 3));
    s.applyForces();
    // Turbulence moves positions only, never velocities, and only in the positive direction.
    for (const SParticle& p : s.getParticles())
    {
        EXPECT_GE(p.position.X, 0);
        EXPECT_GE(p.position.Y, 0);
        EXPECT_GE(p.position.Z, 0);
        EXPECT_LE(p.position.X, 5 * 2 * 0.1f * 0.1f);
        EXPECT_EQ(p.velocity, core::vector3df(1, 2, 3));
    }
}

namespace
{
// One deflector case: the particle's start, the bounce and friction factors, and the state
// expected after one applyForces().
struct DeflectorCase
{
    const char* what;
    core::vector3df position, velocity;
    f32 bounce, friction;
    core::vector3df expectPosition, expectVelocity;
};
} // namespace

TEST(ParticleForces, DeflectorHitsAndMisses)
{
    // A 4 x 4 deflector in the plane z = 0 facing +z, steps of 0.2 s.
    const DeflectorCase cases[] = {
        {"head-on bounce", {0, 0, 1}, {0, 3, -10}, 1, 0, {0, 0.3f, 0.3f}, {0, 3, 10}},
        {"moving away", {0, 0, 1}, {0, 0, 10}, 1, 0, {0, 0, 1}, {0, 0, 10}},
        {"reaches it after the step", {0, 0, 3}, {0, 0, -10}, 1, 0, {0, 0, 3}, {0, 0, -10}},
        {"starts on the plane", {0, 0, 0}, {0, 0, -10}, 1, 0, {0, 0, 0}, {0, 0, -10}},
        {"passes beside it", {5, 0, 1}, {0, 0, -10}, 1, 0, {5, 0, 1}, {0, 0, -10}},
        {"friction 1 keeps no tangential speed", {0, 0, 1}, {4, 0, -10}, 1, 1, {0.4f, 0, 0.3f}, {0, 0, 10}},
    };
    for (const DeflectorCase& c : cases)
    {
        TestSystem s;
        s.setDelta(0.2f);
        const core::matrix4 m = at(core::vector3df(0, 0, 0));
        // The deflector sits at the origin facing +z, 4 by 4, with the case's bounce and friction;
        // every other field is 0.
        SDeflectorForceData d = {&m, c.bounce, 0, 0, c.friction, 0, 4, 4};
        // Each case builds a fresh system, so no force state carries over from the case before.
        s.addPForce(new PForceProxy<PDeflector>(PDeflector(&d), 1));
        s.add(c.position, c.velocity);
        // A particle that misses keeps both its position and its velocity, because applyForces()
        // does not move it.
        s.applyForces();
        SCOPED_TRACE(c.what);
        const SParticle& p = s.getParticles()[0];
        expectNear(p.position, c.expectPosition);
        expectNear(p.velocity, c.expectVelocity);
    }
}

TEST(ParticleForces, DeflectorGrazingFrictionAndInheritedMotion)
{
    TestSystem s;
    s.setDelta(1);
    const core::matrix4 m = at(core::vector3df(0, 0, 0));
    // Bounce 1, friction 0.5 and a 100 by 100 extent, so the grazing particle is well inside the
    // plate.
    SDeflectorForceData d = {&m, 1, 0, 0, 0.5f, 1, 100, 100};
    PForceProxy<PDeflector>* proxy = new PForceProxy<PDeflector>(PDeflector(&d), 1);
    // The proxy pointer is kept only to read the force's state after the step; it is never deleted
    // here, as the system holds it.
    s.addPForce(proxy);
    // Normal speed 0.01 against a tangential 10: grazing, the tangential part scaled by 0.5^tau.
    s.add(core::vector3df(0, 0, 0.005f), core::vector3df(10, 0, -0.01f));
    s.applyForces();
    const f32 t = 0.5f, tau = 1 - t;
    // With t = 0.5 the exponent is 1 − 0.5 = 0.5, which gives 10 × 0.5^0.5 ≈ 7.07.
    EXPECT_NEAR(s.getParticles()[0].velocity.X, 10 * std::pow(0.5f, tau), 1e-3);
    // The normal part is reversed by bounce 1, so −0.01 becomes 0.01.
    EXPECT_NEAR(s.getParticles()[0].velocity.Z, 0.01f, 1e-5);
    // The deflector did not move since the last step: inheriting its motion adds nothing.
    EXPECT_EQ(proxy->Force.Previous, m);
}

TEST(ParticleForces, PrioritiesAndRemoval)
{
    TestSystem s;
    const core::matrix4 m;
    SDeflectorForceData deflector = {&m, 1, 0, 0, 0, 0, 1, 1};
    SGravityForceData gravity = {&m, 1, 0, 0};
    SWindForceData wind = {&m, 1, 0, 0, 0, 0, 0};
    // addPForce returns 1, 2 and 3 in turn as the forces are added.
    EXPECT_EQ(s.addPForce(new PForceProxy<PDeflector>(PDeflector(&deflector), 1)), 1);
    EXPECT_EQ(s.addPForce(new PForceProxy<PGravity>(PGravity(&gravity), 0)), 2);
    EXPECT_EQ(s.addPForce(new PForceProxy<PWind>(PWind(&wind), 0)), 3);
    // initPForcesModel orders the forces by priority, lowest first, so the deflector at priority 1
    // ends last.
    s.initPForcesModel();
    ASSERT_EQ(s.getForces().size(), 3u);
    EXPECT_EQ(s.getForces()[0]->getPriority(), 0);
    EXPECT_EQ(s.getForces()[1]->getPriority(), 0);
    EXPECT_EQ(s.getForces()[2]->getKey(), &deflector);
    // Removing by 0 leaves all three in place, while removing by 1 below takes one away.
    s.removePForce(0);
    EXPECT_EQ(s.getForces().size(), 3u) << "position 0 stays";
    // The probe is a separate proxy with the same key; removal matches the key, not the object.
    PForceProxy<PGravity> probe(PGravity(&gravity), 0);
    s.removePForce(&probe);
    EXPECT_EQ(s.getForces().size(), 2u);
    for (const PForce* f : s.getForces())
        EXPECT_NE(f->getKey(), &gravity);
    s.removePForce(1);
    EXPECT_EQ(s.getForces().size(), 1u);
}
