/*
 * Checks how ASprite paints a small sheet through the graphics object onto a recording driver, and
 * the RenderFX values that steer it. Plain paints become rectangles with rounded, scaled corners,
 * a tint and a clip. Mirrored rectangles are clipped by cutting destination and source before
 * drawing, while quarter turns, corner colours and rotation go out as quads. Between StartRender3D
 * and EndRender3D, paints queue in up to four layers, and Render3D replays them with each layer's
 * matrix.
 */
#include "KitFixture.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include <cmath>

using namespace kit_test;
using ostrel::core::rect;
using ostrel::video::SColor;

namespace
{
const SColor kWhite(0xFFFFFFFFu);

class SpritePaint : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        SheetWriter w;
        // 0: 10 x 6 at (8, 4); 1: 30 x 6 at (0, 10)
        w.modules = {{8, 4, 10, 6}, {0, 10, 30, 6}};
        // 0: module 0 at (3, 4) with its own horizontal flip; 1: module 0 at (0, 0)
        w.frames = {{3, 4, 13, 10, {{0, 3, 4, 0x01}}}, {0, 0, 10, 6, {{0, 0, 0, 0}}}};
        // one step showing frame 1 at (5, -2), with every animation-frame flag bit set
        w.anims = {{{1, 1, 5, -2, 0x0F}}};
        const std::vector<unsigned char> bytes = w.bytes();
        ASSERT_TRUE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "paint.bsprite"));
        texture = addTexture("paint.tga", 64, 32);
    }
    const RecordingDriver::SRectDraw& lastRect()
    {
        EXPECT_FALSE(driver->rects.empty());
        return driver->rects.back();
    }

    ASprite sheet;
    TexturePtr texture;
};
} // namespace

TEST(LocalRound, TruncatesThenRoundsUpFromOneHalf)
{
    const struct
    {
        float in;
        int out;
    } cases[] = {{10.5f, 11}, {10.49f, 10}, {-2.7f, -2},        {-0.5f, 0},
                 {0.5f, 1},   {3.f, 3},     {1e12f, 2147483647}};
    // The cases expect rounding up only from +0.5: -2.7 truncates to -2 and -0.5 to 0. A value of
    // 1e12 saturates at 2147483647 instead of wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(local_round(c.in), c.out) << c.in;
}

TEST(RenderFXValues, SettersClampScaleAndResetRotation)
{
    RenderFX fx;
    fx.SetAlpha(1.7f);
    EXPECT_EQ(fx.m_fAlpha, 1.f);
    fx.SetAlpha(-0.2f);
    EXPECT_EQ(fx.m_fAlpha, 0.f);
    fx.SetScale(1.5f, 0.25f);
    // Scale is kept as 16.16 fixed point: 1.5 × 65536 = 98304 = 0x18000, and 0.25 × 65536 =
    // 0x4000. A negative scale is stored as 0.
    EXPECT_EQ(fx.m_nScaleX, 0x18000u);
    EXPECT_EQ(fx.m_nScaleY, 0x4000u);
    fx.MultiplyScale(2.f, 2.f);
    EXPECT_EQ(fx.GetScaleX(), 3.f);
    EXPECT_EQ(fx.GetScaleY(), 0.5f);
    fx.SetScale(-1.f, 1.f);
    EXPECT_EQ(fx.m_nScaleX, 0u);
    fx.SetRotate(ostrel::core::quaternion(0.f, 0.f, 1.f, 0.f));
    fx.m_fCenterX = 5.f;
    EXPECT_TRUE(fx.IsRotated());
    fx.ResetRotate();
    EXPECT_FALSE(fx.IsRotated());
    EXPECT_EQ(fx.m_qRotation, ostrel::core::quaternion(0.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(fx.m_fCenterX, 0.f);
}

TEST_F(SpritePaint, RectangleRoundsScalesTintsAndUsesTheClip)
{
    RenderFX fx;
    fx.SetScale(1.5f, 2.f);
    fx.SetAlpha(0.5f);
    graphics->SetClip(13, 16, 295, 287);
    // SetClip takes x, y, width and height and stores corners: 13 + 295 = 308 and 16 + 287 = 303.
    EXPECT_EQ(graphics->GetClip(), rect<int>(13, 16, 308, 303));
    sheet.PaintModule(0, 10.5f, 20.4f, 0, texture, nullptr, nullptr, &fx, SColor(255, 255, 0, 0));
    const RecordingDriver::SRectDraw& d = lastRect();
    // 10.5 rounds to 11 and 20.4 to 20. The 10 × 6 module at scale 1.5 × 2 spans 15 × 12, giving
    // right and bottom edges of 26 and 32.
    EXPECT_EQ(d.dest, rect<int>(11, 20, 26, 32));
    EXPECT_EQ(d.source, rect<int>(8, 4, 18, 10));
    for (const SColor& c : d.colours)
        EXPECT_EQ(c, SColor(127, 255, 0, 0));
    EXPECT_TRUE(d.clipped);
    EXPECT_EQ(d.clip, rect<int>(13, 16, 308, 303));
    EXPECT_EQ(d.texture, texture.get());
}

TEST_F(SpritePaint, FilteringFollowsTheScaleAndIsWrittenOnlyWhenItChanges)
{
    const struct
    {
        float scale;
        ostrel::u8 filter;
    } cases[] = {{1.f, 0}, {1.0005f, 0}, {1.01f, 1}, {0.998f, 1}, {1.f, 0}};
    for (const auto& c : cases)
    {
        RenderFX fx;
        fx.SetScale(c.scale, 1.f);
        sheet.PaintModule(0, 0, 0, 0, texture, nullptr, nullptr, &fx, kWhite);
        EXPECT_EQ(texture->getMinFilter(), c.filter) << c.scale;
        EXPECT_EQ(texture->getMagFilter(), c.filter) << c.scale;
    }
    // The low flag byte is cleared by hand. An unscaled paint with no effects must then leave both
    // filter bits off.
    texture->setFlags(texture->getFlags() & ~0xFFu);
    sheet.PaintModule(0, 0, 0, 0, texture, nullptr, nullptr, nullptr, kWhite);
    EXPECT_EQ(texture->getFlags() &
                  (ostrel::video::ITexture::ESF_MIN_FILTER | ostrel::video::ITexture::ESF_MAG_FILTER),
              0u);
}

TEST_F(SpritePaint, MirroredPaintsAreClippedInSoftware)
{
    // Module 1 is 30 wide: at x 20 its edges are 20 and 50.
    const struct
    {
        const char* what;
        int flags;
        rect<int> clip;
        rect<int> dest, source;
    } cases[] = {
        {"right cut, flipped", 0x10, rect<int>(0, 0, 40, 480), rect<int>(40, 100, 20, 106),
         rect<int>(10, 10, 30, 16)},
        {"left cut, flipped", 0x10, rect<int>(30, 0, 320, 480), rect<int>(50, 100, 30, 106),
         rect<int>(0, 10, 20, 16)},
        {"both cut, flipped", 0x10, rect<int>(26, 0, 44, 480), rect<int>(44, 100, 26, 106),
         rect<int>(6, 10, 24, 16)},
        {"right cut, flipped vertically", 0x20, rect<int>(0, 0, 40, 480), rect<int>(20, 106, 40, 100),
         rect<int>(0, 10, 20, 16)},
        {"bottom cut, flipped vertically", 0x20, rect<int>(0, 0, 320, 103), rect<int>(20, 103, 50, 100),
         rect<int>(0, 13, 30, 16)},
        {"top cut, both flips", 0x30, rect<int>(0, 102, 320, 480), rect<int>(50, 106, 20, 102),
         rect<int>(0, 10, 30, 14)},
    };
    for (const auto& c : cases)
    {
        graphics->m_clipRect = c.clip;
        driver->clear();
        // Flip 0x10 writes the destination's x corners reversed (left 40, right 20). Cutting at 40
        // hides 10 screen pixels, which under that flip are the source's left 10, hence source x
        // 10 to 30. Under 0x20, the same cut takes the source's right side instead. A bottom cut
        // at 103 under 0x20 takes the source's top 3 rows, giving source y 13 to 16. Clipped stays
        // false because the cut is made before the driver sees it.
        sheet.PaintModule(1, 20.f, 100.f, c.flags, texture, nullptr, nullptr, nullptr, kWhite);
        ASSERT_EQ(driver->rects.size(), 1u) << c.what;
        EXPECT_EQ(driver->rects[0].dest, c.dest) << c.what;
        EXPECT_EQ(driver->rects[0].source, c.source) << c.what;
        EXPECT_FALSE(driver->rects[0].clipped) << c.what;
    }
    // Wholly outside: nothing.
    graphics->m_clipRect = rect<int>(60, 0, 320, 480);
    driver->clear();
    sheet.PaintModule(1, 20.f, 100.f, 0x10, texture, nullptr, nullptr, nullptr, kWhite);
    EXPECT_TRUE(driver->rects.empty());
}

TEST_F(SpritePaint, QuadCornersForEveryFlagCombination)
{
    // For paint flags 0x10, 0x20, 0x40 combined: the module corner (vertex) on screen corners A, B, C, D.
    const struct
    {
        int flags;
        int corner[4];
    } cases[] = {{0x00, {0, 1, 2, 3}}, {0x10, {1, 0, 3, 2}}, {0x20, {3, 2, 1, 0}}, {0x30, {2, 3, 0, 1}},
                 {0x40, {3, 0, 1, 2}}, {0x50, {2, 1, 0, 3}}, {0x60, {0, 3, 2, 1}}, {0x70, {1, 2, 3, 0}}};
    RenderFX fx;
    fx.SetRotate(ostrel::core::quaternion(0.f, 0.f, 0.f, 1.f)); // rotation on, by nothing: always a quad
    for (const auto& c : cases)
    {
        driver->clear();
        sheet.PaintModule(0, 100.f, 50.f, c.flags, texture, nullptr, nullptr, &fx, kWhite);
        ASSERT_EQ(driver->quads.size(), 1u) << c.flags;
        const RecordingDriver::SQuadDraw& q = driver->quads[0];
        // With 0x40, the 10 × 6 module stands 6 × 10 on screen. Screen corners A to D run
        // clockwise from the top left, and the table names the vertex landing on each.
        const bool turn = c.flags & 0x40;
        const float W = turn ? 6.f : 10.f, H = turn ? 10.f : 6.f;
        const float screen[4][2] = {{100, 50}, {100 + W, 50}, {100 + W, 50 + H}, {100, 50 + H}};
        for (int k = 0; k < 4; ++k)
        {
            const ostrel::video::S3DVertex& v = q.v[c.corner[k]];
            EXPECT_EQ(v.Pos.X, screen[k][0]) << "flags " << c.flags << " corner " << k;
            EXPECT_EQ(v.Pos.Y, screen[k][1]) << "flags " << c.flags << " corner " << k;
        }
        // Vertex i always carries module corner i of the texture (64 x 32).
        EXPECT_FLOAT_EQ(q.v[0].TCoords.X, 8.f / 64);
        EXPECT_FLOAT_EQ(q.v[0].TCoords.Y, 4.f / 32);
        EXPECT_FLOAT_EQ(q.v[2].TCoords.X, 18.f / 64);
        EXPECT_FLOAT_EQ(q.v[2].TCoords.Y, 10.f / 32);
        EXPECT_EQ(q.v[1].Normal, ostrel::core::vector3df(0.f, 0.f, -1.f));
        const ostrel::u16 indices[6] = {0, 2, 1, 2, 0, 3};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(q.indices[i], indices[i]);
    }
}

TEST_F(SpritePaint, QuarterTurnWithoutRotationStaysSharpAndTakesCornerColours)
{
    RenderFX fx;
    // m_color words are ARGB. So 0xFF112233 puts alpha 255 and red, green, blue 0x11, 0x22, 0x33
    // on vertex 0, in place of the red tint there.
    fx.m_color[0] = 0xFF112233u;
    fx.m_color[1] = 0x40FFFFFFu;
    fx.m_fDepth = 0.25f;
    sheet.PaintModule(0, 10.f, 20.f, 0x40, texture, nullptr, nullptr, &fx, SColor(255, 255, 0, 0));
    ASSERT_EQ(driver->quads.size(), 1u);
    const RecordingDriver::SQuadDraw& q = driver->quads[0];
    EXPECT_EQ(q.v[0].Color, SColor(255, 0x11, 0x22, 0x33));
    EXPECT_EQ(q.v[1].Color.getAlpha(), 0x40u);
    EXPECT_EQ(q.v[3].Pos.Z, 0.25f);
    EXPECT_EQ(texture->getMinFilter(), 0);
    EXPECT_EQ(q.texture, texture.get());
    // FX alpha 0.5 sets every vertex alpha to 127, including vertex 1's 0x40, while the corner
    // colours stay.
    fx.SetAlpha(0.5f);
    sheet.PaintModule(0, 10.f, 20.f, 0x40, texture, nullptr, nullptr, &fx, kWhite);
    for (const ostrel::video::S3DVertex& v : driver->quads.back().v)
        EXPECT_EQ(v.Color.getAlpha(), 127u);
    EXPECT_EQ(driver->quads.back().v[0].Color.getRed(), 0x11u);
}

TEST_F(SpritePaint, RotationTurnsAboutItsCentreAndFiltersLinearly)
{
    RenderFX fx;
    const float s = std::sqrt(0.5f);
    fx.SetRotate(ostrel::core::quaternion(0.f, 0.f, s, s)); // a quarter about z
    fx.m_fCenterX = 100.f;
    fx.m_fCenterY = 50.f;
    sheet.PaintModule(0, 100.f, 50.f, 0, texture, nullptr, nullptr, &fx, kWhite);
    ASSERT_EQ(driver->quads.size(), 1u);
    const RecordingDriver::SQuadDraw& q = driver->quads[0];
    // (px, py) about the centre goes to (py, -px).
    const float expected[4][2] = {{100, 50}, {100, 40}, {106, 40}, {106, 50}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(q.v[i].Pos.X, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(q.v[i].Pos.Y, expected[i][1], 1e-4) << i;
    }
    EXPECT_EQ(texture->getMinFilter(), 1);
    EXPECT_EQ(texture->getMagFilter(), 1);
}

TEST_F(SpritePaint, FramesPlaceTheirModulesAndCombineFlags)
{
    RenderFX fx;
    fx.SetScale(2.f, 2.f);
    // Frame 0: module 0 (10 x 6) at (3, 4) with its own horizontal flip.
    sheet.PaintFrame(0, 50.f, 60.f, 0, texture, nullptr, nullptr, &fx, kWhite);
    // x = 50 + 3 × 2 = 56 and y = 60 + 4 × 2 = 68, and the scaled module is 20 × 12. Its own flip
    // writes the x corners as 76 then 56.
    EXPECT_EQ(lastRect().dest, rect<int>(76, 68, 56, 80)); // at (56, 68), 20 x 12, mirrored by its own flag
    // Flipped by the caller: placed at x - dx * sx - width, and the two flips cancel.
    sheet.PaintFrame(0, 50.f, 60.f, 0x10, texture, nullptr, nullptr, &fx, kWhite);
    EXPECT_EQ(lastRect().dest, rect<int>(34, 68, 54, 80));
    sheet.PaintFrame(0, 50.f, 60.f, 0x20, texture, nullptr, nullptr, &fx, kWhite);
    // The caller's vertical flip combines with the frame's own horizontal one: x still reads 76 to
    // 56, and y now reads 58 down to 46.
    EXPECT_EQ(lastRect().dest, rect<int>(76, 58, 56, 46));
}

TEST_F(SpritePaint, AnimationFrameFlagsNeverFlipAndPaintWhite)
{
    RenderFX fx;
    fx.SetScale(2.f, 1.f);
    // The step places frame 1 at (5, -2): x = 50 + 5 × 2 = 60 and y = 60 - 2 = 58, and module 0 at
    // scale 2 × 1 spans 20 × 6. Step flags 0x0F leave the rectangle unreversed.
    sheet.PaintAFrame(0, 0, 50.f, 60.f, 0, texture, nullptr, nullptr, &fx);
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(driver->rects[0].dest, rect<int>(60, 58, 80, 64));
    EXPECT_EQ(driver->rects[0].colours[0], kWhite);
    EXPECT_TRUE(driver->quads.empty());
}

TEST_F(SpritePaint, LayersRecordPaintsAndReplayThemInOrderWithTheirMatrices)
{
    sheet.PaintModule(0, 30.f, 40.f, 0, texture, nullptr, nullptr, nullptr, SColor(255, 0, 255, 0));
    const rect<int> direct = lastRect().dest;
    driver->clear();

    ostrel::core::CMatrix4<float> moved;
    moved.setTranslation(ostrel::core::vector3df(5.f, 6.f, 0.f));
    // Even an identity matrix opens a layer, and paints up to EndRender3D queue there, so nothing
    // reaches the driver before Render3D.
    graphics->StartRender3D(ostrel::core::CMatrix4<float>());
    sheet.PaintModule(0, 30.f, 40.f, 0, texture, nullptr, nullptr, nullptr, SColor(255, 0, 255, 0));
    graphics->EndRender3D();
    graphics->StartRender3D(moved);
    sheet.PaintModule(1, 1.f, 2.f, 0, texture, nullptr, nullptr, nullptr, kWhite);
    graphics->EndRender3D();
    EXPECT_TRUE(driver->rects.empty());
    EXPECT_EQ(graphics->m_nLayerCount, 2);
    EXPECT_EQ(graphics->m_paintQueue[0].size(), 1u);
    EXPECT_EQ(graphics->m_paintQueue[1].size(), 1u);

    graphics->Render3D();
    ASSERT_EQ(driver->rects.size(), 2u);
    EXPECT_EQ(driver->rects[0].dest, direct);
    EXPECT_EQ(driver->rects[0].colours[0], kWhite); // the tint is not recorded
    EXPECT_EQ(driver->rects[1].source, rect<int>(0, 10, 30, 16));
    // Each replayed layer sets three transforms, world first and projection third. So entries 3 to
    // 5 belong to the moved layer, whose world matrix carries (5, 6) in elements 12 and 13.
    ASSERT_EQ(driver->transforms.size(), 6u);
    EXPECT_EQ(driver->transforms[0].first, ostrel::video::ETS_WORLD);
    EXPECT_TRUE(driver->transforms[0].second.isIdentity());
    EXPECT_EQ(driver->transforms[3].second[12], 5.f);
    EXPECT_EQ(driver->transforms[3].second[13], 6.f);
    const ostrel::core::CMatrix4<float>& p = driver->transforms[2].second;
    EXPECT_EQ(driver->transforms[2].first, ostrel::video::ETS_PROJECTION);
    // p[0] = 2 / 320 and p[5] = -2 / 480 map a 320 × 480 pixel space onto clip space with y
    // running down, and p[10] = 1 / 2000 scales depth.
    EXPECT_FLOAT_EQ(p[0], 0.00625f);
    EXPECT_FLOAT_EQ(p[5], -0.0041666668f);
    EXPECT_FLOAT_EQ(p[10], 0.0005f);
    EXPECT_FLOAT_EQ(p[12], -0.99765623f);
    EXPECT_FLOAT_EQ(p[13], 0.9984375f);
    EXPECT_FLOAT_EQ(p[14], 0.5f);
    EXPECT_FLOAT_EQ(p[15], 1.f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(graphics->m_paintQueue[i].empty());
    EXPECT_EQ(graphics->m_nLayerCount, 2);
}

TEST_F(SpritePaint, AFifthLayerIsRefusedAndItsPaintsDrawAtOnce)
{
    for (int i = 0; i < 4; ++i)
    {
        graphics->StartRender3D(ostrel::core::CMatrix4<float>());
        sheet.PaintModule(0, 0, 0, 0, texture, nullptr, nullptr, nullptr, kWhite);
        graphics->EndRender3D();
    }
    graphics->StartRender3D(ostrel::core::CMatrix4<float>());
    // With four layers used, a fifth StartRender3D leaves 3D mode off. The next paint then draws
    // at once (1 rectangle), and Render3D later adds the 4 queued ones for 5.
    EXPECT_FALSE(graphics->Is3DMode());
    sheet.PaintModule(0, 0, 0, 0, texture, nullptr, nullptr, nullptr, kWhite);
    graphics->EndRender3D();
    EXPECT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(graphics->m_nLayerCount, 4);
    EXPECT_TRUE(log.contains("No 3D paint layer left"));
    graphics->Render3D();
    EXPECT_EQ(driver->rects.size(), 5u);
}

TEST_F(KitFixture, ThePaintObjectPutsTheSceneCameraAtTheOriginLookingAhead)
{
    ostrel::scene::CSceneManager* scene = device->getSceneManager();
    ASSERT_NE(scene, nullptr);
    ostrel::scene::ISceneNode* made = scene->addSceneNode("camera", nullptr);
    ASSERT_NE(made, nullptr);
    made->drop(); // the scene holds it as its active camera
    ostrel::scene::ICameraSceneNode* camera = scene->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    camera->setPosition(ostrel::core::vector3df(10.f, 10.f, -30.f));
    graphics->ResetOstrelSceneManagerCamera();
    EXPECT_EQ(camera->getPosition(), ostrel::core::vector3df(0.f, 0.f, 0.f));
    EXPECT_EQ(camera->getTarget(), ostrel::core::vector3df(0.f, 0.f, 100.f));
}
