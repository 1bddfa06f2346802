#pragma once
// The frame just painted on Mesa (320 x 480, portrait as the device held it) against tests/golden/NAME, every
// colour channel within 8. TESSIM_UPDATE_GOLDEN=1 writes the reference anew, to be checked by eye.
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orvane_test
{
inline void ExpectFrameMatchesGolden(const std::string& name)
{
    std::vector<unsigned char> shot(320 * 480 * 4), top(shot.size());
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
    for (int y = 0; y < 480; ++y) // GL reads bottom row first
        std::memcpy(&top[y * 320 * 4], &shot[(479 - y) * 320 * 4], 320 * 4);
    for (size_t i = 3; i < top.size(); i += 4)
        top[i] = 255;
    const std::string golden = std::string(TESSIM_GOLDEN_DIR) + "/" + name;
    png_image image;
    if (std::getenv("TESSIM_UPDATE_GOLDEN"))
    {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 320;
        image.height = 480;
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, golden.c_str(), 0, top.data(), 0, nullptr));
    }
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, golden.c_str())) << golden;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> reference(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr));
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 480u);
    int worst = 0;
    for (size_t i = 0; i < top.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(top[i] - reference[i]));
    EXPECT_LE(worst, 8) << golden;
}

// The frame just painted as the overlay lays it out: 480 x 320 landscape, RGB, row by row from the top.
inline std::vector<unsigned char> ReadLayout()
{
    std::vector<unsigned char> shot(320 * 480 * 4), layout(480 * 320 * 3);
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
    // GL reads the portrait screen bottom row first; the layout's x runs down the screen, its y from the
    // screen's right edge to its left.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x)
            std::memcpy(&layout[(y * 480 + x) * 3], &shot[((479 - x) * 320 + (319 - y)) * 4], 3);
    return layout;
}

inline const unsigned char* LayoutPixel(const std::vector<unsigned char>& layout, int x, int y)
{
    return &layout[(std::clamp(y, 0, 319) * 480 + std::clamp(x, 0, 479)) * 3];
}

inline bool LayoutPixelsDiffer(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                               int x, int y)
{
    const unsigned char *p = LayoutPixel(a, x, y), *q = LayoutPixel(b, x, y);
    return std::abs(p[0] - q[0]) > 8 || std::abs(p[1] - q[1]) > 8 || std::abs(p[2] - q[2]) > 8;
}
} // namespace orvane_test
