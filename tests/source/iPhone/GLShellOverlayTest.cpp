// The platform's views drawn by the game over its real frames: a push notice pauses the game and shows a
// modal panel whose button, found where it was drawn, answers it by touch; a text field shows its typed
// text; the indicator spins. The picture is written to <build>/captures/shell_overlay.png for review.
#include "Common/Root.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "iPhone/CustomControl.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "iPhone/PlatformHelpers.h"
#include "iPhone/ShellOverlay.h"
#include <gtest/gtest.h>

TEST(GLShellOverlay, AlertPanelTakesItsAnswerByTouch)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    options.bundleDir = TESSIM_BUNDLE_DIR;
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        ASSERT_TRUE(view.initWithCoder(*screen));
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->shell().setPushDelegate(&delegate);
        screen->launch();
        for (int i = 0; i < 40; ++i)
            screen->step();
        ASSERT_NE(g_pApp, nullptr);

        CCustomEditBox box(2);
        box.SetInputTextLengthMax(5);
        box.SetFrame(60, 60, 200, 30);
        box.SetActive(true);
        const unsigned short abc[] = {'A', 'b', 'c', 0};
        box.SetText(abc);
        IndicatorShow(260, 400);

        platform::PushPayload notice;
        ASSERT_TRUE(
            notice.parse(R"({"aps":{"alert":{"body":"A friend is online."}},"button_ok":"OK"})", &error));
        screen->shell().deliverRemoteNotification(notice);
        EXPECT_TRUE(g_pApp->m_bPaused);
        const long before = view.framesDrawn();
        screen->step();
        EXPECT_EQ(view.framesDrawn(), before); // paused: the game does not advance, the picture is redrawn
        const auto& rects = screen->shell().alertButtonRects();
        ASSERT_EQ(rects.size(), 1u);
        const platform::Image& shot = screen->lastPresentedFrame();
        screen->captureFrame(std::string(TESSIM_BUNDLE_DIR) + "/../captures/shell_overlay.png", &error);
        // The panel's button is drawn in the button colour where the platform looks for touches.
        const uint8_t* b = shot.pixel(rects[0].x + 4, rects[0].y + 4);
        EXPECT_NEAR(b[0], 0x3C, 8);
        EXPECT_NEAR(b[1], 0x7B, 8);
        EXPECT_NEAR(b[2], 0xE0, 8);
        // Outside the panel the screen is dimmed.
        const uint8_t* corner = shot.pixel(2, 2);
        EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 200);

        screen->touchDown(0, rects[0].x + 5.f, rects[0].y + 5.f);
        screen->touchUp(0, rects[0].x + 5.f, rects[0].y + 5.f);
        screen->step();
        EXPECT_EQ(screen->shell().topAlert(), nullptr);
        EXPECT_FALSE(g_pApp->m_bPaused);
        screen->step();
        EXPECT_GT(view.framesDrawn(), before);

        IndicatorHide();
        box.SetActive(false);
        screen->terminate();
        screen->shell().setPushDelegate(nullptr);
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
}

// A push notice far longer than the screen: the panel is cut to the screen, its button stays on it and
// answers by touch, so the paused game is never stuck behind an alert it cannot close. The picture is
// written to <build>/captures/shell_overlay_long.png for review.
TEST(GLShellOverlay, LongAlertKeepsItsButtonOnTheScreen)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    options.bundleDir = TESSIM_BUNDLE_DIR;
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        ASSERT_TRUE(view.initWithCoder(*screen));
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->shell().setPushDelegate(&delegate);
        screen->launch();
        for (int i = 0; i < 40; ++i)
            screen->step();
        ASSERT_NE(g_pApp, nullptr);

        std::string body;
        for (int i = 1; i <= 80; ++i)
            body += "Line " + std::to_string(i) + " of a very long notice from the service. ";
        platform::PushPayload notice;
        ASSERT_TRUE(notice.parse(R"({"aps":{"alert":{"body":")" + body + R"("}},"button_ok":"OK"})", &error));
        screen->shell().deliverRemoteNotification(notice);
        EXPECT_TRUE(g_pApp->m_bPaused);
        screen->step();
        const auto rects = screen->shell().alertButtonRects();
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_GE(rects[0].y, 0);
        EXPECT_LE(rects[0].y + rects[0].h, 480);
        screen->captureFrame(std::string(TESSIM_BUNDLE_DIR) + "/../captures/shell_overlay_long.png", &error);
        const platform::Image& shot = screen->lastPresentedFrame();
        const uint8_t* b = shot.pixel(rects[0].x + 4, rects[0].y + 4);
        EXPECT_NEAR(b[0], 0x3C, 8);
        EXPECT_NEAR(b[2], 0xE0, 8);

        screen->touchDown(0, rects[0].x + 5.f, rects[0].y + 5.f);
        screen->touchUp(0, rects[0].x + 5.f, rects[0].y + 5.f);
        screen->step();
        EXPECT_EQ(screen->shell().topAlert(), nullptr);
        EXPECT_FALSE(g_pApp->m_bPaused);

        screen->terminate();
        screen->shell().setPushDelegate(nullptr);
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
}
