// The web request core and the server configuration against the loopback web service.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "TestSupport.h"
#include "TolvexTestSupport.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using tolvex_test::PlainService;
using tolvex_test::RecordingObserver;
using tolvex_test::updateUntilIdle;

namespace
{
// Reads the whole file as bytes into a string, so the cache text can be compared directly.
std::string readText(const std::string& path)
{
    const std::vector<unsigned char> bytes = tessim_test::readAll(path);
    return std::string(bytes.begin(), bytes.end());
}

class NetTolvexWeb : public ::testing::Test
{
protected:
    // Settings are global, so the originals are saved here and restored in TearDown. Reset clears
    // the configuration state that the static accessors share between instances.
    void SetUp() override
    {
        saved = tolvex::settings();
        tolvex::settings().configHost = "127.0.0.1";
        tolvex::settings().configPort = service.port();
        tolvex::settings().documentsDir = documents.path();
        tolvex::settings().configDir = bundle.path();
        // The 38 bytes are the two lines: 13 for "QVD:   1234\r\n" and 25 for the second. The
        // extra spaces after "QVD:" still read as 1234.
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"),
                                          "QVD:   1234\r\nDravoMPURL:socket://x:1\r\n", 38));
        TolvexSereverConfig::Reset();
        // A fixed time of day makes the cached date reproducible.
        clock.setTimeOfDayMs(1765700000000LL);
    }
    void TearDown() override
    {
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    std::string serviceURL() const { return "http://" + service.hostPort() + "/ope/Pyrell.php"; }
    // `result` starts at -2, so the check shows SendGetServerConfig wrote it. Here 0 means a
    // request was sent; the first test shows 1 when the configuration is already loaded.
    std::unique_ptr<TolvexSereverConfig> fetchConfig(RecordingObserver& observer)
    {
        std::unique_ptr<TolvexSereverConfig> config(new TolvexSereverConfig("1.0.0"));
        config->RegisterObserver(&observer);
        int result = -2;
        EXPECT_EQ(config->SendGetServerConfig(result), 1);
        EXPECT_EQ(result, 0);
        return config;
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService service;
    tessim_test::TempDir documents;
    tessim_test::TempDir bundle;
    platform::FakeClock clock;
    // `clock` is declared before `useClock`, so it is built first and outlives the scope that
    // installs it.
    platform::ScopedClock useClock{clock};
};

TEST_F(NetTolvexWeb, TheConfigurationIsFetchedAndCachedWithItsDate)
{
    RecordingObserver observer;
    auto config = fetchConfig(observer);
    EXPECT_EQ(config->GetQVD(), 1234);
    ASSERT_TRUE(updateUntilIdle(*config));
    ASSERT_EQ(observer.events.size(), 1u);
    // The text after the function number is empty for a fresh reply; when the cache stands in it
    // reads "(null)".
    EXPECT_EQ(observer.events[0], "success 1 ");
    EXPECT_TRUE(TolvexSereverConfig::IsLoadConfig());
    EXPECT_TRUE(TolvexSereverConfig::IsConfigured());
    EXPECT_EQ(std::string(TolvexSereverConfig::GetPyrellURL()), serviceURL());
    EXPECT_STREQ(TolvexSereverConfig::GetPhpVer(), "1.0");
    EXPECT_STREQ(TolvexSereverConfig::GetChatRoomDomain(), "rooms.loopback");
    // "configured" reads as empty through GetValue while IsConfigured is true, and the cache file
    // leaves the key out.
    EXPECT_STREQ(TolvexSereverConfig::GetValue("configured"), "");
    const std::vector<std::string> got = service.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\"path\": \"/ope/ServerConfig.php\""), std::string::npos);
    // "i" comes from QVD in oconf.bar, and "v" from the version given to the constructor.
    EXPECT_NE(got[0].find("\"fields\": {\"i\": \"1234\", \"v\": \"1.0.0\"}"), std::string::npos) << got[0];
    // Asked again, it answers at once.
    int result = 0;
    EXPECT_EQ(config->SendGetServerConfig(result), 1);
    EXPECT_EQ(result, 1);

    const std::string cache = readText(documents.file("serverConfig.sav"));
    const GameDate& today = config->GetToday();
    // The date line is written as year, a hyphen, then day, taken from GetToday.
    const std::string head = "GameVer: 1.0.0\r\nQVD: 1234\r\nDate: " + std::to_string(today.year) + "-" +
                             std::to_string(today.day) + "\r\n";
    EXPECT_EQ(cache.compare(0, head.size(), head), 0) << cache;
    // Descending key order, "configured" left out.
    EXPECT_LT(cache.find("type: 1"), cache.find("PyrellURL: "));
    EXPECT_LT(cache.find("PyrellURL: "), cache.find("ChatServer: "));
    EXPECT_EQ(cache.find("configured"), std::string::npos);

    // With the service silent, the cache stands in after the request time-out.
    TolvexSereverConfig::Reset();
    service.command("delivery fault=silent");
    RecordingObserver second;
    auto again = fetchConfig(second);
    ASSERT_TRUE(tolvex_test::updateUntilReceiving(*again));
    // At exactly kRequestTimeoutMs nothing is reported; one millisecond later the cache answers as
    // a success.
    clock.advance(TolvexWebComponent::kRequestTimeoutMs);
    again->Update();
    EXPECT_TRUE(second.events.empty());
    clock.advance(1);
    again->Update();
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0], "success 1 (null)");
    EXPECT_TRUE(TolvexSereverConfig::IsLoadConfig());
    EXPECT_EQ(std::string(TolvexSereverConfig::GetPyrellURL()), serviceURL());
    EXPECT_STREQ(TolvexSereverConfig::GetValue("GameVer"), "1.0.0");
    EXPECT_EQ(again->GetCachedDate().year, today.year);
    EXPECT_EQ(again->GetCachedDate().day, today.day);
}

TEST_F(NetTolvexWeb, WithoutAServiceOrAUsableCacheTheFailureIsReported)
{
    // A cache without "type" is no use.
    const char cache[] = "GameVer: 1\r\nQVD: 1\r\nDate: 120-5\r\nZPPHPVerNo: 1\r\nPyrellURL: http://h/p\r\n";
    ASSERT_TRUE(tessim_test::writeAll(documents.file("serverConfig.sav"), cache, sizeof cache - 1));
    // With no listener on port 1 the connection fails, the event is "network", and nothing is
    // loaded.
    tolvex::settings().configPort = 1; // nothing listens there
    RecordingObserver observer;
    auto config = fetchConfig(observer);
    ASSERT_TRUE(updateUntilIdle(*config));
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0], "network");
    EXPECT_FALSE(TolvexSereverConfig::IsLoadConfig());
}

TEST_F(NetTolvexWeb, ConfigurationRepliesAreCheckedBeforeTheyAreKept)
{
    struct Case
    {
        const char* setup;
        const char* event;
        bool loaded;
    };
    // A missing type, a non-http scheme, and a URL containing a space are each refused with
    // failure 40. An error reply passes its own code on.
    const Case cases[] = {
        {"set type", "failure 1 40", false},
        {"set PyrellURL ftp://127.0.0.1/x", "failure 1 40", false},
        {"set PyrellURL http://evil host/x", "failure 1 40", false},
        {"reply 1 f|1|r|e|101|PyrellURL|http://a/b|type|2|", "failure 1 101", false},
        {"reply 1 f|1|r|s|PyrellURL|http://a/b|type||type|3|ZPPHPVerNo|2|type|4|configured|0|", "success 1 ",
         true},
    };
    for (const Case& c : cases)
    {
        TolvexSereverConfig::Reset();
        service.command(c.setup);
        RecordingObserver observer;
        auto config = fetchConfig(observer);
        ASSERT_TRUE(updateUntilIdle(*config));
        ASSERT_EQ(observer.events.size(), 1u) << c.setup;
        EXPECT_EQ(observer.events[0], c.event) << c.setup;
        EXPECT_EQ(TolvexSereverConfig::IsLoadConfig(), c.loaded) << c.setup;
        // Puts the service back to its usual type, PyrellURL and reply, so each case changes only
        // one thing.
        service.command("set type 1");
        service.command("set PyrellURL " + serviceURL());
        service.command("reply 1");
    }
    // The last reply: an empty value is not kept, the first of two values stays, "configured" 0 clears the
    // flag.
    EXPECT_STREQ(TolvexSereverConfig::GetValue("type"), "3");
    EXPECT_FALSE(TolvexSereverConfig::IsConfigured());
    // With code 101 the pairs after the code were kept.
    TolvexSereverConfig::Reset();
    // An error reply that is not accepted still stores PyrellURL and "configured" from its pairs.
    service.command("reply 1 f|1|r|e|101|PyrellURL|http://a/b|configured|1|");
    RecordingObserver observer;
    auto config = fetchConfig(observer);
    ASSERT_TRUE(updateUntilIdle(*config));
    EXPECT_STREQ(TolvexSereverConfig::GetPyrellURL(), "http://a/b");
    EXPECT_STREQ(TolvexSereverConfig::GetValue("configured"), "1");
}

TEST_F(NetTolvexWeb, ReplyHeadersDecideTheFunctionAndTheOutcome)
{
    // The reported function comes from the reply header, not from the request: every case sends
    // function 15.
    const struct
    {
        const char* reply;
        const char* event; // null: no callback
    } cases[] = {
        {"g|101|r|s|x|y", "success 601 x|y"},
        // A status neither "s" nor "e" reports a failure rather than leaving the caller waiting.
        {"f|15|r|x|", "failure 15 40"},
        {"f|15|q|s|", "network"},
        {"h|15|r|s|", "network"},
        {"f|7|r|e|23|", "failure 7 23"},
        // A function number that is not a plain small number is not a reply of the service, however it reads.
        {"f|999999999999|r|s|", "network"},
        {"g|2147483647|r|s|", "network"},
        {"f|-5|r|s|", "network"},
        {"f||r|s|", "network"},
        {"f|1x|r|s|", "network"},
        {"f|15|r|s|", "success 15 "},
    };
    PlainService web(serviceURL());
    RecordingObserver observer;
    web.RegisterObserver(&observer);
    for (const auto& c : cases)
    {
        service.command(std::string("reply 15 ") + c.reply);
        observer.events.clear();
        // Each case sends the same request, so only the canned reply differs.
        ASSERT_EQ(web.SendByGet("f|15|i|1|"), 1);
        ASSERT_TRUE(updateUntilIdle(web));
        if (c.event)
        {
            ASSERT_EQ(observer.events.size(), 1u) << c.reply;
            EXPECT_EQ(observer.events[0], c.event);
        }
        else
        {
            EXPECT_TRUE(observer.events.empty()) << c.reply;
        }
    }
}

TEST_F(NetTolvexWeb, ValuesWithSeparatorsCannotAddKeys)
{
    PlainService web(serviceURL());
    RecordingObserver observer;
    web.RegisterObserver(&observer);
    // Values containing '|' and '%' are sent so that the service must record exactly three fields,
    // with no extra keys split off.
    TolvexRequestText text('f', 3);
    text.Add("i", 1234).Add("u", "bob|u|admin").Add("k", "100%|");
    ASSERT_TRUE(text.Ok());
    ASSERT_EQ(web.SendByGet(text.Text()), 1);
    ASSERT_TRUE(updateUntilIdle(web));
    const std::vector<std::string> got = service.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\"fields\": {\"i\": \"1234\", \"k\": \"100%|\", \"u\": \"bob|u|admin\"}"),
              std::string::npos)
        << got[0];
    // The service has no function 3: an error reply.
    ASSERT_EQ(observer.events.size(), 1u);
    // The code 2 is the service's error code for an unknown function.
    EXPECT_EQ(observer.events[0], "failure 3 2");
}

TEST_F(NetTolvexWeb, ARequestReplacedOrRefusedIsReported)
{
    // In silent mode the service accepts requests but never answers, so they stay pending.
    service.command("delivery fault=silent");
    PlainService web(serviceURL());
    RecordingObserver observer;
    web.RegisterObserver(&observer);
    ASSERT_EQ(web.SendByGet("f|3|i|1|"), 1);
    web.Update();
    // The new request replaces the first. The first is reported at once as failure -101, and the
    // pending function becomes 4.
    ASSERT_EQ(web.SendByPost("f|4|i|1|"), 1);
    ASSERT_EQ(observer.events.size(), 1u);
    ASSERT_TRUE(tolvex_test::updateUntilReceiving(web));
    EXPECT_EQ(observer.events[0], "failure 3 -101");
    EXPECT_EQ(web.GetPendingFunctionId(), 4);
    // Too long for the request buffer: refused, and the request in flight goes on.
    const std::string longText = "f|9|i|1|k|" + std::string(1000, 'x') + "|";
    // The over-long text is refused with return 0 and failure -100. The pending request keeps
    // running.
    EXPECT_EQ(web.SendByGet(longText.c_str()), 0);
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[1], "failure 9 -100");
    EXPECT_TRUE(web.IsEnabled());
    EXPECT_EQ(web.GetPendingFunctionId(), 4);
    // The builder itself reports 5,000 characters as too much, through Ok().
    TolvexRequestText tooBig('f', 9);
    tooBig.Add("k", std::string(5000, 'x').c_str());
    EXPECT_FALSE(tooBig.Ok());

    // A POST request times out as a GET request does.
    clock.advance(TolvexWebComponent::kRequestTimeoutMs);
    web.Update();
    EXPECT_TRUE(web.IsEnabled());
    clock.advance(1);
    web.Update();
    EXPECT_FALSE(web.IsEnabled());
    EXPECT_EQ(web.GetPendingFunctionId(), -1);
    ASSERT_EQ(observer.events.size(), 3u);
    EXPECT_EQ(observer.events[2], "timeout 4");
    // With the timeout event removed, Cancel with nothing pending adds no event.
    observer.events.pop_back();
    web.Cancel();
    EXPECT_FALSE(web.IsEnabled());
    EXPECT_EQ(observer.events.size(), 2u);

    // A GET request does, at 18,001 ms, also when its wait spans the wrap of the clock.
    clock.setTimeOfDayMs((clock.timeOfDayMs() / ZP_CLOCK_PERIOD_MS + 1) * ZP_CLOCK_PERIOD_MS - 5000);
    ASSERT_EQ(GetMSTime(), ZP_CLOCK_PERIOD_MS - 5000);
    ASSERT_EQ(web.SendByGet("f|5|i|1|"), 1);
    ASSERT_TRUE(tolvex_test::updateUntilReceiving(web));
    clock.advance(TolvexWebComponent::kRequestTimeoutMs);
    web.Update();
    EXPECT_EQ(observer.events.size(), 2u);
    clock.advance(1);
    web.Update();
    ASSERT_EQ(observer.events.size(), 3u);
    EXPECT_EQ(observer.events[2], "timeout 5");
}

TEST_F(NetTolvexWeb, PostRequestsAreAnswered)
{
    PlainService web(serviceURL());
    RecordingObserver observer;
    web.RegisterObserver(&observer);
    // Cans the reply for function 20, so the POST gets an answer.
    service.command("reply 20 f|20|r|s|posted|");
    ASSERT_EQ(web.SendByPost("f|20|i|1|"), 1);
    ASSERT_TRUE(updateUntilIdle(web));
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0], "success 20 posted|");
}
} // namespace
