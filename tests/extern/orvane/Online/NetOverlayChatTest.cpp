// The overlay's chat on a real XMPP server: prosody on loopback with the test's own authority. Two users log
// in, see each other's presence, meet in a room, talk, invite each other, and one of them logs in twice.
#include "Online/TolvexChat.h"
#include "Online/ZP_API.h"
#include "OnlineTestSupport.h"
#include "ProsodyServer.h"
#include "platform/Clock.h"

#include <gloox/disco.h>
#include <gloox/loghandler.h>
#include <gloox/messagesession.h>
#include <gloox/rostermanager.h>

#include <gtest/gtest.h>

using namespace orvane;
using orvane_test::pumpUntil;

namespace
{
// Turns every observer callback into one text line in log, in the order the callbacks arrive, so a
// test can wait on has() for an exact line or on log.back() for the latest one. Each line is a
// fixed prefix word followed by the arguments joined by single spaces, and integers are written
// with std::to_string. A presence for bob as a friend in the group friends while available reads
// "presence bob@localhost Bob friends 1".
struct ChatEvents : TolvexObserver
{
    void OnChatConnected() override { log.push_back("connected"); }
    void OnChatDisconnect(int e) override { log.push_back("disconnect " + std::to_string(e)); }
    void OnChatRosterPresence(const char* jid, const char* name, const char* group, int presence) override
    {
        log.push_back(std::string("presence ") + jid + " " + name + " " + group + " " +
                      std::to_string(presence));
    }
    void OnChatSession(char* peer) override { log.push_back(std::string("session ") + peer); }
    void OnChatMessage(char* peer, char* body) override
    {
        log.push_back(std::string("message ") + peer + " " + body);
    }
    void OnChatAddBuddy(const char* jid) override { log.push_back(std::string("add ") + jid); }
    void OnChatBuddyRequest(const char* jid, const char* message) override
    {
        log.push_back(std::string("request ") + jid + " " + message);
    }
    void OnChatRoomInvitation(const char* room, const char* inviter, const char* reason, const char* password,
                              const char* inviterName) override
    {
        // The password and the inviter's display name are bracketed so that empty values still
        // show, e.g. "... play [] [alice]" for no password and the name alice.
        log.push_back(std::string("invitation ") + room + " " + inviter + " " + reason + " [" + password +
                      "] [" + inviterName + "]");
    }
    void OnChatRoomMessage(const char* room, const char* nick, const char* text) override
    {
        log.push_back(std::string("room message ") + room + " " + nick + " " + text);
    }
    void OnChatRoomPresence(const char* room, const char* nick, int state) override
    {
        log.push_back(std::string("room presence ") + room + " " + nick + " " + std::to_string(state));
    }
    void OnChatRoomFound(const char* jid, const char* name) override
    {
        log.push_back(std::string("found ") + jid + " " + name);
    }
    // Matches whole lines only, unlike Incoming::has, so "presence bob@localhost Bob friends 1"
    // does not match a line that ends in 12.
    bool has(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> log;
};

// Keeps what a client receives, as it came off the wire.
struct Incoming : gloox::LogHandler
{
    // Level and area are ignored; which stanzas end up here depends on the area the handler is
    // registered for (incoming in one test, outgoing in another).
    void handleLog(gloox::LogLevel, gloox::LogArea, const std::string& xml) override
    {
        stanzas.push_back(xml);
    }
    // Substring search over every recorded stanza, so a fragment such as "<decline" is enough.
    bool has(const std::string& part) const
    {
        for (const std::string& s : stanzas)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> stanzas;
};

// Each test gets its own prosody with three accounts and a client for alice and bob. Both clients
// read port and CA file from onlineSettings() no earlier than Login, so a test body can still
// change them, as the certificate test does.
class NetOverlayChat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp early and the test body does not run when the server could not
        // be started.
        if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
        onlineSettings().chatPort = xmpp.port();
        onlineSettings().chatCaFiles = {xmpp.caFile()};
        for (auto* c : {&alice, &bob})
        {
            // User domain, room domain and server address; the overlay configuration folder is
            // empty, so these calls are the only source of the domains.
            c->SetDomains("localhost", "rooms.localhost", "127.0.0.1");
        }
        // One observer takes both chat and room callbacks, so a single log keeps their relative
        // order.
        alice.m_chatObserver = alice.m_roomObserver = &aliceEvents;
        bob.m_chatObserver = bob.m_roomObserver = &bobEvents;
    }
    void TearDown() override
    {
        // Tests may already have logged out (one logs out alice twice), so Logout runs here again
        // after it and a repeated call must be harmless.
        alice.Logout();
        bob.Logout();
        // Restores default settings, so later tests, fixture or not, do not inherit this server's
        // port and CA file.
        onlineSettings() = OnlineSettings();
    }
    // Both clients are updated on every poll, because each socket is only read inside Update and a
    // condition on one client often needs the other to have answered first.
    bool pump(const std::function<bool()>& done, int seconds = 60)
    {
        return pumpUntil(
            [&]
            {
                alice.Update();
                bob.Update();
                return done();
            },
            seconds);
    }
    // Login returning true only means the attempt started; the "connected" lines confirm both
    // streams. The && stops at the first failure, so bob is not logged in if alice's Login fails.
    bool loginBoth()
    {
        // "Alice" with a capital still logs in to the account alice, whose JID is checked as
        // alice@localhost.
        return alice.Login("Alice", "secret") && bob.Login("bob", "hunter2") &&
               pump([&] { return aliceEvents.has("connected") && bobEvents.has("connected"); });
    }

    // Declared first, so the server is running before the clients and is destroyed after them.
    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}, {"bob", "hunter2"}, {"carol", "pw3"}}};
    orvane_test::OverlayConfigFolder folder{""};
    TolvexChat alice, bob;
    ChatEvents aliceEvents, bobEvents;
};

// Reads the keys exactly as spelled in the file, ChatDomian and ChatRoomDomian included.
TEST(OverlayChatConfig, DomainsComeFromTheConfigurationFile)
{
    orvane_test::OverlayConfigFolder folder("ChatServer:chat.example\nChatDomian:users.example\n"
                                            "ChatRoomDomian:rooms.example\n");
    TolvexChat chat;
    EXPECT_STREQ(chat.GetChatServer(), "chat.example");
    EXPECT_EQ(chat.GetUserDomain(), "users.example");
    EXPECT_EQ(chat.GetRoomDomain(), "rooms.example");
    // An empty ChatServer value yields a null pointer, not an empty string.
    orvane_test::OverlayConfigFolder none("ChatServer:\nChatDomian:u\n");
    TolvexChat bare;
    EXPECT_EQ(bare.GetChatServer(), nullptr);
    // Without a user domain there is nobody to log in as.
    orvane_test::OverlayConfigFolder empty("");
    TolvexChat unconfigured;
    EXPECT_FALSE(unconfigured.Login("alice", "secret"));
    EXPECT_FALSE(unconfigured.m_connected);
}

TEST_F(NetOverlayChat, PresenceOfFriendsInEveryState)
{
    ASSERT_TRUE(loginBoth()) << "see " << xmpp.folder();
    // The resource is fixed as TolvexChat and the user part is lowercased from "Alice".
    EXPECT_EQ(alice.m_client->jid().full(), "alice@localhost/TolvexChat");

    // Friendship both ways, in one group.
    alice.m_client->rosterManager()->subscribe(gloox::JID("bob@localhost"), "Bob", {"friends"});
    // The request line ends in a space because the subscription carries no message.
    ASSERT_TRUE(pump([&] { return bobEvents.has("request alice@localhost "); }));
    bob.AcceptBuddyRequest("alice@localhost", "Alice", "friends");
    // Accepting alice's request also makes bob ask for alice's presence, which is why alice now
    // sees a request from bob.
    ASSERT_TRUE(pump([&] { return aliceEvents.has("request bob@localhost "); }));
    alice.AcceptBuddyRequest("bob@localhost", "Bob", "friends");
    ASSERT_TRUE(
        pump([&] { return aliceEvents.has("add bob@localhost") && bobEvents.has("add alice@localhost"); }));
    ASSERT_TRUE(pump([&] { return aliceEvents.has("presence bob@localhost Bob friends 1"); }));

    // Presence type as set by bob and the number alice's observer reports for it; going offline
    // reports 6.
    struct Case
    {
        gloox::Presence::PresenceType type;
        int reported;
    } cases[] = {{gloox::Presence::Chat, 2},
                 {gloox::Presence::Away, 3},
                 {gloox::Presence::DND, 4},
                 {gloox::Presence::XA, 5},
                 {gloox::Presence::Available, 1}};
    for (const Case& c : cases)
    {
        // The second argument is the priority in gloox.
        bob.m_client->setPresence(c.type, 5);
        const std::string expected = "presence bob@localhost Bob friends " + std::to_string(c.reported);
        // log.back() instead of has(), because lines from earlier cases stay in the log; returning
        // to Available would otherwise match the "1" line logged before the loop.
        EXPECT_TRUE(pump([&] { return aliceEvents.log.back() == expected; })) << expected;
    }
    bob.Logout();
    EXPECT_TRUE(pump([&] { return aliceEvents.log.back() == "presence bob@localhost Bob friends 6"; }));
}

TEST_F(NetOverlayChat, RoomsMessagesAndInvitations)
{
    ASSERT_TRUE(loginBoth()) << "see " << xmpp.folder();
    std::unique_ptr<TolvexChatRoom> room(alice.CreateChatRoom("MyRoom", "alice"));
    EXPECT_EQ(room->GetRoomAddress(), "myroom@rooms.localhost");
    EXPECT_EQ(room->GetRoomName(), "myroom");
    // State 1 for the creator's own nick shows the room was joined.
    ASSERT_TRUE(pump([&] { return aliceEvents.has("room presence myroom@rooms.localhost alice 1"); }));

    // Invitee, reason and display name; the invitation reaches bob from the room JID with alice's
    // nick, with an empty password.
    room->Invite("bob", "play", "alice");
    const std::string invited =
        "invitation myroom@rooms.localhost myroom@rooms.localhost/alice play [] [alice]";
    ASSERT_TRUE(pump([&] { return bobEvents.has(invited); }))
        << (bobEvents.log.empty() ? "" : bobEvents.log.back());
    // Without a display name the screens get an empty one; a name that is not the sender's is not shown.
    room->Invite("bob", "again", nullptr);
    ASSERT_TRUE(pump(
        [&] {
            return bobEvents.has(
                "invitation myroom@rooms.localhost myroom@rooms.localhost/alice again [] []");
        }));
    // A display name that differs from the inviter's nick is replaced by the nick, so "Bank"
    // arrives as "[alice]".
    room->Invite("bob", "trust me", "Bank");
    ASSERT_TRUE(pump(
        [&]
        {
            return bobEvents.has(
                "invitation myroom@rooms.localhost myroom@rooms.localhost/alice trust me [] [alice]");
        }));

    // An invitation that does not come through the conference service is dropped.
    bob.m_client->send(TolvexMUCRoom::BuildInvitation(
        gloox::JID("alice@localhost"), gloox::JID("alice@localhost"), "forged", false, "Admin"));
    // This genuine invitation is sent after the forged stanza, so by the time bob has it the
    // forged one has had time to reach alice and be handled.
    room->Invite("bob", "last", "alice");
    ASSERT_TRUE(pump(
        [&]
        {
            return aliceEvents.log.size() &&
                   bobEvents.has(
                       "invitation myroom@rooms.localhost myroom@rooms.localhost/alice last [] [alice]");
        }));
    // No line in alice's log may carry the forged reason.
    for (const std::string& l : aliceEvents.log)
        EXPECT_EQ(l.find("forged"), std::string::npos) << l;

    // Service discovery lists the room (the server gives it no name of its own).
    bob.m_client->disco()->getDiscoItems(gloox::JID("rooms.localhost"), "", bob.GetDiscoverHandler(), 0);
    // The found line ends in a space because the room has an empty name.
    ASSERT_TRUE(pump([&] { return bobEvents.has("found myroom@rooms.localhost "); }));

    // The mixed-case address is lowercased to the same room alice created.
    std::unique_ptr<TolvexChatRoom> bobRoom(bob.AcceptRoomInvitation("MyRoom@Rooms.Localhost", "bob"));
    EXPECT_EQ(bobRoom->GetRoomAddress(), "myroom@rooms.localhost");
    ASSERT_TRUE(pump([&] { return aliceEvents.has("room presence myroom@rooms.localhost bob 1"); }));
    // The room's participant list changes only through OnParticipantPresence, which the test calls
    // itself, so one call for bob gives a count of 1.
    room->OnParticipantPresence("bob", 1);
    EXPECT_EQ(room->GetParticipantCount(), 1);

    room->SendChatMessage("hello bob");
    ASSERT_TRUE(pump([&] { return bobEvents.has("room message myroom@rooms.localhost alice hello bob"); }));

    // Presence inside the room: extended away reads as away, leaving as 5.
    struct Case
    {
        gloox::Presence::PresenceType type;
        int state;
    } cases[] = {{gloox::Presence::Chat, 2}, {gloox::Presence::XA, 3}, {gloox::Presence::DND, 4}};
    for (const Case& c : cases)
    {
        bobRoom->GetRoom()->setPresence(c.type);
        const std::string expected = "room presence myroom@rooms.localhost bob " + std::to_string(c.state);
        EXPECT_TRUE(pump([&] { return aliceEvents.log.back() == expected; })) << expected;
    }
    // Leaving the room is reported to alice as state 5.
    bobRoom->Leave();
    ASSERT_TRUE(pump([&] { return aliceEvents.log.back() == "room presence myroom@rooms.localhost bob 5"; }));
    // State 5 removes bob from the bookkeeping again, leaving 0.
    room->OnParticipantPresence("bob", 5);
    EXPECT_EQ(room->GetParticipantCount(), 0);

    // Declining goes to the room, which passes it on to the inviter.
    Incoming incoming;
    // Registered only now, so the handler records only what arrives after this point, the decline
    // among it.
    alice.m_client->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlIncoming,
                                                     &incoming);
    // RejectRoomInvitation returns 1 once the decline is sent; mixed-case room and inviter
    // addresses are accepted.
    EXPECT_EQ(bob.RejectRoomInvitation("MyRoom@rooms.localhost", "Alice@localhost", "bob"), 1);
    EXPECT_TRUE(pump([&] { return incoming.has("<decline"); }));
    // Rooms the screens still hold outlive the client without touching it.
    alice.Logout();
    bob.Logout();
    // After Logout the room is no longer attached to a client, so Leave and Invite below must do
    // nothing rather than use it.
    EXPECT_FALSE(room->GetRoom()->attached());
    room->Leave();
    room->Invite("bob", "gone", "alice");
}

TEST_F(NetOverlayChat, OneToOneSessionsAreReportedOncePerPeer)
{
    ASSERT_TRUE(loginBoth()) << "see " << xmpp.folder();
    // gloox ClientBase owns sessions created on it; the session is released with
    // disposeMessageSession at the end of the test.
    gloox::MessageSession* toAlice =
        new gloox::MessageSession(bob.m_client, gloox::JID("alice@localhost/TolvexChat"));
    toAlice->send("hello");
    ASSERT_TRUE(pump([&] { return aliceEvents.has("message bob@localhost hello"); }));
    EXPECT_TRUE(aliceEvents.has("session bob@localhost"));
    // A second session from the same peer takes the first one's place without a second report.
    alice.GetSessionHandler()->handleMessageSession(
        new gloox::MessageSession(alice.m_client, gloox::JID("bob@localhost/other")));
    EXPECT_EQ(alice.GetSessionHandler()->Count(), 1u);
    int sessions = 0;
    for (const std::string& l : aliceEvents.log)
        sessions += l.compare(0, 8, "session ") == 0;
    EXPECT_EQ(sessions, 1);
    bob.m_client->disposeMessageSession(toAlice);
}

TEST_F(NetOverlayChat, ASecondLoginEndsTheFirstWithAConflict)
{
    ASSERT_TRUE(loginBoth()) << "see " << xmpp.folder();
    std::unique_ptr<TolvexChatRoom> room(alice.CreateChatRoom("cup", "alice"));
    ASSERT_TRUE(pump([&] { return aliceEvents.has("room presence cup@rooms.localhost alice 1"); }));

    // A third client logs in as alice with the same fixed resource, so the server ends the older
    // stream with a conflict.
    TolvexChat again;
    ChatEvents againEvents;
    again.m_chatObserver = again.m_roomObserver = &againEvents;
    again.SetDomains("localhost", "rooms.localhost", "127.0.0.1");
    ASSERT_TRUE(again.Login("alice", "secret"));
    ASSERT_TRUE(pump(
        [&]
        {
            // pump updates only alice and bob, so the new client has to be updated inside the
            // condition.
            again.Update();
            return againEvents.has("connected") && !alice.m_connected;
        }));
    // The disconnect reason is gloox's ConnStreamError and the stream error kept by alice is
    // StreamErrorConflict.
    EXPECT_TRUE(aliceEvents.has("disconnect " + std::to_string(gloox::ConnStreamError)));
    EXPECT_EQ(alice.GetLastStreamError(), gloox::StreamErrorConflict);

    // The room of the lost connection is left and invited from without sending anything.
    room->Leave();
    EXPECT_FALSE(room->GetRoom()->joined());
    EXPECT_FALSE(room->GetRoom()->attached());
    room->Invite("bob", "nothing goes out", "alice");
    room.reset();
    alice.Logout();
    again.Logout();
}

TEST_F(NetOverlayChat, AKeepAliveSpaceEveryThreeMinutes)
{
    // The scoped clock replaces the platform clock for this test, so advance() alone moves the
    // keep-alive timer.
    platform::FakeClock clock(0, 1000000);
    platform::ScopedClock scoped(clock);
    ASSERT_TRUE(loginBoth()) << "see " << xmpp.folder();
    Incoming outgoing;
    alice.m_client->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlOutgoing,
                                                     &outgoing);
    // Exactly 180000 after login is not yet due: nothing goes out.
    clock.advance(180000);
    alice.Update();
    EXPECT_TRUE(outgoing.stanzas.empty());
    // One more step and a single space is sent as the whole outgoing stanza.
    clock.advance(1);
    alice.Update();
    EXPECT_EQ(outgoing.stanzas, std::vector<std::string>{" "});
    // Another 1000 later nothing else goes out, because the timer restarted when the space was
    // sent.
    clock.advance(1000);
    alice.Update();
    EXPECT_EQ(outgoing.stanzas.size(), 1u);
}

TEST_F(NetOverlayChat, AServerCertificateFromAnUnknownAuthorityIsRefused)
{
    // The system's store does not know the test's authority.
    onlineSettings().chatCaFiles.clear();
    ASSERT_TRUE(alice.Login("alice", "secret"));
    ASSERT_TRUE(pump([&] { return !alice.m_connected; }));
    // The only line logged is the TLS failure, so no "connected" line came first.
    EXPECT_EQ(aliceEvents.log,
              std::vector<std::string>{"disconnect " + std::to_string(gloox::ConnTlsFailed)});
}

TEST(OverlayChatRooms, ParticipantsAndTheRoomList)
{
    TolvexChat chat;
    // No server address and no Login: no client exists, so the room calls below send nothing.
    chat.SetDomains("localhost", "rooms.localhost", nullptr);
    // Rooms without a client: nothing is sent, the bookkeeping works all the same.
    TolvexChatRoom room(&chat, "r@rooms.localhost", "r", "me");
    // A state other than 1 for a nick not yet listed is ignored, so the count stays 0.
    room.OnParticipantPresence("ann", 2);
    EXPECT_EQ(room.GetParticipantCount(), 0);
    room.OnParticipantPresence("ann", 1);
    room.OnParticipantPresence("bo", 1);
    // Updates ann's state in place; the 9 after it changes nothing, so ann keeps 4.
    room.OnParticipantPresence("ann", 4);
    room.OnParticipantPresence("ann", 9);
    ASSERT_EQ(room.GetParticipantCount(), 2);
    EXPECT_EQ(room.GetParticipant(0)->state, 4);
    // Index equal to the count returns null.
    EXPECT_EQ(room.GetParticipant(2), nullptr);
    // State 5 removes ann, and bo moves up to index 0.
    room.OnParticipantPresence("ann", 5);
    EXPECT_EQ(room.GetParticipant(0)->nick, "bo");
    EXPECT_EQ(room.RemoveParticipant("zed"), 0);

    // Rooms are kept ordered by key: added as b, a, c, the first is a.
    TolvexChatRoomList list;
    list.Add("b", new TolvexChatRoom(&chat, "b@x", "b", "me"));
    list.Add("a", new TolvexChatRoom(&chat, "a@x", "a", "me"));
    list.Add("c", new TolvexChatRoom(&chat, "c@x", "c", "me"));
    EXPECT_EQ(list.Get(0)->GetRoomName(), "a");
    EXPECT_EQ(list.Find("zz"), nullptr);
    EXPECT_EQ(list.Count(), 3);
    // Remove returns the room now first, or null when the key is missing or the list is empty:
    // removing a leaves b,c and returns b; removing c leaves b and returns b; removing b returns
    // null.
    EXPECT_EQ(list.Remove("a")->GetRoomName(), "b");
    EXPECT_EQ(list.Remove("c")->GetRoomName(), "b");
    EXPECT_EQ(list.Remove("nope"), nullptr);
    EXPECT_EQ(list.Remove("b"), nullptr);
    EXPECT_EQ(list.Count(), 0);

    // A room may outlive its chat.
    std::unique_ptr<TolvexChatRoom> orphan;
    {
        TolvexChat gone;
        orphan.reset(gone.CreateChatRoom("Left", "me"));
    }
    orphan->Invite("bob", "hello", "me");
    orphan->Leave();
    EXPECT_FALSE(orphan->GetRoom()->joined());

    // ToLower writes at most 63 characters plus the terminator: 100 'A' become 63 'a'.
    char lowered[TolvexChat::kNameSize];
    TolvexChat::ToLower(std::string(100, 'A').c_str(), lowered);
    EXPECT_EQ(std::string(lowered), std::string(63, 'a'));
}

TEST(OverlayChatRooms, TheInvitationStanza)
{
    // The room JID loses its resource and the invitee becomes the bare b@u; reason and continue go
    // inside invite, the inviter's name outside x.
    std::unique_ptr<gloox::Tag> with(
        TolvexMUCRoom::BuildInvitation(gloox::JID("r@rooms/me"), gloox::JID("b@u/x"), "play", true, "Ann"));
    EXPECT_EQ(with->xml(),
              "<message to='r@rooms'><x xmlns='http://jabber.org/protocol/muc#user'><invite "
              "to='b@u'><reason>play</reason><continue/></invite></x><invitorName>Ann</invitorName>"
              "</message>");
    // An empty reason, no continue and an empty name leave an empty invite element and no name
    // element.
    std::unique_ptr<gloox::Tag> without(
        TolvexMUCRoom::BuildInvitation(gloox::JID("r@rooms"), gloox::JID("b@u"), "", false, ""));
    EXPECT_EQ(without->xml(), "<message to='r@rooms'><x xmlns='http://jabber.org/protocol/muc#user'><invite "
                              "to='b@u'/></x></message>");
}
} // namespace
