#pragma once
// The board as a computer player sees it at the start of its turn, from its own colour: which cells an
// enemy could start a piece on, which cells the own colour cannot see along the four lines, the joint
// regions of every colour with each cell's distance from the joint that reached it, and the box around
// each colour's squares. The strategies score their candidates from it.
#include "GameDefine.h"
#include "ostrel/core/SAllocator.h"

class CBoard;

struct AINode
{
    bool m_bParsed;
    bool m_bEnemyJoint;
    bool m_bOpen;
    bool m_bOwnJoint;
    int m_nWeight;
    int m_nRegion[4]; // by colour slot: index in that slot's region list
    int m_nDistX[4];  // by colour slot: distance from the joint whose flood reached the cell
    int m_nDistY[4];
    int m_nEnemyJointDir;
};

struct AIRegion
{
    SquerePos m_min;
    SquerePos m_max;
    int m_nCount;
    int m_nIndex;
};

class CAIBoard
{
public:
    static constexpr int kSlotNum = 4;

    explicit CAIBoard(E_COLOR color);
    // Copies the node grid only; the rest is set by the copy's own next ParseBoard.
    explicit CAIBoard(CAIBoard* source);
    ~CAIBoard();
    CAIBoard(const CAIBoard&) = delete;
    CAIBoard& operator=(const CAIBoard&) = delete;

    // Analyses the whole board for a player with `remaining` pieces still to place.
    void ParseBoard(CBoard* board, int remaining);
    void ParseNode(SquerePos pos, CBoard* board);
    int ParseRegion(CBoard* board);
    int ComputeRegionFromJoint(int x, int y, bool* visited, AIRegion& region, CBoard* board, E_COLOR colour);
    bool IsFightRegion(SquerePos pos, CBoard* board);

    bool IsInside(int x, int y) const { return x >= 0 && y >= 0 && x < m_nSize && y < m_nSize; }
    AINode& Node(int x, int y) { return m_node[y][x]; }
    const ostrel::core::vector<AIRegion>& GetRegions(int slot) const { return m_regions[slot]; }

    // Fields, in the order the analysis keeps them.
    AINode m_node[kBoardMaxSize][kBoardMaxSize]; // [row y][column x]
    E_COLOR m_color;
    int m_nFirstColor;
    int m_nLastColor;
    SquerePos m_box[kSlotNum][2]; // by colour slot: top-left and bottom-right of the colour's squares
    bool m_bEarly;
    ostrel::core::vector<AIRegion> m_regions[kSlotNum];
    int m_nSize;
    int m_nSlotNum;
};
