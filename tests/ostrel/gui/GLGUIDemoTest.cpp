// The GUI demo on the GL ES driver (Mesa): its scene after the scripted input, compared with
// tests/golden/gui_demo.png (every channel within 2; the renderer it was made with is in gui_demo.txt), with
// the line that shows the folder's path left out, as the path differs from run to run.
// TESSIM_UPDATE_GOLDEN=1 writes a new one (look at it before committing it).
#include "GUIDemo.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFileOpenDialog.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUITable.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
TEST(GLGUIDemo, TheScriptedSceneMatchesItsPicture)
{
    tessim_test::RecordingLogger log;
    tessim_test::TempDir dir;
    const std::string script = dir.file("make.py");
    std::ofstream(script) << "import sys\nsys.path.insert(0, '" << TESSIM_SOURCE_DIR << "/tools')\n"
                          << "from tessim_data import guifont\nopen('" << dir.file("guifont.png")
                          << "', 'wb').write(guifont.marker_image())\n";
    ASSERT_EQ(std::system((tessim_test::pythonCommand() + " '" + script + "'").c_str()), 0);

    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    options.width = demo::CGUIDemo::Width;
    options.height = demo::CGUIDemo::Height;
    options.documentsDir = dir.path();
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    OstrelGLView view;
    ASSERT_TRUE(view.initWithCoder(*screen));
    SCreationParameters params;
    params.WindowWidth = options.width;
    params.WindowHeight = options.height;
    IDevice* device = createDeviceEx(params);
    ASSERT_NE(device, nullptr);
    os::Timer::setTime(10000);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    {
        demo::CGUIDemo demo(device);
        ASSERT_TRUE(demo.build(dir.file("guifont.png"), dir.path(), &error)) << error;
        demo.playScript();

        // What the script did, as the elements see it.
        EXPECT_EQ(demo.table()->getSelected(), 2);
        EXPECT_STREQ(demo.nameField()->getText(), L"Eve");
        EXPECT_EQ(std::wstring(demo.fileDialog()->getFileName()),
                  std::wstring(L"/level2.txt")
                      .insert(0, std::wstring(dir.path().begin(), dir.path().end()) + L"/saves/levels"));
        EXPECT_EQ(device->getGUIEnvironment()->getFocus(), demo.menuBar());
        EXPECT_TRUE(demo.menuBar()->getSubMenu(0)->isVisible());
        EXPECT_FALSE(demo.menuBar()->getSubMenu(1)->isVisible());

        video::IVideoDriver* driver = device->getVideoDriver();
        demo.drawFrame(false);
        // The driver's material types come from the bundle's effects, found from the demo's own folder.
        EXPECT_TRUE(driver->getMaterialRendererManager().areBuiltInTypesBuilt());
        EXPECT_FALSE(log.contains("Could not read the default effects")) << log.text();
        video::IImage* shot = driver->createScreenShot();
        ASSERT_NE(shot, nullptr);
        // The path line of the file dialog.
        core::rect<s32> path;
        for (IGUIElement* child : demo.fileDialog()->getChildren())
            if (child->getType() == EGUIET_STATIC_TEXT) path = child->getAbsoluteRect();
        ASSERT_GT(path.getWidth(), 0);
        auto masked = [&](s32 x, s32 y) { return path.isPointInside(core::position2d<s32>(x, y)); };

        const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/gui_demo.png";
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
            ASSERT_NE(out, nullptr);
            video::IImageWriter* png = video::createImageWriterPNG();
            EXPECT_TRUE(png->writeImage(out, shot));
            png->drop();
            out->drop();
            const std::string note = std::string("GL renderer: ") + renderer + "\n";
            tessim_test::writeAll(std::string(TESSIM_SOURCE_DIR) + "/tests/golden/gui_demo.txt", note.data(),
                                  note.size());
        }
        video::IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
        ASSERT_NE(reference, nullptr) << golden;
        ASSERT_EQ(reference->getDimension(), shot->getDimension());
        int worst = 0;
        const core::dimension2d<s32> size = shot->getDimension();
        for (s32 y = 0; y < size.Height; ++y)
            for (s32 x = 0; x < size.Width; ++x)
            {
                if (masked(x, y)) continue;
                const SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 2) << "on " << renderer;
        shot->drop();
        reference->drop();
    }
    // The demo gives the working directory back.
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, here);
    device->drop();
}
} // namespace
