/*
 * Checks the null driver's orientation helpers and the static rectangle clip of IVideoDriver.
 * OrientedDriver stores the 3D orientation that the plain null driver ignores, so the base-class
 * mapping and matrix helpers see the value that was set. apply reads a transformed point by
 * multiplying (x, y, 0) with a column-major matrix.
 */
#include "VideoTestDoubles.h"
#include "ostrel/video/CNullDriver.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// The null driver with a settable 3D orientation and viewport.
class OrientedDriver : public CNullDriver
{
public:
    OrientedDriver() : CNullDriver(nullptr) {}
    // Without these overrides, the null driver keeps EOO_0 whatever is set.
    void setOrientation3D(E_ORTHO_ORIENTATION o) override { Orientation = o; }
    E_ORTHO_ORIENTATION getOrientation3D() override { return Orientation; }
    E_ORTHO_ORIENTATION Orientation = EOO_0;
};

// Where a matrix sends the point (x, y, 0).
core::vector3d<f32> apply(const f32* m, f32 x, f32 y)
{
    // The translation sits in m[12] to m[14], the last column of a column-major 4x4; z is 0 and w
    // is taken as 1.
    return core::vector3d<f32>(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13],
                               x * m[2] + y * m[6] + m[14]);
}
} // namespace

TEST(Orientation, ScreenAndInternalPositionsMapBothWays)
{
    boost::intrusive_ptr<OrientedDriver> d(new OrientedDriver, false);
    d->setViewport(core::rect<s32>(0, 0, 320, 480));
    // With a 320x480 viewport, internal (10, 30) goes to (480 - 30, 10) = (450, 10) at 90, to (320
    // - 10, 480 - 30) = (310, 450) at 180, and to (30, 320 - 10) = (30, 310) at 270.
    struct
    {
        E_ORTHO_ORIENTATION o;
        s32 screenX, screenY; // of the internal position (10, 30)
    } cases[] = {{EOO_0, 10, 30}, {EOO_90, 450, 10}, {EOO_180, 310, 450}, {EOO_270, 30, 310}};
    for (const auto& c : cases)
    {
        d->setOrientation3D(c.o);
        s32 x = 10, y = 30;
        d->Orientation3D_Internal2ScreenPos(x, y);
        EXPECT_EQ(x, c.screenX) << c.o;
        EXPECT_EQ(y, c.screenY) << c.o;
        // The reverse mapping applied to the screen position must give back (10, 30) exactly.
        d->Orientation3D_ScreenPos2Internal(x, y);
        EXPECT_EQ(x, 10) << c.o;
        EXPECT_EQ(y, 30) << c.o;
    }
}

TEST(Orientation, ViewTransformTurnsTheOutputByQuarterTurns)
{
    boost::intrusive_ptr<OrientedDriver> d(new OrientedDriver, false);
    core::CMatrix4<f32> start;
    start.setTranslation(core::vector3d<f32>(5, 7, 0));
    // Each quarter turn maps (x, y) to (-y, x): (7, 10) becomes (-10, 7), then (-7, -10), then
    // (10, -7).
    struct
    {
        E_ORTHO_ORIENTATION o;
        f32 x, y; // (2, 3) moved by (5, 7) is (7, 10), then turned
    } cases[] = {{EOO_0, 7, 10}, {EOO_90, -10, 7}, {EOO_180, -7, -10}, {EOO_270, 10, -7}};
    for (const auto& c : cases)
    {
        core::CMatrix4<f32> m(start);
        d->Orientation3DViewTransform(m.pointer(), c.o);
        const core::vector3d<f32> p = apply(m.pointer(), 2, 3);
        EXPECT_FLOAT_EQ(p.X, c.x) << c.o;
        EXPECT_FLOAT_EQ(p.Y, c.y) << c.o;
    }
    core::CMatrix4<f32> m(start);
    d->Orientation3DViewTransform(m.pointer(), EOO_180);
    d->Orientation3DViewTransform(m.pointer(), EOO_180);
    // Equality here is exact, not approximate: two half turns and four quarter turns must leave
    // every matrix entry unchanged, so the turns may not add rounding.
    EXPECT_TRUE(m == start);
    for (int i = 0; i < 4; ++i)
        d->Orientation3DViewTransform(m.pointer(), EOO_90);
    EXPECT_TRUE(m == start);
}

TEST(Orientation, ProjectionTransformSwapsTheAspect)
{
    boost::intrusive_ptr<OrientedDriver> d(new OrientedDriver, false);
    f32 m[16] = {1.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    // A quarter turn takes m[0] from 1.5 to 1 and m[5] from 1 to 2/3, dividing both scales by 1.5;
    // the half turn below leaves both untouched.
    d->Orientation3DProjectionTransform(m, EOO_90);
    EXPECT_NEAR(m[0], 1.f, 1e-6);
    EXPECT_NEAR(m[5], 2.f / 3.f, 1e-6);
    f32 n[16] = {1.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    d->Orientation3DProjectionTransform(n, EOO_180);
    EXPECT_EQ(n[0], 1.5f);
    EXPECT_EQ(n[5], 1.f);
}

TEST(Clip, CutsRectangleTextureCoordinatesAndColours)
{
    const SColor white(255, 255, 255, 255), black(255, 0, 0, 0), red(255, 255, 0, 0), blue(255, 0, 0, 255);
    // Left half cut away: the left texture coordinate moves halfway, colours 0 and 1 halfway
    // towards 3 and 2.
    core::rect<s32> r(0, 0, 100, 100);
    core::rect<f32> tc(0.f, 0.f, 1.f, 1.f);
    SColor colors[4] = {black, red, blue, white};
    ASSERT_TRUE(IVideoDriver::clip(r, tc, core::rect<s32>(50, 0, 200, 100), colors));
    EXPECT_EQ(r, core::rect<s32>(50, 0, 100, 100));
    EXPECT_FLOAT_EQ(tc.UpperLeftCorner.X, 0.5f);
    EXPECT_FLOAT_EQ(tc.LowerRightCorner.X, 1.f);
    EXPECT_EQ(colors[0].r, 127); // 255 + 0.5 * (0 - 255), truncated
    EXPECT_EQ(colors[0].b, 127);
    // Colour 1 (red) moves halfway towards colour 2 (blue), so its red and blue channels both land
    // on 127. Colour 3 is on the kept side and stays white.
    EXPECT_EQ(colors[1].r, 127);
    EXPECT_EQ(colors[1].b, 127);
    EXPECT_EQ(colors[3].r, 255);

    // Right and bottom quarters cut: the far coordinates move towards the near ones.
    r = core::rect<s32>(0, 0, 100, 100);
    tc = core::rect<f32>(0.f, 0.f, 1.f, 1.f);
    SColor c2[4] = {black, black, white, white};
    // For the green channel of colour 3, 255 + 0.25 * (0 - 255) = 191.25, truncated to 191.
    ASSERT_TRUE(IVideoDriver::clip(r, tc, core::rect<s32>(0, 0, 75, 75), c2));
    EXPECT_EQ(r, core::rect<s32>(0, 0, 75, 75));
    EXPECT_FLOAT_EQ(tc.LowerRightCorner.X, 0.75f);
    EXPECT_FLOAT_EQ(tc.LowerRightCorner.Y, 0.75f);
    // Colour 3 moves 25% towards colour 0, then colour 2 towards colours 1 and 3.
    EXPECT_EQ(c2[3].g, 191);

    // Outside: false and nothing changes; touching corners still pass.
    r = core::rect<s32>(0, 0, 100, 100);
    tc = core::rect<f32>(0.f, 0.f, 1.f, 1.f);
    SColor c3[4] = {black, red, blue, white};
    // A clip rectangle with no overlap returns false and leaves the rectangle, the texture
    // coordinates and the colours as they were.
    EXPECT_FALSE(IVideoDriver::clip(r, tc, core::rect<s32>(200, 200, 300, 300), c3));
    EXPECT_EQ(r, core::rect<s32>(0, 0, 100, 100));
    EXPECT_EQ(c3[0].r, 0);
    // Sharing only the corner (100, 100) still counts as overlap: the rectangle collapses to that
    // point, and a null colour array is accepted.
    EXPECT_TRUE(IVideoDriver::clip(r, tc, core::rect<s32>(100, 100, 300, 300), nullptr));
    EXPECT_EQ(r, core::rect<s32>(100, 100, 100, 100));
}
