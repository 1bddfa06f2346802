/*
 * Plays out moves received from another device for a remote seat. RecvData tests a received move
 * on the local board, restoring the piece afterwards, and if it fits starts a timed flight from
 * the tray. Update then drives UpdateFlight, which moves and spins the piece until kFlightMs
 * passes, lands it and calls ExecPut. UpdatePlacing waits out kPlaceDelayMs, then scores the move
 * and hands on the turn, or goes back to choosing when the board refused it. Draw shows the seat
 * plate and, on this player's turn, the remaining pieces or another player's status.
 */
#include "GamePlay/TessimNetPlayer.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "Common/Root.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayPainter.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "ostrel/os/Printer.h"

namespace
{
void Play(int id, float volume)
{
    // A sound plays only when the host supplies a sound manager.
    if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
        s->PlaySoundEffect(id, volume, false);
}
const int kTrayPlateFrame = 121;
const int kPlateX = 160, kPlateY = 157;
const int kSeatAnimNum = 24;
} // namespace

CTessimNetPlayer::CTessimNetPlayer(CGamePlayDataBase* game) : CTessimPlayerBase(game)
{
    // These initial m_nSizeRemain counts sum to 21.
    static const int kSizes[5] = {1, 1, 2, 5, 12};
    for (int i = 0; i < 5; ++i)
        m_nSizeRemain[i] = kSizes[i];
}

CTessimNetPlayer::CTessimNetPlayer(CGamePlayDataBase* game, CTessimPlayerBase* source)
    : CTessimPlayerBase(game, source)
{
}

void CTessimNetPlayer::InitStartPos()
{
    CBoard* board = GetBoard();
    // Without a board, the maximum board size is assumed.
    const int n = board ? board->GetWidth() : kBoardMaxSize;
    if (m_pGame && m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
    {
        // On the small board, seat 3 starts at (4, 9) and every other seat at (9, 4).
        m_startPos = m_nSeat == 3 ? SquerePos(4, 9) : SquerePos(9, 4);
        return;
    }
    static const int kx[4] = {0, 1, 1, 0}, ky[4] = {0, 0, 1, 1};
    const int seat = m_nSeat >= 0 && m_nSeat < 4 ? m_nSeat : 3;
    // Seats 0 to 3 map to (0, 0), (n-1, 0), (n-1, n-1) and (0, n-1). For example, n = 20 with seat
    // 2 gives (19, 19). A seat out of range uses seat 3's corner.
    m_startPos = SquerePos(kx[seat] * (n - 1), ky[seat] * (n - 1));
}

void CTessimNetPlayer::RecvData(AIPacket move)
{
    // Only type 1 packets carry moves; all others are ignored.
    if (move.type != 1) return;
    CBoard* board = GetBoard();
    int slot = -1;
    // The first remaining slot holding the named piece type is used.
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        if (m_pieces[i] && m_pieces[i]->GetType() == move.pieceType)
        {
            slot = i;
            break;
        }
    CPiece* piece = slot >= 0 ? m_pieces[slot] : nullptr;
    if (!piece || !board || move.variant < 0 || move.variant >= piece->GetVariantNum())
    {
        ostrel::os::Printer::log("A received move names a piece the player does not hold; it is ignored.",
                                 ostrel::ELL_WARNING);
        return;
    }
    // The move is tested on this board before anything changes, so a refused one is neither shown nor
    // scored and the player keeps waiting.
    const int savedVariant = piece->GetVariant(), savedX = piece->m_nPosX, savedY = piece->m_nPosY;
    // The big flag, variant and position are saved, overwritten for the test and then restored.
    // The piece is left as it was whether or not the move fits.
    const bool big = piece->IsBig();
    piece->SetBig(false);
    piece->SetVariant(move.variant);
    piece->SetPosX(move.x);
    piece->SetPosY(move.y);
    // The bounds check comes before CanPut. For example, on a 20-wide board a 3-wide piece at x 18
    // fails because 18 + 3 > 20.
    const bool fits = move.x >= 0 && move.y >= 0 && move.x + piece->GetWidth() <= board->GetWidth() &&
                      move.y + piece->GetHeight() <= board->GetHeight() && board->CanPut(piece);
    piece->SetVariant(savedVariant);
    piece->m_nPosX = savedX;
    piece->m_nPosY = savedY;
    piece->SetBig(big);
    if (!fits)
    {
        ostrel::os::Printer::log("A received move does not fit on this board; it is ignored.",
                                 ostrel::ELL_WARNING);
        return;
    }
    m_nSpinTime = static_cast<int>(Now() - static_cast<unsigned int>(m_nStateTime));
    SetPlayerState(PLAYER_MOVING);
    m_nChosenSlot = slot;
    m_nChosenVariant = move.variant;
    m_nChosenX = move.x;
    m_nChosenY = move.y;
    m_pCurPiece = piece;
    // The flight starts at the piece's place in the status strip.
    m_nStartX = piece->m_nTrayX;
    m_nStartY = piece->m_nTrayY;
    piece->SetState(CPiece::PIECE_PLACED);
    piece->SetState(CPiece::PIECE_MOVING);
    ReOrgnizePiece();
    piece->SetColorState(CPiece::PCOLOR_ACTIVE);
}

void CTessimNetPlayer::Update()
{
    if (m_ePlayerState == PLAYER_PUTTING)
        UpdatePlacing();
    else if (m_ePlayerState == PLAYER_MOVING)
        UpdateFlight();
}

void CTessimNetPlayer::UpdateFlight()
{
    CPiece* piece = m_pCurPiece;
    if (!piece) return;
    const unsigned int now = Now();
    // An unsigned difference: when the millisecond clock wraps, the flight ends at once instead of never.
    const unsigned int elapsed = now - static_cast<unsigned int>(m_nStateTime);
    // Elapsed time is clamped to kFlightMs, so t never passes the end of the flight.
    const int t = elapsed < static_cast<unsigned int>(kFlightMs) ? static_cast<int>(elapsed) : kFlightMs;
    if (t < kFlightMs)
    {
        // The target is in screen pixels, at 13 per square from (30, 50). For example, cell (4, 2)
        // gives (82, 76).
        const int tx = 13 * m_nChosenX + 30, ty = 13 * m_nChosenY + 50;
        // This is a straight-line move: at t = kFlightMs / 2 the piece is halfway between start
        // and target.
        piece->MoveTo(m_nStartX + t * (tx - m_nStartX) / kFlightMs,
                      m_nStartY + t * (ty - m_nStartY) / kFlightMs);
        // The piece steps to its next variant every 100 ms, wrapping to 0 after the last.
        if (now - static_cast<unsigned int>(m_nSpinTime) >= 100u && piece->GetVariantNum() > 0)
        {
            piece->SetVariant((piece->GetVariant() + 1) % piece->GetVariantNum());
            m_nSpinTime = static_cast<int>(now);
        }
        return;
    }
    // Without a game, the landing is retried on every later update.
    if (!m_pGame) return;
    piece->SetBig(false);
    // The chosen variant replaces whatever the spin left showing.
    piece->SetVariant(m_nChosenVariant);
    piece->SetPosX(m_nChosenX);
    piece->SetPosY(m_nChosenY);
    piece->SetColorState(CPiece::PCOLOR_PLACED);
    piece->SetState(CPiece::PIECE_CHOSEN);
    SetPlayerState(PLAYER_PUT_REQUEST);
    ExecPut();
}

void CTessimNetPlayer::ExecPut()
{
    SetPlayerState(PLAYER_PUTTING);
    CBoard* board = GetBoard();
    CPiece* piece = m_pCurPiece;
    // m_bLaid records whether the board took the piece; UpdatePlacing reads it once the delay has
    // passed.
    m_bLaid = piece && board && board->PutPiece(piece);
    if (m_bLaid)
    {
        // Placing the last piece plays one sound at full volume. Otherwise a different sound
        // plays, and only when the game renders.
        if (m_nRemain == 1)
            Play(10, 1.0f);
        else if (m_pGame && m_pGame->MustRender())
            Play(25, 0.9f);
    }
    m_nDelay = kPlaceDelayMs;
    if (piece) piece->SetColorState(CPiece::PCOLOR_PLACED);
    if (m_bCpu == 0 && !m_bAutoChoose && board) board->PopPiece();
}

void CTessimNetPlayer::UpdatePlacing()
{
    // The delay counts down by frame time; nothing more happens until it reaches 0.
    m_nDelay -= GetTimeDiff();
    if (m_nDelay > 0) return;
    CPiece* piece = m_pCurPiece;
    if (!m_bLaid)
    {
        // Checked when it arrived, so this board refusing it is a disagreement between the devices: the
        // move is not scored and not passed on; the player waits for another.
        ostrel::os::Printer::log("The board refused a received move; it is not scored.", ostrel::ELL_ERROR);
        m_pCurPiece = nullptr;
        m_nChosenSlot = -1;
        SetPlayerState(PLAYER_CHOOSE);
        return;
    }
    // The piece is marked placed and the turn passes before the placement score is added.
    MarkPiecePlaced(piece);
    if (m_pGame) m_pGame->NextPlayer();
    AddPlacementScore(piece, false);
    m_nChosenSlot = -1;
    m_pCurPiece = nullptr;
    SetPlayerState(PLAYER_WAIT);
}

void CTessimNetPlayer::Draw()
{
    IPlayPainter& p = GetPlayPainter();
    const int plate = m_nSeat + 4 * m_eColor;
    p.PaintFrame(Root::SPRITE_PLATE, plate, kPlateX, kPlateY, 0);
    if (!m_pGame || m_pGame->GetCurPlayer() != this) return;
    p.PaintFrame(Root::SPRITE_PLATE, kTrayPlateFrame, 5, 344, 0);
    const int k = m_pGame->m_nViewPanel;
    if (CTessimPlayerBase* other = k != 0 ? m_pGame->GetPlayerByOffset(m_eColor, -k) : nullptr)
    {
        // The plate animations stand still while someone else's pieces are on show.
        other->DrawStatus(0, 350);
        return;
    }
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        if (m_pieces[i]) m_pieces[i]->DrawEx(0, 0, false);
    // The plate animations advance only while this player's own pieces are shown.
    const float dt = static_cast<float>(m_pGame->GetTimeDiff());
    for (int a = 0; a < kSeatAnimNum; ++a)
        p.UpdateAnim(Root::SPRITE_PLATE, a, dt);
    p.PlaceAnim(Root::SPRITE_PLATE, plate, kPlateX, kPlateY);
    p.DrawAnim(Root::SPRITE_PLATE, plate);
}
