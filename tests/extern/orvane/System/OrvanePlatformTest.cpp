#include "PackFixture.h"
#include "System/OrvanePlatform.h"
#include "platform/Platform.h"

#include "ostrel/io/IReadFile.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IImageLoader.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace orvane;

namespace
{
struct Touch
{
    float x, y;
    bool down;
    int kind, ex, ey;
    bool newPress;
};
} // namespace

TEST(OrvaneTouchpad, TurnsPortraitTouchesIntoLandscapeEvents)
{
    // Portrait (x, y) reaches the layout at (y, 320 - x); a move is reported one update late, a press at
    // once, and the release carries the position of the update before it.
    const Touch steps[] = {
        {0, 0, false, 0, 0, 320, false},      {100, 200, true, 1, 200, 220, true},
        {110, 210, true, 3, 200, 220, false}, {120, 230, true, 3, 210, 210, false},
        {0, 0, false, 2, 230, 200, false},    {0, 0, false, 0, 0, 320, false},
    };
    ovn_isLandscapeRight = false;
    COrvaneTouchpad pad;
    for (const Touch& t : steps)
    {
        pad.Update(t.x, t.y, t.down);
        _event e;
        pad.SetTouchEvent(e);
        EXPECT_EQ((std::vector<int>{e.kind, e.x, e.y, e.newPress}),
                  (std::vector<int>{t.kind, t.ex, t.ey, t.newPress}));
    }
    // Turned the other way: the view's top-left corner is the layout's top-right.
    ovnSetOrientation(1);
    COrvaneTouchpad turned;
    turned.Update(0, 0, true);
    _event e;
    turned.SetTouchEvent(e);
    EXPECT_EQ((std::vector<int>{e.kind, e.x, e.y}), (std::vector<int>{1, 480, 0}));
    ovnSetOrientation(0);
    EXPECT_FALSE(ovn_isLandscapeRight);
    // A touch down and up between two updates is never seen.
    COrvaneTouchpad quick;
    quick.Update(5, 5, false);
    quick.SetTouchEvent(e);
    EXPECT_EQ(e.kind, 0);
}

TEST(OrvaneClock, WrapsEvery65536SecondsWithoutFreezingTimeOuts)
{
    EXPECT_EQ(OVNMSTimeOf(0), 0u);
    EXPECT_EQ(OVNMSTimeOf(1234567), 1234u);
    EXPECT_EQ(OVNMSTimeOf(int64_t(65535) * 1000000 + 999999), 65535999u);
    EXPECT_EQ(OVNMSTimeOf(int64_t(65536) * 1000000 + 5000), 5u); // wrapped
    struct Case
    {
        unsigned since, now, elapsed;
    };
    for (const Case& c : {Case{1000, 1500, 500}, Case{65535900, 100, 200}, Case{65535999, 65535999, 0},
                          Case{0, 65535999, 65535999}})
        EXPECT_EQ(OVNElapsedMS(c.since, c.now), c.elapsed) << c.since << " -> " << c.now;
    // The live clock agrees with the formula within a moment.
    const unsigned a = OVNGetMSTime();
    EXPECT_LT(OVNElapsedMS(a, OVNGetMSTime()), 1000u);
}

TEST(OrvaneCountry, ComesFromTheLocale)
{
    struct Case
    {
        const char* locale;
        const char* country;
    };
    for (const Case& c :
         {Case{"de_CH.UTF-8", "CH"}, Case{"pt_BR.UTF-8@euro", "BR"}, Case{"fr_FR", "FR"}, Case{"C", ""},
          Case{"POSIX", ""}, Case{"en_u", ""}, Case{"xx_12", ""}, Case{"", ""}})
        EXPECT_EQ(CountryFromLocaleName(c.locale), c.country) << c.locale;

    const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                 saved[2] ? saved[2] : ""};
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "it_IT.UTF-8", 1);
    checkLocal();
    EXPECT_STREQ(ovn_country, "IT");
    setenv("LC_ALL", "C", 1); // the first variable set decides, and C names no country
    checkLocal();
    EXPECT_STREQ(ovn_country, "US");
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i)
        saved[i] ? setenv(names[i], keep[i].c_str(), 1) : unsetenv(names[i]);
}

namespace
{
// A headless platform over its own Documents and bundle folders, current while the test runs.
class OrvaneGlue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        options.bundleDir = bundle.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        g_ovnSavePath.clear();
    }
    void TearDown() override
    {
        SetPhotoChooser(nullptr);
        g_ovnSavePath.clear();
        g_ovnResourcePath.clear();
        screen.reset();
    }
    // Polls the picker as the host's update does, until it answered (the chooser runs on its own thread).
    void pollUntilClosed()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (OVNPhotoLibraryOpen() && std::chrono::steady_clock::now() < until)
        {
            OVNPollPhotoLibrary();
            std::this_thread::yield();
        }
        ASSERT_FALSE(OVNPhotoLibraryOpen());
    }
    tessim_test::TempDir docs;
    tessim_test::TempDir bundle;
    std::unique_ptr<platform::Platform> screen;
};

int s_doneCalls = 0;
void Done()
{
    ++s_doneCalls;
}
} // namespace

TEST_F(OrvaneGlue, FoldersComeFromThePlatform)
{
    // Asked for a save path before anything set the folders, the overlay still lands in Documents.
    EXPECT_EQ(OVNGetSaveFilePath("profile.sav"), docs.path() + "/profile.sav");
    EXPECT_EQ(g_ovnResourcePath, bundle.path() + "/");
    g_ovnResourcePath = "live_Data/";
    InitMacPathForOVN(); // replaces what the game's holder set
    EXPECT_EQ(g_ovnResourcePath, bundle.path() + "/");
    EXPECT_EQ(OVNGetConfigFilePath("ovn_ad.pak"), bundle.path() + "/ovn_ad.pak");
    char small[8];
    OVNGetSaveFilePath(small, sizeof small, "profile.sav");
    EXPECT_EQ(std::strlen(small), 7u); // cut, never overrun
}

TEST_F(OrvaneGlue, OpensOnlyWebLinksAndShowsTheIndicator)
{
    std::vector<std::string> opened;
    screen->shell().setLinkOpener(
        [&](const std::string& url)
        {
            opened.push_back(url);
            return true;
        });
    EXPECT_TRUE(OVNGoToLink("https://example.org/a?b=c"));
    EXPECT_TRUE(OVNGoToLink("http://127.0.0.1/x"));
    for (const char* refused :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "-https://x", ""})
        EXPECT_FALSE(OVNGoToLink(refused)) << refused;
    EXPECT_FALSE(OVNGoToLink(nullptr));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?b=c", "http://127.0.0.1/x"}));

    DisplayIndicator(nullptr, true);
    const platform::ActivityIndicator& indicator = screen->shell().indicator();
    EXPECT_TRUE(indicator.visible && indicator.animating);
    EXPECT_EQ((std::vector<int>{indicator.frame.x, indicator.frame.y, indicator.frame.w, indicator.frame.h}),
              (std::vector<int>{140, 220, 40, 40}));
    EXPECT_FALSE(ovn_viewInteractive);
    DisplayIndicator(nullptr, false);
    EXPECT_FALSE(indicator.visible);
    EXPECT_TRUE(ovn_viewInteractive);

    // The status bar goes landscape with the overlay and back to what it was.
    ovn_statusBarOrientation = 1;
    setStatusBarOrientation();
    EXPECT_EQ(ovn_statusBarOrientation, 3);
    ovnSetOrientation(1);
    EXPECT_EQ(ovn_statusBarOrientation, 4);
    ovnSetOrientation(0);
    resetStatusBarOrientation();
    EXPECT_EQ(ovn_statusBarOrientation, 1);
}

TEST_F(OrvaneGlue, KeepsOneDeviceIdentifier)
{
    char first[41] = {};
    char second[41] = {};
    OVNGetUDID(first);
    OVNGetUDID(second);
    EXPECT_EQ(std::strlen(first), 40u);
    EXPECT_EQ(std::string(first).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_STREQ(first, second);
}

TEST_F(OrvaneGlue, APickedPictureBecomesA64PixelPng)
{
    // A 100 x 40 picture made by ImageMagick: red left half, blue right half.
    const std::string file = docs.file("photo.jpg");
    const std::string make = "convert -size 50x40 xc:red -size 50x40 xc:blue +append " + file;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const std::string junk = docs.file("junk.png");
    ASSERT_TRUE(tessim_test::writeAll(junk, "not a picture", 13));

    struct Case
    {
        std::string chosen;
        bool picked;
    };
    for (const Case& c :
         {Case{file, true}, Case{"", false}, Case{junk, false}, Case{docs.file("gone.png"), false}})
    {
        SCOPED_TRACE(c.chosen);
        unsigned char* picture = nullptr;
        int length = -1;
        s_doneCalls = 0;
        SetPhotoChooser([&c] { return c.chosen; });
        ASSERT_TRUE(ShowPhotoLibrary(&picture, &length, Done));
        EXPECT_EQ(ovn_statusBarOrientation, 1);                  // the picker stands upright
        EXPECT_FALSE(ShowPhotoLibrary(&picture, &length, Done)); // one picker at a time
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pollUntilClosed();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        // The scaled copy is said on standard error only; nothing is said for a picture not taken.
        EXPECT_EQ(err, c.picked ? "return copy image size = 64 x 64\n" : "");
        EXPECT_EQ(out, "");
        EXPECT_EQ(ovn_statusBarOrientation, 3);
        if (!c.picked)
        {
            EXPECT_EQ(picture, nullptr); // a cancel leaves the buffer as it was
            EXPECT_EQ(length, -1);
            EXPECT_EQ(s_doneCalls, 0);
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(s_doneCalls, 1);
        ostrel::io::IReadFile* in = ostrel::io::createMemoryReadFile(picture, length, "p.png", false);
        ostrel::video::IImageLoader* png = ostrel::video::createImageLoaderPNG();
        ASSERT_TRUE(png->isALoadableFileFormat(in));
        in->seek(0);
        ostrel::video::IImage* image = png->loadImage(in);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension().Width, 64);
        EXPECT_EQ(image->getDimension().Height, 64);
        EXPECT_GT(image->getPixel(8, 32).getRed(), 200u); // upright, left stays left
        EXPECT_GT(image->getPixel(56, 32).getBlue(), 200u);
        image->drop();
        png->drop();
        in->drop();
        std::free(picture);
    }
}
