/*
 * The multiplayer choice screens: the setting screen sends item 0 toward local play and item 1 to
 * the online login; the transport screen picks Wi-Fi or Bluetooth, then the host/join screen picks
 * creating a room or the room list. The setting and transport screens start the chosen network
 * style on the app's engine and check its device before moving on. On failure they push panel 217
 * (Wi-Fi) or 218 (Bluetooth) and clear the choice. The host/join screen is told its transport
 * through m_bWiFi before the switch, and the two-button screens share one drawing routine.
 */
#include "menus/MultiplayerSetupMenus.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Network/NetworkEngine.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "iPhone/DeviceServices.h"
#include "iPhone/PlatformHelpers.h"
#include "menus/MenuCommon.h"

namespace
{
const int kMusicMultiplayer = 15;

CNetworkEngine* Engine(CMenu& m)
{
    return m.m_pApp ? m.m_pApp->m_pNetworkEngine : nullptr;
}

// Starts a transport style and tells whether its device can be used.
bool StartStyle(CMenu& m, ENV::MULTI_PLAYER_STYLE style)
{
    CNetworkEngine* engine = Engine(m);
    if (!engine) return false;
    engine->InitNetwork(style);
    return engine->IsDeviceAvailable();
}

void Leave(CMenu& m)
{
    // Guards the count, so an exit without an entry leaves it at zero.
    if (m.m_nEnterCount > 0) --m.m_nEnterCount;
}
} // namespace

namespace MultiplayerMenus
{
void DrawHeader()
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void DrawTwoChoices(const CMenu& menu, int titleText, const int frames[2], const int labels[2], int count,
                    int lit)
{
    MenuCommon::DrawTitleText(titleText);
    // The first button sits at y 155 and the second at y 290, each with its label 75 pixels lower.
    static const int kY[2] = {155, 290};
    for (int i = 0; i < count && i < 2; ++i)
    {
        bool pressed = lit == i;
        // While a click effect runs, the chosen button is skipped when the counter modulo 6
        // exceeds 2 and drawn pressed otherwise: a counter of 7 gives 1 (drawn), and 9 gives 3
        // (hidden).
        if (menu.m_nItem == i && menu.m_nClickCounter >= 0)
        {
            // The chosen button blinks with its pressed frame until its action runs.
            if (menu.m_nClickCounter % 6 > 2) continue;
            pressed = true;
        }
        // The pressed frame is always the normal frame plus one.
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, frames[i] + (pressed ? 1 : 0), 60, kY[i]);
        MenuPaint::DrawTextId(0, labels[i], 160, kY[i] + 75, 3);
    }
}
} // namespace MultiplayerMenus

// Menu 14
// ----------------------------------------------------------------------------------------------------

bool (*CMPSettingMenu::s_pOnlineAvailable)() = nullptr;

CMPSettingMenu::CMPSettingMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 4;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CMPSettingMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    // Every way back here starts the choice afresh.
    if (CNetworkEngine* engine = Engine(*this)) engine->ReleaseNetwork();
    StartFadeIn();
    if (ITessimSoundManagerInterface* snd = MenuCommon::Sound())
        snd->PlayBackgroundMusic(kMusicMultiplayer, true);
    // As in the main menu, a pending auto-start turns off the fade-in and click timers.
    if (m_pApp && m_pApp->m_nAutoStartMode != 0)
    {
        m_nFadeInTime = -1;
        m_nClickTime = -1;
        m_nClickCounter = -1;
    }
}

void CMPSettingMenu::OnExit()
{
    Leave(*this);
}

void CMPSettingMenu::Update()
{
    // A forced entry picks item 2 on every update until a menu change happens. Item 2 moves on
    // only when s_pOnlineAvailable is set and returns true.
    if (m_pApp && (m_pApp->m_nAutoStartMode != 0 || m_pApp->m_bEnterLeaderBoard))
    {
        m_nItem = 2;
        GoNext();
    }
    CMenu::Update();
}

void CMPSettingMenu::GoNext()
{
    if (!m_pApp) return;
    // The multiplayer game mode is reset to 0 on every choice, even one that then fails.
    m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = 0;
    switch (m_nItem)
    {
    case 0:
        // With Bluetooth support the transport is asked on menu 55; otherwise Wi-Fi is started
        // directly.
        if (IsBlueToothSupport())
        {
            m_pFactory->DoChangeMenu(MenuWiFiOrBlueTooth, 0);
            break;
        }
        if (!StartStyle(*this, ENV::MULTI_PLAYER_STYLE_WIFI))
        {
            PushPanelState(217);
            m_nItem = -1;
            break;
        }
        // The host/join menu is told the transport before the switch, so its OnEnter can decide
        // whether to watch the Bluetooth device.
        if (auto* next = static_cast<CMultiHostJoinMenu*>(m_pFactory->GetMenu(MenuMPHostJoin)))
            next->m_bWiFi = 1;
        m_pFactory->DoChangeMenu(MenuMPHostJoin, 0);
        m_pApp->m_bOnlinePlay = 0;
        break;
    case 1:
        // The online style is started first; the login menu opens only if Wi-Fi or mobile data is
        // available, and otherwise panel 300 is shown.
        if (CNetworkEngine* engine = Engine(*this)) engine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
        if (IsNetworkAvailableByWiFiOr3G())
        {
            m_pFactory->DoChangeMenu(MenuOrvaneLogin, 0);
            m_pApp->m_bOnlinePlay = 1;
        }
        else
            PushPanelState(300);
        break;
    case 2:
        // Only two buttons are drawn, so item 2 is reached through the forced entry in Update; it
        // also marks the app as host.
        if (s_pOnlineAvailable && s_pOnlineAvailable())
        {
            m_pApp->m_bHost = 1;
            if (CNetworkEngine* engine = Engine(*this)) engine->InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
            m_pFactory->DoChangeMenu(MenuOrvaneLogin, 0);
        }
        break;
    default:
        break;
    }
}

void CMPSettingMenu::GoBack()
{
    // Clears the auto-start mode so that the main menu's Update does not send the player straight
    // back here.
    if (m_pApp) m_pApp->m_nAutoStartMode = 0;
    m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CMPSettingMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CMPSettingMenu::DrawItems()
{
    static const int kFrames[2] = {15, 28};
    static const int kLabels[2] = {211, 50};
    MultiplayerMenus::DrawTwoChoices(*this, 44, kFrames, kLabels, 2, m_nHoverItem);
    CMenu::DrawItems();
}

// Menu 55
// ----------------------------------------------------------------------------------------------------

CWiFiOrBlueToothMenu::CWiFiOrBlueToothMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CWiFiOrBlueToothMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    // Without Bluetooth support only the Wi-Fi button exists.
    m_nItemCount = IsBlueToothSupport() ? 2 : 1;
    StartFadeIn();
}

void CWiFiOrBlueToothMenu::OnExit()
{
    Leave(*this);
}

void CWiFiOrBlueToothMenu::GoNext()
{
    // Any other item, including -1 for none, is ignored.
    if (m_nItem != 0 && m_nItem != 1) return;
    const bool wifi = m_nItem == 0;
    if (!StartStyle(*this, wifi ? ENV::MULTI_PLAYER_STYLE_WIFI : ENV::MULTI_PLAYER_STYLE_BLUETOOTH))
    {
        PushPanelState(wifi ? 217 : 218);
        m_nItem = -1;
        return;
    }
    if (auto* next = static_cast<CMultiHostJoinMenu*>(m_pFactory->GetMenu(MenuMPHostJoin)))
        next->m_bWiFi = wifi ? 1 : 0;
    m_pFactory->DoChangeMenu(MenuMPHostJoin, 0);
    if (m_pApp) m_pApp->m_bOnlinePlay = 0;
}

void CWiFiOrBlueToothMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

void CWiFiOrBlueToothMenu::OnPopPanelState()
{
    // After an error panel closes, the player returns to the multiplayer setting screen.
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

void CWiFiOrBlueToothMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CWiFiOrBlueToothMenu::DrawItems()
{
    static const int kFrames[2] = {41, 43};
    static const int kLabels[2] = {48, 49};
    MultiplayerMenus::DrawTwoChoices(*this, 251, kFrames, kLabels, IsBlueToothSupport() ? 2 : 1,
                                     m_nHoverItem);
    CMenu::DrawItems();
}

// Menu 50
// ----------------------------------------------------------------------------------------------------

CMultiHostJoinMenu::CMultiHostJoinMenu(CMenuFactory* factory)
    : CMenu(factory), m_bWiFi(1), m_bWatchBluetooth(0), m_nLastHover(-1)
{
    m_nItemCount = 4;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CMultiHostJoinMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_nLastHover = -1;
    // Only a Bluetooth session is watched for its device going away.
    m_bWatchBluetooth = m_bWiFi ? 0 : 1;
    StartFadeIn();
}

void CMultiHostJoinMenu::OnExit()
{
    Leave(*this);
}

void CMultiHostJoinMenu::Update()
{
    if (m_bWatchBluetooth)
    {
        CNetworkEngine* engine = Engine(*this);
        // Panel 218 is shown once per entry because the watch is then switched off; closing the
        // panel returns to menu 14 through OnPopPanelState.
        if (engine && !engine->IsDeviceAvailable())
        {
            PushPanelState(218);
            m_bWatchBluetooth = 0;
        }
    }
    CMenu::Update();
    // The button under the held touch keeps its pressed look through the click effect that follows.
    if (m_nHoverItem >= 0)
        m_nLastHover = m_nHoverItem;
    else if (m_nClickCounter < 0)
        m_nLastHover = -1;
}

void CMultiHostJoinMenu::GoNext()
{
    if (!m_pApp) return;
    // Item 0 hosts by creating a room and item 1 joins from the room list; m_bHost is set before
    // the switch.
    if (m_nItem == 0)
    {
        m_pApp->m_bHost = 1;
        m_pFactory->DoChangeMenu(MenuCreatRoom, 0);
    }
    else if (m_nItem == 1)
    {
        m_pApp->m_bHost = 0;
        m_pFactory->DoChangeMenu(MenuMultiPlayerRoomList, 0);
    }
}

void CMultiHostJoinMenu::GoBack()
{
    // Back returns to the transport screen only where Bluetooth exists, because without it the
    // setting screen skips that screen.
    m_pFactory->DoChangeMenu(IsBlueToothSupport() ? MenuWiFiOrBlueTooth : MenuMPSetting, 0);
}

void CMultiHostJoinMenu::OnPopPanelState()
{
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

void CMultiHostJoinMenu::DrawBG()
{
    CMenu::DrawBG();
    MultiplayerMenus::DrawHeader();
}

void CMultiHostJoinMenu::DrawItems()
{
    static const int kFrames[2] = {13, 15};
    static const int kLabels[2] = {102, 103};
    // Title 48 or 49 follows the transport, the same ids as the transport screen's labels.
    // m_nLastHover is lit so the press stays visible through the click effect.
    MultiplayerMenus::DrawTwoChoices(*this, m_bWiFi ? 48 : 49, kFrames, kLabels, 2, m_nLastHover);
    CMenu::DrawItems();
}

// Menus 15, 16 and 51
// ----------------------------------------------------------------------------------------

CAPSelectMenu::CAPSelectMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 1;
    m_bShowNext = 1;
    m_bShowBack = 1;
}

void CAPSelectMenu::OnEnter()
{
    ++m_nEnterCount;
    StartFadeIn();
}

void CAPSelectMenu::OnExit()
{
    Leave(*this);
}

void CAPSelectMenu::GoNext()
{
    // Always leads on to the room menu, and back to the setting screen.
    m_pFactory->DoChangeMenu(MenuRoom, 0);
}

void CAPSelectMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

CBTTeamMenu::CBTTeamMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_nItemCount = 1;
    m_bShowNext = 1;
    m_bShowBack = 1;
}

void CBTTeamMenu::OnExit()
{
    Leave(*this);
}

void CBTTeamMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMPSetting, 0);
}

CMultiPlayerCreateRoomMenu::CMultiPlayerCreateRoomMenu(CMenuFactory* factory) : CMenu(factory)
{
    // Four items, with Back shown and Next hidden, as on the host/join screen.
    m_nItemCount = 4;
    m_bShowNext = 0;
    m_bShowBack = 1;
}

void CMultiPlayerCreateRoomMenu::OnExit()
{
    Leave(*this);
}
