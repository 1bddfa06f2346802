#include "iPhone/CommandLine.h"
#include <cerrno>
#include <cstdlib>

namespace
{
bool parseNumber(const std::string& text, long low, long high, long& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}
} // namespace

const char* commandLineHelp()
{
    return "Usage: tessim [options]\n"
           "  --headless          no window: render off screen (frames run as fast as possible)\n"
           "  --frames N          run N display frames, then quit (headless default: 1)\n"
           "  --capture FILE.png  write the last presented frame as PNG when quitting\n"
           "  --scale N           window pixels per screen point, 1 to 8 (default 1)\n"
           "  --documents DIR     the Documents folder (default: $TESSIM_DOCUMENTS, else\n"
           "                      $XDG_DATA_HOME/tessim/Documents)\n"
           "  --bundle DIR        the folder of the generated game data (default: $TESSIM_BUNDLE,\n"
           "                      else the build's bundle folder)\n"
           "  --help              show this text\n"
           "Environment: TESSIM_OS_VERSION and TESSIM_MACHINE set the device the game believes it runs on\n"
           "(default 3.1.3 on iPhone2,1); LANGUAGE, LC_ALL, LC_MESSAGES, LANG its preferred language.\n";
}

bool parseCommandLine(int argc, const char* const* argv, TessimOptions& options, std::string* error)
{
    auto fail = [&](const std::string& text)
    {
        if (error) *error = text;
        return false;
    };
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        auto takeValue = [&]()
        {
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        if (arg == "--headless" || arg == "--help" || arg == "-h")
        {
            if (hasValue) return fail(arg + " takes no value");
            (arg == "--headless" ? options.headless : options.help) = true;
        }
        else if (arg == "--frames")
        {
            long n = 0;
            if (!takeValue() || !parseNumber(value, 1, 1000000000L, n))
                return fail("--frames needs a number of frames, 1 or more");
            options.frames = n;
        }
        else if (arg == "--scale")
        {
            long n = 0;
            if (!takeValue() || !parseNumber(value, 1, 8, n))
                return fail("--scale needs a whole number from 1 to 8");
            options.scale = static_cast<int>(n);
        }
        else if (arg == "--capture" || arg == "--documents" || arg == "--bundle")
        {
            if (!takeValue() || value.empty()) return fail(arg + " needs a path");
            (arg == "--capture"     ? options.capture
             : arg == "--documents" ? options.documentsDir
                                    : options.bundleDir) = value;
        }
        else
            return fail("unknown option " + std::string(argv[i]));
    }
    if (options.headless && options.frames == 0) options.frames = 1;
    return true;
}
