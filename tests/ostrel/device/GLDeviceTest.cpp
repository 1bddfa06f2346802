// The device on a real screen: the headless back-end with the engine GL view.
#include "TestSupport.h"
#include "ostrel/CIPhoneOSDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace ostrel;

TEST(GLDevice, FlushPresentsThroughTheEngineViewAndTheBundleIsTheWorkingFolder)
{
    tessim_test::TempDir docs, bundle;
    platform::PlatformOptions options;
    options.backend = platform::Backend::Headless;
    options.documentsDir = docs.path();
    options.bundleDir = bundle.path();
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    // The current folder is saved so that it can be restored at the end: the test expects the
    // device's file system to work from the bundle folder, and without the restore later tests
    // would run from a temporary folder that no longer exists.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    {
        OstrelGLView view;
        ASSERT_TRUE(view.initWithCoder(*screen));

        SCreationParameters p;
        p.DriverKind = 0;
        // The result is cast to CIPhoneOSDevice without a check, so the test depends on
        // createDeviceEx returning that type for these parameters.
        auto* device = static_cast<CIPhoneOSDevice*>(createDeviceEx(p));
        ASSERT_NE(device, nullptr);
        EXPECT_NE(std::string(device->getFileSystem()->getWorkingDirectory()).find(bundle.path()),
                  std::string::npos);

        // Frames are counted from the present count, so any frames shown during set-up do not
        // matter; each flush must show exactly one frame.
        const long before = screen->presentedFrames();
        device->flush();
        device->flush();
        EXPECT_EQ(screen->presentedFrames(), before + 2);
        device->drop();
    }
    ASSERT_EQ(chdir(cwd), 0);
}
