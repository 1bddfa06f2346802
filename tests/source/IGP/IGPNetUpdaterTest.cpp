#include "../../servers/ScriptedServer.h"
#include "IGPFixture.h"
#include "IGPHttp.h"
#include "IGPNetUpdater.h"

#include <chrono>
#include <thread>

namespace
{
class Updater : public igp_test::CatalogueFiles
{
protected:
    void SetUp() override
    {
        CatalogueFiles::SetUp();
        saved = IGPGetNetSettings();
        IGPGetNetSettings().configHost = "127.0.0.1";
        IGPGetNetSettings().configPort = server.port();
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
        for (int i = 0; i < 500; ++i)
        {
            const int s = u.getState();
            if (s != 1 && s != 3) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return u.getState();
    }
    // Files for the server, made by the catalogue writer.
    void serve(const std::string& body) { runWriter("served = '" + served.path() + "/'\n" + body); }
    std::unique_ptr<IGPNetUpdater> updater(int reach = 2)
    {
        auto u = std::make_unique<IGPNetUpdater>(IGPDeviceFacts{"x86_64", "6.1", "feed01"},
                                                 [reach] { return reach; });
        u->downloadTimeoutMs = 2000;
        return u;
    }
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
    tessim_test::TempDir served;
    IGPNetSettings saved;
};

TEST_F(Updater, NoConnectionFailsAtOnceWithoutARequest)
{
    auto u = updater(0);
    u->initAndDownloadConfig();
    EXPECT_EQ(u->getState(), -1);
    EXPECT_FALSE(u->hasWifi() || u->hasCarrier());
    EXPECT_TRUE(server.command("requests").empty());
}

TEST_F(Updater, TheConfigurationIsSavedWholeAndTheOldOneKept)
{
    serve("put(served + 'config', igp.config([igp.config_record('GAMA')]))\n");
    auto u = updater(1);
    u->initAndDownloadConfig();
    EXPECT_TRUE(u->hasCarrier());
    EXPECT_EQ(settle(*u), 2);
    EXPECT_EQ(u->configFileName(), "IGPCFG_EN_US");
    const std::string first = read(served.file("config"));
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), first);
    const std::vector<std::string> requests = server.command("requests");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "GET /getAdvertisedGames140.php?lang=EN&reg=US&game=TSSM&version=1.4.0&d=x86_64&f=6.1&"
              "udid=feed01 HTTP/1.0");

    serve("put(served + 'config', igp.config([igp.config_record('GAMB'), igp.config_record('GAMC')]))\n");
    u->initAndDownloadConfig();
    EXPECT_EQ(settle(*u), 2);
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US_old")), first);
    EXPECT_EQ(read(docs.file("IGPCFG_EN_US")), read(served.file("config")));
}

TEST_F(Updater, AFailedConfigurationDownloadKeepsTheOneHeld)
{
    write(docs.file("IGPCFG_EN_US"), "held");
    serve("put(served + 'config', b'v9.9.9 not a configuration')\n");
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

TEST_F(Updater, AGameDataFileIsSavedOnlyWithItsDigestAndAMarkerFollows)
{
    serve("put(served + 'config', igp.config([igp.config_record('GAMA')]))\n"
          "put(served + 'GAMA.dat', b'game data ' * 100)\n");
    char md5[33];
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
        u->initAndDownloadConfig();
        ASSERT_EQ(settle(*u), 2);
        IGPGame game;
        std::snprintf(game.m_code, sizeof(game.m_code), "GAMA");
        std::snprintf(game.m_url, sizeof(game.m_url), "%s", c.url);
        std::snprintf(game.m_md5, sizeof(game.m_md5), "%s", c.md5);
        std::snprintf(game.m_fileName, sizeof(game.m_fileName), "%s", c.fileName);
        const int before = IGPNetUpdater::s_gamesUpdatedInThisSession;
        u->UpdateGame(&game);
        EXPECT_EQ(settle(*u), c.state) << c.url << " " << c.fileName;
        EXPECT_EQ(game.m_available, c.state == 2);
        EXPECT_EQ(IGPNetUpdater::s_gamesUpdatedInThisSession - before, c.state == 2 ? 1 : 0);
        EXPECT_EQ(exists(docs.file("GAMA.dat")), c.state == 2);
        if (c.state == 2)
        {
            EXPECT_EQ(read(docs.file("GAMA.dat")), data);
            EXPECT_EQ(read(docs.file("GAMA_EN_save")), "GAMA_EN_save");
        }
    }
}

TEST_F(Updater, CancellingStopsTheDownloadAndSavesNothing)
{
    serve("put(served + 'config', igp.config([igp.config_record('GAMA')]))\n");
    server.command("cue drip");
    auto u = updater();
    u->downloadTimeoutMs = 20000;
    u->initAndDownloadConfig();
    EXPECT_EQ(u->getState(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    u->CancelConnection();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(u->getState(), -1);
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
    for (const Case& c : cases)
        EXPECT_EQ(IGPCheckDemoSizeRecord(c.record, "EN", 300), c.expect) << c.record;
}

TEST_F(Updater, DemoFilesAreSavedWhenTheSizeRecordAgrees)
{
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red " + served.file("DEMO_icon.png")).c_str()), 0);
    serve("put(served + 'DEMO_gametitle_EN.txt', b'A demo')\n"
          "put(served + 'DEMO_gamedescription_EN.txt', b'Play the first ten levels.')\n");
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
    for (const Case& c : cases)
    {
        for (const char* name : {"DEMO_icon.png", "DEMO_gametitle_EN.txt", "DEMO_gamedescription_EN.txt"})
            std::remove(docs.file(name).c_str());
        if (c.dropDescription) std::remove(served.file("DEMO_gamedescription_EN.txt").c_str());
        write(served.file("DEMO.fsz"), c.record);
        auto u = updater();
        IGPGame game;
        game.SetDemoCode("DEMO");
        game.m_demoStatus = 3;
        u->DownloadDemoFiles(&game);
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
