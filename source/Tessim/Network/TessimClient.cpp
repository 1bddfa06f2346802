/*
 * Runs one seat endpoint: this device's side of a player in a network match, holding its link to
 * the host, the room's view of every seat and the match copy it plays. Each Update drives the
 * link, watches for a silent or dead link, tells the host when room entries for every seat have
 * arrived and then steps the current client state. OnRecvData handles room and seat messages
 * itself and passes any other handled message to the current state. SetState creates a new state
 * object on each call; the client owns its connection, its states and its game copy, and deletes
 * them in its destructor.
 */
#include "Network/TessimClient.h"
#include "Common/GameMath.h"
#include "Common/UString.h"
#include "GamePlay/GamePlayHost.h"
#include "Network/ClientStates.h"
#include "Network/NetworkHost.h"
#include "Network/SeatHost.h"
#include "Network/TessimGameClient.h"
#include <cstring>

// These flags are static, so every seat on the device shares them: the first matching self-id sets
// the first flag, and any later one sets the second.
unsigned char SRoomJoinFlags::m_bJoinRoomSuccess = 0;
unsigned char SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;

namespace
{
constexpr int kNoticeNoAnswer = 9;
constexpr int kTextCpuName = 318;
constexpr int kTextCpuNameNumbered = 270;

void Trace(const SMessageData& m, bool sent)
{
    char line[160];
    // Only lines that format to a non-empty result are written to the console.
    if (FormatMessageLog(m, sent, line, sizeof line) > 0) NetConsole("%s", line);
}

// A language text, or the fallback when the table has none (tests, tools).
const unsigned short* Text(int id, unsigned short* fallback, int size, const char* ascii)
{
    const unsigned short* t = GetGamePlayHost().GetString(id);
    // A table text is used only when it is present, non-empty and shorter than 60 units; otherwise
    // the ASCII fallback is converted into the caller's buffer.
    if (t && t[0] && _strlen(t) < 60) return t;
    return _ascii(fallback, ascii, size);
}

bool IsOnline()
{
    return GetSeatHost().GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE;
}
} // namespace

CTessimClient::CTessimClient()
    : m_pConnection(nullptr), m_nConnectionId(-1), m_bInRoom(0), m_bHostLeft(0), m_eColor(0), m_nSeat(0),
      m_ePlayerType(0), m_pGame(nullptr), m_nSelfId(-1), m_bGameInited(0), m_nCpuId(-1),
      m_nSeatCount(kSeatNum), m_bRoomInfo{}, m_bMustRender(0), m_eState(CLIENT_STATE_CONNECT),
      m_bWaitNoticeShown(0), m_bRoomCheck(1)
{
    for (CRoomPlayerInfo& e : m_RoomPlayers)
        e.Init();
}

CTessimClient::~CTessimClient()
{
    // A quit is sent only once the host has assigned a seat id.
    if (m_pConnection && m_nSelfId >= 0)
    {
        const ENV::MULTI_PLAYER_STYLE style = GetSeatHost().GetStyle();
        const bool local =
            style == ENV::MULTI_PLAYER_STYLE_WIFI || style == ENV::MULTI_PLAYER_STYLE_BLUETOOTH;
        // A joining seat leaves at once; on the hosting device the host goes with the room anyway.
        if (style == ENV::MULTI_PLAYER_STYLE_ONLINE || (local && !GetSeatHost().IsHost()))
        {
            SMessageData quit = SMessageData::Make(MSG_CLIENT_QUIT_C1, GetSelfId());
            Trace(quit, true);
            m_pConnection->SendData(&quit, SMessageData::kSize, true);
        }
    }
    m_bGameInited = 0;
    // The current and next states may be the same object, so both pointers are cleared first and
    // next is deleted only when it differs, which keeps anything from being deleted twice.
    CStateBase* cur = m_pCurState;
    CStateBase* next = m_pNextState;
    m_pCurState = m_pNextState = nullptr;
    delete cur;
    if (next != cur) delete next;
    delete m_pConnection;
    m_pConnection = nullptr;
    delete m_pGame;
    m_pGame = nullptr;
}

CClientStateBase* CTessimClient::CurClientState() const
{
    return static_cast<CClientStateBase*>(m_pCurState);
}

void CTessimClient::SetConnection(CConnection* c)
{
    // Setting the same connection again does nothing; a new one deletes the old, so the client
    // owns whatever connection it is given.
    if (c == m_pConnection) return;
    delete m_pConnection;
    m_pConnection = c;
}

void CTessimClient::SetState(int state)
{
    // A state outside the range is ignored and leaves both m_eState and the current state
    // unchanged.
    if (state < CLIENT_STATE_CONNECT || state > CLIENT_STATE_RUNGAME) return;
    m_eState = static_cast<ClientState>(state);
    CClientStateBase* s = nullptr;
    switch (state)
    {
    case CLIENT_STATE_CONNECT:
        s = new CClientStateConnect(this);
        break;
    case CLIENT_STATE_CREATEGAME:
        s = new CClientStateCreateGame(this);
        break;
    case CLIENT_STATE_ROOM:
        s = new CClientStateRoom(this);
        break;
    case CLIENT_STATE_STARTGAME:
        s = new CClientStateStartGame(this);
        break;
    default:
        s = new CClientStateRunGame(this);
        break;
    }
    // A request replaced before it took over was never begun; it goes here.
    if (m_bChangePending && m_pNextState && m_pNextState != m_pCurState) delete m_pNextState;
    ChangeState(s);
}

void CTessimClient::Update()
{
    ISeatHost& host = GetSeatHost();
    if (m_pConnection)
    {
        m_pConnection->Update();
        const ENV::MULTI_PLAYER_STYLE style = host.GetStyle();
        // In WiFi style, once the link of a running match has been silent for longer than
        // kWaitNoticeMs outside the room, a no-answer notice naming room entry 0 is shown, at most
        // once per client.
        if (style == ENV::MULTI_PLAYER_STYLE_WIFI && host.IsNetGameRunning() &&
            m_pConnection->GetWaitTime() > kWaitNoticeMs && !m_bWaitNoticeShown &&
            m_eState != CLIENT_STATE_ROOM)
        {
            ShowNotice(0, m_RoomPlayers[0].m_szName);
            m_bWaitNoticeShown = 1;
        }
        // A dead link ends this seat's copy; in online two-player mode, the copies of the device's
        // human seats 0 and 1 are ended too.
        if (!m_pConnection->IsActive() && m_pGame)
        {
            m_pGame->OverforDisConnect(0);
            if (host.GetCurGameMode() == GAMEMODE_TWO_PLAYERS && style == ENV::MULTI_PLAYER_STYLE_ONLINE)
                for (int n = 0; n < 2; ++n)
                    if (CTessimClient* c = host.GetHumanClient(n))
                        if (c->m_pGame) c->m_pGame->OverforDisConnect(0);
        }
        // Only socket links are checked: if the room is no longer active on the link while the
        // client is in the room and before any copy exists, the seat leaves the room, and this
        // check runs only once.
        if (CSocketConnection* socket = dynamic_cast<CSocketConnection*>(m_pConnection))
            if (!socket->IsClientRoomActive() && !m_pGame && m_bRoomCheck && m_eState == CLIENT_STATE_ROOM)
            {
                m_bRoomCheck = 0;
                m_bInRoom = 0;
            }
    }
    // The seat count is clamped to 0..kSeatNum. Once an entry has arrived for every seat, the host
    // is told with MSG_ROOM_INFO_DONE_C1 and the flags are cleared for the next round.
    const int seats = m_nSeatCount < 0 ? 0 : (m_nSeatCount > kSeatNum ? kSeatNum : m_nSeatCount);
    bool all = true;
    for (int i = 0; i < seats; ++i)
        all = all && m_bRoomInfo[i];
    if (all)
    {
        SMessageData done = SMessageData::Make(MSG_ROOM_INFO_DONE_C1, GetSelfId());
        SendData(&done, SMessageData::kSize);
        std::memset(m_bRoomInfo, 0, sizeof m_bRoomInfo);
    }
    CStateMachine::Update();
}

void CTessimClient::ShowNotice(int value, const unsigned short* name)
{
    // At most 16 units are copied into a zero-filled buffer of 17, so the name handed on is
    // terminated even when the source fills all 16.
    unsigned short copy[17] = {};
    for (int i = 0; i < 16 && name[i]; ++i)
        copy[i] = name[i];
    GetGamePlayHost().AddMessage(kNoticeNoAnswer, value, 0, 2000, 160, 240, copy);
}

const CRoomPlayerInfo* CTessimClient::GetRoomPlayerByColor(int colour) const
{
    for (const CRoomPlayerInfo& e : m_RoomPlayers)
        if (e.m_nColor == colour) return &e;
    return nullptr;
}

int CTessimClient::OnRecvData(void* data, int len)
{
    // A message shorter than the record cannot be read; it is dropped.
    if (!data || len < SMessageData::kSize) return 1;
    SMessageData msg;
    std::memcpy(&msg, data, SMessageData::kSize);
    Trace(msg, false);
    ISeatHost& host = GetSeatHost();
    // The seat byte is read unsigned, so it lies in 0..255 and only the upper bound needs
    // checking.
    const int seat = static_cast<unsigned char>(msg.seat);
    const bool seatOk = seat < kSeatNum;
    if (!IsHandledMessageId(msg.id))
    {
        // Refused, it would stall every message behind it on the link.
        LogUnhandledMessage("seat", msg, seat);
        return 1;
    }
    switch (msg.id)
    {
    case MSG_SELF_ID_S1:
    {
        if (!seatOk)
        {
            NetWarning("seat: the host gave seat %d, which does not exist; ignored", seat);
            return 1;
        }
        m_nSelfId = seat;
        m_RoomPlayers[seat].m_bFlag0 = 1;
        // A direct connection sets, at once, the same joined flag that MSG_CLIENT_JOINED sets.
        if (m_pConnection && m_pConnection->GetConnectionType() == CConnection::CONNECTION_DIRECT)
            m_RoomPlayers[seat].m_bFlag2 = 1;
        const bool online = IsOnline();
        if (online) m_nConnectionId = m_nSelfId;
        // Local styles confirm the join only when the host's mode equals this device's multiplayer
        // mode; the check runs before that mode is overwritten below.
        if (!online && msg.payload[0] == host.GetMultiGameMode())
        {
            SMessageData joined = SMessageData::Make(MSG_CLIENT_JOINED, m_nSelfId);
            SendData(&joined, SMessageData::kSize);
            if (!SRoomJoinFlags::m_bJoinRoomSuccess)
                SRoomJoinFlags::m_bJoinRoomSuccess = 1;
            else
                SRoomJoinFlags::m_bJoinRoomSuccessEx = 1;
        }
        // Only modes and timers the game has are taken over.
        if (msg.payload[0] <= GAMEMODE_TEAMS) host.SetMultiGameMode(msg.payload[0]);
        if (msg.payload[1] <= 9) host.SetMultiPieceTimer(msg.payload[1]);
        // The reply carrying this seat's name and icon is sent after the id is set, because it
        // goes out under m_nSelfId.
        SendPlayerInfoToServer();
        return 1;
    }
    case MSG_PLAY_ROOM_INFO_S1:
    {
        if (!seatOk) return 1;
        // The entry is read into a copy, so a refused entry leaves the stored one untouched.
        CRoomPlayerInfo e = m_RoomPlayers[seat];
        ReadRoomRecord(msg.payload, e);
        // The room's colour picks the copy's player of that colour; a colour the game has not is refused.
        if (e.m_nColor < 0 || e.m_nColor >= kColorNum)
        {
            NetWarning("seat: room entry %d names colour %d; ignored", seat, e.m_nColor);
            return 1;
        }
        e.m_szName[15] = 0;
        m_RoomPlayers[seat] = e;
        // Marks this seat's entry as received, for the completion check in Update.
        m_bRoomInfo[seat] = 1;
        return 1;
    }
    case MSG_SERVER_LEAVE:
        m_bInRoom = 0;
        m_bHostLeft = 1;
        return 1;
    case MSG_CLIENT_LEAVE:
        if (seatOk)
        {
            m_RoomPlayers[seat].m_bFlag0 = 0;
            m_RoomPlayers[seat].m_bFlag2 = 0;
            m_RoomPlayers[seat].m_nIcon = 0;
        }
        return 1;
    case MSG_CLIENT_COLOR_SEAT:
    {
        const int colour = msg.payload[0], place = msg.payload[1];
        const bool small = host.GetMultiGameMode() == GAMEMODE_SMALL_BOARD;
        const bool colourOk =
            small ? (colour == COLOR_PURPLE || colour == COLOR_ORANGE) : colour <= COLOR_GREEN;
        if (!colourOk || place >= kSeatNum)
        {
            NetWarning("seat: colour %d at place %d does not exist in this mode; ignored", colour, place);
            return 1;
        }
        m_eColor = colour;
        m_nSeat = place;
        return 1;
    }
    case MSG_PALMUS_STOP_S1:
        if (m_pConnection) m_pConnection->StopPalmus();
        return 1;
    case MSG_PLAYER_NO_RESPONSE_S1:
        if (seatOk)
        {
            m_RoomPlayers[seat].m_bFlag0 = 0;
            // The notice is shown only while no other message is queued, so notices do not pile
            // up.
            if (host.IsMessageQueueEmpty()) ShowNotice(seat, m_RoomPlayers[seat].m_szName);
        }
        return 1;
    case MSG_CLIENT_JOINED:
        if (seatOk) m_RoomPlayers[seat].m_bFlag2 = 1;
        return 1;
    default:
    {
        CClientStateBase* s = CurClientState();
        // Any other handled message goes to the current state; with no state it is returned as not
        // taken (0).
        return s ? s->OnRecvData(&msg, SMessageData::kSize) : 0;
    }
    }
}

void CTessimClient::SendData(void* msg, int len)
{
    if (!msg) return;
    Trace(*static_cast<const SMessageData*>(msg), true);
    if (m_pConnection) m_pConnection->SendData(static_cast<SMessageData*>(msg), len, false);
}

void CTessimClient::SendPlayerInfoToServer()
{
    ISeatHost& host = GetSeatHost();
    CRoomPlayerInfo me;
    me.Init();
    // Colour and flags are left for the host to set; only the type, icon and name carry this
    // seat's own values.
    me.m_nColor = 255;
    me.m_bFlag1 = 0;
    me.m_bFlag0 = 0;
    me.m_nPlayerType = m_ePlayerType;
    unsigned short name[16] = {};
    if (m_ePlayerType == 1)
    {
        // A seat of type 1 gets a random icon and a generated name, numbered when m_nCpuId is set:
        // with id 2, the format "CPU %d" gives "CPU 2".
        me.m_nIcon = Math::Rand(0, 15, 0);
        unsigned short fallback[16];
        if (m_nCpuId == -1)
            _sprintf(name, 16, Text(kTextCpuName, fallback, 16, "CPU"));
        else
            _sprintf(name, 16, Text(kTextCpuNameNumbered, fallback, 16, "CPU %d"), m_nCpuId);
    }
    else
    {
        me.m_nIcon = host.GetPlayerIcon();
        host.GetPlayerName(name);
    }
    // The name is terminated at unit 15, whatever the source wrote.
    name[15] = 0;
    std::memcpy(me.m_szName, name, sizeof name);
    SMessageData m = SMessageData::Make(MSG_PLAY_ROOM_INFO_C1, m_nSelfId);
    WriteRoomRecord(me, m.payload);
    SendData(&m, SMessageData::kSize);
}

void CTessimClient::DirectionConnect(CDirectConnection* hostSide)
{
    // Pairs a new direct connection with the host side in both directions, or leaves it unpaired
    // when there is no host side; SetConnection then deletes any earlier connection.
    CDirectConnection* own = new CDirectConnection();
    own->SetEventHandler(this);
    if (hostSide)
    {
        own->SetTargetConnection(hostSide);
        hostSide->SetTargetConnection(own);
    }
    SetConnection(own);
}

void CTessimClient::DisConnect()
{
    // This only calls StopPalmus; the connection object is kept until it is replaced or the client
    // is destroyed.
    if (m_pConnection) m_pConnection->StopPalmus();
}

bool CTessimClient::IsConnect() const
{
    CNetworkEngine* engine = GetSeatHost().GetNetworkEngine();
    // The client counts as connected only when an engine exists and holds a link to the host's
    // address.
    return engine && engine->IsConnection(m_HostAddress);
}

void CTessimClient::StartGame()
{
    // A new copy replaces any earlier one and takes the colour, seat and type set from the host's
    // messages.
    delete m_pGame;
    m_pGame = new CTessimGameClient(this);
    m_pGame->SetColor(m_eColor);
    m_pGame->SetSeat(m_nSeat);
    m_pGame->SetType(m_ePlayerType);
}

void CTessimClient::DelegateGame(int seat, CTessimGame* game)
{
    if (seat < 0 || seat >= kSeatNum || !game) return;
    m_bGameInited = 1;
    m_nSelfId = seat;
    delete m_pGame;
    m_pGame = nullptr;
    // The copy is built around the host's own game for this seat, not fed from a link.
    m_pGame = new CTessimGameClient(this, seat, game);
    SetState(CLIENT_STATE_RUNGAME);
    // The copy is updated and drawn from this frame on; the requested state begins at the next update.
    if (!m_pCurState) SetCurStateDirect(new CClientStateRunGame(this));
}

void CTessimClient::RenderClientGame()
{
    if (m_pGame) m_pGame->Render();
}

void CTessimClient::UpdateClientGame()
{
    if (m_pGame) m_pGame->Update();
}

int CTessimClient::GetSelfId() const
{
    // -1 means no seat has been assigned yet; the warning is printed but -1 is still returned to
    // the caller.
    if (m_nSelfId == -1)
    {
        NetConsole("***********************warning******************");
        NetConsole("GetSelfId Error");
        NetConsole("***********************warning******************");
    }
    return m_nSelfId;
}

bool CTessimClient::IsCurrentPlayerControl() const
{
    // True only for a copy of type 0 whose turn state is its own turn.
    return m_pGame && m_pGame->m_eType == 0 && m_pGame->m_nTurnState == CTessimGameClient::TURN_OWN;
}
