/*
 * Before each test, creates a headless platform of 320 × 480 and makes a GL context current on it.
 * TearDown releases the context and then the platform. readFrame returns the frame with its top
 * row first. diffWithGolden compares a frame with a stored picture by its worst colour difference
 * and can rewrite that picture along with the name of the renderer.
 */
#pragma once
// A headless GL ES context of the phone's size for the catalogue's drawing, with reads of the frame and a
// comparison against a reference picture (TESSIM_UPDATE_GOLDEN=1 writes it anew).
#include "IGPFixture.h"
#include "platform/GLContext.h"
#include "platform/Platform.h"

#include <GLES/gl.h>

#include <algorithm>

namespace igp_test
{
class GLCatalogue : public CatalogueFiles
{
protected:
    void SetUp() override
    {
        CatalogueFiles::SetUp();
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
    }
    void TearDown() override
    {
        // The context was created from screen, so it is released first.
        context.reset();
        screen.reset();
        CatalogueFiles::TearDown();
    }

    platform::Image readFrame()
    {
        platform::Image img;
        img.width = 320;
        img.height = 480;
        img.rgba.resize(320 * 480 * 4);
        std::vector<uint8_t> rows(img.rgba.size());
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // glReadPixels returns the bottom row first, so row y of the image comes from row 479 - y.
        for (int y = 0; y < 480; ++y)
            std::copy_n(&rows[static_cast<size_t>(479 - y) * 320 * 4], 320 * 4,
                        &img.rgba[static_cast<size_t>(y) * 320 * 4]);
        return img;
    }

    // The largest channel difference against tests/golden/<name>.png.
    int diffWithGolden(const platform::Image& shot, const std::string& name)
    {
        const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/" + name + ".png";
        std::string error;
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            EXPECT_TRUE(platform::writePng(golden, shot, &error)) << error;
            const std::string note =
                std::string("GL renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n";
            const std::string txt = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
            tessim_test::writeAll(txt, note.data(), note.size());
        }
        platform::Image reference;
        if (!platform::readPng(golden, reference, &error) || reference.width != shot.width ||
            reference.height != shot.height)
        {
            ADD_FAILURE() << "no reference picture " << golden << ": " << error;
            // 255 is the largest possible difference of one byte, so any tolerance check fails
            // when the reference is missing or has a different size.
            return 255;
        }
        int worst = 0;
        for (size_t i = 0; i < shot.rgba.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(shot.rgba[i]) - int(reference.rgba[i])));
        return worst;
    }

    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
};
} // namespace igp_test
