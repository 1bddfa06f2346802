// The trophy screen and the trophy-list reader: the fetch chain against the loopback web service with its
// picture cache, the card row and the trophy grid driven by touches, and the offline trophy upload.
#include "Gles/GLImage.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"
#include "OverlayScreenFixture.h"

#include <sys/stat.h>

// Checks the trophy screen and its helpers in three layers. The static processTrophyList builds a
// TrophyInfo array from a '|'-separated reply of '^'-separated fields, with the count passed by
// reference, and FreeTrophyList releases the array and resets both. GameOfSlot and SplitOffset
// hold the card-row arithmetic. The fixture seeds the shared user object with a game list, sets
// each game's trophy count on the loopback service, pushes the screen and pumps updates until
// IsFetchDone; touches then drive the cards and the grid. The last test binds an offline trophy
// record, marks two trophies and uploads them against a parsed list.
TEST(OverlayTrophyList, EntriesAndFieldsAreReadWithinTheirBounds)
{
    // An entry of 302 characters whose second field is 300 long: the name keeps 127 characters,
    // and no description or points follow it.
    const std::string longEntry = "9^" + std::string(300, 'n');
    // Only 208 characters long, so the fields after the 200-character name are still read:
    // description "d" (length 1) and points 5, while the name is held to 127.
    const std::string longField = "8^" + std::string(200, 'a') + "^d^5^e";
    // Each case gives the reply, the expected entry count, and the id, points, name length and
    // description length of entry 0.
    struct Case
    {
        std::string reply;
        int count;
        int id0, points0;
        size_t name0, desc0;
    } cases[] = {
        {"", 0, 0, 0, 0, 0},
        {"1^First^Win once^10^x|2^Second^Win twice^20^y|", 2, 1, 10, 5, 8},
        {"1^First^Win once^10^x|2", 2, 1, 10, 5, 8},
        {"|", 1, 0, 0, 0, 0},
        {"7", 1, 7, 0, 0, 0},
        {longEntry, 1, 9, 0, 127, 0},
        {longField, 1, 8, 5, 127, 1},
    };
    // A reply without a trailing '|' still ends its last entry, a lone '|' counts as one empty
    // entry, and an empty reply gives a count of 0 and a null list.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply.substr(0, 40));
        // Starting at -1 shows that the parser writes the count even when it finds nothing.
        int count = -1;
        TrophyInfo* list =
            OrvaneStateTrophy::processTrophyList(c.reply.data(), static_cast<int>(c.reply.size()), count);
        EXPECT_EQ(count, c.count);
        if (c.count == 0)
        {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list[0].id, c.id0);
        EXPECT_EQ(list[0].points, c.points0);
        EXPECT_EQ(std::strlen(list[0].name), c.name0);
        EXPECT_EQ(std::strlen(list[0].desc), c.desc0);
        // extra is expected to be set even when the reply has no fifth field, as for the bare "7".
        EXPECT_NE(list[0].extra, nullptr);
        // FreeTrophyList takes the pointer and the count by reference: afterwards both are
        // expected at null and 0.
        OrvaneStateTrophy::FreeTrophyList(list, count);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
    }
    // An entry is cut at 255 characters: what follows it is not read as fields.
    const std::string cut = "3^" + std::string(252, 'x') + "^desc^44";
    int count = 0;
    // The 2 + 252 characters bring the entry up to the '^', so "desc" and 44 start past character
    // 255 and the entry reads as id 3 with a 127-character name.
    TrophyInfo* list = OrvaneStateTrophy::processTrophyList(cut.data(), static_cast<int>(cut.size()), count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::strlen(list[0].name), 127u);
    EXPECT_STREQ(list[0].desc, "");
    EXPECT_EQ(list[0].points, 0);
    OrvaneStateTrophy::FreeTrophyList(list, count);
}

TEST(OverlayTrophyCards, SlotsAlternateAroundTheFirstGame)
{
    // five[slot + 2] is the game expected at slots -2 to 2: slot 0 holds game 0, positive slots
    // the even games 2 and 4, negative slots the odd games 1 and 3; slots beyond ±2 have no game.
    const int five[] = {3, 1, 0, 2, 4};
    for (int slot = -2; slot <= 2; ++slot)
        EXPECT_EQ(OrvaneStateTrophy::GameOfSlot(slot, 5), five[slot + 2]);
    EXPECT_EQ(OrvaneStateTrophy::GameOfSlot(3, 5), -1);
    EXPECT_EQ(OrvaneStateTrophy::GameOfSlot(-3, 5), -1);
    // SplitOffset rounds an offset to the nearest 120-pixel slot and keeps the rest: 60 stays in
    // slot 0, 61 goes to slot 1 with 61 - 120 = -59 left, and 250 goes to slot 2 with 10 left.
    const struct
    {
        int offset, slot, rest;
    } splits[] = {{0, 0, 0}, {60, 0, 60}, {61, 1, -59}, {-61, -1, 59}, {-240, -2, 0}, {250, 2, 10}};
    for (const auto& s : splits)
    {
        int slot = 0, rest = 0;
        OrvaneStateTrophy::SplitOffset(s.offset, slot, rest);
        EXPECT_EQ(slot, s.slot) << s.offset;
        EXPECT_EQ(rest, s.rest) << s.offset;
    }
}

namespace
{
// Drives a live trophy screen on the fixture's host; trophy points at the last screen Open pushed.
class GLOverlayTrophy : public orvane_test::OverlayScreen
{
protected:
    // The user's games (ids 5, 6, ...), with the number of trophies of each.
    OrvaneStateTrophy* Open(const std::vector<int>& trophies)
    {
        // For {3, 10} the reply reads 5^Game 5^500|6^Game 6^600| and the service gets trophy
        // counts 3 for id 5 and 10 for id 6.
        std::string games;
        for (size_t i = 0; i < trophies.size(); ++i)
        {
            const int id = 5 + static_cast<int>(i);
            games +=
                std::to_string(id) + "^Game " + std::to_string(id) + "^" + std::to_string(100 * id) + "|";
            service.command("set trophies_" + std::to_string(id) + " " + std::to_string(trophies[i]));
        }
        // The list is read straight into the shared user object before the screen exists, so the
        // screen starts from these games.
        OrvaneState::m_vn_user->ReadReply(63, games.data(), games.size());
        trophy = new OrvaneStateTrophy(host.get());
        Push(trophy);
        return trophy;
    }
    bool WaitForChain()
    {
        // The result is UpdateUntil's, so a chain that never reaches IsFetchDone fails the
        // callers' ASSERT.
        return UpdateUntil([&] { return trophy->IsFetchDone(); });
    }
    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    OrvaneStateTrophy* trophy = nullptr;
};
} // namespace

TEST_F(GLOverlayTrophy, FetchChainLoadsIconsAndListsAndTheCacheSparesASecondVisit)
{
    // Game 5 has three trophies and game 6 ten; game 0's points of 500 match the 100 x id points
    // of the game list.
    Open({3, 10});
    ASSERT_TRUE(WaitForChain());
    // Icons of both games, the earned lists, the full lists, then the earned trophies' icons (2 + 5).
    EXPECT_EQ(Sent(), "90 90 87 87 86 86 84 84 84 84 84 84 84");
    ASSERT_EQ(trophy->GetGameCount(), 2);
    EXPECT_EQ(trophy->GetFull(1).count, 10);
    EXPECT_EQ(trophy->GetEarned(1).count, 5);
    EXPECT_EQ(trophy->GetEarned(0).points, 500);
    ASSERT_NE(trophy->GetEarned(0).icon, nullptr);
    EXPECT_NE(trophy->GetEarned(0).icon->GetTexture(), 0u);
    EXPECT_NE(trophy->GetEarned(1).list[4].pic->GetTexture(), 0u);
    // The pictures are written to the documents folder as cache files named after game and trophy
    // ids.
    for (const char* file : {"game-5.png", "game-6.png", "trophy-501.png", "trophy-605.png"})
        EXPECT_TRUE(Exists(docs.file(file))) << file;
    ExpectPicture("ovn_trophies.png");

    // Popping plus one update drops the first screen; clearing the request log and opening the
    // same games again shows what a second visit still asks for.
    host->PopOrvaneState(true);
    host->Update();
    service.command("clear");
    Open({3, 10});
    ASSERT_TRUE(WaitForChain());
    // Only the list requests repeat: the game and trophy pictures come from the cached files.
    EXPECT_EQ(Sent(), "87 87 86 86");
}

TEST_F(GLOverlayTrophy, CardsSnapAndStayWithinTheRow)
{
    Open({1, 1, 1, 1, 1});
    // Five cards, and each drag starts where the last one left the row: +140 moves to 120 (game
    // 2), +50 is under half a card and snaps back, +260 reaches 240 (game 4), +230 finds no slot 3
    // and stays, -400 lands at -120 (game 1), and the last two drags stop at -240 (game 3).
    const struct
    {
        int from, to;
        int scroll, game;
    } drags[] = {{240, 380, 120, 2}, {240, 290, 120, 2}, {100, 360, 240, 4}, {100, 330, 240, 4},
                 {400, 0, -120, 1},  {400, 0, -240, 3},  {400, 100, -240, 3}};
    for (const auto& d : drags)
    {
        SCOPED_TRACE(d.to - d.from);
        Touch(d.from, 100, true);
        // Moves in 20-pixel steps toward the end point in either direction, then presses at the
        // end point itself before releasing.
        for (int x = d.from; d.to > d.from ? x < d.to : x > d.to; x += d.to > d.from ? 20 : -20)
            Touch(x, 100, true);
        Touch(d.to, 100, true);
        Touch(d.to, 100, false);
        EXPECT_EQ(trophy->GetCardScroll(), d.scroll);
        EXPECT_EQ(trophy->GetCurrentGame(), d.game);
    }
}

TEST_F(GLOverlayTrophy, ASingleGameSnapsBackToItsCard)
{
    Open({2});
    // With one game a 90-pixel drag has no second card to reach and snaps back to card 0.
    Touch(240, 100, true);
    Touch(300, 100, true);
    Touch(330, 100, true);
    Touch(330, 100, false);
    EXPECT_EQ(trophy->GetCardScroll(), 0);
    EXPECT_EQ(trophy->GetCurrentGame(), 0);
}

TEST_F(GLOverlayTrophy, GridScrollsOnlyWithMoreThanTwoRowsAndATapOutsideClearsTheSelection)
{
    // Eight trophies fill two rows of four, which fit without scrolling, so the 100-pixel upward
    // drag leaves the grid at 0.
    Open({8});
    ASSERT_TRUE(WaitForChain());
    Touch(200, 250, true);
    Touch(200, 200, true);
    Touch(200, 150, true);
    Touch(200, 150, false);
    EXPECT_EQ(trophy->GetGridScroll(0), 0);
    // A tap on the second trophy of the second row, then outside the grid.
    Touch(90 + 74 + 20, 130 + 74 + 20, true);
    Touch(90 + 74 + 20, 130 + 74 + 20, false);
    // The grid starts at (90, 130) with 74-pixel cells, so the point 20 pixels into column 1 of
    // row 1 is trophy 4 + 1 = 5.
    EXPECT_EQ(trophy->GetSelected(0), 5);
    Touch(450, 100, true);
    Touch(450, 100, false);
    EXPECT_EQ(trophy->GetSelected(0), -1);
}

TEST_F(GLOverlayTrophy, FourRowsScrollByDragAndByTheBar)
{
    // Thirteen trophies need four rows of four.
    Open({13});
    ASSERT_TRUE(WaitForChain());
    Touch(200, 250, true);
    Touch(200, 200, true);
    Touch(200, 100, true);
    Touch(200, 100, true);
    Touch(200, 100, false);
    // Four rows: at most 148 - 4 x 74 up.
    EXPECT_EQ(trophy->GetGridScroll(0), 148 - 4 * 74);
    // The thumb sits at the bottom of its track now.
    Touch(390, 265, true);
    // Dragging the thumb at x 390 from the bottom of its track up to y 136 brings the grid back to
    // the top.
    Touch(390, 262, true);
    Touch(390, 136, true);
    Touch(390, 136, true);
    Touch(390, 136, false);
    EXPECT_EQ(trophy->GetGridScroll(0), 0);
}

TEST_F(GLOverlayTrophy, OfflineTrophiesAreUploadedWithoutReadingPastTheRecord)
{
    // Binds the offline trophy record to account 77 and marks index 1 and the last index, so both
    // ends of the record are used.
    ASSERT_TRUE(COrvane::BindTrophyAccount(77));
    for (int index : {1, COrvane::kTrophyCount - 1})
        ASSERT_TRUE(COrvane::NotifyTrophy(index));
    std::string reply;
    // The reply has 200 entries more than the record holds: entry i has id 1000 + i and points i.
    for (int i = 0; i < COrvane::kTrophyCount + 200; ++i)
        reply += std::to_string(1000 + i) + "^t^d^" + std::to_string(i) + "^x|";
    int count = 0;
    TrophyInfo* list =
        OrvaneStateTrophy::processTrophyList(reply.data(), static_cast<int>(reply.size()), count);
    ASSERT_EQ(count, COrvane::kTrophyCount + 200);
    // The expected result equals the points of the two marked entries, 1 and kTrophyCount - 1; the
    // upload also frees the list and nulls the pointer.
    EXPECT_EQ(OrvaneStateLogin::UploadTrophyData(list, count), 1 + COrvane::kTrophyCount - 1);
    EXPECT_EQ(list, nullptr);
    ASSERT_TRUE(UpdateUntil([&] { return !OrvaneState::m_vn_user->IsBusy(); }));
    // The request lists the ids of the two marked entries, 1000 + 1 and 1000 + kTrophyCount - 1,
    // and none of the 200 extra ones.
    EXPECT_TRUE(orvane_test::contains(AllRequests(), "t|1001,2004|")) << AllRequests();
    // Nothing earned: nothing sent.
    list = OrvaneStateTrophy::processTrophyList("1^a^b^5^x|", 10, count);
    // The 10-character reply holds one entry, id 1, and the upload is expected to return -1.
    EXPECT_EQ(OrvaneStateLogin::UploadTrophyData(list, count), -1);
}
