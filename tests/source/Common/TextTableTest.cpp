// Text tables by language: the file read field by field, the character substitutions, the checks of
// counts and format texts, and the switching of languages with their fonts.
#include "CFont.h"
#include "KitFixture.h"
#include <string>

using namespace kit_test;

namespace
{
std::vector<unsigned char> table(const std::vector<std::u16string>& texts, int count = -1)
{
    const int n = count < 0 ? static_cast<int>(texts.size()) : count;
    std::vector<unsigned char> b = {static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    for (const std::u16string& t : texts)
    {
        for (char16_t c : t)
        {
            b.push_back(static_cast<unsigned char>(c));
            b.push_back(static_cast<unsigned char>(c >> 8));
        }
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}
std::u16string S(const unsigned short* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}
} // namespace

TEST_F(KitFixture, TextTableIsABigEndianCountThenLittleEndianTexts)
{
    // 2 texts: "Hi", "" (0x00 0x02 is the count; each unit low byte first).
    const std::vector<unsigned char> bytes = {0x00, 0x02, 'H', 0x00, 'i', 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_TRUE(root->LoadTextFromMemory(bytes.data(), bytes.size(), LANGUAGE_DE));
    EXPECT_EQ(root->m_nStringCount, 2);
    EXPECT_EQ(S(root->GetString(0)), u"Hi");
    EXPECT_EQ(S(root->GetString(1)), u"");
    EXPECT_FALSE(log.hasLevel(ostrel::ELL_ERROR));
    // Outside the table: an empty text, logged once.
    EXPECT_EQ(S(root->GetString(2)), u"");
    EXPECT_EQ(S(root->GetString(-1)), u"");
    int reports = 0;
    for (const tessim_test::LoggedMessage& m : log.messages)
        reports += m.text.find("not in the text table") != std::string::npos;
    EXPECT_EQ(reports, 1);
    // No table at all.
    root->FreeText();
    EXPECT_EQ(S(root->GetString(0)), u"");
}

TEST_F(KitFixture, TextTablesThatDoNotHoldWhatTheyCountAreSafe)
{
    // An odd size, no count: refused.
    const std::vector<unsigned char> odd = {0x00, 0x01, 'a', 0x00, 0x00};
    EXPECT_FALSE(root->LoadTextFromMemory(odd.data(), odd.size(), LANGUAGE_EN));
    EXPECT_EQ(root->m_pStrings, nullptr);
    EXPECT_FALSE(root->LoadTextFromMemory(odd.data(), 1, LANGUAGE_EN));
    // Fewer texts than counted, the last without its terminator: the missing ones are empty.
    std::vector<unsigned char> shortTable = table({u"one", u"two"}, 4);
    shortTable.resize(shortTable.size() - 2);
    ASSERT_TRUE(root->LoadTextFromMemory(shortTable.data(), shortTable.size(), LANGUAGE_EN));
    EXPECT_EQ(S(root->GetString(1)), u"two");
    EXPECT_EQ(S(root->GetString(2)), u"");
    EXPECT_EQ(S(root->GetString(3)), u"");
    // A count of 0: an empty table.
    const std::vector<unsigned char> none = {0x00, 0x00};
    ASSERT_TRUE(root->LoadTextFromMemory(none.data(), none.size(), LANGUAGE_EN));
    EXPECT_EQ(root->m_nStringCount, 0);
    EXPECT_EQ(S(root->GetString(0)), u"");
}

TEST_F(KitFixture, LanguagesSubstituteTheirCharacters)
{
    const std::u16string text = u"L\u2019\u00c9t\u00c9 \u00e0 \u00c0\u00c7\u00db\u00c1";
    const std::vector<unsigned char> bytes = table({text});
    const struct
    {
        GameLanguage language;
        std::u16string shown;
    } cases[] = {
        {LANGUAGE_EN, u"L'\u00c9t\u00c9 \u00e0 \u00c0\u00c7\u00db\u00c1"},
        {LANGUAGE_FR, u"L\u015fEtE \u00e0 ACU\u00c1"}, // capitals lose their accents; small letters keep them
        {LANGUAGE_DE, text},
        {LANGUAGE_JP, text},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(root->LoadTextFromMemory(bytes.data(), bytes.size(), c.language));
        EXPECT_EQ(S(root->GetString(0)), c.shown) << c.language;
    }
}

TEST_F(KitFixture, FormatTextsAreCutWhereTheyAskForOtherValues)
{
    std::vector<std::u16string> texts(421, u"plain %d %s");
    texts[420] = u"%s left";      // takes the name it is given
    texts[234] = u"%d joined %s"; // would read a number that is not passed
    texts[291] = u"%s and %s";    // would read a second name
    texts[399] = u"%d/%02d%%";    // two numbers and a percent sign: as given
    texts[392] = u"CPU %5ld";     // a number with width and length
    texts[401] = u"Team %s";      // would take a number as a text
    texts[400] =
        u"%s (%s) %q %d"; // title and page counter; the formatter stops at %q: nothing after it is read
    const std::vector<unsigned char> bytes = table(texts);
    ASSERT_TRUE(root->LoadTextFromMemory(bytes.data(), bytes.size(), LANGUAGE_EN));
    EXPECT_EQ(S(root->GetString(420)), u"%s left");
    EXPECT_EQ(S(root->GetString(234)), u"");
    EXPECT_EQ(S(root->GetString(291)), u"%s and ");
    EXPECT_EQ(S(root->GetString(399)), u"%d/%02d%%");
    EXPECT_EQ(S(root->GetString(392)), u"CPU %5ld");
    EXPECT_EQ(S(root->GetString(401)), u"Team ");
    EXPECT_EQ(S(root->GetString(400)), u"%s (%s) %q %d");
    EXPECT_EQ(S(root->GetString(5)), u"plain %d %s"); // texts nobody formats stay as they are
    EXPECT_TRUE(log.contains("Text 234 asks for other values"));
}

TEST_F(KitFixture, SwitchingLanguagesLoadsTablesAndRebuildsFontsAcrossScripts)
{
    writeFile("en.bin", table({u"It\u2019s"}));
    writeFile("fr.bin", table({u"\u00c9t\u00e9"}));
    writeFile("jp.bin", table({u"\u3042"}));
    EXPECT_EQ(root->m_eLanguage, LANGUAGE_NONE);
    root->LoadLanguage(LANGUAGE_EN);
    EXPECT_EQ(root->m_eLanguage, LANGUAGE_EN);
    EXPECT_EQ(S(root->GetString(0)), u"It's");
    CFont* latin[Root::FONT_NUM];
    for (int i = 0; i < Root::FONT_NUM; ++i)
    {
        latin[i] = root->m_pFonts[i];
        ASSERT_NE(latin[i], nullptr);
        EXPECT_EQ(latin[i]->m_pGLFont, nullptr);
        EXPECT_FALSE(latin[i]->m_bBreakNonAscii);
    }
    EXPECT_EQ(latin[0]->m_nSpaceWidth, 7);
    EXPECT_EQ(latin[1]->m_nSpaceWidth, 10);
    const int charSpacing[5] = {-1, -2, -1, 0, 0}, lineSpacing[5] = {3, 3, 6, 1, 1};
    for (int i = 0; i < Root::FONT_NUM; ++i)
    {
        EXPECT_EQ(latin[i]->GetCharSpacing(), charSpacing[i]) << i;
        EXPECT_EQ(latin[i]->GetLineSpacing(), lineSpacing[i]) << i;
    }
    // The same language again changes nothing; another Latin one keeps the fonts.
    root->LoadLanguage(LANGUAGE_EN);
    root->LoadLanguage(LANGUAGE_FR);
    EXPECT_EQ(S(root->GetString(0)), u"Et\u00e9");
    for (int i = 0; i < Root::FONT_NUM; ++i)
        EXPECT_EQ(root->m_pFonts[i], latin[i]);
    // Japanese: glyph fonts in every slot, with the Japanese spacings.
    root->LoadLanguage(LANGUAGE_JP);
    EXPECT_EQ(S(root->GetString(0)), u"\u3042");
    for (int i = 0; i < Root::FONT_NUM; ++i)
    {
        ASSERT_NE(root->m_pFonts[i], nullptr);
        EXPECT_NE(root->m_pFonts[i]->m_pGLFont, nullptr);
        EXPECT_EQ(root->m_pFonts[i]->m_pSprite, nullptr);
        EXPECT_FALSE(root->m_pFonts[i]->m_bBreakNonAscii);
    }
    EXPECT_EQ(root->m_pFonts[0]->GetLineSpacing(), -4);
    EXPECT_EQ(root->m_pFonts[1]->m_pGLFont->m_nOriginX, 1);
    EXPECT_EQ(root->m_pFonts[1]->m_pGLFont->m_nOriginY, 1);
    EXPECT_EQ(root->m_pFonts[4]->GetCharSpacing(), 1);
    // Korean without a text file: no table, but the language and fonts change.
    root->LoadLanguage(LANGUAGE_KO);
    EXPECT_EQ(root->m_eLanguage, LANGUAGE_KO);
    EXPECT_EQ(root->m_pStrings, nullptr);
    EXPECT_EQ(S(root->GetString(0)), u"");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(root->m_pFonts[i]->m_bBreakNonAscii) << "Korean breaks between its words only";
    EXPECT_EQ(root->m_pFonts[2]->m_pGLFont->m_nOffsetY, 2);
    // Back to French: sprite fonts again.
    root->LoadLanguage(LANGUAGE_FR);
    EXPECT_NE(root->m_pFonts[0]->m_pSprite, nullptr);
    EXPECT_EQ(root->m_pFonts[0]->m_pGLFont, nullptr);
}

TEST_F(KitFixture, ChineseOutlinesItsSmallFontAndBorrowsTheKoreanOnes)
{
    root->LoadLanguage(LANGUAGE_SC);
    EXPECT_TRUE(root->m_pFonts[0]->m_pGLFont->m_bOutline);
    EXPECT_FALSE(root->m_pFonts[1]->m_pGLFont->m_bOutline);
    EXPECT_TRUE(root->m_pFonts[3]->m_bBreakNonAscii);
    // The glyph files it looked for (all missing here) name the Korean orange and mini fonts.
    EXPECT_TRUE(log.contains("font_kr_orange.bin"));
    EXPECT_TRUE(log.contains("font_kr_mini.bin"));
    EXPECT_TRUE(log.contains("font_cn_small.bin"));
}
