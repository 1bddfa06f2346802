#include "Network/AppSeatHost.h"
#include "AppState/AppStateGame.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "Network/NetworkEngine.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Network/TessimServer.h"
#include "Pyrell/PyrellManager.h"
#include "TessimApp.h"
#include "iPhone/DeviceServices.h"
#include <cstring>

namespace
{
class CAppSeatHost : public ISeatHost
{
public:
    explicit CAppSeatHost(CTessimApp* app) : m_pApp(app) {}

    ModeSetting& Multi() { return m_pApp->m_ModeSetting[PLAYTYPE_MULTI]; }
    ModeSetting& Cur()
    {
        const int t = m_pApp->m_nPlayType;
        return m_pApp->m_ModeSetting[t >= 0 && t < PLAYTYPE_NUM ? t : PLAYTYPE_MULTI];
    }
    int GetMultiGameMode() override { return Multi().m_eGameMode; }
    void SetMultiGameMode(int mode) override { Multi().m_eGameMode = mode; }
    int GetMultiPieceTimer() override { return Multi().m_ePieceTimer; }
    void SetMultiPieceTimer(int timer) override { Multi().m_ePieceTimer = timer; }
    int GetCurGameMode() override { return Cur().m_eGameMode; }
    int GetCurGameLevel() override { return Cur().m_eGameLevel; }
    bool IsHost() override { return m_pApp->m_bHost != 0; }
    CNetworkEngine* GetNetworkEngine() override { return m_pApp->m_pNetworkEngine; }
    CTessimServer* GetServer() override { return m_pApp->m_pServer; }
    int GetPlayerIcon() override { return m_pApp->m_nIcon; }
    void GetPlayerName(unsigned short out[16]) override
    {
        // Online, the other players know this one by the login name, as the rooms and the ranking show it.
        const PyrellManager* online = m_pApp->m_pOnlineManager;
        if (GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE && online && online->m_szUserName[0])
        {
            char name[PyrellManager::kNameSize];
            std::memcpy(name, online->m_szUserName, sizeof name);
            name[sizeof name - 1] = 0;
            CMenu::_ConvertUTF8ToUnicode(out, name, 16);
            out[15] = 0;
            return;
        }
        for (int i = 0; i < 16; ++i)
            out[i] = m_pApp->m_OptionItems.m_szName[i];
        out[15] = 0;
    }
    bool IsMessageQueueEmpty() override
    {
        return !m_pApp->m_pMessageCenter || m_pApp->m_pMessageCenter->GetMessages().empty();
    }
    void ClearMessages() override
    {
        if (m_pApp->m_pMessageCenter) m_pApp->m_pMessageCenter->Clear();
    }
    void UpdateMessages(unsigned int ms) override
    {
        if (m_pApp->m_pMessageCenter) m_pApp->m_pMessageCenter->Update(ms);
    }
    void RenderMessages() override
    {
        if (m_pApp->m_pMessageCenter) m_pApp->m_pMessageCenter->Render();
    }
    bool IsNetGameLoaded() override { return m_pApp->m_bNetGameLoaded != 0; }
    bool IsNetGameRunning() override { return m_pApp->m_bNetGameRunning != 0; }
    void SetNetGameRunning() override { m_pApp->m_bNetGameRunning = 1; }
    void SetGameStarted() override { CAppStateGame::m_bGameStarted = true; }
    int GetLastAppState() override { return m_pApp->m_nAppState; }
    void SetAppState(int state) override { m_pApp->SetState(state); }
    CMenuFactory* Menus() { return Root::Get() ? Root::Get()->m_pMenuFactory : nullptr; }
    void ChangeMenu(int id, int arg) override
    {
        if (CMenuFactory* m = Menus()) m->DoChangeMenu(id, arg);
    }
    void UpdateMenu() override
    {
        if (CMenuFactory* m = Menus()) m->UpdateMenu();
    }
    void PaintMenu() override
    {
        if (CMenuFactory* m = Menus()) m->PaintMenu();
    }
    CTessimClient* GetHumanClient(int n) override { return m_pApp->GetHumanClient(n); }
    void ResetClientRender() override { m_pApp->ResetClientRender(); }
    void StartServerConnectionPalmus() override { m_pApp->StartServerConnectionPalmus(); }
    bool IsTapped() override
    {
        CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
        return pad && pad->IsClicked(0);
    }
    CMusicBox* GetMusicBox() override { return m_pApp->m_pMusicBox; }
    bool IsMusicBoxNeeded() override { return ::IsMusicBoxNeeded(); }
    unsigned int GetFrameTime() override { return m_pApp->GetTimeDiff(); }

    CTessimApp* m_pApp;
};

CAppSeatHost* g_pAppSeatHost = nullptr;
} // namespace

void InstallAppSeatHost(CTessimApp* app)
{
    UninstallAppSeatHost(nullptr);
    g_pAppSeatHost = new CAppSeatHost(app);
    SetSeatHost(g_pAppSeatHost);
}

void UninstallAppSeatHost(CTessimApp* app)
{
    if (!g_pAppSeatHost || (app && g_pAppSeatHost->m_pApp != app)) return;
    if (&GetSeatHost() == g_pAppSeatHost) SetSeatHost(nullptr);
    delete g_pAppSeatHost;
    g_pAppSeatHost = nullptr;
}

// The application's side of the seats.

namespace
{
CTessimClient* NewSeat(int type, int connectionId)
{
    CTessimClient* c = new CTessimClient();
    c->SetPlayerType(type);
    c->SetConnectionId(connectionId);
    return c;
}
} // namespace

void CTessimApp::ClientStart()
{
    ClientShutdown();
    const bool online = m_pNetworkEngine && m_pNetworkEngine->GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE;
    const int t = m_nPlayType >= 0 && m_nPlayType < PLAYTYPE_NUM ? m_nPlayType : PLAYTYPE_MULTI;
    const int mode = m_ModeSetting[t].m_eGameMode;
    int seats[2] = {-1, -1}, ids[2] = {-1, -1};
    if (online)
    {
        if (mode == GAMEMODE_TWO_PLAYERS)
        {
            seats[0] = ids[0] = m_bHost ? 0 : 1;
            seats[1] = ids[1] = m_bHost ? 2 : 3;
        }
        else
        {
            seats[0] = 0;
            ids[0] = -1;
        }
    }
    else if (m_bHost)
    {
        seats[0] = ids[0] = 0;
        if (mode == GAMEMODE_TWO_PLAYERS) seats[1] = ids[1] = 2;
    }
    else if (m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode == GAMEMODE_TWO_PLAYERS)
    {
        seats[0] = ids[0] = 1;
        seats[1] = ids[1] = 3;
    }
    else
        seats[0] = ids[0] = 0;
    for (int k = 0; k < 2; ++k)
        if (seats[k] >= 0)
        {
            m_pClients[seats[k]] = NewSeat(0, ids[k]);
            m_pClients[seats[k]]->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        }
    ResetClientRender();
}

void CTessimApp::ClientStartCpu()
{
    const int t = m_nPlayType >= 0 && m_nPlayType < PLAYTYPE_NUM ? m_nPlayType : PLAYTYPE_MULTI;
    const int mode = m_ModeSetting[t].m_eGameMode;
    if (mode == GAMEMODE_TWO_PLAYERS || mode == GAMEMODE_SMALL_BOARD || !m_pServer) return;
    int first = -1, last = -1;
    for (int s = 1; s < CTessimServer::kSeatNum; ++s)
        if (!m_pServer->HasLink(s))
        {
            if (first < 0)
                first = s;
            else
                last = s;
        }
    for (int s : {first, last})
        if (s >= 0 && !m_pClients[s])
        {
            m_pClients[s] = NewSeat(1, s);
            if (last >= 0) m_pClients[s]->SetCpuId(s == first ? 1 : 2);
            m_pClients[s]->SetState(CTessimClient::CLIENT_STATE_CONNECT);
        }
}

CTessimClient* CTessimApp::NewCpuClient(int seat)
{
    if (seat < 0 || seat >= CLIENT_NUM) return nullptr;
    int slot = m_pClients[seat] ? -1 : seat;
    for (int i = 0; i < CLIENT_NUM && slot < 0; ++i)
        if (!m_pClients[i]) slot = i;
    // Every slot holds a seat of this device: there is none to give the lost one to.
    if (slot < 0) return nullptr;
    m_pClients[slot] = NewSeat(1, seat);
    return m_pClients[slot];
}

void CTessimApp::ClientShutdown()
{
    for (CTessimClient*& c : m_pClients)
    {
        delete c;
        c = nullptr;
    }
}

void CTessimApp::ClientUpdate()
{
    for (CTessimClient* c : m_pClients)
        if (c) c->Update();
}

void CTessimApp::ClientRander()
{
    for (CTessimClient* c : m_pClients)
        if (c && c->MustRender())
        {
            c->Render();
            return;
        }
}

void CTessimApp::ResetClientRender()
{
    CTessimClient* humans[2] = {GetHumanClient(0), nullptr};
    if (m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode == GAMEMODE_TWO_PLAYERS) humans[1] = GetHumanClient(1);
    CTessimClient* chosen = nullptr;
    for (CTessimClient* h : humans)
        if (h && !chosen && h->IsCurrentPlayerControl()) chosen = h;
    for (CTessimClient* h : humans)
        if (h && !chosen && h->MustRender()) chosen = h;
    if (!chosen) chosen = humans[0] ? humans[0] : humans[1];
    for (CTessimClient* c : m_pClients)
        if (c) c->SetMustRender(c == chosen);
}

void CTessimApp::StartServerConnectionPalmus()
{
    if (!m_pServer || (m_pNetworkEngine && m_pNetworkEngine->GetStyle() == ENV::MULTI_PLAYER_STYLE_ONLINE))
        return;
    for (int i = 0; i < CTessimServer::kSeatNum; ++i)
        if (CConnection* c = m_pServer->GetConnection(i)) c->StartPalmus();
}
