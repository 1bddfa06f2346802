// The saved blocks of the board and its candidate sets: their byte layout, and loading them back, including
// blocks that must be refused.
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "RulesTestSupport.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using rules_test::BoardState;
using rules_test::FakeMatch;
using rules_test::stateOf;

namespace
{
// Pieces built only to try placements have no owning player, so this null pointer is passed to
// their constructor.
CTessimPlayerBase* const kNoOwner = nullptr;
typedef std::vector<unsigned char> Bytes;

// Writes v as four little-endian bytes starting at index at; for example -7 becomes F9 FF FF FF.
// The vector must already hold at + 4 bytes, since operator[] does not grow it.
void put32(Bytes& b, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    b[at] = u & 0xFF;
    b[at + 1] = (u >> 8) & 0xFF;
    b[at + 2] = (u >> 16) & 0xFF;
    b[at + 3] = (u >> 24) & 0xFF;
}

// Reassembles four little-endian bytes into a signed value. The top byte is widened to uint32_t
// before the 24-bit shift so that a byte of 0x80 or more is not shifted into the sign bit of a
// promoted int.
int32_t get32(const Bytes& b, size_t at)
{
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}

// Byte offsets in the board block: width at 0, height at 4, then a 20 x 20 grid of 4-byte cells
// from 8 (1600 bytes) ending at 1608. Four counts (16 bytes) end at 1624, and the 4 x 21 frames,
// xs and ys take 336 bytes each, giving 1960, 2296 and 2632.
const size_t kGrid = 8, kCounts = 1608, kFrames = 1624, kXs = 1960, kYs = 2296, kChecks = 2632;

// Each candidate-set block is 4008 bytes: colour 4, 200 joints of 12 bytes (2400), count 4 and a
// 20 x 20 weight grid (1600). Slot 3 thus ends at 2632 + 4 * 4008 = 18664, which is
// BoardSave::kSize.
size_t checkAt(int slot)
{
    return kChecks + 4008 * slot;
}

// Saves the board into a heap-held BoardSave, then serialises it into a kSize byte image.
Bytes bytesOf(const CBoard& board)
{
    std::unique_ptr<BoardSave> save(new BoardSave);
    board.Save(save.get());
    Bytes bytes(BoardSave::kSize);
    save->WriteBytes(bytes.data());
    return bytes;
}

// Plays `turns` seeded random legal moves, colour after colour.
void playSome(CBoard& board, FakeMatch& match, std::vector<std::unique_ptr<CPiece>>& keep, int turns,
              unsigned seed)
{
    // With a fixed seed, two boards in the same state make the same choices, which the replay at
    // the end of the second test relies on.
    std::mt19937 rng(seed);
    // Small-board seats map to COLOR_PURPLE onwards, while four-colour seats use the seat number
    // as the colour.
    const bool small = match.mode == GAMEMODE_SMALL_BOARD;
    for (int turn = 0; turn < turns; ++turn)
    {
        const int seat = turn % match.playerNum;
        const E_COLOR color = static_cast<E_COLOR>(small ? COLOR_PURPLE + seat : seat);
        match.seat = seat;
        std::vector<std::unique_ptr<CPiece>> fits;
        // A type this colour already has in keep is skipped, so each colour lays each type at most
        // once.
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            bool used = false;
            for (const auto& k : keep)
                used = used || (k->GetColor() == color && k->GetType() == t);
            if (used) continue;
            // Every board joint of the colour is tried with every variant and every piece joint j.
            // On success, the piece position is moved back by the offset of joint j, so that joint
            // lands on cell c.
            for (int i = 0; i < board.GetJointNum(color); ++i)
                for (int v = 0; v < kPieceData[t].variantNum; ++v)
                    for (int j = 0; j < kPieceData[t].jointNum; ++j)
                    {
                        std::unique_ptr<CPiece> p(new CPiece(kNoOwner));
                        p->SetType(t);
                        p->SetColor(color);
                        const SquerePos c = board.GetJointPos(i, color);
                        if (p->CanPut(c.x, c.y, v, j, &board))
                        {
                            p->SetVariant(v);
                            p->SetPosX(c.x - CPiece::GetJointOff_X(t, v, j));
                            p->SetPosY(c.y - CPiece::GetJointOff_Y(t, v, j));
                            fits.push_back(std::move(p));
                        }
                    }
        }
        // A colour with no legal placement passes, so fewer than turns pieces may be laid.
        if (fits.empty()) continue;
        std::unique_ptr<CPiece> chosen = std::move(fits[rng() % fits.size()]);
        // A failing ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(board.PutPiece(chosen.get()));
        keep.push_back(std::move(chosen));
    }
}
} // namespace

// Every field gets a distinct value and the expected image is built by hand. Both buffers start at
// 0xCD and the puts cover every byte, so any byte WriteBytes skips or misplaces shows as a
// mismatch.
TEST(BoardSaveBlock, FieldsSitAtTheirOffsetsInLittleEndian)
{
    ASSERT_EQ(18664u, BoardSave::kSize);
    ASSERT_EQ(4008u, BoardCheckSave::kSize);
    std::unique_ptr<BoardSave> save(new BoardSave);
    Bytes expected(BoardSave::kSize, 0xCD);
    save->width = 20;
    save->height = -7;
    put32(expected, 0, 20);
    put32(expected, 4, -7);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // The grid is indexed [y][x] with offset (20 * y + x) * 4, whereas the weights further
            // down are indexed [x][y] with (20 * x + y) * 4.
            save->grid[y][x] = 1000 * y + x - 5;
            put32(expected, kGrid + (20 * y + x) * 4, 1000 * y + x - 5);
        }
    for (int s = 0; s < 4; ++s)
    {
        save->counts[s] = 100 + s;
        put32(expected, kCounts + s * 4, 100 + s);
        for (int i = 0; i < 21; ++i)
        {
            save->frames[s][i] = -(s * 1000 + i);
            save->x[s][i] = 0x01020304 + s * 21 + i;
            save->y[s][i] = 0x7FFF0000 + s * 21 + i;
            put32(expected, kFrames + (21 * s + i) * 4, -(s * 1000 + i));
            put32(expected, kXs + (21 * s + i) * 4, 0x01020304 + s * 21 + i);
            put32(expected, kYs + (21 * s + i) * 4, 0x7FFF0000 + s * 21 + i);
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        BoardCheckSave& c = save->checks[k];
        c.colour = k + 40;
        put32(expected, checkAt(k), k + 40);
        for (int i = 0; i < 200; ++i)
        {
            c.joints[i] = Joint(k * 300 + i, -i, i % 16);
            put32(expected, checkAt(k) + 4 + 12 * i, k * 300 + i);
            put32(expected, checkAt(k) + 8 + 12 * i, -i);
            put32(expected, checkAt(k) + 12 + 12 * i, i % 16);
        }
        c.count = 0x11223344 + k;
        put32(expected, checkAt(k) + 2404, 0x11223344 + k);
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 20; ++y)
            {
                c.weights[x][y] = k * 10000 + x * 100 + y;
                put32(expected, checkAt(k) + 2408 + (20 * x + y) * 4, k * 10000 + x * 100 + y);
            }
    }
    Bytes bytes(BoardSave::kSize, 0xCD);
    save->WriteBytes(bytes.data());
    ASSERT_EQ(expected, bytes);
    // Width 20 is 14 00 00 00 and height -7 is F9 FF FF FF, confirming little-endian
    // two's-complement storage.
    EXPECT_EQ((Bytes{0x14, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF}), Bytes(bytes.begin(), bytes.begin() + 8));
    // Slot 3's count 0x11223344 + 3 = 0x11223347 is stored as 47 33 22 11.
    EXPECT_EQ((Bytes{0x47, 0x33, 0x22, 0x11}),
              Bytes(bytes.begin() + checkAt(3) + 2404, bytes.begin() + checkAt(3) + 2408));

    std::unique_ptr<BoardSave> back(new BoardSave);
    // A buffer one byte short of kSize is refused.
    EXPECT_FALSE(back->ReadBytes(bytes.data(), bytes.size() - 1));
    ASSERT_TRUE(back->ReadBytes(bytes.data(), bytes.size()));
    Bytes again(BoardSave::kSize);
    back->WriteBytes(again.data());
    EXPECT_EQ(bytes, again);
    EXPECT_EQ(-7, back->height);
    EXPECT_EQ(1000 * 19 + 3 - 5, back->grid[19][3]);
    EXPECT_EQ(2 * 10000 + 5 * 100 + 17, back->checks[2].weights[5][17]);
    EXPECT_EQ(-199, back->checks[1].joints[199].y);
}

TEST(BoardSaveBlock, APlayedBoardSavesItsModelAndLoadsBackEqual)
{
    for (GameMode mode : {GAMEMODE_FOUR_COLORS, GAMEMODE_SMALL_BOARD})
    {
        SCOPED_TRACE(mode);
        FakeMatch match(mode);
        CBoard board(&match);
        board.InitStartPoint(mode);
        std::vector<std::unique_ptr<CPiece>> laid;
        // Each mode gets its own seed, 99 + mode.
        playSome(board, match, laid, 14, 99 + mode);
        ASSERT_GE(laid.size(), 10u);
        // A lifted trial leaves stale entries past the counts; they travel with the block too.
        const size_t kept = laid.size();
        // The extra piece is laid and then lifted with RemovePiece, so the board carries the stale
        // entries the comment above describes.
        playSome(board, match, laid, 1, 3);
        ASSERT_EQ(kept + 1, laid.size());
        ASSERT_TRUE(board.RemovePiece(laid.back().get()));
        laid.pop_back();

        const Bytes bytes = bytesOf(board);
        const int size = board.GetWidth();
        EXPECT_EQ(size, get32(bytes, 0));
        EXPECT_EQ(size, get32(bytes, 4));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                EXPECT_EQ(x < size && y < size ? board.GetCell(x, y) : -1,
                          get32(bytes, kGrid + (20 * y + x) * 4));
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ(board.GetRecordNum(s), get32(bytes, kCounts + 4 * s));
            for (int i = 0; i < 21; ++i)
            {
                EXPECT_EQ(board.GetRecordFrame(s, i), get32(bytes, kFrames + (21 * s + i) * 4));
                EXPECT_EQ(board.GetRecordX(s, i), get32(bytes, kXs + (21 * s + i) * 4));
                EXPECT_EQ(board.GetRecordY(s, i), get32(bytes, kYs + (21 * s + i) * 4));
            }
        }
        for (int k = 0; k < 4; ++k)
        {
            const CBoardCheck* set = board.GetBoardCheck(k);
            // Each candidate block stores its own slot number as its colour field.
            EXPECT_EQ(k, get32(bytes, checkAt(k)));
            ASSERT_EQ(set->GetJointNum(), get32(bytes, checkAt(k) + 2404));
            // Only the live joints up to the count are compared here; the stale tail is still
            // covered by the whole-image comparison after loading.
            for (int i = 0; i < set->GetJointNum(); ++i)
            {
                EXPECT_EQ(set->GetJoint(i).x, get32(bytes, checkAt(k) + 4 + 12 * i));
                EXPECT_EQ(set->GetJoint(i).y, get32(bytes, checkAt(k) + 8 + 12 * i));
                EXPECT_EQ(set->GetJoint(i).dir, get32(bytes, checkAt(k) + 12 + 12 * i));
            }
            EXPECT_EQ(set->GetGridAIScore(3, 4), get32(bytes, checkAt(k) + 2408 + (20 * 3 + 4) * 4));
        }

        std::unique_ptr<BoardSave> back(new BoardSave);
        ASSERT_TRUE(back->ReadBytes(bytes.data(), bytes.size()));
        CBoard loaded(&match);
        ASSERT_TRUE(loaded.Load(back.get()));
        EXPECT_TRUE(stateOf(board) == stateOf(loaded));
        // Re-saving the loaded board must give the very same bytes, stale entries included.
        EXPECT_EQ(bytes, bytesOf(loaded));
        for (int k = 0; k < 4; ++k)
            for (int x = 0; x < size; ++x)
                for (int y = 0; y < size; ++y)
                    ASSERT_EQ(board.GetGridAIScore(x, y, static_cast<E_COLOR>(k)),
                              loaded.GetGridAIScore(x, y, static_cast<E_COLOR>(k)));
        EXPECT_FALSE(loaded.RemovePiece(laid.back().get())) << "a loaded board has nothing to lift";

        // Both boards play on alike.
        std::vector<std::unique_ptr<CPiece>> more1, more2;
        for (const auto& p : laid)
        {
            // Each board gets its own copies of the laid pieces, so playSome sees the same types
            // as already used for both.
            more1.emplace_back(new CPiece(p.get()));
            more2.emplace_back(new CPiece(p.get()));
        }
        const size_t before = more1.size();
        // The same seed on boards in equal states should make both play the same moves.
        playSome(board, match, more1, 8, 7);
        playSome(loaded, match, more2, 8, 7);
        EXPECT_GT(more1.size(), before);
        EXPECT_TRUE(stateOf(board) == stateOf(loaded));
    }
}

// Each case overwrites one 32-bit field of a valid block. ReadBytes still accepts it, since it
// only checks the buffer, but Load must refuse it, leave the target equal to an empty board and
// log an error.
TEST(BoardSaveBlock, BadBlocksAreRefused)
{
    FakeMatch match(GAMEMODE_FOUR_COLORS);
    CBoard board(&match);
    board.InitStartPoint(GAMEMODE_FOUR_COLORS);
    std::vector<std::unique_ptr<CPiece>> laid;
    playSome(board, match, laid, 8, 5);
    const Bytes good = bytesOf(board);
    // There must be at least one record and two candidates, so the patched entries at index 0 and
    // joint 1 are live ones.
    ASSERT_GT(get32(good, kCounts), 0);
    ASSERT_GT(get32(good, checkAt(0) + 2404), 1);

    const struct
    {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"width", 0, 21},
        {"width of the small board", 0, 14},
        {"height", 4, 0},
        {"cell colour", kGrid + (20 * 5 + 5) * 4, 6},
        {"cell colour of the small board", kGrid + (20 * 5 + 5) * 4, COLOR_PURPLE},
        {"negative cell", kGrid, -2},
        {"record count", kCounts, 22},
        {"negative record count", kCounts + 4, -1},
        {"record frame", kFrames, 6 * 91},
        {"record frame negative", kFrames, -1},
        {"record column", kXs, 20},
        {"record row", kYs, -1},
        {"slot number", checkAt(1), 2},
        {"candidate count", checkAt(0) + 2404, 201},
        {"negative candidate count", checkAt(2) + 2404, -5},
        {"candidate column", checkAt(0) + 4, 20},
        {"candidate row", checkAt(0) + 8, -1},
        {"candidate bits", checkAt(0) + 12, 16},
        {"candidate twice", checkAt(0) + 16, get32(good, checkAt(0) + 4)},
    };
    tessim_test::RecordingLogger logger;
    const BoardState untouched = stateOf(board);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        put32(bad, c.at, c.value);
        // Only the column is written by the generic put32, so the row is copied as well to make
        // the two joints equal.
        if (c.at == checkAt(0) + 16) // the duplicate needs the same row too
            put32(bad, checkAt(0) + 20, get32(good, checkAt(0) + 8));
        std::unique_ptr<BoardSave> save(new BoardSave);
        ASSERT_TRUE(save->ReadBytes(bad.data(), bad.size()));
        FakeMatch fresh(GAMEMODE_FOUR_COLORS);
        CBoard target(&fresh);
        const Bytes emptyBoard = bytesOf(target);
        logger.messages.clear();
        EXPECT_FALSE(target.Load(save.get()));
        EXPECT_EQ(emptyBoard, bytesOf(target)) << "a refused block changed the board";
        EXPECT_TRUE(logger.hasLevel(ostrel::ELL_ERROR));
    }
    // The refused cases worked on byte copies, so the source board must be unchanged.
    EXPECT_TRUE(untouched == stateOf(board));

    // The small board takes only 14 x 14 blocks with colours 4 and 5.
    std::unique_ptr<BoardSave> save(new BoardSave);
    ASSERT_TRUE(save->ReadBytes(good.data(), good.size()));
    FakeMatch small(GAMEMODE_SMALL_BOARD);
    CBoard smallBoard(&small);
    // A valid four-colour block is refused by a small board.
    EXPECT_FALSE(smallBoard.Load(save.get()));
    EXPECT_FALSE(board.Load(nullptr));
    std::unique_ptr<BoardSave> truncated(new BoardSave);
    // ReadBytes refuses a length below kSize and a null buffer.
    EXPECT_FALSE(truncated->ReadBytes(good.data(), 100));
    EXPECT_FALSE(truncated->ReadBytes(nullptr, BoardSave::kSize));
}
