/*
 * Checks IGPNetLinkGrabber against a scripted local HTTP server: the connectivity probe, link
 * fetches that follow redirects, the failures that come at once, timeouts on an injected clock,
 * and destruction while a request is in flight. The fixture points the global net settings at the
 * server for each test and restores them afterwards. settle polls getStatus, as the catalogue's
 * frames do, until the grabber leaves the busy states 1 and 3. A grabber gets its reachability
 * from the lambda it is built with, and a ManualClock can replace its clock so that timeouts fire
 * only when the test advances time.
 */
#include "IGPHttp.h"
#include "IGPLinkGrabber.h"
#include "../../servers/LoopbackHttpServer.h"
#include "../../servers/ScriptedServer.h"
#include "IGPTestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
class LinkGrabber : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are one process-wide object returned by reference. The copy is taken before
        // the host and port are pointed at this fixture's server, and TearDown writes it back
        // whole; without that, later tests would aim at a server that no longer exists.
        saved = IGPGetNetSettings();
        IGPGetNetSettings().configHost = "127.0.0.1";
        IGPGetNetSettings().configPort = server.port();
    }
    void TearDown() override { IGPGetNetSettings() = saved; }
    std::string url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    // Waits, as the catalogue's frames do, while the grabber is busy (1 or 3).
    static int settle(const IGPNetLinkGrabber& g)
    {
        // At most 500 polls of 10 ms, about five seconds of real time. A grabber still busy after
        // that is returned as 1 or 3, so the caller's expectation fails instead of hanging.
        for (int i = 0; i < 500; ++i)
        {
            const int s = g.getStatus();
            if (s != 1 && s != 3) return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return g.getStatus();
    }
    tessim_test::ScriptedServer server{"igp_catalogue_server.py"};
    IGPNetSettings saved;
};

TEST_F(LinkGrabber, TheProbeEndsWithAnyWholeReplyAndFailsWithoutAServer)
{
    IGPNetLinkGrabber grabber([] { return 2; });
    grabber.pokeConnectivity();
    // The probe reports 3 synchronously, before any reply has arrived.
    EXPECT_EQ(grabber.getStatus(), 3);
    EXPECT_EQ(settle(grabber), 0);

    // A 404 still settles to 0, because a whole reply of any kind is enough for the probe.
    server.command("cue probe-404");
    grabber.pokeConnectivity();
    EXPECT_EQ(settle(grabber), 0);

    IGPGetNetSettings().configPort = 1; // nothing listens there
    grabber.pokeConnectivity();
    EXPECT_EQ(settle(grabber), -1);
}

TEST_F(LinkGrabber, RedirectsLeadToTheLinkAndOnlyAFittingBodyIsOne)
{
    struct Case
    {
        const char* path;
        int status;
        const char* link;
    } cases[] = {
        {"/redirect/3", 2, "http://store.example/app/12345"},
        {"/link5", 2, "abcde"},
        {"/short", -1, ""},
        {"/long", -1, ""},
        {"/missing", -1, ""},
        {"/endless-head", -1, ""},
    };
    for (const Case& c : cases)
    {
        // Each case gets a fresh grabber. Status 2 comes with the resolved link in resolvedLink,
        // and each failing case in the table leaves that link empty.
        IGPNetLinkGrabber grabber([] { return 1; });
        grabber.getRedirectLink(url(c.path));
        EXPECT_EQ(settle(grabber), c.status) << c.path;
        EXPECT_EQ(grabber.resolvedLink(), c.link) << c.path;
    }
}

TEST_F(LinkGrabber, NoNetworkFailsAtOnceAndSlowRepliesTimeOut)
{
    IGPNetLinkGrabber offline([] { return 0; });
    offline.getRedirectLink(url("/drip"));
    // Reachability 0 fails without going asynchronous: the status is already -1 when the call
    // returns.
    EXPECT_EQ(offline.getStatus(), -1);

    IGPNetLinkGrabber bad([] { return 2; });
    // A URL carrying CR LF before a further header line is refused at once with -1.
    bad.getRedirectLink("http://127.0.0.1/x\r\nHost: y");
    EXPECT_EQ(bad.getStatus(), -1);

    // A link waits 13 seconds for its reply, the probe 10, on the grabber's clock.
    for (bool probe : {false, true})
    {
        SCOPED_TRACE(probe ? "probe" : "link");
        // It holds each connection it takes without a word.
        tessim_test::LoopbackHttpServer silent("", tessim_test::LoopbackHttpServer::Mode::Silent);
        igp_test::ManualClock clock;
        IGPNetLinkGrabber slow([] { return 2; });
        slow.clock = clock.fn();
        if (probe)
        {
            IGPGetNetSettings().configPort = silent.port();
            slow.pokeConnectivity();
        }
        else
            slow.getRedirectLink("http://127.0.0.1:" + std::to_string(silent.port()) + "/link");
        // Real waiting until the silent server has taken the request, so the manual clock is
        // advanced only after the wait for the reply has begun.
        for (int i = 0; i < 200 && silent.requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(silent.requests().empty());
        // Worked: 12990 ms is 10 ms short of the link's 13000 limit, and 9990 ms is 10 ms short of
        // the probe's 10000. After 200 ms of real sleep the grabber must still be busy. The
        // further 20 ms brings it to 13010 or 10010, past the limit, so it must settle at -1.
        clock.advance(probe ? 9990 : 12990);
        for (int i = 0; i < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(slow.getStatus(), probe ? 3 : 1);
        clock.advance(20);
        EXPECT_EQ(settle(slow), -1);
    }
}

TEST_F(LinkGrabber, AGrabberGoneBeforeItsReplyLeavesTheThreadSafe)
{
    {
        // The grabber is destroyed while its request to the slow /drip path is still in flight.
        // The sleep gives the request thread time to run past the point where it would report
        // back, and the test passes only if the process survives that.
        IGPNetLinkGrabber grabber([] { return 2; });
        grabber.getRedirectLink(url("/drip"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}
} // namespace
