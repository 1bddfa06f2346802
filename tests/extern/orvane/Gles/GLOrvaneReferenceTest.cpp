// Reference pictures of the overlay drawing its own fonts and sheets from the bundle the build made, on Mesa:
// tests/golden/ovn_*.png (TESSIM_UPDATE_GOLDEN=1 writes them anew, after checking them by eye).
#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "System/OrvanePlatform.h"
#include "System/OrvaneResFile.h"
#include "System/StringManager.h"
#include "TestSupport.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvane;

namespace
{
// Fixture that gives each test a headless 320 by 480 GL context, opens the font and resource packs
// from the build's bundle directory, loads fonts 1 to 14 and the menu and flag sheets, and
// compares what a test draws with a stored PNG.
class GLOrvaneReference : public ::testing::Test
{
protected:
    // Order matters here: the context is made current, the resource path is set, and the packs,
    // manager and image cache are installed before any font or sheet is loaded.
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        std::string error;
        // On failure create returns null and fills error, which the assertion prints.
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
        g_ovnResourcePath = std::string(TESSIM_BUNDLE_DIR) + "/";
        ASSERT_TRUE(fonts.Open("ovn_font.pak"));
        ASSERT_TRUE(res.Open("ovn_res.pak"));
        manager.AddResFile(&fonts);
        manager.AddResFile(&res);
        SetResourceManager(&manager);
        SetImageCache(&cache);
        // Font i loads as "font" plus i + 1 with its spacing from kSpacing, so i = 7 becomes
        // "font8" with spacing -4.
        for (int i = 0; i < 14; ++i)
        {
            font[i].reset(new COrvaneFont);
            font[i]->Load(("font" + std::to_string(i + 1)).c_str(), "font");
            font[i]->SetCharSpacing(kSpacing[i]);
        }
        menu.reset(new COrvaneASprite("menu", nullptr, 0, false));
        flag.reset(new COrvaneASprite("flag", nullptr, 0, false));
        g.reset(new COrvaneGraphicsGL);
    }
    // Releases fonts, sheets and graphics before detaching the cache and manager. It also resets
    // the global string source, resource path and landscape flag so the next test starts from
    // defaults.
    void TearDown() override
    {
        for (auto& f : font)
            f.reset();
        menu.reset();
        flag.reset();
        g.reset();
        SetImageCache(nullptr);
        SetResourceManager(nullptr);
        SetStringSource(nullptr, 0);
        g_ovnResourcePath.clear();
        ovn_isLandscapeRight = false;
        // The context is dropped before the platform that created it.
        context.reset();
        screen.reset();
    }
    void begin()
    {
        // A fixed background colour is part of every golden picture, so changing it changes every
        // reference.
        glClearColor(0x1B / 255.0f, 0x2A / 255.0f, 0x4A / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        g->BeginDraw2D(320, 480);
    }
    // Compares the view with tests/golden/<name>.png, every channel within tolerance.
    void compareWithGolden(const std::string& name, int tolerance)
    {
        // 320 * 480 * 4 = 614400 bytes of RGBA.
        std::vector<unsigned char> shot(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
        std::vector<unsigned char> top(shot.size());
        // Output row y takes GL row 479 - y, so y = 0 takes the top row, which GL returns last.
        for (int y = 0; y < 480; ++y) // GL reads bottom row first
            std::memcpy(&top[y * 320 * 4], &shot[(479 - y) * 320 * 4], 320 * 4);
        // Alpha is forced opaque for the written PNG. The comparison below also skips it.
        for (size_t i = 3; i < top.size(); i += 4)
            top[i] = 255;
        const std::string golden = std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".png";
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        png_image image;
        // In update mode the new PNG and a text note naming the renderer are written, then read
        // back below, so the comparison always passes.
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            std::memset(&image, 0, sizeof image);
            image.version = PNG_IMAGE_VERSION;
            image.width = 320;
            image.height = 480;
            image.format = PNG_FORMAT_RGBA;
            ASSERT_TRUE(png_image_write_to_file(&image, golden.c_str(), 0, top.data(), 0, nullptr));
            const std::string note = std::string("GL renderer: ") + renderer + "\n";
            tessim_test::writeAll(std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".txt", note.data(),
                                  note.size());
        }
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, golden.c_str())) << golden;
        // The format is set after begin_read so libpng converts whatever the file holds to RGBA.
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> reference(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr));
        // The size is checked before the loop indexes reference with offsets from top.
        ASSERT_EQ(image.width, 320u);
        ASSERT_EQ(image.height, 480u);
        int worst = 0;
        // worst is the largest difference over the colour channels. With tolerance 2, 100 against
        // 102 passes and 100 against 103 fails.
        for (size_t i = 0; i < top.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(top[i] - reference[i]));
        EXPECT_LE(worst, tolerance) << "renderer " << renderer << ", golden " << golden;
    }

    // The host's character spacings of fonts 1 to 14.
    static constexpr int kSpacing[14] = {-2, 0, 0, 0, 0, 0, 0, -4, 0, 0, 0, -3, 0, 0};
    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
    COrvaneResFile fonts, res;
    COrvaneResourceManager manager;
    COrvaneImageCache cache;
    std::unique_ptr<COrvaneFont> font[14];
    std::unique_ptr<COrvaneASprite> menu, flag;
    std::unique_ptr<COrvaneGraphicsGL> g;
};
// An out-of-class definition is needed because SetUp indexes the static constexpr array, which
// odr-uses it before C++17.
constexpr int GLOrvaneReference::kSpacing[14];
} // namespace

TEST_F(GLOrvaneReference, LatinTextAndSheets)
{
    // The fourteen fonts share one image, loaded once.
    EXPECT_EQ(cache.GetCount(), 3);
    ASSERT_NE(font[0]->GetSprite()->GetImage(), nullptr);
    EXPECT_EQ(font[0]->GetSprite()->GetImage(), font[13]->GetSprite()->GetImage());
    begin();
    // The ARGB value is above INT_MAX, so it is cast to fit SetFontColor's int.
    font[7]->SetFontColor(static_cast<int>(0xfff08a24));
    font[7]->DrawString(g.get(), "Tessim", 240, 8, kOvnAnchorHCenter);
    font[1]->DrawString(g.get(),
                        "Zur\xC3\xBC"
                        "ck \xC2\xB7 R\xC3\xA9"
                        "essaie \xC2\xB7 Atr\xC3\xA1s \xC2\xBF"
                        "Qu\xC3\xA9?",
                        10, 48, 0);
    font[2]->DrawString(g.get(),
                        "\xC3\x87"
                        "a co\xC3\xBB"
                        "te 5 \xE2\x82\xAC \xE2\x80\xA2 Stra\xC3\x9F"
                        "e\xE2\x84\xA2",
                        10, 70, 0);
    // The language index chooses the digit grouping. In the font tests, 2 groups with dots and 4
    // with spaces.
    SetStringSource(nullptr, 2);
    font[4]->DrawNumber(g.get(), 1234567, 470, 48, kOvnAnchorRight);
    SetStringSource(nullptr, 4);
    font[4]->DrawNumber(g.get(), -98765, 470, 70, kOvnAnchorRight);
    const char* page = "A word wrapped page: the overlay breaks its lines at spaces, and inside a word "
                       "only when it must.|Here a line break.";
    std::string text = page;
    std::replace(text.begin(), text.end(), '|', '\n');
    font[8]->SetFontColor(static_cast<int>(0xffede6d6));
    // InitPage wraps at width 200 before DrawPage. The last DrawPage argument caps the lines
    // drawn, and the font tests show a capped page ending in dots.
    font[8]->InitPage(text.c_str(), 200);
    font[8]->DrawPage(g.get(), text.c_str(), 10, 100, 0, 6);
    // The maximum width of 90 cuts the long word and ends it with dots.
    font[3]->DrawString(g.get(), "Supercalifragilistic", 10, 250, 0, 90);
    // The loading wheel: the whole wheel faint, three segments ever brighter; the flag beside it.
    g->m_bUseColor = true;
    g->m_color = 0x88f08008;
    menu->PaintFrame(g.get(), 195, 120, 60, 0);
    const uint32_t colours[3] = {0x99f08008, 0xccf08008, 0xfff08008};
    for (int k = 0; k < 3; ++k)
    {
        g->m_color = colours[k];
        menu->PaintFrame(g.get(), 196 + k, 120, 60, 0);
    }
    g->m_bUseColor = false;
    flag->PaintFrame(g.get(), 0, 300, 150, 0);
    flag->PaintFrame(g.get(), 0, 360, 150, 2); // mirrored upwards from the same line
    g->EndDraw2D();
    // Any GL error raised by the drawing fails the test before the pixels are compared.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    compareWithGolden("ovn_latin", 2);
}

TEST_F(GLOrvaneReference, CjkTextTurnedTheOtherWay)
{
    // The overlay's fonts hold Latin glyphs only: each CJK character, whatever its length in bytes, is one
    // unknown box, and the Latin around it stays in step.
    ovnSetOrientation(1);
    begin();
    font[2]->DrawString(g.get(), "\xE6\x88\xBB\xE3\x82\x8B (JP)", 20, 20, 0);
    font[2]->DrawString(g.get(), "\xE8\xBF\x94\xE5\x9B\x9E (SC)", 20, 45, 0);
    font[2]->DrawString(g.get(), "\xEB\x92\xA4\xEB\xA1\x9C (KO)", 20, 70, 0);
    font[6]->SetFontColor(static_cast<int>(0xff3daa4e));
    // With right and bottom anchoring, the string ends at x 460 with its bottom at y 300.
    font[6]->DrawString(g.get(), "\xE3\x83\x88\xE3\x83\xAD\xE3\x83\x95\xE3\x82\xA3\xE3\x83\xBC 12", 460, 300,
                        kOvnAnchorRight | kOvnAnchorBottom);
    g->m_color = 0xff2f6fdb;
    // A 480 by 4 strip is filled with the opaque blue set just above.
    g->FillRect(0, 0, 480, 4);
    g->EndDraw2D();
    compareWithGolden("ovn_cjk", 2);
}
