/*
 * Runs the three online waiting menus: the host's room (31), a guest's room (32) and the host's
 * friend invitation (58). All of them read the root's online manager: its room player list, seat
 * colours and friend list, and the flags it raises. Each Update polls those flags while the menu
 * is current and clears the ones it consumes. m_bMatchReady moves either room to
 * MenuTestServerJoinRoom. The host may launch only when at least two records all have status 3,
 * which a guest sets by hand or through a timed auto-ready. Both rooms share one add-friend flow
 * driven by a FRIEND_* state. The invitation menu pages through friends and shows each send result
 * for kResultMs.
 */
#include "menus/OnlineWaitMenus.h"

#include "Account/TolvexSocial.h"
#include "Common/UString.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Sound effect ids and the text id of the "please wait" dialog used while a friend request runs.
const int kSfxButton = 16;
const int kSfxReady = 27;
const int kTextWait = 234;

PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = MenuCommon::Sound()) s->PlaySoundEffect(id, 1.0f, false);
}

// Clamped to 0..7 because the per-language offset tables (kNameDy, kOffsetY) have eight entries.
int Language()
{
    Root* root = Root::Get();
    const int l = root ? static_cast<int>(root->m_eLanguage) : 0;
    return l >= 0 && l < 8 ? l : 0;
}

// Room record i in list order, null beyond the list.
_PLAYER* RoomPlayer(int i)
{
    // The record is found by counting through the list; i-- compares before decrementing, so i = 2
    // returns the third record.
    PyrellManager* manager = Manager();
    if (!manager || i < 0) return nullptr;
    for (_PLAYER* p : manager->m_roomPlayers)
        if (i-- == 0) return p;
    return nullptr;
}

int RoomPlayerCount()
{
    PyrellManager* manager = Manager();
    return manager ? static_cast<int>(manager->m_roomPlayers.size()) : 0;
}

// A touch list per seat layout: four seats, the two-colour players, the small board.
int TouchListForMode(int mode)
{
    // Mode 1 gives list 1, mode 2 gives list 2, and any other mode gives list 0.
    return mode == 1 ? 1 : mode == 2 ? 2 : 0;
}

// The dialog over a waiting room: menu sprite frame 30 and a text wrapped to 226 points.
void DrawDialog(int textId, int textY)
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
    // The dialog text is drawn only when the text id resolves; the frame is drawn regardless.
    if (const unsigned short* t = MenuPaint::Text(textId)) MenuPaint::DrawPage(0, t, 226, 160, textY, 1);
}

// A player's row: the name (seven bytes at most, then "...") and the status icon, ready or not.
void DrawPlayerInfo(const _PLAYER* p, int y, int iconX)
{
    // A vertical nudge of the name per language index.
    static const int kNameDy[8] = {0, 0, 0, 0, 0, -5, -3, -2};
    const char* name = p->name ? p->name : "";
    char text[32];
    // Names of 8 bytes or more are cut to their first 7 bytes plus "...": "Alexandra" (9 bytes)
    // becomes "Alexand...". A 7-byte name is drawn whole.
    if (std::strlen(name) >= 8)
        std::snprintf(text, sizeof text, "%.7s...", name);
    else
        std::snprintf(text, sizeof text, "%s", name);
    unsigned short wide[32];
    CMenu::_ConvertUTF8ToUnicode(wide, text, 32);
    MenuPaint::DrawText(0, wide, 68, y + kNameDy[Language()], 0);
    // Status 2 selects icon frame 24; every other status selects 23.
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, p->status == 2 ? 24 : 23, iconX, y - 6);
}

// The seats' colour marks of the room (-1: a seat without a colour).
void DrawSeatColours(int seats)
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    // The four-seat layout sits higher. For example, seat 1 of four is marked at y = 119 + 5 + 55
    // = 179.
    const int y = seats == 4 ? 119 : 174;
    for (int s = 0; s < seats && s < 4; ++s)
    {
        const int colour = manager->m_nSeatColour[s];
        // Values outside 0..5, including the -1 for a seat without a colour, draw no mark.
        if (colour < 0 || colour > 5) continue;
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, colour + 17, 249, y + 5 + 55 * s);
    }
}

void SendAddFriend(int* state, const _PLAYER* p)
{
    PyrellManager* manager = Manager();
    // Without a manager, friend service, player or name, nothing is sent and the state stays as it
    // was, so no wait dialog appears.
    if (!manager || !manager->m_pUserFriend || !p || !p->name) return;
    *state = OnlineWait::FRIEND_RUNNING;
    CMenu::ShowIndicator(260, 210);
    // The flag is cleared before sending, so UpdateAddFriend waits for this request's reply rather
    // than an old one.
    manager->m_bFriendAdded = 0;
    manager->m_pUserFriend->sendAddUserFriend(p->name, nullptr, false);
}

// The add-friend result as a panel: 296 added, 297 failed (which also clears the manager's error).
void UpdateAddFriend(CMenu* menu, int* state)
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    // The result is decided only once the manager flags the reply; a nonzero error code means
    // failure.
    if (*state == OnlineWait::FRIEND_RUNNING && manager->m_bFriendAdded)
        *state = manager->m_nErrorCode != 0 ? OnlineWait::FRIEND_FAILED : OnlineWait::FRIEND_ADDED;
    if (*state == OnlineWait::FRIEND_ADDED)
    {
        CMenu::HideIndicator();
        // The state returns to FRIEND_NONE right after the panel is pushed, so each result
        // produces a single panel.
        menu->PushPanelState(296);
        *state = OnlineWait::FRIEND_NONE;
    }
    else if (*state == OnlineWait::FRIEND_FAILED)
    {
        CMenu::HideIndicator();
        menu->PushPanelState(297);
        *state = OnlineWait::FRIEND_NONE;
        manager->m_nErrorCode = 0;
    }
}

void DrawWaitingRoomBG()
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 59, 21, 112);
}

bool Blinking(const CMenu& m, int item)
{
    // An item blinks during the click counter's frames whose remainder mod 6 is 3 to 5; a negative
    // counter never blinks.
    return m.m_nItem == item && m.m_nClickCounter >= 0 && m.m_nClickCounter % 6 > 2;
}
} // namespace

// ---- menu 31, the host's room

const int COnlineCreateWaitMenu::kOffsetY[8] = {0, 0, 0, 0, 0, -24, -6, -22};

COnlineCreateWaitMenu::COnlineCreateWaitMenu(CMenuFactory* factory)
    : CMenu(factory), m_nDots(0), m_bHasOpponent(0), m_bFriendsLoading(0), m_nLanguage(0), m_nFriendState(0),
      m_bLaunchSent(0)
{
    // Item 0 asks for the friend list, item 1 launches, and items 2 to 4 are the other players'
    // rows.
    m_nItemCount = 5;
    m_bShowNext = 0;
}

// The host's own record counts too: launching needs at least two records and every record at
// status 3, the status a guest sends when ready.
bool COnlineCreateWaitMenu::CanLaunch()
{
    PyrellManager* manager = Manager();
    if (!manager || manager->m_roomPlayers.size() < 2) return false;
    for (const _PLAYER* p : manager->m_roomPlayers)
        if (p->status != 3) return false;
    return true;
}

void COnlineCreateWaitMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_bNextSound = 0;
    // The touch list follows the multiplayer game mode (see TouchListForMode).
    m_nTouchList = TouchListForMode(m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode);
    m_bLaunchSent = 0;
    m_nDots = 0;
    m_nLanguage = Language();
    m_bFriendsLoading = 0;
    // The flag is cleared on entry so that an old request cannot hold up or confuse the launch
    // check in Update.
    if (PyrellManager* manager = Manager()) manager->m_bPlayRequested = 0;
    m_nFriendState = OnlineWait::FRIEND_NONE;
}

void COnlineCreateWaitMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    if (PyrellManager* manager = Manager()) manager->m_bPlayRequested = 0;
    HideIndicator();
}

void COnlineCreateWaitMenu::OnItemPressed()
{
    // Only rows 2 to 4, the other players, take a friend request, and not while one is already
    // running.
    if (m_nItem < 2 || m_nItem > 4) return;
    if (m_nFriendState == OnlineWait::FRIEND_RUNNING) return;
    // Rows 2 to 4 are the second to fourth records; the first is the host himself.
    if (_PLAYER* p = RoomPlayer(m_nItem - 1)) SendAddFriend(&m_nFriendState, p);
}

void COnlineCreateWaitMenu::GoNext()
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    if (m_nItem == 0)
    {
        // A second request is ignored while one is loading, and nothing happens without a friend
        // service.
        if (m_bFriendsLoading || !manager->m_pUserFriend) return;
        manager->m_pUserFriend->sendGetUserFriends(0, 0);
        // Update ends the loading when this flag is raised again by the reply.
        manager->m_bFriendListReady = 0;
        Sfx(kSfxButton);
        m_bFriendsLoading = 1;
        ShowIndicator(260, 210);
    }
    else if (m_nItem == 1)
    {
        // A launch that is not allowed only drops the selection.
        if (!CanLaunch() || !manager->m_lobby)
        {
            m_nItem = -1;
            return;
        }
        // Update reads this flag falling back to 0, while m_bLaunchSent is still set, as a refused
        // start.
        manager->m_bPlayRequested = 1;
        manager->m_lobby->mpSendLaunchLobbyGame();
        Sfx(kSfxButton);
        m_bLaunchSent = 1;
    }
}

void COnlineCreateWaitMenu::GoBack()
{
    // The auto-start mode is cleared even when Back is blocked by a running friend request.
    m_pApp->m_nAutoStartMode = 0;
    if (m_nFriendState == OnlineWait::FRIEND_RUNNING) return;
    PyrellManager* manager = Manager();
    // The leave message is sent only when a lobby exists, but the menu changes either way.
    if (manager && manager->m_lobby) manager->m_lobby->mpSendLeaveLobby();
    m_pFactory->DoChangeMenu(MenuOnlineCreateJoin, 0);
}

void COnlineCreateWaitMenu::Update()
{
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    PyrellManager* manager = Manager();
    // Polling happens only while this menu is the current one, so a stacked menu does not consume
    // the flags.
    if (m_pFactory->GetCurMenu() != this || !manager) return;
    if (RoomPlayerCount() <= 1)
    {
        m_bHasOpponent = 0;
        // m_nDots cycles through 0..59, and DrawItems shows m_nDots / 15 dots: none for 0–14, one
        // for 15–29, two for 30–44, three for 45–59.
        m_nDots = (m_nDots + 1) % 60;
    }
    else
    {
        m_bHasOpponent = 1;
        m_nDots = 0;
    }
    if (m_bFriendsLoading)
    {
        // A list left from an earlier request is shown at once; the new reply replaces it when it comes.
        if (!manager->m_friends.empty())
        {
            m_bFriendsLoading = 0;
            HideIndicator();
            m_pFactory->DoChangeMenu(MenuOnlineInviteFriend, 0);
            return;
        }
        // A reply with an empty list only ends the loading; the host stays in the room.
        if (manager->m_bFriendListReady)
        {
            m_bFriendsLoading = 0;
            manager->m_bFriendListReady = 0;
            HideIndicator();
        }
    }
    if (manager->m_bMatchReady)
    {
        // The flag is consumed and the score to upload is reset before the match starts.
        manager->m_bMatchReady = 0;
        manager->m_nScoreToUpload = 0;
        m_pFactory->DoChangeMenu(MenuTestServerJoinRoom, 0);
        return;
    }
    if (m_bLaunchSent && !manager->m_bPlayRequested)
    {
        // The lobby refused the start: the launch may be tried again.
        m_nItem = -1;
        m_bLaunchSent = 0;
    }
    UpdateAddFriend(this, &m_nFriendState);
}

void COnlineCreateWaitMenu::DrawBG()
{
    CMenu::DrawBG();
    DrawWaitingRoomBG();
}

void COnlineCreateWaitMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(88);
}

void COnlineCreateWaitMenu::DrawItems()
{
    const int mode = m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
    const int seats = PyrellManager::GetClientNumber(mode);
    // Four seats start at y 126 and two at 181, each row 55 below the last.
    const int y0 = seats == 4 ? 126 : 181;
    for (int i = 0; i < seats; ++i)
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 9, y0 + 55 * i);
    if (mode == 1)
    {
        // One player owns two colours: four rows, each player on two of them.
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 9, 126);
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 9, 292);
        // The first record is drawn at rows 137 and 247 and the second at 192 and 302.
        static const int kRows[2][2] = {{137, 247}, {192, 302}};
        for (int i = 0; i < 2; ++i)
            if (const _PLAYER* p = RoomPlayer(i))
                for (int y : kRows[i])
                {
                    DrawPlayerInfo(p, y, 200);
                    // Only the second player gets the add-friend mark, which is lit when
                    // press-hover is on item 2, that player's row.
                    if (i > 0)
                        MenuPaint::Frame(MenuPaint::SPRITE_BG, m_nHoverPress == 2 ? 33 : 32, 34, y - 6);
                }
    }
    else
        for (int i = 0; i < seats; ++i)
        {
            const _PLAYER* p = RoomPlayer(i);
            if (!p) break;
            const int y = y0 + 11 + 55 * i;
            DrawPlayerInfo(p, y, 200);
            // Row 0, the host, gets no add-friend mark. Row i matches item i + 1 for the hover
            // highlight.
            if (i > 0) MenuPaint::Frame(MenuPaint::SPRITE_BG, m_nHoverPress == i + 1 ? 33 : 32, 34, y - 6);
        }
    // The launch button appears only while CanLaunch holds and is hidden during its blink frames.
    if (CanLaunch() && !Blinking(*this, 1))
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, m_nItem == 1 || m_nHoverItem == 1 ? 38 : 37, 95, 356);
        MenuPaint::DrawTextId(0, 309, 162, 383, 3);
    }
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 3, 230, 435);
    MenuPaint::DrawTextId(0, 269, 272, 457, 3);
    if (!m_bHasOpponent)
    {
        // The waiting words and up to three dots.
        unsigned short text[CMenu::PANEL_TEXT_LEN + 4] = {};
        if (const unsigned short* t = MenuPaint::Text(241))
        {
            int n = 0;
            // The copy stops at PANEL_TEXT_LEN, leaving the four extra slots for three dots and
            // the terminator.
            while (t[n] && n < CMenu::PANEL_TEXT_LEN)
                text[n] = t[n], ++n;
            for (int d = 0; d < m_nDots / 15 && d < 3; ++d)
                text[n++] = '.';
            text[n] = 0;
            // Clamped again because m_nLanguage is only sampled on entry.
            const int l = m_nLanguage >= 0 && m_nLanguage < 8 ? m_nLanguage : 0;
            MenuPaint::DrawPage(0, text, 226, 160, 70 + kOffsetY[l], 1);
        }
    }
    if (m_nFriendState == OnlineWait::FRIEND_RUNNING) DrawDialog(kTextWait, 130);
    DrawSeatColours(seats);
    CMenu::DrawItems();
}

// ---- menu 32, a guest's room

COnlineJoinWaitMenu::COnlineJoinWaitMenu(CMenuFactory* factory)
    : CMenu(factory), m_bReadyPending(1), m_nEnterTime(0), m_bAutoReadyArmed(0), m_nArmTime(0),
      m_nFriendState(0), m_nOwnIndex(-1)
{
    // Items 0 to 4: the ready button, then the rows of records 0 to 3.
    m_nItemCount = 5;
    m_bShowNext = 0;
}

void COnlineJoinWaitMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_bNextSound = 0;
    // The menu's own record of whether the ready status is still unsent, reset on each entry.
    m_bReadyPending = 1;
    m_nEnterTime = GetMenuHost().GetCurMTime();
    m_bAutoReadyArmed = 0;
    if (PyrellManager* manager = Manager()) manager->m_bPlayRequested = 0;
    m_nTouchList = TouchListForMode(m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode);
    m_nFriendState = OnlineWait::FRIEND_NONE;
}

void COnlineJoinWaitMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    if (PyrellManager* manager = Manager()) manager->m_bPlayRequested = 0;
    HideIndicator();
}

void COnlineJoinWaitMenu::OnItemPressed()
{
    // Items 1 to 4 map to records 0 to 3.
    if (m_nItem < 1 || m_nItem > 4 || m_nFriendState == OnlineWait::FRIEND_RUNNING) return;
    const int row = m_nItem - 1;
    // Nobody adds himself.
    if (row == m_nOwnIndex) return;
    if (_PLAYER* p = RoomPlayer(row)) SendAddFriend(&m_nFriendState, p);
}

void COnlineJoinWaitMenu::GoNext()
{
    // The ready status is sent at most once per entry, because m_bReadyPending is cleared after
    // sending.
    if (m_nItem != 0 || !m_bReadyPending) return;
    PyrellManager* manager = Manager();
    if (!manager || !manager->m_lobby) return;
    manager->m_bPlayRequested = 1;
    // Status 3 is the status the host's CanLaunch requires from every record.
    manager->m_lobby->mpSendSetPlayerStatus(3);
    m_bReadyPending = 0;
    Sfx(kSfxReady);
}

void COnlineJoinWaitMenu::GoBack()
{
    m_pApp->m_nAutoStartMode = 0;
    if (m_nFriendState == OnlineWait::FRIEND_RUNNING) return;
    PyrellManager* manager = Manager();
    if (manager && manager->m_lobby) manager->m_lobby->mpSendLeaveLobby();
    m_pFactory->DoChangeMenu(MenuOnlineJoin, 0);
}

void COnlineJoinWaitMenu::OnPopPanelState()
{
    PyrellManager* manager = Manager();
    // After a panel closes, only a host who has left takes the guest back to the room list.
    if (!manager || !manager->m_bHostLeft) return;
    if (manager->m_lobby) manager->m_lobby->mpSendLeaveLobby();
    m_pFactory->DoChangeMenu(MenuOnlineJoin, 0);
    m_pApp->m_nAutoStartMode = 0;
}

void COnlineJoinWaitMenu::Update()
{
    PyrellManager* manager = Manager();
    // The guest's own row is found again on every Update by a case-insensitive name match, and is
    // -1 when absent. OnItemPressed and DrawItems use it to skip self.
    m_nOwnIndex = -1;
    if (manager)
    {
        int i = 0;
        for (const _PLAYER* p : manager->m_roomPlayers)
        {
            if (p->name && strcasecmp(p->name, manager->m_szUserName) == 0)
            {
                m_nOwnIndex = i;
                break;
            }
            ++i;
        }
    }
    if (m_pApp->m_nAutoStartMode == 2)
    {
        // An invitation's guest is ready at once.
        m_nItem = 0;
        // GoNext runs on each Update while the mode is 2, but it sends only once because it clears
        // m_bReadyPending.
        GoNext();
    }
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    if (m_pFactory->GetCurMenu() != this || !manager) return;
    const unsigned now = GetMenuHost().GetCurMTime();
    // Auto-ready has two stages. kArmMs after entry the countdown is armed and its dialog shows;
    // kAutoReadyMs later, status 3 is sent for the guest.
    if (now - m_nEnterTime > kArmMs && !m_bAutoReadyArmed && m_bReadyPending)
    {
        m_bAutoReadyArmed = 1;
        m_nArmTime = now;
    }
    if (m_bReadyPending && m_bAutoReadyArmed && now - m_nArmTime > kAutoReadyMs)
    {
        manager->m_bPlayRequested = 1;
        // Without a lobby nothing is sent, yet the pending flag is still cleared, so no later
        // attempt follows.
        if (manager->m_lobby) manager->m_lobby->mpSendSetPlayerStatus(3);
        m_bReadyPending = 0;
        m_bAutoReadyArmed = 0;
    }
    if (manager->m_bMatchReady)
    {
        manager->m_bMatchReady = 0;
        manager->m_nScoreToUpload = 0;
        // Any open panel is dropped before switching to the match.
        m_bPanel = 0;
        m_pFactory->DoChangeMenu(MenuTestServerJoinRoom, 0);
        return;
    }
    // The panel's closing runs OnPopPanelState, which leaves the lobby.
    if (manager->m_bHostLeft) PushPanelState(419);
    UpdateAddFriend(this, &m_nFriendState);
}

void COnlineJoinWaitMenu::DrawBG()
{
    CMenu::DrawBG();
    DrawWaitingRoomBG();
}

void COnlineJoinWaitMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(88);
}

void COnlineJoinWaitMenu::DrawItems()
{
    PyrellManager* manager = Manager();
    // A capacity of 2 gives two rows; any other value gives four.
    const int seats = manager && manager->m_nRoomCapacity == 2 ? 2 : 4;
    const int y0 = seats == 4 ? 126 : 181;
    for (int i = 0; i < seats; ++i)
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 9, y0 + 55 * i);
    for (int i = 0; i < seats; ++i)
    {
        const _PLAYER* p = RoomPlayer(i);
        if (!p) break;
        const int y = y0 + 11 + 55 * i;
        DrawPlayerInfo(p, y, 208);
        if (i != m_nOwnIndex)
            MenuPaint::Frame(MenuPaint::SPRITE_BG, m_nHoverPress == i + 1 ? 33 : 32, 34, y - 6);
    }
    // The row found in Update is published to the manager as this guest's seat each draw.
    if (manager) manager->m_nOwnSeat = m_nOwnIndex;
    if (!Blinking(*this, 0))
    {
        // Frame 25 shows once the ready status is sent; frame 0 shows when selected or hovered,
        // and frame 1 otherwise.
        const int frame = !m_bReadyPending ? 25 : (m_nItem == 0 || m_nHoverItem == 0 ? 0 : 1);
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, frame, 107, 356);
        MenuPaint::DrawTextId(0, 107, 160, 383, 3);
    }
    // Text 413 covers the room while the auto-ready countdown is armed.
    if (m_bReadyPending && m_bAutoReadyArmed) DrawDialog(413, 171);
    if (m_nFriendState == OnlineWait::FRIEND_RUNNING) DrawDialog(kTextWait, 130);
    DrawSeatColours(seats);
    CMenu::DrawItems();
}

// ---- menu 58, the host's friends

COnlineInviteFriendMenu::COnlineInviteFriendMenu(CMenuFactory* factory)
    : CMenu(factory), m_nSendState(SEND_IDLE), m_nStateTime(0), m_nPage(0)
{
    m_nItemCount = 4;
    m_bShowNext = 0;
}

void COnlineInviteFriendMenu::FormatInvitation(char* dst, int dstSize, const char* inviter, const char* game)
{
    if (!dst || dstSize <= 0) return;
    // The message is always terminated and truncated to dstSize; a null name or game reads as
    // empty.
    std::snprintf(dst, static_cast<size_t>(dstSize), "%s invite you to play %s", inviter ? inviter : "",
                  game ? game : "");
}

int COnlineInviteFriendMenu::PageCount() const
{
    PyrellManager* manager = Manager();
    const int friends = manager ? static_cast<int>(manager->m_friends.size()) : 0;
    // A ceiling division: kPerPage + 1 friends make 2 pages, and no friends make 0 pages.
    return (friends + kPerPage - 1) / kPerPage;
}

void COnlineInviteFriendMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_bNextSound = 0;
    m_nPage = 0;
    m_nSendState = SEND_IDLE;
}

void COnlineInviteFriendMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    HideIndicator();
}

void COnlineInviteFriendMenu::OnItemMoveLeft()
{
    if (m_nPage > 0) --m_nPage;
}

void COnlineInviteFriendMenu::OnItemMoveRight()
{
    // With 0 pages the limit is -1, so the page never moves.
    if (m_nPage < PageCount() - 1) ++m_nPage;
}

void COnlineInviteFriendMenu::GoNext()
{
    // No send happens while one is running or its result is showing, or for an item outside the
    // page.
    if (m_nSendState != SEND_IDLE || m_nItem < 0 || m_nItem >= kPerPage) return;
    PyrellManager* manager = Manager();
    if (!manager) return;
    const _FRIEND* chosen = nullptr;
    int i = 0;
    for (const _FRIEND* f : manager->m_friends)
        if (i++ == m_nPage * kPerPage + m_nItem)
        {
            chosen = f;
            break;
        }
    if (!chosen) return;
    // The friend reads who invites and to which game.
    char game[128] = {};
    if (const unsigned short* t = MenuPaint::Text(0)) _ConvertUnicodeToUTF8(game, t, sizeof game);
    // Text 0 is used as the game's name, with a fixed name when it is missing or empty.
    if (!game[0]) std::snprintf(game, sizeof game, "%s", "Tessim");
    char body[256];
    FormatInvitation(body, sizeof body, manager->m_szUserName, game);
    manager->m_bMessageSent = 0;
    // A code left by an earlier request would read as this invitation's failure.
    manager->m_nErrorCode = 0;
    // A missing message service or a failed call sets a network error at once, which Update reads
    // as failure on the next frame.
    if (!manager->m_pMessage || !manager->m_pMessage->SendOnlineMessage(
                                    chosen->name, 8, "", body, static_cast<int>(std::strlen(body)), false))
        manager->m_nErrorCode = PyrellManager::ERROR_NETWORK;
    Sfx(kSfxButton);
    m_nSendState = SEND_RUNNING;
}

void COnlineInviteFriendMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuOnlineCreateWait, 0);
}

void COnlineInviteFriendMenu::Update()
{
    UpdateLobbyConnectionStatus();
    CMenu::Update();
    PyrellManager* manager = Manager();
    if (m_pFactory->GetCurMenu() != this || !manager) return;
    const unsigned now = GetMenuHost().GetCurMTime();
    if (m_nSendState == SEND_RUNNING)
    {
        ShowIndicator(260, 210);
        // The sent flag is checked before the error code, so a message flagged as sent counts as
        // done.
        if (manager->m_bMessageSent)
        {
            m_nSendState = SEND_DONE;
            m_nStateTime = now;
        }
        else if (manager->m_nErrorCode != 0)
        {
            m_nSendState = SEND_FAILED;
            m_nStateTime = now;
        }
    }
    else if (m_nSendState == SEND_DONE || m_nSendState == SEND_FAILED)
    {
        HideIndicator();
        // The result dialog stays for kResultMs, then the menu returns to idle with no item
        // selected.
        if (now - m_nStateTime >= kResultMs)
        {
            m_nSendState = SEND_IDLE;
            m_nItem = -1;
        }
    }
}

void COnlineInviteFriendMenu::DrawBG()
{
    CMenu::DrawBG();
    DrawWaitingRoomBG();
}

void COnlineInviteFriendMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(88);
}

void COnlineInviteFriendMenu::DrawItems()
{
    static const int kNameDy[8] = {13, 13, 13, 13, 13, 6, 8, 9};
    PyrellManager* manager = Manager();
    if (manager)
    {
        int i = 0, row = 0;
        for (const _FRIEND* f : manager->m_friends)
        {
            // Friends of earlier pages are skipped, and rows are drawn 45 apart from y 126.
            if (i++ < m_nPage * kPerPage) continue;
            if (row >= kPerPage) break;
            const int y = 126 + 45 * row;
            if (!Blinking(*this, row)) MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 27, 0, y);
            unsigned short wide[130], shortName[132];
            _ConvertUTF8ToUnicode(wide, f->name, 130);
            GetPlayerShortName(MenuPaint::Font(0), shortName, wide, 200);
            MenuPaint::DrawText(0, shortName, 150, y + kNameDy[Language()], 1);
            ++row;
        }
    }
    if (m_nSendState == SEND_RUNNING)
        DrawDialog(289, 178);
    else if (m_nSendState == SEND_DONE)
        DrawDialog(290, 178);
    else if (m_nSendState == SEND_FAILED)
        DrawDialog(215, 178);
    const int pages = PageCount();
    const bool canLeft = m_nPage > 0, canRight = m_nPage < pages - 1;
    // A disabled arrow uses frame 25; an enabled one uses frame 0 when hovered and 1 otherwise.
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, !canLeft ? 25 : m_nHoverLeft >= 0 ? 0 : 1, 21, 363);
    MenuPaint::DrawTextId(0, 4, 73, 391, 3);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, !canRight ? 25 : m_nHoverRight >= 0 ? 0 : 1, 193, 363);
    MenuPaint::DrawTextId(0, 3, 245, 391, 3);
    if (const unsigned short* fmt = MenuPaint::Text(399))
        if (_strlen(fmt) < 48)
        {
            unsigned short line[64] = {};
            // Pages are shown from 1: page index 0 of 3 pages gives 1 and 3.
            _sprintf(line, fmt, m_nPage + 1, pages);
            MenuPaint::DrawText(0, line, 162, 390, 3);
        }
    CMenu::DrawItems();
}
