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
} // namespace orvane_test
