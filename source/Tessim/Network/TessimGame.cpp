/*
 * Runs the match on the host as a four-state machine. Init picks the first seat and hands over to
 * UpdateTurn, which announces the turn, a colour going out or the end to every seat and gathers
 * their answers. Once every seat has confirmed its new turn state, Play takes the turn seat's
 * placement, checks it on the host's own board and relays it. When every seat reports the move as
 * shown, the turn advances and UpdateTurn starts again. Each outgoing message passes through
 * CTessimGame::SendData, which keeps the last one per seat, and each incoming one reaches the
 * match's OnRecvData before the current state.
 */
#include "Network/TessimGame.h"
#include "Common/GameMath.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimNetPlayer.h"
#include "Network/NetworkHost.h"
#include <cstring>

// States

CGameStateBase::CGameStateBase(CTessimGame* game) : CStateBase(game), m_pGame(game) {}

// Returns 0 for every message, so a state without its own handler takes none.
int CGameStateBase::OnRecvData(void*, int)
{
    return 0;
}

void CGameStateBase::SendData(int seat, void* msg, int len)
{
    m_pGame->SendData(seat, msg, len);
}

int CGameStateBase::Resync(const SMessageData& msg)
{
    return m_pGame->m_pResync.Take(msg.seat);
}

void CGameStateInit::Begin()
{
    // UpdateTurn's Begin announces the current seat at once, so the turn seat is chosen before the
    // switch is requested.
    m_pGame->InitPlayerTurn();
    m_pGame->SetState(CTessimGame::GAMESTATE_UPDATETURN);
    Math::InitRand();
}

CGameStateUpdateTurn::~CGameStateUpdateTurn()
{
    FreeRecords();
}

void CGameStateUpdateTurn::FreeRecords()
{
    delete m_pAck22;
    delete m_pAck24;
    delete m_pAck26;
    m_pAck22 = m_pAck24 = m_pAck26 = nullptr;
}

// Each entry to the state gets fresh records, one per kind of acknowledgement and each sized to
// the match's seat count, and a zero game-over count. Records left from an earlier visit are freed
// first.
void CGameStateUpdateTurn::Begin()
{
    FreeRecords();
    m_pAck22 = new SSeatFlags(m_pGame->m_nPlayerNum);
    ChoosePlayer();
    m_pAck24 = new SSeatFlags(m_pGame->m_nPlayerNum);
    m_pAck26 = new SSeatFlags(m_pGame->m_nPlayerNum);
    m_nGameOverAcks = 0;
}

void CGameStateUpdateTurn::End()
{
    FreeRecords();
}

void CGameStateUpdateTurn::ChoosePlayer()
{
    // Picks and announces the next seat able to move. Example with four seats, all out: every pass
    // advances one seat, and on the fifth check guard equals kSeatNum, so the game-over message
    // goes out and the server's match-over flag is set.
    CTessimGame* g = m_pGame;
    // Colours already out pass their turn silently; when all are out the match is over. Every pass moves
    // to another seat, so a full round without a player finds them all out.
    for (int guard = 0; guard <= CTessimServer::kSeatNum; ++guard)
    {
        CTessimPlayerBase* p = g->GetCurPlayer();
        if (!p || !p->m_bOver) break;
        if (g->m_nOverNum >= g->m_nPlayerNum || guard == CTessimServer::kSeatNum)
        {
            g->MsgChangeGameOver();
            g->m_pServer->m_bMatchOver = 1;
            return;
        }
        g->NextPlayer();
    }
    CTessimPlayerBase* p = g->GetCurPlayer();
    // CheckOver decides whether the chosen colour has just lost its last move. If so, it is
    // counted and every seat gets PLAYER_OVER; otherwise every seat gets PLAYER_TURN. Both carry
    // the turn seat and its colour.
    if (p && p->CheckOver())
    {
        ++g->m_nOverNum;
        for (int i = 0; i < g->m_nPlayerNum; ++i)
            g->MsgChangePlayerOver(i);
    }
    else
    {
        for (int i = 0; i < g->m_nPlayerNum; ++i)
            g->MsgChangePlayer(i);
    }
}

int CGameStateUpdateTurn::OnRecvData(void* data, int)
{
    const SMessageData& msg = *static_cast<const SMessageData*>(data);
    CTessimGame* g = m_pGame;
    // The records exist only between Begin and End; outside that window messages are left
    // unhandled (0).
    if (!m_pAck22) return 0;
    // The running message is consumed before the sender's resync flag is read and cleared.
    if (msg.id == MSG_GAME_RUNNING_C1) return 1;
    const int resync = Resync(msg);
    switch (msg.id)
    {
    case MSG_SET_PLAYER_STATE_C1:
        m_pAck22->Set(msg.seat);
        return 1;
    case MSG_PLAYER_TURN_C1:
        m_pAck24->Set(msg.seat);
        // Once every seat has seen the turn, each is told its role: 1 for the turn seat, 0 for the
        // rest. The record is then cleared for the next announcement.
        if (m_pAck24->All())
        {
            for (int i = 0; i < g->m_nPlayerNum; ++i)
                g->MsgChangeClientState(i, i == g->m_nTurnSeat ? 1 : 0);
            m_pAck24->Clear();
        }
        return 1;
    case MSG_PLAYER_OVER_C1:
        // Every seat must confirm a colour going out before the turn moves on. ChoosePlayer then
        // looks for the next colour that can move, which may announce another out or the end.
        m_pAck26->Set(msg.seat);
        if (m_pAck26->All())
        {
            g->NextPlayer();
            ChoosePlayer();
            m_pAck26->Clear();
        }
        return 1;
    case MSG_GAME_OVER_C1:
        // Counts game-over replies. When the count reaches the seat count, the match switches to
        // End and StopPalmus is called on the server.
        if (++m_nGameOverAcks == g->m_nPlayerNum)
        {
            g->SetState(CTessimGame::GAMESTATE_END);
            g->m_pServer->StopPalmus();
        }
        return 1;
    case MSG_PLAYER_DISPLAY_FINISH_C1:
        return 1;
    default:
        return resync;
    }
}

void CGameStateUpdateTurn::Update()
{
    // Checked each frame: the switch to Play waits until every seat has answered its
    // SET_PLAYER_STATE message.
    if (m_pAck22 && m_pAck22->All()) m_pGame->SetState(CTessimGame::GAMESTATE_PLAY);
}

// The display record is sized once, here, to the seat count and cleared each time it fills.
CGameStatePlay::CGameStatePlay(CTessimGame* game) : CGameStateBase(game), m_pAck20(game->m_nPlayerNum) {}

int CGameStatePlay::OnRecvData(void* data, int)
{
    const SMessageData& msg = *static_cast<const SMessageData*>(data);
    CTessimGame* g = m_pGame;
    if (msg.id == MSG_GAME_RUNNING_C1) return 1;
    const int resync = Resync(msg);
    switch (msg.id)
    {
    case MSG_PUT_PIECE_C1:
    {
        const int s = msg.seat;
        // Only the seat on turn places, and only what the host's board accepts travels on: a copy that
        // showed a refused placement would no longer match the others.
        SMsgPutPiece p;
        p.Read(msg.payload);
        if (s != g->m_nTurnSeat)
        {
            NetWarning("match host: seat %d placed a piece out of turn; refused", s);
            return 1;
        }
        if (!g->PutPiece(p, s))
        {
            NetWarning("match host: the placement of seat %d does not fit the host's board; refused", s);
            return 1;
        }
        // The turn seat gets PUT_PIECE_S1, which completes its own pending placement. Every other
        // seat gets PUT_PIECE_OTHER_S1 with the same payload so that it can replay the move.
        SMessageData other = msg;
        other.id = MSG_PUT_PIECE_OTHER_S1;
        for (int i = 0; i < g->m_nPlayerNum; ++i)
            if (i != s) SendData(i, &other, SMessageData::kSize);
        SMessageData own = msg;
        own.id = MSG_PUT_PIECE_S1;
        SendData(s, &own, SMessageData::kSize);
        return 1;
    }
    case MSG_PLAYER_DISPLAY_FINISH_C1:
        // Each seat reports once it has shown the move. After the last report the turn advances
        // and UpdateTurn re-enters, which announces the new turn.
        m_pAck20.Set(msg.seat);
        if (m_pAck20.All())
        {
            m_pAck20.Clear();
            g->NextPlayer();
            g->SetState(CTessimGame::GAMESTATE_UPDATETURN);
        }
        return 1;
    default:
        return resync;
    }
}

// The match

CTessimGame::CTessimGame(CTessimServer* server) : m_pServer(server), m_nTurnSeat(0)
{
    // A missing server or a mode outside the known range falls back to four colours. The small
    // board has 2 seats and every other mode has 4.
    m_eGameMode = static_cast<GameMode>(server ? server->GetGameMode() : 0);
    if (m_eGameMode < GAMEMODE_FOUR_COLORS || m_eGameMode > GAMEMODE_TEAMS)
        m_eGameMode = GAMEMODE_FOUR_COLORS;
    m_nPlayerNum = m_eGameMode == GAMEMODE_SMALL_BOARD ? 2 : 4;
    m_pResync = SSeatFlags(m_nPlayerNum);
    m_pBoard = new CBoard(this);
    // Each seat starts as a remote player with m_bCpu 1; its moves arrive from the seat.
    for (int i = 0; i < m_nPlayerNum; ++i)
    {
        CTessimNetPlayer* p = new CTessimNetPlayer(this);
        p->m_bCpu = 1;
        m_players[i] = p;
    }
    m_pStateInit = new CGameStateInit(this);
    m_pStatePlay = new CGameStatePlay(this);
    m_pStateUpdateTurn = new CGameStateUpdateTurn(this);
    m_pStateEnd = new CGameStateEnd(this);
}

CTessimGame::~CTessimGame()
{
    // The current and next state are cleared before the state objects are deleted, so neither is
    // left pointing at freed memory. All kMaxPlayer slots are deleted, not only the seats in use.
    m_pCurState = nullptr;
    m_pNextState = nullptr;
    delete m_pStateInit;
    delete m_pStatePlay;
    delete m_pStateUpdateTurn;
    delete m_pStateEnd;
    for (int i = 0; i < kMaxPlayer; ++i)
    {
        delete m_players[i];
        m_players[i] = nullptr;
    }
    delete m_pBoard;
    m_pBoard = nullptr;
}

CGameStateBase* CTessimGame::CurGameState() const
{
    return static_cast<CGameStateBase*>(m_pCurState);
}

int CTessimGame::GetGameStateId() const
{
    // Identifies the state by comparing pointers, and returns -1 when none of the four is current.
    const CStateBase* s = m_pCurState;
    if (s == m_pStateInit) return GAMESTATE_INIT;
    if (s == m_pStateUpdateTurn) return GAMESTATE_UPDATETURN;
    if (s == m_pStatePlay) return GAMESTATE_PLAY;
    if (s == m_pStateEnd) return GAMESTATE_END;
    return -1;
}

void CTessimGame::SetState(GameState state)
{
    switch (state)
    {
    case GAMESTATE_INIT:
        ChangeState(m_pStateInit);
        break;
    case GAMESTATE_UPDATETURN:
        ChangeState(m_pStateUpdateTurn);
        break;
    case GAMESTATE_PLAY:
        ChangeState(m_pStatePlay);
        break;
    case GAMESTATE_END:
        ChangeState(m_pStateEnd);
        break;
    default:
        break;
    }
}

void CTessimGame::StartGame()
{
    InitPlayers();
    InitPiece();
    m_pBoard->InitStartPoint(m_eGameMode);
}

void CTessimGame::InitPlayers()
{
    const GameLevel level = static_cast<GameLevel>(GetMatchHostServices().GetGameLevel());
    // On the small board, only the first two slots are set up, and start positions come before the
    // AI. In the other modes, every AI is set up first and then every start position.
    if (m_eGameMode == GAMEMODE_SMALL_BOARD)
    {
        for (int i = 0; i < 2; ++i)
            if (m_players[i])
            {
                m_players[i]->InitStartPos();
                m_players[i]->InitAI(level);
            }
        return;
    }
    for (int i = 0; i < m_nPlayerNum; ++i)
        if (m_players[i]) m_players[i]->InitAI(level);
    for (int i = 0; i < m_nPlayerNum; ++i)
        if (m_players[i]) m_players[i]->InitStartPos();
}

CTessimPlayerBase* CTessimGame::GetCurPlayer()
{
    return IsSeat(m_nTurnSeat) ? m_players[m_nTurnSeat] : nullptr;
}

int CTessimGame::SeatColor(int seat) const
{
    // Colours come from the server's room entries, indexed by seat. The result is -1 without a
    // server or for a seat outside the server's range.
    if (!m_pServer || seat < 0 || seat >= CTessimServer::kSeatNum) return -1;
    return m_pServer->m_RoomPlayers[seat].m_nColor;
}

void CTessimGame::InitPlayerTurn()
{
    // The seat holding the starting colour moves first: orange on the small board, blue otherwise.
    // Seat 0 moves first when no seat holds that colour.
    const int first = m_eGameMode == GAMEMODE_SMALL_BOARD ? COLOR_ORANGE : COLOR_BLUE;
    m_nTurnSeat = 0;
    for (int i = 0; i < m_nPlayerNum; ++i)
        if (SeatColor(i) == first)
        {
            m_nTurnSeat = i;
            break;
        }
    m_nCurPlayer = m_nTurnSeat;
}

void CTessimGame::NextPlayer()
{
    // Follows colour order, not seat order. Purple and orange alternate, and in the other modes
    // each colour passes to the next, wrapping from 3 to 0. Any other colour, or a next colour
    // that no seat holds, gives seat 0.
    const int c = SeatColor(m_nTurnSeat);
    int next = -1;
    if (c == COLOR_PURPLE)
        next = COLOR_ORANGE;
    else if (c == COLOR_ORANGE)
        next = COLOR_PURPLE;
    else if (m_eGameMode != GAMEMODE_SMALL_BOARD && c >= COLOR_BLUE && c <= COLOR_GREEN)
        next = (c + 1) % 4;
    m_nTurnSeat = 0;
    for (int i = 0; i < m_nPlayerNum; ++i)
        if (next >= 0 && SeatColor(i) == next)
        {
            m_nTurnSeat = i;
            break;
        }
}

void CTessimGame::SendData(int seat, void* msg, int len)
{
    if (!msg || !m_pServer) return;
    m_pServer->SendData(seat, msg, len);
    const SMessageData* m = static_cast<const SMessageData*>(msg);
    // Keeps a copy of each message sent to a seat, except PLAYER_LOST. A seat taking over the
    // match reads it to learn what it was last told.
    if (m->id != MSG_PLAYER_LOST_S1 && seat >= 0 && seat < CTessimServer::kSeatNum) m_LastMsg[seat] = *m;
}

SMessageData CTessimGame::GetLastMsg(int seat) const
{
    if (seat < 0 || seat >= CTessimServer::kSeatNum) return SMessageData();
    return m_LastMsg[seat];
}

void CTessimGame::MsgTurn(int id, int seat)
{
    // Turn messages carry the turn seat in payload byte 0 and its colour in byte 1; receivers look
    // the player up by colour.
    SMessageData m = SMessageData::Make(id, seat);
    m.payload[0] = static_cast<unsigned char>(m_nTurnSeat);
    m.payload[1] = static_cast<unsigned char>(SeatColor(m_nTurnSeat));
    SendData(seat, &m, SMessageData::kSize);
}

void CTessimGame::MsgChangePlayer(int seat)
{
    MsgTurn(MSG_PLAYER_TURN_S1, seat);
}

void CTessimGame::MsgChangePlayerOver(int seat)
{
    MsgTurn(MSG_PLAYER_OVER_S1, seat);
}

void CTessimGame::MsgChangeGameOver()
{
    for (int i = 0; i < m_nPlayerNum; ++i)
        MsgTurn(MSG_GAME_OVER_S1, i);
}

void CTessimGame::MsgChangeClientState(int seat, int state)
{
    SMessageData m = SMessageData::Make(MSG_SET_PLAYER_STATE_S1, seat);
    m.payload[0] = static_cast<unsigned char>(state);
    SendData(seat, &m, SMessageData::kSize);
    // Mirrors the state on the host's own player as well. State 1 also makes that seat the host's
    // current player.
    if (IsSeat(seat) && m_players[seat])
    {
        m_players[seat]->SetPlayerState(static_cast<PlayerState>(state));
        if (state == 1) m_nCurPlayer = seat;
    }
}

bool CTessimGame::PutPiece(const SMsgPutPiece& p, int seat)
{
    // A bad seat, a piece type the player lacks and a variant beyond the piece's count are all
    // refused before anything is touched.
    if (!IsSeat(seat) || !m_players[seat] || !m_pBoard) return false;
    CTessimPlayerBase* player = m_players[seat];
    CPiece* piece = player->GetPieceByType(p.type);
    if (!piece) return false;
    if (p.variant >= piece->GetVariantNum()) return false;
    // Tried first without touching the piece's place in the tray, so a refusal leaves everything as it was.
    const int savedVariant = piece->GetVariant(), savedX = piece->m_nPosX, savedY = piece->m_nPosY;
    piece->SetVariant(p.variant);
    piece->SetPosX(p.x);
    piece->SetPosY(p.y);
    // The piece must stay inside the board on both axes, and the board must accept it. Example: a
    // piece 3 wide at x 18 on a board 20 wide gives 21 > 20, so it is refused.
    const bool fits = p.x + piece->GetWidth() <= m_pBoard->GetWidth() &&
                      p.y + piece->GetHeight() <= m_pBoard->GetHeight() && m_pBoard->CanPut(piece);
    if (!fits)
    {
        piece->SetVariant(savedVariant);
        piece->m_nPosX = savedX;
        piece->m_nPosY = savedY;
        return false;
    }
    // Laid the way a remote player lays a move: out of the tray, onto the board, counted and scored.
    player->m_pCurPiece = piece;
    piece->SetState(CPiece::PIECE_PLACED);
    piece->SetState(CPiece::PIECE_MOVING);
    player->ReOrgnizePiece();
    piece->SetVariant(p.variant);
    piece->SetPosX(p.x);
    piece->SetPosY(p.y);
    piece->SetState(CPiece::PIECE_CHOSEN);
    const bool laid = m_pBoard->PutPiece(piece);
    player->MarkPiecePlaced(piece);
    player->AddPlacementScore(piece, false);
    player->m_pCurPiece = nullptr;
    return laid;
}

int CTessimGame::OnRecvData(void* data, int len)
{
    // Null or short data is consumed unread. Resume is relayed to every other seat and clears the
    // pause, and a pause request is consumed here without effect.
    if (!data || len < SMessageData::kSize) return 1;
    const SMessageData& msg = *static_cast<const SMessageData*>(data);
    switch (msg.id)
    {
    case MSG_PLAYER_RESUME_C1:
        for (int i = 0; i < m_nPlayerNum; ++i)
            if (i != msg.seat)
            {
                SMessageData m = msg;
                m.id = MSG_PLAYER_RESUME_S1;
                SendData(i, &m, SMessageData::kSize);
            }
        m_bPaused = false;
        return 1;
    case MSG_PLAYER_PAUSE_C1:
        return 1;
    default:
    {
        CGameStateBase* s = CurGameState();
        return s ? s->OnRecvData(data, len) : 0;
    }
    }
}
