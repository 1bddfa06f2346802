#include "IGPHttp.h"
#include "../../servers/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
TEST(IGPHttpHeadTest, ReadsStatusLengthAndLocationAndRefusesWhatItCannotCheck)
{
    struct Case
    {
        const char* bytes;
        int expect;
        int status;
        long long length;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 1, 200, 5},
        {"HTTP/1.1 302 Found\r\nlocation:  http://h/x \r\n\r\n", 1, 302, -1},
        {"HTTP/1.1 404\r\n\r\n", 1, 404, -1},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n", 0, 0, 0},
        {"HTTP/2.0 200 OK\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 2000 OK\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 20x OK\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", -1, 0, 0},
        {"HTTP/1.0 200 OK\r\nno colon\r\n\r\n", -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        IGPHttpHead head;
        const std::string bytes = c.bytes;
        ASSERT_EQ(IGPParseHttpHead(bytes.data(), bytes.size(), head), c.expect) << c.bytes;
        if (c.expect != 1) continue;
        EXPECT_EQ(head.status, c.status) << c.bytes;
        EXPECT_EQ(head.contentLength, c.length) << c.bytes;
    }
    IGPHttpHead head;
    const std::string redirect = cases[1].bytes;
    IGPParseHttpHead(redirect.data(), redirect.size(), head);
    EXPECT_EQ(head.location, "http://h/x");
    const std::string endless = "HTTP/1.0 200 OK\r\nX: " + std::string(IGP_MAX_HEAD, 'a');
    EXPECT_EQ(IGPParseHttpHead(endless.data(), endless.size(), head), -1);
}

TEST(IGPHttpUrlTest, OnlyPlainHttpUrlsEnterARequest)
{
    IGPUrl u;
    ASSERT_TRUE(IGPParseUrl("http://127.0.0.1:8080/a/b?x=1#frag", u));
    EXPECT_EQ(u.host, "127.0.0.1");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.path, "/a/b?x=1");
    ASSERT_TRUE(IGPParseUrl("http://host.example", u));
    EXPECT_EQ(u.port, 80);
    EXPECT_EQ(u.path, "/");
    for (const char* bad :
         {"https://h/x", "ftp://h/x", "http://h/x\r\nHost: y", "http://h/a b", "http:///x", "http://h:0/",
          "http://h:70000/", "http://u@h/", "http://h:/", "file:///etc/passwd"})
        EXPECT_FALSE(IGPParseUrl(bad, u)) << bad;
}

class IGPHttpServer : public ::testing::Test
{
protected:
    std::string url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    IGPHttpResult get(const std::string& path, int timeoutMs = 3000, int redirects = 0)
    {
        IGPHttpOptions o;
        o.timeoutMs = timeoutMs;
        o.maxRedirects = redirects;
        return IGPHttpGet(url(path), o);
    }
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
};

TEST_F(IGPHttpServer, WholeRepliesAreReadAndBrokenOnesFail)
{
    ASSERT_GT(server.port(), 0);
    IGPHttpResult r = get("/empty.txt");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());

    r = get("/missing");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 404);

    struct Case
    {
        const char* path;
        const char* error;
    } failures[] = {{"/endless-head", "the reply head never ended"},
                    {"/big", "the body is too large"},
                    {"/drop", "the body was cut short"}};
    for (const Case& c : failures)
    {
        r = get(c.path);
        EXPECT_FALSE(r.ok) << c.path;
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_TRUE(r.body.empty()) << c.path;
    }
}

TEST_F(IGPHttpServer, RedirectChainsAreFollowedWithinTheirLimit)
{
    IGPHttpResult r = get("/redirect/3", 3000, 4);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "http://store.example/app/12345");
    EXPECT_EQ(r.finalUrl, url("/link"));

    r = get("/relative", 3000, 1);
    EXPECT_EQ(r.body, "http://store.example/app/12345");

    r = get("/redirect/3", 3000, 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 302);

    r = get("/bad-location", 3000, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "bad redirect");
}

TEST_F(IGPHttpServer, ASlowDripTimesOutAndAnAbortStopsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    IGPHttpResult r = get("/drip", 400);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "timed out");

    std::atomic<bool> abort{false};
    IGPHttpOptions o;
    o.timeoutMs = 20000;
    o.abort = &abort;
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            abort = true;
        });
    r = IGPHttpGet(url("/drip"), o);
    stopper.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}
} // namespace
