/*
 * Tests the platform services: folder, language and device resolvers that read a supplied
 * EnvLookup, so no real environment is touched; version comparison; directory and file creation
 * with owner-only modes; absolute paths; and the clock that a ScopedClock can swap out and that
 * the engine's Timer reads.
 */
#include "TestSupport.h"
#include "ostrel/os/Timer.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The lambda captures the map by value, so the c_str pointers it returns stay valid as long as the
// lookup does. A missing name gives nullptr.
platform::EnvLookup envOf(const std::map<std::string, std::string>& vars)
{
    return [vars](const char* name) -> const char*
    {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}
} // namespace

TEST(PlatformServices, DocumentsFolderRules)
{
    // Expected precedence: the option, then a non-empty TESSIM_DOCUMENTS, then an absolute
    // XDG_DATA_HOME plus "/tessim/Documents", then HOME plus "/.local/share/tessim/Documents".
    // With none of these the result is the empty string.
    struct Case
    {
        std::string option;
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {"/opt/docs", {{"TESSIM_DOCUMENTS", "/env/docs"}, {"HOME", "/home/u"}}, "/opt/docs"},
        {"", {{"TESSIM_DOCUMENTS", "/env/docs"}, {"XDG_DATA_HOME", "/xdg"}}, "/env/docs"},
        {"", {{"TESSIM_DOCUMENTS", ""}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/tessim/Documents"},
        {"", {{"HOME", "/home/u"}}, "/home/u/.local/share/tessim/Documents"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"", {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/home/u"}}, "/home/u/.local/share/tessim/Documents"},
        {"", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolveDocumentsDir(c.option, envOf(c.env)), c.expected) << c.option;
}

TEST(PlatformServices, BundleFolderRules)
{
    // The option wins over TESSIM_BUNDLE, and the variable wins over the TESSIM_BUNDLE_DIR built
    // into the program.
    EXPECT_EQ(platform::resolveBundleDir("/b", envOf({{"TESSIM_BUNDLE", "/e"}})), "/b");
    EXPECT_EQ(platform::resolveBundleDir("", envOf({{"TESSIM_BUNDLE", "/e"}})), "/e");
    EXPECT_EQ(platform::resolveBundleDir("", envOf({})), platform::defaultBundleDir());
    EXPECT_EQ(platform::defaultBundleDir(), std::string(TESSIM_BUNDLE_DIR));
}

TEST(PlatformServices, LanguagesFromLocale)
{
    // LC_ALL beats LC_MESSAGES, which beats LANG. Only the language part is kept, so region,
    // encoding and "@euro" are dropped. Under LANGUAGE, repeats left after the region is cut are
    // dropped, so fr_CA:fr:en under fr_FR gives fr, en. zh_CN and zh_TW map to zh-Hans and
    // zh-Hant, and C, POSIX, C.UTF-8 and junk give en.
    struct Case
    {
        std::map<std::string, std::string> env;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"en"}},
        {{{"LANG", "fr_FR.UTF-8"}}, {"fr"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "it_IT"}}, {"it"}},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "es_ES@euro"}}, {"es"}},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ja:ko_KR:fr"}}, {"ja", "ko", "fr", "en"}},
        // LANGUAGE is not looked at under the C locale.
        {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, {"en"}},
        {{{"LC_ALL", "POSIX"}}, {"en"}},
        {{{"LANG", "C.UTF-8"}}, {"en"}},
        {{{"LANG", "zh_CN.UTF-8"}}, {"zh-Hans"}},
        {{{"LANG", "zh_TW.UTF-8"}}, {"zh-Hant"}},
        {{{"LANG", "fr_FR"}, {"LANGUAGE", "fr_CA:fr:en"}}, {"fr", "en"}},
        {{{"LANG", "!!_junk"}}, {"en"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::preferredLanguagesFromLocale(envOf(c.env)), c.expected);
}

TEST(PlatformServices, VersionsCompareByNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"3.1.3", "3.1", 1}, {"3.1", "3.1", 0},  {"3.1.0", "3.1", 0}, {"3.0", "3.1", -1},
                 {"4.0", "3.1", 1},   {"3.10", "3.9", 1}, {"2.2.1", "3.1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(PlatformServices, DefaultDeviceEnablesEveryFeature)
{
    // A default-constructed Services still yields "en" after its language list is emptied.
    platform::Services services;
    EXPECT_GE(platform::compareVersions(services.device().systemVersion, "3.1"), 0);
    EXPECT_EQ(services.device().machine, "iPhone2,1");
    EXPECT_EQ(services.preferredLanguage(), "en");
    services.setPreferredLanguages({});
    EXPECT_EQ(services.preferredLanguage(), "en");
}

TEST(PlatformServices, DeviceFromEnvironment)
{
    // The defaults are 3.1.3, iPhone2,1 and iPhone. The model follows the machine, so iPod1,1
    // gives "iPod touch", and an empty TESSIM_OS_VERSION falls back to the default.
    platform::DeviceInfo d = platform::deviceFromEnvironment(envOf({}));
    EXPECT_EQ(d.systemVersion, "3.1.3");
    EXPECT_EQ(d.machine, "iPhone2,1");
    EXPECT_EQ(d.model, "iPhone");
    d = platform::deviceFromEnvironment(envOf({{"TESSIM_OS_VERSION", "3.0"}, {"TESSIM_MACHINE", "iPod1,1"}}));
    EXPECT_EQ(d.systemVersion, "3.0");
    EXPECT_EQ(d.machine, "iPod1,1");
    EXPECT_EQ(d.model, "iPod touch");
    d = platform::deviceFromEnvironment(envOf({{"TESSIM_OS_VERSION", ""}}));
    EXPECT_EQ(d.systemVersion, "3.1.3");
}

TEST(PlatformServices, MakeDirectoriesCreatesParents)
{
    tessim_test::TempDir dir;
    std::string deep = dir.file("a/b/Documents");
    ASSERT_TRUE(platform::makeDirectories(deep));
    struct stat st;
    EXPECT_EQ(stat(deep.c_str(), &st), 0);
    // Calling it again on a folder that exists still succeeds, but a path that runs through a
    // regular file fails.
    EXPECT_TRUE(platform::makeDirectories(deep));
    tessim_test::writeAll(dir.file("file"), "x", 1);
    EXPECT_FALSE(platform::makeDirectories(dir.file("file/sub")));
}

// The save record holds the player's name: it and the folders made for it are the owner's alone, whatever
// the umask lets others read.
TEST(PlatformServices, PlayerFilesAndFoldersAreOwnerOnly)
{
    tessim_test::TempDir dir;
    // Under umask 022, group and others could read new files. The umask is restored before any
    // ASSERT, because an early return would otherwise leave the process's umask changed.
    const mode_t previous = umask(022);
    const std::string documents = dir.file("made/Documents");
    const bool made = platform::makeDirectories(documents);
    const std::string record = documents + "/Tessimsav";
    // Each step is chained on the one before it, so one ASSERT after the umask is restored covers
    // them all.
    const bool written = made && platform::replaceFile(record, "abc", 3, nullptr);
    // A temporary file left by an interrupted write, readable by all, is not reused as it is.
    tessim_test::writeAll(record + ".tmp", "old", 3);
    // The world-readable leftover .tmp must not pass its 0666 mode or its "old" contents to the
    // record, which is expected to end at 0600 and 4 bytes.
    chmod((record + ".tmp").c_str(), 0666);
    const bool rewritten = written && platform::replaceFile(record, "abcd", 4, nullptr);
    umask(previous);
    ASSERT_TRUE(rewritten);
    struct stat st;
    ASSERT_EQ(stat(dir.file("made").c_str(), &st), 0);
    // The newly made parent "made" is owner-only too, not just the Documents folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(documents.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(record.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 4);
}

// Relative paths of the command line and the environment are taken from the folder the program starts in,
// before the device moves the working folder to the bundle.
TEST(PlatformServices, RelativePathsBecomeAbsoluteAgainstTheStartFolder)
{
    tessim_test::TempDir dir;
    // The start folder is saved, and every check waits until after chdir back, so a failure cannot
    // leave the process in the temporary folder.
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    char here[4096];
    const bool inDir = getcwd(here, sizeof here) != nullptr;
    const std::string rel = platform::absolutePath("docs/x");
    const std::string dot = platform::absolutePath("./out.png");
    const std::string abs = platform::absolutePath("/abs/path");
    const std::string empty = platform::absolutePath("");
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_TRUE(inDir);
    // Relative paths are joined to getcwd with a slash and not normalized, so "./" is kept.
    // Absolute and empty paths come back unchanged.
    EXPECT_EQ(rel, std::string(here) + "/docs/x");
    EXPECT_EQ(dot, std::string(here) + "/./out.png");
    EXPECT_EQ(abs, "/abs/path");
    EXPECT_EQ(empty, "");
}

TEST(PlatformClock, FakeClockReplacesTheSystemClock)
{
    platform::Clock* system = &platform::clock();
    int64_t before = platform::clock().timeOfDayMs();
    EXPECT_GT(before, 1600000000000LL); // a plausible time of day
    {
        // advance(0x20) adds 32 to both clocks: 1000 becomes 1032, and 0xFFFFFFF0 becomes
        // 0x100000010, past 32 bits without wrapping. The system clock returns when the scope
        // ends.
        platform::FakeClock fake(1000, 0xFFFFFFF0LL);
        platform::ScopedClock scope(fake);
        EXPECT_EQ(&platform::clock(), &fake);
        fake.advance(0x20);
        EXPECT_EQ(platform::clock().timeOfDayMs(), 1032);
        EXPECT_EQ(platform::clock().monotonicMs(), 0x100000010LL);
    }
    EXPECT_EQ(&platform::clock(), system);
    int64_t a = platform::clock().monotonicMs();
    EXPECT_LE(a, platform::clock().monotonicMs());
}

TEST(PlatformClock, EngineClockReadsThePlatformClock)
{
    platform::FakeClock fake(0x1234567890LL, 0);
    platform::ScopedClock scope(fake);
    // With the source set to nullptr, Timer falls back to the platform clock, as the checks that
    // follow expect.
    ostrel::os::Timer::setRealTimeSource(nullptr);
    EXPECT_EQ(ostrel::os::Timer::getRealTime(), 0x34567890u); // the low 32 bits, as the engine's clock wraps
    fake.advance(0x70);
    // 0x34567890 plus 0x70 carries into 0x34567900.
    EXPECT_EQ(ostrel::os::Timer::getRealTime(), 0x34567900u);
}
