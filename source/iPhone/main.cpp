// Entry: opens the platform's screen, sets up the game's view and delegate and runs the application loop.
#include "iPhone/CommandLine.h"
#include "iPhone/EAGLView.h"
#include "iPhone/FrameCapture.h"
#include "iPhone/GLESAppDelegate.h"
#include "ostrel/CLogger.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <cstdio>

int main(int argc, char** argv)
{
    TessimOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, &error))
    {
        std::fprintf(stderr, "tessim: %s\n%s", error.c_str(), commandLineHelp());
        return 2;
    }
    if (options.help)
    {
        std::fputs(commandLineHelp(), stdout);
        return 0;
    }
    if (!checkStartFolders(options, &error))
    {
        std::fprintf(stderr, "tessim: %s\n", error.c_str());
        return 2;
    }

    platform::PlatformOptions platformOptions;
    platformOptions.backend = options.headless ? platform::Backend::Headless : platform::Backend::Sdl;
    platformOptions.scale = options.scale;
    platformOptions.documentsDir = options.documentsDir;
    platformOptions.bundleDir = options.bundleDir;
    platformOptions.musicDir = options.musicDir;
    platformOptions.device = platform::deviceFromEnvironment(platform::processEnvironment());
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(platformOptions, &error);
    if (!screen)
    {
        std::fprintf(stderr, "tessim: %s\n", error.c_str());
        return 1;
    }

    int status = 0;
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        if (!view.initWithCoder(*screen))
        {
            std::fprintf(stderr, "tessim: the GL view cannot draw on this system\n");
            return 1;
        }
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->run(options.frames);
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }

    if (!options.capture.empty() &&
        !writeCapture(options.capture,
                      screen->presentedFrames() ? screen->lastPresentedFrame() : platform::Image(), &error))
    {
        std::fprintf(stderr, "tessim: cannot capture the frame: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
