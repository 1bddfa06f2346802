// The catalogue's tab screens over the engine GUI on Mesa, with the bundle's catalogue data: touches go
// through the screens first and then to the cover flow, as the game's view hands them on. Reference
// pictures are tests/golden/igp_screens_<name>.png (every channel within 3).
#include "GLIGPFixture.h"
#include "IGPCoverFlow.h"
#include "IGPHttp.h"
#include "IGPLinkGrabber.h"
#include "IGPNetUpdater.h"
#include "IGPScreenParts.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/video/IVideoDriver.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <thread>

using igp_test::GLCatalogue;

namespace
{
struct QuietUpdater : IGPUpdater
{
    int getState() const override { return -1; }
    bool hasWifi() const override { return false; }
    bool hasCarrier() const override { return false; }
    void initAndDownloadConfig() override {}
    void UpdateGame(IGPGame*) override {}
    void DownloadDemoFiles(IGPGame*) override {}
    void CancelConnection() override {}
};

struct Grabber : IGPLinkGrabber
{
    int status = 0;
    int probes = 0;
    std::vector<std::string> requests;
    void pokeConnectivity() override
    {
        ++probes;
        status = probeAnswer;
    }
    int getStatus() const override { return status; }
    void getRedirectLink(const std::string& link) override
    {
        requests.push_back(link);
        status = 1;
    }
    std::string resolvedLink() const override { return "http://127.0.0.1:9/store"; }
    int probeAnswer = 0;
};

std::string Text(ostrel::gui::IGUIElement* e)
{
    const std::wstring w = e->getText();
    return std::string(w.begin(), w.end());
}

class GLCatalogueScreens : public GLCatalogue
{
protected:
    void SetUp() override
    {
        // The engine's file system may move the working folder; the other suites' relative paths need it.
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        GLCatalogue::SetUp();
        ostrel::SCreationParameters params;
        params.WindowWidth = 320;
        params.WindowHeight = 480;
        device = ostrel::createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        write(docs.file("dateI"), "2026-12-14");
        env.shell = &shell;
        env.bundleDir = TESSIM_BUNDLE_DIR;
        env.documentsDir = docs.path();
        env.country = "US";
        env.device.machine = "PC 64";
        env.device.systemVersion = "6.1";
        env.udid = "feed01";
        env.services.updater = [] { return std::make_unique<QuietUpdater>(); };
        env.services.linkGrabber = [this]
        {
            auto g = std::make_unique<Grabber>();
            grabber = g.get();
            return g;
        };
        env.services.tabs = IGPScreensFactory(device->getGUIEnvironment());
        env.services.coverFlow = [] { return IGPMakeCoverFlow(); };
        shell.setLinkOpener(
            [this](const std::string& link)
            {
                opened.push_back(link);
                return true;
            });
    }
    void TearDown() override
    {
        igp.reset();
        if (device) device->drop();
        GLCatalogue::TearDown();
        EXPECT_EQ(chdir(cwd), 0);
    }

    // Opens the catalogue and runs it until it is idle with the centred game's screenshots shown.
    void open()
    {
        igp = std::make_unique<IGP>(env, 0);
        for (int i = 0; i < 60 && igp->m_state != IGP_STATE_IDLE; ++i)
            frame();
        ASSERT_EQ(igp->m_state, IGP_STATE_IDLE);
        screens = dynamic_cast<IGPScreens*>(igp->m_tabs.get());
        ASSERT_NE(screens, nullptr);
        for (int i = 0; i < 400 && !screens->m_currentGame; ++i)
        {
            frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_NE(screens->m_currentGame, nullptr);
    }
    // One frame as the game's view draws it: the catalogue while it must render, then the screens.
    void frame(int ms = 33)
    {
        clock.advance(ms);
        ostrel::video::IVideoDriver* driver = device->getVideoDriver();
        driver->setClearColorImpl(ostrel::video::SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
        if (igp->MustRender())
        {
            igp->SaveGameGL();
            igp->PaintIGP();
            igp->RestoreGameGL();
        }
        if (screens) screens->draw();
        driver->endScene2D();
        driver->endScene();
    }
    // A touch handed on as the game's view does.
    void touch(int phase, float x, float y, float px, float py, int taps = 1)
    {
        Touch t;
        t.phase = phase;
        t.x = x;
        t.y = y;
        t.prevX = px;
        t.prevY = py;
        t.tapCount = taps;
        if (screens->handleTouch(t)) return;
        igp->handleTouch(t);
    }
    void tap(float x, float y, int taps = 1)
    {
        touch(0, x, y, x, y, taps);
        touch(3, x, y, x, y, taps);
        frame();
    }
    // The middle of a drawn cover's hit box.
    std::pair<float, float> centreOf(IGPGame* g)
    {
        const IGPTexture::Corner* c = g->GetSplash()->m_corner;
        return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4};
    }
    void golden(const char* name)
    {
        frame(0);
        EXPECT_LE(diffWithGolden(readFrame(), std::string("igp_screens_") + name), 3) << name;
    }

    platform::FakeClock clock{1700000000000LL, 0};
    platform::ScopedClock scoped{clock};
    platform::Shell shell;
    IGPEnvironment env;
    ostrel::IDevice* device = nullptr;
    Grabber* grabber = nullptr;
    std::unique_ptr<IGP> igp;
    IGPScreens* screens = nullptr;
    std::vector<std::string> opened;
    char cwd[4096] = {};
};
} // namespace

TEST_F(GLCatalogueScreens, TheCoverTabsShowTheCentredGameAndItsSlideshow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(screens->visibleViewId(), 0);
    EXPECT_TRUE(screens->m_tabsEnabled);
    IGPGame* first = igp->m_bestSellerGames[0];
    EXPECT_EQ(screens->m_currentGame, first);
    EXPECT_EQ(Text(screens->m_gameTitle), first->GetName());
    EXPECT_EQ(Text(screens->m_pageTitle), IGPcStr::GetNSString(10));
    EXPECT_EQ(Text(screens->m_priceLabel), "$0.99");
    EXPECT_EQ(Text(screens->m_starLabel), "1");
    EXPECT_TRUE(screens->m_starView->isVisible());

    // Each shot fades in over a second, stands, fades out in its fourth second, then the next one comes;
    // the bundle's third shot is the landscape one.
    const double start = screens->m_lastChange;
    const struct
    {
        double at;
        int shot;
        float alpha;
    } steps[] = {{0.5, 0, 0.5f}, {2.0, 0, 1.0f}, {3.5, 0, 0.5f},   {4.0, 0, 0.0f}, {4.1, 1, 0.0f},
                 {4.6, 1, 0.5f}, {8.2, 2, 0.0f}, {8.95, 2, 0.75f}, {12.3, 0, 0.0f}};
    for (const auto& s : steps)
    {
        clock.advance(static_cast<int64_t>((start + s.at) * 1000) - clock.monotonicMs());
        frame(0);
        EXPECT_EQ(screens->m_currentScreenshot, s.shot) << s.at;
        EXPECT_NEAR(screens->m_screenshotAlpha, s.alpha, 0.02) << s.at;
        EXPECT_EQ(screens->m_landscapeShown, s.shot == 2) << s.at;
        EXPECT_EQ(screens->m_screenshotL->isVisible(), s.shot == 2) << s.at;
        EXPECT_EQ(screens->m_screenshotP->isVisible(), s.shot != 2) << s.at;
    }

    // While other screenshots load the views stand opaque and empty, and the buttons do nothing.
    screens->grayScreen();
    frame();
    EXPECT_FLOAT_EQ(screens->m_screenshotAlpha, 1.0f);
    tap(262, 71); // the buy button
    EXPECT_TRUE(grabber->requests.empty());
    screens->setGame(first);
    clock.advance(2000);
    golden("covers");
    tap(262, 71);
    ASSERT_EQ(grabber->requests.size(), 1u);
    EXPECT_NE(grabber->requests[0].find("ORBG"), std::string::npos) << grabber->requests[0];
}

// What the process writes to its standard output and standard error while run runs.
static std::string Console(const std::string& file, const std::function<void()>& run)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const int into = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    const int out = dup(1), err = dup(2);
    if (into < 0 || out < 0 || err < 0) return "(the console could not be caught)";
    dup2(into, 1);
    dup2(into, 2);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(into);
    const std::vector<unsigned char> text = tessim_test::readAll(file);
    return std::string(text.begin(), text.end());
}

TEST_F(GLCatalogueScreens, OpeningAndUsingTheCatalogueWritesOnlyRealFaultsUnlessTracesAreAskedFor)
{
    // As the game opens "More games": its own downloader and link grabber, a network at hand and the default
    // server names, which lie in the reserved domain.
    const IGPNetSettings saved = IGPGetNetSettings();
    IGPGetNetSettings() = IGPNetSettings();
    env.services.updater = [] {
        return std::make_unique<IGPNetUpdater>(IGPDeviceFacts{"PC 64", "6.1", "feed01"}, [] { return 2; });
    };
    env.services.linkGrabber = [] { return std::make_unique<IGPNetLinkGrabber>([] { return 2; }); };
    const struct
    {
        const char* what;
        bool traces;
        bool junkPack;        // the download-only game's data file arrived but is no pack
        const char* expected; // in the console; "" for nothing at all
    } cases[] = {
        {"a normal start", false, false, ""},
        {"a damaged data file", false, true, "Catalogue: Game FRST could not be read from its pack\n"},
        {"traces asked for", true, false, "[Debug 1]Grabbing config file from:"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::remove(docs.file("FRST_EN.IGP").c_str());
        if (c.junkPack) write(docs.file("FRST_EN.IGP"), "junk data");
        IGPSetTracePrinting(c.traces);
        const std::string console =
            Console(scripts.file("console.txt"),
                    [&]
                    {
                        // Open, let the covers settle, ask for the centred game's store link, then leave.
                        igp = std::make_unique<IGP>(env, 0);
                        for (int i = 0; i < 1000 && (!screens || !screens->m_currentGame); ++i)
                        {
                            frame();
                            screens = dynamic_cast<IGPScreens*>(igp->m_tabs.get());
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                        if (!screens || !screens->m_currentGame) return;
                        screens->setGame(screens->m_currentGame);
                        clock.advance(2000);
                        frame();
                        tap(262, 71); // the buy button
                        for (int i = 0; i < 1000 && igp->m_state == IGP_STATE_LINK; ++i)
                        {
                            frame(0);
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                        igp.reset();
                        screens = nullptr;
                    });
        IGPSetTracePrinting(false);
        EXPECT_EQ(igp, nullptr) << "the catalogue did not settle";
        if (!*c.expected)
            EXPECT_EQ(console, "");
        else if (!c.traces)
            EXPECT_EQ(console, c.expected);
        else
            EXPECT_NE(console.find(c.expected), std::string::npos) << console;
        // The install id is never written, and a name that was not looked up is never said to have failed.
        EXPECT_EQ(console.find("feed01"), std::string::npos) << console;
        EXPECT_EQ(console.find("gethostbyname"), std::string::npos) << console;
    }
    igp.reset();
    IGPGetNetSettings() = saved;
}

TEST_F(GLCatalogueScreens, TheTabWordsThePriceAndTheRankStarFitTheirPlaces)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Every tab's word fits its 64-point cell in every catalogue language whose type the fonts carry.
    ASSERT_NE(screens->tabFont(), nullptr);
    for (int language : {0, 2, 3, 4, 5})
    {
        ASSERT_EQ(IGPcStr::LoadTexts(language), 1) << language;
        for (int text : {0, 1, 3, 52, 2})
        {
            const std::string word = IGPcStr::GetNSString(text);
            const std::wstring wide(word.begin(), word.end());
            EXPECT_LE(screens->tabFont()->getDimension(wide.c_str()).Width, 62)
                << "language " << language << ": " << word;
        }
    }
    ASSERT_EQ(IGPcStr::LoadTexts(0), 1);
    // The price is written over the buy button's face: its box lies on the face, centred in the button.
    ASSERT_TRUE(IGP::m_buyButtonImage);
    const int faceLeft = 211 + (103 - IGP::m_buyButtonImage->width) / 2;
    const int faceRight = faceLeft + IGP::m_buyButtonImage->width;
    const ostrel::core::rect<ostrel::s32> price = screens->m_priceLabel->getAbsoluteRect();
    EXPECT_GE(price.UpperLeftCorner.X, faceLeft);
    EXPECT_LE(price.LowerRightCorner.X, faceRight);
    EXPECT_LE(faceRight, 320);
    // The rank star is drawn at its own size, not blown up from a small picture.
    ASSERT_TRUE(IGP::m_star);
    EXPECT_EQ(IGP::m_star->width, 116);
    EXPECT_EQ(IGP::m_star->height, 111);
}

TEST_F(GLCatalogueScreens, TapsOnTheCoversSelectThemOrOpenTheCentredGamesPage)
{
    ASSERT_NO_FATAL_FAILURE(open());
    IGPGame** list = igp->m_bestSellerGames;
    // A double tap on the middle cover opens nothing, neither does a tap that moved 15 points.
    auto [x, y] = centreOf(list[0]);
    tap(x, y, 2);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    touch(0, x, y, x, y);
    touch(3, x + 15, y, x, y);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    // A tap on the cover to the right selects it and the row moves until it is in the middle.
    auto [rx, ry] = centreOf(list[1]);
    tap(rx, ry);
    EXPECT_EQ(igp->GetGameIndex(), 1);
    EXPECT_EQ(igp->m_state, IGP_STATE_MOVING);
    for (int i = 0; i < 40 && igp->m_state != IGP_STATE_IDLE; ++i)
        frame();
    EXPECT_EQ(igp->m_state, IGP_STATE_IDLE);
    for (int i = 0; i < 200 && screens->m_currentGame != list[1]; ++i)
    {
        frame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Text(screens->m_starLabel), "2");
    // A single tap on the middle cover opens its game's page; the cover flow then stops drawing.
    for (int i = 0; i < 30; ++i)
        frame();
    std::tie(x, y) = centreOf(list[1]);
    tap(x, y);
    EXPECT_EQ(screens->m_infoOwner, 0);
    EXPECT_EQ(screens->m_pageGame, list[1]);
    EXPECT_EQ(screens->m_currentFrom, "BS&ctg=INFO");
    EXPECT_FALSE(screens->shouldRender(0));
    // The screenshot of the overlay opens the same page; the page's back button closes it.
    tap(30, 30);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    EXPECT_TRUE(screens->shouldRender(0));
    tap(160, 140);
    EXPECT_EQ(screens->m_infoOwner, 0);
}

TEST_F(GLCatalogueScreens, TheCatalogueListHasAPaidAndAFreeSide)
{
    // A game with a not-yet-seen marker is new and counts in the catalogue tab's badge.
    write(docs.file("LNTR_EN_save"), "x");
    ASSERT_NO_FATAL_FAILURE(open());
    const int badge = screens->m_badge;
    EXPECT_GE(badge, 1);
    tap(290, 455); // the catalogue tab
    EXPECT_EQ(screens->visibleViewId(), 2);
    EXPECT_FALSE(igp->MustRender());
    EXPECT_EQ(screens->m_table->rowCount(), igp->m_catalogCount);
    golden("list");

    // The free side lists the free versions whose files are present, the switch marks its other half.
    tap(230, 57);
    EXPECT_FALSE(screens->m_leftSelected);
    EXPECT_FALSE(igp->m_catalogPaidSide);
    const int free = IGPCatalogRowCount(*igp, false);
    EXPECT_EQ(screens->m_table->rowCount(), free);
    ASSERT_EQ(free, 2);
    EXPECT_STREQ(igp->m_catalogGames[IGPCatalogEntryOfRow(*igp, false, 1)]->GetDemoCode(), "PBLF");
    // A row past the free versions is nobody's: it shows and opens nothing.
    EXPECT_EQ(IGPCatalogEntryOfRow(*igp, false, free), -1);
    tap(160, 80 + 70 * free + 35);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    // The first free row opens the free version's page.
    tap(160, 115);
    EXPECT_EQ(screens->m_infoOwner, 2);
    EXPECT_EQ(screens->m_currentFrom, "");
    EXPECT_EQ(Text(screens->m_infoTitle), screens->m_pageGame->GetDemoTitle());
    // Coming back to the tab shows the list again, on the paid side.
    tap(32, 455);
    tap(290, 455);
    EXPECT_EQ(screens->m_infoOwner, IGPScreens::NoOwner);
    EXPECT_TRUE(screens->m_leftSelected);
    EXPECT_EQ(screens->m_table->rowCount(), igp->m_catalogCount);

    // Opening the new game clears its mark, its marker file and its part of the badge.
    int row = 0;
    while (row < igp->m_catalogCount && std::string(igp->m_catalogGames[row]->GetCode()) != "LNTR")
        ++row;
    ASSERT_LT(row, igp->m_catalogCount);
    IGPGame* game = igp->m_catalogGames[row];
    EXPECT_TRUE(game->m_isNew);
    tap(160, 80 + 70 * row + 35);
    EXPECT_EQ(screens->m_pageGame, game);
    EXPECT_FALSE(game->m_isNew);
    EXPECT_FALSE(exists(docs.file("LNTR_EN_save")));
    EXPECT_EQ(screens->m_badge, badge - 1);
    tap(30, 30);
    EXPECT_EQ(screens->m_table->highlighted(), -1);
}

TEST_F(GLCatalogueScreens, TheGamePageLaysOutTitleDescriptionAndScreenshot)
{
    ASSERT_NO_FATAL_FAILURE(open());
    int index = 0;
    while (std::string(igp->m_catalogGames[index]->GetCode()) != "ORBG")
        ++index;
    IGPGame* game = igp->m_catalogGames[index];
    screens->selectTab(2);
    screens->pushGameInfo(index);
    frame();
    EXPECT_TRUE(screens->m_titleOneLine);
    EXPECT_EQ(Text(screens->m_infoReviews), IGPReviewText(game->m_reviewCount));
    EXPECT_EQ(IGPReviewText(1), "1 " + IGPcStr::GetNSString(48));
    EXPECT_EQ(IGPReviewText(0), "0 " + IGPcStr::GetNSString(47));
    EXPECT_EQ(IGPReviewText(2), "2 " + IGPcStr::GetNSString(47));
    EXPECT_EQ(Text(screens->m_infoPrice), "$0.99");
    // The screenshot is centred 25 points under the description; the scrolling ends 10 points below it.
    const ostrel::core::rect<ostrel::s32> shot = screens->m_infoScreenshot->getRelativeRect();
    const platform::Image* picture = game->GetScreenshot(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(shot.UpperLeftCorner.X, 160 - picture->width / 2);
    EXPECT_EQ(shot.UpperLeftCorner.Y, 2 + screens->m_descriptionHeight + 40 + 25);
    EXPECT_EQ(screens->m_infoScroll->contentHeight(), shot.UpperLeftCorner.Y + picture->height + 10);
    EXPECT_GT(screens->m_descriptionHeight, 0);
    golden("page");

    // Dragging the scrolling area moves it; every third step sets the description again.
    const int before = screens->m_scrollIterations;
    touch(0, 160, 400, 160, 400);
    for (int i = 1; i <= 3; ++i)
        touch(1, 160, 400 - 20 * i, 160, 400 - 20 * (i - 1));
    touch(3, 160, 340, 160, 360);
    EXPECT_EQ(screens->m_infoScroll->offset(), 60);
    EXPECT_EQ(screens->m_scrollIterations, before + 3);

    // A long title takes two lines; the buy button asks for the link with a spinner, and the core's
    // failure stops it; in link-check mode no spinner runs.
    screens->popGameInfo();
    game->m_name = "A Very Long Name For A Game That Never Fits";
    screens->pushGameInfo(index);
    EXPECT_FALSE(screens->m_titleOneLine);
    tap(249, 132);
    ASSERT_EQ(grabber->requests.size(), 1u);
    EXPECT_TRUE(screens->m_pageActivity);
    grabber->status = -1;
    frame();
    EXPECT_FALSE(screens->m_pageActivity);
    ASSERT_NE(shell.topAlert(), nullptr);
    shell.answerAlert(0);
    igp->m_linkCheck = 1;
    tap(249, 132);
    EXPECT_FALSE(screens->m_pageActivity);
}

TEST_F(GLCatalogueScreens, TheFeedbackTabOpensTheTopDealsPageInTheBrowserOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    grabber->probeAnswer = 3;                // the probe hangs
    const int startProbes = grabber->probes; // the catalogue's own at its start
    tap(224, 455);
    EXPECT_EQ(screens->visibleViewId(), 3);
    EXPECT_EQ(grabber->probes, startProbes + 1);
    // Leaving within the 10 seconds brings no alert; showing the tab again does not load it again.
    clock.advance(9000);
    frame();
    tap(32, 455);
    clock.advance(5000);
    frame();
    EXPECT_EQ(shell.topAlert(), nullptr);
    tap(224, 455);
    EXPECT_EQ(grabber->probes, startProbes + 1);
    EXPECT_TRUE(opened.empty());

    // A fresh catalogue: a probe that takes more than 10 seconds brings the alert, a later answer still
    // opens the page in the desktop's browser, with every value escaped.
    igp.reset();
    screens = nullptr;
    ASSERT_NO_FATAL_FAILURE(open());
    grabber->probeAnswer = 3;
    tap(224, 455);
    clock.advance(10100);
    frame();
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->message, IGPcStr::GetNSString(12));
    EXPECT_EQ(shell.topAlert()->buttons, std::vector<std::string>{IGPcStr::GetNSString(19)});
    shell.answerAlert(0);
    grabber->status = 0;
    frame();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(
        opened[0],
        IGP::s_redirectBase +
            "/redir/topdeals/index.php?from=TSSM&ver=1.4.0&lg=EN&country=US&d=PC%2064&f=6.1&udid=feed01");
    golden("feedback");
    // The card's button opens it again.
    tap(160, 196);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GLCatalogueScreens, TheQuitButtonsWaitForALinkAndCloseTheCatalogue)
{
    ASSERT_NO_FATAL_FAILURE(open());
    igp->m_previousState = IGP_STATE_IDLE;
    igp->m_state = IGP_STATE_LINK;
    grabber->status = 1; // resolving
    tap(30, 30);
    EXPECT_EQ(igp->m_state, IGP_STATE_LINK);
    igp->m_state = IGP_STATE_IDLE;
    tap(30, 30);
    EXPECT_EQ(igp->m_state, IGP_STATE_CLOSING);
    int result = 0;
    for (int i = 0; i < 5 && !result; ++i)
        result = igp->PaintIGP();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(screens->m_closed);
}

TEST(IGPScreenHelpers, StarsReviewsAndTheMirrorImage)
{
    const struct
    {
        int rating;
        const char* stars;
    } cases[] = {{0, "22222"}, {1, "12222"}, {5, "00122"}, {10, "00000"}, {9, "00001"}};
    for (const auto& c : cases)
    {
        std::string s;
        for (int k = 0; k < 5; ++k)
            s += static_cast<char>('0' + IGPStarImage(c.rating, k));
        EXPECT_EQ(s, c.stars) << c.rating;
    }

    // The mirror holds the bottom rows upside down, fading from the row next to the picture.
    platform::Image icon;
    icon.width = 2;
    icon.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            icon.rgba.insert(icon.rgba.end(), {static_cast<uint8_t>(10 * y), 0, 0, 255});
    const platform::Image mirror = IGPReflectedImage(icon, 2, 4, 2);
    ASSERT_EQ(mirror.height, 2);
    EXPECT_EQ(mirror.pixel(0, 0)[0], 30);
    EXPECT_EQ(mirror.pixel(0, 0)[3], 255);
    EXPECT_EQ(mirror.pixel(1, 1)[0], 20);
    EXPECT_EQ(mirror.pixel(1, 1)[3], 128);
}
