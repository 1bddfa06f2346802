/*
 * Runs the match host's states. Init moves local styles straight to Room. Room observes the engine
 * for seat requests and queues the ones that pass its admission rules; it also announces the room
 * on a timer, seats a queued request once the engine reports its link, ages out stale requests and
 * reports one dead seat per update. StartGame sends a start message to every seat and collects
 * three acknowledgement kinds per seat; it sends begin once the first two are complete and
 * switches to Run when the third is. Run hands frame updates and messages to the host's game.
 */
#include "Network/ServerStates.h"
#include "Network/NetworkHost.h"
#include "Network/TessimGame.h"
#include "Network/TessimServer.h"
#include <cstring>

CServerStateBase::CServerStateBase(CTessimServer* server)
    : CStateBase(server), m_nStateId(0), m_pServer(server)
{
}

// The base state takes no message, so a message stays queued on its link until a state that
// handles it is current.
int CServerStateBase::OnRecvData(void*, int)
{
    return 0;
}

// Init

void CServerStateInit::Update()
{
    // Only non-online styles leave Init from here; in online style the state stays as it is until
    // something else switches it.
    if (m_pServer->GetStyle() != ENV::MULTI_PLAYER_STYLE_ONLINE)
        m_pServer->SetState(CTessimServer::SERVER_STATE_ROOM);
}

// Room

CServerStateRoom::CServerStateRoom(CTessimServer* server)
    : CServerStateBase(server), CPacketObserver(PACKET_CLIENT_INFO), m_nLastBroadcast(NetGetCurMTime()),
      m_nObserverId(-1), m_pObservedEngine(nullptr)
{
}

CServerStateRoom::~CServerStateRoom()
{
    // The host is going: every seat hears that the room closes.
    SMessageData bye = SMessageData::Make(MSG_SERVER_LEAVE, 255);
    for (int i = 0; i < CTessimServer::kSeatNum; ++i)
        if (CConnection* c = m_pServer->GetConnection(i)) c->SendData(&bye, SMessageData::kSize, true);
    // The observer is removed before the queue is cleared, so the engine no longer holds this
    // state as an observer once it is gone.
    Unregister();
    m_Pending.clear();
}

void CServerStateRoom::Unregister()
{
    // The id is removed only from the engine it was registered with, and both fields are reset, so
    // a second call does nothing.
    if (m_pObservedEngine && m_nObserverId >= 0) m_pObservedEngine->RemovePacketObserver(m_nObserverId);
    m_pObservedEngine = nullptr;
    m_nObserverId = -1;
}

void CServerStateRoom::Begin()
{
    // Restarting the timer delays the first announcement by kBroadcastMs after the room begins.
    m_nLastBroadcast = NetGetCurMTime();
    // Dropping any earlier registration first means a repeated Begin never leaves two observer ids
    // on an engine.
    Unregister();
    if (CNetworkEngine* engine = m_pServer->GetEngine())
    {
        m_nObserverId = engine->AddPacketObserver(this);
        m_pObservedEngine = engine;
    }
}

void CServerStateRoom::End()
{
    Unregister();
    m_pServer->StopPalmus();
}

MyIPAddress CServerStateRoom::AddressOf(const DMessageType::TSendClientIp& r)
{
    MyIPAddress a;
    a.setIP(r.strAddress.c_str());
    // nInt1 carries the UDP port and nInt2 the Bluetooth peer id; OnReceivePacket overwrites both,
    // and the IP, from the packet's source.
    a.setUdpPort(r.nInt1);
    a.setBtPeerId(r.nInt2);
    return a;
}

bool CServerStateRoom::IsSameDevice(const MyIPAddress& a, const MyIPAddress& b) const
{
    // Under Bluetooth only the peer id decides, so two addresses that differ in IP or port still
    // count as one device; other styles compare the whole address.
    if (m_pServer->GetStyle() == ENV::MULTI_PLAYER_STYLE_BLUETOOTH) return a.getBtPeerId() == b.getBtPeerId();
    return a == b;
}

void CServerStateRoom::Update()
{
    CNetworkEngine* engine = m_pServer->GetEngine();
    const ENV::MULTI_PLAYER_STYLE style = m_pServer->GetStyle();
    const int mode = m_pServer->GetGameMode();
    // 1. Announcement.
    const unsigned now = NetGetCurMTime();
    // Announces at most once per kBroadcastMs, and not at all once every player is connected; the
    // timer restarts even when the style, the room or a missing engine stopped the broadcast.
    if (NetElapsedMs(now, m_nLastBroadcast) > kBroadcastMs && !m_pServer->IsAllNetPlayerConnect())
    {
        if (style != ENV::MULTI_PLAYER_STYLE_ONLINE && GetMatchHostServices().IsRoomOpen() && engine)
        {
            // The count announced is the queued requests plus the linked seats, capped per mode.
            // For example, on the small board one queued request and two linked seats give 3,
            // which is announced as 2.
            int count = static_cast<int>(m_Pending.size());
            for (int i = 0; i < CTessimServer::kSeatNum; ++i)
                count += m_pServer->HasLink(i) ? 1 : 0;
            const int cap = mode == GAMEMODE_SMALL_BOARD ? 2 : 4;
            engine->BroadcastServer(count > cap ? cap : count, false);
        }
        m_nLastBroadcast = now;
    }
    // 2. Admission of requests whose link is up.
    if (engine)
    {
        for (auto it = m_Pending.begin(); it != m_Pending.end();)
        {
            const MyIPAddress address = AddressOf(*it);
            bool seated = false;
            // A request waits until the engine reports a link to its address. A socket connection
            // is then built for it, with the server as its event handler and the request's nInt3
            // as its connection id.
            if (engine->IsConnection(address))
            {
                CSocketConnection* link = new CSocketConnection(address, engine);
                link->SetEventHandler(m_pServer);
                link->SetConnectionId(it->nInt3);
                // If the server refuses the seat, the connection is deleted and the request stays
                // queued, to be tried again next update or aged out.
                if (m_pServer->AddServerConnection(link, it->nInt3))
                {
                    link->StartPalmus();
                    seated = true;
                }
                else
                    delete link;
            }
            if (seated)
                it = m_Pending.erase(it);
            else
                ++it;
            // Under Bluetooth only the front request is looked at in each update, whether or not
            // it was seated.
            if (style == ENV::MULTI_PLAYER_STYLE_BLUETOOTH) break;
        }
    }
    // 3. Ageing.
    UpdateClientInfo();
    // 4. Dead seats.
    UpdateServerConnection();
}

void CServerStateRoom::UpdateClientInfo()
{
    const unsigned now = NetGetCurMTime();
    for (auto it = m_Pending.begin(); it != m_Pending.end();)
    {
        // A clock set back restarts the wait instead of keeping the request for ever.
        if (NetClockWentBack(now, it->nQueuedAt)) it->nQueuedAt = now;
        // A request with no link after kMaxRequestAgeMs is dropped; a device that asks again is
        // queued anew by AddClientInfo.
        if (NetElapsedMs(now, it->nQueuedAt) > kMaxRequestAgeMs)
            it = m_Pending.erase(it);
        else
            ++it;
    }
}

void CServerStateRoom::UpdateServerConnection()
{
    for (int seat = 0; seat < CTessimServer::kSeatNum; ++seat)
    {
        CConnection* c = m_pServer->GetConnection(seat);
        // Only the first seat that has a connection but is no longer active is handled. The server
        // is flagged to remove that seat and the other seats are told it left, and the return
        // leaves any further dead seat to a later update.
        if (!c || c->IsActive()) continue;
        m_pServer->m_bRemovePending = 1;
        m_pServer->m_nRemoveSeat = seat;
        SMessageData leave = SMessageData::Make(MSG_CLIENT_LEAVE, seat);
        m_pServer->SendToOthers(seat, leave, false);
        return;
    }
}

void CServerStateRoom::OnReceivePacket(ContentDataPacket* packet)
{
    if (!packet) return;
    DMessageType::TSendClientIp r;
    if (!packet->getDataContent(&r, DMessageType::TSendClientIpDesc)) return;
    const int mode = m_pServer->GetGameMode();
    // Requests made for a different game mode than the host's are ignored.
    if (r.nInt4 != mode) return;
    // Where the request came from is the packet's source, not what it says of itself.
    r.strAddress = packet->getIP();
    r.nInt1 = packet->getPort();
    r.nInt2 = packet->getPeerId();
    const MyIPAddress address = AddressOf(r);
    // A request that is already seated or queued, or that has no seat left, is dropped without
    // reply.
    if (IsConnectionAdded(address, r.nInt3)) return;
    // In Bluetooth two-player play, every request must come from one device, and that device may
    // hold seat 1 and seat 3 but neither seat twice. For example, with seat 1 linked to device A,
    // a request from A for seat 3 passes, while A asking for seat 1 again, or any request from
    // device B, is refused.
    if (m_pServer->GetStyle() == ENV::MULTI_PLAYER_STYLE_BLUETOOTH && mode == GAMEMODE_TWO_PLAYERS)
    {
        if (!m_Pending.empty())
        {
            if (!IsSameDevice(address, AddressOf(m_Pending.front()))) return;
            if (r.nInt3 == 1 && m_pServer->HasLink(1)) return;
            if (r.nInt3 == 3 && m_pServer->HasLink(3)) return;
        }
        if (CConnection* one = m_pServer->GetConnection(1))
        {
            if (!IsSameDevice(address, one->GetAddress()) || r.nInt3 == 1) return;
        }
        // Seat 3 belongs with seat 1: another device on it, or the same request again, is refused too.
        if (CConnection* three = m_pServer->GetConnection(3))
        {
            if (!IsSameDevice(address, three->GetAddress()) || r.nInt3 == 3) return;
        }
    }
    // A locked room takes no new requests; this is checked after all the other rules.
    if (m_pServer->m_bRoomLocked) return;
    AddClientInfo(r);
}

void CServerStateRoom::AddClientInfo(const DMessageType::TSendClientIp& record)
{
    // A request that matches a queued one in IP, port, peer id and connection id is not queued
    // twice, so its queue time is not renewed.
    for (const DMessageType::TSendClientIp& q : m_Pending)
        if (q.strAddress == record.strAddress && q.nInt1 == record.nInt1 && q.nInt2 == record.nInt2 &&
            q.nInt3 == record.nInt3)
            return;
    // The admission rules already keep the queue within the free seats; this bound holds whatever a
    // datagram claims of itself.
    if (m_Pending.size() >= kMaxPending) return;
    SPendingRequest request;
    static_cast<DMessageType::TSendClientIp&>(request) = record;
    // The queue time starts the ageing that UpdateClientInfo applies.
    request.nQueuedAt = NetGetCurMTime();
    m_Pending.push_back(request);
    // A device asking again after its earlier request aged may have its link up by now: it is seated at the
    // next update, without a new handshake that would reset the link under it.
    CNetworkEngine* engine = m_pServer->GetEngine();
    if (engine && !engine->IsConnection(AddressOf(record))) engine->Connection(AddressOf(record));
}

bool CServerStateRoom::IsConnectionAdded(const MyIPAddress& address, int connectionId)
{
    const int mode = m_pServer->GetGameMode();
    // In four-colour and teams modes, a request is refused when its device already holds a seat or
    // a queued request, or when the queued requests fill every seat without a link. For example,
    // with two unlinked seats and two requests queued from other devices, free ends at 0 and a
    // third device is refused.
    if (mode == GAMEMODE_FOUR_COLORS || mode == GAMEMODE_TEAMS)
    {
        for (int i = 0; i < CTessimServer::kSeatNum; ++i)
            if (CConnection* c = m_pServer->GetConnection(i))
                if (IsSameDevice(c->GetAddress(), address)) return true;
        int free = 0;
        for (int i = 0; i < CTessimServer::kSeatNum; ++i)
            free += m_pServer->HasLink(i) ? 0 : 1;
        for (const DMessageType::TSendClientIp& q : m_Pending)
        {
            if (IsSameDevice(AddressOf(q), address)) return true;
            --free;
        }
        return free <= 0;
    }
    // The small board takes one guest: a request is refused while any request is queued or seat 1
    // is linked.
    if (mode == GAMEMODE_SMALL_BOARD) return !m_Pending.empty() || m_pServer->HasLink(1);
    if (mode == GAMEMODE_TWO_PLAYERS)
    {
        // For Bluetooth two-player play, admission is left to the device rules in OnReceivePacket.
        if (m_pServer->GetStyle() == ENV::MULTI_PLAYER_STYLE_BLUETOOTH) return false;
        // Otherwise at most one request may be queued, and only a request from the same IP and
        // port may follow it. After that, a request for seat 1 or seat 3 passes only while that
        // seat is unlinked; other connection ids pass.
        if (m_Pending.size() > 1) return true;
        if (m_Pending.size() == 1)
        {
            const DMessageType::TSendClientIp& q = m_Pending.front();
            if (q.strAddress != address.getIP() || q.nInt1 != address.getUdpPort()) return true;
        }
        if (connectionId == 1) return m_pServer->HasLink(1);
        if (connectionId == 3) return m_pServer->HasLink(3);
        return false;
    }
    return false;
}

// StartGame

CServerStateStartGame::~CServerStateStartGame()
{
    FreeRecords();
}

void CServerStateStartGame::FreeRecords()
{
    delete m_pAck11;
    delete m_pAck13;
    delete m_pAck14;
    m_pAck11 = m_pAck13 = m_pAck14 = nullptr;
}

void CServerStateStartGame::Begin()
{
    FreeRecords();
    // Creates three sets of per-seat flags, one per acknowledgement kind, sized to the current
    // seat count; FreeRecords runs first, so a repeated Begin does not keep the earlier sets.
    const int seats = m_pServer->GetSeatCount();
    m_pAck11 = new SSeatFlags(seats);
    m_pAck13 = new SSeatFlags(seats);
    m_pAck14 = new SSeatFlags(seats);
    m_bBeginSent = 0;
    for (int i = 0; i < seats; ++i)
    {
        SMessageData m = SMessageData::Make(MSG_START_GAME_S1, i);
        m_pServer->SendData(i, &m, SMessageData::kSize);
    }
    // The host's game starts only after every seat has been sent its start message.
    if (CTessimGame* game = m_pServer->GetGame()) game->StartGame();
}

void CServerStateStartGame::End()
{
    FreeRecords();
}

int CServerStateStartGame::OnRecvData(void* data, int)
{
    const SMessageData* msg = static_cast<const SMessageData*>(data);
    // Without records, that is before Begin or after End, no message is taken, so each stays
    // queued on its link.
    if (!m_pAck11) return 0;
    switch (msg->id)
    {
    case MSG_START_GAME_C1:
        // Each acknowledgement marks the seat its sender gave; these three kinds are the only
        // messages this state takes.
        m_pAck11->Set(msg->seat);
        return 1;
    case MSG_GAME_INITED_C1:
        m_pAck13->Set(msg->seat);
        return 1;
    case MSG_GAME_RUNNING_C1:
        m_pAck14->Set(msg->seat);
        return 1;
    default:
        return 0;
    }
}

void CServerStateStartGame::Update()
{
    if (!m_pAck11) return;
    // Begin is sent once, when every seat has acknowledged both the start and the initialisation;
    // m_bBeginSent stops later updates from sending it again.
    if (!m_bBeginSent && m_pAck11->All() && m_pAck13->All())
    {
        for (int i = 0; i < m_pServer->GetSeatCount(); ++i)
        {
            SMessageData m = SMessageData::Make(MSG_GAME_BEGIN_S1, i);
            m_pServer->SendData(i, &m, SMessageData::kSize);
        }
        m_bBeginSent = 1;
    }
    // The switch to Run waits only for every seat's running acknowledgement, checked on each
    // update.
    if (m_pAck14->All()) m_pServer->SetState(CTessimServer::SERVER_STATE_RUN);
}

// Run

void CServerStateRun::Update()
{
    m_pServer->UpdateGame();
}

int CServerStateRun::OnRecvData(void* msg, int len)
{
    CTessimGame* game = m_pServer->GetGame();
    // Without a game, messages are not taken and stay queued on their links.
    return game ? game->OnRecvData(msg, len) : 0;
}
