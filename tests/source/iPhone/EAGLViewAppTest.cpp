// The game's view and delegate on the headless platform with the real application object: the view creates
// and starts it, the frame driver follows the life cycle, a paused application draws no frames, and touches
// reach the pad.
#include "../../servers/LoopbackHttpServer.h"
#include "Common/Root.h"
#include "IGPHttp.h"
#include "Common/Touchpad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "iPhone/ShareLink.h"
#include "menus/ProfileMenu.h"
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(GLEAGLView, TheApplicationRunsWhileActiveAndTouchesReachThePad)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        ASSERT_TRUE(view.initWithCoder(*screen));
        ASSERT_NE(g_pApp, nullptr);
        EXPECT_EQ(Root::Get()->m_pApp, g_pApp);
        screen->setRootView(&view);
        screen->setDelegate(&delegate);

        screen->launch();
        EXPECT_TRUE(view.isAnimating());
        EXPECT_EQ(screen->runLoop().activeDrivers(), 1u);
        for (int i = 0; i < 3; ++i)
            screen->step();
        EXPECT_EQ(view.framesDrawn(), 3);
        EXPECT_EQ(g_pApp->m_nFrameCount, 3);
        EXPECT_EQ(screen->presentedFrames(), 3);

        // A touch delivered by the platform is seen by the touch pad in the next frame.
        screen->touchDown(0, 100, 200);
        screen->step();
        EXPECT_TRUE(Root::Get()->m_pTouchpad->IsClicked(0));
        EXPECT_EQ(Root::Get()->m_pTouchpad->GetPosition(0), SquerePos(100, 200));
        screen->touchUp(0, 100, 200);
        screen->step();
        EXPECT_TRUE(Root::Get()->m_pTouchpad->IsUp(0));

        screen->resignActive();
        EXPECT_FALSE(view.isAnimating());
        EXPECT_TRUE(g_pApp->m_bPaused);
        const long drawn = view.framesDrawn();
        screen->step();
        EXPECT_EQ(view.framesDrawn(), drawn);
        screen->becomeActive();
        EXPECT_FALSE(g_pApp->m_bPaused);
        screen->step();
        EXPECT_EQ(view.framesDrawn(), drawn + 1);

        // An invitation is recorded in the application object, the name cut to its 15 characters.
        view.app()->autoStartGame(2, "ABCDEFGHIJKLMNOPQRST");
        EXPECT_EQ(g_pApp->m_nAutoStartMode, 2);
        EXPECT_STREQ(g_pApp->m_pInviterName, "ABCDEFGHIJKLMNO");

        screen->terminate();
        EXPECT_FALSE(view.isAnimating());
        EXPECT_EQ(g_pApp, nullptr);
        EXPECT_EQ(screen->runLoop().activeDrivers(), 0u);
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
    EXPECT_EQ(Root::Get(), nullptr);
}

TEST(GLEAGLView, TheProfileMenuTypesIntoARealTextField)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    {
        EAGLView view;
        ASSERT_TRUE(view.initWithCoder(*screen));
        CProfileMenu menu(Root::Get()->m_pMenuFactory);
        menu.OnEnter();
        // The name field lies over the view with the menu's limit, and typing goes through the view's rule.
        ASSERT_EQ(screen->shell().textFields().size(), 1u);
        platform::TextField* field = screen->shell().textFields()[0];
        EXPECT_TRUE(screen->shell().tapTextFields(field->bounds.x + 2.f, field->bounds.y + 2.f));
        screen->shell().typeText(u"Kim");
        screen->shell().typeText(u"12345");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(menu.m_pNameBox->GetText())), u"Kim");
        menu.OnExit();
        EXPECT_TRUE(screen->shell().textFields().empty());
    }
}

// Creating the view reports the installation once and writes the install date that a catalogue needs to
// start; the report names the installation by its anonymous id, never the device.
TEST(GLEAGLView, CreatingTheViewReportsTheInstallAndWritesItsDate)
{
    tessim_test::LoopbackHttpServer service("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    const IGPNetSettings saved = IGPGetNetSettings();
    IGPGetNetSettings().promoHost = "127.0.0.1";
    IGPGetNetSettings().promoPort = service.port();
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    {
        EAGLView view;
        ASSERT_TRUE(view.initWithCoder(*screen));
        for (int i = 0; i < 300 && service.requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    IGPGetNetSettings() = saved;
    EXPECT_FALSE(tessim_test::readAll(docs.file("dateI")).empty());
    ASSERT_EQ(service.requests().size(), 1u);
    const std::string line = service.requests()[0];
    EXPECT_EQ(line.rfind("GET /redir/iphoneloading.php?game=", 0), 0u) << line;
    EXPECT_NE(line.find(std::string("&udid=") + ShareAnonymousId() + "&"), std::string::npos) << line;
}
