// The share link against a loopback stand-in of the redirect service: the request's address, the opened
// link on success, the refusal of a reply that is not a web address, the failure alert in the request's
// language on a refused connection and on a time-out.
#include "../../servers/LoopbackHttpServer.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/ShareLink.h"
#include "platform/Platform.h"
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace
{
class ShareLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        options.device.model = "iPhone Simulator";
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        screen->shell().setLinkOpener(
            [this](const std::string& url)
            {
                opened.push_back(url);
                return true;
            });
        saved = GetShareLinkSettings();
    }
    void TearDown() override { GetShareLinkSettings() = saved; }
    // Requests the link in a language and waits (bounded) for the request to end.
    void run(int language)
    {
        g_bTouchTwitter = 1;
        languageSelectedNumber = language;
        TwitterInitialize();
        TouchTwitter();
        EXPECT_TRUE(screen->shell().indicator().visible);
        // Bounded by the clock, not by a count of sleeps: a loaded machine stretches each sleep.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (UpdateTwitter() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(IsTwitterRequestRunning());
        EXPECT_EQ(g_bTouchTwitter, 0);
        EXPECT_FALSE(screen->shell().indicator().visible);
    }
    void pointAt(int port, int timeoutMs = 3000)
    {
        ShareLinkSettings& s = GetShareLinkSettings();
        std::snprintf(s.host, sizeof s.host, "127.0.0.1");
        s.port = port;
        s.timeoutMs = timeoutMs;
    }

    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::vector<std::string> opened;
    ShareLinkSettings saved;
};
} // namespace

TEST_F(ShareLink, AddressCarriesTheGameAndAnAnonymousId)
{
    EXPECT_EQ(GetShareLinkSettings().timeoutMs, 13000);
    char out[1024];
    BuildShareLinkAddress(out, sizeof out, 6, "DE", "iPod touch", "3.1.3", "00ff");
    EXPECT_STREQ(out,
                 "/redir/?from=VOSK&op=IPHO&pp=1&t=twitter&game=VOSK&ver=1.0.0&lg=EN&country=DE&d=iPod_touch"
                 "&f=3.1.3&udid=00ff");
    BuildShareLinkAddress(out, sizeof out, 2, "x&y=1", "a", "b", "c");
    EXPECT_NE(std::strstr(out, "lg=SP&country=x%26y%3D1&"), nullptr);
    const std::string id = ShareAnonymousId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, ShareAnonymousId());
    EXPECT_STREQ(ShareFailureButton(2), "Acep.");
    EXPECT_STREQ(ShareFailureButton(9), "OK");
}

TEST_F(ShareLink, ReplyIsOpenedWhenItIsAWebAddress)
{
    tessim_test::LoopbackHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhttps://example.com/share\r\n");
    pointAt(server.port());
    run(3);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/share"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].rfind("GET /redir/?from=VOSK&op=IPHO", 0), 0u);
    EXPECT_NE(server.requests()[0].find("&lg=DE&"), std::string::npos);
    EXPECT_NE(server.requests()[0].find("&d=iPhone_Simulator&"), std::string::npos);
    EXPECT_EQ(screen->shell().topAlert(), nullptr);
}

TEST_F(ShareLink, ReplyThatIsNoWebAddressIsNotOpened)
{
    tessim_test::LoopbackHttpServer server("HTTP/1.1 200 OK\r\n\r\nfile:///etc/passwd");
    pointAt(server.port());
    run(0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShareLink, RefusedConnectionShowsTheAlertInTheRequestsLanguage)
{
    int port = 0;
    {
        tessim_test::LoopbackHttpServer closed("");
        port = closed.port();
    }
    pointAt(port);
    run(6);
    ASSERT_NE(screen->shell().topAlert(), nullptr);
    EXPECT_EQ(screen->shell().topAlert()->title, "");
    EXPECT_EQ(screen->shell().topAlert()->message, ShareFailureMessage(6));
    EXPECT_EQ(screen->shell().topAlert()->buttons, (std::vector<std::string>{"确认"}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShareLink, SilentServerTimesOut)
{
    tessim_test::LoopbackHttpServer server("", tessim_test::LoopbackHttpServer::Mode::Silent);
    pointAt(server.port(), 300);
    const auto start = std::chrono::steady_clock::now();
    run(1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_NE(screen->shell().topAlert(), nullptr);
    EXPECT_EQ(screen->shell().topAlert()->message, ShareFailureMessage(1));
}
