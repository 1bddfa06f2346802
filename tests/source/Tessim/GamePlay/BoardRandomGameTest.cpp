// Seeded random games on every mode. Each placement is checked against a plain restatement of the game's
// rule written here, independent of the board's corner bookkeeping: a piece fits when all its squares lie
// inside on empty cells, none shares an edge with its own colour, and it covers the colour's start cell
// (first piece) or touches its own colour at a corner. Every placement is also laid, lifted and laid again.
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "RulesTestSupport.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

using rules_test::BoardState;
using rules_test::FakeMatch;
using rules_test::stateOf;

namespace
{
CTessimPlayerBase* const kNoOwner = nullptr;
typedef std::tuple<int, int, int, int> Move; // type, variant, top-left x, top-left y

// The rule restated on a plain grid.
class PlainRule
{
public:
    PlainRule(int size) : size(size)
    {
        for (auto& row : cells)
            for (int& c : row)
                c = -1;
    }

    int at(int x, int y) const { return x >= 0 && x < size && y >= 0 && y < size ? cells[y][x] : -2; }

    bool fits(int color, SquerePos start, bool first, const SquerePos* sq, int n) const
    {
        bool anchored = false;
        for (int i = 0; i < n; ++i)
        {
            const int x = sq[i].x, y = sq[i].y;
            if (at(x, y) != -1) return false;
            if (at(x - 1, y) == color || at(x + 1, y) == color || at(x, y - 1) == color ||
                at(x, y + 1) == color)
                return false;
            if (first)
                anchored = anchored || (x == start.x && y == start.y);
            else
                anchored = anchored || at(x - 1, y - 1) == color || at(x + 1, y - 1) == color ||
                           at(x - 1, y + 1) == color || at(x + 1, y + 1) == color;
        }
        return anchored;
    }

    // The cells where the colour may lay a square that anchors a piece.
    std::set<std::pair<int, int>> candidates(int color, SquerePos start, bool first) const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const SquerePos c(x, y);
                if (fits(color, start, first, &c, 1)) out.insert(std::make_pair(x, y));
            }
        return out;
    }

    void lay(int color, const SquerePos* sq, int n)
    {
        for (int i = 0; i < n; ++i)
            cells[sq[i].y][sq[i].x] = color;
    }

    int size;
    int cells[20][20];
};

std::vector<std::pair<int, int>> listOf(const CBoardCheck* set)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < set->GetJointNum(); ++i)
        out.push_back(std::make_pair(set->GetJoint(i).x, set->GetJoint(i).y));
    return out;
}

struct GameStats
{
    int placements = 0;
    int trials = 0;
    int positionsCompared = 0;
};

// Plays one seeded game to its end. With `everyPosition` every piece, variant and top-left cell of the board
// (and a margin around it) is asked of the board and of the plain rule each turn; otherwise the moves are
// the ones the board finds through its candidates, each checked by the plain rule.
void playGame(GameMode mode, unsigned seed, bool everyPosition, GameStats& stats)
{
    SCOPED_TRACE(testing::Message() << "mode " << mode << " seed " << seed);
    std::mt19937 rng(seed);
    FakeMatch match(mode);
    CBoard board(&match);
    board.InitStartPoint(mode);
    const int size = board.GetWidth();
    PlainRule plain(size);

    std::vector<E_COLOR> colors;
    if (mode == GAMEMODE_SMALL_BOARD)
        colors = {COLOR_PURPLE, COLOR_ORANGE};
    else
        colors = {COLOR_BLUE, COLOR_YELLOW, COLOR_RED, COLOR_GREEN};
    const int n = static_cast<int>(colors.size());

    std::vector<std::vector<std::unique_ptr<CPiece>>> pieces(n);
    std::vector<bool> out(n, false), first(n, true);
    for (int p = 0; p < n; ++p)
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            pieces[p].emplace_back(new CPiece(kNoOwner));
            pieces[p][t]->SetType(t);
            pieces[p][t]->SetColor(colors[p]);
        }

    int outCount = 0;
    for (int turn = 0; outCount < n; ++turn)
    {
        const int p = turn % n;
        if (out[p]) continue;
        const E_COLOR color = colors[p];
        const SquerePos start = match.starts[color];
        match.seat = p;
        const CBoardCheck* own = board.GetBoardCheck(board.GetSlot(color));

        // The candidate list is what the plain rule says it is.
        {
            std::set<std::pair<int, int>> listed;
            for (const auto& c : listOf(own))
                ASSERT_TRUE(listed.insert(c).second) << "a candidate repeats";
            ASSERT_EQ(plain.candidates(color, start, first[p]), listed) << "turn " << turn;
        }

        std::set<Move> moves;
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            CPiece& piece = *pieces[p][t];
            if (piece.GetState() == CPiece::PIECE_PLACED) continue;
            for (int v = 0; v < piece.GetVariantNum(); ++v)
                for (int i = 0; i < own->GetJointNum(); ++i)
                    for (int k = 0; k < piece.GetJointNum(); ++k)
                    {
                        const Joint& j = own->GetJoint(i);
                        if (piece.CanPut(j.x, j.y, v, k, &board))
                            moves.insert(Move(t, v, j.x - CPiece::GetJointOff_X(t, v, k),
                                              j.y - CPiece::GetJointOff_Y(t, v, k)));
                    }
        }
        for (const Move& m : moves)
        {
            SquerePos sq[kMaxPieceSquare];
            const int count = CPiece::GetSquArray(std::get<0>(m), std::get<1>(m), 0, sq);
            for (int i = 0; i < count; ++i)
            {
                sq[i].x += std::get<2>(m);
                sq[i].y += std::get<3>(m);
            }
            ASSERT_TRUE(plain.fits(color, start, first[p], sq, count))
                << "the board allows a move the rule forbids: type " << std::get<0>(m);
        }

        if (everyPosition)
        {
            for (int t = 0; t < kPieceTypeNum; ++t)
            {
                CPiece& piece = *pieces[p][t];
                if (piece.GetState() == CPiece::PIECE_PLACED) continue;
                for (int v = 0; v < piece.GetVariantNum(); ++v)
                    for (int y = -3; y < size + 1; ++y)
                        for (int x = -3; x < size + 1; ++x)
                        {
                            SquerePos sq[kMaxPieceSquare];
                            const int count = CPiece::GetSquArray(t, v, 0, sq);
                            for (int i = 0; i < count; ++i)
                            {
                                sq[i].x += x;
                                sq[i].y += y;
                            }
                            piece.SetVariant(v);
                            piece.SetPosX(x);
                            piece.SetPosY(y);
                            const bool expected = plain.fits(color, start, first[p], sq, count);
                            ASSERT_EQ(expected, board.CanPut(&piece))
                                << "type " << t << " variant " << v << " at " << x << "," << y;
                            // A start cell in the middle of the small board can also be covered by a square
                            // without a free corner, which the search by piece joints never tries.
                            if (!first[p])
                            {
                                ASSERT_EQ(expected, moves.count(Move(t, v, x, y)) > 0)
                                    << "candidate search and rule disagree: type " << t << " at " << x << ","
                                    << y;
                            }
                            ++stats.positionsCompared;
                        }
                piece.SetVariant(0);
            }
        }

        if (moves.empty())
        {
            out[p] = true;
            ++outCount;
            continue;
        }

        std::vector<Move> list(moves.begin(), moves.end());
        auto lay = [&](const Move& m) -> CPiece&
        {
            CPiece& piece = *pieces[p][std::get<0>(m)];
            piece.SetVariant(std::get<1>(m));
            piece.SetPosX(std::get<2>(m));
            piece.SetPosY(std::get<3>(m));
            return piece;
        };

        // A trial placement, as the computer players make them: laid, then lifted without a trace.
        {
            const BoardState before = stateOf(board);
            CPiece& trial = lay(list[rng() % list.size()]);
            ASSERT_TRUE(board.PutPiece(&trial));
            ASSERT_TRUE(board.RemovePiece(&trial));
            ASSERT_EQ(CPiece::PIECE_FREE, trial.GetState());
            ASSERT_TRUE(before == stateOf(board)) << "lifting a trial piece left a trace";
            ++stats.trials;
        }

        const Move chosen = list[rng() % list.size()];
        CPiece& piece = lay(chosen);
        SquerePos sq[kMaxPieceSquare];
        const int count = piece.GetBoardSquArray(sq);
        const std::vector<std::pair<int, int>> ownBefore = listOf(own);
        const BoardState before = stateOf(board);
        const int recordBefore = board.GetRecordNum(p);

        ASSERT_TRUE(board.PutPiece(&piece));
        const BoardState after = stateOf(board);
        ASSERT_TRUE(board.RemovePiece(&piece));
        ASSERT_TRUE(before == stateOf(board)) << "put then remove did not restore the board";
        ASSERT_EQ(recordBefore, board.GetRecordNum(p));
        lay(chosen);
        ASSERT_TRUE(board.PutPiece(&piece));
        ASSERT_TRUE(after == stateOf(board));
        plain.lay(color, sq, count);
        first[p] = false;
        ++stats.placements;

        // The grid is the plain grid; the record grew by one entry for the seat.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(plain.cells[y][x], board.GetCell(x, y));
        ASSERT_EQ(recordBefore + 1, board.GetRecordNum(p));
        ASSERT_EQ(color * 91 + kTypeVariant2Frame[std::get<0>(chosen)][std::get<1>(chosen)],
                  board.GetRecordFrame(p, recordBefore));
        ASSERT_EQ(std::get<2>(chosen), board.GetRecordX(p, recordBefore));

        // Surviving old candidates keep their order; the new ones follow, each once, with the bit of the
        // first square (in square order, corners in order) that reaches it.
        const std::vector<std::pair<int, int>> ownAfter = listOf(own);
        const int added = board.GetNewJointNum();
        ASSERT_LE(added, static_cast<int>(ownAfter.size()));
        std::vector<std::pair<int, int>> kept(ownAfter.begin(), ownAfter.end() - added);
        std::vector<std::pair<int, int>> expectedKept;
        for (const auto& c : ownBefore)
            if (std::find(ownAfter.begin(), ownAfter.end(), c) != ownAfter.end()) expectedKept.push_back(c);
        ASSERT_EQ(expectedKept, kept);
        static const int kBits[4] = {8, 4, 2, 1};
        for (int i = static_cast<int>(kept.size()); i < static_cast<int>(ownAfter.size()); ++i)
        {
            ASSERT_TRUE(std::find(ownBefore.begin(), ownBefore.end(), ownAfter[i]) == ownBefore.end());
            int bit = 0;
            for (int s = 0; s < count && !bit; ++s)
                for (int k = 0; k < 4 && !bit; ++k)
                    if (sq[s].x + g_CornerOffset[k].x == ownAfter[i].first &&
                        sq[s].y + g_CornerOffset[k].y == ownAfter[i].second)
                        bit = kBits[k];
            ASSERT_EQ(bit, own->GetJoint(i).dir);
        }
    }
    // Every colour ran out: nothing of its remains fits anywhere by the plain rule either.
    for (int p = 0; p < n; ++p)
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            if (pieces[p][t]->GetState() == CPiece::PIECE_PLACED) continue;
            for (int v = 0; v < kPieceData[t].variantNum; ++v)
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                    {
                        SquerePos sq[kMaxPieceSquare];
                        const int count = CPiece::GetSquArray(t, v, 0, sq);
                        for (int i = 0; i < count; ++i)
                        {
                            sq[i].x += x;
                            sq[i].y += y;
                        }
                        ASSERT_FALSE(plain.fits(colors[p], match.starts[colors[p]], first[p], sq, count));
                    }
        }
}
} // namespace

TEST(BoardRandomGames, ThousandsOfPlacementsFollowTheRule)
{
    GameStats stats;
    for (GameMode mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS, GAMEMODE_SMALL_BOARD, GAMEMODE_TEAMS})
        for (unsigned seed = 1; seed <= 12; ++seed)
        {
            playGame(mode, seed * 7919u + mode, false, stats);
            if (HasFatalFailure()) return;
        }
    EXPECT_GT(stats.placements, 2000);
    RecordProperty("placements", stats.placements);
}

TEST(BoardRandomGames, EveryPositionAgreesWithThePlainRule)
{
    GameStats stats;
    for (GameMode mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_SMALL_BOARD})
    {
        playGame(mode, 424242u + mode, true, stats);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(stats.positionsCompared, 1000000);
}
