/*
 * Runs the multi-room chat screen. Each room held in m_pRoomList has a ChatRoomInfo keyed by the
 * room's address; the info holds the message history, join state and the two-person avatar view.
 * AddChatRoom puts the screen into SUB_WAITING. Presence, config results or the join timeout then
 * move it to SUB_CHAT. From there the toolbar, the colour picker and the confirm and error boxes
 * switch m_iState, and both HandleEvent and Paint dispatch on it. The friend list is fetched
 * lazily from UpdateAnimation and used for friend badges and invitations. Avatars are fetched one
 * room at a time. Text typed in the edit screen and names chosen in the friends picker are acted
 * on in SwitchState, when this screen comes back on top.
 */
#include "NEW_STYLE_Game/OrvaneStateChat.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateChatInvitation.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexComponent.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "System/StringManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The sender stored on notice records. Painting and GetPosTalker go by the record's notice flag,
// never by this name.
const char* const OrvaneStateChat::kNoticeSender = "Tarvolin";
// Indexed by a message's colour number. ParseColorPrefix clamps that number to 0..kColorCount-1,
// and PaintChat masks it with 7. The eight initializers mean kColorCount is at least 8.
const unsigned int OrvaneStateChat::g_chatColor[kColorCount] = {
    0xFF692500, 0xFF00167E, 0xFF005483, 0xFF006A0E, 0xFF928000, 0xFF810259, 0xFF000000, 0xFFA30001};

namespace
{
// Font indexes for message text and sender names. kPageWidth is the wrap width given to InitPage,
// kListHeight is the visible list height used in RecomputeScroll, and kThumbTrack is the thumb's
// travel in pixels.
constexpr int kMessageFont = 9;
constexpr int kNameFont = 11;
constexpr int kPageWidth = 283;
constexpr int kListHeight = 191;
constexpr int kThumbTrack = 181;

// One toolbar button: its menu id, its hit rectangle, its sprite frame and its pressed frame. A
// pressed frame of -1 means no pressed picture is set.
struct ToolButton
{
    int id;
    int16_t x, y, w, h;
    int frame, pressed;
};
const ToolButton kToolButtons[] = {
    {OrvaneStateChat::ID_INVITE, 12, 88, 42, 44, 169, 170},
    {OrvaneStateChat::ID_NEW_ROOM, 12, 135, 42, 44, 171, 172},
    {OrvaneStateChat::ID_LEAVE_ROOM, 12, 182, 42, 44, 173, 174},
    {OrvaneStateChat::ID_LEAVE_CHAT, 12, 228, 42, 44, 175, 176},
    {OrvaneStateChat::ID_COLOR, 9, 275, 46, 34, 166, 167},
    {OrvaneStateChat::ID_TYPE, 64, 277, 336, 30, 178, -1},
};

// Compares whole strings without regard to case. A null on either side never matches, so two nulls
// are not the same name.
bool SameName(const char* a, const char* b)
{
    return a && b && orvane::ZP_API_STRICMP(a, b, -1) == 0;
}

// Never returns null: it gives "" when there is no user object or no name, so callers can format
// and compare it directly.
const char* UserName()
{
    const char* name = OrvaneState::m_vn_user ? OrvaneState::m_vn_user->getUserName() : nullptr;
    return name ? name : "";
}

// Cut to at most `size` - 1 bytes without splitting a UTF-8 character.
void CopyBounded(char* out, int size, const char* in)
{
    // A size of zero or less writes nothing, not even a terminator.
    if (size <= 0) return;
    size_t n = in ? std::strlen(in) : 0;
    if (n > static_cast<size_t>(size - 1))
    {
        n = static_cast<size_t>(size - 1);
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a character
        // start. For size 5 and "abc" followed by a two-byte character, n starts at 4, which is
        // the second byte, and drops to 3, giving "abc".
        while (n > 0 && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n) std::memcpy(out, in, n);
    out[n] = 0;
}
} // namespace

// The info owns its avatar image.
OrvaneStateChat::ChatRoomInfo::~ChatRoomInfo()
{
    delete avatar;
}

// Builds the toolbar from kToolButtons. The message box is made here only when the base has not
// made one. A room passed in becomes current at once and leaves the screen waiting.
OrvaneStateChat::OrvaneStateChat(OrvaneStateHandler* handler, orvane::TolvexChatRoom* room)
    : OrvaneState(handler, true)
{
    m_pToolbar = new OrvaneMenu(0, 0);
    for (const ToolButton& b : kToolButtons)
    {
        OrvaneMenuItem* item = m_pToolbar->AddMenuItem(this, b.id, nullptr, {b.x, b.y, b.w, b.h});
        item->SetPic(0, b.frame, b.x, b.y);
        if (b.pressed >= 0) item->SetSelPic(0, b.pressed, b.x, b.y);
    }
    m_pRoomList = new orvane::TolvexChatRoomList;
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
    if (room) AddChatRoom(room);
}

OrvaneStateChat::~OrvaneStateChat()
{
    // Every listed room is left before the list is deleted, because the rooms are reached through
    // the list. The infos are freed afterwards.
    delete m_pToolbar;
    delete m_pConfirmMenu;
    delete[] m_pInviteName;
    for (int i = 0; i < m_pRoomList->Count(); ++i)
        m_pRoomList->Get(i)->Leave();
    delete m_pRoomList;
    for (auto& entry : m_roomInfo)
        delete entry.second;
}

// ---- rooms ----

OrvaneStateChat::ChatRoomInfo* OrvaneStateChat::GetRoomInfo(const char* address)
{
    // A null address is looked up as "".
    auto it = m_roomInfo.find(address ? address : "");
    return it == m_roomInfo.end() ? nullptr : it->second;
}

OrvaneStateChat::ChatRoomInfo* OrvaneStateChat::InfoOf(orvane::TolvexChatRoom* room)
{
    return room ? GetRoomInfo(room->GetRoomAddress().c_str()) : nullptr;
}

// Makes the room current, gives it a fresh info with a join clock, waits for the join and appends
// notice 204 as the first record.
void OrvaneStateChat::AddChatRoom(orvane::TolvexChatRoom* room)
{
    if (!room) return;
    const std::string& address = room->GetRoomAddress();
    // A room already held (the same address) is replaced whole: its list entry takes the new room.
    if (orvane::TolvexChatRoom* old = m_pRoomList->Find(address.c_str()))
        if (old != room)
        {
            old->Leave();
            m_pRoomList->Remove(address.c_str());
        }
    m_pRoomList->Add(address.c_str(), room);
    // operator[] makes an empty slot for a new address. An info already held for the address is
    // discarded, so that room's history starts over.
    ChatRoomInfo*& info = m_roomInfo[address];
    // An avatar fetch aimed at the old info is abandoned, so its reply cannot write into freed
    // memory.
    if (info == m_pAvatarInfo && info)
    {
        m_pAvatarInfo = nullptr;
        m_bAvatarPending = false;
    }
    delete info;
    info = new ChatRoomInfo;
    // Status 2 while the join is pending. RoomJoined and UpdateJoinTimeouts set it to 1, and
    // joinTime -1 stops the clock.
    info->status = 2;
    info->joinTime = orvane::ZP_API_GET_TIME();
    SetSubState(SUB_WAITING);
    m_pCurRoom = room;
    m_pCurInfo = info;
    RecomputeScroll(false);
    m_iScroll = 0;
    AppendNoticeId(info, 204, nullptr);
}

// True when some listed room's address, up to its '@', equals name without regard to case. For
// name "1-bob" and address "1-bob@host", address[5] is '@' and the first five characters match.
bool OrvaneStateChat::IsExist(const char* name) const
{
    if (!name) return false;
    const size_t n = std::strlen(name);
    for (int i = 0; i < m_pRoomList->Count(); ++i)
    {
        const std::string& address = m_pRoomList->Get(i)->GetRoomAddress();
        if (address.size() > n && address[n] == '@' &&
            orvane::ZP_API_STRICMP(address.c_str(), name, static_cast<int>(n)) == 0)
            return true;
    }
    return false;
}

bool OrvaneStateChat::IsUser(const char* name) const
{
    return SameName(name, UserName());
}

// An exact, case-sensitive match giving the index into m_friends, or -1. IsFriendName ignores
// case.
int OrvaneStateChat::FindFriend(const char* name) const
{
    for (size_t i = 0; i < m_friends.size(); ++i)
        if (name && m_friends[i].name == name) return static_cast<int>(i);
    return -1;
}

bool OrvaneStateChat::IsFriendName(const char* name) const
{
    for (const FriendEntry& f : m_friends)
        if (SameName(f.name.c_str(), name)) return true;
    return false;
}

// A null room has no participants.
bool OrvaneStateChat::IsParticipant(orvane::TolvexChatRoom* room, const char* name) const
{
    if (!room) return false;
    for (int i = 0; i < room->GetParticipantCount(); ++i)
        if (SameName(room->GetParticipant(i)->nick.c_str(), name)) return true;
    return false;
}

// The first participant who is not the user, or null when there is none. In a two-person room this
// is the other person.
const char* OrvaneStateChat::OtherParticipant(orvane::TolvexChatRoom* room) const
{
    if (!room) return nullptr;
    for (int i = 0; i < room->GetParticipantCount(); ++i)
        if (!IsUser(room->GetParticipant(i)->nick.c_str())) return room->GetParticipant(i)->nick.c_str();
    return nullptr;
}

// Stops the join clock. The screen leaves SUB_WAITING only when the joined room is the current
// one.
void OrvaneStateChat::RoomJoined(const char* address)
{
    ChatRoomInfo* info = GetRoomInfo(address);
    if (!info) return;
    info->status = 1;
    info->joinTime = -1;
    if (info == m_pCurInfo && m_iState == SUB_WAITING) SetSubState(SUB_CHAT);
}

// Three or more participants end the avatar view. With exactly two, the view is on only if it has
// not ended and every non-notice sender in the history is still a participant. Counts below two
// leave the flag as it is.
void OrvaneStateChat::CheckShowAvatar(const char* room, const char* participant)
{
    (void)participant;
    orvane::TolvexChatRoom* r = m_pRoomList->Find(room);
    ChatRoomInfo* info = GetRoomInfo(room);
    if (!r || !info) return;
    const int count = r->GetParticipantCount();
    if (count >= 3)
        info->showAvatar = false;
    else if (count == 2)
    {
        bool stranger = info->avatarEnded;
        for (const MsgRecord& m : info->messages)
            if (!m.notice && !IsParticipant(r, m.sender.c_str())) stranger = true;
        info->showAvatar = !stranger;
    }
}

// ---- notices and colour ----

const char* OrvaneStateChat::ParseColorPrefix(const char* text, int* color)
{
    if (color) *color = 0;
    if (!text) return "";
    if (text[0] != '\\') return text;
    const char* close = nullptr;
    for (int k = 1; k <= kMaxPrefix + 1 && text[k]; ++k)
        if (text[k] == '\\')
        {
            close = text + k;
            break;
        }
    if (!close || close == text + 1) return text;
    // k is at most kMaxPrefix+1, so n is at most kMaxPrefix and the digits fit with their
    // terminator.
    char digits[kMaxPrefix + 1];
    const size_t n = static_cast<size_t>(close - text - 1);
    std::memcpy(digits, text + 1, n);
    digits[n] = 0;
    int value = orvane::ZP_API_ATOI(digits);
    if (value < 0) value = 0;
    if (value > kColorCount - 1) value = kColorCount - 1;
    if (color) *color = value;
    return close + 1;
}

// A small printf. "%%" becomes '%'. Only the first "%s" or "%d" is replaced, always by the string
// arg, and any later ones are copied as they stand. "%s joined" with "ann" gives "ann joined".
void OrvaneStateChat::FormatNotice(char* out, int size, const char* format, const char* arg)
{
    if (!out || size <= 0) return;
    std::string text;
    bool used = false;
    for (const char* p = format ? format : ""; *p; ++p)
    {
        if (p[0] == '%' && p[1] == '%')
        {
            text += '%';
            ++p;
        }
        else if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && !used)
        {
            text += arg ? arg : "";
            used = true;
            ++p;
        }
        else
            text += *p;
        // Stops building once the text fills the buffer. CopyBounded then trims it without
        // splitting a character.
        if (text.size() >= static_cast<size_t>(size)) break;
    }
    CopyBounded(out, size, text.c_str());
}

// The list jumps to its end only when the notice goes to the room being shown.
void OrvaneStateChat::AppendNotice(ChatRoomInfo* info, const char* text)
{
    if (!info) return;
    MsgRecord m;
    m.sender = kNoticeSender;
    m.text = text ? text : "";
    m.notice = true;
    info->messages.push_back(m);
    if (info == m_pCurInfo) RecomputeScroll(true);
}

void OrvaneStateChat::AppendNoticeId(ChatRoomInfo* info, int textId, const char* arg)
{
    char notice[kNoticeSize];
    // The format comes from the string table, and the notice is bounded by kNoticeSize.
    FormatNotice(notice, sizeof notice, orvane::GetString(textId, -1), arg);
    AppendNotice(info, notice);
}

// Standard Base64 with '=' padding. The two bytes "Ma" give 0x4D6100, split into 19, 22, 4 and a
// pad, which is "TWE=". Null data gives "".
std::string OrvaneStateChat::base64_encode(const unsigned char* data, int length)
{
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (int i = 0; data && i < length; i += 3)
    {
        const int rest = length - i;
        unsigned v = static_cast<unsigned>(data[i]) << 16;
        if (rest > 1) v |= static_cast<unsigned>(data[i + 1]) << 8;
        if (rest > 2) v |= data[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += rest > 1 ? k[(v >> 6) & 63] : '=';
        out += rest > 2 ? k[v & 63] : '=';
    }
    return out;
}

// Turns a server language code into the language index passed to GetString. Null and unknown codes
// give 0.
int OrvaneStateChat::getLangIndexFromServer(const char* code)
{
    if (!code) return 0;
    if (!std::strcmp(code, "DE")) return 2;
    if (!std::strcmp(code, "FR")) return 3;
    if (!std::strcmp(code, "IT")) return 4;
    if (!std::strcmp(code, "ES")) return 5;
    return 0;
}

// ---- scrolling ----

int OrvaneStateChat::LineHeight()
{
    // Without a handler or font the line height is 0, so each message takes only its 10-pixel
    // margin.
    orvane::COrvaneFont* font = m_pHandler ? m_pHandler->GetFont(kMessageFont) : nullptr;
    return font ? font->GetLineHeight() : 0;
}

int OrvaneStateChat::MessageLines(const MsgRecord& m)
{
    orvane::COrvaneFont* font = m_pHandler ? m_pHandler->GetFont(kMessageFont) : nullptr;
    // The number of lines the text wraps to at kPageWidth, or 1 without a font.
    return font ? font->InitPage(m.text.c_str(), kPageWidth) : 1;
}

// Each message takes lh*lines+10 pixels, the same step PaintChat advances by. With lh 15 and ten
// two-line messages, total 400 gives a maximum of 209. With toEnd the list jumps to the bottom;
// otherwise the scroll is only clamped.
void OrvaneStateChat::RecomputeScroll(bool toEnd)
{
    int total = 0;
    if (m_pCurInfo)
    {
        const int lh = LineHeight();
        for (const MsgRecord& m : m_pCurInfo->messages)
            total += lh * MessageLines(m) + 10;
    }
    m_iScrollMax = std::max(0, total - kListHeight);
    if (toEnd)
        m_iScroll = m_iScrollMax;
    else
        m_iScroll = std::min(m_iScroll, m_iScrollMax);
}

void OrvaneStateChat::ScrollTo(int value)
{
    // Reaching either end also stops any fling. With m_iScrollMax 0 every value becomes 0.
    if (value <= 0)
    {
        value = 0;
        m_iScrollSpeed = 0;
    }
    if (value >= m_iScrollMax)
    {
        value = m_iScrollMax;
        m_iScrollSpeed = 0;
    }
    m_iScroll = value;
}

// ---- actions ----

void OrvaneStateChat::ShowError(int title, const char* text)
{
    // One button. Any release in SUB_ERROR returns to the chat (see HandleEvent).
    m_pMessageBox->SetTitle(orvane::GetString(title));
    m_pMessageBox->SetText(text ? text : "");
    m_pMessageBox->SetButtonType(0);
    SetSubState(SUB_ERROR);
}

// Two buttons. The sub-state given here decides what kConfirmYes does.
void OrvaneStateChat::ShowConfirm(int subState, const char* text)
{
    m_pMessageBox->SetTitle(orvane::GetString(38));
    m_pMessageBox->SetText(text ? text : "");
    m_pMessageBox->SetButtonType(1);
    SetSubState(subState);
}

void OrvaneStateChat::SendFriendsRequest()
{
    if (m_vn_userFriend) m_vn_userFriend->sendGetUserFriends(0, 0);
}

void OrvaneStateChat::OnMenuItemClicked(int id)
{
    switch (id)
    {
    case ID_SEND:
    {
        // Nothing is sent when the input is empty or no room is current.
        if (!m_szInput[0] || !m_pCurRoom) return;
        // "\<colour>\<text>", held to the 256 bytes the text ever had.
        char text[kInputSize];
        // Colour 3 with input "hi" gives "\3\hi", which ParseColorPrefix splits again when the
        // message comes back.
        std::string message = "\\" + std::to_string(m_iColor) + "\\" + m_szInput;
        CopyBounded(text, sizeof text, message.c_str());
        m_pCurRoom->SendChatMessage(text);
        // Cleared so that SwitchState does not send the same text twice.
        m_szInput[0] = 0;
        return;
    }
    case ID_LEAVE_CHAT:
        ShowConfirm(SUB_ASK_LEAVE_CHAT, orvane::GetString(200));
        return;
    case ID_COLOR:
        SetSubState(SUB_COLOR);
        m_iColorPick = m_iColor;
        m_bSwatchPress = m_bOutsidePress = false;
        return;
    case ID_INVITE:
        // The room is full once it holds kMaxParticipants.
        if (m_pCurRoom && m_pCurRoom->GetParticipantCount() > kMaxParticipants - 1)
        {
            ShowError(22, orvane::GetString(192));
            return;
        }
        // The invitation waits for a fresh friend list. Because m_bPickFriend is set, the reply
        // that fills m_friends opens the picker.
        SendFriendsRequest();
        m_bPickFriend = true;
        SetSubState(SUB_WAITING);
        return;
    case ID_LEAVE_ROOM:
        ShowConfirm(SUB_ASK_LEAVE_ROOM, orvane::GetString(199));
        return;
    case ID_NEW_ROOM:
    {
        if (m_pRoomList->Count() > kMaxRooms - 1)
        {
            ShowError(22, orvane::GetString(206));
            return;
        }
        char name[64];
        // Tries "1-<user>", "2-<user>" and so on until no listed room has that name before its
        // '@'.
        for (int n = 1;; ++n)
        {
            std::snprintf(name, sizeof name, "%d-%s", n, UserName());
            if (!IsExist(name)) break;
        }
        // AddChatRoom ignores a null room, so a failed create changes nothing.
        if (!m_vn_chat) return;
        AddChatRoom(m_vn_chat->CreateChatRoom(name, UserName()));
        m_iScroll = 0;
        return;
    }
    case ID_TYPE:
        // The edit screen writes into m_szInput. SwitchState sends the text when this screen is
        // back on top.
        m_pHandler->PushOrvaneState(new OrvaneStateEdit(m_pHandler, m_szInput, this));
        return;
    case COrvaneMessageBox::kConfirmYes:
        if (m_iState == SUB_ASK_LEAVE_CHAT)
        {
            // Popping destroys this screen, and its destructor leaves every room.
            m_pHandler->PopOrvaneState(true);
            return;
        }
        if (m_iState == SUB_ASK_LEAVE_ROOM && m_pCurRoom)
        {
            // Copied before Leave and Remove, since the string belongs to the room.
            const std::string address = m_pCurRoom->GetRoomAddress();
            m_pCurRoom->Leave();
            auto it = m_roomInfo.find(address);
            if (it != m_roomInfo.end())
            {
                if (it->second == m_pAvatarInfo)
                {
                    m_pAvatarInfo = nullptr;
                    m_bAvatarPending = false;
                }
                delete it->second;
                m_roomInfo.erase(it);
            }
            m_pCurInfo = nullptr;
            // The room Remove returns becomes current. A null return means no room is left, and
            // the screen closes.
            m_pCurRoom = m_pRoomList->Remove(address.c_str());
            if (!m_pCurRoom)
            {
                m_pHandler->PopOrvaneState(true);
                return;
            }
            CancelRequest();
            // A cancelled request gets no reply: whatever waited for one asks again.
            m_bAvatarPending = false;
            m_pAvatarInfo = nullptr;
            if (!m_bFriendsLoaded) m_bFriendsRequested = false;
            m_pCurInfo = InfoOf(m_pCurRoom);
            RecomputeScroll(true);
            SetSubState(SUB_CHAT);
            return;
        }
        if (m_iState == SUB_ASK_ADD_FRIEND && m_szAddFriend[0])
        {
            SetSubState(SUB_WAITING);
            // The screen waits. The reply handled as request 59 refetches the friend list, and
            // that list's arrival returns it to the chat.
            m_vn_userFriend->sendAddUserFriend(m_szAddFriend, orvane::GetString(151));
            m_szAddFriend[0] = 0;
            return;
        }
        // Confirms in any other sub-state simply return to the chat.
        SetSubState(SUB_CHAT);
        return;
    case COrvaneMessageBox::kConfirmNo:
        SetSubState(SUB_CHAT);
        return;
    default:
        OrvaneState::OnMenuItemClicked(id);
        return;
    }
}

// ---- replies ----

void OrvaneStateChat::RecomputeFriendFlags()
{
    for (auto& entry : m_roomInfo)
    {
        ChatRoomInfo* info = entry.second;
        for (MsgRecord& m : info->messages)
            m.isFriend = m.notice || IsUser(m.sender.c_str()) || IsFriendName(m.sender.c_str());
        orvane::TolvexChatRoom* room = m_pRoomList->Find(entry.first.c_str());
        if (room && room->GetParticipantCount() == 2 && info->showAvatar)
            info->otherIsFriend = IsFriendName(OtherParticipant(room));
    }
}

void OrvaneStateChat::FinishAvatar()
{
    // Frees the single avatar slot so UpdateAnimationChat can start the next room's fetch.
    m_bAvatarPending = false;
    m_pAvatarInfo = nullptr;
}

void OrvaneStateChat::OnRequestSuccess(int request, char* data, int length)
{
    switch (request)
    {
    case 61:
    {
        // m_friends is rebuilt from the friend object's list on every reply. Null names and
        // languages become "".
        m_friends.clear();
        for (int i = 0; i < m_vn_userFriend->GetListedCount(); ++i)
        {
            FriendEntry f;
            f.name = m_vn_userFriend->GetName(i) ? m_vn_userFriend->GetName(i) : "";
            f.language = m_vn_userFriend->GetCurrentLanguage(i) ? m_vn_userFriend->GetCurrentLanguage(i) : "";
            f.state = m_vn_userFriend->GetState(i);
            m_friends.push_back(f);
        }
        // Flags are recomputed only on the first arrival. m_bFriendAdded, set by reply 59, ends
        // the wait begun by the add-friend confirm.
        if (!m_bFriendsLoaded)
        {
            RecomputeFriendFlags();
            m_bFriendsLoaded = true;
            m_bFriendsRequested = false;
            if (m_bFriendAdded)
            {
                m_bFriendAdded = false;
                SetSubState(SUB_CHAT);
            }
        }
        if (m_bPickFriend)
        {
            m_bPickFriend = false;
            delete[] m_pInviteName;
            // A zeroed kNameSize buffer for the friends screen to write the chosen name into.
            // SwitchState reads it when the picker pops. A picker the host refuses to push is
            // deleted here.
            m_pInviteName = new char[kNameSize]();
            SetSubState(SUB_CHAT);
            const auto& makers = GetOrvaneScreenMakers();
            OrvaneState* picker =
                makers.friends ? makers.friends(m_pHandler, m_pInviteName) : nullptr;
            if (!picker)
                std::fprintf(stderr, "[OrvaneStateChat] No friends screen in this build to pick from\n");
            else if (!m_pHandler->PushOrvaneState(picker))
                delete picker;
            FinishAvatar();
        }
        return;
    }
    case 59:
        // Marks the list stale and in flight, then asks for it again.
        m_bFriendsLoaded = false;
        m_bFriendsRequested = true;
        m_bFriendAdded = true;
        SendFriendsRequest();
        return;
    case 70:
    {
        // A null target means the room's info was dropped while the request was out.
        if (!m_pAvatarInfo)
        {
            FinishAvatar();
            return;
        }
        delete m_pAvatarInfo->avatar;
        // First tries the copy kept in the save folder under the other user's avatar id. Only when
        // that fails is the picture downloaded, and the slot stays busy until that reply.
        m_pAvatarInfo->avatar = LoadPicFromLocal(m_vn_user->getOtherUserAvatar());
        if (m_pAvatarInfo->avatar)
            FinishAvatar();
        else
            m_vn_user->sendDownloadAvatar(m_vn_user->getOtherUserAvatar());
        return;
    }
    case 101:
    {
        int size = 0;
        unsigned char* bytes =
            data && length > 1 ? OrvaneStateLogin::base64_decode(data + 1, length - 1, &size) : nullptr;
        if (m_pAvatarInfo)
        {
            delete m_pAvatarInfo->avatar;
            if (bytes && size > 0)
            {
                m_pAvatarInfo->avatar = new orvane::CGLImage(reinterpret_cast<const char*>(bytes), size);
                SavePicToLocal(m_vn_user->getOtherUserAvatar(), reinterpret_cast<const char*>(bytes), size);
            }
            else
                m_pAvatarInfo->avatar = new orvane::CGLImage;
        }
        delete[] bytes;
        FinishAvatar();
        return;
    }
    case 77:
        return;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        return;
    }
}

void OrvaneStateChat::OnRequestFailure(int request, int error)
{
    // A request replaced by a newer one of the same object is no failure: the newer one answers.
    if (error == orvane::TOLVEX_ERROR_REPLACED) return;
    switch (request)
    {
    case 0:
    case 59:
    case 61:
        // Clearing m_bFriendsRequested lets UpdateAnimation ask for the list again on the next
        // frame.
        if (request == 61 && !m_bFriendsLoaded) m_bFriendsRequested = false;
        if (request == 59 || request == 61) m_bFriendAdded = false;
        ShowError(22, GetErrorString(error));
        m_bPickFriend = false;
        return;
    case 70:
    case 101:
        // An empty image stops this room from being retried every frame.
        if (m_pAvatarInfo && !m_pAvatarInfo->avatar) m_pAvatarInfo->avatar = new orvane::CGLImage;
        FinishAvatar();
        return;
    case 77:
        return;
    default:
        OrvaneState::OnRequestFailure(request, error);
        return;
    }
}

// ---- chat traffic ----

void OrvaneStateChat::OnChatDisconnect(int code)
{
    // Every room gets notice 162 carrying the numeric code. The base class then does its own
    // handling.
    char number[16];
    std::snprintf(number, sizeof number, "%d", code);
    for (auto& entry : m_roomInfo)
        AppendNoticeId(entry.second, 162, number);
    RecomputeScroll(true);
    OrvaneState::OnChatDisconnect(code);
}

void OrvaneStateChat::OnChatRoomMessage(const char* room, const char* from, const char* message)
{
    ChatRoomInfo* info = GetRoomInfo(room);
    orvane::TolvexChatRoom* r = m_pRoomList->Find(room ? room : "");
    // Messages for rooms this screen does not hold are dropped.
    if (!info || !r) return;
    int color = 0;
    const char* body = ParseColorPrefix(message, &color);
    // A message with no sender adds no record.
    if (from && *from)
    {
        if (!IsParticipant(r, from))
        {
            // Someone outside the two: the two-person view ends for good.
            info->showAvatar = false;
            info->avatarEnded = true;
        }
        MsgRecord m;
        m.sender = from;
        m.text = body;
        m.color = color;
        // Before the friend list arrives every sender counts as a friend. RecomputeFriendFlags
        // later sets the real value.
        m.isFriend = !m_bFriendsLoaded || IsUser(from) || IsFriendName(from);
        info->messages.push_back(m);
    }
    if (info == m_pCurInfo) RecomputeScroll(true);
}

void OrvaneStateChat::OnChatRoomPresence(const char* room, const char* from, int presence)
{
    orvane::TolvexChatRoom* r = m_pRoomList->Find(room ? room : "");
    ChatRoomInfo* info = GetRoomInfo(room);
    if (!r || !info || !from) return;
    // The room object is updated first, so the participant counts below include this change.
    r->OnParticipantPresence(from, presence);
    // Presence 1 adds notice 172, rechecks the avatar view and marks the room joined. Presence 5
    // adds notice 160 and ends the avatar view for good. Other values only update the room.
    if (presence == 1)
    {
        AppendNoticeId(info, 172, from);
        CheckShowAvatar(room, from);
        RoomJoined(room);
        if (m_bFriendsLoaded && r->GetParticipantCount() < 3 && !IsUser(from))
            info->otherIsFriend = IsFriendName(from);
    }
    else if (presence == 5)
    {
        AppendNoticeId(info, 160, from);
        info->showAvatar = false;
        info->avatarEnded = true;
        delete info->avatar;
        info->avatar = nullptr;
    }
}

void OrvaneStateChat::OnChatRoomInvitationDecline(const char*, const char*, const char*)
{
    // Declines are only logged.
    orvane::ZP_DEBUG_OUT("[OrvaneStateChat] OnChatRoomInvitationDecline!\n");
}

void OrvaneStateChat::OnChatRoomConfigResult(const char* room, bool success)
{
    // A failed configuration is reported as a timeout of request 0.
    if (success)
        RoomJoined(room);
    else
        OnRequestTimeout(0);
}

// ---- coming back on top ----

void OrvaneStateChat::SendInvitation()
{
    const char* name = m_pInviteName;
    if (IsParticipant(m_pCurRoom, name))
    {
        orvane::ZP_DEBUG_OUT("[OrvaneStateChat] %s has been in the room.\n", name);
        return;
    }
    const int i = FindFriend(name);
    const int language =
        i >= 0 ? getLangIndexFromServer(m_friends[static_cast<size_t>(i)].language.c_str()) : 0;
    const char* reason = orvane::GetString(159, language);
    if (i >= 0 && m_friends[static_cast<size_t>(i)].state == 2)
    {
        char lower[kNameSize];
        orvane::ToLowerN(name, lower, sizeof lower);
        if (m_pCurRoom) m_pCurRoom->Invite(lower, reason, UserName());
        return;
    }
    const char* subject = orvane::GetString(166, language);
    const std::string title = base64_encode(reinterpret_cast<const unsigned char*>(subject),
                                            static_cast<int>(std::strlen(subject)));
    const std::string body =
        base64_encode(reinterpret_cast<const unsigned char*>(reason), static_cast<int>(std::strlen(reason)));
    m_vn_message->SendOnlineMessage(name, 2, title.c_str(), body.c_str(), static_cast<int>(body.size()));
}

// Runs when this screen is back on top. It sends any text the edit screen left and any invitation
// the picker chose, then frees the picker buffer.
void OrvaneStateChat::SwitchState()
{
    m_bAvatarPending = false;
    m_pAvatarInfo = nullptr;
    // The host cancelled whatever was under way when this screen came back: a friend list still awaited
    // is asked for again.
    if (!m_bFriendsLoaded) m_bFriendsRequested = false;
    if (m_szInput[0]) OnMenuItemClicked(ID_SEND);
    if (m_pInviteName && m_pInviteName[0]) SendInvitation();
    delete[] m_pInviteName;
    m_pInviteName = nullptr;
}

// ---- frames ----

void OrvaneStateChat::UpdateJoinTimeouts()
{
    const int now = orvane::ZP_API_GET_TIME();
    for (auto& entry : m_roomInfo)
    {
        ChatRoomInfo* info = entry.second;
        if (info->joinTime == -1 || now - info->joinTime <= kJoinTimeoutMs) continue;
        info->status = 1;
        info->joinTime = -1;
        AppendNoticeId(info, 208, nullptr);
        if (info == m_pCurInfo)
        {
            if (m_iState == SUB_WAITING) SetSubState(SUB_CHAT);
            RecomputeScroll(true);
        }
    }
}

// While dragging, the speed is the scroll moved in the last frame. After release the fling loses 5
// each frame and stops within ±5. A speed of 17 scrolls 12, then 7, then 2, then stops.
void OrvaneStateChat::UpdateAnimationChat()
{
    if (m_bDragList || m_bDragThumb)
    {
        m_iScrollSpeed = m_iScroll - m_iPrevScroll;
        m_iPrevScroll = m_iScroll;
    }
    else if (m_iScrollSpeed != 0)
    {
        if (m_iScrollSpeed >= -5 && m_iScrollSpeed <= 5)
            m_iScrollSpeed = 0;
        else
        {
            m_iScrollSpeed += m_iScrollSpeed > 0 ? -5 : 5;
            ScrollTo(m_iScroll + m_iScrollSpeed);
        }
    }
    m_pToolbar->Update();
    // Only one avatar fetch runs at a time. It goes to the first listed room that shows avatars,
    // has no image and has exactly two participants.
    if (m_bAvatarPending || !m_vn_user) return;
    for (int i = 0; i < m_pRoomList->Count(); ++i)
    {
        orvane::TolvexChatRoom* room = m_pRoomList->Get(i);
        ChatRoomInfo* info = InfoOf(room);
        if (!info || !info->showAvatar || info->avatar || room->GetParticipantCount() != 2) continue;
        const char* other = OtherParticipant(room);
        if (!other) continue;
        m_vn_user->sendGetUserPhoto(other);
        m_bAvatarPending = true;
        m_pAvatarInfo = info;
        break;
    }
}

void OrvaneStateChat::UpdateAnimation()
{
    if (m_iState == SUB_CHAT)
        UpdateAnimationChat();
    else if (m_iState == SUB_ASK_LEAVE_CHAT || m_iState == SUB_ASK_LEAVE_ROOM ||
             m_iState == SUB_ASK_ADD_FRIEND)
        m_pConfirmMenu->Update();
    OrvaneState::UpdateAnimation();
    // The lazy friend-list fetch. It is asked for whenever the list is neither loaded nor in
    // flight, which retries after failures and cancellations. This and the join timeouts run in
    // every sub-state.
    if (!m_bFriendsLoaded && !m_bFriendsRequested && m_vn_userFriend)
    {
        m_bFriendsRequested = true;
        SendFriendsRequest();
    }
    UpdateJoinTimeouts();
}

// ---- input ----

const char* OrvaneStateChat::GetPosTalker(int y)
{
    if (!m_pCurInfo) return nullptr;
    if (m_pCurInfo->showAvatar && m_pCurRoom && m_pCurRoom->GetParticipantCount() == 2)
        return y >= 64 && y <= 120 ? OtherParticipant(m_pCurRoom) : nullptr;
    const std::vector<MsgRecord>& list = m_pCurInfo->messages;
    const int c = y + m_iScroll;
    const MsgRecord* found = nullptr;
    if (c >= 61 && c <= 80)
        found = list.empty() ? nullptr : &list[0];
    else if (c > 80)
    {
        const int lh = LineHeight();
        int b = 70;
        for (size_t k = 0; k < list.size(); ++k)
        {
            const int L = lh * MessageLines(list[k]);
            if (c <= b + L) return nullptr;
            if (c <= b + L + 20)
            {
                found = k + 1 < list.size() ? &list[k + 1] : nullptr;
                break;
            }
            b += L + 10;
        }
    }
    // Notices and the user's own messages give no talker.
    if (!found || found->notice || IsUser(found->sender.c_str())) return nullptr;
    return found->sender.c_str();
}

// Shares 344 pixels from x 136: the current room's tab gets 1.75 shares and the others one each.
// With two rooms w is 344/2.75, about 125.1, so the current tab is about 218.9. The widths add up
// to 344 only while m_pCurRoom is listed.
void OrvaneStateChat::TabGeometry(std::vector<float>& left, std::vector<float>& width)
{
    const int n = m_pRoomList->Count();
    const float w = 344.0f / (static_cast<float>(n) + 0.75f);
    float x = 136.0f;
    for (int i = 0; i < n; ++i)
    {
        const float W = m_pRoomList->Get(i) == m_pCurRoom ? 1.75f * w : w;
        left.push_back(x);
        width.push_back(W);
        x += W;
    }
}

// Kind 1 starts a touch, 3 moves it and 2 ends it. The toolbar sees each event first.
bool OrvaneStateChat::HandleEventChat(orvane::_event event)
{
    if (m_pToolbar->HandleEvent(event)) return true;
    const int x = event.x, y = event.y;
    if (event.kind == 1)
    {
        if (m_iScrollMax > 0)
        {
            // The thumb's top is 64 + scroll*181/max. With max 209 and scroll 100 it is 150, and
            // the hit box is 30 by 30 pixels from there.
            const int t = 64 + m_iScroll * kThumbTrack / m_iScrollMax;
            if (x >= 377 && x <= 406 && y >= t && y <= t + 29)
            {
                m_bDragThumb = true;
                m_iPrevScroll = m_iScroll;
                return true;
            }
        }
        // A tab press is only resolved on release, against TabGeometry.
        if (y >= 19 && y <= 51 && x >= 136)
        {
            m_bTabPress = true;
            return true;
        }
        // A touch in the name column offers to add an unknown talker as a friend. Touches on
        // friends, notices or the user do nothing.
        if (x > 395 && y > 63 && y <= 241)
        {
            const char* talker = GetPosTalker(y);
            if (talker && !IsFriendName(talker))
            {
                char text[128];
                FormatNotice(text, sizeof text, orvane::GetString(202), talker);
                CopyBounded(m_szAddFriend, sizeof m_szAddFriend, talker);
                ShowConfirm(SUB_ASK_ADD_FRIEND, text);
            }
            return true;
        }
        if (m_iScrollMax > 0)
        {
            m_bDragList = true;
            m_iTouchY = y;
            m_iPrevScroll = m_iScroll;
        }
        return true;
    }
    if (event.kind == 3)
    {
        if (m_bDragThumb)
            ScrollTo(m_iScrollMax * (y - 80) / kThumbTrack);
        else if (m_bDragList)
        {
            m_iPrevScroll = m_iScroll;
            // The list follows the finger: moving up scrolls forward.
            ScrollTo(m_iScroll + m_iTouchY - y);
            m_iTouchY = y;
        }
        if (m_bTabPress && (y < 19 || y > 51 || x < 136)) m_bTabPress = false;
        return true;
    }
    if (event.kind == 2)
    {
        m_bDragThumb = false;
        m_bDragList = false;
        if (m_bTabPress && y >= 19 && y <= 51 && x >= 136)
        {
            std::vector<float> left, width;
            TabGeometry(left, width);
            for (size_t i = 0; i < left.size(); ++i)
                if (x >= left[i] && x <= left[i] + width[i])
                {
                    m_pCurRoom = m_pRoomList->Get(static_cast<int>(i));
                    m_pCurInfo = InfoOf(m_pCurRoom);
                    RecomputeScroll(true);
                    m_iScrollSpeed = 0;
                    break;
                }
        }
        m_bTabPress = false;
        return true;
    }
    return false;
}

// A 4 by 2 grid of 35-pixel swatches at a 56-pixel pitch from (135,132). (200,140) gives dx 65 and
// dy 8, so swatch 1. (180,140) falls in a gap, since 45 exceeds 34, and gives -1.
int OrvaneStateChat::ColorAt(int x, int y)
{
    const int dx = x - 135, dy = y - 132;
    if (dx < 0 || dy < 0) return -1;
    const int column = dx / 56, row = dy / 56;
    if (column > 3 || row > 1 || dx % 56 > 34 || dy % 56 > 34) return -1;
    return row * 4 + column;
}

// A press on a swatch picks it, dragging moves the pick, and release commits it to m_iColor. A
// press outside the box closes the picker on release unless the touch came back inside. A swatch
// drag that leaves the box commits nothing.
bool OrvaneStateChat::HandleEventSetColor(orvane::_event event)
{
    const bool inBox = event.x >= 100 && event.x <= 382 && event.y >= 59 && event.y <= 257;
    const int color = inBox ? ColorAt(event.x, event.y) : -1;
    if (event.kind == 1)
    {
        if (!inBox)
            m_bOutsidePress = true;
        else if (color >= 0)
        {
            m_iColorPick = color;
            m_bSwatchPress = true;
        }
        return true;
    }
    if (event.kind == 3)
    {
        if (m_bSwatchPress)
        {
            if (!inBox)
                m_bSwatchPress = false;
            else if (color >= 0)
                m_iColorPick = color;
        }
        else if (m_bOutsidePress && inBox)
            m_bOutsidePress = false;
        return true;
    }
    if (event.kind == 2)
    {
        if (m_bSwatchPress)
        {
            m_iColor = m_iColorPick;
            m_bSwatchPress = false;
            SetSubState(SUB_CHAT);
        }
        else if (m_bOutsidePress)
        {
            m_bOutsidePress = false;
            SetSubState(SUB_CHAT);
        }
        return true;
    }
    return false;
}

bool OrvaneStateChat::HandleEvent(orvane::_event event)
{
    // Events in SUB_WAITING are not consumed.
    switch (m_iState)
    {
    case SUB_CHAT:
        return HandleEventChat(event);
    case SUB_COLOR:
        return HandleEventSetColor(event);
    case SUB_ASK_LEAVE_CHAT:
    case SUB_ASK_LEAVE_ROOM:
    case SUB_ASK_ADD_FRIEND:
        return m_pConfirmMenu->HandleEvent(event);
    case SUB_ERROR:
        if (event.kind == 2) SetSubState(SUB_CHAT);
        return true;
    default:
        return false;
    }
}

// ---- painting ----

void OrvaneStateChat::PaintFrame(int frame, int x, int y)
{
    // Every frame comes from sprite sheet 0.
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (sheet) sheet->PaintFrame(m_pHandler->GetGraphics(), frame, x, y, 0);
}

// A bubble made from a top piece, middle pieces tiled every 9 pixels and a bottom piece ending at
// y+h-25. The frames differ for the user's own messages. With h 35, middles go at y-2 and y+7, and
// the bottom at y+10.
void OrvaneStateChat::PaintMessageRect(int y, int h, bool own)
{
    const int top = own ? 285 : 286, middle = own ? 289 : 290, bottom = own ? 287 : 288;
    PaintFrame(top, 0, y - 2);
    if (h > 23)
    {
        for (int k = 0; k < h - 23; k += 9)
            PaintFrame(middle, 0, y - 2 + k);
        PaintFrame(bottom, 0, y + h - 25);
    }
    else
        PaintFrame(bottom, 0, y - 2);
}

void OrvaneStateChat::PaintChat()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    orvane::COrvaneFont* nameFont = m_pHandler->GetFont(kNameFont);
    orvane::COrvaneFont* textFont = m_pHandler->GetFont(kMessageFont);
    PaintFrame(0, 0, 0);
    PaintFrame(2, 0, 0);
    PaintFrame(181, 0, 0);
    PaintAvatar(g_pAvatarImage, 5, 15, 50, 50);
    if (nameFont) nameFont->DrawString(g, UserName(), 60, 36, 20, 80);
    m_pToolbar->Repaint(m_pHandler);

    // The avatar view shows the other person's picture and name at the right, and a badge when
    // they are no friend.
    const bool avatarView = m_pCurInfo && m_pCurInfo->showAvatar;
    if (avatarView && m_pCurRoom && m_pCurRoom->GetParticipantCount() == 2)
    {
        PaintAvatar(m_pCurInfo->avatar, 413, 70, 52, 52);
        if (nameFont) nameFont->DrawString(g, OtherParticipant(m_pCurRoom), 438, 127, 17, 70);
        if (!m_pCurInfo->otherIsFriend) PaintFrame(241, 395, 68);
    }

    if (m_pCurInfo && textFont)
    {
        g->SetClip(0, 72, 480, 196);
        const int lh = textFont->GetLineHeight();
        // Each message advances h+5 = lh*lines+10, matching RecomputeScroll. Messages wholly above
        // 65 are skipped, and drawing stops below 270.
        int y = 77 - m_iScroll;
        for (const MsgRecord& m : m_pCurInfo->messages)
        {
            if (y > 270) break;
            const int lines = textFont->InitPage(m.text.c_str(), kPageWidth);
            const int h = lh * lines + 5;
            if (y + h >= 65)
            {
                if (!m.notice)
                {
                    const bool own = IsUser(m.sender.c_str());
                    // Name labels and non-friend badges go in the name column only outside the
                    // avatar view.
                    if (!own && !avatarView)
                    {
                        if (nameFont) nameFont->DrawString(g, m.sender.c_str(), 411, y - 7, 20, 70);
                        if (!m.isFriend) PaintFrame(241, 395, y - 8);
                    }
                    PaintMessageRect(y, h, own);
                }
                textFont->SetFontColor(static_cast<int>(g_chatColor[m.color & 7]));
                textFont->InitPage(m.text.c_str(), kPageWidth);
                textFont->DrawPage(g, m.text.c_str(), 85, y + h / 2, 6, -1);
                // Reset to white for the font's other users.
                textFont->SetFontColor(static_cast<int>(0xFFFFFFFF));
            }
            y += h + 5;
        }
        g->ResetClip();
    }

    if (m_iScrollMax > 0)
    {
        PaintFrame(182, 388, 75);
        PaintFrame(98, 382, 70 + m_iScroll * kThumbTrack / m_iScrollMax);
    }

    std::vector<float> left, width;
    TabGeometry(left, width);
    for (size_t i = 0; i < left.size(); ++i)
    {
        orvane::TolvexChatRoom* room = m_pRoomList->Get(static_cast<int>(i));
        const int x0 = static_cast<int>(left[i]);
        const int W = static_cast<int>(width[i]);
        orvane::COrvaneFont* font = m_pHandler->GetFont(room == m_pCurRoom ? 1 : 10);
        // The label is centred in the part of the tab after its first 16 pixels and limited to
        // W-32. Frame 168 separates neighbouring tabs.
        if (font) font->DrawString(g, room->GetRoomName().c_str(), x0 + 16 + (W - 16) / 2, 35, 3, W - 32);
        if (i + 1 < left.size()) PaintFrame(168, static_cast<int>(left[i] + width[i]), 19);
    }

    // Frame 177 shows for 15 frames and hides for 15.
    if ((m_frameCount / 15) % 2 == 0) PaintFrame(177, 77, 281);
}

// The chat is painted underneath. 2D drawing then restarts at 320 by 480, and frame 0 is drawn
// again with colour tinting on, before the picker.
void OrvaneStateChat::PaintSetColor()
{
    PaintChat();
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    g->EndDraw2D();
    g->BeginDraw2D(320, 480);
    g->m_bUseColor = true;
    g->m_color = 0x80000000;
    PaintFrame(0, 0, 0);
    g->m_bUseColor = false;
    PaintFrame(284, 0, 0);
    if (orvane::COrvaneFont* title = m_pHandler->GetFont(2))
        title->DrawString(g, orvane::GetString(239), 190, 83, 3);
    // Swatch i sits where ColorAt finds it. The highlight frame is drawn 6 pixels left of and 5
    // above the pick.
    for (int i = 0; i < kColorCount; ++i)
    {
        const int column = i % 4, row = i / 4;
        if (i == m_iColorPick) PaintFrame(259, 129 + 56 * column, 127 + 56 * row);
        PaintFrame(260 + i, 135 + 56 * column, 132 + 56 * row);
    }
}

void OrvaneStateChat::Paint()
{
    m_pHandler->ClearScreen();
    switch (m_iState)
    {
    // While waiting, the loading picture is drawn over the chat.
    case SUB_WAITING:
        PaintChat();
        PaintLoading();
        break;
    case SUB_COLOR:
        PaintSetColor();
        break;
    case SUB_ASK_LEAVE_CHAT:
    case SUB_ASK_LEAVE_ROOM:
    case SUB_ASK_ADD_FRIEND:
        PaintChat();
        m_pMessageBox->Repaint(m_pHandler);
        m_pConfirmMenu->Repaint(m_pHandler);
        break;
    case SUB_ERROR:
        PaintChat();
        m_pMessageBox->Repaint(m_pHandler);
        break;
    default:
        PaintChat();
        break;
    }
}

// Installs the makers for the chat and invitation screens and stores the game's call for starting
// a match.
void RegisterOrvaneChatScreens(const std::function<void(int mode, const char* name)>& autoStartGame)
{
    OrvaneScreenMakers& makers = GetOrvaneScreenMakers();
    makers.chat = [](OrvaneStateHandler* h, orvane::TolvexChatRoom* room) -> OrvaneState*
    { return new OrvaneStateChat(h, room); };
    makers.invitation = [](OrvaneStateHandler* h, OrvaneState* last) -> OrvaneInvitationScreen*
    { return new OrvaneStateChatInvitation(h, last); };
    GetOrvaneGameCalls().autoStartGame = autoStartGame;
}
