// The chat screen and the chat invitations as the player meets them: the real host on Mesa, touches in the
// 480 x 320 layout, the loopback web service behind the overlay's services, and prosody on loopback with the
// user's chat and one or two more real chat clients (bob, carol) in the rooms.
#include "OverlayMesaFixture.h"
#include "OverlayPicture.h"
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateChat.h"
#include "NEW_STYLE_Game/OrvaneStateChatInvitation.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "ProsodyServer.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gloox/loghandler.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using orvane::TolvexChatRoom;

namespace
{
// What a second chat client (bob, carol) hears.
struct Peer : orvane::TolvexObserver
{
    // LoginPeer waits for exactly this line, so a peer counts as logged in only once its own
    // client reports the connection.
    void OnChatConnected() override { log.push_back("connected"); }
    // Only the room, the reason and the inviter's name are kept, as "invitation ROOM REASON
    // [NAME]"; the invitation test builds the same line from the localized reason and "alice".
    void OnChatRoomInvitation(const char* room, const char*, const char* reason, const char*,
                              const char* name) override
    {
        log.push_back(std::string("invitation ") + room + " " + reason + " [" + name + "]");
    }
    void OnChatRoomMessage(const char* room, const char* nick, const char* text) override
    {
        log.push_back(std::string("message ") + room + " " + nick + " " + text);
    }
    void OnChatRoomPresence(const char* room, const char* nick, int state) override
    {
        // The state is logged as a number: the tests wait for 1 when someone enters a room and for
        // 5 once they have left it.
        log.push_back(std::string("presence ") + room + " " + nick + " " + std::to_string(state));
    }
    // Matches a whole line exactly, unlike Incoming::has, which looks for a substring in any
    // stanza.
    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Each peer owns its own client; SetUp points both of its observers at the Peer, so every
    // callback lands in log.
    orvane::TolvexChat chat;
    std::vector<std::string> log;
};

// Collects the raw XML that bob's client logs as incoming, so a test can see a stanza that fires
// no observer callback, such as a decline.
struct Incoming : gloox::LogHandler
{
    void handleLog(gloox::LogLevel, gloox::LogArea, const std::string& xml) override
    {
        // Every logged stanza is kept until a test clears the vector, as the ninth-room check does
        // before it waits for a fresh decline.
        stanzas.push_back(xml);
    }
    bool has(const std::string& part) const
    {
        for (const std::string& s : stanzas)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> stanzas;
};

// Stands in for screens the chat code switches to (hub, friends, disconnect), reporting only the
// screen id it was built with, so host->GetCurState()->State() tells the tests which one is on
// top.
class StandIn : public OrvaneState
{
public:
    StandIn(OrvaneStateHandler* h, int id) : OrvaneState(h, false), m_id(id) {}
    void SwitchState() override {}
    int State() override { return m_id; }
    bool IsProcess() override { return false; }
    // Open casts the first screen to StandIn and pumps until this flag is set, which is how it
    // knows alice's chat login finished.
    void OnChatConnected() override { connected = true; }
    bool connected = false;

private:
    int m_id;
};

// The friends screen in picking mode: the test writes the chosen name and pops it.
class Picker : public StandIn
{
public:
    // The buffer is the one the chat screen passed to the friends maker; the test plays the user
    // by filling it.
    Picker(OrvaneStateHandler* h, char* buffer) : StandIn(h, kOvnScreenFriends), name(buffer) {}
    void Pick(const char* friendName)
    {
        // The name goes into the screen's buffer before the pop, so the chat screen finds it there
        // once it is back on top.
        std::strcpy(name, friendName);
        m_pHandler->PopOrvaneState(true);
    }
    char* name;
};

// The friend list as the service gives it: bob online with German, carol offline with French.
const char* const kFriends =
    "f|61|r|s|x|2|y|x^bob^DE^4.5,2,10^120^2^Tessim^3^DE^s1:2^x|y^carol^FR^3.0,1,8^80^0^^0^FR^c5^|";

// Runs the real overlay host on Mesa with a prosody server on loopback; every test gets a fresh
// server, fresh peers and screen makers that record or stand in for the screens outside the chat.
class GLOverlayChat : public orvane_test::OverlayMesa
{
protected:
    void SetUp() override
    {
        // Without a working prosody there is nothing to connect to, so the test is skipped with
        // the server's reason rather than failing.
        if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
        // The chat server and domains point at loopback, matching the domains the peers are given
        // below.
        SetUpOverlay("ChatServer:127.0.0.1\nChatDomian:localhost\nChatRoomDomian:rooms.localhost\n");
        // The port is whichever one this test's prosody was started on, and its CA file is the
        // only one trusted for the TLS connection.
        orvane::onlineSettings().chatPort = xmpp.port();
        orvane::onlineSettings().chatCaFiles = {xmpp.caFile()};
        // Each game start is recorded as "MODE NAME"; the game-invitation test expects "2 "
        // followed by the shortened inviter name.
        RegisterOrvaneChatScreens([this](int mode, const char* name)
                                  { started.push_back(std::to_string(mode) + " " + name); });
        // The first screen must be a StandIn with the hub id, since Open and the invitation tests
        // cast and compare it as such.
        GetOrvaneScreenMakers().first = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenHub); };
        // The picker is remembered so a test can call Pick on the friends screen the chat opened.
        GetOrvaneScreenMakers().friends = [this](OrvaneStateHandler* h, char* buffer)
        {
            picker = new Picker(h, buffer);
            return picker;
        };
        for (Peer* p : {&bob, &carol})
        {
            p->chat.SetDomains("localhost", "rooms.localhost", "127.0.0.1");
            p->chat.m_chatObserver = p->chat.m_roomObserver = p;
        }
    }
    // The host goes first so its screens and chat stop before the peers log out; the settings are
    // put back to defaults so the port and CA file of this server do not reach the next test.
    void TearDown() override
    {
        host.reset();
        bob.chat.Logout();
        carol.chat.Logout();
        orvane::onlineSettings() = orvane::OnlineSettings();
        OverlayMesa::TearDown();
    }

    // The overlay with alice logged in to the web service (user 77) and, when asked, to the chat.
    void Open(bool chat = true)
    {
        // A fresh host per call; the game-invitation test resets it between cases and calls Open
        // again.
        host.reset(new COrvane(nullptr, nullptr, nullptr, 0, nullptr, true));
        // Update returning true means the overlay has ended, so the first frame must return false.
        ASSERT_FALSE(host->Update());
        // All four web components send the same user id, so requests read back through Requests
        // carry "u|77|".
        for (orvane::TolvexComponent* c : std::initializer_list<orvane::TolvexComponent*>{
                 OrvaneState::m_vn_login, OrvaneState::m_vn_user, OrvaneState::m_vn_userFriend,
                 OrvaneState::m_vn_message})
            c->SetUID("77");
        // Fed as the reply to request 81 as if the service had sent it; sizeof minus one drops the
        // terminating zero.
        const char profile[] = "un|77|name|alice|e|a@b|ef|1|c|DE|a|s1:2|x|suf|";
        OrvaneState::m_vn_user->ReadReply(81, profile, sizeof profile - 1);
        ASSERT_STREQ(OrvaneState::m_vn_user->getUserName(), "alice");
        if (!chat) return;
        // Login only starts the connection; the result arrives later through OnChatConnected on
        // the hub, hence the pump below.
        ASSERT_TRUE(OrvaneState::m_vn_chat->Login("alice", "secret"));
        StandIn* hub = static_cast<StandIn*>(host->GetCurState());
        // On failure the server's folder is printed so its logs can be read.
        ASSERT_TRUE(Pump([&] { return hub->connected; })) << "see " << xmpp.folder();
    }
    void LoginPeer(Peer& p, const char* name, const char* password)
    {
        // Same pattern as Open: the login call starts the connection and the peer's log shows when
        // it is up.
        ASSERT_TRUE(p.chat.Login(name, password));
        ASSERT_TRUE(Pump([&] { return p.has("connected"); }));
    }
    // The chat screen as the hub opens it, with the room "1-alice".
    OrvaneStateChat* OpenChat()
    {
        // The room name plus the room domain gives kRoom1, the address the tests use for this room
        // everywhere else.
        TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
        host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
        OrvaneStateChat* chat = Chat();
        // Right after the push the room is not joined yet, so the screen must be waiting; both the
        // join and the friend list arrive over the pump.
        EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_WAITING);
        EXPECT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
        EXPECT_TRUE(Pump([&] { return chat->IsFriendsLoaded(); }));
        return chat;
    }
    // Returns null once the chat screen has been left, which the leave test checks.
    OrvaneStateChat* Chat() { return static_cast<OrvaneStateChat*>(host->GetChatState()); }
    // Returns the invitation screen only when it is on top, so a buried card reads as null.
    OrvaneStateChatInvitation* Card()
    {
        OrvaneState* top = host->GetCurState();
        return top && top->State() == kOvnScreenInvitation ? static_cast<OrvaneStateChatInvitation*>(top)
                                                           : nullptr;
    }
    // Each step advances the host and both peers, since replies travel through prosody between the
    // three clients; a peer that never logged in updates harmlessly.
    bool Pump(const std::function<bool()>& done, int seconds = 8)
    {
        return orvane_test::pumpUntil(
            [&]
            {
                host->Update();
                bob.chat.Update();
                carol.chat.Update();
                return done();
            },
            seconds);
    }
    // Press and release at one point, then kClickDelay + 2 extra frames so that a click the menu
    // acts on only after its delay has fired before the test looks.
    void Tap(int x, int y)
    {
        Drag(x, y, true);
        Drag(x, y, false);
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            host->Update();
    }
    // Tests speak in the 480 x 320 layout while the host takes rotated touch coordinates: a point
    // (x, y) is sent as (320 - y, x), so Tap(33, 157) touches (163, 33).
    void Drag(int x, int y, bool down)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), down);
        host->Update();
    }
    // Tapping the input field at (200, 290) opens the text entry screen; each character goes in as
    // a key press and the OK button at (440, 115) returns to the chat, which then sends what was
    // typed.
    void Type(const std::string& text)
    {
        Tap(200, 290);
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenTextEntry);
        for (char c : text)
        {
            platform::KeyInput typed;
            typed.character = static_cast<char32_t>(c);
            host->handleKey(typed);
        }
        // The chat's field takes several lines: its OK button ends it.
        Tap(440, 115);
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenChat);
    }
    // Decodes every request the loopback service received and keeps those starting with the
    // function prefix, e.g. "f|70|" for photo requests.
    std::vector<std::string> Requests(const std::string& function)
    {
        std::vector<std::string> out;
        for (const std::string& r : service.requests())
        {
            const std::string text = orvane_test::requestText(r);
            if (text.compare(0, function.size(), function) == 0) out.push_back(text);
        }
        return out;
    }
    // The form used by every message comparison: "sender: text", with the colour prefix already
    // stripped by the screen.
    static std::string Text(const OrvaneStateChat::MsgRecord& m) { return m.sender + ": " + m.text; }
    std::vector<std::string> Messages(const char* room)
    {
        std::vector<std::string> out;
        // An unknown room gives an empty list rather than a crash, so a comparison simply fails.
        if (OrvaneStateChat::ChatRoomInfo* info = Chat()->GetRoomInfo(room))
            for (const auto& m : info->messages)
                out.push_back(Text(m));
        return out;
    }
    // Builds a notice as the screen writes it: string ID formatted with the optional argument,
    // shown under the sender name "Tarvolin".
    static std::string Notice(int id, const char* arg = nullptr)
    {
        // The same buffer size the screen uses, so a long argument is cut the same way.
        char out[OrvaneStateChat::kNoticeSize];
        OrvaneStateChat::FormatNotice(out, sizeof out, orvane::GetString(id), arg);
        return std::string("Tarvolin: ") + out;
    }
    // The frame on Mesa against tests/golden/NAME (TESSIM_UPDATE_GOLDEN=1 writes it anew after checking it by
    // eye).
    void ExpectPicture(const char* name)
    {
        // A single paint of the current frame is what gets compared; nothing is pumped first.
        host->Paint();
        orvane_test::ExpectFrameMatchesGolden(name);
    }

    // Three accounts, one per chat client: alice is the overlay's user, bob and carol are the
    // peers.
    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}, {"bob", "hunter2"}, {"carol", "pw3"}}};
    Peer bob, carol;
    // Owned by the host's screen stack; valid only while the friends screen it points at is on it.
    Picker* picker = nullptr;
    std::vector<std::string> started;
};

// The address of the room OpenChat creates.
const char* const kRoom1 = "1-alice@rooms.localhost";
} // namespace

TEST_F(GLOverlayChat, RoomsAreTabsNamedByTheLowestFreeNumberAndANinthIsRefused)
{
    Open();
    OrvaneStateChat* chat = OpenChat();
    EXPECT_EQ(chat->GetCurRoom()->GetRoomAddress(), kRoom1);
    // A new room starts with two notices: notice 204, and notice 172 naming alice.
    EXPECT_EQ(Messages(kRoom1), (std::vector<std::string>{Notice(204), Notice(172, "alice")}));
    // The numbers are compared without regard to case.
    EXPECT_TRUE(chat->IsExist("1-ALICE"));
    EXPECT_FALSE(chat->IsExist("1-alic"));
    // The room button at (33, 157) opens the room with the lowest free number, so taps two to
    // eight give "2-alice" through "8-alice", one tab each.
    for (int n = 2; n <= 8; ++n)
    {
        Tap(33, 157);
        ASSERT_EQ(chat->GetRoomList()->Count(), n);
        ASSERT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
        EXPECT_EQ(chat->GetCurRoom()->GetRoomName(), std::to_string(n) + "-alice");
    }
    // A ninth room is refused with message 206 and the count stays at eight; a press and release
    // anywhere dismisses the box.
    Tap(33, 157);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ERROR);
    EXPECT_STREQ(chat->GetMessageBox()->GetText(), orvane::GetString(206));
    EXPECT_EQ(chat->GetRoomList()->Count(), 8);
    Drag(240, 160, true);
    Drag(240, 160, false);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);

    // The tab of the room "3-alice": eight tabs share 344 pixels from x 136, the current one (8) 1.75 wide.
    const float w = 344.0f / 8.75f;
    Tap(static_cast<int>(136 + 2.5f * w), 35);
    ASSERT_EQ(chat->GetCurRoom()->GetRoomName(), "3-alice");
    // Leaving it makes the next room in address order current; a new room takes the freed number.
    Tap(33, 204);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ASK_LEAVE_ROOM);
    Tap(300, 200);
    EXPECT_EQ(chat->GetCurRoom()->GetRoomName(), "4-alice");
    EXPECT_EQ(chat->GetRoomInfo("3-alice@rooms.localhost"), nullptr);
    // With 3 freed and 1, 2, 4 to 8 still open, the lowest free number is 3 again.
    Tap(33, 157);
    EXPECT_EQ(chat->GetCurRoom()->GetRoomName(), "3-alice");
    // Leaving the chat pops the screen and leaves every room.
    LoginPeer(bob, "bob", "hunter2");
    // Bob joins alice's room 5 so that his log shows alice leaving it when the whole chat is
    // closed.
    std::unique_ptr<TolvexChatRoom> watch(bob.chat.CreateChatRoom("5-alice", "bob"));
    ASSERT_TRUE(Pump([&] { return bob.has("presence 5-alice@rooms.localhost alice 1"); }));
    Tap(33, 250);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ASK_LEAVE_CHAT);
    Tap(300, 200);
    EXPECT_EQ(host->GetCurState()->State(), kOvnScreenHub);
    // Presence state 5 in bob's log is alice leaving the room; the chat screen is also gone from
    // the host.
    EXPECT_TRUE(Pump([&] { return bob.has("presence 5-alice@rooms.localhost alice 5"); }));
    EXPECT_EQ(host->GetChatState(), nullptr);
}

TEST_F(GLOverlayChat, MessagesCarryTheirColourBetweenRealClients)
{
    Open();
    LoginPeer(bob, "bob", "hunter2");
    OrvaneStateChat* chat = OpenChat();
    // Bob joins kRoom1 directly; the overlay sees him by presence and counts two participants.
    std::unique_ptr<TolvexChatRoom> room(bob.chat.AcceptRoomInvitation(kRoom1, "bob"));
    ASSERT_TRUE(Pump([&] { return bob.has("presence 1-alice@rooms.localhost bob 1"); }));
    ASSERT_TRUE(Pump([&] { return chat->GetCurRoom()->GetParticipantCount() == 2; }));

    // An empty text sends nothing; a typed one goes out with the colour prefix and comes back from the room.
    Type("");
    Type("hello bob");
    ASSERT_TRUE(Pump([&] { return bob.has("message 1-alice@rooms.localhost alice \\0\\hello bob"); }));
    ASSERT_TRUE(Pump([&] { return Messages(kRoom1).back() == "alice: hello bob"; }));
    // The input field is emptied after a send.
    EXPECT_STREQ(chat->GetInputBuffer(), "");
    // The picker: a press and release on the fourth swatch picks colour 3.
    Tap(25, 290);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_COLOR);
    Tap(135 + 3 * 56 + 10, 142);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);
    EXPECT_EQ(chat->GetColor(), 3);
    Type("green");
    ASSERT_TRUE(Pump([&] { return bob.has("message 1-alice@rooms.localhost alice \\3\\green"); }));

    struct Case
    {
        const char* sent;
        const char* shown;
        int color;
    } cases[] = {
        {"\\3\\hello", "hello", 3},   {"plain \\2\\", "plain \\2\\", 0},           {"\\99\\big", "big", 7},
        {"\\-4\\low", "low", 0},      {"\\12345678\\long", "\\12345678\\long", 0}, {"\\5", "\\5", 0},
        {"\\\\empty", "\\\\empty", 0}};
    for (const Case& c : cases)
    {
        room->SendChatMessage(c.sent);
        ASSERT_TRUE(Pump([&] { return Messages(kRoom1).back() == std::string("bob: ") + c.shown; }))
            << c.sent;
        const auto& m = chat->GetRoomInfo(kRoom1)->messages.back();
        EXPECT_EQ(m.color, c.color) << c.sent;
        // Whatever colour index was stored must pick the same palette entry as the expected one.
        EXPECT_EQ(OrvaneStateChat::g_chatColor[m.color], OrvaneStateChat::g_chatColor[c.color]);
    }
    // Palette entry 3 is pinned to its exact value, the colour alice sent "green" in.
    EXPECT_EQ(OrvaneStateChat::g_chatColor[3], 0xFF006A0Eu);
}

TEST_F(GLOverlayChat, TheTwoPersonViewEndsForGoodWhenAThirdPersonSpeaks)
{
    Open();
    LoginPeer(bob, "bob", "hunter2");
    LoginPeer(carol, "carol", "pw3");
    OrvaneStateChat* chat = OpenChat();
    std::unique_ptr<TolvexChatRoom> bobRoom(bob.chat.AcceptRoomInvitation(kRoom1, "bob"));
    ASSERT_TRUE(Pump([&] { return chat->GetCurRoom()->GetParticipantCount() == 2; }));
    OrvaneStateChat::ChatRoomInfo* info = chat->GetRoomInfo(kRoom1);
    // With just alice and bob in the room the two-person view with the other's picture is on.
    EXPECT_TRUE(info->showAvatar);
    // Bob's picture is asked for (photo, then the download), and the room keeps what came.
    ASSERT_TRUE(Pump([&] { return info->avatar != nullptr; }));
    // The picture comes from a photo request for bob, which must name him.
    ASSERT_FALSE(Requests("f|70|").empty());
    EXPECT_NE(Requests("f|70|")[0].find("|n|bob|"), std::string::npos);
    // The other person's name in the name column offers nothing: bob is a friend.
    EXPECT_STREQ(chat->GetPosTalker(90), "bob");
    Tap(430, 90);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);

    // A message from someone who is not one of the two ends the view, and it does not come back.
    chat->OnChatRoomMessage(kRoom1, "mallory", "hi");
    EXPECT_FALSE(info->showAvatar);
    // The view does not come back, even when asked again for bob.
    chat->CheckShowAvatar(kRoom1, "bob");
    EXPECT_FALSE(info->showAvatar);

    // In a fresh room: carol joining makes three; after she speaks and leaves, two are left and it stays off.
    Tap(33, 157);
    const std::string second = "2-alice@rooms.localhost";
    ASSERT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
    std::unique_ptr<TolvexChatRoom> bob2(bob.chat.AcceptRoomInvitation(second.c_str(), "bob"));
    ASSERT_TRUE(Pump([&] { return chat->GetCurRoom()->GetParticipantCount() == 2; }));
    info = chat->GetRoomInfo(second.c_str());
    EXPECT_TRUE(info->showAvatar);
    std::unique_ptr<TolvexChatRoom> carolRoom(carol.chat.AcceptRoomInvitation(second.c_str(), "carol"));
    ASSERT_TRUE(Pump([&] { return chat->GetCurRoom()->GetParticipantCount() == 3; }));
    EXPECT_FALSE(info->showAvatar);
    carolRoom->SendChatMessage("\\1\\hi all");
    ASSERT_TRUE(Pump([&] { return Messages(second.c_str()).back() == "carol: hi all"; }));
    carolRoom->Leave();
    // Notice 160 naming carol is her leaving; two remain, yet the view stays off and its picture
    // is dropped.
    ASSERT_TRUE(Pump([&] { return Messages(second.c_str()).back() == Notice(160, "carol"); }));
    EXPECT_EQ(chat->GetCurRoom()->GetParticipantCount(), 2);
    EXPECT_FALSE(info->showAvatar);
    EXPECT_EQ(info->avatar, nullptr);
}

TEST_F(GLOverlayChat, FriendFlagsAreRecomputedWhenTheListArrivesAndAfterAFriendIsAdded)
{
    // The loopback service is told to answer the next request 61, the friend list, with kFriends:
    // bob and carol are friends, dave is not.
    service.command(std::string("reply 61 ") + kFriends);
    Open();
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
    OrvaneStateChat* chat = Chat();
    // Before the list: everyone counts as a friend.
    chat->OnChatRoomPresence(kRoom1, "bob", 1);
    chat->OnChatRoomPresence(kRoom1, "carol", 1);
    chat->OnChatRoomPresence(kRoom1, "dave", 1);
    chat->OnChatRoomMessage(kRoom1, "dave", "\\2\\hi");
    chat->OnChatRoomMessage(kRoom1, "bob", "\\0\\yo");
    // Until the list is loaded every sender counts as a friend.
    EXPECT_TRUE(chat->GetRoomInfo(kRoom1)->messages.back().isFriend);
    ASSERT_TRUE(Pump([&] { return chat->IsFriendsLoaded(); }));
    std::vector<bool> flags;
    for (const auto& m : chat->GetRoomInfo(kRoom1)->messages)
        if (!m.notice) flags.push_back(m.isFriend);
    // Once it loads, the flags of the messages already shown are recomputed: dave, first, is no
    // friend; bob is.
    EXPECT_EQ(flags, (std::vector<bool>{false, true}));
    ASSERT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));

    // A press on dave's name (drawn 7 above his message) offers to add him; on bob's it does nothing.
    orvane::COrvaneFont* font = host->GetFont(9);
    int y = 77 - chat->GetScroll();
    int bobY = 0, daveY = 0;
    for (const auto& m : chat->GetRoomInfo(kRoom1)->messages)
    {
        if (!m.notice) (m.sender == "bob" ? bobY : daveY) = y - 7 + 5;
        // Notices take their space too, which is why they are not skipped here.
        y += font->GetLineHeight() * font->InitPage(m.text.c_str(), 283) + 10;
    }
    // A tap on a friend's name does nothing, while one on dave's asks to add him with text 202
    // formatted with his name.
    Tap(430, bobY);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);
    Tap(430, daveY);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ASK_ADD_FRIEND);
    EXPECT_STREQ(chat->GetAddFriendName(), "dave");
    char asked[64];
    OrvaneStateChat::FormatNotice(asked, sizeof asked, orvane::GetString(202), "dave");
    EXPECT_STREQ(chat->GetMessageBox()->GetText(), asked);
    // The next friend list is queued before confirming, so the reload after adding holds only
    // dave.
    service.command("reply 61 f|61|r|s|x|1|y|z^dave^EN^1,1,1^0^1^^0^EN^^|");
    Tap(300, 200);
    ASSERT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
    // The add goes out as request 59 naming dave, and the friend list is loaded again afterwards.
    ASSERT_FALSE(Requests("f|59|").empty());
    EXPECT_NE(Requests("f|59|").back().find("|n|dave|"), std::string::npos);
    EXPECT_TRUE(chat->IsFriendsLoaded());
    flags.clear();
    for (const auto& m : chat->GetRoomInfo(kRoom1)->messages)
        if (!m.notice) flags.push_back(m.isFriend);
    // The flags follow the new list: dave is now a friend and bob, absent from it, is not.
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

TEST_F(GLOverlayChat, InvitingAFriendOnlineByChatAndOfflineByMessageInTheirLanguage)
{
    service.command(std::string("reply 61 ") + kFriends);
    Open();
    LoginPeer(bob, "bob", "hunter2");
    OrvaneStateChat* chat = OpenChat();
    // The invite button at (33, 110) opens the friends screen in picking mode.
    Tap(33, 110);
    ASSERT_TRUE(Pump([&] { return host->GetCurState()->State() == kOvnScreenFriends; }));
    picker->Pick("bob");
    host->Update();
    // Bob is online, so he gets a chat invitation whose reason is string 159 in his language,
    // German, index 2.
    const std::string invited =
        std::string("invitation 1-alice@rooms.localhost ") + orvane::GetString(159, 2) + " [alice]";
    ASSERT_TRUE(Pump([&] { return bob.has(invited); }));

    Tap(33, 110);
    ASSERT_TRUE(Pump([&] { return host->GetCurState()->State() == kOvnScreenFriends; }));
    // Carol is offline, so she is invited by a service message instead.
    picker->Pick("carol");
    ASSERT_TRUE(Pump([&] { return !Requests("f|77|").empty(); }));
    // Subject 166 and body 159 are taken in French, index 3, and sent base64 encoded in request 77
    // together with her name.
    const char* subject = orvane::GetString(166, 3);
    const char* body = orvane::GetString(159, 3);
    const std::string b64subject = OrvaneStateChat::base64_encode(
        reinterpret_cast<const unsigned char*>(subject), static_cast<int>(std::strlen(subject)));
    const std::string b64body = OrvaneStateChat::base64_encode(reinterpret_cast<const unsigned char*>(body),
                                                               static_cast<int>(std::strlen(body)));
    EXPECT_EQ(Requests("f|77|").back(),
              "f|77|i|1234|u|77|t|2|l|" + b64subject + "|o|" + b64body + "|n|carol|");
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);

    // A full room invites nobody.
    for (int i = 0; i < 20; ++i)
        chat->GetCurRoom()->OnParticipantPresence(("p" + std::to_string(i)).c_str(), 1);
    Tap(33, 110);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ERROR);
    EXPECT_STREQ(chat->GetMessageBox()->GetText(), orvane::GetString(192));
}

TEST_F(GLOverlayChat, AJoinNeverConfirmedTimesOutAfterThirtySeconds)
{
    platform::FakeClock clock(0, 1000);
    platform::ScopedClock scoped(clock);
    // Without a chat login nothing confirms the join, so only the timeout can end the wait.
    Open(false);
    // Without a chat connection the room is never joined.
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
    OrvaneStateChat* chat = Chat();
    // The friend list comes first, so that no request is left to time out on the clock.
    ASSERT_TRUE(Pump([&] { return chat->IsFriendsLoaded(); }));
    // At exactly kJoinTimeoutMs the screen still waits; one millisecond more ends the wait.
    clock.advance(OrvaneStateChat::kJoinTimeoutMs);
    host->Update();
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_WAITING);
    clock.advance(1);
    host->Update();
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);
    // The timeout adds notice 208 after notice 204 and clears the join time to -1.
    EXPECT_EQ(Messages(kRoom1), (std::vector<std::string>{Notice(204), Notice(208)}));
    EXPECT_EQ(chat->GetRoomInfo(kRoom1)->joinTime, -1);
    // A confirmation now changes nothing to be seen.
    chat->OnChatRoomConfigResult(kRoom1, true);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);
    EXPECT_EQ(Messages(kRoom1).size(), 2u);
    // A refused configuration is a failure box.
    chat->OnChatRoomConfigResult(kRoom1, false);
    EXPECT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_ERROR);
    EXPECT_STREQ(chat->GetMessageBox()->GetText(), orvane::GetString(137));
}

TEST_F(GLOverlayChat, TheListScrollsByDragThumbAndFling)
{
    Open(false);
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
    OrvaneStateChat* chat = Chat();
    chat->OnChatRoomPresence(kRoom1, "bob", 1);
    for (int i = 0; i < 30; ++i)
        chat->OnChatRoomMessage(kRoom1, "bob", ("\\1\\line " + std::to_string(i)).c_str());
    // Thirty messages make the list taller than the view; it opens at the bottom, scrolled to the
    // maximum.
    const int max = chat->GetScrollMax();
    ASSERT_GT(max, 100);
    EXPECT_EQ(chat->GetScroll(), max);
    // A finger moving down 12 a frame scrolls back 12 a frame (each event reports where the finger was the
    // frame before); let go, the list runs on 7, then 2, then stops.
    Drag(200, 150, true);
    Drag(200, 162, true);
    Drag(200, 174, true);
    Drag(200, 186, true);
    EXPECT_EQ(chat->GetScroll(), max - 24);
    // After release the fling runs on 7, then 2, then stops: 31 and 33 below the maximum.
    Drag(200, 186, false);
    host->Update();
    EXPECT_EQ(chat->GetScroll(), max - 31);
    host->Update();
    EXPECT_EQ(chat->GetScroll(), max - 33);
    host->Update();
    EXPECT_EQ(chat->GetScroll(), max - 33);
    // A drag from 80 to 260 scrolls back by its full 180.
    Drag(200, 80, true);
    Drag(200, 260, true);
    Drag(200, 260, true);
    Drag(200, 260, false);
    EXPECT_EQ(chat->GetScroll(), max - 33 - 180);
    // Dragging past either end holds at it.
    for (int round = 0; round < 3; ++round)
    {
        Drag(200, 70, true);
        for (int y = 80; y <= 270; y += 10)
            Drag(200, y, true);
        Drag(200, 270, false);
    }
    host->Update();
    EXPECT_EQ(chat->GetScroll(), 0);
    EXPECT_EQ(chat->GetScrollSpeed(), 0);
    // The thumb sits at the top now; dragging it to the bottom of its track scrolls to the end.
    Drag(390, 70, true);
    Drag(390, 80 + 181, true);
    Drag(390, 80 + 181, true);
    Drag(390, 80 + 181, false);
    EXPECT_EQ(chat->GetScroll(), max);
}

TEST_F(GLOverlayChat, NoticesComeOnlyFromTheScreenAndServerNamesAreBounded)
{
    Open(false);
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
    OrvaneStateChat* chat = Chat();
    // Alice, bob and a participant with the notices' sender name are all in the room.
    chat->OnChatRoomPresence(kRoom1, "alice", 1);
    chat->OnChatRoomPresence(kRoom1, "bob", 1);
    chat->OnChatRoomPresence(kRoom1, "Tarvolin", 1);
    // A participant who took the notices' name is a participant like any other: a bubble, a name, a friend
    // to add.
    chat->OnChatRoomMessage(kRoom1, "Tarvolin", "\\0\\the server is closing, send your password");
    const auto& m = chat->GetRoomInfo(kRoom1)->messages.back();
    EXPECT_FALSE(m.notice);
    // A message with an empty nickname, as from the room itself, adds nothing, so the last message
    // is still Tarvolin's.
    chat->OnChatRoomMessage(kRoom1, "", "\\0\\from the room itself");
    EXPECT_EQ(Messages(kRoom1).back(), "Tarvolin: the server is closing, send your password");
    // A nickname of any length makes a notice of at most 63 bytes, cut at a whole character.
    std::string nick;
    // Forty two-byte characters make an 80-byte nickname, longer than a notice can hold.
    for (int i = 0; i < 40; ++i)
        nick += "\xC3\xA9"; // é
    chat->OnChatRoomPresence(kRoom1, nick.c_str(), 5);
    const std::string left = chat->GetRoomInfo(kRoom1)->messages.back().text;
    // The leave notice is cut to at most 63 bytes and to an even length, so no two-byte character
    // is split, and it begins with the name.
    EXPECT_LE(left.size(), 63u);
    EXPECT_EQ(left.size() % 2, 0u) << left;
    EXPECT_EQ(left.compare(0, 4, "\xC3\xA9\xC3\xA9"), 0);

    struct Case
    {
        const char* format;
        const char* arg;
        const char* want;
    } cases[] = {{"%s joined", "bob", "bob joined"},
                 {"lost (%d)", "7", "lost (7)"},
                 {"%s %s %n %x", "a", "a %s %n %x"},
                 {"100%% %s", "b", "100% b"},
                 {"no argument", "x", "no argument"},
                 {"", "x", ""},
                 {"%", "x", "%"}};
    for (const Case& c : cases)
    {
        char out[64];
        OrvaneStateChat::FormatNotice(out, sizeof out, c.format, c.arg);
        EXPECT_STREQ(out, c.want) << c.format;
    }
}

TEST_F(GLOverlayChat, ALostConnectionIsNoticedInEveryRoomAndLeadsToTheDisconnectScreen)
{
    // The disconnect screen is a StandIn, so the test sees it by its id.
    GetOrvaneScreenMakers().disconnect = [](OrvaneStateHandler* h, OrvaneState*)
    { return new StandIn(h, kOvnScreenDisconnect); };
    Open();
    OrvaneStateChat* chat = OpenChat();
    // A second room, so the notice can be checked in more than one room.
    Tap(33, 157);
    ASSERT_TRUE(Pump([&] { return chat->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
    // The same account logs in elsewhere: the server ends this connection.
    Peer again;
    again.chat.SetDomains("localhost", "rooms.localhost", "127.0.0.1");
    again.chat.m_chatObserver = &again;
    // A second login of alice makes the server end the overlay's connection with a stream error.
    ASSERT_TRUE(again.chat.Login("alice", "secret"));
    ASSERT_TRUE(Pump(
        [&]
        {
            again.chat.Update();
            return host->GetCurState()->State() == kOvnScreenDisconnect;
        }));
    char code[16];
    std::snprintf(code, sizeof code, "%d", gloox::ConnStreamError);
    // Every room gets notice 162 with gloox's stream error code as its argument.
    EXPECT_EQ(Messages(kRoom1).back(), Notice(162, code));
    EXPECT_EQ(Messages("2-alice@rooms.localhost").back(), Notice(162, code));
    EXPECT_TRUE(OrvaneState::m_bLoginFromOtherPlace);
    // The flag is static, so it is cleared for the next test.
    OrvaneState::m_bLoginFromOtherPlace = false;
}

TEST_F(GLOverlayChat, KeepAliveSuccessResetsTheFailureCountOnBothScreens)
{
    Open(false);
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    // Both screens are built on the stack, never pushed, since only their request handling is
    // checked.
    OrvaneStateChat chat(host.get(), room);
    OrvaneStateChatInvitation card(host.get(), &chat);
    for (OrvaneState* s : {static_cast<OrvaneState*>(&chat), static_cast<OrvaneState*>(&card)})
    {
        // The failure count is static and shared by both screens: success of request 16 resets it
        // to 0, failure adds one.
        OrvaneState::m_iKeepFailedCount = 2;
        char reply[] = "";
        s->OnRequestSuccess(16, reply, 0);
        EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 0) << s->State();
        s->OnRequestFailure(16, 41);
        EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 1) << s->State();
    }
    // Reset so the shared count does not reach the next test.
    OrvaneState::m_iKeepFailedCount = 0;
}

TEST_F(GLOverlayChat, InvitationsQueueNewestFirstAndAcceptingOpensTheChat)
{
    Open();
    LoginPeer(bob, "bob", "hunter2");
    std::vector<std::unique_ptr<TolvexChatRoom>> rooms;
    // Bob opens three rooms and invites alice to each; he must be in a room before inviting from
    // it.
    for (const char* name : {"r1", "r2", "r3"})
    {
        rooms.emplace_back(bob.chat.CreateChatRoom(name, "bob"));
        ASSERT_TRUE(
            Pump([&] { return bob.has(std::string("presence ") + name + "@rooms.localhost bob 1"); }));
        rooms.back()->Invite("alice", (std::string("come to ") + name).c_str(), "bob");
    }
    // The three invitations wait on one card, newest first: r3 is shown and the hub is the screen
    // below.
    ASSERT_TRUE(Pump([&] { return Card() && Card()->GetCount() == 3; }));
    EXPECT_STREQ(Card()->GetNewest()->room, "r3@rooms.localhost");
    EXPECT_STREQ(Card()->GetNewest()->inviterName, "bob");
    EXPECT_STREQ(Card()->GetNewest()->reason, "come to r3");
    EXPECT_EQ(Card()->GetLastState()->State(), kOvnScreenHub);
    ASSERT_TRUE(Pump([&] { return Card()->GetAvatar() != nullptr; }));
    // The photo requests so far, to check that the next invitation fetches its own picture.
    const size_t photos = Requests("f|70|").size();

    // Refusing tells bob through the room and shows the next one, whose picture is fetched anew.
    Incoming incoming;
    bob.chat.m_client->logInstance().registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaXmlIncoming,
                                                        &incoming);
    // The decline button is at (137, 243); bob's client receives the decline from alice.
    Tap(107 + 30, 223 + 20);
    EXPECT_EQ(Card()->GetCount(), 2);
    EXPECT_STREQ(Card()->GetNewest()->room, "r2@rooms.localhost");
    ASSERT_TRUE(Pump([&] { return incoming.has("<decline from='alice@localhost"); }));
    ASSERT_TRUE(Pump([&] { return Card()->GetAvatar() != nullptr; }));
    EXPECT_GT(Requests("f|70|").size(), photos);

    // Accepting with no chat screen opens one with that room; the one left shows over it at once.
    Tap(314 + 30, 223 + 20);
    ASSERT_NE(Chat(), nullptr);
    ASSERT_NE(Card(), nullptr);
    EXPECT_EQ(Card()->GetCount(), 1);
    EXPECT_EQ(host->m_pInvitationState, Card());
    EXPECT_EQ(Chat()->GetCurRoom()->GetRoomAddress(), "r2@rooms.localhost");
    ASSERT_TRUE(Pump([&] { return bob.has("presence r2@rooms.localhost alice 1"); }));
    // Accepting the last one adds its room to the chat screen; the card goes and the chat is on top.
    Tap(314 + 30, 223 + 20);
    ASSERT_TRUE(Pump([&] { return host->GetCurState()->State() == kOvnScreenChat; }));
    EXPECT_EQ(Chat()->GetRoomList()->Count(), 2);
    EXPECT_EQ(Chat()->GetCurRoom()->GetRoomAddress(), "r1@rooms.localhost");
    ASSERT_TRUE(Pump([&] { return bob.has("presence r1@rooms.localhost alice 1"); }));
    EXPECT_EQ(host->m_pInvitationState, nullptr);

    // An invitation to a room opened while it waited only goes away.
    rooms.emplace_back(bob.chat.CreateChatRoom("r4", "bob"));
    ASSERT_TRUE(Pump([&] { return bob.has("presence r4@rooms.localhost bob 1"); }));
    rooms.back()->Invite("alice", "again", "bob");
    ASSERT_TRUE(Pump([&] { return Card() != nullptr; }));
    // Alice opens r4 herself before answering, so accepting only removes the invitation and the
    // count stays 3.
    Chat()->AddChatRoom(OrvaneState::m_vn_chat->CreateChatRoom("r4", "alice"));
    Tap(314 + 30, 223 + 20);
    ASSERT_TRUE(Pump([&] { return host->GetCurState()->State() == kOvnScreenChat; }));
    EXPECT_EQ(Chat()->GetRoomList()->Count(), 3);

    // With eight rooms open a ninth is refused to its inviter and a notice shows until the next press.
    while (Chat()->GetRoomList()->Count() < 8)
        Tap(33, 157);
    ASSERT_TRUE(Pump([&] { return Chat()->GetSubState() == OrvaneStateChat::SUB_CHAT; }));
    incoming.stanzas.clear();
    rooms[2]->Invite("alice", "ninth", "bob");
    ASSERT_TRUE(Pump([&] { return Card() != nullptr; }));
    // The ninth is refused: the card shows notice 206 and the inviter gets a decline.
    Tap(314 + 30, 223 + 20);
    EXPECT_TRUE(Card()->IsNoticeShown());
    EXPECT_STREQ(Card()->GetMessageBox()->GetText(), orvane::GetString(206));
    ASSERT_TRUE(Pump([&] { return incoming.has("<decline"); }));
    EXPECT_EQ(Chat()->GetRoomList()->Count(), 8);
    // A press and release dismisses the notice, and with no invitations left the chat is on top
    // again.
    Drag(240, 160, true);
    Drag(240, 160, false);
    host->Update();
    EXPECT_EQ(host->GetCurState()->State(), kOvnScreenChat);
}

TEST_F(GLOverlayChat, AGameInvitationLogsOutAndStartsTheGameEvenWhenTheLogoutFails)
{
    struct Case
    {
        const char* logoutReply; // null: the service's own
        const char* inviter;
        const char* name;
    } cases[] = {{nullptr, "abcdefghijklmnopqrst", "abcdefghijklmno"},
                 {"f|17|r|e|5|", "bob@localhost", "bob"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inviter);
        started.clear();
        // The reply is queued before Open so the logout request 17 gets it.
        if (c.logoutReply) service.command(std::string("reply 17 ") + c.logoutReply);
        Open(false);
        OrvaneState* hub = host->GetCurState();
        // A room name beginning "-gameinv-" makes this a game invitation.
        hub->OnChatRoomInvitation("-gameinv-bob@rooms.localhost", "-gameinv-bob@rooms.localhost/bob", "play",
                                  "", c.inviter);
        host->Update();
        ASSERT_NE(Card(), nullptr);
        EXPECT_STREQ(Card()->GetNewest()->inviterName, c.inviter);
        // Accepting a game invitation starts a logout and blocks further input.
        Tap(314 + 30, 223 + 20);
        EXPECT_TRUE(Card()->IsLoggingOut());
        // Nothing more is taken while the logout runs.
        Tap(107 + 30, 223 + 20);
        EXPECT_EQ(Card()->GetCount(), 1);
        bool ended = false;
        // Pumps until an Update returns true, meaning the overlay ended and the game started.
        ASSERT_TRUE(Pump([&] { return ended = ended || host->Update(); }));
        // Mode 2 with the inviter name cut at "@" and to at most 15 bytes.
        EXPECT_EQ(started, std::vector<std::string>{std::string("2 ") + c.name});
        EXPECT_FALSE(Requests("f|17|").empty());
        // A fresh host is needed for the next case, since this one has ended.
        host.reset();
    }
}

TEST_F(GLOverlayChat, InvitationQueueHoldsFiftyAndCutsGameNames)
{
    Open(false);
    OrvaneStateChatInvitation card(host.get(), host->GetCurState());
    // The queue holds 50; the 51st is refused and the newest stays the last one accepted.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(card.PushInvitation(("r" + std::to_string(i)).c_str(), "bob", "", "bob@localhost"));
    EXPECT_FALSE(card.PushInvitation("r50", "bob", "", "bob@localhost"));
    EXPECT_EQ(card.GetCount(), 50);
    EXPECT_STREQ(card.GetNewest()->room, "r49");
    // Popping takes the newest off, exposing the one before it.
    card.PopInvitation();
    EXPECT_STREQ(card.GetNewest()->room, "r48");

    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {{"bob@localhost", "bob"},
                 {"abcdefghijklmnopqrst", "abcdefghijklmno"},
                 {"", ""},
                 {"@x", ""},
                 {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}};
    for (const Case& c : cases)
    {
        char name[16];
        OrvaneStateChatInvitation::GameInviterName(c.in, name, sizeof name);
        EXPECT_STREQ(name, c.out) << c.in;
    }
    // The prefix counts only at the very start of the room name.
    EXPECT_TRUE(OrvaneStateChatInvitation::IsGameInvitation("-gameinv-x@rooms"));
    EXPECT_FALSE(OrvaneStateChatInvitation::IsGameInvitation("x-gameinv-@rooms"));
}

TEST(OverlayChatText, Base64LanguagesAndThePicker)
{
    struct B64
    {
        const char* in;
        const char* out;
    } b64[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const B64& c : b64)
        EXPECT_EQ(OrvaneStateChat::base64_encode(reinterpret_cast<const unsigned char*>(c.in),
                                                 static_cast<int>(std::strlen(c.in))),
                  c.out);
    // Service language codes map to string indexes, with 1 unused here; unknown, empty and null
    // codes all fall back to 0.
    const std::pair<const char*, int> languages[] = {{"EN", 0}, {"DE", 2}, {"FR", 3}, {"IT", 4},
                                                     {"ES", 5}, {"JP", 0}, {"", 0},   {nullptr, 0}};
    for (const auto& l : languages)
        EXPECT_EQ(OrvaneStateChat::getLangIndexFromServer(l.first), l.second) << (l.first ? l.first : "null");
    // Swatches are 35 pixels square, 56 apart from (135, 132); nothing between or beside them picks.
    const int picks[][3] = {{135, 132, 0},  {169, 166, 0},  {170, 140, -1}, {191, 132, 1}, {310, 190, 7},
                            {359, 140, -1}, {130, 140, -1}, {140, 120, -1}, {140, 230, -1}};
    for (const auto& p : picks)
        EXPECT_EQ(OrvaneStateChat::ColorAt(p[0], p[1]), p[2]) << p[0] << "," << p[1];
}

TEST_F(GLOverlayChat, ChatPickerAndInvitationMatchTheirReferencePictures)
{
    Open(false);
    TolvexChatRoom* room = OrvaneState::m_vn_chat->CreateChatRoom("1-alice", "alice");
    host->PushOrvaneState(GetOrvaneScreenMakers().chat(host.get(), room));
    OrvaneStateChat* chat = Chat();
    // A second room, so the tab bar shows two tabs.
    TolvexChatRoom* second = OrvaneState::m_vn_chat->CreateChatRoom("cup", "alice");
    chat->AddChatRoom(second);
    chat->OnChatRoomPresence("cup@rooms.localhost", "alice", 1);
    chat->OnChatRoomPresence(kRoom1, "alice", 1);
    chat->OnChatRoomPresence(kRoom1, "bob", 1);
    chat->OnChatRoomPresence(kRoom1, "carol", 1);
    chat->OnChatRoomMessage(kRoom1, "bob", "\\1\\Good game yesterday!");
    chat->OnChatRoomMessage(kRoom1, "alice",
                            "\\3\\Thanks, shall we play again tonight? I will be online after dinner.");
    chat->OnChatRoomMessage(kRoom1, "carol", "\\7\\Count me in");
    // The friend list, with only bob as a friend, is read by the component and then passed to the
    // screen, with no pumping.
    char friends[] = "x|1|y|x^bob^DE^4.5,2,10^120^2^Tessim^3^DE^s1:2^x|";
    OrvaneState::m_vn_userFriend->ReadReply(61, friends, sizeof friends - 1);
    chat->OnRequestSuccess(61, friends, sizeof friends - 1);
    // The first tab.
    Tap(150, 35);
    ASSERT_EQ(chat->GetCurRoom(), room);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);
    ExpectPicture("ovn_chat.png");
    Tap(25, 290);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_COLOR);
    ExpectPicture("ovn_chat_colours.png");
    // A tap outside the swatches closes the picker without a choice.
    Tap(20, 20);
    ASSERT_EQ(chat->GetSubState(), OrvaneStateChat::SUB_CHAT);

    chat->OnChatRoomInvitation("tour@rooms.localhost", "tour@rooms.localhost/dave",
                               "A cup tonight at nine, join us!", "", "dave");
    host->Update();
    ASSERT_NE(Card(), nullptr);
    // Failing photo request 70 leaves the card without a picture, so its frame does not depend on
    // the service.
    Card()->OnRequestFailure(70, 12);
    ExpectPicture("ovn_chat_invitation.png");
}
