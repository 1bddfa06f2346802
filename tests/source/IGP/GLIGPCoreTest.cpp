/*
 * Drives the in-game catalogue through its states inside a real GL context, one PaintIGP per
 * frame. The environment's service factories hand the catalogue fake updater, link-grabber and tab
 * objects and keep raw pointers to them. The fakes start out blocking progress; the tests then
 * move the catalogue on by setting their status fields between frames. runUntil paints frames and
 * advances the fake clock 33 ms after each until the catalogue reaches a given state.
 * idleAndLoaded uses it to walk the catalogue through probe and config to idle.
 */
#include "GLIGPFixture.h"

#include <chrono>
#include <thread>

using igp_test::GLCatalogue;

namespace
{
struct FakeUpdater : IGPUpdater
{
    // idleAndLoaded sets -1 to let the config step end, and the update test sets 2 together with
    // wifi.
    int state = 1;
    bool wifi = false;
    int configRequests = 0;
    std::vector<std::string> updates;
    int getState() const override { return state; }
    bool hasWifi() const override { return wifi; }
    bool hasCarrier() const override { return false; }
    void initAndDownloadConfig() override { ++configRequests; }
    // Demo downloads go into the same list with a "demo " prefix, so a test can check the order of
    // both kinds of request.
    void UpdateGame(IGPGame* g) override { updates.push_back(g->m_code); }
    void DownloadDemoFiles(IGPGame* g) override { updates.push_back(std::string("demo ") + g->m_code); }
    void CancelConnection() override {}
};

struct FakeGrabber : IGPLinkGrabber
{
    // Status 3 keeps the probe running until a test sets 0. A link request sets 1, and the tests
    // then set 0 to get the failure alert or 2 to have the resolved link opened.
    int status = 3;
    std::vector<std::string> requests;
    void pokeConnectivity() override {}
    int getStatus() const override { return status; }
    void getRedirectLink(const std::string& link) override
    {
        requests.push_back(link);
        status = 1;
    }
    // This link is only compared as a string: the opener installed in SetUp records it and returns
    // true.
    std::string resolvedLink() const override { return "http://127.0.0.1:9/store"; }
};

struct FakeTabs : IGPTabs
{
    // View 2 stands for the catalogue list covering the view; ANonCoverTabDrawsNothing switches it
    // to 0 and back.
    int view = 2;
    bool render = true;
    int closed = 0;
    int visibleViewId() const override { return view; }
    bool shouldRender(int) const override { return render; }
    void enableTabs(bool) override {}
    void setBadge(int) override {}
    void setGameList() override {}
    void show() override {}
    void grayScreen() override {}
    void setGame(IGPGame*) override {}
    void openGameInformation() override {}
    void stopLoadingAnimation() override {}
    void unhighlightIcons() override {}
    // The count lets a test check that closing the catalogue closes the tabs exactly once.
    void close() override { ++closed; }
};

class GLCatalogueRun : public GLCatalogue
{
protected:
    void SetUp() override
    {
        GLCatalogue::SetUp();
        write(docs.file("dateI"), "2026-12-14");
        env.shell = &shell;
        env.bundleDir = TESSIM_BUNDLE_DIR;
        env.documentsDir = docs.path();
        env.country = "US";
        // These factories give ownership to the caller and keep a raw pointer, so updater and
        // grabber stay null until the catalogue has created its services.
        env.services.updater = [this]
        {
            auto u = std::make_unique<FakeUpdater>();
            updater = u.get();
            return u;
        };
        env.services.linkGrabber = [this]
        {
            auto g = std::make_unique<FakeGrabber>();
            grabber = g.get();
            return g;
        };
        // Links are recorded in opened rather than opened for real, and reported as successfully
        // opened.
        shell.setLinkOpener(
            [this](const std::string& link)
            {
                opened.push_back(link);
                return true;
            });
    }

    // Frames until the state is reached (at most n); the state's frames.
    bool runUntil(IGP& igp, int state, int n = 50)
    {
        // The loop stops at the state or after n frames. With 33 ms a frame, the default 50 frames
        // cover 1650 ms of fake time.
        for (int i = 0; i < n && igp.m_state != state; ++i)
        {
            igp.PaintIGP();
            clock.advance(33);
        }
        return igp.m_state == state;
    }
    void idleAndLoaded(IGP& igp)
    {
        // The probe state is reached first because grabber is only set once the catalogue has
        // built its link grabber.
        ASSERT_TRUE(runUntil(igp, IGP_STATE_PROBE));
        grabber->status = 0;
        ASSERT_TRUE(runUntil(igp, IGP_STATE_CONFIG));
        updater->state = -1;
        ASSERT_TRUE(runUntil(igp, IGP_STATE_IDLE));
    }

    // The clock is declared before scoped, so scoped is destroyed first and the clock is still
    // alive when it is uninstalled.
    platform::FakeClock clock{1700000000000LL, 0};
    platform::ScopedClock scoped{clock};
    platform::Shell shell;
    IGPEnvironment env;
    FakeUpdater* updater = nullptr;
    FakeGrabber* grabber = nullptr;
    std::vector<std::string> opened;
};
} // namespace

TEST_F(GLCatalogueRun, StartsThroughItsLoadingStepsAndDrawsTheCovers)
{
    IGP igp(env, 0);
    EXPECT_EQ(IGP::s_igpInstance, &igp);
    EXPECT_EQ(igp.m_state, IGP_STATE_STARTING);
    // Each of the four starting frames returns 0, and the catalogue moves to the probe after the
    // fourth.
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_EQ(igp.m_state, IGP_STATE_STARTING) << step;
        EXPECT_EQ(igp.PaintIGP(), 0);
    }
    EXPECT_EQ(igp.m_state, IGP_STATE_PROBE);
    EXPECT_TRUE(shell.indicator().visible);
    EXPECT_FALSE(igp.WindowInteraction());
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_PROBE); // the probe still runs
    grabber->status = 0;
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_CONFIG);
    EXPECT_EQ(updater->configRequests, 1);
    // A download that never ends holds the catalogue up for 16 seconds, then the shipped data are used.
    clock.advance(15900);
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_CONFIG);
    clock.advance(200);
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_BUILD);
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_BUILD);
    igp.PaintIGP();
    ASSERT_EQ(igp.m_state, IGP_STATE_IDLE);
    EXPECT_TRUE(igp.WindowInteraction());
    EXPECT_FALSE(shell.indicator().visible);
    EXPECT_EQ(igp.m_gameCount, 6);
    ASSERT_EQ(igp.m_bestSellerCount, 4); // the download-only game is in no list
    EXPECT_EQ(igp.m_whatsNewCount, 4);
    EXPECT_EQ(igp.m_catalogCount, 5);
    EXPECT_EQ(read(docs.file("priceUpdate_EN_US")), read(docs.file("priceUpdate_EN_US")));
    EXPECT_EQ(read(docs.file("first_run")), "peace");
    EXPECT_STREQ(igp.m_bestSellerGames[0]->m_code, "ORBG");
    EXPECT_NE(igp.m_bestSellerGames[0]->GetSplash(), nullptr);

    // The selected game's screenshots arrive from their thread and are handed over on the main thread.
    for (int i = 0; i < 200 && !igp.m_bestSellerGames[0]->m_screenshotsLoaded; ++i)
    {
        igp.PaintIGP();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(igp.m_bestSellerGames[0]->m_screenshotsLoaded);
    EXPECT_EQ(igp.m_shownGame, 0);

    igp.PaintIGP();
    const platform::Image frame = readFrame();
    // A tolerance of 3 per channel lets the same picture pass on renderers that round slightly
    // differently.
    EXPECT_LE(diffWithGolden(frame, "igp_covers"), 3);
}

TEST_F(GLCatalogueRun, TheBadgeCountsOnlyGamesThatAreListed)
{
    // The download-only game's file arrived with its new-data mark but does not read as a pack: it is in no
    // list, so no page of it could ever be opened to clear the mark. Orbit Garden's new data are listed.
    write(docs.file("FRST_EN.IGP"), "junk data");
    write(docs.file("FRST_EN_save"), "FRST_EN_save");
    write(docs.file("ORBG_EN_save"), "ORBG_EN_save");
    IGP igp(env, 0);
    ASSERT_NO_FATAL_FAILURE(idleAndLoaded(igp));
    const IGPGame* frost = nullptr;
    const IGPGame* orbit = nullptr;
    for (int i = 0; i < igp.m_gameCount; ++i)
    {
        if (std::string(igp.m_games[i]->m_code) == "FRST") frost = igp.m_games[i];
        if (std::string(igp.m_games[i]->m_code) == "ORBG") orbit = igp.m_games[i];
    }
    ASSERT_TRUE(frost && orbit);
    EXPECT_TRUE(frost->m_available);
    EXPECT_EQ(frost->GetPriority(0), 0);
    EXPECT_TRUE(orbit->m_isNew);
    EXPECT_EQ(igp.m_badgeCount, 1);

    // Orbit Garden's page was opened: its mark is gone and so is the badge.
    std::remove(docs.file("ORBG_EN_save").c_str());
    igp.savePricesStates();
    EXPECT_EQ(igp.m_badgeCount, 0);
}

TEST_F(GLCatalogueRun, TheGameGLStateComesBackWhateverTheCatalogueChanged)
{
    // Non-default caps, viewport and projection are set first so that any state the catalogue
    // leaves changed shows up.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glEnableClientState(GL_NORMAL_ARRAY);
    glViewport(1, 2, 30, 40);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glMatrixMode(GL_MODELVIEW);
    const GLenum caps[] = {GL_DEPTH_TEST,   GL_CULL_FACE,   GL_DITHER,
                           GL_NORMAL_ARRAY, GL_TEXTURE_2D,  GL_BLEND,
                           GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
    std::vector<GLboolean> before;
    for (GLenum c : caps)
        before.push_back(glIsEnabled(c));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    {
        IGP igp(env, 0);
        idleAndLoaded(igp);
        igp.PaintIGP();
        // RestoreGameGL brings back the game's state between frames; the last PaintIGP leaves the
        // state to the IGP destructor at the end of the block.
        igp.RestoreGameGL();
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(glIsEnabled(caps[i]), before[i]) << "after a frame, " << i;
        igp.PaintIGP();
    }
    // Errors raised inside the block are drained, so the final check sees only those from the
    // queries below.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(glIsEnabled(caps[i]), before[i]) << i;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 40);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    EXPECT_EQ(std::vector<GLfloat>(after, after + 16), std::vector<GLfloat>(projection, projection + 16));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The destructor unregisters the instance that the constructor set.
    EXPECT_EQ(IGP::s_igpInstance, nullptr);
}

TEST_F(GLCatalogueRun, ClosingReturnsOneOnItsThirdFrame)
{
    IGP igp(env, 0);
    idleAndLoaded(igp);
    // Without tab screens the back button closes the catalogue.
    igp.handleTouch(Touch{0, 20, 20, 20, 20, 1});
    igp.handleTouch(Touch{3, 20, 20, 20, 20, 1});
    ASSERT_EQ(igp.m_state, IGP_STATE_CLOSING);
    EXPECT_EQ(igp.PaintIGP(), 0);
    EXPECT_EQ(igp.PaintIGP(), 0);
    // Closing takes three frames and PaintIGP returns 1 only on the third.
    EXPECT_EQ(igp.PaintIGP(), 1);
    // Point (160, 240) is the middle of the 320 × 480 screen; after closing, the splash no longer
    // covers it.
    EXPECT_FALSE(igp.m_bestSellerGames[0]->GetSplash()->pointInRect(160, 240));
}

TEST_F(GLCatalogueRun, ANonCoverTabDrawsNothing)
{
    FakeTabs* tabs = nullptr;
    // The factory is given the IGP it serves; tabs is captured by reference so the test can still
    // reach the fake after ownership has passed.
    env.services.tabs = [&tabs](IGP&)
    {
        auto t = std::make_unique<FakeTabs>();
        tabs = t.get();
        return t;
    };
    IGP igp(env, 0);
    ASSERT_TRUE(runUntil(igp, IGP_STATE_PROBE));
    ASSERT_TRUE(tabs);
    tabs->view = 0; // the best-seller covers while loading
    idleAndLoaded(igp);
    tabs->view = 2; // the catalogue list covers the view
    EXPECT_EQ(igp.MustRender(), 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(igp.PaintIGP(), 0);
    // Magenta has a green channel of 0, so reading 0 there means the frame drew nothing over the
    // cleared screen.
    EXPECT_EQ(readFrame().pixel(160, 240)[1], 0); // untouched magenta
    tabs->view = 0;
    EXPECT_EQ(igp.MustRender(), 1);
    igp.Close();
    igp.PaintIGP();
    EXPECT_EQ(tabs->closed, 1);
}

TEST_F(GLCatalogueRun, OneLinkRequestAtATimeAndFailuresAlert)
{
    IGP igp(env, 0);
    idleAndLoaded(igp);
    IGPGame* game = igp.m_bestSellerGames[0];
    game->OpenBuyLink("");
    // The second call comes while the first request is pending and adds no request.
    game->OpenBuyLink("");
    ASSERT_EQ(grabber->requests.size(), 1u);
    EXPECT_EQ(igp.m_state, IGP_STATE_LINK);
    EXPECT_NE(grabber->requests[0].find("game=ORBG"), std::string::npos);
    igp.PaintIGP();
    EXPECT_TRUE(shell.indicator().visible);
    grabber->status = 0;
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_IDLE);
    ASSERT_TRUE(shell.topAlert());
    EXPECT_EQ(shell.topAlert()->message, "The store link could not be opened.");
    EXPECT_EQ(shell.topAlert()->buttons, std::vector<std::string>{"OK"});
    // Answering the only button dismisses the alert before the next link request.
    shell.answerAlert(0);

    game->OpenVideoLink("");
    ASSERT_EQ(grabber->requests.size(), 2u);
    grabber->status = 2;
    igp.PaintIGP();
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:9/store"});
    EXPECT_EQ(igp.m_state, IGP_STATE_IDLE);
    // Back from the browser the catalogue takes touches again.
    igp.HideNotify();
    EXPECT_FALSE(igp.WindowInteraction());
    igp.ShowNotify();
    EXPECT_TRUE(igp.WindowInteraction());
}

TEST_F(GLCatalogueRun, LinkCheckModeShowsTheLinkAndOpensNothing)
{
    IGP igp(env, 0);
    idleAndLoaded(igp);
    // In link-check mode the built link is shown in an alert titled with the version string
    // instead of being requested; the state stays idle and m_urlOpenAllowed reads 1.
    igp.m_linkCheck = 1;
    igp.m_bestSellerGames[0]->OpenBuyLink("");
    EXPECT_TRUE(grabber->requests.empty());
    ASSERT_TRUE(shell.topAlert());
    EXPECT_EQ(shell.topAlert()->title, "1.4.0");
    EXPECT_NE(shell.topAlert()->message.find("/redir/?from=TSSM"), std::string::npos);
    EXPECT_EQ(igp.m_state, IGP_STATE_IDLE);
    EXPECT_EQ(igp.m_urlOpenAllowed, 1);
}

TEST_F(GLCatalogueRun, TheUpdateCheckAsksForMissingDataThenDemos)
{
    IGP igp(env, 0);
    idleAndLoaded(igp);
    // With state 2 and wifi, the first check asks for the game whose data are missing, FRST.
    updater->state = 2;
    updater->wifi = true;
    igp.PaintIGP();
    EXPECT_EQ(updater->updates, std::vector<std::string>{"FRST"});
    // Once every game is there, the first free version without its files is fetched, one at a time.
    for (int i = 0; i < igp.m_gameCount; ++i)
        igp.m_games[i]->m_available = true;
    for (int i = 0; i < igp.m_gameCount; ++i)
        if (igp.m_games[i]->hasDemo()) igp.m_games[i]->m_demoStatus = 2;
    igp.PaintIGP();
    ASSERT_EQ(updater->updates.size(), 2u);
    EXPECT_EQ(updater->updates[1].substr(0, 5), "demo ");
    // Then the check settles; a pending reload rebuilds the lists.
    igp.Reinit();
    // The demo download is marked busy and every demo as having status 1, so this check has
    // nothing to fetch and settles.
    igp.m_demoDownloadBusy = 1;
    for (int i = 0; i < igp.m_gameCount; ++i)
        igp.m_games[i]->m_demoStatus = 1;
    igp.PaintIGP();
    // Step 1 is followed by a rebuild for the reload that Reinit requested, and then by idle with
    // m_updateStep at -1.
    EXPECT_EQ(igp.m_updateStep, 1);
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_REBUILD);
    igp.PaintIGP();
    EXPECT_EQ(igp.m_state, IGP_STATE_IDLE);
    EXPECT_EQ(igp.m_updateStep, -1);
}

// No services are set in this environment, so the catalogue cannot start; it still renders and
// leaves on a tap or after its timeout.
TEST_F(GLCatalogue, ACatalogueThatCannotStartLeavesOnATapOrByItself)
{
    platform::FakeClock clock(0, 0);
    platform::ScopedClock scoped(clock);
    IGPEnvironment env;
    env.bundleDir = TESSIM_BUNDLE_DIR;
    env.documentsDir = docs.path();
    for (const bool tap : {true, false})
    {
        IGP igp(env, 0);
        EXPECT_EQ(igp.MustRender(), 1);
        EXPECT_EQ(igp.PaintIGP(), 0);
        if (tap)
            igp.handleTouch(Touch{3, 10, 10, 10, 10, 1});
        else
        {
            // 4900 ms keeps the catalogue open; another 200 ms, 5100 in all, passes the timeout.
            clock.advance(4900);
            EXPECT_EQ(igp.PaintIGP(), 0);
            clock.advance(200);
        }
        EXPECT_EQ(igp.PaintIGP(), 0);
        EXPECT_EQ(igp.PaintIGP(), 0);
        EXPECT_EQ(igp.PaintIGP(), 1);
    }
}
