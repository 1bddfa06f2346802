/*
 * The hub screen shown after login. It draws the user's name, trophy total, reputation stars,
 * avatar, advertisement, friend and unread counts, and seven buttons. Each click or touch puts
 * m_state in HUB_WAITING and sends one request. OnRequestSuccess and OnRequestFailure then open
 * the next screen, chain another request, or show a box, all keyed on the reply number. While the
 * hub sits idle, a background refresh runs reputation, then message count, then friends count
 * (replies 67, 74, 73). m_state chooses both event handling and painting. OrvaneStateDisconnect is
 * a message box drawn over the screen it interrupted; on release it unwinds the stack to the login
 * screen.
 */
#include "NEW_STYLE_Game/OrvaneStateMenu.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexComponent.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// The longest line the notice and the reputation detail format.
constexpr int kLineSize = 32;

// A hub button: its menu id, touch rectangle, title string id and pressed frame on sprite sheet 0.
struct HubButton
{
    int id;
    orvane::_TouchRect rect;
    int title;
    int pressed;
};
// Two rows of three 69x71 buttons, at x 252, 326 and 400 and y 10 and 96.
const HubButton kHubButtons[] = {
    {OrvaneStateMenu::kButtonTrophies, {326, 10, 69, 71}, 224, 116},
    {OrvaneStateMenu::kButtonProfile, {252, 10, 69, 71}, 221, 115},
    {OrvaneStateMenu::kButtonLogout, {400, 10, 69, 71}, 2, 117},
    {OrvaneStateMenu::kButtonMessages, {400, 96, 69, 71}, 25, 120},
    {OrvaneStateMenu::kButtonChat, {252, 96, 69, 71}, 223, 118},
    {OrvaneStateMenu::kButtonFriends, {326, 96, 69, 71}, 240, 119},
};

// Draws one frame of sprite sheet 0, and does nothing while the sheet or the graphics are
// unavailable.
void PaintMenuFrame(OrvaneStateHandler* handler, int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (sheet && handler->GetGraphics()) sheet->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}

// Null or empty text draws nothing.
void DrawText(OrvaneStateHandler* handler, int font, const char* text, int x, int y, int anchor)
{
    orvane::COrvaneFont* f = handler->GetFont(font);
    if (f && text && *text) f->DrawString(handler->GetGraphics(), text, x, y, anchor);
}

// Indexes LANG_PIC_MAP by the host's language. A missing host or a language outside 0..5 falls
// back to entry 0.
int LanguagePictures()
{
    COrvane* host = g_pOrvaneInstance;
    int language = host ? host->GetLanguage() : 0;
    return LANG_PIC_MAP[language >= 0 && language < 6 ? language : 0];
}

int Now()
{
    return orvane::ZP_API_GET_TIME();
}

// Both bounds are inclusive, so callers pass x + w - 1 and y + h - 1 as the far edges.
bool Inside(const orvane::_event& e, int x0, int y0, int x1, int y1)
{
    return e.x >= x0 && e.x <= x1 && e.y >= y0 && e.y <= y1;
}
} // namespace

// Each %s or %d takes the next argument as plain text; %d is not formatted as a number. A marker
// with no argument left yields nothing, and a null argument yields an empty string. Any other '%'
// is copied as is. For example, "%d %s" with {"3", "wins"} gives "3 wins".
void OrvaneStateMenu::FillText(char* out, int size, const char* format,
                               std::initializer_list<const char*> args)
{
    if (!out || size <= 0) return;
    std::string text;
    auto next = args.begin();
    for (const char* p = format ? format : ""; *p; ++p)
    {
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd'))
        {
            if (next != args.end())
            {
                text += *next ? *next : "";
                ++next;
            }
            ++p;
        }
        else
            text += *p;
    }
    // A cut never leaves half a character behind.
    if (static_cast<int>(text.size()) > size - 1)
    {
        size_t n = static_cast<size_t>(size - 1);
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on a character's
        // first byte. For example, with size 4 and text "ab" + "é" (two bytes) + "x", n starts at
        // 3 on é's second byte and moves to 2, giving "ab".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        text.resize(n);
    }
    // text.size() is now at most size - 1, so the terminator always fits.
    std::memcpy(out, text.c_str(), text.size() + 1);
}

OrvaneStateMenu::OrvaneStateMenu(OrvaneStateHandler* handler) : OrvaneState(handler, false)
{
    m_lastRefreshTime = Now();
    m_pMainMenu = new OrvaneMenu(0, 0);
    for (const HubButton& b : kHubButtons)
    {
        // Each button uses its fixed rectangle, a title from the string table and a pressed
        // picture at the button's own corner.
        OrvaneMenuItem* item = m_pMainMenu->AddMenuItem(this, b.id, orvane::GetString(b.title), b.rect);
        item->SetFont(3, 0);
        item->SetTitlePos(34, 71, 17, 0);
        item->SetSelPic(0, b.pressed, b.rect.x, b.rect.y);
    }
    OrvaneMenuItem* ranks =
        m_pMainMenu->AddMenuItem(this, kButtonLeaderboards, orvane::GetString(218), {285, 281, 244, 28});
    ranks->SetFont(5, 0);
    ranks->SetTitlePos(92, 14, 3, 0);
    ranks->SetPic(0, 230, 285, 281);
    ranks->SetSelPic(0, 231, 285, 281);
    COrvane* host = g_pOrvaneInstance;
    // The leaderboard button exists only when the host reports ShowLogout. Otherwise it is both
    // hidden and disabled, so it cannot be clicked.
    ranks->SetVisible(host && host->ShowLogout());
    ranks->SetEnable(host && host->ShowLogout());

    // The yes/no menu used only in HUB_TROPHY_ASK, next to the shared message box.
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    EnableGo(false);
    if (OrvaneMenuItem* back = m_pMenu->GetItem(0)) back->SetTitle("");

    // The app badge is set at once, and with unread messages the hub opens on the notice overlay
    // instead of the main view.
    const int unread = GetNewMsgCount();
    orvane::changeIconBadgeNumber(unread);
    if (unread > 0) m_state = HUB_NOTICE;
}

OrvaneStateMenu::~OrvaneStateMenu()
{
    // Only the two menus built here are deleted.
    delete m_pMainMenu;
    delete m_pConfirmMenu;
}

int OrvaneStateMenu::GetNewMsgCount() const
{
    // With no message service the count is zero.
    if (!m_vn_message) return 0;
    int count = 0;
    // Adds the unread counts (second argument 1) for the six types 1 through 32. Negative results
    // are skipped, so a failed type query adds nothing.
    for (int type : {1, 2, 4, 8, 16, 32})
    {
        int n = m_vn_message->getMsgCount(type, 1);
        if (n > 0) count += n;
    }
    return count;
}

void OrvaneStateMenu::PushScreen(OrvaneState* screen)
{
    // Ownership passes to the handler only when it accepts the screen. Otherwise the screen is
    // deleted here.
    if (screen && !m_pHandler->PushOrvaneState(screen)) delete screen;
}

void OrvaneStateMenu::StartRefresh(bool wait)
{
    // wait is true only from SwitchState, where the loading overlay covers the first fetch. The
    // timed refresh leaves the hub usable.
    m_bRefreshing = true;
    if (wait) m_state = HUB_WAITING;
    // First step of the refresh chain: its reply (67) goes on to the message count while
    // m_bRefreshing is set.
    m_vn_user->sendGetReputation(nullptr);
}

// A refresh gives way to what the user asked for; the next one comes a full interval later.
void OrvaneStateMenu::StopRefresh()
{
    if (!m_bRefreshing) return;
    m_bRefreshing = false;
    m_lastRefreshTime = Now();
    // Dropping the refresh's pending request keeps its reply from landing on top of the one the
    // user asked for.
    CancelRequest();
}

void OrvaneStateMenu::LogOut(bool backToLogin)
{
    // Decides what the logout reply does: return to the login screen, or end the game.
    m_bBackToLogin = backToLogin;
    m_state = HUB_WAITING;
    m_vn_login->SendLogout();
    m_vn_chat->Logout();
    // Lets a failure reported as request 0 still finish the logout, in OnRequestFailure.
    m_bLoggingOut = true;
}

void OrvaneStateMenu::OpenChat()
{
    const auto& makers = GetOrvaneScreenMakers();
    const char* user = m_vn_user->getUserName();
    if (!makers.chat)
    {
        std::fprintf(stderr, "[OrvaneStateMenu] No chat screen in this build\n");
        return;
    }
    char room[64];
    // The room name is "1-" followed by the user name, or just "1-" with no name.
    std::snprintf(room, sizeof(room), "1-%s", user ? user : "");
    orvane::TolvexChatRoom* chatRoom = m_vn_chat->CreateChatRoom(room, user ? user : "");
    if (!chatRoom) return;
    OrvaneState* chat = makers.chat(m_pHandler, chatRoom);
    if (!chat)
    {
        // The room is freed here when no chat screen could be made for it.
        delete chatRoom;
        return;
    }
    PushScreen(chat);
}

void OrvaneStateMenu::OnMenuItemClicked(int id)
{
    // Tells UpdateAnimation that a button fired this frame, so no timed refresh starts alongside
    // it.
    m_bButtonFired = true;
    if (m_state == HUB_TROPHY_ASK)
    {
        if (id == COrvaneMessageBox::kConfirmYes)
        {
            // "Yes" binds trophies to this user. With no account bound before (-1), the game's
            // trophy list comes first, so its reply (86) can upload offline trophies. Otherwise
            // the game list leads to the trophy screen, since the account now matches.
            const int before = COrvane::ReadTrophyAccount();
            COrvane::BindTrophyAccount(m_vn_user->getUserNumber());
            m_state = HUB_WAITING;
            if (before == -1)
                m_vn_user->sendGetGameTrophyList(-1);
            else
                m_vn_user->sendGetUserGameList(nullptr, 0, 0);
        }
        else if (id == COrvaneMessageBox::kConfirmNo)
            m_state = HUB_MAIN;
        return;
    }
    // Outside the main view, clicks are ignored. StopRefresh comes first so a refresh reply cannot
    // interleave with the user's request.
    if (m_state != HUB_MAIN) return;
    StopRefresh();
    switch (id)
    {
    case 0:
        LogOut(false);
        break;
    case kButtonLogout:
        LogOut(true);
        break;
    case kButtonTrophies:
        m_state = HUB_WAITING;
        m_vn_user->sendGetUserGameList(nullptr, 0, 0);
        break;
    case kButtonProfile:
        m_state = HUB_WAITING;
        m_vn_user->sendGetUserInfo(nullptr);
        break;
    case kButtonMessages:
        m_state = HUB_WAITING;
        m_vn_message->SendGetMessageHeader(kAllMessageTypes, 0, 0, 0);
        break;
    case kButtonChat:
        OpenChat();
        break;
    case kButtonFriends:
        // Friends go through the game list first; reply 63 sees this flag and asks for the friends
        // list.
        m_bOpenFriends = true;
        m_state = HUB_WAITING;
        m_vn_user->sendGetUserGameList(nullptr, 0, 0);
        break;
    case kButtonLeaderboards:
        // The leaderboard is reached by logging out: the logout reply calls enterLeaderBoard and
        // ends the game.
        m_bLeaderboard = true;
        m_state = HUB_WAITING;
        m_vn_login->SendLogout();
        break;
    default:
        break;
    }
}

void OrvaneStateMenu::ShowBox(int title, const char* text, int buttons)
{
    m_pMessageBox->SetTitle(orvane::GetString(title));
    m_pMessageBox->SetText(text);
    m_pMessageBox->SetButtonType(buttons);
}

// Replaces each type-2 message title with its Base64-decoded text. Empty titles are left as they
// are.
void OrvaneStateMenu::DecodeMessageTitles()
{
    for (int i = 0; i < m_vn_message->getMsgListCount(); ++i)
    {
        if (m_vn_message->getMsgType(i) != 2) continue;
        const char* title = m_vn_message->getMsgTitle(i);
        if (!title || !*title) continue;
        int size = 0;
        // base64_decode returns a new[] array, which unique_ptr<unsigned char[]> releases with
        // delete[].
        std::unique_ptr<unsigned char[]> bytes(
            OrvaneStateLogin::base64_decode(title, static_cast<int>(std::strlen(title)), &size));
        // A title that does not decode is shown as it came.
        if (!bytes) continue;
        // The decoded bytes are not terminated, so they are wrapped with their length before being
        // passed as a C string.
        m_vn_message->setMsgTitle(i, std::string(reinterpret_cast<char*>(bytes.get()), size).c_str());
    }
}

void OrvaneStateMenu::OnRequestSuccess(int request, char* data, int length)
{
    const auto& makers = GetOrvaneScreenMakers();
    switch (request)
    {
    // Logout reply. The leaderboard path and a plain exit end the game; back-to-login pops this
    // screen and turns off auto login.
    case 17:
        m_bLoggingOut = false;
        if (m_bLeaderboard)
        {
            m_bLeaderboard = false;
            if (GetOrvaneGameCalls().enterLeaderBoard) GetOrvaneGameCalls().enterLeaderBoard();
            m_pHandler->TerminateGame();
        }
        else if (m_bBackToLogin)
        {
            m_bAutoLogin = false;
            m_pHandler->PopOrvaneState(true);
        }
        else
            m_pHandler->TerminateGame();
        break;
    case 61:
        m_state = HUB_MAIN;
        if (makers.friends)
            PushScreen(makers.friends(m_pHandler, nullptr));
        else
            std::fprintf(stderr, "[OrvaneStateMenu] No friends screen in this build\n");
        break;
    case 63:
        // Second step of the friends path: the game list was only a lead-in to the friends
        // request, whose reply (61) opens the friends screen.
        if (m_bOpenFriends)
        {
            m_bOpenFriends = false;
            m_state = HUB_WAITING;
            m_vn_userFriend->sendGetUserFriends(0, 0);
            break;
        }
        {
            // The trophy screen opens only when the bound trophy account is this user. Otherwise
            // the user is asked to bind, with string 196 when nothing is bound and 197 when
            // another account is. The first game's name fills both markers.
            const int bound = COrvane::ReadTrophyAccount();
            if (bound == m_vn_user->getUserNumber())
            {
                m_state = HUB_MAIN;
                if (makers.trophy)
                    PushScreen(makers.trophy(m_pHandler));
                else
                    std::fprintf(stderr, "[OrvaneStateMenu] No trophy screen in this build\n");
                break;
            }
            const char* game = m_vn_user->getUserGameName(0);
            char text[512];
            FillText(text, sizeof(text), orvane::GetString(bound == -1 ? 196 : 197), {game, game});
            ShowBox(38, text, 1);
            m_state = HUB_TROPHY_ASK;
        }
        break;
    case 67:
        // During a refresh this reply moves the chain on. Otherwise the user tapped the reputation
        // area and gets the detail overlay.
        if (m_bRefreshing)
            m_vn_message->SendGetMessageCount(-1, 1);
        else
            m_state = HUB_REPUTATION;
        break;
    case 74:
        // Refresh step: updates the badge from the unread count, then asks for the friend count,
        // whose reply (73) closes the chain.
        orvane::changeIconBadgeNumber(GetNewMsgCount());
        m_vn_userFriend->sendGetUserFriendsCount();
        break;
    case 73:
        m_state = HUB_MAIN;
        if (m_bRefreshing)
        {
            m_bRefreshing = false;
            m_lastRefreshTime = Now();
        }
        break;
    case 75:
        // Titles are decoded before the messages screen reads them.
        DecodeMessageTitles();
        m_state = HUB_MAIN;
        if (makers.messages)
            PushScreen(makers.messages(m_pHandler, nullptr));
        else
            std::fprintf(stderr, "[OrvaneStateMenu] No messages screen in this build\n");
        break;
    case 86:
    {
        int count = 0;
        // A null reply is parsed as zero bytes. UploadTrophyData frees the list in every case;
        // when it sent nothing (negative result), the game list is fetched straight away.
        TrophyInfo* list = OrvaneStateTrophy::processTrophyList(data, data ? length : 0, count);
        if (OrvaneStateLogin::UploadTrophyData(list, count) < 0) m_vn_user->sendGetUserGameList(nullptr, 0, 0);
        break;
    }
    case 85:
        // Marks that the next user-info reply (81) should go on to the game list instead of
        // opening the profile.
        m_bOpenTrophy = true;
        m_vn_user->sendGetUserInfo(nullptr);
        break;
    case 81:
        // With the flag set, user info is one step of the trophy chain, not a profile request.
        if (m_bOpenTrophy)
        {
            m_bOpenTrophy = false;
            m_vn_user->sendGetUserGameList(nullptr, 0, 0);
            break;
        }
        m_state = HUB_MAIN;
        if (makers.profile)
            PushScreen(makers.profile(m_pHandler));
        else
            std::fprintf(stderr, "[OrvaneStateMenu] No profile screen in this build\n");
        break;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

void OrvaneStateMenu::OnRequestFailure(int request, int error)
{
    // A request that gave way to a newer one on the same service is no failure of the user's.
    if (error == orvane::TOLVEX_ERROR_REPLACED) return;
    // Request 16 goes straight to the base handling, leaving the hub's flags and state untouched.
    if (request == 16)
    {
        OrvaneState::OnRequestFailure(request, error);
        return;
    }
    // A refresh that fails is tried again a full interval later rather than never again.
    if (m_bRefreshing)
    {
        m_bRefreshing = false;
        m_lastRefreshTime = Now();
    }
    // Any failure drops a half-done friends or trophy chain, so a later game-list reply does not
    // resume it.
    m_bOpenFriends = false;
    m_bOpenTrophy = false;
    ShowBox(22, GetErrorString(error), 0);
    m_state = HUB_ERROR;
    switch (request)
    {
    // A failure reported as 0 finishes a logout in progress as if it had succeeded. When no logout
    // is in progress, only the error box remains.
    case 0:
        if (!m_bLoggingOut) return;
        m_bLoggingOut = false;
        m_bAutoLogin = false;
        if (m_bBackToLogin)
            m_pHandler->PopOrvaneState(true);
        else
            m_pHandler->TerminateGame();
        return;
    // A failed logout still leaves the same way a successful one does.
    case 17:
        m_bLoggingOut = false;
        if (m_bLeaderboard)
        {
            m_bLeaderboard = false;
            if (GetOrvaneGameCalls().enterLeaderBoard) GetOrvaneGameCalls().enterLeaderBoard();
            m_pHandler->TerminateGame();
        }
        else if (m_bBackToLogin)
        {
            m_bAutoLogin = false;
            m_pHandler->PopOrvaneState(true);
        }
        else
            m_pHandler->TerminateGame();
        return;
    // These failures only need the error box already set up.
    case 61:
    case 73:
    case 74:
    case 75:
    case 85:
        return;
    default:
        OrvaneState::OnRequestFailure(request, error);
        return;
    }
}

bool OrvaneStateMenu::HandleEvent(orvane::_event event)
{
    switch (m_state)
    {
    case HUB_MAIN:
        if (event.kind == 1)
        {
            // With event kind 1, a touch on the avatar opens the profile through a user-info
            // request.
            if (Inside(event, m_avatarRect[0], m_avatarRect[1], m_avatarRect[0] + m_avatarRect[2] - 1,
                       m_avatarRect[1] + m_avatarRect[3] - 1))
            {
                StopRefresh();
                m_state = HUB_WAITING;
                m_vn_user->sendGetUserInfo(nullptr);
                return true;
            }
            // This fixed area asks for reputation. Because m_bRefreshing was just cleared, its
            // reply opens the detail overlay.
            if (Inside(event, 130, 65, 249, 99))
            {
                StopRefresh();
                m_state = HUB_WAITING;
                m_vn_user->sendGetReputation(nullptr);
                return true;
            }
        }
        if (m_pMainMenu->HandleEvent(event)) return true;
        return OrvaneState::HandleEvent(event);
    case HUB_ERROR:
        // The error box closes on kind 2 and returns to the main view.
        if (event.kind == 2) m_state = HUB_MAIN;
        return true;
    case HUB_NOTICE:
        if (event.kind == 2)
        {
            m_state = HUB_MAIN;
            // Dismissing the notice inside its panel (99,64 to 380,263) opens the messages; a
            // touch elsewhere just returns to the main view.
            if (Inside(event, 99, 64, 380, 263))
            {
                StopRefresh();
                m_state = HUB_WAITING;
                m_vn_message->SendGetMessageHeader(kAllMessageTypes, 0, 0, 0);
            }
        }
        return true;
    case HUB_REPUTATION:
        if (event.kind == 1) m_state = HUB_MAIN;
        return true;
    case HUB_TROPHY_ASK:
        // The confirm menu's clicks arrive in OnMenuItemClicked under HUB_TROPHY_ASK.
        m_pConfirmMenu->HandleEvent(event);
        return true;
    default:
        // While waiting, every event is swallowed, so no second request can start.
        return true;
    }
}

void OrvaneStateMenu::SwitchState()
{
    // Registers this screen to receive online replies before the first refresh goes out.
    RegisterOnlineObject();
    StartRefresh(true);
}

void OrvaneStateMenu::UpdateAnimation()
{
    // Cleared before the menu update, so a click handled during Update() sets it again and holds
    // off the timed refresh for this frame.
    m_bButtonFired = false;
    if (m_state == HUB_TROPHY_ASK)
    {
        OrvaneState::UpdateAnimation();
        m_pConfirmMenu->Update();
        return;
    }
    OrvaneState::UpdateAnimation();
    m_pMainMenu->Update();
    // The timed refresh starts only on the idle main view, with none running, after
    // kRefreshIntervalMs since the last one finished or was cancelled.
    if (!m_bButtonFired && !m_bRefreshing && m_state == HUB_MAIN &&
        Now() - m_lastRefreshTime > kRefreshIntervalMs)
        StartRefresh(false);
}

void OrvaneStateMenu::PaintAvatar(orvane::CGLImage* image, int x, int y, int w, int h)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    // The avatar is scaled from its 64x64 source to w x h around (x, y). For example, 32x32 gives
    // 0.5 on each axis. A width or height below 1 draws it unscaled.
    const bool scaled = w >= 1 && h >= 1;
    if (scaled) g->BeginScale(w / 64.0f, h / 64.0f, x, y);
    // No image draws frame 224. An image with no texture yet draws the language's placeholder, 225
    // plus the LANG_PIC_MAP entry.
    if (!image)
        PaintMenuFrame(m_pHandler, 224, x, y);
    else if (image->GetTexture() == 0)
    {
        // This branch returns early, so it ends the scale itself.
        if (scaled) g->EndScale();
        PaintMenuFrame(m_pHandler, 225 + LanguagePictures(), x, y);
        return;
    }
    else
        g->DrawRegion(image, 0, 0, 64, 64, 1, x, y, 0);
    if (scaled) g->EndScale();
}

void OrvaneStateMenu::PaintMain()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    COrvane* host = g_pOrvaneInstance;
    // Frame 0 is one white block over the screen, tinted to the hub's backdrop.
    g->m_bUseColor = true;
    g->m_color = 0xff2a3550;
    PaintMenuFrame(m_pHandler, 0, 0, 0);
    g->m_bUseColor = false;
    PaintMenuFrame(m_pHandler, 114, 0, 0);
    // The advertisement image is clipped to at most 200x146 and placed at (0, 174).
    if (host && host->m_pAdImage)
        g->DrawRegion(host->m_pAdImage, 0, 0, std::min(200, host->m_pAdImage->GetWidth()),
                      std::min(146, host->m_pAdImage->GetHeight()), 1, 0, 174, 0);
    PaintMenuFrame(m_pHandler, 292, 0, 174);
    PaintMenuFrame(m_pHandler, 111, 0, 0);
    m_pMainMenu->Repaint(m_pHandler);

    DrawText(m_pHandler, 1, orvane::GetString(28), 203, 195, 6);
    if (host && host->m_adInfo.title[0])
        if (orvane::COrvaneFont* f = m_pHandler->GetFont(4))
        {
            f->InitPage(host->m_adInfo.title, m_adTextRect[2]);
            f->DrawPage(g, host->m_adInfo.title, m_adTextRect[0] + m_adTextRect[2] / 2,
                        m_adTextRect[1] + m_adTextRect[3] / 2, 3, -1);
        }
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(0))
    {
        const char* name = m_vn_user->getUserName();
        if (name) f->DrawString(g, name, 136, 30, 20, 105);
        char total[16];
        std::snprintf(total, sizeof(total), "%d", m_vn_user->getTotalTrophy());
        f->DrawString(g, total, 136, 100, 20);
        // The trophy icon sits 3 pixels past the count's measured width, so it follows numbers of
        // any length.
        f->UpdateStringSizeEN(total);
        PaintMenuFrame(m_pHandler, 112, f->m_width + 139, 95);
    }
    const double reputation = m_vn_user->getUserReputation();
    // A star is lit while its index is below the reputation. For example, 2.5 lights stars 0, 1
    // and 2.
    for (int i = 0; i < 5; ++i)
        PaintMenuFrame(m_pHandler, i < reputation ? 113 : 82, m_starPos[0] + 21 * i, m_starPos[1]);
    PaintAvatar(g_pAvatarImage, m_avatarRect[0], m_avatarRect[1], m_avatarRect[2], m_avatarRect[3]);

    const int friends = m_vn_userFriend->GetFriendsCount();
    const int unread = GetNewMsgCount();
    char count[16];
    std::snprintf(count, sizeof(count), "%d", friends);
    // Counts of 100 or more switch to font 9.
    DrawText(m_pHandler, friends >= 100 ? 9 : 1, count, 383, 164, 33);
    std::snprintf(count, sizeof(count), "%d", unread);
    DrawText(m_pHandler, unread >= 100 ? 9 : 1, count, 457, 164, 33);
    OrvaneState::Paint();
}

void OrvaneStateMenu::PaintDimmed()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    // Tints the full-screen frame 0 half-transparent black to dim the hub under an overlay.
    g->m_bUseColor = true;
    g->m_color = 0x80000000;
    PaintMenuFrame(m_pHandler, 0, 0, 0);
    g->m_bUseColor = false;
}

void OrvaneStateMenu::PaintNotify()
{
    PaintMain();
    PaintDimmed();
    PaintMenuFrame(m_pHandler, 122, 0, 0);
    PaintMenuFrame(m_pHandler, 121, 0, 0);
    DrawText(m_pHandler, 2, orvane::GetString(23), 210, 87, 3);
    // FillText cuts the line to kLineSize bytes without splitting a character.
    char line[kLineSize];
    const std::string count = std::to_string(GetNewMsgCount());
    FillText(line, sizeof(line), orvane::GetString(24), {count.c_str()});
    DrawText(m_pHandler, 6, line, 240, 220, 17);
}

void OrvaneStateMenu::PaintReputationDetail()
{
    PaintMain();
    PaintDimmed();
    for (int frame : {32, 33, 34})
        PaintMenuFrame(m_pHandler, frame, 0, 0);
    DrawText(m_pHandler, 2, orvane::GetString(169), 200, 100, 3);
    char line[kLineSize];
    const int counts[2] = {m_vn_user->getUserGoodReputationCount(), m_vn_user->getUserBadReputationCount()};
    const int xs[2] = {182, 298};
    for (int k = 0; k < 2; ++k)
    {
        const std::string n = std::to_string(counts[k]);
        // Uses string 170 for a count of exactly one and 171 for any other count.
        FillText(line, sizeof(line), "%d %s", {n.c_str(), orvane::GetString(counts[k] == 1 ? 170 : 171)});
        DrawText(m_pHandler, 6, line, xs[k], 220, 3);
    }
}

void OrvaneStateMenu::Paint()
{
    m_pHandler->ClearScreen();
    switch (m_state)
    {
    case HUB_WAITING:
        PaintMain();
        PaintLoading();
        break;
    case HUB_ERROR:
        PaintMain();
        m_pMessageBox->Repaint(m_pHandler);
        break;
    case HUB_NOTICE:
        PaintNotify();
        break;
    case HUB_REPUTATION:
        PaintReputationDetail();
        break;
    case HUB_TROPHY_ASK:
        PaintMain();
        m_pMessageBox->Repaint(m_pHandler);
        m_pConfirmMenu->Repaint(m_pHandler);
        break;
    default:
        PaintMain();
        break;
    }
}

OrvaneStateDisconnect::OrvaneStateDisconnect(OrvaneStateHandler* handler, OrvaneState* last)
    : OrvaneState(handler, false), m_pLastState(last)
{
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    // The flag picks string 242 instead of 174. It is cleared once read, so the next disconnect
    // box shows the ordinary text.
    m_pMessageBox->SetText(orvane::GetString(m_bLoginFromOtherPlace ? 242 : 174));
    m_bLoginFromOtherPlace = false;
    m_pMessageBox->SetTitle(orvane::GetString(22));
}

void OrvaneStateDisconnect::Paint()
{
    // The screen below is painted only while it is still on the stack.
    COrvane* host = g_pOrvaneInstance;
    bool below = false;
    // m_pLastState may already be gone from the stack, so it is only compared against the slots
    // and is dereferenced only once it is found there.
    for (int i = 0; host && m_pLastState && i < COrvane::kStackSlots; ++i)
        if (host->GetSlot(i) == m_pLastState && m_pLastState != this) below = true;
    if (below) m_pLastState->Paint();
    m_pMessageBox->Repaint(m_pHandler);
}

bool OrvaneStateDisconnect::HandleEvent(orvane::_event event)
{
    // Only event kind 2 dismisses the box; every other event is swallowed.
    if (event.kind != 2) return true;
    for (;;)
    {
        OrvaneState* top = m_pHandler->GetCurState();
        // Pops screens until the login screen is on top. The loop also stops when the stack
        // empties or a pop is refused, so it cannot spin.
        if (!top || top->State() == kOvnScreenLogin) break;
        if (!m_pHandler->PopOrvaneState(false)) break;
    }
    // Back at the login a new session starts: its keep-alives are counted afresh.
    m_iKeepFailedCount = 0;
    // The login service is marked logged out and chat is closed, so the login screen starts from a
    // fresh session.
    if (m_vn_login) m_vn_login->m_loggedIn = false;
    if (m_vn_chat) m_vn_chat->Logout();
    return true;
}
