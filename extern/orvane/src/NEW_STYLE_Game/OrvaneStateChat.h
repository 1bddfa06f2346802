#pragma once
// The chat window: up to eight rooms of the overlay's XMPP chat as tabs, one scrolling message list per room,
// the tool buttons, the colour picker, friend invitations into the current room and adding talkers as
// friends. Rooms keep filling while another screen is on top: the screen base forwards their traffic here.
#include "NEW_STYLE_Game/OrvaneState.h"

#include <map>
#include <string>
#include <vector>

namespace orvane
{
class TolvexChatRoom;
class TolvexChatRoomList;
class CGLImage;
} // namespace orvane

class OrvaneStateChat : public OrvaneState
{
public:
    enum
    {
        SUB_CHAT = 1,
        SUB_WAITING = 2,
        SUB_COLOR = 3,
        SUB_ASK_LEAVE_CHAT = 4,
        SUB_ASK_LEAVE_ROOM = 5,
        SUB_ASK_ADD_FRIEND = 6,
        SUB_ERROR = 7,
    };
    enum
    {
        ID_SEND = 3072,
        ID_LEAVE_CHAT = 3073,
        ID_COLOR = 3074,
        ID_INVITE = 3075,
        ID_LEAVE_ROOM = 3076,
        ID_NEW_ROOM = 3077,
        ID_TYPE = 3078,
    };
    static constexpr int kMaxRooms = 8;
    static constexpr int kMaxParticipants = 20;
    static constexpr int kColorCount = 8;
    static constexpr int kJoinTimeoutMs = 30000;
    static constexpr int kInputSize = 256;
    static constexpr int kNameSize = 16;
    // The longest colour prefix that is read (the characters between the two backslashes).
    static constexpr int kMaxPrefix = 7;
    static constexpr int kNoticeSize = 64;
    static const char* const kNoticeSender;
    static const unsigned int g_chatColor[kColorCount];

    struct MsgRecord
    {
        std::string sender;
        std::string text;
        int color = 0;
        bool isFriend = true;
        // Made by this screen. A participant may take any nickname, so the sender's name never makes a
        // notice.
        bool notice = false;
    };
    struct ChatRoomInfo
    {
        ChatRoomInfo() = default;
        ~ChatRoomInfo();
        ChatRoomInfo(const ChatRoomInfo&) = delete;
        ChatRoomInfo& operator=(const ChatRoomInfo&) = delete;

        std::vector<MsgRecord> messages;
        int status = 1;
        int joinTime = -1;
        bool showAvatar = true;
        bool otherIsFriend = true;
        // A participant left or a third person spoke: the two-person view does not come back for this room.
        bool avatarEnded = false;
        orvane::CGLImage* avatar = nullptr;
    };

    OrvaneStateChat(OrvaneStateHandler* handler, orvane::TolvexChatRoom* room);
    ~OrvaneStateChat() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    void OnChatDisconnect(int code) override;
    void OnChatRoomMessage(const char* room, const char* from, const char* message) override;
    void OnChatRoomPresence(const char* room, const char* from, int presence) override;
    void OnChatRoomInvitationDecline(const char* room, const char* from, const char* reason) override;
    void OnChatRoomConfigResult(const char* room, bool success) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenChat; }
    bool IsProcess() override { return false; }

    void AddChatRoom(orvane::TolvexChatRoom* room);
    bool IsExist(const char* name) const;
    void CheckShowAvatar(const char* room, const char* participant);
    const char* GetPosTalker(int y);

    // The colour of a message and where its body begins: "\<colour>\<body>" with a prefix of 1 to 7
    // characters read as a decimal number and held within the eight colours; anything else (no prefix, an
    // unclosed or longer one) is colour 0 and the whole text.
    static const char* ParseColorPrefix(const char* text, int* color);
    // A notice from a text of the table with its first "%s" or "%d" replaced by `arg` ("%%" is a percent
    // sign), cut at a whole UTF-8 character to fit `size` bytes with its NUL. The table's text is never used
    // as a printf format, so a translation cannot make it read arguments that are not there.
    static void FormatNotice(char* out, int size, const char* format, const char* arg);
    // RFC 4648 Base64 of the bytes.
    static std::string base64_encode(const unsigned char* data, int length);
    // The overlay language of a server language code: EN 0, DE 2, FR 3, IT 4, ES 5, anything else 0.
    static int getLangIndexFromServer(const char* code);

    int GetSubState() const { return m_iState; }
    orvane::TolvexChatRoomList* GetRoomList() { return m_pRoomList; }
    orvane::TolvexChatRoom* GetCurRoom() { return m_pCurRoom; }
    ChatRoomInfo* GetRoomInfo(const char* address);
    int GetScroll() const { return m_iScroll; }
    int GetScrollMax() const { return m_iScrollMax; }
    int GetScrollSpeed() const { return m_iScrollSpeed; }
    int GetColor() const { return m_iColor; }
    int GetColorPick() const { return m_iColorPick; }
    bool IsFriendsLoaded() const { return m_bFriendsLoaded; }
    const char* GetAddFriendName() const { return m_szAddFriend; }
    char* GetInputBuffer() { return m_szInput; }
    // The colour under a point of the picker, or -1.
    static int ColorAt(int x, int y);

private:
    struct FriendEntry
    {
        std::string name;
        std::string language;
        int state = 0;
    };

    void SetSubState(int state) { m_iState = state; }
    void ShowError(int title, const char* text);
    void ShowConfirm(int subState, const char* text);
    void AppendNotice(ChatRoomInfo* info, const char* text);
    void AppendNoticeId(ChatRoomInfo* info, int textId, const char* arg);
    void RecomputeScroll(bool toEnd);
    void ScrollTo(int value);
    int MessageLines(const MsgRecord& m);
    int LineHeight();
    bool IsUser(const char* name) const;
    bool IsFriendName(const char* name) const;
    int FindFriend(const char* name) const;
    bool IsParticipant(orvane::TolvexChatRoom* room, const char* name) const;
    const char* OtherParticipant(orvane::TolvexChatRoom* room) const;
    ChatRoomInfo* InfoOf(orvane::TolvexChatRoom* room);
    void RoomJoined(const char* address);
    void RecomputeFriendFlags();
    void SendInvitation();
    void FinishAvatar();
    void SendFriendsRequest();

    void PaintChat();
    void PaintSetColor();
    void PaintMessageRect(int y, int height, bool own);
    void PaintFrame(int frame, int x, int y);
    bool HandleEventChat(orvane::_event event);
    bool HandleEventSetColor(orvane::_event event);
    void UpdateAnimationChat();
    void UpdateJoinTimeouts();
    // The tabs' left edges and widths, in the room list's order.
    void TabGeometry(std::vector<float>& left, std::vector<float>& width);

    orvane::TolvexChatRoom* m_pCurRoom = nullptr;
    orvane::TolvexChatRoomList* m_pRoomList = nullptr;
    int m_iState = SUB_CHAT;
    char m_szInput[kInputSize] = {};
    std::map<std::string, ChatRoomInfo*> m_roomInfo;
    ChatRoomInfo* m_pCurInfo = nullptr;
    int m_iColor = 0;
    int m_iColorPick = 0;
    OrvaneMenu* m_pToolbar = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    bool m_bAvatarPending = false;
    ChatRoomInfo* m_pAvatarInfo = nullptr;
    int m_iScroll = 0;
    int m_iPrevScroll = 0;
    int m_iTouchY = 0;
    bool m_bDragList = false;
    int m_iScrollSpeed = 0;
    int m_iScrollMax = 0;
    bool m_bDragThumb = false;
    char* m_pInviteName = nullptr;
    char m_szAddFriend[kNameSize] = {};
    bool m_bFriendsLoaded = false;
    bool m_bFriendsRequested = false;
    bool m_bTabPress = false;
    bool m_bPickFriend = false;
    bool m_bSwatchPress = false;
    bool m_bOutsidePress = false;
    bool m_bFriendAdded = false;
    // The friend list as it last arrived; the shared friend object may be refilled by other screens.
    std::vector<FriendEntry> m_friends;
};

// Puts the chat and chat-invitation screens into the screen makers, and the game's start-from-invitation
// call into the overlay's game hooks.
void RegisterOrvaneChatScreens(const std::function<void(int mode, const char* name)>& autoStartGame);
