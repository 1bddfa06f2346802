#pragma once
// Menu 36, between an online waiting room and the match: it announces this player to the match server the
// lobby named, waits for the server's first message, hands the connection to this device's seat endpoints
// and runs them until the match begins. The match must begin within 40 s of entering, or the online
// session ends and the player is sent back to the multiplayer menu.
#include "Menu.h"
#include "Network/Connection.h"
#include "Network/MyIPAddress.h"

class CTestServerJoinRoomMenu : public CMenu, public CConnectionEventHandler
{
public:
    static constexpr unsigned kTimeLimitMs = 40000;
    static constexpr unsigned kAnnounceEveryMs = 6000;
    // Marks the ready record in its second int.
    static constexpr int kReadyMark = 973;

    explicit CTestServerJoinRoomMenu(CMenuFactory* factory);
    ~CTestServerJoinRoomMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override {}
    void GoBack() override {}
    void OnPopPanelState() override;
    void DrawItems() override;
    // The server's first message: its payload byte 0 is the room's game mode.
    int OnRecvData(void* msg, int len) override;

    void SendMyIp();
    void SendClientReady();

    CConnection* m_pConnection;
    MyIPAddress m_ServerAddress;
    unsigned m_nStartTime;
    unsigned m_nLastSendTime;
    unsigned char m_bConnected;
};
