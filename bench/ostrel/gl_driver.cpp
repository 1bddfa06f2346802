// Figures for the OpenGL ES driver on Mesa's software renderer (headless EGL): what a setter
// costs when the cache already holds the value and when it changes, and a frame of untextured
// rectangles in 2D mode (batched, then drawn by the software renderer).
#include "ostrel/IDevice.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include "platform/Platform.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
template <class F> double measure(const char* name, int iterations, F&& body)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        body(i);
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - start).count() / iterations;
    std::printf("%-52s %12.1f ns/op\n", name, ns);
    return ns;
}
} // namespace

int main()
{
    using namespace ostrel;
    using namespace ostrel::video;
    setenv("EGL_PLATFORM", "surfaceless", 0);
    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    options.documentsDir = "/tmp";
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::fprintf(stderr, "no headless screen: %s\n", error.c_str());
        return 1;
    }
    OstrelGLView view;
    if (!view.initWithCoder(*screen)) return 1;
    SCreationParameters params;
    IDevice* device = createDeviceEx(params);
    if (!device) return 1;
    IVideoDriver* driver = device->getVideoDriver();

    const u32 before = gl::CallCount;
    measure("setDepthFuncImpl, value already cached", 5000000,
            [&](int) { driver->setDepthFuncImpl(ECF_LEQUAL); });
    std::printf("%-52s %12u\n", "  GL calls made by it", gl::CallCount - before);
    measure("setDepthFuncImpl, alternating values", 200000,
            [&](int i) { driver->setDepthFuncImpl(i & 1 ? ECF_LESS : ECF_LEQUAL); });

    const SColor white(255, 255, 255, 255);
    const SColor corners[4] = {white, white, white, white};
    const int sprites = 1000;
    const double frame =
        measure("frame of 1000 untextured 16 x 16 rectangles", 20,
                [&](int)
                {
                    driver->beginScene();
                    driver->beginScene2D();
                    for (int s = 0; s < sprites; ++s)
                    {
                        const s32 x = (s * 7) % 300, y = (s * 13) % 460;
                        driver->draw2DRectangle(core::rect<s32>(x, y, x + 16, y + 16),
                                                core::rect<s32>(0, 0, 0, 0), corners, nullptr);
                    }
                    driver->endScene2D();
                    driver->endScene();
                    driver->swapBuffers(3);
                    gl::Finish();
                });
    std::printf("%-52s %12.1f ns\n", "  per rectangle", frame / sprites);
    device->drop();
    return 0;
}
