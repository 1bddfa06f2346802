// The menu class of every menu id. Ids without a class have no menu object.
#include "Menu.h"
#include "MenuFactory.h"
#include "menus/AchievementMenus.h"
#include "menus/CareerMenus.h"
#include "menus/CareerResultMenus.h"
#include "menus/CheatMenu.h"
#include "menus/HelpMenu.h"
#include "menus/InGameMenu.h"
#include "menus/LoadScreenMenu.h"
#include "menus/LogoMenu.h"
#include "menus/MainMenu.h"
#include "menus/MultiplayerSetupMenus.h"
#include "menus/RoomMenus.h"
#include "menus/NewConMenu.h"
#include "menus/OnlineConnectMenu.h"
#include "menus/OnlineGameEndMenu.h"
#include "menus/OnlineHubMenus.h"
#include "menus/OnlineLoginMenus.h"
#include "menus/OnlineRoomMenus.h"
#include "menus/OnlineUploadScoreMenu.h"
#include "menus/OnlineWaitMenus.h"
#include "menus/OptionMenu.h"
#include "menus/ProfileMenu.h"
#include "menus/QuickGameSettingMenu.h"
#include "menus/SmallMenus.h"
#include "menus/TurnSelectMenu.h"
#include "menus/TutorialMenus.h"

// Each menu gets this factory, and LoadMenus stores the result in the id's slot; the factory then
// deletes it in its destructor. The ids left to the default must be exactly the 13 in
// HasMenuClass's list. LoadMenus marks an id as unmakeable only when HasMenuClass says it has a
// class, so the two lists have to change together.
CMenu* CMenuFactory::CreateMenu(Menus id)
{
    // The cases are grouped by area, not by id order. Duplicate case labels would not compile, so
    // each id maps to at most one class.
    switch (id)
    {
    case MenuMain:
        return new CMainMenu(this);
    case MenuOptions:
        return new COptionMenu(this);
    case MenuHelp:
        return new CHelpMenu(this);
    case MenuAbout:
        return new CAboutMenu(this);
    case MenuInGameMenu:
        return new CInGameMenu(this);
    case MenuCheat:
        return new CCheatMenu(this);
    case MenuQuickGameSetting:
        return new CQuickGameSettingMenu(this);
    case MenuLogo:
        return new CTarvolinLogoMenu(this);
    case MenuTutorialConfirm:
        return new CTutorialConfirmMenu(this);
    case MenuInsTutor:
        return new CInsTutorMenu(this);
    case MenuOnOff:
        return new COnOffMenu(this);
    case MenuConfirm:
        return new CConfirmMenu(this);
    case MenuStatus:
        return new CStatusMenu(this);
    case MenuLanguage:
        return new CLanguageMenu(this);
    case MenuInfo:
        return new CInfoMenu(this);
    case MenuAudioTweak:
        return new CAudioTweakMenu(this);
    case MenuLoadScreen:
        return new CLoadScreenMenu(this);
    case MenuOnlineTwitter:
        return new CTwitterMenu(this);
    case MenuNewCon:
        return new CNewConMenu(this);
    case MenuProfile:
        return new CProfileMenu(this);
    case MenuCupSelect:
        return new CCupSelectMenu(this);
    case MenuRoundSelect:
        return new CRoundSelectMenu(this);
    case MenuRoundInfo:
        return new CRoundInfoMenu(this);
    case MenuTurnSelect:
        return new CTurnSelectMenu(this);
    case MenuCupResult:
        return new CCupResultMenu(this);
    case MenuNewCareer:
        return new CNewCareerMenu(this);
    case MenuAchievement:
        return new CAchievementMenu(this);
    case MenuIcon:
        return new CIconMenu(this);
    case MenuResultAchievement:
        return new CResultAchievementMenu(this);
    case MenuCareerOK:
        return new CCareerOKMenu(this);
    case MenuUnlockIcons:
        return new CUnlockIconMenu(this);
    // Several setup ids map to classes whose names do not follow the id: MenuAccessPointList to
    // CAPSelectMenu, MenuBluetoothSignal to CBTTeamMenu. A search by the id's name will not find
    // the class.
    case MenuMPSetting:
        return new CMPSettingMenu(this);
    case MenuAccessPointList:
        return new CAPSelectMenu(this);
    case MenuBluetoothSignal:
        return new CBTTeamMenu(this);
    case MenuMPHostJoin:
        return new CMultiHostJoinMenu(this);
    case MenuMPCreateRoom:
        return new CMultiPlayerCreateRoomMenu(this);
    case MenuWiFiOrBlueTooth:
        return new CWiFiOrBlueToothMenu(this);
    case MenuCreatRoom:
        return new CCreatRoomMenu(this);
    case MenuMultiPlayerRoomList:
        return new CMultiPlayerRoomListMenu(this);
    case MenuRoom:
        return new CRoomMenu(this);
    case MenuOnlineUploadScore:
        return new COnlineUploadScoreMenu(this);
    case MenuOrvaneLogin:
        return new COnlineLoginMenu(this);
    case MenuOnlineRetrievePassword:
        return new COnlineRetrievePasswordMenu(this);
    case MenuOnlineItem:
        return new COnlineItemMenu(this);
    case MenuOnlineCreateJoin:
        return new COnlineCreateJoinMenu(this);
    case MenuOnlineCreateRoom:
        return new COnlineCreatRoomMenu(this);
    case MenuOnlineJoin:
        return new COnlineJoinMenu(this);
    case MenuOnlineGameEnd:
        return new COnlineGameEndMenu(this);
    case MenuOnlineCreateWait:
        return new COnlineCreateWaitMenu(this);
    case MenuOnlineJoinWait:
        return new COnlineJoinWaitMenu(this);
    case MenuOnlineInviteFriend:
        return new COnlineInviteFriendMenu(this);
    // Of the two test-server ids, only this one has a class; MenuTestServerCreateRoom falls to the
    // default and is in HasMenuClass's list.
    case MenuTestServerJoinRoom:
        return new CTestServerJoinRoomMenu(this);
    // Reached by the 13 ids without a class, by MenuNone and MenuEnd, and by any cast value
    // outside the enum; null for an id LoadMenus visits leaves its slot empty.
    default:
        return nullptr;
    }
}
