// The saved game's board block (with its four joint sets) and piece blocks through their loaders, then what
// the game does with a loaded board: placement tests, a placement and its lifting, and the computer players'
// scoring, at every corner candidate of every colour.
// Input: one byte for the game mode, then a board block (18,664 bytes), then piece blocks of 16 bytes.
#include "../source/Tessim/GamePlay/RulesTestSupport.h"
#include "GameDefine.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include <cstdint>
#include <vector>

using rules_test::FakeMatch;

namespace
{
void tryPiece(CBoard& board, CPiece& piece, E_COLOR c, int x, int y)
{
    piece.SetColor(c);
    for (int v = 0; v < piece.GetVariantNum(); ++v)
        for (int j = 0; j < piece.GetJointNum(); ++j)
        {
            (void)piece.CanPut(x, y, v, j, &board);
            if (piece.GetAIScore(x, y, v, j, &board) >= 0)
            {
                (void)piece.GetBlockedNum(&board);
                (void)board.IsBlock3Opponents(&piece);
            }
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (InitPieceData(), true);
    (void)ready;
    if (size < 1 + BoardSave::kSize || size > 1 + BoardSave::kSize + 84 * PieceSave::kSize) return 0;
    const GameMode modes[] = {GAMEMODE_FOUR_COLORS, GAMEMODE_TWO_PLAYERS, GAMEMODE_SMALL_BOARD,
                              GAMEMODE_TEAMS};
    FakeMatch match(modes[data[0] % 4]);
    std::vector<uint8_t> block(data + 1, data + 1 + BoardSave::kSize);
    BoardSave* saved = new BoardSave();
    CBoard* board = new CBoard(&match);
    const bool loaded = saved->ReadBytes(block.data(), block.size()) && board->Load(saved);
    delete saved;

    // The pieces that follow, each through its loader.
    std::vector<CPiece*> pieces;
    for (size_t at = 1 + BoardSave::kSize; at + PieceSave::kSize <= size; at += PieceSave::kSize)
    {
        PieceSave record;
        std::vector<uint8_t> bytes(data + at, data + at + PieceSave::kSize);
        CPiece* piece = new CPiece(static_cast<CTessimPlayerBase*>(nullptr));
        if (record.ReadBytes(bytes.data(), bytes.size()) && piece->Load(&record))
            pieces.push_back(piece);
        else
            delete piece;
    }
    if (loaded)
    {
        for (int c = 0; c < kColorNum; ++c)
        {
            const E_COLOR colour = static_cast<E_COLOR>(c);
            const int joints = board->GetJointNum(c);
            for (int i = 0; i < joints; ++i)
            {
                const SquerePos p = board->GetJointPos(i, c);
                (void)board->GetGridAIScore(p.x, p.y, colour);
                (void)board->IsJointOfEnemy(p, colour);
                // One piece type per candidate keeps a run short; the candidates spread the types.
                CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
                piece.SetType((i * 7 + c) % kPieceTypeNum);
                tryPiece(*board, piece, colour, p.x, p.y);
                for (CPiece* loadedPiece : pieces)
                    if (i < 4) tryPiece(*board, *loadedPiece, colour, p.x, p.y);
            }
            // A placement that fits, its new candidates, and lifting it again.
            if (joints > 0)
            {
                CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
                piece.SetType(kPieceTypeNum - 1);
                piece.SetColor(colour);
                const SquerePos p = board->GetJointPos(0, c);
                for (int v = 0; v < piece.GetVariantNum(); ++v)
                    if (piece.GetAIScore(p.x, p.y, v, 0, board) >= 0)
                    {
                        piece.SetVariant(v);
                        piece.SetPosX(piece.m_nBestX);
                        piece.SetPosY(piece.m_nBestY);
                        if (board->CanPut(&piece) && board->PutPiece(&piece))
                        {
                            board->CalcUsefulJoint(&piece);
                            board->RemovePiece(&piece);
                        }
                        break;
                    }
            }
        }
    }
    for (CPiece* piece : pieces)
        delete piece;
    delete board;
    return 0;
}
