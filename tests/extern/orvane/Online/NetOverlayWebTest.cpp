// The overlay's request machinery against the loopback web service: reply heads, the ways a reply arrives,
// the request texts on the wire, time-outs on an injected clock, the host cache and replaced requests.
#include "OnlineTestSupport.h"
#include "Online/ZP_API.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvane;
using orvane_test::RecordingObserver;
using orvane_test::updateUntilIdle;

namespace
{
class NetOverlayWeb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(service.port(), 0);
        component.reset(new TolvexWebComponent);
        component->RegisterObserver(&observer);
    }
    // Sends a request text by GET from a buffer with room for the '|'.
    int get(const std::string& text)
    {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.resize(text.size() + 2, 0);
        return component->SendByGet(buffer.data());
    }

    tessim_test::TolvexWebService service;
    orvane_test::OverlayConfigFolder folder{orvane_test::overlayConfig(service.port())};
    std::unique_ptr<TolvexWebComponent> component;
    RecordingObserver observer;
};

TEST_F(NetOverlayWeb, TheReplyHeadDecidesTheObserverCall)
{
    struct Case
    {
        int function;
        const char* reply;
        const char* event; // "" for none
    } cases[] = {
        {15, "f|15|r|s|u|7|t|1", "success 15 u|7|t|1"},
        {1, "g|1|r|s|", "success 501 "},
        {15, "f|15|r|e|48|u|bob1|", "failure 15 48"},
        // A status that is neither "s" nor "e" ends the request without a call.
        {15, "f|15|r|x|", ""},
        {15, "x|15|r|s|", "network"},
        {15, "f|15|q|s|", "network"},
        {15, "<html>busy</html>", "network"},
        // A game function number past what an id can hold is a broken reply.
        {1, "g|9000000000|r|s|", "network"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        service.command("reply " + std::to_string(c.function) + " " + c.reply);
        observer.events.clear();
        ASSERT_EQ(get("f|" + std::to_string(c.function) + "|i|1234|u|77|"), 1);
        ASSERT_TRUE(updateUntilIdle(*component));
        EXPECT_EQ(observer.last(), c.event);
        EXPECT_LE(observer.events.size(), 1u);
        EXPECT_EQ(component->GetFunctionId(), -1);
    }
}

TEST_F(NetOverlayWeb, RepliesCompleteHoweverTheyArriveAndFailWhenCut)
{
    struct Case
    {
        const char* delivery;
        const char* event;
    } cases[] = {
        {"framing=length drip=0", "success 52 mail|sent|"},
        // The header in many small pieces still counts once it is whole.
        {"framing=length drip=7 drip_ms=1", "success 52 mail|sent|"},
        {"framing=length length_header=content-length", "success 52 mail|sent|"},
        // Without a length the body ends with the connection.
        {"framing=close length_header=Content-Length", "success 52 mail|sent|"},
        {"framing=length fault=cut", "network"},
        // Cut short without a length, the reply cannot tell; its head still has to be whole.
        {"framing=close fault=cut drip=0", "success 52 "},
        {"framing=chunked fault=none", "network"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delivery);
        service.command(std::string("delivery ") + c.delivery);
        observer.events.clear();
        ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
        ASSERT_TRUE(updateUntilIdle(*component));
        EXPECT_EQ(observer.events, std::vector<std::string>{c.event});
    }
}

TEST_F(NetOverlayWeb, RequestTextsOnTheWire)
{
    // A text without the closing '|' gets it in the caller's own buffer.
    char text[64] = "f|52|i|1234|u|alice";
    ASSERT_EQ(component->SendByGet(text), 1);
    EXPECT_STREQ(text, "f|52|i|1234|u|alice|");
    char* packed = SSEncDec_String2Blob(text);
    const std::string host = "127.0.0.1:" + std::to_string(service.port());
    EXPECT_EQ(component->GetHttp()->GetRequestText(), "GET http://" + host + "/ope/Orvane.php?b=" + packed +
                                                          "&v=2.1 HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    ASSERT_TRUE(updateUntilIdle(*component));
    EXPECT_EQ(observer.last(), "success 52 mail|sent|");

    char post[64] = "f|52|i|1234|u|alice|";
    ASSERT_EQ(component->SendByPost(post), 1);
    const std::string body = std::string("b=") + packed + "&v=2.1";
    EXPECT_EQ(component->GetHttp()->GetRequestText(),
              "POST http://" + host + "/ope/Orvane.php HTTP/1.1\r\nHost: " + host +
                  "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    delete[] packed;
    ASSERT_TRUE(updateUntilIdle(*component));
    EXPECT_EQ(observer.last(), "success 52 mail|sent|");
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(orvane_test::contains(requests[1], "\"method\": \"POST\"")) << requests[1];

    // A request that does not fit the 1,024-byte request is refused, never cut.
    observer.events.clear();
    EXPECT_EQ(get("f|52|i|1234|u|" + std::string(900, 'a') + "|"), 0);
    EXPECT_EQ(observer.events, std::vector<std::string>{"failure 52 -100"});
}

TEST_F(NetOverlayWeb, TimeOutAndCancelOnTheInjectedClock)
{
    platform::FakeClock clock(0, 5000000);
    platform::ScopedClock scoped(clock);
    service.command("delivery fault=silent");
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    ASSERT_TRUE(orvane_test::pumpUntil(
        [&]
        {
            component->Update();
            return component->GetHttp()->GetSocket()->GetState() == TolvexSocket::STATE_RECEIVE;
        }));
    clock.advance(18000);
    component->Update();
    EXPECT_TRUE(observer.events.empty());
    clock.advance(1);
    component->Update();
    EXPECT_EQ(observer.events, std::vector<std::string>{"timeout 52"});
    EXPECT_EQ(component->GetHttp()->GetSocket()->GetState(), TolvexSocket::STATE_CANCELLED);
    EXPECT_FALSE(component->IsBusy());

    // Cancelling a running request says nothing; cancelling a finished one changes nothing.
    observer.events.clear();
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    component->Update();
    component->Cancel();
    EXPECT_EQ(component->GetHttp()->GetSocket()->GetState(), TolvexSocket::STATE_CANCELLED);
    EXPECT_EQ(component->GetFunctionId(), -1);
    service.command("delivery fault=none");
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    ASSERT_TRUE(updateUntilIdle(*component));
    component->Cancel();
    EXPECT_EQ(component->GetHttp()->GetSocket()->GetState(), TolvexSocket::STATE_DONE);
    EXPECT_EQ(observer.events, std::vector<std::string>{"success 52 mail|sent|"});
}

TEST_F(NetOverlayWeb, HostNamesAreLookedUpOnceOffTheMainThread)
{
    orvane_test::ScopedResolver resolver;
    component->SetServiceURL(
        ("http://svc.test:" + std::to_string(service.port()) + "/ope/Orvane.php").c_str());
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    component->Update();
    // The first step only starts the lookup.
    EXPECT_EQ(component->GetHttp()->GetSocket()->GetState(), TolvexSocket::STATE_RESOLVE);
    EXPECT_TRUE(component->GetHttp()->GetSocket()->IsLookupRunning());
    ASSERT_TRUE(updateUntilIdle(*component));
    EXPECT_EQ(observer.last(), "success 52 mail|sent|");
    EXPECT_EQ(CIPhoneSocket::CachedHostCount(), 1);
    // From the cache the first step already creates the descriptor.
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    component->Update();
    EXPECT_EQ(component->GetHttp()->GetSocket()->GetState(), TolvexSocket::STATE_CONNECT);
    ASSERT_TRUE(updateUntilIdle(*component));

    // A name without an address fails once the lookup's time is up.
    platform::FakeClock clock(0, 7000000);
    platform::ScopedClock scoped(clock);
    component->SetServiceURL("http://nowhere.invalid/ope/Orvane.php");
    observer.events.clear();
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    component->Update();
    // The lookup ends without an address at once; the request waits for its time all the same.
    orvane_test::pumpUntil(
        [&]
        {
            component->Update();
            return !observer.events.empty();
        },
        1);
    clock.advance(9999);
    component->Update();
    EXPECT_TRUE(observer.events.empty());
    clock.advance(1);
    component->Update();
    EXPECT_EQ(observer.events, std::vector<std::string>{"network"});
}

TEST_F(NetOverlayWeb, ANewRequestReportsTheOneItReplaces)
{
    service.command("delivery fault=silent");
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    component->Update();
    service.command("delivery fault=none");
    ASSERT_EQ(get("f|52|i|1234|u|bob|"), 1);
    EXPECT_EQ(observer.events, std::vector<std::string>{"failure 52 -101"});
    ASSERT_TRUE(updateUntilIdle(*component));
    EXPECT_EQ(observer.last(), "success 52 mail|sent|");
}

TEST_F(NetOverlayWeb, AClosedPortIsANetworkError)
{
    component->SetServiceURL("http://127.0.0.1:1/ope/Orvane.php");
    ASSERT_EQ(get("f|52|i|1234|u|alice|"), 1);
    ASSERT_TRUE(updateUntilIdle(*component));
    EXPECT_EQ(observer.events, std::vector<std::string>{"network"});
}
} // namespace
