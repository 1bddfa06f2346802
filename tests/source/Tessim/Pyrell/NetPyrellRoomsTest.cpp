// The online manager's rooms, room lists, lobby pushes and the hand-over of the match server, against the
// loopback lobby server.
#include "Network/TessimServer.h"
#include "PyrellTestSupport.h"
#include "SecondDevice.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <functional>
#include <random>
#include <set>

using pyrell_test::Fields;
using pyrell_test::OnlineFixture;

namespace
{
class NetPyrellRooms : public OnlineFixture
{
protected:
    void launched()
    {
        inRoom();
        ASSERT_TRUE(push(44, "", [&] { return manager->m_eSubState == PyrellManager::OSS_LAUNCHING; }));
    }
    // Pumps the fixture's manager and a second device's until done.
    bool pumpWith(PyrellManager& other, const std::function<bool()>& done)
    {
        return pump(
            [&]
            {
                other.Update();
                return done();
            });
    }
    // A second device logs in to the service and its lobby.
    void logInToTheLobby(PyrellManager& other, const char* name, const char* password)
    {
        ASSERT_TRUE(pyrell_test::LogInSecondDevice(
            other, name, password, [&](const std::function<bool()>& done) { return pumpWith(other, done); }));
    }
};

_LOBBY* Room(int id)
{
    _LOBBY* l = new _LOBBY;
    l->id = id;
    l->name = new char[16];
    std::snprintf(l->name, 16, "r%d", id);
    l->text = new char[1]();
    l->description = new char[4];
    std::memcpy(l->description, "d&1", 4);
    l->descriptionLength = 3;
    return l;
}

std::vector<int> Ids(const PyrellManager& m)
{
    std::vector<int> out;
    for (const _LOBBY* l : m.m_lobbyList)
        out.push_back(l->id);
    return out;
}

TEST_F(NetPyrellRooms, CreatedRoomHoldsTheOwnRecordAndTheStatusConfirmationTogglesIt)
{
    inRoom();
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_IN_ROOM);
    EXPECT_STREQ(manager->m_szRoomHost, "alice");
    ASSERT_EQ(manager->m_roomPlayers.size(), 1u);
    _PLAYER* own = manager->m_pOwnPlayer;
    ASSERT_EQ(own, manager->m_roomPlayers.front());
    EXPECT_STREQ(own->name, "alice");
    EXPECT_STREQ(own->tag, "77TAGGE");
    EXPECT_STREQ(own->param, "0");
    // The manager asked for status 3 after creating; the lobby's confirmation turns 2 into 3 and the
    // parameter "0" goes out.
    ASSERT_TRUE(pump([&] { return own->status == 3; }));
    ASSERT_EQ(lobby.await(5), 5);
    std::vector<int> types;
    std::string lastHex;
    for (const auto& r : lobby.requests())
    {
        types.push_back(r.first);
        lastHex = r.second;
    }
    // Connection, lobby login, create, set status, set user parameter.
    EXPECT_EQ(types, (std::vector<int>{1, 5, 11, 39, 36}));
    EXPECT_EQ(lastHex.substr(lastHex.size() - 6), "000130") << "the text \"0\"";

    // A second confirmation turns it back; other statuses stay.
    manager->OnMPSetParamSuccess(40);
    EXPECT_EQ(own->status, 2);
    own->status = 5;
    manager->OnMPSetParamSuccess(40);
    EXPECT_EQ(own->status, 5);
    // Without an own record a confirmation changes no record and does not crash.
    manager->m_pOwnPlayer = nullptr;
    manager->OnMPSetParamSuccess(40);
    manager->m_pOwnPlayer = own;
    // 37: every record of the player's name takes the own parameter.
    manager->m_nOwnParam = 12;
    manager->OnMPSetParamSuccess(37);
    EXPECT_STREQ(own->param, "12");
    manager->OnMPSetParamSuccess(99);
}

TEST_F(NetPyrellRooms, FullListOfFiveRoomsIsCutToFourDistinctOnes)
{
    inLobby();
    // Five devices logged in as alice each open a room (a player is in one room at a time).
    std::vector<std::unique_ptr<PyrellManager>> hosts(4);
    const auto all = [&](const std::function<bool()>& done)
    {
        return pump(
            [&]
            {
                for (auto& h : hosts)
                    if (h) h->Update();
                return done();
            });
    };
    for (auto& h : hosts)
    {
        h.reset(new PyrellManager);
        ASSERT_TRUE(all([&] { return h->m_nConfigState == 2; }));
        ASSERT_TRUE(h->SetLoginCredentials("alice", "secret"));
        ASSERT_EQ(h->SendLogin(), 1);
        ASSERT_TRUE(all([&] { return h->m_bLobbyLoggedIn != 0; }));
    }
    for (PyrellManager* h : {manager.get(), hosts[0].get(), hosts[1].get(), hosts[2].get(), hosts[3].get()})
    {
        ASSERT_EQ(h->m_lobby->mpSendCreateLobby("alice", 1, 1, 4, "0&4&0&1", 7, nullptr, 0, nullptr), 1);
        ASSERT_TRUE(all([&] { return h->m_bRoomCreated != 0; }));
    }
    std::mt19937 seeded(7);
    manager->m_random = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(seeded); };
    ASSERT_EQ(manager->m_lobby->mpSendGetLobbyListWithGameParam(0, 0, 100, nullptr, 0), 1);
    ASSERT_TRUE(pump([&] { return manager->m_bListReceived != 0; }));
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_ROOM_LIST);
    const std::vector<int> ids = Ids(*manager);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 4u);
    for (const _LOBBY* l : manager->m_lobbyList)
    {
        EXPECT_STREQ(l->name, "alice");
        EXPECT_EQ(std::string(l->description, l->descriptionLength), "0&4&0&1");
    }
}

TEST_F(NetPyrellRooms, RandomLimitTakesTheDrawnPositionsInOrder)
{
    configured();
    struct Case
    {
        int rooms;
        std::vector<int> draws;
        std::vector<int> kept;
    } cases[] = {
        // Index table 0..4: draw 4 takes 4; draw 0 takes 0 (4's slot gets 3); draw 2 takes 2; draw 1 takes 1.
        {5, {4, 0, 2, 1}, {4, 0, 2, 1}},
        {5, {0, 0, 0, 0}, {0, 4, 3, 2}},
        {6, {5, 4, 3, 2}, {5, 4, 3, 2}},
        {4, {}, {0, 1, 2, 3}},
        {2, {}, {0, 1}},
        {0, {}, {}},
    };
    for (const Case& c : cases)
    {
        manager->ClearLobbyList();
        for (int i = 0; i < c.rooms; ++i)
            manager->m_lobbyList.push_back(Room(i));
        size_t next = 0;
        std::vector<std::pair<int, int>> bounds;
        manager->m_random = [&](int a, int b)
        {
            bounds.emplace_back(a, b);
            return next < c.draws.size() ? c.draws[next++] : 0;
        };
        manager->RandomLimitLobbyList();
        EXPECT_EQ(Ids(*manager), c.kept) << c.rooms;
        if (c.rooms > 4)
        {
            const int n = c.rooms;
            EXPECT_EQ(bounds,
                      (std::vector<std::pair<int, int>>{{0, n - 1}, {0, n - 2}, {0, n - 3}, {0, n - 4}}));
            EXPECT_STREQ(manager->m_lobbyList.front()->description, "d&1") << "a deep copy";
        }
    }
    // A source out of its bounds cannot reach outside the list.
    manager->ClearLobbyList();
    for (int i = 0; i < 5; ++i)
        manager->m_lobbyList.push_back(Room(i));
    manager->m_random = [](int, int) { return 1000; };
    manager->RandomLimitLobbyList();
    EXPECT_EQ(manager->m_lobbyList.size(), 4u);
}

TEST_F(NetPyrellRooms, JoinedRoomFindsTheOwnRecordByName)
{
    configured();
    std::strcpy(manager->m_szUserName, "Alice");
    Fields f;
    f.i32(3).player("bob", "B", 2, "1").player("ALICE", "A", 3, "0").player("carol", "C", 2, "2");
    manager->OnMPJoinSessionSuccess(f.packet().get());
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_IN_ROOM);
    EXPECT_EQ(manager->m_bRoomJoined, 1);
    ASSERT_EQ(manager->GetGamePlayerNum(), 3);
    ASSERT_NE(manager->m_pOwnPlayer, nullptr);
    EXPECT_STREQ(manager->m_pOwnPlayer->tag, "A");

    // A count that claims more records than the packet holds ends with the packet; a huge one is capped.
    Fields cut;
    cut.i32(1000000).player("bob", "B", 2, "1");
    manager->OnMPJoinSessionSuccess(cut.packet().get());
    EXPECT_LE(manager->GetGamePlayerNum(), PyrellManager::kMaxRecords);
    EXPECT_EQ(manager->m_pOwnPlayer, nullptr);
    Fields negative;
    negative.i32(-4);
    manager->OnMPJoinSessionSuccess(negative.packet().get());
    EXPECT_EQ(manager->GetGamePlayerNum(), 0);
}

TEST_F(NetPyrellRooms, PushesChangeTheRoomAsTheLobbySaysThroughTheRealLobby)
{
    inRoom();
    auto names = [&] { return roomNames(); };
    // 17: bob enters (the lobby's sample record); a second 17 for him adds a second record.
    ASSERT_TRUE(push(17, "", [&] { return manager->m_roomPlayers.size() == 2; }));
    ASSERT_TRUE(push(17, "", [&] { return manager->m_roomPlayers.size() == 3; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"alice", "bob", "bob"}));
    // 38: every bob gets the parameter blob as text.
    ASSERT_TRUE(push(38, "", [&] { return std::strcmp(manager->m_roomPlayers.back()->param, "7") == 0; }));
    EXPECT_STREQ((*std::next(manager->m_roomPlayers.begin()))->param, "7");
    // 41: the first bob's status.
    ASSERT_TRUE(push(41, "", [&] { return (*std::next(manager->m_roomPlayers.begin()))->status == 2; }));
    // 47: dave is new and appended; then a replacement of bob's record.
    ASSERT_TRUE(push(47, "", [&] { return manager->m_roomPlayers.size() == 4; }));
    EXPECT_STREQ(manager->m_roomPlayers.back()->tag, "DAV");
    Fields bob;
    bob.player("bob", "NEW", 3, "9");
    ASSERT_TRUE(push(47, bob.hex(),
                     [&]
                     { return std::strcmp((*std::next(manager->m_roomPlayers.begin()))->tag, "NEW") == 0; }));
    EXPECT_EQ(manager->m_roomPlayers.size(), 4u);
    // 21: the first bob leaves; he is not the host.
    ASSERT_TRUE(push(21, "", [&] { return manager->m_roomPlayers.size() == 3; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"alice", "bob", "dave"}));
    EXPECT_EQ(manager->m_bHostLeft, 0);
    // 21 naming the host while the player is the host does not count as the host leaving.
    Fields self;
    self.s16("lobby").s16("alice");
    ASSERT_TRUE(push(21, self.hex(), [&] { return manager->m_roomPlayers.size() == 2; }));
    EXPECT_EQ(manager->m_bHostLeft, 0);
    EXPECT_EQ(manager->m_pOwnPlayer, nullptr);
    // As a guest, the host's leaving is noted; a name not in the room changes nothing else.
    std::strcpy(manager->m_szRoomHost, "zed");
    Fields zed;
    zed.s16("lobby").s16("zed");
    ASSERT_TRUE(push(32, zed.hex(), [&] { return manager->m_bHostLeft != 0; }));
    EXPECT_EQ(manager->m_roomPlayers.size(), 2u);
    // 80: the lobby threw the player out.
    ASSERT_TRUE(push(80, "", [&] { return manager->m_nErrorCode == PyrellManager::ERROR_KICKED; }));
    // 76: the room is made anew around the player.
    Fields recreated;
    recreated.i32(42);
    ASSERT_TRUE(push(76, recreated.hex(), [&] { return manager->m_roomPlayers.size() == 1; }));
    ASSERT_NE(manager->m_pOwnPlayer, nullptr);
    EXPECT_STREQ(manager->m_pOwnPlayer->name, "alice");
    EXPECT_EQ(manager->m_pOwnPlayer->status, 2);
    EXPECT_STREQ(manager->m_pOwnPlayer->param, "0");
}

TEST_F(NetPyrellRooms, BothSidesOfARoomShowThePlayersByNameAndTheGuestReadyOnlyWhenHeSaysSo)
{
    inRoom();
    ASSERT_TRUE(pump([&] { return manager->m_pOwnPlayer && manager->m_pOwnPlayer->status == 3; }));
    // bob, on a second device, joins alice's room.
    PyrellManager guest;
    const auto both = [&](const std::function<bool()>& done) { return pumpWith(guest, done); };
    ASSERT_NO_FATAL_FAILURE(logInToTheLobby(guest, "bob", "hunter2"));
    ASSERT_EQ(guest.m_lobby->mpSendJoinLobby(1001, 2, "0", 1), 1);
    ASSERT_TRUE(both([&] { return guest.m_bRoomJoined && manager->m_roomPlayers.size() == 2; }));
    using Row = std::pair<std::string, int>;
    const auto rows = [](const PyrellManager& m)
    {
        std::vector<Row> out;
        for (const _PLAYER* p : m.m_roomPlayers)
            out.emplace_back(p->name, p->status);
        return out;
    };
    // The host is ready (status 3), the guest who just came in is not (2).
    const std::vector<Row> before = {{"alice", 3}, {"bob", 2}};
    EXPECT_EQ(rows(guest), before);
    EXPECT_EQ(rows(*manager), before);
    ASSERT_NE(guest.m_pOwnPlayer, nullptr);
    EXPECT_STREQ(guest.m_pOwnPlayer->name, "bob");
    // His "ready" reaches both sides.
    guest.m_lobby->mpSendSetPlayerStatus(3);
    ASSERT_TRUE(both([&] { return guest.m_pOwnPlayer->status == 3 && manager->m_roomPlayers.back()->status == 3; }));
    EXPECT_EQ(rows(guest), rows(*manager));
}

TEST_F(NetPyrellRooms, RoomsThatStartedOrLostTheirHostLeaveTheListAndPlayersWhoLeftLeaveTheRoom)
{
    lobby.command("match-server 127.0.0.1:40000");
    inRoom();
    PyrellManager guest;
    const auto both = [&](const std::function<bool()>& done) { return pumpWith(guest, done); };
    ASSERT_NO_FATAL_FAILURE(logInToTheLobby(guest, "bob", "hunter2"));
    const auto names = [](const PyrellManager& m)
    {
        std::vector<std::string> out;
        for (const _PLAYER* p : m.m_roomPlayers)
            out.push_back(p->name);
        return out;
    };
    // The rooms that "Join a Game" lists: (name, players).
    const auto listed = [&](PyrellManager& m)
    {
        m.m_bListReceived = 0;
        m.m_lobby->mpSendGetLobbyListWithGameParam(m.m_nListValue, 0, 100, nullptr, 1);
        std::vector<std::pair<std::string, int>> out;
        if (!both([&] { return m.m_bListReceived != 0; })) return out;
        for (const _LOBBY* l : m.m_lobbyList)
            out.emplace_back(l->name, l->players);
        return out;
    };
    using Rows = std::vector<std::pair<std::string, int>>;

    // bob joins alice's room and goes back: he is no longer in it on her side.
    ASSERT_EQ(guest.m_lobby->mpSendJoinLobby(1001, 2, "0", 1), 1);
    ASSERT_TRUE(both([&] { return guest.m_bRoomJoined && manager->m_roomPlayers.size() == 2; }));
    ASSERT_EQ(guest.m_lobby->mpSendLeaveLobby(), 1);
    EXPECT_TRUE(both([&] { return manager->m_roomPlayers.size() == 1; }));
    EXPECT_EQ(names(*manager), std::vector<std::string>{"alice"});
    EXPECT_EQ(listed(guest), (Rows{{"alice", 1}}));

    // He joins again, both are ready, alice launches: the match server is handed to both, and the room that
    // started is listed no more.
    ASSERT_EQ(guest.m_lobby->mpSendJoinLobby(1001, 2, "0", 1), 1);
    ASSERT_TRUE(both([&] { return guest.m_bRoomJoined && manager->m_roomPlayers.size() == 2; }));
    ASSERT_EQ(manager->m_lobby->mpSendLaunchLobbyGame(), 1);
    ASSERT_TRUE(both([&] {
        return manager->m_eSubState == PyrellManager::OSS_MATCH_SERVER &&
               guest.m_eSubState == PyrellManager::OSS_MATCH_SERVER;
    }));
    EXPECT_EQ(listed(guest), Rows{});

    // After the match, from the game end menu, bob opens a room and alice joins it: each is in it once.
    std::strcpy(guest.m_szRoomHost, "bob");
    ASSERT_EQ(guest.m_lobby->mpSendCreateLobby(guest.m_szUserName, 1, 1, 4, "bob&0&0&abcd", 12, nullptr, 0,
                                               nullptr),
              1);
    ASSERT_TRUE(both([&] { return guest.m_bRoomCreated != 0; }));
    EXPECT_EQ(listed(*manager), (Rows{{"bob", 1}}));
    std::strcpy(manager->m_szRoomHost, "bob");
    ASSERT_EQ(manager->m_lobby->mpSendJoinLobby(1002, 2, "0", 1), 1);
    ASSERT_TRUE(both([&] { return manager->m_bRoomJoined && guest.m_roomPlayers.size() == 2; }));
    const std::vector<std::string> room = {"bob", "alice"};
    EXPECT_EQ(names(guest), room);
    EXPECT_EQ(names(*manager), room);

    // bob leaves his room: alice hears that the host left, and the room is gone from the list.
    ASSERT_EQ(guest.m_lobby->mpSendLeaveLobby(), 1);
    EXPECT_TRUE(both([&] { return manager->m_bHostLeft != 0; }));
    EXPECT_EQ(listed(*manager), Rows{});
}

TEST_F(NetPyrellRooms, ParameterBlobIsKeptToItsRoom)
{
    configured();
    Fields joined;
    joined.i32(1).player("bob", "B", 2, "1");
    manager->OnMPJoinSessionSuccess(joined.packet().get());
    Fields big;
    big.s16("bob").s16("").s16(std::string(1000, 'p'));
    manager->OnMPProcessPushMessages(big.packet().get(), 38);
    EXPECT_EQ(std::strlen(manager->m_roomPlayers.front()->param),
              static_cast<size_t>(PyrellManager::kParamTextMax));
    // Pushes cut short read as empty fields and never crash; 41 without its status byte changes nothing.
    Fields shortStatus;
    shortStatus.s16("bob").s16("");
    manager->OnMPProcessPushMessages(shortStatus.packet().get(), 41);
    EXPECT_EQ(manager->m_roomPlayers.front()->status, 2);
    for (int type : {17, 18, 21, 32, 38, 41, 44, 47, 50, 76, 80, 12345})
        manager->OnMPProcessPushMessages(Fields().packet().get(), type);
}

TEST_F(NetPyrellRooms, MatchServerOfPushFiftyReachesTheNetworkEngineOnlyWhileLaunching)
{
    launched();
    manager->m_bPlayRequested = 1;
    CTessimServer::m_nGamePlayerNum = 99;
    // Outside sub-state 11 the push is ignored entirely, whatever the lobby client passes on.
    manager->SetOnlineSubState(PyrellManager::OSS_IN_ROOM);
    Fields other;
    other.s16("127.0.0.9").i16(0).i16(31020).i32(0);
    manager->OnMPProcessPushMessages(other.packet().get(), 50);
    EXPECT_EQ(manager->m_szServerIP[0], 0);
    EXPECT_EQ(CTessimServer::m_nGamePlayerNum, 99);
    EXPECT_EQ(engine.m_bMatchServerSet, 0);
    EXPECT_EQ(manager->m_bMatchReady, 0);

    manager->SetOnlineSubState(PyrellManager::OSS_LAUNCHING);
    ASSERT_TRUE(push(50, "", [&] { return manager->m_eSubState == PyrellManager::OSS_MATCH_SERVER; }));
    EXPECT_STREQ(manager->m_szServerIP, "127.0.0.1");
    EXPECT_EQ(manager->m_nServerUdpPort, 31020);
    EXPECT_EQ(engine.m_bMatchServerSet, 1);
    EXPECT_EQ(engine.m_strMatchServerIp, "127.0.0.1");
    EXPECT_EQ(engine.m_nMatchServerPort, 31020);
    EXPECT_EQ(CTessimServer::m_nGamePlayerNum, 1);
    EXPECT_EQ(manager->m_bMatchReady, 1);
}

TEST_F(NetPyrellRooms, MatchServerAddressIsCheckedAndANameResolvedOffTheMainThread)
{
    configured();
    struct Case
    {
        const char* what;
        Fields fields;
        bool accepted;
        int port;
    } cases[] = {
        {"a high port", Fields().s16("127.0.0.2").i16(0).i16(-1).i32(0), true, 65535},
        {"port 0", Fields().s16("127.0.0.2").i16(0).i16(0).i32(0), false, 0},
        {"no host", Fields().s16("").i16(0).i16(31020).i32(0), false, 0},
        {"a host over 63 characters", Fields().s16(std::string(64, '1')).i16(0).i16(31020).i32(0), false, 0},
        {"fields cut short", Fields().s16("127.0.0.2").i16(0), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine.m_bMatchServerSet = 0;
        std::memset(manager->m_szServerIP, 0, sizeof manager->m_szServerIP);
        manager->SetOnlineSubState(PyrellManager::OSS_LAUNCHING);
        manager->OnMPProcessPushMessages(c.fields.packet().get(), 50);
        EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_MATCH_SERVER);
        EXPECT_EQ(engine.m_bMatchServerSet, c.accepted ? 1 : 0);
        if (c.accepted)
        {
            EXPECT_EQ(engine.m_nMatchServerPort, c.port);
        }
    }

    // A host name: the frame returns at once, the answer is applied by a later Update.
    static std::atomic<bool> release{false};
    release = false;
    CIPhoneSocket::Clearup();
    CIPhoneSocket::SetResolver(
        [](const char* name, in_addr* address)
        {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::strcmp(name, "match.test") == 0 && inet_pton(AF_INET, "127.0.0.3", address) == 1;
        });
    engine.m_bMatchServerSet = 0;
    manager->m_bPlayRequested = 1;
    manager->m_bMatchReady = 0;
    manager->SetOnlineSubState(PyrellManager::OSS_LAUNCHING);
    manager->OnMPProcessPushMessages(Fields().s16("match.test").i16(0).i16(4000).i32(0).packet().get(), 50);
    EXPECT_TRUE(manager->IsResolvingMatchServer());
    manager->Update();
    EXPECT_EQ(engine.m_bMatchServerSet, 0);
    release = true;
    ASSERT_TRUE(pump([&] { return !manager->IsResolvingMatchServer(); }));
    EXPECT_STREQ(manager->m_szServerIP, "127.0.0.3");
    EXPECT_EQ(engine.m_strMatchServerIp, "127.0.0.3");
    EXPECT_EQ(engine.m_nMatchServerPort, 4000);
    EXPECT_EQ(manager->m_bMatchReady, 1);

    // A name that does not resolve sets nothing.
    engine.m_bMatchServerSet = 0;
    manager->SetOnlineSubState(PyrellManager::OSS_LAUNCHING);
    manager->OnMPProcessPushMessages(Fields().s16("nowhere.test").i16(0).i16(4000).i32(0).packet().get(), 50);
    ASSERT_TRUE(pump([&] { return !manager->IsResolvingMatchServer(); }));
    EXPECT_EQ(engine.m_bMatchServerSet, 0);
    CIPhoneSocket::SetResolver(nullptr);
    CIPhoneSocket::Clearup();
}

TEST_F(NetPyrellRooms, LaunchLeaveAutoMatchAndLobbyInformation)
{
    inRoom();
    ASSERT_EQ(manager->m_lobby->mpSendLeaveLobby(), 1);
    ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_LEFT_ROOM; }));
    manager->OnMPStartGameSuccess(nullptr);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LAUNCHING);
    struct Case
    {
        int code;
        int expected;
    } auto_cases[] = {{0, 0}, {16433, 0}, {5, 11}};
    for (const Case& c : auto_cases)
    {
        manager->SetOnlineSubState(11);
        manager->OnMPAutoMatchRequeset(c.code);
        EXPECT_EQ(manager->m_eSubState, c.expected) << c.code;
    }
    manager->OnMPAutoMatchRequesetCancel();
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LEFT_ROOM);
    manager->SetOnlineSubState(9);
    manager->OnMPRejoinLobbySuccess(nullptr, true);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_IN_ROOM);

    Fields info;
    info.s16("room").s16("blob").u8(1).u8(2).i32(3).i32(4).s16("second").u8(5).u8(6);
    manager->OnMPGetLobbyInfo(info.packet().get());
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY_INFO);
    ASSERT_EQ(manager->m_lobbyInfoList.size(), 1u);
    const _LOBBY_INFO* i = manager->m_lobbyInfoList.front();
    EXPECT_STREQ(i->name, "room");
    EXPECT_EQ(i->blobLength, 4);
    EXPECT_EQ(i->values[1], 4);
    EXPECT_STREQ(i->text, "second");
    EXPECT_EQ(i->bytes2[1], 6);

    // Short list by name: no description, no player count.
    Fields named;
    named.i32(2).i32(7).s16("bob").s16("x").u8(1).u8(2).i32(8).s16("carol").s16("y").u8(0).u8(0);
    manager->m_bListReceived = 0;
    manager->OnMPGetLobbyForName(named.packet().get());
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_ROOM_LIST);
    EXPECT_EQ(manager->m_bListReceived, 0);
    EXPECT_EQ(Ids(*manager), (std::vector<int>{7, 8}));
    EXPECT_EQ(manager->m_lobbyList.front()->description, nullptr);
    EXPECT_EQ(manager->m_lobbyList.front()->flags[1], 2);
}
} // namespace
