#pragma once
// The GL benchmarks' set-up: a headless screen on Mesa's surfaceless EGL with the engine's GL ES view, and an
// engine device drawing through it. Keep the object alive while the device draws.
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench
{
struct HeadlessGL
{
    std::unique_ptr<platform::Platform> screen;
    OstrelGLView view;

    // The device made for the view; null, with the reason on stderr, when the screen, its GL ES context or
    // the device cannot be had. The caller drops the device.
    ostrel::IDevice* createDevice()
    {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.documentsDir = "/tmp";
        std::string error;
        screen = platform::Platform::create(options, &error);
        if (!screen)
        {
            std::fprintf(stderr, "no headless screen: %s\n", error.c_str());
            return nullptr;
        }
        if (!view.initWithCoder(*screen)) return nullptr;
        ostrel::SCreationParameters params;
        return ostrel::createDeviceEx(params);
    }
};
} // namespace bench
