#pragma once
// Definitions shared by every part of the board game: colours, modes, levels, the two small value types,
// the 21 piece shapes with all their orientations, and the constants every game source sees.
#include "ostrel/video/SColor.h"

enum E_COLOR : int
{
    COLOR_NONE = -1, // an empty cell
    COLOR_BLUE = 0,
    COLOR_YELLOW = 1,
    COLOR_RED = 2,
    COLOR_GREEN = 3,
    COLOR_PURPLE = 4, // 14 x 14 board only
    COLOR_ORANGE = 5, // 14 x 14 board only
};

enum GameMode : int
{
    GAMEMODE_FOUR_COLORS = 0, // four colours, one player each
    GAMEMODE_TWO_PLAYERS = 1, // two players holding colours 0+2 and 1+3
    GAMEMODE_SMALL_BOARD = 2, // two players on the 14 x 14 board, colours 4 and 5
    GAMEMODE_TEAMS = 3,       // two teams, 0+2 against 1+3
};

enum GameLevel : int
{
    LEVEL_EASY = 0,
    LEVEL_MEDIUM = 1,
    LEVEL_HARD = 2,
};

// Turn time limit in steps of 10 s; 0 means no limit.
typedef int PieceTimer;

enum E_CHANGE_TYPE : int
{
    CHANGE_MIRROR_X = 0, // (x, y) -> (-x, y)
    CHANGE_MIRROR_Y = 1, // (x, y) -> (x, -y)
    CHANGE_TURN_CW = 2,  // (x, y) -> (-y, x) with y pointing down
    CHANGE_TURN_CCW = 3, // (x, y) -> (y, -x)
};

const int kColorNum = 6;        // colours 0-5
const int kPieceTypeNum = 21;   // pieces a colour owns
const int kPieceSquareNum = 89; // squares of one colour's 21 pieces
const int kVariantNum = 91;     // orientations of all 21 pieces together (frames 0-90)
const int kMaxVariant = 8;
const int kMaxPieceSquare = 5;
const int kMaxPieceJoint = 5;
const int kMaxJointNum = 200; // corner candidates a colour can hold
const int kBoardMaxSize = 20;

// A board cell (column x, row y) or a screen point. The default constructor leaves both unset.
struct SquerePos
{
    int x;
    int y;
    SquerePos() {}
    constexpr SquerePos(int px, int py) : x(px), y(py) {}
    bool operator==(const SquerePos& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SquerePos& o) const { return !(*this == o); }
};

// Direction bits of a corner candidate: where the cell lies from the colour's square that reached it.
enum
{
    JOINT_DIR_DOWN_RIGHT = 1, // (+1, +1)
    JOINT_DIR_DOWN_LEFT = 2,  // (-1, +1)
    JOINT_DIR_UP_RIGHT = 4,   // (+1, -1)
    JOINT_DIR_UP_LEFT = 8,    // (-1, -1)
};

// A corner candidate: an empty cell where a colour may lay its next piece.
struct Joint
{
    int x;
    int y;
    int dir;
    Joint() : dir(0) {}
    Joint(int px, int py, int d) : x(px), y(py), dir(d) {}
};

// One piece type as the game uses it. Each variant owns a block of kPieceVariantInts ints: ints 8k to 8k+7
// hold joint k's (dx, dy) pairs to the other squares, ints 40-43 the change targets of E_CHANGE_TYPE 0-3.
const int kPieceVariantInts = 44;
const int kPieceChangeOffset = 40;

struct SPieceData
{
    int squNum;
    int jointNum;
    int variantNum;
    int* variants; // variantNum blocks of kPieceVariantInts ints; null until InitPieceData
};

// The readable source of the piece geometry: per variant its change targets, its squares inside its
// bounding box (top-left cell (0, 0)) in their fixed order, and its joints in their fixed order.
struct SPieceVariantSource
{
    int change[4];
    int squares[kMaxPieceSquare][2];
    int joints[kMaxPieceJoint][2];
};

struct SPieceDateRecord
{
    int squNum;
    int jointNum;
    int variantNum;
    SPieceVariantSource variants[kMaxVariant];
};

extern const SPieceDateRecord kPieceDateBuf[kPieceTypeNum];
extern SPieceData kPieceData[kPieceTypeNum];
// Frame of each type and variant in the piece sprites (0-90), -1 for variants a type does not have.
extern int kTypeVariant2Frame[kPieceTypeNum][kMaxVariant];
// Tray order of a human player: tray place i holds type k_piecetype_arry[i].
extern const int k_piecetype_arry[kPieceTypeNum];

// Builds kPieceData and kTypeVariant2Frame; called once at start-up before any piece or board exists.
// Calling it again rebuilds the tables.
void InitPieceData();
// Frees the variant blocks; every pointer becomes null.
void ReleasePieceData();
// Whether the tables are built (every piece query answers nothing before).
bool IsPieceDataReady();

// The variant block of a type and variant, or null when either is out of range or the tables are not built.
inline const int* GetPieceVariantData(int type, int variant)
{
    if (type < 0 || type >= kPieceTypeNum) return nullptr;
    const SPieceData& d = kPieceData[type];
    if (!d.variants || variant < 0 || variant >= d.variantNum) return nullptr;
    return d.variants + variant * kPieceVariantInts;
}

// The geometry of one variant seen from one of its joints, derived from kPieceData when the tables are built
// so that placement tests need no arithmetic on the offset pairs: the squares in bounding-box cells (the
// joint's square first, then its pairs in order), the joint square's cell in the box, and the box's size.
struct SPieceShape
{
    SquerePos squares[kMaxPieceSquare];
    int offX;
    int offY;
    int width;
    int height;
};

extern SPieceShape kPieceShape[kPieceTypeNum][kMaxVariant][kMaxPieceJoint];

// The shape of a type, variant and joint, or null when any is out of range or the tables are not built.
inline const SPieceShape* GetPieceShape(int type, int variant, int joint)
{
    if (!GetPieceVariantData(type, variant) || joint < 0 || joint >= kPieceData[type].jointNum)
        return nullptr;
    return &kPieceShape[type][variant][joint];
}

// A new zero-terminated copy of s taken with new[]; the caller frees it with delete[]. Null gives null.
char* NewString(const char* s);

// Shared header constants: one copy per source file.
static constexpr SquerePos g_EdgeOffset[4] = {SquerePos(-1, 0), SquerePos(1, 0), SquerePos(0, -1),
                                              SquerePos(0, 1)};
static constexpr SquerePos g_CornerOffset[4] = {SquerePos(-1, -1), SquerePos(1, -1), SquerePos(-1, 1),
                                                SquerePos(1, 1)};

// Screen positions of a human's tray places (an x beyond 320 lies on the tray's second page).
static constexpr SquerePos k_piecet_pos[kPieceTypeNum] = {
    SquerePos(10, 370),  SquerePos(70, 350),  SquerePos(130, 350), SquerePos(190, 350), SquerePos(250, 350),
    SquerePos(310, 350), SquerePos(70, 412),  SquerePos(130, 412), SquerePos(190, 412), SquerePos(250, 412),
    SquerePos(310, 405), SquerePos(370, 350), SquerePos(430, 350), SquerePos(490, 350), SquerePos(550, 350),
    SquerePos(610, 350), SquerePos(370, 425), SquerePos(430, 425), SquerePos(490, 425), SquerePos(550, 425),
    SquerePos(610, 425)};

// Screen position of the piece of type i in a player's status view.
static constexpr SquerePos k_cpu_piecet_pos[kPieceTypeNum] = {
    SquerePos(10, 350),  SquerePos(39, 350),  SquerePos(68, 350),  SquerePos(97, 350),  SquerePos(126, 350),
    SquerePos(155, 350), SquerePos(184, 350), SquerePos(219, 350), SquerePos(242, 350), SquerePos(271, 350),
    SquerePos(300, 350), SquerePos(10, 410),  SquerePos(42, 410),  SquerePos(82, 410),  SquerePos(119, 410),
    SquerePos(152, 410), SquerePos(188, 400), SquerePos(208, 410), SquerePos(240, 410), SquerePos(264, 410),
    SquerePos(277, 410)};

// Translucent whites for fades and overlays.
static const ostrel::video::SColor COLOR_ALPHA_0_PERCENT(0, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_10_PERCENT(26, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_20_PERCENT(52, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_40_PERCENT(102, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_50_PERCENT(128, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_60_PERCENT(153, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_80_PERCENT(205, 255, 255, 255);
static const ostrel::video::SColor COLOR_ALPHA_100_PERCENT(255, 255, 255, 255);
