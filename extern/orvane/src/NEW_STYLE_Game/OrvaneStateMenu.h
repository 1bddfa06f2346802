#pragma once
// The community hub the login leads to: the user's picture, name, reputation, trophies and counters, the
// advertisement, and the buttons to the other screens, to the game's rankings and out. Its counters are
// fetched again every minute and whenever it comes back on top; the application badge follows the number
// of unread messages.
#include "NEW_STYLE_Game/OrvaneState.h"

#include <initializer_list>

class OrvaneStateMenu : public OrvaneState
{
public:
    enum HubState
    {
        HUB_MAIN = 0,
        HUB_WAITING = 1,
        HUB_ERROR = 2,
        HUB_NOTICE = 3,
        HUB_REPUTATION = 4,
        HUB_TROPHY_ASK = 5,
    };
    enum ButtonId
    {
        kButtonTrophies = 1024,
        kButtonChat = 1025,
        kButtonMessages = 1026,
        kButtonLogout = 1027,
        kButtonProfile = 1028,
        kButtonFriends = 1029,
        kButtonLeaderboards = 1030,
    };
    static constexpr int kRefreshIntervalMs = 60000;
    // Every message type the counters add up.
    static constexpr int kAllMessageTypes = 63;

    explicit OrvaneStateMenu(OrvaneStateHandler* handler);
    ~OrvaneStateMenu() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenHub; }
    bool IsProcess() override { return m_state == HUB_WAITING; }
    void PaintAvatar(orvane::CGLImage* image, int x, int y, int w, int h) override;

    // Unread messages of every type.
    int GetNewMsgCount() const;
    int GetHubState() const { return m_state; }
    bool IsRefreshing() const { return m_bRefreshing; }
    OrvaneMenu* GetMainMenu() { return m_pMainMenu; }
    OrvaneMenu* GetConfirmMenu() { return m_pConfirmMenu; }

    // `format` with each "%s" and "%d" replaced in turn by the next of `args` (a number is given as its
    // text), cut to `size`. Texts of the tables are never handed to printf: a stray conversion in a
    // translation or a name from the service could otherwise read what is not there.
    static void FillText(char* out, int size, const char* format, std::initializer_list<const char*> args);

private:
    void PaintMain();
    void PaintDimmed();
    void PaintNotify();
    void PaintReputationDetail();
    void StartRefresh(bool wait);
    void StopRefresh();
    void LogOut(bool backToLogin);
    void OpenChat();
    void ShowBox(int title, const char* text, int buttons);
    void PushScreen(OrvaneState* screen);
    void DecodeMessageTitles();

    OrvaneMenu* m_pMainMenu = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    short m_avatarRect[4] = {20, 30, 97, 97};
    short m_starPos[2] = {136, 60};
    short m_adTextRect[4] = {193, 203, 285, 70};
    int m_state = HUB_MAIN;
    bool m_bBackToLogin = false;
    bool m_bLoggingOut = false;
    bool m_bOpenFriends = false;
    bool m_bRefreshing = false;
    bool m_bOpenTrophy = false;
    bool m_bLeaderboard = false;
    int m_lastRefreshTime = 0;
    bool m_bButtonFired = false;
};

// Screen 11: a lost connection. It shows its notice over the screen that was on top and, once tapped,
// goes back to the login screen.
class OrvaneStateDisconnect : public OrvaneState
{
public:
    OrvaneStateDisconnect(OrvaneStateHandler* handler, OrvaneState* last);

    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override {}
    void Paint() override;
    int State() override { return kOvnScreenDisconnect; }
    bool IsProcess() override { return true; }

private:
    OrvaneState* m_pLastState;
};
