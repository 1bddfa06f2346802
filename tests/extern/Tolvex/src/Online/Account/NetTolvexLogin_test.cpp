// Login, keep-alive, logout and the lobby-server request against the loopback web service.
#include "Account/TolvexLogin.h"
#include "AccountTestSupport.h"
#include "Common/ZP_API.h"
#include "LoopbackHttpServer.h"

#include <chrono>
#include <cstdio>
#include <random>

using tolvex_test::contains;
using tolvex_test::RecordingObserver;
using tolvex_test::updateUntilIdle;

namespace
{
class NetTolvexLogin : public tolvex_test::ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        login.reset(new TolvexLogin);
        login->RegisterObserver(&observer);
    }
    void logIn()
    {
        ASSERT_EQ(login->SendLogin("alice", "secret", "dev-1", 0, nullptr, "en", true), 1);
        ASSERT_TRUE(updateUntilIdle(*login));
        ASSERT_TRUE(login->IsLoggedIn());
        observer.events.clear();
    }
    RecordingObserver observer;
    std::unique_ptr<TolvexLogin> login;
};

TEST_F(NetTolvexLogin, LoginSendsThePasswordOnlyInThePostBodyAndStoresTheReply)
{
    std::string log;
    {
        // Whatever the client prints while logging in must not carry the password.
        FILE* debug = std::tmpfile();
        ZP_DEBUG_SET_OUTPUT(debug);
        ASSERT_EQ(login->SendLogin("alice", "secret", "dev-1", 2, "dd", "en", true), 1);
        ASSERT_TRUE(updateUntilIdle(*login));
        ZP_DEBUG_SET_OUTPUT(stdout);
        std::rewind(debug);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, debug)) > 0)
            log.append(chunk, n);
        std::fclose(debug);
    }
    EXPECT_FALSE(contains(log, "secret"));
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0], "success 15 ");
    EXPECT_TRUE(login->IsLoggedIn());
    EXPECT_STREQ(login->GetUID(), "77");
    EXPECT_EQ(login->GetTValue(), 1);
    EXPECT_EQ(login->GetUN(), "alice");
    EXPECT_EQ(login->GetN(), "Alice");
    EXPECT_EQ(login->GetGCT(), "g1");
    EXPECT_EQ(login->GetL(), "en");

    const std::string request = lastRequest();
    EXPECT_TRUE(contains(request, "\"method\": \"POST\"")) << request;
    EXPECT_TRUE(contains(request,
                         "\"text\": \"f|15|i|1234|u|alice|p|secret|o|2|d|dd|un|1|n|1|l|en|udid|dev-1|"
                         "orvane|1|ver|2.1.0|\""))
        << request;
    // Nothing of the password is left in the files the client writes.
    for (const char* name : {"serverConfig.sav"})
    {
        const std::vector<unsigned char> bytes = tessim_test::readAll(documents.file(name));
        EXPECT_FALSE(contains(std::string(bytes.begin(), bytes.end()), "secret"));
    }

    // The next login sends the t value back; a wrong password is the service's error 49.
    ASSERT_EQ(login->SendLogin("alice", "wrong", nullptr, 0, nullptr, nullptr, false), 1);
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_TRUE(contains(lastRequest(), "|t|1|orvane|0|ver|2.1.0|")) << lastRequest();
    EXPECT_EQ(observer.events.back(), "failure 15 49");
}

TEST_F(NetTolvexLogin, ALoginThatIsNeverAnsweredTimesOut)
{
    // The service reading the request and staying silent, a socket that never answers, and one that sends
    // 3,000 bytes that never make a reply and keeps the connection open.
    using tessim_test::LoopbackHttpServer;
    std::string babble(3000, '\0');
    std::mt19937 random(73);
    for (char& c : babble)
        c = static_cast<char>(random());
    LoopbackHttpServer mute("", LoopbackHttpServer::Mode::Silent);
    LoopbackHttpServer babbler(babble, LoopbackHttpServer::Mode::ReplyAndKeepOpen);
    const struct
    {
        const char* name;
        int port; // 0: the loopback web service itself
    } cases[] = {{"silent service", 0}, {"mute socket", mute.port()}, {"babbler", babbler.port()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.port)
        {
            // The service's configuration sends the client to the other socket.
            service.command("delivery fault=none");
            service.command("set PyrellURL http://127.0.0.1:" + std::to_string(c.port) + "/ope/Pyrell.php");
            TolvexSereverConfig::Reset();
            TolvexSereverConfig config("2.1.0");
            int result = -2;
            ASSERT_EQ(config.SendGetServerConfig(result), 1);
            ASSERT_TRUE(updateUntilIdle(config));
            ASSERT_TRUE(TolvexSereverConfig::IsLoadConfig());
        }
        else
            service.command("delivery fault=silent");
        TolvexLogin quiet;
        RecordingObserver seen;
        quiet.RegisterObserver(&seen);
        ASSERT_EQ(quiet.SendLogin("alice", "secret", "dev-1", 0, nullptr, "en", true), 1);
        ASSERT_TRUE(tolvex_test::updateUntilReceiving(quiet));
        // Whatever arrives meanwhile (the babble) is read and makes no reply.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until)
            quiet.Update();
        EXPECT_TRUE(seen.events.empty());
        ASSERT_TRUE(quiet.IsEnabled());
        clock.advance(TolvexWebComponent::kRequestTimeoutMs);
        quiet.Update();
        EXPECT_TRUE(seen.events.empty());
        EXPECT_TRUE(quiet.IsEnabled());
        clock.advance(1);
        quiet.Update();
        ASSERT_EQ(seen.events.size(), 1u);
        EXPECT_EQ(seen.events[0], "timeout 15");
        EXPECT_FALSE(quiet.IsEnabled());
        EXPECT_FALSE(quiet.IsLoggedIn());
    }
}

TEST_F(NetTolvexLogin, MissingArgumentsAreRefusedWithoutTraffic)
{
    EXPECT_EQ(login->SendLogin(nullptr, "secret", nullptr, 0, nullptr, nullptr, false), 0);
    EXPECT_EQ(login->SendLogin("alice", nullptr, nullptr, 0, nullptr, nullptr, false), 0);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"failure 15 -100", "failure 15 -100"}));
    EXPECT_FALSE(login->IsEnabled());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(NetTolvexLogin, KeepAliveFallsDueNinetySecondsAfterTheLastOneAndNeverReplacesARequest)
{
    logIn();
    // A login alone does not set the keep-alive time; the lobby-server request does.
    EXPECT_EQ(login->GetLastKeepAliveTime(), 0);
    ASSERT_EQ(login->SendGetLobbyServer(), 1);
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_EQ(observer.events.back(), "success 107 127.0.0.1|31100|");
    EXPECT_TRUE(contains(lastRequest(), "\"text\": \"f|107|i|1234|u|77|\"")) << lastRequest();

    clock.advance(TolvexLogin::kKeepAliveIntervalMs);
    EXPECT_FALSE(login->ShouldSendKeepAlive());
    clock.advance(1);
    EXPECT_TRUE(login->ShouldSendKeepAlive());

    // A request is outstanding (a POST login waits without a time-out): the due keep-alive waits for it.
    ASSERT_EQ(login->SendLogin("alice", "secret", nullptr, 0, nullptr, nullptr, false), 1);
    observer.events.clear();
    EXPECT_FALSE(login->ShouldSendKeepAlive());
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"success 15 "}));
    EXPECT_EQ(login->GetTValue(), 2);

    // Then the next frame sends it, and its reply carries the new t value.
    login->Update();
    EXPECT_EQ(login->GetPendingFunctionId(), TolvexLogin::kFunctionKeepAlive);
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_EQ(observer.events.back(), "success 16 ");
    EXPECT_EQ(login->GetTValue(), 3);
    EXPECT_FALSE(login->ShouldSendKeepAlive());
}

TEST_F(NetTolvexLogin, LogoutClearsTheLoginAtOnceAndStopsTheKeepAlive)
{
    logIn();
    ASSERT_EQ(login->SendLogout(), 1);
    EXPECT_FALSE(login->IsLoggedIn());
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_EQ(observer.events.back(), "success 17 ");
    clock.advance(10 * TolvexLogin::kKeepAliveIntervalMs);
    EXPECT_FALSE(login->ShouldSendKeepAlive());
    // The service forgot the session.
    ASSERT_EQ(login->SendKeepAlive(), 1);
    ASSERT_TRUE(updateUntilIdle(*login));
    EXPECT_EQ(observer.events.back(), "failure 16 50");
}

TEST_F(NetTolvexLogin, RepliesAreReadAsTheServiceWritesThem)
{
    struct Case
    {
        int function;
        const char* reply;
        const char* event;
    };
    const Case cases[] = {
        // "n" is used up by the test for "un", so Bob is not stored.
        {15, "f|15|r|s|u|79|t|3|n|Bob|", "success 15 "},
        {15, "f|15|r|s|u|80|x|3|", "failure 15 40"},
        {15, "f|15|r|s|", "failure 15 40"},
        // A status that is neither "s" nor "e" is a failure, not silence.
        {107, "f|107|r|x|1|", "failure 107 40"},
        {11, "f|11|r|e|48|u|abcdefghijklmnopqrstuvwxyz|", "failure 11 48"},
        {95, "f|95|r|s|1^2^a|3^4^b|", "success 95 1^2^a|3^4^b|"},
        {83, "f|83|r|s|push.host|5223|h2|6000|a|b|c|", "success 83 push.host|5223|h2|6000|a|b|c|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        service.command(std::string("reply ") + std::to_string(c.function) + " " + c.reply);
        observer.events.clear();
        if (c.function == 15)
            ASSERT_EQ(login->SendLogin("alice", "secret", nullptr, 0, nullptr, nullptr, false), 1);
        else
            ASSERT_EQ(login->SendByGet(("f|" + std::to_string(c.function) + "|i|1234|u|77|").c_str()), 1);
        ASSERT_TRUE(updateUntilIdle(*login));
        EXPECT_EQ(observer.events, (std::vector<std::string>{c.event}));
    }
    EXPECT_STREQ(login->GetUID(), "80"); // read before the missing "t"
    EXPECT_TRUE(login->IsLoggedIn());    // from the first case only
    EXPECT_EQ(login->GetTValue(), 3);
    EXPECT_EQ(login->GetN(), "");
    EXPECT_STREQ(login->GetFailureUID(), "abcdefghijklmno");
    ASSERT_EQ(login->GetProducts().size(), 3u);
    EXPECT_EQ(login->GetProducts()[1].id, 3);
    EXPECT_EQ(login->GetProducts()[1].value, 4);
    EXPECT_STREQ(login->GetProducts()[1].text, "b");
    EXPECT_STREQ(login->GetProducts()[2].text, "");
    EXPECT_STREQ(login->GetPushServer().host, "push.host");
    EXPECT_EQ(login->GetPushServer().port, 5223);
    EXPECT_STREQ(login->GetPushServer().text3, "c");
}
} // namespace
