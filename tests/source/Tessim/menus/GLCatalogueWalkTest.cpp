// The promotion catalogue from the game's main menu, end to end through the application's frames: "More
// games" opens it with the configuration served by the loopback catalogue server, the covers show under
// the tab screens, a tap on the middle cover opens its game's page, Back closes the page and the quit
// button returns to the main menu. The settled pictures are compared with tests/golden/igp_walk_<name>.png
// (every channel within 3).
#include "../../../servers/ScriptedServer.h"
#include "../GLAppFixture.h"
#include "IGP.h"
#include "IGPHttp.h"
#include "IGPLinkGrabber.h"
#include "IGPScreens.h"
#include "iPhone/EAGLView.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
class GLCatalogueWalk : public tessim_test::GLAppFixture
{
protected:
    ~GLCatalogueWalk() override
    {
        app.reset();
        IGPGetNetSettings() = saved;
    }
    void TouchCatalogue(platform::TouchPhase phase, float x, float y)
    {
        platform::Touch t;
        t.identity = 7;
        t.phase = phase;
        t.location = t.previousLocation = {x, y};
        g_pmyIGP->handleTouch(t);
    }
    void TapCatalogue(float x, float y)
    {
        TouchCatalogue(platform::TouchPhase::Began, x, y);
        Frame();
        TouchCatalogue(platform::TouchPhase::Ended, x, y);
        Frame();
    }
    void Golden(const std::string& name)
    {
        tessim_test::GoldenDiff diff;
        ASSERT_NO_FATAL_FAILURE(DiffWithGolden(
            name, std::string(TESSIM_SOURCE_DIR) + "/tests/golden/igp_walk_" + name + ".png", 3, &diff));
        EXPECT_LE(diff.worst, 3) << name;
    }

    IGPNetSettings saved = IGPGetNetSettings();
};
} // namespace

TEST_F(GLCatalogueWalk, TheGameOpensTheCatalogueATapOpensAPageAndBackReturnsToTheGame)
{
    if (!std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/IGPConfig").good()) GTEST_SKIP() << "no bundle";
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
    ASSERT_GT(server.port(), 0);
    tessim_test::TempDir served;
    {
        std::ifstream in(std::string(TESSIM_BUNDLE_DIR) + "/IGPConfig", std::ios::binary);
        std::ofstream(served.file("config"), std::ios::binary) << in.rdbuf();
    }
    server.command("root " + served.path());
    IGPGetNetSettings().configHost = IGPGetNetSettings().promoHost = "127.0.0.1";
    IGPGetNetSettings().configPort = IGPGetNetSettings().promoPort = server.port();

    ASSERT_NO_FATAL_FAILURE(Start(Options(true), "en"));
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    ASSERT_TRUE(tessim_test::writeAll(docs.file("dateI"), "1", 1));
    Tap(CMenu::AREA_ITEM, 5); // "More games"
    Frames(3);
    ASSERT_EQ(app->m_nAppState, CTessimApp::APPSTATE_IGP);
    IGP* igp = IGP::s_igpInstance;
    ASSERT_NE(igp, nullptr);
    ASSERT_TRUE(WaitFor([&] { return igp->m_state == IGP_STATE_IDLE; }, 600));
    IGPScreens* screens = dynamic_cast<IGPScreens*>(igp->m_tabs.get());
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return screens->m_currentGame != nullptr;
        },
        600));
    // With a network to reach, the configuration came from the loopback server.
    if (IGPInterfaceReachability() != 0)
    {
        bool asked = false;
        for (const std::string& line : server.command("requests"))
            asked |= line.rfind("GET /getAdvertisedGames140.php?", 0) == 0;
        EXPECT_TRUE(asked);
    }

    // The covers rest with the first best seller in the middle; its slideshow starts afresh.
    IGPGame* first = igp->m_bestSellerGames[0];
    ASSERT_EQ(screens->m_currentGame, first);
    screens->setGame(first);
    Frames(50);
    Golden("covers");

    // A tap on the middle cover opens its page.
    const IGPTexture::Corner* c = first->GetSplash()->m_corner;
    TapCatalogue((c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2);
    EXPECT_EQ(screens->m_infoOwner, 0);
    EXPECT_EQ(screens->m_pageGame, first);
    Frames(2);
    Golden("page");

    // Back closes the page; the quit button in the same place returns to the game's main menu.
    TapCatalogue(30, 30);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    TapCatalogue(30, 30);
    EXPECT_TRUE(WaitFor([&] { return g_pmyIGP == nullptr; }, 20));
    Frames(3);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Menu(), MenuMain);
}
