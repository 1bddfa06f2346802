// The user's own services: requests against the loopback web service and the table of reply parsers.
#include "Account/TolvexUser.h"
#include "AccountTestSupport.h"

#include <cstring>

using tolvex_test::contains;
using tolvex_test::RecordingObserver;
using tolvex_test::updateUntilIdle;

namespace
{
// Adds nothing to ServiceFixture; each test gets the loaded configuration and a cleared service.
class NetTolvexUser : public tolvex_test::ServiceFixture
{
};

TEST_F(NetTolvexUser, StateFeedAndPasswordRetrievalGoThroughTheService)
{
    TolvexUser user;
    RecordingObserver observer;
    user.RegisterObserver(&observer);
    user.SetUID("77");
    // The service knows the session only after a login.
    service.command("reply 15");
    // States 1 and 4 and a null name are refused on the client, each reporting -100, so the
    // service sees no request at all.
    EXPECT_EQ(user.sendSetUserState(1), 0);
    EXPECT_EQ(user.sendSetUserState(4), 0);
    EXPECT_EQ(user.sendRetrievalPassword(nullptr), 0);
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"failure 97 -100", "failure 97 -100", "failure 52 -100"}));
    EXPECT_TRUE(service.requests().empty());

    observer.events.clear();
    // Password retrieval sends the given name in the "u" field in place of the user id.
    ASSERT_EQ(user.sendRetrievalPassword("bob"), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    EXPECT_TRUE(contains(lastRequest(), "\"text\": \"f|52|i|1234|u|bob|\"")) << lastRequest();
    EXPECT_EQ(observer.events.back(), "success 52 mail|sent|");

    // Two feed requests in a row; their channels are appended to one list, not replaced.
    ASSERT_EQ(user.SendByGet("f|88|i|1234|u|77|"), 1);
    ASSERT_TRUE(updateUntilIdle(user));
    ASSERT_TRUE(user.SendByGet("f|88|i|1234|u|77|"));
    ASSERT_TRUE(updateUntilIdle(user));
    // Two feed replies give the channels of both, in order.
    ASSERT_EQ(user.feed.channels.size(), 2u);
    const channel& first = user.feed.channels.front();
    EXPECT_EQ(first.title, "News");
    EXPECT_EQ(first.link, "L0");
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items.front().link, "L1");
    EXPECT_EQ(first.items.front().width, "320");
    EXPECT_EQ(first.items.back().title, "New avatars to pick in your profile");
    EXPECT_EQ(first.items.back().link, "");
}

struct PayloadCase
{
    int function;
    const char* payload;
};

TEST(TolvexUserReplies, PayloadsFillTheirValues)
{
    TolvexUser user;
    // The length is passed explicitly, so payloads are read by size rather than up to a
    // terminator.
    auto store = [&](int f, const std::string& p) { user.StorePayload(f, p.data(), p.size()); };

    store(53, "x|hello|");
    EXPECT_STREQ(user.text53, "hello");
    store(63, "n|Ann|g1^t1^5|g2^t2^6|");
    EXPECT_STREQ(user.n, "Ann");
    ASSERT_EQ(user.games.size(), 4u); // the number of '|' with the n-prefix, the last ones empty
    EXPECT_STREQ(user.games[1].name, "g2");
    EXPECT_EQ(user.games[1].value, 6);
    // Without the "n|" prefix the name is cleared and the single "^" group becomes one game.
    store(63, "g1^t1^5");
    EXPECT_STREQ(user.n, "");
    ASSERT_EQ(user.games.size(), 1u);
    EXPECT_STREQ(user.games[0].text, "t1");

    struct State
    {
        const char* payload;
        int state;
        const char* text;
        int a;
    } states[] = {
        {"n|Ann|t|3|x|busy|a|9|", 3, "busy", 9},
        {"un|Ann|-|x|idle|", -1, "idle", -1}, // without "t" the skipped field is at 3
        {"t|2|x|away|a|4|", 2, "away", 4},
        {"q|2|x|away|a|4|", -1, "", -1},
    };
    for (const State& s : states)
    {
        SCOPED_TRACE(s.payload);
        store(64, s.payload);
        EXPECT_EQ(user.state, s.state);
        EXPECT_STREQ(user.stateText, s.text);
        EXPECT_EQ(user.stateA, s.a);
    }

    // Function 65 keeps the text after the name as the user data, spaces included.
    store(65, "n|Ann|data text|");
    EXPECT_EQ(user.userData, "data text");
    store(67, "4.5,7,8|");
    EXPECT_DOUBLE_EQ(user.reputation, 4.5);
    EXPECT_EQ(user.reputation2, 8);
    store(69, "n|Ann|1234|");
    EXPECT_EQ(user.bestScore, 1234);
    store(70, "d|av1|t|name1|");
    EXPECT_STREQ(user.avatarTextA, "av1");
    EXPECT_STREQ(user.avatarNameA, "name1");
    // The "n" form fills the B avatar name and leaves the B avatar text empty.
    store(70, "n|Bo|x|t|name2|");
    EXPECT_STREQ(user.avatarNameB, "name2");
    EXPECT_STREQ(user.avatarTextB, "");

    // Fifteen key and value pairs after the name, with values 1 to 15, so each info field can be
    // matched to its value by number.
    std::string info = "n|Ann|";
    for (int i = 1; i <= 15; ++i)
        info += "k" + std::to_string(i) + "|" + std::to_string(i) + "|";
    store(81, info);
    EXPECT_STREQ(user.info.text1, "1");
    EXPECT_TRUE(user.info.flag1);
    EXPECT_DOUBLE_EQ(user.info.number, 8);
    EXPECT_EQ(user.info.int14, 14);
    EXPECT_STREQ(user.info.text15, "15");

    store(90, "a|icon|b|short|c|42|");
    EXPECT_EQ(user.gameIconText, "icon");
    EXPECT_STREQ(user.gameIconShort, "short");
    EXPECT_EQ(user.gameIconValue, 42);
    store(98, "d|D|t|T|");
    EXPECT_EQ(user.text98d, "D");
    EXPECT_EQ(user.text98t, "T");
    store(101, "n|Ann|AVD|");
    EXPECT_EQ(user.avatarTextD, "AVD");
    // No trailing '|' is needed: "a^b^1" and "c^d^2" still make two avatars.
    store(103, "a^b^1|c^d^2");
    ASSERT_EQ(user.avatars.size(), 2u);
    EXPECT_STREQ(user.avatars[1].name, "c");
    // The leading 2 is the count; each following "text^text" group becomes one live feed.
    store(111, "2|t1^u1|t2^u2|");
    ASSERT_EQ(user.liveFeeds.size(), 2u);
    EXPECT_EQ(user.liveFeeds[1].text2, "u2");
    // A count of 0 keeps the list; a count beyond the reply reads only what is there.
    store(111, "0|");
    EXPECT_EQ(user.liveFeeds.size(), 2u);
    store(111, "2000000000|t^u|");
    EXPECT_EQ(user.liveFeeds.size(), 2u);

    // A feed that begins with a byte-order mark gives no channels.
    store(88, "\xEF\xBB\xBF<rss><channel><title>T</title></channel></rss>");
    EXPECT_TRUE(user.feed.channels.empty());
}

TEST(TolvexUserReplies, OverLongFieldsAreCutToTheirBuffers)
{
    TolvexUser user;
    // 5000 bytes is longer than every buffer checked here, so each check expects its field cut to
    // the buffer size less one, keeping the terminator.
    const std::string big(5000, 'z');
    auto store = [&](int f, const std::string& p) { user.StorePayload(f, p.data(), p.size()); };
    store(53, "x|" + big);
    EXPECT_EQ(std::strlen(user.text53), sizeof user.text53 - 1);
    // The name and the first game's name are cut independently, each to its own buffer.
    store(63, "n|" + big + "|" + big + "^" + big + "^1");
    EXPECT_EQ(std::strlen(user.n), sizeof user.n - 1);
    EXPECT_EQ(std::strlen(user.games[0].name), sizeof user.games[0].name - 1);
    store(64, "t|1|x|" + big);
    EXPECT_EQ(std::strlen(user.stateText), sizeof user.stateText - 1);
    store(70, "d|" + big + "|t|" + big);
    EXPECT_EQ(std::strlen(user.avatarNameA), sizeof user.avatarNameA - 1);
    std::string info;
    for (int i = 0; i < 15; ++i)
        info += "k|" + big + "|";
    store(81, info);
    EXPECT_EQ(std::strlen(user.info.text15), sizeof user.info.text15 - 1);
    store(90, "a|b|c|" + big);
    EXPECT_EQ(std::strlen(user.gameIconShort), sizeof user.gameIconShort - 1);
    store(103, big + "^" + big);
    EXPECT_EQ(std::strlen(user.avatars[0].text), sizeof user.avatars[0].text - 1);
}
} // namespace
