/*
 * Drives IGPNetUpdater against a scripted local HTTP server whose files the catalogue writer
 * script produces. It covers the configuration download and whether it replaces or keeps the held
 * file, game data fetches checked by MD5, cancellation, traced lookup and connection retries,
 * timeouts and demo file downloads. Each updater is built with fixed device facts and a
 * reachability lambda, and its clock is the fixture's ManualClock, so time passes only when a test
 * advances it. The fixture points the global net settings at the server and the server's root at a
 * temporary folder. settle polls getState until the updater leaves the busy states 1 and 3.
 */
#include "../../servers/ScriptedServer.h"
#include "IGPFixture.h"
#include "IGPHttp.h"
#include "IGPNetUpdater.h"
#include "IGPTestClock.h"
#include "IGPUtil.h"

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
class Updater : public igp_test::CatalogueFiles
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first and the base TearDown last, so the net settings are saved and
        // restored within the catalogue fixture's lifetime.
        CatalogueFiles::SetUp();
        saved = IGPGetNetSettings();
        IGPGetNetSettings().configHost = "127.0.0.1";
        IGPGetNetSettings().configPort = server.port();
        // The server answers from the served folder, so the files serve puts there are what the
        // updater downloads.
        server.command("root " + served.path());
    }
    void TearDown() override
    {
        IGPGetNetSettings() = saved;
        CatalogueFiles::TearDown();
    }
    // The catalogue's frames: the state is asked until the download has ended.
    static int settle(const IGPNetUpdater& u)
    {
        // At most 500 polls of 10 ms. An updater still busy after about five seconds is returned
        // as 1 or 3.
        for (int i = 0; i < 500; ++i)
        {
            const int s = u.getState();
            if (s != 1 && s != 3) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return u.getState();
    }
    // Files for the server, made by the catalogue writer; `game(code, ...)` is a record whose data file the
    // updater can fetch.
    void serve(const std::string& body)
    {
        runWriter("served = '" + served.path() +
                  "/'\n"
                  "def game(code, **more):\n"
                  "    return igp.config_record(code, url='http://127.0.0.1/igp/' + code + '.IGP',\n"
                  "                             file_name=code + '.IGP', **more)\n" +
                  body);
    }
    std::unique_ptr<IGPNetUpdater> updater(int reach = 2)
    {
        // As the request line checked below shows, the three facts become the d, f and udid query
        // parameters. reach is captured by value, so the lambda stays valid after this call
        // returns.
        auto u = std::make_unique<IGPNetUpdater>(IGPDeviceFacts{"x86_64", "6.1", "feed01"},
                                                 [reach] { return reach; });
        u->clock = clock.fn();
        return u;
    }
    igp_test::ManualClock clock;
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
    tessim_test::TempDir served;
    IGPNetSettings saved;
};

TEST_F(Updater, NoConnectionFailsAtOnceWithoutARequest)
{
    auto u = updater(0);
    // With reach 0 the state is -1 synchronously, and the server's request log stays empty.
    u->initAndDownloadConfig();
    EXPECT_EQ(u->getState(), -1);
    EXPECT_FALSE(u->hasWifi() || u->hasCarrier());
    EXPECT_TRUE(server.command("requests").empty());
}

TEST_F(Updater, TheConfigurationIsSavedWholeAndTheOldOneKept)
{
    serve("put(served + 'config', igp.config([game('GAMA')]))\n");
    // Reach 1 is reported as a carrier connection.
    auto u = updater(1);
    u->initAndDownloadConfig();
    EXPECT_TRUE(u->hasCarrier());
    EXPECT_EQ(settle(*u), 2);
    EXPECT_EQ(u->configFileName(), "IGPCFG_EN_US");
    const std::string first = read(served.file("config"));
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), first);
    const std::vector<std::string> requests = server.command("requests");
    ASSERT_EQ(requests.size(), 1u);
    // The request line is fixed: language EN, region US, game TSSM, version 1.4.0, then the three
    // device facts in order.
    EXPECT_EQ(requests[0],
              "GET /getAdvertisedGames140.php?lang=EN&reg=US&game=TSSM&version=1.4.0&d=x86_64&f=6.1&"
              "udid=feed01 HTTP/1.0");

    serve("put(served + 'config', igp.config([game('GAMB'), game('GAMC')]))\n");
    // The second download, with a different body, must move the first file byte for byte to
    // IGPCFG_EN_US_old and put the new one in its place.
    u->initAndDownloadConfig();
    EXPECT_EQ(settle(*u), 2);
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US_old")), first);
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), read(served.file("config")));
}

TEST_F(Updater, AFailedConfigurationDownloadKeepsTheOneHeld)
{
    // The held file's content is no configuration, so these cases show that a failure leaves the
    // file untouched, whatever it holds.
    write(docs.file("IGPCFG_EN_US"), "held");
    serve("put(served + 'config', b'v9.9.9 not a configuration')\n");
    // Each cue makes the server fail in its own way, and with none the served body is itself no
    // configuration. Every case must end at -1, with the held file kept and no _old copy made.
    for (const char* cue : {"none", "404", "endless-head", "big", "drop"})
    {
        server.command(std::string("cue ") + cue);
        auto u = updater();
        u->initAndDownloadConfig();
        EXPECT_EQ(settle(*u), -1) << cue;
        EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), "held") << cue;
        EXPECT_FALSE(exists(docs.file("IGPCFG_EN_US_old"))) << cue;
    }
}

TEST_F(Updater, OnlyAWholeConfigurationThatListsAGameReplacesTheOneHeld)
{
    runWriter("put(docs('IGPCFG_EN_US'), igp.config([igp.config_record('HELD', file_name='HELD.IGP')]))\n"
              "packs = igp.PackFile()\n"
              "packs.add('PACK_EN.IGP', b'c', b'i', ['Packed', '', ''], [b's'] * 3)\n"
              "put(bundle('textures'), packs.encode())\n"
              "put(docs('HAVE.IGP'), b'held data')\n");
    const std::string held = read(docs.file("IGPCFG_EN_US"));
    // Each body starts as a configuration does. The damaged ones are not one whole; the whole ones whose
    // records name no game, give no list a priority or name data that are nowhere to be read or fetched would
    // leave every list empty. A game is listed once its data are read from the bundle's packs or its own
    // file, or once the updater has fetched them.
    const struct
    {
        const char* name;
        const char* body;
        const char* code; // the last game read afterwards: the one held unless the body replaced it
    } cases[] = {
        {"head then junk", "igp.config([], count=3) + b'<html>gateway error</html>' * 8", "HELD"},
        {"no game", "igp.config([])", "HELD"},
        {"fewer records than counted", "igp.config([game('GAMA')] * 2, count=3)", "HELD"},
        {"last record cut", "igp.config([game('GAMA'), game('GAMB')])[:-5]", "HELD"},
        {"junk after the records", "igp.config([game('GAMA')]) + b'junk'", "HELD"},
        {"a list longer than the body",
         "igp.config([], count=1) + b'GAMAXXXX' + b'\\1\\0\\0\\0' * 4 + "
         "b'\\377\\377\\0\\0' * 6",
         "HELD"},
        {"one all-zero record", "igp.config([], count=1) + bytes(82)", "HELD"},
        {"games in no list",
         "igp.config([game('GAMA', priorities=(0, 0, 0, 0)), game('GAMB', priorities=(-1, -5, 0, 0))])",
         "HELD"},
        {"priorities without a game",
         "igp.config([igp.config_record(c, url='http://127.0.0.1/x', file_name='ABC.IGP') "
         "for c in ('\\0\\0\\0\\0', '\\0ABC')])",
         "HELD"},
        {"one bare record", "igp.config([igp.config_record('ZZZZ')])", "HELD"},
        {"one bare record in the catalogue list",
         "igp.config([igp.config_record('ZZZZ', priorities=(1, 0, 0, 0))])", "HELD"},
        {"a data file named but nowhere", "igp.config([igp.config_record('ZZZZ', file_name='ZZZZ.IGP')])",
         "HELD"},
        {"a data file at a refused address",
         "igp.config([igp.config_record('ZZZZ', file_name='ZZZZ.IGP', url='ftp://127.0.0.1/ZZZZ.IGP')])",
         "HELD"},
        {"a data file that would leave the folder",
         "igp.config([igp.config_record('ZZZZ', file_name='../HAVE.IGP', url='http://127.0.0.1/x')])",
         "HELD"},
        {"a packed game in no list", "igp.config([igp.config_record('PACK', priorities=(0, 0, 0, 0))])",
         "HELD"},
        {"one game in a cover list after an empty record",
         "igp.config([], count=2) + bytes(82) + game('GAMB', priorities=(0, 0, 7, 0))", "GAMB"},
        {"one game in the catalogue list", "igp.config([game('GAMC', priorities=(3, 0, 0, 0))])", "GAMC"},
        {"a game of the bundle's packs", "igp.config([igp.config_record('ZZZZ'), igp.config_record('PACK')])",
         "PACK"},
        {"a game whose data file is held",
         "igp.config([igp.config_record('HAVE', priorities=(0, 0, 0, 2), file_name='HAVE.IGP')])", "HAVE"},
        {"a game fetched by a bare address",
         "igp.config([igp.config_record('GAMD', url='http://127.0.0.1/igp/GAMD.IGP')])", "GAMD"},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same held file and no _old copy, so outcomes cannot leak from
        // one case into the next.
        write(docs.file("IGPCFG_EN_US"), held);
        std::remove(docs.file("IGPCFG_EN_US_old").c_str());
        serve(std::string("put(served + 'config', ") + c.body + ")\n");
        // A case replaces the held file exactly when its expected code is not HELD.
        const bool replaces = std::string(c.code) != "HELD";
        auto u = updater();
        u->initAndDownloadConfig();
        EXPECT_EQ(settle(*u), replaces ? 2 : -1) << c.name;
        EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), replaces ? read(served.file("config")) : held) << c.name;
        EXPECT_EQ(exists(docs.file("IGPCFG_EN_US_old")), replaces) << c.name;
        // No IGPCFG_EN_US.part may be left behind, whether the download was kept or discarded.
        EXPECT_FALSE(exists(docs.file("IGPCFG_EN_US.part"))) << c.name;
        // The catalogue's next start, with or without the network, reads the configuration held.
        auto igp = idleCatalogue();
        // ReadConfig on a fresh catalogue reads the file held, so the last game's code shows which
        // configuration survived.
        igp->ReadConfig();
        ASSERT_GE(igp->m_gameCount, 1) << c.name;
        EXPECT_STREQ(igp->m_games[igp->m_gameCount - 1]->m_code, c.code) << c.name;
    }
}

TEST_F(Updater, AGameDataFileIsSavedOnlyWithItsDigestAndAMarkerFollows)
{
    serve("put(served + 'config', igp.config([game('GAMA')]))\n"
          "put(served + 'GAMA.dat', b'game data ' * 100)\n");
    char md5[33];
    // The expected digest, 32 hex characters plus the terminator, is computed from the served
    // bytes.
    const std::string data = read(served.file("GAMA.dat"));
    IGPMD5Hex(data.data(), data.size(), md5);

    struct Case
    {
        const char* url;
        const char* md5;
        const char* fileName;
        int state;
    } cases[] = {
        {"http://elsewhere.example/files/GAMA.dat", md5, "GAMA.dat", 2},
        {"http://elsewhere.example/files/GAMA.dat", "0123456789ABCDEF0123456789ABCDEF", "GAMA.dat", -1},
        {"http://elsewhere.example/files/NONE.dat", md5, "GAMA.dat", -1},
        {"http://elsewhere.example/files/GAMA.dat", md5, "../GAMA.dat", -1},
        {"ftp://elsewhere.example/files/GAMA.dat", md5, "GAMA.dat", -1},
    };
    for (const Case& c : cases)
    {
        std::remove(docs.file("GAMA.dat").c_str());
        std::remove(docs.file("GAMA_EN_save").c_str());
        auto u = updater();
        // The configuration download must succeed before UpdateGame is called on the same updater.
        u->initAndDownloadConfig();
        ASSERT_EQ(settle(*u), 2);
        IGPGame game;
        std::snprintf(game.m_code, sizeof(game.m_code), "GAMA");
        // Every URL's host is elsewhere.example, yet the first case succeeds, so the fetch reaches
        // the scripted server. The path still matters, since NONE.dat fails.
        std::snprintf(game.m_url, sizeof(game.m_url), "%s", c.url);
        std::snprintf(game.m_md5, sizeof(game.m_md5), "%s", c.md5);
        std::snprintf(game.m_fileName, sizeof(game.m_fileName), "%s", c.fileName);
        // s_gamesUpdatedInThisSession is static and shared by all updaters, so the change is
        // measured from a snapshot rather than from zero.
        const int before = IGPNetUpdater::s_gamesUpdatedInThisSession;
        u->UpdateGame(&game);
        EXPECT_EQ(settle(*u), c.state) << c.url << " " << c.fileName;
        EXPECT_EQ(game.m_available, c.state == 2);
        EXPECT_EQ(IGPNetUpdater::s_gamesUpdatedInThisSession - before, c.state == 2 ? 1 : 0);
        EXPECT_EQ(exists(docs.file("GAMA.dat")), c.state == 2);
        if (c.state == 2)
        {
            EXPECT_EQ(read(docs.file("GAMA.dat")), data);
            // A successful save is followed by a marker named code_EN_save whose content is its
            // own name.
            EXPECT_EQ(read(docs.file("GAMA_EN_save")), "GAMA_EN_save");
        }
    }
}

TEST_F(Updater, CancellingStopsTheDownloadAndSavesNothing)
{
    serve("put(served + 'config', igp.config([game('GAMA')]))\n");
    server.command("cue drip");
    auto u = updater();
    u->initAndDownloadConfig();
    // The drip cue keeps the reply slow, so the download is still in state 1 when it is cancelled.
    EXPECT_EQ(u->getState(), 1);
    // Cancelling only after the server has seen the request makes the cancel hit an open
    // connection rather than one never made.
    ASSERT_TRUE(igp_test::waitForRequest(server, "getAdvertisedGames"));
    // Cancellation is synchronous: the state is -1 as soon as the call returns, and no
    // configuration has been written.
    u->CancelConnection();
    EXPECT_EQ(u->getState(), -1);
    EXPECT_FALSE(exists(docs.file("IGPCFG_EN_US")));
}

// The socket steps of a download as the catalogue traces them.
struct TraceLines
{
    TraceLines() { IGPSetTraceSink(&TraceLines::take, this); }
    ~TraceLines() { IGPSetTraceSink(nullptr, nullptr); }
    // Runs on whichever thread traces, hence the lock. The text up to and including the first ']'
    // is cut off, and a line without one is kept whole. onLine runs while the lock is held, so it
    // must not call steps, which would block on the same non-recursive mutex.
    static void take(const char* line, void* user)
    {
        TraceLines* self = static_cast<TraceLines*>(user);
        std::lock_guard<std::mutex> hold(self->lock);
        std::string text = line;
        const size_t tag = text.find(']');
        self->lines.push_back(tag == std::string::npos ? text : text.substr(tag + 1));
        if (self->onLine) self->onLine(self->lines.back());
    }
    std::vector<std::string> steps()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        // Only lines carrying these markers count, so other trace output can change without
        // breaking the comparison.
        for (const std::string& l : lines)
            if (l.find("gethostbyname") != std::string::npos || l.find("connect") != std::string::npos ||
                l.find("Attempting") != std::string::npos || l.find("Received") != std::string::npos ||
                l.find("Aborting") != std::string::npos)
                out.push_back(l);
        return out;
    }
    std::mutex lock;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> onLine;
};

TEST_F(Updater, ThreeLookupsAndSixConnectionAttemptsEachTraced)
{
    serve("put(served + 'config', igp.config([game('GAMA')]))\n");
    const std::string cfgUrl =
        "http://catalogue.tessim.invalid:" + std::to_string(server.port()) +
        "/getAdvertisedGames140.php?lang=EN&reg=US&game=TSSM&version=1.4.0&d=x86_64&f=6.1&"
        "udid=-"; // the install id is never traced
    IGPGetNetSettings().configHost = "catalogue.tessim.invalid";
    int lookups = 0;
    int failLookups = 0;
    // The server's reserved name is resolved by the test, never looked up for real.
    auto resolve = [&](const std::string&, std::vector<in_addr>& out)
    {
        // The first failLookups calls fail, and every later call answers 127.0.0.1.
        if (lookups++ < failLookups) return false;
        in_addr a;
        inet_pton(AF_INET, "127.0.0.1", &a);
        out.push_back(a);
        return true;
    };
    // The start of each numbered connection-failure line; the attempt number and a newline follow
    // it.
    const std::string retry = "Failed connection attempt n\xc2\xaa";
    struct Case
    {
        const char* what;
        int failLookups;
        bool refuse;
        int acceptAtRetry;
        int state;
        std::vector<std::string> steps;
    } cases[] = {
        {"lookups fail twice, refused twice",
         2,
         true,
         2,
         2,
         {"gethostbyname is ok.\n", retry + "1\n", retry + "2\n", "Attempting to download " + cfgUrl + "\n",
          "Received "}},
        {"no lookup answers", 9, false, 0, -1, {"Couldn't do gethostbyname.\n"}},
        {"always refused",
         0,
         true,
         0,
         -1,
         {"gethostbyname is ok.\n", retry + "1\n", retry + "2\n", retry + "3\n", retry + "4\n", retry + "5\n",
          "Couldn't connect.\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        lookups = 0;
        failLookups = c.failLookups;
        TraceLines traced;
        traced.onLine = [&](const std::string& line)
        {
            // When the failure line with the chosen number is traced, the server is told to
            // accept, so the next attempt connects. A case with 0 never switches it.
            if (c.acceptAtRetry && line == retry + std::to_string(c.acceptAtRetry) + "\n")
                server.command("accept");
        };
        if (c.refuse) server.command("refuse");
        auto u = updater();
        u->resolve = resolve;
        u->initAndDownloadConfig();
        EXPECT_EQ(settle(*u), c.state);
        // The updater is destroyed first, and then the server is set back to accepting for the
        // next case.
        u.reset();
        server.command("accept");
        // Lookups stop at three in all: two failures and then a success make 3, nine planned
        // failures still stop at 3, and an immediate success makes 1.
        EXPECT_EQ(lookups, c.failLookups ? 3 : 1);
        std::vector<std::string> steps = traced.steps();
        // Steps are compared by prefix, so Received needs only its start, but the number of steps
        // must match exactly.
        ASSERT_EQ(steps.size(), c.steps.size()) << ::testing::PrintToString(steps);
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(steps[i].compare(0, c.steps[i].size(), c.steps[i]), 0) << steps[i];
    }
}

TEST_F(Updater, ADownloadTimesOutOnTheUpdatersClock)
{
    serve("put(served + 'config', igp.config([game('GAMA')]))\n");
    server.command("cue drip");
    auto u = updater();
    u->initAndDownloadConfig();
    ASSERT_TRUE(igp_test::waitForRequest(server, "getAdvertisedGames"));
    // Worked: with the clock 10 ms short of downloadTimeoutMs and 200 ms of real sleep, the
    // download must still be running. The next 20 ms puts it 10 ms past the limit, which must end
    // at -1 with nothing saved.
    clock.advance(u->downloadTimeoutMs - 10);
    for (int i = 0; i < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(u->getState(), 1);
    clock.advance(20);
    EXPECT_EQ(settle(*u), -1);
    EXPECT_FALSE(exists(docs.file("IGPCFG_EN_US")));
}

TEST(IGPDemoSizeRecord, TheTotalMustFollowTheLanguage)
{
    struct Case
    {
        const char* record;
        int expect;
    } cases[] = {
        {"EN 300", 1},   {"EN:300\n", 1}, {"FR:120 EN:300", 1}, {"EN=0300", -1}, {"FR:3000 EN:300", -1},
        {"EN:3001", -1}, {"FR:300", 0},   {"EN:301", 0},        {"", 0},
    };
    // The table fixes the three outcomes. 1 is for the records with EN:300 or EN 300. 0 is for
    // FR:300, EN:301 and the empty record. -1 is for EN=0300, FR:3000 EN:300 and EN:3001.
    for (const Case& c : cases)
        EXPECT_EQ(IGPCheckDemoSizeRecord(c.record, "EN", 300), c.expect) << c.record;
}

TEST_F(Updater, DemoFilesAreSavedWhenTheSizeRecordAgrees)
{
    // ImageMagick's convert makes an 8x8 red PNG for the served demo icon, and the test stops if
    // the command fails.
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red " + served.file("DEMO_icon.png")).c_str()), 0);
    serve("put(served + 'DEMO_gametitle_EN.txt', b'A demo')\n"
          "put(served + 'DEMO_gamedescription_EN.txt', b'Play the first ten levels.')\n");
    // Worked: the total is the icon's size plus 6 bytes for 'A demo' and 26 for 'Play the first
    // ten levels.', the sizes of the three served files added together.
    const long long total = static_cast<long long>(read(served.file("DEMO_icon.png")).size()) + 6 + 26;

    struct Case
    {
        std::string record;
        bool dropDescription;
        int status;
        bool iconSaved;
    } cases[] = {
        {"FR:1 EN:" + std::to_string(total), false, 1, true},
        {"EN:0" + std::to_string(total), false, 3, false},
        {"EN:" + std::to_string(total - 26), true, 3, true},
    };
    // A total that comes after another language's gives status 1 with all three files saved. A
    // zero-padded total gives 3 and saves no icon. A total without the missing description's 26
    // bytes gives 3 yet keeps the icon.
    for (const Case& c : cases)
    {
        for (const char* name : {"DEMO_icon.png", "DEMO_gametitle_EN.txt", "DEMO_gamedescription_EN.txt"})
            std::remove(docs.file(name).c_str());
        if (c.dropDescription) std::remove(served.file("DEMO_gamedescription_EN.txt").c_str());
        write(served.file("DEMO.fsz"), c.record);
        auto u = updater();
        IGPGame game;
        // The game starts at demo status 3, and the outcome is read back from m_demoStatus.
        game.SetDemoCode("DEMO");
        game.m_demoStatus = 3;
        u->DownloadDemoFiles(&game);
        // getState is asked on each pass before demoRunning is tested, as the catalogue's frames
        // do, for at most 300 polls of 10 ms. CancelConnection follows either way, before the
        // checks.
        for (int i = 0; i < 300 && (u->getState(), u->demoRunning()); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        u->CancelConnection();
        EXPECT_EQ(game.m_demoStatus, c.status) << c.record;
        EXPECT_EQ(game.GetDemoIcon() != nullptr, c.iconSaved) << c.record;
        EXPECT_EQ(exists(docs.file("DEMO_icon.png")), c.iconSaved) << c.record;
        if (c.status == 1)
        {
            EXPECT_EQ(game.GetDemoTitle(), "A demo");
            EXPECT_EQ(game.GetDemoDescription(), "Play the first ten levels.");
        }
    }
}
} // namespace
