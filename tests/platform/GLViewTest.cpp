// The engine's GL view on the headless back-end (Mesa, off screen).
#include "TestSupport.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// drawView only counts its calls, so the tests can compare frames drawn with run-loop steps.
class CountingView : public OstrelGLView
{
public:
    void drawView() override { ++Frames; }
    int Frames = 0;
};

class GLHeadless : public ::testing::Test
{
protected:
    // Every platform is forced onto the headless back-end, with its documents kept in the
    // fixture's temporary folder.
    std::unique_ptr<platform::Platform> open(platform::PlatformOptions options = {})
    {
        options.backend = platform::Backend::Headless;
        options.documentsDir = docs.path();
        std::string error;
        std::unique_ptr<platform::Platform> p = platform::Platform::create(options, &error);
        EXPECT_TRUE(p) << error;
        return p;
    }
    tessim_test::TempDir docs;
};

void clearTo(float r, float g, float b)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace

TEST_F(GLHeadless, ViewOpensWithTheScreenAsFrameBuffer)
{
    // Before any view is set up, no instance is handed out.
    EXPECT_EQ(OstrelGLView::OstrelViewInstance(), nullptr);
    auto screen = open();
    ASSERT_TRUE(screen);
    {
        CountingView view;
        ASSERT_TRUE(view.initWithCoder(*screen));
        EXPECT_EQ(OstrelGLView::OstrelViewInstance(), &view);
        // With default options the backing store is 320 by 480 pixels.
        EXPECT_EQ(view.backingWidth(), 320);
        EXPECT_EQ(view.backingHeight(), 480);
        EXPECT_TRUE(view.isDisplayLinkSupported());
        EXPECT_FALSE(view.isAnimating());
        // An interval of 0 is reported until one is set, while the timer's period is still 1/60 s.
        EXPECT_EQ(view.animationFrameInterval(), 0);
        EXPECT_DOUBLE_EQ(view.animationInterval(), 1.0 / 60.0);
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        // The view's default depth buffer has 16 bits, queried from the current GL context.
        EXPECT_EQ(depth, 16);
    }
    // A destroyed view is no longer handed out.
    EXPECT_EQ(OstrelGLView::OstrelViewInstance(), nullptr);
}

TEST_F(GLHeadless, FrameDriverStartsOnceAndFiresEachFrame)
{
    auto screen = open();
    ASSERT_TRUE(screen);
    CountingView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    view.startAnimation();
    // A second startAnimation and a layout pass must not add a driver: the count stays at one.
    view.startAnimation();
    view.layoutSubviews();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(screen->runLoop().activeDrivers(), 1u);
    for (int i = 0; i < 5; ++i)
        screen->step();
    EXPECT_EQ(view.Frames, 5);

    // 0 is what the application sends after each frame: nothing changes.
    platform::RunLoop::Handle link = view.displayLink();
    view.setAnimationFrameInterval(0);
    // An interval of 0 keeps the same link handle, so the driver was not restarted.
    EXPECT_EQ(view.displayLink(), link);
    EXPECT_EQ(view.animationFrameInterval(), 0);

    // 2 while running restarts the driver with the new interval.
    view.setAnimationFrameInterval(2);
    // A new handle shows the driver was replaced, not added to; activeDrivers stays at one.
    EXPECT_NE(view.displayLink(), link);
    EXPECT_EQ(screen->runLoop().activeDrivers(), 1u);
    view.Frames = 0;
    for (int i = 0; i < 6; ++i)
        screen->step();
    // With an interval of 2, six steps give three frames.
    EXPECT_EQ(view.Frames, 3);

    view.stopAnimation();
    // A second stop is harmless, and a step afterwards draws nothing.
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(screen->runLoop().activeDrivers(), 0u);
    screen->step();
    EXPECT_EQ(view.Frames, 3);
}

TEST_F(GLHeadless, FrameDriverFollowsTheSystemVersion)
{
    struct Case
    {
        const char* version;
        bool displayLink;
    } cases[] = {{"3.0", false}, {"2.2.1", false}, {"3.1", true}, {"3.1.3", true}, {"4.0", true}};
    for (const Case& c : cases)
    {
        platform::PlatformOptions options;
        options.device.systemVersion = c.version;
        auto screen = open(options);
        ASSERT_TRUE(screen);
        CountingView view;
        ASSERT_TRUE(view.initWithCoder(*screen));
        EXPECT_EQ(view.isDisplayLinkSupported(), c.displayLink) << c.version;
        view.startAnimation();
        // Exactly one driver kind is set after starting, as chosen by the version.
        EXPECT_EQ(view.animationTimer() != 0, !c.displayLink) << c.version;
        EXPECT_EQ(view.displayLink() != 0, c.displayLink) << c.version;
        for (int i = 0; i < 10; ++i)
            screen->step();
        // The timer's 1/60 s period matches one display frame.
        EXPECT_EQ(view.Frames, 10) << c.version;
        view.stopAnimation();
        // After a stop the timer handle reads 0 whichever driver ran.
        EXPECT_EQ(view.animationTimer(), 0u);
        EXPECT_EQ(screen->runLoop().activeDrivers(), 0u);
    }
}

TEST_F(GLHeadless, FlushPresentsTheFrameBuffer)
{
    auto screen = open();
    ASSERT_TRUE(screen);
    CountingView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    view.setCurrentContext();
    clearTo(1.0f, 0.0f, 0.0f);
    unsigned char rgba[4] = {};
    // The middle pixel of the GL buffer is read back before any present, and nothing has been
    // presented yet.
    glReadPixels(160, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(screen->presentedFrames(), 0);

    // The top half another colour: the presented picture must be the right way up.
    glEnable(GL_SCISSOR_TEST);
    // GL's origin is bottom left, so rows 240 to 479 are the top half of the picture.
    glScissor(0, 240, 320, 240);
    clearTo(0.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    // An alignment the driver may choose must neither shift the rows read back nor survive the present.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    view.flush();
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // flush leaves the caller's pack alignment as it was set.
    EXPECT_EQ(alignment, 8);
    ASSERT_EQ(screen->presentedFrames(), 1);
    const platform::Image& frame = screen->lastPresentedFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 480);
    // In the presented image row 0 is the top: row 10 must be the blue GL top, row 470 the red
    // bottom, and alpha must be opaque.
    EXPECT_EQ(frame.pixel(10, 10)[2], 255);  // top: blue
    EXPECT_EQ(frame.pixel(10, 470)[0], 255); // bottom: red
    EXPECT_EQ(frame.pixel(10, 470)[3], 255);

    // Presenting leaves the frame buffer bound and drawable.
    clearTo(0.0f, 1.0f, 0.0f);
    // After flush, drawing and reading back still go to the view's frame buffer.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[1], 255);
}

TEST_F(GLHeadless, CaptureWritesAStandardPng)
{
    auto screen = open();
    ASSERT_TRUE(screen);
    std::string error;
    // Capture fails while no frame has been presented.
    EXPECT_FALSE(screen->captureFrame(docs.file("none.png"), &error)); // nothing presented yet
    CountingView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    // The colour is given as exact byte values so the PNG readers below can compare whole bytes.
    clearTo(32 / 255.0f, 96 / 255.0f, 160 / 255.0f);
    view.flush();
    std::string path = docs.file("frame.png");
    ASSERT_TRUE(screen->captureFrame(path, &error)) << error;

    platform::Image back;
    ASSERT_TRUE(platform::readPng(path, back, &error)) << error;
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 480);
    // A round trip through the PNG gives back the presented frame's bytes unchanged.
    EXPECT_EQ(back.rgba, screen->lastPresentedFrame().rgba);

    // An independent reader agrees.
    std::string command =
        "convert '" + path + "' -format '%w %h %[pixel:p{5,300}]' info: > '" + docs.file("info") + "'";
    // The check with ImageMagick's convert runs only when that tool succeeds; otherwise it is
    // passed over.
    if (std::system(command.c_str()) == 0)
    {
        std::vector<unsigned char> text = tessim_test::readAll(docs.file("info"));
        std::string info(text.begin(), text.end());
        // rfind with position 0 tests that the text starts with the expected size and colour.
        EXPECT_EQ(info.rfind("320 480 srgba(32,96,160", 0), 0u) << info;
    }
    // Capture does not create missing folders, so the write fails.
    EXPECT_FALSE(screen->captureFrame(docs.file("missing/dir/frame.png"), &error));
    EXPECT_FALSE(platform::readPng(docs.file("info"), back, &error)); // not a PNG
}

TEST_F(GLHeadless, IncompleteFrameBufferFailsTheSetUp)
{
    struct Case
    {
        int width, height, depthBits;
    } cases[] = {{0, 0, 16}, {320, 0, 16}, {320, 480, 0}};
    for (const Case& c : cases)
    {
        platform::PlatformOptions options;
        options.width = c.width;
        options.height = c.height;
        options.depthBits = c.depthBits;
        auto screen = open(options);
        ASSERT_TRUE(screen);
        tessim_test::RecordingLogger log;
        CountingView view;
        EXPECT_FALSE(view.initWithCoder(*screen)) << c.width << "x" << c.height << " depth " << c.depthBits;
        EXPECT_TRUE(log.contains("failed to make complete framebuffer object."));
        EXPECT_TRUE(log.hasLevel(ostrel::ELL_ERROR));
        // A view whose set-up failed is never handed out, and trying createFrameBuffer again fails
        // too.
        EXPECT_EQ(OstrelGLView::OstrelViewInstance(), nullptr);
        EXPECT_FALSE(view.createFrameBuffer());
    }
}

TEST_F(GLHeadless, OddWidthsReadBackWhole)
{
    platform::PlatformOptions options;
    options.width = 33;
    options.height = 20;
    auto screen = open(options);
    ASSERT_TRUE(screen);
    CountingView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    clearTo(0.0f, 1.0f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    // In GL coordinates x 32, y 0 is the bottom-right pixel of the 33 by 20 buffer.
    glScissor(32, 0, 1, 1); // the bottom right pixel
    clearTo(1.0f, 0.0f, 1.0f);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 8); // rows of 132 bytes would be padded to 136
    view.flush();
    const platform::Image& frame = screen->lastPresentedFrame();
    ASSERT_EQ(frame.width, 33);
    // The bottom row is row 19 of the top-down image, so the magenta pixel lands at (32, 19).
    EXPECT_EQ(frame.pixel(32, 19)[0], 255);
    EXPECT_EQ(frame.pixel(32, 19)[1], 0);
    EXPECT_EQ(frame.pixel(31, 19)[1], 255);
    EXPECT_EQ(frame.pixel(0, 0)[1], 255);
    // Green at both ends of the top row shows that no row was shifted by the padding.
    EXPECT_EQ(frame.pixel(32, 0)[1], 255);
}
