// Textures on Mesa's GL ES 1.1: uploads, locks, mip levels, render targets, native files.
#include "TestSupport.h"
#include "TextureTestDoubles.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CImage.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::GLTextureDriver;
using tessim_test::RecordingLogger;

namespace tessim_test
{
std::vector<u8> nativeTextureFile(u32 width, u32 height, u32 mipCount, u32 flags, u32 bitsPerPixel,
                                  u32 dataBytes);
}

namespace
{
// Each test gets an open GL screen, a device and a GLTextureDriver whose viewport is 320 x 480, so
// the pixel that drawFullScreen reads at (160, 240) is the centre of the screen.
class GLTextures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the screen cannot open, the ASSERT ends SetUp early. TearDown still runs, and its
        // null checks cover a device or driver that was never made.
        ASSERT_TRUE(screen.open());
        SCreationParameters p;
        p.DriverKind = 0;
        device = createDeviceEx(p);
        ASSERT_NE(device, nullptr);
        // The driver is built on the device. TearDown drops the driver first and the device
        // second.
        driver = new GLTextureDriver(device);
        driver->setViewport(core::rect<s32>(0, 0, 320, 480));
    }
    void TearDown() override
    {
        if (driver) driver->drop();
        if (device) device->drop();
    }
    // The caller owns the returned texture and must drop it. The image is released here once
    // createTexture has used it. The default colour, SColor(255, 0, 255, 0), follows the (alpha,
    // red, green, blue) order that the mip test relies on when it expects red from SColor(255,
    // 255, 0, 0).
    CGLTexture* make(ECOLOR_FORMAT format, s32 w, s32 h, SColor colour = SColor(255, 0, 255, 0))
    {
        CImage* image = new CImage(format, core::dimension2d<s32>(w, h));
        image->fill(colour);
        CGLTexture* t = driver->CGLTextureSupport::createTexture("t", image);
        image->drop();
        return t;
    }
    // Draws the texture over the whole screen with plain GL and reads the centre pixel.
    void drawFullScreen(u32 textureName, u8 rgba[4])
    {
        // A triangle strip over clip space from -1 to 1, with texture coordinates 0 to 1 at the
        // matching corners, stretches the whole texture over the viewport.
        static const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        // Both matrices are set to identity so that the positions are used as clip coordinates.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textureName);
        // GL_REPLACE makes the fragment take the texel's colour alone, so the pixel read back is
        // the texture's colour and not a blend with the current colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, positions);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // This reads the centre of the 320 x 480 viewport. Under any smaller viewport this pixel
        // is outside the drawn area, so callers read again themselves.
        glReadPixels(160, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glDisable(GL_TEXTURE_2D);
    }

    tessim_test::GLScreen screen;
    IDevice* device = nullptr;
    GLTextureDriver* driver = nullptr;
};
} // namespace

TEST_F(GLTextures, UploadFormatFollowsTheImageFormat)
{
    struct Case
    {
        ECOLOR_FORMAT format;
        GLenum internal, pixelFormat, type;
    };
    // Each image format is listed with the GL internal format, pixel format and type that its
    // upload must use.
    const Case cases[] = {
        {ECF_R5G6B5, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {ECF_R8G8B8A8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {ECF_A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
        {ECF_R8G8B8, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
    };
    for (const Case& c : cases)
    {
        // The texture is created from RGBA and its Image is then replaced, so copyTexture sees
        // only the swapped-in format.
        CGLTexture* t = make(ECF_R8G8B8A8, 3, 3);
        // Whatever image the texture holds decides the GL formats of the next upload.
        t->Image->drop();
        t->Image = new CImage(c.format, core::dimension2d<s32>(3, 3));
        // The recorder counts GL calls by name while it lives. A fresh one for each case keeps the
        // counts from adding up.
        gl::CCallRecorder calls;
        // With true, each case leads to exactly one glTexImage2D, a full upload and not a
        // sub-image update.
        driver->copyTexture(t, true);
        EXPECT_EQ(calls.count("glTexImage2D"), 1u) << c.format;
        EXPECT_EQ(t->InternalFormat, c.internal) << c.format;
        EXPECT_EQ(t->PixelFormat, c.pixelFormat) << c.format;
        EXPECT_EQ(t->PixelType, c.type) << c.format;
        // A GL error here would mean GL refused the format, pixel format and type combination.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.format;
        t->drop();
    }

    // A texture made from a 16-bit image keeps a 32-bit copy and reports it.
    CGLTexture* t = make(ECF_A1R5G5B5, 2, 2);
    ASSERT_NE(t->getImage(), nullptr);
    EXPECT_EQ(t->getImage()->getColorFormat(), ECF_R8G8B8A8);
    EXPECT_EQ(t->getColorFormat(), ECF_R8G8B8A8);
    t->drop();

    // The logger captures messages sent while it is alive, so only this part's log is searched.
    RecordingLogger log;
    CGLTexture* odd = make(ECF_R8G8B8A8, 2, 2);
    odd->Image->drop();
    // ECF_64BIT has no entry in the table above. The upload is only expected to log the message;
    // nothing else about the texture is checked.
    odd->Image = new CImage(ECF_64BIT, core::dimension2d<s32>(2, 2));
    driver->copyTexture(odd, true);
    EXPECT_TRUE(log.contains("Unsupported texture format"));
    odd->drop();
}

TEST_F(GLTextures, OnlyWriteLocksUpload)
{
    CGLTexture* t = make(ECF_R8G8B8A8, 4, 4);
    struct Case
    {
        const char* what;
        std::vector<bool> locks; // read-only flag of each lock before the unlock
        u32 uploads;
    };
    // A single unlock uploads once if any of the locks before it was for writing. Two locks give
    // the same count as one lock. In every case the read-only state is cleared after the unlock.
    const Case cases[] = {
        {"read-only", {true}, 0},
        {"for writing", {false}, 1},
        {"read-only, then for writing", {true, false}, 1},
        {"for writing, then read-only", {false, true}, 1},
    };
    for (const Case& c : cases)
    {
        gl::CCallRecorder calls;
        for (bool readOnly : c.locks)
            ASSERT_NE(t->lock(readOnly), nullptr);
        t->unlock();
        EXPECT_EQ(calls.count("glTexSubImage2D"), c.uploads) << c.what;
        EXPECT_FALSE(t->isLockedReadOnly()) << c.what;
    }

    // Written pixels reach GL.
    u8* pixels = static_cast<u8*>(t->lock(false));
    for (int i = 0; i < 16; ++i)
    {
        pixels[4 * i] = 200;
        pixels[4 * i + 1] = 10;
        pixels[4 * i + 2] = 20;
        pixels[4 * i + 3] = 255;
    }
    t->unlock();
    u8 rgba[4];
    // Only the colour channels are compared. Alpha is 255 and GL_REPLACE passes it through.
    drawFullScreen(t->TextureName, rgba);
    EXPECT_EQ(rgba[0], 200);
    EXPECT_EQ(rgba[1], 10);
    EXPECT_EQ(rgba[2], 20);
    t->drop();

    // Without an image, an alpha texture makes an 8-bit one on its first lock.
    CGLTexture alpha("a", nullptr, GL_ALPHA, nullptr);
    alpha.grab();
    // There is no image, so the image that the first lock makes takes this size.
    alpha.CreationSize = core::dimension2d<s32>(2, 2);
    // Even a read-only lock creates the image. Its format comes from the GL_ALPHA given at
    // construction.
    ASSERT_NE(alpha.lock(true), nullptr);
    EXPECT_EQ(alpha.getImage()->getColorFormat(), ECF_A8);
    alpha.unlock();
}

TEST_F(GLTextures, MipLevelsBySoftwareAndByGL)
{
    ASSERT_TRUE(driver->getOption(EDO_MIPMAPS));
    gl::CCallRecorder calls;
    CGLTexture* byGL = make(ECF_R8G8B8A8, 256, 64);
    EXPECT_TRUE(byGL->MipMapsByGL);
    EXPECT_EQ(byGL->getMinFilter(), 3);
    // The larger side sets the level count: 256 halves 8 times to reach 1, and the 64 side stays
    // at 1 after its 6th halving. The full size plus eight levels gives a max level of 8.
    EXPECT_EQ(byGL->getMaxMipLevel(), 8.f);
    EXPECT_EQ(calls.count("glTexImage2D"), 1u);
    byGL->drop();

    // Levels made here: 128x32 down to 1x1, eight below the full size.
    CGLTexture* soft = make(ECF_R8G8B8A8, 256, 64, SColor(255, 255, 0, 0));
    // Turning GL generation off makes regenerateTextureMipMapLevels build each level in software.
    // Each level is sent with its own glTexImage2D, which gives 8 calls.
    soft->MipMapsByGL = false;
    // The count is cleared so the upload done by make is not included.
    calls.reset();
    driver->regenerateTextureMipMapLevels(soft);
    EXPECT_EQ(calls.count("glTexImage2D"), 8u);
    EXPECT_EQ(soft->getMaxMipLevel(), 8.f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Sampled at a smaller size, the made levels show the image's colour.
    driver->setTexture(driver->getUnitCount() - 1, soft);
    // These two calls switch off GL's own mipmap generation and pick nearest-mipmap sampling, so
    // the draw must take its colour from a level made in software.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    // In a 4 x 4 viewport the 256 x 64 texture is minified, so a small level is sampled and not
    // the full image.
    glViewport(0, 0, 4, 4);
    u8 rgba[4];
    drawFullScreen(soft->TextureName, rgba);
    // The read inside drawFullScreen falls outside this 4 x 4 viewport, so the pixel at (1, 1) is
    // read instead.
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    soft->drop();

    // Without the option: no levels, linear minification.
    driver->setOption(EDO_MIPMAPS, false);
    CGLTexture* plain = make(ECF_R8G8B8A8, 16, 16);
    EXPECT_FALSE(plain->getFlags() & ITexture::ESF_WANTS_MIPMAPS);
    EXPECT_EQ(plain->getMinFilter(), 1);
    plain->drop();
}

TEST_F(GLTextures, BindingSendsOnlyWhatChanged)
{
    CGLTexture* t = make(ECF_R8G8B8A8, 2, 2);
    CGLTexture* other = make(ECF_R8G8B8A8, 2, 2);
    ASSERT_TRUE(driver->setTexture(0, t));
    // The recorder starts after the first bind, so only the calls made by the later binds are
    // counted.
    gl::CCallRecorder calls;
    EXPECT_TRUE(driver->setTexture(0, t));
    // Binding the same texture again on the same unit, with no state changed, sends nothing to GL.
    EXPECT_EQ(calls.total(), 0u);
    t->setWrapS(1);
    EXPECT_TRUE(driver->setTexture(0, t));
    // A changed wrap mode is sent as one parameter call. The texture is already bound, so it is
    // not bound again.
    EXPECT_EQ(calls.count("glTexParameteri"), 1u);
    EXPECT_EQ(calls.count("glBindTexture"), 0u);
    EXPECT_TRUE(driver->setTexture(0, other));
    EXPECT_EQ(calls.count("glBindTexture"), 1u);
    // This driver refuses unit 7 and returns false.
    EXPECT_FALSE(driver->setTexture(7, t));
    t->drop();
    // A deleted texture leaves no unit pointing at it.
    EXPECT_EQ(driver->getBoundTexture(0), other);
    other->drop();
    // When the last reference held by the test is dropped, other is deleted and unit 0's entry is
    // cleared. The binding does not keep the texture alive.
    EXPECT_EQ(driver->getBoundTexture(0), nullptr);
}

TEST_F(GLTextures, RenderTargetIsDrawnIntoAndThenSampled)
{
    ASSERT_TRUE(driver->hasFrameBufferObjects());
    boost::intrusive_ptr<ITexture> target =
        driver->addRenderTargetTexture(core::dimension2d<s32>(64, 32), "rt", ECF_A8R8G8B8);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->getFlags() & ITexture::ESF_BOTTOM_UP);
    // The target is registered in the texture manager under the name it was given.
    EXPECT_EQ(driver->getTextureManager().getId("rt"),
              driver->getTextureManager().getId(target->getName().c_str()));
    EXPECT_TRUE(driver->getOption(EDO_MIPMAPS));

    // The rectangle's corners give a viewport at x 10, y 20, with a width of 110 - 10 = 100 and a
    // height of 220 - 20 = 200.
    driver->setViewport(core::rect<s32>(10, 20, 110, 220));
    ASSERT_TRUE(driver->setRenderTarget(target, 0));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<s32>(64, 32));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Binding a render target sets the viewport to the target's own 64 x 32.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    // The blue clear goes into the target, not the screen.
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));
    // Going back to the screen reports a target size of 0 x 0 and restores the viewport that was
    // set before.
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::dimension2d<s32>(0, 0));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 10);
    EXPECT_EQ(viewport[1], 20);
    EXPECT_EQ(viewport[2], 100);
    EXPECT_EQ(viewport[3], 200);

    // The screen is cleared to red, so a blue pixel at the centre can only come from the sampled
    // target.
    glViewport(0, 0, 320, 480);
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    u8 rgba[4];
    driver->setTexture(0, target.get());
    drawFullScreen(static_cast<CGLTexture*>(target.get())->TextureName, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 255);

    // A foreign texture is refused.
    RecordingLogger log;
    boost::intrusive_ptr<CGLTexture> foreign(new CGLTexture("f", nullptr, GL_RGBA, nullptr));
    // Foreign returns 0 from getDriverType, so the driver treats it as another driver's texture.
    // It refuses it both as a render target and as a bound texture, and logs the fatal message.
    struct Foreign : CGLTexture
    {
        Foreign() : CGLTexture("x", nullptr, GL_RGBA, nullptr) {}
        u32 getDriverType() const override { return 0; }
    };
    boost::intrusive_ptr<ITexture> alien(new Foreign());
    EXPECT_FALSE(driver->setRenderTarget(alien, 0));
    EXPECT_FALSE(driver->setTexture(0, alien.get()));
    EXPECT_TRUE(log.contains("Fatal Error: Tried to set a texture not owned by this driver."));
}

TEST_F(GLTextures, NativeTextureFilesUploadOrAreRefused)
{
    tessim_test::TempDir dir;
    int files = 0;
    // Each call writes a new file, n1.btx, n2.btx and so on, so no two loads share a path.
    auto load = [&](const std::vector<u8>& bytes)
    {
        const std::string path = dir.file("n" + std::to_string(++files) + ".btx");
        tessim_test::writeAll(path, bytes.data(), bytes.size());
        return driver->getTextureManager().getTexture(path.c_str());
    };
    // 4 x 2 RGBA8888 with one stored level below.
    std::vector<u8> good = tessim_test::nativeTextureFile(4, 2, 1, 0x12, 32, 40);
    boost::intrusive_ptr<ITexture> t = load(good);
    ASSERT_TRUE(t);
    CGLTexture* gl = static_cast<CGLTexture*>(t.get());
    // A nonzero GL name shows that the file's data was uploaded.
    EXPECT_NE(gl->TextureName, 0u);
    EXPECT_EQ(t->getSize(), core::dimension2d<s32>(4, 2));
    EXPECT_EQ(t->getColorFormat(), ECF_R8G8B8A8);
    EXPECT_EQ(t->getMinFilter(), 3);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // No stored levels: no mip filtering even with the option on.
    boost::intrusive_ptr<ITexture> flat = load(tessim_test::nativeTextureFile(4, 4, 0, 0x13, 16, 32));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->getMinFilter(), 1);
    EXPECT_EQ(flat->getColorFormat(), ECF_R5G6B5);

    RecordingLogger log;
    std::vector<u8> shortData = tessim_test::nativeTextureFile(4, 4, 0, 0x12, 32, 64);
    // One byte is appended after the 64 data bytes. The manager still returns a texture, but with
    // no GL name.
    shortData.push_back(0);
    boost::intrusive_ptr<ITexture> damaged = load(shortData);
    ASSERT_TRUE(damaged);
    EXPECT_EQ(static_cast<CGLTexture*>(damaged.get())->TextureName, 0u);
    // The same size with a different flags value is not uploaded either.
    boost::intrusive_ptr<ITexture> unknown = load(tessim_test::nativeTextureFile(4, 4, 0, 0x14, 32, 64));
    EXPECT_EQ(static_cast<CGLTexture*>(unknown.get())->TextureName, 0u);

    // Mesa has no PVRTC: such a file gives an empty texture and says so.
    if (!driver->hasCompressedPVRTC())
    {
        // 8 x 8 at 4 bits per pixel is 32 bytes of data.
        boost::intrusive_ptr<ITexture> pvrtc = load(tessim_test::nativeTextureFile(8, 8, 0, 0x19, 4, 32));
        ASSERT_TRUE(pvrtc);
        EXPECT_EQ(static_cast<CGLTexture*>(pvrtc.get())->TextureName, 0u);
        EXPECT_TRUE(log.contains("PVRTC textures are not supported"));
    }
}
