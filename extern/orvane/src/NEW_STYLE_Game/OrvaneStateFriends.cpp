/*
 * Runs the friends screen as a set of sub-states held in m_iState, with m_iPrevState as the page
 * to go back to: the list, one friend's detail, delete confirmation, the vote panel, the game-mode
 * panel, a game comparison and its trophy detail, a message box, and a waiting page. Requests go
 * out through the m_vn_ objects, and their replies come back into OnRequestSuccess and
 * OnRequestFailure keyed by request number, which then move the state on. Avatars, game icons and
 * trophy icons are fetched one at a time. Each loop loads from the local cache and otherwise sends
 * a single request and returns, and the reply handler stores the picture and re-enters the loop.
 * Three scroll lists share one ScrollList logic for dragging, flinging and the thumb. With a pick
 * buffer, tapping a friend copies the name and closes the screen.
 */
#include "NEW_STYLE_Game/OrvaneStateFriends.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateMessage.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexReply.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "System/StringManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Frame 0 is a white block over the whole screen, tinted to the pages' dark backdrop.
void PaintBackdrop(orvane::COrvaneGraphics* g, orvane::COrvaneASprite* sheet)
{
    g->m_bUseColor = true;
    g->m_color = 0xff2a3550;
    sheet->PaintFrame(g, 0, 0, 0, 0);
    g->m_bUseColor = false;
}

bool SameName(const char* a, const char* b)
{
    // Case-insensitive; a null on either side never matches.
    return a && b && !strcasecmp(a, b);
}

void CopyName(char* dst, const char* src)
{
    // Copies at most kNameSize - 1 bytes plus a terminator; a null source gives an empty name.
    std::snprintf(dst, OrvaneStateFriends::kNameSize, "%s", src ? src : "");
}

// The encoder's array is freed here after being copied into the string, and a null text encodes as
// empty.
std::string Base64(const char* text)
{
    char* out = nullptr;
    int length = 0;
    OrvaneStateMessage::base64_encode(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0, out,
                                      length);
    std::string encoded = out ? out : "";
    delete[] out;
    return encoded;
}

// The decoded bytes of Base64 text; false when it is not Base64.
bool Unbase64(const char* text, int length, std::string& bytes)
{
    char* out = nullptr;
    int n = 0;
    OrvaneStateMessage::base64_decode(text, length, out, n);
    if (!out) return false;
    // The n decoded bytes are copied before the decoder's array is freed.
    bytes.assign(out, static_cast<size_t>(n));
    delete[] out;
    return true;
}

orvane::CGLImage* PictureOf(const std::string& bytes)
{
    return bytes.empty() ? new orvane::CGLImage
                         : new orvane::CGLImage(bytes.data(), static_cast<int>(bytes.size()));
}

// Gives null when no cached file is found; the loaded array is freed once the image is built from
// it.
orvane::CGLImage* LoadCached(const std::string& file)
{
    char* data = nullptr;
    int length = 0;
    if (!OrvaneState::LoadFileFromLocal(file.c_str(), data, length)) return nullptr;
    orvane::CGLImage* image = new orvane::CGLImage(data, length);
    delete[] data;
    return image;
}

// Geometry for each list, indexed by FriendScroll: rows in view, row height, top y and scroll-bar
// x. For the friend list that is 4 rows of 50 from y 58, a 200-pixel span matching the clip that
// PaintList sets.
const int kRows[3] = {4, 4, 3};
const int kRowHeight[3] = {50, 30, 48};
const int kTop[3] = {58, 164, 138};
const int kBarX[3] = {434, 438, 438};
} // namespace

// Frees the icon and every trophy picture, then empties the list so no pointer is freed twice.
void OrvaneGameEntry::Clear()
{
    delete icon;
    icon = nullptr;
    for (OrvaneTrophyRecord& t : trophies)
        delete t.pic;
    trophies.clear();
    trophyCount = 0;
}

// ---- replies ----

std::vector<OrvaneTrophyRecord> OrvaneStateFriends::ParseTrophyList(const char* reply, int length)
{
    // A reply is a '|'-separated list, with an optional leading "n" and one more field that are
    // skipped, and each entry holds id^name^desc^points^extra. For "n|3|5^Gold^Win^10^x|", the
    // first two fields are skipped and the trailing empty entry is dropped, giving one record with
    // id 5 and 10 points.
    std::vector<OrvaneTrophyRecord> list;
    if (!reply || length <= 0) return list;
    std::vector<std::string> entries = orvane::SplitReply(reply, static_cast<size_t>(length), '|');
    size_t first = 0;
    if (entries.size() >= 2 && entries[0] == "n") first = 2;
    for (size_t i = first; i < entries.size(); ++i)
    {
        // An empty entry (the one after the closing '|') is no trophy.
        if (entries[i].empty()) continue;
        // Each entry is cut to 256 bytes and each field to 128 before numbers are read from them.
        const std::string entry = orvane::CutTo(entries[i], 256);
        const std::vector<std::string> f = orvane::SplitReply(entry.data(), entry.size(), '^');
        OrvaneTrophyRecord t;
        t.id = orvane::ZP_API_ATOI(orvane::CutTo(orvane::FieldAt(f, 0), 128).c_str());
        t.name = orvane::CutTo(orvane::FieldAt(f, 1), 128);
        t.desc = orvane::CutTo(orvane::FieldAt(f, 2), 128);
        t.points = orvane::ZP_API_ATOI(orvane::CutTo(orvane::FieldAt(f, 3), 128).c_str());
        t.extra = orvane::CutTo(orvane::FieldAt(f, 4), 128);
        list.push_back(t);
    }
    return list;
}

bool OrvaneStateFriends::GameIconBytes(const char* reply, int length, std::string& out)
{
    out.clear();
    if (!reply || length < 2) return false;
    const std::vector<std::string> f = orvane::SplitReply(reply, static_cast<size_t>(length), '|');
    // The decoded text starts at offset 2 and ends at the first '|' after it. The expected length
    // is the reply length less 5 less the size of field 3: a 100-byte reply whose field 3 is 10
    // bytes gives 85.
    const int said = length - 5 - static_cast<int>(orvane::FieldAt(f, 3).size());
    // The length the reply implies is checked against the reply before anything is read.
    if (said < 0 || said > length - 2) return false;
    int field = 0;
    while (2 + field < length && reply[2 + field] != '|')
        ++field;
    // Decoding min(said, field) bytes keeps the read inside the first field and inside the reply;
    // with '|' at offset 82, field is 80 and 80 bytes are decoded.
    return Unbase64(reply + 2, std::min(said, field), out);
}

std::string OrvaneStateFriends::GameIconFile(int gameId)
{
    char name[32];
    // Cache names keyed by id, such as "Game-42.png"; 32 bytes hold any int.
    std::snprintf(name, sizeof name, "Game-%d.png", gameId);
    return name;
}

std::string OrvaneStateFriends::TrophyIconFile(int trophyId)
{
    char name[32];
    std::snprintf(name, sizeof name, "Trophy-%d.png", trophyId);
    return name;
}

// ---- the screen ----

OrvaneStateFriends::OrvaneStateFriends(OrvaneStateHandler* handler, char* pickName)
    : OrvaneState(handler, true), m_pPickName(pickName)
{
    // The base class may already have built a message box; one is made only when it has not.
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    EnableGo(false);
    if (OrvaneMenuItem* back = m_pMenu->GetItem(0)) back->SetTitle("");
    for (int k = 0; k < 3; ++k)
    {
        m_list[k].rows = kRows[k];
        m_list[k].rowHeight = kRowHeight[k];
        m_list[k].top = kTop[k];
        m_list[k].barX = kBarX[k];
    }
    m_pAddButton = new OrvaneMenu(0, 0);
    // Id 1280 is the add button that OnMenuItemClicked opens the name entry for.
    OrvaneMenuItem* add = m_pAddButton->AddMenuItem(this, 1280, nullptr, {406, 0, 62, 65});
    // The add picture is the one the mailbox shows at its addressee button, moved onto this one.
    add->SetPic(0, 128, -2, -35);
    add->SetSelPic(0, 129, -2, -35);

    // The host language is clamped to 0..5 before indexing LANG_PIC_MAP. Each language moves the
    // four button pictures by 8 frames, so language 1 gives the first button frames 45 and 49.
    const int lang = LANG_PIC_MAP[std::max(0, std::min(5, orvane::GetHostLanguage()))];
    m_pDetailButtons = new OrvaneMenu(0, 0);
    // Id 1536 is delete, and ids 1537 to 1540 are the four buttons of a 2x2 grid below it.
    OrvaneMenuItem* del =
        m_pDetailButtons->AddMenuItem(this, 1536, orvane::GetString(219), {400, 20, 69, 71});
    del->SetPic(0, 77, -8, -15);
    del->SetSelPic(0, 78, -8, -15);
    del->SetFont(3, 0);
    del->SetTitlePos(69 / 2, 71, 17, 0);
    const orvane::_TouchRect rects[4] = {
        {105, 175, 165, 64}, {277, 175, 165, 64}, {105, 242, 165, 64}, {277, 242, 165, 64}};
    for (int k = 0; k < 4; ++k)
    {
        OrvaneMenuItem* item = m_pDetailButtons->AddMenuItem(this, 1537 + k, nullptr, rects[k]);
        item->SetPic(0, 37 + k + 8 * lang, rects[k].x, rects[k].y);
        item->SetSelPic(0, 41 + k + 8 * lang, rects[k].x, rects[k].y);
    }
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
    m_pModeButtons = new OrvaneMenu(0, 0);
    for (int k = 0; k < 2; ++k)
    {
        // Mode buttons 1541 and 1542 sit at x 78 and 244, titled by strings 194 and 195, with
        // frames 273/274 and 275/276.
        const orvane::_TouchRect r = {static_cast<int16_t>(k ? 244 : 78), 187, 158, 37};
        OrvaneMenuItem* item = m_pModeButtons->AddMenuItem(this, 1541 + k, orvane::GetString(194 + k), r);
        item->SetPic(0, 273 + 2 * k, r.x, r.y);
        item->SetSelPic(0, 274 + 2 * k, r.x, r.y);
        item->SetFont(5, 0);
        item->SetTitlePos(158 / 2, 37 / 2, 3, 0);
    }
    // Starts from the friends already known, or none, and begins the avatar fetch.
    ChangeFriendCount(m_vn_userFriend ? m_vn_userFriend->GetListedCount() : 0);
}

OrvaneStateFriends::~OrvaneStateFriends()
{
    delete m_pAddButton;
    delete m_pDetailButtons;
    delete m_pConfirmMenu;
    delete m_pModeButtons;
    for (orvane::CGLImage* image : m_avatars)
        delete image;
}

const char* OrvaneStateFriends::FriendName() const
{
    // The name of the friend at m_iFriend, with "" for a null name.
    const char* name = m_vn_userFriend->GetName(m_iFriend);
    return name ? name : "";
}

// A one-button box; on a lift, HandleEvent sends the screen back to returnTo.
void OrvaneStateFriends::Box(const char* title, const char* text, int returnTo)
{
    m_pMessageBox->SetTitle(title);
    m_pMessageBox->SetText(text);
    m_pMessageBox->SetButtonType(0);
    m_iPrevState = returnTo;
    m_iState = SUB_BOX;
}

void OrvaneStateFriends::SwitchState()
{
    // Returning to the screen resumes fetching any avatars still missing.
    UpdateFriendAvatar();
}

// Every avatar is freed and reloaded from the cache for the new count. A negative count gives an
// empty list, and the avatars not cached are then fetched.
void OrvaneStateFriends::ChangeFriendCount(int count)
{
    for (orvane::CGLImage* image : m_avatars)
        delete image;
    m_avatars.assign(static_cast<size_t>(std::max(0, count)), nullptr);
    SetListCount(kFriendList, count);
    for (int i = 0; i < count; ++i)
        m_avatars[static_cast<size_t>(i)] = LoadPicFromLocal(m_vn_userFriend->GetAvatarId(i));
    UpdateFriendAvatar();
}

// Marks the fetch done only when every slot holds an image. A slot still missing after a cache
// reload gets a download request, and the loop stops there until the reply (101) calls it again. A
// request refused at once gets an empty image so the loop moves on.
void OrvaneStateFriends::UpdateFriendAvatar()
{
    m_bAvatarsDone = false;
    m_bAvatarDownloading = false;
    // A request refused at once reports its failure from within the send: the loop moves on itself
    // rather than through that report, so a long list never nests one call per friend.
    m_bSending = true;
    for (size_t i = 0; i < m_avatars.size(); ++i)
    {
        if (m_avatars[i]) continue;
        m_iAvatarIndex = static_cast<int>(i);
        m_avatars[i] = LoadPicFromLocal(m_vn_userFriend->GetAvatarId(m_iAvatarIndex));
        if (m_avatars[i]) continue;
        if (m_vn_user->sendDownloadAvatar(m_vn_userFriend->GetAvatarId(m_iAvatarIndex)))
        {
            m_bAvatarDownloading = true;
            m_bSending = false;
            return;
        }
        m_avatars[i] = new orvane::CGLImage;
    }
    m_bSending = false;
    m_bAvatarsDone = true;
}

void OrvaneStateFriends::SetListCount(FriendScroll list, int count)
{
    ScrollList& l = m_list[list];
    l.count = std::max(0, count);
    l.scroll = l.prevScroll = l.speed = 0;
    l.thumbPos = 0;
    l.thumbLen = 0;
    const int track = l.rows * l.rowHeight;
    // The thumb length is track² / (count × rowHeight), at least 10, and only when the rows
    // overflow. With 10 friends: 200² / 500 = 80.
    if (l.count > l.rows) l.thumbLen = std::max(10, track * track / (l.count * l.rowHeight));
}

void OrvaneStateFriends::SetScroll(FriendScroll list, int scroll)
{
    ScrollList& l = m_list[list];
    // Scroll is clamped to 0..range, and the thumb moves in proportion. With 10 friends the range
    // is 300, so a scroll of 150 gives a thumb at 200 × 150 / 300 = 100.
    const int range = l.count > l.rows ? (l.count - l.rows) * l.rowHeight : 0;
    l.scroll = std::max(0, std::min(scroll, range));
    l.thumbPos = l.count > l.rows && range > 0 ? l.rows * l.rowHeight * l.scroll / range : 0;
}

void OrvaneStateFriends::OnMenuItemClicked(int id)
{
    switch (id)
    {
    case 0:
        // Back walks the pages back one step (detail to list, comparison to detail, trophy detail
        // to comparison), resetting the scroll of the list being left. From any other state the
        // base class handles it.
        if (m_iState == SUB_DETAIL)
            m_iState = SUB_LIST;
        else if (m_iState == SUB_COMPARE)
        {
            SetScroll(kCommonGames, 0);
            m_iState = SUB_DETAIL;
        }
        else if (m_iState == SUB_COMPARE_DETAIL)
        {
            SetScroll(kGameTrophies, 0);
            m_iState = SUB_COMPARE;
        }
        else
            OrvaneState::OnMenuItemClicked(0);
        break;
    case 1280:
        // Adding works only on the list and never in pick mode. The name is typed into
        // m_szAddName, which holds kNameSize bytes for a kNameSize - 1 limit, and
        // UpdateAnimationList checks it once the edit screen closes. A screen the handler refuses
        // is deleted here.
        if (m_iState != SUB_LIST || m_pPickName) break;
        {
            m_szAddName[0] = 0;
            OrvaneState* edit = new OrvaneStateEdit(m_pHandler, orvane::GetString(168), m_szAddName, false,
                                                    kNameSize - 1, false);
            if (!m_pHandler->PushOrvaneState(edit)) delete edit;
        }
        break;
    case 1536:
        m_pMessageBox->SetTitle(orvane::GetString(38));
        m_pMessageBox->SetText(orvane::GetString(37));
        m_pMessageBox->SetButtonType(1);
        // The state is saved so that a refusal returns to the page that asked.
        m_iPrevState = m_iState;
        m_iState = SUB_DELETE;
        break;
    case COrvaneMessageBox::kConfirmYes:
        if (m_iState != SUB_DELETE) break;
        m_iState = SUB_WAITING;
        // Deletes the friend at m_iSelected and waits for the reply.
        m_vn_userFriend->sendDelUserFriend(m_vn_userFriend->GetName(m_iSelected));
        break;
    case COrvaneMessageBox::kConfirmNo:
        if (m_iState == SUB_DELETE) m_iState = SUB_DETAIL;
        break;
    case 1537:
        CopyName(m_szFriendName, FriendName());
        m_iState = SUB_GAME_MODE;
        break;
    case 1541:
    case 1542:
        // Mode 1 or 3 is kept, and a fresh friend list is asked for; OnFriendList finds the friend
        // again by the copied name before playing.
        m_iPlayMode = id == 1541 ? 1 : 3;
        m_iPrevState = SUB_DETAIL;
        m_iState = SUB_WAITING;
        m_bPlayPending = true;
        m_vn_userFriend->sendGetUserFriends(0, 0);
        break;
    case 1538:
        m_iPrevState = m_iState;
        m_iState = SUB_WAITING;
        // A chat goes the same way: the list is refreshed first, and OnFriendList then invites the
        // friend it finds by name.
        m_bChatPending = true;
        CopyName(m_szFriendName, FriendName());
        m_vn_userFriend->sendGetUserFriends(0, 0);
        break;
    case 1539:
    {
        const auto& makers = GetOrvaneScreenMakers();
        CopyName(m_szFriendName, FriendName());
        // The messages screen comes from the registered maker, addressed to the copied name;
        // without a maker only a line is logged.
        OrvaneState* write = makers.messages ? makers.messages(m_pHandler, m_szFriendName) : nullptr;
        if (!write)
            std::fprintf(stderr, "[OrvaneStateFriends] No messages screen in this build to write with\n");
        else if (!m_pHandler->PushOrvaneState(write))
            delete write;
        break;
    }
    case 1540:
        StartCompare();
        break;
    default:
        OrvaneState::OnMenuItemClicked(id);
        break;
    }
}

void OrvaneStateFriends::StartGame()
{
    // The name comes from the current list, falling back to the copied one, and the handler ends
    // the game screens after the call either way.
    const char* name = m_vn_userFriend->GetName(m_iFriend);
    // Back into the game: start mode 1 (invite the named player) or 3 (invite, then set up a room).
    if (GetOrvaneGameCalls().autoStartGame)
        GetOrvaneGameCalls().autoStartGame(m_iPlayMode, name ? name : m_szFriendName);
    else
        std::fprintf(stderr, "[OrvaneStateFriends] No game in this build to start\n");
    m_pHandler->TerminateGame();
}

void OrvaneStateFriends::InviteToChat(int index)
{
    // Strings are taken in the friend's language. A friend in state 2 gets a new chat room named
    // "1-" plus one's own name; any other state gets an online message.
    const int language = getLangIndexFromServer(m_vn_userFriend->GetCurrentLanguage(index));
    const char* me = m_vn_user->getUserName();
    if (!me) me = "";
    if (m_vn_userFriend->GetState(index) == 2)
    {
        m_iState = SUB_DETAIL;
        const auto& makers = GetOrvaneScreenMakers();
        if (!makers.chat)
        {
            std::fprintf(stderr, "[OrvaneStateFriends] No chat screen in this build for the invitation\n");
            return;
        }
        char room[64];
        std::snprintf(room, sizeof room, "1-%s", me);
        orvane::TolvexChatRoom* chatRoom = m_vn_chat->CreateChatRoom(room, me);
        if (!chatRoom) return;
        // The friend's name is lowercased into a fixed buffer of the chat's name size before the
        // invitation.
        char lower[orvane::TolvexChat::kNameSize] = {};
        orvane::TolvexChat::ToLower(m_vn_userFriend->GetName(index), lower);
        chatRoom->Invite(lower, orvane::GetString(159, language), me);
        OrvaneState* chat = makers.chat(m_pHandler, chatRoom);
        // A chat screen the handler refuses is deleted.
        if (chat && !m_pHandler->PushOrvaneState(chat)) delete chat;
        return;
    }
    // The title and body go Base64-encoded, and the length passed is that of the encoded body.
    const std::string title = Base64(orvane::GetString(166, language));
    const std::string body = Base64(orvane::GetString(159, language));
    m_vn_message->SendOnlineMessage(m_vn_userFriend->GetName(index), 2, title.c_str(), body.c_str(),
                                    static_cast<int>(body.size()));
}

void OrvaneStateFriends::OnFriendList()
{
    // The list is rebuilt first. With no play or chat waiting, the reply only returns to the page
    // that asked.
    ChangeFriendCount(m_vn_userFriend->GetListedCount());
    if (!m_bPlayPending && !m_bChatPending)
    {
        m_iState = m_iPrevState;
        return;
    }
    int found = -1;
    // The friend is found again by name, since the new list may order or hold friends differently.
    // If missing, a box goes back to the list and both pending actions are dropped.
    for (int i = 0; i < m_vn_userFriend->GetListedCount() && found < 0; ++i)
        if (SameName(m_vn_userFriend->GetName(i), m_szFriendName)) found = i;
    if (found < 0)
    {
        m_iFriend = m_iSelected = 0;
        m_bPlayPending = m_bChatPending = false;
        Box(orvane::GetString(22), orvane::GetString(210), SUB_LIST);
        return;
    }
    m_iFriend = m_iSelected = found;
    if (m_bPlayPending)
    {
        m_bPlayPending = false;
        // Playing logs out first; StartGame runs on the logout reply (17), or on any failure while
        // logging out.
        m_vn_login->SendLogout();
        m_bLoggingOut = true;
        m_iState = SUB_WAITING;
        return;
    }
    m_bChatPending = false;
    InviteToChat(found);
}

void OrvaneStateFriends::OnRequestSuccess(int request, char* data, int length)
{
    switch (request)
    {
    case 61:
        OnFriendList();
        break;
    case 17:
        // Reply 17 starts the game only while a logout is waiting; otherwise the base class
        // handles it.
        if (m_bLoggingOut)
        {
            m_bLoggingOut = false;
            StartGame();
        }
        else
            OrvaneState::OnRequestSuccess(request, data, length);
        break;
    case 59:
        // Both 59 and 60 refresh the friend list, and the list reply then returns to m_iPrevState,
        // the list; 60 also shows the waiting page meanwhile.
        m_vn_userFriend->sendGetUserFriends(0, 0);
        m_iPrevState = SUB_LIST;
        break;
    case 60:
        m_vn_userFriend->sendGetUserFriends(0, 0);
        m_iState = SUB_WAITING;
        m_iPrevState = SUB_LIST;
        break;
    case 67:
        // Reply 67 follows the reputation request from the detail page and opens the vote panel.
        m_iState = SUB_VOTE;
        break;
    case 68:
        // After a vote, the box is shown and m_bVoteSent makes closing it refresh the list.
        Box("", orvane::GetString(198), m_iPrevState);
        m_bVoteSent = true;
        break;
    case 77:
        if (!m_pPickName && m_iFriend >= 0) m_iState = SUB_DETAIL;
        break;
    case 101:
    {
        std::string bytes;
        // The avatar's Base64 text starts after the first byte. Text that does not decode leaves
        // the bytes empty, so the slot gets an empty image, and only pictures with bytes are saved
        // to the cache.
        if (length > 1 && data && !Unbase64(data + 1, length - 1, bytes)) bytes.clear();
        if (m_iAvatarIndex >= 0 && m_iAvatarIndex < static_cast<int>(m_avatars.size()))
        {
            delete m_avatars[static_cast<size_t>(m_iAvatarIndex)];
            m_avatars[static_cast<size_t>(m_iAvatarIndex)] = PictureOf(bytes);
            if (!bytes.empty())
                SavePicToLocal(m_vn_userFriend->GetAvatarId(m_iAvatarIndex), bytes.data(),
                               static_cast<int>(bytes.size()));
        }
        UpdateFriendAvatar();
        break;
    }
    case 63:
        OnGameList();
        break;
    case 87:
        OnUserTrophies(data, length);
        break;
    case 86:
        OnGameTrophies(data, length);
        break;
    case 90:
        OnGameIcon(data, length);
        break;
    case 84:
        OnTrophyIcon(data, length);
        break;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

void OrvaneStateFriends::OnRequestFailure(int request, int error)
{
    // While logging out, any failure still starts the game from the detail page.
    if (m_bLoggingOut)
    {
        m_iPrevState = SUB_DETAIL;
        m_iState = SUB_WAITING;
        m_bLoggingOut = false;
        StartGame();
        return;
    }
    // A request this screen replaced with a newer one ends nothing; a picture refused while the loop that
    // asked for it runs is skipped by that loop.
    if (error == orvane::TOLVEX_ERROR_REPLACED) return;
    if (m_bSending && (request == 84 || request == 90 || request == 101)) return;
    // Pictures that do not come are skipped without a box.
    if (request == 90)
    {
        ++m_iFetchIndex;
        LoadGameIcon();
        return;
    }
    if (request == 84)
    {
        ++m_iTrophyIconIndex;
        LoadTrophyIcon();
        return;
    }
    m_pMessageBox->SetTitle(orvane::GetString(22));
    m_pMessageBox->SetText(GetErrorString(error));
    m_pMessageBox->SetButtonType(0);
    // The page to return to is kept unless the screen is already waiting or boxed, so the box
    // closes back onto the page that sent the request.
    if (m_iState != SUB_WAITING && m_iState != SUB_BOX) m_iPrevState = m_iState;
    m_iState = SUB_BOX;
    switch (request)
    {
    case 0:
        UpdateFriendAvatar();
        OrvaneState::OnRequestFailure(request, error);
        break;
    case 59:
    case 60:
    case 61:
    case 63:
    case 86:
    case 87:
        break;
    case 68:
        m_iPrevState = SUB_DETAIL;
        break;
    case 101:
        // On error 41 the slot stays empty, so the UpdateFriendAvatar call that follows asks for
        // it again. Any other error gives an empty image and moves on.
        if (error != 41 && m_iAvatarIndex >= 0 && m_iAvatarIndex < static_cast<int>(m_avatars.size()))
        {
            delete m_avatars[static_cast<size_t>(m_iAvatarIndex)];
            m_avatars[static_cast<size_t>(m_iAvatarIndex)] = new orvane::CGLImage;
        }
        UpdateFriendAvatar();
        break;
    default:
        OrvaneState::OnRequestFailure(request, error);
        break;
    }
}

// ---- input ----

bool OrvaneStateFriends::HandleEvent(orvane::_event e)
{
    // As HandleEventList uses them, event kind 1 starts a touch, 3 moves it and 2 lifts it.
    switch (m_iState)
    {
    case SUB_LIST:
        return HandleEventList(e, kFriendList);
    case SUB_DETAIL:
        return HandleEventDetail(e);
    case SUB_WAITING:
        // Waiting swallows all input.
        return true;
    case SUB_DELETE:
        return m_pConfirmMenu->HandleEvent(e) || OrvaneState::HandleEvent(e);
    case SUB_VOTE:
        return HandleEventEvaluate(e);
    case SUB_COMPARE:
        return HandleEventList(e, kCommonGames);
    case SUB_COMPARE_DETAIL:
        return HandleEventList(e, kGameTrophies);
    case SUB_GAME_MODE:
        // A touch outside the panel's rectangle (x 69..412, y 59..252) closes it back to the
        // detail page.
        if (e.kind == 1 && (e.x < 69 || e.x > 412 || e.y < 59 || e.y > 252))
        {
            m_iState = SUB_DETAIL;
            return true;
        }
        return m_pModeButtons->HandleEvent(e);
    case SUB_BOX:
        // A box closes only on a lift. After a vote it refreshes the list rather than going
        // straight back.
        if (e.kind != 2) return true;
        if (m_bVoteSent)
        {
            m_bVoteSent = false;
            m_vn_userFriend->sendGetUserFriends(0, 0);
            m_iPrevState = SUB_DETAIL;
            m_iState = SUB_WAITING;
        }
        else
            m_iState = m_iPrevState;
        return true;
    default:
        return false;
    }
}

bool OrvaneStateFriends::HandleEventList(orvane::_event e, FriendScroll list)
{
    // The base class (the back button) gets the event first.
    if (OrvaneState::HandleEvent(e)) return true;
    ScrollList& l = m_list[list];
    const int x = e.x, y = e.y;
    const int span = l.rows * l.rowHeight;
    const int range = l.count > l.rows ? (l.count - l.rows) * l.rowHeight : 0;
    if (e.kind == 1)
    {
        // Only the two comparison lists have a draggable thumb: a 30 by 30 zone around it.
        if (list != kFriendList && x >= l.barX - 10 && x <= l.barX + 19 && y >= l.top + l.thumbPos - 11 &&
            y <= l.top + l.thumbPos + 18)
        {
            m_bDragThumb = true;
            return true;
        }
        if (y >= l.top && y <= l.top + span && (list == kFriendList || (x >= 25 && x <= 435)))
        {
            l.drag = true;
            l.moved = false;
            l.touchY = y;
            l.prevScroll = l.scroll;
            return true;
        }
    }
    else if (e.kind == 3)
    {
        if (m_bDragThumb)
        {
            // Maps the finger's y onto the scroll range. For the common-games list (top 164, span
            // 120) with 10 games the range is 180, and y 224 gives (224 - 164 - 4) × 180 / 120 =
            // 84.
            SetScroll(list, range * (y - l.top - 4) / span);
            return true;
        }
        if (l.drag)
        {
            l.prevScroll = l.scroll;
            // The list scrolls against the finger. A move of more than 2 pixels marks a drag, so
            // the lift selects nothing.
            SetScroll(list, l.scroll + l.touchY - y);
            if (std::abs(l.touchY - y) > 2) l.moved = true;
            l.touchY = y;
            return true;
        }
    }
    else if (e.kind == 2)
    {
        if (m_bDragThumb)
        {
            m_bDragThumb = false;
            return true;
        }
        if (l.drag)
        {
            l.drag = false;
            if (l.moved)
            {
                l.moved = false;
                return true;
            }
            l.speed = 0;
            if (list != kGameTrophies && x >= 34 && x <= 446 && y >= l.top && y < l.top + span)
            {
                // The row is found from the tapped y plus the scroll. With scroll 100, a tap at y
                // 130 on the friend list gives (130 + 100 - 58) / 50 = 3. The trophy list takes no
                // taps.
                const int row = (y + l.scroll - l.top) / l.rowHeight;
                if (row >= 0 && row < l.count)
                {
                    m_iSelected = row;
                    if (list == kFriendList)
                    {
                        // A friend in state 4 cannot be opened or picked.
                        if (m_vn_userFriend->GetState(row) == 4)
                            ;
                        else if (m_pPickName)
                        {
                            CopyName(m_pPickName, m_vn_userFriend->GetName(row));
                            m_pHandler->PopOrvaneState(true);
                        }
                        else
                        {
                            m_iFriend = row;
                            m_iState = SUB_DETAIL;
                        }
                    }
                    else
                    {
                        // A common game opens its trophy list, sized by GetShownTrophies, and its
                        // icons are fetched from the first.
                        SetListCount(kGameTrophies, GetShownTrophies(row));
                        m_iState = SUB_COMPARE_DETAIL;
                        m_iTrophyIconIndex = 0;
                        LoadTrophyIcon();
                    }
                }
            }
            return true;
        }
    }
    // The add button gets the event last, only on the friend list and never in pick mode.
    return list == kFriendList && !m_pPickName && m_pAddButton->HandleEvent(e);
}

bool OrvaneStateFriends::HandleEventDetail(orvane::_event e)
{
    if (m_pDetailButtons->HandleEvent(e)) return true;
    const orvane::_TouchRect& r = m_rcReputation;
    // A tap on the reputation area asks for the reputation, and reply 67 opens the vote panel.
    if (e.kind == 1 && e.x >= r.x && e.x < r.x + r.w && e.y >= r.y && e.y < r.y + r.h)
    {
        m_iPrevState = m_iState;
        m_vn_user->sendGetReputation(FriendName());
        m_iState = SUB_WAITING;
        m_iVote = 0;
        return true;
    }
    return OrvaneState::HandleEvent(e);
}

bool OrvaneStateFriends::HandleEventEvaluate(orvane::_event e)
{
    const int x = e.x, y = e.y;
    auto voteAt = [&]() -> int
    {
        // Two buttons in the row y 136..193: the left gives a vote of 5, the right 1, and anywhere
        // else 0 (no vote).
        if (y < 136 || y > 193) return 0;
        if (x >= 152 && x <= 209) return 5;
        if (x >= 268 && x <= 325) return 1;
        return 0;
    };
    if (e.kind == 1)
    {
        if (x < 99 || x > 378 || y < 75 || y > 237)
        {
            m_iState = SUB_DETAIL;
            return true;
        }
        m_iVote = voteAt();
        m_bVotePressed = m_iVote != 0;
        return true;
    }
    if (e.kind == 3)
    {
        // Sliding off the pressed button cancels the vote, so the lift sends nothing.
        if (m_bVotePressed && voteAt() != m_iVote) m_bVotePressed = false;
        return true;
    }
    if (e.kind == 2 && m_bVotePressed)
    {
        m_bVotePressed = false;
        m_vn_user->sendPointUserReputation(m_vn_userFriend->GetName(m_iSelected), m_iVote);
        m_iPrevState = SUB_DETAIL;
        m_iState = SUB_WAITING;
        return true;
    }
    // The panel swallows every event, including ones it ignores.
    return true;
}

// ---- per frame ----

void OrvaneStateFriends::UpdateAnimationList(FriendScroll list)
{
    ScrollList& l = m_list[list];
    if (l.drag)
    {
        // While dragging, speed is the scroll change of the last frame. After the lift the list
        // keeps moving: the speed falls by the row count per frame while above it, then by 1,
        // holding at 1 until the scroll lands on a row boundary, where it stops. Speed 14 on the
        // friend list runs 14, 10, 6, 2, 1, …
        l.speed = l.scroll - l.prevScroll;
        l.prevScroll = l.scroll;
    }
    else if (l.speed != 0)
    {
        SetScroll(list, l.scroll + l.speed);
        int& s = l.speed;
        if (std::abs(s) > l.rows)
            s += s > 0 ? -l.rows : l.rows;
        else if (l.scroll % l.rowHeight != 0)
        {
            if (std::abs(s) > 1) s += s > 0 ? -1 : 1;
        }
        else
            s = 0;
    }
    // The typed name is checked on a list frame after the edit screen closes: one's own name,
    // invalid input, or a name already listed each give a box; otherwise it is sent. Clearing it
    // afterwards makes the check run once.
    if (list != kFriendList || !m_szAddName[0]) return;
    const char* me = m_vn_user->getUserName();
    bool listed = false;
    for (int i = 0; i < m_vn_userFriend->GetListedCount() && !listed; ++i)
        listed = SameName(m_vn_userFriend->GetName(i), m_szAddName);
    if (SameName(me, m_szAddName))
        Box(orvane::GetString(22), orvane::GetString(175), SUB_LIST);
    else if (!CheckInput(m_szAddName))
        Box(orvane::GetString(22), GetErrorString(67), SUB_LIST);
    else if (listed)
        Box(orvane::GetString(22), GetErrorString(1005), SUB_LIST);
    else
    {
        m_vn_userFriend->sendAddUserFriend(m_szAddName, orvane::GetString(151));
        m_iPrevState = m_iState;
        m_iState = SUB_WAITING;
    }
    m_szAddName[0] = 0;
}

void OrvaneStateFriends::UpdateAnimation()
{
    // Only the widgets of the page in view are updated.
    switch (m_iState)
    {
    case SUB_LIST:
        UpdateAnimationList(kFriendList);
        if (!m_pPickName) m_pAddButton->Update();
        break;
    case SUB_DETAIL:
        m_pDetailButtons->Update();
        break;
    case SUB_DELETE:
        m_pConfirmMenu->Update();
        break;
    case SUB_COMPARE:
        UpdateAnimationList(kCommonGames);
        break;
    case SUB_COMPARE_DETAIL:
        UpdateAnimationList(kGameTrophies);
        break;
    case SUB_GAME_MODE:
        m_pModeButtons->Update();
        break;
    default:
        break;
    }
    OrvaneState::UpdateAnimation();
}

// ---- the comparison ----

void OrvaneStateFriends::StartCompare()
{
    m_iCommonCount = 0;
    m_iPrevState = m_iState;
    m_iState = SUB_WAITING;
    CopyName(m_szFriendName, FriendName());
    // Own games are asked for first (a null name) unless already held; OnGameList then asks for
    // the friend's. Own games are kept across comparisons, so later ones fetch only the friend's.
    m_vn_user->sendGetUserGameList(m_bHaveMyGames ? m_szFriendName : nullptr, 0, 0);
}

void OrvaneStateFriends::BuildGameList(std::vector<OrvaneGameEntry>& games, int& count)
{
    games.clear();
    count = m_vn_user->getNumberUserGameList();
    // The list is replaced by fresh entries built from the user object's last game list.
    games = std::vector<OrvaneGameEntry>(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        OrvaneGameEntry& g = games[static_cast<size_t>(i)];
        std::snprintf(g.name, sizeof g.name, "%s", m_vn_user->getUserGameName(i));
        g.gameId = orvane::ZP_API_ATOI(m_vn_user->getUserGamePID(i));
        g.score = m_vn_user->getUserGameTrophy(i);
    }
}

// Linear search over the first count entries; null when the game is absent.
OrvaneGameEntry* OrvaneStateFriends::EntryOf(std::vector<OrvaneGameEntry>& games, int count, int gameId)
{
    for (int i = 0; i < count; ++i)
        if (games[static_cast<size_t>(i)].gameId == gameId) return &games[static_cast<size_t>(i)];
    return nullptr;
}

void OrvaneStateFriends::OnGameList()
{
    if (!m_bHaveMyGames)
    {
        BuildGameList(m_myGames, m_iMyGameCount);
        m_bHaveMyGames = true;
        m_vn_user->sendGetUserGameList(m_szFriendName, 0, 0);
        return;
    }
    BuildGameList(m_friendGames, m_iFriendGameCount);
    m_commonIds.clear();
    // The ids of games both players have, in one's own order, without duplicates.
    for (int i = 0; i < m_iMyGameCount; ++i)
    {
        const int id = m_myGames[static_cast<size_t>(i)].gameId;
        if (EntryOf(m_friendGames, m_iFriendGameCount, id) &&
            std::find(m_commonIds.begin(), m_commonIds.end(), id) == m_commonIds.end())
            m_commonIds.push_back(id);
    }
    m_iCommonCount = static_cast<int>(m_commonIds.size());
    m_iFetchIndex = 0;
    m_commonGames.clear();
    m_gameTrophyTotal.clear();
    m_shownTrophies.clear();
    // With no games in common, the comparison opens empty and no trophies are fetched.
    if (m_iCommonCount == 0)
    {
        SetListCount(kCommonGames, 0);
        m_iState = SUB_COMPARE;
        return;
    }
    m_bMyTrophiesNext = true;
    // Trophies are then fetched one reply at a time: for each common game, one's own list then the
    // friend's (OnUserTrophies), then every game's full list (OnGameTrophies), then the icons.
    m_vn_user->sendGetUserGameTrophyList(m_commonIds[0], m_vn_user->getUserName());
}

void OrvaneStateFriends::OnUserTrophies(const char* data, int length)
{
    // A reply arriving with the index out of range is ignored.
    if (m_iFetchIndex < 0 || m_iFetchIndex >= m_iCommonCount) return;
    const int id = m_commonIds[static_cast<size_t>(m_iFetchIndex)];
    OrvaneGameEntry* entry = m_bMyTrophiesNext ? EntryOf(m_myGames, m_iMyGameCount, id)
                                               : EntryOf(m_friendGames, m_iFriendGameCount, id);
    if (entry)
    {
        // Old pictures are freed before the list is replaced.
        for (OrvaneTrophyRecord& t : entry->trophies)
            delete t.pic;
        entry->trophies = ParseTrophyList(data, length);
        entry->trophyCount = static_cast<int>(entry->trophies.size());
    }
    // Alternates between players: with two common games the order is game 0 mine, game 0 friend's,
    // game 1 mine, game 1 friend's.
    if (m_bMyTrophiesNext)
    {
        m_bMyTrophiesNext = false;
        m_vn_user->sendGetUserGameTrophyList(id, m_szFriendName);
        return;
    }
    m_bMyTrophiesNext = true;
    ++m_iFetchIndex;
    if (m_iFetchIndex < m_iCommonCount)
    {
        m_vn_user->sendGetUserGameTrophyList(m_commonIds[static_cast<size_t>(m_iFetchIndex)],
                                             m_vn_user->getUserName());
        return;
    }
    m_iFetchIndex = 0;
    // After the last personal list, one entry per common game is built, and the full trophy lists
    // are fetched from the first.
    m_commonGames = std::vector<OrvaneGameEntry>(static_cast<size_t>(m_iCommonCount));
    m_gameTrophyTotal.assign(static_cast<size_t>(m_iCommonCount), 0);
    m_shownTrophies.assign(static_cast<size_t>(m_iCommonCount), 0);
    for (int i = 0; i < m_iCommonCount; ++i)
        m_commonGames[static_cast<size_t>(i)].gameId = m_commonIds[static_cast<size_t>(i)];
    m_vn_user->sendGetGameTrophyList(m_commonIds[0]);
}

void OrvaneStateFriends::OnGameTrophies(const char* data, int length)
{
    if (m_iFetchIndex < 0 || m_iFetchIndex >= static_cast<int>(m_commonGames.size())) return;
    OrvaneGameEntry& game = m_commonGames[static_cast<size_t>(m_iFetchIndex)];
    game.trophies = ParseTrophyList(data, length);
    game.trophyCount = static_cast<int>(game.trophies.size());
    // The size of the game's full list is the total shown after the slash, as in "3/10".
    m_gameTrophyTotal[static_cast<size_t>(m_iFetchIndex)] = game.trophyCount;
    ++m_iFetchIndex;
    if (m_iFetchIndex < m_iCommonCount)
    {
        m_vn_user->sendGetGameTrophyList(m_commonIds[static_cast<size_t>(m_iFetchIndex)]);
        return;
    }
    // Once all full lists are in, names and shown counts are filled in, the comparison opens, and
    // the icon fetch starts at the first game.
    SortCommonGameList();
    SetListCount(kCommonGames, m_iCommonCount);
    m_iState = SUB_COMPARE;
    m_iFetchIndex = 0;
    LoadGameIcon();
}

// A trophy is earned when its id is in that player's list for the game; the first entry with the
// game's id decides.
bool OrvaneStateFriends::IsEarned(int game, int trophyId, bool mine) const
{
    if (game < 0 || game >= m_iCommonCount) return false;
    const int id = m_commonIds[static_cast<size_t>(game)];
    const std::vector<OrvaneGameEntry>& games = mine ? m_myGames : m_friendGames;
    const int count = mine ? m_iMyGameCount : m_iFriendGameCount;
    for (int i = 0; i < count; ++i)
    {
        const OrvaneGameEntry& g = games[static_cast<size_t>(i)];
        if (g.gameId != id) continue;
        for (const OrvaneTrophyRecord& t : g.trophies)
            if (t.id == trophyId) return true;
        return false;
    }
    return false;
}

// Copies each game's name from one's own entry and counts the trophies earned by either player,
// which is how many rows its trophy list shows.
void OrvaneStateFriends::SortCommonGameList()
{
    for (int i = 0; i < m_iCommonCount; ++i)
    {
        OrvaneGameEntry& game = m_commonGames[static_cast<size_t>(i)];
        if (const OrvaneGameEntry* mine = EntryOf(m_myGames, m_iMyGameCount, game.gameId))
            std::memcpy(game.name, mine->name, sizeof game.name);
        int shown = 0;
        for (const OrvaneTrophyRecord& t : game.trophies)
            shown += IsEarned(i, t.id, true) || IsEarned(i, t.id, false);
        m_shownTrophies[static_cast<size_t>(i)] = shown;
    }
}

void OrvaneStateFriends::LoadGameIcon()
{
    // Skips games with an icon and tries the cache before sending. m_bSending covers the send, so
    // a failure reported inside it is left to this loop, which moves to the next game. A sent
    // request ends the loop until reply 90.
    for (; m_iFetchIndex < static_cast<int>(m_commonGames.size()); ++m_iFetchIndex)
    {
        OrvaneGameEntry& game = m_commonGames[static_cast<size_t>(m_iFetchIndex)];
        if (game.icon) continue;
        game.icon = LoadCached(GameIconFile(game.gameId));
        if (game.icon) continue;
        m_bSending = true;
        const bool sent = m_vn_user->sendGetGameIcon(game.gameId) != 0;
        m_bSending = false;
        if (sent) return;
    }
}

void OrvaneStateFriends::OnGameIcon(const char* data, int length)
{
    // A new icon is kept and cached only when the reply decodes to bytes; the index moves on in
    // every case.
    if (m_iFetchIndex >= 0 && m_iFetchIndex < static_cast<int>(m_commonGames.size()) && length > 0)
    {
        OrvaneGameEntry& game = m_commonGames[static_cast<size_t>(m_iFetchIndex)];
        std::string bytes;
        if (GameIconBytes(data, length, bytes) && !bytes.empty())
        {
            delete game.icon;
            game.icon = PictureOf(bytes);
            SaveFileToLocal(GameIconFile(game.gameId).c_str(), bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    ++m_iFetchIndex;
    LoadGameIcon();
}

// The row-th trophy among those either player has earned, or null past the last.
const OrvaneTrophyRecord* OrvaneStateFriends::ShownTrophy(int game, int row) const
{
    if (game < 0 || game >= static_cast<int>(m_commonGames.size())) return nullptr;
    int k = 0;
    for (const OrvaneTrophyRecord& t : m_commonGames[static_cast<size_t>(game)].trophies)
        if (IsEarned(game, t.id, true) || IsEarned(game, t.id, false))
            if (k++ == row) return &t;
    return nullptr;
}

void OrvaneStateFriends::LoadTrophyIcon()
{
    // Same loop as the game icons, for the selected game's trophies, and only for trophies shown
    // in its list.
    if (m_iSelected < 0 || m_iSelected >= static_cast<int>(m_commonGames.size())) return;
    std::vector<OrvaneTrophyRecord>& list = m_commonGames[static_cast<size_t>(m_iSelected)].trophies;
    for (; m_iTrophyIconIndex < static_cast<int>(list.size()); ++m_iTrophyIconIndex)
    {
        OrvaneTrophyRecord& t = list[static_cast<size_t>(m_iTrophyIconIndex)];
        if (t.pic || !(IsEarned(m_iSelected, t.id, true) || IsEarned(m_iSelected, t.id, false))) continue;
        t.pic = LoadCached(TrophyIconFile(t.id));
        if (t.pic) continue;
        m_bSending = true;
        const bool sent = m_vn_user->sendGetTrophyIcon(t.id) != 0;
        m_bSending = false;
        if (sent) return;
    }
}

void OrvaneStateFriends::OnTrophyIcon(const char* data, int length)
{
    if (m_iSelected >= 0 && m_iSelected < static_cast<int>(m_commonGames.size()))
    {
        std::vector<OrvaneTrophyRecord>& list = m_commonGames[static_cast<size_t>(m_iSelected)].trophies;
        std::string bytes;
        // Unlike the avatar reply, the whole reply is decoded. On a failed decode the picture
        // stays unset, so the row keeps its waiting animation.
        if (m_iTrophyIconIndex >= 0 && m_iTrophyIconIndex < static_cast<int>(list.size()) &&
            Unbase64(data, length, bytes))
        {
            OrvaneTrophyRecord& t = list[static_cast<size_t>(m_iTrophyIconIndex)];
            delete t.pic;
            t.pic = PictureOf(bytes);
            if (!bytes.empty())
                SaveFileToLocal(TrophyIconFile(t.id).c_str(), bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    ++m_iTrophyIconIndex;
    LoadTrophyIcon();
}

// ---- drawing ----

void OrvaneStateFriends::PaintState(int state, const char* game, int frameX, int frameY, int textX, int textY,
                                    int width, int anchor)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneFont* f = m_pHandler->GetFont(3);
    if (!g || !sheet || !f) return;
    // Frame 91 for states 2 and 3, else 90; texts 31, 30 and 187 for states 2, 3 and 4, and 32 for
    // any other.
    sheet->PaintFrame(g, state == 2 || state == 3 ? 91 : 90, frameX, frameY, 0);
    char text[160];
    const int id = state == 2 ? 31 : state == 3 ? 30 : state == 4 ? 187 : 32;
    std::snprintf(text, sizeof text, "%s", orvane::GetString(id));
    if (state == 3)
    {
        // Text 30 names the game with its one %s.
        const char* format = orvane::GetString(30);
        // The game name is spliced in at the "%s" rather than used as a format argument: "Playing
        // %s" with "Chess" gives "Playing Chess". Without a "%s" the text stays as it is.
        const char* at = format ? std::strstr(format, "%s") : nullptr;
        if (at)
            std::snprintf(text, sizeof text, "%.*s%s%s", static_cast<int>(at - format), format,
                          game ? game : "", at + 2);
    }
    f->InitPage(text, width);
    f->DrawPage(g, text, textX, textY, anchor, 0);
}

void OrvaneStateFriends::PaintPicture(orvane::CGLImage* image, int x, int y, float scale, float waitScale,
                                      int side)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (!g || !sheet) return;
    // A picture with a texture is drawn scaled from a side by side region; anything else shows the
    // waiting animation, cycling frames 232 to 239.
    if (image && image->GetTexture())
    {
        g->BeginScale(scale, scale, x, y);
        g->DrawRegion(image, 0, 0, side, side, 1, x, y, 0);
        g->EndScale();
        return;
    }
    g->BeginScale(waitScale, waitScale, x, y);
    sheet->PaintFrame(g, 232 + m_frameCount % 8, x, y, 0);
    g->EndScale();
}

void OrvaneStateFriends::PaintList()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneASprite* flags = m_pHandler->GetASprite(1);
    if (!g || !sheet) return;
    PaintBackdrop(g, sheet);
    sheet->PaintFrame(g, 93, 1, -1, 0);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(1)) f->DrawString(g, orvane::GetString(29), 65, 39, 6);
    if (!m_pPickName) m_pAddButton->Repaint(m_pHandler);
    const ScrollList& l = m_list[kFriendList];
    g->SetClip(0, 58, 480, 200);
    for (int i = 0; i < l.count; ++i)
    {
        // Rows are 50 high; rows wholly outside y 58..258 are skipped.
        const int y = 58 - l.scroll + 50 * i;
        if (y + 50 < 58 || y > 258) continue;
        sheet->PaintFrame(g, 94, 0, y + 50, 0);
        PaintAvatar(GetAvatar(i), 100, y + 5, 46, 46);
        if (flags)
        {
            g->BeginScale(0.5f, 0.5f, 24, y + 6);
            // A country index past the sheet's frames falls back to frame 0.
            flags->PaintFrame(g,
                              CountryToIndex(m_vn_userFriend->GetCountry(i)) < flags->GetFrameCount()
                                  ? CountryToIndex(m_vn_userFriend->GetCountry(i))
                                  : 0,
                              24, y + 6, 0);
            g->EndScale();
        }
        const double reputation = m_vn_userFriend->GetReputation(i);
        for (int k = 0; k < 5; ++k)
            sheet->PaintFrame(g, k < reputation ? 269 : 270, 5 + 15 * k, y + 35, 0);
        if (orvane::COrvaneFont* f = m_pHandler->GetFont(12))
            f->DrawString(g, m_vn_userFriend->GetName(i), 155, y + 40, 36, 110);
        if (orvane::COrvaneFont* f = m_pHandler->GetFont(13))
            f->DrawNumber(g, m_vn_userFriend->GetTotalTrophyScore(i), 321, y + 40, 40);
        sheet->PaintFrame(g, 268, 323, y + 18, 0);
        PaintState(m_vn_userFriend->GetState(i), m_vn_userFriend->GetCurrentGame(i), 437, y + 17, 390, y + 30,
                   88, 3);
    }
    g->ResetClip();
    // Arrows appear while there is more list above or below.
    if (l.scroll > 0) sheet->PaintFrame(g, 152, 0, 0, 0);
    if (l.scroll < (l.count - l.rows) * l.rowHeight) sheet->PaintFrame(g, 154, 0, 40, 0);
}

void OrvaneStateFriends::PaintDetail()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneASprite* flags = m_pHandler->GetASprite(1);
    if (!g || !sheet) return;
    const int i = m_iFriend;
    PaintBackdrop(g, sheet);
    sheet->PaintFrame(g, 80, 0, 0, 0);
    orvane::CGLImage* avatar = GetAvatar(i);
    // An empty image (one that came with no picture) shows frame 293; a null or loaded avatar goes
    // to PaintAvatar.
    if (avatar && !avatar->GetTexture())
        sheet->PaintFrame(g, 293, 22, 15, 0);
    else
        PaintAvatar(avatar, 22, 15, 97, 97);
    if (flags)
    {
        const int flag = CountryToIndex(m_vn_userFriend->GetCountry(i));
        g->BeginScale(0.5f, 0.5f, 5, 98);
        flags->PaintFrame(g, flag < flags->GetFrameCount() ? flag : 0, 5, 98, 0);
        g->EndScale();
    }
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(0))
    {
        f->DrawString(g, m_vn_userFriend->GetName(i), 134, 15, 20, 180);
        const int score = m_vn_userFriend->GetTotalTrophyScore(i);
        f->DrawNumber(g, score, 134, 110, 36);
        char number[16];
        std::snprintf(number, sizeof number, "%d", score);
        f->UpdateStringSizeEN(number);
        // The trophy mark is placed just past the drawn score's width.
        sheet->PaintFrame(g, 79, 139 + f->m_width, 85, 0);
    }
    const int stars = static_cast<int>(m_vn_userFriend->GetReputation(i));
    for (int k = 0; k < 5; ++k)
        sheet->PaintFrame(g, k < stars ? 81 : 82, 134 + 21 * k, 45, 0);
    PaintState(m_vn_userFriend->GetState(i), m_vn_userFriend->GetCurrentGame(i), 355, 55, 368, 90, 80, 17);
    m_pDetailButtons->Repaint(m_pHandler);
}

namespace
{
void Dim(OrvaneStateHandler* handler)
{
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (!g || !sheet) return;
    g->EndDraw2D();
    // Drawing is restarted at 320 by 480 before the half-black tint goes over the page.
    g->BeginDraw2D(320, 480);
    g->m_bUseColor = true;
    g->m_color = 0x80000000;
    sheet->PaintFrame(g, 0, 0, 0, 0);
    g->m_bUseColor = false;
}
} // namespace

void OrvaneStateFriends::PaintEvaluate()
{
    PaintDetail();
    Dim(m_pHandler);
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (!g || !sheet) return;
    sheet->PaintFrame(g, 32, 0, 0, 0);
    sheet->PaintFrame(g, 33, 0, 0, 0);
    sheet->PaintFrame(g, 34, 0, 0, 0);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(1))
        f->DrawString(g, orvane::GetString(167), 200, 100, 3);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(6))
    {
        const int counts[2] = {m_vn_user->getUserGoodReputationCount(),
                               m_vn_user->getUserBadReputationCount()};
        for (int k = 0; k < 2; ++k)
        {
            char text[96];
            std::snprintf(text, sizeof text, "%d %s", counts[k],
                          orvane::GetString(counts[k] == 1 ? 170 : 171));
            f->DrawString(g, text, k ? 298 : 182, 220, 3);
        }
    }
}

void OrvaneStateFriends::PaintGameSet()
{
    PaintDetail();
    Dim(m_pHandler);
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (!g || !sheet) return;
    sheet->PaintFrame(g, 272, 0, 0, 0);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(2))
        f->DrawString(g, orvane::GetString(201), 195, 100, 3);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(6))
        f->DrawString(g, orvane::GetString(193), 240, 145, 3);
    m_pModeButtons->Repaint(m_pHandler);
}

void OrvaneStateFriends::PaintScrollBar(FriendScroll list)
{
    const ScrollList& l = m_list[list];
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    // A bar appears only when the rows overflow; the two comparison lists also draw their own
    // track frame.
    if (!g || !sheet || l.count <= l.rows) return;
    if (list != kFriendList) sheet->PaintFrame(g, list == kCommonGames ? 282 : 283, 0, 0, 0);
    sheet->PaintFrame(g, 98, l.barX - 5, l.top + l.thumbPos - 6, 0);
}

void OrvaneStateFriends::PaintCompare()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneFont* f3 = m_pHandler->GetFont(3);
    orvane::COrvaneFont* f6 = m_pHandler->GetFont(6);
    orvane::COrvaneFont* f11 = m_pHandler->GetFont(11);
    if (!g || !sheet || !f3 || !f6 || !f11) return;
    PaintBackdrop(g, sheet);
    sheet->PaintFrame(g, 2, 0, 0, 0);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(2))
        f->DrawString(g, orvane::GetString(235), 180, 27, 20);
    // The user on the left, the friend on the right.
    PaintAvatar(g_pAvatarImage, 40, 65, 0, 0);
    f11->DrawString(g, m_vn_user->getUserName(), 120, 65, 20, 90);
    const int mine = m_vn_user->getTotalTrophy();
    f11->DrawNumber(g, mine, 120, 128, 36);
    char number[16];
    std::snprintf(number, sizeof number, "%d", mine);
    f11->UpdateStringSizeEN(number);
    sheet->PaintFrame(g, 268, 125 + f11->m_width, 105, 0);
    f3->DrawString(g, orvane::GetString(156), 85, 155, 33);
    f3->DrawString(g, orvane::GetString(157), 170, 155, 33);
    PaintAvatar(GetAvatar(m_iFriend), 376, 65, 0, 0);
    f11->DrawString(g, FriendName(), 360, 65, 24, 90);
    f11->DrawNumber(g, m_vn_userFriend->GetTotalTrophyScore(m_iFriend), 337, 128, 40);
    sheet->PaintFrame(g, 268, 342, 105, 0);
    f3->DrawString(g, orvane::GetString(157), 290, 155, 33);
    f3->DrawString(g, orvane::GetString(156), 375, 155, 33);
    sheet->PaintFrame(g, 281, 0, 0, 0);
    const ScrollList& l = m_list[kCommonGames];
    g->SetClip(0, 169, 480, 120);
    // Bounded by both the count and the entries built, since the count is set before the entries
    // exist.
    for (int i = 0; i < m_iCommonCount && i < static_cast<int>(m_commonGames.size()); ++i)
    {
        const int y = 169 - l.scroll + 30 * i;
        if (y + 30 < 169 || y > 289) continue;
        if (i % 2 == 0) sheet->PaintFrame(g, 191, 32, y, 0);
        const OrvaneGameEntry& game = m_commonGames[static_cast<size_t>(i)];
        // Icons are 57 pixels square, shown at 28; the waiting animation is scaled to 0.4375.
        PaintPicture(game.icon, 220, y + 2, 28.0f / 57.0f, 0.4375f, 57);
        const int id = game.gameId;
        const OrvaneGameEntry* my = EntryOf(m_myGames, m_iMyGameCount, id);
        const OrvaneGameEntry* theirs = EntryOf(m_friendGames, m_iFriendGameCount, id);
        const int total = m_gameTrophyTotal[static_cast<size_t>(i)];
        char text[32];
        if (my)
        {
            f6->DrawNumber(g, my->score, 85, y + 8, 17);
            std::snprintf(text, sizeof text, "%d/%d", my->trophyCount, total);
            f6->DrawString(g, text, 170, y + 8, 17);
        }
        if (theirs)
        {
            f6->DrawNumber(g, theirs->score, 375, y + 8, 17);
            std::snprintf(text, sizeof text, "%d/%d", theirs->trophyCount, total);
            f6->DrawString(g, text, 290, y + 8, 17);
        }
    }
    g->ResetClip();
    PaintScrollBar(kCommonGames);
}

void OrvaneStateFriends::PaintCompareDetail()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneFont* f3 = m_pHandler->GetFont(3);
    orvane::COrvaneFont* f6 = m_pHandler->GetFont(6);
    orvane::COrvaneFont* f11 = m_pHandler->GetFont(11);
    orvane::COrvaneFont* f12 = m_pHandler->GetFont(12);
    const OrvaneGameEntry* game = GetCommonGame(m_iSelected);
    if (!g || !sheet || !f3 || !f6 || !f11 || !f12 || !game) return;
    PaintBackdrop(g, sheet);
    sheet->PaintFrame(g, 2, 0, 0, 0);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(2))
        f->DrawString(g, orvane::GetString(235), 180, 27, 20);
    if (game->icon && game->icon->GetTexture())
        PaintPicture(game->icon, 50, 40, 64.0f / 57.0f, 1.0f, 57);
    else
        PaintPicture(nullptr, 57, 40, 1.0f, 1.0f, 57);
    f12->DrawString(g, game->name, 130, 55, 20, 120);
    f11->DrawString(g, m_vn_user->getUserName(), 290, 55, 17, 80);
    f11->DrawString(g, FriendName(), 390, 55, 17, 80);
    f3->DrawString(g, orvane::GetString(157), 130, 95, 36);
    f3->DrawString(g, orvane::GetString(156), 130, 115, 36);
    const int total = m_gameTrophyTotal[static_cast<size_t>(m_iSelected)];
    const OrvaneGameEntry* people[2] = {EntryOf(m_myGames, m_iMyGameCount, game->gameId),
                                        EntryOf(m_friendGames, m_iFriendGameCount, game->gameId)};
    for (int k = 0; k < 2; ++k)
    {
        if (!people[k]) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", people[k]->trophyCount, total);
        f6->DrawString(g, text, k ? 390 : 290, 95, 33);
        f6->DrawNumber(g, people[k]->score, k ? 390 : 290, 115, 33);
    }
    sheet->PaintFrame(g, 280, 0, 0, 0);
    const ScrollList& l = m_list[kGameTrophies];
    g->SetClip(0, 138, 480, 144);
    // Drawing stops at the first row with no shown trophy.
    for (int row = 0; row < l.count; ++row)
    {
        const OrvaneTrophyRecord* t = ShownTrophy(m_iSelected, row);
        if (!t) break;
        const int y = 138 - l.scroll + 48 * row;
        if (y + 48 < 138 || y > 282) continue;
        if (row % 2 == 0) sheet->PaintFrame(g, 192, 32, y, 0);
        PaintPicture(t->pic, 70, y + 1, 5.0f / 6.0f, 0.625f, 48);
        f6->DrawString(g, t->name.c_str(), 110, y + 15, 20, 160);
        sheet->PaintFrame(g, IsEarned(m_iSelected, t->id, true) ? 193 : 194, 275, y + 5, 0);
        sheet->PaintFrame(g, IsEarned(m_iSelected, t->id, false) ? 193 : 194, 370, y + 5, 0);
    }
    g->ResetClip();
    PaintScrollBar(kGameTrophies);
}

void OrvaneStateFriends::Paint()
{
    m_pHandler->ClearScreen();
    // The waiting page and the box paint the page they came from: the list for the list, and the
    // detail page for any other page except the comparisons.
    auto page = [&](int state) { state == SUB_LIST ? PaintList() : PaintDetail(); };
    switch (m_iState)
    {
    case SUB_LIST:
        PaintList();
        break;
    case SUB_DETAIL:
        PaintDetail();
        break;
    case SUB_WAITING:
        if (m_iPrevState == SUB_COMPARE)
            PaintCompare();
        else if (m_iPrevState == SUB_COMPARE_DETAIL)
            PaintCompareDetail();
        else
            page(m_iPrevState);
        break;
    case SUB_DELETE:
        PaintDetail();
        break;
    case SUB_VOTE:
        PaintEvaluate();
        break;
    case SUB_COMPARE:
        PaintCompare();
        break;
    case SUB_COMPARE_DETAIL:
        PaintCompareDetail();
        break;
    case SUB_GAME_MODE:
        PaintGameSet();
        break;
    case SUB_BOX:
        page(m_iPrevState);
        break;
    default:
        break;
    }
    // Overlays go in order over the page: loading, then the box, then the confirmation buttons.
    OrvaneState::Paint();
    if (m_iState == SUB_WAITING) PaintLoading();
    if (m_iState == SUB_DELETE || m_iState == SUB_BOX) m_pMessageBox->Repaint(m_pHandler);
    if (m_iState == SUB_DELETE) m_pConfirmMenu->Repaint(m_pHandler);
}

void RegisterFriendsScreens(OrvaneScreenMakers& makers)
{
    // A maker is set only when empty, so one registered earlier is kept.
    if (!makers.friends)
        makers.friends = [](OrvaneStateHandler* h, char* pick) { return new OrvaneStateFriends(h, pick); };
    if (!makers.messages)
        makers.messages = [](OrvaneStateHandler* h, char* to) { return new OrvaneStateMessage(h, to); };
}
