// The GUI font: marker images and XML descriptions, measuring and drawing, and refused files.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/gui/IGUISpriteBank.h"

using namespace ostrel;
using namespace ostrel::gui;
using gui_test::tga32;

namespace
{
const u32 UL = 0xFFFF00FFu; // yellow, the upper-left marker
const u32 LR = 0xFF0000FFu; // red, the lower-right marker
const u32 BG = 0x00000000u;
const u32 INK = 0xFFFFFFFFu;

class GUIFont : public gui_test::GUIFixture
{
protected:
    // A one-row marker image of glyphs with the given widths, each `h` high, one pixel apart, with the
    // lower-right markers below and right of each cell. `extraLowerRight` adds a stray lower-right marker.
    std::string markerImage(const std::string& name, const std::vector<int>& widths, int h,
                            bool extraLowerRight = false)
    {
        int w = 0;
        for (int cw : widths)
            w += cw + 1;
        w += 2;
        const int height = h + 2;
        std::vector<u32> px(size_t(w * height), BG);
        int x = 0;
        for (int cw : widths)
        {
            px[size_t(x)] = UL;
            px[size_t((h)*w + x + cw)] = LR;
            // Some ink in each cell, away from its markers.
            if (cw > 1) px[size_t(1 * w + x + 1)] = INK;
            x += cw + 1;
        }
        px[1] = LR;
        px[2] = BG;
        if (extraLowerRight) px[size_t((h + 1) * w + w - 1)] = LR;
        const std::vector<unsigned char> bytes = tga32(w, height, px);
        EXPECT_TRUE(tessim_test::writeAll(dir.file(name), bytes.data(), bytes.size()));
        return dir.file(name);
    }
};
} // namespace

TEST_F(GUIFont, MarkerImageGivesGlyphsFromSpaceUpwards)
{
    const std::string path = markerImage("four.tga", {4, 10, 10, 10}, 12);
    IGUIFont* font = env->getFont(path.c_str());
    ASSERT_NE(font, nullptr) << log.text();
    auto* f = static_cast<CGUIFont*>(font);
    EXPECT_EQ(f->getAreaCount(), 4u);
    EXPECT_EQ(f->getMaxHeight(), 12);
    EXPECT_EQ(font->getType(), EGFT_BITMAP);
    // Characters 32 to 35; anything else measures as the space.
    EXPECT_EQ(font->getDimension(L" !\"#").Width, 4 + 10 + 10 + 10);
    EXPECT_EQ(font->getDimension(L"Z").Width, 4);
    EXPECT_EQ(font->getSpriteNoFromChar(L"Z"), font->getSpriteNoFromChar(L" "));
    EXPECT_EQ(font->getSpriteNoFromChar(L"#"), 3u);
    IGUISpriteBank* bank = font->getSpriteBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getTextureCount(), 1u);
    EXPECT_EQ(bank->getPositions()[1], core::rect<s32>(5, 0, 15, 12));

    // Three 10-pixel glyphs: the character under x, -1 past the end.
    EXPECT_EQ(font->getCharacterFromPos(L"!!!", 5), 0);
    EXPECT_EQ(font->getCharacterFromPos(L"!!!", 15), 1);
    EXPECT_EQ(font->getCharacterFromPos(L"!!!", 35), -1);
    EXPECT_EQ(font->getCharacterFromPos(L"", 0), -1);
}

TEST_F(GUIFont, AStrayLowerCornerFailsTheLoad)
{
    const std::string path = markerImage("stray.tga", {4, 10}, 8, true);
    // The stray marker is the last pixel: both glyphs are read, then the scan stops short.
    EXPECT_EQ(env->getFont(path.c_str()), nullptr);
    EXPECT_TRUE(log.contains("Either no upper or lower corner pixels")) << log.text();

    // An image without markers at all is no font either.
    const std::vector<unsigned char> plain = tga32(4, 1, {BG, BG, BG, BG});
    ASSERT_TRUE(tessim_test::writeAll(dir.file("plain.tga"), plain.data(), plain.size()));
    EXPECT_EQ(env->getFont(dir.file("plain.tga").c_str()), nullptr);
}

TEST_F(GUIFont, LineRulesOfGetDimension)
{
    const std::string path = markerImage("lines.tga", {4, 10, 10, 10}, 12);
    IGUIFont* font = env->getFont(path.c_str());
    ASSERT_NE(font, nullptr);
    struct
    {
        const wchar_t* text;
        s32 width, height;
    } cases[] = {
        {L"", 0, 12},        {L"!", 10, 12},     {L"!\r\n!", 10, 24}, {L"!\n\n!", 10, 36},
        {L"!\r\r!", 10, 36}, {L"!!\n!", 20, 24}, {L"\n", 0, 24},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(font->getDimension(c.text).Width, c.width) << c.height;
        EXPECT_EQ(font->getDimension(c.text).Height, c.height) << c.width;
    }
    font->setKerningWidth(2);
    EXPECT_EQ(font->getDimension(L"!!").Width, 24);
    EXPECT_EQ(font->getKerningWidth(), 2);
    font->setKerningWidth(0);
}

TEST_F(GUIFont, DrawsOneLineAndCentresWithFloorShifts)
{
    const std::string path = markerImage("draw.tga", {4, 10, 11}, 12);
    IGUIFont* font = env->getFont(path.c_str());
    ASSERT_NE(font, nullptr);
    driver->draws.clear();
    // A line feed draws as the space glyph on the same line.
    font->draw(L"!\n!", core::rect<s32>(100, 50, 200, 80), video::SColor(255, 1, 2, 3));
    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[0].dest, core::rect<s32>(100, 50, 110, 62));
    EXPECT_EQ(driver->draws[1].dest, core::rect<s32>(110, 50, 114, 62));
    EXPECT_EQ(driver->draws[2].dest, core::rect<s32>(114, 50, 124, 62));
    EXPECT_EQ(driver->draws[0].ul, video::SColor(255, 1, 2, 3));

    // 21 pixels of text centred in 10: the pen starts (10 - 21) >> 1 = -6 from the left.
    driver->draws.clear();
    font->draw(L"!\"", core::rect<s32>(0, 0, 10, 12), video::SColor(255, 255, 255, 255), true, true);
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].dest.UpperLeftCorner, core::position2d<s32>(-6, 0));
}

TEST_F(GUIFont, XmlDescriptionFirstMappingWinsAndTextureSlotsGrow)
{
    const std::vector<unsigned char> white = tga32(2, 2, {INK, INK, INK, INK});
    ASSERT_TRUE(tessim_test::writeAll(dir.file("glyphs.tga"), white.data(), white.size()));
    writeText("font.xml", "<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n"
                          "<Texture index=\"3\" filename=\"glyphs.tga\" hasAlpha=\"true\" />\n"
                          "<c c=\" \" r=\"0,0,4,10\" u=\"0\" o=\"0\" i=\"3\" />\n"
                          "<c c=\"a\" r=\"0, 0, 6, 10\" u=\"1\" o=\"2\" i=\"3\" />\n"
                          "<c c=\"a\" r=\"0 0 9 14\" u=\"0\" o=\"0\" i=\"3\" />\n"
                          "</font>\n");
    IGUIFont* font = env->getFont(dir.file("font.xml").c_str());
    ASSERT_NE(font, nullptr) << log.text();
    IGUISpriteBank* bank = font->getSpriteBank();
    ASSERT_EQ(bank->getTextureCount(), 4u);
    EXPECT_FALSE(bank->getTexture(0));
    EXPECT_FALSE(bank->getTexture(2));
    EXPECT_TRUE(bank->getTexture(3));
    // Both "a" glyphs are in the bank; the first draws.
    EXPECT_EQ(bank->getSprites().size(), 3u);
    EXPECT_EQ(static_cast<CGUIFont*>(font)->getAreaCount(), 3u);
    EXPECT_EQ(font->getDimension(L"a").Width, 1 + 6 + 2);
    // The tallest rectangle sets the line height, the unused one included.
    EXPECT_EQ(font->getDimension(L"a").Height, 14);
    EXPECT_EQ(font->getKerningWidth(L"a", L"a"), 2 + 1);
    EXPECT_EQ(font->getDimension(L"?").Width, 4);
}

TEST_F(GUIFont, CacheIgnoresTheCaseOfItsKeys)
{
    const std::string path = markerImage("Case.tga", {4, 10}, 8);
    IGUIFont* a = env->getFont(path.c_str());
    ASSERT_NE(a, nullptr) << log.text();
    std::string upper = path;
    upper.replace(upper.size() - 8, 8, "CASE.TGA");
    EXPECT_EQ(env->getFont(upper.c_str()), a);
    EXPECT_EQ(env->getFont(dir.file("missing.tga").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Could not load font because the file does not exist"));
}

TEST_F(GUIFont, BadDescriptionsAreRefusedWithALog)
{
    const std::vector<unsigned char> white = tga32(2, 2, {INK, INK, INK, INK});
    ASSERT_TRUE(tessim_test::writeAll(dir.file("glyphs.tga"), white.data(), white.size()));
    const std::string head = "<font type=\"bitmap\"><Texture index=\"0\" filename=\"glyphs.tga\" />";
    struct
    {
        const char* body;
        const char* message;
    } cases[] = {
        {"<c c=\"a\" r=\"0,0,4\" i=\"0\" />", "bad glyph"},
        {"<c c=\"a\" r=\"4,0,1,4\" i=\"0\" />", "bad glyph"},
        {"<c c=\"a\" r=\"0,0,99999,4\" i=\"0\" />", "bad glyph"},
        {"<c c=\"a\" r=\"0,0,-1,4\" i=\"0\" />", "bad glyph"},
        {"<c c=\"\" r=\"0,0,1,4\" i=\"0\" />", "bad glyph"},
        {"<c c=\"a\" r=\"0,0,1,4\" i=\"-2\" />", "bad glyph"},
        {"<c c=\"a\" r=\"0,0,1,4\" u=\"2147483647\" i=\"0\" />", "bad glyph spacing"},
        {"<c c=\"a\" r=\"0,0,1,4\" o=\"-20000\" i=\"0\" />", "bad glyph spacing"},
        {"", "no glyphs"},
        {"<Texture index=\"2000000000\" filename=\"glyphs.tga\" /><c c=\"a\" r=\"0,0,1,1\" />",
         "bad texture index"},
        {"<Texture index=\"1\" filename=\"none.tga\" /><c c=\"a\" r=\"0,0,1,1\" />",
         "Unable to load all textures in the font, aborting"},
        {"<Texture index=\"1\" filename=\"/etc/passwd\" /><c c=\"a\" r=\"0,0,1,1\" />",
         "Unable to load all textures in the font, aborting"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "bad" + std::to_string(n++) + ".xml";
        writeText(name, head + c.body + "</font>");
        log.messages.clear();
        // A refused description falls back to reading the file as an image, which fails too.
        EXPECT_EQ(env->getFont(dir.file(name).c_str()), nullptr) << c.body;
        EXPECT_TRUE(log.contains(c.message)) << c.body << "\n" << log.text();
    }
}

TEST_F(GUIFont, GeneratedBundleFontLoadsInBothForms)
{
    ASSERT_TRUE(writeBundleFont());
    IGUIFont* markers = env->getFont(dir.file("guifont.png").c_str());
    ASSERT_NE(markers, nullptr) << log.text();
    EXPECT_EQ(static_cast<CGUIFont*>(markers)->getAreaCount(), 95u);
    IGUIFont* xml = env->getFont(dir.file("guifont.xml").c_str());
    ASSERT_NE(xml, nullptr) << log.text();
    EXPECT_EQ(static_cast<CGUIFont*>(xml)->getAreaCount(), 95u + 96u);

    // The two forms render the same face: same line height, same advances for ASCII.
    EXPECT_EQ(markers->getDimension(L"Hello, GUI!"), xml->getDimension(L"Hello, GUI!"));
    EXPECT_GT(markers->getDimension(L"W").Width, markers->getDimension(L"i").Width);
    EXPECT_EQ(markers->getDimension(L"A\nB").Height, 2 * markers->getDimension(L"A").Height);
    // Latin-1 only in the description; the marker form shows the space for it.
    EXPECT_NE(xml->getSpriteNoFromChar(L"\u00e9"), xml->getSpriteNoFromChar(L" "));
    EXPECT_EQ(markers->getSpriteNoFromChar(L"\u00e9"), markers->getSpriteNoFromChar(L" "));
}
