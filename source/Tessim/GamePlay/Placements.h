#pragma once
// The legal placements of a player's pieces, for whatever drives a match by choosing among them.
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"

// Calls visit(slot, variant, x, y) for every placement of the player's free tray pieces at its colour's
// corner candidates: piece by piece, then candidate, variant and joint of the piece; (x, y) is the board
// cell of the piece's top-left corner. A placement that several joints reach comes once per joint.
template <class Visit> void ForEachPlacement(CTessimPlayerBase& player, Visit&& visit)
{
    CBoard* board = player.GetBoard();
    if (!board) return;
    for (int i = 0; i < player.m_nRemain && i < kPieceTypeNum; ++i)
    {
        CPiece* p = player.m_pieces[i];
        if (!p || p->GetState() != CPiece::PIECE_FREE) continue;
        for (int j = 0; j < board->GetJointNum(player.m_eColor); ++j)
        {
            const SquerePos c = board->GetJointPos(j, player.m_eColor);
            for (int v = 0; v < p->GetVariantNum(); ++v)
                for (int k = 0; k < p->GetJointNum(); ++k)
                    if (p->CanPut(c.x, c.y, v, k, board))
                        visit(i, v, c.x - CPiece::GetJointOff_X(p->GetType(), v, k),
                              c.y - CPiece::GetJointOff_Y(p->GetType(), v, k));
        }
    }
}
