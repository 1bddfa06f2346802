// A page of English and of Japanese text drawn on Mesa with the bundle's fonts, compared with
// tests/golden/text_page_en.png and text_page_jp.png. The texts are the test's own, so the comparison
// follows the fonts and the layout only; a change of the bundle's fonts needs new references
// (TESSIM_UPDATE_GOLDEN=1, checked by eye). Tolerance: every channel within 2.
#include "CFont.h"
#include "GLKitFixture.h"
#include <string>

using namespace kit_test;
using ostrel::video::SColor;

namespace
{
const unsigned short* T(const char16_t* s)
{
    return reinterpret_cast<const unsigned short*>(s);
}

void drawPage(GLKitFixture& f, Root* root, Graphics* g, const char16_t* title, const char16_t* page)
{
    root->m_pFonts[2]->DrawString(g, T(title), 120, 4, 1);
    CFont* body = root->m_pFonts[0];
    body->InitPage(T(page), 220);
    body->DrawPage(g, T(page), 10, 30, 0, 0, -1);
    root->m_pFonts[3]->DrawNumber(g, -42, 230, 140, 8 | 0x20);
    root->m_pFonts[4]->DrawNumber(g, 109, 10, 140, 0x20);
    (void)f;
}
} // namespace

TEST_F(GLKitFixture, GLEnglishPageMatchesTheGoldenImage)
{
    open(240, 144);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
    root->LoadLanguage(LANGUAGE_EN);
    ASSERT_NE(root->m_pFonts[0], nullptr);
    beginFrame(SColor(255, 0x1B, 0x2A, 0x4A));
    drawPage(*this, root, graphics, u"Tessim",
             u"Place your pieces corner to corner, never side by side. \\<Red\\> and \\yyellow\\> "
             u"marks, a back\\\\slash, a|break|able|word and\na new line.");
    root->m_pFonts[0]->SetTextColor(SColor(0xFFFFFFFFu));
    endFrame();
    compareWithGolden("text_page_en", 2);
}

TEST_F(GLKitFixture, GLJapanesePageMatchesTheGoldenImage)
{
    open(240, 144);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
    root->LoadLanguage(LANGUAGE_JP);
    ASSERT_NE(root->m_pFonts[0], nullptr);
    ASSERT_NE(root->m_pFonts[0]->m_pGLFont, nullptr);
    beginFrame(SColor(255, 0x1B, 0x2A, 0x4A));
    drawPage(
        *this, root, graphics, u"\u904a\u3073\u65b9",
        u"\u5404\u30ab\u30e9\u30fc\u306f|\u30d4\u30fc\u30b9\u3092|\u6301\u3063\u3066\u3044\u307e\u3059\u3002"
        u"\u6700\u521d\u306e|\u30d4\u30fc\u30b9\u306f|\u30b9\u30bf\u30fc\u30c8|\u30de\u30b9\u3092|"
        u"\u8986\u3046\u3088\u3046\u306b|\u7f6e\u304d\u307e\u3059\u3002\n\\<\u30b2\u30fc\u30e0\\>"
        u"\u7d42\u4e86");
    endFrame();
    compareWithGolden("text_page_jp", 2);
}
