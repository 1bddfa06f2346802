/*
 * Runs the match host: one link per seat, a room record per seat, a server state machine (init,
 * room, start game, run) and, once started, the CTessimGame. Update drains each link with
 * m_nRecvSeat set, so OnRecvData knows the sender's seat. OnSeatData handles room-level messages
 * itself and passes every other id to the current state. Seats are filled by direct links (a local
 * person or computer) or by network links. A lost seat is handed to a computer endpoint when
 * enough people remain; otherwise its loss is announced. The outside services come through
 * SetMatchHostServices.
 */
#include "Network/TessimServer.h"
#include "Common/GameMath.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkHost.h"
#include "Network/ServerStates.h"
#include "Network/TessimGame.h"
#include "GamePlay/TessimPlayerBase.h"
#include <cstring>

namespace
{
// Used while no services are set: mode and timer come from the network host, there is no engine,
// and NewCpuClient returns null, so no lost seat is ever handed to a computer.
class IdleMatchHostServices : public IMatchHostServices
{
public:
    int GetGameMode() override { return GetNetworkHost().GetMultiGameMode(); }
    int GetPieceTimer() override { return GetNetworkHost().GetMultiPieceTimer(); }
    int GetGameLevel() override { return LEVEL_MEDIUM; }
    bool IsHost() override { return GetNetworkHost().IsHost(); }
    bool IsRoomOpen() override { return false; }
    CNetworkEngine* GetNetworkEngine() override { return nullptr; }
    void PlayJoinSound() override {}
    ITessimSeatEndpoint* NewCpuClient(int) override { return nullptr; }
};
IdleMatchHostServices g_IdleServices;
IMatchHostServices* g_pServices = &g_IdleServices;
} // namespace

IMatchHostServices& GetMatchHostServices()
{
    return *g_pServices;
}

void SetMatchHostServices(IMatchHostServices* services)
{
    // Null restores the idle services, so GetMatchHostServices never hands back a null reference.
    g_pServices = services ? services : &g_IdleServices;
}

// Read by IsAllClientConnection for online play; the destructor sets it to 100.
int CTessimServer::m_nGamePlayerNum = 99;

// Each seat handler knows this host and its seat index, so events from a seat's link arrive tagged
// with that seat.
CTessimServer::CTessimServer()
    : m_bMatchOver(0), m_pConnections{}, m_bRemovePending(0), m_nRemoveSeat(-1), m_bSilentNotified{},
      m_pGame(nullptr), m_bMatchRunning(0), m_pRoomInfoDone(nullptr), m_bRoomLocked(0), m_nStartTimeout(30),
      m_bLoseRequest(0), m_nLoseSeat(-1), m_nRecvSeat(-1)
{
    for (CRoomPlayerInfo& e : m_RoomPlayers)
        e.Init();
    for (int i = 0; i < kSeatNum; ++i)
    {
        m_SeatHandlers[i].m_pHost = this;
        m_SeatHandlers[i].m_nSeat = i;
    }
    m_pStateInit = new CServerStateInit(this);
    m_pStateRoom = new CServerStateRoom(this);
    m_pStateRun = new CServerStateRun(this);
    m_pStateStartGame = new CServerStateStartGame(this);
    // Sized by the seat count of the mode at construction; a later mode change does not resize it.
    m_pRoomInfoDone = new SSeatFlags(GetSeatCount());
}

CTessimServer::~CTessimServer()
{
    // The room's farewell (message 7) goes out while the links still exist.
    m_pCurState = nullptr;
    m_pNextState = nullptr;
    // States are cleared and deleted before the match, and the match before the links, so nothing
    // reaches a deleted state while the farewells go out.
    delete m_pStateInit;
    delete m_pStateRoom;
    delete m_pStateRun;
    delete m_pStateStartGame;
    delete m_pGame;
    m_pGame = nullptr;
    for (int i = 0; i < kSeatNum; ++i)
        if (m_pConnections[i])
        {
            SMessageData bye = SMessageData::Make(MSG_SERVER_SHUTDOWN_S1, 0);
            m_pConnections[i]->SendData(&bye, SMessageData::kSize, true);
            DeleteLink(i);
        }
    delete m_pRoomInfoDone;
    m_nGamePlayerNum = 100;
}

int CTessimServer::GetGameMode() const
{
    return GetMatchHostServices().GetGameMode();
}

int CTessimServer::GetSeatCount() const
{
    // The small board seats 2; every other mode seats 4.
    return GetGameMode() == GAMEMODE_SMALL_BOARD ? 2 : 4;
}

CNetworkEngine* CTessimServer::GetEngine() const
{
    return GetMatchHostServices().GetNetworkEngine();
}

ENV::MULTI_PLAYER_STYLE CTessimServer::GetStyle() const
{
    CNetworkEngine* engine = GetEngine();
    return engine ? engine->GetStyle() : ENV::MULTI_PLAYER_STYLE_NONE;
}

// Only socket links count as network seats; direct links between local copies do not.
bool CTessimServer::IsNetworkLink(int seat) const
{
    return HasLink(seat) && m_pConnections[seat]->GetConnectionType() == CConnection::CONNECTION_SOCKET;
}

CServerStateBase* CTessimServer::StateObject(int state) const
{
    switch (state)
    {
    case SERVER_STATE_INIT:
        return m_pStateInit;
    case SERVER_STATE_ROOM:
        return m_pStateRoom;
    case SERVER_STATE_STARTGAME:
        return m_pStateStartGame;
    case SERVER_STATE_RUN:
        return m_pStateRun;
    default:
        return nullptr;
    }
}

int CTessimServer::GetServerState() const
{
    const CServerStateBase* s = static_cast<const CServerStateBase*>(m_pCurState);
    return s ? s->m_nStateId : -1;
}

// An unknown state is ignored. The id is stored on the state object so GetServerState can report
// it. Entering RUN sets m_bMatchRunning, which this file never clears, and that enables the
// silence check in Update.
void CTessimServer::SetState(int state)
{
    CServerStateBase* s = StateObject(state);
    if (!s) return;
    s->m_nStateId = state;
    ChangeState(s);
    if (state == SERVER_STATE_RUN) m_bMatchRunning = 1;
}

// The small board gives seats 0 and 1 orange and purple in random order. Two players rotate the
// four colours: with r = 2, seats 0..3 get 2, 3, 0, 1. Other modes shuffle the colours.
void CTessimServer::InitPlayerInfo()
{
    for (CRoomPlayerInfo& e : m_RoomPlayers)
        e.Init();
    const int mode = GetGameMode();
    if (mode == GAMEMODE_SMALL_BOARD)
    {
        const bool first = Math::Rand(0, 1, 0) == 0;
        m_RoomPlayers[0].m_nColor = first ? COLOR_ORANGE : COLOR_PURPLE;
        m_RoomPlayers[1].m_nColor = first ? COLOR_PURPLE : COLOR_ORANGE;
        m_RoomPlayers[0].m_nPlayerType = 0;
    }
    else if (mode == GAMEMODE_TWO_PLAYERS)
    {
        const int r = Math::Rand(0, 3, 0);
        for (int k = 0; k < kSeatNum; ++k)
        {
            m_RoomPlayers[k].m_nColor = (r + k) % 4;
            m_RoomPlayers[k].m_nPlayerType = 0;
        }
    }
    else
    {
        int list[4] = {0, 1, 2, 3};
        // A Fisher–Yates shuffle: seat 3 draws from indices 0..3 and takes list[k], then list[3]
        // moves into slot k. The unused colours therefore always sit in slots 0..seat-1 for the
        // next draw.
        for (int seat = 3; seat >= 0; --seat)
        {
            const int at = Math::Rand(0, seat, 0);
            // Rand's range is inclusive and either order; keep the draw inside the list regardless.
            const int k = at < 0 ? 0 : (at > seat ? seat : at);
            m_RoomPlayers[seat].m_nColor = list[k];
            list[k] = list[seat];
        }
        m_RoomPlayers[0].m_nPlayerType = 0;
    }
}

// Replaces the link's handler with the seat's handler; a link already in the seat is overwritten,
// not deleted.
void CTessimServer::AttachLink(int seat, CConnection* link)
{
    m_pConnections[seat] = link;
    link->SetEventHandler(&m_SeatHandlers[seat]);
}

// An out-of-range seat is ignored, and the slot is cleared, so HasLink and later deletes see no
// link.
void CTessimServer::DeleteLink(int seat)
{
    if (seat < 0 || seat >= kSeatNum) return;
    delete m_pConnections[seat];
    m_pConnections[seat] = nullptr;
}

// Tells a seat its own index in the message seat, with the game mode and piece timer in payload
// bytes 0 and 1.
void CTessimServer::SendSelfId(int seat)
{
    SMessageData m = SMessageData::Make(MSG_SELF_ID_S1, seat);
    m.payload[0] = static_cast<unsigned char>(GetGameMode());
    m.payload[1] = static_cast<unsigned char>(GetMatchHostServices().GetPieceTimer());
    SendData(seat, &m, SMessageData::kSize);
}

// The two direct ends point at each other. When a seat is found, AttachLink swaps the handler set
// here for the seat's handler. When none is found, the host end is deleted. A playerType of 1
// means a computer.
void CTessimServer::DirectionConnect(CDirectConnection* seatSide, int connectionId, int playerType)
{
    if (!seatSide) return;
    CDirectConnection* hostSide = new CDirectConnection();
    hostSide->SetEventHandler(this);
    hostSide->SetTargetConnection(seatSide);
    seatSide->SetTargetConnection(hostSide);
    const bool seated = playerType == 1 ? AddDirectionConnectionCpu(hostSide, connectionId)
                                        : AddDirectionConnectionHuman(hostSide, connectionId);
    if (!seated)
    {
        // The seat side must not keep pointing at a link that goes now.
        seatSide->SetTargetConnection(nullptr);
        delete hostSide;
    }
}

// In two players, connection id 0 takes seat 0, id 2 takes seat 2, and any other id is refused.
// The other listed modes use seat 0. A seat already taken is refused. Both flags are set at once,
// because a local person needs no separate joined message.
bool CTessimServer::AddDirectionConnectionHuman(CConnection* link, int connectionId)
{
    if (!link) return false;
    const int mode = GetGameMode();
    int seat = -1;
    if (mode == GAMEMODE_TWO_PLAYERS)
        seat = connectionId == 0 ? 0 : (connectionId == 2 ? 2 : -1);
    else if (mode == GAMEMODE_FOUR_COLORS || mode == GAMEMODE_SMALL_BOARD || mode == GAMEMODE_TEAMS)
        seat = 0;
    if (seat < 0 || m_pConnections[seat]) return false;
    link->SetConnectionId(connectionId);
    AttachLink(seat, link);
    m_RoomPlayers[seat].m_bFlag0 = 1;
    m_RoomPlayers[seat].m_bFlag2 = 1;
    SendSelfId(seat);
    return true;
}

bool CTessimServer::AddDirectionConnectionCpu(CConnection* link, int connectionId)
{
    if (!link) return false;
    const int mode = GetGameMode();
    // Computers join only in four colours and teams, in the first free seat from 1 upward.
    if (mode != GAMEMODE_FOUR_COLORS && mode != GAMEMODE_TEAMS) return false;
    for (int seat = 1; seat < kSeatNum; ++seat)
        if (!m_pConnections[seat])
        {
            link->SetConnectionId(connectionId);
            AttachLink(seat, link);
            m_RoomPlayers[seat].m_bFlag0 = 1;
            m_RoomPlayers[seat].m_bFlag2 = 1;
            SendSelfId(seat);
            return true;
        }
    return false;
}

// Network joiners get only m_bFlag0; m_bFlag2 follows from their MSG_CLIENT_JOINED. In two
// players, connection ids 1 and 3 map to seats 1 and 3.
bool CTessimServer::AddServerConnection(CConnection* link, int connectionId)
{
    if (!link) return false;
    const int mode = GetGameMode();
    int seat = -1;
    if (mode == GAMEMODE_FOUR_COLORS || mode == GAMEMODE_TEAMS)
    {
        for (int s = 1; s < kSeatNum && seat < 0; ++s)
            if (!m_pConnections[s]) seat = s;
    }
    else if (mode == GAMEMODE_SMALL_BOARD)
        seat = m_pConnections[1] ? -1 : 1;
    else if (mode == GAMEMODE_TWO_PLAYERS)
    {
        if (connectionId == 1 && !m_pConnections[1]) seat = 1;
        if (connectionId == 3 && !m_pConnections[3]) seat = 3;
    }
    if (seat < 0) return false;
    m_RoomPlayers[seat].m_bFlag0 = 1;
    AttachLink(seat, link);
    SendSelfId(seat);
    return true;
}

int CTessimServer::OnRecvData(void* msg, int len)
{
    // m_nRecvSeat is set only while Update drains a link, so data from any other call has no seat.
    if (m_nRecvSeat < 0)
    {
        NetWarning("match host: a message from no seat's link is dropped");
        return 1;
    }
    return OnSeatData(m_nRecvSeat, msg, len);
}

int CTessimServer::OnSeatData(int seat, void* data, int len)
{
    // Short data, null data and out-of-range seats are dropped with 1; only the first kSize bytes
    // are read.
    if (!data || len < SMessageData::kSize || seat < 0 || seat >= kSeatNum) return 1;
    SMessageData msg;
    std::memcpy(&msg, data, SMessageData::kSize);
    // The sender is the seat of the link; byte 1 of what arrived is not trusted.
    msg.seat = static_cast<signed char>(seat);
    if (!IsHandledMessageId(msg.id))
    {
        // Refused, it would stall every message behind it on the seat's link.
        LogUnhandledMessage("match host", msg, seat);
        return 1;
    }
    switch (msg.id)
    {
    case MSG_PLAY_ROOM_INFO_C1:
    {
        CRoomPlayerInfo& e = m_RoomPlayers[seat];
        // Payload byte 2 holds the icon, byte 4 the type, and from byte 5 sixteen little-endian
        // UTF-16 units. For example, bytes 0x41, 0x00 give 'A'. Unit 15 is forced to 0 so the name
        // is always terminated.
        e.m_nIcon = msg.payload[2];
        // Only the two kinds of player exist; anything else is read as a human.
        e.m_nPlayerType = msg.payload[4] == 1 ? 1 : 0;
        for (int i = 0; i < 16; ++i)
            e.m_szName[i] = static_cast<ostrel::u16>(msg.payload[5 + 2 * i] | (msg.payload[6 + 2 * i] << 8));
        e.m_szName[15] = 0;
        // A computer picks its icon at random: one that another seat of the room already shows gives way to
        // the next free one, so that nobody's icon stands for two players. A person keeps the chosen icon; a
        // computer that announced before the person and shows it gives way then.
        if (e.m_nPlayerType == 1)
            GiveComputerFreeIcon(seat);
        else
            for (int i = 0; i < kSeatNum; ++i)
            {
                const CRoomPlayerInfo& other = m_RoomPlayers[i];
                if (i != seat && other.m_nPlayerType == 1 && (other.m_bFlag0 || other.m_bFlag2) &&
                    other.m_nIcon == e.m_nIcon)
                    GiveComputerFreeIcon(i);
            }
        // Every seat receives every record again, so all rooms show the changed icons.
        for (int i = 0; i < kSeatNum; ++i)
            SendPlayerInfo(i);
        return 1;
    }
    case MSG_ROOM_INFO_DONE_C1:
        // IsServerReadyToStartGame waits until every seat has set this.
        m_pRoomInfoDone->Set(seat);
        return 1;
    case MSG_CLIENT_LEAVE:
        // Once the room is locked, a leave only shortens the start timeout to 8. Otherwise the
        // removal waits for step 4 of Update, and two players clear both seats 1 and 3. The leave
        // is relayed to every link, the sender included.
        if (m_bRoomLocked)
        {
            m_nStartTimeout = 8;
            return 1;
        }
        m_bRemovePending = 1;
        m_nRemoveSeat = seat;
        if (GetGameMode() == GAMEMODE_TWO_PLAYERS)
        {
            for (int s : {1, 3})
            {
                m_RoomPlayers[s].m_bFlag0 = 0;
                m_RoomPlayers[s].m_bFlag2 = 0;
                m_RoomPlayers[s].m_nPlayerType = 0;
            }
        }
        else
        {
            m_RoomPlayers[seat].m_bFlag0 = 0;
            m_RoomPlayers[seat].m_bFlag2 = 0;
            m_RoomPlayers[seat].m_nIcon = 0;
        }
        SendToOthers(-1, msg, false);
        return 1;
    case MSG_SET_READY_C1:
        // Each ready message toggles the flag; it is not set outright.
        m_RoomPlayers[seat].m_bFlag1 = m_RoomPlayers[seat].m_bFlag1 == 0 ? 1 : 0;
        for (int i = 0; i < kSeatNum; ++i)
            SendPlayerInfo(i);
        return 1;
    case MSG_PALMUS_STOP_C1:
        // Ignored online. The host stops Palmus on every other network link and tells it with a
        // 255-seat message; the sender's own link is stopped too.
        if (GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE) return 1;
        if (GetMatchHostServices().IsHost())
            for (int i = 0; i < kSeatNum; ++i)
                if (i != seat && IsNetworkLink(i))
                {
                    m_pConnections[i]->StopPalmus();
                    SMessageData stop = SMessageData::Make(MSG_PALMUS_STOP_S1, 255);
                    m_pConnections[i]->SendData(&stop, SMessageData::kSize, true);
                }
        if (m_pConnections[seat]) m_pConnections[seat]->StopPalmus();
        return 1;
    case MSG_NOP_C1:
        return 1;
    case MSG_CLIENT_QUIT_C1:
        // The loss runs in step 5 of Update, not inside the link's own update; after the match
        // ends it is ignored.
        if (!m_bMatchOver)
        {
            m_bLoseRequest = 1;
            m_nLoseSeat = seat;
        }
        return 1;
    case MSG_CLIENT_JOINED:
        if (IsNetworkLink(seat)) GetMatchHostServices().PlayJoinSound();
        // IsReadyToGame needs this flag on every linked seat.
        m_RoomPlayers[seat].m_bFlag2 = 1;
        SendToOthers(-1, msg, false);
        return 1;
    default:
    {
        // Every other id goes to the current server state; with no state, 0 is returned.
        CServerStateBase* s = static_cast<CServerStateBase*>(m_pCurState);
        return s ? s->OnRecvData(&msg, SMessageData::kSize) : 0;
    }
    }
}

void CTessimServer::SendData(int seat, void* msg, int len)
{
    // A send to a seat without a link is dropped; these sends are never urgent.
    if (!HasLink(seat) || !msg) return;
    m_pConnections[seat]->SendData(static_cast<SMessageData*>(msg), len, false);
}

void CTessimServer::SendToOthers(int except, SMessageData& msg, bool urgent)
{
    // An except value of -1 sends to every linked seat.
    for (int i = 0; i < kSeatNum; ++i)
        if (i != except && m_pConnections[i]) m_pConnections[i]->SendData(&msg, SMessageData::kSize, urgent);
}

// Searches from the computer's own icon for the first one no present seat shows. For example, icon
// 5 with 5 and 6 taken becomes 7. An icon outside 0..15 starts the search at 0, and if all 16
// icons are taken the icon stays as it is.
void CTessimServer::GiveComputerFreeIcon(int seat)
{
    CRoomPlayerInfo& e = m_RoomPlayers[seat];
    bool used[16] = {};
    for (int i = 0; i < kSeatNum; ++i)
    {
        const CRoomPlayerInfo& other = m_RoomPlayers[i];
        if (i != seat && (other.m_bFlag0 || other.m_bFlag2) && other.m_nIcon >= 0 && other.m_nIcon < 16)
            used[other.m_nIcon] = true;
    }
    const int first = e.m_nIcon >= 0 && e.m_nIcon < 16 ? e.m_nIcon : 0;
    for (int k = 0; k < 16; ++k)
        if (!used[(first + k) % 16])
        {
            e.m_nIcon = (first + k) % 16;
            break;
        }
}

void CTessimServer::SendPlayerInfo(int seat)
{
    // The seat receives one message per record k, each tagged with k.
    if (!HasLink(seat)) return;
    for (int k = 0; k < kSeatNum; ++k)
    {
        SMessageData m = SMessageData::Make(MSG_PLAY_ROOM_INFO_S1, k);
        WriteRoomRecord(m_RoomPlayers[k], m.payload);
        SendData(seat, &m, SMessageData::kSize);
    }
}

void CTessimServer::Update()
{
    // 1. Links hand on their messages; dead ones are lost.
    const int seats = GetSeatCount();
    for (int i = 0; i < seats; ++i)
    {
        if (!m_pConnections[i]) continue;
        m_nRecvSeat = i;
        m_pConnections[i]->Update();
        m_nRecvSeat = -1;
        // The handler may have lost the seat and deleted its link.
        if (m_pConnections[i] && !m_pConnections[i]->IsActive() && !m_bMatchOver) LoseConnection(i);
    }
    // 2. Silence, announced once per seat.
    if (m_bMatchRunning)
    {
        // Bluetooth gets its own silence limit. m_bSilentNotified keeps each seat's notice to one,
        // and the notice goes to everyone but the silent seat.
        const int limit = GetStyle() == ENV::MULTI_PLAYER_STYLE_BLUETOOTH ? kSilentBluetoothMs : kSilentMs;
        for (int i = 0; i < kSeatNum; ++i)
            if (IsNetworkLink(i) && m_pConnections[i]->GetWaitTime() >= limit && !m_bSilentNotified[i] &&
                !m_bMatchOver)
            {
                SMessageData m = SMessageData::Make(MSG_PLAYER_NO_RESPONSE_S1, i);
                SendToOthers(i, m, false);
                m_bSilentNotified[i] = 1;
            }
    }
    // 3. The state machine.
    CStateMachine::Update();
    // 4. A seat marked for removal goes.
    if (m_bRemovePending)
    {
        const int seat = m_nRemoveSeat;
        CNetworkEngine* engine = GetEngine();
        if (seat >= 0 && seat < kSeatNum)
        {
            if (GetGameMode() == GAMEMODE_TWO_PLAYERS)
            {
                m_RoomPlayers[1].m_bFlag0 = m_RoomPlayers[1].m_bFlag2 = 0;
                m_RoomPlayers[3].m_bFlag0 = m_RoomPlayers[3].m_bFlag2 = 0;
                // The peer is removed through the seat's link before DeleteLink frees it. In two
                // players, seats 1 and 3 both go whichever one left.
                if (engine && IsNetworkLink(seat)) engine->RemovePeer(m_pConnections[seat]->GetAddress());
                DeleteLink(1);
                DeleteLink(3);
            }
            else
            {
                m_RoomPlayers[seat].m_bFlag0 = m_RoomPlayers[seat].m_bFlag2 = 0;
                if (engine && IsNetworkLink(seat)) engine->RemovePeer(m_pConnections[seat]->GetAddress());
                DeleteLink(seat);
            }
        }
        m_bRemovePending = 0;
    }
    // 5. A seat that asked to be treated as lost.
    if (m_bLoseRequest)
    {
        LoseConnection(m_nLoseSeat);
        m_bLoseRequest = 0;
    }
}

void CTessimServer::UpdateGame()
{
    if (m_pGame) m_pGame->Update();
}

bool CTessimServer::IsReadyToGame()
{
    const int mode = GetGameMode();
    // True when no linked seat is still waiting for its joined flag.
    auto linkedJoined = [this]
    {
        for (int i = 0; i < kSeatNum; ++i)
            if (m_pConnections[i] && !m_RoomPlayers[i].m_bFlag2) return false;
        return true;
    };
    // Four colours and teams need at least two links; the small board needs seats 0 and 1 with
    // seat 0 joined; two players need all four seats linked and joined; any other mode is ready at
    // once.
    switch (mode)
    {
    case GAMEMODE_FOUR_COLORS:
    case GAMEMODE_TEAMS:
    {
        int linked = 0;
        for (CConnection* c : m_pConnections)
            linked += c ? 1 : 0;
        return linked > 1 && linkedJoined();
    }
    case GAMEMODE_SMALL_BOARD:
        return m_pConnections[0] && m_pConnections[1] && m_RoomPlayers[0].m_bFlag2 && linkedJoined();
    case GAMEMODE_TWO_PLAYERS:
        for (int i = 0; i < kSeatNum; ++i)
            if (!m_pConnections[i] || !m_RoomPlayers[i].m_bFlag2) return false;
        return true;
    default:
        return true;
    }
}

// Checks only the seats beyond 0, which belong to the other players.
bool CTessimServer::IsAllNetPlayerConnect()
{
    switch (GetGameMode())
    {
    case GAMEMODE_TWO_PLAYERS:
        return m_pConnections[1] && m_pConnections[3];
    case GAMEMODE_SMALL_BOARD:
        return m_pConnections[1] != nullptr;
    default:
        return m_pConnections[1] && m_pConnections[2] && m_pConnections[3];
    }
}

bool CTessimServer::IsAllClientConnection()
{
    const int seats = GetSeatCount();
    int network = 0;
    for (int i = 0; i < seats; ++i)
    {
        if (!m_pConnections[i]) return false;
        network += IsNetworkLink(i) ? 1 : 0;
    }
    // Every seat up to the count must be linked. Online play also needs at least m_nGamePlayerNum
    // - 1 of them to be network links.
    if (GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE) return network >= m_nGamePlayerNum - 1;
    return true;
}

bool CTessimServer::IsServerReadyToStartGame()
{
    return m_pRoomInfoDone->All();
}

int CTessimServer::StartGame()
{
    // A match already running is deleted and replaced.
    delete m_pGame;
    m_pGame = new CTessimGame(this);
    m_pGame->SetState(CTessimGame::GAMESTATE_INIT);
    return 1;
}

void CTessimServer::SetClientColorSeat(int seat, int colour, int place)
{
    if (seat < 0 || seat >= kSeatNum) return;
    if (m_pConnections[seat])
    {
        SMessageData m = SMessageData::Make(MSG_CLIENT_COLOR_SEAT, seat);
        m.payload[0] = static_cast<unsigned char>(colour);
        m.payload[1] = static_cast<unsigned char>(place);
        m_pConnections[seat]->SendData(&m, SMessageData::kSize, false);
    }
    if (m_pGame && m_pGame->IsSeat(seat) && m_pGame->m_players[seat])
        m_pGame->m_players[seat]->m_nSeat = place & 3;
}

void CTessimServer::SetPlayerInfo(int seat, const CRoomPlayerInfo& entry)
{
    if (!m_pGame || !m_pGame->IsSeat(seat) || !m_pGame->m_players[seat]) return;
    CTessimPlayerBase* p = m_pGame->m_players[seat];
    p->m_eColor = static_cast<E_COLOR>(entry.m_nColor);
    p->m_nIcon = entry.m_nIcon;
    // Seventeen units with the last left at 0 keep the copied name terminated.
    unsigned short name[17] = {};
    for (int i = 0; i < 16; ++i)
        name[i] = entry.m_szName[i];
    p->SetName(name);
}

void CTessimServer::DelegatePlayer(int seat)
{
    if (seat < 0 || seat >= kSeatNum) return;
    ITessimSeatEndpoint* endpoint = GetMatchHostServices().NewCpuClient(seat);
    if (!endpoint)
    {
        // Without a computer endpoint, the seat's link is deleted and the seat stays empty.
        NetWarning("match host: no computer seat could take seat %d over", seat);
        DeleteLink(seat);
        return;
    }
    DelegatePlayer(seat, endpoint);
}

void CTessimServer::DelegatePlayer(int seat, ITessimSeatEndpoint* endpoint)
{
    if (seat < 0 || seat >= kSeatNum || !endpoint) return;
    // The old link goes first. A new direct end carrying the seat as its id takes the slot, and
    // the endpoint is connected and given the match.
    DeleteLink(seat);
    CDirectConnection* hostSide = new CDirectConnection();
    hostSide->SetConnectionId(seat);
    AttachLink(seat, hostSide);
    endpoint->DirectionConnect(hostSide);
    endpoint->DelegateGame(seat, m_pGame);
    if (!m_pGame) return;
    SMessageData last = m_pGame->GetLastMsg(seat);
    // A last id of 255 sends nothing. Placement messages are not replayed; any other last message
    // is passed on so the computer's copy reaches the current point. The seat is then marked for
    // resync.
    if (static_cast<unsigned char>(last.id) == 255) return;
    if (last.id != MSG_PUT_PIECE_S1 && last.id != MSG_PUT_PIECE_OTHER_S1)
        endpoint->OnRecvData(&last, SMessageData::kSize);
    m_pGame->m_pResync.Set(seat);
}

void CTessimServer::LoseConnection(int seat)
{
    if (seat < 0 || seat >= kSeatNum) return;
    // Setting the flag here stops Update from later sending a silence notice for this seat.
    m_bSilentNotified[seat] = 1;
    const int state = GetServerState();
    if (state == SERVER_STATE_ROOM) return;
    // Before the match exists (Init, or a host that never started one) there is no play to hand over:
    // the seat only goes, as in a room.
    if (!m_pGame)
    {
        m_RoomPlayers[seat].m_bFlag0 = 0;
        m_RoomPlayers[seat].m_bFlag2 = 0;
        DeleteLink(seat);
        return;
    }
    const int colour = m_RoomPlayers[seat].m_nColor;
    // Every player of the lost colour loses m_bFlag0, so the count below leaves them out.
    for (int i = 0; i < m_pGame->m_nPlayerNum && i < kSeatNum; ++i)
        if (m_pGame->m_players[i] && m_pGame->m_players[i]->m_eColor == colour) m_RoomPlayers[i].m_bFlag0 = 0;
    const int mode = m_pGame->m_eGameMode;
    if (mode != GAMEMODE_TWO_PLAYERS && mode != GAMEMODE_SMALL_BOARD)
    {
        // The count runs after the lost seat is cleared. With three people, one lost leaves 2, and
        // a computer takes over. With two people it leaves 1, and the loss is announced instead.
        int humans = 0;
        for (int i = 0; i < m_pGame->m_nPlayerNum && i < kSeatNum; ++i)
            if (m_RoomPlayers[i].m_nPlayerType == 0 && m_RoomPlayers[i].m_bFlag0) ++humans;
        // Without a computer seat to take over, the match cannot go on either.
        ITessimSeatEndpoint* cpu = humans > 1 ? GetMatchHostServices().NewCpuClient(seat) : nullptr;
        if (cpu)
        {
            // The player-lost notice goes out only during RUN and carries the lost player's
            // colour.
            if (state == SERVER_STATE_RUN)
            {
                SMessageData m = SMessageData::Make(MSG_PLAYER_LOST_S1, seat);
                const CTessimPlayerBase* p = m_pGame->m_players[seat];
                m.payload[0] = static_cast<unsigned char>(p ? p->m_eColor : colour);
                for (int i = 0; i < kSeatNum; ++i)
                    if (m_pConnections[i]) m_pGame->SendData(i, &m, SMessageData::kSize);
            }
            DelegatePlayer(seat, cpu);
            return;
        }
    }
    // Without a takeover, every remaining link gets an urgent connection-lost message with the
    // colour, and its Palmus is stopped.
    DeleteLink(seat);
    SMessageData m = SMessageData::Make(MSG_CONNECTION_LOST_S1, seat);
    m.payload[0] = static_cast<unsigned char>(colour);
    for (int i = 0; i < GetSeatCount(); ++i)
        if (m_pConnections[i])
        {
            m_pConnections[i]->SendData(&m, SMessageData::kSize, true);
            m_pConnections[i]->StopPalmus();
        }
}

void CTessimServer::StopPalmus()
{
    // Stops Palmus on every linked seat.
    for (CConnection* c : m_pConnections)
        if (c) c->StopPalmus();
}
