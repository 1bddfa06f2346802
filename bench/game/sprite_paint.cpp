// A 320 x 480 frame of 500 sprite-frame paints through the 2D kit on the OpenGL ES driver (Mesa,
// headless), with batching on as the application sets it: all from one sheet, then from four sheets (each
// with its own texture) taken in turn, then four sheets painted one after the other. Prints this thread's
// CPU time per paint and the GL draw calls of the frame, and beside them a bare GL ES loop of 500 textured quads
// alternating between four textures (a bind, three client arrays and one glDrawElements each) in the same context:
// the cost of a draw through the engine's driver set against GL's own.
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ASprite.h"
#include "Graphics.h"
#include "Root.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/IVideoDriver.h"
#include <GLES/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
// 16 frames of one 16 x 16 module each, over a 64 x 64 texture.
std::vector<unsigned char> sheetBytes()
{
    // The 56 leading zero bytes form a header. set32 later writes section start offsets into it at
    // bytes 32, 40, 44, 48 and 52.
    std::vector<unsigned char> b(56, 0);
    // put16 and put32 append little-endian values, low byte first. set32 overwrites four bytes
    // already in the vector to back-patch an offset.
    auto put16 = [&](int v)
    {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto put32 = [&](int v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto set32 = [&](size_t at, size_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // The module section starts right after the header, at offset 56. Each module takes five
    // 16-bit values, 10 bytes.
    set32(32, b.size());
    for (int m = 0; m < 16; ++m)
    {
        put16(0);
        // The modules tile a 4 x 4 grid of 16-pixel cells. For example, m = 6 gives x = 32 and y =
        // 16.
        put16((m % 4) * 16);
        put16((m / 4) * 16);
        put16(16);
        put16(16);
    }
    // 56 + 16 × 10 = 216. Each frame record that follows is 2 + 2 + 5 × 4 + 6 = 30 bytes.
    set32(40, b.size());
    for (int f = 0; f < 16; ++f)
    {
        put16(1);
        put16(0);
        put32(0);
        put32(0);
        put32(16);
        put32(16);
        put32(f);
        for (int i = 0; i < 6; ++i)
            b.push_back(0);
    }
    // 216 + 16 × 30 = 696. Each record that follows takes three 16-bit values plus two zero bytes,
    // 8 bytes in all.
    set32(44, b.size());
    for (int f = 0; f < 16; ++f)
    {
        put16(f);
        put16(0);
        put16(0);
        b.push_back(0);
        b.push_back(0);
    }
    // 696 + 16 × 8 = 824. The offsets at 48 and 52 both point at the end of the buffer, so nothing
    // follows either of them.
    set32(48, b.size());
    set32(52, b.size());
    return b;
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
    // The Root singleton is filled by hand with the device, driver, texture manager and a new
    // Graphics object. No application start-up runs here.
    Root* root = new Root();
    Root::msSingleton = root;
    root->m_pDevice = device;
    root->m_pVideoDriver = driver;
    root->m_pTextureManager = &driver->getTextureManager();
    root->m_pGraphics = new Graphics();

    const std::vector<unsigned char> bytes = sheetBytes();
    ASprite* sheets[4];
    TexturePtr textures[4];
    for (int s = 0; s < 4; ++s)
    {
        sheets[s] = new ASprite();
        if (!sheets[s]->LoadFromMemory(bytes.data(), bytes.size(), "bench.bsprite")) return 1;
        // Each sheet gets its own 64 x 64 texture with a fill colour that varies with s, so the
        // four textures differ.
        video::CImage* image = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(64, 64));
        image->fill(video::SColor(255, 60 * s, 200, 255 - 60 * s));
        char name[32];
        std::snprintf(name, sizeof name, "bench%d", s);
        textures[s] = driver->getTextureManager().addTexture(name, image, false);
        image->drop();
    }

    const video::SColor white(0xFFFFFFFFu);
    struct Case
    {
        const char* name;
        // Mode 0 always gives sheet 0. Mode 1 gives i % 4 (i = 6 gives 2). Mode 2 gives i / 125,
        // so i = 0 to 124 use sheet 0 and i = 375 to 499 use sheet 3.
        int sheetOf(int i) const { return mode == 0 ? 0 : (mode == 1 ? i % 4 : i / 125); }
        int mode;
    };
    const Case cases[] = {{"one sheet", 0}, {"four sheets in turn", 1}, {"four sheets one after another", 2}};
    const int frames = 200;
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("500 PaintFrame calls per 320 x 480 frame, %d frames each\n", frames);
    for (const Case& c : cases)
    {
        std::vector<double> perPaint;
        u32 draws = 0;
        for (int f = 0; f < frames + 10; ++f)
        {
            video::gl::CCallRecorder calls;
            driver->beginScene();
            driver->beginScene2D();
            // Only the 500 PaintFrame calls are timed; scene setup, scene end and glFinish stay
            // outside.
            const double start = bench::cpuMicroseconds();
            for (int i = 0; i < 500; ++i)
            {
                const int s = c.sheetOf(i);
                // Frame i % 16 is painted at x = (i·37 + f) % 300, which shifts one pixel per
                // frame, and at y = (i·53) % 460. For example, i = 10 and f = 0 give 70, 70.
                sheets[s]->PaintFrame(i % 16, static_cast<float>((i * 37 + f) % 300),
                                      static_cast<float>((i * 53) % 460), 0, textures[s], nullptr, nullptr,
                                      nullptr, white);
            }
            const double end = bench::cpuMicroseconds();
            driver->endScene2D();
            driver->endScene();
            glFinish();
            // Ten warm-up frames are dropped. Each sample is the loop time divided by 500, giving
            // a cost per paint.
            if (f >= 10) perPaint.push_back((end - start) / 500.0);
            draws = calls.count("glDrawElements") + calls.count("glDrawArrays");
        }
        std::sort(perPaint.begin(), perPaint.end());
        // Of 200 sorted samples, index 100 is the median and index 180 is the 90th percentile.
        std::printf("  %-30s CPU per paint median %.3f us  p90 %.3f us   GL draw calls per frame %u\n",
                    c.name, perPaint[frames / 2], perPaint[frames * 9 / 10], draws);
    }

    {
        // Bare GL ES: four 64 x 64 textures, 500 quads of 16 x 16 pixels taken from them in turn.
        GLuint names[4];
        glGenTextures(4, names);
        std::vector<unsigned char> pixels(64 * 64 * 4, 200);
        for (GLuint name : names)
        {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        // Units 1 to 3 have texturing and their texture coordinate arrays turned off, so only unit
        // 0 samples a texture.
        for (int unit = 1; unit < 4; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The top edge maps to y = 0 and y grows downward, so the quads land at the same x, y
        // positions the sprite paints used.
        glOrthof(0, 320, 480, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Two triangles, 0-1-2 and 0-2-3, cover the four corners of a quad.
        static const GLushort indices[6] = {0, 1, 2, 0, 2, 3};
        // Four opaque white RGBA vertices. Under GL_MODULATE they leave the texel colour
        // unchanged.
        static const GLubyte colours[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
        std::vector<double> perDraw;
        for (int f = 0; f < frames + 10; ++f)
        {
            glClear(GL_COLOR_BUFFER_BIT);
            const double start = bench::cpuMicroseconds();
            for (int i = 0; i < 500; ++i)
            {
                const GLfloat x = static_cast<GLfloat>((i * 37 + f) % 300), y = static_cast<GLfloat>((i * 53) % 460);
                // u and v pick one quarter-texture cell from a 4 x 4 grid, cell i % 16. For
                // example, i = 6 gives u = 0.5 and v = 0.25. The texture itself comes from names[i
                // % 4].
                const GLfloat u = static_cast<GLfloat>(i % 4) * 0.25f, v = static_cast<GLfloat>((i % 16) / 4) * 0.25f;
                // Corners in order: top-left, bottom-left, bottom-right, top-right. This matches
                // the index order and the uv array.
                const GLfloat position[8] = {x, y, x, y + 16, x + 16, y + 16, x + 16, y};
                const GLfloat uv[8] = {u, v, u, v + 0.25f, u + 0.25f, v + 0.25f, u + 0.25f, v};
                // The pointers are set again for every quad because position and uv are new stack
                // arrays each time, and GL reads client arrays when the draw is issued.
                glBindTexture(GL_TEXTURE_2D, names[i % 4]);
                glVertexPointer(2, GL_FLOAT, 0, position);
                glTexCoordPointer(2, GL_FLOAT, 0, uv);
                glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
            }
            const double end = bench::cpuMicroseconds();
            // glFinish sits outside the timed span, so the next frame's timing does not include
            // rasterising this one.
            glFinish();
            if (f >= 10) perDraw.push_back((end - start) / 500.0);
        }
        std::sort(perDraw.begin(), perDraw.end());
        std::printf("  %-30s CPU per draw  median %.3f us  p90 %.3f us   GL draw calls per frame 500\n",
                    "bare GL, four textures in turn", perDraw[frames / 2], perDraw[frames * 9 / 10]);
        glDeleteTextures(4, names);
    }

    // Sprites and textures are released first, then Graphics, the shared sprite material, Root and
    // finally the device.
    for (ASprite* s : sheets)
        s->drop();
    for (TexturePtr& t : textures)
        t.reset();
    delete root->m_pGraphics;
    ASprite::ReleaseSharedMaterial();
    Root::msSingleton = nullptr;
    delete root;
    device->drop();
    return 0;
}
