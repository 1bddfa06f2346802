#pragma once
// The whole application object over a real GL ES context: a headless screen (or a window) on a scratch
// Documents folder, a fake clock that the application's yield hook moves on, frames drawn by the
// application itself and touches through its touch pad. The tests that play the game through its own
// frames derive from it and add what their screen needs.
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/TessimSingleGame.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessim_test
{
// How a captured frame differs from its reference picture.
struct GoldenDiff
{
    int pixels = 0; // in the picture
    int worst = 0;  // the largest difference of one colour channel
    int off = 0;    // pixels with a channel off by more than the threshold
};

class GLAppFixture : public ::testing::Test
{
protected:
    explicit GLAppFixture(long long now = 1700000000000LL) : clock(now, 0), scoped(clock) {}
    ~GLAppFixture() override { Quit(); }

    // A headless screen on the scratch Documents folder, with the generated bundle or the built-in assets.
    platform::PlatformOptions Options(bool bundle)
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        if (bundle) options.bundleDir = TESSIM_BUNDLE_DIR;
        return options;
    }
    // Makes the screen and its GL view; a language given becomes the device's preferred one.
    void OpenScreen(const platform::PlatformOptions& options, const char* language = nullptr)
    {
        std::string error;
        screen = platform::Platform::create(options, &error);
        // A display server started just before the test (xvfb-run on a busy machine) may take a while to
        // accept its first client.
        for (int tries = 0; !screen && options.backend == platform::Backend::Sdl && tries < 40; ++tries)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            screen = platform::Platform::create(options, &error);
        }
        ASSERT_TRUE(screen) << error;
        if (language) screen->services().setPreferredLanguages({language});
        view.reset(new OstrelGLView());
        ASSERT_TRUE(view->initWithCoder(*screen));
    }
    // Creates and starts the application object at the phone's size.
    void StartApp()
    {
        app.reset(new CTessimApp());
        app->SetYieldHook([this] { clock.advance(1); });
        ASSERT_EQ(app->init(320, 480), 1);
        menus = Root::Get()->m_pMenuFactory;
        pad = Root::Get()->m_pTouchpad;
    }
    void Start(const platform::PlatformOptions& options, const char* language = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(OpenScreen(options, language));
        ASSERT_NO_FATAL_FAILURE(StartApp());
    }
    // The game from its start (the bundle, in English) past the title to the main menu, played by a player
    // with that name (at most 15 characters) and the third icon.
    void StartAtMainMenuAs(const char16_t* name)
    {
        ASSERT_NO_FATAL_FAILURE(Start(Options(true), "en"));
        Frames(170, 40);
        TapAt(160, 240);
        Frames(3);
        ASSERT_EQ(menus->GetMenuType(), MenuMain);
        for (int i = 0; i < 16; ++i)
        {
            app->m_OptionItems.m_szName[i] = static_cast<unsigned short>(name[i]);
            if (!name[i]) break;
        }
        app->m_nIcon = 2;
    }
    // Ends the application as the program does when it quits; Start again finds what it saved.
    void Quit()
    {
        app.reset();
        view.reset();
        screen.reset();
        DOCUMENT_PATH = nullptr;
        menus = nullptr;
        pad = nullptr;
    }

    void Frame() { Frame(frameMs); }
    void Frame(int ms)
    {
        clock.advance(ms);
        app->draw();
    }
    void Frames(int n) { Frames(n, frameMs); }
    void Frames(int n, int ms)
    {
        for (int i = 0; i < n; ++i)
            Frame(ms);
    }
    bool WaitFor(const std::function<bool()>& done, int frames = 3000)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }

    void Down(int x, int y) { pad->TouchBegin(TouchParam{&finger, true, x, y}); }
    void Move(int x, int y) { pad->TouchUpdate(TouchParam{&finger, true, x, y}); }
    void Up(int x, int y) { pad->TouchEnd(TouchParam{&finger, false, x, y}); }
    void TapAt(int x, int y)
    {
        Down(x, y);
        Frame();
        Up(x, y);
        Frame();
    }
    // Taps the centre of the area of the current menu's layout with that id and value, then lets the click
    // effect run its action.
    void Tap(int id, int value, int list = -1)
    {
        const int group = menus->GetMenuType();
        CMenu* m = menus->GetCurMenu();
        if (list < 0) list = m ? m->m_nTouchList : 0;
        const STouchList& l = menus->GetTouchList(group, list);
        for (int i = 0; i < l.m_nCount; ++i)
        {
            const STouchArea& a = l.m_Areas[i];
            if (a.id == id && a.value == value)
            {
                TapAt(a.x + a.w / 2, a.y + a.h / 2);
                Frames(8);
                return;
            }
        }
        ADD_FAILURE() << "no area id " << id << " value " << value << " in group " << group << " list "
                      << list;
    }
    int Menu() const { return menus->GetMenuType(); }

    CTessimSingleGame* Game() { return static_cast<CTessimSingleGame*>(app->GetCurGame()); }
    // The current match's human player, or null.
    CTessimPlayerBase* Human()
    {
        CTessimSingleGame* g = Game();
        for (int i = 0; g && i < g->m_nPlayerNum; ++i)
            if (!g->m_players[i]->m_bCpu) return g->m_players[i];
        return nullptr;
    }
    // Puts the piece where it can be placed, trying every variant and cell as a drag over the board would.
    bool MoveToLegalPlace(CPiece* piece)
    {
        CBoard* board = Game()->m_pBoard;
        const int sw = piece->GetSquareWidth();
        for (int v = 0; v < piece->GetVariantNum(); ++v)
        {
            piece->SetVariant(v);
            for (int y = 0; y < board->GetHeight(); ++y)
                for (int x = 0; x < board->GetWidth(); ++x)
                {
                    piece->m_nPosX = x * sw;
                    piece->m_nPosY = y * sw;
                    if (board->CanPut(piece)) return true;
                }
        }
        return false;
    }

    // Captures the last frame as <name>.png in the scratch folder and compares it with the picture at
    // `golden`, counting the pixels with a channel off by more than `threshold`; TESSIM_UPDATE_GOLDEN writes
    // the capture there instead.
    void DiffWithGolden(const std::string& name, const std::string& golden, int threshold, GoldenDiff* diff)
    {
        const std::string shot = docs.file(name + ".png");
        std::string error;
        ASSERT_TRUE(screen->captureFrame(shot, &error)) << error;
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            const std::vector<unsigned char> bytes = readAll(shot);
            ASSERT_TRUE(writeAll(golden, bytes.data(), bytes.size()));
        }
        ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
        ostrel::video::IImage* a = tm.createImageFromFile(shot.c_str());
        ostrel::video::IImage* b = tm.createImageFromFile(golden.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr) << golden;
        ASSERT_EQ(a->getDimension(), b->getDimension());
        *diff = GoldenDiff();
        const int w = a->getDimension().Width, h = a->getDimension().Height;
        diff->pixels = w * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const ostrel::video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
                const int d = std::max({std::abs(int(p.r) - int(q.r)), std::abs(int(p.g) - int(q.g)),
                                        std::abs(int(p.b) - int(q.b))});
                diff->worst = std::max(diff->worst, d);
                diff->off += d > threshold;
            }
        a->drop();
        b->drop();
    }

    TempDir docs;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    std::unique_ptr<CTessimApp> app;
    CMenuFactory* menus = nullptr;
    CTouchpad* pad = nullptr;
    int finger = 0;
    // The clock's step of a frame with no step given.
    int frameMs = 40;
};
} // namespace tessim_test
