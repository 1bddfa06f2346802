#pragma once
// What a local player needs of the subsystems around the match: the in-game input and the touch pad, the
// board view's hand-over of the active piece, the piece's own finger-driven update, the tray plate's
// placement animation, and the achievement record with its per-match flags and trophy report. The
// application installs its implementation (SetLocalPlayerServices); until then a default is in place that
// keeps the board's active piece in its fields and has no input, so that computer matches run anywhere.
#include "GameDefine.h"

class CBoard;
class CInput;
class CPiece;
class CTouchpad;

struct AchievementRecord
{
    static constexpr int kCount = 36;
    bool flags[kCount] = {};
    bool summary9 = false;  // 9 or more held
    bool summary23 = false; // 23 or more held
    bool summary36 = false; // all held
    int placements = 0;     // the human's placements over all career rounds
};

// Flags of the running career round, set up when the match begins and read at its end.
struct MatchAchievementFlags
{
    bool allFivesFirst = true;
    bool shutOut = false;
    bool behind10 = false;
    bool sizeOrder = true;
};

class ILocalPlayerServices
{
public:
    virtual ~ILocalPlayerServices() {}
    virtual CInput* GetInput() { return nullptr; }
    virtual CTouchpad* GetTouchpad() { return nullptr; }
    // The board view takes the piece as its active piece, and gives it back.
    virtual void PushPiece(CBoard* board, CPiece* piece);
    virtual CPiece* PopPiece(CBoard* board);
    // The piece's own update: its drag from the tray and its hand-over to the board.
    virtual void UpdatePiece(CPiece* piece);
    // The tray plate sheet plays placement animation `anim` once.
    virtual void PlayPlateAnimation(int anim);
    // The achievement record and the round's flags; null outside the career.
    virtual AchievementRecord* GetAchievements() { return nullptr; }
    virtual MatchAchievementFlags* GetMatchAchievementFlags() { return nullptr; }
    // Reports an earned achievement to the community overlay.
    virtual void NotifyTrophy(int) {}
    // The record changed and wants saving.
    virtual void SaveAchievements() {}
};

// The installed services, never null. Passing null puts the default back.
ILocalPlayerServices& GetLocalPlayerServices();
void SetLocalPlayerServices(ILocalPlayerServices* services);
