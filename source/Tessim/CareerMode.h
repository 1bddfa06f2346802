#pragma once
// The career: six cups of five rounds, each round one single-player match with a goal of its own. The
// whole career is one 792-byte block of the save record, written and read field by field.
#include "ostrel/ostrelTypes.h"
#include <cstddef>

enum TournamentCupType : int
{
    CUP_0 = 0,
    CUP_NUM = 6,
};

struct CRoundParam
{
    ostrel::s32 m_eGameMode = 0;
    ostrel::s32 m_ePieceTimer = 0;
    ostrel::s32 m_nRoundNo = 0; // cup x 5 + round
    ostrel::u8 m_bFinished = 0;
    ostrel::s32 m_nBestScore = 0;
};

struct CCupParam
{
    static constexpr int kRoundNum = 5;

    // Fills the cup from the career's table; other cup numbers leave it unchanged.
    void SetupCupParam(TournamentCupType c);
    // The first round not yet finished, 5 when all are.
    int FirstUnfinishedRoundIndex() const;
    bool IsCupFinished() const { return FirstUnfinishedRoundIndex() == kRoundNum; }

    ostrel::s32 m_eType = 0;
    ostrel::s32 m_eLevel = 0;
    ostrel::s32 m_nNameId = 0;
    CRoundParam m_rounds[kRoundNum];
};

// What judging a round needs of the application: the unlock sound, the icon count of the achievements
// block and a save of the career.
class ICareerHost
{
public:
    virtual ~ICareerHost() {}
    virtual void PlayCareerUnlockSound() = 0;
    virtual void AddUnlockedIcons(int count) = 0;
    virtual void SaveCareer() = 0;
};

class CCareerMode
{
public:
    static constexpr size_t kSize = 792;
    static constexpr int kRoundTotal = 30;
    static constexpr int kSpecialWinNum = 4;

    CCareerMode();

    // A fresh ladder: every cup from the table, no special wins, cup 0 round 0; the caller resets the
    // achievements block's icon count.
    void StartNewCareer();
    // Finished rounds in play order (0-30): a later cup counts only while every earlier one is complete.
    int GetCompletion() const;
    void UnlockAll();
    // Records the end of a career match: scores and the 1-, 2- and 5-square pieces left, by colour (by
    // colour - 4 on the 14 x 14 board), turned so that the human's colour comes first. `mode` and `colour`
    // are the career setting's GameMode and the human's colour.
    void SetResult(const int* scores, const int (*remain)[3], int mode, int colour);
    // Judges the recorded result for the current cup and round; true when the round's goal was met.
    bool EvaluateResult(ICareerHost* host);
    // The goal test alone, for the current cup and round.
    bool IsGoalMet() const;

    void WriteBytes(ostrel::u8* out) const;
    // Refuses (false, this object unchanged) a block whose values cannot be a career: cups, levels, modes,
    // timers or round numbers other than the table's, flags that are not 0 or 1, or negative scores and
    // counts. A current cup or round outside the ladder and any result mode are kept as read.
    bool ReadBytes(const ostrel::u8* in, size_t size);

    CCupParam m_cups[CUP_NUM];
    ostrel::s32 m_nCurCup;
    ostrel::s32 m_nCurRound;
    ostrel::s32 m_eResultMode;
    ostrel::s32 m_nScore[4];
    ostrel::s32 m_nRemain[4][3];
    ostrel::u8 m_bSpecialWin[kSpecialWinNum];
    ostrel::u8 m_bResultPending;
    ostrel::u8 m_bCupShown[CUP_NUM];
    ostrel::u8 m_bRoundShown[kRoundTotal];

private:
    bool IsValid() const;
};
