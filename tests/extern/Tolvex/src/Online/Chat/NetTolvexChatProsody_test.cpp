// The chat classes on a real connection: prosody on loopback, TLS verified against the test's own CA.
#include "../Account/AccountTestSupport.h"
#include "Chat/TolvexChat.h"
#include "ProsodyServer.h"

#include <gloox/rostermanager.h>
#include <gloox/loghandler.h>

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
