// The online manager: configuration, login, the lobby connection and its losses, against the loopback web
// service and lobby server.
#include "Account/TolvexLogin.h"
#include "Account/TolvexSocial.h"
#include "Account/TolvexUser.h"
#include "PackLive/CPackLive.h"
#include "PyrellTestSupport.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

using pyrell_test::OnlineFixture;

namespace
{
// Adds nothing of its own: the web service, lobby server, clock, manager and helpers used below
// come with OnlineFixture.
class NetPyrellManager : public OnlineFixture
{
};

TEST_F(NetPyrellManager, ConfigurationThatTimesOutIsAskedAgainByTheNextAvailabilityCheck)
{
    // The service stops replying, and a new manager starts its configuration request at once
    // (state 1).
    web.command("delivery fault=silent");
    manager.reset(new PyrellManager);
    EXPECT_EQ(manager->m_nConfigState, 1);
    // No reply: after 18 s the request times out and the manager is unconfigured again.
    ASSERT_TRUE(pump(
        [&] {
            // The clock is moved only once the request is out and the socket waits for a reply;
            // 18001 ms then passes the 18 s limit by 1 ms.
            return manager->m_pServerConfig->GetHttp()->GetSocket()->GetState() ==
                   TolvexSocket::STATE_RECEIVE;
        }));
    clock.advance(18001);
    manager->Update();
    EXPECT_EQ(manager->m_nConfigState, 0);
    EXPECT_EQ(manager->m_nErrorCode, 0) << "a configuration time-out leaves the error code alone";
    EXPECT_EQ(manager->m_pLogin, nullptr);

    web.command("delivery fault=none");
    // The availability check sends the configuration request again, so it returns false the first
    // time and the state goes back to 1.
    EXPECT_FALSE(manager->IsAvailable()) << "false once, while the new request runs";
    EXPECT_EQ(manager->m_nConfigState, 1);
    ASSERT_TRUE(pump([&] { return manager->IsAvailable(); }));
    // The silent service records the first request only if it read it after being told to answer again.
    EXPECT_GE(requestsOf("\"number\": 1,"), 1);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_SERVICES);
    EXPECT_NE(manager->m_pRank, nullptr);
    // The configuration object is gone once the services stand.
    EXPECT_EQ(manager->m_pServerConfig, nullptr);

    // A refused configuration records the service's code.
    TolvexSereverConfig::Reset();
    // The static configuration is reset so the second manager asks again, and the service refuses
    // it with code 12.
    web.command("reply 1 f|1|r|e|12|");
    PyrellManager second;
    ASSERT_TRUE(pyrell_test::pumpUntil(
        [&]
        {
            // Update is called inside the condition because this manager is not the fixture's,
            // which pump drives.
            second.Update();
            return second.m_nConfigState == 0;
        }));
    EXPECT_EQ(second.m_nErrorCode, 12);
}

TEST_F(NetPyrellManager, LoginSuccessAsksForTheLobbyBeforeSubStateEightAndSavesOnlyWhenRemembered)
{
    for (bool remember : {true, false})
    {
        SCOPED_TRACE(remember);
        // The profile is removed first, so what is read back comes only from this login.
        std::remove(documents.file("profile.sav").c_str());
        configured();
        manager->m_bRemember = remember;
        ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
        ASSERT_EQ(manager->SendLogin(), 1);
        ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_LOBBY; }));
        // The frame that took the login reply already sent the lobby-server request.
        EXPECT_EQ(manager->m_pLogin->GetPendingFunctionId(), TolvexLogin::kFunctionLobbyServer);
        EXPECT_STREQ(manager->m_szUid, "77");
        EXPECT_EQ(manager->m_nGameId, 1234);
        EXPECT_EQ(manager->m_nErrorCode, 0);

        char name[64] = {}, password[64] = {};
        const bool stored = CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr);
        EXPECT_EQ(stored, remember);
        if (remember)
        {
            EXPECT_STREQ(name, "alice");
            EXPECT_STREQ(password, "secret");
            struct stat st = {};
            ASSERT_EQ(stat(documents.file("profile.sav").c_str(), &st), 0);
            // A remembered login is stored readable and writable by its owner only.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }

        // Then the lobby: connection, lobby login with the user id, the tag cut to its 7 characters.
        ASSERT_TRUE(pump([&] { return manager->m_bLobbyLoggedIn != 0; }));
        EXPECT_STREQ(manager->m_pLobbyAddress,
                     ("socket://127.0.0.1:" + std::to_string(lobby.port())).c_str());
        EXPECT_STREQ(manager->m_lobby->m_userName, "alice");
        // The lobby makes its tag of the user id; the manager keeps 7 characters of it.
        EXPECT_STREQ(manager->m_szLobbyTag, "77TAGGE");
        EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY);
        // The manager is dropped so the next round starts from a fresh configured one.
        manager.reset();
    }
}

TEST_F(NetPyrellManager, LoginWithoutRememberingDropsAStoredPassword)
{
    ASSERT_TRUE(CPackLive::SaveVnUserInfo(true, "alice", "secret"));
    configured();
    manager->m_bRemember = 0;
    ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
    ASSERT_EQ(manager->SendLogin(), 1);
    ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_LOBBY; }));
    const std::vector<unsigned char> bytes = tessim_test::readAll(documents.file("profile.sav"));
    // The profile keeps its 64 bytes, with byte 31 and the last 16 bytes cleared; reading it back
    // gives the name with an empty password.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[31], 0);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 48, bytes.end()), std::vector<unsigned char>(16, 0));
    char name[64] = {}, password[64] = {};
    ASSERT_TRUE(CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr));
    EXPECT_STREQ(name, "alice");
    EXPECT_STREQ(password, "");
}

TEST_F(NetPyrellManager, LoginFailuresWipeThePasswordAndStoreNothing)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* canned; // a reply of the service, or null for its own answer
        int error;
    } cases[] = {
        {"alice", "wrong", nullptr, 49},
        {"nobody", "secret", nullptr, 67},
        {"alice", "secret", "f|15|r|e|101|", 101},
        {"", "secret", nullptr, TOLVEX_ERROR_REFUSED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + std::string("/") + c.password);
        web.command(c.canned ? std::string("reply 15 ") + c.canned : "reply 15");
        configured();
        manager->m_bRemember = 1;
        ASSERT_TRUE(manager->SetLoginCredentials(c.name, c.password));
        if (!c.name[0])
            manager->m_pLogin->SendLogin(nullptr, manager->m_szPassword, nullptr, 0, nullptr, nullptr, false);
        else
            ASSERT_EQ(manager->SendLogin(), 1);
        ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_SERVICE_ERROR; }));
        EXPECT_EQ(manager->m_nErrorCode, c.error);
        EXPECT_EQ(manager->m_szPassword[0], 0);
        // All 64 bytes of the password buffer are cleared, not just the first.
        EXPECT_EQ(std::memcmp(manager->m_szPassword, std::string(64, '\0').data(), 64), 0);
        EXPECT_EQ(manager->m_pLobbyAddress, nullptr);
        // No request containing the "number": 107 marker may reach the service, and no profile
        // file may be written.
        EXPECT_EQ(requestsOf("\"number\": 107"), 0);
        EXPECT_FALSE(std::ifstream(documents.file("profile.sav")).good());
        manager.reset();
    }
}

TEST_F(NetPyrellManager, TooLongNameOrPasswordIsRefusedAtEntry)
{
    configured();
    ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
    // Sixteen bytes do not fit the stored login's field; a two-byte character at the end would be split.
    EXPECT_FALSE(manager->SetLoginCredentials("fourteen-chars\xc3\xa9", "secret"));
    EXPECT_FALSE(manager->SetLoginCredentials("alice", "sixteen-chars-xx"));
    EXPECT_TRUE(manager->SetLoginCredentials("fifteen-chars-x", "fifteen-chars-x"));
    EXPECT_STREQ(manager->m_szUserName, "fifteen-chars-x");
}

TEST_F(NetPyrellManager, InitReadsOnlyTheRememberChoiceOfTheStoredLogin)
{
    for (bool remember : {true, false})
    {
        ASSERT_TRUE(CPackLive::SaveVnUserInfo(remember, "bob", "hunter2"));
        configured();
        // Init reads only the remember choice; the name and password are filled in by LoadProfile,
        // and a login stored without remembering gives an empty password.
        EXPECT_EQ(manager->m_bRemember, remember ? 1 : 0);
        EXPECT_STREQ(manager->m_szUserName, "");
        EXPECT_STREQ(manager->m_szPassword, "");
        EXPECT_TRUE(manager->LoadProfile());
        EXPECT_STREQ(manager->m_szUserName, "bob");
        EXPECT_STREQ(manager->m_szPassword, remember ? "hunter2" : "");
        manager.reset();
        TolvexSereverConfig::Reset();
    }
}

TEST_F(NetPyrellManager, NetworkLossDropsTheLobbyOnlyOutsideARoom)
{
    struct Case
    {
        int subState;
        bool lobbyKept;
    } cases[] = {{0, false}, {8, false}, {9, true}, {10, true}, {11, true}, {14, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subState);
        inLobby();
        manager->SetOnlineSubState(c.subState);
        // The friend list request dies at the transport: the service cuts its reply.
        web.command("delivery fault=cut");
        ASSERT_EQ(manager->m_pUserFriend->sendGetUserFriends(0, 10), 1);
        ASSERT_TRUE(pump([&] { return manager->m_nErrorCode == PyrellManager::ERROR_NETWORK; }));
        web.command("delivery fault=none");
        EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_SERVICE_ERROR);
        EXPECT_EQ(manager->m_lobby != nullptr, c.lobbyKept);
        manager.reset();
        TolvexSereverConfig::Reset();
    }
}

TEST_F(NetPyrellManager, LobbyErrorsCountOnlyAfterTheLobbyLoginAndNotWhileLaunching)
{
    configured();
    struct Case
    {
        bool loggedIn;
        int subState;
        bool counted;
    } cases[] = {{false, 8, false}, {true, 8, true},   {true, 9, true},
                 {true, 11, false}, {true, 12, false}, {true, 10, true}};
    for (const Case& c : cases)
    {
        manager->m_bLobbyLoggedIn = c.loggedIn;
        manager->SetOnlineSubState(c.subState);
        manager->m_nErrorCode = 0;
        manager->OnMPNetworkError(41);
        EXPECT_EQ(manager->m_eSubState, c.counted ? PyrellManager::OSS_LOBBY_ERROR : c.subState)
            << c.loggedIn << " " << c.subState;
        EXPECT_EQ(manager->m_nErrorCode, c.counted ? 41 : 0);
    }
    manager.reset();
    TolvexSereverConfig::Reset();

    // A real loss of the lobby connection after the lobby login.
    inLobby();
    // The lobby server drops the connection itself, which must end in the lobby error with
    // ERROR_NETWORK.
    lobby.command("cut");
    ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_LOBBY_ERROR; }));
    EXPECT_EQ(manager->m_nErrorCode, PyrellManager::ERROR_NETWORK);
}

TEST_F(NetPyrellManager, LobbyFunctionErrorsAndStartFailures)
{
    inRoom();
    // A join refused by the lobby marks the refusal.
    lobby.command("result 15 16398");
    manager->m_bJoinRefused = 0;
    ASSERT_EQ(manager->m_lobby->mpSendJoinLobby(99, 2, "0", 1), 1);
    ASSERT_TRUE(pump([&] { return manager->m_bJoinRefused != 0; }));
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY_ERROR);
    EXPECT_EQ(manager->m_nErrorCode, 16398);

    manager->m_bPlayRequested = 1;
    // A refused start clears the play request. A failed start with code 1 returns sub-state 9 to
    // the room, while LOBBY_START_REFUSED moves it to OSS_START_REFUSED.
    manager->OnMPFunctionError(nullptr, PyrellManager::LOBBY_START_REFUSED);
    EXPECT_EQ(manager->m_bPlayRequested, 0);
    manager->SetOnlineSubState(9);
    manager->OnMPStartGameFailed(1);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_IN_ROOM);
    manager->OnMPStartGameFailed(PyrellManager::LOBBY_START_REFUSED);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_START_REFUSED);
}

TEST_F(NetPyrellManager, WebResultsOfTheOtherFunctions)
{
    inLobby();
    // Friend list: alice's two friends in the loopback's friend world, named by their user names.
    manager->m_bFriendListReady = 0;
    ASSERT_EQ(manager->m_pUserFriend->sendGetUserFriends(0, 10), 1);
    ASSERT_TRUE(pump([&] { return manager->m_bFriendListReady != 0; }));
    ASSERT_EQ(manager->m_friends.size(), 2u);
    EXPECT_STREQ(manager->m_friends.front()->name, "bob");
    EXPECT_DOUBLE_EQ(manager->m_friends.front()->rating, 4.5);
    EXPECT_STREQ(manager->m_friends.back()->name, "carol");
    EXPECT_EQ(manager->m_friends.back()->ratingB, 8);
    EXPECT_STREQ(manager->m_friends.back()->text9, "c5");

    // Message sent; add-friend failure keeps the sub-state.
    manager->m_nErrorCode = -1;
    ASSERT_EQ(manager->m_pMessage->SendOnlineMessage("bob", 2, "t", "hello", 5, true), 1);
    ASSERT_TRUE(pump([&] { return manager->m_bMessageSent != 0; }));
    EXPECT_EQ(manager->m_nErrorCode, 0);
    // The add-friend call is refused with code 12, which is recorded while the manager stays in
    // the lobby.
    web.command("reply 59 f|59|r|e|12|");
    manager->m_bFriendAdded = 0;
    ASSERT_EQ(manager->m_pUserFriend->sendAddUserFriend("bob", nullptr, true), 1);
    ASSERT_TRUE(pump([&] { return manager->m_bFriendAdded != 0; }));
    EXPECT_EQ(manager->m_nErrorCode, 12);
    EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY);

    // A GET request without a reply times out with 41.
    web.command("delivery fault=silent");
    ASSERT_EQ(manager->m_pUser->sendRetrievalPassword("alice"), 1);
    ASSERT_TRUE(pump(
        [&] { return manager->m_pUser->GetHttp()->GetSocket()->GetState() == TolvexSocket::STATE_RECEIVE; }));
    clock.advance(18001);
    ASSERT_TRUE(pump([&] { return manager->m_eSubState == PyrellManager::OSS_SERVICE_ERROR; }));
    EXPECT_EQ(manager->m_nErrorCode, PyrellManager::ERROR_TIMEOUT);
}

TEST_F(NetPyrellManager, FriendListFieldsAreBoundedByTheirBuffers)
{
    configured();
    const std::string longText(130, 'x');
    // Fields are split on '^'. The 130-character fields are cut to 127 characters and the
    // 40-character ones to 31, "abcdef" becomes "ab", and "1.5,2,3" gives a rating of 1.5. The
    // second field is the name, so "bob^Bob" names the second friend "Bob".
    const std::string entry = longText + "^" + std::string(130, 'n') + "^c^1.5,2,3^4^5^" + longText +
                              "^7^abcdef^" + std::string(40, 'y') + "^" + std::string(40, 'z');
    manager->GetFriendList(("x|2|y|" + entry + "|bob^Bob|").c_str());
    ASSERT_EQ(manager->m_friends.size(), 2u);
    const _FRIEND* f = manager->m_friends.front();
    EXPECT_EQ(std::strlen(f->text0), 127u);
    EXPECT_EQ(std::strlen(f->name), 127u);
    EXPECT_STREQ(f->text8, "ab");
    EXPECT_EQ(std::strlen(f->text9), 31u);
    EXPECT_EQ(std::strlen(f->text10), 31u);
    EXPECT_EQ(std::strlen(f->text6), 127u);
    EXPECT_DOUBLE_EQ(f->rating, 1.5);
    EXPECT_STREQ(manager->m_friends.back()->name, "Bob");
    // An entry longer than its 511 characters is cut there, whatever fields it held beyond.
    manager->GetFriendList(("x|1|y|" + std::string(600, 'q') + "^late|").c_str());
    ASSERT_EQ(manager->m_friends.size(), 1u);
    EXPECT_STREQ(manager->m_friends.front()->name, "");
    // A count beyond the cap, or beyond the fields present, reads empty records no further than the cap.
    manager->GetFriendList("x|100000|y|");
    EXPECT_EQ(manager->m_friends.size(), static_cast<size_t>(PyrellManager::kMaxFriends));
    // An empty reply keeps the list.
    manager->GetFriendList("");
    EXPECT_EQ(manager->m_friends.size(), static_cast<size_t>(PyrellManager::kMaxFriends));
}

TEST_F(NetPyrellManager, ClientNumberByMode)
{
    // The client count for modes 0 to 3.
    const int expected[4] = {4, 2, 2, 4};
    for (int mode = 0; mode < 4; ++mode)
        EXPECT_EQ(PyrellManager::GetClientNumber(mode), expected[mode]) << mode;
}
} // namespace
