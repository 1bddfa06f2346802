// The promotion catalogue in a window, used with the mouse: the game's own view and delegate on the window
// back-end, clicks pushed as the window system delivers them, from the main menu's "More games" to a game's
// page from the cover flow and from the catalogue list, and back to the main menu. Runs where a display is
// (a private Xvfb one under CTest).
#include "../../../servers/ScriptedServer.h"
#include "Common/Root.h"
#include "IGP.h"
#include "IGPHttp.h"
#include "IGPScreens.h"
#include "MenuFactory.h"
#include "TessimApp.h"
#include "MouseWindow.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

TEST(GLCatalogueMouse, TheCatalogueAnswersMouseClicksInAWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server";
    if (!std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/IGPConfig").good()) GTEST_SKIP() << "no bundle";
    // The catalogue's services are the loopback server's.
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
    ASSERT_GT(server.port(), 0);
    const IGPNetSettings saved = IGPGetNetSettings();
    IGPGetNetSettings().configHost = IGPGetNetSettings().promoHost = "127.0.0.1";
    IGPGetNetSettings().configPort = IGPGetNetSettings().promoPort = server.port();

    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    tessim_test::TempDir docs;
    const platform::PlatformOptions options = tessim_test::MouseWindowOptions(docs.path(), TESSIM_BUNDLE_DIR);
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
        auto click = [&](int x, int y)
        {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            steps(2);
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
            steps(3);
        };
        auto waitFor = [&](const std::function<bool()>& done)
        {
            for (int i = 0; i < 600 && !done(); ++i)
            {
                steps(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        CMenuFactory* menus = Root::Get()->m_pMenuFactory;
        steps(170);
        click(160, 240);
        steps(12);
        ASSERT_EQ(menus->GetMenuType(), MenuMain);
        ASSERT_TRUE(tessim_test::writeAll(docs.file("dateI"), "1", 1));

        click(263, 451); // "More games"
        steps(12);
        ASSERT_EQ(g_pApp->m_nAppState, CTessimApp::APPSTATE_IGP);
        IGP* igp = IGP::s_igpInstance;
        ASSERT_NE(igp, nullptr);
        ASSERT_TRUE(waitFor([&] { return igp->m_state == IGP_STATE_IDLE; }));
        IGPScreens* screens = dynamic_cast<IGPScreens*>(igp->m_tabs.get());
        ASSERT_NE(screens, nullptr);
        ASSERT_TRUE(waitFor([&] { return screens->m_currentGame != nullptr; }));
        steps(30);

        // The middle cover opens its page; Back closes it.
        IGPGame* first = igp->m_bestSellerGames[0];
        const IGPTexture::Corner* c = first->GetSplash()->m_corner;
        click(static_cast<int>((c[0].x + c[3].x) / 2), static_cast<int>((c[0].y + c[3].y) / 2));
        EXPECT_EQ(screens->m_infoOwner, 0);
        EXPECT_EQ(screens->m_pageGame, first);
        click(30, 30);
        EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);

        // The catalogue tab's first row opens that game's page.
        click(290, 455);
        EXPECT_EQ(screens->visibleViewId(), 2);
        click(160, 115);
        EXPECT_EQ(screens->m_infoOwner, 2);
        EXPECT_EQ(screens->m_pageGame, igp->m_catalogGames[0]);
        click(30, 30);
        EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);

        // The list's back button leaves the catalogue for the main menu.
        click(30, 30);
        EXPECT_TRUE(waitFor([&] { return g_pmyIGP == nullptr; }));
        steps(3);
        EXPECT_EQ(g_pApp->m_nAppState, CTessimApp::APPSTATE_MENU);
        EXPECT_EQ(menus->GetMenuType(), MenuMain);
        screen->terminate();
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
    IGPGetNetSettings() = saved;
}
