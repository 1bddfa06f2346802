// The GL view on a platform that cannot make a GL context: set-up fails and says why.
#include "TestSupport.h"
#include "ostrel/os/OstrelGLView.h"
#include <gtest/gtest.h>

namespace
{
// Its createContext always returns null, so GL set-up never gets a context. The drawable still
// reports a fixed 320 by 480 size and a format, and the event pump and display time do nothing.
class NoGLPlatform : public platform::Platform
{
public:
    explicit NoGLPlatform(const platform::PlatformOptions& options) : Platform(options) {}
    std::unique_ptr<platform::GLContext> createContext(int) override { return nullptr; }
    int drawableWidth() const override { return 320; }
    int drawableHeight() const override { return 480; }
    platform::SurfaceFormat drawableFormat() const override { return {8, 8, 8, 8, 16}; }

protected:
    void pumpEvents() override {}
    double nextDisplayTime() override { return 0; }
};
} // namespace

TEST(OstrelGLViewSetUp, FailsWithoutAContext)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    NoGLPlatform screen(options);
    tessim_test::RecordingLogger log;
    OstrelGLView view;
    EXPECT_FALSE(view.initWithCoder(screen));
    EXPECT_TRUE(log.contains("Error while creating OpenGL context...."));
    EXPECT_TRUE(log.contains("failed to make complete framebuffer object."));
    // After failing, the view keeps no context and does not register itself as the shared
    // instance.
    EXPECT_EQ(view.context(), nullptr);
    EXPECT_EQ(OstrelGLView::OstrelViewInstance(), nullptr);
    // Nothing to present, nothing to crash on.
    view.flush();
    view.setCurrentContext();
    // Neither flush nor setCurrentContext may present a frame without a context.
    EXPECT_EQ(screen.presentedFrames(), 0);
}
