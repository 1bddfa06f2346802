/*
 * Builds a computer player's picture of the board in one pass. ParseBoard takes the size and
 * colour range from the game mode, grows each colour slot's box over its squares and runs
 * ParseNode on every cell. ParseRegion then floods out from each colour's corner candidates and
 * writes into the node grid each reached cell's region index and its distances from the joint that
 * started the flood, which IsFightRegion reads. ParseNode resets those distances, so the flood
 * must come after it.
 */
#include "GamePlay/AIBoard.h"
#include "GamePlay/Board.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool InRange(const CAIBoard& ai, int x, int y)
{
    return ai.IsInside(x, y);
}
} // namespace

// Starts with the four-colour range; m_node is zeroed, so every flag starts false and every region
// index and distance starts at 0.
CAIBoard::CAIBoard(E_COLOR color)
    : m_color(color), m_nFirstColor(0), m_nLastColor(3), m_bEarly(false), m_nSize(0), m_nSlotNum(4)
{
    std::memset(m_node, 0, sizeof(m_node));
    for (int s = 0; s < kSlotNum; ++s)
        m_box[s][0] = m_box[s][1] = SquerePos(0, 0);
}

CAIBoard::CAIBoard(CAIBoard* source) : CAIBoard(source ? source->m_color : COLOR_NONE)
{
    if (source) std::memcpy(m_node, source->m_node, sizeof(m_node));
}

CAIBoard::~CAIBoard() {}

void CAIBoard::ParseBoard(CBoard* board, int remaining)
{
    if (!board) return;
    m_nSize = board->GetWidth();
    if (m_nSize > kBoardMaxSize) m_nSize = kBoardMaxSize;
    // With more than 12 pieces still to place, ParseNode's open test is looser.
    m_bEarly = remaining > 12;
    if (board->GetGameMod() == GAMEMODE_SMALL_BOARD)
    {
        m_nFirstColor = COLOR_PURPLE;
        m_nLastColor = COLOR_ORANGE;
        m_nSlotNum = 2;
    }
    else
    {
        m_nFirstColor = COLOR_BLUE;
        m_nLastColor = COLOR_GREEN;
        m_nSlotNum = 4;
    }
    bool seen[kSlotNum] = {};
    for (int x = 0; x < m_nSize; ++x)
        for (int y = 0; y < m_nSize; ++y)
        {
            const E_COLOR c = board->GetCell(x, y);
            if (c != COLOR_NONE)
            {
                // The slot is colour % 4, so purple (4) and orange (5) take slots 0 and 1. A slot
                // with no squares keeps its box from the last parse or from the constructor.
                const int s = c % 4;
                if (!seen[s])
                {
                    seen[s] = true;
                    m_box[s][0] = m_box[s][1] = SquerePos(x, y);
                }
                else
                {
                    if (x < m_box[s][0].x) m_box[s][0].x = x;
                    if (y < m_box[s][0].y) m_box[s][0].y = y;
                    if (x > m_box[s][1].x) m_box[s][1].x = x;
                    if (y > m_box[s][1].y) m_box[s][1].y = y;
                }
            }
            // Every cell is parsed, filled or not, before ParseRegion runs, since ParseNode would
            // otherwise reset the distances the flood writes.
            ParseNode(SquerePos(x, y), board);
        }
    ParseRegion(board);
}

void CAIBoard::ParseNode(SquerePos pos, CBoard* board)
{
    if (!board || !InRange(*this, pos.x, pos.y)) return;
    AINode& n = m_node[pos.y][pos.x];
    n.m_bParsed = true;
    n.m_bOwnJoint = board->IsJoint(pos, m_color);
    const E_COLOR cell = board->GetCell(pos.x, pos.y);
    if (cell == m_color)
        n.m_bOpen = false;
    else if (cell != COLOR_NONE)
        n.m_bOpen = true;
    else
    {
        // Counts the lines whose run of empty cells ends on an own square. Early on, a cell stays
        // open with one such line; later it stays open only with none. For example, an own square
        // two cells to the left across an empty cell plus one directly above makes two, so the
        // cell is closed.
        int seen = 0;
        for (int d = 0; d < 4; ++d)
        {
            int x = pos.x + g_EdgeOffset[d].x;
            int y = pos.y + g_EdgeOffset[d].y;
            while (board->IsEmpty(x, y))
            {
                x += g_EdgeOffset[d].x;
                y += g_EdgeOffset[d].y;
            }
            if (board->IsInsideBoard(x, y) && board->GetCell(x, y) == m_color) ++seen;
        }
        n.m_bOpen = m_bEarly ? seen <= 1 : seen == 0;
    }
    n.m_bEnemyJoint = board->CheckJointOfEnemy(pos, m_color, n.m_nEnemyJointDir);
    n.m_nWeight = board->GetGridAIScore(pos.x, pos.y, m_color);
    // Only the distances are reset here; region indices keep their last values until a flood
    // reaches the cell.
    for (int s = 0; s < m_nSlotNum && s < kSlotNum; ++s)
    {
        n.m_nDistX[s] = 0;
        n.m_nDistY[s] = 0;
    }
}

int CAIBoard::ParseRegion(CBoard* board)
{
    if (!board) return 1;
    bool visited[kBoardMaxSize * kBoardMaxSize];
    for (int c = m_nFirstColor; c <= m_nLastColor; ++c)
    {
        const int slot = c % 4;
        m_regions[slot].clear();
        // Visited is reset for each colour, so regions of different colours may overlap. Within
        // one colour, a joint already reached by an earlier flood starts no region of its own.
        std::memset(visited, 0, sizeof(visited));
        const int joints = board->GetJointNum(c);
        for (int i = 0; i < joints; ++i)
        {
            const SquerePos p = board->GetJointPos(i, c);
            if (!InRange(*this, p.x, p.y) || visited[p.y * kBoardMaxSize + p.x]) continue;
            AIRegion region;
            region.m_min = region.m_max = p;
            region.m_nCount = 0;
            region.m_nIndex = static_cast<int>(m_regions[slot].size());
            ComputeRegionFromJoint(p.x, p.y, visited, region, board, static_cast<E_COLOR>(c));
            m_regions[slot].push_back(region);
        }
    }
    return 1;
}

int CAIBoard::ComputeRegionFromJoint(int x, int y, bool* visited, AIRegion& region, CBoard* board,
                                     E_COLOR colour)
{
    const int slot = colour % 4;
    // Every cell enters the queue at most once, so the board's cell count bounds it.
    SquerePos queue[kBoardMaxSize * kBoardMaxSize];
    int head = 0, tail = 0;
    // The start joint is counted without the empty and edge test that its neighbours face.
    visited[y * kBoardMaxSize + x] = true;
    queue[tail++] = SquerePos(x, y);
    while (head < tail)
    {
        const SquerePos p = queue[head++];
        AINode& n = m_node[p.y][p.x];
        n.m_nRegion[slot] = region.m_nIndex;
        ++region.m_nCount;
        if (p.x < region.m_min.x) region.m_min.x = p.x;
        if (p.y < region.m_min.y) region.m_min.y = p.y;
        if (p.x > region.m_max.x) region.m_max.x = p.x;
        if (p.y > region.m_max.y) region.m_max.y = p.y;
        for (int d = 0; d < 4; ++d)
        {
            const int nx = p.x + g_EdgeOffset[d].x;
            const int ny = p.y + g_EdgeOffset[d].y;
            if (!InRange(*this, nx, ny) || visited[ny * kBoardMaxSize + nx]) continue;
            // A neighbour that fails the test stays visited: no later region of this colour takes it.
            visited[ny * kBoardMaxSize + nx] = true;
            if (board->IsEmpty(nx, ny) && board->CheckEdge(nx, ny, colour))
            {
                AINode& m = m_node[ny][nx];
                // Distances are measured from the start joint (x, y), not from the cell that
                // reached this one: a cell 3 right of and 1 above the joint gets 3 and 1.
                m.m_nDistX[slot] = std::abs(nx - x);
                m.m_nDistY[slot] = std::abs(ny - y);
                queue[tail++] = SquerePos(nx, ny);
            }
        }
    }
    return 1;
}

bool CAIBoard::IsFightRegion(SquerePos pos, CBoard* board)
{
    (void)board;
    if (!InRange(*this, pos.x, pos.y)) return false;
    const AINode& n = m_node[pos.y][pos.x];
    for (int c = m_nFirstColor; c <= m_nLastColor; ++c)
    {
        if (c == m_color) continue;
        const int s = c % 4;
        const int r = n.m_nRegion[s];
        if (r < 0 || r >= static_cast<int>(m_regions[s].size())) continue;
        // True for a cell 1-4 columns and 1-4 rows away from another colour's starting joint; a
        // cell in that joint's own row or column (distance 0) never counts. Only the own colour is
        // skipped, so a team mate's regions count as well.
        if (n.m_nDistX[s] >= 1 && n.m_nDistX[s] <= 4 && n.m_nDistY[s] >= 1 && n.m_nDistY[s] <= 4) return true;
    }
    return false;
}
