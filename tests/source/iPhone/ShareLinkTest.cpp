// The share link against a loopback stand-in of the redirect service: the request's address and Host, the
// opened link on success (a reply ended by its length or by the server closing), the refusal of a reply that
// is not a web address or not a 200, the failure alert in the request's language on a refused connection and
// on a time-out.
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

// A server that answers and keeps the connection open: the reply is whole once its Content-Length has
// arrived, long before the time-out; the extra bytes past the length are not part of the link. The Host
// header names the port, which is not HTTP's own.
TEST_F(ShareLink, ReplyWithALengthIsWholeWithoutTheConnectionClosing)
{
    tessim_test::LoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\ncontent-length:  "
                                           "26 \r\n\r\nhttps://example.com/share\nextra",
                                           tessim_test::LoopbackHttpServer::Mode::ReplyAndKeepOpen);
    // Waiting for the server to close would run into the time-out and the failure alert.
    pointAt(server.port(), 20000);
    run(0);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/share"}));
    EXPECT_EQ(screen->shell().topAlert(), nullptr);
    ASSERT_EQ(server.heads().size(), 1u);
    EXPECT_NE(server.heads()[0].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
              std::string::npos)
        << server.heads()[0];
}

// Only a whole status code of 200 opens the body; every other reply, whatever its body, is the failure
// alert. So is a reply whose body stops short of its Content-Length.
TEST_F(ShareLink, RepliesOtherThan200NeverOpenTheirBody)
{
    const char* replies[] = {
        "HTTP/1.1 2000 OK\r\n\r\nhttps://example.com/a",
        "HTTP/1.1 200x OK\r\n\r\nhttps://example.com/b",
        "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\nhttps://example.com/c",
        "HTTP/1.1 302 Found\r\nLocation: https://example.com/d\r\n\r\nhttps://example.com/d",
        "HTTP/1.1 500 Internal Server Error\r\n\r\nhttps://example.com/e",
        "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nhttps://example.com/f",
        "HTTP/1.1 200 OK\r\nContent-Length: x1\r\n\r\nhttps://example.com/g",
        "HTTP/2 200\r\n\r\nhttps://example.com/h",
    };
    for (const char* reply : replies)
    {
        tessim_test::LoopbackHttpServer server(reply);
        pointAt(server.port());
        run(4);
        EXPECT_TRUE(opened.empty()) << reply;
        ASSERT_NE(screen->shell().topAlert(), nullptr) << reply;
        EXPECT_EQ(screen->shell().topAlert()->message, ShareFailureMessage(4));
        screen->shell().answerAlert(0);
    }
    // Without a length the reply ends where the server closes the connection.
    tessim_test::LoopbackHttpServer closing("HTTP/1.1 200 OK\r\n\r\nhttps://example.com/i\r\n");
    pointAt(closing.port());
    run(0);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/i"}));
}
