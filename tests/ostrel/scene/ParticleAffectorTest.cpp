// The scene graph's particle affectors over hand-made particles, and their attributes by position.
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CParticleAffectors.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// The particle is value-initialised, so only position and lifetime are set and every other field
// is zero.
SParticle particle(u32 start, u32 end, const core::vector3df& position = core::vector3df(0, 0, 0))
{
    SParticle p = SParticle();
    p.position = position;
    p.startTime = start;
    p.endTime = end;
    return p;
}
} // namespace

// Point (10, 0, 0) at 10 units a second. At 1100 particle 0 moves 1 toward the point, to x = 1;
// particle 2 at (10, 5, 0) lies straight above it and moves down 1, to y = 4.
TEST(ParticleAffector, AttractionMovesAtItsSpeedAfterAFirstCall)
{
    boost::intrusive_ptr<CParticleAttractionAffector> a(
        new CParticleAttractionAffector(core::vector3df(10, 0, 0), 10.f, true, true, true, true), false);
    SParticle p[3] = {particle(0, 9000), particle(0, 9000, core::vector3df(10, 0, 0)),
                      particle(0, 9000, core::vector3df(10, 5, 0))};
    a->affect(1000, p, 3); // only records the time
    EXPECT_EQ(p[0].position, core::vector3df(0, 0, 0));
    a->affect(1100, p, 3); // 0.1 s at 10 units a second
    EXPECT_NEAR(p[0].position.X, 1.f, 1e-6);
    EXPECT_EQ(p[1].position, core::vector3df(10, 0, 0)); // on the point: stays
    EXPECT_NEAR(p[2].position.Y, 4.f, 1e-6);

    a->setAttract(false);
    a->setAffectY(false);
    a->affect(1200, p, 3);
    // Pushing away moves particle 0 from x = 1 back by 1.
    EXPECT_NEAR(p[0].position.X, 0.f, 1e-6); // pushed away
    EXPECT_NEAR(p[2].position.Y, 4.f, 1e-6); // y untouched

    // Disabled, it still keeps its time: the next enabled call measures from here.
    a->setEnabled(false);
    a->affect(5000, p, 3);
    EXPECT_NEAR(p[0].position.X, 0.f, 1e-6);
    a->setEnabled(true);
    a->setAttract(true);
    a->affect(5100, p, 3);
    // Measured from 5000, only 0.1 s passed; measured from 1200, it would have been 3.9 s.
    EXPECT_NEAR(p[0].position.X, 1.f, 1e-5);
}

TEST(ParticleAffector, FadeOutBlendsOverTheLastMilliseconds)
{
    boost::intrusive_ptr<CParticleFadeOutAffector> fade(
        new CParticleFadeOutAffector(video::SColor(0, 0, 0, 0), 1000), false);
    // Particle 0 ends at 2500 and particle 1 at 3000.
    SParticle p[2] = {particle(0, 2500), particle(0, 3000)};
    for (SParticle& q : p)
    {
        q.startColor = video::SColor(200, 100, 50, 250);
        q.color = video::SColor(1, 2, 3, 4);
    }
    fade->affect(2000, p, 2);
    // The start colour is scaled by 500/1000 toward a zero target: 200, 100, 50, 250 become 100,
    // 50, 25, 125.
    EXPECT_EQ(p[0].color, video::SColor(100, 50, 25, 125)); // 500 ms left: half way
    // With 1000 ms left, exactly the fade time, the colour is not touched.
    EXPECT_EQ(p[1].color, video::SColor(1, 2, 3, 4));       // 1000 ms left: untouched

    // Made with 0 ms: the target colour only when nothing is left.
    boost::intrusive_ptr<CParticleFadeOutAffector> quick(
        new CParticleFadeOutAffector(video::SColor(9, 9, 9, 9), 0), false);
    // The constructor stores 0 ms as 1 ms.
    EXPECT_EQ(quick->getFadeOutTime(), 1.f);
    quick->affect(2500, p, 1);
    EXPECT_EQ(p[0].color, video::SColor(9, 9, 9, 9));

    // Read with 0 ms: stays 0 and never changes a colour.
    io::CAttributes in;
    in.addColor("TargetColor", video::SColor(7, 7, 7, 7));
    in.addFloat("FadeOutTime", 0.f);
    // The return value is the index after the two attributes read.
    EXPECT_EQ(quick->deserializeAttributes(0, &in), 2);
    EXPECT_EQ(quick->getFadeOutTime(), 0.f);
    quick->affect(2500, p, 2);
    // Particle 0 keeps 9, 9, 9, 9 rather than taking the 7, 7, 7, 7 target that was read.
    EXPECT_EQ(p[0].color, video::SColor(9, 9, 9, 9));
}

TEST(ParticleAffector, GravityBlendsTheVelocityAsTheParticleAges)
{
    boost::intrusive_ptr<CParticleGravityAffector> g(
        new CParticleGravityAffector(core::vector3df(0, -1, 0), 1000), false);
    SParticle p = particle(1000, 9000);
    p.startVelocity = core::vector3df(4, 0, 0);
    g->affect(1000, &p, 1);
    EXPECT_EQ(p.velocity, core::vector3df(4, 0, 0));
    g->affect(1250, &p, 1);
    // At age 250 of 1000, a quarter: velocity = (4, 0, 0) × 0.75 + (0, -1, 0) × 0.25 = (3, -0.25,
    // 0).
    EXPECT_EQ(p.velocity, core::vector3df(3, -0.25f, 0));
    g->affect(2000, &p, 1);
    EXPECT_EQ(p.velocity, core::vector3df(0, -1, 0));
    g->affect(5000, &p, 1);
    // Past the time the force is lost, the velocity stays pure gravity.
    EXPECT_EQ(p.velocity, core::vector3df(0, -1, 0));
    // No time to lose the force in: gravity at once, even at age 0.
    g->setTimeForceLost(0);
    g->affect(1000, &p, 1);
    EXPECT_EQ(p.velocity, core::vector3df(0, -1, 0));
}

TEST(ParticleAffector, RotationTurnsPositionsAboutThePivot)
{
    boost::intrusive_ptr<CParticleRotationAffector> r(
        new CParticleRotationAffector(core::vector3df(0, 90, 0), core::vector3df(0, 0, 0)), false);
    SParticle p = particle(0, 9000, core::vector3df(1, 0, 0));
    // The first call only sets the time.
    r->affect(1000, &p, 1);
    EXPECT_EQ(p.position, core::vector3df(1, 0, 0));
    r->affect(2000, &p, 1);
    // 1 s at 90° a second turns (1, 0, 0) about Y to (0, 0, 1).
    EXPECT_NEAR(p.position.X, 0.f, 1e-6);
    EXPECT_NEAR(p.position.Z, 1.f, 1e-6);

    // About a pivot elsewhere, and about x (the y-z plane).
    r->setSpeed(core::vector3df(180, 0, 0));
    r->setPivotPoint(core::vector3df(0, 1, 0));
    p.position = core::vector3df(0, 2, 0);
    r->affect(3000, &p, 1);
    // 1 s at 180° about X turns the offset (0, 1, 0) from pivot (0, 1, 0) into (0, -1, 0), which
    // puts the particle at the origin.
    EXPECT_NEAR(p.position.Y, 0.f, 1e-5);
    EXPECT_NEAR(p.position.Z, 0.f, 1e-5);
}

TEST(ParticleAffector, SizeGrowsInAndShrinksOut)
{
    boost::intrusive_ptr<CParticleSizeAffector> s(new CParticleSizeAffector(10.f, 0.f, 100, 0), false);
    SParticle p = particle(1000, 5000);
    s->affect(1000, &p, 1);
    EXPECT_EQ(p.size, 0.f);
    s->affect(1050, &p, 1);
    // Growth is linear: age 50 of 100 gives half of 10.
    EXPECT_EQ(p.size, 5.f);
    s->affect(1100, &p, 1);
    EXPECT_EQ(p.size, 10.f);
    s->affect(3000, &p, 1);
    EXPECT_EQ(p.size, 10.f);

    // In the last fade-for milliseconds the remaining life rules, even while still growing.
    s->setGrowForTime(1000);
    s->setFadeForTime(400);
    p = particle(1000, 1600);
    s->affect(1000, &p, 1);
    s->affect(1500, &p, 1);
    // At 1500 growth would give 5, but only 100 ms of life remain within the 400 ms fade, so the
    // size is 10 × 100 / 400 = 2.5.
    EXPECT_EQ(p.size, 10.f * 100 / 400);

    // A variation is drawn at birth in whole hundredths below it, and kept afterwards.
    s->setVariation(50.f);
    for (int i = 0; i < 50; ++i)
    {
        p = particle(7000, 9000);
        s->affect(7000, &p, 1);
        EXPECT_GE(p.sizeVariation, 0.f);
        EXPECT_LT(p.sizeVariation, 50.f);
        EXPECT_FLOAT_EQ(p.sizeVariation * 100, std::round(p.sizeVariation * 100));
        const f32 drawn = p.sizeVariation;
        s->affect(8200, &p, 1);
        EXPECT_EQ(p.sizeVariation, drawn);
        // At 8200 the age is 1200, past the growth time, and 800 ms remain, outside the fade, so
        // full size is only reduced by the drawn percentage.
        EXPECT_FLOAT_EQ(p.size, 10.f * (1 - drawn / 100));
    }
}

TEST(ParticleAffector, SpinTurnsOnceAPeriod)
{
    boost::intrusive_ptr<CParticleSpinAffector> s(new CParticleSpinAffector(1000, 0.f), false);
    SParticle p = particle(1000, 9000);
    s->affect(1000, &p, 1);
    EXPECT_EQ(p.spinAngle, 0.f);
    s->affect(1500, &p, 1);
    // Age 500 of a 1000 ms period is half a turn, π.
    EXPECT_FLOAT_EQ(p.spinAngle, core::PI);
    s->affect(2000, &p, 1);
    // At a full period the angle wraps back to 0.
    EXPECT_EQ(p.spinAngle, 0.f);
    boost::intrusive_ptr<CParticleSpinAffector> zero(new CParticleSpinAffector(0, 0.f), false);
    // A zero period at construction becomes 1000 ms, whereas the setter below keeps 0.
    EXPECT_EQ(zero->getSpinTime(), 1000.f);
    zero->setSpinTime(2.9f);
    // The setter drops the fraction, so 2.9 becomes 2, and clamps -5 to 0.
    EXPECT_EQ(zero->getSpinTime(), 2.f);
    zero->setSpinTime(-5.f);
    EXPECT_EQ(zero->getSpinTime(), 0.f);
}

TEST(ParticleAffector, AttributesAreReadByPositionUntilANameDiffers)
{
    boost::intrusive_ptr<CParticleGravityAffector> g(
        new CParticleGravityAffector(core::vector3df(0, -0.03f, 0), 1000), false);
    io::CAttributes in;
    in.addInt("Id", 3);
    in.addVector3d("Gravity", core::vector3df(1, 2, 3));
    in.addEnum("Affector", 3, ParticleAffectorTypeNames);
    // Starting at index 1, "Gravity" is read; the next name, "Affector", is not "TimeForceLost",
    // so reading stops and returns index 2 with the time unchanged.
    EXPECT_EQ(g->deserializeAttributes(1, &in), 2);
    EXPECT_EQ(g->getGravity(), core::vector3df(1, 2, 3));
    EXPECT_EQ(g->getTimeForceLost(), 1000.f);
    EXPECT_EQ(g->deserializeAttributes(0, &in), 0); // "Id" is not the first expected name

    // Every written set reads back into an affector with the same settings.
    boost::intrusive_ptr<CParticleSizeAffector> size(new CParticleSizeAffector(3.f, 20.f, 200, 300), false);
    boost::intrusive_ptr<CParticleSpinAffector> spin(new CParticleSpinAffector(700, 10.f), false);
    boost::intrusive_ptr<CParticleFadeOutAffector> fade(
        new CParticleFadeOutAffector(video::SColor(1, 2, 3, 4), 600), false);
    io::CAttributes out;
    size->serializeAttributes(&out, nullptr);
    spin->serializeAttributes(&out, nullptr);
    fade->serializeAttributes(&out, nullptr);
    g->serializeAttributes(&out, nullptr);
    // 10 = 4 for size, 2 for spin, 2 for fade-out and 2 for gravity.
    EXPECT_EQ(out.getAttributeCount(), 10);
    boost::intrusive_ptr<CParticleSizeAffector> size2(new CParticleSizeAffector(1.f, 0.f, 1000, 0), false);
    boost::intrusive_ptr<CParticleSpinAffector> spin2(new CParticleSpinAffector(1000, 0.f), false);
    boost::intrusive_ptr<CParticleFadeOutAffector> fade2(new CParticleFadeOutAffector(video::SColor(0), 1000),
                                                         false);
    boost::intrusive_ptr<CParticleGravityAffector> g2(new CParticleGravityAffector(core::vector3df(), 1),
                                                      false);
    // Each call returns the index where the next affector's attributes begin.
    EXPECT_EQ(size2->deserializeAttributes(0, &out), 4);
    EXPECT_EQ(spin2->deserializeAttributes(4, &out), 6);
    EXPECT_EQ(fade2->deserializeAttributes(6, &out), 8);
    EXPECT_EQ(g2->deserializeAttributes(8, &out), 10);
    EXPECT_EQ(size2->getTargetSize(), 3.f);
    EXPECT_EQ(size2->getVariation(), 20.f);
    EXPECT_EQ(size2->getGrowForTime(), 200.f);
    EXPECT_EQ(size2->getFadeForTime(), 300.f);
    EXPECT_EQ(spin2->getSpinTime(), 700.f);
    EXPECT_EQ(spin2->getVariation(), 10.f);
    EXPECT_EQ(fade2->getTargetColor(), video::SColor(1, 2, 3, 4));
    EXPECT_EQ(fade2->getFadeOutTime(), 600.f);
    EXPECT_EQ(g2->getGravity(), core::vector3df(1, 2, 3));
    EXPECT_EQ(g2->getTimeForceLost(), 1000.f);
}

TEST(ParticleAffector, UnusableAttributeValuesAreRefusedWithALog)
{
    tessim_test::RecordingLogger logger;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    boost::intrusive_ptr<CParticleSpinAffector> spin(new CParticleSpinAffector(700, 10.f), false);
    boost::intrusive_ptr<CParticleSizeAffector> size(new CParticleSizeAffector(3.f, 20.f, 200, 300), false);
    boost::intrusive_ptr<CParticleGravityAffector> g(
        new CParticleGravityAffector(core::vector3df(0, -1, 0), 50), false);
    io::CAttributes in;
    in.addFloat("SpinTime", 1e20f);
    in.addFloat("Variation", 1e9f);
    in.addFloat("TargetSize", nan);
    in.addFloat("Variation", 30.f);
    in.addFloat("GrowForTime", -4.f);
    in.addFloat("FadeForTime", 10.f);
    in.addVector3d("Gravity", core::vector3df(0, nan, 0));
    in.addFloat("TimeForceLost", -1.f);
    // Both spin names match, so the index still moves to 2 even though both values are refused.
    EXPECT_EQ(spin->deserializeAttributes(0, &in), 2);
    // From the size affector's four names, NaN and a negative time are refused, while 30 and 10
    // are taken.
    EXPECT_EQ(size->deserializeAttributes(2, &in), 6);
    EXPECT_EQ(g->deserializeAttributes(6, &in), 8);
    EXPECT_EQ(spin->getSpinTime(), 700.f);
    EXPECT_EQ(spin->getVariation(), 10.f);
    EXPECT_EQ(size->getTargetSize(), 3.f);
    EXPECT_EQ(size->getVariation(), 30.f); // a good value beside bad ones is taken
    EXPECT_EQ(size->getGrowForTime(), 200.f);
    EXPECT_EQ(size->getFadeForTime(), 10.f);
    EXPECT_EQ(g->getGravity(), core::vector3df(0, -1, 0));
    EXPECT_EQ(g->getTimeForceLost(), 50.f);
    // The quoted "Variation" is logged for the spin affector's 1e9, since the size affector's 30
    // was accepted.
    for (const char* name : {"\"SpinTime\"", "\"Variation\"", "\"TargetSize\"", "\"GrowForTime\"",
                             "\"Gravity\"", "\"TimeForceLost\""})
        EXPECT_TRUE(logger.contains(name)) << name << "\n" << logger.text();
}
