#pragma once
// The corner candidates of one colour slot of a board, in order of arrival, with a one-level backup that
// lets the board lift its last piece, and the weight grid the computer players add up.
#include "GameDefine.h"
#include "ostrel/ostrelTypes.h"
#include <cstddef>

class CBoard;

// One slot's block inside the board's saved block: 4,008 bytes of little-endian 32-bit ints.
struct BoardCheckSave
{
    static constexpr size_t kSize = 4008;

    ostrel::s32 colour; // slot number
    Joint joints[kMaxJointNum];
    ostrel::s32 count;
    ostrel::s32 weights[kBoardMaxSize][kBoardMaxSize]; // [column x][row y]

    void WriteBytes(ostrel::u8* out) const;
    bool ReadBytes(const ostrel::u8* in, size_t size);
};

class CBoardCheck
{
public:
    CBoardCheck(E_COLOR colour, CBoard* board);
    // A copy for a board copy: colour, board, the candidates and the weights. The backup is not copied, so
    // the copy cannot restore before it has backed up.
    explicit CBoardCheck(CBoardCheck* source);
    ~CBoardCheck() {}

    // Appends a candidate; the first candidate of an empty set gets the start-cell bit instead of dir.
    // Returns 1, or 0 when the cell lies outside the 20 x 20 grid or the set is full (nothing is stored).
    int PushJointPos(SquerePos p, int dir);
    bool IsNewJoint(SquerePos p) const { return !IsJoint(p); }
    bool IsJoint(SquerePos p) const;
    bool FindJoint(SquerePos p, Joint& out) const;
    bool IsConnectJoint(const SquerePos* squares, int n) const;
    bool RemoveJointPos(SquerePos p);
    int GetGridAIScore(int x, int y) const;

    int Backup();
    // Returns 1, or 0 (nothing changed) when no backup was taken since the set was made or loaded.
    int Restore();

    void Save(BoardCheckSave* out) const;
    // Copies the record in; false, with the set unchanged, when the record cannot be a set of this slot on a
    // board of the given size (see IsValidSave).
    bool Load(const BoardCheckSave* in);
    // Whether a record can be loaded into slot `slot` of a width x height board: its slot number, a count of
    // 0-200, candidates inside the board with direction bits 0-15, and no cell twice.
    static bool IsValidSave(const BoardCheckSave* in, int slot, int width, int height);

    void Init(int x, int y);

    int GetColor() const { return m_nColor; }
    // The board whose size and mode Init and Load read; a board copy points its copied sets at itself.
    void SetBoard(CBoard* board) { m_pBoard = board; }
    int GetJointNum() const { return m_nJointNum; }
    // The candidate at index; index must stay below GetJointNum.
    const Joint& GetJoint(int index) const { return m_joints[index]; }

private:
    void setMark(int x, int y, bool on)
    {
        if (on)
            m_mark[y] |= 1u << x;
        else
            m_mark[y] &= ~(1u << x);
    }
    void rebuildMarks();

    int m_nColor;
    Joint m_joints[kMaxJointNum];
    Joint m_backup[kMaxJointNum];
    int m_nJointNum;
    int m_nBackupNum;
    int m_weights[kBoardMaxSize][kBoardMaxSize]; // [column x][row y]
    CBoard* m_pBoard;
    // Which cells are candidates, one bit per column of each row: the placement test asks this for every
    // square, and a lookup beats scanning the list.
    ostrel::u32 m_mark[kBoardMaxSize];
    ostrel::u32 m_backupMark[kBoardMaxSize];
    bool m_bHasBackup;
};
