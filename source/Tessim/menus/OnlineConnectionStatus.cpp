// The check every online menu makes each frame: once the lobby login has succeeded, a lost or refused
// connection ends the online session and leads, through a message panel, back to the login menu.
#include "Account/TolvexLogin.h"
#include "Menu.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "menus/OnlineConnectionStatus.h"

int OnlineConnectionStatusText(int code, int menu)
{
    if (menu == MenuTestServerJoinRoom) return 415;
    switch (code)
    {
    case 41:
        return menu == MenuOnlineUploadScore ? 424 : menu == MenuOnlineItem ? 425 : 413;
    case -2:
        return menu == MenuOnlineUploadScore ? 248 : menu == MenuOnlineItem ? 425 : 412;
    case 16464:
        return menu == MenuOrvaneLogin ? 414 : 412;
    default:
        return 412;
    }
}

void CMenu::UpdateLobbyConnectionStatus()
{
    Root* root = Root::Get();
    PyrellManager* manager = root ? root->m_pOnlineManager : nullptr;
    if (!manager || !manager->m_bLobbyLoggedIn) return;
    const int code = manager->m_nErrorCode;
    if (code != 16464 && code != 40 && code != 41 && code != 50 && code != 16434 && code != -2) return;
    const int text = OnlineConnectionStatusText(code, MenuId());
    manager->SetOnlineSubState(PyrellManager::OSS_LOBBY);
    if (manager->m_lobby)
    {
        manager->m_lobby->mpDisconnect();
        if (manager->m_pLogin) manager->m_pLogin->SendLogout();
    }
    manager->m_bLobbyLoggedIn = 0;
    if (m_bPanel)
        m_bLobbyErrorPanel = 1;
    else
    {
        PushPanelState(text);
        m_bLobbyErrorPanel = 1;
    }
}
