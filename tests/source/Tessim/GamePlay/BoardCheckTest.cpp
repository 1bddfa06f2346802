/*
 * Exercises the per-colour candidate set on its own: how the first pushed cell gets its corner
 * bit, removal that keeps list order, one backup undone by Restore, the capacity limit, the weight
 * band Init spreads from a start cell, and the save record, loading and copying. Most tests build
 * the set with no board. The weight and save tests give it a board built from a fake match of a
 * chosen mode, and the expected weights differ between the big and the small board.
 */
#include "GamePlay/BoardCheck.h"
#include "RulesTestSupport.h"
#include <gtest/gtest.h>
#include <vector>

using rules_test::FakeMatch;

namespace
{
// Flattens the set into {x, y, bit} triples in list order, so comparisons check the order as well
// as the contents.
std::vector<std::vector<int>> listOf(const CBoardCheck& set)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < set.GetJointNum(); ++i)
        out.push_back({set.GetJoint(i).x, set.GetJoint(i).y, set.GetJoint(i).dir});
    return out;
}
} // namespace

TEST(BoardCheck, StartCellBitPointsIntoTheBoard)
{
    // pushed is the bit handed to PushJointPos and stored the bit read back. A zero bit on a board
    // corner, (9,4) or (4,9) becomes a bit for that cell, (5,5) keeps zero, and a non-zero bit is
    // kept as given.
    const struct
    {
        int x, y, pushed, stored;
    } cases[] = {{0, 0, 0, 1}, {0, 19, 0, 4}, {19, 0, 0, 2}, {19, 19, 0, 8},
                 {9, 4, 0, 2}, {4, 9, 0, 4},  {5, 5, 0, 0},  {5, 5, 8, 8}};
    for (const auto& c : cases)
    {
        CBoardCheck set(COLOR_BLUE, nullptr);
        EXPECT_EQ(1, set.PushJointPos(SquerePos(c.x, c.y), c.pushed));
        EXPECT_EQ(c.stored, set.GetJoint(0).dir) << c.x << "," << c.y;
    }
    // A zero bit is filled in only for the first entry: (0,0) pushed second keeps 0.
    CBoardCheck set(COLOR_BLUE, nullptr);
    set.PushJointPos(SquerePos(3, 3), 2);
    set.PushJointPos(SquerePos(0, 0), 0);
    EXPECT_EQ(0, set.GetJoint(1).dir);
}

TEST(BoardCheck, RemoveKeepsOrderAndBackupRestores)
{
    CBoardCheck set(COLOR_YELLOW, nullptr);
    EXPECT_EQ(0, set.Restore()) << "nothing to restore before a backup";
    set.PushJointPos(SquerePos(1, 1), 1);
    set.PushJointPos(SquerePos(4, 2), 2);
    set.PushJointPos(SquerePos(7, 3), 4);
    EXPECT_TRUE(set.IsJoint(SquerePos(4, 2)));
    // (2,4) is (4,2) with its coordinates swapped, so it is not in the list.
    EXPECT_TRUE(set.IsNewJoint(SquerePos(2, 4)));

    ASSERT_EQ(1, set.Backup());
    const auto before = listOf(set);
    // Removing the first entry moves the later two forward without reordering them.
    EXPECT_TRUE(set.RemoveJointPos(SquerePos(1, 1)));
    EXPECT_EQ((std::vector<std::vector<int>>{{4, 2, 2}, {7, 3, 4}}), listOf(set));
    EXPECT_FALSE(set.RemoveJointPos(SquerePos(1, 1)));
    // A cell never pushed is refused the same way as one already removed, and the count is
    // unchanged.
    EXPECT_FALSE(set.RemoveJointPos(SquerePos(-1, 30)));
    EXPECT_EQ(2, set.GetJointNum());
    // Changes made after the backup, a push and a removal, are all undone by the single Restore
    // below.
    set.PushJointPos(SquerePos(9, 9), 8);
    set.RemoveJointPos(SquerePos(7, 3));
    EXPECT_FALSE(set.IsJoint(SquerePos(7, 3)));

    ASSERT_EQ(1, set.Restore());
    EXPECT_EQ(before, listOf(set));
    EXPECT_TRUE(set.IsJoint(SquerePos(1, 1)));
    EXPECT_TRUE(set.IsJoint(SquerePos(7, 3)));
    EXPECT_FALSE(set.IsJoint(SquerePos(9, 9)));

    Joint j;
    ASSERT_TRUE(set.FindJoint(SquerePos(7, 3), j));
    EXPECT_EQ(4, j.dir);
    EXPECT_FALSE(set.FindJoint(SquerePos(9, 9), j));
    const SquerePos cells[] = {SquerePos(0, 0), SquerePos(4, 2)};
    // The count limits the cells examined: with 2, (4,2) is a candidate; with 1, only (0,0) is
    // looked at, and it is not one.
    EXPECT_TRUE(set.IsConnectJoint(cells, 2));
    EXPECT_FALSE(set.IsConnectJoint(cells, 1));
}

TEST(BoardCheck, AFullSetRefusesMore)
{
    CBoardCheck set(COLOR_BLUE, nullptr);
    // Fills the set with distinct cells, row by row across 20 columns.
    for (int i = 0; i < kMaxJointNum; ++i)
        ASSERT_EQ(1, set.PushJointPos(SquerePos(i % 20, i / 20), 1));
    // Once the set is full, further pushes return 0 and the count stays at kMaxJointNum.
    EXPECT_EQ(0, set.PushJointPos(SquerePos(0, 19), 1));
    EXPECT_EQ(0, set.PushJointPos(SquerePos(20, 0), 1));
    EXPECT_EQ(kMaxJointNum, set.GetJointNum());
}

TEST(BoardCheck, WeightBandRunsFromTheCornerToTheCentre)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    CBoardCheck set(COLOR_GREEN, &board);
    // From the bottom-left start the weight is 2 on a band three cells wide along the diagonal,
    // for ten rows, and 1 elsewhere. For (1,18), 19-y = 1 and x-1 = 0, so the weight is 2. For
    // (5,5), 19-y = 14 lies past the ten rows, so it is 1.
    set.Init(0, 19);
    EXPECT_EQ(2, set.GetGridAIScore(1, 18));
    EXPECT_EQ(1, set.GetGridAIScore(5, 5));
    int twos = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
        {
            const bool band = 19 - y < 10 && x - (19 - y) >= -1 && x - (19 - y) <= 1;
            EXPECT_EQ(band ? 2 : 1, set.GetGridAIScore(x, y)) << x << "," << y;
            twos += set.GetGridAIScore(x, y) == 2;
        }
    EXPECT_EQ(29, twos); // ten rows of three, less the column left of the corner

    CBoardCheck corner(COLOR_BLUE, &board);
    // From (0,0) the band runs down and right over cells (k-1..k+1, k) for k below 10, leaving out
    // x = -1.
    corner.Init(0, 0);
    for (int k = 0; k < 10; ++k)
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (k + dx >= 0)
            {
                EXPECT_EQ(2, corner.GetGridAIScore(k + dx, k));
            }
        }

    FakeMatch small(GAMEMODE_SMALL_BOARD);
    CBoard smallBoard(&small);
    CBoardCheck flat(COLOR_BLUE, &smallBoard);
    // On the small board Init spreads no band, so each of the 14 by 14 cells weighs 1.
    flat.Init(9, 4);
    for (int x = 0; x < 14; ++x)
        for (int y = 0; y < 14; ++y)
            EXPECT_EQ(1, flat.GetGridAIScore(x, y));
}

TEST(BoardCheck, SaveLoadAndCopy)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    CBoardCheck set(COLOR_RED, &board);
    set.PushJointPos(SquerePos(19, 19), 0);
    set.PushJointPos(SquerePos(12, 3), 2);
    set.Init(19, 19);

    BoardCheckSave rec;
    // Save fills the record, and WriteBytes lays it out in exactly kSize bytes. ReadBytes refuses
    // a buffer that is even one byte short.
    set.Save(&rec);
    std::vector<unsigned char> bytes(BoardCheckSave::kSize);
    rec.WriteBytes(bytes.data());
    BoardCheckSave back;
    EXPECT_FALSE(back.ReadBytes(bytes.data(), bytes.size() - 1));
    ASSERT_TRUE(back.ReadBytes(bytes.data(), bytes.size()));

    CBoardCheck loaded(COLOR_RED, &board);
    // A loaded set carries the saved colour, list and weights but no backup.
    ASSERT_TRUE(loaded.Load(&back));
    EXPECT_EQ(2, loaded.GetColor());
    EXPECT_EQ(listOf(set), listOf(loaded));
    EXPECT_TRUE(loaded.IsJoint(SquerePos(12, 3)));
    EXPECT_EQ(0, loaded.Restore()) << "a loaded set has no backup";
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(set.GetGridAIScore(x, y), loaded.GetGridAIScore(x, y));

    // Copying from a pointer takes the list and the weights: (18,18) lies on red's band from
    // (19,19). The copy starts with no backup, and its own Backup and removal leave the source's
    // two entries untouched.
    CBoardCheck copy(&set);
    EXPECT_EQ(listOf(set), listOf(copy));
    EXPECT_EQ(2, copy.GetGridAIScore(18, 18));
    EXPECT_EQ(0, copy.Restore());
    copy.Backup();
    copy.RemoveJointPos(SquerePos(12, 3));
    EXPECT_EQ(2, set.GetJointNum()) << "the copy is independent";
    copy.Restore();
    EXPECT_EQ(listOf(set), listOf(copy));
}

// The game stores weights 0, 1 and 2 only; any other value in a saved block is refused, as the
// computer players' sums of weights would overflow on it.
TEST(BoardCheck, LoadRefusesWeightsTheGameNeverStores)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    CBoardCheck set(COLOR_RED, &board);
    set.Init(19, 19);
    BoardCheckSave good;
    set.Save(&good);
    for (int weight : {-1, 3, 0x7fffffff, int(0x80000000u)})
    {
        BoardCheckSave bad = good;
        // Each weight outside 0..2 makes Load fail, including both ends of int's range. After the
        // failure the weight at that cell still reads 0.
        bad.weights[4][7] = weight;
        CBoardCheck loaded(COLOR_RED, &board);
        EXPECT_FALSE(loaded.Load(&bad)) << weight;
        EXPECT_EQ(0, loaded.GetGridAIScore(4, 7)) << weight;
    }
    CBoardCheck loaded(COLOR_RED, &board);
    EXPECT_TRUE(loaded.Load(&good));
}
