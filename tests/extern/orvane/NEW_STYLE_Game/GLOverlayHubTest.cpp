// The community hub and the lost-connection screen as the player meets them: the real host and login, the
// loopback web service behind the overlay's services, touches in the 480 x 320 layout and an injected clock.
// The screens the hub opens are stand-ins made through the screen makers.
#include "OverlayMesaFixture.h"
#include "OverlayPicture.h"
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "LoopbackHttpServer.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/ZP_API.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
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

namespace
{
// A screen the hub opens, standing in for the real one: it remembers what it was made with.
class StandIn : public OrvaneState
{
public:
    StandIn(OrvaneStateHandler* h, int id, std::string arg = "") : OrvaneState(h, false), m_id(id), arg(arg)
    {
    }
    ~StandIn() override { delete room; }
    void SwitchState() override {}
    int State() override { return m_id; }
    bool IsProcess() override { return false; }

    int m_id;
    std::string arg;
    orvane::TolvexChatRoom* room = nullptr;
};

class GLOverlayHub : public orvane_test::OverlayMesa
{
protected:
    void SetUp() override
    {
        SetUpOverlay("ChatServer:127.0.0.1\nChatDomian:localhost\nChatRoomDomian:rooms.localhost\n");
        orvane::onlineSettings().chatPort = chatServer.port();
        InstallOrvaneScreens();
        auto& makers = GetOrvaneScreenMakers();
        makers.profile = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenProfile); };
        makers.trophy = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenTrophies); };
        makers.friends = [](OrvaneStateHandler* h, const char* name)
        { return new StandIn(h, kOvnScreenFriends, name ? name : "(own)"); };
        makers.messages = [](OrvaneStateHandler* h, const char* name)
        { return new StandIn(h, kOvnScreenMessages, name ? name : "(own)"); };
        makers.chat = [](OrvaneStateHandler* h, orvane::TolvexChatRoom* room)
        {
            StandIn* chat = new StandIn(h, kOvnScreenChat, room->GetRoomName());
            chat->room = room;
            return chat;
        };
        GetOrvaneGameCalls().enterLeaderBoard = [this] { ++leaderboards; };
        orvane::changeIconBadgeNumber(0);
    }
    void TearDown() override
    {
        OverlayMesa::TearDown();
        orvane::onlineSettings() = orvane::OnlineSettings();
    }
    // Logs alice in through the real login chain; the chat server is the one step this fixture has not (its
    // stand-in takes the connection and never answers), so the chain's chat login is reported done by hand
    // while it waits, and the hub comes.
    void OpenHub(bool showLogout = true)
    {
        ASSERT_TRUE(COrvane::SaveUserInfo(true, "alice", "secret", 5));
        // The terms were accepted before.
        std::ofstream(docs.path() + "/gctime_alice") << "g1";
        host.reset(new COrvane(nullptr, nullptr, nullptr, 0, nullptr, showLogout));
        ASSERT_FALSE(host->Update());
        ASSERT_TRUE(UpdateUntil([&] { return OrvaneState::m_vn_chat && OrvaneState::m_vn_chat->m_client; }));
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_WAITING);
        Login()->OnChatConnected();
        host->Update();
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenHub);
        service.command("clear");
    }
    OrvaneStateLogin* Login()
    {
        for (int i = 0; i < COrvane::kStackSlots; ++i)
            if (OrvaneState* s = host->GetSlot(i))
                return s->State() == kOvnScreenLogin ? static_cast<OrvaneStateLogin*>(s) : nullptr;
        return nullptr;
    }
    OrvaneStateMenu* Hub()
    {
        for (int i = 0; i < COrvane::kStackSlots; ++i)
            if (OrvaneState* s = host->GetSlot(i))
                if (s->State() == kOvnScreenHub) return static_cast<OrvaneStateMenu*>(s);
        return nullptr;
    }
    int Top() { return host->GetCurState() ? host->GetCurState()->State() : -1; }
    void Touch(int x, int y, bool down)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), down);
        host->Update();
    }
    void Tap(int x, int y)
    {
        Touch(x, y, true);
        Touch(x, y, false);
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            host->Update();
    }
    bool UpdateUntil(const std::function<bool()>& done)
    {
        return orvane_test::pumpUntil(
            [&]()
            {
                if (host->Update()) return true;
                return done();
            });
    }
    // Waits for the hub to be idle on its main page again.
    bool HubSettles()
    {
        return UpdateUntil([&] { return Top() == kOvnScreenHub && Hub()->GetHubState() == 0; });
    }
    // The functions asked for, the keep-alives that run beside everything left out.
    std::vector<int> Functions()
    {
        std::vector<int> out;
        for (const std::string& r : service.requests())
        {
            const std::string text = orvane_test::requestText(r);
            const int function = text.compare(0, 2, "f|") == 0 ? std::atoi(text.c_str() + 2) : -1;
            if (function != 16) out.push_back(function);
        }
        return out;
    }

    int leaderboards = 0;
    tessim_test::LoopbackHttpServer chatServer{"", tessim_test::LoopbackHttpServer::Mode::Silent};
};
} // namespace

TEST(OverlayHubText, FillTextReplacesInTurnAndNeverFormats)
{
    struct Case
    {
        const char* format;
        std::vector<const char*> args;
        int size;
        const char* want;
    } cases[] = {
        {"%d unread messages", {"3"}, 32, "3 unread messages"},
        {"Keep %s with %s?", {"Tessim", "Tessim"}, 64, "Keep Tessim with Tessim?"},
        {"%x %n %s%%", {"a"}, 32, "%x %n a%%"},
        {"%s and %s", {"one"}, 32, "one and "},
        {"%s", {nullptr}, 32, ""},
        {"12345678", {}, 5, "1234"},
        // A cut inside a two-byte character drops the whole character.
        {"abc\xc3\xa9", {}, 5, "abc"},
    };
    for (const Case& c : cases)
    {
        char out[64];
        std::initializer_list<const char*> none{};
        if (c.args.size() == 2)
            OrvaneStateMenu::FillText(out, c.size, c.format, {c.args[0], c.args[1]});
        else if (c.args.size() == 1)
            OrvaneStateMenu::FillText(out, c.size, c.format, {c.args[0]});
        else
            OrvaneStateMenu::FillText(out, c.size, c.format, none);
        EXPECT_STREQ(out, c.want) << c.format;
    }
}

TEST_F(GLOverlayHub, UnreadMessagesOpenOnTheNoticeAndTheBadgeFollowsThem)
{
    service.command("reply 74 f|74|r|s|1^1^1^0|2^2^2^0|4^0^0^0|8^0^0^0|16^0^0^0|32^0^0^0|");
    // A private message's title travels Base64-encoded; others stand as they are.
    service.command("reply 75 f|75|r|s|x|2|y|1^2^SGVsbG8=^bob^x^2026-12-14 09:30:00^0|2^1^Plain^carol^x^"
                    "2026-12-14 09:30:00^0|");
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    EXPECT_EQ(Hub()->GetNewMsgCount(), 3);
    EXPECT_EQ(orvane::OVNIconBadgeNumber(), 3);
    ASSERT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_NOTICE);
    // A release outside the notice closes it.
    Touch(30, 30, true);
    Touch(30, 30, false);
    EXPECT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
    EXPECT_TRUE(service.requests().empty());

    // Inside it, it opens the message list, decoded.
    host.reset();
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    ASSERT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_NOTICE);
    Touch(240, 160, true);
    Touch(240, 160, false);
    EXPECT_TRUE(Hub()->IsProcess());
    ASSERT_TRUE(UpdateUntil([&] { return Top() == kOvnScreenMessages; }));
    EXPECT_EQ(static_cast<StandIn*>(host->GetCurState())->arg, "(own)");
    EXPECT_STREQ(OrvaneState::m_vn_message->getMsgTitle(0), "Hello");
    EXPECT_STREQ(OrvaneState::m_vn_message->getMsgTitle(1), "Plain");

    // Back on top, the hub refreshes its counters at once: reputation, messages, friends.
    service.command("reply 74 f|74|r|s|1^1^0^0|2^2^1^0|4^0^0^0|8^0^0^0|16^0^0^0|32^0^0^0|");
    service.command("clear");
    host->PopOrvaneState(true);
    EXPECT_TRUE(Hub()->IsRefreshing());
    ASSERT_TRUE(HubSettles());
    EXPECT_FALSE(Hub()->IsRefreshing());
    EXPECT_EQ(Functions(), (std::vector<int>{67, 74, 73}));
    EXPECT_EQ(orvane::OVNIconBadgeNumber(), 1);
}

TEST_F(GLOverlayHub, CountersRefreshEveryMinuteOnTheClock)
{
    platform::FakeClock clock(1000000, 1000);
    platform::ScopedClock scoped(clock);
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    ASSERT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
    clock.advance(OrvaneStateMenu::kRefreshIntervalMs - 1000);
    host->Update();
    EXPECT_FALSE(Hub()->IsRefreshing());
    clock.advance(2000);
    host->Update();
    EXPECT_TRUE(Hub()->IsRefreshing());
    // A background refresh does not hold the screen.
    EXPECT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
    service.command("reply 74 f|74|r|s|1^0^0^0|2^4^4^0|4^0^0^0|8^0^0^0|16^0^0^0|32^0^0^0|");
    ASSERT_TRUE(UpdateUntil([&] { return !Hub()->IsRefreshing(); }));
    EXPECT_EQ(Functions(), (std::vector<int>{67, 74, 73}));
    EXPECT_EQ(orvane::OVNIconBadgeNumber(), 4);
    // The next one waits a full minute from the end of this one.
    service.command("clear");
    clock.advance(30000);
    host->Update();
    EXPECT_FALSE(Hub()->IsRefreshing());

    // A failed refresh shows its error and the next comes a minute later, not never.
    clock.advance(31000);
    service.command("reply 67 f|67|r|e|3|");
    host->Update();
    ASSERT_TRUE(UpdateUntil([&] { return Hub()->GetHubState() == OrvaneStateMenu::HUB_ERROR; }));
    EXPECT_FALSE(Hub()->IsRefreshing());
    Touch(240, 160, true);
    Touch(240, 160, false);
    EXPECT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
    service.command("reply 67");
    clock.advance(OrvaneStateMenu::kRefreshIntervalMs + 1);
    host->Update();
    EXPECT_TRUE(Hub()->IsRefreshing());
}

TEST_F(GLOverlayHub, ButtonsAvatarAndStarsOpenTheirScreens)
{
    ASSERT_TRUE(COrvane::BindTrophyAccount(77));
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    struct Case
    {
        const char* what;
        int x, y;
        int screen;
        std::string arg;
        std::vector<int> sent;
    } cases[] = {
        {"profile", 286, 45, kOvnScreenProfile, "", {81}},
        {"avatar", 60, 70, kOvnScreenProfile, "", {81}},
        {"trophies", 360, 45, kOvnScreenTrophies, "", {63}},
        {"friends", 360, 130, kOvnScreenFriends, "(own)", {63, 61}},
        {"messages", 434, 130, kOvnScreenMessages, "(own)", {75}},
        {"chat", 286, 130, kOvnScreenChat, "1-alice", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(HubSettles());
        service.command("clear");
        Tap(c.x, c.y);
        ASSERT_TRUE(UpdateUntil([&] { return Top() == c.screen; }));
        EXPECT_EQ(static_cast<StandIn*>(host->GetCurState())->arg, c.arg);
        EXPECT_EQ(Functions(), c.sent);
        host->PopOrvaneState(true);
    }
    // The stars show the reputation detail; a press closes it.
    ASSERT_TRUE(HubSettles());
    Touch(180, 80, true);
    Touch(180, 80, false);
    ASSERT_TRUE(UpdateUntil([&] { return Hub()->GetHubState() == OrvaneStateMenu::HUB_REPUTATION; }));
    EXPECT_EQ(OrvaneState::m_vn_user->getUserBadReputationCount(), 1);
    Touch(30, 300, true);
    EXPECT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
    Touch(30, 300, false);
}

TEST_F(GLOverlayHub, TrophiesAskToBindTheRecordThenUploadAndOpen)
{
    const std::string game = "Tessim";
    struct Case
    {
        int bound;
        int text;
        bool upload;
    } cases[] = {{-1, 196, true}, {78, 197, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::filesystem::remove(docs.path() + "/trophy.sav");
        if (c.bound != -1)
        {
            ASSERT_TRUE(COrvane::BindTrophyAccount(c.bound));
        }
        ASSERT_EQ(COrvane::ReadTrophyAccount(), c.bound);
        host.reset();
        ASSERT_NO_FATAL_FAILURE(OpenHub());
        Tap(360, 45);
        ASSERT_TRUE(UpdateUntil([&] { return Hub()->GetHubState() == OrvaneStateMenu::HUB_TROPHY_ASK; }));
        char want[512];
        OrvaneStateMenu::FillText(want, sizeof(want), orvane::GetString(c.text),
                                  {game.c_str(), game.c_str()});
        EXPECT_STREQ(Hub()->GetMessageBox()->GetText(), want);
        // No keeps things as they were.
        Tap(170, 200);
        EXPECT_EQ(Hub()->GetHubState(), OrvaneStateMenu::HUB_MAIN);
        EXPECT_EQ(COrvane::ReadTrophyAccount(), c.bound);
        // Yes binds the record; trophies earned offline go up first, then the trophy screen opens.
        if (c.upload)
        {
            ASSERT_TRUE(COrvane::NotifyTrophy(1));
        }
        Tap(360, 45);
        ASSERT_TRUE(UpdateUntil([&] { return Hub()->GetHubState() == OrvaneStateMenu::HUB_TROPHY_ASK; }));
        service.command("clear");
        Tap(300, 200);
        ASSERT_TRUE(UpdateUntil([&] { return Top() == kOvnScreenTrophies; }));
        EXPECT_EQ(COrvane::ReadTrophyAccount(), 77);
        if (c.upload)
            EXPECT_EQ(Functions(), (std::vector<int>{86, 85, 81, 63}));
        else
            EXPECT_EQ(Functions(), (std::vector<int>{63}));
    }
}

TEST_F(GLOverlayHub, LeaderboardsHandOverWhetherTheLogoutSucceedsOrFails)
{
    for (const char* reply : {"", "f|17|r|e|3|"})
    {
        SCOPED_TRACE(reply);
        host.reset();
        leaderboards = 0;
        service.command(*reply ? std::string("reply 17 ") + reply : std::string("reply 17"));
        ASSERT_NO_FATAL_FAILURE(OpenHub());
        Touch(240, 160, true); // any notice out of the way
        Touch(240, 160, false);
        ASSERT_TRUE(HubSettles());
        Tap(380, 295);
        EXPECT_TRUE(UpdateUntil([] { return false; }));
        EXPECT_EQ(leaderboards, 1);
        EXPECT_EQ(Functions().back(), 17);
    }
    service.command("reply 17");

    // Without the game's logout flag the button is not there.
    host.reset();
    ASSERT_NO_FATAL_FAILURE(OpenHub(false));
    OrvaneMenuItem* ranks = Hub()->GetMainMenu()->GetItemById(OrvaneStateMenu::kButtonLeaderboards);
    EXPECT_FALSE(ranks->IsVisible());
}

TEST_F(GLOverlayHub, LogOutReturnsToTheLoginAndBackEndsTheOverlay)
{
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    ASSERT_TRUE(HubSettles());
    OrvaneState::m_bAutoLogin = true;
    Tap(434, 45);
    ASSERT_TRUE(UpdateUntil([&] { return Top() == kOvnScreenLogin; }));
    EXPECT_FALSE(OrvaneState::m_bAutoLogin);
    EXPECT_FALSE(OrvaneState::m_vn_login->m_loggedIn);
    host->Update();
    EXPECT_EQ(host->GetStackDepth(), 1);

    host.reset();
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    ASSERT_TRUE(HubSettles());
    Tap(30, 270);
    EXPECT_TRUE(UpdateUntil([] { return false; }));
    EXPECT_EQ(leaderboards, 0);
    EXPECT_EQ(Functions().back(), 17);
}

TEST_F(GLOverlayHub, ThirdFailedKeepAliveShowsTheDisconnectScreenWhichReturnsToTheLogin)
{
    for (bool elsewhere : {false, true})
    {
        SCOPED_TRACE(elsewhere);
        host.reset();
        OrvaneState::m_iKeepFailedCount = 0;
        ASSERT_NO_FATAL_FAILURE(OpenHub());
        ASSERT_TRUE(HubSettles());
        Tap(286, 45);
        ASSERT_TRUE(UpdateUntil([&] { return Top() == kOvnScreenProfile; }));
        OrvaneState::m_bLoginFromOtherPlace = elsewhere;
        for (int i = 0; i < 3; ++i)
            host->GetCurState()->OnRequestFailure(16, 41);
        host->Update();
        ASSERT_EQ(Top(), kOvnScreenDisconnect);
        EXPECT_STREQ(host->GetCurState()->GetMessageBox()->GetText(),
                     orvane::GetString(elsewhere ? 242 : 174));
        EXPECT_FALSE(OrvaneState::m_bLoginFromOtherPlace);
        host->Paint();
        // A press does nothing; the release goes back to the login, however deep the stack was.
        Touch(240, 160, true);
        EXPECT_EQ(Top(), kOvnScreenDisconnect);
        Touch(240, 160, false);
        EXPECT_EQ(Top(), kOvnScreenLogin);
        host->Update();
        EXPECT_EQ(host->GetStackDepth(), 1);
        EXPECT_FALSE(OrvaneState::m_vn_login->m_loggedIn);
        EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 0);
    }
}

// The hub with a few unread messages after the notice is closed, drawn by the host from the generated bundle
// on Mesa: tests/golden/ovn_hub.png (TESSIM_UPDATE_GOLDEN=1 writes it anew, after checking it by eye).
TEST_F(GLOverlayHub, HubMatchesItsReferencePicture)
{
    service.command("reply 74 f|74|r|s|1^1^0^0|2^2^2^0|4^0^0^0|8^0^0^0|16^0^0^0|32^0^0^0|");
    ASSERT_NO_FATAL_FAILURE(OpenHub());
    Touch(30, 30, true);
    Touch(30, 30, false);
    ASSERT_TRUE(HubSettles());
    host->Paint();
    orvane_test::ExpectFrameMatchesGolden("ovn_hub.png");
}
