#include "Network/AppMatchHost.h"
#include "Common/Root.h"
#include "MenuFactory.h"
#include "Network/TessimClient.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

namespace
{
std::function<ITessimSeatEndpoint*(int)>& CpuSeatFactory()
{
    static std::function<ITessimSeatEndpoint*(int)> factory;
    return factory;
}
constexpr int kJoinRoomSound = 14;
// The services of the running host, installed while it exists.
CAppMatchHostServices* g_pAppServices = nullptr;
} // namespace

void CAppMatchHostServices::SetCpuSeatFactory(std::function<ITessimSeatEndpoint*(int)> factory)
{
    CpuSeatFactory() = std::move(factory);
}

int CAppMatchHostServices::GetGameMode()
{
    const int t = m_pApp->m_nPlayType;
    return t >= 0 && t < PLAYTYPE_NUM ? m_pApp->m_ModeSetting[t].m_eGameMode : 0;
}

int CAppMatchHostServices::GetPieceTimer()
{
    return m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer;
}

int CAppMatchHostServices::GetGameLevel()
{
    const int t = m_pApp->m_nPlayType;
    return t >= 0 && t < PLAYTYPE_NUM ? m_pApp->m_ModeSetting[t].m_eGameLevel : 1;
}

bool CAppMatchHostServices::IsHost()
{
    return m_pApp->m_bHost != 0;
}

bool CAppMatchHostServices::IsRoomOpen()
{
    Root* root = Root::Get();
    return root && root->m_pMenuFactory && root->m_pMenuFactory->m_bRoomOpen;
}

CNetworkEngine* CAppMatchHostServices::GetNetworkEngine()
{
    return m_pApp->m_pNetworkEngine;
}

void CAppMatchHostServices::PlayJoinSound()
{
    if (m_pApp->m_pSoundManager) m_pApp->m_pSoundManager->PlaySoundEffect(kJoinRoomSound, 1.0f, false);
}

ITessimSeatEndpoint* CAppMatchHostServices::NewCpuClient(int seat)
{
    // A factory installed by a caller wins; otherwise the application makes the seat itself.
    if (CpuSeatFactory()) return CpuSeatFactory()(seat);
    return m_pApp->NewCpuClient(seat);
}

// The application's side of the host's life.

void CTessimApp::ServerStart()
{
    ServerShutdown();
    g_pAppServices = new CAppMatchHostServices(this);
    SetMatchHostServices(g_pAppServices);
    m_pServer = new CTessimServer();
    m_pServer->InitPlayerInfo();
    m_pServer->SetState(CTessimServer::SERVER_STATE_INIT);
}

void CTessimApp::ServerUpdate()
{
    if (m_pServer) m_pServer->Update();
}

void CTessimApp::ServerShutdown()
{
    // The host says goodbye on its links while the services (and the network engine) are still there.
    delete m_pServer;
    m_pServer = nullptr;
    if (g_pAppServices && &GetMatchHostServices() == g_pAppServices) SetMatchHostServices(nullptr);
    delete g_pAppServices;
    g_pAppServices = nullptr;
}
