#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"

void ILocalPlayerServices::PushPiece(CBoard* board, CPiece* piece)
{
    if (board) board->PushPiece(piece);
}

CPiece* ILocalPlayerServices::PopPiece(CBoard* board)
{
    return board ? board->PopPiece() : nullptr;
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
