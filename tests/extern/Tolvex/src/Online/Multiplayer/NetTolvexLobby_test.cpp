// The lobby client against the loopback lobby server: a whole session with the bytes of every request, the
// reply time-outs and the keep-alive on the injected clock, and a server that falls silent, cuts the
// connection or sends garbage.
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "LobbyTestSupport.h"
#include "TestSupport.h"
#include "TolvexLobbyServer.h"
#include "../Common/TolvexTestSupport.h"
#include "platform/Clock.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

using lobby_test::RecordingLobbyObserver;
using tolvex_test::pumpUntil;

namespace
{
// Each test gets a fresh temporary configuration directory, a loopback lobby server, a fake clock
// installed for the fixture's whole life and a client named "ab".
class NetTolvexLobby : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // All settings are saved, because configDir is pointed at the temporary bundle and has to
        // be restored in TearDown.
        saved = tolvex::settings();
        tolvex::settings().configDir = bundle.path();
        // GAME_PARAM_COUNT 2 with types 1|2 defines the parameter table that
        // CLobbyParameterAndQuery reads in the session test.
        const std::string conf = "QVD: 1234\r\nGAME_PARAM_COUNT: 2\r\nGAME_PARAM_TYPE: 1|2\r\n";
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), conf.data(), conf.size()));
        // A positive port shows the server is listening before the client is built against its
        // address.
        ASSERT_GT(server.port(), 0);
        // A fixed time of day is set; time-outs then move only through clock.advance, never
        // through wall time.
        clock.setTimeOfDayMs(1765700000000LL);
        client.reset(new TolvexMPLobby(&observer, server.address().c_str()));
        std::snprintf(client->m_userName, sizeof client->m_userName, "%s", "ab");
    }
    void TearDown() override
    {
        // The client is destroyed first, while the server, clock and settings it was built against
        // still exist.
        client.reset();
        tolvex::settings() = saved;
    }
    // Frames until the observer has heard `count` callbacks in all.
    bool until(size_t count)
    {
        // Each poll runs one Update, so callbacks arrive from inside Update. count is a total, not
        // an increment, which is why callers pass events.size() + 1.
        return pumpUntil(
            [&]()
            {
                client->Update();
                return observer.events.size() >= count;
            });
    }
    // A few frames with time for the server to answer in between, for things that must not happen.
    void frames(int n)
    {
        // Unlike until, this has no stop condition. The sleeps are wall time and do not move the
        // fake clock.
        for (int i = 0; i < n; ++i)
        {
            client->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void establishAndLogin()
    {
        client->mpSendEstablishConnection();
        ASSERT_TRUE(until(observer.events.size() + 1));
        ASSERT_EQ(observer.last(), "established");
        // The last argument is the rejoin flag, sent here as 0.
        ASSERT_EQ(client->mpSendLobbyLogin(7, "ab", 2, 0), 1);
        ASSERT_TRUE(until(observer.events.size() + 1));
        ASSERT_EQ(observer.last(), "login ABTAGGE");
        // Status 2 means logged in; after establishing alone it is 1, as the refused-login test
        // shows.
        ASSERT_EQ(client->GetLobbyStatus(), 2);
    }

    tolvex::Settings saved;
    tessim_test::TempDir bundle;
    tessim_test::TolvexLobbyServer server;
    platform::FakeClock clock;
    // Declared after clock, so the scoped clock is removed before the fake clock is destroyed.
    platform::ScopedClock useClock{clock};
    RecordingLobbyObserver observer;
    std::unique_ptr<TolvexMPLobby> client;
};

TEST_F(NetTolvexLobby, AWholeSessionSendsEveryRequestByteForByte)
{
    tessim_test::TempDir logs;
    FILE* log = std::fopen(logs.file("debug.txt").c_str(), "w+");
    ASSERT_NE(log, nullptr);
    // Debug output goes to a temporary file so its text can be searched at the end.
    ZP_DEBUG_SET_OUTPUT(log);

    // Another player holds room 1001 for the session to join (a room closes when its host leaves it).
    RecordingLobbyObserver holderObserver;
    // A second client, "cd", with its own observer, opens room 1001 and stays in it so the main
    // client can join later.
    TolvexMPLobby holder(&holderObserver, server.address().c_str());
    std::snprintf(holder.m_userName, sizeof holder.m_userName, "%s", "cd");
    const auto holderHeard = [&](size_t count)
    {
        return pumpUntil(
            [&]()
            {
                holder.Update();
                return holderObserver.events.size() >= count;
            });
    };
    holder.mpSendEstablishConnection();
    ASSERT_TRUE(holderHeard(1));
    ASSERT_EQ(holder.mpSendLobbyLogin(8, "cd", 2, 0), 1);
    ASSERT_TRUE(holderHeard(2));
    ASSERT_EQ(holder.mpSendCreateLobby("room", 1, 1, 4, "2/4", 3, nullptr, 0, nullptr), 1);
    ASSERT_TRUE(holderHeard(3));
    ASSERT_EQ(holderObserver.last(), "created 1001");
    // The server's request record is cleared, so requests() at the end starts with the main
    // client's establish.
    server.command("clear");

    establishAndLogin();
    // The parameters of the room come from the configuration: entry 0 has type 1.
    CLobbyParameterAndQuery parameters;
    parameters.SetParameterValue(0, "abc");
    struct Step
    {
        std::function<int()> send;
        const char* event;
    };
    // The order matters: the create makes the client host of 1002, the launch and leave act on
    // that room, and the join to 999 fails with function error 16430. The join to 1001 then lists
    // the holder first.
    const Step steps[] = {
        {[&] { return client->mpSendGetLobbyListWithGameParam(5, -3, 0, nullptr, 1); }, "list 1001:room:1:2/4"},
        {[&]
         { return client->mpSendCreateLobby("room", 1, 1, 4, "2/4", 3, "hunter2secret", 13, &parameters); },
         "created 1002"},
        {[&] { return client->mpSendSetPlayerStatus(1); }, "param 40"},
        {[&] { return client->mpSendSetUserParameter("5", 1); }, "param 37"},
        {[&] { return client->mpSendLaunchLobbyGame(); }, "started"},
        {[&] { return client->mpSendLeaveLobby(); }, "left"},
        {[&] { return client->mpSendJoinLobby(999, 2, "hunter2secret", 13); }, "function 16430"},
        {[&] { return client->mpSendJoinLobby(1001, 2, "", 0); }, "joined cd/CDTAGGED ab/ABTAGGED"},
        {[&] { return client->mpSendRejoinLobby(77); }, "rejoined false rejoined 127.0.0.1:31020 1"},
        {[&] { return client->mpSendGetLobbyForNameWithGameParam("ab"); }, "list 1001:room:2:2/4"},
        {[&] { return client->mpSendCreateLobby("", 1, 1, 2, nullptr, 0, nullptr, 0, nullptr); },
         "created 1003"},
    };
    for (const Step& s : steps)
    {
        const size_t before = observer.events.size();
        ASSERT_EQ(s.send(), 1) << s.event;
        // Waiting is true right after each send and false after its callback, so only one request
        // is in flight at a time.
        EXPECT_TRUE(client->IsWaiting());
        ASSERT_TRUE(until(before + 1)) << s.event;
        EXPECT_EQ(observer.last(), s.event);
        EXPECT_FALSE(client->IsWaiting()) << s.event;
        // The client launched a room it created itself, so it is both in game and master.
        if (std::string(s.event) == "started")
        {
            EXPECT_TRUE(client->mpIsInGame());
            EXPECT_TRUE(client->mpIsMaster());
            // The game server's address comes as a push once the game is launched.
            server.command("push 50");
            ASSERT_TRUE(until(before + 2));
            EXPECT_EQ(observer.last(), "push 50 127.0.0.1:31020");
        }
    }
    // The rejoin and the final create leave the client in a room but not in a game.
    EXPECT_TRUE(client->mpIsInRoom());
    EXPECT_FALSE(client->mpIsInGame());

    // Pushes of other players in the lobby.
    const char* pushes[][2] = {{"17", "push 17 bob/BOB/1/2"},
                               {"21", "push 21 bob"},
                               {"38", "push 38 bob=7"},
                               {"41", "push 41 bob=2"},
                               {"47", "push 47 dave/DAV/1/4"}};
    for (const auto& p : pushes)
    {
        const size_t before = observer.events.size();
        server.command(std::string("push ") + p[0]);
        ASSERT_TRUE(until(before + 1)) << p[0];
        EXPECT_EQ(observer.last(), p[1]);
    }

    const size_t before = observer.events.size();
    client->mpSendDisconnect();
    ASSERT_TRUE(until(before + 1));
    EXPECT_EQ(observer.last(), "disconnected");
    // After disconnecting, status is 0, and twenty more frames must bring no further callback.
    EXPECT_EQ(client->GetLobbyStatus(), 0);
    frames(20);
    EXPECT_EQ(observer.events.size(), before + 1) << observer.last();

    // Each request is recorded as its type and its bytes in hex.
    const std::vector<std::pair<int, std::string>> sent = server.requests();
    const char* golden[] = {
        nullptr, // establish: a random number
        "000f010200000005000000070002616200",
        "0011010200000060000000050100000000"
        "0001",
        "002c"
        "0102"
        "0000000b"
        "0004726f6f6d"
        "01"
        "01"
        "0004"
        "0003322f34"
        "000d68756e74657232736563726574"
        "01"
        "00"
        "01"
        "0003"
        "616263",
        "0007010200000027"
        "01",
        "0009010200000024"
        "000135",
        "000601020000002a",
        "0006010200000013",
        "001a01020000000f"
        "000003e7"
        "02"
        "000d68756e74657232736563726574",
        "000d01020000000f"
        "000003e9"
        "02"
        "0000",
        "000a01020000002d"
        "0000004d",
        "0013010200000061"
        "00000000"
        "00"
        "00000000"
        "00026162",
        "0011"
        "0102"
        "0000000b"
        "0000"
        "01"
        "01"
        "0002"
        "0000"
        "0000"
        "00",
        nullptr, // finish: a random number
    };
    // The counts must match, golden's null ends included: fourteen entries for eleven steps plus
    // establish, login and disconnect.
    ASSERT_EQ(sent.size(), sizeof golden / sizeof golden[0]);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        if (golden[i])
        {
            EXPECT_EQ(sent[i].second, golden[i]) << "request " << i;
        }
    }
    // The random entries are checked only by type and by their leading bytes.
    EXPECT_EQ(sent.front().first, 1);
    EXPECT_EQ(sent.front().second.substr(0, 12), "000a01020000");
    EXPECT_EQ(sent.back().first, 3);
    EXPECT_EQ(sent.back().second.substr(0, 16), "000a010200000003");

    // Nothing of the passwords reached the debug output.
    ZP_DEBUG_SET_OUTPUT(stdout);
    std::fclose(log);
    const std::vector<unsigned char> text = tessim_test::readAll(logs.file("debug.txt"));
    const std::string logged(text.begin(), text.end());
    // This positive find shows that logging did happen, so the absence check below is not passed
    // by an empty file.
    EXPECT_NE(logged.find("get respone Msg type: 12"), std::string::npos);
    EXPECT_EQ(logged.find("hunter2"), std::string::npos);
}

TEST_F(NetTolvexLobby, RepliesThatDoNotComeTimeOutAfterEighteenSeconds)
{
    // Before the lobby login: 41.
    server.command("silent on");
    // The silent server records the establish request but never answers it.
    client->mpSendEstablishConnection();
    ASSERT_TRUE(pumpUntil(
        [&]()
        {
            client->Update();
            return client->GetConnection()->isConnected() && server.await(1) == 1;
        }));
    frames(3);
    // Exactly kReplyTimeoutMs of elapsed time produces nothing; one more millisecond fires the
    // time-out.
    clock.advance(TolvexMPLobby::kReplyTimeoutMs);
    frames(3);
    EXPECT_TRUE(observer.events.empty());
    clock.advance(1);
    client->Update();
    // A time-out before login reports 41, drops the status to 0 and closes the connection.
    ASSERT_EQ(observer.events, std::vector<std::string>{"network 41"});
    EXPECT_EQ(client->GetLobbyStatus(), 0);
    EXPECT_FALSE(client->GetConnection()->isConnected());

    // After it: 16434, and the client must be established again.
    server.command("silent off");
    establishAndLogin();
    server.command("silent on");
    ASSERT_EQ(client->mpSendGetLobbyListWithGameParam(1, 0, 10, nullptr, 1), 1);
    frames(3);
    clock.advance(TolvexMPLobby::kReplyTimeoutMs + 1);
    client->Update();
    // After login, the time-out code is 16434, and it is kept as the error code.
    EXPECT_EQ(observer.last(), "network 16434");
    EXPECT_EQ(client->GetErrorCode(), 16434);
    EXPECT_EQ(client->GetLobbyStatus(), 0);
    const size_t count = observer.events.size();
    frames(10);
    // The time-out is reported only once.
    EXPECT_EQ(observer.events.size(), count);
    client->mpSendEstablishConnection();
    // Status is still 0 right after the call; establishing raises it only when the reply arrives.
    EXPECT_EQ(client->GetLobbyStatus(), 0);
}

TEST_F(NetTolvexLobby, AKeepAliveGoesAfterTenSecondsWithoutASend)
{
    establishAndLogin();
    // The server has received two requests: the establish and the login.
    ASSERT_EQ(server.await(2), 2);
    // Exactly kKeepAliveMs of idle time sends nothing; one millisecond more sends the keep-alive.
    clock.advance(ConnectionLobby::kKeepAliveMs);
    frames(5);
    EXPECT_EQ(server.await(3, 200), 2) << "no keep-alive yet";
    clock.advance(1);
    client->Update();
    ASSERT_EQ(server.await(3), 3);
    EXPECT_EQ(server.requests().back().second, "0006010200000009");
    frames(10); // its reply 10 is read and reported to nobody
    // The keep-alive's reply raises no callback and sets no error code.
    EXPECT_EQ(observer.last(), "login ABTAGGE");
    EXPECT_EQ(client->GetErrorCode(), 0);

    // Requests written at least every 10 s keep it from going.
    for (int i = 0; i < 3; ++i)
    {
        // With 6000 ms between sends, the idle time never passes 10 s, so the six requests are
        // three before and three status requests of type 39.
        clock.advance(6000);
        const size_t before = observer.events.size();
        ASSERT_EQ(client->mpSendSetPlayerStatus(static_cast<unsigned char>(i)), 1);
        ASSERT_TRUE(until(before + 1));
        clock.advance(1);
    }
    frames(3);
    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 6u);
    for (size_t i = 3; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].first, 39);
}

TEST_F(NetTolvexLobby, ALostConnectionIsReportedOnce)
{
    establishAndLogin();
    server.command("cut");
    // Three events: established, login, then the lost connection as network -2.
    ASSERT_TRUE(until(3));
    EXPECT_EQ(observer.last(), "network -2");
    EXPECT_EQ(client->GetErrorCode(), -2);
    EXPECT_EQ(client->GetLobbyStatus(), 0);
    frames(20);
    EXPECT_EQ(observer.events.size(), 3u);
    // A request now is refused without a word on the wire.
    EXPECT_EQ(client->mpSendLeaveLobby(), 0);
    EXPECT_EQ(observer.last(), "network 50");

    // A server that is not there: the connect fails, once.
    TolvexMPLobby nowhere(&observer, "socket://127.0.0.1:1");
    nowhere.mpSendEstablishConnection();
    const size_t before = observer.events.size();
    ASSERT_TRUE(pumpUntil(
        [&]()
        {
            nowhere.Update();
            return observer.events.size() > before;
        }));
    EXPECT_EQ(observer.last(), "network -2");
    for (int i = 0; i < 20; ++i)
        nowhere.Update();
    EXPECT_EQ(observer.events.size(), before + 1);
}

TEST_F(NetTolvexLobby, GarbageOnTheStreamClosesTheConnection)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The largest message is read whole (an unknown type, dropped), and the stream goes on after it.
    establishAndLogin();
    // The length 0x1000 covers the 6 header bytes plus 4090 zero bytes. The unknown type raises no
    // event, so push 80 being the next event shows the stream stayed in step.
    server.command("raw 1000 0102 00000063 " + std::string(2 * 4090, '0'));
    server.command("push 80");
    ASSERT_TRUE(until(3));
    EXPECT_EQ(observer.last(), "push 80");

    // Each bad length closes the connection with a single -2, and the loop logs in again before
    // the next case, since the connection is gone.
    const Case cases[] = {
        {"a length past the largest message", "1001 0102 00000050"},
        {"a length too short for a type", "0002 0102"},
    };
    for (const Case& c : cases)
    {
        const size_t before = observer.events.size();
        server.command("raw " + c.bytes);
        ASSERT_TRUE(until(before + 1)) << c.what;
        EXPECT_EQ(observer.last(), "network -2") << c.what;
        frames(5);
        EXPECT_EQ(observer.events.size(), before + 1) << c.what;
        establishAndLogin();
    }
}

TEST_F(NetTolvexLobby, ARefusedLoginLeavesThePlayerOutOfTheLobby)
{
    // The server is told to answer with result 31, which arrives as a function error carrying that
    // code.
    server.command("result 5 31");
    client->mpSendEstablishConnection();
    ASSERT_TRUE(until(1));
    ASSERT_EQ(client->mpSendLobbyLogin(7, "ab", 2, 1), 1);
    ASSERT_TRUE(until(2));
    EXPECT_EQ(observer.last(), "function 31");
    // Status stays 1 (established), and a lobby request is refused with network 50.
    EXPECT_EQ(client->GetLobbyStatus(), 1);
    EXPECT_EQ(client->mpSendGetLobbyListWithGameParam(1, 0, 1, nullptr, 1), 0);
    EXPECT_EQ(observer.last(), "network 50");
    // The rejoin flag went as 1.
    EXPECT_EQ(server.requests().back().second, "000f010200000005000000070002616201");
}
} // namespace
