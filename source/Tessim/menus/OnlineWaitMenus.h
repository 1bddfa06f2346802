#pragma once
// The online waiting rooms: menu 31 is the host's (seats and players, friends to invite, players to add as
// friends, the launch), menu 32 the guest's (ready, by hand or on its own after 65 s), menu 58 the host's
// friends, one of whom gets an invitation message. Both rooms pass to the match connect screen (36) once
// the lobby has given the match server's address.
#include "Menu.h"

struct _PLAYER;

namespace OnlineWait
{
// Add-friend request state of a waiting room.
enum
{
    FRIEND_NONE = 0,
    FRIEND_RUNNING = 1,
    FRIEND_ADDED = 2,
    FRIEND_FAILED = 3,
};
} // namespace OnlineWait

class COnlineCreateWaitMenu : public CMenu
{
public:
    static const int kOffsetY[8];

    explicit COnlineCreateWaitMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    // Two players or more, every one ready.
    static bool CanLaunch();

    int m_nDots;
    unsigned char m_bHasOpponent;
    unsigned char m_bFriendsLoading;
    int m_nLanguage;
    int m_nFriendState;
    unsigned char m_bLaunchSent;
};

class COnlineJoinWaitMenu : public CMenu
{
public:
    // The guest becomes ready by himself: armed this long after entering, sent this long after arming.
    static constexpr unsigned kArmMs = 60000;
    static constexpr unsigned kAutoReadyMs = 5000;

    explicit COnlineJoinWaitMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void OnItemPressed() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    unsigned char m_bReadyPending;
    unsigned m_nEnterTime;
    unsigned char m_bAutoReadyArmed;
    unsigned m_nArmTime;
    int m_nFriendState;
    int m_nOwnIndex;
};

class COnlineInviteFriendMenu : public CMenu
{
public:
    enum
    {
        SEND_IDLE = 0,
        SEND_RUNNING = 1,
        SEND_DONE = 2,
        SEND_FAILED = 3,
    };
    static constexpr int kPerPage = 4;
    // How long the result of an invitation stays on screen.
    static constexpr unsigned kResultMs = 5000;

    explicit COnlineInviteFriendMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnItemMoveLeft() override;
    void OnItemMoveRight() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    // The invitation's body: who invites, to which game.
    static void FormatInvitation(char* dst, int dstSize, const char* inviter, const char* game);
    int PageCount() const;

    int m_nSendState;
    unsigned m_nStateTime;
    int m_nPage;
};
