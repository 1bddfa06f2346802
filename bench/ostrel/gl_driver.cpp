// Figures for the OpenGL ES driver on Mesa's software renderer (headless EGL): what a setter
// costs when the cache already holds the value and when it changes, and a frame of untextured
// rectangles in 2D mode (batched, then drawn by the software renderer).
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <cstdio>
#include <cstdlib>

int main()
{
    using namespace ostrel;
    using namespace ostrel::video;
    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    IVideoDriver* driver = device->getVideoDriver();

    const bench::NsPerOpTable table(52, 12);
    const u32 before = gl::CallCount;
    table.measure("setDepthFuncImpl, value already cached", 5000000,
                  [&](int) { driver->setDepthFuncImpl(ECF_LEQUAL); });
    std::printf("%-52s %12u\n", "  GL calls made by it", gl::CallCount - before);
    table.measure("setDepthFuncImpl, alternating values", 200000,
                  [&](int i) { driver->setDepthFuncImpl(i & 1 ? ECF_LESS : ECF_LEQUAL); });

    const SColor white(255, 255, 255, 255);
    const SColor corners[4] = {white, white, white, white};
    const int sprites = 1000;
    const double frame =
        table.measure("frame of 1000 untextured 16 x 16 rectangles", 20,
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
