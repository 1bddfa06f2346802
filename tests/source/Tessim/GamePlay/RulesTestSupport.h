#pragma once
// Shared pieces of the rule tests: a match stand-in that answers what the board asks, and helpers that lay
// pieces by cell.
#include "GameDefine.h"
#include "GamePlay/Board.h"
#include "GamePlay/BoardMatch.h"
#include "GamePlay/Piece.h"

namespace rules_test
{
class FakeMatch : public IBoardMatch
{
public:
    explicit FakeMatch(GameMode mode) : mode(mode), playerNum(mode == GAMEMODE_SMALL_BOARD ? 2 : 4), seat(0)
    {
        for (int c = 0; c < kColorNum; ++c)
            starts[c] = SquerePos(-1, -1);
        if (mode == GAMEMODE_SMALL_BOARD)
        {
            starts[COLOR_PURPLE] = SquerePos(9, 4);
            starts[COLOR_ORANGE] = SquerePos(4, 9);
        }
        else
        {
            // Colour c sits at seat c: the corners clockwise from the top-left.
            starts[COLOR_BLUE] = SquerePos(0, 0);
            starts[COLOR_YELLOW] = SquerePos(19, 0);
            starts[COLOR_RED] = SquerePos(19, 19);
            starts[COLOR_GREEN] = SquerePos(0, 19);
        }
    }
    GameMode GetBoardGameMode() const override { return mode; }
    int GetBoardPlayerNum() const override { return playerNum; }
    int GetBoardCurSeat() const override { return seat; }
    SquerePos GetBoardStartPos(E_COLOR c) override
    {
        return c >= 0 && c < kColorNum ? starts[c] : SquerePos(-1, -1);
    }

    GameMode mode;
    int playerNum;
    int seat;
    SquerePos starts[kColorNum];
};

// A piece of the colour with its bounding box's top-left on cell (x, y).
inline void placeAt(CPiece& piece, E_COLOR c, int type, int variant, int x, int y)
{
    piece.SetColor(c);
    piece.SetType(type);
    piece.SetVariant(variant);
    piece.SetPosX(x);
    piece.SetPosY(y);
}
} // namespace rules_test

#include <vector>

namespace rules_test
{
// Everything of a board's model that carries meaning: used cells, the placement record up to each count and
// every slot's candidates up to its count, in order.
struct BoardState
{
    std::vector<int> cells;
    std::vector<int> record;
    std::vector<std::vector<int>> joints;
    bool operator==(const BoardState& o) const
    {
        return cells == o.cells && record == o.record && joints == o.joints;
    }
};

inline BoardState stateOf(const CBoard& board)
{
    BoardState s;
    for (int y = 0; y < board.GetHeight(); ++y)
        for (int x = 0; x < board.GetWidth(); ++x)
            s.cells.push_back(board.GetCell(x, y));
    for (int seat = 0; seat < 4; ++seat)
    {
        s.record.push_back(board.GetRecordNum(seat));
        for (int i = 0; i < board.GetRecordNum(seat); ++i)
        {
            s.record.push_back(board.GetRecordFrame(seat, i));
            s.record.push_back(board.GetRecordX(seat, i));
            s.record.push_back(board.GetRecordY(seat, i));
        }
    }
    for (int slot = 0; slot < 4; ++slot)
    {
        std::vector<int> list;
        const CBoardCheck* set = board.GetBoardCheck(slot);
        for (int i = 0; i < set->GetJointNum(); ++i)
        {
            list.push_back(set->GetJoint(i).x);
            list.push_back(set->GetJoint(i).y);
            list.push_back(set->GetJoint(i).dir);
        }
        s.joints.push_back(list);
    }
    return s;
}
} // namespace rules_test
