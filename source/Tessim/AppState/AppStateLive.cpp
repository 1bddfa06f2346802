/*
 * Runs the community overlay as an application state. CAppStateLive owns a CPackLive, whose
 * constructor sets the overlay's resource path, installs its screens, hooks the leaderboard and
 * invitation calls, and hands a new OrvaneOverlayView to GNewOrvane. Each frame, Render draws
 * through CPackLive::Draw, which latches the finish reported by GUpdateOrvane. The next Update
 * reads and clears that finish and returns to the main menu. autoStartGame and enterLeaderBoard
 * lead back into the game: they find the application through Root, or through the view when Root
 * has none, and steer the menu factory.
 */
#include "AppState/AppStateLive.h"

#include "Common/Root.h"
#include "MenuFactory.h"
#include "Account/TolvexLogin.h"
#include "Pyrell/PyrellManager.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateChat.h"
#include "System/OrvanePlatform.h"
#include "System/OrvaneStream.h"
#include "TessimApp.h"
#include "GamePlay/GamePlayDataBase.h"
#include "iPhone/EAGLView.h"
#include "platform/Platform.h"

#include <GLES/gl.h>

#include <cstring>

namespace
{
// Overlay language for each of the eight game language indices. It is read only through
// OverlayLanguage, which bounds the index.
const int iLanguage[8] = {0, 3, 5, 2, 4, 1, 0, 0};

// The overlay as the shell sees it: touches in, one frame out, done when it ends.
// It takes the keyboard while it lives, for its text entry screen.
class OrvaneOverlayView : public OverlayView, public platform::KeyboardListener
{
public:
    explicit OrvaneOverlayView(int language) : m_host(nullptr, nullptr, nullptr, language, nullptr, true)
    {
        m_host.SetOrientation(0);
        // The previous listener is kept so the destructor can hand the keyboard back. With no
        // current platform, the view never takes the keyboard.
        if (platform::Platform* p = platform::Platform::current())
        {
            m_previous = p->keyboardListener();
            p->setKeyboardListener(this);
        }
    }
    ~OrvaneOverlayView() override
    {
        platform::Platform* p = platform::Platform::current();
        // Restores the listener only if this view still holds the keyboard, so a listener
        // installed after it is not overwritten.
        if (p && p->keyboardListener() == this) p->setKeyboardListener(m_previous);
    }
    void handleTouch(float x, float y, bool pressed) override { m_host.handleTouch(x, y, pressed); }
    int Update() override { return m_host.Update() ? 1 : 0; }
    void keyInput(const platform::KeyInput& input) override { m_host.handleKey(input); }
    bool wantsText() const override { return m_host.WantsText(); }

private:
    COrvane m_host;
    platform::KeyboardListener* m_previous = nullptr;
};

CMenuFactory* Factory()
{
    return Root::Get() ? Root::Get()->m_pMenuFactory : nullptr;
}

// Prefers Root's application. The fallback goes through dynamic_cast, so an application of another
// type gives null and the callers return early.
CTessimApp* App()
{
    if (Root::Get() && Root::Get()->m_pApp) return Root::Get()->m_pApp;
    return g_pEAGLView && g_pEAGLView->app() ? dynamic_cast<CTessimApp*>(g_pEAGLView->app()) : nullptr;
}

// Logged in to the service and connected to the lobby: an invitation needs no login menu.
bool OnlineReady()
{
    // A lobby status above 1 is taken as connected. Any missing link in the chain gives false.
    PyrellManager* online = Root::Get() ? Root::Get()->m_pOnlineManager : nullptr;
    return online && online->m_pLogin && online->m_pLogin->IsLoggedIn() && online->m_lobby &&
           online->m_lobby->GetLobbyStatus() > 1;
}
} // namespace

int CPackLive::OverlayLanguage(int gameLanguage)
{
    // Indices outside 0-7 fall back to 0; for example, -1 and 9 both give 0.
    return gameLanguage >= 0 && gameLanguage < 8 ? iLanguage[gameLanguage] : 0;
}

CPackLive::CPackLive(int gameLanguage)
{
    orvane::g_ovnResourcePath = "live_Data/";
    InstallOrvaneScreens();
    GetOrvaneGameCalls().enterLeaderBoard = [] { enterLeaderBoard(); };
    // Sets the game calls' autoStartGame as well.
    RegisterOrvaneChatScreens([](int mode, const char* name) { autoStartGame(mode, name); });
    // The overlay lives from here until End calls GDeleteOrvane.
    GNewOrvane(new OrvaneOverlayView(OverlayLanguage(gameLanguage)));
}

CPackLive::~CPackLive() {}

bool CPackLive::Update()
{
    // Reports a finish seen by the last Draw once, then clears it, so one overlay finish causes
    // one return to the menu.
    bool done = m_bDone;
    m_bDone = false;
    return done;
}

void CPackLive::Draw()
{
    if (!g_pOrvane) return;
    // The colour array is off while the overlay draws and back on afterwards, so the game's own
    // drawing finds it enabled. glGetError clears an error flag the overlay may have left.
    glDisableClientState(GL_COLOR_ARRAY);
    if (GUpdateOrvane()) m_bDone = true;
    glMatrixMode(GL_MODELVIEW);
    glGetError();
    glEnableClientState(GL_COLOR_ARRAY);
}

void CPackLive::End()
{
    GDeleteOrvane();
}

CAppStateLive::CAppStateLive(CTessimApp* app)
    : CAppStateBase(app), m_pPack(new CPackLive(Root::Get() ? Root::Get()->m_eLanguage : 0))
{
}

CAppStateLive::~CAppStateLive()
{
    // Shares End with the state change path; End's null check makes a second call do nothing.
    End();
}

void CAppStateLive::End()
{
    if (!m_pPack) return;
    m_pPack->End();
    delete m_pPack;
    m_pPack = nullptr;
}

void CAppStateLive::Update()
{
    // The main menu is chosen before the state switch, so the menu state opens on it.
    if (m_pPack && m_pPack->Update())
    {
        if (CMenuFactory* menus = Factory()) menus->DoChangeMenu(MenuMain, 0);
        m_pApp->SetState(CTessimApp::APPSTATE_MENU);
    }
}

void CAppStateLive::Render()
{
    if (m_pPack) m_pPack->Draw();
}

void autoStartGame(int mode, const char* name)
{
    CTessimApp* app = App();
    if (!app) return;
    app->m_nAutoStartMode = mode;
    // The 16-byte buffer is made once and reused; it holds up to 15 bytes plus the terminator.
    if (!app->m_pInviterName) app->m_pInviterName = new char[16];
    // Names come from the service and push payloads: cut to 15 bytes at a whole UTF-8 character.
    size_t n = name ? std::strlen(name) : 0;
    if (n > 15)
    {
        n = 15;
        // Steps back over UTF-8 continuation bytes so the cut lands before a lead byte. For
        // example, with a three-byte character at bytes 14-16, name[15] is a continuation, so n
        // drops to 14 and the partial character is dropped.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n) std::memcpy(app->m_pInviterName, name, n);
    app->m_pInviterName[n] = 0;
    if (CGamePlayDataBase* game = app->GetCurGame(0)) game->EndFireWork();
    CMenuFactory* menus = Factory();
    // Online and already in the menus: go straight to the online hub, skipping the main menu.
    if (OnlineReady() && app->IsMenuState())
    {
        if (menus) menus->DoChangeMenu(MenuOnlineItem, 0);
        return;
    }
    if (!app->IsMenuState())
    {
        // With no factory the menu type is -1, which matches neither case and so changes the
        // application state.
        const int menu = menus ? menus->GetMenuType() : -1;
        if (menu == MenuTurnSelect)
            app->SwitchResourceToMainMenu();
        else if (menu == MenuLoadScreen && app->m_nAppState == CTessimApp::APPSTATE_MENU)
            app->SwitchResourceToMainMenu();
        else
            app->SetState(CTessimApp::APPSTATE_MENU);
    }
    // Every path except the online shortcut above ends on the main menu.
    if (menus) menus->DoChangeMenu(MenuMain, 0);
}

void enterLeaderBoard()
{
    CTessimApp* app = App();
    if (!app) return;
    // The flag is left for the menu code to act on. The main menu then opens whether or not the
    // state changed.
    app->m_bEnterLeaderBoard = 1;
    if (!app->IsMenuState()) app->SetState(CTessimApp::APPSTATE_MENU);
    if (CMenuFactory* menus = Factory()) menus->DoChangeMenu(MenuMain, 0);
}
