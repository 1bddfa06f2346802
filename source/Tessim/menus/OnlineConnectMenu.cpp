/*
 * Announces this device to the match server and waits for the server's first message. That
 * message's game mode starts the app's clients, and the connection is handed to this device's seat
 * clients. Each frame, `Update` goes through these steps in order: the time limit, the lobby
 * check, pumping the clients once handed over, pumping the pending connection, and otherwise
 * either opening a socket connection once the engine reports the server or re-announcing. The menu
 * owns `m_pConnection` until `OnRecvData` hands it over; OnEnter, a time-out and the destructor
 * delete any connection still held.
 */
#include "menus/OnlineConnectMenu.h"

#include "Account/TolvexLogin.h"
#include "GameDefine.h"
#include "GameSetting.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Network/DataPacket.h"
#include "Network/MessageData.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

namespace
{
// Yields null when there is no root object, so every caller checks it.
PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

CNetworkEngine* Engine()
{
    Root* root = Root::Get();
    return root ? root->m_pNetworkEngine : nullptr;
}

// A client record to the match server (the engine's online style sends every packet there).
void SendRecord(const DMessageType::TSendClientIp& r, MESSAGE_RELIABILITY reliability)
{
    CNetworkEngine* engine = Engine();
    // Without a network engine the record is dropped silently, and callers cannot tell.
    if (!engine) return;
    ContentDataPacket p;
    p.addInt(PACKET_CLIENT_INFO);
    p.addDataContent(&r, DMessageType::TSendClientIpDesc);
    engine->Send(MyIPAddress(), &p, 0, reliability, 0, 0);
}
} // namespace

CTestServerJoinRoomMenu::CTestServerJoinRoomMenu(CMenuFactory* factory)
    : CMenu(factory), m_pConnection(nullptr), m_nStartTime(0), m_nLastSendTime(0), m_bConnected(0)
{
    m_nItemCount = 2;
    m_bShowNext = 0;
    m_bShowBack = 0;
    m_bAltBackground = 1;
}

CTestServerJoinRoomMenu::~CTestServerJoinRoomMenu()
{
    delete m_pConnection;
}

void CTestServerJoinRoomMenu::SendMyIp()
{
    PyrellManager* manager = Manager();
    DMessageType::TSendClientIp r;
    // Without an online manager the player count goes out as 0.
    r.nInt1 = manager ? manager->GetGamePlayerNum() : 0;
    // A play type outside [0, PLAYTYPE_NUM) reads the multiplayer setting instead, which keeps the
    // index inside the array.
    r.nInt4 = m_pApp
                  ->m_ModeSetting[m_pApp->m_nPlayType >= 0 && m_pApp->m_nPlayType < PLAYTYPE_NUM
                                      ? m_pApp->m_nPlayType
                                      : PLAYTYPE_MULTI]
                  .m_eGameMode;
    r.nInt5 = m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer;
    // The room's four seat colours, then this player's seat in the room, so that the match server gives
    // each seat the colour the waiting room showed.
    int* colours[4] = {&r.nInt7, &r.nInt8, &r.nInt9, &r.nInt10};
    for (int i = 0; i < 4; ++i)
        *colours[i] = manager ? manager->m_nSeatColour[i] : -1;
    // Any seat outside 0..3, or no manager, is sent as -1.
    r.nInt11 = manager && manager->m_nOwnSeat >= 0 && manager->m_nOwnSeat < 4 ? manager->m_nOwnSeat : -1;
    r.bFlag = m_pApp->m_bHost != 0;
    // Unreliable is enough, because Update repeats this record every 6 s until a connection
    // exists.
    SendRecord(r, MESSAGE_UNRELIABLE);
}

void CTestServerJoinRoomMenu::SendClientReady()
{
    DMessageType::TSendClientIp r;
    // The ready record carries -1 in its first and third ints; it is sent once, so it goes
    // reliable.
    r.nInt1 = -1;
    r.nInt2 = kReadyMark;
    r.nInt3 = -1;
    r.bFlag = m_pApp->m_bHost != 0;
    SendRecord(r, MESSAGE_RELIABLE);
}

void CTestServerJoinRoomMenu::OnEnter()
{
    ++m_nEnterCount;
    // Any connection left from an earlier visit is dropped, so Update starts again by looking for
    // the server.
    delete m_pConnection;
    m_pConnection = nullptr;
    m_bConnected = 0;
    // The first announcement goes out at once; both timers start now, so the next repeat is due 6
    // s later and the limit runs out 40 s later.
    SendMyIp();
    m_nTouchList = 0;
    m_nStartTime = m_nLastSendTime = GetMenuHost().GetCurMTime();
    // The server address starts as a default address and takes the IP and UDP port the engine
    // holds, when there is an engine.
    m_ServerAddress = MyIPAddress();
    if (CNetworkEngine* engine = Engine())
    {
        m_ServerAddress.setIP(engine->m_strMatchServerIp.c_str());
        m_ServerAddress.setUdpPort(engine->m_nMatchServerPort);
    }
    // The indicator stays up until the first message is handled or the time runs out.
    ShowIndicator(260, 210);
    m_pApp->m_nAutoStartMode = 0;
}

void CTestServerJoinRoomMenu::OnExit()
{
    // Unmatched exits neither take the count below zero nor hide the indicator again.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    HideIndicator();
}

void CTestServerJoinRoomMenu::Update()
{
    CMenu::Update();
    // Nothing advances while a panel shows or while another menu is current.
    if (m_bPanel || m_pFactory->GetCurMenu() != this) return;
    const unsigned now = GetMenuHost().GetCurMTime();
    // The subtraction is unsigned, so it stays right across a wrap of the ms clock; for example,
    // start 10000 and now 50001 give 40001, which ends the wait.
    if (now - m_nStartTime > kTimeLimitMs)
    {
        // Nothing began in time: the online session ends here.
        if (PyrellManager* manager = Manager())
        {
            if (manager->m_lobby) manager->m_lobby->mpSendDisconnect();
            if (manager->m_pLogin) manager->m_pLogin->SendLogout();
        }
        m_pApp->ClientShutdown();
        delete m_pConnection;
        m_pConnection = nullptr;
        m_bConnected = 0;
        // Panel 421 is shown, and popping it returns to the multiplayer menu through
        // OnPopPanelState.
        PushPanelState(421);
        HideIndicator();
        return;
    }
    // The lobby check may push its own panel and end the session; in that case this frame stops
    // here.
    UpdateLobbyConnectionStatus();
    if (m_bPanel) return;
    if (m_bConnected)
    {
        // After the handover the menu only runs the app's clients.
        m_pApp->ClientUpdate();
        return;
    }
    if (m_pConnection)
    {
        m_pConnection->Update();
        return;
    }
    CNetworkEngine* engine = Engine();
    // Once the engine reports a link to the server, a socket connection is created with this menu
    // as its handler, so the first message arrives in OnRecvData.
    if (engine && engine->IsConnection(m_ServerAddress))
    {
        m_pConnection = new CSocketConnection(m_ServerAddress, engine);
        m_pConnection->SetEventHandler(this);
    }
    else if (now - m_nLastSendTime > kAnnounceEveryMs)
    {
        SendMyIp();
        m_nLastSendTime = now;
    }
}

int CTestServerJoinRoomMenu::OnRecvData(void* data, int len)
{
    // Every path returns 1; short data, null data or data arriving without a pending connection is
    // ignored.
    if (!data || len < SMessageData::kSize || !m_pConnection) return 1;
    const SMessageData* msg = static_cast<const SMessageData*>(data);
    // The byte is read unsigned, so no value can turn negative and slip past the range check.
    const int mode = static_cast<unsigned char>(msg->payload[0]);
    // A mode the game does not have cannot seat anybody: the message is dropped and the time limit runs on.
    if (mode > GAMEMODE_TEAMS) return 1;
    m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = mode;
    m_pApp->m_nPlayType = PLAYTYPE_MULTI;
    m_pApp->m_bSingleGame = 0;
    m_pApp->ClientStart();
    // Ownership of the pending connection leaves the menu here: from now on it goes to a seat
    // client or is deleted.
    CConnection* first = m_pConnection;
    m_pConnection = nullptr;
    CTessimClient* seat0 = m_pApp->GetHumanClient(0);
    if (mode == GAMEMODE_TWO_PLAYERS)
    {
        const bool host = m_pApp->m_bHost != 0;
        // In two-player mode, this device takes two seats over two connections to the same server:
        // the host uses ids 0 and 2, and a guest uses 1 and 3.
        first->SetConnectionId(host ? 0 : 1);
        CSocketConnection* second = new CSocketConnection(m_ServerAddress, Engine());
        second->SetConnectionId(host ? 2 : 3);
        CTessimClient* seat1 = m_pApp->GetHumanClient(1);
        if (seat1)
        {
            second->SetEventHandler(seat1);
            seat1->SetConnection(second);
        }
        else
            delete second;
    }
    if (seat0)
    {
        first->SetEventHandler(seat0);
        seat0->SetConnection(first);
    }
    else
        delete first;
    // The flag is set first, so from the next frame Update only runs the clients.
    m_bConnected = 1;
    SendClientReady();
    HideIndicator();
    return 1;
}

void CTestServerJoinRoomMenu::OnPopPanelState()
{
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
    // The start time is reset as well, so the 40 s limit counts afresh from now.
    m_nStartTime = GetMenuHost().GetCurMTime();
}

void CTestServerJoinRoomMenu::DrawItems()
{
    // Outside the menu state the panel comes from the game sprite sheet.
    if (MenuCommon::IsMenuState())
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
    else
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 12, 17, 120);
    MenuPaint::DrawTextId(0, 234, 160, 170, 1);
    CMenu::DrawItems();
}
