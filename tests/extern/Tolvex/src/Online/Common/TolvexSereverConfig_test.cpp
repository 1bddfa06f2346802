// The configuration files and the reply readers, without the network.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "TestSupport.h"
#include "TolvexTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Fixture that points the configuration and documents directories at fresh temporary folders. It
// clears TolvexSereverConfig's static state before and after each test, then restores the global
// settings it changed.
class TolvexConfigFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = tolvex::settings();
        tolvex::settings().configDir = bundle.path();
        tolvex::settings().documentsDir = documents.path();
        // Reset clears the statically held values, which tests would otherwise see from one
        // another.
        TolvexSereverConfig::Reset();
    }
    void TearDown() override
    {
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    void writeOconf(const std::string& text)
    {
        // oconf.bar is the file in the configuration directory from which QVD and the other keys
        // are read.
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), text.data(), text.size()));
    }
    tolvex::Settings saved;
    tessim_test::TempDir bundle;
    tessim_test::TempDir documents;
};

TEST_F(TolvexConfigFiles, TheGameIdentifierComesFromTheShippedFile)
{
    // QVD is read only up to the first blank line, so a leading empty line, or one before QVD,
    // leaves it at 0. CRLF endings, spaces after the colon and a missing final newline are all
    // accepted.
    const struct
    {
        const char* text;
        int qvd;
    } cases[] = {
        {"QVD:   1234\n", 1234}, {"Other: x\r\nQVD:77\r\n", 77}, {"\nQVD:1234\n", 0}, {"A:1\n\nQVD:5\n", 0},
        {"QVD:12", 12},
    };
    for (const auto& c : cases)
    {
        writeOconf(c.text);
        // Each case checks the instance getter and the static one against the same file.
        TolvexSereverConfig config("1.0");
        EXPECT_EQ(config.GetQVD(), c.qvd) << c.text;
        EXPECT_EQ(TolvexSereverConfig::GetQvd(), c.qvd) << c.text;
    }
    writeOconf("DravoMPURL:  socket://h:1:2 \nQVD:3\n");
    std::string value;
    // ReadLocalConfigValue drops the spaces after the colon but keeps the trailing one, and
    // returns false for a key the file lacks.
    EXPECT_TRUE(TolvexSereverConfig::ReadLocalConfigValue("DravoMPURL", &value));
    EXPECT_EQ(value, "socket://h:1:2 ");
    EXPECT_FALSE(TolvexSereverConfig::ReadLocalConfigValue("PubRoomDomain", &value));
}

TEST_F(TolvexConfigFiles, ARequestNeedsAnIdentifierAndAVersion)
{
    int result = 0;
    {
        TolvexSereverConfig config("1.0");
        // Without oconf.bar there is no QVD, so no request goes out: the call returns 0 and
        // reports -1 in result.
        EXPECT_EQ(config.SendGetServerConfig(result), 0);
        EXPECT_EQ(result, -1);
    }
    writeOconf("QVD:9\n");
    {
        // An empty version is refused the same way and leaves the component disabled.
        TolvexSereverConfig config("");
        EXPECT_EQ(config.SendGetServerConfig(result), 0);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(config.IsEnabled());
    }
    {
        // With port 80 the service URL carries no port, and it splits into host and path.
        tolvex::settings().configHost = "ope.tolvex.invalid";
        tolvex::settings().configPort = 80;
        TolvexSereverConfig config("1.0");
        EXPECT_STREQ(config.GetServiceURL(), "http://ope.tolvex.invalid/ope/ServerConfig.php");
        EXPECT_STREQ(config.GetHost(), "ope.tolvex.invalid");
        EXPECT_STREQ(config.GetPath(), "/ope/ServerConfig.php");
    }
}

TEST_F(TolvexConfigFiles, OnlyPlainValuesAndAllowedAddressesAreKept)
{
    const struct
    {
        const char* key;
        const char* value;
        bool allowed;
    } cases[] = {
        {"PyrellURL", "http://127.0.0.1:8080/ope/Pyrell.php", true},
        {"PyrellURL", "HTTP://host.example/x", true},
        {"PyrellURL", "https://host/x", false},
        {"PyrellURL", "file:///etc/passwd", false},
        {"PyrellURL", "http:///nohost", false},
        {"PyrellURL", "http://user@host/x", false},
        {"ChatServer", "chat.example", true},
        {"type", "1\r\nPyrellURL: http://evil/", false},
        {"ke:y", "v", false},
        {" key", "v", false},
        {"", "v", false},
    };
    // Only http URLs with a host and no user part (scheme in any case) or plain values are
    // accepted. A value holding CR and LF could add a second line to the cache, so it is refused.
    // Keys that are empty, contain a colon or start with a space are refused too.
    for (const auto& c : cases)
        EXPECT_EQ(TolvexSereverConfig::IsAllowedValue(c.key, c.value), c.allowed) << c.key << " " << c.value;
}

TEST_F(TolvexConfigFiles, TheCacheIsReadLineByLine)
{
    // A cache in the same "Key: value" form, with a value holding a control byte, an empty value,
    // and text after a blank line.
    const std::string cache = "GameVer: 2.0\r\nQVD: 9\r\nDate: 126-40\r\ntype: 1\r\nZPPHPVerNo:  1.1\r\n"
                              "PyrellURL: http://h:1/p\r\nEvil: a\x01"
                              "b\r\nEmpty: \r\n\r\nAfter: blank\r\n";
    GameDate date;
    // Parsing takes the year and day from Date and returns true; GameVer and ZPPHPVerNo keep their
    // values without the leading spaces.
    EXPECT_TRUE(TolvexSereverConfig::ParseConfigCache(cache.data(), cache.size(), &date));
    EXPECT_EQ(date.year, 126);
    EXPECT_EQ(date.day, 40);
    EXPECT_STREQ(TolvexSereverConfig::GetValue("GameVer"), "2.0");
    EXPECT_STREQ(TolvexSereverConfig::GetValue("ZPPHPVerNo"), "1.1");
    // QVD is not taken from the cache. The control-byte value and everything after the blank line
    // are dropped, and an empty value is not stored at all.
    EXPECT_STREQ(TolvexSereverConfig::GetValue("QVD"), "");
    EXPECT_STREQ(TolvexSereverConfig::GetValue("Evil"), "");
    EXPECT_STREQ(TolvexSereverConfig::GetValue("After"), "");
    EXPECT_EQ(TolvexSereverConfig::GetMap().count("Empty"), 0u);

    TolvexSereverConfig::Reset();
    const std::string partial = "Date: 99999-99999\r\ntype: 1\r\n";
    GameDate untouched;
    // This cache, with oversized date numbers and no other keys, makes parsing return false, and
    // the given date keeps its zeros.
    EXPECT_FALSE(TolvexSereverConfig::ParseConfigCache(partial.data(), partial.size(), &untouched));
    EXPECT_EQ(untouched.year, 0);
    EXPECT_EQ(untouched.day, 0);
}

TEST(TolvexReplyReader, TokensAreBoundedAndConsumed)
{
    // A reply served from memory; the fields after the leading ones are handed out one by one as
    // tokens.
    tolvex_test::PlainService web("http://127.0.0.1:1/p");
    const std::string reply = "f|3|r|s|" + std::string(300, 'x') + "|opt|42|";
    web.GetHttp()->SetResponseData(reply.data(), static_cast<int>(reply.size()));
    tolvex_test::RecordingObserver observer;
    web.RegisterObserver(&observer);
    // Parsing the staged data notifies the observer exactly once.
    web.OnUpdateParse();
    ASSERT_EQ(observer.events.size(), 1u);
    char small[8];
    // The return value is the token's full length, 300, while the copy stops at 7 characters to
    // leave room for the terminator in the 8-byte buffer.
    EXPECT_EQ(web.GetNextResponseToken(small, sizeof small), 300);
    EXPECT_STREQ(small, "xxxxxxx");
    // A token that does not match is consumed all the same.
    EXPECT_FALSE(web.IsNextResponseStringToken("other"));
    // The failed match already consumed "opt", so the next token is 42.
    EXPECT_EQ(web.GetNextResponseIntToken(), 42);
    // Past the last token every read gives 0, however often it is repeated.
    EXPECT_EQ(web.GetNextResponseToken(small, sizeof small), 0);
    EXPECT_EQ(web.GetNextResponseToken(small, sizeof small), 0);
    // GetFunctionID turns a letter and a number into an id: 'g' with 101 gives 601, and an unknown
    // letter gives -1.
    EXPECT_EQ(TolvexWebComponent::GetFunctionID('g', 101), 601);
    EXPECT_EQ(TolvexWebComponent::GetFunctionID('x', 1), -1);
}
} // namespace
