// Measuring, line breaking and drawing of texts with a Latin glyph sheet and with a glyph font.
#include "CFont.h"
#include "KitFixture.h"
#include <string>

using namespace kit_test;
using ostrel::core::rect;
using ostrel::video::SColor;

namespace
{
std::u16string U(const char16_t* s)
{
    return std::u16string(s);
}
const unsigned short* T(const std::u16string& s)
{
    return reinterpret_cast<const unsigned short*>(s.c_str());
}

// Every glyph of the sheet is 6 wide and 10 high; with the character spacing of 1 a glyph advances 7, a
// space 10 + 1 and a line is 11 high.
class LatinFont : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        root->m_eLanguage = LANGUAGE_EN;
        SheetWriter w;
        for (int f = 0; f < 166; ++f)
        {
            w.modules.push_back({(f % 32) * 8, (f / 32) * 12, 6, 10});
            w.frames.push_back({0, 0, 6, 10, {{f, 0, 0, 0}}});
        }
        writeFile("font.bsprite", w.bytes());
        addTexture("font.tga", 256, 64);
        font.Load("font.bsprite", "font.tga");
    }
    // The glyph-sheet frame each drawn rectangle shows, from its source rectangle.
    int frameOf(const RecordingDriver::SRectDraw& d) const
    {
        return d.source.UpperLeftCorner.X / 8 + 32 * (d.source.UpperLeftCorner.Y / 12);
    }
    CFont font;
};
} // namespace

TEST_F(LatinFont, MeasuredWidthsAndHeights)
{
    const struct
    {
        std::u16string text;
        int width, height;
    } cases[] = {
        {U(u"Hello"), 35, 10},
        {U(u"\\<He\\>llo"), 35, 10}, // colour markup: no width
        {U(u"a\\\\b"), 21, 10},      // two backslashes: one glyph
        {U(u"a\\"), 14, 10},         // a last backslash is a glyph
        {U(u"a\\qb"), 28, 10},       // so is one before any other character
        {U(u"a|b"), 14, 10},         // the optional break has no width
        {U(u"a b"), 25, 10},         // a space advances 10 + 1
        {U(u"ab\ncde"), 21, 21},
        {U(u"ab\n"), 14, 10},         // a trailing line feed adds no height
        {U(u"\u00a4\u00b2"), 14, 10}, // measured as ordinary glyphs
        {U(u""), 0, 10},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(font.UpdateStringSize(T(c.text)), c.width);
        EXPECT_EQ(font.m_nStringWidth, c.width);
        EXPECT_EQ(font.m_nStringHeight, c.height);
    }
    EXPECT_EQ(font.UpdateStringSize(-42), 21);
    EXPECT_EQ(font.UpdateStringSize(0), 7);
    EXPECT_EQ(font.UpdateStringSize(-2147483647 - 1), 77);
    // A part of the text only.
    font.m_nStart = 1;
    font.m_nEnd = 3;
    EXPECT_EQ(font.UpdateStringSize(T(U(u"Hello"))), 14);
}

TEST_F(LatinFont, LinesBreakAtTheirLastBreakPoint)
{
    const struct
    {
        std::u16string text;
        int width;
        std::vector<int> ends;
    } cases[] = {
        // Hello + space + world is 81 wide: below that, the first line ends after the space.
        {U(u"Hello world"), 80, {6, 11}},
        {U(u"Hello world"), 81, {11}},
        // A first word wider than the line stays on it.
        {U(u"Helloworld foo"), 20, {11, 14}},
        {U(u"ab|cd"), 20, {2, 5}},
        {U(u"ab\ncd\n"), 100, {3, 6, 6}},
        {U(u"\\<red\\> and \\\\ more"), 50, {8, 15, 19}},
        {U(u""), 50, {0}},
    };
    for (const auto& c : cases)
    {
        const int lines = font.InitPage(T(c.text), c.width);
        ASSERT_EQ(lines, static_cast<int>(c.ends.size())) << c.width;
        EXPECT_EQ(font.m_nLineCount, lines);
        for (int k = 0; k < lines; ++k)
            EXPECT_EQ(font.m_nLineEnd[k], c.ends[k]) << k;
        EXPECT_EQ(font.m_nStringHeight, 11 * (lines - 1) + 11);
    }
}

TEST_F(LatinFont, APageNeverHoldsMoreThanTwoHundredLines)
{
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"ab\n";
    EXPECT_EQ(font.InitPage(T(text), 100), CFont::MAX_LINES);
    EXPECT_EQ(font.m_nLineEnd[CFont::MAX_LINES - 1], 900);
    std::u16string words;
    for (int i = 0; i < 300; ++i)
        words += u"ab ";
    EXPECT_EQ(font.InitPage(T(words), 10), CFont::MAX_LINES);
    driver->clear();
    font.DrawPage(graphics, T(words), 0, 0, 0, 0, 0);
    EXPECT_EQ(driver->rects.size(), 600u);
}

TEST_F(LatinFont, StringsDrawWithAnchorsColoursAndGaps)
{
    font.DrawString(graphics, T(U(u"A\\<B\\yC\\>D")), 100, 50, 1 | 0x20);
    ASSERT_EQ(driver->rects.size(), 4u);
    // 28 wide, 10 high: centred on 100, bottom at 50.
    EXPECT_EQ(driver->rects[0].dest, rect<int>(86, 40, 92, 50));
    EXPECT_EQ(frameOf(driver->rects[0]), 0);
    EXPECT_EQ(driver->rects[1].colours[0], SColor::fromR8G8B8A8Word(0xFF0000FFu));
    EXPECT_EQ(driver->rects[2].colours[0], SColor::fromR8G8B8A8Word(0xFF00FFFFu));
    EXPECT_EQ(driver->rects[3].colours[0], SColor(0xFFFFFFFFu));
    EXPECT_EQ(driver->rects[3].dest.UpperLeftCorner.X, 86 + 21);

    // Gaps: the currency sign leaves spacing + 25, the superscript two its advance; a bar nothing; a
    // line feed goes back to the anchored x. Codes past the table show the unknown glyph.
    driver->clear();
    font.DrawString(graphics, T(U(u"a\u00a4b\u00b2c|d\ne\u2019")), 10, 20, 0);
    ASSERT_EQ(driver->rects.size(), 6u);
    const int xs[6] = {10, 10 + 7 + 26, 43 + 7 + 7, 57 + 7, 10, 17};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(driver->rects[i].dest.UpperLeftCorner.X, xs[i]) << i;
    EXPECT_EQ(driver->rects[4].dest.UpperLeftCorner.Y, 31);
    EXPECT_EQ(frameOf(driver->rects[5]), CFont::UNKNOWN_FRAME);

    // An unclosed colour markup leaves the font red for the next call.
    font.DrawString(graphics, T(U(u"\\<x")), 0, 0, 0);
    driver->clear();
    font.DrawString(graphics, T(U(u"y")), 0, 0, 0);
    EXPECT_EQ(driver->rects[0].colours[0], SColor::fromR8G8B8A8Word(0xFF0000FFu));
}

TEST_F(LatinFont, NumbersEndAtTheAnchorWithTheSignLeftOfIt)
{
    font.DrawNumber(graphics, -42, 100, 0, 8);
    ASSERT_EQ(driver->rects.size(), 3u);
    EXPECT_EQ(driver->rects[0].dest.UpperLeftCorner.X, 93); // 2
    EXPECT_EQ(frameOf(driver->rects[0]), 54);
    EXPECT_EQ(driver->rects[1].dest.UpperLeftCorner.X, 86); // 4
    EXPECT_EQ(driver->rects[2].dest.UpperLeftCorner.X, 79); // -
    EXPECT_EQ(frameOf(driver->rects[2]), CFont::MINUS_FRAME);
    driver->clear();
    font.DrawNumber(graphics, 0, 10, 10, 0);
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(frameOf(driver->rects[0]), 52);
}

TEST_F(LatinFont, PagesDrawTheirLinesEachAnchoredByItself)
{
    const std::u16string text = U(u"ab cdef gh");
    ASSERT_EQ(font.InitPage(T(text), 40), 3); // "ab ", "cdef ", "gh"
    font.DrawPage(graphics, T(text), 100, 200, 1 | 2, 0, -1);
    ASSERT_EQ(driver->rects.size(), 8u);
    // Centred block: the first line's top at 200 - (2 x 11) / 2 - 10 / 2.
    EXPECT_EQ(driver->rects[0].dest.UpperLeftCorner.Y, 200 - 11 - 5);
    // Each line centred on its own width ("ab " is 25 wide).
    EXPECT_EQ(driver->rects[0].dest.UpperLeftCorner.X, 100 - 12);
    EXPECT_EQ(driver->rects[2].dest.UpperLeftCorner.X, 100 - 19); // "cdef " is 39 wide
    EXPECT_EQ(font.m_nStart, -1);
    EXPECT_EQ(font.m_nEnd, -1);
    driver->clear();
    font.DrawPage(graphics, T(text), 0, 0, 0, 1, 2);
    EXPECT_EQ(driver->rects.size(), 4u);
    driver->clear();
    font.DrawPage(graphics, T(text), 0, 0, 0, 2, 1); // to <= from: from `from` to the last line
    EXPECT_EQ(driver->rects.size(), 2u);
}

TEST_F(LatinFont, ATextShorterThanItsLayoutIsNotReadPastItsEnd)
{
    ASSERT_EQ(font.InitPage(T(U(u"one two three four five")), 30), 5);
    font.DrawPage(graphics, T(U(u"x")), 0, 0, 0, 0, -1);
    EXPECT_EQ(driver->rects.size(), 1u);
}

namespace
{
// A glyph font of 24-pixel cells on a 256-pixel texture: 10 glyphs a row.
class GlyphFont : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        root->m_eLanguage = LANGUAGE_JP;
        std::vector<unsigned char> bin = {20, 0, 24, 24};
        for (int i = 0; i < 20; ++i)
        {
            bin.push_back(static_cast<unsigned char>(i % 3));      // x offset
            bin.push_back(static_cast<unsigned char>(10 + i % 5)); // width
        }
        writeFile("font_t.bin", bin);
        std::vector<unsigned char> map = {20, 0, 0, 0};
        for (int i = 0; i < 20; ++i)
        {
            const int code = i < 10 ? 0x3041 + i : 0x4E00 + i; // ぁ.. and some ideographs, ascending
            map.push_back(static_cast<unsigned char>(code));
            map.push_back(static_cast<unsigned char>(code >> 8));
        }
        writeFile("font_t.map", map);
        addTexture("font_t.tga", 256, 64);
    }
};
} // namespace

TEST_F(GlyphFont, GlyphsAreFoundByCodeAndDrawnFromTheirCells)
{
    CCustomFont glyphs(2, 1);
    glyphs.LoadFont("font_t");
    ASSERT_EQ(glyphs.GetGlyphCount(), 20);
    ASSERT_EQ(glyphs.GetMapCount(), 20);
    EXPECT_EQ(glyphs.GetFontHeight(), 24);
    EXPECT_EQ(glyphs.GetCharIndex(0x3043), 2);
    EXPECT_EQ(glyphs.GetCharIndex(0x4E00 + 13), 13);
    EXPECT_EQ(glyphs.GetCharIndex(0x4E00 + 19), 19);
    EXPECT_EQ(glyphs.GetCharIndex(0x3041), 0);
    EXPECT_EQ(glyphs.GetCharIndex('A'), 0); // missing: glyph 0
    EXPECT_EQ(glyphs.GetCharWidth(' '), 20);
    EXPECT_EQ(glyphs.GetCharWidth('|'), 20);
    EXPECT_EQ(glyphs.GetCharWidth(0x4E00 + 13), 10 + 13 % 5);
    EXPECT_EQ(glyphs.GetCharWidth(0xFFFF), 10);
    glyphs.Init();
    EXPECT_EQ(glyphs.GetCharWidth('~'), 0);

    glyphs.m_nOffsetY = 2;
    glyphs.DrawChar(0x4E00 + 13, 50, 60, SColor(0xFFFFFFFFu));
    ASSERT_EQ(driver->rects.size(), 1u);
    // Glyph 13: column 3, row 1, x offset 1, width 13.
    EXPECT_EQ(driver->rects[0].source, rect<int>(2 + 72 + 1, 1 + 24, 2 + 72 + 1 + 13, 1 + 48));
    EXPECT_EQ(driver->rects[0].dest, rect<int>(50, 62, 63, 86));
    glyphs.DrawChar(' ', 0, 0, SColor(0xFFFFFFFFu));
    glyphs.DrawChar('|', 0, 0, SColor(0xFFFFFFFFu));
    EXPECT_EQ(driver->rects.size(), 1u);

    // The outline: four grey copies a pixel out, up, left, right, down, then the glyph.
    driver->clear();
    glyphs.m_bOutline = true;
    glyphs.DrawChar(0x3043, 10, 10, SColor(0xFFFFFFFFu));
    ASSERT_EQ(driver->rects.size(), 5u);
    const int offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(driver->rects[i].dest.UpperLeftCorner.X, 10 + offsets[i][0]);
        EXPECT_EQ(driver->rects[i].dest.UpperLeftCorner.Y, 12 + offsets[i][1]);
        EXPECT_EQ(driver->rects[i].colours[0], SColor(200, 100, 100, 100));
    }
    EXPECT_EQ(driver->rects[4].dest.UpperLeftCorner.X, 10);
}

TEST_F(GlyphFont, MapsThatDoNotFitTheirFilesAreRefused)
{
    CCustomFont glyphs(0, 0);
    ASSERT_TRUE(glyphs.LoadMetrics(std::vector<unsigned char>({2, 0, 24, 24, 0, 9, 0, 9}).data(), 8));
    // More codes than glyphs, a count past the file, a negative count.
    const std::vector<std::vector<unsigned char>> maps = {
        {3, 0, 0, 0, 1, 0, 2, 0, 3, 0}, {2, 0, 0, 0, 1, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 0}};
    for (const std::vector<unsigned char>& m : maps)
    {
        EXPECT_FALSE(glyphs.LoadTextMap(m.data(), m.size()));
        EXPECT_EQ(glyphs.GetMapCount(), 0);
        EXPECT_EQ(glyphs.GetCharIndex(1), 0);
    }
    // Metrics shorter than their count.
    EXPECT_FALSE(glyphs.LoadMetrics(std::vector<unsigned char>({3, 0, 24, 24, 0, 9}).data(), 6));
    EXPECT_EQ(glyphs.GetCharWidth('x'), 0);
    // A single code: every character is glyph 0.
    ASSERT_TRUE(glyphs.LoadMetrics(std::vector<unsigned char>({1, 0, 24, 24, 0, 9}).data(), 6));
    ASSERT_TRUE(glyphs.LoadTextMap(std::vector<unsigned char>({1, 0, 0, 0, 0x42, 0x30}).data(), 6));
    EXPECT_EQ(glyphs.GetCharIndex(0x3042), 0);
    EXPECT_EQ(glyphs.GetCharIndex(0x3043), 0);
    // Missing files leave the font empty.
    CCustomFont missing(0, 0);
    missing.LoadFont("no_such_font");
    EXPECT_EQ(missing.GetGlyphCount(), 0);
    missing.DrawChar(0x3042, 0, 0, SColor(0xFFFFFFFFu));
    EXPECT_TRUE(driver->rects.empty());
    EXPECT_TRUE(log.contains("Glyph font"));
}

TEST_F(GlyphFont, IdeographsBreakAnywhereButBeforeClosingMarks)
{
    CFont font;
    font.m_pGLFont = new CCustomFont(0, 0);
    font.m_pGLFont->LoadFont("font_t");
    font.SetCharSpacing(0);
    // Glyph widths 10, 11, 12, 13, 14, 10, ...: ぁ(10) あ(11) ぃ(12) い(13).
    const std::u16string text = U(u"\u3041\u3042\u3043\u3044");
    EXPECT_EQ(font.UpdateStringSize(T(text)), 46);
    EXPECT_EQ(font.GetHeight(), 24);
    ASSERT_EQ(font.InitPage(T(text), 25), 2);
    EXPECT_EQ(font.m_nLineEnd[0], 2);
    // Never before an ideographic full stop or a fullwidth comma: the break goes before the character
    // ahead of it.
    const std::u16string marks = U(u"\u3041\u3042\u3002\u3043");
    ASSERT_EQ(font.InitPage(T(marks), 25), 3);
    EXPECT_EQ(font.m_nLineEnd[0], 1);
    EXPECT_EQ(font.m_nLineEnd[1], 3);
    // Without the non-ASCII rule (Japanese), only spaces, bars and line feeds break.
    font.m_bBreakNonAscii = false;
    EXPECT_EQ(font.InitPage(T(text), 25), 1);

    // While a 3D layer is open glyphs are recorded and drawn at the replay.
    graphics->StartRender3D(ostrel::core::CMatrix4<float>());
    font.DrawString(graphics, T(U(u"\u3041")), 5, 6, 0);
    graphics->EndRender3D();
    EXPECT_TRUE(driver->rects.empty());
    ASSERT_EQ(graphics->m_charQueue[0].size(), 1u);
    graphics->Render3D();
    ASSERT_EQ(driver->rects.size(), 1u);
    EXPECT_EQ(driver->rects[0].dest.UpperLeftCorner.X, 5);
    EXPECT_TRUE(graphics->m_charQueue[0].empty());
}
