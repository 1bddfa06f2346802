/*
 * Runs menu 17, which logs the player in, and menu 52, which asks the service to send a forgotten
 * password. Each menu's Update is a per-frame phase machine. A request is marked outstanding by
 * setting the shared PyrellManager's m_nErrorCode to ERROR_WAITING, and the menu polls that code
 * until it changes. Login failures all go through Fail, which pushes a message panel, and
 * OnPopPanelState chooses the next menu once that panel closes. Text fields come from the shell's
 * factory, or from HeldTextField when the factory gives none; the menu that made a field deletes
 * it.
 */
#include "menus/OnlineLoginMenus.h"

#include "Account/TolvexLogin.h"
#include "Account/TolvexSocial.h"
#include "Account/TolvexUser.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "iPhone/GLESAppDelegate.h"
#include "menus/MenuCommon.h"
#include "menus/ProfileMenu.h"

#include <cstdio>
#include <cstring>

namespace
{
// Keeps its text in a fixed buffer and ignores frames, length limits, activation and focus, so the
// menus work where the shell has no native field.
class HeldTextField : public IMenuTextField
{
public:
    void SetFrame(int, int, int, int) override {}
    void SetEditFrame(int, int, int, int) override {}
    void SetInputTextLengthMax(int) override {}
    void SetActive(bool) override {}
    void BecomeFirstResponder() override {}
    // Copies at most kCap - 1 units and always terminates the buffer, so a 200-unit text keeps its
    // first 129 units. A null text clears the field.
    void SetText(const unsigned short* text) override
    {
        int n = 0;
        if (text)
            for (; n < kCap - 1 && text[n]; ++n)
                m_szText[n] = text[n];
        m_szText[n] = 0;
    }
    const unsigned short* GetText() override { return m_szText; }
    void SetSecure(bool secure) override { m_bSecure = secure; }
    bool IsSecure() const override { return m_bSecure; }

private:
    static const int kCap = 130;
    bool m_bSecure = false;
    unsigned short m_szText[kCap] = {};
};

// Returns null while no Root exists; every caller in this file checks for that before use.
PyrellManager* Manager()
{
    Root* root = Root::Get();
    return root ? root->m_pOnlineManager : nullptr;
}

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = MenuCommon::Sound()) s->PlaySoundEffect(id, 1.0f, false);
}

// Asks the shell for a field of kind 2 and falls back to a held field when there is no factory or
// it returns null, so both menus can call the field's methods without null checks.
IMenuTextField* MakeField()
{
    IMenuTextField* box = CMenu::s_pCreateTextField ? CMenu::s_pCreateTextField(2) : nullptr;
    return box ? box : CreateHeldTextField();
}

// Counts UTF-16 units before the terminator; a null string counts as 0, which CheckField treats as
// an empty field.
int Length(const unsigned short* s)
{
    int n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

const int kSfxWaiting = 8;
const int kSfxFailed = 32;
const int kSfxLoggedIn = 7;
// "No online service is set up": a failure of its own, told apart from a service that does not answer.
const int kTextNoService = 434;
// Y positions and text ids of the form's buttons, items 0 to 2, drawn in that order by DrawItems.
const int kBtnY[3] = {273, 333, 393};
const int kBtnText[3] = {122, 123, 124};
} // namespace

// Returns a new object that the caller owns and must delete.
IMenuTextField* CreateHeldTextField()
{
    return new HeldTextField();
}

// ---- menu 17

COnlineLoginMenu::COnlineLoginMenu(CMenuFactory* factory)
    : CMenu(factory), m_nRequest(REQUEST_NONE), m_nPhase(PHASE_FORM), m_pNameBox(MakeField()),
      m_pPasswordBox(MakeField()), m_bClickBlink(0), m_bRemember(0), m_nWaitTime(-1)
{
    // Items 0 to 2 are the form's buttons; item 3 toggles whether the login is remembered.
    m_nItemCount = 4;
    m_bShowNext = 0;
    m_pNameBox->SetFrame(40, 117, 237, 24);
    m_pNameBox->SetEditFrame(40, 117, 237, 24);
    m_pNameBox->SetInputTextLengthMax(kFieldMax);
    m_pPasswordBox->SetFrame(40, 183, 237, 18);
    m_pPasswordBox->SetEditFrame(40, 183, 237, 18);
    m_pPasswordBox->SetInputTextLengthMax(kFieldMax);
    // The password is drawn as stars, never in the clear.
    m_pPasswordBox->SetSecure(true);
}

// Owns both fields whichever way MakeField made them, so they are deleted here and nowhere else.
COnlineLoginMenu::~COnlineLoginMenu()
{
    delete m_pNameBox;
    delete m_pPasswordBox;
}

void COnlineLoginMenu::ShowFields(bool shown)
{
    m_pNameBox->SetActive(shown);
    m_pPasswordBox->SetActive(shown);
}

// Restarts the form from scratch on every entry. When the stored profile remembers a login with
// both name and password set, the menu goes straight to PHASE_LOGGING_IN. StartLogin is skipped on
// that path, so Update sends the manager's stored credentials as they are.
void COnlineLoginMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_nWaitTime = -1;
    m_nPhase = PHASE_FORM;
    m_nRequest = REQUEST_NONE;
    m_bPanel = 0;
    ShowFields(true);
    PyrellManager* manager = Manager();
    if (!manager) return;
    manager->m_nErrorCode = 0;
    manager->LoadProfile();
    // Cleared so that Update's success check waits for a lobby login made during this attempt.
    manager->m_bLobbyLoggedIn = 0;
    m_bRemember = manager->m_bRemember;
    if (!m_bRemember) return;
    unsigned short text[PyrellManager::kNameSize];
    _ConvertUTF8ToUnicode(text, manager->m_szUserName, PyrellManager::kNameSize);
    m_pNameBox->SetText(text);
    _ConvertUTF8ToUnicode(text, manager->m_szPassword, PyrellManager::kNameSize);
    m_pPasswordBox->SetText(text);
    // Wipes the stack copy of the converted password once it has been handed to the field.
    std::memset(text, 0, sizeof text);
    if (manager->m_szUserName[0] && manager->m_szPassword[0])
    {
        m_nPhase = PHASE_LOGGING_IN;
        ShowIndicator(260, 210);
    }
}

// Guarded by the enter count, so an exit without a matching entry does nothing. The fields are
// emptied so that a typed password does not stay in them.
void COnlineLoginMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    ShowFields(false);
    static const unsigned short empty[1] = {0};
    m_pNameBox->SetText(empty);
    m_pPasswordBox->SetText(empty);
}

// A negative sound plays nothing. PHASE_FAILED makes OnPopPanelState send the player back to the
// multiplayer settings.
void COnlineLoginMenu::Fail(int textId, int sound)
{
    m_nPhase = PHASE_FAILED;
    HideIndicator();
    if (sound >= 0) Sfx(sound);
    PushPanelState(textId);
}

// Returns 0 on success; otherwise it returns the text id to show: 288 for an empty field and 404
// for more than kFieldMax characters (a 16-character name gives 404).
int COnlineLoginMenu::CheckField(IMenuTextField* box, char* utf8, int size)
{
    // Bounded in characters before any conversion, so a long paste can never be cut into a shorter login.
    const unsigned short* text = box->GetText();
    const int n = Length(text);
    if (n == 0) return 288;
    if (n > kFieldMax) return 404;
    _ConvertUnicodeToUTF8(utf8, text, size);
    return 0;
}

// Sets PHASE_LOGGING_IN before validating, so any failed check overrides it through Fail. The
// password is checked before the name, and each field that fails calls Fail on its own. Only when
// both pass are the credentials stored, and Update's REQUEST_NONE branch sends them on a later
// frame.
void COnlineLoginMenu::StartLogin()
{
    PyrellManager* manager = Manager();
    if (!manager) return;
    manager->m_nErrorCode = 0;
    m_nRequest = REQUEST_NONE;
    m_nPhase = PHASE_LOGGING_IN;
    ShowIndicator(260, 210);
    // The remember toggle reaches the manager only here, at the moment a login is started.
    manager->m_bRemember = m_bRemember;
    char password[PyrellManager::kNameSize] = {};
    char name[PyrellManager::kNameSize] = {};
    const int passwordText = CheckField(m_pPasswordBox, password, sizeof password);
    if (passwordText) Fail(passwordText, -1);
    const int nameText = CheckField(m_pNameBox, name, sizeof name);
    if (nameText) Fail(nameText, -1);
    // Fifteen characters may still be more bytes than the stored login holds: that is refused as too long.
    if (!passwordText && !nameText && !manager->SetLoginCredentials(name, password)) Fail(404, -1);
    // Written through a volatile pointer so that the zeroing of a buffer that is never read again
    // is not optimised away.
    volatile char* p = password;
    for (size_t i = 0; i < sizeof password; ++i)
        p[i] = 0;
}

void COnlineLoginMenu::GoNext()
{
    // Input is ignored outside the form, so presses made while a login is under way send nothing
    // twice.
    if (m_nPhase != PHASE_FORM) return;
    switch (m_nItem)
    {
    case 0:
        StartLogin();
        break;
    case 1:
        ShowFields(false);
        if (m_pApp) m_pApp->SetState(CTessimApp::APPSTATE_LIVE);
        break;
    case 2:
        m_pFactory->DoChangeMenu(MenuOnlineRetrievePassword, 0);
        break;
    case 3:
        m_bRemember = m_bRemember ? 0 : 1;
        break;
    default:
        break;
    }
}

// Clearing the auto-start mode and the leaderboard flag stops Update's form phase from starting a
// login on its own the next time this menu opens.
void COnlineLoginMenu::GoBack()
{
    if (m_pApp)
    {
        m_pApp->m_nAutoStartMode = 0;
        m_pApp->m_bEnterLeaderBoard = 0;
    }
    HideIndicator();
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

// Runs when a panel closes. After a login it opens the hub; after a failure it clears the error
// code and returns to the multiplayer settings. In any other phase it only resets the chosen item.
void COnlineLoginMenu::OnPopPanelState()
{
    if (m_nPhase == PHASE_LOGGED_IN)
        m_pFactory->DoChangeMenu(MenuOnlineItem, 0);
    else if (m_nPhase == PHASE_FAILED)
    {
        if (PyrellManager* manager = Manager()) manager->m_nErrorCode = 0;
        m_pFactory->DoChangeMenu(MenuMPSetting, 0);
    }
    m_nAction = ACTION_NONE;
    m_nItem = -1;
}

// snprintf truncates to dstSize and terminates the text, and null names print as empty, so dst
// always holds a terminated string.
void COnlineLoginMenu::FormatInvitation(char* dst, int dstSize, const char* inviter, const char* game)
{
    if (!dst || dstSize <= 0) return;
    std::snprintf(dst, static_cast<size_t>(dstSize), "%s invite you to play %s", inviter ? inviter : "",
                  game ? game : "");
}

void COnlineLoginMenu::Update()
{
    PyrellManager* manager = Manager();
    const int frameMs = GetMenuHost().GetTimeDiff();
    // CMenu::Update below still runs without a manager; only the phase machine is skipped.
    if (manager) switch (m_nPhase)
        {
        case PHASE_FORM:
        {
            const int mode = m_pApp ? m_pApp->m_nAutoStartMode : 0;
            // Auto-start modes 1 to 3, or an entry to the leaderboard, log in by themselves, but
            // only with stored credentials and while no panel is shown. Pressing item 0 then runs
            // StartLogin with the fields' text.
            const bool automatic = (mode >= 1 && mode <= 3) || (m_pApp && m_pApp->m_bEnterLeaderBoard);
            if (automatic && manager->m_szUserName[0] && manager->m_szPassword[0] && !m_bPanel)
            {
                m_nItem = 0;
                GoNext();
            }
            break;
        }
        case PHASE_LOGGING_IN:
            // Shown again on every frame, because the indicator may have been hidden while the
            // login was still being waited for.
            ShowIndicator(260, 210);
            if (m_nRequest == REQUEST_CONFIG && manager->m_nConfigState == 0)
            {
                // The configuration request failed: there is no service to log in to.
                manager->m_nErrorCode = PyrellManager::ERROR_NETWORK;
                m_nRequest = REQUEST_SENT;
            }
            else if (m_nRequest == REQUEST_NONE || m_nRequest == REQUEST_CONFIG)
            {
                // While m_nConfigState stays 1, the request waits at REQUEST_CONFIG and this check
                // is retried each frame. If the state later reads 0, the branch above ends the
                // attempt with a network error.
                if (manager->IsAvailable() && manager->m_pLogin)
                {
                    manager->SetOnlineSubState(PyrellManager::OSS_NONE);
                    manager->m_pLogin->SendLogin(manager->m_szUserName, manager->m_szPassword, nullptr, 1,
                                                 devTokenStr, "EN", true);
                    // ERROR_WAITING marks the login as outstanding, and setting m_nWaitTime to 0
                    // starts the clock for the waiting sound.
                    manager->m_nErrorCode = PyrellManager::ERROR_WAITING;
                    m_nWaitTime = 0;
                    m_nRequest = REQUEST_SENT;
                }
                else if (manager->m_nConfigState == 1)
                    m_nRequest = REQUEST_CONFIG;
                else
                {
                    // No service named, or none to ask: the login says so at once rather than wait on a
                    // request that was never sent.
                    manager->m_nErrorCode = manager->NoServiceConfigured() ? PyrellManager::ERROR_NO_SERVICE
                                                                           : PyrellManager::ERROR_NETWORK;
                    m_nRequest = REQUEST_SENT;
                }
            }
            else if (m_nRequest == REQUEST_SENT)
            {
                // Adds each frame's time and plays the sound once, at the first total above
                // kWaitSoundMs. With 16 ms frames that is the 26th frame (416 ms); -1 then stops
                // the count.
                if (m_nWaitTime >= 0)
                {
                    m_nWaitTime += frameMs;
                    if (m_nWaitTime > kWaitSoundMs)
                    {
                        Sfx(kSfxWaiting);
                        m_nWaitTime = -1;
                    }
                }
                const int code = manager->m_nErrorCode;
                if (code == PyrellManager::ERROR_WAITING) break;
                // A zero code alone is not enough: the login object, a lobby status above 1 and
                // the lobby login flag must all hold as well. Until they do, this branch is polled
                // again on the next frame.
                if (code == 0)
                {
                    const bool lobby = manager->m_lobby && manager->m_lobby->GetLobbyStatus() > 1;
                    if (manager->m_pLogin && manager->m_pLogin->IsLoggedIn() && lobby &&
                        manager->m_bLobbyLoggedIn)
                    {
                        m_nRequest = REQUEST_DONE;
                        m_nPhase = PHASE_SET_USER_STATE;
                        HideIndicator();
                    }
                    break;
                }
                // After any failed login the stored login is no longer remembered.
                manager->m_bRemember = 0;
                // Known service codes get their own texts: 67 gives 426, 49 gives 427, 101 gives
                // 416, and a missing service gives kTextNoService. Any other code shows 404.
                // Polling stops in every case, because Fail moves the phase to PHASE_FAILED.
                if (code == 67 || code == 49 || code == 101 || code == PyrellManager::ERROR_NO_SERVICE)
                {
                    m_nRequest = REQUEST_DONE;
                    Fail(code == 67    ? 426
                         : code == 49  ? 427
                         : code == 101 ? 416
                                       : kTextNoService,
                         kSfxFailed);
                }
                else
                {
                    // Nothing is waited for any more: the indicator goes with the wait, so that it never
                    // turns over the panel's words.
                    Fail(404, kSfxFailed);
                }
            }
            break;
        // Leaves for the hub at once and returns, so CMenu::Update does not run for this frame.
        case PHASE_LOGGED_IN:
            UpdateLobbyConnectionStatus();
            Sfx(kSfxLoggedIn);
            m_pFactory->DoChangeMenu(MenuOnlineItem, 0);
            return;
        case PHASE_SET_USER_STATE:
            // Requests user state 3 and waits in PHASE_USER_STATE_WAIT for the manager's code to
            // leave ERROR_WAITING.
            if (manager->m_pUser) manager->m_pUser->sendSetUserState(3);
            manager->m_nErrorCode = PyrellManager::ERROR_WAITING;
            m_nPhase = PHASE_USER_STATE_WAIT;
            HideIndicator();
            m_nRequest = REQUEST_SENT;
            break;
        case PHASE_USER_STATE_WAIT:
            if (manager->m_nErrorCode == PyrellManager::ERROR_WAITING) break;
            if (manager->m_nErrorCode != 0)
            {
                manager->m_bRemember = 0;
                Fail(404, kSfxFailed);
                break;
            }
            m_nRequest = REQUEST_DONE;
            HideIndicator();
            {
                const int mode = m_pApp ? m_pApp->m_nAutoStartMode : 0;
                // Auto-start modes 1 and 3 send an invitation before the hub opens; every other
                // mode goes straight to PHASE_LOGGED_IN.
                m_nPhase = mode == 1 || mode == 3 ? PHASE_SEND_INVITATION : PHASE_LOGGED_IN;
            }
            break;
        case PHASE_SEND_INVITATION:
        {
            m_nRequest = REQUEST_SENT;
            manager->m_nErrorCode = PyrellManager::ERROR_WAITING;
            m_nPhase = PHASE_INVITATION_WAIT;
            char title[128] = {};
            // The title is text 0 converted to UTF-8, with "Tessim" used when that text is missing
            // or empty.
            if (const unsigned short* t = MenuPaint::Text(0)) _ConvertUnicodeToUTF8(title, t, sizeof title);
            if (!title[0]) std::snprintf(title, sizeof title, "%s", "Tessim");
            // The invited player reads who invites and to which game; the message goes to that player.
            const char* invited = m_pApp && m_pApp->m_pInviterName ? m_pApp->m_pInviterName : "";
            char body[256];
            FormatInvitation(body, sizeof body, manager->m_szUserName, title);
            if (!manager->m_pMessage ||
                !manager->m_pMessage->SendOnlineMessage(invited, 8, title, body,
                                                        static_cast<int>(std::strlen(body)), false))
            {
                // A refused request reports its failure through the manager; without a message object
                // nothing would, so fail here.
                if (!manager->m_pMessage) manager->m_nErrorCode = PyrellManager::ERROR_NETWORK;
            }
            HideIndicator();
            break;
        }
        // On success this opens the hub directly and returns, like PHASE_LOGGED_IN but without its
        // sound.
        case PHASE_INVITATION_WAIT:
            if (manager->m_nErrorCode == PyrellManager::ERROR_WAITING) break;
            if (manager->m_nErrorCode != 0)
            {
                manager->m_bRemember = 0;
                Fail(404, -1);
                break;
            }
            m_nRequest = REQUEST_DONE;
            m_nPhase = PHASE_LOGGED_IN;
            m_pFactory->DoChangeMenu(MenuOnlineItem, 0);
            return;
        default:
            break;
        }
    CMenu::Update();
}

void COnlineLoginMenu::EndClickEffect()
{
    CMenu::EndClickEffect();
    m_nClickCounter = -1;
    m_bClickBlink = 0;
}

void COnlineLoginMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 2, 165, 2);
}

void COnlineLoginMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(122);
}

void COnlineLoginMenu::DrawItems()
{
    if (m_nPhase == PHASE_FORM)
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 60, 22, 72);
        MenuPaint::DrawTextId(0, 121, 37, 94, 0);
        MenuPaint::DrawTextId(0, 127, 37, 160, 0);
        for (int i = 0; i < 3; ++i)
        {
            const bool lit = m_nHoverItem == i || MenuCommon::ChosenLit(*this, i);
            MenuPaint::Frame(MenuPaint::SPRITE_MULTI, lit ? 47 : 46, 54, kBtnY[i]);
            MenuPaint::DrawTextId(0, kBtnText[i], 160, kBtnY[i] + 28, 3);
        }
        // Frames 32 and 31 show the remember toggle on and off.
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, m_bRemember ? 32 : 31, 25, 230);
        MenuPaint::DrawTextId(0, 120, 75, 247, 2);
        // Native fields are shown only while no panel is up, so they do not cover the panel.
        ShowFields(!m_bPanel);
    }
    else if (m_nPhase == PHASE_FAILED || m_nPhase == PHASE_LOGGED_IN)
        ShowFields(false);
    else
    {
        // Every waiting phase dims the whole screen with half-transparent black and shows waiting
        // text 260 in a dialog frame.
        ShowFields(false);
        MenuPaint::FillRect(0, 0, 320, 480, ostrel::video::SColor(128, 0, 0, 0));
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 30, 17, 120);
        MenuPaint::DrawPage(0, MenuPaint::Text(260), 226, 160, 170, 3);
    }
    CMenu::DrawItems();
}

// ---- menu 52

COnlineRetrievePasswordMenu::COnlineRetrievePasswordMenu(CMenuFactory* factory)
    : CMenu(factory), m_nResult(-1), m_szName(), m_nPhase(PHASE_SEND), m_pNameBox(MakeField())
{
    // The only item is the send button.
    m_nItemCount = 1;
    m_bShowNext = 0;
    m_pNameBox->SetFrame(40, 117, 237, 24);
    m_pNameBox->SetEditFrame(40, 117, 237, 24);
    m_pNameBox->SetInputTextLengthMax(COnlineLoginMenu::kFieldMax);
}

COnlineRetrievePasswordMenu::~COnlineRetrievePasswordMenu()
{
    delete m_pNameBox;
}

// Clearing the shared code keeps an older result from ending the next wait.
void COnlineRetrievePasswordMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    if (PyrellManager* manager = Manager()) manager->m_nErrorCode = 0;
    m_nPhase = PHASE_INPUT;
    m_pNameBox->SetActive(true);
}

// Emptying the field means an old name does not reappear on the next visit.
void COnlineRetrievePasswordMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
    static const unsigned short empty[1] = {0};
    m_pNameBox->SetText(empty);
    m_pNameBox->SetActive(false);
}

void COnlineRetrievePasswordMenu::GoNext()
{
    // Accepts only item 0 in the input phase. A length of 1 to kFieldMax moves on to PHASE_SEND.
    // Any other length fails with result 1, which DrawItems shows as text 287.
    if (m_nPhase != PHASE_INPUT || m_nItem != 0) return;
    const unsigned short* text = m_pNameBox->GetText();
    const int n = Length(text);
    if (n >= 1 && n <= COnlineLoginMenu::kFieldMax)
    {
        _ConvertUnicodeToUTF8(m_szName, text, sizeof m_szName);
        m_nPhase = PHASE_SEND;
    }
    else
    {
        m_nResult = 1;
        m_nPhase = PHASE_FAILED;
    }
}

void COnlineRetrievePasswordMenu::GoBack()
{
    // The menu can only be left from the input phase, so a request is never left behind while it
    // is being waited for.
    if (m_nPhase == PHASE_INPUT) m_pFactory->DoChangeMenu(MenuOrvaneLogin, 0);
}

void COnlineRetrievePasswordMenu::OnPopPanelState()
{
    m_nPhase = PHASE_INPUT;
}

void COnlineRetrievePasswordMenu::Update()
{
    UpdateLobbyConnectionStatus();
    PyrellManager* manager = Manager();
    // The back button is shown only when GoBack would act on it.
    m_bShowBack = m_nPhase == PHASE_INPUT ? 1 : 0;
    switch (m_nPhase)
    {
    case PHASE_INPUT:
        m_pNameBox->SetActive(!m_bPanel);
        break;
    case PHASE_SEND:
        // Sends the request once and always moves to PHASE_WAIT. Without a usable service it sets
        // a network error, so the wait ends on the next frame.
        if (manager && manager->IsAvailable() && manager->m_pUser)
        {
            manager->SetOnlineSubState(PyrellManager::OSS_NONE);
            manager->m_nErrorCode = PyrellManager::ERROR_WAITING;
            manager->m_pUser->sendRetrievalPassword(m_szName);
        }
        else if (manager)
            manager->m_nErrorCode = PyrellManager::ERROR_NETWORK;
        m_nPhase = PHASE_WAIT;
        break;
    case PHASE_WAIT:
    {
        // A missing manager counts as a network error. Code 0 means the request succeeded; any
        // other code is kept in m_nResult to choose the failure text.
        const int code = manager ? manager->m_nErrorCode : PyrellManager::ERROR_NETWORK;
        if (code == PyrellManager::ERROR_WAITING) break;
        m_nResult = code;
        m_nPhase = code ? PHASE_FAILED : PHASE_SENT;
        m_nItem = -1;
        break;
    }
    default:
        break;
    }
    CMenu::Update();
}

void COnlineRetrievePasswordMenu::EndClickEffect()
{
    CMenu::EndClickEffect();
    m_nPressedItem = -1;
    m_nClickCounter = -1;
}

void COnlineRetrievePasswordMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 2, 165, 2);
}

void COnlineRetrievePasswordMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 62, 22, 72);
    MenuPaint::DrawTextId(0, 121, 37, 94, 0);
    const bool pressed = m_nHoverItem == 0 || MenuCommon::ChosenLit(*this, 0);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, pressed ? 47 : 46, 54, 320);
    MenuPaint::DrawTextId(0, 124, 160, 348, 3);
    // The panel is pushed while drawing, on each frame whose phase is PHASE_SENT or PHASE_FAILED,
    // until OnPopPanelState returns to input. Code 67 gets its own text, 426.
    if (m_nPhase == PHASE_SENT || m_nPhase == PHASE_FAILED)
    {
        m_pNameBox->SetActive(false);
        PushPanelState(m_nPhase == PHASE_SENT ? 286 : m_nResult == 67 ? 426 : 287);
    }
    CMenu::DrawItems();
}
