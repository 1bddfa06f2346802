#include "Network/ClientStates.h"
#include "GamePlay/GamePlayHost.h"
#include "Network/DataPacket.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkHost.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Network/TessimServer.h"
#include "Sounds/ITessimSoundManagerInterface.h"

namespace
{
constexpr int kAppStateNetworkMatch = 3;
constexpr int kMatchMusic = 14;

bool Online()
{
    return GetSeatHost().GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE;
}
} // namespace

void CClientStateBase::SendData(void* msg, int len)
{
    if (m_pClient->GetConnection()) m_pClient->SendData(msg, len);
}

void CClientStateBase::SendId(int id)
{
    SMessageData m = SMessageData::Make(id, m_pClient->GetSelfId());
    SendData(&m, SMessageData::kSize);
}

// Connect

void CClientStateConnect::Begin()
{
    m_nCounter = 0;
    ISeatHost& host = GetSeatHost();
    if (Online()) return;
    if (!host.IsHost())
    {
        SendMyIp();
        return;
    }
    CDirectConnection* own = new CDirectConnection();
    own->SetEventHandler(m_pClient);
    m_pClient->SetConnection(own);
    if (CTessimServer* server = host.GetServer())
        server->DirectionConnect(own, m_pClient->m_nConnectionId, m_pClient->GetPlayerType());
    else
        NetWarning("seat: this device hosts, but there is no match host to seat it");
}

void CClientStateConnect::Update()
{
    ISeatHost& host = GetSeatHost();
    if (Online() || host.IsHost())
    {
        if (m_pClient->GetConnection()) m_pClient->SetState(CTessimClient::CLIENT_STATE_ROOM);
        return;
    }
    ++m_nCounter;
    if (!m_pClient->IsConnect())
    {
        if (m_nCounter % kJoinRequestEvery == 0) SendMyIp();
        return;
    }
    CSocketConnection* link = new CSocketConnection(m_pClient->m_HostAddress, host.GetNetworkEngine());
    link->SetEventHandler(m_pClient);
    link->SetConnectionId(m_pClient->m_nConnectionId);
    m_pClient->SetConnection(link);
    m_pClient->m_bInRoom = 1;
    m_pClient->SetState(CTessimClient::CLIENT_STATE_ROOM);
}

void CClientStateConnect::SendMyIp()
{
    if (Online()) return;
    SendJoinRequest(m_pClient);
}

void SendJoinRequest(CTessimClient* client)
{
    CNetworkEngine* engine = GetSeatHost().GetNetworkEngine();
    if (!engine || !client) return;
    const MyIPAddress local = engine->GetLocalAddr();
    DMessageType::TSendClientIp r;
    r.strAddress = local.getIP();
    r.nInt1 = local.getUdpPort();
    r.nInt2 = local.getBtPeerId();
    r.nInt3 = client->m_nConnectionId;
    r.nInt4 = GetSeatHost().GetCurGameMode();
    r.nInt6 = -1;
    ContentDataPacket p;
    p.addInt(PACKET_CLIENT_INFO);
    p.addDataContent(&r, DMessageType::TSendClientIpDesc);
    engine->Send(client->m_HostAddress, &p, 0, MESSAGE_UNRELIABLE, 0, 0);
}

// Room

void CClientStateRoom::Update()
{
    if (Online() || GetSeatHost().IsHost() || m_pClient->m_nSelfId >= 0) return;
    if (++m_nCounter % CClientStateConnect::kJoinRequestEvery == 0) SendJoinRequest(m_pClient);
}

int CClientStateRoom::OnRecvData(void* data, int)
{
    const SMessageData* msg = static_cast<const SMessageData*>(data);
    if (msg->id != MSG_START_GAME_S1) return 0;
    ISeatHost& host = GetSeatHost();
    if (host.GetLastAppState() != kAppStateNetworkMatch)
    {
        if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager()) s->StopMusic();
        host.SetAppState(kAppStateNetworkMatch);
    }
    m_pClient->SetState(CTessimClient::CLIENT_STATE_STARTGAME);
    return 1;
}

// StartGame

void CClientStateStartGame::Begin()
{
    m_bInited = 0;
    m_pClient->StartGame();
    SendId(MSG_START_GAME_C1);
}

void CClientStateStartGame::Update()
{
    if (m_bInited || !GetSeatHost().IsNetGameLoaded() || !m_pClient->GetGame()) return;
    m_pClient->GetGame()->InitGame();
    m_pClient->SetGameInited();
    m_bInited = 1;
    SMessageData m = SMessageData::Make(MSG_GAME_INITED_C1, m_pClient->GetSelfId());
    m_pClient->SendData(&m, SMessageData::kSize);
}

int CClientStateStartGame::OnRecvData(void* data, int len)
{
    const SMessageData* msg = static_cast<const SMessageData*>(data);
    if (msg->id == MSG_GAME_BEGIN_S1)
    {
        m_pClient->SetState(CTessimClient::CLIENT_STATE_RUNGAME);
        if (m_pClient->GetPlayerType() == 0)
        {
            ISeatHost& host = GetSeatHost();
            host.ChangeMenu(0, 0);
            if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
                s->PlayBackgroundMusic(kMatchMusic, false);
            host.SetNetGameRunning();
        }
        return 1;
    }
    CTessimGameClient* game = m_pClient->GetGame();
    return game ? game->OnRecvData(data, len) : 0;
}

// RunGame

void CClientStateRunGame::Begin()
{
    SendId(MSG_GAME_RUNNING_C1);
}

void CClientStateRunGame::Update()
{
    m_pClient->UpdateClientGame();
}

void CClientStateRunGame::Render()
{
    m_pClient->RenderClientGame();
}

int CClientStateRunGame::OnRecvData(void* data, int len)
{
    CTessimGameClient* game = m_pClient->GetGame();
    return game ? game->OnRecvData(data, len) : 0;
}
