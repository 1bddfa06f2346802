// The friends screen, its game comparison and the mailbox against the loopback web service: replies shaped
// per case, touches in the 480 x 320 layout, and a host stand-in that records the stack.
#include "../Online/OnlineTestSupport.h"
#include "NEW_STYLE_Game/OrvaneStateFriends.h"
#include "NEW_STYLE_Game/OrvaneStateMessage.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"
#include "TolvexWebService.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The host as the screens see it: a stack that records pushes, pops and the end of the overlay.
class Stack : public OrvaneStateHandler
{
public:
    // Exercises the friends, comparison and mailbox screens against the loopback web service
    // through a Stack host that owns every pushed screen, records pushed state ids and counts pops
    // without removing anything. SetUp points the overlay config at the service, puts the save
    // path in a temporary folder, registers the friends screen makers, gives each shared online
    // component the user id 77, reads in the user's own name and a three-friend list, and cans the
    // friend-list reply so later fetches return the same rows. Tests feed events through Ev and
    // Tap, pump UpdateAnimation with Settle or WaitSent while the service answers, and compare the
    // decoded request text.
    ~Stack() override { Clear(); }
    // Deletes from the back, so the most recently pushed screen goes first; TearDown and the
    // invitation test's loop rely on it to free the screens.
    void Clear()
    {
        while (!states.empty())
        {
            delete states.back();
            states.pop_back();
        }
    }
    // The screen goes into states, which Clear or the destructor deletes, and its State id onto
    // pushed, which Clear leaves alone so tests can still see which screen was pushed last.
    bool PushOrvaneState(OrvaneState* state) override
    {
        states.push_back(state);
        pushed.push_back(state->State());
        return true;
    }
    bool PopOrvaneState(bool) override
    {
        // Only the count changes, so GetCurState still returns the popped screen.
        ++pops;
        // The popped screen lives on until the test is done with it.
        return true;
    }
    // Null on an empty stack.
    OrvaneState* GetCurState() override { return states.empty() ? nullptr : states.back(); }
    // The invitation test pumps until this flag turns true.
    void TerminateGame() override { terminated = true; }
    void ClearScreen() override {}
    orvane::COrvaneFont* GetFont(int) override { return nullptr; }
    orvane::COrvaneGraphics* GetGraphics() override { return nullptr; }
    orvane::COrvaneASprite* GetASprite(int) override { return nullptr; }
    void DrawButton(orvane::_TouchRect) override {}
    void DrawImage(orvane::COrvaneImage*, int, int, int) override {}

    std::vector<OrvaneState*> states;
    std::vector<int> pushed;
    int pops = 0;
    bool terminated = false;
};

class StandIn : public OrvaneState
{
public:
    // A do-nothing screen with a fixed State id that is never busy, used as the keeper of the
    // shared objects and as the chat screen a maker returns.
    StandIn(OrvaneStateHandler* h, int id) : OrvaneState(h, false), m_id(id) {}
    void SwitchState() override {}
    int State() override { return m_id; }
    bool IsProcess() override { return false; }

private:
    int m_id;
};

orvane::_event Ev(int kind, int x, int y)
{
    // Kind 1 is a press and the only kind whose first field is set; the tests use 2 for a release
    // and 3 for a move.
    return {kind == 1, kind, x, y};
}

// bob online, carol offline, dave asked to be a friend and has not confirmed; no pictures to fetch.
const char* kFriends = "f|61|r|s|x|3|y|"
                       "b^bob^DE^2.5,1,4^120^2^^0^DE^^|"
                       "c^carol^FR^4.0,0,9^80^1^^0^FR^^|"
                       "d^dave^US^0,0,0^0^4^^0^EN^^|";

class NetOverlayFriends : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 or less means the service did not start.
        ASSERT_GT(service.port(), 0);
        folder.reset(new orvane_test::OverlayConfigFolder(orvane_test::overlayConfig(service.port())));
        // The trailing '/' lets file names be appended straight onto the save path.
        orvane::g_ovnSavePath = docs.path() + "/";
        // Starts from empty makers so only the friends screens registered here answer; TearDown
        // resets them again.
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        RegisterFriendsScreens(GetOrvaneScreenMakers());
        keeper.reset(new StandIn(&stack, kOvnScreenHub)); // holds the shared online objects
        // Every request from these components carries u|77|, as the expected request texts show.
        for (orvane::TolvexComponent* c : std::initializer_list<orvane::TolvexComponent*>{
                 OrvaneState::m_vn_login, OrvaneState::m_vn_message, OrvaneState::m_vn_user,
                 OrvaneState::m_vn_userFriend})
            c->SetUID("77");
        const char me[] = "un|77|name|alice|";
        // sizeof me - 1 leaves out the terminating NUL; the same holds for the other char-array
        // replies.
        OrvaneState::m_vn_user->ReadReply(81, me, sizeof me - 1);
        // Later fetches of the friend list get the same three rows as kFriends.
        Canned(61, kFriends);
        // The body of kFriends without its f|61|r|s| head, read into the friend object so the
        // screen opens on three friends without a round trip.
        const char list[] = "x|3|y|b^bob^DE^2.5,1,4^120^2^^0^DE^^|c^carol^FR^4.0,0,9^80^1^^0^FR^^|"
                            "d^dave^US^0,0,0^0^4^^0^EN^^|";
        OrvaneState::m_vn_userFriend->ReadReply(61, list, sizeof list - 1);
    }
    void TearDown() override
    {
        // Screens are deleted before the keeper, and the game calls and makers are reset so no
        // test's lambdas, which capture its locals by reference, reach the next test.
        stack.Clear();
        keeper.reset();
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        GetOrvaneGameCalls() = OrvaneGameCalls();
        orvane::g_ovnSavePath.clear();
        folder.reset();
    }
    void Canned(int id, const std::string& reply)
    {
        // The service then answers that request id with the given text.
        service.command("reply " + std::to_string(id) + " " + reply);
    }
    // Runs the screen's updates until it waits for nothing.
    void Settle(OrvaneState* screen)
    {
        // A fatal ASSERT here returns only from Settle, so if pumpUntil gives up the calling test
        // goes on with the failure recorded.
        ASSERT_TRUE(orvane_test::pumpUntil(
            [&]
            {
                screen->UpdateAnimation();
                return !screen->IsProcess();
            }));
    }
    // A tap: press and release, then the updates that let a button click.
    void Tap(OrvaneState* screen, int x, int y)
    {
        screen->HandleEvent(Ev(1, x, y));
        screen->HandleEvent(Ev(2, x, y));
        // kClickDelay + 2 updates give a pressed button its click delay plus a margin before the
        // click is checked.
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            screen->UpdateAnimation();
    }
    // The decoded requests sent since the last call, one a line.
    std::string Sent()
    {
        std::string all;
        for (const std::string& r : service.requests())
            all += orvane_test::requestText(r) + "\n";
        // Clearing the log makes each call return only the requests since the previous one.
        service.command("clear");
        return all;
    }
    // Runs the screen until a request holding the text has gone out.
    bool WaitSent(OrvaneState* screen, const std::string& text)
    {
        std::string all;
        // The log is not cleared, so a request sent before the call also counts.
        return orvane_test::pumpUntil(
            [&]
            {
                screen->UpdateAnimation();
                for (const std::string& r : service.requests())
                    if (orvane_test::requestText(r).find(text) != std::string::npos) return true;
                return false;
            });
    }
    OrvaneStateFriends* OpenFriends(char* pick = nullptr)
    {
        // With pick set the screen is in picking mode and writes the chosen friend's name into
        // that buffer; null opens the normal list.
        auto* s = new OrvaneStateFriends(&stack, pick);
        stack.PushOrvaneState(s);
        return s;
    }

    tessim_test::TolvexWebService service;
    tessim_test::TempDir docs;
    std::unique_ptr<orvane_test::OverlayConfigFolder> folder;
    Stack stack;
    std::unique_ptr<StandIn> keeper;
};
} // namespace

TEST_F(NetOverlayFriends, ListOpensADetailPageButNotAnUnconfirmedFriend)
{
    // Rows are 50 pixels tall from y 58, and each tap lands 10 pixels into its row.
    OrvaneStateFriends* s = OpenFriends();
    EXPECT_EQ(s->GetCount(OrvaneStateFriends::kFriendList), 3);
    // Row 2 (dave, state 4) stays on the list.
    Tap(s, 200, 58 + 2 * 50 + 10);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
    // Row 1 is a confirmed friend, so its detail page opens with GetFriend 1; menu id 0 then
    // returns to the list.
    Tap(s, 200, 58 + 1 * 50 + 10);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
    EXPECT_EQ(s->GetFriend(), 1);
    s->OnMenuItemClicked(0);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
}

TEST_F(NetOverlayFriends, PickingModeWritesTheNameAndPopsWithoutAnAddButton)
{
    // A zeroed 16-byte buffer for the picked name.
    char pick[16] = {};
    OrvaneStateFriends* s = OpenFriends(pick);
    // The add button's corner takes nothing in picking mode.
    Tap(s, 430, 20);
    // pushed still ends with the friends screen itself, so the corner tap pushed nothing.
    EXPECT_EQ(stack.pushed.back(), kOvnScreenFriends);
    // Tapping row 0 writes its name and pops once, closing the picker.
    Tap(s, 200, 58 + 10);
    EXPECT_STREQ(pick, "bob");
    EXPECT_EQ(stack.pops, 1);
}

TEST_F(NetOverlayFriends, AddingAFriendChecksTheNameBeforeSending)
{
    OrvaneStateFriends* s = OpenFriends();
    // Clears the requests sent on opening, so the later check covers only the add attempts.
    Sent();
    struct Case
    {
        const char* name;
        int text;
    };
    // Refused: the user's own name in capitals, a name with a hyphen and a listed friend in
    // another case, each with its own text.
    const Case refused[] = {{"ALICE", 175}, {"bo-b", 176}, {"Carol", 244}};
    for (const Case& c : refused)
    {
        // Writing into the add-name buffer and running one update start the check.
        std::strcpy(s->GetAddName(), c.name);
        s->UpdateAnimation();
        EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_BOX) << c.name;
        EXPECT_STREQ(s->GetMessageBox()->GetText(), orvane::GetString(c.text)) << c.name;
        // A refused name is emptied from the buffer.
        EXPECT_EQ(s->GetAddName()[0], 0);
        // A release anywhere dismisses the box back to the list.
        s->HandleEvent(Ev(2, 10, 10));
        EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
    }
    // None of the refused names reached the service.
    EXPECT_EQ(Sent().find("f|59|"), std::string::npos);
    std::strcpy(s->GetAddName(), "erin");
    s->UpdateAnimation();
    // An accepted name is sent at once and the screen waits for the reply.
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_WAITING);
    Settle(s);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("f|59|"), std::string::npos);
    EXPECT_NE(sent.find("n|erin|"), std::string::npos);
    // The friend list is fetched again after the request.
    EXPECT_NE(sent.find("f|61|"), std::string::npos);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
}

TEST_F(NetOverlayFriends, DeleteAsksFirstThenRefreshesTheList)
{
    OrvaneStateFriends* s = OpenFriends();
    // Menu id 1536 on the detail page asks for confirmation first; kConfirmNo goes back to the
    // detail page.
    Tap(s, 200, 58 + 10);
    s->OnMenuItemClicked(1536);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DELETE);
    s->OnMenuItemClicked(COrvaneMessageBox::kConfirmNo);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
    // Drops the requests so far, so the check below sees only what follows the confirmation.
    Sent();
    s->OnMenuItemClicked(1536);
    s->OnMenuItemClicked(COrvaneMessageBox::kConfirmYes);
    Settle(s);
    const std::string sent = Sent();
    // The delete request names the friend on the page, and the list fetch follows it.
    EXPECT_NE(sent.find("f|60|i|1234|u|77|n|bob|"), std::string::npos) << sent;
    EXPECT_NE(sent.find("f|61|"), std::string::npos);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
}

TEST_F(NetOverlayFriends, ReputationVoteSendsOnReleaseAndRefreshesOnDismiss)
{
    OrvaneStateFriends* s = OpenFriends();
    Tap(s, 200, 58 + 10);
    s->HandleEvent(Ev(1, 200, 60)); // the stars
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_WAITING);
    // The stars fetch first and open the vote page once the reply is in.
    Settle(s);
    ASSERT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_VOTE);
    // A press moved off the button sends nothing.
    s->HandleEvent(Ev(1, 180, 160));
    s->HandleEvent(Ev(3, 240, 160));
    s->HandleEvent(Ev(2, 240, 160));
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_VOTE);
    Sent();
    // Press and release on the same spot at x 290 send a vote with r|1|.
    s->HandleEvent(Ev(1, 290, 160));
    s->HandleEvent(Ev(2, 290, 160));
    Settle(s);
    EXPECT_NE(Sent().find("f|68|i|1234|u|77|n|bob|r|1|"), std::string::npos);
    ASSERT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_BOX);
    EXPECT_STREQ(s->GetMessageBox()->GetText(), orvane::GetString(198));
    // Text 198 follows the vote; dismissing it fetches the list again and returns to the detail
    // page.
    s->HandleEvent(Ev(2, 10, 10));
    Settle(s);
    EXPECT_NE(Sent().find("f|61|"), std::string::npos);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
}

TEST_F(NetOverlayFriends, GameInvitationLogsOutThenStartsTheChosenModeEvenWhenTheLogoutFails)
{
    // Runs once with a successful logout reply and once with an error reply, and both runs must
    // end the same way.
    for (bool logoutFails : {false, true})
    {
        SCOPED_TRACE(logoutFails);
        int mode = 0;
        std::string name;
        // Records the mode and name autoStartGame is called with; the lambda captures this run's
        // locals by reference.
        GetOrvaneGameCalls().autoStartGame = [&](int m, const char* n)
        {
            mode = m;
            name = n;
        };
        Canned(17, logoutFails ? "f|17|r|e|41|" : "f|17|r|s|");
        // Reset so each run waits for its own TerminateGame.
        stack.terminated = false;
        OrvaneStateFriends* s = OpenFriends();
        Tap(s, 200, 58 + 10);
        // Menu id 1537 opens the game-mode box; 1542 then picks the mode that autoStartGame
        // receives as 3.
        s->OnMenuItemClicked(1537);
        EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_GAME_MODE);
        // A press outside the box goes back.
        s->HandleEvent(Ev(1, 20, 20));
        EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
        s->OnMenuItemClicked(1537);
        s->OnMenuItemClicked(1542);
        // Pumps until the host's TerminateGame has been called.
        ASSERT_TRUE(orvane_test::pumpUntil(
            [&]
            {
                s->UpdateAnimation();
                return stack.terminated;
            }));
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(name, "bob");
        // Deletes this run's screen before the next run opens another.
        stack.Clear();
    }
}

TEST_F(NetOverlayFriends, InvitationToAFriendWhoLeftTheListShowsText210)
{
    OrvaneStateFriends* s = OpenFriends();
    Tap(s, 200, 58 + 10);
    // The refreshed list no longer holds the friend on the open page.
    Canned(61, "f|61|r|s|x|1|y|c^carol^FR^4.0,0,9^80^1^^0^FR^^|");
    // Menu id 1538 fetches the list before inviting, and with the friend gone it shows text 210;
    // dismissing returns to the list.
    s->OnMenuItemClicked(1538);
    Settle(s);
    ASSERT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_BOX);
    EXPECT_STREQ(s->GetMessageBox()->GetText(), orvane::GetString(210));
    s->HandleEvent(Ev(2, 10, 10));
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
}

TEST_F(NetOverlayFriends, ChatInvitationOfAnOfflineFriendGoesAsABase64MessageAndAnOnlineOneOpensARoom)
{
    OrvaneStateFriends* s = OpenFriends();
    Tap(s, 200, 58 + 50 + 10); // carol, offline
    Sent();
    // For the offline friend the invitation goes out as an f|77| message rather than a chat room.
    s->OnMenuItemClicked(1538);
    Settle(s);
    const std::string sent = Sent();
    EXPECT_NE(sent.find("f|77|"), std::string::npos) << sent;
    char* title = nullptr;
    int n = 0;
    // The expected title is GetString(166, 3) in base64; base64_encode hands back a new[] buffer,
    // freed below with delete[].
    OrvaneStateMessage::base64_encode(orvane::GetString(166, 3),
                                      static_cast<int>(std::strlen(orvane::GetString(166, 3))), title, n);
    EXPECT_NE(sent.find(std::string("l|") + title + "|"), std::string::npos) << sent;
    delete[] title;
    EXPECT_NE(sent.find("n|carol|"), std::string::npos);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);

    // bob is online: a room "1-alice" and the chat screen on it.
    orvane::TolvexChatRoom* given = nullptr;
    // The chat maker is replaced so the room it receives can be checked; the StandIn it returns is
    // what the stack records as pushed.
    GetOrvaneScreenMakers().chat = [&](OrvaneStateHandler* h, orvane::TolvexChatRoom* room)
    {
        given = room;
        return new StandIn(h, kOvnScreenChat);
    };
    // Menu id 0 leaves the offline friend's page; row 0 is the online one.
    s->OnMenuItemClicked(0);
    Tap(s, 200, 58 + 10);
    s->OnMenuItemClicked(1538);
    Settle(s);
    EXPECT_EQ(stack.pushed.back(), kOvnScreenChat);
    ASSERT_NE(given, nullptr);
    // The room name ends with the user's own name read in SetUp.
    EXPECT_EQ(given->GetRoomName(), "1-alice");
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
    // The test deletes the room itself; the StandIn returned by the maker does not hold it.
    delete given;
}

TEST_F(NetOverlayFriends, AFlingOfTheListEndsWithARowAtTheTop)
{
    std::string many = "f|61|r|s|x|12|y|";
    std::string list = "x|12|y|";
    for (int i = 0; i < 12; ++i)
    {
        const std::string row = "f^p" + std::to_string(i) + "^DE^1,0,0^0^1^^0^DE^^|";
        list += row;
    }
    // Twelve rows, each a confirmed friend, read straight into the friend object.
    OrvaneState::m_vn_userFriend->ReadReply(61, list.data(), list.size());
    OrvaneStateFriends* s = OpenFriends();
    // A 90-pixel upward drag in 15-pixel moves with an update after each, so the screen sees a
    // speed at the release.
    s->HandleEvent(Ev(1, 200, 200));
    for (int y = 200; y >= 110; y -= 15)
    {
        s->HandleEvent(Ev(3, 200, y));
        s->UpdateAnimation();
    }
    s->HandleEvent(Ev(2, 200, 110));
    // 200 updates leave the fling time to slow down and snap.
    for (int i = 0; i < 200; ++i)
        s->UpdateAnimation();
    const int scroll = s->GetScroll(OrvaneStateFriends::kFriendList);
    // More than the 90 pixels dragged, so the fling carried on; a multiple of the 50-pixel row;
    // and at most (12 - 4) x 50 = 400, with four rows in view.
    EXPECT_GT(scroll, 90);
    EXPECT_EQ(scroll % 50, 0);
    EXPECT_LE(scroll, (12 - 4) * 50);
}

TEST_F(NetOverlayFriends, ComparisonKeepsTheUsersListAndCountsTrophiesEarnedByEither)
{
    // One game list serves both, so all three games are common; game 5 has four trophies of which 1 and 3
    // are earned (one trophy reply serves both people).
    Canned(63, "f|63|r|s|5^Tessim^40|7^Solo^1|9^Other^2|");
    Canned(87, "f|87|r|s|1^First^a^10^x|3^Third^c^30^x|");
    Canned(86, "f|86|r|s|1^First^a^10^x|2^Second^b^20^x|3^Third^c^30^x|4^Fourth^d^40^x|");
    // Every game icon and trophy icon request gets error 41.
    Canned(90, "f|90|r|e|41|");
    Canned(84, "f|84|r|e|41|");
    OrvaneStateFriends* s = OpenFriends();
    Tap(s, 200, 58 + 10);
    // Drops the opening requests before the comparison starts.
    Sent();
    s->OnMenuItemClicked(1540);
    Settle(s);
    ASSERT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_COMPARE);
    std::string sent = Sent();
    // The user's own game list: the request ends right after l|0|.
    EXPECT_NE(sent.find("f|63|i|1234|u|77|d|0|l|0|\n"), std::string::npos) << sent;
    // The friend's game list: the same request followed by n| and the friend's name.
    EXPECT_NE(sent.find("f|63|i|1234|u|77|d|0|l|0|n|bob|"), std::string::npos);
    EXPECT_EQ(s->GetCommonCount(), 3); // the same list came back for the friend
    ASSERT_NE(s->GetCommonGame(0), nullptr);
    EXPECT_STREQ(s->GetCommonGame(0)->name, "Tessim");
    // trophyCount is the length of the full list, and the 2 shown are trophies 1 and 3 from the
    // earned list.
    EXPECT_EQ(s->GetCommonGame(0)->trophyCount, 4);
    EXPECT_EQ(s->GetShownTrophies(0), 2);
    // Every icon request fails; the page stays.
    EXPECT_TRUE(WaitSent(s, "f|90|i|1234|u|77|p|9|"));
    // The wait was for the icon request of game 9, the last game in the reply, and the page
    // outlasted every failed reply.
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_COMPARE);
    Sent();
    // A tap at y 174 opens the first common game's trophy page, which sends an f|84| request with
    // t|3|.
    Tap(s, 200, 169 + 5);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_COMPARE_DETAIL);
    EXPECT_TRUE(WaitSent(s, "f|84|i|1234|u|77|t|3|"));
    Settle(s);
    // Two trophies on that page, the ones earned by either person.
    EXPECT_EQ(s->GetCount(OrvaneStateFriends::kGameTrophies), 2);
    // Menu id 0 twice walks back through the comparison to the detail page.
    s->OnMenuItemClicked(0);
    s->OnMenuItemClicked(0);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_DETAIL);
    // A second comparison asks only for the friend's list.
    s->OnMenuItemClicked(1540);
    Settle(s);
    sent = Sent();
    // The user's own list request is absent from the log.
    EXPECT_EQ(sent.find("f|63|i|1234|u|77|d|0|l|0|\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("n|bob|"), std::string::npos);
}

TEST_F(NetOverlayFriends, CachedIconsAreNotFetchedAgain)
{
    Canned(63, "f|63|r|s|5^Tessim^40|");
    Canned(87, "f|87|r|s|");
    Canned(86, "f|86|r|s|");
    // A file named for game 5 in the save folder, holding bytes that are not a picture.
    std::ofstream(docs.path() + "/game-5.png", std::ios::binary) << "not a picture";
    OrvaneStateFriends* s = OpenFriends();
    Tap(s, 200, 58 + 10);
    Sent();
    s->OnMenuItemClicked(1540);
    Settle(s);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_COMPARE);
    // Its presence alone keeps the game icon request from being sent.
    EXPECT_EQ(Sent().find("f|90|"), std::string::npos);
}

TEST(OverlayFriendsReplies, TrophyListsGameIconsAndCacheNames)
{
    // A leading n|...| pair is not an entry, and the second entry has only an id and a name.
    const char list[] = "n|bob|7^Seven^desc^70^e|8^Eight|";
    const auto trophies = OrvaneStateFriends::ParseTrophyList(list, sizeof list - 1);
    ASSERT_EQ(trophies.size(), 2u);
    EXPECT_EQ(trophies[0].id, 7);
    EXPECT_EQ(trophies[0].name, "Seven");
    EXPECT_EQ(trophies[0].desc, "desc");
    EXPECT_EQ(trophies[0].points, 70);
    EXPECT_EQ(trophies[1].name, "Eight");
    const std::string longField(300, 'x');
    const std::string big = "1^" + longField + "|";
    // A 300-character name is held to 127.
    EXPECT_EQ(OrvaneStateFriends::ParseTrophyList(big.data(), static_cast<int>(big.size()))[0].name.size(),
              127u);
    // An empty reply gives an empty list.
    EXPECT_TRUE(OrvaneStateFriends::ParseTrophyList("", 0).empty());

    struct Case
    {
        const char* reply;
        bool ok;
        const char* bytes;
    };
    const Case icons[] = {
        {"i|aWNvbg==|t|png", true, "icon"},      // the length the reply implies
        {"i|aWNvbg==|t|png|v|3|", true, "icon"}, // longer than the field: held to the field
        {"i|", false, ""},                       // a negative length
        {"i|a!b=|t|p", false, ""},
    };
    // GameIconBytes returns whether the i| field decoded and writes the bytes into out, which
    // stays empty on failure.
    for (const Case& c : icons)
    {
        std::string out;
        EXPECT_EQ(OrvaneStateFriends::GameIconBytes(c.reply, static_cast<int>(std::strlen(c.reply)), out),
                  c.ok)
            << c.reply;
        EXPECT_EQ(out, c.bytes) << c.reply;
    }
    // A negative id keeps its minus sign after the hyphen.
    EXPECT_EQ(OrvaneStateFriends::GameIconFile(-12), "Game--12.png");
    EXPECT_EQ(OrvaneStateFriends::TrophyIconFile(4), "Trophy-4.png");
}

namespace
{
// Returns the base64 text of a NUL-terminated string, copying it out of the new[] buffer
// base64_encode returns and freeing that buffer.
std::string B64(const char* text)
{
    char* out = nullptr;
    int n = 0;
    OrvaneStateMessage::base64_encode(text, static_cast<int>(std::strlen(text)), out, n);
    std::string s = out;
    delete[] out;
    return s;
}
} // namespace

TEST(OverlayMessageTexts, Base64TitlesLinksAndDates)
{
    // Lengths 0 to 3 cover each padding case, and the longer text carries a newline.
    for (const char* text : {"", "a", "ab", "abc", "Hello\nworld, 179 bytes at most"})
    {
        const std::string encoded = B64(text);
        char* out = nullptr;
        int n = 0;
        OrvaneStateMessage::base64_decode(encoded.c_str(), static_cast<int>(encoded.size()), out, n);
        ASSERT_NE(out, nullptr);
        // n is the decoded length, so the round trip is compared byte for byte.
        EXPECT_EQ(std::string(out, n), text);
        delete[] out;
    }
    EXPECT_EQ(B64("abcd"), "YWJjZA==");
    char* out = nullptr;
    int n = 0;
    // A character outside the base64 alphabet makes the decode fail with a null buffer and n of
    // -1.
    OrvaneStateMessage::base64_decode("YW!j", 4, out, n);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, -1);

    char title[32];
    // The title is the body up to its first newline.
    OrvaneStateMessage::TitleFromBody("Hello\nthere", title, sizeof title);
    EXPECT_STREQ(title, "Hello");
    // A 40-character line is held to 31 characters plus the NUL in the 32-byte buffer.
    OrvaneStateMessage::TitleFromBody("0123456789012345678901234567890123456789", title, sizeof title);
    EXPECT_STREQ(title, "0123456789012345678901234567890");

    struct Link
    {
        const char* text;
        int start, end;
    };
    const Link links[] = {
        {"see HTTP://a.b/c now", 4, 16}, {"x http://a\tb", 2, 10}, {"go https://secure.example", -1, -1},
        {"ends with http://", -1, -1},   {"http://x", 0, 8},       {"", -1, -1},
    };
    for (const Link& l : links)
    {
        int start = 0, end = 0;
        OrvaneStateMessage::checkHttpLink(l.text, start, end);
        EXPECT_EQ(start, l.start) << l.text;
        EXPECT_EQ(end, l.end) << l.text;
    }

    struct Date
    {
        const char* time;
        int language;
        const char* shown;
    };
    // Languages 0 and 1 give month/day/year, 2 gives day.month.year, 3 and 5 give day/month/year,
    // a missing time becomes 00:00:00, and language 6 leaves the buffer as it was.
    const Date dates[] = {
        {"2010-03-07 09:05:02", 0, "03/07/2010 09:05:02"}, {"2010-03-07 09:05:02", 1, "03/07/2010 09:05:02"},
        {"2010-03-07 09:05:02", 2, "07.03.2010 09:05:02"}, {"2010-03-07 09:05:02", 5, "07/03/2010 09:05:02"},
        {"2010-11-23 18:45:30", 3, "23/11/2010 18:45:30"}, {"2010-11-23", 0, "11/23/2010 00:00:00"},
        {"2010-11-23 18:45:30", 6, "unchanged"},
    };
    for (const Date& d : dates)
    {
        char shown[32] = "unchanged";
        OrvaneStateMessage::GetDateTimeStrByLang(d.time, shown, sizeof shown, d.language);
        EXPECT_STREQ(shown, d.shown) << d.time << " " << d.language;
    }
    char small[8] = "x";
    // An 8-byte buffer keeps the first 7 characters of the result and its NUL.
    OrvaneStateMessage::GetDateTimeStrByLang("2010-11-23 18:45:30", small, sizeof small, 0);
    EXPECT_STREQ(small, "11/23/2");
}

TEST_F(NetOverlayFriends, MailboxWithoutMessagesSelectsNothingAndDeletesNothing)
{
    // Both the canned reply and the message object hold zero messages, so the screen opens on an
    // empty mailbox.
    Canned(75, "f|75|r|s|x|0|y|");
    const char none[] = "x|0|y|";
    OrvaneState::m_vn_message->ReadReply(75, none, sizeof none - 1);
    auto* m = new OrvaneStateMessage(&stack, nullptr);
    stack.PushOrvaneState(m);
    // -1 means no message is selected.
    EXPECT_EQ(m->GetSelected(), -1);
    // Menu id 2049 with nothing selected leaves the received list as it is.
    m->OnMenuItemClicked(2049);
    EXPECT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_RECEIVED);
}

TEST_F(NetOverlayFriends, WritingChecksTheAddresseeAndSendsBase64TitleAndBody)
{
    char to[16] = "bob";
    // A recipient given at construction opens the writing page.
    auto* m = new OrvaneStateMessage(&stack, to);
    stack.PushOrvaneState(m);
    ASSERT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_WRITE);
    struct Case
    {
        const char* recipient;
        const char* body;
        const char* text;
    };
    // Refused: no recipient, a name with a hyphen and an empty body, each checked on a fresh
    // screen that is never pushed and is destroyed at the end of its loop pass.
    const Case refused[] = {{"", "hi", orvane::GetString(179)},
                            {"bo-b", "hi", OrvaneState::GetErrorString(67)},
                            {"bob", "", orvane::GetString(188)}};
    Sent();
    for (const Case& c : refused)
    {
        OrvaneStateMessage fresh(&stack, const_cast<char*>(c.recipient));
        std::strcpy(fresh.GetBody(), c.body);
        // Menu id 1 sends; a refusal opens a box that remembers the writing page as its previous
        // sub-state.
        fresh.OnMenuItemClicked(1);
        EXPECT_EQ(fresh.GetSubState(), OrvaneStateMessage::SUB_BOX) << c.recipient;
        EXPECT_STREQ(fresh.GetMessageBox()->GetText(), c.text);
        EXPECT_EQ(fresh.GetPrevState(), OrvaneStateMessage::SUB_WRITE);
    }
    // Registering the online object sends no message by itself.
    m->RegisterOnlineObject();
    EXPECT_EQ(Sent().find("f|77|"), std::string::npos);
    std::strcpy(m->GetBody(), "Hello\nthis is the body");
    m->OnMenuItemClicked(1);
    // The title is taken from the body's first line when sending.
    EXPECT_STREQ(m->GetTitle(), "Hello");
    Settle(m);
    const std::string sent = Sent();
    // The message carries t|2|, the base64 title in l| and the base64 body in o|, then the
    // recipient.
    EXPECT_NE(sent.find("f|77|i|1234|u|77|t|2|l|" + B64("Hello") + "|o|" + B64("Hello\nthis is the body") +
                        "|n|bob|"),
              std::string::npos)
        << sent;
    // Opened from the friends screen: the notice, and closing it closes the screen.
    ASSERT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_BOX);
    EXPECT_STREQ(m->GetMessageBox()->GetText(), orvane::GetString(178));
    // The release counts as one pop on the host.
    m->HandleEvent(Ev(2, 10, 10));
    EXPECT_EQ(stack.pops, 1);
}

TEST_F(NetOverlayFriends, FirstTapSelectsSecondOpensAndTheBadgeCountsUnread)
{
    // The link inside the body has a mixed-case scheme.
    const std::string body = "Visit hTTp://tessim.example/x now";
    // Two received messages whose last fields differ, 0 and 1; the body reply is the base64 of
    // body.
    Canned(75, "f|75|r|s|x|2|y|4^2^" + B64("First") + "^carol^x^2026-12-14 09:30:00^0|5^2^" + B64("Second") +
                   "^bob^x^2026-12-14 09:31:00^1|");
    Canned(76, "f|76|r|s|" + B64(body.c_str()));
    auto* m = new OrvaneStateMessage(&stack, nullptr);
    stack.PushOrvaneState(m);
    // Menu id 2052 fetches the mailbox, and the first message is selected once it is in.
    m->OnMenuItemClicked(2052);
    Settle(m);
    ASSERT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_RECEIVED);
    // One of the two messages counts toward the badge.
    EXPECT_EQ(orvane::OVNIconBadgeNumber(), 1);
    EXPECT_STREQ(OrvaneState::m_vn_message->getMsgTitle(0), "First");
    EXPECT_EQ(m->GetSelected(), 0);
    // Rows are 46 pixels tall from y 50, so y 106 is row 1: the first tap only selects it, and the
    // second opens it and fetches its body.
    Tap(m, 200, 50 + 46 + 10);
    EXPECT_EQ(m->GetSelected(), 1);
    EXPECT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_RECEIVED);
    Tap(m, 200, 50 + 46 + 10);
    Settle(m);
    ASSERT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_READ);
    EXPECT_EQ(std::string(OrvaneState::m_vn_message->getMsgBody()), body);
    ASSERT_NE(m->GetLinkText(), nullptr);
    // The link text is cut out of the decoded body with its own letter case.
    EXPECT_STREQ(m->GetLinkText(), "hTTp://tessim.example/x");
    // bob is a friend already: reply yes, ask to be friends no.
    EXPECT_TRUE(m->GetReadButtons()->GetItemById(2304)->IsVisible());
    EXPECT_FALSE(m->GetReadButtons()->GetItemById(2306)->IsVisible());
}

TEST_F(NetOverlayFriends, AFriendRequestIsAnsweredYesAndTheListIsFetchedAgain)
{
    // A message whose second field is 4, with a plain-text title and a plain-text body.
    Canned(75, "f|75|r|s|x|1|y|9^4^Friend request^erin^x^2026-12-14 09:30:00^0|");
    Canned(76, "f|76|r|s|erin wants to be your friend");
    Canned(62, "f|62|r|s|");
    auto* m = new OrvaneStateMessage(&stack, nullptr);
    stack.PushOrvaneState(m);
    m->OnMenuItemClicked(2052);
    Settle(m);
    // Row 0 opens the message, which shows as a yes/no box holding the body.
    Tap(m, 200, 60);
    Settle(m);
    ASSERT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_BOX);
    EXPECT_TRUE(m->IsConfirm());
    EXPECT_STREQ(m->GetMessageBox()->GetText(), "erin wants to be your friend");
    Sent();
    m->OnMenuItemClicked(COrvaneMessageBox::kConfirmYes);
    // Waits for the mailbox fetch that follows the answer.
    ASSERT_TRUE(WaitSent(m, "f|75|"));
    Settle(m);
    const std::string sent = Sent();
    // The answer names the sender, with c|1|.
    EXPECT_NE(sent.find("f|62|i|1234|u|77|n|erin|c|1|"), std::string::npos) << sent;
    EXPECT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_RECEIVED);
}

TEST_F(NetOverlayFriends, ChoosingTheAddresseeOpensTheFriendsPicker)
{
    auto* m = new OrvaneStateMessage(&stack, nullptr);
    stack.PushOrvaneState(m);
    // Menu id 2048 opens the writing page and 2817 pushes the friends screen as a picker.
    m->OnMenuItemClicked(2048);
    m->OnMenuItemClicked(2817);
    Settle(m);
    EXPECT_EQ(m->GetSubState(), OrvaneStateMessage::SUB_WRITE);
    ASSERT_EQ(stack.pushed.back(), kOvnScreenFriends);
    // The picker is the last screen on the stack, which owns it.
    auto* picker = static_cast<OrvaneStateFriends*>(stack.states.back());
    // Row 1 of the picker writes its name straight into the writing page's recipient.
    Tap(picker, 200, 58 + 50 + 10);
    EXPECT_STREQ(m->GetRecipient(), "carol");
}

TEST_F(NetOverlayFriends, AnAddedFriendIsListedAsARequestThatCannotBeOpened)
{
    service.command("reply 61"); // the service's own friend world
    OrvaneStateFriends* s = OpenFriends();
    // After the add and the list refetch the service's list holds three rows, the new name last
    // with state 4.
    std::strcpy(s->GetAddName(), "erin");
    s->UpdateAnimation();
    ASSERT_TRUE(orvane_test::pumpUntil(
        [&]
        {
            s->UpdateAnimation();
            return !s->IsProcess() && s->GetCount(OrvaneStateFriends::kFriendList) == 3;
        }));
    EXPECT_STREQ(OrvaneState::m_vn_userFriend->GetName(2), "erin");
    EXPECT_EQ(OrvaneState::m_vn_userFriend->GetState(2), 4);
    // A state-4 row stays on the list when tapped.
    Tap(s, 200, 58 + 2 * 50 + 10);
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_LIST);
    // Asking again for a listed name is refused before anything is sent.
    std::strcpy(s->GetAddName(), "dave");
    // The first request for this name goes through and is settled; only the repeat is refused,
    // with error text 1005.
    s->UpdateAnimation();
    Settle(s);
    std::strcpy(s->GetAddName(), "dave");
    s->UpdateAnimation();
    EXPECT_EQ(s->GetSubState(), OrvaneStateFriends::SUB_BOX);
    EXPECT_STREQ(s->GetMessageBox()->GetText(), OrvaneState::GetErrorString(1005));
}
