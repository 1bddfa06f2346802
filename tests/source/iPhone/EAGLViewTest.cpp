// The game's view and delegate on the headless platform: the frame driver follows the life cycle.
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include <gtest/gtest.h>

TEST(GLEAGLView, FramesRunWhileTheApplicationIsActive)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    EAGLView view;
    GLESAppDelegate delegate(&view);
    ASSERT_TRUE(view.initWithCoder(*screen));
    screen->setRootView(&view);
    screen->setDelegate(&delegate);

    // Launching starts the driver and becoming active starts it again: still one driver.
    screen->launch();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(screen->runLoop().activeDrivers(), 1u);
    for (int i = 0; i < 3; ++i)
        screen->step();
    EXPECT_EQ(view.framesDrawn(), 3);
    EXPECT_EQ(screen->presentedFrames(), 3);
    const uint8_t* p = screen->lastPresentedFrame().pixel(160, 240);
    EXPECT_EQ(p[0], 0x20);
    EXPECT_EQ(p[1], 0x60);
    EXPECT_EQ(p[2], 0xA0);
    // The interval of 0 sent after every frame changed nothing.
    EXPECT_EQ(view.animationFrameInterval(), 0);

    screen->resignActive();
    EXPECT_FALSE(view.isAnimating());
    screen->step();
    EXPECT_EQ(view.framesDrawn(), 3);
    screen->becomeActive();
    view.setPaused(true);
    screen->step();
    EXPECT_EQ(view.framesDrawn(), 3);
    view.setPaused(false);
    screen->step();
    EXPECT_EQ(view.framesDrawn(), 4);

    screen->terminate();
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(screen->runLoop().activeDrivers(), 0u);
    screen->setDelegate(nullptr);
    screen->setRootView(nullptr);
}
