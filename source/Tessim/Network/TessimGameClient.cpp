// The seat's match copy: construction (normal start and takeover), players and board rotation, and the
// handling of the host's messages. Its frame step and drawing are in TessimGameClientScreen.cpp.
#include "Network/TessimGameClient.h"
#include "Common/UString.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimNetPlayer.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/SingleGSScore.h"
#include "GameState/SingleGameStates.h"
#include "Menu.h"
#include "Network/NetworkHost.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGame.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "ostrel/os/Timer.h"
#include <cstring>

namespace
{
constexpr int kTextComputerName = 392;
constexpr int kNoticePlayerLost = 6;
constexpr int kNoticePlayerOut = 7;
constexpr int kSfxOthersTurn = 21;

GameMode ClampMode(int mode)
{
    // A mode outside the known range becomes 0.
    return static_cast<GameMode>(mode >= GAMEMODE_FOUR_COLORS && mode <= GAMEMODE_TEAMS ? mode : 0);
}

GameLevel Level()
{
    // The seat host's level, kept within 0 to 2; any other value becomes 1.
    const int l = GetSeatHost().GetCurGameLevel();
    return static_cast<GameLevel>(l >= 0 && l <= 2 ? l : 1);
}
} // namespace

// All five state objects are created together and live as long as the copy. Init is installed
// directly rather than through a switch.
void CTessimGameClient::CreateStates()
{
    m_pStateInit = new CSingleGSInit(this);
    m_pStatePlay = new CSingleGSPlay(this);
    m_pStateChangePlayer = new CSingleGSChangePlayer(this);
    m_pStateEnd = new CSingleGSEnd(this);
    m_pStateScore = new CSingleGSScore(this);
    SetCurStateDirect(m_pStateInit);
}

// Normal start: the mode, piece timer and seat count come from the seat host's multiplayer
// settings. Players are created later, by InitPlayers from InitGame.
CTessimGameClient::CTessimGameClient(CTessimClient* client)
    : m_pClient(client), m_eColor(0), m_nSeat(0), m_eType(0), m_nTurnState(TURN_NOT_YET), m_bTurnGiven(0),
      m_bGameOver(0), m_bNetPause(0), m_nLostSeat(0), m_bDisconnected(0), m_bServerShutdown(0),
      m_bPlayerLost(0), m_pLostPlayer(nullptr), m_nRotation(0), m_bOverReplyPending(0), m_nOverTime(0),
      m_nDisconnectStyle(0), m_nOwnIndex(0)
{
    ISeatHost& host = GetSeatHost();
    m_eGameMode = ClampMode(host.GetMultiGameMode());
    m_nPieceTimer = host.GetMultiPieceTimer();
    m_nPlayerNum = m_eGameMode == GAMEMODE_SMALL_BOARD ? 2 : 4;
    m_pBoard = new CBoard(this);
    CreateStates();
}

// Takeover: builds the copy from the host's live match so that this seat can continue it. m_eType
// 1 marks the seat as computer-played, and the own index is the seat.
CTessimGameClient::CTessimGameClient(CTessimClient* client, int seat, CTessimGame* host)
    : m_pClient(client), m_eColor(0), m_nSeat(0), m_eType(1), m_nTurnState(TURN_OTHER), m_bTurnGiven(0),
      m_bGameOver(0), m_bNetPause(0), m_nLostSeat(0), m_bDisconnected(0), m_bServerShutdown(0),
      m_bPlayerLost(0), m_pLostPlayer(nullptr), m_nRotation(0), m_bOverReplyPending(0), m_nOverTime(0),
      m_nDisconnectStyle(0), m_nOwnIndex(seat)
{
    m_eGameMode = host->m_eGameMode;
    m_nPieceTimer = host->m_nPieceTimer;
    m_nPlayerNum = host->m_nPlayerNum;
    // The board is copied from the host's board and then pointed at this copy.
    m_pBoard = new CBoard(host->m_pBoard);
    m_pBoard->SetMatch(this);
    CreateStates();
    for (int i = 0; i < m_nPlayerNum && i < kMaxPlayer; ++i)
    {
        CTessimPlayerBase* src = host->m_players[i];
        if (!src) continue;
        CTessimPlayerBase* p;
        // The seat being taken over becomes a local player with a computer name. Every other seat
        // becomes a remote player; each is copied from the host's player.
        if (i == seat)
        {
            p = new CTessimPlayer(this, src);
            m_players[i] = p;
            ComputerName(p);
        }
        else
            p = m_players[i] = new CTessimNetPlayer(this, src);
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            if (!host->m_pieces[i][t]) continue;
            // Each piece is copied and given to this copy's player of the same slot.
            CPiece* copy = new CPiece(host->m_pieces[i][t]);
            copy->m_pOwner = p;
            m_pieces[i][t] = copy;
        }
        // The remaining slots follow the host's tray order, each pointing at this copy's piece of the type.
        for (int k = 0; k < kPieceTypeNum; ++k)
            p->SetPiece(nullptr, k);
        int k = 0;
        // Example: if the host's tray holds types 5, 2 and 9 in that order, slots 0 to 2 get this
        // copy's pieces of those types and m_nRemain becomes 3. A type out of range or without a
        // copied piece is skipped and not counted.
        for (int r = 0; r < src->m_nRemain && r < kPieceTypeNum; ++r)
        {
            const CPiece* hp = src->m_pieces[r];
            const int type = hp ? hp->GetType() : -1;
            if (type >= 0 && type < kPieceTypeNum && m_pieces[i][type]) p->SetPiece(m_pieces[i][type], k++);
        }
        p->m_nRemain = k;
    }
    // The current player follows the host's turn seat, or 0 when that is not a seat. The own
    // player's state decides whether this seat is on turn.
    m_nCurPlayer = host->IsSeat(host->m_nTurnSeat) ? host->m_nTurnSeat : 0;
    CTessimPlayerBase* own = GetOwnPlayer();
    m_nTurnState = own && own->m_ePlayerState == PLAYER_CHOOSE ? TURN_OWN : TURN_OTHER;
    // The host's last message to the seat shows whether a placement was still waiting for its
    // display reply.
    const int last = host->GetLastMsg(seat).id;
    if (own && (last == MSG_PUT_PIECE_S1 || last == MSG_PUT_PIECE_OTHER_S1))
    {
        // The placement is on the copied board already; the host waits for this seat's word that it was
        // shown.
        own->SetPlayerState(PLAYER_WAIT);
        Send(MSG_PLAYER_DISPLAY_FINISH_C1);
    }
    else if (own && own->m_ePlayerState == PLAYER_CHOOSE)
    {
        // The turn had begun for the player that went: the computer starts it afresh now that it holds its
        // pieces, rather than keep a choice made before (it would wait for it for ever).
        own->SetPlayerState(PLAYER_WAIT);
        own->SetPlayerState(PLAYER_CHOOSE);
    }
    // The render state is reset and the copy goes straight to Play.
    GetSeatHost().ResetClientRender();
    if (own) m_eColor = own->m_eColor;
    SetState(1);
}

CTessimGameClient::~CTessimGameClient()
{
    // State pointers are cleared before the state objects are deleted. Players and pieces are
    // deleted across all kMaxPlayer slots.
    m_pCurState = nullptr;
    m_pNextState = nullptr;
    delete m_pStateInit;
    delete m_pStatePlay;
    delete m_pStateChangePlayer;
    delete m_pStateEnd;
    delete m_pStateScore;
    DeletePlayersAndPieces();
    delete m_pBoard;
    m_pBoard = nullptr;
}

void CTessimGameClient::DeletePlayersAndPieces()
{
    // Also runs at the start of InitPlayers, so a second initialisation frees the earlier players
    // and pieces. Each slot is nulled after deletion.
    for (int i = 0; i < kMaxPlayer; ++i)
    {
        delete m_players[i];
        m_players[i] = nullptr;
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            delete m_pieces[i][t];
            m_pieces[i][t] = nullptr;
        }
    }
}

void CTessimGameClient::ComputerName(CTessimPlayerBase* p)
{
    // Builds the name from the localised format and the colour number: colour 2 gives 3 (2 % 4 +
    // 1). A missing or empty format, or one longer than 60 units, is replaced by the fallback.
    const unsigned short* format = GetGamePlayHost().GetString(kTextComputerName);
    unsigned short fallback[8];
    if (!format || !format[0] || _strlen(format) > 60) format = _ascii(fallback, "CPU %d", 8);
    unsigned short name[64];
    _sprintf(name, format, static_cast<int>(p->m_eColor) % 4 + 1);
    p->SetName(name);
}

void CTessimGameClient::NameFromRoom(CTessimPlayerBase* p, int colour)
{
    // Takes the name and icon from the room entry of the given colour, with the name shortened by
    // _GetFormatName to 6. Without a client or a matching entry, the player keeps its name and
    // icon.
    const CRoomPlayerInfo* e = m_pClient ? m_pClient->GetRoomPlayerByColor(colour) : nullptr;
    if (!e) return;
    unsigned short full[17] = {};
    std::memcpy(full, e->m_szName, sizeof e->m_szName);
    unsigned short shortName[16] = {};
    CMenu::_GetFormatName(shortName, full, 6);
    p->SetName(shortName);
    p->m_nIcon = e->m_nIcon;
}

CTessimPlayerBase* CTessimGameClient::GetOwnPlayer() const
{
    return m_nOwnIndex >= 0 && m_nOwnIndex < m_nPlayerNum && m_nOwnIndex < kMaxPlayer ? m_players[m_nOwnIndex]
                                                                                      : nullptr;
}

int CTessimGameClient::IndexOfColor(int colour) const
{
    for (int i = 0; i < m_nPlayerNum && i < kMaxPlayer; ++i)
        if (m_players[i] && m_players[i]->m_eColor == colour) return i;
    return -1;
}

void CTessimGameClient::InitGame()
{
    CGamePlayDataBase::StartGame();
    InitPlayers();
    m_pBoard->InitStartPoint(m_eGameMode);
    InitPiece();
    if (CTessimPlayerBase* cur = GetCurPlayer()) cur->CheckOver();
    SetState(1);
}

void CTessimGameClient::InitPlayers()
{
    DeletePlayersAndPieces();
    // Rebuilds every player from this seat's colour and seat. On the small board, the own index is
    // 1 for purple and 0 otherwise. Slot 1 is purple and slot 0 orange, the own player sits at
    // place 3 and the other at 1, and the rotation is 3 minus the seat.
    const int c = m_eColor, s = m_nSeat;
    const GameLevel level = Level();
    if (m_eGameMode == GAMEMODE_SMALL_BOARD)
    {
        m_nOwnIndex = c == COLOR_PURPLE ? 1 : 0;
        CTessimPlayer* own = new CTessimPlayer(this);
        own->m_bCpu = m_eType;
        CTessimNetPlayer* other = new CTessimNetPlayer(this);
        other->m_bCpu = 1;
        m_players[m_nOwnIndex] = own;
        m_players[1 - m_nOwnIndex] = other;
        m_players[1]->m_eColor = COLOR_PURPLE;
        m_players[0]->m_eColor = COLOR_ORANGE;
        own->m_nSeat = 3;
        other->m_nSeat = 1;
        m_nRotation = 3 - s;
        for (int i = 0; i < 2; ++i)
        {
            m_players[i]->InitStartPos();
            NameFromRoom(m_players[i], m_players[i]->m_eColor);
            m_players[i]->InitAI(level);
        }
        return;
    }
    const bool cpu = m_eType == 1;
    // Four-colour layout: slot i holds colour i, and the own slot is the own colour, or 0 when
    // that colour is out of range.
    m_nOwnIndex = c >= 0 && c < m_nPlayerNum ? c : 0;
    for (int i = 0; i < m_nPlayerNum && i < kMaxPlayer; ++i)
    {
        int place;
        // A computer seat keeps the host's places: its own colour lands on its seat, so the
        // rotation is 0. A human's own colour always lands on place 3, and in two-player mode
        // colours 2 and 3 move a further half turn. Example: colour 1 on seat 1 gives place
        // (3-1+1+4)%4 = 3 and rotation 3-1 = 2.
        if (cpu)
            place = (s + 4 + i - c) % 4;
        else
        {
            place = (3 - c + i + 4) % 4;
            if (m_eGameMode == GAMEMODE_TWO_PLAYERS && (c == 2 || c == 3)) place = (place + 2) % 4;
        }
        CTessimPlayerBase* p;
        if (i == m_nOwnIndex)
        {
            p = new CTessimPlayer(this);
            m_nRotation = cpu ? 0 : place - s;
        }
        else
            p = new CTessimNetPlayer(this);
        m_players[i] = p;
        p->m_eColor = static_cast<E_COLOR>(i);
        // Every player is created with m_bCpu 1, and only the own player then takes m_eType. Start
        // positions are set once all players exist.
        p->m_bCpu = 1;
        p->m_nSeat = place;
        NameFromRoom(p, i);
        p->InitAI(level);
    }
    if (CTessimPlayerBase* own = GetOwnPlayer()) own->m_bCpu = m_eType;
    for (int i = 0; i < m_nPlayerNum && i < kMaxPlayer; ++i)
        m_players[i]->InitStartPos();
}

void CTessimGameClient::SetState(GameState state)
{
    CStateBase* s = nullptr;
    // States 3 (end) and 4 (score) also hide the mini label. An unknown id returns without
    // changing state.
    switch (state)
    {
    case 0:
        s = m_pStateInit;
        break;
    case 1:
        s = m_pStatePlay;
        break;
    case 2:
        s = m_pStateChangePlayer;
        break;
    case 3:
        GetGamePlayHost().HideMusicBoxMiniLabel();
        s = m_pStateEnd;
        break;
    case 4:
        GetGamePlayHost().HideMusicBoxMiniLabel();
        s = m_pStateScore;
        break;
    default:
        return;
    }
    ChangeState(s);
}

int CTessimGameClient::GetCurStateId() const
{
    const CStateBase* s = m_pCurState;
    if (!s) return -1;
    if (s == m_pStateInit) return 0;
    if (s == m_pStatePlay) return 1;
    if (s == m_pStateChangePlayer) return 2;
    if (s == m_pStateEnd) return 3;
    if (s == m_pStateScore) return 4;
    return -1;
}

unsigned int CTessimGameClient::GetTime()
{
    return ostrel::os::Timer::getRealTime();
}

int CTessimGameClient::GetTimeDiff()
{
    // While the copy is paused, the elapsed time is 0, so timers stand still.
    return m_bPaused ? 0 : GetGamePlayHost().GetTimeDiff();
}

CTessimPlayerBase* CTessimGameClient::GetCurPlayer()
{
    return m_nCurPlayer >= 0 && m_nCurPlayer < m_nPlayerNum && m_nCurPlayer < kMaxPlayer
               ? m_players[m_nCurPlayer]
               : nullptr;
}

int CTessimGameClient::GetCurColor()
{
    CTessimPlayerBase* p = GetCurPlayer();
    return p ? p->m_eColor : COLOR_NONE;
}

CPiece* CTessimGameClient::GetCurPiece()
{
    CTessimPlayerBase* p = GetCurPlayer();
    return p ? p->m_pCurPiece : nullptr;
}

SquerePos CTessimGameClient::GetStartPos(E_COLOR color)
{
    CTessimPlayerBase* p = GetPlayerByColor(color);
    return p ? p->GetStartPos() : SquerePos(-1, -1);
}

int CTessimGameClient::GetColorBySeat(int seat)
{
    for (int i = 0; i < m_nPlayerNum && i < kMaxPlayer; ++i)
        if (m_players[i] && m_players[i]->m_nSeat == seat) return m_players[i]->m_eColor;
    // Returns 0 when no player sits at the place.
    return 0;
}

bool CTessimGameClient::MustRender()
{
    return m_pClient && m_pClient->MustRender();
}

void CTessimGameClient::AddMessage(int type, int value, int delay, int duration, int x, int y, void* data)
{
    // Messages are shown only on a seat whose client must render.
    if (MustRender()) GetGamePlayHost().AddMessage(type, value, delay, duration, x, y, data);
}

void CTessimGameClient::Send(int id, int payload0)
{
    if (!m_pClient) return;
    // Every message names this endpoint's self id as its sender. Payload byte 0 carries the value
    // cut to a byte.
    SMessageData m = SMessageData::Make(id, m_pClient->GetSelfId());
    m.payload[0] = static_cast<unsigned char>(payload0);
    m_pClient->SendData(&m, SMessageData::kSize);
}

void CTessimGameClient::NextPlayer()
{
    // The copy never advances the turn itself: it reports the display as finished, and the host
    // moves the turn.
    Send(MSG_PLAYER_DISPLAY_FINISH_C1);
}

void CTessimGameClient::CheckPut(CPiece* piece)
{
    // Sends the placement in the host's orientation and releases control of the piece. The move is
    // laid only when the host answers with PUT_PIECE_S1.
    if (!piece || !m_pClient) return;
    SMsgPutPiece p;
    p.color = static_cast<unsigned char>(piece->GetColor());
    p.x = static_cast<unsigned char>(piece->GetPosX());
    p.y = static_cast<unsigned char>(piece->GetPosY());
    p.type = static_cast<unsigned char>(piece->GetType());
    p.variant = static_cast<unsigned char>(piece->GetVariant());
    p.squares = static_cast<unsigned char>(piece->GetSquNum());
    const SMsgPutPiece out = ConverToServerBoard(p, piece);
    SMessageData m = SMessageData::Make(MSG_PUT_PIECE_C1, m_pClient->GetSelfId());
    out.Write(m.payload);
    m_pClient->SendData(&m, SMessageData::kSize);
    if (m_pBoard) m_pBoard->StopControlPiece();
}

SMsgPutPiece CTessimGameClient::RotatePlacement(const SMsgPutPiece& p, CPiece* piece, int rotation, int n)
{
    // Turns a placement on an n-wide board by quarter turns, where 1, 2 and 3 equal -3, -2 and -1.
    // It turns the piece to read the new variant and size, then restores the piece's variant;
    // rotation 0 leaves the placement as it is. Example, a half turn with n 20: a 3 by 2 piece at
    // (2, 3) goes to (20-2-3, 20-3-2) = (15, 15).
    SMsgPutPiece r = p;
    if (!piece) return r;
    const int saved = piece->GetVariant();
    piece->SetVariant(p.variant);
    const int x = p.x, y = p.y;
    switch (rotation)
    {
    case 1:
    case -3:
        piece->Change(CHANGE_TURN_CW);
        r.x = static_cast<unsigned char>(n - y - piece->GetWidth());
        r.y = static_cast<unsigned char>(x);
        break;
    case 2:
    case -2:
        piece->Change(CHANGE_MIRROR_X);
        piece->Change(CHANGE_MIRROR_Y);
        r.x = static_cast<unsigned char>(n - x - piece->GetWidth());
        r.y = static_cast<unsigned char>(n - y - piece->GetHeight());
        break;
    case 3:
    case -1:
        piece->Change(CHANGE_TURN_CCW);
        r.x = static_cast<unsigned char>(y);
        r.y = static_cast<unsigned char>(n - x - piece->GetHeight());
        break;
    default:
        break;
    }
    r.variant = static_cast<unsigned char>(piece->GetVariant());
    piece->SetVariant(saved);
    return r;
}

SMsgPutPiece CTessimGameClient::ConverToClientBoard(const SMsgPutPiece& p, CPiece* piece) const
{
    return RotatePlacement(p, piece, m_nRotation, m_pBoard ? m_pBoard->GetWidth() : kBoardMaxSize);
}

SMsgPutPiece CTessimGameClient::ConverToServerBoard(const SMsgPutPiece& p, CPiece* piece) const
{
    // The inverse of ConverToClientBoard. Negating the rotation turns back the other way, so 1
    // becomes -1, a counter-clockwise quarter turn.
    return RotatePlacement(p, piece, -m_nRotation, m_pBoard ? m_pBoard->GetWidth() : kBoardMaxSize);
}

void CTessimGameClient::OverforDisConnect(int seat)
{
    m_bDisconnected = 1;
    m_nLostSeat = seat;
    m_nDisconnectStyle = GetSeatHost().GetStyle();
}

void CTessimGameClient::TakeTurnState(int state)
{
    // Takes the host's turn state (1 means on turn, anything else means waiting) and answers with
    // the same value.
    CTessimPlayerBase* own = GetOwnPlayer();
    if (state == 1)
    {
        m_nTurnState = TURN_OWN;
        m_bTurnGiven = 1;
    }
    else
        m_nTurnState = TURN_OTHER;
    if (own) own->SetPlayerState(state == 1 ? PLAYER_CHOOSE : PLAYER_WAIT);
    Send(MSG_SET_PLAYER_STATE_C1, state);
    ISeatHost& host = GetSeatHost();
    host.ResetClientRender();
    // On a rendering seat, a human on turn may zoom. Otherwise zoom is locked, and a waiting human
    // sees the indicator.
    if (MustRender())
    {
        const bool human = own && own->m_bCpu == 0;
        if (human && own->m_ePlayerState == PLAYER_CHOOSE)
        {
            if (m_pBoard) m_pBoard->m_bZoomLocked = false;
            GetGamePlayHost().IndicatorHide();
        }
        else
        {
            if (m_pBoard) m_pBoard->m_bZoomLocked = true;
            if (human && own->m_ePlayerState == PLAYER_WAIT) GetGamePlayHost().IndicatorShow(260, 400);
        }
    }
    host.SetGameStarted();
    if (CConnection* link = m_pClient ? m_pClient->GetConnection() : nullptr)
    {
        // In online two-player games, only connection ids 0 and 1 call StartPalmus on their link;
        // in every other case each link calls it.
        const bool online = host.GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE;
        const int id = m_pClient->m_nConnectionId;
        if (!(online && m_eGameMode == GAMEMODE_TWO_PLAYERS) || id == 0 || id == 1) link->StartPalmus();
    }
    if (host.IsHost()) host.StartServerConnectionPalmus();
    m_nViewPanel = 0;
    SetState(1);
}

int CTessimGameClient::OnRecvData(void* data, int len)
{
    // Nothing is handled before the match is initialised (0), and short data is consumed unread.
    // The message is copied out before use.
    if (!m_pClient || !m_pClient->IsGameInited()) return 0;
    if (!data || len < SMessageData::kSize) return 1;
    SMessageData msg;
    std::memcpy(&msg, data, SMessageData::kSize);
    const int state = GetCurStateId();
    const bool ended = state == 3 || state == 4;
    switch (msg.id)
    {
    case MSG_SET_PLAYER_STATE_S1:
        // Only 0 and 1 are turn states.
        if (msg.payload[0] > 1)
        {
            NetWarning("seat: turn state %d does not exist; ignored", msg.payload[0]);
            return 1;
        }
        TakeTurnState(msg.payload[0]);
        return 1;
    case MSG_PUT_PIECE_S1:
    {
        CTessimPlayerBase* own = GetOwnPlayer();
        // Only a placement that this seat asked for can be completed.
        if (!own || own->m_ePlayerState != PLAYER_PUT_REQUEST)
        {
            NetWarning("seat: the host accepted a placement that was not asked for; ignored");
            return 1;
        }
        // Completes this seat's own requested placement.
        own->ExecPut();
        return 1;
    }
    case MSG_PUT_PIECE_OTHER_S1:
    {
        SMsgPutPiece p;
        p.Read(msg.payload);
        CTessimPlayerBase* cur = GetCurPlayer();
        CPiece* piece = cur ? cur->GetPieceByType(p.type) : nullptr;
        const int n = m_pBoard ? m_pBoard->GetWidth() : kBoardMaxSize;
        // A placement by another seat is checked first. The player on turn must not be this seat's
        // own player, must hold the piece type and variant, and the piece must fit the board in
        // the host's orientation. Only then is the move rotated into this copy's view and fed to
        // that player.
        bool ok = cur && cur != GetOwnPlayer() && piece && p.variant < piece->GetVariantNum();
        if (ok)
        {
            const int saved = piece->GetVariant();
            piece->SetVariant(p.variant);
            ok = p.x + piece->GetWidth() <= n && p.y + piece->GetHeight() <= n;
            piece->SetVariant(saved);
        }
        if (!ok)
        {
            NetWarning("seat: a placement of piece %d that the player on turn cannot make; refused", p.type);
            return 1;
        }
        const SMsgPutPiece v = ConverToClientBoard(p, piece);
        AIPacket move;
        move.type = 1;
        move.pieceType = static_cast<signed char>(v.type);
        move.variant = static_cast<signed char>(v.variant);
        move.x = static_cast<signed char>(v.x);
        move.y = static_cast<signed char>(v.y);
        cur->RecvData(move);
        return 1;
    }
    case MSG_PLAYER_TURN_S1:
    {
        const int i = IndexOfColor(msg.payload[1]);
        // The player is found by the colour in byte 1, and an unknown colour is dropped without a
        // reply. Otherwise the tray is tidied and the over check rerun before the acknowledgement
        // goes out.
        if (i < 0) return 1;
        CTessimPlayerBase* p = m_players[i];
        p->ReOrgnizePiece();
        p->CheckOver();
        m_nCurPlayer = i;
        Send(MSG_PLAYER_TURN_C1);
        if (MustRender() && i != m_nOwnIndex)
            if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
                s->PlaySoundEffect(kSfxOthersTurn, 1.0f, false);
        return 1;
    }
    case MSG_PLAYER_OVER_S1:
    {
        const int i = IndexOfColor(msg.payload[1]);
        if (i >= 0)
        {
            CTessimPlayerBase* p = m_players[i];
            p->ReOrgnizePiece();
            p->CheckOver();
            m_nCurPlayer = i;
            p->SetPlayerState(PLAYER_WAIT);
        }
        // A rendering seat shows the out notice and holds its reply, recording the time. A seat
        // that does not render replies at once.
        if (MustRender())
        {
            m_bOverReplyPending = 1;
            m_nOverTime = GetTime();
            CTessimPlayerBase* cur = GetCurPlayer();
            GetGamePlayHost().AddMessage(kNoticePlayerOut, m_nCurPlayer, 0, 1000, 160, 240,
                                         cur ? const_cast<unsigned short*>(cur->GetName()) : nullptr);
        }
        else
            Send(MSG_PLAYER_OVER_C1);
        return 1;
    }
    case MSG_PLAYER_PAUSE_S1:
        // A host pause sets both pause flags, and a resume clears both.
        if (!m_bPaused)
        {
            m_bPaused = true;
            m_bNetPause = 1;
        }
        return 1;
    case MSG_PLAYER_RESUME_S1:
        m_bPaused = false;
        m_bNetPause = 0;
        return 1;
    case MSG_PLAYER_LOST_S1:
    {
        const int i = IndexOfColor(msg.payload[0]);
        CTessimPlayerBase* p = m_players[i < 0 ? 0 : i];
        if (!p) return 1;
        // The notice shows the player's old name, so the rename to a computer name comes after it.
        if (!ended && MustRender())
            GetGamePlayHost().AddMessage(kNoticePlayerLost, static_cast<unsigned char>(msg.seat), 0, 2000,
                                         160, 240, const_cast<unsigned short*>(p->GetName()));
        ComputerName(p);
        return 1;
    }
    case MSG_GAME_OVER_S1:
        m_bGameOver = 1;
        if (CTessimPlayerBase* cur = GetCurPlayer()) cur->SetPlayerState(PLAYER_WAIT);
        SetState(3);
        // The acknowledgement goes out before the link is dropped, so the host can count it.
        Send(MSG_GAME_OVER_C1);
        m_pClient->DisConnect();
        return 1;
    case MSG_SERVER_SHUTDOWN_S1:
        // Ignored once the match is in the end or score state.
        if (!ended)
        {
            m_nLostSeat = 0;
            m_bDisconnected = 1;
            m_bServerShutdown = 1;
            m_nDisconnectStyle = GetSeatHost().GetStyle();
        }
        return 1;
    case MSG_CONNECTION_LOST_S1:
        // Noted only on a rendering seat before the end. The lost player is found by the colour in
        // payload byte 0, and is null when that colour is unknown.
        if (!ended && MustRender())
        {
            m_bDisconnected = 1;
            m_nLostSeat = static_cast<unsigned char>(msg.seat);
            m_bPlayerLost = 1;
            m_nDisconnectStyle = GetSeatHost().GetStyle();
            const int i = IndexOfColor(msg.payload[0]);
            m_pLostPlayer = i >= 0 ? m_players[i] : nullptr;
        }
        return 1;
    default:
        // Other ids are left unhandled (0).
        return 0;
    }
}
