// The game's ranking: score upload and the two ranking requests against the loopback web service, and the
// two reply parsers on the texts the service defines.
#include "Pyrell/PyrellRank.h"
#include "PyrellTestSupport.h"

#include <cstring>

using pyrell_test::OnlineFixture;

namespace
{
class NetPyrellRank : public OnlineFixture
{
protected:
    PyrellRank& rank() { return *manager->m_pRank; }
    void finish()
    {
        ASSERT_TRUE(pump([&] { return rank().m_bFinished != 0; }));
    }
};

TEST_F(NetPyrellRank, UploadThenBothRankingsByTheService)
{
    // After reaching the lobby no request is pending, so the rank object is finished but not
    // successful.
    inLobby();
    EXPECT_EQ(rank().m_bFinished, 1);
    EXPECT_EQ(rank().m_bSucceeded, 0);

    // Before any score the player has no row.
    ASSERT_EQ(rank().SendGetRanking(100, 0), 1);
    // Sending clears the finished flag until the reply has been parsed.
    EXPECT_EQ(rank().m_bFinished, 0);
    finish();
    EXPECT_EQ(rank().m_bSucceeded, 1);
    EXPECT_EQ(rank().m_pOwnRow, nullptr);
    ASSERT_EQ(rank().m_rows.size(), 2u);
    EXPECT_STREQ(rank().m_rows[0]->name, "ann");
    // Each request's text must appear exactly once in the service log; on failure the last request
    // is printed.
    EXPECT_TRUE(requestsOf("\"text\": \"g|112|i|1234|u|77|p|100|x|0|\"") == 1) << web.requests().back();
    EXPECT_TRUE(requestsOf("\"method\": \"POST\"") >= 1);

    ASSERT_EQ(rank().SendUploadScore(250), 1);
    EXPECT_EQ(rank().m_nUploadState, PyrellRank::UPLOAD_SENT);
    finish();
    EXPECT_EQ(rank().m_nUploadState, PyrellRank::UPLOAD_ACCEPTED);
    // The upload carries the score in its s field.
    EXPECT_EQ(requestsOf("\"text\": \"g|101|i|1234|u|77|s|250|\""), 1);

    ASSERT_EQ(rank().SendGetRanking(100, 0), 1);
    finish();
    ASSERT_NE(rank().m_pOwnRow, nullptr);
    EXPECT_EQ(rank().m_pOwnRow->rank, 2);
    EXPECT_STREQ(rank().m_pOwnRow->name, "alice");
    EXPECT_EQ(rank().m_pOwnRow->value[0], 250);
    ASSERT_EQ(rank().m_rows.size(), 3u);
    EXPECT_STREQ(rank().m_rows[1]->name, "alice");
    // The top ranking keeps the own row as a separate object even when the player also appears
    // among the rows.
    EXPECT_NE(rank().m_rows[1], rank().m_pOwnRow) << "the top ranking's own row is a row of its own";

    ASSERT_EQ(rank().SendGetRankingAroundPlayer(50), 1);
    finish();
    ASSERT_EQ(rank().m_rows.size(), 3u);
    // Around the player, the own row is not a copy but the pointer to the row whose name matches
    // the user.
    EXPECT_EQ(rank().m_pOwnRow, rank().m_rows[1]) << "found by name among the rows";
    EXPECT_EQ(rank().m_rows[2]->value[3], -2);
    EXPECT_STREQ(rank().m_rows[2]->text, "t3");

    // A refused upload.
    ASSERT_EQ(rank().SendUploadScore(-1), 1);
    finish();
    EXPECT_EQ(rank().m_nUploadState, PyrellRank::UPLOAD_REFUSED);
    EXPECT_EQ(rank().m_bSucceeded, 0);
    // A failed ranking keeps the rows.
    web.command("reply 112 g|112|r|e|9|");
    ASSERT_EQ(rank().SendGetRanking(100, 0), 1);
    finish();
    EXPECT_EQ(rank().m_rows.size(), 3u);
}

TEST_F(NetPyrellRank, UploadLostAtTheTransportFinishesAsRefused)
{
    inLobby();
    // With the transport cutting delivery, the upload still finishes, as refused, and the manager
    // records a network error.
    web.command("delivery fault=cut");
    ASSERT_EQ(rank().SendUploadScore(10), 1);
    finish();
    EXPECT_EQ(rank().m_nUploadState, PyrellRank::UPLOAD_REFUSED);
    EXPECT_EQ(manager->m_nErrorCode, PyrellManager::ERROR_NETWORK);
}

TEST_F(NetPyrellRank, ParsersReadRowsOfSevenFields)
{
    configured();
    // The user name "Me" matches "ME" and "me" in the cases below, so own rows are found by name
    // without regard to case.
    std::strcpy(manager->m_szUserName, "Me");
    struct Case
    {
        const char* what;
        bool around;
        const char* reply;
        std::vector<std::string> names;
        // Rows have seven fields: rank, name, text and four values. A top reply starts with "n" or
        // an own row, and a partial row such as "|n|1|ann|a|300|" is still kept.
        int ownRank; // -1: no own row
        bool ownInRows;
    } cases[] = {
        {"top, no own rank", false, "|n|1|ann|a|300|0|0|1|2|bob|b|200|0|0|-1|", {"ann", "bob"}, -1, false},
        {"top with own row", false, "|5|me|m|10|0|0|0|1|ann|a|300|0|0|1|", {"ann"}, 5, false},
        {"top cut short", false, "|n|1|ann|a|300|", {"ann"}, -1, false},
        {"top empty", false, "", {}, -1, false},
        {"around, n", true, "n|", {}, -1, false},
        {"around from field 0", true, "4|x|t|1|0|0|0|5|ME|t|1|0|0|0|", {"x", "ME"}, 5, true},
        {"around from field 1", true, "|4|x|t|1|0|0|0|", {"x"}, -1, false},
        {"around empty", true, "", {}, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PyrellRank& r = rank();
        // The rows are cleared before each case, so every case starts from an empty list.
        r.ClearRows();
        if (c.around)
            r.processRankAroundPlayer(c.reply);
        else
            r.processRank(c.reply);
        std::vector<std::string> names;
        for (const GameRankInfo* row : r.m_rows)
            names.push_back(row->name);
        EXPECT_EQ(names, c.names);
        // A fatal assertion here ensures the own row is only read when one exists.
        ASSERT_EQ(r.m_pOwnRow != nullptr, c.ownRank >= 0);
        if (r.m_pOwnRow)
        {
            EXPECT_EQ(r.m_pOwnRow->rank, c.ownRank);
            EXPECT_EQ(std::find(r.m_rows.begin(), r.m_rows.end(), r.m_pOwnRow) != r.m_rows.end(), c.ownInRows);
        }
    }
    // Fields longer than their room are cut: name 15, text 31.
    rank().ClearRows();
    const std::string longName(40, 'n'), longText(80, 't'), longNumber(100, '7');
    // A 100-digit value must be read without harm, and the name and text are cut to 15 and 31
    // characters.
    rank().processRankAroundPlayer(("1|" + longName + "|" + longText + "|" + longNumber + "|0|0|0|").c_str());
    ASSERT_EQ(rank().m_rows.size(), 1u);
    EXPECT_EQ(std::strlen(rank().m_rows[0]->name), 15u);
    EXPECT_EQ(std::strlen(rank().m_rows[0]->text), 31u);
    rank().ClearRows();
}
} // namespace
