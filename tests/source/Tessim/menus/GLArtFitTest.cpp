// Whether the bundle's pictures fit the places the screens give them, on Mesa with the generated bundle:
// each element is painted alone on a black screen and what it covered is compared with what another
// covered. The places are the screens' own; the pictures are ours, so these tests keep the art honest:
// titles of every language clear of the main menu's logo, the credits over a plain ground, the logo
// screen's prompt clear of its pieces in every language, and the score screen's page arrows beside the
// panel that is painted over them.
#include "../GLAppFixture.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "MenuPaint.h"
#include "iPhone/CustomControl.h"
#include "iPhone/MenuTextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ostrel::video::SColor;

// What a paint covered on the 320 x 480 screen, with its colours.
struct Painted
{
    int w = 0, h = 0;
    std::vector<SColor> pixels;
    bool covered(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const SColor c = pixels[y * w + x];
        return c.r > 24 || c.g > 24 || c.b > 24;
    }
    // The first covered pixel of this paint within `gap` pixels of a covered pixel of `other`; false when
    // there is none.
    bool touches(const Painted& other, int gap, int* atX = nullptr, int* atY = nullptr) const
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (!covered(x, y)) continue;
                for (int dy = -gap; dy <= gap; ++dy)
                    for (int dx = -gap; dx <= gap; ++dx)
                        if (other.covered(x + dx, y + dy))
                        {
                            if (atX) *atX = x;
                            if (atY) *atY = y;
                            return true;
                        }
            }
        return false;
    }
};

const char* const kLanguageNames[8] = {"English", "French",   "Spanish", "German",
                                       "Italian", "Japanese", "Chinese", "Korean"};

class GLArtFit : public tessim_test::GLAppFixture
{
protected:
    ~GLArtFit() override
    {
        app.reset();
        RemoveShellTextFields();
    }
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/bg_menu_new.bsprite").good();
    }
    // The application at its main menu, with the menus' sheets loaded.
    void ToMainMenu()
    {
        ASSERT_NO_FATAL_FAILURE(OpenScreen(Options(true), "en"));
        InstallShellTextFields();
        ASSERT_NO_FATAL_FAILURE(StartApp());
        Frames(170, 40);
        TapAt(160, 240);
        Frames(3);
        ASSERT_EQ(Menu(), MenuMain);
        ASSERT_TRUE(app->m_bMenuResLoaded);
    }
    Painted Paint(const std::function<void()>& paint)
    {
        ostrel::video::IVideoDriver* driver = Root::Get()->m_pVideoDriver;
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
        MenuPaint::SetClip(0, 0, 320, 480);
        paint();
        MenuPaint::SetClip(0, 0, 320, 480);
        driver->endScene2D();
        driver->endScene();
        Painted out;
        ostrel::video::IImage* shot = driver->createScreenShot();
        if (!shot) return out;
        out.w = shot->getDimension().Width;
        out.h = shot->getDimension().Height;
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                out.pixels.push_back(shot->getPixel(x, y));
        shot->drop();
        return out;
    }
    // A sheet of the bundle of our own, drawn with its frames' places.
    AnimObject2D* Sheet(const char* sheet, const char* texture)
    {
        AnimObject2D* object = MenuPaint::LoadObject(sheet, texture);
        objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // The language switched through goes back to the one the application started with.
        if (Root::Get()) Root::Get()->LoadLanguage(LANGUAGE_EN);
        for (AnimObject2D*& o : objects)
            MenuPaint::FreeObject(o);
    }
    std::vector<AnimObject2D*> objects;
};
} // namespace

TEST_F(GLArtFit, GLMainMenuTitlesOfEveryLanguageKeepClearOfTheLogo)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    const Painted logo = Paint([] { MenuPaint::Frame(MenuPaint::SPRITE_MENU, 1, 70, 14); });
    ASSERT_TRUE(logo.covered(160, 50)) << "the logo is drawn";
    for (int lang = 0; lang < 8; ++lang)
    {
        Root::Get()->LoadLanguage(static_cast<GameLanguage>(lang));
        const Painted title = Paint([this] { menus->GetCurMenu()->DrawTitle(); });
        bool drawn = false;
        for (int y = 4; y < 22; ++y)
            for (int x = 6; x < 30; ++x)
                drawn = drawn || title.covered(x, y);
        ASSERT_TRUE(drawn) << kLanguageNames[lang] << ": the title is drawn";
        int x = 0, y = 0;
        EXPECT_FALSE(title.touches(logo, 2, &x, &y)) << kLanguageNames[lang] << " at " << x << ", " << y;
    }
}

TEST_F(GLArtFit, GLTheCreditsScrollOverAPlainGround)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    // The about page's picture at its place; the credits move through the clip (33, 51)-(286, 413).
    const Painted picture = Paint([] { MenuPaint::Frame(MenuPaint::SPRITE_SETTING, 0, 10, 45); });
    int edges = 0, firstX = -1, firstY = -1;
    for (int y = 51; y < 413; ++y)
        for (int x = 33; x < 286; ++x)
        {
            const SColor a = picture.pixels[y * picture.w + x];
            for (const SColor b :
                 {picture.pixels[y * picture.w + x + 1], picture.pixels[(y + 1) * picture.w + x]})
                if (std::abs(a.r - b.r) > 4 || std::abs(a.g - b.g) > 4 || std::abs(a.b - b.b) > 4)
                {
                    if (!edges++) firstX = x, firstY = y;
                }
        }
    EXPECT_EQ(edges, 0) << "the picture has edges under the credits, the first at " << firstX << ", "
                        << firstY;
}

TEST_F(GLArtFit, GLTheLogoScreensPromptKeepsClearOfItsPiecesInEveryLanguage)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    AnimObject2D* splash = Sheet("splash_tessim.bsprite", "splash_tessim.tga");
    AnimObject2D* splashJp = Sheet("splash_tessim.bsprite", "splash_tessim_JP.tga");
    ASSERT_TRUE(splash && splashJp);
    for (int lang = 0; lang < 8; ++lang)
    {
        Root::Get()->LoadLanguage(static_cast<GameLanguage>(lang));
        AnimObject2D* art = lang == LANGUAGE_JP ? splashJp : splash;
        const Painted picture = Paint([art] { art->PaintFrame(0, 0, 0, 0, SColor(255, 255, 255, 255)); });
        const Painted prompt = Paint(
            []
            {
                Root* root = Root::Get();
                const unsigned short* text = root->GetString(383);
                root->m_pFonts[1]->InitPage(text, 310);
                root->m_pFonts[1]->DrawPage(root->m_pGraphics, text, 160, 428, 3, 0, -1);
            });
        // The ground of the picture is a dark gradient; the pieces and the title are bright.
        int bright = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < prompt.h; ++y)
            for (int x = 0; x < prompt.w; ++x)
            {
                bool near = false;
                for (int dy = -3; dy <= 3 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx)
                        near = prompt.covered(x + dx, y + dy);
                const SColor c = picture.pixels[y * picture.w + x];
                if (near && std::max({c.r, c.g, c.b}) > 0x80 && !bright++) firstX = x, firstY = y;
            }
        EXPECT_EQ(bright, 0) << kLanguageNames[lang] << ": the prompt runs over the art, first at " << firstX
                             << ", " << firstY;
    }
}

TEST_F(GLArtFit, GLTheScoreScreensPageArrowsLieBesideThePanelPaintedOverThem)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    AnimObject2D* res = Sheet("in_game_res.bsprite", "in_game_res.tga");
    ASSERT_NE(res, nullptr);
    const Painted panel = Paint([res] { res->PaintFrame(16, 17, 122, 0, SColor(255, 255, 255, 255)); });
    AnimObject2D* hint = MenuPaint::Sprite(MenuPaint::SPRITE_HINT);
    ASSERT_NE(hint, nullptr);
    ASprite* sheet = hint->GetSprite();
    // Every frame of both arrows: the left one at (17, 235), the right one at (307, 235). Drawn wherever
    // else the arrows go (the tray's at x 10 and 305), they stay on the screen.
    const struct
    {
        int anim, x, trayX;
    } arrows[] = {{0, 17, 10}, {1, 307, 305}};
    for (const auto& a : arrows)
        for (int k = 0; k < sheet->GetNumberOfAFrames(a.anim); ++k)
        {
            const int frame = sheet->GetFrameFromAFrame(a.anim, k);
            const Painted arrow =
                Paint([&] { hint->PaintFrame(frame, a.x, 235, 0, SColor(255, 255, 255, 255)); });
            bool drawn = false;
            for (int y = 225; y < 245; ++y)
                for (int x = a.x - 12; x <= a.x + 12; ++x)
                    drawn = drawn || arrow.covered(x, y);
            ASSERT_TRUE(drawn) << "arrow " << a.anim << " frame " << k;
            int x = 0, y = 0;
            EXPECT_FALSE(arrow.touches(panel, 0, &x, &y))
                << "arrow " << a.anim << " frame " << k << " under the panel at " << x << ", " << y;
            const ASprite::SRect r = sheet->GetFrameBoundingRect(frame);
            EXPECT_GE(a.trayX + r.left, 0) << "arrow " << a.anim << " frame " << k;
            EXPECT_LE(a.trayX + r.right, 320) << "arrow " << a.anim << " frame " << k;
        }
}

TEST_F(GLArtFit, GLTheSwitchRowsHoldTheirArrowsAndStayInTheirPanel)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    AnimObject2D* menu = MenuPaint::Sprite(MenuPaint::SPRITE_MENU);
    AnimObject2D* multi = Sheet("menu_multiplayer.bsprite", "menu_multiplayer.tga");
    AnimObject2D* hint = MenuPaint::Sprite(MenuPaint::SPRITE_HINT);
    ASSERT_TRUE(menu && multi && hint);
    const SColor white(255, 255, 255, 255);
    // The quick-game set-up: the panel at (17, 94), a switch row (plain or held) at (31, 170) with its arrows
    // at (164, 195) and (284, 195).
    const Painted panel = Paint([&] { multi->PaintFrame(45, 17, 94, 0, white); });
    ASprite* sheet = hint->GetSprite();
    for (int rowFrame : {15, 17})
    {
        const Painted row = Paint([&] { menu->PaintFrame(rowFrame, 31, 170, 0, white); });
        for (int x = 0; x < 320; ++x)
            for (int y = 160; y < 235; ++y)
                if (row.covered(x, y)) ASSERT_TRUE(panel.covered(x, y)) << "row " << rowFrame << " leaves the panel at " << x << ", " << y;
        const struct
        {
            int anim, x;
        } arrows[] = {{0, 31 + 133}, {1, 31 + 253}};
        for (const auto& a : arrows)
            for (int k = 0; k < sheet->GetNumberOfAFrames(a.anim); ++k)
            {
                const int frame = sheet->GetFrameFromAFrame(a.anim, k);
                const Painted arrow = Paint([&] { hint->PaintFrame(frame, a.x, 195, 0, white); });
                int drawn = 0;
                for (int y = 180; y < 210; ++y)
                    for (int x = a.x - 16; x <= a.x + 16; ++x)
                        if (arrow.covered(x, y))
                        {
                            ++drawn;
                            // Every pixel of the arrow lies on the row, two pixels in from its edge.
                            bool inside = true;
                            for (int d = -2; d <= 2; ++d)
                                inside = inside && row.covered(x + d, y) && row.covered(x, y + d);
                            EXPECT_TRUE(inside) << "row " << rowFrame << " arrow " << a.anim << " frame " << k
                                                << " sticks out at " << x << ", " << y;
                            if (!inside) return;
                        }
                ASSERT_GT(drawn, 0) << "arrow " << a.anim << " frame " << k;
            }
    }
}

TEST_F(GLArtFit, GLTheLoginFormHoldsItsRememberBoxAndKeepsClearOfItsButtons)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    AnimObject2D* multi = Sheet("menu_multiplayer.bsprite", "menu_multiplayer.tga");
    ASSERT_NE(multi, nullptr);
    const SColor white(255, 255, 255, 255);
    // The form at (22, 72), the box (off and on) at (25, 230) beside its word at (75, 247), the first
    // button at (54, 273).
    const Painted form = Paint([&] { multi->PaintFrame(60, 22, 72, 0, white); });
    const Painted button = Paint([&] { multi->PaintFrame(46, 54, 273, 0, white); });
    EXPECT_FALSE(form.touches(button, 1)) << "the form runs into the Log In button";
    const Painted word = Paint([] { MenuPaint::DrawTextId(0, 120, 75, 247, 2); });
    for (int box : {31, 32})
    {
        const Painted painted = Paint([&] { multi->PaintFrame(box, 25, 230, 0, white); });
        int top = 480, bottom = -1, n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 320; ++x)
            {
                if (!painted.covered(x, y)) continue;
                ++n;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                bool inside = true;
                for (int d = -3; d <= 3; ++d)
                    inside = inside && form.covered(x + d, y) && form.covered(x, y + d);
                ASSERT_TRUE(inside) << "box " << box << " on the form's edge at " << x << ", " << y;
            }
        ASSERT_GT(n, 0) << "box " << box;
        EXPECT_NEAR((top + bottom) / 2.0, 247, 3) << "box " << box << " beside its word";
        EXPECT_FALSE(painted.touches(word, 3)) << "box " << box << " runs into its word";
    }
}

TEST_F(GLArtFit, GLTheTurnsTimeBarKeepsClearOfTheMusicTab)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets";
    ASSERT_NO_FATAL_FAILURE(ToMainMenu());
    AnimObject2D* plate = Sheet("plate_vertical_new.bsprite", "plate_vertical_new.tga");
    AnimObject2D* res = Sheet("in_game_res.bsprite", "in_game_res.tga");
    ASSERT_TRUE(plate && res);
    const SColor white(255, 255, 255, 255);
    // The bar as the turn's clock paints it, with its fill unclipped (at the limit it shows from x 75 to
    // its end): trough 123 at (67, 466), fill 124 at (69, 467), frame 122 at (65, 464).
    const Painted bar = Paint(
        [&]
        {
            plate->PaintFrame(123, 67, 466, 0, white);
            plate->PaintFrame(124, 69, 467, 0, white);
            plate->PaintFrame(122, 65, 464, 0, white);
        });
    ASSERT_TRUE(bar.covered(160, 469)) << "the bar is drawn";
    // Every frame of the music box's tab (its animation 15) at its place in the bottom-right corner, drawn
    // over every match screen.
    ASprite* sheet = res->GetSprite();
    ASSERT_GT(sheet->GetNumberOfAFrames(15), 0);
    for (int k = 0; k < sheet->GetNumberOfAFrames(15); ++k)
    {
        const int frame = sheet->GetFrameFromAFrame(15, k);
        const Painted tab = Paint([&] { res->PaintFrame(frame, 286, 447, 0, white); });
        int n = 0;
        for (int y = 447; y < 480; ++y)
            for (int x = 286; x < 320; ++x)
                n += tab.covered(x, y);
        ASSERT_GT(n, 0) << "tab frame " << k;
        int x = 0, y = 0;
        EXPECT_FALSE(bar.touches(tab, 3, &x, &y)) << "tab frame " << k << ": the bar runs under it at " << x
                                                  << ", " << y;
    }
}
