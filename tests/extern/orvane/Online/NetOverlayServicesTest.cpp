// The overlay's login, user, friend and message services against the loopback web service: every request's
// text as the service decodes it, the replies each service reads, refusals, and the keep-alive on an injected
// clock.
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "OnlineTestSupport.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

using namespace orvane;
using orvane_test::contains;
using orvane_test::RecordingObserver;
using orvane_test::requestText;
using orvane_test::updateUntilIdle;

namespace
{
// Four components share one observer and the user id "77", so most request texts below carry u|77
// and every outcome lands in observer.events.
class NetOverlayServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A port of 0 or less means the loopback service did not start.
        ASSERT_GT(service.port(), 0);
        for (TolvexWebComponent* c :
             std::initializer_list<TolvexWebComponent*>{&login, &user, &friends, &messages})
        {
            c->RegisterObserver(&observer);
            c->SetUID("77");
        }
    }
    // The last request the service saw.
    std::string lastRequest()
    {
        // requests() returns the service's log; the last entry is the request of the latest call.
        const std::vector<std::string> r = service.requests();
        return r.empty() ? std::string() : r.back();
    }

    tessim_test::TolvexWebService service;
    // Declared after service because the configuration is written with the service's port.
    orvane_test::OverlayConfigFolder folder{orvane_test::overlayConfig(service.port())};
    TolvexLogin login;
    TolvexUser user;
    TolvexUserFriend friends;
    TolvexMessage messages;
    RecordingObserver observer;
};

// Each case gives the component to update, the call, the request text the service decodes, and
// whether it must arrive by POST.
TEST_F(NetOverlayServices, EveryRequestWritesItsFieldsInOrder)
{
    const int trophies[] = {3, 9, 12};
    struct Case
    {
        TolvexWebComponent* component;
        std::function<int()> send;
        const char* text;
        bool post;
    } cases[] = {
        {&login, [&] { return login.SendLogin("a", "b", 7, 0, false, nullptr, "EN", nullptr); },
         "f|15|i|1234|u|a|p|b|un|1|n|0|l|EN|t|7|", true},
        {&login, [&] { return login.SendKeepAlive(); }, "f|16|i|1234|u|77|t|0|", false},
        {&login, [&] { return login.SendLogout(); }, "f|17|i|1234|u|77|t|0|", false},
        {&user, [&] { return user.sendRegister("neo", "pw", "n@x", "DE", true, nullptr, "EN", nullptr); },
         "f|11|i|1234|u|neo|p|pw|e|n@x|c|DE|ef|1|o|1|l|EN|", true},
        {&user, [&] { return user.sendRegister("neo", "pw", "n@x", "DE", false, "dv", "EN", "U1"); },
         "f|11|i|1234|u|neo|p|pw|e|n@x|c|DE|ef|0|o|1|l|EN|d|dv|udid|U1|", true},
        {&user, [&] { return user.sendChangeUserName("alice", "secret", "al"); },
         "f|14|i|1234|u|alice|p|secret|nu|al|o|1|", true},
        {&user, [&] { return user.sendChangePassword("alice", "secret", "n1", "n1"); },
         "f|50|i|1234|u|alice|p|secret|np|n1|vp|n1|", true},
        {&user, [&] { return user.sendRetrievalPassword("alice"); }, "f|52|i|1234|u|alice|", false},
        {&user, [&] { return user.sendGetUserGameList("bob", 0, 10); }, "f|63|i|1234|u|77|d|0|l|10|n|bob|",
         false},
        {&user, [&] { return user.sendGetReputation(nullptr); }, "f|67|i|1234|u|77|", false},
        {&user, [&] { return user.sendPointUserReputation("bob", 5); }, "f|68|i|1234|u|77|n|bob|r|5|", false},
        {&user, [&] { return user.sendGetUserPhoto("bob"); }, "f|70|i|1234|u|77|n|bob|", false},
        {&user, [&] { return user.sendUploadUserPhoto("s12-abc"); }, "f|71|i|1234|u|77|d|s12|", true},
        {&user, [&] { return user.sendUploadUserPhoto("iVBOR-w0K"); }, "f|71|i|1234|u|77|d|iVBOR-w0K|", true},
        {&user, [&] { return user.sendGetUserInfo(nullptr); }, "f|81|i|1234|u|77|", false},
        {&user, [&] { return user.sendUpdateUserInfo("e@x", -1, nullptr, "Al", nullptr, 1, nullptr); },
         "f|82|i|1234|u|77|email|e@x|firstname|Al|sex|1|", false},
        {&user, [&] { return user.sendUpdateUserInfo(nullptr, 0, "FR", nullptr, "Bo", -1, "1990-01-02"); },
         "f|82|i|1234|u|77|email_flag|0|country|FR|lastname|Bo|birthday|1990-01-02|", false},
        {&user, [&] { return user.sendGetTrophyIcon(4); }, "f|84|i|1234|u|77|t|4|", false},
        {&user, [&] { return user.sendAwardTrophy(trophies, 3); }, "f|85|i|1234|u|77|t|3,9,12|", false},
        {&user, [&] { return user.sendAwardTrophy(trophies, 1); }, "f|85|i|1234|u|77|t|3|", false},
        {&user, [&] { return user.sendGetGameTrophyList(-1); }, "f|86|i|1234|u|77|", false},
        {&user, [&] { return user.sendGetUserGameTrophyList(2, "bob"); }, "f|87|i|1234|u|77|p|2|n|bob|",
         false},
        {&user, [&] { return user.sendGetAdvRSS(-1); }, "f|88|i|1234|u|77|", true},
        {&user, [&] { return user.sendGetGameIcon(5); }, "f|90|i|1234|u|77|p|5|", false},
        {&user, [&] { return user.sendGetGeneralCondition("DE"); }, "f|98|i|1234|u|12345|l|DE|", false},
        {&user, [&] { return user.sendGetAttention(); }, "f|99|i|1234|u|77|", false},
        {&user, [&] { return user.sendDownloadAvatar("s12-abc"); }, "f|101|i|1234|u|77|d|s12|", false},
        {&user, [&] { return user.sendDownloadAvatar("c12-abc"); }, "f|101|i|1234|u|77|d|c12-abc|", false},
        {&user, [&] { return user.sendDelCustomAvatar("s12-abc"); }, "f|102|i|1234|u|77|d|s12-abc|", false},
        {&user, [&] { return user.sendGetAvatarList(); }, "f|103|i|1234|u|77|", false},
        {&friends, [&] { return friends.sendGetUserFriends(0, 10); }, "f|61|i|1234|u|77|a|0|c|10|", false},
        {&friends, [&] { return friends.sendGetUserFriendsCount(); }, "f|73|i|1234|u|77|", false},
        {&friends, [&] { return friends.sendAddUserFriend("bob", "hi"); }, "f|59|i|1234|u|77|n|bob|m|hi|",
         false},
        {&friends, [&] { return friends.sendAddUserFriend("bob", nullptr); }, "f|59|i|1234|u|77|n|bob|",
         false},
        // A value can neither end its field nor add a key.
        {&friends, [&] { return friends.sendAddUserFriend("a|p|x%", nullptr); },
         "f|59|i|1234|u|77|n|a%7Cp%7Cx%25|", false},
        {&friends, [&] { return friends.sendDelUserFriend("bob"); }, "f|60|i|1234|u|77|n|bob|", false},
        {&friends, [&] { return friends.sendConfirmUserFriend("bob", 1); }, "f|62|i|1234|u|77|n|bob|c|1|",
         false},
        {&messages, [&] { return messages.SendGetMessageCount(-1, 0); }, "f|74|i|1234|u|77|", false},
        {&messages, [&] { return messages.SendGetMessageCount(35, 1); }, "f|74|i|1234|u|77|t|1,2|r|1|",
         false},
        {&messages, [&] { return messages.SendGetMessageHeader(5, 0, 0, 10); },
         "f|75|i|1234|u|77|t|1,4|r|0|a|0|c|10|", false},
        {&messages, [&] { return messages.SendGetMessageHeader(-1, 0, 0, 10); },
         "f|75|i|1234|u|77|r|0|a|0|c|10|", false},
        {&messages, [&] { return messages.SendGetMessageHeader(32, 1, 2, 3); },
         "f|75|i|1234|u|77|t|32|r|1|a|2|c|3|", false},
        {&messages, [&] { return messages.SendReadMessage(3); }, "f|76|i|1234|u|77|m|3|", false},
        {&messages, [&] { return messages.SendOnlineMessage("bob", 2, "dGl0bGU=", "Ym9keQ==", 8); },
         "f|77|i|1234|u|77|t|2|l|dGl0bGU=|o|Ym9keQ==|n|bob|", false},
        {&messages, [&] { return messages.SendDeleteMessage(3); }, "f|78|i|1234|u|77|m|3|", false},
        {&messages, [&] { return messages.SendGetMySentMessageHeader(33, 0, 5); },
         "f|92|i|1234|u|77|t|1|a|0|c|5|", false},
        {&messages, [&] { return messages.SendReadMySentMessage(2); }, "f|93|i|1234|u|77|m|2|", false},
        {&messages, [&] { return messages.SendDeleteMySentMessage(2); }, "f|94|i|1234|u|77|m|2|", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Clears the service's log so lastRequest() belongs to this case.
        service.command("clear");
        // 1 means the request was accepted for sending; updateUntilIdle then runs it to
        // completion.
        ASSERT_EQ(c.send(), 1);
        ASSERT_TRUE(updateUntilIdle(*c.component));
        const std::string request = lastRequest();
        EXPECT_EQ(requestText(request), c.text);
        EXPECT_TRUE(contains(request, c.post ? "\"method\": \"POST\"" : "\"method\": \"GET\"")) << request;
        // Nothing of a request reaches a URL except by GET.
        EXPECT_TRUE(contains(request, "\"v\": \"2.1\"")) << request;
    }
}

TEST_F(NetOverlayServices, LocalRefusalsSendNothing)
{
    // Each call must be refused locally: return 0 and report "failure <function> -100" to the
    // observer, once.
    const int one[] = {1};
    struct Case
    {
        std::function<int()> send;
        int function;
    } cases[] = {
        {[&] { return login.SendLogin(nullptr, "b", 0, 0, false, nullptr, "EN", nullptr); }, 15},
        {[&] { return login.SendLogin("a", nullptr, 0, 0, false, nullptr, "EN", nullptr); }, 15},
        {[&] { return user.sendRegister("a", "b", nullptr, "DE", false, nullptr, "EN", nullptr); }, 11},
        {[&] { return user.sendChangeUserName("a", "b", nullptr); }, 14},
        {[&] { return user.sendChangePassword("a", "b", "c", "d"); }, 50},
        {[&] { return user.sendRetrievalPassword(nullptr); }, 52},
        {[&] { return user.sendGetUserGameList(nullptr, -1, 0); }, 63},
        {[&] { return user.sendPointUserReputation("bob", 3); }, 68},
        {[&] { return user.sendPointUserReputation(nullptr, 1); }, 68},
        {[&] { return user.sendUploadUserPhoto(nullptr); }, 71},
        {[&] { return user.sendUpdateUserInfo(nullptr, -1, nullptr, nullptr, nullptr, -1, nullptr); }, 82},
        {[&] { return user.sendAwardTrophy(one, 0); }, 85},
        {[&] { return user.sendAwardTrophy(nullptr, 1); }, 85},
        {[&] { return messages.SendOnlineMessage("bob", 1, "t", "b", 1); }, 77},
        {[&] { return messages.SendOnlineMessage("bob", 2, "t", "b", 0); }, 77},
        {[&] { return messages.SendOnlineMessage(nullptr, 2, "t", "b", 1); }, 77},
    };
    for (const Case& c : cases)
    {
        observer.events.clear();
        EXPECT_EQ(c.send(), 0);
        EXPECT_EQ(observer.events,
                  std::vector<std::string>{"failure " + std::to_string(c.function) + " -100"});
    }
    // Checked once at the end: no case reached the service.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(NetOverlayServices, LoginKeepAliveEvery50SecondsAndLogout)
{
    platform::FakeClock clock(0, 100000);
    platform::ScopedClock scoped(clock);
    // Cleared so the user id must come from the login reply.
    login.SetUID(nullptr);
    ASSERT_EQ(login.SendLogin("alice", "secret", 4, 0, false, nullptr, "EN", nullptr), 1);
    ASSERT_TRUE(updateUntilIdle(login));
    // The success event carries the reply's text; GetUID and GetTimeStamp are read from it.
    EXPECT_EQ(observer.last(), "success 15 un|alice|n|Alice|gct|g1|");
    EXPECT_TRUE(login.m_loggedIn);
    EXPECT_STREQ(login.GetUID(), "77");
    EXPECT_EQ(login.GetTimeStamp(), 5);
    EXPECT_STREQ(login.GetLoginName(), "alice");
    // The password went in the body: the service refuses it anywhere else.
    EXPECT_FALSE(contains(lastRequest(), "\"method\": \"GET\""));

    // Counts requests of function 16 in the service's whole log.
    auto keepAlives = [&]
    {
        int n = 0;
        for (const std::string& r : service.requests())
            n += requestText(r).compare(0, 5, "f|16|") == 0;
        return n;
    };
    // The first keep-alive goes out at the next frame after the login, the next ones 50 s apart.
    login.Update();
    ASSERT_TRUE(updateUntilIdle(login));
    EXPECT_EQ(keepAlives(), 1);
    // Each keep-alive reply raises the time stamp: 5 after login, 6 after the first keep-alive, 7
    // after the second.
    EXPECT_EQ(login.GetTimeStamp(), 6);
    clock.advance(50000);
    login.Update();
    // Exactly 50000 after the previous keep-alive nothing is sent; one step more and it goes out.
    EXPECT_FALSE(login.IsBusy());
    clock.advance(1);
    login.Update();
    ASSERT_TRUE(updateUntilIdle(login));
    EXPECT_EQ(keepAlives(), 2);
    EXPECT_EQ(login.GetTimeStamp(), 7);
    // A keep-alive sends the time stamp it holds, 6 here.
    EXPECT_TRUE(contains(requestText(lastRequest()), "|t|6|"));

    // A keep-alive falls due while another request runs: it waits instead of replacing it.
    service.command("delivery delay_ms=100");
    clock.advance(50001);
    ASSERT_EQ(login.SendLogout(), 1);
    // Forced true for one Update so a keep-alive is due while the logout runs; the function id
    // staying 17 shows the logout was not replaced.
    login.m_loggedIn = true;
    login.Update();
    EXPECT_EQ(login.GetFunctionId(), 17);
    // Set back before the logout ends, so nothing counts as logged in afterwards.
    login.m_loggedIn = false;
    ASSERT_TRUE(updateUntilIdle(login));
    EXPECT_EQ(observer.last(), "success 17 ");
    EXPECT_FALSE(login.m_loggedIn);
    // Logged out: 120 s later no keep-alive goes out and the count stays 2.
    clock.advance(120000);
    login.Update();
    EXPECT_FALSE(login.IsBusy());
    EXPECT_EQ(keepAlives(), 2);

    // A login reply without user id or time stamp fails with 40.
    service.command("reply 15 f|15|r|s|un|alice|");
    ASSERT_EQ(login.SendLogin("alice", "secret", 4, 0, false, nullptr, "EN", nullptr), 1);
    ASSERT_TRUE(updateUntilIdle(login));
    EXPECT_EQ(observer.last(), "failure 15 40");
    EXPECT_FALSE(login.m_loggedIn);
}

TEST(NetOverlayLoginRequest, TheGameVersionAndOptionalFieldsFollowTheirOrder)
{
    tessim_test::TolvexWebService service;
    orvane_test::OverlayConfigFolder folder{orvane_test::overlayConfig(service.port(), "GameVer:1.2\n")};
    TolvexLogin login;
    ASSERT_EQ(login.SendLogin("a", "b", 7, 3, true, "dev", "DE", "U1"), 1);
    ASSERT_TRUE(updateUntilIdle(login));
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    // ver comes after udid and before un; the booleans are 1 here, against 0 in the fixture's
    // login case.
    EXPECT_EQ(requestText(requests[0]), "f|15|i|1234|u|a|p|b|o|3|d|dev|udid|U1|ver|1.2|un|1|n|1|l|DE|t|7|");
}

TEST_F(NetOverlayServices, UserRepliesAreReadIntoTheirFields)
{
    ASSERT_EQ(user.sendGetUserInfo(nullptr), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    // Without a name the reply is about the user himself; with "bob" the same fields are
    // overwritten by bob's values and the name is kept as the other user's.
    EXPECT_EQ(user.getUserNumber(), 77);
    EXPECT_STREQ(user.getUserName(), "alice");
    EXPECT_STREQ(user.getEmail(), "alice@mail.loopback");
    EXPECT_TRUE(user.getEmailFlag());
    EXPECT_STREQ(user.getCountry(), "DE");
    EXPECT_STREQ(user.getAvatarId(), "s1@2-suf");
    EXPECT_EQ(user.getUserReputation(), 4.0);
    EXPECT_EQ(user.getTotalTrophy(), 120);
    EXPECT_EQ(user.getOtherUserName(), nullptr);
    ASSERT_EQ(user.sendGetUserInfo("bob"), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_STREQ(user.getOtherUserName(), "bob");
    EXPECT_STREQ(user.getUserName(), "bob");
    EXPECT_EQ(user.getUserNumber(), 78);

    ASSERT_EQ(user.sendGetUserGameList(nullptr, 0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    ASSERT_EQ(user.getNumberUserGameList(), 2);
    EXPECT_STREQ(user.getUserGamePID(0), "p1");
    EXPECT_STREQ(user.getUserGameName(1), "Other");
    EXPECT_EQ(user.getUserGameTrophy(0), 5);
    // Index 2 of a two-entry list returns -1 and index -1 returns null.
    EXPECT_EQ(user.getUserGameTrophy(2), -1);
    EXPECT_EQ(user.getUserGamePID(-1), nullptr);
    ASSERT_EQ(user.sendGetUserGameList("bob", 0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_EQ(user.getNumberUserGameList(), 2);
    EXPECT_EQ(user.getUserGameTrophy(0), 3);
    EXPECT_STREQ(user.getOtherUserName(), "bob");

    ASSERT_EQ(user.sendGetReputation("bob"), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_EQ(user.getUserReputation(), 4.5);
    EXPECT_EQ(user.getUserBadReputationCount(), 2);
    EXPECT_EQ(user.getUserGoodReputationCount(), 10);

    ASSERT_EQ(user.sendGetUserPhoto(nullptr), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_STREQ(user.getAvatarId(), "s7@9-me");
    ASSERT_EQ(user.sendGetUserPhoto("bob"), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_STREQ(user.getOtherUserAvatar(), "s1@2-suf");

    ASSERT_EQ(user.sendGetAvatarList(), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    ASSERT_EQ(user.getNumberAvatarList(), 3);
    EXPECT_STREQ(user.getUserAvatarId(0), "s1@2-a");
    EXPECT_STREQ(user.getUserAvatarId(2), "c9");
    EXPECT_EQ(user.getUserAvatarState(2), 2);
    // An avatar index past the list returns -1.
    EXPECT_EQ(user.getUserAvatarState(3), -1);

    ASSERT_EQ(user.sendGetGameIcon(-1), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_STREQ(user.getGameIconData(), "aWNvbg==");
    EXPECT_STREQ(user.getGameIconType(), "png");
    EXPECT_EQ(user.getGameIconValue(), 3);

    ASSERT_EQ(user.sendGetAttention(), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_STREQ(user.getNotice(), "Maintenance tonight at ten.");

    // A name already taken: error 48 names a free one.
    ASSERT_EQ(user.sendRegister("alice", "pw", "a@x", "DE", false, nullptr, "EN", nullptr), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    // Error 48 keeps the free name offered by the service.
    EXPECT_EQ(observer.last(), "failure 11 48");
    EXPECT_STREQ(user.getNameOfError48(), "alice1");
}

TEST(OverlayUserReplies, OverlongAndMissingValuesStayInTheirBuffers)
{
    TolvexUser user;
    const std::string longName(300, 'n');
    const std::string reply =
        "n|" + longName + "|k|" + std::string(400, 'a') + "|k|s" + std::string(200, ':') + "|";
    // ReadReply takes the function id and the raw reply; values longer than their buffers are cut:
    // 15 characters for the other user's name, 63 for the avatar.
    user.ReadReply(70, reply.data(), reply.size());
    EXPECT_EQ(std::strlen(user.getOtherUserName()), 15u);
    EXPECT_EQ(std::strlen(user.getOtherUserAvatar()), 63u);
    // An empty value reads as missing: the name becomes null.
    user.ReadReply(81, "n|", 2);
    EXPECT_EQ(user.getUserName(), nullptr);
    // A key without a value leaves the icon data null.
    user.ReadReply(90, "i", 1);
    EXPECT_EQ(user.getGameIconData(), nullptr);
    const std::string icon = "i|x|t|" + std::string(50, 'p') + "|v|1|";
    user.ReadReply(90, icon.data(), icon.size());
    // The icon type is cut to 7 characters.
    EXPECT_EQ(std::strlen(user.getGameIconType()), 7u);
}

TEST_F(NetOverlayServices, FriendListAndCount)
{
    ASSERT_EQ(friends.sendGetUserFriends(0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(friends));
    // Records past the list return null or -1, whichever the field uses.
    ASSERT_EQ(friends.GetFriendsCount(), 2);
    EXPECT_STREQ(friends.GetName(0), "bob");
    EXPECT_STREQ(friends.GetCountry(0), "DE");
    EXPECT_EQ(friends.GetReputation(0), 4.5);
    EXPECT_EQ(friends.GetBadReputationCount(0), 2);
    EXPECT_EQ(friends.GetTotalTrophyScore(0), 120);
    EXPECT_EQ(friends.GetState(0), 1);
    EXPECT_STREQ(friends.GetCurrentGame(0), "Tessim");
    EXPECT_STREQ(friends.GetCurrentLanguage(0), "DE");
    EXPECT_STREQ(friends.GetAvatarId(0), "s1@2-x");
    EXPECT_STREQ(friends.GetAvatarId(1), "c5");
    EXPECT_EQ(friends.GetName(2), nullptr);
    EXPECT_EQ(friends.GetReputation(-1), -1.0);
    EXPECT_EQ(friends.GetState(2), -1);
    ASSERT_EQ(friends.sendGetUserFriendsCount(), 1);
    ASSERT_TRUE(updateUntilIdle(friends));
    EXPECT_EQ(friends.GetFriendsCount(), 2);
    // The count reply sets the total while the listed records drop to 0.
    EXPECT_EQ(friends.GetListedCount(), 0);

    // A count larger than the records reads only the records; fields are cut to their sizes.
    const std::string reply = "x|1000000|y|a^" + std::string(600, 'b') + "^c^1,2,3^4^5^g^6^" +
                              std::string(30, 'l') + "^s" + std::string(100, 'i') + "^x|";
    friends.ReadReply(61, reply.data(), reply.size());
    ASSERT_EQ(friends.GetListedCount(), 1);
    // The record itself is cut at 511 characters, so the name runs out first.
    EXPECT_EQ(std::strlen(friends.GetName(0)), 127u);
    EXPECT_EQ(friends.GetCountry(0), std::string());
}

TEST_F(NetOverlayServices, MessagesFromOneUserToAnother)
{
    // Fixes the time zone so the created time parses as UTC; restored at the end.
    setenv("TZ", "UTC", 1);
    tzset();
    TolvexMessage bob;
    bob.RegisterObserver(&observer);
    bob.SetUID("78");
    const std::time_t sending = std::time(nullptr);
    ASSERT_EQ(bob.SendOnlineMessage("alice", 2, "SGk=", "SGVsbG8=", 8), 1);
    ASSERT_TRUE(updateUntilIdle(bob));
    const std::time_t sent = std::time(nullptr);
    // The send reply is the id of the new message, 1.
    EXPECT_EQ(observer.last(), "success 77 1|");

    ASSERT_EQ(messages.SendGetMessageCount(63, 0), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    EXPECT_EQ(messages.getMsgCount(2, 0), 1);
    EXPECT_EQ(messages.getMsgCount(2, 1), 1);
    EXPECT_EQ(messages.getMsgCount(1, 0), 0);
    EXPECT_EQ(messages.getMsgCount(3, 1), -1);
    // Indices outside the counts' range return -1.
    EXPECT_EQ(messages.getMsgCount(1, 3), -1);

    // Before any header request, accessors return -1 and null.
    EXPECT_EQ(messages.getMsgID(0), -1);
    EXPECT_EQ(messages.getMsgCreatedTime(0), nullptr);
    ASSERT_EQ(messages.SendGetMessageHeader(-1, 0, 0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    ASSERT_EQ(messages.getMsgListCount(), 1);
    EXPECT_EQ(messages.getMsgID(0), 1);
    EXPECT_EQ(messages.getMsgType(0), 2);
    EXPECT_STREQ(messages.getMsgTitle(0), "SGk=");
    EXPECT_STREQ(messages.getMsgSender(0), "bob");
    EXPECT_EQ(messages.getMsgReadState(0), 0);
    // Dated when it was sent, in the device's time zone (UTC here).
    std::tm created = {};
    ASSERT_NE(strptime(messages.getMsgCreatedTime(0), "%Y-%m-%d %H:%M:%S", &created), nullptr);
    // The created time lies between the clocks read just before and after sending.
    EXPECT_LE(sending, timegm(&created));
    EXPECT_LE(timegm(&created), sent);
    // No message is current until one is read; reading the first sets position 0.
    EXPECT_EQ(messages.getCurrentMsgPosition(), -1);

    ASSERT_EQ(messages.SendReadMessage(1), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    EXPECT_STREQ(messages.getMsgBody(), "SGVsbG8=");
    EXPECT_EQ(messages.getCurrentMsgPosition(), 0);

    ASSERT_EQ(bob.SendGetMySentMessageHeader(-1, 0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(bob));
    ASSERT_EQ(bob.getMsgListCount(), 1);
    // In the sent list the sender field holds the recipient, and the read state shows alice has
    // read it; the type is reported as 0.
    EXPECT_STREQ(bob.getMsgSender(0), "alice");
    EXPECT_EQ(bob.getMsgReadState(0), 1);
    EXPECT_EQ(bob.getMsgType(0), 0);

    ASSERT_EQ(messages.SendDeleteMessage(1), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    ASSERT_EQ(messages.SendGetMessageHeader(-1, 0, 0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    // Deleting the message leaves alice's inbox empty.
    EXPECT_EQ(messages.getMsgListCount(), 0);
    unsetenv("TZ");
    tzset();
}
} // namespace
