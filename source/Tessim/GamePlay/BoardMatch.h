#pragma once
// What a board needs to know of the match it belongs to. The match data model implements it; the board's
// rule logic depends on nothing else of the match, so it runs (and is tested) without the rest of the game.
#include "GameDefine.h"

class IBoardMatch
{
public:
    virtual ~IBoardMatch() {}
    // The match's GameMode; it fixes the board size (14 x 14 in mode 2, else 20 x 20).
    virtual GameMode GetBoardGameMode() const = 0;
    // Number of players in the match: 4, or 2 in GameMode 2. A colour's joint set is colour modulo this.
    virtual int GetBoardPlayerNum() const = 0;
    // Seat (0-3) of the player to move, whose placement record receives a laid piece; -1 when none.
    virtual int GetBoardCurSeat() const = 0;
    // Start cell of the player holding the colour.
    virtual SquerePos GetBoardStartPos(E_COLOR color) = 0;
};
