// A sheet painted on Mesa with flips, quarter turns, rotation, scale, alpha, tint, clipping of plain and
// mirrored paints and a 3D paint layer, compared with tests/golden/sprites_painted.png.
// Tolerance: every channel of every pixel within 2 of the reference.
#include "GLKitFixture.h"
#include "KitFixture.h"
#include <cmath>

using namespace kit_test;
using ostrel::video::SColor;

TEST_F(GLKitFixture, GLSpritesPaintedMatchTheGoldenImage)
{
    open(320, 480);
    if (HasFatalFailure()) return;
    // Quadrants red, green / blue, yellow, a dark pixel in the top-left corner and a transparent one in
    // the bottom-right, so that every flip and turn shows.
    ostrel::video::CImage* image = new ostrel::video::CImage(ostrel::video::ECF_R8G8B8A8,
                                                             ostrel::core::dimension2d<ostrel::s32>(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool right = x >= 8, bottom = y >= 8;
            SColor c = !bottom ? (right ? SColor(255, 40, 200, 60) : SColor(255, 220, 40, 40))
                               : (right ? SColor(255, 240, 220, 40) : SColor(255, 50, 80, 230));
            if (x < 3 && y < 3) c = SColor(255, 30, 30, 30);
            if (x > 13 && y > 13) c = SColor(0, 0, 0, 0);
            image->setPixel(x, y, c);
        }
    TexturePtr texture = addTexture("quadrants.tga", image);

    SheetWriter w;
    w.modules = {{0, 0, 16, 16}, {0, 0, 8, 8}};
    w.frames = {{0, 0, 16, 16, {{0, 0, 0, 0}}}, {0, 0, 24, 16, {{0, 0, 0, 0}, {1, 16, 4, 0x01}}}};
    w.anims = {{{1, 1, 2, 2, 0}}};
    const std::vector<unsigned char> bytes = w.bytes();
    ASprite sheet;
    ASSERT_TRUE(sheet.LoadFromMemory(bytes.data(), bytes.size(), "quadrants.bsprite"));
    const SColor white(0xFFFFFFFFu);

    beginFrame(SColor(255, 0, 0, 0));
    RenderFX big;
    big.SetScale(3.f, 3.f);
    // Flips.
    sheet.PaintModule(0, 10, 10, 0, texture, nullptr, nullptr, &big, white);
    sheet.PaintModule(0, 70, 10, 0x10, texture, nullptr, nullptr, &big, white);
    sheet.PaintModule(0, 130, 10, 0x20, texture, nullptr, nullptr, &big, white);
    sheet.PaintModule(0, 190, 10, 0x30, texture, nullptr, nullptr, &big, white);
    sheet.PaintAFrame(0, 0, 246, 8, 0, texture, nullptr, nullptr, &big);
    // Quads: a quarter turn, turned and flipped, a rotation about the sprite's centre.
    sheet.PaintModule(0, 10, 80, 0x40, texture, nullptr, nullptr, &big, white);
    sheet.PaintModule(0, 70, 80, 0x50, texture, nullptr, nullptr, &big, white);
    RenderFX turned = big;
    const float half = 0.5f * 0.5235988f; // 30 degrees about z
    turned.SetRotate(ostrel::core::quaternion(0.f, 0.f, std::sin(half), std::cos(half)));
    turned.m_fCenterX = 154.f;
    turned.m_fCenterY = 104.f;
    turned.m_color[2] = 0xFF4060FFu;
    sheet.PaintModule(0, 130, 80, 0, texture, nullptr, nullptr, &turned, white);
    // Linear filtering when scaled off 1, alpha, tint.
    RenderFX scaled;
    scaled.SetScale(2.5f, 2.5f);
    sheet.PaintModule(0, 190, 80, 0, texture, nullptr, nullptr, &scaled, white);
    RenderFX faded = big;
    faded.SetAlpha(0.5f);
    sheet.PaintModule(0, 250, 80, 0, texture, nullptr, nullptr, &faded, white);
    sheet.PaintModule(0, 250, 140, 0, texture, nullptr, nullptr, &big, SColor(255, 128, 255, 128));
    // Clipping: mirrored paints are cut here, plain ones by the driver.
    RenderFX huge;
    huge.SetScale(4.f, 4.f);
    graphics->SetClip(20, 170, 100, 30);
    sheet.PaintModule(0, 0, 150, 0x30, texture, nullptr, nullptr, &huge, white);
    sheet.PaintModule(0, 90, 150, 0, texture, nullptr, nullptr, &huge, white);
    graphics->SetClip(0, 0, 320, 480);
    // A layer turned by its world matrix about the sprite's centre (160, 300), replayed after the 2D pass.
    // The clip rectangle applies before the world matrix, so layers paint at screen positions.
    ostrel::core::CMatrix4<float> there, turn, back;
    there.setTranslation(ostrel::core::vector3df(160.f, 300.f, 0.f));
    turn.setRotationDegrees(ostrel::core::vector3df(0.f, 0.f, 20.f));
    back.setTranslation(ostrel::core::vector3df(-160.f, -300.f, 0.f));
    graphics->StartRender3D(there * turn * back);
    sheet.PaintModule(0, 136, 276, 0, texture, nullptr, nullptr, &big, white);
    graphics->EndRender3D();
    endFrame();
    driver->beginScene();
    graphics->Render3D();
    driver->endScene();

    compareWithGolden("sprites_painted", 2);
}
