// The compact drawing of a player's pieces, the thinking hint and the shortened names, seen through the
// paint calls they make.
#include "MatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessim_test;

namespace
{
class StatusDrawing : public ::testing::Test
{
protected:
    FakeHost host;
};

std::vector<unsigned short> U16(const char* s)
{
    std::vector<unsigned short> out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    out.push_back(0);
    return out;
}

std::string Narrow(const unsigned short* s)
{
    std::string out;
    for (; *s; ++s)
        out += static_cast<char>(*s);
    return out;
}
} // namespace

TEST_F(StatusDrawing, PiecesToPlaceAndPlacedSquares)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* yellow = m.player(1);
    for (int t = 0; t < kPieceTypeNum; ++t)
        yellow->m_bPlaceable[t] = t != 0 && t != 16; // the 2 x 2 square and the line of four are down
    yellow->DrawStatus(0, 350);

    // 19 pictures on the yellow block sprite, plus 4 + 4 square markers.
    ASSERT_EQ(host.paints.size(), 19u + 8u);
    using P = FakeHost::Paint;
    const float s = 0.476190f;
    // The 2 x 2 square (type 0, first) at (10, 350) + (0, 350) - 340: four markers of frame 80 of the joint
    // sprite, 10 pixels apart, in square order.
    EXPECT_EQ(host.paints[0], (P{10, 80, 10, 360, 1.0f}));
    EXPECT_EQ(host.paints[1], (P{10, 80, 20, 360, 1.0f}));
    EXPECT_EQ(host.paints[2], (P{10, 80, 20, 370, 1.0f}));
    EXPECT_EQ(host.paints[3], (P{10, 80, 10, 370, 1.0f}));
    // Type 1 at (39, 350) as a picture on the yellow block sprite (slot 3 + 1).
    EXPECT_EQ(host.paints[4], (P{4, kTypeVariant2Frame[1][0], 39, 360, s}));
    // The line of four (type 16) at (188, 400): lower row, lifted 347 instead of 340.
    const std::vector<P> line = {P{10, 80, 188, 403, 1.0f}, P{10, 80, 188, 413, 1.0f},
                                 P{10, 80, 188, 423, 1.0f}, P{10, 80, 188, 433, 1.0f}};
    EXPECT_NE(std::search(host.paints.begin(), host.paints.end(), line.begin(), line.end()),
              host.paints.end());
}

TEST_F(StatusDrawing, MenuViewWithCellMarks)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    TestPlayer* green = m.player(3);
    host.cellMarks = true;
    green->DrawStatusOnMenu(8, 44);
    ASSERT_EQ(host.paints.size(), 22u);
    using P = FakeHost::Paint;
    EXPECT_EQ(host.paints[0], (P{6, 1547, 8, 84, 1.0f}));
    // Then x moves 3 right: type 0 at (10, 350) of the menu table.
    EXPECT_EQ(host.paints[1], (P{6, kTypeVariant2Frame[0][0], 10 + 11, 350 + 44 - 340, 0.476190f}));
    // Type 20 at (250, 420), lower row.
    EXPECT_EQ(host.paints[21], (P{6, kTypeVariant2Frame[20][0], 250 + 11, 420 + 44 - 347, 0.476190f}));

    host.paints.clear();
    host.cellMarks = false;
    green->DrawStatusOnMenu(8, 44);
    EXPECT_EQ(host.paints.size(), 21u);
    EXPECT_EQ(host.paints[0].x, 18);
}

TEST_F(StatusDrawing, HintOnlyWhileAComputerThinks)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {1});
    const auto name = U16("Bot 2");
    m.m_players[0]->SetName(name.data());
    m.m_players[0]->m_nIcon = 7;
    m.DrawHint();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"FillRect 0 350 320 460 128 128 0 0",
                                                    "Text Bot 2 thinks 200 160 390 1"}));
    ASSERT_EQ(host.paints.size(), 1u);
    EXPECT_EQ(host.paints[0], (FakeHost::Paint{26, 7, 0, 304, 1.0f}));

    host.calls.clear();
    m.m_nCurPlayer = 1; // the human
    m.DrawHint();
    m.m_nCurPlayer = 0;
    m.m_players[0]->m_bOver = true;
    m.DrawHint();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(StatusDrawing, ShortNameFitsBesideTheScore)
{
    TestMatch m(GAMEMODE_FOUR_COLORS, {});
    unsigned short out[40];
    struct Case
    {
        const char* name;
        int score;
        const char* shown;
    };
    // 6 pixels a character: name and score must fit 108 pixels, that is 18 characters.
    const Case cases[] = {
        {"Alexandra", 109, "Alexandra"},               // 9 + 3
        {"Maximilianbertram", 5, "Maximilianbertram"}, // 17 + 1 = 18
        {"Maximilianbertram", 50, "Maximilianber..."}, // 17 + 2: cut until 13 + 3 + 2 fits
        {"", 7, ""},
    };
    for (const Case& c : cases)
    {
        const auto name = U16(c.name);
        m.GetPlayerShortName(nullptr, out, name.data(), c.score);
        EXPECT_EQ(Narrow(out), c.shown) << c.name << " " << c.score;
    }
}
