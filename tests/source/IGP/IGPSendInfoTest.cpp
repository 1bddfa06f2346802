/*
 * Tests the install report: the link built from the install facts and the catalogue record, the
 * install date kept in the documents folder on first start and sent unchanged later, the removal
 * of characters that would break the request line, a real request to a loopback server, and no
 * request to the reserved default host. Before each test the fixture writes the catalogue's
 * igpdata record. After each test it waits for background senders to finish and then restores the
 * network settings.
 */
#include "IGPFixture.h"
#include "IGPHttp.h"
#include "IGPSendInfo.h"
#include "../../servers/LoopbackHttpServer.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace
{
class InstallReport : public igp_test::CatalogueFiles
{
protected:
    void SetUp() override
    {
        CatalogueFiles::SetUp();
        // Saved here and restored in TearDown, because the tests point the promo host and port at
        // loopback.
        saved = IGPGetNetSettings();
        // The record gives the game code and version seen in every link, and the language list
        // that lg is picked from by index: 1 gives JA, 0 gives EN and 2 gives DE in the tests
        // below.
        runWriter("put(bundle('igpdata'), igp.igpdata('TSSM', '1.4.0', ['EN', 'JA', 'DE']))\n");
    }
    void TearDown() override
    {
        // Waits up to 500 × 10 ms = 5 s, so no background sender still reads the settings when
        // they are put back.
        for (int i = 0; i < 500 && IGPInfoSender::running() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        IGPGetNetSettings() = saved;
        CatalogueFiles::TearDown();
    }
    // Builds a time_t from local calendar fields. tm_isdst = -1 lets mktime work out daylight
    // saving from the date itself.
    static std::time_t localTime(int y, int mo, int d, int h, int mi, int s)
    {
        std::tm t = {};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        t.tm_isdst = -1;
        return std::mktime(&t);
    }
    IGPNetSettings saved;
};

TEST_F(InstallReport, FirstStartWritesTheDateAndLaterStartsSendTheStoredOne)
{
    IGPGetNetSettings().promoHost = "127.0.0.1";
    IGPGetNetSettings().promoPort = 8123;
    // The fields feed, in order, the country, d, f and udid parameters and the current time.
    IGPInstallFacts facts{"DE", "x86_64", "6.1 rc", "0123abcd", localTime(2009, 7, 14, 18, 5, 33)};
    ASSERT_FALSE(exists(docs.file("dateI")));
    // With no dateI file yet, the current time is stored and sent. Spaces are stripped, so "6.1
    // rc" becomes 6.1rc and "1.0 beta" becomes 1.0beta.
    const std::string first = IGPSendInfo(facts).BuildLink(1, "1.0 beta");
    EXPECT_EQ(first, "http://127.0.0.1:8123/redir/iphoneloading.php?game=TSSM&country=DE&lg=JA&ver=1.4.0&"
                     "d=x86_64&f=6.1rc&udid=0123abcd&date_r=2009-07-14_18:05:33&g_ver=1.0beta");
    EXPECT_EQ(read(docs.file("dateI")), "2009-07-14_18:05:33");

    // A later start with a new time and an empty country: the stored date is sent unchanged and
    // the country falls back to XX.
    facts.now = localTime(2011, 1, 2, 3, 4, 5);
    facts.country = "";
    const std::string later = IGPSendInfo(facts).BuildLink(0, "1.0.0");
    EXPECT_NE(later.find("&country=XX&lg=EN&"), std::string::npos) << later;
    EXPECT_NE(later.find("&date_r=2009-07-14_18:05:33&g_ver=1.0.0"), std::string::npos) << later;
    EXPECT_EQ(read(docs.file("dateI")), "2009-07-14_18:05:33");
}

TEST_F(InstallReport, ValuesThatCouldBreakTheRequestLineAreDropped)
{
    // CR, LF and & are removed rather than escaped. "D\r\nE" becomes DE and "mo\r\ndel&x=1"
    // becomes modelx=1, so no value can add a parameter or a header line.
    IGPInstallFacts facts{"D\r\nE", "mo\r\ndel&x=1", "fw", "id", localTime(2020, 1, 1, 0, 0, 0)};
    const std::string link = IGPSendInfo(facts).BuildLink(0, "1.0\r\nHost: evil");
    IGPUrl url;
    // The link must still parse as a URL once the line break in the game version is removed.
    EXPECT_TRUE(IGPParseUrl(link, url)) << link;
    EXPECT_NE(link.find("&country=DE&"), std::string::npos) << link;
    EXPECT_NE(link.find("&d=modelx=1&"), std::string::npos) << link;
}

TEST_F(InstallReport, TheReportReachesTheServiceAndACatalogueCanStart)
{
    // The server answers with this fixed reply and records the request lines it receives.
    tessim_test::LoopbackHttpServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    IGPGetNetSettings().promoHost = "127.0.0.1";
    IGPGetNetSettings().promoPort = server.port();
    // The report goes out in the background; the loop below waits up to 3 s for it to arrive.
    IGPSendInfo({"US", "pc", "6.1", "feed", 0}).IGPSendGameInfo(2, "1.0.0");
    for (int i = 0; i < 300 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string line = server.requests()[0];
    // rfind at position 0 checks that the line begins with the GET and the path.
    EXPECT_EQ(line.rfind("GET /redir/iphoneloading.php?game=TSSM&country=US&lg=", 0), 0u) << line;
    EXPECT_NE(line.find("&lg=DE&"), std::string::npos) << line;
    EXPECT_TRUE(exists(docs.file("dateI")));
}

TEST_F(InstallReport, TheDefaultReservedHostIsNeverAskedAndNothingIsLogged)
{
    std::string told;
    IGPSetTraceSink([](const char* line, void* user) { *static_cast<std::string*>(user) += line; }, &told);
    // The second spelling, mixed case with a trailing dot, must be recognised as the same reserved
    // host.
    for (const char* host : {"promo.tessim.invalid", "Promo.Tessim.INVALID."})
    {
        IGPGetNetSettings().promoHost = host;
        IGPSendInfo({"US", "pc", "6.1", "feed", 0}).IGPSendGameInfo(0, "1.0.0");
        for (int i = 0; i < 300 && IGPInfoSender::running() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A trace line about the install report would show that the host was tried.
        EXPECT_EQ(told.find("install report"), std::string::npos) << host << ": " << told;
    }
    IGPSetTraceSink(nullptr, nullptr);
    // The install date is kept all the same.
    EXPECT_TRUE(exists(docs.file("dateI")));
}
} // namespace
