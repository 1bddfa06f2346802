#pragma once
// An OpenGL ES rendering context over the platform's drawable, whose default frame buffer is the screen.

namespace platform
{
struct SurfaceFormat
{
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
};

class GLContext
{
public:
    virtual ~GLContext() = default;
    // The OpenGL ES major version the context speaks (1).
    virtual int api() const = 0;
    // Binds the context to this thread with the platform's drawable.
    virtual bool makeCurrent() = 0;
    // Shows what the current context's default frame buffer holds as the next screen picture.
    virtual bool presentRenderbuffer() = 0;
};

// Entry points of GL extensions (the OES framebuffer-object family, ...); null when unknown.
void* glProcAddress(const char* name);
} // namespace platform
