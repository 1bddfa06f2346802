#include "../System/PackFixture.h"
#include "Gles/OrvaneFont.h"
#include "RecordingGraphics.h"
#include "System/StringManager.h"

#include <map>

using namespace orvane;
using orvane_test::DrawnRegion;
using orvane_test::RecordingGraphics;
using orvane_test::ResourceFolder;

namespace
{
// Glyph g is module g at source x = 8 g, 10 pixels tall: the space 4 wide, '.' 2, the unknown box 5, every
// other glyph 6. With character spacing 1 a letter advances 7, a space 5, a dot 3.
class OrvaneFontLayout : public ResourceFolder
{
protected:
    void SetUp() override
    {
        ResourceFolder::SetUp();
        runWriter(
            "from tessim_data import ovnsprite as s\n"
            "w = lambda g: 4 if g == 0 else 2 if g == 14 else 5 if g == 160 else 6\n"
            "mods = [(8 * g, 0, w(g), 10) for g in range(219)]\n"
            "open(out('f.bsprite'), 'wb').write(s.encode(mods, [[(g, 0, 0, 0) for g in range(219)]]))\n");
        font.Adopt(orvane_test::SheetFrom(readFile("f.bsprite")).release());
        SetStringSource(nullptr, 0);
    }
    void TearDown() override
    {
        SetStringSource(nullptr, 0);
        ResourceFolder::TearDown();
    }
    // The drawn glyphs as text ('?' for the unknown box, '#' for any other glyph beyond ASCII).
    static std::string Text(const std::vector<DrawnRegion>& drawn)
    {
        std::string s;
        for (const DrawnRegion& d : drawn)
        {
            const int g = d.sx / 8;
            s += g == 160 ? '?' : g < 96 ? static_cast<char>(g + 32) : '#';
        }
        return s;
    }
    static std::vector<int> Glyphs(const std::vector<DrawnRegion>& drawn)
    {
        std::vector<int> out;
        for (const DrawnRegion& d : drawn)
            out.push_back(d.sx / 8);
        return out;
    }
    // The page's lines as drawn, by their y.
    static std::vector<std::string> Lines(const std::vector<DrawnRegion>& drawn)
    {
        std::map<int, std::string> byY;
        for (const DrawnRegion& d : drawn)
            byY[d.y] += Text({d});
        std::vector<std::string> out;
        for (const auto& line : byY)
            out.push_back(line.second);
        return out;
    }
    COrvaneFont font;
    RecordingGraphics g;
};
} // namespace

TEST_F(OrvaneFontLayout, MapsUtf8AndSingleBytesToGlyphs)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<int> glyphs;
    };
    const Case cases[] = {
        {"e with diaeresis in UTF-8", "\xC3\xAB", {192}},
        {"a Latin-1 byte before a letter",
         "\xE9"
         "a",
         {160, 'a' - 32}},
        {"sharp s and inverted question mark", "\xC3\x9F\xC2\xBF", {207, 209}},
        {"euro, trade mark, bullet", "\xE2\x82\xAC\xE2\x84\xA2\xE2\x80\xA2", {213, 216, 217}},
        {"a CJK character is one unknown glyph",
         "\xE6\x88\xBB"
         "A",
         {160, 'A' - 32}},
        {"U+0080 and U+00FD have no glyph", "\xC2\x80\xC3\xBD", {160, 160}},
        {"control codes are skipped",
         "A\x01\x1F"
         "B",
         {'A' - 32, 'B' - 32}},
        {"a sequence cut by the end of the text", "A\xC3", {'A' - 32, 160}},
        {"an acute accent shares the bullet's glyph", "\xC2\xB4", {217}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g.drawn.clear();
        font.DrawString(&g, c.text, 0, 0, 0);
        EXPECT_EQ(Glyphs(g.drawn), c.glyphs);
    }
    // The space draws nothing and advances; every glyph is tinted in the font colour.
    g.drawn.clear();
    font.SetFontColor(0xff102030);
    font.DrawString(&g, "A B.", 10, 5, 0);
    ASSERT_EQ(g.drawn.size(), 3u);
    EXPECT_EQ(g.drawn[0].x, 10);
    EXPECT_EQ(g.drawn[1].x, 10 + 7 + 5);
    EXPECT_EQ(g.drawn[2].x, 10 + 7 + 5 + 7);
    EXPECT_EQ(g.drawn[2].y, 5);
    for (const DrawnRegion& d : g.drawn)
    {
        EXPECT_TRUE(d.tinted);
        EXPECT_EQ(d.color, 0xff102030u);
    }
    EXPECT_FALSE(g.m_bUseColor);
}

TEST_F(OrvaneFontLayout, MeasuresAndAnchors)
{
    font.UpdateStringSizeEN("AB\nC\x01");
    EXPECT_EQ(font.m_width, 14);
    EXPECT_EQ(font.m_height, 10 + 4 + 10);
    font.SetCharSpacing(3); // advances of 9; half the spacing moves the pen right
    struct Case
    {
        int anchor;
        int x, y; // of the first glyph
    };
    for (const Case& c : {Case{0, 101, 50}, Case{kOvnAnchorRight | kOvnAnchorBottom, 100 - 18 + 1, 40},
                          Case{kOvnAnchorHCenter | kOvnAnchorVCenter, 100 - 9 + 1, 45}, Case{20, 101, 50}})
    {
        SCOPED_TRACE(c.anchor);
        g.drawn.clear();
        font.DrawString(&g, "AB", 100, 50, c.anchor);
        ASSERT_EQ(g.drawn.size(), 2u);
        EXPECT_EQ(g.drawn[0].x, c.x);
        EXPECT_EQ(g.drawn[0].y, c.y);
    }
    // A line break returns the pen to the line's start, one line height lower.
    g.drawn.clear();
    font.DrawString(&g, "A\nB", 0, 0, 0);
    ASSERT_EQ(g.drawn.size(), 2u);
    EXPECT_EQ(g.drawn[1].x, g.drawn[0].x);
    EXPECT_EQ(g.drawn[1].y, 14);
}

TEST_F(OrvaneFontLayout, WrapsWordsAndBreaksLongOnes)
{
    struct Case
    {
        const char* text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"AAA BBB CCC", 40, {"AAA", "BBB", "CCC"}},
        {"AAA BBB CCC", 60, {"AAABBB", "CCC"}}, // the space between draws nothing
        {"ABCDEFGH", 30, {"ABCD", "EFGH"}},     // broken inside the word: E starts the next line
        {"AB\nCD", 200, {"AB", "CD"}},
        {"AA", 3, {"A", "A"}},                         // a glyph wider than the line still moves on
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 15, {"##", "#"}}, // breaks fall between whole characters
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font.InitPage(c.text, c.maxWidth), static_cast<int>(c.lines.size()));
        g.drawn.clear();
        font.DrawPage(&g, c.text, 0, 0, 0, 0);
        EXPECT_EQ(Lines(g.drawn), c.lines);
    }
    EXPECT_EQ(font.InitPage("", 10), 1);
}

TEST_F(OrvaneFontLayout, CutsPagesAndAnchorsThemByTheirLines)
{
    const char* five = "A\nB\nC\nD\nE";
    ASSERT_EQ(font.InitPage(five, 100), 5);
    font.DrawPage(&g, five, 0, 0, 0, 3);
    EXPECT_EQ(Lines(g.drawn), (std::vector<std::string>{"A", "B", "..."}));
    ASSERT_EQ(g.drawn.size(), 5u);
    EXPECT_EQ(g.drawn[2].y, 2 * 14); // the dots stand where the third line would

    // Bottom anchored: the last line's top stands at y less its own height.
    g.drawn.clear();
    font.DrawPage(&g, five, 0, 100, kOvnAnchorBottom, 0);
    ASSERT_EQ(g.drawn.size(), 5u);
    EXPECT_EQ(g.drawn[4].y, 100 - 10);
    EXPECT_EQ(g.drawn[0].y, 100 - 4 * 14 - 10);

    // Lines wholly above the clip, or more than a line below it, are left out.
    g.drawn.clear();
    g.SetClip(0, 20, 480, 10);
    font.DrawPage(&g, five, 0, 0, 0, 0);
    EXPECT_EQ(Lines(g.drawn), (std::vector<std::string>{"B", "C", "D"}));
}

TEST_F(OrvaneFontLayout, CutsToAWidthWithDots)
{
    struct Case
    {
        const char* text;
        int maxWidth;
        const char* drawn;
    };
    for (const Case& c : {Case{"ABCDEFGH", 42, "ABCDE.."}, Case{"ABCDEFGH", 56, "ABCDEFGH"},
                          Case{"ABC DEFG", 35, "ABC..."}, Case{"ABCDEFGH", 1, "."}})
    {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.maxWidth);
        g.drawn.clear();
        font.DrawString(&g, c.text, 0, 0, 0, c.maxWidth);
        EXPECT_EQ(Text(g.drawn), c.drawn);
        font.UpdateStringSizeEN(c.drawn);
        if (std::string(c.drawn) != ".")
        {
            EXPECT_LE(font.m_width, c.maxWidth);
        }
    }
    g.drawn.clear();
    font.DrawString(&g, "", 0, 0, 0, 10);
    font.DrawString(&g, nullptr, 0, 0, 0, 10);
    EXPECT_TRUE(g.drawn.empty());
}

TEST_F(OrvaneFontLayout, MarqueeMovesLeftAndStartsAgain)
{
    struct ClipSeen : RecordingGraphics
    {
        void DrawRegion(COrvaneImage* i, int sx, int sy, int w, int h, int t, int x, int y,
                        unsigned f) override
        {
            clips.push_back({m_clipLeft, m_clipTop, m_clipRight, m_clipBottom});
            RecordingGraphics::DrawRegion(i, sx, sy, w, h, t, x, y, f);
        }
        std::vector<std::vector<int>> clips;
    } seen;
    font.UpdateStringSizeEN("AB"); // 14 wide
    std::vector<int> xs;
    for (int step = 0; step < 66; ++step)
    {
        seen.drawn.clear();
        font.DrawScrollString(&seen, "AB", 20, 30, 100);
        xs.push_back(seen.drawn.at(0).x);
    }
    EXPECT_EQ(xs[0], 20 + 50 - 1);
    EXPECT_EQ(xs[1], 20 + 50 - 2);
    EXPECT_EQ(xs[63], 20 + 50 - 64); // past the left edge by the text's width
    EXPECT_EQ(xs[64], 20 + 50);      // and again from the middle
    EXPECT_EQ(seen.clips.back(), (std::vector<int>{20, 30, 120, 40}));
    EXPECT_EQ(seen.m_clipRight, 480); // restored after each step
}

TEST_F(OrvaneFontLayout, FindsWhereALinkLiesInWrappedText)
{
    const char* text = "AAA BBB CCC";
    struct Case
    {
        int start, end;
        std::vector<int> out;
    };
    // Line height 14; "AAA " is 26 wide; the last line holds "CCC" 20 wide after its break.
    for (const Case& c :
         {Case{4, 11, {10 + 26, 20, 10 + 20, 20 + 2 * 14}}, Case{0, 3, {10, 20, 10 + 21, 20}}})
    {
        int out[4] = {-1, -1, -1, -1};
        EXPECT_EQ(font.InitLinkPosition(text, 10, 20, 40, c.start, c.end, out), 3);
        EXPECT_EQ(std::vector<int>(out, out + 4), c.out);
    }
    int untouched[4] = {7, 7, 7, 7};
    EXPECT_EQ(font.InitLinkPosition(nullptr, 0, 0, 40, 0, 1, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
}

TEST_F(OrvaneFontLayout, GroupsNumbersByLanguage)
{
    struct Case
    {
        int language;
        int value;
        const char* drawn;
    };
    const Case cases[] = {
        {0, 1234, "1,234"},          {1, 1234, "1,234"}, {2, 1234, "1.234"},   {3, 1234, "1234"},
        {5, 1234, "1234"},           {4, 1234, "1 234"}, {3, 12345, "12 345"}, {0, 123456, "123,456"},
        {0, -1234567, "-1,234,567"}, {2, 999, "999"},    {0, 0, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        SetStringSource(nullptr, c.language);
        g.drawn.clear();
        font.DrawNumber(&g, c.value, 100, 0, 0);
        // Rebuild the text from the pen positions, a space where a gap of a space's advance is left.
        std::string s;
        for (size_t i = g.drawn.size(); i-- > 0;)
        {
            if (!s.empty() && i + 1 < g.drawn.size() && g.drawn[i].x - g.drawn[i + 1].x > 7) s += ' ';
            s += Text({g.drawn[i]});
        }
        EXPECT_EQ(s, c.drawn);
    }
    SetStringSource(nullptr, 0);
    font.UpdateStringSize(123456);
    EXPECT_EQ(font.m_width, 6 * 7 + 7); // one separator
    EXPECT_EQ(font.m_height, 10);
    // The '-' stands outside a right-anchored number's box.
    g.drawn.clear();
    font.DrawNumber(&g, -5, 100, 0, kOvnAnchorRight);
    ASSERT_EQ(g.drawn.size(), 2u);
    EXPECT_EQ(g.drawn[0].x, 100 - 7);
    EXPECT_EQ(g.drawn[1].x, 100 - 14);
}
