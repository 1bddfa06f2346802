// Where the overlay's services go: the configuration the generated bundle ships, and the environment that points
// the web service and the chat at a service of the player's own (the loopback stand-ins here).
#include "OnlineTestSupport.h"
#include "Online/TolvexChat.h"
#include "Online/ZP_API.h"
#include "TolvexWebService.h"

#include <gtest/gtest.h>

#include <map>

using namespace orvane;
using orvane_test::RecordingObserver;
using orvane_test::updateUntilIdle;

namespace
{
std::map<std::string, std::string>* g_env = nullptr;
const char* fakeEnv(const char* name)
{
    auto it = g_env->find(name);
    return it == g_env->end() ? nullptr : it->second.c_str();
}

// The overlay's resource folder is the generated bundle, the settings are the test's, for the object's life.
struct BundleAsResources
{
    BundleAsResources() { g_ovnResourcePath = std::string(TESSIM_BUNDLE_DIR) + "/"; }
    ~BundleAsResources()
    {
        g_ovnResourcePath.clear();
        onlineSettings() = OnlineSettings();
    }
};

int get(TolvexWebComponent& c, const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + 2, 0);
    return c.SendByGet(buffer.data());
}
} // namespace

TEST(OverlayReach, TheEnvironmentSetsTheWebServiceAndTheChat)
{
    struct Case
    {
        std::map<std::string, std::string> env;
        std::string webHost;
        int webPort;
        std::string chatServer;
        int chatPort;
        std::vector<std::string> ca;
    } cases[] = {
        // Unset: the shipped configuration with the usual ports and the system's authorities.
        {{}, "", 80, "", 5222, {}},
        {{{"TESSIM_ONLINE_HOST", "127.0.0.1:8080"}}, "127.0.0.1:8080", 80, "", 5222, {}},
        {{{"TESSIM_ONLINE_HOST", "services.lan"}, {"TESSIM_ONLINE_PORT", "81"}}, "services.lan:81", 81, "", 5222, {}},
        {{{"TESSIM_CHAT_HOST", "127.0.0.1:5333"}, {"TESSIM_CHAT_CA", "/tmp/ca.pem"}},
         "",
         80,
         "127.0.0.1",
         5333,
         {"/tmp/ca.pem"}},
        {{{"TESSIM_CHAT_HOST", "chat.lan"}, {"TESSIM_CHAT_PORT", "5400"}}, "", 80, "chat.lan", 5400, {}},
        // Nonsense leaves the defaults.
        {{{"TESSIM_ONLINE_HOST", ""}, {"TESSIM_ONLINE_PORT", "x"}, {"TESSIM_CHAT_PORT", "70000"},
          {"TESSIM_CHAT_HOST", ":0"}, {"TESSIM_CHAT_CA", ""}},
         "",
         80,
         "",
         5222,
         {}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.webHost + " " + c.chatServer);
        g_env = &c.env;
        OnlineSettings s;
        ApplyOnlineEnvironment(s, fakeEnv);
        EXPECT_EQ(s.webHost, c.webHost);
        EXPECT_EQ(s.webPort, c.webPort);
        EXPECT_EQ(s.chatServer, c.chatServer);
        EXPECT_EQ(s.chatPort, c.chatPort);
        EXPECT_EQ(s.chatCaFiles, c.ca);
    }
    g_env = nullptr;
}

TEST(OverlayReach, ReservedNamesNameNoService)
{
    for (const char* host : {"", "invalid", "ope.tolvex.invalid", "x.INVALID.", "chat.tolvex.invalid:5222"})
        EXPECT_TRUE(NamesNoService(host)) << host;
    for (const char* host : {"127.0.0.1", "127.0.0.1:8080", "localhost", "invalid.example", "myinvalid"})
        EXPECT_FALSE(NamesNoService(host)) << host;
    EXPECT_TRUE(NamesNoService(nullptr));
}

// The bundle ships the configuration; its hosts name no service, so a request fails at once as one to no
// configured service, with nothing looked up; the environment's host takes the web script to the loopback service.
TEST(OverlayReach, TheBundlesConfigurationReachesTheServiceTheEnvironmentNames)
{
    tessim_test::TolvexWebService service;
    ASSERT_GT(service.port(), 0);
    BundleAsResources bundle;
    RecordingObserver observer;
    {
        TolvexWebComponent shipped;
        shipped.RegisterObserver(&observer);
        EXPECT_EQ(shipped.GetQVD(), 1234);
        EXPECT_STREQ(shipped.GetScriptVersion(), "2.1");
        EXPECT_STREQ(shipped.GetGameVersion(), "1.0.0");
        EXPECT_EQ(get(shipped, "f|52|i|1234|u|alice|"), 0);
        EXPECT_EQ(observer.events,
                  std::vector<std::string>{"failure 52 " + std::to_string(TOLVEX_ERROR_NO_SERVICE)});
        EXPECT_FALSE(shipped.IsBusy());
    }
    onlineSettings().webHost = "127.0.0.1:" + std::to_string(service.port());
    TolvexWebComponent pointed;
    pointed.RegisterObserver(&observer);
    EXPECT_EQ(std::string(pointed.GetServiceURL()),
              "http://127.0.0.1:" + std::to_string(service.port()) + "/ope/Orvane.php");
    observer.events.clear();
    ASSERT_EQ(get(pointed, "f|52|i|1234|u|alice|"), 1);
    ASSERT_TRUE(updateUntilIdle(pointed));
    EXPECT_EQ(observer.last(), "success 52 mail|sent|");
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"path\": \"/ope/Orvane.php\""), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("\"v\": \"2.1\""), std::string::npos) << requests[0];
}

TEST(OverlayReach, TheChatTakesTheBundlesDomainsAndTheServerTheEnvironmentNames)
{
    BundleAsResources bundle;
    {
        TolvexChat shipped;
        EXPECT_EQ(shipped.GetUserDomain(), "chat.tolvex.invalid");
        EXPECT_EQ(shipped.GetRoomDomain(), "rooms.chat.tolvex.invalid");
        EXPECT_EQ(shipped.GetChatServer(), nullptr);
        // A chat under the reserved name is not tried.
        EXPECT_FALSE(shipped.Login("alice", "secret"));
        EXPECT_FALSE(shipped.m_connected);
    }
    onlineSettings().chatServer = "127.0.0.1";
    TolvexChat pointed;
    EXPECT_STREQ(pointed.GetChatServer(), "127.0.0.1");
    EXPECT_EQ(pointed.GetUserDomain(), "chat.tolvex.invalid");
}
