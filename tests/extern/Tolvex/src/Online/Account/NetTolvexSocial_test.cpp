// Friends, messages and rankings: requests against the loopback web service and the reply parsers.
#include "Account/TolvexSocial.h"
#include "AccountTestSupport.h"

#include <cstring>

using tolvex_test::contains;
using tolvex_test::RecordingObserver;
using tolvex_test::updateUntilIdle;

namespace
{
// Adds nothing to ServiceFixture; each test gets the loaded configuration and a cleared service.
class NetTolvexSocial : public tolvex_test::ServiceFixture
{
};

TEST_F(NetTolvexSocial, FriendsMessagesAndRankingsTravelThroughTheService)
{
    RecordingObserver observer;
    TolvexUserFriend friends;
    friends.RegisterObserver(&observer);
    friends.SetUID("77");
    // Offset 0 and count 10 travel as the "a" and "c" fields of the request text.
    ASSERT_EQ(friends.sendGetUserFriends(0, 10), 1);
    ASSERT_TRUE(updateUntilIdle(friends));
    EXPECT_TRUE(contains(lastRequest(), "\"text\": \"f|61|i|1234|u|77|a|0|c|10|\"")) << lastRequest();
    ASSERT_EQ(friends.GetFriendCount(), 2);
    ASSERT_EQ(friends.GetFriends().size(), 2u);
    // alice's friends in the service's friend world: field 1 is the user name, 2 the country, 4 the trophy
    // score, 5 the state, 6 the game, 8 the language, 9 and 10 the avatar.
    const TolvexFriend& bob = friends.GetFriends()[0];
    EXPECT_STREQ(bob.text1, "bob");
    EXPECT_STREQ(bob.text2, "DE");
    EXPECT_DOUBLE_EQ(bob.reputation, 4.5);
    EXPECT_EQ(bob.reputation1, 2);
    EXPECT_EQ(bob.reputation2, 10);
    EXPECT_EQ(bob.value4, 120);
    EXPECT_EQ(bob.value5, 1);
    EXPECT_STREQ(bob.text6, "Tessim");
    EXPECT_STREQ(bob.flag, "DE");
    EXPECT_STREQ(bob.text10, "x");
    EXPECT_STREQ(friends.GetFriends()[1].text1, "carol");
    EXPECT_STREQ(friends.GetFriends()[1].text9, "c5");

    // The name holds '|', the separator of the text format, so the check below finds it as its own
    // JSON field, next to the message.
    ASSERT_EQ(friends.sendAddUserFriend("carol|x", "be my friend", true), 1);
    ASSERT_TRUE(updateUntilIdle(friends));
    EXPECT_TRUE(contains(lastRequest(), "\"un\": \"carol|x\"")) << lastRequest();
    EXPECT_TRUE(contains(lastRequest(), "\"m\": \"be my friend\"")) << lastRequest();
    // With no message and a false flag, the name goes inside the text itself as the "n" field.
    ASSERT_EQ(friends.sendAddUserFriend("dave", nullptr, false), 1);
    ASSERT_TRUE(updateUntilIdle(friends));
    EXPECT_TRUE(contains(lastRequest(), "\"text\": \"f|59|i|1234|u|77|n|dave|\"")) << lastRequest();

    TolvexMessage messages;
    messages.RegisterObserver(&observer);
    messages.SetUID("78");
    observer.events.clear();
    // Refused: missing texts, no check, or t equal to 1.
    EXPECT_EQ(messages.SendOnlineMessage(nullptr, 2, "l", "o", 1, true), 0);
    EXPECT_EQ(messages.SendOnlineMessage("alice", 2, "l", "o", 0, true), 0);
    EXPECT_EQ(messages.SendOnlineMessage("alice", 1, "l", "o", 1, true), 0);
    EXPECT_EQ(observer.events, std::vector<std::string>(3, "failure 77 -100"));
    ASSERT_EQ(messages.SendOnlineMessage("alice", 2, "room 7", "join us", 1, true), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    EXPECT_TRUE(contains(lastRequest(), "\"text\": \"f|77|i|1234|u|78|t|2|l|room 7|o|join us|un|alice|\""))
        << lastRequest();
    EXPECT_EQ(observer.events.back(), "success 77 1|");

    // The user id switches to 77 to read the inbox; the header found is the one sent from 78
    // above.
    messages.SetUID("77");
    ASSERT_EQ(messages.SendByGet("f|75|i|1234|u|77|"), 1);
    ASSERT_TRUE(updateUntilIdle(messages));
    ASSERT_EQ(messages.GetHeaders().size(), 1u);
    EXPECT_EQ(messages.GetHeaders()[0].from, 78);
    EXPECT_STREQ(messages.GetHeaders()[0].text[2], "join us");
    EXPECT_FALSE(messages.GetHeaders()[0].read);

    TolvexLeaderboard board;
    board.RegisterObserver(&observer);
    ASSERT_EQ(board.SendByGet("f|12|i|1234|u|77|"), 1);
    ASSERT_TRUE(updateUntilIdle(board));
    EXPECT_EQ(board.GetOwnRank(), 5);
    EXPECT_EQ(board.GetRowCount(), 2);
    EXPECT_EQ(board.GetRows()[1].name, "bob");
    // Function 13 replaces the rows of the function 12 reply: two rows become three.
    ASSERT_EQ(board.SendByGet("f|13|i|1234|u|77|"), 1);
    ASSERT_TRUE(updateUntilIdle(board));
    EXPECT_EQ(board.GetRowCount(), 3);
    EXPECT_EQ(board.GetRows()[2].score, 90);
}

TEST(TolvexLeaderboardReplies, RankingPayloads)
{
    struct Case
    {
        int function;
        const char* payload;
        int ownRank, ownScore, rows;
        std::vector<std::string> names;
    } cases[] = {
        {12, "y|5|me|100|1|a|10|2|b|9|", 5, 100, 2, {"a", "b"}},
        {8888, "n|1|a|10|", TolvexLeaderboard::kNoValue, TolvexLeaderboard::kNoValue, 1, {"a"}},
        {12, "y|-1|me|0|1|a|10|", TolvexLeaderboard::kNoValue, TolvexLeaderboard::kNoValue, 1, {"a"}},
        {12,
         "q|1|a|10|",
         TolvexLeaderboard::kNoValue,
         TolvexLeaderboard::kNoValue,
         TolvexLeaderboard::kNoValue,
         {}},
        {12, "y|3|", 3, 0, 0, {}}, // (2 - 3) / 3 is 0
        {13, "4|x|120|5|me|100|", TolvexLeaderboard::kNoValue, TolvexLeaderboard::kNoValue, 2, {"x", "me"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        TolvexLeaderboard board;
        board.StorePayload(c.function, c.payload, std::strlen(c.payload));
        EXPECT_EQ(board.GetOwnRank(), c.ownRank);
        EXPECT_EQ(board.GetOwnScore(), c.ownScore);
        EXPECT_EQ(board.GetRowCount(), c.rows);
        std::vector<std::string> names;
        for (const TolvexRankRow& r : board.GetRows())
            names.push_back(r.name);
        EXPECT_EQ(names, c.names);
    }
    TolvexLeaderboard board;
    // 24 is the full length of the payload, so both triples are read.
    board.StorePayload(12, "y|5|me|100|1|a|10|2|b|9|", 24);
    EXPECT_EQ(board.GetRows()[1].rank, 2);
    EXPECT_EQ(board.GetRows()[1].score, 9);
    // With function 0, the fourth field, 17, becomes the own rank.
    board.StorePayload(0, "a|b|c|17|", 9);
    EXPECT_EQ(board.GetOwnRank(), 17);
}

TEST(TolvexSocialReplies, CountsAndOverLongFields)
{
    TolvexUserFriend friends;
    // A count of 0 leaves the friend list empty.
    friends.StorePayload(61, "x|0|y|", 6);
    EXPECT_EQ(friends.GetFriendCount(), 0);
    EXPECT_TRUE(friends.GetFriends().empty());
    // A count beyond the reply keeps only the fields present (the empty one after the last '|' among them).
    friends.StorePayload(61, "x|2000000000|y|a^b|", 19);
    EXPECT_EQ(friends.GetFriends().size(), 2u);
    // Function 73 sets only the count; the list stays empty.
    friends.StorePayload(73, "12|", 3);
    EXPECT_EQ(friends.GetFriendCount(), 12);
    EXPECT_TRUE(friends.GetFriends().empty());

    const std::string big(3000, 'w');
    // Ten '^' fields of up to 3000 bytes; the whole entry is cut to 512 bytes before it is split.
    const std::string entry = big + "^" + big + "^" + big + "^1,2,3^4^5^" + big + "^7^" + big + "^" + big;
    std::string payload = "x|1|y|" + entry + "|";
    friends.StorePayload(61, payload.data(), payload.size());
    ASSERT_EQ(friends.GetFriends().size(), 1u);
    // The whole entry went through its 512-byte buffer, the name through its 128 bytes.
    EXPECT_EQ(std::strlen(friends.GetFriends()[0].name), 127u);
    // The first '^' lies 3000 bytes in, past the 512-byte cut, so text1 finds nothing.
    EXPECT_STREQ(friends.GetFriends()[0].text1, "");

    TolvexMessage messages;
    // Six rows of a name and three counters; GetCounter takes the row, then the counter.
    const std::string counts = "a^1^2^3|b^4^5^6|c^7^8^9|d^1^1^1|e^2^2^2|f^3^3^123456789|";
    messages.StorePayload(74, counts.data(), counts.size());
    EXPECT_EQ(messages.GetCounter(0, 0), 1);
    EXPECT_EQ(messages.GetCounter(2, 2), 9);
    EXPECT_EQ(messages.GetCounter(5, 2), 1234567); // an 8-byte counter buffer
    payload = "x|1|y|1^2^" + big + "^b^c^d^1|";
    messages.StorePayload(75, payload.data(), payload.size());
    ASSERT_EQ(messages.GetHeaders().size(), 1u);
    // The 3000-byte field lands in text[0] cut to 127 characters plus its terminator.
    EXPECT_EQ(std::strlen(messages.GetHeaders()[0].text[0]), 127u);
    payload = "x|1|y|9^s1^s2^s3^s4|";
    // Function 92 fills the header texts; the fifth field, s4, lands in text[3].
    messages.StorePayload(92, payload.data(), payload.size());
    EXPECT_STREQ(messages.GetHeaders()[0].text[3], "s4");
    // Function 76 keeps the payload whole, '|' included, all 10 bytes.
    messages.StorePayload(76, "whole|text", 10);
    EXPECT_EQ(messages.GetReplyText(), "whole|text");
    messages.StorePayload(91, "42|", 3);
    EXPECT_EQ(messages.GetCount91(), 42);
}
} // namespace
