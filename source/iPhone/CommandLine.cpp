/*
 * Turns the desktop build's command line into TessimOptions, checking each value as it is read.
 * captureFormatOf maps a capture path's extension to a picture format. makePathsAbsolute rewrites
 * the path options through platform::absolutePath, and checkStartFolders checks the folders and
 * the capture file before the run. Every failing function returns false and, when error is not
 * null, puts a message in *error.
 */
#include "iPhone/CommandLine.h"
#include "platform/Services.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Accepts base-10 text within [low, high] and rejects empty text, trailing characters ("12x"),
// overflow (errno) and out-of-range values. strtol also allows leading spaces and a sign, so " 5"
// and "+3" pass.
bool parseNumber(const std::string& text, long low, long high, long& out)
{
    if (text.empty()) return false;
    // Cleared first because strtol only sets errno on failure.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}
bool isDirectory(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

CaptureFormat captureFormatOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot followed later by '/' belongs to a folder name, so "out.d/frame" gives None. "shot."
    // has an empty extension and also gives None.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return CaptureFormat::None;
    std::string ext = path.substr(dot + 1);
    // Lower-cased so that "SHOT.JPEG" maps to Jpeg.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "png") return CaptureFormat::Png;
    if (ext == "jpg" || ext == "jpeg") return CaptureFormat::Jpeg;
    if (ext == "tga") return CaptureFormat::Tga;
    return CaptureFormat::None;
}

void makePathsAbsolute(TessimOptions& options)
{
    // The six path strings are replaced in place; the numeric and flag options are left alone.
    for (std::string* path : {&options.capture, &options.documentsDir, &options.musicDir, &options.bundleDir,
                              &options.pushFile, &options.launchPushFile})
        *path = platform::absolutePath(*path);
}

bool checkStartFolders(const TessimOptions& options, std::string* error)
{
    auto fail = [&](const std::string& text)
    {
        if (error) *error = text;
        return false;
    };
    // An empty bundleDir skips this check.
    if (!options.bundleDir.empty() && !isDirectory(options.bundleDir))
        return fail("the bundle folder \"" + options.bundleDir + "\" does not exist");
    const std::string documents =
        platform::resolveDocumentsDir(options.documentsDir, platform::processEnvironment());
    // An empty result means neither the option nor the environment gave a folder.
    if (documents.empty()) return fail("no Documents folder: set HOME, XDG_DATA_HOME or TESSIM_DOCUMENTS");
    if (!platform::makeDirectories(documents))
        return fail("cannot create the Documents folder \"" + documents + "\"");
    if (!options.capture.empty())
    {
        // Found out now rather than after the whole run: the capture's file can be written.
        const bool existed = access(options.capture.c_str(), F_OK) == 0;
        // Append mode opens an existing file without truncating it, so the check keeps its
        // contents.
        std::FILE* f = std::fopen(options.capture.c_str(), "ab");
        if (!f) return fail("cannot write the capture file \"" + options.capture + "\"");
        std::fclose(f);
        // A file that only this check created is removed, so a failed run leaves no empty capture
        // behind.
        if (!existed) std::remove(options.capture.c_str());
    }
    return true;
}

const char* commandLineHelp()
{
    return "Usage: tessim [options]\n"
           "  --headless          no window: render off screen (frames paced as in the window, 34 ms apart)\n"
           "  --frames N          run N display frames, then quit (headless default: 1)\n"
           "  --capture FILE.png  write the last presented frame when quitting, as PNG, JPEG or TGA\n"
           "                      by the file's extension (.png, .jpg or .jpeg, .tga)\n"
           "  --scale N           window pixels per screen point, 1 to 8 (default 1)\n"
           "  --run-unfocused     keep playing while another window has the focus (by default the game\n"
           "                      pauses then, as the phone does when interrupted; minimising always does)\n"
           "  --documents DIR     the Documents folder (default: $TESSIM_DOCUMENTS, else\n"
           "                      $XDG_DATA_HOME/tessim/Documents)\n"
           "  --bundle DIR        the folder of the generated game data (default: $TESSIM_BUNDLE,\n"
           "                      else the build's bundle folder)\n"
           "  --push FILE.json    deliver this push payload after launch (a game invitation, a notice)\n"
           "  --launch-push FILE.json  launch the program with this push payload, as a tapped notification\n"
           "  --push-token HEX    the device token push registration answers with (default: none,\n"
           "                      registration fails as it does without a push service)\n"
           "  --music DIR         the device's music library: WAV files as Artist/Album/Title.wav,\n"
           "                      playlists as .m3u files (default: $XDG_MUSIC_DIR, else ~/Music)\n"
           "  --help              show this text\n"
           "Environment: TESSIM_OS_VERSION and TESSIM_MACHINE set the device the game believes it runs on\n"
           "(default 3.1.3 on iPhone2,1); LANGUAGE, LC_ALL, LC_MESSAGES, LANG its preferred language.\n";
}

// Arguments are read left to right, and a repeated option overwrites the earlier one. Options not
// given keep the values already in options. The first error returns at once and may leave options
// partly filled.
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
        // Only arguments starting with "--" are split, at the first '='. "--frames=5" gives
        // "--frames" and "5", and "--capture=a=b.png" keeps "a=b.png". "-h=x" is not split and
        // ends as an unknown option.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // The next argument is the value unless it is missing or is itself an option
        // ("--capture --headless" must not capture to a file named "--headless").
        auto takeValue = [&]()
        {
            // An inline value counts even when empty: "--frames=" then fails in parseNumber.
            if (hasValue) return true;
            if (i + 1 >= argc) return false;
            const std::string next = argv[i + 1];
            if (next.rfind("--", 0) == 0 || next == "-h") return false;
            value = next;
            // Skips the consumed value so the loop does not read it as an option.
            ++i;
            return true;
        };
        if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--run-unfocused")
        {
            // "--headless=1" and the like are rejected.
            if (hasValue) return fail(arg + " takes no value");
            (arg == "--headless" ? options.headless : arg == "--run-unfocused" ? options.runUnfocused : options.help) =
                true;
        }
        else if (arg == "--frames")
        {
            long n = 0;
            if (!takeValue()) return fail("--frames needs a value: a whole number from 1 to 1000000000");
            if (!parseNumber(value, 1, 1000000000L, n))
                return fail("--frames takes a whole number from 1 to 1000000000, not \"" + value + "\"");
            options.frames = n;
        }
        else if (arg == "--scale")
        {
            long n = 0;
            if (!takeValue()) return fail("--scale needs a value: a whole number from 1 to 8");
            if (!parseNumber(value, 1, 8, n))
                return fail("--scale takes a whole number from 1 to 8, not \"" + value + "\"");
            options.scale = static_cast<int>(n);
        }
        else if (arg == "--push-token")
        {
            // The token must be non-empty, of even length and at most 160 hex digits in either
            // case. "0aFF" passes; "abc" fails for odd length.
            if (!takeValue() || value.empty() || value.size() % 2 || value.size() > 160 ||
                value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return fail("--push-token takes an even number of hex digits, at most 160");
            options.pushToken = value;
        }
        else if (arg == "--push" || arg == "--launch-push")
        {
            if (!takeValue() || value.empty()) return fail(arg + " needs a path");
            (arg == "--push" ? options.pushFile : options.launchPushFile) = value;
        }
        else if (arg == "--capture" || arg == "--documents" || arg == "--bundle" || arg == "--music")
        {
            if (!takeValue() || value.empty()) return fail(arg + " needs a path");
            // A bad extension fails here, before any frame runs.
            if (arg == "--capture" && captureFormatOf(value) == CaptureFormat::None)
                return fail("--capture writes .png, .jpg, .jpeg or .tga files, not \"" + value + "\"");
            (arg == "--capture"     ? options.capture
             : arg == "--documents" ? options.documentsDir
             : arg == "--music"     ? options.musicDir
                                    : options.bundleDir) = value;
        }
        else
            return fail("unknown option " + std::string(argv[i]));
    }
    // Headless without --frames runs one frame. parseNumber never accepts 0, so 0 here can only
    // mean --frames was not given.
    if (options.headless && options.frames == 0) options.frames = 1;
    return true;
}
