// The polled socket and the HTTP request against the loopback web service and plain loopback listeners.
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexHttp.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "LoopbackHttpServer.h"
#include "TolvexTestSupport.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using tolvex_test::pumpUntil;

namespace
{
// Reads the shared count of lookups the test resolver has served. The atomic load suits lookups
// that run on another thread.
int TestResolver_calls()
{
    return tolvex_test::TestResolver::calls().load();
}

// The text is encoded by SSEncDec_String2Blob and prefixed with "b=". The blob is held by
// `unique_ptr<char[]>`, so it is released with `delete[]`.
std::string packedQuery(const char* text)
{
    std::unique_ptr<char[]> packed(SSEncDec_String2Blob(text));
    return std::string("b=") + packed.get();
}

// Runs the request to its end; false when it did not end within a few seconds.
bool runRequest(TolvexHttp& http)
{
    // Each step advances the request once and stops as soon as the request is no longer in
    // progress.
    return pumpUntil(
        [&]()
        {
            http.UpdateRequest();
            return !http.IsInProgress();
        });
}

// Sets the clock so that GetMSTime reads `ms`.
void setMsTime(platform::FakeClock& clock, int ms)
{
    // Integer division rounds 1,700,000,000 s down to 1,699,938,304 s, a whole multiple of 65,536
    // s. In milliseconds that base is dropped when the clock reading wraps, leaving `ms` as the
    // reading.
    clock.setTimeOfDayMs(1700000000LL / 65536 * 65536 * 1000 + ms);
}

// Each test gets a fresh loopback web service, so its recorded requests start empty.
class NetTolvexHttp : public ::testing::Test
{
protected:
    tessim_test::TolvexWebService service;
    std::string url() const { return "http://" + service.hostPort() + "/ope/ServerConfig.php"; }
};

// Three framings times three paces give nine requests, matching the count checked at the end.
TEST_F(NetTolvexHttp, EveryFramingWholeAndDrippedGivesTheSameBody)
{
    ASSERT_GT(service.port(), 0);
    // The expected body embeds the service's own host and port in the PyrellURL value.
    const std::string expected = "f|1|r|s|PyrellURL|http://" + service.hostPort() + "/ope/Pyrell.php|";
    for (const char* framing : {"length", "chunked", "close"})
        for (const char* pace : {"drip=0", "drip=1 drip_ms=0", "drip=5 drip_ms=1"})
        {
            service.command(std::string("delivery chunk=7 framing=") + framing + " " + pace);
            // The "2.5" given here, not the "v|1.0|" inside the query, is what the service records
            // as "v".
            TolvexHttp http(service.hostPort().c_str(), "2.5", "/ope/ServerConfig.php");
            ASSERT_EQ(http.sendByGet(url().c_str(), packedQuery("f|1|i|1234|v|1.0|").c_str()), 1);
            ASSERT_TRUE(runRequest(http)) << framing << " " << pace;
            ASSERT_FALSE(http.IsErrorOccurred())
                << framing << " " << pace << ": " << http.GetSocket()->GetFailure();
            ASSERT_NE(http.GetResponse(), nullptr);
            const std::string body(http.GetResponse(), static_cast<size_t>(http.GetResponseLen()));
            EXPECT_EQ(body.compare(0, expected.size(), expected), 0)
                << framing << " " << pace << ": " << body;
            // "|configured|1|" is 14 characters long, hence `substr(size - 14)`.
            EXPECT_EQ(body.substr(body.size() - 14), "|configured|1|") << framing;
        }
    const std::vector<std::string> got = service.requests();
    ASSERT_EQ(got.size(), 9u);
    EXPECT_NE(got[0].find("\"v\": \"2.5\""), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("\"i\": \"1234\""), std::string::npos) << got[0];
}

TEST_F(NetTolvexHttp, LengthHeaderInAnyCaseAndPostBodies)
{
    // The service spells the length header in mixed case, and it must still be recognised.
    service.command("delivery framing=length length_header=cOnTeNt-LeNgTh");
    TolvexHttp http(service.hostPort().c_str(), "2.5", "/ope/Pyrell.php");
    const std::string post = packedQuery("f|1|i|7|v|x|");
    ASSERT_EQ(http.sendByPost(("http://" + service.hostPort() + "/ope/Pyrell.php").c_str(), post.c_str()), 1);
    EXPECT_TRUE(http.IsPost());
    ASSERT_TRUE(runRequest(http));
    ASSERT_FALSE(http.IsErrorOccurred()) << http.GetSocket()->GetFailure();
    // Building a std::string from the bare pointer relies on the response being NUL-terminated.
    EXPECT_EQ(std::string(http.GetResponse()).compare(0, 8, "f|1|r|s|"), 0);
    const std::vector<std::string> got = service.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("\"method\": \"POST\""), std::string::npos);
    EXPECT_NE(got[0].find("\"v\": \"2.5\""), std::string::npos);
}

// For each framing, a reply cut short is an error, with no response kept and a length of zero.
TEST_F(NetTolvexHttp, RepliesCutShortAreErrors)
{
    for (const char* framing : {"length", "chunked"})
    {
        service.command(std::string("delivery fault=cut framing=") + framing);
        TolvexHttp http(service.hostPort().c_str(), "1", "/p");
        ASSERT_EQ(http.sendByGet(url().c_str(), packedQuery("f|1|i|1|v|1|").c_str()), 1);
        ASSERT_TRUE(runRequest(http));
        EXPECT_TRUE(http.IsErrorOccurred()) << framing;
        EXPECT_EQ(http.GetResponse(), nullptr);
        EXPECT_EQ(http.GetResponseLen(), 0);
    }
}

// A query of exactly kRequestBufferSize characters is refused with 0 and starts nothing; a null
// query is refused too.
TEST_F(NetTolvexHttp, ALongRequestIsRefusedNotCut)
{
    TolvexHttp http(service.hostPort().c_str(), "1", "/p");
    const std::string query(TolvexHttp::kRequestBufferSize, 'q');
    EXPECT_EQ(http.sendByGet(url().c_str(), query.c_str()), 0);
    EXPECT_FALSE(http.IsInProgress());
    EXPECT_EQ(http.sendByGet(url().c_str(), nullptr), 0);
    // The longest request that fits still goes.
    const std::string head =
        "GET " + url() + "?" + "&v=1 HTTP/1.1\r\nHost: " + service.hostPort() + "\r\n\r\n";
    // Query plus head equals kRequestBufferSize - 1 characters, leaving one byte for the
    // terminating NUL.
    const std::string fits(TolvexHttp::kRequestBufferSize - 1 - head.size(), 'q');
    EXPECT_EQ(http.sendByGet(url().c_str(), fits.c_str()), 1);
    EXPECT_EQ(std::strlen(http.GetRequestText()), static_cast<size_t>(TolvexHttp::kRequestBufferSize - 1));
}

TEST(NetTolvexSocket, ABodyWithAZeroByteIsKeptWhole)
{
    // The explicit length keeps the embedded NUL: eight bytes "f|2|r|s|" plus the four bytes 'a',
    // NUL, 'b', '|' make 12.
    const std::string body("f|2|r|s|a\0b|", 12);
    // The header is spelled "Content-length", with a lower-case l.
    tessim_test::LoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-length: 12\r\n\r\n" + body);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    TolvexHttp http(host.c_str(), "1", "/");
    ASSERT_EQ(http.sendByGet(("http://" + host + "/").c_str(), "b=x"), 1);
    ASSERT_TRUE(runRequest(http));
    ASSERT_FALSE(http.IsErrorOccurred()) << http.GetSocket()->GetFailure();
    // A length of 12 shows the body was not cut at the zero byte.
    ASSERT_EQ(http.GetResponseLen(), 12);
    EXPECT_EQ(std::string(http.GetResponse(), 12), body);
}

TEST(NetTolvexSocket, ARefusedConnectionIsAnError)
{
    // A port that was just free and has no listener.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    TolvexHttp http(host.c_str(), "1", "/");
    ASSERT_EQ(http.sendByGet(("http://" + host + "/").c_str(), "b=x"), 1);
    ASSERT_TRUE(runRequest(http));
    EXPECT_TRUE(http.IsErrorOccurred());
    EXPECT_EQ(http.GetSocket()->GetConnectState(), TolvexSocket::CONNECT_FAILED);
}

TEST(NetTolvexSocket, StartClosesTheConnectionOfTheRequestItReplaces)
{
    // In Silent mode the server never replies, so the request stays waiting in STATE_RECEIVE.
    tessim_test::LoopbackHttpServer server("", tessim_test::LoopbackHttpServer::Mode::Silent);
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    TolvexHttp http(host.c_str(), "1", "/");
    ASSERT_EQ(http.sendByGet(("http://" + host + "/").c_str(), "b=x"), 1);
    ASSERT_TRUE(pumpUntil(
        [&]()
        {
            http.UpdateRequest();
            return http.GetSocket()->GetState() == TolvexSocket::STATE_RECEIVE;
        }));
    // The descriptor of the first connection, kept to check afterwards that it was closed.
    const int old = http.GetSocket()->GetDescriptor();
    ASSERT_GE(old, 0);
    // A new send on the same object starts over at STATE_LOOKUP.
    ASSERT_EQ(http.sendByGet(("http://" + host + "/").c_str(), "b=y"), 1);
    EXPECT_EQ(http.GetSocket()->GetState(), TolvexSocket::STATE_LOOKUP);
    // F_GETFD fails with -1 on a descriptor that is not open, which shows the old connection was
    // closed.
    EXPECT_EQ(fcntl(old, F_GETFD), -1);
    http.Cancel();
    EXPECT_EQ(http.GetSocket()->GetState(), TolvexSocket::STATE_CANCELLED);
}

class NetTolvexLookup : public ::testing::Test
{
protected:
    tolvex_test::ScopedResolver resolver;
    tessim_test::TolvexWebService service;

    // Builds "name:port" for the service and starts a GET. EXPECT is used rather than ASSERT
    // because the helper returns a value.
    std::unique_ptr<TolvexHttp> request(const std::string& name)
    {
        const std::string host = name + ":" + std::to_string(service.port());
        std::unique_ptr<TolvexHttp> http(new TolvexHttp(host.c_str(), "1", "/ope/ServerConfig.php"));
        EXPECT_EQ(http->sendByGet(("http://" + host + "/ope/ServerConfig.php").c_str(),
                                  packedQuery("f|1|i|1|v|1|").c_str()),
                  1);
        return http;
    }
};

// Six distinct names take six lookups, but only four stay cached. The fifth and sixth hosts are
// still served instead of being refused or blocked.
TEST_F(NetTolvexLookup, TheCacheAnswersAgainAndNeverBlocksAFifthHost)
{
    for (const char* name : {"a.test", "b.test", "c.test", "d.test", "e.test", "f.test"})
    {
        auto http = request(name);
        ASSERT_TRUE(runRequest(*http)) << name;
        EXPECT_FALSE(http->IsErrorOccurred()) << name << ": " << http->GetSocket()->GetFailure();
    }
    EXPECT_EQ(CIPhoneSocket::CachedHostCount(), 4);
    EXPECT_EQ(TestResolver_calls(), 6);
    // A cached name connects without a new lookup.
    auto again = request("b.test");
    ASSERT_TRUE(runRequest(*again));
    EXPECT_FALSE(again->IsErrorOccurred());
    EXPECT_EQ(TestResolver_calls(), 6);
    // The blocking form resolves past the full cache too.
    char* name = ZP_API_STRNEW("g.test");
    CIPhoneSocket::TransToIp(name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "127.0.0.1");
    delete[] name;
    char* missing = ZP_API_STRNEW("nowhere.invalid");
    CIPhoneSocket::TransToIp(missing);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(NetTolvexLookup, ALookupTimeOutSpansTheClockWrapAndALaterRequestLooksUpAgain)
{
    platform::FakeClock clock;
    platform::ScopedClock use(clock);
    // Starts 1,000 ms before the clock wraps.
    setMsTime(clock, ZP_CLOCK_PERIOD_MS - 1000);
    auto http = request("slow.test");
    http->UpdateRequest();
    EXPECT_TRUE(http->IsInProgress());
    // Across the wrap: neither expired nor frozen.
    clock.advance(2000);
    http->UpdateRequest();
    EXPECT_TRUE(http->IsInProgress());
    // At 9,999 ms the lookup is still pending, and at 10,000 ms it fails.
    clock.advance(7999);
    http->UpdateRequest();
    EXPECT_TRUE(http->IsInProgress());
    clock.advance(1);
    http->UpdateRequest();
    EXPECT_TRUE(http->IsErrorOccurred());
    EXPECT_STREQ(http->GetSocket()->GetFailure(), "host lookup timed out");

    // The answer, once it comes, serves a new request; a name that does not resolve fails after its time-out.
    tolvex_test::TestResolver::release();
    ASSERT_TRUE(pumpUntil([]() { return CIPhoneSocket::CachedHostCount() == 1; }));
    auto next = request("slow.test");
    ASSERT_TRUE(runRequest(*next));
    EXPECT_FALSE(next->IsErrorOccurred());

    auto missing = request("nowhere.invalid");
    missing->UpdateRequest();
    // The first resolver call was slow.test, and the later slow.test request was served from the
    // cache. A count of 2 therefore means the lookup for nowhere.invalid has run.
    ASSERT_TRUE(pumpUntil([&]() { return TestResolver_calls() >= 2; }));
    missing->UpdateRequest();
    // A failed lookup does not end the request early; it ends only when its time-out expires.
    EXPECT_TRUE(missing->IsInProgress());
    clock.advance(10000);
    missing->UpdateRequest();
    EXPECT_TRUE(missing->IsErrorOccurred());
}

TEST(NetTolvexSocket, AConnectThatNeverCompletesTimesOutAcrossTheWrap)
{
    // A listener whose backlog is full: further connections wait in SYN_SENT, on loopback only.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i)
    {
        const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(f);
    }
    usleep(100000);

    platform::FakeClock clock;
    platform::ScopedClock use(clock);
    // The connect starts 5,000 ms before the wrap, so its time-out falls across it.
    setMsTime(clock, ZP_CLOCK_PERIOD_MS - 5000);
    const std::string host = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    TolvexHttp http(host.c_str(), "1", "/");
    ASSERT_EQ(http.sendByGet(("http://" + host + "/").c_str(), "b=x"), 1);
    // Past the lookup (a thread even for a dotted address) to the pending connect.
    pumpUntil(
        [&]()
        {
            http.UpdateRequest();
            return http.GetSocket()->GetState() != TolvexSocket::STATE_LOOKUP;
        });
    // A few more updates let the connect get under way.
    for (int i = 0; i < 5; ++i)
        http.UpdateRequest();
    if (http.GetSocket()->GetConnectState() != TolvexSocket::CONNECT_PENDING)
        GTEST_SKIP() << "this kernel completes connections past a full backlog";
    // At exactly kConnectTimeoutMs the connect is still in progress; one more millisecond fails
    // it.
    clock.advance(TolvexSocket::kConnectTimeoutMs);
    http.UpdateRequest();
    EXPECT_TRUE(http.IsInProgress());
    clock.advance(1);
    http.UpdateRequest();
    EXPECT_TRUE(http.IsErrorOccurred());
    EXPECT_STREQ(http.GetSocket()->GetFailure(), "connect timed out");
    EXPECT_EQ(http.GetSocket()->GetConnectState(), TolvexSocket::CONNECT_FAILED);
    for (int f : fillers)
        close(f);
    close(listener);
}

TEST(NetTolvexSocket, DatagramsAndAcceptedConnectionsOnLoopback)
{
    // Constructed with null arguments, these objects serve as bare UDP and TCP sockets.
    CIPhoneSocket a(nullptr, 0, nullptr), b(nullptr, 0, nullptr);
    ASSERT_EQ(a.CreateUdpSocket(), 1);
    ASSERT_EQ(b.CreateUdpSocket(), 1);
    // Binding to port 0 returns the port actually chosen.
    const int portA = a.Bind("127.0.0.1", 0);
    ASSERT_GT(portA, 0);
    ASSERT_GT(b.Bind("127.0.0.1", 0), 0);
    EXPECT_EQ(a.GetSocketPort(), portA);
    EXPECT_EQ(b.SendTo("ping", 4, "127.0.0.1", portA), 4);
    char buffer[16] = {0};
    char* from = nullptr;
    int fromPort = 0;
    // The sender's address comes back as a newly allocated string, released with `delete[]` below.
    ASSERT_EQ(a.RecvFromUnkownIP(buffer, sizeof buffer, &from, &fromPort), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_STREQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, b.GetSocketPort());
    delete[] from;

    CIPhoneSocket listener(nullptr, 0, nullptr), client(nullptr, 0, nullptr);
    ASSERT_EQ(listener.CreateTcpSocket(), 1);
    const int port = listener.Bind("127.0.0.1", 0);
    listener.Listen(4);
    // A port taken by a listener moves the binding up.
    CIPhoneSocket c(nullptr, 0, nullptr);
    ASSERT_EQ(c.CreateTcpSocket(), 1);
    // The listener already holds `port`, so Bind returns a higher port instead.
    EXPECT_GT(c.Bind("127.0.0.1", static_cast<unsigned short>(port)), port);
    ASSERT_EQ(client.CreateTcpSocket(), 1);
    // ConnectTo is polled until it reports 1, meaning the connection has completed.
    ASSERT_TRUE(pumpUntil([&]() { return client.ConnectTo("127.0.0.1", port) == 1; }));
    // Accept returns an owned socket that carries the peer's address and port.
    std::unique_ptr<TolvexSocket> peer(listener.Accept());
    ASSERT_NE(peer, nullptr);
    EXPECT_STREQ(peer->GetAcceptIP(), "127.0.0.1");
    EXPECT_EQ(peer->GetAcceptPort(), client.GetSocketPort());
}
} // namespace
