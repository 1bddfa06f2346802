// Remote players: a received placement flies for 400 ms, is laid, flashes for 500 ms, is scored and hands
// the turn on; packets of another type, of pieces not held, of variants the type lacks or that the board
// refuses are ignored and the player keeps waiting.
#include "GamePlay/TessimNetPlayer.h"
#include "MatchFixture.h"
#include "RecordingPainter.h"
#include "Common/Root.h"
#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
class NetMatch : public LocalMatch<CTessimNetPlayer>
{
public:
    NetMatch() : LocalMatch(GAMEMODE_FOUR_COLORS) {}
    void NextPlayer() override { ++turnsPassed; }
    int turnsPassed = 0;
};

struct NetFixture
{
    NetFixture()
    {
        match.m_nCurPlayer = 0;
        blue = match.player(0); // seat 3: start cell (0, 19)
        blue->SetPlayerState(PLAYER_CHOOSE);
    }
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 20)
        {
            host.now += 20;
            host.timeDiff = 20;
            blue->Update();
        }
    }
    FakeHost host;
    NetMatch match;
    CTessimNetPlayer* blue;
};

AIPacket Move(int type, int piece, int variant, int x, int y)
{
    AIPacket p;
    p.type = type;
    p.pieceType = static_cast<signed char>(piece);
    p.variant = static_cast<signed char>(variant);
    p.x = static_cast<signed char>(x);
    p.y = static_cast<signed char>(y);
    return p;
}
} // namespace

TEST(NetPlayer, AReceivedMoveFliesIsLaidScoredAndPassesTheTurn)
{
    NetFixture f;
    f.blue->RecvData(Move(1, 19, 0, 0, 19));
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_MOVING);
    EXPECT_EQ(f.blue->m_nRemain, 20);
    f.Run(380);
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_MOVING) << "the flight takes 400 ms";
    f.Run(40);
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_PUTTING);
    EXPECT_EQ(f.match.m_pBoard->GetCell(0, 19), COLOR_BLUE);
    EXPECT_EQ(f.blue->m_nScore, 0);
    f.Run(520);
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_WAIT);
    EXPECT_EQ(f.blue->m_nScore, 1);
    EXPECT_EQ(f.match.turnsPassed, 1);
    EXPECT_FALSE(f.blue->m_bPlaceable[19]);
}

// The game's millisecond clock wraps from 65,535,999 to 0: a flight under way then still lands.
TEST(NetPlayer, AFlightAcrossTheClocksWrapLands)
{
    NetFixture f;
    f.host.now = 65535900;
    f.blue->RecvData(Move(1, 19, 0, 0, 19));
    f.Run(80);
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_MOVING);
    f.host.now = 5; // wrapped
    f.Run(420);
    EXPECT_NE(f.blue->m_ePlayerState, PLAYER_MOVING);
    EXPECT_EQ(f.match.m_pBoard->GetCell(0, 19), COLOR_BLUE);
}

TEST(NetPlayer, BadPacketsAreIgnored)
{
    struct Case
    {
        const char* what;
        AIPacket move;
    };
    const Case cases[] = {
        {"type 0", Move(0, 19, 0, 0, 19)},
        {"piece type outside the set", Move(1, 77, 0, 0, 19)},
        {"negative piece type", Move(1, -3, 0, 0, 19)},
        {"variant the type lacks", Move(1, 19, 5, 0, 19)},
        {"negative variant", Move(1, 10, -1, 0, 19)},
        {"off the board", Move(1, 19, 0, 25, 19)},
        {"not on the start cell", Move(1, 19, 0, 5, 5)},
    };
    for (const Case& c : cases)
    {
        NetFixture f;
        f.blue->RecvData(c.move);
        EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_CHOOSE) << c.what;
        EXPECT_EQ(f.blue->m_nRemain, 21) << c.what;
        f.Run(1000);
        EXPECT_EQ(f.match.turnsPassed, 0) << c.what;
        EXPECT_EQ(f.blue->m_nScore, 0) << c.what;
    }
    // A piece already laid is no longer held.
    NetFixture f;
    f.blue->RecvData(Move(1, 19, 0, 0, 19));
    f.Run(1000);
    f.blue->SetPlayerState(PLAYER_CHOOSE);
    f.blue->RecvData(Move(1, 19, 0, 1, 18));
    EXPECT_EQ(f.blue->m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_EQ(f.blue->m_nScore, 1);
}

TEST(NetPlayer, DrawShowsItsPlateAndOnItsTurnItsPiecesOrTheViewedPlayers)
{
    NetFixture f;
    f.host.timeDiff = 20;
    CTessimPlayerBase* yellow = f.match.player(1);
    const int blueSeat = f.blue->m_nSeat + 4 * f.blue->m_eColor;
    const int yellowSeat = yellow->m_nSeat + 4 * yellow->m_eColor;

    // Not to move: the seat plate alone, without its animation.
    {
        RecordingPainter rec;
        yellow->Draw();
        ASSERT_EQ(rec.ops.size(), 1u);
        EXPECT_EQ(rec.ops[0].what, "frame");
        EXPECT_EQ(rec.ops[0].slot, Root::SPRITE_PLATE);
        EXPECT_EQ(rec.ops[0].n, yellowSeat);
        EXPECT_EQ(rec.ops[0].x, 160);
        EXPECT_EQ(rec.ops[0].y, 157);
    }
    // To move: plate, tray plate, every remaining piece, then the plate animations advance and its own shows.
    {
        RecordingPainter rec;
        f.blue->Draw();
        const std::vector<Op> plate = rec.Of("frame", Root::SPRITE_PLATE);
        ASSERT_EQ(plate.size(), 2u);
        EXPECT_EQ(plate[0].n, blueSeat);
        EXPECT_EQ(plate[1].n, 121);
        EXPECT_EQ(plate[1].x, 5);
        EXPECT_EQ(plate[1].y, 344);
        const std::vector<Op> pieces = rec.Of("frame", Root::SPRITE_BLOCK_BIG + f.blue->m_eColor);
        ASSERT_EQ(static_cast<int>(pieces.size()), f.blue->m_nRemain);
        for (int i = 0; i < f.blue->m_nRemain; ++i)
        {
            EXPECT_EQ(pieces[i].x, f.blue->m_pieces[i]->m_nTrayX);
            EXPECT_EQ(pieces[i].y, f.blue->m_pieces[i]->m_nTrayY);
        }
        const std::vector<Op> updates = rec.Of("update", Root::SPRITE_PLATE);
        ASSERT_EQ(updates.size(), 24u);
        EXPECT_EQ(updates[0].x, 20) << "by the match's frame time";
        const std::vector<Op> anims = rec.Of("anim", Root::SPRITE_PLATE);
        ASSERT_EQ(anims.size(), 1u);
        EXPECT_EQ(anims[0].n, blueSeat);
        EXPECT_EQ(anims[0].x, 160);
        EXPECT_EQ(anims[0].y, 157);
    }
    // Another player's pieces viewed: its status view replaces the pieces, and the plates stand still.
    {
        RecordingPainter rec;
        f.match.m_nViewPanel = 1;
        f.host.paints.clear();
        f.blue->Draw();
        EXPECT_TRUE(rec.Of("frame", Root::SPRITE_BLOCK_BIG + f.blue->m_eColor).empty());
        EXPECT_FALSE(f.host.paints.empty()) << "the viewed player's status view";
        EXPECT_TRUE(rec.Of("update").empty());
        EXPECT_TRUE(rec.Of("anim").empty());
        EXPECT_EQ(rec.Of("frame", Root::SPRITE_PLATE).size(), 2u);
    }
}
