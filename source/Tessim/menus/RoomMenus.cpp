/*
 * Runs the three local-room menus over the multiplayer ModeSetting and the installed IRoomSeats.
 * The create-room menu picks the mode and timer, and its GoNext marks this device as host and
 * enters the room. The room list registers as an observer of room announcements and keeps the
 * rooms it hears in two parallel lists, with the time each was last heard. It drops rooms that go
 * quiet, and joins one by pointing the seat endpoints at its host and waiting for the join flags.
 * The room menu runs the server on the host and the endpoints on every device, and the host's
 * start request seats the players by colour and starts the game.
 */
#include "menus/RoomMenus.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Network/MessageData.h"
#include "Network/TessimClient.h"
#include "Network/TessimServer.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"
#include "menus/MultiplayerSetupMenus.h"
#include "menus/RoomSeats.h"

#include <cstdio>
#include <cstring>

namespace
{
const int kSfxJoinRoom = 14;
const int kSfxCreateRoom = 9;
const int kSfxOptionChange = 20;
// Vertical offset of a room's name in its row, by language.
const int kSpace[8] = {27, 27, 27, 27, 27, 23, 24, 24};

// Plays nothing when no sound manager is available.
void PlaySfx(int id)
{
    if (ITessimSoundManagerInterface* snd = MenuCommon::Sound()) snd->PlaySoundEffect(id, 1.0f, false);
}

// The one ModeSetting that all three menus read and write, so the mode and timer set in menu 26 or
// taken from a joined room carry into the room menu.
ModeSetting& Multi(CMenu& m)
{
    return m.m_pApp->m_ModeSetting[PLAYTYPE_MULTI];
}

int Language()
{
    // Clamped to 0 to 7 so that it can index kSpace; any other language value uses entry 0.
    const int language = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
    return language >= 0 && language < 8 ? language : 0;
}

void Leave(CMenu& m)
{
    // Never takes the count below zero, so an exit without a matching entry leaves it alone.
    if (m.m_nEnterCount > 0) --m.m_nEnterCount;
}

bool Blinking(const CMenu& m, int item)
{
    // True during the hidden half of a clicked item's flash, that is, counter values 3 to 5 of
    // every 6.
    return m.m_nItem == item && m.m_nClickCounter >= 0 && m.m_nClickCounter % 6 > 2;
}

unsigned Now()
{
    // Unsigned, so the difference of two readings stays right across a wrap of the clock.
    return GetMenuHost().GetCurMTime();
}
} // namespace

// Menu 26
// ----------------------------------------------------------------------------------------------------

SwitchItem CCreatRoomMenu::Settings[2] = {
    {5, 4, 0, {6, 7, 8, 9}},
    {20, 7, 0, {14, 183, 184, 185, 186, 187, 188}},
};

CCreatRoomMenu::CCreatRoomMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 3;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CCreatRoomMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    ModeSetting& s = Multi(*this);
    // A timer of 0 is not offered in a room: it becomes 3 on entry, and the cycle in OnItemPressed
    // skips it.
    if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 3;
    Settings[0].m_nCurrent = s.m_eGameMode;
    Settings[1].m_nCurrent = s.m_ePieceTimer;
    StartFadeIn();
}

void CCreatRoomMenu::OnExit()
{
    Leave(*this);
}

void CCreatRoomMenu::OnItemPressed()
{
    ModeSetting& s = Multi(*this);
    if (m_nItem == 0)
    {
        s.m_eGameMode = (s.m_eGameMode + 1) % 4;
        Settings[0].m_nCurrent = s.m_eGameMode;
    }
    else if (m_nItem == 1)
    {
        // From 6 the step gives 7 % 7 = 0, which becomes 1, so the timer cycles through 1 to 6.
        s.m_ePieceTimer = (s.m_ePieceTimer + 1) % 7;
        if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 1;
        Settings[1].m_nCurrent = s.m_ePieceTimer;
    }
    else
        return;
    PlaySfx(kSfxOptionChange);
}

void CCreatRoomMenu::Update()
{
    CMenu::Update();
    // An automatic create is used only once: the flag is cleared before GoNext, so the next frame
    // does not repeat it.
    if (m_pFactory->m_bAutoCreateRoom)
    {
        m_pFactory->m_bAutoCreateRoom = 0;
        GoNext();
    }
}

void CCreatRoomMenu::GoNext()
{
    // This flag is what makes the room menu act as host and start the server there.
    m_pApp->m_bHost = 1;
    m_pFactory->DoChangeMenu(MenuRoom, 0);
}

void CCreatRoomMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMPHostJoin, 0);
}

void CCreatRoomMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CCreatRoomMenu::DrawItems()
{
    MenuCommon::DrawTitleText(274);
    static const int kY[2] = {155, 235};
    for (int row = 0; row < 2; ++row)
    {
        const SwitchItem& item = Settings[row];
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, m_nHoverPress == row ? 17 : 15, 31, kY[row]);
        MenuPaint::DrawTextId(0, item.m_nLabel, 31 + 60, kY[row] + 25, 3);
        if (item.m_nCurrent >= 0 && item.m_nCurrent < item.m_nCount)
            MenuPaint::DrawTextId(0, item.m_nChoices[item.m_nCurrent], 31 + 192, kY[row] + 25, 3);
    }
    // The create button is drawn unless its flash is in the hidden half, and it is lit while
    // hovered or pressed.
    if (!Blinking(*this, 2))
    {
        const bool lit = m_nItem == 2 || m_nHoverItem == 2;
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, lit ? 0 : 1, 107, 320);
        MenuPaint::DrawTextId(0, 208, 160, 345, 3);
    }
    CMenu::DrawItems();
}

// Menu 24
// ----------------------------------------------------------------------------------------------------

CMultiPlayerRoomListMenu::CMultiPlayerRoomListMenu(CMenuFactory* factory)
    : CMenu(factory), CPacketObserver(PACKET_ROOM_ANNOUNCE), m_nObserverId(-1), m_bJoining(0),
      m_nJoinStartTime(0), m_nSelectedRoom(-1)
{
    // Items 0 to 3 are the room rows (kRows) and item 4 is the join button, as Update and
    // DrawItems expect.
    m_nItemCount = 5;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

CMultiPlayerRoomListMenu::~CMultiPlayerRoomListMenu()
{
    // The observer may still be registered if the menu is destroyed without OnExit.
    if (m_nObserverId >= 0 && m_pApp && m_pApp->m_pNetworkEngine)
        m_pApp->m_pNetworkEngine->RemovePacketObserver(m_nObserverId);
}

void CMultiPlayerRoomListMenu::OnEnter()
{
    ++m_nEnterCount;
    if (m_pApp->m_pNetworkEngine)
    {
        // Removing any earlier registration first keeps a single registration, so no announcement
        // is handled twice.
        if (m_nObserverId >= 0) m_pApp->m_pNetworkEngine->RemovePacketObserver(m_nObserverId);
        m_nObserverId = m_pApp->m_pNetworkEngine->AddPacketObserver(this);
    }
    m_nItem = -1;
    m_nSelectedRoom = -1;
    m_bJoining = 0;
    m_Rooms.clear();
    m_HeardTimes.clear();
    // The join flags are shared statics; clearing them stops a success from an earlier join
    // counting for a new one.
    SRoomJoinFlags::m_bJoinRoomSuccess = 0;
    SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
    ShowIndicator(274, 432);
    StartFadeIn();
}

void CMultiPlayerRoomListMenu::OnExit()
{
    // Guarded by the enter count, so a second exit does not repeat the cleanup.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    if (m_nObserverId >= 0 && m_pApp->m_pNetworkEngine)
        m_pApp->m_pNetworkEngine->RemovePacketObserver(m_nObserverId);
    m_nObserverId = -1;
    m_Rooms.clear();
    m_HeardTimes.clear();
    m_bJoining = 0;
    SRoomJoinFlags::m_bJoinRoomSuccess = 0;
    SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
    HideIndicator();
}

std::string CMultiPlayerRoomListMenu::BoundName(const std::string& name)
{
    // Names of 64 bytes or fewer come back unchanged. For example, take a 70-byte name whose byte
    // 64 is a UTF-8 continuation byte of a character starting at byte 63. The cut moves back to
    // 63, and 63 bytes are kept.
    if (name.size() <= kNameBytes) return name;
    size_t cut = kNameBytes;
    // Back to the start of the character that the cut would split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

bool CMultiPlayerRoomListMenu::ReadAnnouncement(ContentDataPacket* packet,
                                                DMessageType::TBroadCastServerInfo& info)
{
    if (!packet || !packet->getDataContent(&info, DMessageType::TBroadCastServerInfoDesc)) return false;
    info.strRoomName = BoundName(info.strRoomName);
    // Where the room is, is where the announcement came from, whatever it says.
    info.strIp = packet->getIP();
    // The peer id comes from the packet too, so all three fields that identify a room in
    // AddServerInfo are the sender's.
    info.nBtPeerId = packet->getPeerId();
    return true;
}

void CMultiPlayerRoomListMenu::OnReceivePacket(ContentDataPacket* packet)
{
    DMessageType::TBroadCastServerInfo info;
    if (ReadAnnouncement(packet, info)) AddServerInfo(info);
}

void CMultiPlayerRoomListMenu::AddServerInfo(const DMessageType::TBroadCastServerInfo& info)
{
    // m_Rooms and m_HeardTimes move in step: the time at a position belongs to the room at the
    // same position, so every insert and erase touches both lists.
    auto time = m_HeardTimes.begin();
    for (auto room = m_Rooms.begin(); room != m_Rooms.end(); ++room, ++time)
    {
        // A room is identified by address, UDP port and peer id together; the name plays no part.
        if (room->strIp != info.strIp || room->nUdpPort != info.nUdpPort || room->nBtPeerId != info.nBtPeerId)
            continue;
        if (info.bClosed)
        {
            // Returning right after the erase keeps the erased iterators from being used again.
            m_Rooms.erase(room);
            m_HeardTimes.erase(time);
            return;
        }
        *time = Now();
        room->nGameMode = info.nGameMode;
        room->nPlayerCount = info.nPlayerCount;
        return;
    }
    // A closed room that is not in the list is ignored, and once 32 rooms are held new ones are
    // dropped.
    if (info.bClosed || m_Rooms.size() >= kMaxRooms) return;
    m_Rooms.push_back(info);
    m_HeardTimes.push_back(Now());
}

void CMultiPlayerRoomListMenu::UpdateServerList()
{
    const unsigned now = Now();
    auto time = m_HeardTimes.begin();
    for (auto room = m_Rooms.begin(); room != m_Rooms.end(); ++room, ++time)
    {
        // Unsigned subtraction keeps the age right across a clock wrap.
        if (now - *time <= kRoomLifeMs) continue;
        // At most one expired room is removed per call, because the erase ends the walk; any
        // others go on later frames.
        m_Rooms.erase(room);
        m_HeardTimes.erase(time);
        return;
    }
}

void CMultiPlayerRoomListMenu::JoinRoom(const DMessageType::TBroadCastServerInfo& room)
{
    ModeSetting& s = Multi(*this);
    m_pApp->m_bHost = 0;
    // Values outside the menus' ranges fall back to 0, so they can index the switch rows.
    s.m_eGameMode = room.nGameMode >= 0 && room.nGameMode < 4 ? room.nGameMode : 0;
    s.m_ePieceTimer = room.nPieceTimer >= 0 && room.nPieceTimer < 7 ? room.nPieceTimer : 0;
    IRoomSeats& seats = GetRoomSeats();
    // The endpoints are made first and then given the host's address: endpoint 0 always, and
    // endpoint 1 as well in mode 1, where this device has two human endpoints.
    seats.ClientStart();
    MyIPAddress host;
    host.setIP(room.strIp.c_str());
    host.setUdpPort(room.nUdpPort);
    host.setBtPeerId(room.nBtPeerId);
    seats.SetHostAddress(0, host);
    if (s.m_eGameMode == 1) seats.SetHostAddress(1, host);
    m_bJoining = 1;
    m_nJoinStartTime = static_cast<int>(Now());
    SRoomJoinFlags::m_bJoinRoomSuccess = 0;
    SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
    // Starting a join ends any automatic join, so AutoJoinRoom stops on later frames.
    m_pFactory->m_bAutoJoinRoom = 0;
}

void CMultiPlayerRoomListMenu::AutoJoinRoom()
{
    // Names are compared up to the size of the factory's buffer, and every matching room is passed
    // to JoinRoom.
    for (const auto& room : m_Rooms)
        if (std::strncmp(room.strRoomName.c_str(), m_pFactory->m_strAutoJoinName,
                         sizeof(m_pFactory->m_strAutoJoinName)) == 0)
            JoinRoom(room);
}

void CMultiPlayerRoomListMenu::Update()
{
    CMenu::Update();
    if (m_pFactory->m_bAutoJoinRoom)
    {
        // Once kAutoJoinMs has passed the flag is cleared, but the attempt below still runs once
        // in this frame.
        if (Now() - static_cast<unsigned>(m_pFactory->m_nAutoJoinTime) > kAutoJoinMs)
            m_pFactory->m_bAutoJoinRoom = 0;
        AutoJoinRoom();
    }
    // Only a row item selects a room; pressing the join button (item 4) keeps the previous
    // selection.
    if (m_nItem >= 0 && m_nItem < kRows) m_nSelectedRoom = m_nItem;
    // The selection holds only while it names a room in the list, so rooms dropping out can clear
    // it.
    const bool chosen =
        !m_Rooms.empty() && m_nSelectedRoom >= 0 && m_nSelectedRoom < static_cast<int>(m_Rooms.size());
    if (!chosen) m_nSelectedRoom = -1;
    // The click effect and sound are on only while a room is chosen.
    m_bClickEffect = chosen ? 1 : 0;
    m_bNextSound = chosen ? 1 : 0;

    IRoomSeats& seats = GetRoomSeats();
    // The endpoints run every frame, including when no join is in progress.
    seats.ClientUpdate();
    if (m_bJoining)
    {
        // Joined means endpoint 0 is linked and the host confirmed it; mode 1 also needs endpoint
        // 1 and the second flag.
        bool joined = seats.IsHumanLinked(0) && SRoomJoinFlags::m_bJoinRoomSuccess;
        if (Multi(*this).m_eGameMode == 1)
            joined = joined && seats.IsHumanLinked(1) && SRoomJoinFlags::m_bJoinRoomSuccessEx;
        if (joined)
        {
            m_pFactory->DoChangeMenu(MenuRoom, 0);
            PlaySfx(kSfxJoinRoom);
        }
        else if (Now() - static_cast<unsigned>(m_nJoinStartTime) > kJoinTimeoutMs)
        {
            // After kJoinTimeoutMs (15000) without a completed join, the attempt is given up: the
            // flags are cleared, panel 403 is shown, the endpoints are deleted and the room list
            // is drawn again.
            SRoomJoinFlags::m_bJoinRoomSuccess = 0;
            SRoomJoinFlags::m_bJoinRoomSuccessEx = 0;
            PushPanelState(403);
            seats.ClientShutdown();
            m_bJoining = 0;
        }
    }
    // Stale rooms are pruned after the join check, so the room being joined may leave the list
    // while the join goes on.
    UpdateServerList();
}

void CMultiPlayerRoomListMenu::GoNext()
{
    if (m_nSelectedRoom < 0) return;
    // Walks the list to the chosen position; a position past its end joins nothing.
    int k = m_nSelectedRoom;
    for (const auto& room : m_Rooms)
    {
        if (k-- > 0) continue;
        JoinRoom(room);
        return;
    }
}

void CMultiPlayerRoomListMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMPHostJoin, 0);
}

void CMultiPlayerRoomListMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CMultiPlayerRoomListMenu::DrawItems()
{
    MenuCommon::DrawTitleText(92);
    // While joining, only the joining text is drawn, and the base items are skipped as well.
    if (m_bJoining)
    {
        if (const unsigned short* text = MenuPaint::Text(273)) MenuPaint::DrawPage(0, text, 280, 173, 253, 3);
        return;
    }
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 59, 21, 112);
    // A row is highlighted only while it is the pressed item and a room is selected.
    for (int k = 0; k < kRows; ++k)
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, m_nItem == k && m_nSelectedRoom >= 0 ? 5 : 4, 34,
                         119 + 55 * k);
    // The join button shows when a room is chosen or the button is hovered or pressed, and it
    // hides in the hidden half of its flash.
    if ((m_nSelectedRoom >= 0 || m_nItem == 4 || m_nHoverItem == 4) && !Blinking(*this, 4))
    {
        const bool lit = m_nItem == 4 || m_nHoverItem == 4;
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, lit ? 0 : 1, 107, 356);
        MenuPaint::DrawTextId(0, 209, 160, 381, 3);
    }
    int k = 0;
    for (const auto& room : m_Rooms)
    {
        if (k >= kRows) break;
        const int y = 119 + 55 * k++;
        // Shows players against places: mode 1 halves the count out of 2, mode 2 shows a count out
        // of 2, and other modes out of 4. For example, mode 1 with a count of 4 shows " 2/2".
        int n = room.nPlayerCount, m = 4;
        if (room.nGameMode == 1)
            n = room.nPlayerCount / 2, m = 2;
        else if (room.nGameMode == 2)
            m = 2;
        // The name was bounded when it was heard; the sized conversion bounds it again.
        unsigned short name[kNameBytes + 1];
        // Up to kNameBytes units are kept, then GetPlayerShortName fits the name into a width of
        // 170 before the count is appended.
        CMenu::_ConvertUTF8ToUnicode(name, BoundName(room.strRoomName).c_str(),
                                     static_cast<int>(kNameBytes + 1));
        char count[32];
        std::snprintf(count, sizeof(count), " %d/%d", n, m);
        unsigned short line[kNameBytes + 40];
        int len = 0;
        while (name[len] && len < static_cast<int>(kNameBytes))
        {
            line[len] = name[len];
            ++len;
        }
        unsigned short shortName[kNameBytes + 3];
        line[len] = 0;
        GetPlayerShortName(MenuPaint::Font(0), shortName, line, 170);
        len = 0;
        while (shortName[len])
        {
            line[len] = shortName[len];
            ++len;
        }
        // The count is appended only while space remains in line, which keeps room for the
        // terminator.
        for (const char* c = count; *c && len < static_cast<int>(sizeof(line) / sizeof(line[0])) - 1; ++c)
            line[len++] = static_cast<unsigned char>(*c);
        line[len] = 0;
        // kSpace gives the vertical offset of the text within its row, by language.
        MenuPaint::DrawText(0, line, 140, y + kSpace[Language()], 3);
        static const int kModeMark[4] = {65, 64, 63, 66};
        // A mode mark is drawn only for modes 0 to 3.
        if (room.nGameMode >= 0 && room.nGameMode < 4)
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, kModeMark[room.nGameMode], 240, y);
    }
    CMenu::DrawItems();
}

// Menu 12
// ----------------------------------------------------------------------------------------------------

CRoomMenu::CRoomMenu(CMenuFactory* factory) : CMenu(factory), m_bStartRequested(0)
{
    // Item 0 is the start button, which is drawn only on the host.
    m_nItemCount = 2;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

bool CRoomMenu::IsHostDevice() const
{
    return m_pApp->m_bHost != 0;
}

bool CRoomMenu::HostReady() const
{
    // Ready only on the host, with a server that exists and reports it can play.
    return IsHostDevice() && m_pApp->m_pServer && m_pApp->m_pServer->IsReadyToGame();
}

void CRoomMenu::OnEnter()
{
    ++m_nEnterCount;
    m_bShowNext = 0;
    m_bStartRequested = 0;
    if (IsHostDevice())
    {
        // The host also runs its own endpoints, so it sits in the room through them like a guest.
        m_pApp->ServerStart();
        GetRoomSeats().ClientStart();
    }
    // Set for the whole stay in the room, and cleared by OnExit and by the host's GoBack.
    m_pFactory->m_bRoomOpen = 1;
    m_nItem = -1;
    if (IsHostDevice()) PlaySfx(kSfxCreateRoom);
    StartFadeIn();
}

void CRoomMenu::OnExit()
{
    // Guarded like the room list's exit; a start request that is still pending is dropped.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    m_bStartRequested = 0;
    m_pFactory->m_bRoomOpen = 0;
}

void CRoomMenu::Update()
{
    const bool ready = HostReady();
    // The start action gives its click effect and sound only while the host is ready.
    m_bClickEffect = ready ? 1 : 0;
    m_bNextSound = ready ? 1 : 0;
    CMenu::Update();
    if (m_pFactory->GetCurMenu() != this) return; // left during the update
    m_pApp->ServerUpdate();
    IRoomSeats& seats = GetRoomSeats();
    seats.ClientUpdate();
    // A guest whose endpoint 0 exists but is no longer in the room gets panel 419 if the host
    // left, and 233 otherwise. m_bPanel stops it from being pushed again on every frame.
    if (!IsHostDevice() && seats.HasHuman(0) && !seats.IsHumanInRoom() && !m_bPanel)
        PushPanelState(seats.HasHostLeft() ? 419 : 233);
    CTessimServer* server = m_pApp->m_pServer;
    // The start asked for by GoNext completes here on a later frame, once every client is
    // connected and the server is ready to start.
    if (IsHostDevice() && m_bStartRequested && server && server->IsAllClientConnection() &&
        server->IsServerReadyToStartGame())
    {
        const int mode = Multi(*this).m_eGameMode;
        // Mode 2 has two seats and the other modes four.
        const int n = mode == 2 ? 2 : 4;
        server->StartGame();
        for (int i = 0; i < n; ++i)
        {
            const int colour = server->m_RoomPlayers[i].m_nColor;
            int place;
            // In mode 2, colour 4 takes place 1 and any other colour place 3. Otherwise the place
            // is the colour's distance from seat 0's colour, plus 3, modulo 4. So seat 0 itself
            // gets 3, and with seat 0 on colour 1 a seat on colour 0 gets (0 - 1 + 3) % 4 = 2.
            if (mode == 2)
                place = colour == 4 ? 1 : 3;
            else
                place = ((colour - server->m_RoomPlayers[0].m_nColor + 3) % 4 + 4) % 4;
            server->SetClientColorSeat(i, colour, place);
            server->SetPlayerInfo(i, server->m_RoomPlayers[i]);
        }
        server->SetState(CTessimServer::SERVER_STATE_STARTGAME);
        // Cleared so that the start runs only once.
        m_bStartRequested = 0;
    }
    if (m_pApp->m_pMessageCenter) m_pApp->m_pMessageCenter->Update(GetMenuHost().GetTimeDiff());
}

void CRoomMenu::GoNext()
{
    CTessimServer* server = m_pApp->m_pServer;
    // Only the host starts, and only once per request: the computer seats fill the room, the room
    // is locked and the announcement is broadcast again.
    if (IsHostDevice() && !m_bStartRequested && server && server->IsReadyToGame())
    {
        GetRoomSeats().ClientStartCpu();
        m_bStartRequested = 1;
        server->m_bRoomLocked = 1;
        if (m_pApp->m_pNetworkEngine) m_pApp->m_pNetworkEngine->BroadcastServer(1, false);
    }
    // Messages are cleared on every press, on host and guest alike.
    ClearMessages();
}

void CRoomMenu::GoBack()
{
    if (IsHostDevice())
    {
        if (CTessimServer* server = m_pApp->m_pServer)
        {
            // Every seat with a network link is told that the server leaves before the server
            // shuts down.
            for (int i = 0; i < CTessimServer::kSeatNum; ++i)
            {
                if (!server->IsNetworkLink(i)) continue;
                SMessageData msg = SMessageData::Make(MSG_SERVER_LEAVE, SMessageData::kNoSeat);
                server->GetConnection(i)->SendData(&msg, SMessageData::kSize, true);
            }
        }
        m_pApp->ServerShutdown();
        GetRoomSeats().ClientShutdown();
        m_pFactory->m_bRoomOpen = 0;
        if (m_pApp->m_pNetworkEngine) m_pApp->m_pNetworkEngine->BroadcastServer(1, false);
        m_pFactory->DoChangeMenu(MenuCreatRoom, 0);
    }
    else
    {
        // A guest tells the host it leaves before deleting its endpoints, then returns to the room
        // list.
        GetRoomSeats().SendClientLeave();
        GetRoomSeats().ClientShutdown();
        m_pFactory->DoChangeMenu(MenuMultiPlayerRoomList, 0);
    }
}

void CRoomMenu::OnPopPanelState()
{
    // Closing a panel of this menu ends this device's endpoints and returns to the room list.
    GetRoomSeats().ClientShutdown();
    m_pFactory->DoChangeMenu(MenuMultiPlayerRoomList, 0);
}

void CRoomMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CRoomMenu::DrawItems()
{
    MenuCommon::DrawTitleText(88);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 59, 21, 112);
    const int mode = Multi(*this).m_eGameMode;
    const int n = mode == 2 ? 2 : 4;
    // With two seats the rows start lower, at y 174 instead of 119.
    const int y0 = n == 4 ? 119 : 174;
    CTessimServer* server = m_pApp->m_pServer;
    const bool host = IsHostDevice();
    for (int i = 0; i < n; ++i)
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 9, y0 + 55 * i);
        const int y = y0 + 20 + 55 * i;
        CRoomPlayerInfo seat;
        bool known;
        // The host reads the server's seats in mode 1, or when the seat view has nothing for that
        // seat. Guests use only the seat view and skip any seat it lacks.
        if (host && server && (mode == 1 || !GetRoomSeats().GetRoomSeat(i, seat)))
        {
            seat = server->m_RoomPlayers[i];
            known = true;
        }
        else
            known = GetRoomSeats().GetRoomSeat(i, seat);
        if (!known) continue;
        // Host and guest read different flags of the seat to decide whether its icon and name are
        // drawn.
        const bool shown = host ? seat.m_bFlag2 != 0 : seat.m_bFlag0 != 0;
        // A free seat has no player and so no icon: its entry's icon is only the default one.
        if (shown) MenuPaint::Frame(Root::SPRITE_ICON_LIB, seat.m_nIcon, 34, y - 23);
        if (shown)
        {
            unsigned short name[17];
            // Copies exactly 16 units and adds a terminator, whatever m_szName holds beyond them.
            for (int c = 0; c < 16; ++c)
                name[c] = seat.m_szName[c];
            name[16] = 0;
            // On a guest, a seat whose player type is 1 shows text 318 instead of its name.
            if (!host && seat.m_nPlayerType == 1)
                MenuPaint::DrawTextId(0, 318, 140, y, 3);
            else
                MenuPaint::DrawText(0, name, 140, y, 3);
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, seat.m_bFlag1 ? 23 : 24, 198, y - 14);
        }
        // The colour mark is drawn for every seat that was read, shown or not.
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 17 + seat.m_nColor, 244, y - 19);
    }
    if (host)
    {
        const bool ready = HostReady();
        // The host's start button is drawn unless the host is ready and a click is running and the
        // button is either not the pressed item or in the hidden half of its flash.
        if (!(ready && m_nClickCounter >= 0 && (m_nItem != 0 || Blinking(*this, 0))))
        {
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, ready ? 33 : 36, 68, 356);
            MenuPaint::DrawTextId(0, 309, 160, 384, 3);
        }
    }
    // Messages are drawn over the seats and beneath the base items.
    if (m_pApp->m_pMessageCenter) m_pApp->m_pMessageCenter->Render();
    CMenu::DrawItems();
}
