// The tutorial's screens in every language, on Mesa with the generated bundle, reached through the
// application's own frames: each step's text lies inside its pane below the title bar, the placement-rule
// page's example pieces keep off its words, the pointer of the second piece points at the piece that the
// tray offers, and neither the turning pointer nor the ring's knob covers the words of the pane.
#include "../GLAppFixture.h"
#include "GameState/SingleGSTutorial.h"
#include "iPhone/CustomControl.h"
#include "iPhone/MenuTextField.h"
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
using ostrel::video::SColor;

const char* const kLanguageNames[8] = {"English", "French",   "Spanish", "German",
                                       "Italian", "Japanese", "Chinese", "Korean"};

// The screen's pixels of one paint, and which of them are of a kind.
struct Shot
{
    int w = 0, h = 0;
    std::vector<SColor> pixels;
    SColor at(int x, int y) const { return pixels[y * w + x]; }
};
bool Words(SColor c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}
// The pointers and the ring's knob are warning yellow.
bool Yellow(SColor c)
{
    return c.r > 200 && c.g > 140 && c.b < 110;
}
bool Blue(SColor c)
{
    return c.b > 170 && c.r < 110;
}
// The first pixel of `a`'s kind within `gap` of a pixel of `b`'s kind; false when none is.
bool Touch(const Shot& a, bool (*ka)(SColor), const Shot& b, bool (*kb)(SColor), int gap, int* x0, int* y0)
{
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
        {
            if (!ka(a.at(x, y))) continue;
            for (int dy = -gap; dy <= gap; ++dy)
                for (int dx = -gap; dx <= gap; ++dx)
                {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < b.w && v < b.h && kb(b.at(u, v)))
                    {
                        *x0 = x;
                        *y0 = y;
                        return true;
                    }
                }
        }
    return false;
}

class GLTutorialLayout : public tessim_test::GLAppFixture
{
protected:
    ~GLTutorialLayout() override
    {
        app.reset();
        RemoveShellTextFields();
    }
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/hint.bsprite").good();
    }
    // From the main menu (whose resources hold the pointers' sheet) into the tutorial's welcome pane.
    void StartTutorial()
    {
        frameMs = 33;
        ASSERT_NO_FATAL_FAILURE(OpenScreen(Options(true), "en"));
        InstallShellTextFields();
        ASSERT_NO_FATAL_FAILURE(StartApp());
        Frames(170, 40);
        TapAt(160, 240);
        Frames(3);
        ASSERT_EQ(Menu(), MenuMain);
        app->m_nPlayType = PLAYTYPE_TUTORIAL;
        app->m_ModeSetting[PLAYTYPE_TUTORIAL].m_eGameMode = GAMEMODE_FOUR_COLORS;
        app->m_bNewSingleGame = 1;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        game = Game();
        ASSERT_NE(game, nullptr);
        tutorial = static_cast<CSingleGSTutorial*>(game->m_pStateTutorial);
        ASSERT_TRUE(WaitFor([&] { return Open(); }));
    }
    bool Open()
    {
        return game->GetCurPlayer() == Human() && tutorial->m_nPanePhase == CSingleGSTutorial::PHASE_OPEN &&
               tutorial->m_nTextState == CSingleGSTutorial::TEXT_IN_PLACE;
    }
    void Language(int lang) { Root::Get()->LoadLanguage(static_cast<GameLanguage>(lang)); }
    static Shot Read(ostrel::video::IImage* image)
    {
        Shot s;
        if (!image) return s;
        s.w = image->getDimension().Width;
        s.h = image->getDimension().Height;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                s.pixels.push_back(image->getPixel(x, y));
        image->drop();
        return s;
    }
    // What was just drawn and not yet shown.
    Shot Capture() { return Read(Root::Get()->m_pVideoDriver->createScreenShot()); }
    // One of the tutorial's paints alone on a black screen.
    Shot Paint(const std::function<void()>& paint)
    {
        ostrel::video::IVideoDriver* driver = Root::Get()->m_pVideoDriver;
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
        paint();
        driver->endScene2D();
        driver->endScene();
        return Capture();
    }
    // The whole frame as the application draws and shows it.
    Shot Screen()
    {
        Frame();
        const std::string file = docs.file("frame.png");
        std::string error;
        EXPECT_TRUE(screen->captureFrame(file, &error)) << error;
        return Read(Root::Get()->m_pVideoDriver->getTextureManager().createImageFromFile(file.c_str()));
    }
    void BringToBoard(int slot)
    {
        CPiece* piece = Human()->GetPiece(slot);
        ASSERT_NE(piece, nullptr);
        TapAt(piece->m_nTrayX + 6, piece->m_nTrayY + 6);
        ASSERT_TRUE(WaitFor([&] { return game->m_pBoard->m_pActivePiece == piece; }, 200));
    }
    // In every language, the yellow of the step's pointers and knobs keeps off the words of its pane.
    void ExpectNoYellowOnTheWords(int step)
    {
        for (int lang = 0; lang < 8; ++lang)
        {
            Language(lang);
            const Shot screen = Screen();
            const Shot pane =
                Paint([&] { tutorial->DrawTextPane(CSingleGSTutorial::StepText(step), false); });
            int x = 0, y = 0;
            EXPECT_FALSE(Touch(screen, Yellow, pane, Words, 1, &x, &y))
                << "step " << step << ", " << kLanguageNames[lang] << ": yellow on the words at " << x << ", "
                << y;
        }
        Language(LANGUAGE_EN);
    }

    CTessimSingleGame* game = nullptr;
    CSingleGSTutorial* tutorial = nullptr;
};
} // namespace

TEST_F(GLTutorialLayout, GLEveryStepsTextLiesInItsPaneBelowTheTitleBar)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no in-game sheets";
    ASSERT_NO_FATAL_FAILURE(StartTutorial());
    const Tutorial kept = game->m_nCurTutorial;
    for (int lang = 0; lang < 8; ++lang)
    {
        Language(lang);
        for (int step = 0; step < 19; ++step)
        {
            const int text = CSingleGSTutorial::StepText(step);
            if (text < 0 || step == 9) continue;
            game->m_nCurTutorial = static_cast<Tutorial>(step);
            const CSingleGSTutorial::SPaneBox box = tutorial->PaneBox(text);
            EXPECT_GE(box.textTop, box.titleBottom + 2) << kLanguageNames[lang] << ", text " << text;
            EXPECT_LE(box.textBottom, box.paneBottom - 2) << kLanguageNames[lang] << ", text " << text;
            // The steps that wait for a tap show the tap mark under the text.
            if (step != 6 && step != 13 && step != 16 && step != 17) continue;
            tutorial->UpateCurTextTarget();
            const Shot words = Paint([&] { tutorial->DrawTextPane(text, false); });
            const Shot mark = Paint([&] { tutorial->DrawTapScreen(270, 0); });
            int x = 0, y = 0;
            EXPECT_FALSE(Touch(mark, Words, words, Words, 1, &x, &y))
                << kLanguageNames[lang] << ", text " << text << ": the tap mark on the words at " << x << ", "
                << y;
        }
    }
    game->m_nCurTutorial = kept;
    tutorial->UpateCurTextTarget();
}

TEST_F(GLTutorialLayout, GLPointersPagesAndKnobsKeepOffTheWordsAndPointAtTheOfferedPiece)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no in-game sheets";
    ASSERT_NO_FATAL_FAILURE(StartTutorial());
    // The first piece, as the script has it, onto the board and laid.
    TapAt(160, 240);
    TapAt(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 0);
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    BringToBoard(7);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial != 0; }, 50));
    if (game->m_nCurTutorial == 3)
    {
        ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
        TapAt(160, 240);
        ASSERT_TRUE(MoveToLegalPlace(Human()->GetPiece(7)));
        ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 7; }, 10));
    }
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    TapAt(160, 240);
    TapAt(270, 400);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 9; }));
    ASSERT_TRUE(WaitFor([&] { return Open() && game->GetCurState() == tutorial; }));

    // The placement-rule page: over a whole cycle of the demonstration, its pieces keep off its words.
    for (int lang = 0; lang < 8; ++lang)
    {
        Language(lang);
        for (int t = 0; t < 1500; t += 125)
        {
            clock.advance(125);
            const Shot page = Paint([&] { tutorial->DrawPutRule(); });
            int x = 0, y = 0;
            EXPECT_FALSE(Touch(page, Blue, page, Words, 3, &x, &y))
                << kLanguageNames[lang] << ": a piece on the words at " << x << ", " << y;
        }
    }
    Language(LANGUAGE_EN);

    // The second piece: the pointer's tip lies just above the piece in the player's colour.
    TapAt(160, 240);
    TapAt(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 2);
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    {
        Frames(10);
        const Shot screen = Screen();
        int tipX = -1, tipY = -1;
        for (int y = 330; y < screen.h; ++y)
            for (int x = 0; x < screen.w; ++x)
                if (Yellow(screen.at(x, y))) tipX = x, tipY = y;
        ASSERT_GE(tipY, 0) << "no pointer over the tray";
        bool onPiece = false;
        for (int y = tipY; y < tipY + 24 && y < screen.h && !onPiece; ++y)
            for (int x = tipX - 3; x <= tipX + 3 && !onPiece; ++x)
                onPiece = x >= 0 && x < screen.w && Blue(screen.at(x, y));
        EXPECT_TRUE(onPiece) << "the pointer's tip at " << tipX << ", " << tipY
                             << " is not over the offered piece";
    }

    // Turning: the pointer beside the piece; then the last step's knob on the ring.
    BringToBoard(6);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 4; }, 50)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    ExpectNoYellowOnTheWords(4);
    TapAt(160, 466);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 5; }, 10));
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    TapAt(114, 456);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 6; }, 10));
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    TapAt(160, 240);
    TapAt(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 12);
    ASSERT_TRUE(WaitFor([&] { return Open(); }, 100));
    ExpectNoYellowOnTheWords(12);
}
