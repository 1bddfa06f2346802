#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"

void ILocalPlayerServices::PushPiece(CBoard* board, CPiece* piece)
{
    if (!board) return;
    board->m_bPiecePopped = false;
    board->m_pActivePiece = piece;
    if (piece && board->m_nZoomMode != 0) piece->SetBig(true);
}

CPiece* ILocalPlayerServices::PopPiece(CBoard* board)
{
    if (!board) return nullptr;
    board->m_bPiecePopped = true;
    CPiece* piece = board->m_pActivePiece;
    board->m_pActivePiece = nullptr;
    return piece;
}

namespace
{
ILocalPlayerServices g_defaultServices;
ILocalPlayerServices* g_pServices = &g_defaultServices;
} // namespace

ILocalPlayerServices& GetLocalPlayerServices()
{
    return *g_pServices;
}

void SetLocalPlayerServices(ILocalPlayerServices* services)
{
    g_pServices = services ? services : &g_defaultServices;
}
