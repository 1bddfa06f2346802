// The scene graph's particle emitters: how many particles are due, where they start, their scatter,
// life and colour, the mesh emitters, and the box and point emitters' attributes.
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CParticleEmitters.h"
#include "ostrel/scene/IAnimatedMeshSceneNode.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// The two colours passed as start and end colour wherever the colour itself is not under test.
const video::SColor Black(0xFF000000), White(0xFFFFFFFF);

// Builds a box emitter whose minimum and maximum rate are both `rate`, whose life is exactly 1000
// ms and whose angle is 0, so counts and end times are exact. Callers wrap the result in
// boost::intrusive_ptr with false, so no reference is added and the pointer takes over the one
// from new.
CParticleBoxEmitter* boxAt(u32 rate, const core::aabbox3df& box = core::aabbox3df(-1, -1, -1, 1, 1, 1))
{
    return new CParticleBoxEmitter(box, core::vector3df(0, 1, 0), rate, rate, Black, White, 1000, 1000, 0);
}

// Distance in the horizontal plane only, ignoring Y, for the shapes that spread their particles
// about a vertical axis.
f32 xzDistance(const core::vector3df& p, const core::vector3df& c)
{
    return std::sqrt((p.X - c.X) * (p.X - c.X) + (p.Z - c.Z) * (p.Z - c.Z));
}
} // namespace

TEST(ParticleEmitter, AmountFollowsTheRateTable)
{
    SParticle* out = nullptr;
    // A rate of 10 a second gives a period of 100 ms, and time gathers across calls until a
    // particle is due.
    boost::intrusive_ptr<CParticleBoxEmitter> box(boxAt(10), false);
    // 100 ms per particle: nothing at 40 and 80, one at 120.
    EXPECT_EQ(box->emitt(1040, 40, out), 0u);
    // 40 + 40 = 80 ms gathered, still short of the 100 ms period.
    EXPECT_EQ(box->emitt(1080, 40, out), 0u);
    // 120 ms gathered: 1.2 + 0.5 truncates to 1, stamped with the `now` of this call.
    EXPECT_EQ(box->emitt(1120, 40, out), 1u);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0].startTime, 1120u);
    // The remainder was dropped: the next one needs another 100 ms and more.
    EXPECT_EQ(box->emitt(1200, 80, out), 0u);

    // A fresh emitter, so no time is carried over from the calls above.
    boost::intrusive_ptr<CParticleBoxEmitter> once(boxAt(10), false);
    EXPECT_EQ(once->emitt(5000, 260, out), 3u); // 2.6 + 0.5, truncated
    boost::intrusive_ptr<CParticleBoxEmitter> long_(boxAt(10), false);
    // 10000 ms at 10 a second would make 100, but one call yields no more than 2 x 10 = 20.
    EXPECT_EQ(long_->emitt(20000, 10000, out), 20u); // capped at twice the maximum rate

    // The point emitter builds one particle at most, at the origin.
    boost::intrusive_ptr<CParticlePointEmitter> point(
        new CParticlePointEmitter(core::vector3df(0, 1, 0), 10, 10, Black, White, 500, 500, 0), false);
    // 1000 ms at 10 a second makes 10 due, yet the point emitter returns only one.
    EXPECT_EQ(point->emitt(3000, 1000, out), 1u);
    EXPECT_EQ(out[0].position, core::vector3df(0, 0, 0));
    // The end time is the call's `now` plus the life: 3000 + 500 = 3500.
    EXPECT_EQ(out[0].endTime, 3500u);
}

TEST(ParticleEmitter, ScatterLifeAndColourOfABuiltParticle)
{
    SParticle* out = nullptr;
    // A box from 0 to 4 on each axis, a rate of 100 a second, equal lives of 2000 ms and angle 0.
    // The start and end colours differ in every channel but green, so the channel arithmetic below
    // can be traced.
    boost::intrusive_ptr<CParticleBoxEmitter> box(
        new CParticleBoxEmitter(core::aabbox3df(0, 0, 0, 4, 4, 4), core::vector3df(0, 0.5f, 0), 100, 100,
                                video::SColor(0, 0, 100, 200), video::SColor(200, 100, 100, 0), 2000, 2000,
                                0),
        false);
    // The draws of one particle, in order: x, y, z of the position, then the colour (equal lives draw
    // no life, and no scatter without an angle).
    os::Randomizer::seed = 4242;
    // Drawing the four values first and then reseeding makes the emitter see exactly this
    // sequence, so the expected position and colour can be computed from it.
    s32 r[4];
    for (s32& v : r)
        v = os::Randomizer::rand();
    os::Randomizer::seed = 4242;
    // 12 ms at 100 a second: 1.2 + 0.5 truncates to one particle.
    ASSERT_EQ(box->emitt(700, 12, out), 1u);
    const SParticle& p = out[0];
    // Each coordinate is its draw taken modulo the box extent of 4, added to the box minimum of 0.
    EXPECT_EQ(p.position,
              core::vector3df(std::fmod(static_cast<f32>(r[0]), 4.f), std::fmod(static_cast<f32>(r[1]), 4.f),
                              std::fmod(static_cast<f32>(r[2]), 4.f)));
    EXPECT_EQ(p.velocity, core::vector3df(0, 0.5f, 0)); // no angle: exactly the direction
    EXPECT_EQ(p.startVelocity, p.velocity);
    EXPECT_EQ(p.endTime - p.startTime, 2000u);
    // f lies in [0, 0.99], taken from the fourth draw.
    const f32 f = static_cast<f32>(r[3] % 100) / 100.f;
    // Each channel is the start colour plus (1 - f) times the difference to the end colour: with f
    // = 0.25, alpha is 0 + 0.75 * 200 = 150 and blue is 200 - 0.75 * 200 = 50.
    EXPECT_EQ(p.color.getAlpha(), static_cast<u32>(0 + (1 - f) * 200));
    EXPECT_EQ(p.color.getRed(), static_cast<u32>(0 + (1 - f) * 100));
    // Green is 100 at both ends, so it stays 100 whatever f is.
    EXPECT_EQ(p.color.getGreen(), 100u);
    EXPECT_EQ(p.color.getBlue(), static_cast<u32>(200 + (1 - f) * -200.f));
    EXPECT_EQ(p.startColor, p.color);

    // An angle of 1 turns the direction by whole degrees in [-1, 0] about three axes: the length stays.
    box->setDirection(core::vector3df(0, 1, 0));
    // Lives from 1000 to 3000 ms and an angle of 1, with a unit direction so the length check
    // below is exact.
    boost::intrusive_ptr<CParticleBoxEmitter> scattered(
        new CParticleBoxEmitter(core::aabbox3df(0, 0, 0, 1, 1, 1), core::vector3df(0, 1, 0), 100, 100, Black,
                                White, 1000, 3000, 1),
        false);
    bool turned = false;
    // 199 steps of 20 ms at 100 a second: 2.0 + 0.5 truncates to 2 particles each step, about 400
    // in all.
    for (u32 t = 1; t < 200; ++t)
    {
        ASSERT_EQ(scattered->emitt(t * 20, 20, out), 2u);
        for (u32 i = 0; i < 2; ++i)
        {
            EXPECT_NEAR(out[i].velocity.getLength(), 1.f, 1e-5);
            // The test allows a tilt of up to 2 degrees away from straight up.
            EXPECT_GE(out[i].velocity.Y, std::cos(2 * core::DEGTORAD) - 1e-5);
            turned = turned || out[i].velocity != core::vector3df(0, 1, 0);
            // A random life in [1000, 3000) is added to the step's time.
            EXPECT_GE(out[i].endTime, t * 20 + 1000);
            EXPECT_LT(out[i].endTime, t * 20 + 3000);
        }
    }
    // At least one of the roughly 400 particles must leave the exact up direction, so the scatter
    // really is applied.
    EXPECT_TRUE(turned);
}

TEST(ParticleEmitter, ShapesPlaceTheirParticlesWithTheirDistanceQuirks)
{
    SParticle* out = nullptr;
    // The centre is off the origin so that every check measures from `c`, not from zero.
    const core::vector3df c(5, 2, -3), dir(0, 1, 0);
    boost::intrusive_ptr<CParticleSphereEmitter> sphere(
        new CParticleSphereEmitter(c, 1.f, dir, 100, 100, Black, White, 1000, 1000, 0), false);
    // Radius 10 and thickness 2.
    boost::intrusive_ptr<CParticleRingEmitter> ring(
        new CParticleRingEmitter(c, 10.f, 2.f, dir, 100, 100, Black, White, 1000, 1000, 0), false);
    // Radius 3 about an upward normal, length 4, outline only.
    boost::intrusive_ptr<CParticleCylinderEmitter> outline(
        new CParticleCylinderEmitter(c, 3.f, core::vector3df(0, 1, 0), 4.f, true, dir, 100, 100, Black, White,
                                     1000, 1000, 0),
        false);
    f32 sphereFar = 0;
    for (u32 t = 1; t <= 100; ++t)
    {
        // 100 ms at 100 a second: 10 + 0.5 truncates to 10 particles.
        ASSERT_EQ(sphere->emitt(t * 100, 100, out), 10u);
        for (u32 i = 0; i < 10; ++i)
        {
            // Up to d * sqrt(3) from the centre, not d.
            const f32 d = (out[i].position - c).getLength();
            EXPECT_LE(d, std::sqrt(3.f) + 1e-4f);
            sphereFar = std::max(sphereFar, d);
        }
        ASSERT_EQ(ring->emitt(t * 100, 100, out), 10u);
        for (u32 i = 0; i < 10; ++i)
        {
            // Ring particles keep the centre's height exactly.
            EXPECT_EQ(out[i].position.Y, c.Y);
            // Radius 10 plus or minus half the thickness of 2, with the same factor of sqrt(2) as
            // above: between 9 * sqrt(2) and 11 * sqrt(2).
            EXPECT_GE(xzDistance(out[i].position, c), 9 * std::sqrt(2.f) - 1e-3f);
            EXPECT_LE(xzDistance(out[i].position, c), 11 * std::sqrt(2.f) + 1e-3f);
        }
        ASSERT_EQ(outline->emitt(t * 100, 100, out), 10u);
        for (u32 i = 0; i < 10; ++i)
        {
            // Outline mode places each particle at the radius of 3, again times sqrt(2), never
            // inside it.
            EXPECT_NEAR(xzDistance(out[i].position, c), 3 * std::sqrt(2.f), 1e-3);
            // Heights run from the centre along the normal for the length of 4, the far end
            // excluded.
            EXPECT_GE(out[i].position.Y, c.Y);
            EXPECT_LT(out[i].position.Y, c.Y + 4);
        }
    }
    // Some particle lands beyond the radius of 1, so the sqrt(3) bound above is really reached
    // towards and not just an upper limit never approached.
    EXPECT_GT(sphereFar, 1.2f);

    // Shapes without extent emit at their edge rather than at no number.
    boost::intrusive_ptr<CParticleBoxEmitter> flat(boxAt(10, core::aabbox3df(1, 2, 3, 1, 5, 3)), false);
    // 1000 ms at 10 a second gives 10 particles.
    ASSERT_EQ(flat->emitt(1000, 1000, out), 10u);
    // Where the box has no size the coordinate is the box edge itself, X = 1 and Z = 3.
    EXPECT_EQ(out[0].position.X, 1.f);
    EXPECT_EQ(out[0].position.Z, 3.f);
    boost::intrusive_ptr<CParticleRingEmitter> thin(
        new CParticleRingEmitter(c, 10.f, 0.f, dir, 10, 10, Black, White, 1000, 1000, 0), false);
    ASSERT_EQ(thin->emitt(1000, 1000, out), 10u);
    EXPECT_NEAR(xzDistance(out[0].position, c), 10 * std::sqrt(2.f), 1e-3);
}

TEST(ParticleEmitter, MeshEmittersTakeVerticesAndNormals)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh);
    // Buffer a has 60 vertices along X with normal (0, 0, 2); buffer b has 40 along Y with normal
    // (0, 4, 0), so each particle's position and velocity reveal which buffer it came from.
    SMeshBuffer* a = new SMeshBuffer;
    SMeshBuffer* b = new SMeshBuffer;
    for (u32 i = 0; i < 60; ++i)
        a->Vertices.push_back(video::S3DVertex(f32(i), 0, 0, 0, 0, 2, Black, 0, 0));
    for (u32 i = 0; i < 40; ++i)
        b->Vertices.push_back(video::S3DVertex(0, f32(i), 0, 0, 4, 0, Black, 0, 0));
    mesh->addMeshBuffer(a, nullptr);
    mesh->addMeshBuffer(b, nullptr);
    SParticle* out = nullptr;

    // Normals unused, direction (1, 0, 0), modifier 1, all buffers (-1), one particle per vertex,
    // 10 a second.
    boost::intrusive_ptr<CParticleMeshEmitter> every(
        new CParticleMeshEmitter(mesh, false, core::vector3df(1, 0, 0), 1.f, -1, true, 10, 10, Black, White,
                                 1000, 1000, 0),
        false);
    EXPECT_EQ(every->getMesh().get(), mesh.get());
    // 120 ms at 10 a second makes one due, and each due particle is multiplied into one per
    // vertex: 60 + 40 = 100.
    ASSERT_EQ(every->emitt(1000, 120, out), 100u); // one due turn, a particle at each of 100 vertices
    // Particles follow the vertex order, buffer a first and then b, so out[99] is b's last vertex
    // (0, 39, 0).
    EXPECT_EQ(out[0].position, core::vector3df(0, 0, 0));
    EXPECT_EQ(out[59].position, core::vector3df(59, 0, 0));
    EXPECT_EQ(out[99].position, core::vector3df(0, 39, 0));
    // With normals off, the velocity is the given direction, not b's normal.
    EXPECT_EQ(out[99].velocity, core::vector3df(1, 0, 0));

    // One buffer, a random vertex; normals divided by the modifier.
    boost::intrusive_ptr<CParticleMeshEmitter> single(
        new CParticleMeshEmitter(mesh, true, core::vector3df(1, 0, 0), 2.f, 1, false, 10, 10, Black, White,
                                 1000, 1000, 0),
        false);
    ASSERT_EQ(single->emitt(1000, 1000, out), 10u);
    for (u32 i = 0; i < 10; ++i)
    {
        // X is 0 for every vertex of buffer b, so each particle came from b.
        EXPECT_EQ(out[i].position.X, 0.f);
        // b's normal (0, 4, 0) divided by the modifier 2.
        EXPECT_EQ(out[i].velocity, core::vector3df(0, 2, 0));
    }

    // A buffer without vertices gives nothing in the single-vertex mode; an empty mesh nothing at all.
    boost::intrusive_ptr<CMesh> hollow(new CMesh);
    hollow->addMeshBuffer(new SMeshBuffer, nullptr);
    boost::intrusive_ptr<CParticleMeshEmitter> none(
        new CParticleMeshEmitter(hollow, false, core::vector3df(1, 0, 0), 1.f, -1, false, 10, 10, Black,
                                 White, 1000, 1000, 0),
        false);
    EXPECT_EQ(none->emitt(1000, 1000, out), 0u);
    none->setMesh(boost::intrusive_ptr<const IMesh>(new CMesh));
    // After the mesh is swapped for one with no buffers, a full second still gives nothing; `now`
    // moves on so particles would be due.
    EXPECT_EQ(none->emitt(2000, 1000, out), 0u);
}

TEST(ParticleEmitter, BoxAttributesAreCentredAndClamped)
{
    // A box from (1, 2, 3) to (5, 4, 9), extent (4, 2, 6).
    boost::intrusive_ptr<CParticleBoxEmitter> box(boxAt(10, core::aabbox3df(1, 2, 3, 5, 4, 9)), false);
    // A minimum different from the maximum of 10, so both values can be told apart when read back.
    box->setMinParticlesPerSecond(3);
    io::CAttributes written;
    box->serializeAttributes(&written, nullptr);
    ASSERT_EQ(written.getAttributeCount(), 9);
    EXPECT_STREQ(written.getAttributeName(0), "Box");
    // The box is written as its half-extent, (4, 2, 6) / 2, and its position is lost.
    EXPECT_EQ(written.getVector3d("Box"), core::vector3df(2, 1, 3));
    EXPECT_STREQ(written.getAttributeName(8), "MaxAngleDegrees");

    boost::intrusive_ptr<CParticleBoxEmitter> back(boxAt(1), false);
    // The returned value matches the index of MaxAngleDegrees in the set: 8 here, and 7 in the set
    // below.
    EXPECT_EQ(back->deserializeAttributes(0, &written), 8);
    EXPECT_EQ(back->getBox(), core::aabbox3df(-2, -1, -3, 2, 1, 3)); // same size, centred on the origin
    EXPECT_EQ(back->getMinParticlesPerSecond(), 3u);
    // The maximum is written by `box`, not kept from `back`, which was built with 1.
    EXPECT_EQ(back->getMaxParticlesPerSecond(), 10u);

    io::CAttributes odd;
    // An extra first entry shifts every index, to show that the start index does not matter.
    odd.addInt("Before", 1);
    // A zero and a negative half-extent.
    odd.addVector3d("Box", core::vector3df(2, 0, -1));
    odd.addVector3d("Direction", core::vector3df(0, 0, 0));
    odd.addInt("MinParticlesPerSecond", 0);
    odd.addInt("MaxParticlesPerSecond", 500);
    odd.addInt("MinLifeTime", 3000);
    odd.addInt("MaxLifeTime", 1000);
    odd.addInt("MaxAngleDegrees", 7);
    EXPECT_EQ(back->deserializeAttributes(5, &odd), 7); // by name, whatever the start
    // X takes 2, while the half-extents of 0 and -1 both end up as 1.
    EXPECT_EQ(back->getBox(), core::aabbox3df(-2, -1, -1, 2, 1, 1));
    // A zero direction is replaced by a short upward one.
    EXPECT_EQ(back->getDirection(), core::vector3df(0, 0.01f, 0));
    // A minimum rate of 0 is raised to 1, and a maximum of 500 is cut to 200.
    EXPECT_EQ(back->getMinParticlesPerSecond(), 1u);
    EXPECT_EQ(back->getMaxParticlesPerSecond(), 200u);
    EXPECT_EQ(back->getMinLifeTime(), 3000u);
    // A maximum life below the minimum is raised to the minimum.
    EXPECT_EQ(back->getMaxLifeTime(), 3000u);
    EXPECT_EQ(back->getMaxAngleDegrees(), 7);

    // The point emitter writes the same without the box.
    boost::intrusive_ptr<CParticlePointEmitter> point(
        new CParticlePointEmitter(core::vector3df(0, 1, 0), 4, 8, Black, White, 100, 200, 3), false);
    io::CAttributes pointSet;
    point->serializeAttributes(&pointSet, nullptr);
    // One entry fewer than the box emitter, and the list starts at Direction because there is no
    // Box.
    EXPECT_EQ(pointSet.getAttributeCount(), 8);
    EXPECT_STREQ(pointSet.getAttributeName(0), "Direction");
}

TEST(ParticleEmitter, UnusableAttributeValuesAreRefusedWithALog)
{
    // Captures log output for as long as it exists, so the refusals can be looked for by name.
    tessim_test::RecordingLogger logger;
    boost::intrusive_ptr<CParticleBoxEmitter> box(boxAt(10), false);
    // A minimum of 5 makes it visible that the bad value of -5 is refused and does not overwrite
    // it.
    box->setMinParticlesPerSecond(5);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    io::CAttributes in;
    in.addVector3d("Box", core::vector3df(inf, 1, 1));
    in.addVector3d("Direction", core::vector3df(0, nan, 0));
    in.addInt("MinParticlesPerSecond", -5);
    in.addInt("MaxParticlesPerSecond", 50);
    in.addInt("MinLifeTime", -1);
    in.addInt("MaxLifeTime", 4000);
    in.addInt("MaxAngleDegrees", 2147483647);
    box->deserializeAttributes(0, &in);
    // Each bad value leaves the old one in place: the default box, direction, minimum rate and
    // minimum life, while the valid maximum rate and maximum life are applied.
    EXPECT_EQ(box->getBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(box->getDirection(), core::vector3df(0, 1, 0));
    EXPECT_EQ(box->getMinParticlesPerSecond(), 5u);
    EXPECT_EQ(box->getMaxParticlesPerSecond(), 50u);
    EXPECT_EQ(box->getMinLifeTime(), 1000u);
    EXPECT_EQ(box->getMaxLifeTime(), 4000u);
    // Each refused entry is named in quotes in the log; the huge angle is accepted, so it is not
    // in this list.
    for (const char* name : {"\"Box\"", "\"Direction\"", "\"MinParticlesPerSecond\"", "\"MinLifeTime\""})
        EXPECT_TRUE(logger.contains(name)) << name << "\n" << logger.text();
    // The widest scatter still builds particles with a finite velocity.
    SParticle* out = nullptr;
    // 1000 ms at 5 to 50 a second makes at least one particle due.
    ASSERT_GT(box->emitt(5000, 1000, out), 0u);
    EXPECT_TRUE(std::isfinite(out[0].velocity.getLength()));
}

namespace
{
// An animated mesh node that shows whatever frame it is told.
class FrameNode : public IAnimatedMeshSceneNode
{
public:
    explicit FrameNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh) : Mesh(mesh) {}
    // The emitter reads the frame back through getFrameNr.
    void setCurrentFrame(f32 frame) override { Frame = frame; }
    bool setFrameLoop(s32, s32) override { return true; }
    void setAnimationSpeed(f32) override {}
    CShadowVolumeSceneNode* addShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>&, s32, bool,
                                                     f32) override
    {
        return nullptr;
    }
    IBoneSceneNode* getJointNode(const char*) override { return nullptr; }
    IBoneSceneNode* getJointNode(u32) override { return nullptr; }
    u32 getJointCount() const override { return 0; }
    f32 getFrameNr() const override { return Frame; }
    s32 getStartFrame() const override { return 0; }
    // Frames 0 to 1, matching the two frames of the mesh in the test below.
    s32 getEndFrame() const override { return 1; }
    void setLoopMode(bool) override {}
    void setAnimationEndCallback(IAnimationEndCallBack*) override {}
    void setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override { Mesh = mesh; }
    boost::intrusive_ptr<IAnimatedMesh> getMesh() override { return Mesh; }
    void setJointMode(E_JOINT_UPDATE_ON_RENDER) override {}
    void setTransitionTime(f32) override {}
    void animateJoints(bool) override {}
    void setRenderFromIdentity(bool) override {}
    void render(void*) override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // The copy shares the mesh and keeps the current frame, and is returned holding the reference
    // from new.
    ISceneNode* clone() override
    {
        FrameNode* copy = new FrameNode(Mesh);
        copy->Frame = Frame;
        return copy;
    }

    boost::intrusive_ptr<IAnimatedMesh> Mesh;
    f32 Frame = 0;
    core::aabbox3df Box;
};

// One buffer with one vertex at (x, 0, 0), so an emitted particle's X shows which mesh frame it
// came from.
boost::intrusive_ptr<IMesh> oneVertexMesh(f32 x)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh);
    SMeshBuffer* buffer = new SMeshBuffer;
    buffer->Vertices.push_back(video::S3DVertex(x, 0, 0, 0, 1, 0, Black, 0, 0));
    mesh->addMeshBuffer(buffer, nullptr);
    return mesh;
}
} // namespace

TEST(ParticleEmitter, AnimatedMeshEmitterFollowsTheShownFrame)
{
    // Frame 0 puts the vertex at X 0, and the added frame 1 puts it at X 100.
    boost::intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh(oneVertexMesh(0)));
    animated->addFrame(oneVertexMesh(100));
    // The test keeps the reference from new and gives it up at the end with drop.
    FrameNode* shown = new FrameNode(animated);
    boost::intrusive_ptr<CParticleAnimatedMeshSceneNodeEmitter> e(
        new CParticleAnimatedMeshSceneNodeEmitter(shown, false, core::vector3df(0, 1, 0), 1.f, -1, false, 10,
                                                  10, Black, White, 1000, 1000, 0),
        false);
    EXPECT_EQ(e->getAnimatedMeshSceneNode(), shown);
    SParticle* out = nullptr;
    // 120 ms at 10 a second: one particle.
    ASSERT_EQ(e->emitt(1000, 120, out), 1u);
    EXPECT_EQ(out[0].position.X, 0.f);
    shown->setCurrentFrame(1.7f); // the frame floored
    ASSERT_EQ(e->emitt(2000, 120, out), 1u);
    // 1.7 floors to frame 1, whose vertex is at 100.
    EXPECT_EQ(out[0].position.X, 100.f);
    shown->drop();
}
