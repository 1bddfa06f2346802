#pragma once
// A local room between devices: the host's room settings (menu 26), the rooms that hosts announce as a
// guest hears them (menu 24), and the room itself on host and guests (menu 12), which starts the match.
#include "Menu.h"
#include "Network/DataPacket.h"
#include "Network/NetworkEngine.h"
#include "menus/QuickGameSettingMenu.h"
#include <list>

class CCreatRoomMenu : public CMenu
{
public:
    static SwitchItem Settings[2];

    explicit CCreatRoomMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawItems() override;
};

class CMultiPlayerRoomListMenu : public CMenu, public CPacketObserver
{
public:
    // Rows drawn, and how long a room lives after its last announcement.
    static constexpr int kRows = 4;
    static constexpr unsigned kRoomLifeMs = 1500;
    static constexpr unsigned kJoinTimeoutMs = 15000;
    static constexpr unsigned kAutoJoinMs = 20000;
    // Bytes of a host's name that are kept: a name of an announcement may be 255 bytes from anyone nearby.
    static constexpr size_t kNameBytes = 64;
    // Rooms kept at most; announcements of further rooms are dropped until one goes.
    static constexpr size_t kMaxRooms = 32;

    explicit CMultiPlayerRoomListMenu(CMenuFactory* factory);
    ~CMultiPlayerRoomListMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawItems() override;
    void OnReceivePacket(ContentDataPacket* packet) override;
    // A room announcement (read after its packet type) with the host's name bounded and the sender's
    // address as the room's; false when it does not decode.
    static bool ReadAnnouncement(ContentDataPacket* packet, DMessageType::TBroadCastServerInfo& info);

    void AddServerInfo(const DMessageType::TBroadCastServerInfo& info);
    void UpdateServerList();
    void AutoJoinRoom();
    // Joins the room at that place of the list.
    void JoinRoom(const DMessageType::TBroadCastServerInfo& room);
    // A host's name cut to kNameBytes at a character boundary.
    static std::string BoundName(const std::string& name);

    int m_nObserverId;
    std::list<DMessageType::TBroadCastServerInfo> m_Rooms;
    std::list<unsigned> m_HeardTimes;
    int m_bJoining;
    int m_nJoinStartTime;
    int m_nSelectedRoom;
};

class CRoomMenu : public CMenu
{
public:
    explicit CRoomMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawItems() override;

    unsigned char m_bStartRequested;

private:
    bool IsHostDevice() const;
    bool HostReady() const;
};
