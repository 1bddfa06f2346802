// A 2D frame of the 2D driver on Mesa compared with tests/golden/frame2d_rectangles.png.
// Tolerance: every channel of every pixel within 2 of the reference. The GL renderer the
// reference was made with is recorded beside it (frame2d_rectangles.txt). Set
// TESSIM_UPDATE_GOLDEN=1 to write a new reference after checking it by eye.
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/IImageWriter.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

TEST(GL2DGolden, RectanglesWithCornerColoursAndClipping)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    options.width = 64;
    options.height = 96;
    options.documentsDir = docs.path();
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    OstrelGLView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    SCreationParameters params;
    params.WindowWidth = 64;
    params.WindowHeight = 96;
    IDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    C2DDriver* d2 = device->get2DDriver();

    driver->setClearColorImpl(SColor(255, 20, 20, 40));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    // Four corner colours over the top half.
    d2->draw2DRectangle(core::rect<s32>(4, 4, 60, 44), SColor(255, 255, 0, 0), SColor(255, 0, 255, 0),
                        SColor(255, 0, 0, 255), SColor(255, 255, 255, 255));
    // A graded bar cut by a clip rectangle to its middle.
    const core::rect<s32> clip(16, 40, 48, 90);
    d2->draw2DRectangle(core::rect<s32>(0, 50, 64, 70), SColor(255, 255, 200, 0), SColor(255, 255, 200, 0),
                        SColor(255, 0, 100, 255), SColor(255, 0, 100, 255), &clip);
    // An opaque square over both, through the static form.
    C2DDriver::draw2DRectangle(driver, SColor(255, 255, 255, 255), core::rect<s32>(24, 30, 40, 80));
    driver->endScene2D();
    driver->endScene();

    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/frame2d_rectangles.png";
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (std::getenv("TESSIM_UPDATE_GOLDEN"))
    {
        io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
        ASSERT_NE(out, nullptr);
        IImageWriter* png = createImageWriterPNG();
        EXPECT_TRUE(png->writeImage(out, shot));
        png->drop();
        out->drop();
        const std::string note = std::string("GL renderer: ") + renderer + "\n";
        tessim_test::writeAll(std::string(TESSIM_SOURCE_DIR) + "/tests/golden/frame2d_rectangles.txt", note.data(),
                              note.size());
    }
    IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
    ASSERT_NE(reference, nullptr) << golden;
    ASSERT_EQ(reference->getDimension(), shot->getDimension());
    int worst = 0;
    for (s32 y = 0; y < 96; ++y)
        for (s32 x = 0; x < 64; ++x)
        {
            const SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_LE(worst, 2) << "renderer " << renderer;
    // Outside the clip rectangle the bar leaves the background.
    EXPECT_EQ(shot->getPixel(8, 60), SColor(255, 20, 20, 40));
    reference->drop();
    shot->drop();
    device->drop();
}
