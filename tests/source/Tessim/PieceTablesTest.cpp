// Properties of the piece tables: every shape, orientation, joint and change target is checked against the
// geometry itself rather than against a second copy of the table.
#include "GameDefine.h"
#include "GamePlay/Piece.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{
// A piece as a set of (x, y) cells, so comparing two shapes ignores square order and duplicates.
typedef std::set<std::pair<int, int>> Shape;

// GetSquArray fills the cells for a type, variant and joint and returns their count; a count of 0
// (unknown type or variant, or released tables) gives an empty shape.
Shape shapeOf(int type, int variant, int joint = 0)
{
    SquerePos sq[kMaxPieceSquare];
    const int n = CPiece::GetSquArray(type, variant, joint, sq);
    Shape s;
    for (int i = 0; i < n; ++i)
        s.insert(std::make_pair(sq[i].x, sq[i].y));
    return s;
}

// Shifts a shape so its smallest x and smallest y are 0, e.g. {(-1,2), (0,2)} becomes {(0,0),
// (1,0)}. An empty shape stays empty.
Shape normalise(const Shape& s)
{
    int minX = 1000, minY = 1000;
    for (const auto& p : s)
    {
        minX = std::min(minX, p.first);
        minY = std::min(minY, p.second);
    }
    Shape out;
    for (const auto& p : s)
        out.insert(std::make_pair(p.first - minX, p.second - minY));
    return out;
}

// Mirror X negates x, mirror Y negates y, a clockwise turn maps (x, y) to (-y, x), and every other
// value turns the other way, to (y, -x). For example, (1,0) turned clockwise gives (0,1). The
// result is normalised so it compares directly with a table variant placed at the top-left.
Shape transform(const Shape& s, int t)
{
    Shape out;
    for (const auto& p : s)
    {
        const int x = p.first, y = p.second;
        switch (t)
        {
        case CHANGE_MIRROR_X:
            out.insert(std::make_pair(-x, y));
            break;
        case CHANGE_MIRROR_Y:
            out.insert(std::make_pair(x, -y));
            break;
        case CHANGE_TURN_CW:
            out.insert(std::make_pair(-y, x));
            break;
        default:
            out.insert(std::make_pair(y, -x));
            break;
        }
    }
    return normalise(out);
}

// Squares with a free diagonal neighbour: a diagonal cell that is neither in the piece nor beside it.
Shape freeCornerSquares(const Shape& s)
{
    // A diagonal cell counts as free when it is neither in the piece nor edge-adjacent to a piece
    // cell. Each cell with at least one free diagonal is taken once, through the break. A single
    // square has four free diagonals, so it is its own only joint.
    Shape out;
    for (const auto& p : s)
    {
        for (int k = 0; k < 4; ++k)
        {
            const std::pair<int, int> d(p.first + g_CornerOffset[k].x, p.second + g_CornerOffset[k].y);
            bool blocked = s.count(d) > 0;
            for (int e = 0; e < 4 && !blocked; ++e)
                blocked =
                    s.count(std::make_pair(d.first + g_EdgeOffset[e].x, d.second + g_EdgeOffset[e].y)) > 0;
            if (!blocked)
            {
                out.insert(p);
                break;
            }
        }
    }
    return out;
}

struct TypeSummary
{
    // The expected values for one type; firstFrame must equal kTypeVariant2Frame[t][0].
    int squares, joints, variants, firstFrame;
};

// The shape summary: squares, joints, variants and first frame of each type.
const TypeSummary kSummary[kPieceTypeNum] = {
    {4, 4, 1, 0},  {5, 3, 8, 1},  {5, 4, 8, 9},  {5, 4, 8, 17}, {5, 4, 4, 25}, {5, 3, 8, 29}, {5, 3, 4, 37},
    {3, 2, 2, 41}, {3, 3, 4, 43}, {2, 2, 2, 47}, {5, 2, 2, 49}, {5, 3, 4, 51}, {5, 5, 4, 55}, {5, 4, 4, 59},
    {5, 4, 8, 63}, {5, 4, 1, 71}, {4, 2, 2, 72}, {4, 3, 8, 74}, {4, 3, 4, 82}, {1, 1, 1, 86}, {4, 4, 4, 87}};
} // namespace

TEST(PieceTables, CountsAndFramesFollowTheTypeOrder)
{
    // Frames are numbered consecutively across types, one per used variant, and unused variant
    // slots hold -1. Type 1 therefore starts at 1 (type 0 has one variant) and type 2 at 1 + 8 =
    // 9. The total of 91 frames equals the summed variants, and type 20's four variants from 87
    // end at 90.
    int squares = 0, variants = 0, frame = 0;
    for (int t = 0; t < kPieceTypeNum; ++t)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(kSummary[t].squares, kPieceData[t].squNum);
        EXPECT_EQ(kSummary[t].joints, kPieceData[t].jointNum);
        EXPECT_EQ(kSummary[t].variants, kPieceData[t].variantNum);
        EXPECT_EQ(kSummary[t].firstFrame, kTypeVariant2Frame[t][0]);
        squares += kPieceData[t].squNum;
        variants += kPieceData[t].variantNum;
        for (int v = 0; v < kMaxVariant; ++v)
            EXPECT_EQ(v < kPieceData[t].variantNum ? frame++ : -1, kTypeVariant2Frame[t][v])
                << "variant " << v;
    }
    EXPECT_EQ(kPieceSquareNum, squares);
    EXPECT_EQ(kVariantNum, variants);
    EXPECT_EQ(91, frame);
    EXPECT_EQ(90, kTypeVariant2Frame[20][3]);
    EXPECT_EQ(-1, kTypeVariant2Frame[19][1]);
}

TEST(PieceTables, VariantsAreExactlyTheDistinctOrientationsOfOneShape)
{
    for (int t = 0; t < kPieceTypeNum; ++t)
    {
        SCOPED_TRACE(t);
        std::set<Shape> orientations;
        Shape s = shapeOf(t, 0);
        // Four clockwise turns bring the shape back, then it is mirrored and turned four more
        // times, giving all eight orientations. The set drops repeats, so a symmetric shape gives
        // fewer: one for the single square.
        for (int mirror = 0; mirror < 2; ++mirror)
        {
            for (int turn = 0; turn < 4; ++turn)
            {
                orientations.insert(s);
                s = transform(s, CHANGE_TURN_CW);
            }
            s = transform(s, CHANGE_MIRROR_X);
        }
        std::set<Shape> variants;
        for (int v = 0; v < kPieceData[t].variantNum; ++v)
        {
            // Each stored variant must already sit at the top-left, or comparing it with
            // normalised orientations would fail even when the shape is right.
            EXPECT_EQ(normalise(shapeOf(t, v)), shapeOf(t, v))
                << "variant " << v << " is not at the top-left";
            variants.insert(shapeOf(t, v));
        }
        EXPECT_EQ(orientations, variants);
    }
}

TEST(PieceTables, ChangeTargetsAreTheTransformedShapes)
{
    for (int t = 0; t < kPieceTypeNum; ++t)
        for (int v = 0; v < kPieceData[t].variantNum; ++v)
            for (int c = 0; c < 4; ++c)
            {
                // The four change targets follow kPieceChangeOffset in the variant's data. Each
                // must be a valid variant of the same type whose shape is the transformed shape.
                const int target = GetPieceVariantData(t, v)[kPieceChangeOffset + c];
                ASSERT_TRUE(target >= 0 && target < kPieceData[t].variantNum);
                EXPECT_EQ(transform(shapeOf(t, v), c), shapeOf(t, target))
                    << "type " << t << " variant " << v << " change " << c;
            }
}

TEST(PieceTables, ChangesUndoEachOther)
{
    // The piece is given no player; the test uses only the type and variant lookups and Change.
    CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
    for (int t = 0; t < kPieceTypeNum; ++t)
    {
        piece.SetType(t);
        for (int v = 0; v < kPieceData[t].variantNum; ++v)
        {
            // Mirroring twice, or turning clockwise and then counter-clockwise, must return to the
            // starting variant; SetVariant resets the piece before each pair.
            const int pairs[3][2] = {{CHANGE_MIRROR_X, CHANGE_MIRROR_X},
                                     {CHANGE_MIRROR_Y, CHANGE_MIRROR_Y},
                                     {CHANGE_TURN_CW, CHANGE_TURN_CCW}};
            for (const auto& p : pairs)
            {
                piece.SetVariant(v);
                piece.Change(static_cast<E_CHANGE_TYPE>(p[0]));
                piece.Change(static_cast<E_CHANGE_TYPE>(p[1]));
                EXPECT_EQ(v, piece.GetVariant()) << "type " << t << " changes " << p[0] << "," << p[1];
            }
        }
    }
}

TEST(PieceTables, JointsAreTheSquaresWithAFreeDiagonal)
{
    for (int t = 0; t < kPieceTypeNum; ++t)
        for (int v = 0; v < kPieceData[t].variantNum; ++v)
        {
            SCOPED_TRACE(testing::Message() << "type " << t << " variant " << v);
            const Shape whole = shapeOf(t, v);
            Shape joints;
            for (int k = 0; k < kPieceData[t].jointNum; ++k)
            {
                // Every joint's offsets reach exactly the variant's other squares.
                EXPECT_EQ(whole, shapeOf(t, v, k)) << "joint " << k;
                SquerePos sq[kMaxPieceSquare];
                CPiece::GetSquArray(t, v, k, sq);
                EXPECT_EQ(sq[0].x, CPiece::GetJointOff_X(t, v, k));
                EXPECT_EQ(sq[0].y, CPiece::GetJointOff_Y(t, v, k));
                joints.insert(std::make_pair(sq[0].x, sq[0].y));
                // The stored pairs themselves: ints 8k onward of the variant block.
                const int* pairs = GetPieceVariantData(t, v) + 8 * k;
                Shape fromPairs;
                fromPairs.insert(std::make_pair(sq[0].x, sq[0].y));
                for (int i = 0; i < kPieceData[t].squNum - 1; ++i)
                    fromPairs.insert(std::make_pair(sq[0].x + pairs[2 * i], sq[0].y + pairs[2 * i + 1]));
                EXPECT_EQ(whole, fromPairs) << "pairs of joint " << k;
            }
            // No two joints may share a cell, and together they must be exactly the squares with a
            // free diagonal.
            EXPECT_EQ(static_cast<size_t>(kPieceData[t].jointNum), joints.size()) << "a joint repeats";
            EXPECT_EQ(freeCornerSquares(whole), joints);
        }
}

TEST(PieceTables, JointZeroKeepsTheSquareOrder)
{
    for (int t = 0; t < kPieceTypeNum; ++t)
        for (int v = 0; v < kPieceData[t].variantNum; ++v)
        {
            SquerePos sq[kMaxPieceSquare];
            // Joint 0 must return the squares in the stored order, not merely the same set.
            ASSERT_EQ(kPieceData[t].squNum, CPiece::GetSquArray(t, v, 0, sq));
            for (int i = 0; i < kPieceData[t].squNum; ++i)
            {
                EXPECT_EQ(kPieceDateBuf[t].variants[v].squares[i][0], sq[i].x) << t << "/" << v << "/" << i;
                EXPECT_EQ(kPieceDateBuf[t].variants[v].squares[i][1], sq[i].y) << t << "/" << v << "/" << i;
            }
        }
}

TEST(PieceTables, SingleSquareAndTrayOrder)
{
    EXPECT_EQ(1, kPieceData[19].variantNum);
    EXPECT_EQ(1, kPieceData[19].jointNum);
    SquerePos sq[kMaxPieceSquare];
    ASSERT_EQ(1, CPiece::GetSquArray(19, 0, 0, sq));
    EXPECT_EQ(SquerePos(0, 0), sq[0]);
    EXPECT_EQ(1, CPiece::GetWidth(19, 0, 0));
    // Variant 1 of the single square and type 21, one past the last of the 21 types, give no
    // squares.
    EXPECT_EQ(0, CPiece::GetSquArray(19, 1, 0, sq));
    EXPECT_EQ(0, CPiece::GetSquArray(21, 0, 0, sq));

    // Sorting the tray order must give 0 to kPieceTypeNum - 1, so every type appears exactly once.
    std::vector<int> order(k_piecetype_arry, k_piecetype_arry + kPieceTypeNum);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < kPieceTypeNum; ++i)
        EXPECT_EQ(i, order[i]);
    EXPECT_EQ(10, k_piecetype_arry[0]);
    EXPECT_EQ(19, k_piecetype_arry[20]);
}

TEST(PieceTables, ReleaseClearsAndInitRebuilds)
{
    // After release every lookup gives 0 squares; InitPieceData restores the tables, which leaves
    // them ready for any test that runs later.
    ReleasePieceData();
    EXPECT_FALSE(IsPieceDataReady());
    SquerePos sq[kMaxPieceSquare];
    EXPECT_EQ(0, CPiece::GetSquArray(1, 0, 0, sq));
    InitPieceData();
    EXPECT_TRUE(IsPieceDataReady());
    EXPECT_EQ(5, CPiece::GetSquArray(1, 0, 0, sq));
}

TEST(SharedDefinitions, NewStringCopiesWithTerminator)
{
    // The copy is allocated with new[] and freed with delete[]. An empty source still gets its
    // terminator, and null gives null.
    char* s = NewString("192.168.0.7");
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("192.168.0.7", s);
    delete[] s;
    char* empty = NewString("");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ('\0', empty[0]);
    delete[] empty;
    EXPECT_EQ(nullptr, NewString(nullptr));
}

TEST(SharedDefinitions, OffsetsAndTranslucentWhites)
{
    EXPECT_EQ(SquerePos(-1, 0), g_EdgeOffset[0]);
    EXPECT_EQ(SquerePos(0, 1), g_EdgeOffset[3]);
    EXPECT_EQ(SquerePos(-1, -1), g_CornerOffset[0]);
    EXPECT_EQ(SquerePos(1, -1), g_CornerOffset[1]);
    EXPECT_EQ(SquerePos(-1, 1), g_CornerOffset[2]);
    EXPECT_EQ(SquerePos(1, 1), g_CornerOffset[3]);
    const ostrel::video::SColor whites[] = {
        COLOR_ALPHA_0_PERCENT,  COLOR_ALPHA_10_PERCENT, COLOR_ALPHA_20_PERCENT, COLOR_ALPHA_40_PERCENT,
        COLOR_ALPHA_50_PERCENT, COLOR_ALPHA_60_PERCENT, COLOR_ALPHA_80_PERCENT, COLOR_ALPHA_100_PERCENT};
    const unsigned alphas[] = {0, 26, 52, 102, 128, 153, 205, 255};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(alphas[i], whites[i].getAlpha());
        // Every one of these colours is white; only the alpha differs.
        EXPECT_EQ(0x00FFFFFFu, whites[i].toA8R8G8B8() & 0x00FFFFFFu);
    }
    EXPECT_EQ(SquerePos(10, 370), k_piecet_pos[0]);
    EXPECT_EQ(SquerePos(610, 425), k_piecet_pos[20]);
    EXPECT_EQ(SquerePos(188, 400), k_cpu_piecet_pos[16]);
}
