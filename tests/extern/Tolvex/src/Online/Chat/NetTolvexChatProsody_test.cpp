// The chat classes on a real connection: prosody on loopback, TLS verified against the test's own CA.
#include "../Account/AccountTestSupport.h"
#include "Chat/TolvexChat.h"
#include "ProsodyServer.h"

#include <gloox/rostermanager.h>
#include <gloox/loghandler.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
struct ChatEvents : TolvexChatObserver
{
    void OnChatConnected() override { connected = true; }
    void OnChatDisconnect(int error, int) override { disconnect = error; }
    void OnChatRoster(const char*, const char*, const char*, int) override {}
    void OnChatRosterPresence(const char*, const char*, const char*, int) override {}
    void OnChatAddBuddy(const char*) override {}
    void OnChatRemoveBuddy(const char*) override {}
    void OnChatBuddyRequest(const char* jid, const char*) override { requests.push_back(jid); }
    bool connected = false;
    int disconnect = -1;
    std::vector<std::string> requests;
};

// Keeps every message stanza as it came off the wire.
struct MessageTags : gloox::LogHandler
{
    void handleLog(gloox::LogLevel, gloox::LogArea, const std::string& xml) override
    {
        if (xml.compare(0, 8, "<message") == 0) messages.push_back(xml);
    }
    std::vector<std::string> messages;
};

class NetTolvexChatProsody : public tolvex_test::ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
    }
    gloox::Client* client(const std::string& user, const std::string& password)
    {
        gloox::Client* c = new gloox::Client(gloox::JID(user + "@localhost/test"), password, xmpp.port());
        c->setServer("127.0.0.1");
        EXPECT_TRUE(TolvexUseVerifiedTls(c, {xmpp.caFile()}));
        c->setCompression(false);
        return c;
    }
    std::unique_ptr<TolvexChat> chat(ChatEvents& events, gloox::Client* c)
    {
        std::unique_ptr<TolvexChat> t(new TolvexChat);
        t->SetChatObserver(&events);
        t->SetDomain("localhost");
        t->SetConferenceDomain("rooms.localhost");
        t->AttachClient(c);
        return t;
    }
    // Polls both sides until the predicate holds (a few real seconds at most).
    template <class Pred> bool pump(std::vector<gloox::Client*> clients, Pred done)
    {
        return tolvex_test::pumpUntil(
            [&]()
            {
                for (gloox::Client* c : clients)
                    c->recv(1000);
                return done();
            },
            8);
    }

    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}, {"bob", "hunter2"}}};
};

TEST_F(NetTolvexChatProsody, ConnectsWithAVerifiedCertificateAndInvitesIntoARoom)
{
    ChatEvents aliceEvents, bobEvents;
    gloox::Client* aliceClient = client("alice", "secret");
    gloox::Client* bobClient = client("bob", "hunter2");
    MessageTags bobMessages;
    bobClient->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlIncoming,
                                                &bobMessages);
    auto alice = chat(aliceEvents, aliceClient);
    auto bob = chat(bobEvents, bobClient);
    ASSERT_TRUE(aliceClient->connect(false));
    ASSERT_TRUE(bobClient->connect(false));
    ASSERT_TRUE(pump({aliceClient, bobClient}, [&] { return aliceEvents.connected && bobEvents.connected; }))
        << "see " << xmpp.folder();
    EXPECT_TRUE(alice->IsConnected());

    std::unique_ptr<TolvexChatRoom> room(alice->CreateChatRoom("Cup7", "Alice"));
    EXPECT_EQ(room->GetRoomAddress(), "cup7@rooms.localhost");
    // The library counts the room as joined once the join is sent; the room's information reply carries its
    // occupants only once the server made the room, and an invitation before that would be dropped.
    ASSERT_TRUE(room->GetRoom()->joined());
    room->GetRoom()->getRoomInfo();
    ASSERT_TRUE(pump({aliceClient, bobClient}, [&] { return room->GetRoom()->occupants() == 1; }));
    room->Invite("bob", "play with me", "Alice A.");
    ASSERT_TRUE(pump({aliceClient, bobClient}, [&] { return !bobMessages.messages.empty(); }));
    const std::string& invitation = bobMessages.messages.back();
    EXPECT_TRUE(tolvex_test::contains(invitation, "cup7@rooms.localhost")) << invitation;
    EXPECT_TRUE(tolvex_test::contains(invitation, "<reason>play with me</reason>")) << invitation;

    // A subscription request with nothing pending reaches the observer with the bare address.
    bobClient->rosterManager()->subscribe(gloox::JID("alice@localhost"));
    ASSERT_TRUE(pump({aliceClient, bobClient}, [&] { return !aliceEvents.requests.empty(); }));
    EXPECT_EQ(aliceEvents.requests[0], "bob@localhost");
    alice->Update();
    aliceClient->disconnect();
    EXPECT_FALSE(alice->IsConnected());
}

// The server keeps no password as it was given, none reaches a command line (which every local user reads
// in ps), and its folder (the key, the accounts, the logs) is the test's user's alone. prosodyctl is found on
// the PATH, where a stand-in writes down its arguments before it runs the real one.
TEST_F(NetTolvexChatProsody, KeepsNoPasswordInTheClearAndNothingForOtherUsers)
{
    tessim_test::TempDir tools;
    const std::string arguments = tools.file("arguments");
    std::ofstream(tools.file("prosodyctl")) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << arguments
                                            << "'\nexec /usr/bin/prosodyctl \"$@\"\n";
    chmod(tools.file("prosodyctl").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (tools.path() + ":" + path).c_str(), 1);
    tessim_test::ProsodyServer server{{{"carol", "pw carol 9Xz"}}};
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(server.ok()) << server.error();

    ChatEvents events;
    gloox::Client* c = new gloox::Client(gloox::JID("carol@localhost/test"), "pw carol 9Xz", server.port());
    c->setServer("127.0.0.1");
    EXPECT_TRUE(TolvexUseVerifiedTls(c, {server.caFile()}));
    c->setCompression(false);
    auto carol = chat(events, c);
    ASSERT_TRUE(c->connect(false));
    ASSERT_TRUE(pump({c}, [&] { return events.connected; })) << "see " << server.folder();
    c->disconnect();

    std::stringstream given;
    given << std::ifstream(arguments).rdbuf();
    EXPECT_TRUE(tolvex_test::contains(given.str(), "carol\n")) << given.str();
    EXPECT_FALSE(tolvex_test::contains(given.str(), "pw carol 9Xz")) << given.str();
    namespace fs = std::filesystem;
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(server.folder()).permissions() & others, fs::perms::none) << server.folder();
    for (const auto& entry : fs::recursive_directory_iterator(server.folder()))
    {
        if (!entry.is_regular_file()) continue;
        std::stringstream content;
        content << std::ifstream(entry.path()).rdbuf();
        EXPECT_FALSE(tolvex_test::contains(content.str(), "pw carol 9Xz")) << entry.path();
        if (tolvex_test::contains(content.str(), "PRIVATE KEY"))
        {
            EXPECT_EQ(entry.status().permissions() & others, fs::perms::none) << entry.path();
        }
    }
}

TEST_F(NetTolvexChatProsody, ACertificateFromAnUntrustedAuthorityIsRefused)
{
    ChatEvents events;
    gloox::Client* c = client("alice", "secret");
    // The system store does not know the test's authority.
    EXPECT_TRUE(TolvexUseVerifiedTls(c, {}));
    auto alice = chat(events, c);
    ASSERT_TRUE(c->connect(false));
    ASSERT_TRUE(pump({c}, [&] { return events.disconnect != -1; }));
    EXPECT_FALSE(events.connected);
    EXPECT_EQ(events.disconnect, gloox::ConnTlsFailed);
}
} // namespace
