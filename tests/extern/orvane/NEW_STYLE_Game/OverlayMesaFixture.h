#pragma once
// What every overlay test on Mesa starts from: the generated bundle in the fixture's folder with the
// overlay's services pointed at the loopback web service (plus any configuration lines a suite adds), a
// headless 320 x 480 screen with a current GL ES 1 context, the save folder in a Documents of its own and no
// screen makers. TearDown takes it all down again, the host first.
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "System/OrvanePlatform.h"
#include "TolvexWebService.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace orvane_test
{
class OverlayMesa : public ResourceFolder
{
protected:
    void SetUp() override { SetUpOverlay(); }
    void SetUpOverlay(const std::string& extraConfig = "")
    {
        ResourceFolder::SetUp();
        ASSERT_GT(service.port(), 0);
        for (const auto& entry : std::filesystem::directory_iterator(TESSIM_BUNDLE_DIR))
            if (entry.path().filename() != "oconf.bar")
                std::filesystem::create_symlink(entry.path(), dir.file(entry.path().filename().string()));
        std::ofstream(dir.file("oconf.bar"), std::ios::binary) << overlayConfig(service.port(), extraConfig);
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        options.bundleDir = dir.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        GetOrvaneGameCalls() = OrvaneGameCalls();
        COrvane::SetSaveFolder(docs.path());
        OrvaneState::m_bAutoLogin = false;
        OrvaneState::m_iKeepFailedCount = 0;
    }
    void TearDown() override
    {
        host.reset();
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        GetOrvaneGameCalls() = OrvaneGameCalls();
        COrvane::SetSaveFolder("");
        OrvaneState::m_bAutoLogin = false;
        context.reset();
        screen.reset();
        orvane::g_ovnSavePath.clear();
        ResourceFolder::TearDown();
    }

    tessim_test::TolvexWebService service;
    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
    std::unique_ptr<COrvane> host;
};
} // namespace orvane_test
