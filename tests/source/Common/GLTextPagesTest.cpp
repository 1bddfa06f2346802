// The generated bundle's texts and fonts on the real GL driver: for every language, a title and a help page
// laid out and drawn as the help menu does, captured to <build>/captures/text_<lang>.png for review. Every
// character of the page resolves to a real glyph (never the unknown glyph of the Latin sheets, never glyph 0
// of the glyph fonts), and the page puts ink on the screen.
#include "CFont.h"
#include "CGLFont.h"
#include "GLKitFixture.h"
#include "UString.h"
#include <cstdio>
#include <sys/stat.h>

using namespace kit_test;
using ostrel::video::SColor;

namespace
{
const char* const kCodes[LANGUAGE_NUM] = {"en", "fr", "es", "de", "it", "jp", "sc", "ko"};

class GLTextPages : public GLKitFixture
{
protected:
    // Counts the page's characters that the current fonts would draw as a missing glyph.
    int missingGlyphs(CFont* font, const unsigned short* text)
    {
        int missing = 0;
        for (const unsigned short* p = text; *p; ++p)
        {
            const unsigned short c = *p;
            if (c == '\n' || c == ' ' || c == '|' || c == '\\') continue;
            if (font->m_pGLFont)
                missing += font->m_pGLFont->GetCharIndex(c) == 0;
            else
                missing += CFont::FrameOf(c) == CFont::UNKNOWN_FRAME;
        }
        return missing;
    }
};
} // namespace

TEST_F(GLTextPages, GLEveryLanguageDrawsItsHelpPage)
{
    for (int lang = 0; lang < LANGUAGE_NUM; ++lang)
    {
        SCOPED_TRACE(kCodes[lang]);
        open(320, 480);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
        root->LoadLanguage(static_cast<GameLanguage>(lang));
        ASSERT_GT(root->m_nStringCount, 426);
        for (int slot = 0; slot < Root::FONT_NUM; ++slot)
            ASSERT_NE(root->m_pFonts[slot], nullptr);

        CFont* body = root->m_pFonts[0];
        CFont* title = root->m_pFonts[2];
        unsigned short* page = root->GetString(137);
        EXPECT_EQ(missingGlyphs(body, page), 0);
        EXPECT_EQ(missingGlyphs(title, root->GetString(194)), 0);
        EXPECT_GT(body->GetHeight(), 8);

        beginFrame(SColor(255, 0x1B, 0x2A, 0x4A));
        title->DrawString(graphics, 194, 8, 14, 6);
        const int lines = body->InitPage(page, 252);
        EXPECT_GT(lines, 3);
        EXPECT_LT(lines, 40);
        body->DrawPage(graphics, page, 34, 50, 0, 0, -1);
        root->m_pFonts[3]->DrawNumber(graphics, 109, 290, 440, 8);
        root->m_pFonts[4]->DrawNumber(graphics, 12, 170, 440, 0);
        endFrame();

        ostrel::video::IImage* shot = driver->createScreenShot();
        ASSERT_NE(shot, nullptr);
        int ink = 0;
        for (int y = 40; y < 420; ++y)
            for (int x = 0; x < 320; ++x)
                ink += shot->getPixel(x, y).r > 200;
        EXPECT_GT(ink, 2000) << "the page shows almost nothing";
        const std::string dirName = std::string(TESSIM_BUNDLE_DIR) + "/../captures";
        mkdir(dirName.c_str(), 0755);
        const std::string path = dirName + "/text_" + kCodes[lang] + ".png";
        if (ostrel::io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(path.c_str()))
        {
            ostrel::video::IImageWriter* png = ostrel::video::createImageWriterPNG();
            png->writeImage(out, shot);
            png->drop();
            out->drop();
        }
        shot->drop();
        TearDown();
        root = nullptr;
        graphics = nullptr;
        device = nullptr;
    }
}
