/*
 * Gives a headless process an offscreen OpenGL ES 1 drawable through EGL, with no window. open
 * picks a display, preferring Mesa's surfaceless platform, chooses an RGBA8 config with the
 * closest adequate depth and creates a pbuffer of the size asked for. createContext wraps an EGL
 * context in EglContext, which holds a shared_ptr to the drawable so the display and surface
 * outlive it. After makeCurrent and drawing, presentRenderbuffer reads the pixels back through
 * readBack, flipped top-down, swaps, and hands the picture to the present callback.
 */
#include "headless/EglDrawable.h"
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
// Formats a message with the calling thread's last EGL error, so it must be called straight after
// the failing call; eglGetError also resets that error. Text longer than the 96-byte buffer is cut
// off by snprintf.
std::string eglErrorText(const char* what)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04x)", what,
                  static_cast<unsigned>(eglGetError()));
    return buffer;
}

// Tells whether word appears as a whole entry of a space-separated list: in "EGL_X_foo EGL_X", the
// word "EGL_X" fails at the first hit, which is followed by '_', and matches at the second. A null
// list gives false.
bool hasWord(const char* list, const char* word)
{
    if (!list) return false;
    size_t n = std::strlen(word);
    // Resuming at p + 1 keeps searching past a hit that is only part of a longer name.
    for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay openDisplay()
{
    // Client extensions are queried with EGL_NO_DISPLAY; the result may be null, which hasWord
    // turns into false.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasWord(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
        {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    // Without the extension the loader picks the platform from EGL_PLATFORM.
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

class EglContext : public GLContext
{
public:
    EglContext(std::shared_ptr<EglDrawable> drawable, EGLContext context, int api,
               std::function<void(const Image&)> present)
        : Drawable(std::move(drawable)), Context(context), Api(api), Present(std::move(present))
    {
    }
    ~EglContext() override
    {
        // Unbinds first if this context is current on the calling thread, then destroys it; the
        // shared_ptr keeps the display alive for both calls.
        if (eglGetCurrentContext() == Context)
            eglMakeCurrent(Drawable->display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(Drawable->display(), Context);
    }
    int api() const override { return Api; }
    bool makeCurrent() override
    {
        return eglMakeCurrent(Drawable->display(), Drawable->surface(), Drawable->surface(), Context) ==
               EGL_TRUE;
    }
    // Fails unless this context is current on the calling thread, so the pixels read are its own.
    // They are read before eglSwapBuffers, since EGL doesn't guarantee the colour buffer's content
    // after a swap. Picture is kept between calls so its storage is reused.
    bool presentRenderbuffer() override
    {
        if (eglGetCurrentContext() != Context || !Drawable->readBack(Picture)) return false;
        eglSwapBuffers(Drawable->display(), Drawable->surface());
        if (Present) Present(Picture);
        return true;
    }

private:
    std::shared_ptr<EglDrawable> Drawable;
    EGLContext Context;
    int Api;
    std::function<void(const Image&)> Present;
    Image Picture;
};
} // namespace

void* glProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

// Returns null and fills error, when it is given, on any failure. The drawable is owned by a
// shared_ptr from the start because createContext calls shared_from_this.
std::shared_ptr<EglDrawable> EglDrawable::open(int width, int height, int depthBits, std::string* error)
{
    std::shared_ptr<EglDrawable> d(new EglDrawable());
    d->Display = openDisplay();
    EGLint major = 0, minor = 0;
    if (d->Display == EGL_NO_DISPLAY || !eglInitialize(d->Display, &major, &minor))
    {
        if (error) *error = eglErrorText("opening the EGL display");
        // Resetting Display to EGL_NO_DISPLAY makes the destructor skip all EGL cleanup for a
        // display that didn't initialise.
        d->Display = EGL_NO_DISPLAY;
        return nullptr;
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             depthBits,
                             EGL_NONE};
    EGLint count = 0;
    // The first call passes no array and only counts the matching configs; the second fills a
    // vector of that size.
    eglChooseConfig(d->Display, wanted, nullptr, 0, &count);
    std::vector<EGLConfig> configs(static_cast<size_t>(count > 0 ? count : 0));
    if (count <= 0 || !eglChooseConfig(d->Display, wanted, configs.data(), count, &count))
    {
        if (error) *error = "no EGL configuration with RGBA8 colour, the depth asked for and GL ES 1";
        return nullptr;
    }
    // The closest depth wins: exactly what was asked for, else the least above it; RGBA8 exactly.
    EGLint bestDepth = 1 << 30;
    // EGL_DEPTH_SIZE in the request is a minimum, so candidates may have more depth or larger
    // colour channels; the strict test keeps the first of equal depths. Example: asking for 16
    // with candidates at 24, 16 and 32 gives 16.
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint r, g, b, a, depth;
        eglGetConfigAttrib(d->Display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(d->Display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(d->Display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(d->Display, configs[i], EGL_ALPHA_SIZE, &a);
        eglGetConfigAttrib(d->Display, configs[i], EGL_DEPTH_SIZE, &depth);
        if (r != 8 || g != 8 || b != 8 || a != 8 || depth >= bestDepth) continue;
        bestDepth = depth;
        d->Config = configs[i];
        d->Format = {r, g, b, a, depth};
    }
    // Config is still unset here if no candidate passed the exact RGBA8 test.
    if (!d->Config)
    {
        if (error) *error = "no EGL configuration with exactly 8 bits per colour channel";
        return nullptr;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    d->Surface = eglCreatePbufferSurface(d->Display, d->Config, size);
    if (d->Surface == EGL_NO_SURFACE)
    {
        if (error) *error = eglErrorText("creating the drawable");
        return nullptr;
    }
    // Width and Height are taken from the surface itself; readBack sizes its buffers from them.
    EGLint w = 0, h = 0;
    eglQuerySurface(d->Display, d->Surface, EGL_WIDTH, &w);
    eglQuerySurface(d->Display, d->Surface, EGL_HEIGHT, &h);
    d->Width = w;
    d->Height = h;
    return d;
}

EglDrawable::~EglDrawable()
{
    if (Display == EGL_NO_DISPLAY) return;
    // If the surface is the calling thread's current draw surface, it is unbound before being
    // destroyed.
    if (eglGetCurrentSurface(EGL_DRAW) == Surface)
        eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (Surface != EGL_NO_SURFACE) eglDestroySurface(Display, Surface);
    // The display stays initialised: Mesa hands the same one to the next platform of the process.
    eglReleaseThread();
}

// Accepts only api 1 and builds a GL ES 1 context on this drawable's config; any other value or an
// EGL failure gives null. eglBindAPI applies to the calling thread only.
std::unique_ptr<GLContext> EglDrawable::createContext(int api, std::function<void(const Image&)> present)
{
    if (api != 1) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(Display, Config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    return std::unique_ptr<GLContext>(new EglContext(shared_from_this(), context, api, std::move(present)));
}

// Reads the colour buffer bound on the calling thread into image as tightly packed top-down RGBA8
// rows; fails only for an empty size. Scratch holds the bottom-up copy and keeps its storage
// between calls. Example: with Height 3, image row 0 comes from Scratch row 2 and row 2 from
// Scratch row 0.
bool EglDrawable::readBack(Image& image)
{
    if (Width <= 0 || Height <= 0) return false;
    Scratch.width = Width;
    Scratch.height = Height;
    // Converting to size_t before multiplying keeps Width * Height * 4 from overflowing int.
    Scratch.rgba.resize(static_cast<size_t>(Width) * Height * 4);
    // Rows are packed tightly only with an alignment of at most 4; the engine's driver may have set 8.
    // Its cached value stays true because it is put back at once.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (alignment != 4) glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // No glGetError here: it would swallow errors the engine's driver has yet to look at.
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Scratch.rgba.data());
    if (alignment != 4) glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    image.width = Width;
    image.height = Height;
    image.rgba.resize(Scratch.rgba.size());
    const size_t row = static_cast<size_t>(Width) * 4;
    // GL's first row is the bottom one.
    for (int y = 0; y < Height; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * row],
                    &Scratch.rgba[static_cast<size_t>(Height - 1 - y) * row], row);
    return true;
}
} // namespace platform
