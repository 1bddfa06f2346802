// The online room list's join, the waiting rooms (31 host, 32 guest) and the friends menu (58) over the
// online manager, the loopback web service and the loopback lobby, whose pushes the tests send.
#include "OnlineMenuFixture.h"
#include "menus/OnlineWaitMenus.h"
#include "../Pyrell/SecondDevice.h"

#include <cstdio>

namespace
{
// A lobby text field: a 2-byte big-endian length and the bytes, in hex.
std::string Field(const std::string& text)
{
    char out[8];
    std::snprintf(out, sizeof out, "%04x", static_cast<unsigned>(text.size()));
    std::string hex = out;
    for (unsigned char c : text)
    {
        std::snprintf(out, sizeof out, "%02x", c);
        hex += out;
    }
    return hex;
}

std::string Byte(int v)
{
    char out[4];
    std::snprintf(out, sizeof out, "%02x", v & 0xff);
    return out;
}

// A player record as the lobby pushes it: name, tag, status, parameter.
std::string PlayerRecord(const std::string& name, int status)
{
    return Field(name) + Field("TAG") + Byte(status) + Field("0");
}

class NetOnlineWaitMenus : public tessim_test::OnlineMenuFixture
{
protected:
    void SetUp() override
    {
        OnlineMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
        ASSERT_EQ(manager->SendLogin(), 1);
        ASSERT_TRUE(FramesUntil([&] { return manager->m_bLobbyLoggedIn != 0; }, 3000));
        // The layouts of the bundle's touch groups.
        m->Item(MenuOnlineCreateWait, 0, 0, 230, 425);
        m->Area(MenuOnlineCreateWait, 0, 95, 356, 134, 56, CMenu::AREA_ITEM, 1);
        for (int row = 0; row < 3; ++row)
            m->Area(MenuOnlineCreateWait, 0, 9, 181 + 55 * row, 302, 50, CMenu::AREA_PRESS, 2 + row);
        m->Area(MenuOnlineCreateWait, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        m->Area(MenuOnlineJoinWait, 0, 107, 356, 106, 50, CMenu::AREA_ITEM, 0);
        for (int row = 0; row < 4; ++row)
            m->Area(MenuOnlineJoinWait, 0, 9, 126 + 55 * row, 302, 50, CMenu::AREA_PRESS, 1 + row);
        m->Area(MenuOnlineJoinWait, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        for (int row = 0; row < 4; ++row)
            m->Area(MenuOnlineInviteFriend, 0, 0, 126 + 45 * row, 320, 42, CMenu::AREA_ITEM, row);
        m->Area(MenuOnlineInviteFriend, 0, 21, 363, 106, 50, CMenu::AREA_LEFT, 0);
        m->Area(MenuOnlineInviteFriend, 0, 193, 363, 106, 50, CMenu::AREA_RIGHT, 0);
        m->Area(MenuOnlineInviteFriend, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        for (int row = 0; row < 4; ++row)
            m->Area(MenuOnlineJoin, 0, 34, 119 + 55 * row, 252, 50, CMenu::AREA_PRESS, row);
        m->Area(MenuOnlineJoin, 0, 170, 360, 134, 56, CMenu::AREA_ITEM, 4);
        m->Area(MenuOnlineJoin, 0, 19, 360, 134, 56, CMenu::AREA_ITEM, 5);
    }
    int LobbyRequests(int type)
    {
        int n = 0;
        for (const auto& r : lobby.requests())
            n += r.first == type;
        return n;
    }
    void Push(int type, const std::string& hex) { lobby.command("push " + std::to_string(type) + " " + hex); }
    int Menu() { return m->factory.GetMenuType(); }
    // The host's room of a mode, created through menu 48.
    void CreateRoom(int mode)
    {
        m->app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = mode;
        m->Open(MenuOnlineCreateRoom);
        auto* create = m->Menu<COnlineCreatRoomMenu>(MenuOnlineCreateRoom);
        create->m_nItem = 2;
        create->GoNext();
        ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineCreateWait; }, 3000));
    }
    COnlineCreateWaitMenu* host() { return m->Menu<COnlineCreateWaitMenu>(MenuOnlineCreateWait); }
    COnlineJoinWaitMenu* guest() { return m->Menu<COnlineJoinWaitMenu>(MenuOnlineJoinWait); }
    COnlineInviteFriendMenu* friends() { return m->Menu<COnlineInviteFriendMenu>(MenuOnlineInviteFriend); }
    COnlineJoinMenu* roomList() { return m->Menu<COnlineJoinMenu>(MenuOnlineJoin); }
    // A room of another host in the lobby's list: bob's, on a second device (a player is in one room at a
    // time, so a room of this device's own would close as it joins another).
    void OtherRoom(const char* description)
    {
        other.reset(new PyrellManager);
        PyrellManager& bob = *other;
        const auto bobUntil = [&](const std::function<bool()>& done)
        {
            return FramesUntil(
                [&]
                {
                    bob.Update();
                    return done();
                },
                3000, &bob);
        };
        ASSERT_TRUE(pyrell_test::LogInSecondDevice(bob, "bob", "hunter2", bobUntil));
        const int statuses = LobbyRequests(39);
        bob.m_lobby->mpSendCreateLobby("bob", 1, 1, 4, description, static_cast<int>(std::strlen(description)),
                                       nullptr, 0, nullptr);
        ASSERT_TRUE(bobUntil([&] { return bob.m_bRoomCreated != 0; }));
        // The creator says he is ready as the room is made; the lobby may record that request a little
        // later than the game noted the room, and counts taken now must not miss it.
        ASSERT_TRUE(bobUntil([&] { return LobbyRequests(39) == statuses + 1; }));
    }
    std::unique_ptr<PyrellManager> other;
};

TEST_F(NetOnlineWaitMenus, HostLaunchesOnlyWhenEveryoneIsReadyARefusalAllowsAnotherTryAndTheServerLeadsOn)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoom(0));
    EXPECT_EQ(host()->m_nTouchList, 0);
    Frames(3);
    EXPECT_FALSE(host()->m_bHasOpponent);
    EXPECT_GT(host()->m_nDots, 0);
    // Alone in the room: the launch does nothing.
    m->Tap(150, 380);
    m->Settle(14);
    EXPECT_EQ(host()->m_nItem, -1);
    // A guest comes in, not yet ready: still no launch.
    Push(17, PlayerRecord("bob", 2));
    ASSERT_TRUE(FramesUntil([&] { return manager->m_roomPlayers.size() == 2; }, 3000));
    Frames(1);
    EXPECT_TRUE(host()->m_bHasOpponent);
    EXPECT_EQ(host()->m_nDots, 0);
    EXPECT_FALSE(COnlineCreateWaitMenu::CanLaunch());
    m->Tap(150, 380);
    m->Settle(14);
    EXPECT_FALSE(host()->m_bLaunchSent);
    // Ready: the launch goes to the lobby, which refuses it once.
    Push(41, Field("bob") + Field("") + Byte(3));
    ASSERT_TRUE(FramesUntil([&] { return COnlineCreateWaitMenu::CanLaunch(); }, 3000));
    lobby.command("result 42 16416");
    m->Tap(150, 380);
    m->Settle(14);
    EXPECT_TRUE(host()->m_bLaunchSent);
    ASSERT_TRUE(FramesUntil([&] { return !host()->m_bLaunchSent; }, 3000));
    EXPECT_EQ(host()->m_nItem, -1);
    EXPECT_EQ(LobbyRequests(42), 1);
    // Again, now accepted: the lobby starts the game and gives the match server; on to the connect screen.
    m->Tap(150, 380);
    m->Settle(14);
    ASSERT_TRUE(FramesUntil([&] { return LobbyRequests(42) == 2; }, 3000));
    Push(44, "");
    Push(50, Field("127.0.0.1") + "0000" + "7a2c" + "00000000");
    ASSERT_TRUE(FramesUntil([&] { return engine.m_bMatchServerSet != 0; }, 3000));
    Frames(2);
    EXPECT_EQ(engine.m_nMatchServerPort, 31276);
    EXPECT_EQ(manager->m_bMatchReady, 0);
    EXPECT_EQ(Menu(), MenuTestServerJoinRoom);
}

TEST_F(NetOnlineWaitMenus, HostAddsAPlayerAsAFriendAndReadsTheResultInAPanel)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoom(0));
    // dave is not yet alice's friend (bob is, and a request to him is refused).
    Push(17, PlayerRecord("dave", 2));
    ASSERT_TRUE(FramesUntil([&] { return manager->m_roomPlayers.size() == 2; }, 3000));
    struct Case
    {
        const char* reply; // empty: the service's own answer
        int panel;
    } cases[] = {{"", 296}, {"f|59|r|e|12|", 297}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panel);
        web.command(std::string("reply 59") + (c.reply[0] ? " " : "") + c.reply);
        // The third row holds nobody: nothing is sent.
        m->Tap(100, 250);
        m->Settle(2);
        EXPECT_EQ(host()->m_nFriendState, OnlineWait::FRIEND_NONE);
        m->Tap(100, 200);
        m->Settle(2);
        EXPECT_EQ(host()->m_nFriendState, OnlineWait::FRIEND_RUNNING);
        // Back is held while the request runs.
        host()->GoBack();
        EXPECT_EQ(Menu(), MenuOnlineCreateWait);
        ASSERT_TRUE(FramesUntil([&] { return host()->m_bPanel != 0; }, 3000));
        EXPECT_TRUE(PanelIs(host(), c.panel));
        EXPECT_EQ(manager->m_nErrorCode, c.panel == 297 ? 0 : manager->m_nErrorCode);
        m->host.now += 1100;
        m->Tap(160, 240);
        m->Settle(2);
    }
    EXPECT_EQ(Requests("|n|dave|"), 2);
    web.command("reply 59");
}

TEST_F(NetOnlineWaitMenus, InviteOpensTheFriendsWhenThereAreAnyAndAnInvitationNamesTheInviterAndTheGame)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoom(0));
    // No friends: the room stays, the indicator goes.
    web.command("reply 61 f|61|r|s|x|0|y|");
    m->Tap(240, 440);
    m->Settle(14);
    EXPECT_TRUE(host()->m_bFriendsLoading);
    ASSERT_TRUE(FramesUntil([&] { return !host()->m_bFriendsLoading; }, 3000));
    EXPECT_EQ(Menu(), MenuOnlineCreateWait);
    web.command("reply 61");
    m->Tap(240, 440);
    m->Settle(14);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineInviteFriend; }, 3000));
    ASSERT_EQ(manager->m_friends.size(), 2u);
    EXPECT_EQ(friends()->PageCount(), 1);

    // An error left by an earlier request is not taken for this invitation's failure.
    manager->m_nErrorCode = 12;
    web.command("clear");
    m->Tap(100, 140);
    m->Settle(14);
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_RUNNING);
    ASSERT_TRUE(
        FramesUntil([&] { return friends()->m_nSendState != COnlineInviteFriendMenu::SEND_RUNNING; }));
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_DONE);
    EXPECT_EQ(Requests("|o|alice invite you to play Tessim|"), 1);
    // The invitation goes to the friend's user name.
    EXPECT_EQ(Requests("|n|bob|"), 1);
    // Busy: a second tap sends nothing until the result has been shown for 5 s.
    m->Tap(100, 185);
    m->Settle(14);
    EXPECT_EQ(Requests("f|77|"), 1);
    m->host.now += COnlineInviteFriendMenu::kResultMs;
    Frames(1);
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_IDLE);

    // A refused message: the failure for 5 s.
    web.command("reply 77 f|77|r|e|12|");
    m->Tap(100, 185);
    m->Settle(14);
    ASSERT_TRUE(
        FramesUntil([&] { return friends()->m_nSendState != COnlineInviteFriendMenu::SEND_RUNNING; }));
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_FAILED);
    web.command("reply 77");
    // Back to the room.
    m->host.now += COnlineInviteFriendMenu::kResultMs;
    Frames(1);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(Menu(), MenuOnlineCreateWait);
    // With the list left from before, the invite opens the friends at the next frame.
    m->Tap(240, 440);
    m->Settle(14);
    EXPECT_EQ(Menu(), MenuOnlineInviteFriend);
}

TEST_F(NetOnlineWaitMenus, FriendsArePagedByFour)
{
    ASSERT_NO_FATAL_FAILURE(CreateRoom(0));
    manager->ClearFriendList();
    for (int i = 0; i < 9; ++i)
    {
        _FRIEND* f = new _FRIEND;
        std::snprintf(f->name, sizeof f->name, "friend%d", i);
        manager->m_friends.push_back(f);
    }
    m->Open(MenuOnlineInviteFriend);
    EXPECT_EQ(friends()->PageCount(), 3);
    const int pages[] = {1, 2, 2};
    for (int want : pages)
    {
        m->Tap(240, 380);
        m->Settle(4);
        EXPECT_EQ(friends()->m_nPage, want);
    }
    // The last page holds one friend: its second row invites nobody.
    web.command("clear");
    m->Tap(100, 185);
    m->Settle(14);
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_IDLE);
    m->Tap(100, 140);
    m->Settle(14);
    EXPECT_EQ(friends()->m_nSendState, COnlineInviteFriendMenu::SEND_RUNNING);
    EXPECT_TRUE(FramesUntil([&] { return Requests("|n|friend8|") == 1; }, 500));
    m->Tap(60, 380);
    m->Settle(4);
    EXPECT_EQ(friends()->m_nPage, 1);
}

TEST_F(NetOnlineWaitMenus, ARoomOfTheListIsJoinedWithItsModeAndColoursAndARefusalListsAgain)
{
    ASSERT_NO_FATAL_FAILURE(OtherRoom("bob&1&5&dabc"));
    // Refused first: panel 403 and a new list.
    lobby.command("result 15 16398");
    m->Open(MenuOnlineJoin);
    ASSERT_TRUE(FramesUntil([&] { return !roomList()->m_bWaitingList; }, 3000));
    ASSERT_NE(roomList()->RoomOfRow(0), nullptr);
    m->Tap(100, 130); // the first row
    m->Settle(2);
    EXPECT_EQ(roomList()->m_nSelectedRow, 0);
    m->Tap(200, 380); // join
    m->Settle(14);
    EXPECT_TRUE(roomList()->m_bJoining);
    const int lists = LobbyRequests(96);
    ASSERT_TRUE(FramesUntil([&] { return roomList()->m_bPanel != 0; }, 3000));
    EXPECT_TRUE(PanelIs(roomList(), 403));
    EXPECT_FALSE(roomList()->m_bJoining);
    EXPECT_TRUE(FramesUntil([&] { return LobbyRequests(96) == lists + 1; }, 3000));
    m->host.now += 1100;
    m->Tap(160, 240);
    m->Settle(2);
    ASSERT_TRUE(FramesUntil([&] { return !roomList()->m_bWaitingList; }, 3000));

    // Then accepted: the guest's room with the room's mode, turn time, capacity and colours.
    m->app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = 0;
    m->app.m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = 0;
    m->Tap(100, 130);
    m->Settle(2);
    m->Tap(200, 380);
    m->Settle(14);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineJoinWait; }, 3000));
    EXPECT_EQ(m->app.m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode, 1);
    EXPECT_EQ(m->app.m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer, 5);
    EXPECT_EQ(manager->m_nRoomCapacity, 2);
    const int colours[4] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->m_nSeatColour[i], colours[i]);
    EXPECT_STREQ(manager->m_szRoomHost, "bob");
    EXPECT_EQ(guest()->m_nTouchList, 1);
}

TEST_F(NetOnlineWaitMenus, AnInvitationJoinsTheFirstRoomAndGivesUpAfterTwoTries)
{
    ASSERT_NO_FATAL_FAILURE(OtherRoom("bob&0&0&abcd"));
    char inviter[] = "bob";
    m->app.m_pInviterName = inviter;
    m->app.m_nAutoStartMode = 2;
    lobby.command("result 15 16399");
    m->Open(MenuOnlineJoin);
    EXPECT_TRUE(FramesUntil([&] { return LobbyRequests(97) >= 1; }, 3000));
    ASSERT_TRUE(FramesUntil([&] { return LobbyRequests(15) == 1 && !roomList()->m_bJoining; }, 3000));
    lobby.command("result 15 16399");
    ASSERT_TRUE(FramesUntil([&] { return m->app.m_nAutoStartMode == 0; }, 5000));
    Frames(20);
    EXPECT_EQ(LobbyRequests(15), 2);
    m->app.m_pInviterName = nullptr;
}

TEST_F(NetOnlineWaitMenus, GuestIsReadyByHandOrAfterSixtyFiveSecondsButNeverTwice)
{
    ASSERT_NO_FATAL_FAILURE(OtherRoom("bob&0&0&abcd"));
    const int statuses = LobbyRequests(39);
    m->Open(MenuOnlineJoin);
    ASSERT_TRUE(FramesUntil([&] { return !roomList()->m_bWaitingList; }, 3000));
    roomList()->m_nSelectedRow = 0;
    m->Tap(200, 380);
    m->Settle(14);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineJoinWait; }, 3000));
    Frames(1);
    // The lobby's reply holds bob's record and ours.
    ASSERT_GE(guest()->m_nOwnIndex, 0);
    // Waiting: armed after 60 s, the dialog; sent 5 s later.
    m->host.now = guest()->m_nEnterTime + COnlineJoinWaitMenu::kArmMs;
    Frames(1);
    EXPECT_FALSE(guest()->m_bAutoReadyArmed);
    m->host.now = guest()->m_nEnterTime + COnlineJoinWaitMenu::kArmMs + 1;
    Frames(1);
    EXPECT_TRUE(guest()->m_bAutoReadyArmed);
    m->host.now = guest()->m_nArmTime + COnlineJoinWaitMenu::kAutoReadyMs;
    Frames(1);
    EXPECT_TRUE(guest()->m_bReadyPending);
    m->host.now += 1;
    Frames(1);
    EXPECT_FALSE(guest()->m_bReadyPending);
    EXPECT_TRUE(manager->m_bPlayRequested);
    EXPECT_TRUE(FramesUntil([&] { return LobbyRequests(39) == statuses + 1; }, 3000));
    // The ready button no longer sends.
    m->Tap(150, 370);
    m->Settle(14);
    Frames(10);
    EXPECT_EQ(LobbyRequests(39), statuses + 1);

    // By hand on a new entry, once.
    m->Open(MenuOnlineJoinWait);
    m->Tap(150, 370);
    m->Settle(14);
    m->Tap(150, 370);
    m->Settle(14);
    EXPECT_TRUE(FramesUntil([&] { return LobbyRequests(39) == statuses + 2; }, 3000));
    Frames(10);
    EXPECT_EQ(LobbyRequests(39), statuses + 2);
}

TEST_F(NetOnlineWaitMenus, GuestAddsOthersButNotHimselfAndLeavesWhenTheHostLeaves)
{
    ASSERT_NO_FATAL_FAILURE(OtherRoom("bob&0&0&abcd"));
    m->Open(MenuOnlineJoin);
    ASSERT_TRUE(FramesUntil([&] { return !roomList()->m_bWaitingList; }, 3000));
    roomList()->m_nSelectedRow = 0;
    m->Tap(200, 380);
    m->Settle(14);
    ASSERT_TRUE(FramesUntil([&] { return Menu() == MenuOnlineJoinWait; }, 3000));
    Frames(1);
    // dave, not yet alice's friend, comes in after her.
    Push(17, PlayerRecord("dave", 2));
    ASSERT_TRUE(FramesUntil([&] { return manager->m_roomPlayers.size() == 3; }, 3000));
    const int own = guest()->m_nOwnIndex;
    ASSERT_GE(own, 0);
    ASSERT_LT(own, 2);
    web.command("clear");
    m->Tap(100, 140 + 55 * own);
    m->Settle(2);
    EXPECT_EQ(guest()->m_nFriendState, OnlineWait::FRIEND_NONE);
    m->Tap(100, 140 + 55 * 2);
    m->Settle(2);
    EXPECT_EQ(guest()->m_nFriendState, OnlineWait::FRIEND_RUNNING);
    ASSERT_TRUE(FramesUntil([&] { return guest()->m_bPanel != 0; }, 3000));
    EXPECT_TRUE(PanelIs(guest(), 296));
    EXPECT_EQ(Requests("f|59|"), 1);
    EXPECT_EQ(Requests("|n|dave|"), 1);
    m->host.now += 1100;
    m->Tap(160, 240);
    m->Settle(2);

    // The host leaves: panel 419, and its closing leaves the room for the list.
    m->app.m_nAutoStartMode = 3;
    const int leaves = LobbyRequests(19);
    Push(21, Field("lobby") + Field("bob"));
    ASSERT_TRUE(FramesUntil([&] { return guest()->m_bPanel != 0; }, 3000));
    EXPECT_TRUE(PanelIs(guest(), 419));
    m->host.now += 1100;
    m->Tap(160, 240);
    m->Settle(2);
    EXPECT_EQ(Menu(), MenuOnlineJoin);
    EXPECT_EQ(m->app.m_nAutoStartMode, 0);
    EXPECT_TRUE(FramesUntil([&] { return LobbyRequests(19) == leaves + 1; }, 3000));
}
} // namespace
