// What presenting a frame costs on the headless back-end (clear, read back, keep as the screen picture),
// the same read-back the window back-end does before it scales the picture into the window.
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <chrono>
#include <cstdio>

int main()
{
    platform::PlatformOptions options;
    options.documentsDir = "/tmp/tessim-bench-documents";
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::fprintf(stderr, "bench_present: %s\n", error.c_str());
        return 1;
    }
    auto context = screen->createContext(1);
    if (!context || !context->makeCurrent())
    {
        std::fprintf(stderr, "bench_present: no GL ES 1 context\n");
        return 1;
    }
    const int frames = 300;
    for (int pass = 0; pass < 2; ++pass)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
        {
            glClearColor((i & 255) / 255.0f, 0.25f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            context->presentRenderbuffer();
        }
        glFinish();
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (pass == 1) // the first pass warms up the renderer
            std::printf("present 320x480 (clear + read back): %.3f ms a frame, %.0f frames/s (%s)\n",
                        ms / frames, frames * 1000.0 / ms, glGetString(GL_RENDERER));
    }
    return 0;
}
