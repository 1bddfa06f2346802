#pragma once
// Menu 17 logs the player in to the online service and the lobby (typed or stored login), sets the
// online user state and, for a start that came with an invitation, sends the invitation message before
// the hub opens. Menu 52 asks the service to send the password of a user name.
#include "Menu.h"

class IMenuTextField;

class COnlineLoginMenu : public CMenu
{
public:
    enum
    {
        PHASE_FORM = 0,
        PHASE_LOGGING_IN = 1,
        PHASE_LOGGED_IN = 2,
        PHASE_FAILED = 3,
        PHASE_SET_USER_STATE = 4,
        PHASE_USER_STATE_WAIT = 5,
        PHASE_SEND_INVITATION = 6,
        PHASE_INVITATION_WAIT = 7,
    };
    enum
    {
        REQUEST_NONE = 0,
        // The service's configuration was asked for; the login goes out when it arrives.
        REQUEST_CONFIG = 1,
        REQUEST_SENT = 2,
        REQUEST_DONE = 4,
    };
    // Names and passwords hold 1 to this many characters.
    static const int kFieldMax = 15;
    // After this long without a reply the waiting sound plays once.
    static const int kWaitSoundMs = 400;

    explicit COnlineLoginMenu(CMenuFactory* factory);
    ~COnlineLoginMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    // The screen's title, "Log In", where every menu has its title.
    void DrawTitle() override;
    void DrawItems() override;
    void EndClickEffect() override;

    // The invitation message's body: who invites and to which game, cut to the buffer.
    static void FormatInvitation(char* dst, int dstSize, const char* inviter, const char* game);

    int m_nRequest;
    int m_nPhase;
    IMenuTextField* m_pNameBox;
    IMenuTextField* m_pPasswordBox;
    unsigned char m_bClickBlink;
    unsigned char m_bRemember;
    int m_nWaitTime;

private:
    void StartLogin();
    void Fail(int textId, int sound);
    void ShowFields(bool shown);
    // A field's text bounded to kFieldMax characters, as UTF-8; false when empty or longer.
    static int CheckField(IMenuTextField* box, char* utf8, int size);
};

class COnlineRetrievePasswordMenu : public CMenu
{
public:
    enum
    {
        PHASE_INPUT = 0,
        PHASE_SEND = 1,
        PHASE_WAIT = 2,
        PHASE_SENT = 3,
        PHASE_FAILED = 4,
    };
    explicit COnlineRetrievePasswordMenu(CMenuFactory* factory);
    ~COnlineRetrievePasswordMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void OnPopPanelState() override;
    void DrawBG() override;
    void DrawItems() override;
    void EndClickEffect() override;

    int m_nResult;
    char m_szName[64];
    int m_nPhase;
    IMenuTextField* m_pNameBox;
};

// A field that only keeps its text, for runs without the shell's native field.
IMenuTextField* CreateHeldTextField();
