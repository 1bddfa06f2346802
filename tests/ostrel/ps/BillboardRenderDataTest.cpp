// The billboard render data: buffer and index layout for the quad template, bounds and back-to-front order
// after a step, quads built for a view, spin, and the per-frame cache.
#include "ParticleTestSystem.h"
#include "ostrel/ps/CPSQuadMeshBuffer.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace ostrel;
using namespace ostrel::ps;
using ps_test::TestSystem;

namespace
{
// Builds a test system with a quad template as its render mesh and a particle cap, then
// initialises the render-data model, which sizes the buffer from those two parameters, so both
// must be set first.
struct Fixture
{
    CPSQuadMeshBuffer quad;
    TestSystem s;
    explicit Fixture(s32 maxParticles)
    {
        s.setParameter<s32>("MaxParticles", maxParticles);
        s.setParameter<scene::IMeshBuffer*>("RenderMesh", &quad);
        s.initPRenderDataModel();
    }
    // One render step over every live particle: it recomputes the bounds and the sort order and
    // marks the built vertices stale.
    void step() { s.applyPRenderData(s.getParticles().begin(), s.getParticles().end()); }
    // "BBox" comes back as an untyped pointer into the system's storage; the box is copied out at
    // the time of the call.
    core::aabbox3df box() { return *static_cast<core::aabbox3df*>(s.getParameter("BBox")); }
};

struct SVertex
{
    core::vector3df position, normal;
    f32 u, v;
    u8 color[4];
};

// Reads vertex i from each component array at Pointer + i × Stride, so the same helper serves
// interleaved and separate layouts; memcpy avoids unaligned or mistyped reads of the byte buffer.
SVertex vertexAt(const video::S3DVertexComponentArrays* a, u32 i)
{
    SVertex out;
    std::memcpy(&out.position, static_cast<const u8*>(a->Position.Pointer) + i * a->Position.Stride, 12);
    std::memcpy(&out.normal, static_cast<const u8*>(a->Normal.Pointer) + i * a->Normal.Stride, 12);
    f32 uv[2];
    std::memcpy(uv, static_cast<const u8*>(a->TexCoord[0].Pointer) + i * a->TexCoord[0].Stride, 8);
    out.u = uv[0];
    out.v = uv[1];
    std::memcpy(out.color, static_cast<const u8*>(a->Color.Pointer) + i * a->Color.Stride, 4);
    return out;
}
} // namespace

TEST(BillboardRenderData, LayoutForTheQuad)
{
    Fixture f(3);
    // Three particles of four vertices at 36 bytes each: 3 × 4 × 36 = 432.
    EXPECT_EQ(f.s.getRenderBufferSizeNeeded(), 432u);
    EXPECT_EQ(f.s.getComponentMask(), 0x17u);
    // Each particle's six indices repeat the template's 0, 1, 2, 0, 2, 3, shifted by four per
    // particle.
    EXPECT_EQ(f.s.getIndexArray(),
              (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    const video::S3DVertexComponentArrays* a = f.s.getRenderData(0);
    EXPECT_EQ(a->Position.Stride, 36u);
    // Interleaved, the position is at 0, the normal at 12, the single texture coordinate at 24 and
    // the colour at 32, which fills the 36-byte stride; no second texture coordinate is used.
    EXPECT_EQ(static_cast<const u8*>(a->Normal.Pointer) - static_cast<const u8*>(a->Position.Pointer), 12);
    EXPECT_EQ(static_cast<const u8*>(a->Color.Pointer) - static_cast<const u8*>(a->Position.Pointer), 32);
    EXPECT_EQ(a->TexCoord[1].Pointer, nullptr);

    // Separate arrays: each component's array after the previous one's, for three particles.
    Fixture g(3);
    g.s.setParameter("Interleave", false);
    // A change of "Interleave" takes effect only when initPRenderDataModel runs again.
    g.s.initPRenderDataModel();
    const video::S3DVertexComponentArrays* b = g.s.getRenderData(0);
    EXPECT_EQ(b->Position.Stride, 12u);
    // Twelve vertices of 12-byte positions take 144 bytes. Normals take another 144 and texture
    // coordinates 12 × 8 = 96, which puts the colour at 144 + 144 + 96 = 384.
    EXPECT_EQ(static_cast<const u8*>(b->Normal.Pointer) - static_cast<const u8*>(b->Position.Pointer), 144);
    EXPECT_EQ(static_cast<const u8*>(b->Color.Pointer) - static_cast<const u8*>(b->Position.Pointer), 384);
}

TEST(BillboardRenderData, BoundsAndBackToFrontOrder)
{
    core::matrix4 world;
    world.setTranslation(core::vector3df(4, 5, 6));
    Fixture f(4);
    f.s.setWorldMatrixPtr(&world);
    f.step();
    EXPECT_EQ(f.box(), core::aabbox3df(4, 5, 6, 4, 5, 6)) << "no particle: the world position";
    f.s.add(core::vector3df(1, 2, 3), core::vector3df());
    f.step();
    // The box holds the particle positions alone; the world translation (4, 5, 6) is not added to
    // them.
    EXPECT_EQ(f.box(), core::aabbox3df(1, 2, 3, 1, 2, 3));
    // The identity view looks along z: keys are the z values, larger first.
    f.s.add(core::vector3df(-1, 0, 1), core::vector3df());
    f.s.add(core::vector3df(0, 7, 2), core::vector3df());
    f.step();
    ASSERT_EQ(f.s.getParticles().size(), 3u);
    EXPECT_EQ(f.s.getParticles()[0].position.Z, 3);
    EXPECT_EQ(f.s.getParticles()[1].position.Z, 2);
    EXPECT_EQ(f.s.getParticles()[2].position.Z, 1);
    // The box spans every particle: x from −1 to 1, y from 0 to 7 and z from 1 to 3.
    EXPECT_EQ(f.box(), core::aabbox3df(-1, 0, 1, 1, 7, 3));
}

TEST(BillboardRenderData, QuadsFaceTheViewAndSpin)
{
    Fixture f(2);
    SParticle& p = f.s.add(core::vector3df(1, 2, 3), core::vector3df());
    p.size = 2;
    // Size 2 puts each corner one unit from the centre (1, 2, 3), so x runs from 0 to 2 and y from
    // 1 to 3, all at the particle's z.
    f.step();
    const video::S3DVertexComponentArrays* a = f.s.getRenderData(1);
    ASSERT_EQ(f.s.getRenderedParticleCount(), 1u);
    const struct
    {
        core::vector3df position;
        f32 u, v;
    } expected[4] = {{{0, 3, 3}, 0, 0}, {{0, 1, 3}, 0, 1}, {{2, 1, 3}, 1, 1}, {{2, 3, 3}, 1, 0}};
    // The vertices run top left, bottom left, bottom right, top right, with u across the quad and
    // v down it.
    for (u32 j = 0; j < 4; ++j)
    {
        const SVertex v = vertexAt(a, j);
        EXPECT_EQ(v.position, expected[j].position) << j;
        EXPECT_EQ(v.normal, core::vector3df(0, 0, 1));
        EXPECT_EQ(v.u, expected[j].u);
        EXPECT_EQ(v.v, expected[j].v);
        // Without a material the default colour has every byte 1.
        EXPECT_EQ(v.color[0], 1);
        EXPECT_EQ(v.color[3], 1);
    }
    // A quarter turn: the sign of the axis's x alone chooses the direction.
    struct
    {
        f32 axisX;
        core::vector3df topLeft;
    } spins[] = {{1, {0, 1, 3}}, {-1, {2, 3, 3}}, {0, {2, 3, 3}}};
    for (const auto& c : spins)
    {
        f.s.getParticles()[0].spinAngle = 1.5707964f;
        // The spin axis sets only the direction of turn here. A positive x moves the top-left
        // corner to the bottom left, while a negative or zero x moves it to the top right.
        f.s.getParticles()[0].spinAxis = core::vector3df(c.axisX, 0, 0);
        f.step();
        // Each case steps first, since the built vertices change only after a step.
        const SVertex v = vertexAt(f.s.getRenderData(1), 0);
        EXPECT_NEAR(v.position.X, c.topLeft.X, 1e-5) << c.axisX;
        EXPECT_NEAR(v.position.Y, c.topLeft.Y, 1e-5) << c.axisX;
    }
}

TEST(BillboardRenderData, BuiltOncePerFrameAfterEachStep)
{
    Fixture f(1);
    SParticle& p = f.s.add(core::vector3df(0, 0, 0), core::vector3df());
    p.size = 1;
    f.step();
    const video::S3DVertexComponentArrays* a = f.s.getRenderData(0);
    // The first call builds the vertices; this copy is compared after the particle is moved.
    const core::vector3df before = vertexAt(a, 0).position;
    f.s.getParticles()[0].position = core::vector3df(10, 0, 0);
    EXPECT_EQ(vertexAt(f.s.getRenderData(0), 0).position, before) << "same frame, no step: kept";
    f.step();
    EXPECT_NE(vertexAt(f.s.getRenderData(0), 0).position, before) << "a step marks the data stale";
}

TEST(BillboardRenderData, NeverWritesPastTheBuffer)
{
    // No cap of the file's: particles may outnumber the buffer sized for "MaxParticles".
    Fixture f(2);
    // Lowered after init, so the buffer keeps room for two particles while five are added, and
    // building stops at what the buffer holds.
    f.s.setParameter<s32>("MaxParticles", 0);
    for (int i = 0; i < 5; ++i)
        f.s.add(core::vector3df(), core::vector3df()).size = 1;
    f.step();
    f.s.getRenderData(0);
    EXPECT_EQ(f.s.getRenderedParticleCount(), 2u);
}

TEST(BillboardRenderData, CallersBufferTakesTheVertices)
{
    Fixture f(2);
    std::vector<u8> own(f.s.getRenderBufferSizeNeeded());
    f.s.setRenderBuffer(nullptr, 0);
    EXPECT_TRUE(*static_cast<bool*>(f.s.getParameter("AllocateBuffer"))) << "a null buffer is ignored";
    // A buffer of the needed size turns off the system's own allocation, and the vertices are
    // written into it from then on.
    f.s.setRenderBuffer(own.data(), own.size());
    EXPECT_FALSE(*static_cast<bool*>(f.s.getParameter("AllocateBuffer")));
    f.s.add(core::vector3df(5, 0, 0), core::vector3df()).size = 1;
    f.step();
    const video::S3DVertexComponentArrays* a = f.s.getRenderData(0);
    EXPECT_EQ(a->Position.Pointer, own.data());
    f32 x;
    // The first four bytes are the x of vertex 0 in the interleaved layout: the centre 5 minus
    // half the size 1.
    std::memcpy(&x, own.data(), 4);
    EXPECT_EQ(x, 4.5f) << "top left corner of the quad at x = 5";
}
