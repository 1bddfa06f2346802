/*
 * Default behaviour of ILocalPlayerServices, plus the pointer to the installed services. The
 * pointer starts at a default instance and returns to it when null is set.
 */
#include "GamePlay/LocalPlayerServices.h"
#include "Common/Root.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"

// A null board is ignored, and PopPiece then returns null.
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

// Plays the animation on the shared plate sprite through the play painter.
void ILocalPlayerServices::PlayPlateAnimation(int anim)
{
    GetPlayPainter().SetAnimation(Root::SPRITE_PLATE, anim, 0);
}

// A null piece is ignored.
void ILocalPlayerServices::UpdatePiece(CPiece* piece)
{
    if (piece) piece->Update();
}
