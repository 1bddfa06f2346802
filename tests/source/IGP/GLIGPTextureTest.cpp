/*
 * Exercises the catalogue's GL textures, their hit boxes and the easing helpers. Each picture is
 * made on the fly as a solid PNG and fed to IGPTexture from memory, and the global memory count
 * and hit-testing switch must end as they began.
 */
#include "GLIGPFixture.h"

#include <cstdlib>

using igp_test::GLCatalogue;

namespace
{
// Makes a w x h solid PNG with ImageMagick's convert and returns its bytes; a failed command fails
// the test, but the file is still read.
std::string picture(const std::string& dir, int w, int h, const char* colour = "#3C7BE0")
{
    const std::string path = dir + "/p" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    const std::string cmd =
        "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'" + colour + "' " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::vector<unsigned char> b = tessim_test::readAll(path);
    return std::string(b.begin(), b.end());
}
} // namespace

TEST_F(GLCatalogue, TexturesAreSquarePowersOfTwoOfAtLeast64)
{
    // The side is the least power of two, at least 64, that holds the larger dimension, and bytes
    // are side squared times the format's texel size: 161x255 in format 0 gives 256 x 256 x 4 =
    // 262144, format 3 gives 256 x 256 x 2, and 10x10 still takes 64.
    const struct
    {
        int w, h, format;
        int side, bytes;
    } cases[] = {{161, 255, 0, 256, 262144},
                 {300, 100, 0, 512, 1048576},
                 {10, 10, 0, 64, 16384},
                 {64, 65, 2, 128, 49152},
                 {161, 255, 3, 256, 131072}};
    // Each live texture adds its bytes to this shared count; the inner block destroys it, and the
    // count must be back to this baseline.
    const int before = IGPTexture::totalUsedMemory;
    for (const auto& c : cases)
    {
        const std::string png = picture(scripts.path(), c.w, c.h);
        {
            IGPTexture t(png.data(), static_cast<int>(png.size()), false, c.format);
            ASSERT_TRUE(t.IsValid());
            EXPECT_EQ(t.m_side, c.side) << c.w << "x" << c.h;
            EXPECT_EQ(t.m_byteSize, c.bytes);
            EXPECT_EQ(t.m_width, c.w);
            EXPECT_EQ(IGPTexture::totalUsedMemory, before + c.bytes);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        EXPECT_EQ(IGPTexture::totalUsedMemory, before);
    }
    IGPTexture junk("not a picture", 13, false, 0);
    EXPECT_FALSE(junk.IsValid());
    EXPECT_FALSE(junk.pointInRect(0, 0));
}

TEST_F(GLCatalogue, HitBoxesCountTheirEdgesAndNothingWhileClosing)
{
    const std::string png = picture(scripts.path(), 161, 255);
    IGPTexture t(png.data(), static_cast<int>(png.size()), false, 0);
    // View points map one to one: the box of a portrait cover is 160 x 254 around (160, 240 - 47).
    glViewport(0, 0, 320, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    IGPOrtho(0, 320, 0, 480, 410, 620);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    t.paint(160, 240, 0, 1, 0, 1, 1, true);
    // Edges count as inside: x 80 and 240 hit while 79 and 241 miss, and in y one step past 480 -
    // 66 or 480 - 320 misses.
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{160, 240, true},       {80, 200, true},        {79, 200, false},
                 {240, 200, true},       {241, 200, false},      {80, 480 - 66, true},
                 {160, 480 - 65, false}, {240, 480 - 320, true}, {160, 480 - 321, false}};
    for (const auto& c : cases)
        EXPECT_EQ(t.pointInRect(c.x, c.y), c.inside) << c.x << "," << c.y;
    // The switch is global, so it is turned back on for later tests.
    IGPTextureSetHitTesting(false);
    EXPECT_FALSE(t.pointInRect(160, 240));
    IGPTextureSetHitTesting(true);
}

TEST(IGPEasing, MovesTowardsTheTargetAsTheCoverFlowExpects)
{
    EXPECT_FLOAT_EQ(lineal(0.5f, 1, 10, 20), 15);
    EXPECT_FLOAT_EQ(lineal(2, 1, 10, 20), 20);
    EXPECT_FLOAT_EQ(lineal(-1, 1, 10, 20), 10);
    // Over 240, halfway gives 0.25, the square of the remaining half; inputs outside the range
    // clamp.
    EXPECT_FLOAT_EQ(parabolic(0, 240, 1, 0), 1);
    EXPECT_FLOAT_EQ(parabolic(120, 240, 1, 0), 0.25f);
    EXPECT_FLOAT_EQ(parabolic(300, 240, 1, 0), 0);
    EXPECT_FLOAT_EQ(parabolic(-5, 240, 1, 0), 1);
    EXPECT_FLOAT_EQ(blendDif(30, 0), 10);
    EXPECT_FLOAT_EQ(blendDif(-900, 0), -100);
    EXPECT_TRUE(pointInTriangle(0, 0, 0, 0, 10, 0, 0, 10));
    EXPECT_TRUE(pointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));
    EXPECT_FALSE(pointInTriangle(5.2f, 5.2f, 0, 0, 10, 0, 0, 10));
    // The bottom row is all zero, so w is zero and the projection fails.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const int vp[4] = {0, 0, 320, 480};
    float x, y, z;
    EXPECT_FALSE(gluProject(1, 1, 1, m, m, vp, &x, &y, &z));
}
