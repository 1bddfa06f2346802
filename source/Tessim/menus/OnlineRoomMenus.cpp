/*
 * Builds and reads online room descriptions of the form "host&mode&timer&letters", and runs the
 * room menus that use them. The create menu cycles the game mode and piece timer kept in the
 * multiplayer mode settings. It then picks seat colours, sends a create-lobby request and opens
 * the waiting menu once the manager reports the room created and its own player at status 3. Menu
 * 30 requests the room list, shows only rooms that are not full and joins the chosen one. Before
 * the join is confirmed it copies the room's mode, timer and seat colours from the description
 * into the app and the manager. Auto-start mode 2, an invitation, drives the list and the join
 * without input.
 */
#include "menus/OnlineRoomMenus.h"

#include "Common/GameMath.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Network/NetworkEngine.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const int kSfxOptionChange = 20;
const int kSfxCreated = 9;

PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = MenuCommon::Sound()) s->PlaySoundEffect(id, 1.0f, false);
}

int GameRand(int a, int b)
{
    return Math::Rand(a, b, 0);
}

// Field i of a '&'-separated text: its start and length; false when there are fewer fields.
bool Field(const char* text, int i, const char** start, int* length)
{
    if (!text) return false;
    const char* p = text;
    // Skips i separators. For example, "bob&1&3&cdab" with i = 2 gives start "3" and length 1.
    for (int k = 0; k < i; ++k)
    {
        p = std::strchr(p, '&');
        if (!p) return false;
        ++p;
    }
    // The last field runs to the terminator, because no separator follows it.
    const char* end = std::strchr(p, '&');
    *start = p;
    *length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
    return true;
}
} // namespace

namespace OnlineRoom
{
void GenerateColor(int mode, int colours[4], int (*rand)(int a, int b))
{
    // Mode 2 gives seats 0 and 1 colours 4 and 5 in random order and leaves the other seats
    // without a colour.
    if (mode == 2)
    {
        const bool swap = rand(0, 1) != 0;
        colours[0] = swap ? 4 : 5;
        colours[1] = swap ? 5 : 4;
        colours[2] = colours[3] = kNoColour;
    }
    else if (mode == 1)
    {
        // Mode 1 rotates 0 to 3 from a random start, so r = 2 gives 2, 3, 0, 1.
        const int r = rand(0, 3);
        for (int i = 0; i < 4; ++i)
            colours[i] = (r + i) % 4;
    }
    else
    {
        // Other modes shuffle the pool. For each seat from 3 down, the seat takes pool[k] with k
        // from rand(0, seat), and the last still-unused entry moves into slot k. With rand inside
        // its bounds, each colour 0 to 3 is used exactly once.
        int pool[4] = {0, 1, 2, 3};
        for (int seat = 3; seat >= 1; --seat)
        {
            const int k = rand(0, seat);
            colours[seat] = pool[k];
            pool[k] = pool[seat];
        }
        colours[0] = pool[0];
    }
}

bool MakeDescription(char* dst, int dstSize, const char* host, int mode, int pieceTimer, const int colours[4])
{
    char letters[5];
    for (int i = 0; i < 4; ++i)
        letters[i] = static_cast<char>(static_cast<unsigned char>('a' + colours[i]));
    letters[4] = 0;
    // Colours are written as letters counted from 'a'. Host "bob", mode 1, timer 3 and colours 2,
    // 3, 0, 1 give "bob&1&3&cdab". The function returns false when the text was cut, and the
    // caller then creates nothing.
    const int n = std::snprintf(dst, static_cast<size_t>(dstSize), "%s&%d&%d&%s", host ? host : "", mode,
                                pieceTimer, letters);
    return n >= 0 && n < dstSize;
}

namespace
{
// Field i as a small decimal number: digits only (a sign or a space from another player's description is no
// number); -1 otherwise.
int SmallNumber(const char* description, int i)
{
    const char* p;
    int n;
    // One to nine digits fit an int, since at most 999,999,999 is reached. In "bob&1&3&cdab" field
    // 1 reads as 1, while a field "-1" or an empty field reads as -1.
    if (!Field(description, i, &p, &n) || n <= 0 || n > 9) return -1;
    int v = 0;
    for (int k = 0; k < n; ++k)
    {
        if (p[k] < '0' || p[k] > '9') return -1;
        v = v * 10 + (p[k] - '0');
    }
    return v;
}
} // namespace

int GetGameMode(const char* description)
{
    return SmallNumber(description, 1);
}

int GetPieceTimer(const char* description)
{
    const int timer = SmallNumber(description, 2);
    // Only 1 to 6 count as a timer, the same range the create menu cycles through.
    return timer >= 1 && timer <= 6 ? timer : -1;
}

int GetLobbyVolume(const char* description)
{
    // Modes 1 and 2 make two-player rooms and the others four-player rooms. An unreadable mode
    // gives 0, so RoomOfRow treats such a room as full and skips it whenever it reports 0 or more
    // players.
    const int mode = GetGameMode(description);
    if (mode < 0) return 0;
    return mode == 1 || mode == 2 ? 2 : 4;
}

int GetPlayerColor(const char* description, int seat)
{
    const char* p;
    int n;
    // Returns the raw letter byte for the seat, not a colour index, and -1 when the seat lies past
    // the letters field. The join menu subtracts 'a' itself.
    if (seat < 0 || seat > 3 || !Field(description, 3, &p, &n) || seat >= n) return -1;
    return static_cast<unsigned char>(p[seat]);
}
} // namespace OnlineRoom

// Row 0 offers four game-mode texts and row 1 seven piece-timer texts, the same counts that
// OnItemPressed cycles through. Both rows are static, shared by every instance, and re-synced from
// the mode settings on entry.
SwitchItem COnlineCreatRoomMenu::Settings[2] = {
    {5, 4, 0, {6, 7, 8, 9}},
    {20, 7, 0, {14, 183, 184, 185, 186, 187, 188}},
};

COnlineCreatRoomMenu::COnlineCreatRoomMenu(CMenuFactory* factory) : CMenu(factory), m_bCreating(0)
{
    m_nItemCount = 3;
    m_bShowNext = 0;
}

void COnlineCreatRoomMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_MULTI];
    // A timer of 0 is replaced by 3, so the timer row only ever shows 1 to 6.
    if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 3;
    Settings[0].m_nCurrent = s.m_eGameMode;
    Settings[1].m_nCurrent = s.m_ePieceTimer;
    m_bCreating = 0;
}

void COnlineCreatRoomMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void COnlineCreatRoomMenu::OnItemPressed()
{
    if (m_bCreating) return;
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_MULTI];
    if (m_nItem == 0)
    {
        s.m_eGameMode = (s.m_eGameMode + 1) % 4;
        Settings[0].m_nCurrent = s.m_eGameMode;
    }
    else if (m_nItem == 1)
    {
        // Cycles 1 to 6: (6 + 1) % 7 is 0, which becomes 1.
        s.m_ePieceTimer = (s.m_ePieceTimer + 1) % 7;
        if (s.m_ePieceTimer == 0) s.m_ePieceTimer = 1;
        Settings[1].m_nCurrent = s.m_ePieceTimer;
    }
    else
        return;
    Sfx(kSfxOptionChange);
}

void COnlineCreatRoomMenu::GoNext()
{
    // While a creation is pending, further presses do nothing, so no second create-lobby request
    // is sent.
    if (m_bCreating) return;
    PyrellManager* manager = Manager();
    if (!manager || !manager->m_lobby) return;
    const int mode = m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
    int colours[4];
    OnlineRoom::GenerateColor(mode, colours, GameRand);
    char description[PyrellManager::kNameSize + 32];
    if (!OnlineRoom::MakeDescription(description, sizeof description, manager->m_szUserName, mode,
                                     m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer, colours))
        return;
    // Keeps the chosen colours for the match, with kNoColour stored as -1.
    for (int i = 0; i < 4; ++i)
        manager->m_nSeatColour[i] = colours[i] == OnlineRoom::kNoColour ? -1 : colours[i];
    CLobbyParameterAndQuery query;
    query.SetParameterValue(0, manager->m_szUserName);
    // Two players for modes 1 and 2, otherwise four, matching what GetLobbyVolume later reads back
    // from the description.
    const int players = mode == 1 || mode == 2 ? 2 : 4;
    manager->m_lobby->mpSendCreateLobby(manager->m_szUserName, 1, 1, players, description,
                                        static_cast<int>(std::strlen(description)), nullptr, 0, &query);
    m_bCreating = 1;
    manager->SetOnlineSubState(PyrellManager::OSS_LOBBY);
    Root* root = Root::Get();
    if (root && root->m_pNetworkEngine) root->m_pNetworkEngine->m_bMatchServerSet = 0;
}

void COnlineCreatRoomMenu::GoBack()
{
    // Leaving always cancels the auto-start, but the menu only changes once no creation is
    // pending.
    m_pApp->m_nAutoStartMode = 0;
    if (!m_bCreating) m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
}

void COnlineCreatRoomMenu::Update()
{
    // Auto-start mode 1 creates the room at once with the current settings.
    if (!m_bCreating && m_pApp->m_nAutoStartMode == 1) GoNext();
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    PyrellManager* manager = Manager();
    // Both the created flag and the own player's status 3 are needed. The creator takes seat 0,
    // and the flag is cleared so the next creation waits for a new report.
    if (manager && manager->m_bRoomCreated && manager->m_pOwnPlayer && manager->m_pOwnPlayer->status == 3)
    {
        manager->m_nOwnSeat = 0;
        m_pFactory->DoChangeMenu(MenuOnlineCreateWait, 0);
        Sfx(kSfxCreated);
        manager->m_bRoomCreated = 0;
        m_bCreating = 0;
    }
}

void COnlineCreatRoomMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void COnlineCreatRoomMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(87);
}

void COnlineCreatRoomMenu::DrawItems()
{
    static const int kY[2] = {155, 235};
    for (int row = 0; row < 2; ++row)
    {
        const SwitchItem& item = Settings[row];
        const bool lit = m_nHoverPress == row && !m_bCreating;
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 17 : 15, 31, kY[row]);
        MenuPaint::DrawTextId(0, item.m_nLabel, 31 + 60, kY[row] + 25, 3);
        if (item.m_nCurrent >= 0 && item.m_nCurrent < item.m_nCount)
            MenuPaint::DrawTextId(0, item.m_nChoices[item.m_nCurrent], 31 + 192, kY[row] + 25, 3);
    }
    const int mode = m_pApp->m_nAutoStartMode;
    if (mode == 0 || mode == 3)
    {
        // The pressed create button blinks: counter 4 gives 4 % 6 = 4, which hides it, while
        // counter 7 gives 1, which shows it.
        const bool blinkOff = m_nItem == 2 && m_nClickCounter >= 0 && m_nClickCounter % 6 > 2;
        if (!blinkOff)
        {
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, m_nItem == 2 || m_nHoverItem == 2 ? 0 : 1, 107, 320);
            MenuPaint::DrawTextId(0, 208, 160, 345, 3);
        }
    }
    CMenu::DrawItems();
}

// ---- menu 30

COnlineJoinMenu::COnlineJoinMenu(CMenuFactory* factory)
    : CMenu(factory), m_nSelectedRow(-1), m_nHighlightRow(-1), m_bWaitingList(0), m_bJoining(0), m_nDots(0),
      m_nListTime(0), m_nJoinTries(0)
{
    // Items 4 and 5 are the join and refresh buttons; rows 0 up to kRows - 1 come before them.
    m_nItemCount = 6;
    m_bShowNext = 0;
}

// Counts only non-null rooms that are not full. With the list [full, A, B], row 1 is B. Rooms past
// the first kRows open ones get no row.
_LOBBY* COnlineJoinMenu::RoomOfRow(int row) const
{
    PyrellManager* manager = Manager();
    if (!manager || row < 0) return nullptr;
    int r = 0;
    for (_LOBBY* room : manager->m_lobbyList)
    {
        if (!room) continue;
        if (room->players >= OnlineRoom::GetLobbyVolume(room->description)) continue;
        if (r == row) return room;
        if (++r >= kRows) break;
    }
    return nullptr;
}

void COnlineJoinMenu::GetLobbyList()
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    // The old entries are cleared before asking, so nothing stale is listed while the reply is
    // awaited.
    manager->ClearLobbyInfoList();
    if (!manager->IsAvailable() || !manager->m_lobby) return;
    // An invitation asks for the inviter's room by name; otherwise the general room list is
    // requested.
    if (m_pApp->m_nAutoStartMode == 2)
        manager->m_lobby->mpSendGetLobbyForNameWithGameParam(m_pApp->m_pInviterName ? m_pApp->m_pInviterName
                                                                                    : "");
    else
        manager->m_lobby->mpSendGetLobbyListWithGameParam(manager->m_nListValue, 0, 100, nullptr, 1);
    manager->SetOnlineSubState(PyrellManager::OSS_LOBBY);
}

void COnlineJoinMenu::Refresh()
{
    GetLobbyList();
    // Marks the list as awaited, stamps the time used by Update's periodic refresh and clears the
    // received flag, so only a new reply ends the wait.
    m_bWaitingList = 1;
    m_nListTime = GetMenuHost().GetCurMTime();
    if (PyrellManager* manager = Manager()) manager->m_bListReceived = 0;
    ShowIndicator(260, 210);
}

void COnlineJoinMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_nSelectedRow = -1;
    m_bNextSound = 0;
    if (PyrellManager* manager = Manager())
    {
        manager->m_bHostLeft = 0;
        manager->ClearLobbyList();
    }
    Refresh();
    m_bJoining = 0;
    m_nDots = 0;
    m_nJoinTries = 0;
}

void COnlineJoinMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    HideIndicator();
}

void COnlineJoinMenu::OnItemPressed()
{
    if (m_pApp->m_nAutoStartMode != 0) return;
    // Ignored during an auto-start. Pressing the join or refresh item clears the selected row.
    m_nSelectedRow = m_nItem >= 0 && m_nItem < kRows ? m_nItem : -1;
}

void COnlineJoinMenu::GoNext()
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    if (m_nItem == 5)
    {
        // Refresh is refused while a list or a join is still awaited.
        if (m_bWaitingList || m_bJoining) return;
        Refresh();
        Sfx(16);
        return;
    }
    if (m_nItem != 4 || m_bJoining) return;
    const bool invitation = m_pApp->m_nAutoStartMode == 2;
    // An invitation joins the first listed room; otherwise the selected row's room is joined.
    _LOBBY* room = invitation && !manager->m_lobbyList.empty() ? manager->m_lobbyList.front()
                                                               : RoomOfRow(m_nSelectedRow);
    if (!room || !manager->m_lobby) return;
    char param[16];
    std::snprintf(param, sizeof param, "%d", manager->m_nOwnParam);
    // Tries 0 and 1 go ahead; the third call ends the invitation instead of sending.
    if (invitation && m_nJoinTries++ > 1)
    {
        // An invitation gives up after two tries.
        m_pApp->m_nAutoStartMode = 0;
        return;
    }
    manager->m_lobby->mpSendJoinLobby(room->id, 2, param, 1);
    m_bJoining = 1;
    manager->m_nRoomCapacity = OnlineRoom::GetLobbyVolume(room->description);
    const int mode = OnlineRoom::GetGameMode(room->description);
    if (mode >= 0 && mode < 4) m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = mode;
    // The room's turn time, which the match takes from this device too when it announces itself first.
    const int timer = OnlineRoom::GetPieceTimer(room->description);
    if (timer > 0) m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer = timer;
    for (int i = 0; i < 4; ++i)
    {
        const int letter = OnlineRoom::GetPlayerColor(room->description, i);
        // Letters become colour indexes, so 'c' gives 2. A missing seat, or any index outside 0 to
        // 5, is stored as -1.
        manager->m_nSeatColour[i] = letter < 0 ? -1 : letter - 'a';
        if (manager->m_nSeatColour[i] < 0 || manager->m_nSeatColour[i] > 5) manager->m_nSeatColour[i] = -1;
    }
    std::snprintf(manager->m_szRoomHost, sizeof manager->m_szRoomHost, "%s", room->name ? room->name : "");
    Sfx(16);
}

void COnlineJoinMenu::GoBack()
{
    // While waiting, a manual visit cannot leave, but an auto-start abandons the wait and the
    // join.
    if (m_bWaitingList || m_bJoining)
    {
        if (m_pApp->m_nAutoStartMode == 0) return;
        m_bWaitingList = 0;
        m_bJoining = 0;
    }
    m_pApp->m_nAutoStartMode = 0;
    m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
}

void COnlineJoinMenu::Update()
{
    PyrellManager* manager = Manager();
    if (m_pApp->m_nAutoStartMode == 2)
    {
        m_nItem = 4;
        // An invitation forces the join item and tries to join as soon as the list holds a room.
        if (manager && !manager->m_lobbyList.empty() && !m_bJoining) GoNext();
    }
    CMenu::Update();
    UpdateLobbyConnectionStatus();
    // Stops here when CMenu::Update has already switched menus, so nothing below acts for a menu
    // that is no longer shown.
    if (m_pFactory->GetCurMenu() != this || !manager) return;
    m_nHighlightRow = m_nSelectedRow >= 0 && m_nSelectedRow < kRows ? m_nSelectedRow : -1;
    if (m_bWaitingList || m_bJoining) ShowIndicator(260, 210);
    // Asks again once kRefreshMs or more has passed since the last request.
    if (GetMenuHost().GetCurMTime() - m_nListTime > kRefreshMs - 1)
    {
        manager->ClearLobbyList();
        Refresh();
    }
    if (manager->m_bListReceived && m_bWaitingList)
    {
        // An empty reply during an auto-start asks again at once; a manual visit shows panel 418
        // and stops waiting.
        if (manager->m_lobbyList.empty() && m_pApp->m_nAutoStartMode != 0)
            Refresh();
        else
        {
            if (manager->m_lobbyList.empty()) PushPanelState(418);
            HideIndicator();
            m_bWaitingList = 0;
            m_nDots = 0;
            manager->m_bListReceived = 0;
        }
    }
    if (manager->m_bRoomJoined)
    {
        m_pFactory->DoChangeMenu(MenuOnlineJoinWait, 0);
        m_bJoining = 0;
        Sfx(14);
        manager->m_bRoomJoined = 0;
    }
    // A refused join shows panel 403 and reloads the list, so the refused room's new state is
    // shown.
    if (manager->m_bJoinRefused)
    {
        PushPanelState(403);
        Sfx(29);
        Refresh();
        m_bJoining = 0;
        manager->m_bJoinRefused = 0;
    }
}

void COnlineJoinMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void COnlineJoinMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(92);
}

void COnlineJoinMenu::DrawDialog(int textId)
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
    MenuPaint::DrawPage(0, MenuPaint::Text(textId), 226, 160, 171, 3);
}

void COnlineJoinMenu::DrawItems()
{
    static const int kModeFrame[4] = {65, 64, 63, 66};
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 59, 21, 112);
    bool highlighted = false;
    for (int r = 0; r < kRows; ++r)
    {
        const bool selected = m_nSelectedRow == r && !m_bWaitingList;
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, selected ? 5 : 4, 34, 119 + 55 * r);
        _LOBBY* room = RoomOfRow(r);
        if (!room) continue;
        if (r == m_nHighlightRow) highlighted = true;
        char text[48];
        const char* name = room->name ? room->name : "";
        // Long names are cut to seven characters: "Alexandra" in a four-player room with 3 players
        // shows "Alexand... 3/4".
        if (std::strlen(name) > 7)
            std::snprintf(text, sizeof text, "%.7s... %d/%d", name, room->players,
                          OnlineRoom::GetLobbyVolume(room->description));
        else
            std::snprintf(text, sizeof text, "%s %d/%d", name, room->players,
                          OnlineRoom::GetLobbyVolume(room->description));
        unsigned short wide[48];
        _ConvertUTF8ToUnicode(wide, text, 48);
        Root* root = Root::Get();
        const int dy = root && static_cast<int>(root->m_eLanguage) == 5 ? -1 : 0;
        MenuPaint::DrawText(0, wide, 175, 145 + 55 * r + dy, 3);
        const int mode = OnlineRoom::GetGameMode(room->description);
        if (mode >= 0 && mode < 4)
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, kModeFrame[mode], 250, 120 + 55 * r);
    }
    const bool joinLit = m_nItem == 4 || m_nHoverItem == 4;
    // Frame 39 is used unless the highlighted row holds a listed room; otherwise 38 or 37 show
    // whether the join button is lit.
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, !highlighted ? 39 : joinLit ? 38 : 37, 170, 360);
    MenuPaint::DrawTextId(0, 209, 237, 388, 3);
    PyrellManager* manager = Manager();
    const bool listed = !m_bWaitingList;
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, listed || m_nHoverItem == 5 ? 38 : 37, 19, 360);
    MenuPaint::DrawTextId(0, 126, 86, 388, 3);
    const bool noRooms = !manager || manager->m_lobbyList.empty();
    // The waiting dialog stays up during an auto-start while no room is known, and during a manual
    // wait for the list. The dots counter cycles 0 to 19 only in the manual case.
    if (m_pApp->m_nAutoStartMode != 0 && noRooms)
        DrawDialog(240);
    else if (m_pApp->m_nAutoStartMode == 0 && m_bWaitingList)
    {
        DrawDialog(240);
        m_nDots = (m_nDots + 1) % 20;
    }
    CMenu::DrawItems();
}
