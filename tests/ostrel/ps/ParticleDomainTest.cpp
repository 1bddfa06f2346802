// The particle systems' random source and their emission domains: sequences, limits, sizes, points
// generated inside the shapes and placement by a world matrix.
#include "ostrel/ps/PDomain.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace ostrel;
using namespace ostrel::ps;

TEST(PSRandom, FollowsTheMinimalStandardSequence)
{
    struct
    {
        s32 from, next;
    } cases[] = {{1, 48271}, {2147483646, 2147483647 - 48271}, {123456789, 115541394}, {0, 0}};
    for (const auto& c : cases)
    {
        PSRandom r;
        r.state = c.from;
        // Each step multiplies by 48271 modulo 2147483647. From 2147483646, which is −1 modulo it,
        // the result is the modulus minus 48271, and 0 stays 0 for ever.
        EXPECT_EQ(r.next(), c.next) << c.from;
    }
    PSRandom r;
    r.state = 1;
    // uniform() advances the state once and divides the new state by 2147483647.
    EXPECT_FLOAT_EQ(r.uniform(), static_cast<f32>(48271.0 / 2147483647.0));
    // A reset replays the sequence from the seed.
    PSRandom a;
    const f32 first = a.uniform();
    a.uniform();
    // reset() puts the state back to the default seed, so the next draw equals the first one.
    a.reset();
    EXPECT_EQ(a.uniform(), first);
}

TEST(PDomain, BoxLimitsSizeAndPoints)
{
    // The three-length form centres the box on the origin, with half-widths 1, 2 and 3.
    PDBox box(2, 4, 6);
    // size() is the sum of the edge lengths: 2 + 4 + 6 = 12, and 2 + 3 + 2 = 7 for the corner box
    // below.
    EXPECT_FLOAT_EQ(box.size(), 12);
    EXPECT_TRUE(box.within(core::vector3df(1, 2, 3)));
    EXPECT_TRUE(box.within(core::vector3df(-1, -2, -3)));
    EXPECT_FALSE(box.within(core::vector3df(1.01f, 0, 0)));
    // The corners may come in any order; each component is sorted into Low and High.
    PDBox corners(core::vector3df(1, 5, -1), core::vector3df(-1, 2, 1));
    EXPECT_EQ(corners.Low, core::vector3df(-1, 2, -1));
    EXPECT_EQ(corners.High, core::vector3df(1, 5, 1));
    EXPECT_FLOAT_EQ(corners.size(), 7);
    PSRandom r;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(box.within(box.generate(r)));
    // Three draws per point, in order along the three edges.
    PSRandom a, b;
    const core::vector3df p = box.generate(a);
    const f32 x = b.uniform(), y = b.uniform(), z = b.uniform();
    EXPECT_FLOAT_EQ(p.X, -1 + 2 * x);
    EXPECT_FLOAT_EQ(p.Y, -2 + 4 * y);
    EXPECT_FLOAT_EQ(p.Z, -3 + 6 * z);
    // Equal states show that the point used exactly three draws.
    EXPECT_EQ(a.state, b.state);
}

TEST(PDomain, SpheresSolidAndThin)
{
    const f32 pi = 3.14159265f;
    // An inner radius of 0 gives a solid ball whose size is its volume; equal radii give a thin
    // shell whose size is its area.
    PDSphere solid(core::vector3df(0, 0, 0), 2, 0);
    EXPECT_FALSE(solid.Thin);
    EXPECT_NEAR(solid.size(), 4.0f / 3.0f * pi * 8, 1e-3);
    PDSphere thin(core::vector3df(0, 0, 0), 1, 1);
    EXPECT_TRUE(thin.Thin);
    EXPECT_NEAR(thin.size(), 4 * pi, 1e-4);
    PSRandom r;
    int inner = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const f32 d = solid.generate(r).getLength();
        ASSERT_LE(d, 2.0001f);
        if (d < 1) ++inner;
        ASSERT_NEAR(thin.generate(r).getLength(), 1.0f, 1e-5);
    }
    // Distances are spread evenly over the radius, not over the volume (which would put 1/8 inside 1).
    EXPECT_NEAR(inner / 2000.0, 0.5, 0.05);
    EXPECT_TRUE(solid.within(core::vector3df(0, 2, 0)));
    EXPECT_FALSE(solid.within(core::vector3df(0, 2.01f, 0)));
    PDSphere shell(core::vector3df(0, 0, 0), 1, 2);
    // Points nearer the centre than the inner radius 1 lie outside the shell.
    EXPECT_FALSE(shell.within(core::vector3df(0, 0.5f, 0)));
}

TEST(PDomain, CylinderPointsAndAxes)
{
    // Length 2 along y with radius 1: y runs from −1 to 1, and U and V span the cross-section.
    PDCylinder c(2, 1);
    EXPECT_EQ(c.U, core::vector3df(1, 0, 0));
    EXPECT_EQ(c.V, core::vector3df(0, 0, 1));
    EXPECT_TRUE(c.within(core::vector3df(0, 1, 0)));
    EXPECT_FALSE(c.within(core::vector3df(0, 1.01f, 0)));
    PSRandom r;
    for (int i = 0; i < 500; ++i)
    {
        const core::vector3df p = c.generate(r);
        ASSERT_GE(p.Y, -1.0001f);
        ASSERT_LE(p.Y, 1.0001f);
        ASSERT_LE(p.X * p.X + p.Z * p.Z, 1.0001f);
    }
    PDCylinder flat(0, 1);
    // A zero length gives an InvAxisSq of 0.
    EXPECT_EQ(flat.InvAxisSq, 0.0f);
}

TEST(PDomain, TransformPlacesFromTheOwnDimensions)
{
    core::matrix4 t;
    t.setTranslation(core::vector3df(5, 0, 0));
    PDCylinder c(2, 1);
    c.transform(t);
    // transform() starts from the domain's own dimensions each time, so applying it twice moves
    // the cylinder by 5, not by 10.
    c.transform(t); // not cumulative
    PSRandom r;
    for (int i = 0; i < 200; ++i)
    {
        const core::vector3df p = c.generate(r);
        ASSERT_LE((p.X - 5) * (p.X - 5) + p.Z * p.Z, 1.0001f);
    }
    PDSphere s(core::vector3df(1, 1, 1), 1, 0);
    s.transform(t);
    // The stored centre (1, 1, 1) is not carried through; the matrix alone places the sphere, here
    // at (5, 0, 0).
    EXPECT_EQ(s.Centre, core::vector3df(5, 0, 0));
    PDBox b(core::vector3df(0, 0, 0), core::vector3df(2, 2, 2));
    b.transform(t);
    // The 2 × 2 × 2 box keeps its size and is recentred on the translation: 5 ± 1 in x, and 0 ± 1
    // in y and z.
    EXPECT_EQ(b.Low, core::vector3df(4, -1, -1));
    EXPECT_EQ(b.High, core::vector3df(6, 1, 1));
    std::unique_ptr<PDomain> copy(b.copy());
    EXPECT_EQ(copy->getType(), PDomain::EDT_BOX);
    // copy() keeps the transformed bounds as well as the type.
    EXPECT_TRUE(copy->within(core::vector3df(5.5f, 0, 0)));
}
