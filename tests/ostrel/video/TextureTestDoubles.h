/*
 * Two test drivers and a headless screen for texture suites. SoftwareTextureDriver answers texture
 * requests with CGLTexture objects built from the given image or from none, recording each request
 * instead of touching GL. GLTextureDriver joins CNullDriver to CGLTextureSupport and forwards
 * texture, render-target and native-file requests to the support, while it handles viewport and
 * clearing itself with direct gl calls. Its constructor calls initTextureSupport at once, so a
 * GLScreen must already be open with its context current before one is built. GLScreen owns the
 * platform, its context and the temporary documents directory, and releases the context before the
 * platform.
 */
#pragma once
// A device whose null driver makes real GL textures without a GL context (no uploads), and
// counts what the texture manager asks of it.
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CNullDriver.h"
#include <GLES/gl.h>
#include <string>
#include <vector>

namespace tessim_test
{
class SoftwareTextureDriver : public ostrel::video::CNullDriver
{
public:
    explicit SoftwareTextureDriver(ostrel::IDevice* device) : CNullDriver(device) {}

    // Each call adds one to texturesMade and wraps the image in a CGLTexture with GL_RGBA and a
    // null last argument; the default intrusive_ptr constructor adds a reference to the new
    // object.
    boost::intrusive_ptr<ostrel::video::ITexture> createTexture(ostrel::video::IImage* image,
                                                                const char* name) override
    {
        ++texturesMade;
        return boost::intrusive_ptr<ostrel::video::ITexture>(
            new ostrel::video::CGLTexture(name, image, GL_RGBA, nullptr));
    }
    boost::intrusive_ptr<ostrel::video::ITexture>
    createDeviceDependentNativeTextureFromFile(ostrel::io::IReadFile* file, const char* name, bool) override
    {
        // Only the file's current position is stored, nothing is read from it, so a test can see
        // where the manager had positioned the file when it asked; the trailing bool is ignored.
        nativeReads.push_back(file->getPos());
        return boost::intrusive_ptr<ostrel::video::ITexture>(
            new ostrel::video::CGLTexture(name, nullptr, GL_RGBA, nullptr));
    }

    // Number of createTexture calls since construction; never reset by the driver.
    int texturesMade = 0;
    // One entry per native-file request, in call order, each the file position at that moment.
    std::vector<ostrel::s32> nativeReads;
};
} // namespace tessim_test

#include "ostrel/video/CGLTextureSupport.h"
#include "ostrel/video/GLCalls.h"
#include "platform/Platform.h"
#include <memory>

namespace tessim_test
{
// The null driver with the GL driver's texture operations, on a real GL ES context.
class GLTextureDriver : public ostrel::video::CNullDriver, public ostrel::video::CGLTextureSupport
{
public:
    // The support is given this driver, and initTextureSupport runs in the body only after both
    // bases exist; it needs a current GL context at this point.
    explicit GLTextureDriver(ostrel::IDevice* device) : CNullDriver(device), CGLTextureSupport(this)
    {
        initTextureSupport();
    }
    ostrel::u32 getDriverType() const override { return ostrel::video::EDTB_OPENGL_ES; }
    boost::intrusive_ptr<ostrel::video::ITexture> createTexture(ostrel::video::IImage* image,
                                                                const char* name) override
    {
        // The false argument makes the intrusive_ptr adopt the reference already held by the
        // returned pointer rather than add another.
        return boost::intrusive_ptr<ostrel::video::ITexture>(CGLTextureSupport::createTexture(name, image),
                                                             false);
    }
    boost::intrusive_ptr<ostrel::video::ITexture>
    createDeviceDependentNativeTextureFromFile(ostrel::io::IReadFile* file, const char* name, bool) override
    {
        return boost::intrusive_ptr<ostrel::video::ITexture>(createNativeTexture(file, name), false);
    }
    boost::intrusive_ptr<ostrel::video::ITexture>
    addRenderTargetTexture(const ostrel::core::dimension2d<ostrel::s32>& size, const char* name,
                           ostrel::video::ECOLOR_FORMAT) override
    {
        // The requested colour format is dropped; both support flags are passed as false.
        return CGLTextureSupport::addRenderTargetTexture(size, name, false, false);
    }
    bool setRenderTarget(const boost::intrusive_ptr<ostrel::video::ITexture>& texture,
                         int clearFlags) override
    {
        return CGLTextureSupport::setRenderTarget(texture, clearFlags);
    }
    const ostrel::core::dimension2d<ostrel::s32>& getCurrentRenderTargetSize() const override
    {
        return CGLTextureSupport::getCurrentRenderTargetSize();
    }
    void setViewport(const ostrel::core::rect<ostrel::s32>& area) override
    {
        // The rectangle is stored in the base's ViewPort first so later reads of the viewport
        // agree with what GL was told; GL takes the corner plus width and height.
        ViewPort = area;
        ostrel::video::gl::Viewport(area.UpperLeftCorner.X, area.UpperLeftCorner.Y, area.getWidth(),
                                    area.getHeight());
    }
    // The flags are ignored: colour and depth are cleared on every call.
    void clearBuffers(int) override { ostrel::video::gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
};

// A headless screen with a current GL ES 1 context, for suites that draw.
class GLScreen
{
public:
    // Returns false if the platform cannot be created, no context is made, or it cannot be made
    // current; the documents directory points at this object's temporary directory.
    bool open(int width = 320, int height = 480)
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = width;
        options.height = height;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        if (!screen) return false;
        context = screen->createContext(1);
        return context && context->makeCurrent();
    }
    // The context is released before the platform that created it; the temporary directory goes
    // last, as members are destroyed in reverse order.
    ~GLScreen()
    {
        context.reset();
        screen.reset();
    }
    // Lives as long as the screen, since the platform was given its path.
    TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
};
} // namespace tessim_test
