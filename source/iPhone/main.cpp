// Entry: opens the platform's screen, sets up the game's view and delegate and runs the application loop.
#include "iPhone/CommandLine.h"
#include "iPhone/EAGLView.h"
#include "iPhone/FrameCapture.h"
#include "iPhone/GLESAppDelegate.h"
#include "ostrel/CLogger.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Each pair of hex digits becomes one byte, so "0aff" gives 0x0a, 0xff; a trailing odd digit is
// dropped.
std::vector<uint8_t> hexBytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads the file in 4096-byte blocks and hands the text to the payload's parser. Appending stops
// once the text passes 65536 bytes, so at most 65536 + 4096 bytes are kept. On either failure it
// fills error and returns false.
bool readPushFile(const std::string& path, platform::PushPayload& payload, std::string* error)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        *error = "cannot read the push payload " + path;
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= 65536)
        text.append(buf, n);
    std::fclose(f);
    std::string why;
    if (!payload.parse(text, &why))
    {
        *error = "the push payload " + path + " is not a JSON object: " + why;
        return false;
    }
    return true;
}
// The engine's and the game's logged failures (a damaged save record, a missing bundle file) reach the
// person running the program on standard error; the chatter below warnings stays quiet.
class StderrLogger : public ostrel::CLogger
{
public:
    StderrLogger() { LogLevel = ostrel::ELL_WARNING; }
    void log(const char* text, ostrel::ELOG_LEVEL level) override { log(text, nullptr, level); }
    void log(const char* text, const char* hint, ostrel::ELOG_LEVEL level) override
    {
        // Only warnings and errors get through; ELL_NONE and anything above it are dropped as
        // well.
        if (level < LogLevel || level >= ostrel::ELL_NONE) return;
        const bool withHint = hint && *hint;
        // A non-empty hint is added in parentheses, as in "tessim: warning: text (hint)". Any
        // level that passes other than ELL_ERROR is labelled a warning.
        std::fprintf(stderr, "tessim: %s%s%s%s%s\n",
                     level == ostrel::ELL_ERROR ? "error: " : "warning: ", text ? text : "",
                     withHint ? " (" : "", withHint ? hint : "", withHint ? ")" : "");
    }
};
} // namespace

int main(int argc, char** argv)
{
    TessimOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, &error))
    {
        std::fprintf(stderr, "tessim: %s\n%s", error.c_str(), commandLineHelp());
        // Problems with the command line, the folders or the push files exit with 2; a failure of
        // the platform or the view exits with 1.
        return 2;
    }
    if (options.help)
    {
        std::fputs(commandLineHelp(), stdout);
        return 0;
    }
    makePathsAbsolute(options);
    if (!checkStartFolders(options, &error))
    {
        std::fprintf(stderr, "tessim: %s\n", error.c_str());
        return 2;
    }

    // Push payloads are read before anything starts: a malformed one stops the start.
    platform::PushPayload push, launchPush;
    if ((!options.pushFile.empty() && !readPushFile(options.pushFile, push, &error)) ||
        (!options.launchPushFile.empty() && !readPushFile(options.launchPushFile, launchPush, &error)))
    {
        std::fprintf(stderr, "tessim: %s\n", error.c_str());
        return 2;
    }

    // The logger is installed before the platform is created, so failures during creation reach
    // stderr. The guard below runs on every return after this point, including the early ones, and
    // uninstalls it there.
    StderrLogger* logger = new StderrLogger();
    ostrel::os::Printer::Logger = logger;
    struct LoggerRelease
    {
        StderrLogger* logger;
        ~LoggerRelease()
        {
            // The global is cleared only if nothing has replaced this logger in the meantime.
            if (ostrel::os::Printer::Logger == logger) ostrel::os::Printer::Logger = nullptr;
            logger->drop();
        }
    } loggerRelease{logger};

    platform::PlatformOptions platformOptions;
    platformOptions.backend = options.headless ? platform::Backend::Headless : platform::Backend::Sdl;
    platformOptions.scale = options.scale;
    platformOptions.pauseWhenUnfocused = !options.runUnfocused;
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
        // The view and the delegate live in this block, so they are detached from the platform and
        // destroyed before the capture below runs.
        EAGLView view;
        GLESAppDelegate delegate(&view);
        if (!view.initWithCoder(*screen))
        {
            std::fprintf(stderr, "tessim: the GL view cannot draw on this system\n");
            return 1;
        }
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->shell().setPushDelegate(&delegate);
        if (!options.pushToken.empty()) screen->shell().setPushToken(hexBytes(options.pushToken));
        // The launch notification is set before launch, while the ordinary push is delivered only
        // after launch.
        if (!launchPush.empty()) screen->setLaunchNotification(launchPush);
        screen->launch();
        if (!push.empty()) screen->shell().deliverRemoteNotification(push);
        // A frame count of 0 runs until step returns false; otherwise, for example with 3, the
        // loop runs at most three steps.
        for (long n = 0; (options.frames == 0 || n < options.frames) && screen->step(); ++n)
        {
        }
        screen->terminate();
        // The delegates and the root view are unset before the block ends, so the platform holds
        // no pointer to them once they are gone.
        screen->shell().setPushDelegate(nullptr);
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
