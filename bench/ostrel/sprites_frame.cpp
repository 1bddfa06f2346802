// CPU time of one 320 x 480 frame of 500 sprites of one texture drawn through the 2D driver on
// the OpenGL ES driver (Mesa, headless): the batching path as the game uses it. Prints this
// thread's CPU time for the 500 draw calls (the first full batch goes to GL among them) and the
// process's CPU time for the whole frame up to glFinish, Mesa's rasteriser threads included.
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <GLES/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

int main()
{
    using namespace ostrel;
    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    video::IVideoDriver* driver = device->getVideoDriver();
    video::C2DDriver* d2 = device->get2DDriver();
    video::CImage* image = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(32, 32));
    image->fill(video::SColor(255, 200, 120, 40));
    boost::intrusive_ptr<video::ITexture> sprite =
        driver->getTextureManager().addTexture("sprite", image, false);
    image->drop();

    const int frames = 200;
    std::vector<double> drawing, whole;
    u32 glDraws = 0;
    for (int f = 0; f < frames + 10; ++f)
    {
        video::gl::CCallRecorder calls;
        const double start = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
        driver->beginScene();
        driver->beginScene2D();
        const double drawStart = bench::cpuMicroseconds();
        for (int i = 0; i < 500; ++i)
            d2->draw2DImage(sprite, core::position2d<s32>((i * 37 + f) % 290, (i * 53) % 450),
                            core::rect<s32>(0, 0, 32, 32), nullptr, video::SColor(255, 255, 255, 255), true);
        const double drawEnd = bench::cpuMicroseconds();
        driver->endScene2D();
        driver->endScene();
        glFinish();
        const double end = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
        if (f >= 10)
        {
            drawing.push_back(drawEnd - drawStart);
            whole.push_back(end - start);
        }
        glDraws = calls.count("glDrawElements") + calls.count("glDrawArrays");
    }
    std::sort(drawing.begin(), drawing.end());
    std::sort(whole.begin(), whole.end());
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("500 sprites, 320 x 480, %d frames\n", frames);
    std::printf("  GL draw calls per frame          %u\n", glDraws);
    std::printf("  thread CPU us, 500 draw2DImage   median %.1f  p90 %.1f\n", drawing[frames / 2],
                drawing[frames * 9 / 10]);
    std::printf("  process CPU us, frame + glFinish median %.1f  p90 %.1f\n", whole[frames / 2],
                whole[frames * 9 / 10]);
    sprite.reset();
    device->drop();
    return 0;
}
