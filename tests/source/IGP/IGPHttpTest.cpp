/*
 * Tests the catalogue's HTTP client. The head and URL parsers are checked on their own. IGPHttpGet
 * is checked against a scripted local server for whole and broken replies, redirect limits,
 * timeouts on an injected clock, aborts, and lookup and connect retries reported through the trace
 * callback. The last tests check that names under the reserved .invalid domain are never looked
 * up.
 */
#include "IGPHttp.h"
#include "../../servers/ScriptedServer.h"
#include "IGPTestClock.h"

#include <gtest/gtest.h>

#include <cstring>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <thread>

namespace
{
TEST(IGPHttpHeadTest, ReadsStatusLengthAndLocationAndRefusesWhatItCannotCheck)
{
    // In expect, 1 means a complete head, 0 means more bytes are needed and -1 means refused. A
    // missing Content-Length reads as -1. The refused cases are a wrong protocol version, a status
    // that is not three digits, a negative, huge or repeated length, and a header line without a
    // colon.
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
    // A head that grows past IGP_MAX_HEAD without ending is refused with -1 rather than waited on
    // with 0.
    const std::string endless = "HTTP/1.0 200 OK\r\nX: " + std::string(IGP_MAX_HEAD, 'a');
    EXPECT_EQ(IGPParseHttpHead(endless.data(), endless.size(), head), -1);
}

TEST(IGPHttpUrlTest, OnlyPlainHttpUrlsEnterARequest)
{
    IGPUrl u;
    // The fragment is dropped while the query stays in the path. Without a port or path, 80 and
    // "/" are used.
    ASSERT_TRUE(IGPParseUrl("http://127.0.0.1:8080/a/b?x=1#frag", u));
    EXPECT_EQ(u.host, "127.0.0.1");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.path, "/a/b?x=1");
    ASSERT_TRUE(IGPParseUrl("http://host.example", u));
    EXPECT_EQ(u.port, 80);
    EXPECT_EQ(u.path, "/");
    // Refused are non-http schemes, CR/LF or a space inside the URL, an empty host, port 0, a port
    // above 65535, an empty port and user information before the host.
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
    // Each test starts its own python server, and url() builds addresses from the port it reports.
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
};

TEST_F(IGPHttpServer, WholeRepliesAreReadAndBrokenOnesFail)
{
    ASSERT_GT(server.port(), 0);
    IGPHttpResult r = get("/empty.txt");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());

    // ok means a whole reply was read, so a 404 is still ok and carries its status.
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
    // A chain of three redirects fits the limit of four. finalUrl records the last address
    // fetched.
    IGPHttpResult r = get("/redirect/3", 3000, 4);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "http://store.example/app/12345");
    EXPECT_EQ(r.finalUrl, url("/link"));

    r = get("/relative", 3000, 1);
    EXPECT_EQ(r.body, "http://store.example/app/12345");

    // When the limit is reached, the 302 itself is returned as an ok result rather than an error.
    r = get("/redirect/3", 3000, 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 302);

    r = get("/bad-location", 3000, 2);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "bad redirect");
}

TEST_F(IGPHttpServer, ASlowDripTimesOutOnTheRequestsClockAndAnAbortStopsAtOnce)
{
    // The manual clock alone decides the timeout. waitForRequest makes sure the server has the
    // request before the clock moves.
    igp_test::ManualClock clock;
    IGPHttpOptions o;
    o.timeoutMs = 10000;
    o.clock = clock.fn();
    IGPHttpResult r;
    std::atomic<bool> done{false};
    std::thread request(
        [&]
        {
            r = IGPHttpGet(url("/drip"), o);
            done = true;
        });
    ASSERT_TRUE(igp_test::waitForRequest(server, "/drip"));
    // Bytes keep dripping in, but only the clock ends the request.
    clock.advance(9999);
    for (int i = 0; i < 30 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(done);
    clock.advance(2);
    request.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "timed out");

    std::atomic<bool> abort{false};
    o.abort = &abort;
    // The flag is set only once the server has seen the request, so the abort has to stop a
    // transfer already under way.
    std::thread stopper(
        [&]
        {
            igp_test::waitForRequest(server, "/drip");
            abort = true;
        });
    r = IGPHttpGet(url("/drip"), o);
    stopper.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "aborted");
}

TEST_F(IGPHttpServer, LookupsAndConnectionsAreTriedAgainAsAsked)
{
    // With 3 lookup attempts, two failures give 3 lookups and success, while nine failures stop at
    // 3 with an error. With 6 connect attempts, a port that always refuses gives 5 retry lines.
    struct Case
    {
        const char* what;
        int failedLookups; // lookups that fail before one answers
        bool refuse;       // the port refuses connections
        int acceptAtRetry; // the port accepts again when this retry is told (0: never)
        bool ok;
        int lookups;     // lookups made
        int retriesTold; // "Failed connection attempt" lines
        const char* error;
        const char* last; // the last socket step told
    } cases[] = {
        {"served", 0, false, 0, true, 1, 0, "", "Attempting to download "},
        {"two lookups fail", 2, false, 0, true, 3, 0, "", "Attempting to download "},
        {"no lookup answers", 9, false, 0, false, 3, 0, "host lookup failed", "Couldn't do gethostbyname.\n"},
        {"refused twice", 0, true, 2, true, 1, 2, "", "Attempting to download "},
        {"always refused", 0, true, 0, false, 1, 5, "connection failed", "Couldn't connect.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int lookups = 0;
        std::vector<std::string> told;
        std::mutex lock;
        IGPHttpOptions o;
        o.lookupAttempts = 3;
        o.connectAttempts = 6;
        // A name of the reserved domain, resolved by the test: nothing is looked up for real.
        o.resolve = [&](const std::string& host, std::vector<in_addr>& out)
        {
            EXPECT_EQ(host, "catalogue.tessim.invalid");
            if (lookups++ < c.failedLookups) return false;
            in_addr a;
            inet_pton(AF_INET, "127.0.0.1", &a);
            out.push_back(a);
            return true;
        };
        // The list is filled under a lock. The matching retry line tells the server to accept
        // again, so the next attempt connects.
        o.trace = [&](const std::string& line)
        {
            std::lock_guard<std::mutex> hold(lock);
            told.push_back(line);
            if (c.acceptAtRetry &&
                line == "Failed connection attempt n\xc2\xaa" + std::to_string(c.acceptAtRetry) + "\n")
                server.command("accept");
        };
        if (c.refuse) server.command("refuse");
        const std::string target =
            "http://catalogue.tessim.invalid:" + std::to_string(server.port()) + "/empty.txt";
        const IGPHttpResult r = IGPHttpGet(target, o);
        // The server goes back to accepting so the next case starts from a port that takes
        // connections.
        server.command("accept");
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(lookups, c.lookups);
        int retries = 0;
        // Retry lines must be numbered 1, 2 and so on, in order.
        for (const std::string& line : told)
            if (line.compare(0, 26, "Failed connection attempt ") == 0)
            {
                EXPECT_EQ(line, "Failed connection attempt n\xc2\xaa" + std::to_string(++retries) + "\n");
            }
        EXPECT_EQ(retries, c.retriesTold);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().compare(0, std::strlen(c.last), c.last), 0) << told.back();
        if (c.ok)
        {
            EXPECT_EQ(told.back(), "Attempting to download " + target + "\n");
        }
    }

    // Without a resolver of its own a name of the reserved domain fails without being looked up, and no
    // lookup is said to have failed.
    IGPHttpOptions plain;
    plain.lookupAttempts = 3;
    std::string told;
    plain.trace = [&](const std::string& line) { told += line; };
    const IGPHttpResult r = IGPHttpGet("http://catalogue.tessim.invalid/x", plain);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.error, "no server is set (a reserved host name)");
    EXPECT_EQ(told, "No server is set: catalogue.tessim.invalid is a reserved name and is not looked up.\n");
}

TEST(IGPReservedHost, NamesUnderInvalidInAnySpellingAreReserved)
{
    const struct
    {
        const char* host;
        bool reserved;
    } cases[] = {
        {"promo.tessim.invalid", true}, {"PROMO.Tessim.INVALID", true}, {"promo.tessim.invalid.", true},
        {"invalid", true},              {"127.0.0.1", false},           {"tessim.invalid.example", false},
        {"notinvalid", false},          {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IGPIsReservedHost(c.host), c.reserved) << c.host;
    std::vector<in_addr> out;
    // The system resolver refuses reserved names as well and adds no address.
    EXPECT_FALSE(IGPSystemResolve("promo.tessim.invalid.", out));
    EXPECT_TRUE(out.empty());
}
} // namespace
