#include "LoopbackMatchServer.h"

#include "GameDefine.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Network/DataPacket.h"
#include "Network/NetworkHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGame.h"

#include <algorithm>
#include <cstdio>

// A link to a device that keeps the placements the host tells it of. A device with one link numbers it 0 or
// leaves it at -1 (both are seen); until the device's first message shows which, every message goes out
// under both ids and the device's link takes the one that is its own.
class CLoopbackMatchServer::CRecordingLink : public CSocketConnection
{
public:
    CRecordingLink(const MyIPAddress& peer, CNetworkEngine* engine, bool learnsId)
        : CSocketConnection(peer, engine), m_bLearning(learnsId)
    {
    }
    void SendData(SMessageData* msg, int len, bool urgent) override
    {
        if (!msg) return;
        if (msg->id == MSG_PUT_PIECE_S1 || msg->id == MSG_PUT_PIECE_OTHER_S1)
        {
            SMsgPutPiece p;
            p.Read(msg->payload);
            placements.push_back(p);
        }
        if (!m_bLearning)
        {
            CSocketConnection::SendData(msg, len, urgent);
            return;
        }
        for (int id : {0, -1})
        {
            SMessageData copy = *msg;
            SetConnectionId(id);
            CSocketConnection::SendData(&copy, len, urgent);
        }
        SetConnectionId(0);
    }
    void OnReceivePacket(ContentDataPacket* packet) override
    {
        if (!packet || packet->getAddr() != m_Address) return;
        SMessageData msg;
        if (!ReadMessage(packet, msg)) return;
        const int id = static_cast<signed char>(msg.connectionId);
        if (m_bLearning && (id == 0 || id == -1))
        {
            SetConnectionId(id);
            m_bLearning = false;
        }
        if (id == m_nConnectionId) PushMessage(msg);
    }
    bool IsLearning() const { return m_bLearning; }
    std::vector<SMsgPutPiece> placements;

protected:
    // The server speaks UDP, but its links are the online style's: a seat dies after that style's silence.
    ENV::MULTI_PLAYER_STYLE GetTransportStyle() const override { return ENV::MULTI_PLAYER_STYLE_ONLINE; }

private:
    bool m_bLearning;
};

void CLoopbackMatchServer::CDeviceWatch::OnReceivePacket(ContentDataPacket* packet)
{
    if (!packet) return;
    DMessageType::TGameData data;
    char* text = nullptr;
    unsigned char length = 0;
    if (!packet->getDataContent(&data, DMessageType::TGameDataDesc) || !packet->getString(text, length)) return;
    const int id = length > 0 ? static_cast<unsigned char>(text[0]) : -1;
    delete[] text;
    m_Server.Heard(packet->getAddr(), id);
}

CLoopbackMatchServer::CLoopbackMatchServer(CNetworkEngine* engine)
    : CPacketObserver(PACKET_CLIENT_INFO), m_pEngine(engine), m_nObserverId(-1), m_Watch(*this), m_nWatchId(-1),
      m_nMode(-1),
      m_nPieceTimer(0), m_nPlayers(0), m_nColours{-1, -1, -1, -1, -1}, m_bRoomColours(false), m_bColourGiven{},
      m_nOpened(0), m_bComputersAdded(false),
      m_bStarted(false), m_nRooms(0)
{
    if (m_pEngine)
    {
        m_nObserverId = m_pEngine->AddPacketObserver(this);
        m_nWatchId = m_pEngine->AddPacketObserver(&m_Watch);
    }
    // The pieces' tables, which the game builds at start-up.
    if (!IsPieceDataReady()) InitPieceData();
    m_SeatHost.m_bHost = true;
    m_SeatHost.m_pEngine = m_pEngine;
    SetSeatHost(&m_SeatHost);
    SetMatchHostServices(this);
}

CLoopbackMatchServer::~CLoopbackMatchServer()
{
    ResetRoom();
    if (m_pEngine && m_nObserverId >= 0) m_pEngine->RemovePacketObserver(m_nObserverId);
    if (m_pEngine && m_nWatchId >= 0) m_pEngine->RemovePacketObserver(m_nWatchId);
    SetMatchHostServices(nullptr);
    SetSeatHost(nullptr);
}

int CLoopbackMatchServer::GetGameLevel()
{
    return LEVEL_MEDIUM;
}

void CLoopbackMatchServer::ResetRoom()
{
    if (m_pHost)
    {
        m_Last.state = Describe();
        m_Last.moves = MovesText();
        m_Last.board = BoardLine();
        m_Last.boards = BoardHistory();
    }
    // The computer seats go first: their direct links point into the host's.
    m_Computers.clear();
    m_Refused.clear();
    m_pHost.reset();
    m_Devices.clear();
    m_nMode = -1;
    m_nPieceTimer = 0;
    m_nPlayers = 0;
    std::fill(std::begin(m_nColours), std::end(m_nColours), -1);
    m_bRoomColours = false;
    std::fill(std::begin(m_bColourGiven), std::end(m_bColourGiven), false);
    m_bComputersAdded = false;
    m_bStarted = false;
    m_Boards.clear();
    m_SeatHost.m_pServer = nullptr;
}

CLoopbackMatchServer::SDevice* CLoopbackMatchServer::FindDevice(const MyIPAddress& address)
{
    for (SDevice& d : m_Devices)
        if (d.address == address) return &d;
    return nullptr;
}

void CLoopbackMatchServer::OnReceivePacket(ContentDataPacket* packet)
{
    if (!packet) return;
    DMessageType::TSendClientIp record;
    if (!packet->getDataContent(&record, DMessageType::TSendClientIpDesc))
    {
        NetWarning("match server: a client record from %s:%d cannot be read; dropped", packet->getIP(),
                   packet->getPort());
        return;
    }
    // Where a record came from is the datagram's source, whatever its text says.
    const MyIPAddress from = packet->getAddr();
    if (record.nInt1 == -1 && record.nInt2 == kReadyMark)
        ReadyReceived(from, record);
    else
        Announced(from, record);
}

void CLoopbackMatchServer::OpenRoom(const DMessageType::TSendClientIp& r)
{
    m_nMode = r.nInt4;
    m_nPieceTimer = r.nInt5 >= 0 && r.nInt5 <= 9 ? r.nInt5 : 0;
    const int colours[5] = {r.nInt7, r.nInt8, r.nInt9, r.nInt10, r.nInt11};
    for (int i = 0; i < 5; ++i)
        m_nColours[i] = colours[i];
    m_nOpened = NetGetCurMTime();
    m_Last = SRoomRecord();
    m_pHost.reset(new CTessimServer());
    m_SeatHost.m_pServer = m_pHost.get();
    m_SeatHost.m_nMode = m_nMode;
    m_SeatHost.m_nPieceTimer = m_nPieceTimer;
    // The match host draws seat types and colours of its own; the colours the room showed replace the draw.
    m_pHost->InitPlayerInfo();
    m_bRoomColours = IsRoomColourTable();
    if (m_bRoomColours)
        for (int s = 0; s < CTessimServer::kSeatNum; ++s)
            if (m_nColours[s] >= 0) m_pHost->m_RoomPlayers[s].m_nColor = m_nColours[s];
    std::fill(std::begin(m_bColourGiven), std::end(m_bColourGiven), false);
    ++m_nRooms;
    NetConsole("match server: room %d opened, GameMode %d, piece timer %d", m_nRooms, m_nMode, m_nPieceTimer);
    if (!m_bRoomColours)
        NetWarning("match server: room %d's colour table %d %d %d %d does not fit GameMode %d; the match draws "
                   "colours of its own",
                   m_nRooms, m_nColours[0], m_nColours[1], m_nColours[2], m_nColours[3], m_nMode);
}

bool CLoopbackMatchServer::IsRoomColourTable() const
{
    const int* c = m_nColours;
    if (m_nMode == GAMEMODE_SMALL_BOARD)
        return ((c[0] == COLOR_PURPLE && c[1] == COLOR_ORANGE) || (c[0] == COLOR_ORANGE && c[1] == COLOR_PURPLE)) &&
               c[2] == -1 && c[3] == -1;
    bool seen[4] = {};
    for (int s = 0; s < 4; ++s)
    {
        if (c[s] < 0 || c[s] > 3 || seen[c[s]]) return false;
        seen[c[s]] = true;
    }
    // Two players of two colours each: a device's seats 0 and 2 (or 1 and 3) are one player's, whose colours
    // are two apart.
    if (m_nMode == GAMEMODE_TWO_PLAYERS) return c[2] == (c[0] + 2) % 4 && c[3] == (c[1] + 2) % 4;
    return true;
}

void CLoopbackMatchServer::GiveRoomColour(int seat, int roomSeat)
{
    if (!m_pHost || seat < 0 || seat >= CTessimServer::kSeatNum) return;
    if (m_bRoomColours && roomSeat >= 0 && roomSeat < CTessimServer::kSeatNum)
    {
        CRoomPlayerInfo* entries = m_pHost->m_RoomPlayers;
        int holder = -1;
        for (int s = 0; s < CTessimServer::kSeatNum; ++s)
            if (entries[s].m_nColor == m_nColours[roomSeat]) holder = s;
        if (holder >= 0 && holder != seat && !m_bColourGiven[holder])
            std::swap(entries[seat].m_nColor, entries[holder].m_nColor);
        else if (holder != seat)
            NetWarning("match server: room seat %d's colour is another device's; seat %d keeps colour %d",
                       roomSeat, seat, entries[seat].m_nColor);
    }
    m_bColourGiven[seat] = true;
}

void CLoopbackMatchServer::Announced(const MyIPAddress& from, const DMessageType::TSendClientIp& r)
{
    if (r.nInt4 < GAMEMODE_FOUR_COLORS || r.nInt4 > GAMEMODE_TEAMS)
    {
        NetWarning("match server: an announcement names GameMode %d; dropped", r.nInt4);
        return;
    }
    // A device seated in this room announces itself only for another room: it has left this one, and once
    // this room is over its announcement is taken as a new device's.
    if (SDevice* known = FindDevice(from))
    {
        known->heard = NetGetCurMTime();
        if (known->seated)
        {
            if (!known->left)
                NetConsole("match server: %s:%d announces itself for another room; it has left room %d",
                           from.getIP(), from.getUdpPort(), m_nRooms);
            known->left = true;
            if (const char* why = RoomOver())
                EndRoom(why);
            else
            {
                NetWarning("match server: no room for another device (%s:%d)", from.getIP(), from.getUdpPort());
                return;
            }
        }
    }
    // The room takes its GameMode, turn time and colours from its creator's announcement: a guest may announce
    // first, and knows the room's settings only as far as the lobby told it. A guest heard before the creator
    // waits, unanswered, until the creator comes.
    const bool opens = m_nMode < 0 && r.bFlag;
    if (opens) OpenRoom(r);
    if (m_nMode >= 0 && r.nInt4 != m_nMode)
    {
        NetWarning("match server: an announcement for GameMode %d while the room plays %d; dropped", r.nInt4,
                   m_nMode);
        return;
    }
    // The room's player count as its devices see it: the creator may announce before the others joined.
    const int players = std::max(1, std::min(r.nInt1, CTessimServer::kSeatNum));
    m_nPlayers = std::max(m_nPlayers, players);
    if (SDevice* known = FindDevice(from))
    {
        // An announcement repeated while the handshake is under way; the handshake goes on by itself.
        if (!known->greeted && m_pEngine && !IsPeerUp(from)) m_pEngine->Connection(from);
        return;
    }
    // Before the room opens one place stays free for its creator, and the creator that opens it always gets
    // in: guests that never finish their handshake cannot keep a room from opening.
    const int limit = m_nMode < 0 ? kMaxDevices - 1 : DeviceLimit();
    if (!opens && (m_bStarted || static_cast<int>(m_Devices.size()) >= limit))
    {
        NetWarning("match server: no room for another device (%s:%d)", from.getIP(), from.getUdpPort());
        return;
    }
    SDevice d;
    d.address = from;
    d.creator = r.bFlag;
    d.since = NetGetCurMTime();
    d.heard = d.since;
    // Room seat 0 is the creator's; a guest that names it (or none) keeps the colour of where it is seated.
    d.roomSeat = r.nInt11 >= (r.bFlag ? 0 : 1) && r.nInt11 < CTessimServer::kSeatNum ? r.nInt11 : -1;
    m_Devices.push_back(d);
    if (m_pEngine) m_pEngine->Connection(from);
}

int CLoopbackMatchServer::DeviceLimit() const
{
    // GameMode 1 and 2 are two players, each on a device of their own; 0 and 3 take a device a seat.
    return m_nMode == GAMEMODE_TWO_PLAYERS || m_nMode == GAMEMODE_SMALL_BOARD ? 2 : kMaxDevices;
}

int CLoopbackMatchServer::ExpectedDevices() const
{
    return m_nMode == GAMEMODE_TWO_PLAYERS || m_nMode == GAMEMODE_SMALL_BOARD ? 2 : m_nPlayers;
}

void CLoopbackMatchServer::ReadyReceived(const MyIPAddress& from, const DMessageType::TSendClientIp& r)
{
    SDevice* d = FindDevice(from);
    // Only a device that was greeted can have handed its link on; anything else is a stray or a replay.
    if (!d || !d->greeted)
    {
        NetWarning("match server: a ready record from %s:%d, which was not greeted; dropped", from.getIP(),
                   from.getUdpPort());
        return;
    }
    if (d->ready) return;
    d->ready = true;
    d->creator = r.bFlag;
}

void CLoopbackMatchServer::Greet(SDevice& device)
{
    // The first message reaches the device's one link, whose connection id is still -1 (byte 42 = 255);
    // payload byte 0 tells the device the GameMode, so it can make its seats.
    SMessageData m = SMessageData::Make(MSG_SELF_ID_S1, SMessageData::kNoSeat);
    m.payload[0] = static_cast<unsigned char>(m_nMode);
    m.payload[1] = static_cast<unsigned char>(m_nPieceTimer);
    m.connectionId = 255;
    unsigned char bytes[SMessageData::kSize];
    m.ToBytes(bytes);
    ContentDataPacket packet;
    packet.addInt(PACKET_GAME_DATA);
    DMessageType::TGameData data;
    data.nLength = SMessageData::kSize;
    packet.addDataContent(&data, DMessageType::TGameDataDesc);
    packet.addString(reinterpret_cast<const char*>(bytes), SMessageData::kSize);
    if (m_pEngine) m_pEngine->Send(device.address, &packet, 0, MESSAGE_RELIABLE_ORDERED, 0, 0);
    device.greeted = true;
    NetConsole("match server: greeted %s:%d", device.address.getIP(), device.address.getUdpPort());
}

bool CLoopbackMatchServer::SeatLink(const SDevice& device, int connectionId)
{
    CRecordingLink* link = new CRecordingLink(device.address, m_pEngine, m_nMode != GAMEMODE_TWO_PLAYERS);
    link->SetConnectionId(connectionId);
    const bool seated = device.creator ? m_pHost->AddDirectionConnectionHuman(link, connectionId)
                                       : m_pHost->AddServerConnection(link, connectionId);
    if (!seated)
    {
        // Kept until the room goes: deleting a link drops the device's peer, which its other link may use.
        m_Refused.emplace_back(link);
        return false;
    }
    for (int s = 0; s < CTessimServer::kSeatNum; ++s)
        if (m_pHost->GetConnection(s) == link)
        {
            // Where the match host found room in GameMode 0 and 3 need not be the device's seat in the room.
            const bool anywhere = m_nMode == GAMEMODE_FOUR_COLORS || m_nMode == GAMEMODE_TEAMS;
            GiveRoomColour(s, anywhere && !device.creator ? device.roomSeat : s);
            // Online seats never announce that they joined; being seated is joining.
            m_pHost->m_RoomPlayers[s].m_bFlag2 = 1;
            NetConsole("match server: %s:%d seated in seat %d with connection id %d", device.address.getIP(),
                       device.address.getUdpPort(), s, connectionId);
        }
    link->StartPalmus();
    return true;
}

void CLoopbackMatchServer::Seat(SDevice& device)
{
    if (m_nMode == GAMEMODE_TWO_PLAYERS)
    {
        device.ids[0] = device.creator ? 0 : 1;
        device.ids[1] = device.creator ? 2 : 3;
    }
    else
        device.ids[0] = 0;
    bool ok = true;
    for (int id : device.ids)
        if (id >= 0) ok = SeatLink(device, id) && ok;
    device.seated = ok;
    device.refused = !ok;
    device.heard = device.probed = NetGetCurMTime();
    if (!ok)
        NetWarning("match server: %s:%d finds its seats taken; it plays no part", device.address.getIP(),
                   device.address.getUdpPort());
}

void CLoopbackMatchServer::FillComputers()
{
    int cpu = 0;
    for (int s = 1; s < CTessimServer::kSeatNum; ++s)
        if (!m_pHost->HasLink(s)) ++cpu;
    int n = 0;
    for (int s = 1; s < CTessimServer::kSeatNum; ++s)
    {
        if (m_pHost->HasLink(s)) continue;
        CTessimClient* c = new CTessimClient();
        c->SetPlayerType(1);
        c->SetConnectionId(s);
        if (cpu > 1) c->SetCpuId(++n);
        c->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        m_Computers.emplace_back(c);
    }
    m_bComputersAdded = true;
}

ITessimSeatEndpoint* CLoopbackMatchServer::NewCpuClient(int seat)
{
    if (!m_pHost) return nullptr;
    CTessimClient* c = new CTessimClient();
    c->SetPlayerType(1);
    c->SetConnectionId(seat);
    m_Computers.emplace_back(c);
    return c;
}

void CLoopbackMatchServer::StartMatch()
{
    CTessimServer& host = *m_pHost;
    host.m_bRoomLocked = 1;
    host.StartGame();
    const int n = host.GetSeatCount();
    for (int i = 0; i < n; ++i)
    {
        // Places at the table as the hosting device's room gives them.
        const int colour = host.m_RoomPlayers[i].m_nColor;
        const int place = m_nMode == GAMEMODE_SMALL_BOARD
                              ? (colour == COLOR_PURPLE ? 1 : 3)
                              : ((colour - host.m_RoomPlayers[0].m_nColor + 3) % 4 + 4) % 4;
        host.SetClientColorSeat(i, colour, place);
        host.SetPlayerInfo(i, host.m_RoomPlayers[i]);
    }
    host.SetState(CTessimServer::SERVER_STATE_STARTGAME);
    m_bStarted = true;
    NetConsole("match server: the match of room %d starts", m_nRooms);
}

bool CLoopbackMatchServer::IsEnded() const
{
    const CTessimGame* game = m_pHost ? m_pHost->GetGame() : nullptr;
    return game && game->GetGameStateId() == CTessimGame::GAMESTATE_END;
}

void CLoopbackMatchServer::Heard(const MyIPAddress& from, int id)
{
    SDevice* d = FindDevice(from);
    if (!d) return;
    d->heard = NetGetCurMTime();
    // A device's seats say goodbye as they go (one quit a seat); a quit before the device is seated is a
    // stray, which the handshake's time limit deals with.
    if (id == MSG_CLIENT_QUIT_C1 && d->seated && !d->left)
    {
        d->left = true;
        NetConsole("match server: %s:%d left room %d", from.getIP(), from.getUdpPort(), m_nRooms);
    }
}

void CLoopbackMatchServer::ProbeDevices()
{
    if (!m_pHost) return;
    const unsigned now = NetGetCurMTime();
    for (SDevice& d : m_Devices)
    {
        if (!d.seated || d.left || NetElapsedMs(now, d.probed) <= kProbeEveryMs) continue;
        d.probed = now;
        // The match host stops its links' keep-alive at the end of the start and when a seat is lost; a
        // device answers a ping whether or not it runs one of its own, so the server asks on its own account.
        for (int s = 0; s < CTessimServer::kSeatNum; ++s)
        {
            CConnection* c = m_pHost->GetConnection(s);
            if (!c || c->GetConnectionType() != CConnection::CONNECTION_SOCKET || c->GetAddress() != d.address)
                continue;
            SMessageData ping;
            ping.Reset();
            ping.id = MSG_PALMUS_SEND;
            ping.seat = static_cast<signed char>(kProbeSeq);
            c->SendData(&ping, SMessageData::kSize, false);
            break;
        }
    }
}

const char* CLoopbackMatchServer::RoomOver() const
{
    if (!m_pHost) return nullptr;
    if (m_bStarted && IsEnded()) return "its match has ended";
    const unsigned now = NetGetCurMTime();
    int seated = 0, left = 0, silent = 0;
    for (const SDevice& d : m_Devices)
    {
        if (!d.seated) continue;
        ++seated;
        if (d.left)
            ++left;
        else if (NetElapsedMs(now, d.heard) > kSilenceLimitMs)
            ++silent;
    }
    if (seated > 0 && left == seated) return "its players have left";
    if (seated > 0 && left + silent == seated) return "its devices fell silent";
    if (!m_bStarted) return NetElapsedMs(now, m_nOpened) > kRoomLimitMs ? "it did not start in time" : nullptr;
    // The match host lost every device's link.
    for (int s = 0; s < CTessimServer::kSeatNum; ++s)
    {
        CConnection* c = m_pHost->GetConnection(s);
        if (c && c->GetConnectionType() == CConnection::CONNECTION_SOCKET && c->IsActive()) return nullptr;
    }
    return "its devices' links are gone";
}

void CLoopbackMatchServer::EndRoom(const char* why)
{
    NetConsole("match server: room %d is over: %s", m_nRooms, why);
    ResetRoom();
    if (!m_Last.state.empty()) m_Last.state[0] += std::string(" over: ") + why;
}

void CLoopbackMatchServer::ForgetStalledDevices()
{
    if (m_bStarted) return;
    const unsigned now = NetGetCurMTime();
    const size_t before = m_Devices.size();
    for (auto it = m_Devices.begin(); it != m_Devices.end();)
    {
        if (!it->seated && NetElapsedMs(now, it->since) > kHandshakeLimitMs)
        {
            NetWarning("match server: %s:%d did not finish its handshake in time; forgotten", it->address.getIP(),
                       it->address.getUdpPort());
            if (m_pEngine) m_pEngine->RemovePeer(it->address);
            it = m_Devices.erase(it);
        }
        else
            ++it;
    }
    if (before > 0 && m_Devices.empty() && m_pHost)
    {
        NetConsole("match server: room %d has no device left", m_nRooms);
        ResetRoom();
    }
}

void CLoopbackMatchServer::Update()
{
    // Guests heard before any room age as well.
    ForgetStalledDevices();
    if (!m_pHost) return;
    for (SDevice& d : m_Devices)
        if (!d.greeted && IsPeerUp(d.address)) Greet(d);
    int seated = 0;
    for (SDevice& d : m_Devices)
    {
        if (d.ready && !d.seated && !d.refused) Seat(d);
        seated += d.seated ? 1 : 0;
    }
    const bool fills = m_nMode == GAMEMODE_FOUR_COLORS || m_nMode == GAMEMODE_TEAMS;
    if (fills && !m_bComputersAdded && seated >= ExpectedDevices()) FillComputers();
    if (!m_bStarted && seated >= ExpectedDevices() && (!fills || m_bComputersAdded) &&
        m_pHost->IsReadyToGame() && m_pHost->IsAllClientConnection() && m_pHost->IsServerReadyToStartGame())
        StartMatch();
    m_pHost->Update();
    for (size_t i = 0; i < m_Computers.size(); ++i)
        m_Computers[i]->Update();
    if (m_bStarted)
    {
        const std::string board = BoardLine();
        const int used =
            static_cast<int>(board.size() - static_cast<size_t>(std::count(board.begin(), board.end(), '.')));
        if (!board.empty()) m_Boards[used] = board;
    }
    ProbeDevices();
    if (const char* why = RoomOver()) EndRoom(why);
}

std::vector<std::string> CLoopbackMatchServer::Describe() const
{
    // Between rooms, the last one as it was when it was over.
    if (!m_pHost && m_Devices.empty() && !m_Last.state.empty()) return m_Last.state;
    std::vector<std::string> out;
    char line[160];
    std::snprintf(line, sizeof line, "room %d mode %d timer %d players %d started %d ended %d", m_nRooms,
                  m_nMode, m_nPieceTimer, m_nPlayers, m_bStarted ? 1 : 0, IsEnded() ? 1 : 0);
    out.push_back(line);
    for (const SDevice& d : m_Devices)
    {
        std::snprintf(line, sizeof line, "device %s:%d creator %d greeted %d ready %d seated %d ids %d %d",
                      d.address.getIP(), d.address.getUdpPort(), d.creator ? 1 : 0, d.greeted ? 1 : 0,
                      d.ready ? 1 : 0, d.seated ? 1 : 0, d.ids[0], d.ids[1]);
        out.push_back(line);
    }
    if (m_pHost)
    {
        const CTessimGame* game = m_pHost->GetGame();
        std::snprintf(line, sizeof line, "host state %d game %d", m_pHost->GetServerState(),
                      game ? game->GetGameStateId() : -1);
        out.push_back(line);
    }
    if (m_pHost)
        for (int s = 0; s < CTessimServer::kSeatNum; ++s)
        {
            const CConnection* c = m_pHost->GetConnection(s);
            if (!c) continue;
            const bool socket = c->GetConnectionType() == CConnection::CONNECTION_SOCKET;
            std::snprintf(line, sizeof line, "seat %d %s %s:%d id %d colour %d", s,
                          socket ? "device" : "computer", c->GetAddress().getIP(),
                          c->GetAddress().getUdpPort(), c->GetConnectionId(),
                          m_pHost->m_RoomPlayers[s].m_nColor);
            out.push_back(line);
        }
    return out;
}

std::string CLoopbackMatchServer::MovesText() const
{
    if (!m_pHost) return m_Last.moves;
    CTessimGame* game = m_pHost->GetGame();
    if (!game) return std::string();
    // Every placement reaches every seat once; the first device's link has heard them all.
    const CRecordingLink* heard = nullptr;
    for (int s = 0; s < CTessimServer::kSeatNum && !heard; ++s)
        heard = dynamic_cast<const CRecordingLink*>(m_pHost->GetConnection(s));
    if (!heard) return std::string();
    // The rules checker's lines: G <match> <mode> <level> <seed>, M <match> <seat> <colour> <type> <variant>
    // <column> <row> <x>,<y> ..., E <match> <colour>:<score> ...
    char line[200];
    std::snprintf(line, sizeof line, "G 0 %d 1 0\n", m_nMode);
    std::string text = line;
    for (const SMsgPutPiece& p : heard->placements)
    {
        CTessimPlayerBase* owner = game->GetPlayerByColor(p.color);
        CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
        piece.SetColor(static_cast<E_COLOR>(p.color));
        piece.SetType(p.type);
        piece.SetVariant(p.variant);
        piece.SetPosX(p.x);
        piece.SetPosY(p.y);
        int n = std::snprintf(line, sizeof line, "M 0 %d %d %d %d %d %d", owner ? owner->m_nSeat : 0, p.color,
                              p.type, p.variant, p.x, p.y);
        SquerePos sq[kMaxPieceSquare];
        const int k = piece.GetBoardSquArray(sq);
        for (int i = 0; i < k && n < static_cast<int>(sizeof line) - 16; ++i)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d,%d", sq[i].x, sq[i].y);
        text += line;
        text += "\n";
    }
    text += "E 0";
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        if (game->m_players[i])
            text += " " + std::to_string(game->m_players[i]->m_eColor) + ":" +
                    std::to_string(game->m_players[i]->m_nScore);
    return text + "\n";
}

std::string CLoopbackMatchServer::BoardLine() const
{
    if (!m_pHost) return m_Last.board;
    CTessimGame* game = m_pHost ? m_pHost->GetGame() : nullptr;
    if (!game || !game->m_pBoard) return std::string();
    const CBoard& b = *game->m_pBoard;
    std::string line;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
        {
            const int c = b.GetCell(x, y);
            line += c < 0 ? '.' : static_cast<char>('0' + c);
        }
    return line;
}

std::vector<std::string> CLoopbackMatchServer::BoardHistory() const
{
    if (!m_pHost) return m_Last.boards;
    std::vector<std::string> out;
    for (const auto& b : m_Boards)
        out.push_back("B " + std::to_string(b.first) + " " + b.second);
    return out;
}
