/*
 * Opens a headless GL screen and an engine device of the same size, then fills the registry
 * singleton with that device, its driver, its texture manager and a new Graphics, so kit code that
 * goes through Root::msSingleton draws on the real driver. A test calls open first, draws between
 * beginFrame and endFrame, and then calls compareWithGolden, which reads the finished frame back
 * from the driver. TearDown frees the fonts, texts, shared sprite and font materials and the
 * registry while the device still lives, then drops the device and closes the view and screen.
 */
#pragma once
// The 2D kit on the real OpenGL ES driver (Mesa, headless): a small screen, the engine device on it, the
// registry and the paint object, a scratch folder mounted for sheets and fonts, and a comparison of the
// frame with a golden image under tests/golden/ (TESSIM_UPDATE_GOLDEN=1 writes it anew, after checking it
// by eye).
#include "ASprite.h"
#include "CGLFont.h"
#include "Graphics.h"
#include "Root.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kit_test
{
class GLKitFixture : public ::testing::Test
{
protected:
    // An ASSERT failure here returns from open alone and not from the test, so callers check
    // HasFatalFailure before going on. The screen and view are made before the engine device.
    void open(int width, int height)
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = width;
        options.height = height;
        // The same scratch folder is mounted in the device's file system below, so files written
        // with writeFile can be found by the engine.
        options.documentsDir = dir.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        view.reset(new OstrelGLView);
        ASSERT_TRUE(view->initWithCoder(*screen));
        ostrel::SCreationParameters params;
        params.WindowWidth = width;
        params.WindowHeight = height;
        device = ostrel::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = device->getVideoDriver();
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.path().c_str(), true, true));
        root = new Root();
        // TearDown clears this static pointer before it deletes root, so no later test finds a
        // deleted registry.
        Root::msSingleton = root;
        root->m_pDevice = device;
        root->m_pVideoDriver = driver;
        root->m_pTextureManager = &driver->getTextureManager();
        graphics = new Graphics();
        root->m_pGraphics = graphics;
        // Kept for the pixel loop in compareWithGolden, which walks exactly this many columns and
        // rows.
        this->width = width;
        this->height = height;
    }
    // root, graphics and device are null if open failed early, hence the checks. Fonts, texts and
    // shared materials are released before the device is dropped, and the device is dropped before
    // the view and screen go.
    void TearDown() override
    {
        if (root)
        {
            root->FreeFont();
            root->FreeText();
        }
        delete graphics;
        ASprite::ReleaseSharedMaterial();
        CGLFont::ReleaseSharedMaterial();
        Root::msSingleton = nullptr;
        delete root;
        if (device) device->drop();
        view.reset();
        screen.reset();
    }
    // The clear colour is set before the buffers are cleared, then the scene and the 2D pass are
    // opened; endFrame closes them in the reverse order.
    void beginFrame(ostrel::video::SColor clear)
    {
        driver->setClearColorImpl(clear);
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }
    void endFrame()
    {
        driver->endScene2D();
        driver->endScene();
    }
    // A texture made from `image` (dropped here), registered under `name`.
    boost::intrusive_ptr<ostrel::video::ITexture> addTexture(const char* name, ostrel::video::CImage* image)
    {
        boost::intrusive_ptr<ostrel::video::ITexture> t =
            driver->getTextureManager().addTexture(name, image, false);
        image->drop();
        return t;
    }
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        // Writes into the scratch folder that open mounted in the device's file system.
        ASSERT_TRUE(tessim_test::writeAll(dir.file(name), bytes.data(), bytes.size()));
    }

    // Compares the frame with tests/golden/<name>.png, every channel within `tolerance`; the GL renderer
    // the reference was made with is recorded beside it.
    void compareWithGolden(const std::string& name, int tolerance)
    {
        // The shot is dropped at the end, together with the reference.
        ostrel::video::IImage* shot = driver->createScreenShot();
        ASSERT_NE(shot, nullptr);
        const std::string golden = std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".png";
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // Any value of the variable counts, even an empty one. The golden PNG is written from this
        // very shot, with the renderer name in a .txt beside it, and the comparison that follows
        // reads back the file just written.
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            ostrel::io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
            ASSERT_NE(out, nullptr);
            ostrel::video::IImageWriter* png = ostrel::video::createImageWriterPNG();
            EXPECT_TRUE(png->writeImage(out, shot));
            png->drop();
            out->drop();
            const std::string note = std::string("GL renderer: ") + renderer + "\n";
            tessim_test::writeAll(std::string(TESSIM_GOLDEN_DIR) + "/" + name + ".txt", note.data(),
                                  note.size());
        }
        ostrel::video::IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
        ASSERT_NE(reference, nullptr) << golden;
        ASSERT_EQ(reference->getDimension(), shot->getDimension());
        // worst is the largest absolute difference of red, green or blue over all pixels; alpha is
        // not compared. Shot (10, 200, 30) against reference (12, 199, 30) gives 2, which passes a
        // tolerance of 2. The dimensions are asserted equal first, so getPixel stays inside both
        // images.
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const ostrel::video::SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, tolerance) << "renderer " << renderer << ", golden " << golden;
        reference->drop();
        shot->drop();
    }

    // Members are destroyed in reverse order, so the scratch folder outlives the screen and view;
    // TearDown has already reset both.
    tessim_test::TempDir dir;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    // These are released in TearDown, the device by drop and the registry and paint object by
    // delete.
    ostrel::IDevice* device = nullptr;
    ostrel::video::IVideoDriver* driver = nullptr;
    Root* root = nullptr;
    Graphics* graphics = nullptr;
    int width = 0, height = 0;
};
} // namespace kit_test
