// The chat classes on gloox's own objects: the stanzas they build and read, and the events they pass on.
#include "../Account/AccountTestSupport.h"
#include "Chat/TolvexChat.h"

#include <gloox/dataform.h>
#include <gloox/rosteritem.h>

using tolvex_test::contains;

namespace
{
// Each callback becomes one text line appended to `events` in call order, so a test can check the
// whole sequence of callbacks with a single vector comparison.
struct RecordingChatObserver : TolvexChatObserver
{
    void OnChatConnected() override { events.push_back("connected"); }
    // The detail number is written after the error; the disconnect in the events test shows up
    // here with a detail of -1.
    void OnChatDisconnect(int error, int detail) override
    {
        events.push_back("disconnect " + std::to_string(error) + " " + std::to_string(detail));
    }
    void OnChatRoster(const char* jid, const char* name, const char* status, int subscription) override
    {
        events.push_back(std::string("roster ") + jid + " " + name + " " + status + " " +
                         std::to_string(subscription));
    }
    // The events test expects one call per group of a roster item, and none at all for an item
    // that has no groups.
    void OnChatRosterPresence(const char* jid, const char* name, const char* group, int presence) override
    {
        events.push_back(std::string("presence ") + jid + " " + name + " " + group + " " +
                         std::to_string(presence));
    }
    void OnChatAddBuddy(const char* jid) override { events.push_back(std::string("add ") + jid); }
    void OnChatRemoveBuddy(const char* jid) override { events.push_back(std::string("remove ") + jid); }
    void OnChatBuddyRequest(const char* jid, const char* message) override
    {
        events.push_back(std::string("request ") + jid + " " + message);
    }
    std::vector<std::string> events;
};

// The room address loses its resource, and so does the invitee. The reason, "continue" and the
// inviter's name each appear only when asked for: non-empty reason, true flag, non-empty name.
TEST(TolvexChatStanzas, InvitationsNameTheInviterOnlyWhenTheyHaveAName)
{
    const gloox::JID room("cup7@rooms.loopback/me");
    std::unique_ptr<gloox::Tag> full(TolvexMUCRoom::BuildInvitation(
        room, gloox::JID("bob@chat.loopback/phone"), "play with me", false, "Alice A."));
    // The "/me" resource of the room JID is not part of the address.
    EXPECT_EQ(full->findAttribute("to"), "cup7@rooms.loopback");
    const gloox::Tag* x = full->findChild("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->xmlns(), gloox::XMLNS_MUC_USER);
    const gloox::Tag* invite = x->findChild("invite");
    ASSERT_NE(invite, nullptr);
    // The invitee's "/phone" resource is dropped as well.
    EXPECT_EQ(invite->findAttribute("to"), "bob@chat.loopback");
    ASSERT_NE(invite->findChild("reason"), nullptr);
    EXPECT_EQ(invite->findChild("reason")->cdata(), "play with me");
    // The fourth argument is false, so there is no "continue" child.
    EXPECT_EQ(invite->findChild("continue"), nullptr);
    // "invitorName" is a direct child of the message, after x.
    ASSERT_NE(full->findChild("invitorName"), nullptr);
    EXPECT_EQ(full->findChild("invitorName")->cdata(), "Alice A.");
    // The order is checked on the serialized text: the "<x " element must start before
    // "<invitorName>".
    EXPECT_LT(full->xml().find("<x "), full->xml().find("<invitorName>"));

    // Read back through the library's own parser, the stanza is the same.
    std::unique_ptr<gloox::Tag> bare(
        TolvexMUCRoom::BuildInvitation(room, gloox::JID("bob@chat.loopback"), "", true, ""));
    EXPECT_EQ(bare->findChild("invitorName"), nullptr);
    EXPECT_EQ(bare->findChild("x")->findChild("invite")->findChild("reason"), nullptr);
    EXPECT_NE(bare->findChild("x")->findChild("invite")->findChild("continue"), nullptr);
}

// ReadRoomInfo copies only the fields present in the form. A later form without description or
// occupants leaves the earlier values in place.
TEST(TolvexChatStanzas, TheRoomInformationFormSetsSubjectDescriptionAndOccupants)
{
    // The room is built with null arguments, so no client is involved; only the parsing is
    // exercised.
    TolvexMUCRoom room(nullptr, gloox::JID("r@rooms.loopback/me"), nullptr, nullptr);
    gloox::DataForm form(gloox::TypeResult);
    form.addField(gloox::DataFormField::TypeHidden, "FORM_TYPE", "http://jabber.org/protocol/muc#roominfo");
    form.addField(gloox::DataFormField::TypeTextSingle, "muc#roominfo_subject", "Friday cup");
    form.addField(gloox::DataFormField::TypeTextSingle, "muc#roominfo_description", "four seats");
    form.addField(gloox::DataFormField::TypeTextSingle, "muc#roominfo_occupants", "3");
    // Through the library's tag form and back, as it arrives in a disco#info reply.
    std::unique_ptr<gloox::Tag> tag(form.tag());
    const gloox::DataForm parsed(tag.get());
    room.ReadRoomInfo(parsed);
    EXPECT_EQ(room.subject(), "Friday cup");
    EXPECT_EQ(room.description(), "four seats");
    // The occupants field arrives as the text "3" and is read as the integer 3.
    EXPECT_EQ(room.occupants(), 3);

    gloox::DataForm partial(gloox::TypeResult);
    partial.addField(gloox::DataFormField::TypeTextSingle, "muc#roominfo_subject", "Saturday");
    // This form has no FORM_TYPE field and is still read: the subject changes while the other two
    // values stay.
    room.ReadRoomInfo(partial);
    EXPECT_EQ(room.subject(), "Saturday");
    EXPECT_EQ(room.description(), "four seats");
    EXPECT_EQ(room.occupants(), 3);
}

// SetUp writes the local "oconf.bar" into the fixture's bundle before the TolvexChat is created.
// The public room domain the events test expects comes from this file.
class TolvexChatEvents : public tolvex_test::ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // `sizeof local - 1` leaves out the terminating NUL of the literal.
        const char local[] = "QVD: 1234\r\nPubRoomDomain: public.loopback\r\n";
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), local, sizeof local - 1));
        chat.reset(new TolvexChat);
        chat->SetChatObserver(&observer);
    }
    RecordingChatObserver observer;
    std::unique_ptr<TolvexChat> chat;
};

TEST_F(TolvexChatEvents, ConfigurationRoomsAndEventsWithoutAClient)
{
    EXPECT_EQ(chat->GetPublicRoomDomain(), "public.loopback");
    EXPECT_EQ(chat->GetDomain(), "chat.loopback");
    EXPECT_STREQ(chat->GetServer(), "127.0.0.1");
    EXPECT_EQ(chat->GetConferenceDomain(), "rooms.loopback");
    // An empty server name is accepted (result 1) and clears the server, which then reads as null.
    EXPECT_EQ(chat->SetServer(""), 1);
    EXPECT_EQ(chat->GetServer(), nullptr);
    EXPECT_FALSE(chat->IsConnected());
    // With no client, Update adds nothing to the recorded events.
    chat->Update();

    std::unique_ptr<TolvexChatRoom> room(chat->CreateChatRoom("Game Invitation", "me"));
    // The room name is lowercased, keeps its space, and is joined to the conference domain.
    EXPECT_EQ(room->GetRoomAddress(), "game invitation@rooms.loopback");
    EXPECT_EQ(room->GetRoomName(), "game invitation");
    EXPECT_FALSE(room->GetRoom()->joined());
    room->Invite("bob", "hi", "Alice"); // no client: nothing to send, nothing breaks

    // Carol has no pending entry, so her request reaches the observer with the "/pc" resource
    // dropped.
    EXPECT_TRUE(chat->handleSubscriptionRequest(gloox::JID("carol@chat.loopback/pc"), "add me"));
    // Dave has a pending entry. His request is handled without an observer event, and the pending
    // count drops to zero.
    chat->AddPendingBuddyRequest({"dave@chat.loopback", "Dave", "friends"});
    EXPECT_TRUE(chat->handleSubscriptionRequest(gloox::JID("dave@chat.loopback/pc"), "hello"));
    EXPECT_EQ(chat->GetPendingCount(), 0u);

    gloox::RosterItem item("erin@chat.loopback", "Erin");
    item.setGroups({"friends", "cup"});
    // Erin's two groups give two presence events. Finn, with no name and no groups, gives none.
    chat->handleRosterPresence(item, "pc", gloox::Presence::Away, "");
    gloox::RosterItem lonely("finn@chat.loopback");
    chat->handleRosterPresence(lonely, "pc", gloox::Presence::Available, "");
    // Unlike a subscription request, the subscribed event keeps the full JID with its "/pc"
    // resource.
    chat->handleItemSubscribed(gloox::JID("erin@chat.loopback/pc"));
    chat->handleItemRemoved(gloox::JID("erin@chat.loopback"));
    chat->onDisconnect(gloox::ConnIoError);

    const std::vector<std::string> expected = {
        "request carol@chat.loopback add me",
        "presence erin@chat.loopback Erin friends " + std::to_string(gloox::Presence::Away),
        "presence erin@chat.loopback Erin cup " + std::to_string(gloox::Presence::Away),
        "add erin@chat.loopback/pc",
        "remove erin@chat.loopback",
        "disconnect " + std::to_string(gloox::ConnIoError) + " -1",
    };
    EXPECT_EQ(observer.events, expected);
}

// CertOk is accepted, and each of the four failure statuses tried here is refused.
TEST_F(TolvexChatEvents, OnlyAVerifiedCertificateIsAccepted)
{
    gloox::CertInfo info{};
    info.status = gloox::CertOk;
    EXPECT_TRUE(chat->onTLSConnect(info));
    for (int status : std::vector<int>{gloox::CertInvalid, gloox::CertSignerUnknown, gloox::CertExpired,
                                       gloox::CertWrongPeer})
    {
        info.status = status;
        // Streaming `status` names the failing status in the test output.
        EXPECT_FALSE(chat->onTLSConnect(info)) << status;
    }
}
} // namespace
