#pragma once
// Set-up shared by the OpenGL ES driver tests: a headless platform, the engine's GL view on it and
// a device running the GL driver on Mesa's software renderer.
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessim_test
{
class GLDriverFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        view.reset(new OstrelGLView);
        ASSERT_TRUE(view->initWithCoder(*screen));
        ostrel::SCreationParameters params; // kind 1
        device = ostrel::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        driver = static_cast<ostrel::video::COpenGLESDriver*>(device->getVideoDriver());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override
    {
        if (device) device->drop();
        view.reset();
        screen.reset();
    }

    // Clears to opaque black and sets a 3D projection in pixel coordinates (origin top left,
    // like the 2D mode, but without the 2D mode's batching: every draw reaches GL at once).
    void beginPixels()
    {
        driver->setClearColorImpl(ostrel::video::SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        ostrel::core::matrix4 ortho;
        ortho.makeZero();
        ortho[0] = 2.f / 320.f;
        ortho[5] = -2.f / 480.f;
        ortho[10] = 0.5f;
        ortho[14] = 0.5f;
        ortho[15] = 1.f;
        ortho[12] = -1.f + ortho[0] * 0.375f;
        ortho[13] = 1.f + ortho[5] * 0.375f;
        driver->setTransform(ostrel::video::ETS_PROJECTION, ortho);
        driver->setTransform(ostrel::video::ETS_VIEW, ostrel::core::matrix4());
        driver->setTransform(ostrel::video::ETS_WORLD, ostrel::core::matrix4());
    }

    TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    ostrel::IDevice* device = nullptr;
    ostrel::video::COpenGLESDriver* driver = nullptr;
};
} // namespace tessim_test
