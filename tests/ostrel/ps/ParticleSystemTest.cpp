// The particle system core and its models: the parameter registry, births and caps, sizes, lives,
// directions, resets and replays, and the texture-transform track of a written record.
#include "../collada/SceneFileImage.h"
#include "../collada/SceneFileWriter.h"
#include "ParticleTestSystem.h"
#include "ostrel/ps/CPSQuadMeshBuffer.h"
#include "ostrel/ps/PSManager.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

using namespace ostrel;
using namespace ostrel::ps;
using ps_test::TestSystem;

namespace
{
// Life 100 keeps every particle alive over these short runs, and a MaxParticles of 0 sets no cap
// from the parameters. The caller owns the returned system.
std::unique_ptr<IParticleSystem> makeSystem()
{
    std::unique_ptr<IParticleSystem> s(PSManager::instance().createParticleSystem());
    s->setParameter<f32>("Life", 100);
    s->setParameter<s32>("MaxParticles", 0);
    return s;
}

// These are the forty parameter names the system registers; each must hash to a distinct value.
const char* const Names[] = {"BirthRate",
                             "MaxParticles",
                             "TargetSize",
                             "SizeVariation",
                             "SizeGrowthTime",
                             "SizeFadeTime",
                             "TextureTransformTrack",
                             "DiffuseColorTrack",
                             "AnimKeyMappingType",
                             "AnimOffset",
                             "AnimOffsetVariation",
                             "AnimLength",
                             "AnimLengthVariation",
                             "AnimScaleMultiplier",
                             "AnimScaleMultiplierVariation",
                             "EmitterType",
                             "RadiusLength",
                             "Width",
                             "Height",
                             "Direction",
                             "DirectionVariation",
                             "Speed",
                             "SpeedVariation",
                             "SpinTime",
                             "SpinVariation",
                             "SpinPhase",
                             "SpinPhaseVariation",
                             "SpinAxis",
                             "SpinAxisVariation",
                             "SpinAxisType",
                             "Life",
                             "LifeVariation",
                             "AllocateBuffer",
                             "RenderMesh",
                             "RenderMaterial",
                             "RenderBuffer",
                             "RBufferSizeNeeded",
                             "Interleave",
                             "ViewMatrix",
                             "BBox"};
} // namespace

TEST(ParticleSystem, RegistryByHashedName)
{
    EXPECT_EQ(IParticleContext::hashString(""), 0u);
    // Hashing is case sensitive, so names must match exactly.
    EXPECT_NE(IParticleContext::hashString("BBox"), IParticleContext::hashString("bbox"));
    std::set<u32> hashes;
    std::unique_ptr<IParticleSystem> s = makeSystem();
    for (const char* name : Names)
    {
        hashes.insert(IParticleContext::hashString(name));
        // Every name resolves to its own storage, which is read back through a typed pointer.
        EXPECT_NE(s->getParameter(name), nullptr) << name;
    }
    EXPECT_EQ(hashes.size(), 40u);
    // The defaults are one birth per second and no cap.
    EXPECT_EQ(*static_cast<f32*>(s->getParameter("BirthRate")), 1.0f);
    EXPECT_EQ(*static_cast<s32*>(s->getParameter("MaxParticles")), 0);
    // Setting an unknown name is ignored and creates no entry.
    s->setParameter<f32>("NoSuchName", 3);
    EXPECT_EQ(s->getParameter("NoSuchName"), nullptr);
}

TEST(ParticleSystem, BirthsCarryTheirFractionAndStopAtTheCap)
{
    std::unique_ptr<IParticleSystem> s = makeSystem();
    s->setParameter<f32>("BirthRate", 10);
    // update() takes absolute times, and reset() begins the run from time 0.
    s->reset();
    const size_t expected[] = {2, 5, 7, 10};
    for (int i = 0; i < 4; ++i)
    {
        // At 10 per second in 0.25 s steps, 2.5, 5, 7.5 and 10 births are due. The fractions carry
        // over, so the counts are 2, 5, 7 and 10 particles.
        s->update(0.25f * (i + 1));
        EXPECT_EQ(s->getParticles().size(), expected[i]) << "step " << i;
    }
    // The same time again: no birth, no ageing.
    const f32 age = s->getParticles()[0].age;
    s->update(1.0f);
    EXPECT_EQ(s->getParticles().size(), 10u);
    EXPECT_EQ(s->getParticles()[0].age, age);

    std::unique_ptr<IParticleSystem> capped = makeSystem();
    capped->setParameter<f32>("BirthRate", 20);
    capped->setParameter<s32>("MaxParticles", 5);
    capped->reset();
    // The 20 births due in one second are held to the cap of 5.
    capped->update(1);
    EXPECT_EQ(capped->getParticles().size(), 5u);
    capped->setParameter<s32>("MaxParticles", 2);
    capped->update(2);
    EXPECT_EQ(capped->getParticles().size(), 2u) << "lowered cap cuts at the next birth";
}

TEST(ParticleSystem, FileCountsAndRatesStayBounded)
{
    struct
    {
        f32 rate;
        s32 max;
        size_t expected;
    } cases[] = {{1e30f, 0, PGenerationModel::MaxLiveParticles},
                 {1e30f, -7, PGenerationModel::MaxLiveParticles},
                 {1e30f, 1 << 30, PGenerationModel::MaxLiveParticles},
                 {std::nanf(""), 10, 0},
                 {-50, 10, 0}};
    // A huge rate reaches MaxLiveParticles whatever the cap, whether 0, negative or too large; a
    // NaN or negative rate gives no births at all.
    for (const auto& c : cases)
    {
        std::unique_ptr<IParticleSystem> s = makeSystem();
        s->setParameter<f32>("BirthRate", c.rate);
        s->setParameter<s32>("MaxParticles", c.max);
        s->reset();
        s->update(1);
        s->update(2);
        EXPECT_EQ(s->getParticles().size(), c.expected) << c.rate << " " << c.max;
        // Four 36-byte vertices make 144 bytes per particle, so the needed buffer stays bounded
        // too.
        EXPECT_LE(s->getRenderBufferSizeNeeded(), 0u + 144u * PGenerationModel::MaxLiveParticles);
    }
}

TEST(ParticleSystem, SizesAndLivesSpreadAndChange)
{
    TestSystem s;
    s.setParameter<f32>("TargetSize", 2);
    s.setParameter<f32>("SizeVariation", 0.5f);
    s.setParameter<f32>("Life", 2);
    s.setParameter<f32>("LifeVariation", 1);
    for (int i = 0; i < 200; ++i)
        s.add(core::vector3df(), core::vector3df());
    // Both inits draw each particle's value around its parameter, which keeps the sizes and the
    // lives within 0.5 of 2.
    s.initPSize(s.getParticles().begin(), s.getParticles().end());
    s.initPLife(s.getParticles().begin(), s.getParticles().end());
    for (const SParticle& p : s.getParticles())
    {
        ASSERT_GT(p.targetSize, 1.5f);
        ASSERT_LT(p.targetSize, 2.5f);
        ASSERT_EQ(p.size, p.targetSize) << "no growth time: full size at once";
        ASSERT_GT(p.life, 1.5f);
        ASSERT_LT(p.life, 2.5f);
    }

    TestSystem g;
    g.setParameter<f32>("SizeGrowthTime", 1);
    g.setParameter<f32>("SizeFadeTime", 1);
    struct
    {
        f32 age, expected;
    } cases[] = {{0.25f, 0.25f}, {0.75f, 0.75f}, {1.0f, 0.5f}, {1.4f, 0.1f}};
    // Each size matches the smaller of age / growth time and (life − age) / fade time, times the
    // target 1. With life 1.5, age 0.25 gives 0.25, 0.75 gives 0.75, 1.0 gives (1.5 − 1.0) / 1 =
    // 0.5, and 1.4 gives 0.1.
    for (const auto& c : cases)
    {
        SParticle& p = g.add(core::vector3df(), core::vector3df());
        p.targetSize = 1;
        p.life = 1.5f;
        p.age = c.age;
    }
    g.applyPSize(g.getParticles().begin(), g.getParticles().end());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(g.getParticles()[i].size, cases[i].expected, 1e-6) << cases[i].age;
}

TEST(ParticleSystem, DeadParticlesGoAndTheOthersKeepTheirOrder)
{
    TestSystem s;
    s.setDelta(0.5f);
    const f32 lives[] = {1, 0.5f, 3, 0.5f, 2};
    for (int i = 0; i < 5; ++i)
    {
        SParticle& p = s.add(core::vector3df(static_cast<f32>(i), 0, 0), core::vector3df());
        p.life = lives[i];
    }
    // Each particle ages by the 0.5 s delta, and those whose age reaches their life are removed.
    // The two with life 0.5 go, leaving the particles at x 0, 2 and 4 in their first order.
    s.applyPLife(s.getParticles().begin(), s.getParticles().end());
    ASSERT_EQ(s.getParticles().size(), 3u) << "an age that reaches the life exactly dies";
    EXPECT_EQ(s.getParticles()[0].position.X, 0);
    EXPECT_EQ(s.getParticles()[1].position.X, 2);
    EXPECT_EQ(s.getParticles()[2].position.X, 4);
}

TEST(ParticleSystem, DirectionsFollowTheWorldMatrixUnlessThereIsNone)
{
    core::matrix4 world;
    world.setRotationDegrees(core::vector3df(0, 0, 90));
    world.setTranslation(core::vector3df(10, 0, 0));
    TestSystem s;
    s.setWorldMatrixPtr(&world);
    s.setParameter<f32>("Speed", 2);
    s.setParameter("Direction", core::vector3df(1, 0, 0));
    for (int i = 0; i < 3; ++i)
        s.add(core::vector3df(), core::vector3df());
    // Directions are turned by the world matrix's rotation only, with the translation of 10 left
    // out: (1, 0, 0) at speed 2 becomes the rotated (2, 0, 0).
    s.initPMotion(s.getParticles().begin(), s.getParticles().end());
    core::vector3df turned;
    world.rotateVect(turned, core::vector3df(2, 0, 0));
    for (const SParticle& p : s.getParticles())
    {
        EXPECT_NEAR(p.velocity.X, turned.X, 1e-5);
        EXPECT_NEAR(p.velocity.Y, turned.Y, 1e-5);
    }
    // A direction within 1e-6 of zero counts as none: random directions of the full speed.
    s.setParameter("Direction", core::vector3df(0, 0, 1e-7f));
    s.initPMotion(s.getParticles().begin(), s.getParticles().end());
    EXPECT_NE(s.getParticles()[0].velocity, s.getParticles()[1].velocity);
    for (const SParticle& p : s.getParticles())
        EXPECT_NEAR(p.velocity.getLength(), 2, 1e-5);
}

TEST(ParticleSystem, ResetsAndReplays)
{
    // Builds each system the same way, with emitter type 1, and resets it so that its random
    // source starts from the seed.
    auto build = []
    {
        std::unique_ptr<IParticleSystem> s = makeSystem();
        s->setParameter<f32>("BirthRate", 8);
        s->setParameter<f32>("Speed", 3);
        s->setParameter<f32>("SpeedVariation", 0.5f);
        s->setParameter<f32>("TargetSize", 1);
        s->setParameter<f32>("SizeVariation", 0.3f);
        s->setParameter<s32>("EmitterType", 1);
        s->reset();
        return s;
    };
    std::unique_ptr<IParticleSystem> a = build(), b = build();
    for (f32 t : {0.3f, 0.7f, 1.2f})
    {
        a->update(t);
        b->update(t);
    }
    // The same parameters and the same update times give the same particles in the same order.
    ASSERT_EQ(a->getParticles().size(), b->getParticles().size());
    ASSERT_FALSE(a->getParticles().empty());
    for (size_t i = 0; i < a->getParticles().size(); ++i)
    {
        EXPECT_EQ(a->getParticles()[i].position, b->getParticles()[i].position);
        EXPECT_EQ(a->getParticles()[i].targetSize, b->getParticles()[i].targetSize);
    }
    // Back in time: the system restarts and replays its first step.
    std::unique_ptr<IParticleSystem> c = build();
    c->update(0.3f);
    const core::vector3df first = c->getParticles()[0].position;
    // Going back to 0.3 after 1.2 restarts the system, which then matches a fresh run taken to
    // 0.3.
    a->update(0.3f);
    ASSERT_EQ(a->getParticles().size(), c->getParticles().size());
    EXPECT_EQ(a->getParticles()[0].position, first);
}

TEST(ParticleSystem, QuadTemplate)
{
    CPSQuadMeshBuffer quad;
    // The template quad has four vertices and two triangles of 16-bit indices.
    EXPECT_EQ(quad.getVertexCount(), 4u);
    EXPECT_EQ(quad.getIndexCount(), 6u);
    const u16* i = static_cast<const u16*>(quad.getIndices());
    EXPECT_EQ(std::vector<u16>(i, i + 6), (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(quad.getPrimitiveType(), video::EPT_TRIANGLES);
    EXPECT_EQ(quad.getVertexType(), video::EVT_COMPONENT_ARRAYS);
    EXPECT_EQ(quad.getIndexType(), video::EIT_16BIT);
    // Vertices 0 and 3 return the same position storage.
    EXPECT_EQ(&quad.getPosition(0), &quad.getPosition(3));
}

namespace
{
// An animation driving the texture's u offset (target code 1) with keys at 0, 500 and 1000 ms, and one
// driving the v offset (code 2) with a single key; the samplers refer to their sources as a loaded file's do.
const char* const TextureTrack = R"(
w = ImageWriter()
root = w.block(148)
anims = w.block(72)
def animation(at, code, times, values):
    src = w.block(32)
    t = w.block(4 * len(times))
    for i, x in enumerate(times):
        t.s32(4 * i, x)
    v = w.block(4 * len(values))
    v.floats(0, values)
    src.u32(8, len(times)).ptr(12, t)
    src.u32(24, len(values)).ptr(28, v)
    sampler = w.block(20)
    sampler.u32(0, 1).ptr(4, src).ptr(8, src, 16)
    anims.u32(at + 12, 1).ptr(at + 16, sampler)
    channel = w.block(16)
    channel.ptr(4, w.text('mat')).u32(8, 256 + code)
    anims.u32(at + 20, 1).ptr(at + 24, channel)
    anims.ptr(at + 32, w.block(20).floats(0, (0, 0, 0, 1, 1)))
animation(0, 1, (0, 500, 1000), (0.0, 0.25, 0.5))
animation(36, 2, (200,), (0.75,))
root.u32(16, 2).ptr(20, anims)
w.set_root(root)
save('track.bin', w.tobytes())
)";

} // namespace

TEST(ParticleSystem, TextureTrackTimeByKeyMapping)
{
    tessim_test::TempDir dir;
    // Runs the writer script in a temporary directory and reads the saved image back as a file.
    ASSERT_TRUE(scene_file_test::runWriter(dir, TextureTrack));
    res::File file;
    ASSERT_TRUE(scene_file_test::readImage(file, dir.file("track.bin"), "track.bin"));
    // Both animations sit in the array at offset 16 of the root, 36 bytes apart, as the script
    // lays them out at 0 and 36.
    const res::Ref offsetU = file.root().arrayAt(16).element(0, 36);
    const res::Ref offsetV = file.root().arrayAt(16).element(1, 36);

    struct
    {
        s32 mapping;
        f32 expectedOffset;
    } cases[] = {{1, 0.25f}, {0, 0.5f}};
    for (const auto& c : cases)
    {
        TestSystem s;
        // Only the u-offset track is set, so m[2] carries its value.
        s.setParameter("TextureTransformTrack", offsetU);
        s.setParameter<s32>("AnimKeyMappingType", c.mapping);
        s.setParameter<f32>("AnimLength", 2);
        s.setParameter<f32>("AnimScaleMultiplier", 1);
        SParticle& p = s.add(core::vector3df(), core::vector3df());
        p.life = 4;
        // initPColor runs before the age is set, and applyPColor then evaluates the track at age
        // 1.
        s.initPColor(s.getParticles().begin(), s.getParticles().end());
        s.getParticles()[0].age = 1;
        s.applyPColor(s.getParticles().begin(), s.getParticles().end());
        const f32* m = s.getParticles()[0].texTransform;
        // Life 4 at age 1 with a 2-second span: 500 ms of track with mapping 1, 1000 ms otherwise.
        EXPECT_FLOAT_EQ(m[2], c.expectedOffset) << c.mapping;
        EXPECT_FLOAT_EQ(m[0], 1);
        EXPECT_FLOAT_EQ(m[4], 1);
    }
    f32 m[6];
    for (s32 t : {-100, 0, 200, 5000})
    {
        // The v-offset track has one key at 200 ms, so 0.75 comes back before it, at it and after
        // it.
        PColorModel::evaluateTextureTransform(offsetV, t, m);
        EXPECT_FLOAT_EQ(m[5], 0.75f) << "one key serves every time";
    }
    // At 499 ms the key at 0 still holds; 0.25 begins only at the key at 500.
    PColorModel::evaluateTextureTransform(offsetU, 499, m);
    EXPECT_FLOAT_EQ(m[2], 0.0f) << "no interpolation";
}

TEST(ParticleSystem, ColourTracksGoThroughTheOwnersEvaluator)
{
    TestSystem s;
    const int source = 7;
    // The evaluator receives the pointer registered with it, here &source holding 7, which ends up
    // as the alpha.
    s.setColorTrackEvaluator(
        [](const void* from, const res::Ref&, s32 t, s32 hint, video::SColor& out)
        {
            // The track time and key hint arrive in the colour's bytes.
            out = video::SColor(*static_cast<const int*>(from), t / 10, hint, 0);
            return true;
        },
        &source);
    res::File none;
    // The track reference points into an empty file, and the evaluator reads nothing from it.
    s.setParameter("DiffuseColorTrack", res::Ref(&none, 4));
    // AnimOffset 0.5 s added to age 1.5 gives 2 s, or 2000 ms of track, so red is 2000 / 10 = 200.
    s.setParameter<f32>("AnimOffset", 0.5f);
    s.add(core::vector3df(), core::vector3df()).age = 1.5f;
    s.initPColor(s.getParticles().begin(), s.getParticles().end());
    s.getParticles()[0].age = 1.5f;
    s.applyPColor(s.getParticles().begin(), s.getParticles().end());
    const video::SColor c = s.getParticles()[0].color;
    EXPECT_EQ(c.getAlpha(), 7u);
    EXPECT_EQ(c.getRed(), 200u) << "2000 ms of track";
    EXPECT_EQ(c.getGreen(), 60u) << "key hint 2000 / 33";
}
