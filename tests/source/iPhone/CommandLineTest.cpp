/*
 * Tests for the simulator's command line: parseCommandLine fills TessimOptions or reports an
 * error, captureFormatOf picks an image format from a path's extension, checkStartFolders prepares
 * and probes folders before a run, makePathsAbsolute resolves relative paths against the working
 * directory, and writeCapture saves a frame. Argument lists go through a helper that adds the
 * program name first. The format test shells out to ImageMagick's identify, so that tool must be
 * on the path.
 */
#include "TestSupport.h"
#include "iPhone/CommandLine.h"
#include "iPhone/FrameCapture.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace
{
// Takes the list by value, so adding the program name as the first argument leaves the caller's
// list untouched; the error pointer may stay null when a test ignores the message.
bool parse(std::vector<const char*> args, TessimOptions& options, std::string* error = nullptr)
{
    args.insert(args.begin(), "tessim");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}
} // namespace

TEST(TessimCommandLine, AcceptedOptions)
{
    TessimOptions o;
    // Both spellings are mixed on purpose: a separate value ("--frames 3") and an attached one
    // ("--scale=2", "--bundle=/b").
    ASSERT_TRUE(parse({"--headless", "--frames", "3", "--capture", "out.png", "--scale=2", "--documents",
                       "/d", "--bundle=/b", "--run-unfocused"},
                      o));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.runUnfocused);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.capture, "out.png");
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.documentsDir, "/d");
    EXPECT_EQ(o.bundleDir, "/b");

    TessimOptions h;
    ASSERT_TRUE(parse({"--headless"}, h));
    EXPECT_EQ(h.frames, 1); // headless never runs forever by default
    TessimOptions w;
    ASSERT_TRUE(parse({}, w));
    EXPECT_EQ(w.frames, 0);
    EXPECT_FALSE(w.headless);
    EXPECT_FALSE(w.runUnfocused); // the window pauses when it loses the focus, as the phone when interrupted
    TessimOptions help;
    ASSERT_TRUE(parse({"--help"}, help));
    EXPECT_TRUE(help.help);
    // The help text is checked for its wording, so a change to the help string can fail this test.
    EXPECT_NE(std::string(commandLineHelp()).find("--capture FILE.png"), std::string::npos);
    // Headless frames are paced as the window's are.
    EXPECT_EQ(std::string(commandLineHelp()).find("as fast as possible"), std::string::npos);
    EXPECT_NE(std::string(commandLineHelp()).find("paced"), std::string::npos);
}

TEST(TessimCommandLine, RejectedOptions)
{
    // Covers a missing value, zero, trailing junk, an out-of-range scale, an empty attached value,
    // an unknown option, a value given to a flag, and a count too large for a 64-bit integer,
    // which must be refused rather than wrap to a valid number.
    std::vector<std::vector<const char*>> bad = {
        {"--frames"},       {"--frames", "0"},
        {"--frames", "3x"}, {"--scale", "9"},
        {"--scale", "-1"},  {"--capture"},
        {"--capture="},     {"--what"},
        {"--headless=yes"}, {"--frames", "99999999999999999999"},
        {"--run-unfocused=1"},
    };
    for (const auto& args : bad)
    {
        TessimOptions o;
        std::string error;
        // Streaming args[0] names the failing case in the test output.
        EXPECT_FALSE(parse(args, o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// A value that is missing or is itself an option is refused; refused numbers state their range.
TEST(TessimCommandLine, ValuesAreNotTakenFromTheNextOption)
{
    // Each case pairs the arguments with a substring the error message must contain.
    const struct
    {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--capture", "--headless"}, "--capture needs a path"},
        {{"--documents", "--frames", "3"}, "--documents needs a path"},
        {{"--bundle", "-h"}, "--bundle needs a path"},
        {{"--frames", "--headless"}, "from 1 to 1000000000"},
        {{"--frames", "0"}, "--frames takes a whole number from 1 to 1000000000, not \"0\""},
        {{"--scale", "9"}, "--scale takes a whole number from 1 to 8, not \"9\""},
        {{"--scale"}, "from 1 to 8"},
        {{"--capture", "out.bmp"}, ".png, .jpg, .jpeg or .tga"},
        {{"--capture", "out"}, ".png, .jpg, .jpeg or .tga"},
        {{"--capture", "dir.png/out"}, ".png, .jpg, .jpeg or .tga"},
    };
    for (const auto& c : cases)
    {
        TessimOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Checked after a refusal too: an option word must never land in capture, even partly
        // parsed.
        EXPECT_TRUE(o.capture.empty()) << "nothing captured to a file named after an option";
    }
    TessimOptions o;
    ASSERT_TRUE(parse({"--capture", "-x.jpg"}, o)); // a single dash is a name, not an option
    EXPECT_EQ(o.capture, "-x.jpg");
}

TEST(TessimCommandLine, CaptureFormatsByExtension)
{
    const struct
    {
        const char* path;
        CaptureFormat format;
    } cases[] = {
        {"a.png", CaptureFormat::Png},   {"a.PNG", CaptureFormat::Png},   {"d/a.jpg", CaptureFormat::Jpeg},
        {"a.JPEG", CaptureFormat::Jpeg}, {"a.tga", CaptureFormat::Tga},   {"a.bmp", CaptureFormat::None},
        {"png", CaptureFormat::None},    {"a.png/", CaptureFormat::None}, {"a.png.old", CaptureFormat::None},
    };
    // Matching ignores case but only counts the last extension: "a.png.old" has none, and a
    // trailing slash or a bare "png" without a dot gives None.
    for (const auto& c : cases)
        EXPECT_EQ(captureFormatOf(c.path), c.format) << c.path;
}

TEST(TessimCommandLine, StartFoldersAndCaptureFileAreCheckedBeforeRunning)
{
    tessim_test::TempDir dir;
    TessimOptions o;
    o.documentsDir = dir.file("made/Documents");
    // A null error pointer is allowed when the message is not wanted.
    ASSERT_TRUE(checkStartFolders(o, nullptr));
    struct stat st;
    EXPECT_EQ(stat(o.documentsDir.c_str(), &st), 0) << "the Documents folder is made";

    std::string error;
    TessimOptions bundle = o;
    bundle.bundleDir = dir.file("no-bundle");
    // Unlike Documents, a bundle folder that does not exist is not created but refused.
    EXPECT_FALSE(checkStartFolders(bundle, &error));
    EXPECT_NE(error.find("bundle folder"), std::string::npos) << error;

    ASSERT_TRUE(tessim_test::writeAll(dir.file("file"), "x", 1));
    TessimOptions documents = o;
    // A folder cannot be created under a regular file, so this path fails.
    documents.documentsDir = dir.file("file/Documents");
    EXPECT_FALSE(checkStartFolders(documents, &error));
    EXPECT_NE(error.find("cannot create the Documents folder"), std::string::npos) << error;

    TessimOptions capture = o;
    capture.capture = dir.file("missing/out.png");
    // The capture file's folder must already exist; only the file itself is tried.
    EXPECT_FALSE(checkStartFolders(capture, &error));
    EXPECT_NE(error.find("cannot write the capture file"), std::string::npos) << error;
    capture.capture = dir.file("out.png");
    EXPECT_TRUE(checkStartFolders(capture, &error));
    // The write trial succeeds but removes what it made, so stat fails afterwards.
    EXPECT_NE(stat(capture.capture.c_str(), &st), 0) << "the trial leaves no empty file behind";
}

TEST(TessimCommandLine, PathsAreMadeAbsoluteBeforeTheDeviceStarts)
{
    TessimOptions o;
    ASSERT_TRUE(parse({"--capture", "out.png", "--documents", "docs", "--music", "/m/usic", "--bundle",
                       "b/../b", "--push", "p.json", "--launch-push", "l.json"},
                      o));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A slash is added unless the working directory is the root, so a cwd of "/" gives "/out.png"
    // and not "//out.png".
    const std::string here = std::string(cwd) + (std::string(cwd) == "/" ? "" : "/");
    makePathsAbsolute(o);
    EXPECT_EQ(o.capture, here + "out.png");
    EXPECT_EQ(o.documentsDir, here + "docs");
    // Already absolute paths stay as given.
    EXPECT_EQ(o.musicDir, "/m/usic");
    // Paths are only prefixed, not normalised: "b/../b" keeps its dot-dot.
    EXPECT_EQ(o.bundleDir, here + "b/../b");
    EXPECT_EQ(o.pushFile, here + "p.json");
    EXPECT_EQ(o.launchPushFile, here + "l.json");
    TessimOptions none;
    // Empty paths stay empty instead of becoming the working directory.
    makePathsAbsolute(none);
    EXPECT_TRUE(none.capture.empty());
    EXPECT_TRUE(none.documentsDir.empty());
}

// The frame is written in the format of the extension, read back by ImageMagick.
TEST(TessimCommandLine, CaptureWritesEveryFormat)
{
    tessim_test::TempDir dir;
    platform::Image frame;
    frame.width = 4;
    frame.height = 2;
    // A 4 by 2 frame is 8 pixels of 4 RGBA bytes each, 32 bytes in all.
    for (int i = 0; i < 8; ++i)
        frame.rgba.insert(frame.rgba.end(), {200, 40, 30, 255});
    for (const char* name : {"f.png", "f.jpg", "f.tga"})
    {
        const std::string path = dir.file(name);
        std::string error;
        ASSERT_TRUE(writeCapture(path, frame, &error)) << name << ": " << error;
        const std::string info = dir.file("info.txt");
        // identify writes the detected format, width and height to info.txt, for example "PNG 4
        // 2"; a nonzero status means the tool is missing or could not read the file.
        ASSERT_EQ(std::system(("identify -format '%m %w %h' " + path + " > " + info).c_str()), 0);
        const std::vector<ostrel::u8> text = tessim_test::readAll(info);
        const std::string expected = std::string(name) == "f.png"   ? "PNG 4 2"
                                     : std::string(name) == "f.jpg" ? "JPEG 4 2"
                                                                    : "TGA 4 2";
        EXPECT_EQ(std::string(text.begin(), text.end()), expected);
    }
    std::string error;
    // An empty Image has no pixels and is refused with a "no frame" message.
    EXPECT_FALSE(writeCapture(dir.file("f.png"), platform::Image(), &error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    // Writing into a folder that does not exist fails as well.
    EXPECT_FALSE(writeCapture(dir.file("missing/f.tga"), frame, &error));
}
