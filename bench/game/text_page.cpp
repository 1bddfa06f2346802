// Laying out and drawing a long help text (the bundle's help texts 137, 139 and 220-223 joined by line
// feeds) with font 0 on the OpenGL ES driver (Mesa, headless), in English and in Japanese: this thread's
// CPU time of InitPage and of DrawPage per call, the lines and characters of the page and the GL draw
// calls of a frame.
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ASprite.h"
#include "CFont.h"
#include "CGLFont.h"
#include "Graphics.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/IVideoDriver.h"
#include <GLES/gl.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// <build>/bundle, next to the folder of this program (<build>/bench).
std::string bundleDir()
{
    char path[PATH_MAX];
    // readlink does not terminate the text, so the string below is built from exactly n bytes.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // If the program's path cannot be read, a relative "bundle" is used instead.
    if (n <= 0) return "bundle";
    std::string exe(path, static_cast<size_t>(n));
    // Two cuts at the last slash climb from the program to its folder and then to that folder's
    // parent: "/b/bench/text_page" becomes "/b/bench", then "/b", then "/b/bundle".
    exe = exe.substr(0, exe.rfind('/'));
    return exe.substr(0, exe.rfind('/')) + "/bundle";
}

// The vector is taken by copy, so the caller's samples stay in time order. It must not be empty.
// For an even count the upper middle value is used: with 200 samples, index 100 of the sorted
// copy.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main()
{
    using namespace ostrel;
    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    video::IVideoDriver* driver = device->getVideoDriver();
    driver->setOption(128, true);
    const std::string bundle = bundleDir();
    // A missing bundle folder is reported and ends the bench before any Root exists.
    if (!device->getFileSystem()->addFolderFileArchive(bundle.c_str(), true, true))
    {
        std::printf("no bundle at %s\n", bundle.c_str());
        return 1;
    }
    // The root is wired by hand with the device, driver, texture manager and a new Graphics. The
    // teardown at the end undoes these steps, clearing msSingleton before the root is deleted.
    Root* root = new Root();
    Root::msSingleton = root;
    root->m_pDevice = device;
    root->m_pVideoDriver = driver;
    root->m_pTextureManager = &driver->getTextureManager();
    root->m_pGraphics = new Graphics();

    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    const GameLanguage languages[2] = {LANGUAGE_EN, LANGUAGE_JP};
    const char* names[2] = {"English", "Japanese"};
    for (int l = 0; l < 2; ++l)
    {
        // Each language is loaded in turn, and the strings and font below are taken after that
        // load.
        root->LoadLanguage(languages[l]);
        std::vector<unsigned short> text;
        const int ids[] = {137, 139, 220, 221, 222, 223};
        for (int id : ids)
        {
            // Each id's zero-terminated 16-bit string is copied without its zero, followed by a
            // line feed. One closing zero is added after the last string.
            for (const unsigned short* p = root->GetString(id); *p; ++p)
                text.push_back(*p);
            text.push_back('\n');
        }
        text.push_back(0);
        // Font 0 is read again after each language load. If it is null, the bench ends with 1.
        CFont* font = root->m_pFonts[0];
        if (!font) return 1;
        std::vector<double> layout, drawing;
        int lines = 0;
        u32 draws = 0;
        // 210 frames run, and the first 10 are left out as warm-up (see f >= 10), so each median
        // is taken over 200 samples.
        for (int f = 0; f < 210; ++f)
        {
            // A new recorder each frame counts only that frame's GL calls. draws and lines keep
            // their values from the last frame.
            video::gl::CCallRecorder calls;
            driver->beginScene();
            driver->beginScene2D();
            const double a = bench::cpuMicroseconds();
            // InitPage's return value is kept as the line count that gets printed.
            lines = font->InitPage(text.data(), 280);
            const double b = bench::cpuMicroseconds();
            font->DrawPage(root->m_pGraphics, text.data(), 20, 10, 0, 0, -1);
            const double c = bench::cpuMicroseconds();
            driver->endScene2D();
            driver->endScene();
            // glFinish waits until all GL work queued in this frame is done, so driver work from
            // one frame does not spill into the next frame's timings.
            glFinish();
            if (f >= 10)
            {
                layout.push_back(b - a);
                drawing.push_back(c - b);
            }
            draws = calls.count("glDrawElements") + calls.count("glDrawArrays");
        }
        // text.size() - 1 leaves out the closing zero, while the line feeds between strings are
        // counted as characters.
        std::printf("%-8s %4zu characters, %2d lines: InitPage median %7.1f us, DrawPage median %7.1f us, "
                    "GL draw calls per frame %u\n",
                    names[l], text.size() - 1, lines, median(layout), median(drawing), draws);
    }

    // The teardown runs in order: fonts and texts, then Graphics, then the shared materials. The
    // singleton pointer is cleared before the root is deleted, and the device is dropped last.
    root->FreeFont();
    root->FreeText();
    delete root->m_pGraphics;
    ASprite::ReleaseSharedMaterial();
    CGLFont::ReleaseSharedMaterial();
    Root::msSingleton = nullptr;
    delete root;
    device->drop();
    return 0;
}
