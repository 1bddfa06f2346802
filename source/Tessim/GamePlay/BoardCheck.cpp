/*
 * Implements one colour slot's corner candidates: a list in order of arrival, mirrored by a
 * per-row bitmask that answers membership without scanning, a one-level backup of both, and a
 * column-major weight grid. BoardCheckSave turns a slot's block into little-endian bytes and back.
 * Load accepts only a block that IsValidSave passes for this slot and the board's size, then
 * rebuilds the bitmask from the loaded list, since the bitmask is never saved. Init sets the
 * weights from the colour's start corner.
 */
#include "BoardCheck.h"
#include "Board.h"
#include "SaveBytes.h"
#include <algorithm>
#include <cstring>
#include <iterator>

// Layout: slot number at 0, then 200 candidates of 12 bytes (x, y, dir) from 4 up to 2404, the
// count at 2404, and 400 weights from 2408 to 4008.
void BoardCheckSave::WriteBytes(ostrel::u8* out) const
{
    savebytes::PutS32(out, colour);
    for (int i = 0; i < kMaxJointNum; ++i)
    {
        ostrel::u8* p = out + 4 + 12 * i;
        savebytes::PutS32(p, joints[i].x);
        savebytes::PutS32(p + 4, joints[i].y);
        savebytes::PutS32(p + 8, joints[i].dir);
    }
    savebytes::PutS32(out + 2404, count);
    // Weights are column-major: weights[3][5] lands at 2408 + (20 * 3 + 5) * 4 = 2668.
    for (int x = 0; x < kBoardMaxSize; ++x)
        for (int y = 0; y < kBoardMaxSize; ++y)
            savebytes::PutS32(out + 2408 + (kBoardMaxSize * x + y) * 4, weights[x][y]);
}

bool BoardCheckSave::ReadBytes(const ostrel::u8* in, size_t size)
{
    // Null or short input is refused before any field is written, so a failed read leaves the
    // struct unchanged.
    if (!in || size < kSize) return false;
    colour = savebytes::GetS32(in);
    for (int i = 0; i < kMaxJointNum; ++i)
    {
        const ostrel::u8* p = in + 4 + 12 * i;
        joints[i].x = savebytes::GetS32(p);
        joints[i].y = savebytes::GetS32(p + 4);
        joints[i].dir = savebytes::GetS32(p + 8);
    }
    count = savebytes::GetS32(in + 2404);
    for (int x = 0; x < kBoardMaxSize; ++x)
        for (int y = 0; y < kBoardMaxSize; ++y)
            weights[x][y] = savebytes::GetS32(in + 2408 + (kBoardMaxSize * x + y) * 4);
    return true;
}

CBoardCheck::CBoardCheck(E_COLOR colour, CBoard* board)
    : m_nColor(colour), m_nJointNum(0), m_nBackupNum(0), m_pBoard(board), m_bHasBackup(false)
{
    std::fill(std::begin(m_joints), std::end(m_joints), Joint(0, 0, 0));
    std::fill(std::begin(m_backup), std::end(m_backup), Joint(0, 0, 0));
    std::memset(m_weights, 0, sizeof(m_weights));
    std::memset(m_mark, 0, sizeof(m_mark));
    std::memset(m_backupMark, 0, sizeof(m_backupMark));
}

// The delegating call zeroes everything, backup included, and m_bHasBackup stays false, so the
// copy's Restore returns 0.
CBoardCheck::CBoardCheck(CBoardCheck* source) : CBoardCheck(COLOR_NONE, nullptr)
{
    if (!source) return;
    m_nColor = source->m_nColor;
    m_pBoard = source->m_pBoard;
    m_nJointNum = source->m_nJointNum;
    std::memcpy(m_joints, source->m_joints, sizeof(m_joints));
    std::memcpy(m_weights, source->m_weights, sizeof(m_weights));
    std::memcpy(m_mark, source->m_mark, sizeof(m_mark));
}

int CBoardCheck::PushJointPos(SquerePos p, int dir)
{
    // Bounds are those of the 20 x 20 array, not of the board; a 14 x 14 board relies on its
    // callers for tighter limits.
    if (p.x < 0 || p.x >= kBoardMaxSize || p.y < 0 || p.y >= kBoardMaxSize || m_nJointNum >= kMaxJointNum)
        return 0;
    // Only the first candidate can be remapped, and only on these six cells; any other first cell
    // keeps the dir it was given.
    if (m_nJointNum == 0)
    {
        // A start cell gets the diagonal that points into the board.
        if (p.x == 0 && p.y == 0)
            dir = JOINT_DIR_DOWN_RIGHT;
        else if (p.x == 0 && p.y == 19)
            dir = JOINT_DIR_UP_RIGHT;
        else if (p.x == 19 && p.y == 0)
            dir = JOINT_DIR_DOWN_LEFT;
        else if (p.x == 19 && p.y == 19)
            dir = JOINT_DIR_UP_LEFT;
        else if (p.x == 9 && p.y == 4)
            dir = JOINT_DIR_DOWN_LEFT;
        else if (p.x == 4 && p.y == 9)
            dir = JOINT_DIR_UP_RIGHT;
    }
    m_joints[m_nJointNum++] = Joint(p.x, p.y, dir);
    setMark(p.x, p.y, true);
    return 1;
}

bool CBoardCheck::IsJoint(SquerePos p) const
{
    if (p.x < 0 || p.x >= kBoardMaxSize || p.y < 0 || p.y >= kBoardMaxSize) return false;
    // Bit x of row y's word is set exactly while (x, y) is in the list.
    return (m_mark[p.y] >> p.x) & 1u;
}

bool CBoardCheck::FindJoint(SquerePos p, Joint& out) const
{
    // The bitmask test lets absent cells skip the scan entirely.
    if (!IsJoint(p)) return false;
    for (int i = 0; i < m_nJointNum; ++i)
    {
        if (m_joints[i].x == p.x && m_joints[i].y == p.y)
        {
            out = m_joints[i];
            return true;
        }
    }
    return false;
}

bool CBoardCheck::IsConnectJoint(const SquerePos* squares, int n) const
{
    for (int i = 0; i < n; ++i)
        if (IsJoint(squares[i])) return true;
    return false;
}

bool CBoardCheck::RemoveJointPos(SquerePos p)
{
    if (!IsJoint(p)) return false;
    for (int i = 0; i < m_nJointNum; ++i)
    {
        if (m_joints[i].x == p.x && m_joints[i].y == p.y)
        {
            // Keep the rest in order of arrival: the computer players' tie-breaks depend on it.
            std::memmove(&m_joints[i], &m_joints[i + 1], sizeof(Joint) * (m_nJointNum - i - 1));
            --m_nJointNum;
            setMark(p.x, p.y, false);
            return true;
        }
    }
    return false;
}

int CBoardCheck::GetGridAIScore(int x, int y) const
{
    if (x < 0 || x >= kBoardMaxSize || y < 0 || y >= kBoardMaxSize) return 0;
    return m_weights[x][y];
}

int CBoardCheck::Backup()
{
    // Only the live entries are copied, and a later Backup overwrites this snapshot.
    std::memcpy(m_backup, m_joints, sizeof(Joint) * m_nJointNum);
    std::memcpy(m_backupMark, m_mark, sizeof(m_mark));
    m_nBackupNum = m_nJointNum;
    m_bHasBackup = true;
    return 1;
}

int CBoardCheck::Restore()
{
    // Restore leaves the flag set, so restoring twice returns to the same snapshot.
    if (!m_bHasBackup) return 0;
    std::memcpy(m_joints, m_backup, sizeof(Joint) * m_nBackupNum);
    std::memcpy(m_mark, m_backupMark, sizeof(m_mark));
    m_nJointNum = m_nBackupNum;
    return 1;
}

void CBoardCheck::Save(BoardCheckSave* out) const
{
    if (!out) return;
    out->colour = m_nColor;
    // The whole array is copied, including stale entries past the count; only the first count
    // entries are meaningful.
    std::memcpy(out->joints, m_joints, sizeof(m_joints));
    out->count = m_nJointNum;
    std::memcpy(out->weights, m_weights, sizeof(m_weights));
}

bool CBoardCheck::IsValidSave(const BoardCheckSave* in, int slot, int width, int height)
{
    // The colour field must equal the slot, because Load passes m_nColor as the slot.
    if (!in || in->colour != slot || in->count < 0 || in->count > kMaxJointNum) return false;
    ostrel::u32 seen[kBoardMaxSize] = {};
    for (int i = 0; i < in->count; ++i)
    {
        const Joint& j = in->joints[i];
        if (j.x < 0 || j.x >= width || j.y < 0 || j.y >= height || j.dir < 0 || j.dir > 15) return false;
        // A cell listed twice would break the list-to-bitmask match: RemoveJointPos drops the
        // first copy and clears the bit, leaving the second copy listed but unmarked.
        if ((seen[j.y] >> j.x) & 1u) return false;
        seen[j.y] |= 1u << j.x;
    }
    // The game only ever stores weights 0, 1 and 2; the computer players sum them in int.
    for (int x = 0; x < kBoardMaxSize; ++x)
        for (int y = 0; y < kBoardMaxSize; ++y)
            if (in->weights[x][y] < 0 || in->weights[x][y] > 2) return false;
    return true;
}

bool CBoardCheck::Load(const BoardCheckSave* in)
{
    // With no board, any cell of the 20 x 20 grid is accepted.
    const int w = m_pBoard ? m_pBoard->GetWidth() : kBoardMaxSize;
    const int h = m_pBoard ? m_pBoard->GetHeight() : kBoardMaxSize;
    if (!IsValidSave(in, m_nColor, w, h)) return false;
    m_nColor = in->colour;
    std::memcpy(m_joints, in->joints, sizeof(m_joints));
    m_nJointNum = in->count;
    std::memcpy(m_weights, in->weights, sizeof(m_weights));
    rebuildMarks();
    // The loaded list did not come from a placement: there is nothing to lift.
    m_bHasBackup = false;
    return true;
}

void CBoardCheck::rebuildMarks()
{
    std::memset(m_mark, 0, sizeof(m_mark));
    for (int i = 0; i < m_nJointNum; ++i)
        setMark(m_joints[i].x, m_joints[i].y, true);
}

void CBoardCheck::Init(int x, int y)
{
    // The width serves for both axes, so the board is assumed square.
    const int size = m_pBoard ? m_pBoard->GetWidth() : kBoardMaxSize;
    for (int cx = 0; cx < size; ++cx)
        for (int cy = 0; cy < size; ++cy)
            m_weights[cx][cy] = 1;
    if (m_pBoard && m_pBoard->GetGameMod() == GAMEMODE_SMALL_BOARD) return;
    // A band of weight 2, three cells wide, from the colour's corner towards the centre of the board.
    const int half = size / 2;
    const int stepX = x < half ? 1 : -1;
    const int stepY = y < half ? 1 : -1;
    for (int k = 0; k < half; ++k)
    {
        const int cx = x + k * stepX;
        const int cy = y + k * stepY;
        if (cy < 0 || cy >= size) continue;
        for (int dx = -1; dx <= 1; ++dx)
            if (cx + dx >= 0 && cx + dx < size) m_weights[cx + dx][cy] = 2;
    }
}
