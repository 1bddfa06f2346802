// The saved player record: golden bytes, read back, and refusal of blocks that do not hold a player.
#include "MatchFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tessim_test;

namespace
{
using Bytes = std::vector<ostrel::u8>;

void Put32(Bytes& b, size_t at, ostrel::u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<ostrel::u8>(v >> (8 * i));
}

// The record of a human at seat 3 holding red, named "Zoë", with the line of five and the single square left,
// not yet moved; laid out by hand from the record's table.
Bytes GoldenRecord()
{
    Bytes b(156, 0);
    const ostrel::u16 name[] = {'Z', 'o', 0xEB};
    for (int i = 0; i < 3; ++i)
    {
        b[2 * i] = static_cast<ostrel::u8>(name[i]);
        b[2 * i + 1] = static_cast<ostrel::u8>(name[i] >> 8);
    }
    Put32(b, 32, 0);  // human
    Put32(b, 36, 10); // slot 0: line of five
    Put32(b, 40, 19); // slot 1: single square
    Put32(b, 120, 3); // seat
    Put32(b, 124, 2); // red
    Put32(b, 128, 2); // two left
    b[132] = 0;       // not out
    b[133] = 1;       // first move still to come
    b[134 + 10] = 1;
    b[134 + 19] = 1;
    return b;
}

class PlayerSaveTest : public ::testing::Test
{
protected:
    FakeHost host;
};
} // namespace

TEST_F(PlayerSaveTest, GoldenBytesFromAPlayer)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {2});
    TestPlayer* p = m.player(2);
    const unsigned short name[] = {'Z', 'o', 0xEB, 0};
    p->SetName(name);
    p->m_nScore = 77; // not saved
    p->m_nSeat = 3;
    for (int t = 0; t < kPieceTypeNum; ++t)
        p->m_bPlaceable[t] = t == 10 || t == 19;
    p->m_pieces[0] = m.m_pieces[2][10];
    p->m_pieces[1] = m.m_pieces[2][19];
    for (int k = 2; k < kPieceTypeNum; ++k)
        p->m_pieces[k] = nullptr;
    p->m_nRemain = 2;

    PlayerSave rec;
    p->SaveRecord(&rec, true);
    Bytes out(156, 0xCC);
    rec.WriteBytes(out.data());
    EXPECT_EQ(out, GoldenRecord());
}

TEST_F(PlayerSaveTest, ReadBackIntoAFreshPlayer)
{
    const Bytes golden = GoldenRecord();
    PlayerSave rec;
    ASSERT_TRUE(rec.ReadBytes(golden.data(), golden.size()));
    EXPECT_EQ(rec.types[0], 10);
    EXPECT_EQ(rec.types[1], 19);

    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer fresh(&m);
    bool firstMove = false;
    ASSERT_TRUE(fresh.LoadRecord(&rec, &firstMove));
    EXPECT_EQ(fresh.m_eColor, COLOR_RED);
    EXPECT_EQ(fresh.m_nSeat, 3);
    EXPECT_EQ(fresh.m_bCpu, 0);
    EXPECT_EQ(fresh.m_nRemain, 2);
    EXPECT_FALSE(fresh.m_bOver);
    EXPECT_TRUE(firstMove);
    EXPECT_EQ(fresh.m_nScore, 0);
    for (int t = 0; t < kPieceTypeNum; ++t)
        EXPECT_EQ(fresh.m_bPlaceable[t], t == 10 || t == 19);
    EXPECT_EQ(fresh.m_pName[2], 0xEB);
    EXPECT_EQ(fresh.m_pName[3], 0);
    // The size counters follow the two pieces left: one single square, one of five, so the
    // small-pieces condition of the bonus still holds once the single square goes down.
    const int sizes[5] = {fresh.m_nSizeRemain[0], fresh.m_nSizeRemain[1], fresh.m_nSizeRemain[2],
                          fresh.m_nSizeRemain[3], fresh.m_nSizeRemain[4]};
    EXPECT_EQ(std::vector<int>(sizes, sizes + 5), std::vector<int>({1, 0, 0, 0, 1}));

    // Written again, the same bytes.
    PlayerSave again;
    fresh.m_pieces[0] = m.m_pieces[0][10];
    fresh.m_pieces[1] = m.m_pieces[0][19];
    fresh.SaveRecord(&again, firstMove);
    Bytes out(156);
    again.WriteBytes(out.data());
    EXPECT_EQ(out, golden);
}

TEST_F(PlayerSaveTest, LongNamesAreCutToFifteenCharacters)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* p = m.player(0);
    unsigned short name[21];
    for (int i = 0; i < 20; ++i)
        name[i] = static_cast<unsigned short>('a' + i);
    name[20] = 0;
    p->SetName(name);
    PlayerSave rec;
    p->SaveRecord(&rec, false);
    EXPECT_EQ(rec.name[14], 'a' + 14);
    EXPECT_EQ(rec.name[15], 0);
    EXPECT_TRUE(rec.IsValid());
}

TEST_F(PlayerSaveTest, BadBlocksAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"ComputerFlagTwo", [](Bytes& b) { Put32(b, 32, 2); }},
        {"SeatFour", [](Bytes& b) { Put32(b, 120, 4); }},
        {"SeatNegative", [](Bytes& b) { Put32(b, 120, 0xFFFFFFFFu); }},
        {"ColourSix", [](Bytes& b) { Put32(b, 124, 6); }},
        {"ColourNone", [](Bytes& b) { Put32(b, 124, 0xFFFFFFFFu); }},
        {"RemainTwentyTwo", [](Bytes& b) { Put32(b, 128, 22); }},
        {"RemainNegative", [](Bytes& b) { Put32(b, 128, 0xFFFFFFFFu); }},
        {"PieceTypeTwentyOne", [](Bytes& b) { Put32(b, 40, 21); }},
        {"PieceTypeNegative", [](Bytes& b) { Put32(b, 36, 0x80000000u); }},
        {"PieceTypeTwice", [](Bytes& b) { Put32(b, 40, 10); }},
        {"OutFlagTwo", [](Bytes& b) { b[132] = 2; }},
        {"FirstMoveFlagTwo", [](Bytes& b) { b[133] = 0xFF; }},
        {"PlaceableFlagTwo", [](Bytes& b) { b[134 + 3] = 2; }},
        {"NameUnterminated",
         [](Bytes& b)
         {
             for (int i = 0; i < 16; ++i)
                 b[2 * i] = 'x';
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes b = GoldenRecord();
        c.spoil(b);
        PlayerSave rec;
        rec.seat = 1;
        EXPECT_FALSE(rec.ReadBytes(b.data(), b.size()));
        EXPECT_EQ(rec.seat, 1) << "a refused block leaves the record unchanged";
    }
    // Types past the remaining count carry no meaning and are not checked.
    Bytes tail = GoldenRecord();
    Put32(tail, 36 + 4 * 20, 999);
    PlayerSave ok;
    EXPECT_TRUE(ok.ReadBytes(tail.data(), tail.size()));
    // Too short a block.
    Bytes full = GoldenRecord();
    EXPECT_FALSE(ok.ReadBytes(full.data(), 155));
    EXPECT_FALSE(ok.ReadBytes(nullptr, 156));

    // A record spoiled in memory is refused by the player as well, which then stays as it was.
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer fresh(&m);
    PlayerSave bad;
    ASSERT_TRUE(bad.ReadBytes(full.data(), full.size()));
    bad.remain = 40;
    EXPECT_FALSE(fresh.LoadRecord(&bad, nullptr));
    EXPECT_EQ(fresh.m_nRemain, 21);
    EXPECT_EQ(fresh.m_eColor, COLOR_NONE);
}
