// The community overlay in a window, used with the mouse and the keyboard: the game's own view and delegate
// on the window back-end, from the main menu into the overlay, a typed login through the loopback web service
// and the real chat server to the hub, its log-out, and back out to the game. Runs where a display is (a
// private Xvfb one under CTest).
#include "Common/Root.h"
#include "MenuFactory.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"
#include "Online/TolvexChat.h"
#include "Online/ZP_API.h"
#include "ProsodyServer.h"
#include "TessimApp.h"
#include "MouseWindow.h"
#include "TestSupport.h"
#include "TolvexWebService.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

TEST(GLOverlayMouse, TypedLoginReachesTheHubAndLogOutLeadsBackToTheGame)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server";
    // The game changes into its bundle folder; the picture of the hub is kept where the test started.
    const std::string shot = (std::filesystem::current_path() / "overlay_hub_window.png").string();
    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}}};
    if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
    tessim_test::TolvexWebService web;
    ASSERT_GT(web.port(), 0);
    struct Restore
    {
        ~Restore()
        {
            orvane::onlineSettings() = orvane::OnlineSettings();
            GetOrvaneScreenMakers() = OrvaneScreenMakers();
            GetOrvaneGameCalls() = OrvaneGameCalls();
        }
    } restore;
    orvane::onlineSettings().chatPort = xmpp.port();
    orvane::onlineSettings().chatCaFiles = {xmpp.caFile()};
    // The generated bundle, with the overlay's services on loopback.
    tessim_test::TempDir bundle, docs;
    for (const auto& entry : std::filesystem::directory_iterator(TESSIM_BUNDLE_DIR))
        if (entry.path().filename() != "oconf.bar")
            std::filesystem::create_symlink(entry.path(), bundle.file(entry.path().filename().string()));
    std::ofstream(bundle.file("oconf.bar"), std::ios::binary)
        << "QVD:1234\nPyrellURI:http://127.0.0.1:" << web.port()
        << "/ope/Orvane.php\nZPPHPVerNo:2.1\nChatServer:127.0.0.1\nChatDomian:localhost\n"
           "ChatRoomDomian:rooms.localhost\n";
    // The terms were accepted before.
    std::ofstream(docs.file("gctime_alice")) << "g1";

    // The game's frames run on a clock of their own; the services answer in real time.
    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    const platform::PlatformOptions options = tessim_test::MouseWindowOptions(docs.path(), bundle.path());
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    screen->services().setPreferredLanguages({"en"});
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        ASSERT_TRUE(view.initWithCoder(*screen));
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->launch();
        g_pApp->SetYieldHook([&] { clock.advance(1); });
        auto steps = [&](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                clock.advance(40);
                screen->step();
            }
        };
        // Frames until the condition holds, for at most a few real seconds (the services answer in real
        // time).
        auto until = [&](const std::function<bool()>& done, int seconds)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!done() && std::chrono::steady_clock::now() < end)
            {
                clock.advance(5);
                screen->step();
            }
            return done();
        };
        auto mouse = [&](int x, int y, bool down)
        {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            steps(2);
        };
        auto click = [&](int x, int y)
        {
            mouse(x, y, true);
            mouse(x, y, false);
            steps(14);
        };
        // While the overlay runs the window is turned landscape, as the phone would be: the overlay's (x, y)
        // is the window's own.
        auto clickOverlay = [&](int x, int y) { click(x, y); };
        auto windowSize = []
        {
            SDL_Window* window = nullptr;
            for (Uint32 id = 0; id < 64 && !window; ++id)
                window = SDL_GetWindowFromID(id);
            int w = 0, h = 0;
            if (window) SDL_GetWindowSize(window, &w, &h);
            return std::to_string(w) + "x" + std::to_string(h);
        };
        auto type = [&](const char* text)
        {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
            SDL_PushEvent(&e);
            steps(2);
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_RETURN;
            key.key.keysym.scancode = SDL_SCANCODE_RETURN;
            SDL_PushEvent(&key);
            steps(2);
            key.type = SDL_KEYUP;
            SDL_PushEvent(&key);
            steps(4);
        };
        auto top = []
        {
            return g_pOrvaneInstance && g_pOrvaneInstance->GetCurState()
                       ? g_pOrvaneInstance->GetCurState()->State()
                       : -1;
        };
        CMenuFactory* menus = Root::Get()->m_pMenuFactory;
        // The logo waits six seconds and a tap.
        steps(170);
        click(160, 240);
        steps(3);
        ASSERT_EQ(menus->GetMenuType(), MenuMain);
        g_pApp->m_OptionItems.m_szName[0] = 'A';
        g_pApp->m_OptionItems.m_szName[1] = 0;
        g_pApp->m_nIcon = 1;
        click(160, 375); // the community
        ASSERT_TRUE(until([&] { return top() == kOvnScreenLogin; }, 10));
        steps(3);
        EXPECT_EQ(windowSize(), "480x320");

        clickOverlay(200, 110);
        ASSERT_EQ(top(), kOvnScreenTextEntry);
        type("alice");
        ASSERT_EQ(top(), kOvnScreenLogin);
        clickOverlay(200, 170);
        type("secret");
        clickOverlay(250, 280); // log in
        ASSERT_TRUE(until([&] { return top() == kOvnScreenHub; }, 20)) << "see " << xmpp.folder();
        EXPECT_TRUE(OrvaneState::m_vn_chat->m_connected);
        ASSERT_TRUE(until(
            [&]
            {
                auto* hub = static_cast<OrvaneStateMenu*>(g_pOrvaneInstance->GetCurState());
                return hub->GetHubState() == OrvaneStateMenu::HUB_MAIN;
            },
            10));
        steps(3);
        // Kept beside the test run for a look.
        EXPECT_TRUE(screen->captureFrame(shot, &error)) << error;

        clickOverlay(434, 45); // log out
        ASSERT_TRUE(until([&] { return top() == kOvnScreenLogin; }, 10));
        EXPECT_FALSE(OrvaneState::m_vn_chat->m_connected);
        clickOverlay(30, 270); // back: out of the overlay
        ASSERT_TRUE(until([&] { return g_pApp->m_nAppState == CTessimApp::APPSTATE_MENU; }, 10));
        steps(3);
        EXPECT_EQ(menus->GetMenuType(), MenuMain);
        EXPECT_EQ(windowSize(), "320x480");
        screen->terminate();
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
}
