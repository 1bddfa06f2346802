// No window: frames run when the caller steps them, one display refresh (1/60 s of display time) each.
#include "headless/EglDrawable.h"
#include "posix/Backends.h"

namespace platform
{
namespace
{
// Runs frames without a window. Each display frame returns at once, one refresh after the last,
// and pictures are kept instead of shown.
class HeadlessPlatform : public Platform
{
public:
    HeadlessPlatform(const PlatformOptions& options, std::shared_ptr<EglDrawable> drawable)
        : Platform(options), Drawable(std::move(drawable))
    {
    }

    std::unique_ptr<GLContext> createContext(int api) override
    {
        return Drawable->createContext(api,
                                       [this](const Image& picture)
                                       {
                                           // The picture is stored before framePresented runs, so
                                           // that call already finds it in the frame store.
                                           frameStore() = picture;
                                           framePresented();
                                       });
    }
    int drawableWidth() const override { return Drawable->width(); }
    int drawableHeight() const override { return Drawable->height(); }
    SurfaceFormat drawableFormat() const override { return Drawable->format(); }

protected:
    void pumpEvents() override {}
    // Returns without waiting. The post-increment makes calls yield 1000/60 ≈ 16.67 ms, then 33.33
    // ms, and so on.
    double nextDisplayTime() override { return static_cast<double>(DisplayFrames++) * 1000.0 / 60.0; }

private:
    std::shared_ptr<EglDrawable> Drawable;
    // Starts at 1 so the first display time is one refresh in, not 0.
    long DisplayFrames = 1;
};
} // namespace

std::unique_ptr<Platform> createHeadlessPlatform(const PlatformOptions& options, std::string* error)
{
    std::shared_ptr<EglDrawable> drawable =
        EglDrawable::open(options.width, options.height, options.depthBits, error);
    // Without a drawable no platform is made and the caller gets null.
    if (!drawable) return nullptr;
    return std::unique_ptr<Platform>(new HeadlessPlatform(options, std::move(drawable)));
}
} // namespace platform
