#pragma once
// An EGL pbuffer of the logical screen size on Mesa's surfaceless platform: the drawable of both
// back-ends. The window back-end shows the pixels it reads back, scaled, so the engine always draws
// into a 320 x 480 default frame buffer whatever the window's size.
#include "platform/GLContext.h"
#include "platform/Image.h"
#include <EGL/egl.h>
#include <functional>
#include <memory>
#include <string>

namespace platform
{
class EglDrawable : public std::enable_shared_from_this<EglDrawable>
{
public:
    static std::shared_ptr<EglDrawable> open(int width, int height, int depthBits, std::string* error);
    ~EglDrawable();

    int width() const { return Width; }
    int height() const { return Height; }
    const SurfaceFormat& format() const { return Format; }

    // `present` runs when a context presents: it receives the picture read back from the drawable.
    std::unique_ptr<GLContext> createContext(int api, std::function<void(const Image&)> present);

    EGLDisplay display() const { return Display; }
    EGLSurface surface() const { return Surface; }
    // Reads the current context's default frame buffer, top row first.
    bool readBack(Image& image);

private:
    EglDrawable() = default;
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLConfig Config = nullptr;
    EGLSurface Surface = EGL_NO_SURFACE;
    int Width = 0;
    int Height = 0;
    SurfaceFormat Format;
    Image Scratch;
};
} // namespace platform
