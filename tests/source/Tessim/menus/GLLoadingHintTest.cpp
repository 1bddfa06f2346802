// The loading screen's hint with a small picture inside its words (the piece in "Stuck? Tap [ ] to see where
// it fits."), on Mesa with the generated bundle: in every language the picture is drawn in the gap that the
// font leaves for it, on the same line as the words around it, and nowhere else.
#include "../GLAppFixture.h"
#include "Common/CFont.h"
#include "MenuPaint.h"
#include "iPhone/CustomControl.h"
#include "iPhone/MenuTextField.h"
#include "menus/LoadScreenMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using ostrel::video::SColor;

const char* const kLanguageNames[8] = {"English", "French",   "Spanish", "German",
                                       "Italian", "Japanese", "Chinese", "Korean"};
const int kIconHint = 224;
const unsigned short kGapMark = 0x00A4;

class GLLoadingHint : public tessim_test::GLAppFixture
{
protected:
    ~GLLoadingHint() override
    {
        app.reset();
        RemoveShellTextFields();
    }
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/in_game_res.bsprite").good();
    }
    void TearDown() override
    {
        if (Root::Get()) Root::Get()->LoadLanguage(LANGUAGE_EN);
    }
    // The loading screen's items painted alone on a black screen.
    std::vector<SColor> PaintItems(CMenu* menu)
    {
        ostrel::video::IVideoDriver* driver = Root::Get()->m_pVideoDriver;
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
        MenuPaint::SetClip(0, 0, 320, 480);
        menu->DrawItems();
        driver->endScene2D();
        driver->endScene();
        std::vector<SColor> pixels;
        ostrel::video::IImage* shot = driver->createScreenShot();
        if (!shot) return pixels;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(shot->getPixel(x, y));
        shot->drop();
        return pixels;
    }
};

// The small piece is blue; the words are white (grey where anti-aliased, or with a grey outline).
bool IconPixel(SColor c)
{
    return c.b > 100 && c.b > c.r + 60;
}
bool WordPixel(SColor c)
{
    return c.r > 90 && std::abs(int(c.r) - int(c.b)) < 40;
}
} // namespace

TEST_F(GLLoadingHint, GLTheIconSitsInTheGapOfItsLineInEveryLanguage)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no in-game sheet or touch.txt";
    ASSERT_NO_FATAL_FAILURE(OpenScreen(Options(true), "en"));
    InstallShellTextFields();
    ASSERT_NO_FATAL_FAILURE(StartApp());
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    menus->DoChangeMenu(MenuLoadScreen, 0);
    Frames(2);
    ASSERT_EQ(Menu(), MenuLoadScreen);
    auto* load = static_cast<CLoadScreenMenu*>(menus->GetCurMenu());
    for (int steps = 0; !load->m_bLoaded && steps < 60; ++steps)
        Frames(1);
    ASSERT_TRUE(load->m_bLoaded);
    load->m_nHintText = kIconHint;
    load->m_nFadeInTime = -1;

    for (int lang = 0; lang < 8; ++lang)
    {
        SCOPED_TRACE(kLanguageNames[lang]);
        Root* root = Root::Get();
        root->LoadLanguage(static_cast<GameLanguage>(lang));
        load->m_nPaintCount = 25; // the blinking prompt is off
        const std::vector<SColor> shot = PaintItems(load);
        ASSERT_EQ(shot.size(), 320u * 480u);

        // Where the font put the gap: the hint's lines as the screen laid them out, at (30, 120), or at
        // (30, 110) for a hint too long for the wider spacing.
        CFont* font = root->m_pFonts[0];
        const unsigned short* hint = root->GetString(kIconHint);
        ASSERT_NE(hint, nullptr);
        int at = 0;
        while (hint[at] && hint[at] != kGapMark)
            ++at;
        ASSERT_EQ(hint[at], kGapMark) << "the hint has no gap";
        const int lines = font->m_nLineCount;
        int line = 0;
        while (line < lines - 1 && font->m_nLineEnd[line] <= at)
            ++line;
        const int start = line > 0 ? font->m_nLineEnd[line - 1] : 0;
        int end = font->m_nLineEnd[line];
        while (end > at + 1 && (hint[end - 1] == ' ' || hint[end - 1] == '\n'))
            --end;
        font->m_nStart = start;
        font->m_nEnd = at;
        const int before = at > start ? font->UpdateStringSize(hint) : 0;
        font->m_nEnd = end;
        const int measured = font->UpdateStringSize(hint);
        font->m_nStart = font->m_nEnd = -1;
        const unsigned short mark[] = {kGapMark, 0};
        const int markAdvance = font->UpdateStringSize(mark);
        const int height = font->GetHeight(), spacing = font->GetLineSpacing();
        const int top = 200 / lines - height > 5 ? 120 : 110;
        const int gapX = 30 + before, gapW = font->GetCharSpacing() + 25;
        // The gap is drawn wider than line breaking measures it; its line still keeps to the hint's width.
        EXPECT_LE(measured - markAdvance + gapW, 260) << "the line of the gap runs past the hint's width";
        const int lineY = top + line * (height + spacing);

        // Where the icon was drawn.
        int left = 320, right = -1, upper = 480, lower = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 320; ++x)
                if (IconPixel(shot[y * 320 + x]))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    upper = std::min(upper, y);
                    lower = std::max(lower, y);
                }
        ASSERT_GE(right, 0) << "no icon drawn";
        const std::string where = "gap x " + std::to_string(gapX) + "-" + std::to_string(gapX + gapW - 1) +
                                  " on line " + std::to_string(line) + " (y " + std::to_string(lineY) + "-" +
                                  std::to_string(lineY + height - 1) + "); icon x " + std::to_string(left) +
                                  "-" + std::to_string(right) + ", y " + std::to_string(upper) + "-" +
                                  std::to_string(lower);
        // Inside the gap, centred on its line's height and clear of the lines above and below.
        EXPECT_GE(left, gapX) << where;
        EXPECT_LT(right, gapX + gapW) << where;
        const int middle = (upper + lower) / 2;
        EXPECT_GE(middle, lineY) << where;
        EXPECT_LT(middle, lineY + height) << where;
        EXPECT_GE(upper, lineY - spacing) << where;
        EXPECT_LT(lower, lineY + height + spacing) << where;

        // Words stand beside the gap on that line.
        int words = 0;
        for (int y = lineY; y < lineY + height; ++y)
            for (int x = std::max(0, gapX - 12); x < std::min(320, gapX + gapW + 12); ++x)
                if ((x < gapX || x >= gapX + gapW) && WordPixel(shot[y * 320 + x])) ++words;
        EXPECT_GT(words, 0) << "no words beside the gap: " << where;
    }
}
