#pragma once
// The friends screen: the friend list with pictures, flags, stars, trophy scores and online states; a detail
// page per friend (delete, reputation vote, game and chat invitations, a message, the game comparison);
// adding a friend by name; and a picking mode in which a touched friend's name goes back to the screen below.
#include "NEW_STYLE_Game/OrvaneState.h"

#include <string>
#include <vector>

namespace orvane
{
class CGLImage;
}

// One trophy of a trophy list reply.
struct OrvaneTrophyRecord
{
    int id = 0;
    int points = 0;
    orvane::CGLImage* pic = nullptr;
    std::string name;
    std::string desc;
    std::string extra;
};

// One game of a game list, with its picture and a trophy list.
struct OrvaneGameEntry
{
    char name[64] = {};
    int gameId = 0;
    int score = 0;
    orvane::CGLImage* icon = nullptr;
    std::vector<OrvaneTrophyRecord> trophies;
    int trophyCount = 0;

    OrvaneGameEntry() = default;
    OrvaneGameEntry(const OrvaneGameEntry&) = delete;
    OrvaneGameEntry& operator=(const OrvaneGameEntry&) = delete;
    ~OrvaneGameEntry() { Clear(); }
    void Clear();
};

class OrvaneStateFriends : public OrvaneState
{
public:
    enum FriendScroll
    {
        kFriendList = 0,
        kCommonGames = 1,
        kGameTrophies = 2,
    };
    enum
    {
        SUB_LIST = 1,
        SUB_DETAIL = 2,
        SUB_WAITING = 3,
        SUB_DELETE = 4,
        SUB_VOTE = 5,
        SUB_COMPARE = 6,
        SUB_COMPARE_DETAIL = 7,
        SUB_GAME_MODE = 8,
        SUB_BOX = 9,
    };
    static const int kNameSize = 16;

    OrvaneStateFriends(OrvaneStateHandler* handler, char* pickName);
    ~OrvaneStateFriends() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenFriends; }
    bool IsProcess() override { return m_iState == SUB_WAITING; }

    void ChangeFriendCount(int count);
    void UpdateFriendAvatar();
    bool HandleEventList(orvane::_event event, FriendScroll list);
    void UpdateAnimationList(FriendScroll list);
    void PaintScrollBar(FriendScroll list);
    bool HandleEventDetail(orvane::_event event);
    bool HandleEventEvaluate(orvane::_event event);
    void PaintList();
    void PaintDetail();
    void PaintEvaluate();
    void PaintGameSet();
    // The game comparison.
    void StartCompare();
    void SortCommonGameList();
    void LoadGameIcon();
    void LoadTrophyIcon();
    void PaintCompare();
    void PaintCompareDetail();

    // A trophy list reply: entries at '|', fields at '^' (id, name, description, points, extra), each entry
    // read up to 255 bytes and each field up to 127. A reply about another user may begin "n|<name>|".
    static std::vector<OrvaneTrophyRecord> ParseTrophyList(const char* reply, int length);
    // The picture bytes of a game icon reply: the Base64 text from the third byte, as long as the reply's
    // length less 5 and the length of its '|'-field 3 says, but never past the text's own field. False when
    // the length does not fit the reply or the text is not Base64.
    static bool GameIconBytes(const char* reply, int length, std::string& out);
    // Picture cache names from numbers only.
    static std::string GameIconFile(int gameId);
    static std::string TrophyIconFile(int trophyId);

    int GetSubState() const { return m_iState; }
    int GetPrevState() const { return m_iPrevState; }
    int GetFriend() const { return m_iFriend; }
    int GetSelected() const { return m_iSelected; }
    int GetPlayMode() const { return m_iPlayMode; }
    int GetCount(FriendScroll list) const { return m_list[list].count; }
    int GetScroll(FriendScroll list) const { return m_list[list].scroll; }
    int GetThumbLen(FriendScroll list) const { return m_list[list].thumbLen; }
    char* GetAddName() { return m_szAddName; }
    int GetCommonCount() const { return m_iCommonCount; }
    int GetMyGameCount() const { return m_iMyGameCount; }
    const OrvaneGameEntry* GetCommonGame(int i) const
    {
        return i >= 0 && i < m_iCommonCount && i < static_cast<int>(m_commonGames.size()) ? &m_commonGames[i]
                                                                                          : nullptr;
    }
    int GetShownTrophies(int i) const
    {
        return i >= 0 && i < static_cast<int>(m_shownTrophies.size()) ? m_shownTrophies[i] : 0;
    }
    orvane::CGLImage* GetAvatar(int i) const
    {
        return i >= 0 && i < static_cast<int>(m_avatars.size()) ? m_avatars[i] : nullptr;
    }

private:
    struct ScrollList
    {
        int count = 0;
        int rows;
        int rowHeight;
        int top;
        int barX;
        int thumbLen = 0;
        int thumbPos = 0;
        int scroll = 0;
        int prevScroll = 0;
        int touchY = 0;
        int speed = 0;
        bool drag = false;
        bool moved = false;
    };
    void Box(const char* title, const char* text, int returnTo);
    void SetListCount(FriendScroll list, int count);
    void SetScroll(FriendScroll list, int scroll);
    void OnFriendList();
    void StartGame();
    void InviteToChat(int index);
    void BuildGameList(std::vector<OrvaneGameEntry>& games, int& count);
    void OnGameList();
    void OnUserTrophies(const char* data, int length);
    void OnGameTrophies(const char* data, int length);
    void OnGameIcon(const char* data, int length);
    void OnTrophyIcon(const char* data, int length);
    bool IsEarned(int game, int trophyId, bool mine) const;
    const OrvaneTrophyRecord* ShownTrophy(int game, int row) const;
    OrvaneGameEntry* EntryOf(std::vector<OrvaneGameEntry>& games, int count, int gameId);
    const char* FriendName() const;
    void PaintState(int state, const char* game, int frameX, int frameY, int textX, int textY, int width,
                    int anchor);
    void PaintPicture(orvane::CGLImage* image, int x, int y, float scale, float waitScale, int side);

    bool m_bAvatarDownloading = false;
    int m_iAvatarIndex = -1;
    bool m_bAvatarsDone = false;
    OrvaneMenu* m_pAddButton = nullptr;
    OrvaneMenu* m_pDetailButtons = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    OrvaneMenu* m_pModeButtons = nullptr;
    orvane::_TouchRect m_rcReputation = {145, 42, 138, 72};
    int m_iVote = 0;
    bool m_bVotePressed = false;
    char m_szAddName[kNameSize] = {};
    ScrollList m_list[3];
    int m_iState = SUB_LIST;
    int m_iPrevState = SUB_LIST;
    int m_iSelected = -1;
    int m_iFriend = -1;
    char* m_pPickName;
    std::vector<orvane::CGLImage*> m_avatars;
    // The comparison.
    std::vector<OrvaneGameEntry> m_myGames;
    int m_iMyGameCount = 0;
    bool m_bHaveMyGames = false;
    std::vector<OrvaneGameEntry> m_friendGames;
    int m_iFriendGameCount = 0;
    std::vector<int> m_commonIds;
    int m_iCommonCount = 0;
    std::vector<OrvaneGameEntry> m_commonGames;
    std::vector<int> m_gameTrophyTotal;
    std::vector<int> m_shownTrophies;
    int m_iFetchIndex = 0;
    int m_iTrophyIconIndex = 0;
    bool m_bMyTrophiesNext = false;

    bool m_bPlayPending = false;
    bool m_bChatPending = false;
    bool m_bVoteSent = false;
    int m_iPlayMode = 1;
    bool m_bLoggingOut = false;
    char m_szFriendName[kNameSize] = {};
    bool m_bDragThumb = false;
    // A picture request is being sent by one of the loops that fetch them.
    bool m_bSending = false;
};

// Fills the makers of the friends and messages screens that nothing else has set.
void RegisterFriendsScreens(OrvaneScreenMakers& makers);
