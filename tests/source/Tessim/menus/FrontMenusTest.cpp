// The front-end menus over a real application object, driven by touches: the main menu's checks and cheat
// code, the quick-game rows, the in-game list and its quit question, the confirmation types, the options,
// volumes, on/off and language, help and about, the tutorial menus and the information hub.
#include "MenuAppFixture.h"
#include "menus/CheatMenu.h"
#include "menus/HelpMenu.h"
#include "menus/InGameMenu.h"
#include "menus/LoadScreenMenu.h"
#include "menus/MainMenu.h"
#include "menus/NewConMenu.h"
#include "menus/OptionMenu.h"
#include "menus/QuickGameSettingMenu.h"
#include "menus/SmallMenus.h"
#include "menus/TutorialMenus.h"

using namespace tessim_test;

namespace
{
// Main menu buttons: items 0-6 in a row of 40 x 40 areas at y 100; cheat areas of list 2 at y 300.
struct MainMenuApp : MenuApp
{
    MainMenuApp()
    {
        // Items 0-6 of list 0 sit 40 pixels apart, so item i spans x 40i to 40i+40. The four cheat
        // areas of list 2 use the same columns 200 pixels lower.
        for (int i = 0; i < 7; ++i)
            Item(MenuMain, 0, i, 40 * i, 100);
        for (int v = 0; v < 4; ++v)
            Item(MenuMain, 2, v, 40 * v, 300);
        Open(MenuMain);
    }
    void Choose(int item)
    {
        // The tap lands 5 pixels inside the item (item 3 at 125, 105), then the app settles so any
        // menu change has finished before the caller reads it.
        Tap(40 * item + 5, 105);
        Settle();
    }
    // There is no settling here, because the cheat index is read straight after each tap.
    void CheatTap(int v) { Tap(40 * v + 5, 305); }
};
} // namespace

TEST(MainMenu, NameAndIconComeBeforeTheCareer)
{
    MainMenuApp m;
    // With no name set, the career button opens the profile menu first. That menu returns to the
    // main menu and then leads on to the icon menu and the cup choice.
    m.Choose(0);
    EXPECT_EQ(m.factory.GetMenuType(), MenuProfile);
    EXPECT_EQ(m.app.m_nProfileReturnMenu, MenuMain);
    EXPECT_EQ(m.app.m_nIconNextMenu, MenuCupSelect);
    m.Open(MenuMain);
    // With a name but no icon, the icon menu comes next and returns to the main menu.
    m.SetName("Ann");
    m.Choose(0);
    EXPECT_EQ(m.factory.GetMenuType(), MenuIcon);
    EXPECT_EQ(m.app.m_nIconReturnMenu, MenuMain);
    m.Open(MenuMain);
    // With both a name and icon 2, the button goes straight to the cup choice and flags a new
    // single game.
    m.app.m_nIcon = 2;
    m.app.m_bNewSingleGame = 0;
    m.Choose(0);
    EXPECT_EQ(m.factory.GetMenuType(), MenuCupSelect);
    EXPECT_EQ(m.app.m_bNewSingleGame, 1);
}

TEST(MainMenu, ASavedGameLeadsToNewOrContinue)
{
    MainMenuApp m;
    m.SetName("Ann");
    m.app.m_nIcon = 0;
    // A valid quick-game slot makes the quick button ask new-or-continue in mode 1. Without a slot
    // it goes straight to the settings as a single game.
    m.SetSlotValid(PLAYTYPE_QUICK, true);
    m.Choose(1);
    EXPECT_EQ(m.factory.GetMenuType(), MenuNewCon);
    EXPECT_EQ(m.Menu<CNewConMenu>(MenuNewCon)->m_nMode, 1);
    m.SetSlotValid(PLAYTYPE_QUICK, false);
    m.Open(MenuMain);
    m.Choose(1);
    EXPECT_EQ(m.factory.GetMenuType(), MenuQuickGameSetting);
    EXPECT_EQ(m.app.m_bSingleGame, 1);
    m.Open(MenuMain);
    // Item 6 opens the options and item 4 opens the information hub.
    m.Choose(6);
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
    m.Open(MenuMain);
    m.Choose(4);
    EXPECT_EQ(m.factory.GetMenuType(), MenuInfo);
}

TEST(MainMenu, TheCheatCodeNeedsTwelveRightTapsInARow)
{
    MainMenuApp m;
    const int code[12] = {2, 0, 3, 1, 2, 0, 3, 1, 3, 0, 2, 1};
    // Five right taps leave the index at 5. Tapping 3 is not code[5], so the index drops back to
    // 0.
    for (int i = 0; i < 5; ++i)
        m.CheatTap(code[i]);
    EXPECT_EQ(m.Menu<CMainMenu>(MenuMain)->m_nCheatIndex, 5);
    m.CheatTap(3); // wrong
    EXPECT_EQ(m.Menu<CMainMenu>(MenuMain)->m_nCheatIndex, 0);
    // Eleven right taps are not enough. The twelfth switches cheat mode on, opens the panel and
    // resets the index.
    for (int i = 0; i < 11; ++i)
        m.CheatTap(code[i]);
    EXPECT_FALSE(m.app.m_bCheatMode);
    m.CheatTap(code[11]);
    EXPECT_TRUE(m.app.m_bCheatMode);
    EXPECT_TRUE(m.Menu<CMainMenu>(MenuMain)->m_bPanel);
    EXPECT_EQ(m.Menu<CMainMenu>(MenuMain)->m_nCheatIndex, 0);
}

namespace
{
// A stand-in for a menu this build does not make.
class PlainMenu : public CMenu
{
public:
    // Every handler does nothing, so this menu stays on screen until the test moves on.
    explicit PlainMenu(CMenuFactory* f) : CMenu(f) {}
    void OnEnter() override {}
    void OnExit() override {}
    void OnItemPressed() override {}
    void GoBack() override {}
    void GoNext() override {}
};
} // namespace

TEST(MainMenu, APendingInvitationGoesToMultiplayerWithinAFrame)
{
    MainMenuApp m;
    // A stand-in in the multiplayer menu's place, which stays put whatever is pending.
    delete m.factory.m_pMenus[MenuMPSetting];
    m.factory.m_pMenus[MenuMPSetting] = nullptr;
    m.app.m_nAutoStartMode = 1;
    ASSERT_TRUE(m.factory.InstallMenu(MenuMPSetting, new PlainMenu(&m.factory)));
    m.Open(MenuMain);
    // With the auto-start pending, the main menu has no fade-in. One idle tick and one frame then
    // reach the multiplayer menu, with play type multi and the single-game flag cleared.
    EXPECT_EQ(m.Menu<CMainMenu>(MenuMain)->m_nFadeInTime, -1);
    m.Idle();
    m.Frame();
    EXPECT_EQ(m.factory.GetMenuType(), MenuMPSetting);
    EXPECT_EQ(m.app.m_nPlayType, PLAYTYPE_MULTI);
    EXPECT_EQ(m.app.m_bSingleGame, 0);
}

TEST(MainMenu, AchievementIconsAreGivenOnEntry)
{
    MainMenuApp m;
    AchievementSave a;
    // Twenty-three achievements pass the 8 and 22 thresholds but not 36. Entering the main menu
    // sets these flags, which are then read back from the save.
    for (int i = 0; i < 23; ++i)
        a.m_bAchievement[i] = 1;
    m.app.m_pSaveLoad->WriteAchievements(a);
    m.Open(MenuMain);
    m.app.m_pSaveLoad->ReadAchievements(a);
    EXPECT_TRUE(a.m_bOver8);
    EXPECT_TRUE(a.m_bOver22);
    EXPECT_FALSE(a.m_bAll36);
}

TEST(QuickGameSetting, RowsCycleAndEntryResetsThem)
{
    MenuApp m;
    for (int v = 1; v <= 4; ++v)
        m.Item(MenuQuickGameSetting, 0, v, 40 * v, 200, CMenu::AREA_PRESS);
    m.Open(MenuQuickGameSetting);
    ModeSetting& s = m.app.m_ModeSetting[PLAYTYPE_QUICK];
    auto press = [&](int v) { m.Tap(40 * v + 5, 205); };
    // Row 1 cycles the mode through 0-3 and wraps. Each mode resets the colour to its own first
    // value: 0 for mode 3 and 4 for mode 2.
    for (int i = 0; i < 3; ++i)
        press(1);
    EXPECT_EQ(s.m_eGameMode, 3);
    EXPECT_EQ(s.m_eColor, 0);
    press(1);
    EXPECT_EQ(s.m_eGameMode, 0);
    press(1);
    press(1); // mode 2: colours 4 and 5
    EXPECT_EQ(s.m_eColor, 4);
    // Row 4 toggles mode 2's colours between 4 and 5.
    press(4);
    EXPECT_EQ(s.m_eColor, 5);
    press(4);
    EXPECT_EQ(s.m_eColor, 4);
    for (int i = 0; i < 7; ++i)
        press(3);
    EXPECT_EQ(s.m_ePieceTimer, 0); // the seventh choice wraps to the first
    // Row 2 moves the level from its default of 1 to 2 and plays effect 20.
    press(2);
    EXPECT_EQ(s.m_eGameLevel, 2);
    EXPECT_EQ(m.host.sound.effects.back().first, 20);
    // Leaving and reopening resets mode, level, timer and colour to 0, 1, 0 and 0, and sets the
    // first setting row's current choice to 0.
    m.Open(MenuMain);
    m.Open(MenuQuickGameSetting);
    EXPECT_EQ(s.m_eGameMode, 0);
    EXPECT_EQ(s.m_eGameLevel, 1);
    EXPECT_EQ(s.m_ePieceTimer, 0);
    EXPECT_EQ(s.m_eColor, 0);
    EXPECT_EQ(CQuickGameSettingMenu::QuickSettings[0].m_nCurrent, 0);
}

TEST(QuickGameSetting, TwoPlayerColoursToggleAndStartLoads)
{
    MenuApp m;
    m.Item(MenuQuickGameSetting, 0, 0, 0, 100);
    m.Item(MenuQuickGameSetting, 0, 1, 40, 200, CMenu::AREA_PRESS);
    m.Item(MenuQuickGameSetting, 0, 4, 160, 200, CMenu::AREA_PRESS);
    m.Open(MenuQuickGameSetting);
    // Mode 1 gives colour 0, and row 4 toggles it between 0 and 1.
    m.Tap(45, 205); // mode 1
    m.Tap(165, 205);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_QUICK].m_eColor, 1);
    m.Tap(165, 205);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_QUICK].m_eColor, 0);
    // Start sets the play type back to quick, whatever it held, and opens the load screen.
    m.app.m_nPlayType = 2;
    m.Tap(5, 105);
    m.Settle();
    EXPECT_EQ(m.app.m_nPlayType, PLAYTYPE_QUICK);
    EXPECT_EQ(m.factory.GetMenuType(), MenuLoadScreen);
}

TEST(LoadScreen, ATapBeforeTheEndOfLoadingIsIgnored)
{
    MenuApp m;
    m.app.m_nPlayType = PLAYTYPE_CAREER;
    m.Open(MenuLoadScreen);
    auto* load = m.Menu<CLoadScreenMenu>(MenuLoadScreen);
    // In the career, the hint chosen lies between 224 and 230 inclusive.
    EXPECT_GE(load->m_nHintText, 224);
    EXPECT_LE(load->m_nHintText, 230);
    m.Tap(100, 100);
    EXPECT_EQ(m.factory.GetMenuType(), MenuLoadScreen);
    // The loop allows up to 40 single frames for loading to finish. The earlier tap, made before
    // loading ended, left the load screen open.
    int frames = 0;
    while (!load->m_bLoaded && frames++ < 40)
        m.Settle(1);
    ASSERT_TRUE(load->m_bLoaded);
    m.Tap(100, 100);
    EXPECT_EQ(m.factory.GetMenuType(), MenuTurnSelect); // the career asks for the colour first
    m.Open(MenuLoadScreen);
    // Forcing both loaded and skip-turn-select makes the tap start the match directly.
    load->m_bLoaded = 1;
    load->m_bSkipTurnSelect = 1;
    m.Tap(100, 100);
    EXPECT_EQ(m.app.m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
}

TEST(InGameMenu, CareerListIsSixRowsThirtyPixelsHigher)
{
    MenuApp m;
    m.app.m_nPlayType = PLAYTYPE_CAREER;
    m.Open(MenuInGameMenu);
    auto* igm = m.Menu<CInGameMenu>(MenuInGameMenu);
    // The same menu object shows six rows raised 30 pixels in the career, and five rows with no
    // offset in a quick game.
    EXPECT_EQ(igm->m_nRowCount, 6);
    EXPECT_EQ(igm->m_nListOffset, -30);
    EXPECT_EQ(CInGameMenu::BTN_TOP, 130);
    m.app.m_nPlayType = PLAYTYPE_QUICK;
    m.Open(MenuInGameMenu);
    EXPECT_EQ(igm->m_nRowCount, 5);
    EXPECT_EQ(igm->m_nListOffset, 0);
}

TEST(InGameMenu, ATapChoosesARowASlideDoesNot)
{
    MenuApp m;
    m.Open(MenuInGameMenu);
    auto* igm = m.Menu<CInGameMenu>(MenuInGameMenu);
    // Row 4 (options) lies at y 350-409.
    m.Down(100, 360);
    m.Frame();
    // The 10-pixel slide selects no row, and after settling the menu is still open. A plain tap on
    // the same row then opens the options, marked as coming from a match.
    m.Move(100, 370);
    m.Frame();
    m.Up();
    m.Frame();
    EXPECT_EQ(igm->m_nSelRow, -1);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuInGameMenu);
    m.Tap(100, 360);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
    EXPECT_EQ(m.app.m_bOptionsFromGame, 1);
}

TEST(InGameMenu, QuitThenNoBringsTheListBack)
{
    MenuApp m;
    // The quit question uses list 1, with yes at y 254 and no at y 314.
    m.Item(MenuInGameMenu, 1, 0, 32, 254);
    m.Item(MenuInGameMenu, 1, 1, 32, 314);
    m.Open(MenuInGameMenu);
    auto* igm = m.Menu<CInGameMenu>(MenuInGameMenu);
    m.Tap(100, 180); // row 1, quit
    m.Settle();
    EXPECT_EQ(igm->m_nTouchList, 1);
    m.Tap(40, 320); // no
    m.Settle();
    // Answering no returns to list 0 with nothing selected.
    EXPECT_EQ(igm->m_nTouchList, 0);
    EXPECT_EQ(igm->m_nSelRow, -1);
    m.Tap(100, 180);
    m.Settle();
    // Answering yes clears the auto-start mode, leaves the match state and shows the main menu.
    m.app.m_nAutoStartMode = 3;
    m.Tap(40, 260); // yes
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuMain);
    EXPECT_EQ(m.app.m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(m.app.m_nAutoStartMode, 0);
}

TEST(ConfirmMenu, NewQuickGameAnswers)
{
    MenuApp m;
    m.Item(MenuConfirm, 0, 0, 32, 270);
    m.Item(MenuConfirm, 0, 1, 32, 340);
    // Answering no keeps the saved quick game and returns to new-or-continue. Answering yes erases
    // it and opens the settings for a new game.
    m.SetSlotValid(PLAYTYPE_QUICK, true);
    m.factory.m_nConfirmType = CONFIRM_NEW_QUICK_GAME;
    m.Open(MenuConfirm);
    m.Tap(40, 345); // no
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuNewCon);
    EXPECT_TRUE(m.SlotValid(PLAYTYPE_QUICK));
    m.Open(MenuConfirm);
    m.Tap(40, 275); // yes
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuQuickGameSetting);
    EXPECT_FALSE(m.SlotValid(PLAYTYPE_QUICK));
    EXPECT_EQ(m.app.m_bNewSingleGame, 1);
    // The save file keeps its full record size, with the first game slot's byte zeroed.
    std::vector<unsigned char> file = readAll(m.dir.file(CSaveLoad::kFileName));
    ASSERT_EQ(file.size(), CSaveLoad::kRecordSize);
    EXPECT_EQ(file[CSaveLoad::kGameSlotOffset[0]], 0);
}

TEST(ConfirmMenu, EraseProgressClearsNameIconAndCareer)
{
    MenuApp m;
    m.Item(MenuConfirm, 0, 0, 32, 270);
    // Confirming the erase clears the name, sets the icon to -1 in memory and in the save, offers
    // the tutorial again, unfinishes career rounds and returns to the options.
    m.SetName("Bob");
    m.app.m_nIcon = 3;
    m.app.m_bOfferTutorial = 0;
    m.app.m_pCareer->m_cups[0].m_rounds[0].m_bFinished = 1;
    m.factory.m_nConfirmType = CONFIRM_ERASE_PROGRESS;
    m.Open(MenuConfirm);
    m.Tap(40, 275);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
    EXPECT_EQ(m.app.m_OptionItems.m_szName[0], 0);
    EXPECT_EQ(m.app.m_nIcon, -1);
    EXPECT_EQ(m.app.m_bOfferTutorial, 1);
    EXPECT_EQ(m.app.m_pCareer->m_cups[0].m_rounds[0].m_bFinished, 0);
    EXPECT_EQ(m.Saved().m_nIcon, -1);
}

TEST(Options, FromAMatchTwoRowsAndBackToThePauseMenu)
{
    MenuApp m;
    m.Area(MenuOptions, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
    m.app.m_bOptionsFromGame = 1;
    m.Open(MenuOptions);
    auto* o = m.Menu<COptionMenu>(MenuOptions);
    // Opened from a match, the options show only two rows, 84 pixels apart. The back area at (10,
    // 437) returns to the in-game menu.
    EXPECT_EQ(o->m_nRowCount, 2);
    EXPECT_EQ(o->m_nRowSpacing, 84);
    m.Tap(100, 290); // row 1 (y 274-344): the cell marks
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuOnOff);
    EXPECT_EQ(m.factory.m_nOnOffType, 2);
    m.Open(MenuOptions);
    m.Tap(20, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuInGameMenu);
    m.app.m_bOptionsFromGame = 0;
    m.Open(MenuOptions);
    // Opened from the menus there are five rows, and row 1 asks for confirmation before erasing
    // progress.
    EXPECT_EQ(o->m_nRowCount, 5);
    m.Tap(100, 170); // row 1 in the menus: erase progress
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuConfirm);
    EXPECT_EQ(m.factory.m_nConfirmType, CONFIRM_ERASE_PROGRESS);
}

TEST(Volumes, KnobPositionsMapToPercent)
{
    MenuApp m;
    // The music press area spans x 30-290 at y 170, and the effects area, index 1, sits at y 320.
    m.Area(MenuAudioTweak, 0, 30, 170, 260, 40, CMenu::AREA_PRESS, 0);
    m.Area(MenuAudioTweak, 0, 30, 320, 260, 40, CMenu::AREA_PRESS, 1);
    m.app.m_nMusicVolume = 100;
    m.Open(MenuAudioTweak);
    auto* v = m.Menu<CAudioTweakMenu>(MenuAudioTweak);
    // Full music volume puts its knob at x 269, the right end of its travel.
    EXPECT_EQ(v->m_nMusicX, 269);
    struct Case
    {
        int touchX, knob, percent;
    };
    // Each case gives the touch x, the knob x while held, and the stored percent. Touches left of
    // 52 stop the knob at 52 and give 0, a touch at 268 reaches the end at 269 and 100, 160 gives
    // 49, and 266 gives 98.
    const Case cases[] = {{40, 52, 0}, {160, 160, 49}, {268, 269, 100}, {54, 52, 0}, {266, 266, 98}};
    for (const Case& c : cases)
    {
        m.Down(c.touchX, 180);
        m.Frame();
        m.Move(c.touchX, 181);
        m.Frame(); // the hold moves the knob while drawing
        EXPECT_EQ(v->m_nMusicX, c.knob) << c.touchX;
        m.Up();
        m.Frame(); // the release of the press area stores and saves
        EXPECT_EQ(m.app.m_nMusicVolume, c.percent) << c.touchX;
        EXPECT_EQ(m.Saved().m_nMusicVolume, c.percent);
    }
    // A change of the music level restarts the title music at the new volume.
    EXPECT_EQ(m.host.sound.music.back().first, 15);
}

// Visiting the volume menu without moving a knob keeps both volumes, however often.
TEST(Volumes, AVisitWithoutTouchingKeepsTheVolumes)
{
    MenuApp m;
    m.Area(MenuAudioTweak, 0, 30, 170, 260, 40, CMenu::AREA_PRESS, 0);
    m.Area(MenuAudioTweak, 0, 30, 320, 260, 40, CMenu::AREA_PRESS, 1);
    // Each value, including the edges 0 and 100, must survive three enter-settle-leave rounds,
    // both in memory and in the save.
    for (int volume : {49, 73, 1, 100, 0})
    {
        m.app.m_nMusicVolume = volume;
        m.app.m_nSfxVolume = volume;
        for (int visit = 0; visit < 3; ++visit)
        {
            m.Open(MenuAudioTweak);
            m.Settle();
            m.Open(MenuOptions);
        }
        EXPECT_EQ(m.app.m_nMusicVolume, volume);
        EXPECT_EQ(m.app.m_nSfxVolume, volume);
        EXPECT_EQ(m.Saved().m_nSfxVolume, volume);
    }
    // A knob that moves stores its own position's volume.
    m.Open(MenuAudioTweak);
    // A touch at 160 on the effects bar gives 49, the same as the music case. Music keeps the 0
    // that the loop left it at.
    m.Down(160, 330);
    m.Frame();
    m.Move(160, 331);
    m.Frame();
    m.Up();
    m.Frame();
    m.Open(MenuOptions);
    EXPECT_EQ(m.app.m_nSfxVolume, 49);
    EXPECT_EQ(m.app.m_nMusicVolume, 0);
}

TEST(Volumes, LeavingDuringAMatchStopsTheMusic)
{
    MenuApp m;
    // With the host outside its menu state, leaving the volume menu counts one stop. Inside the
    // menu state, no further stop is counted.
    m.host.menuState = false;
    m.Open(MenuAudioTweak);
    const int stops = m.host.sound.stops;
    m.Open(MenuOptions);
    EXPECT_EQ(m.host.sound.stops, stops + 1);
    m.host.menuState = true;
    m.Open(MenuAudioTweak);
    m.Open(MenuOptions);
    EXPECT_EQ(m.host.sound.stops, stops + 1);
}

TEST(OnOff, ChoosesTheCellMarksAndSaves)
{
    MenuApp m;
    m.Item(MenuOnOff, 0, 0, 32, 240);
    m.Item(MenuOnOff, 0, 1, 32, 316);
    m.Open(MenuOnOff);
    // Item 0 turns cell marks on and item 1 turns them off. Each choice is saved and returns to
    // the options.
    m.Tap(40, 245);
    m.Settle();
    EXPECT_EQ(m.app.m_bCellMarks, 1);
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
    EXPECT_EQ(m.Saved().m_bCellMarks, 1);
    m.Open(MenuOnOff);
    m.Tap(40, 320);
    m.Settle();
    EXPECT_EQ(m.app.m_bCellMarks, 0);
}

TEST(Language, TheFirstChoiceHasNoBackAndLeadsToTheLogo)
{
    MenuApp m;
    for (int i = 0; i < 8; ++i)
        m.Item(MenuLanguage, 0, i, 40 * i, 100);
    // A language of -1 means no choice yet, so the menu shows no back button and runs in
    // first-choice mode.
    m.app.m_nLanguage = -1;
    m.Open(MenuLanguage);
    auto* l = m.Menu<CLanguageMenu>(MenuLanguage);
    EXPECT_FALSE(l->m_bShowBack);
    EXPECT_TRUE(l->m_bFirstChoice);
    m.Tap(85, 105); // French
    m.Settle();
    // The first choice sets and saves language 2 and moves to the trademark state. Later, with a
    // language set, the menu shows back, and a choice returns to the options.
    EXPECT_EQ(m.app.m_nLanguage, 2);
    EXPECT_EQ(m.app.m_nAppState, CTessimApp::APPSTATE_TRADEMARK);
    EXPECT_EQ(m.Saved().m_nLanguage, 2);
    m.Open(MenuLanguage);
    EXPECT_TRUE(l->m_bShowBack);
    m.Tap(5, 105);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuOptions);
}

namespace
{
struct HelpApp : MenuApp
{
    explicit HelpApp(int pages)
    {
        // The help menu is opened, its pages deleted and replaced by `pages` pages of one layout,
        // so the page count is known. The menu holds its pages as raw pointers.
        Open(MenuHelp);
        help = Menu<CHelpMenu>(MenuHelp);
        for (CHelpMenu::Page* p : help->m_Pages)
            delete p;
        help->m_Pages.clear();
        for (int i = 0; i < pages; ++i)
            help->m_Pages.push_back(new CHelpMenu::Page{136, 137, 0, 0});
    }
    void Swipe(int dx)
    {
        const int x = dx > 0 ? 20 : 300; // the finger stays on the text area
        Down(x, 200);
        Frame();
        Move(x + dx, 200);
        Frame();
        Up();
        Frame();
    }
    CHelpMenu* help;
};
} // namespace

// Pages are 320 pixels wide, so page 7 rests at -2240 after 12 frames. The left swipe then wraps
// back to page 0.
TEST(Help, SwipesWrapAroundTheCarousel)
{
    HelpApp m(8);
    m.Swipe(170); // right from page 0 past 160 pixels: the last page
    EXPECT_EQ(m.help->m_nPage, 7);
    m.Settle(12);
    EXPECT_EQ(m.help->m_nScroll, -7 * 320);
    m.Swipe(-170); // left from the last page: page 0
    EXPECT_EQ(m.help->m_nPage, 0);
    m.Settle(12);
    EXPECT_EQ(m.help->m_nScroll, 0);
}

TEST(Help, NearReleasesSnapAtOnceFarOnesGlideAndRing)
{
    HelpApp m(3);
    // A 5-pixel release snaps straight back with no glide.
    m.Swipe(-5);
    EXPECT_EQ(m.help->m_nScroll, 0);
    EXPECT_EQ(m.help->m_nSnap, 0);
    const size_t sounds = m.host.sound.effects.size();
    // Released at -220, 100 pixels short of page 1's -320. The first frame glides 50 pixels to
    // -270; the glide then settles, plays effect 16 and records page 1 as the previous page.
    m.Swipe(-220); // 100 pixels short of page 1
    EXPECT_EQ(m.help->m_nPage, 1);
    EXPECT_EQ(m.help->m_nSnap, 100);
    m.Settle(1);
    EXPECT_EQ(m.help->m_nScroll, -270);
    m.Settle(10);
    EXPECT_EQ(m.help->m_nScroll, -320);
    ASSERT_GT(m.host.sound.effects.size(), sounds);
    EXPECT_EQ(m.host.sound.effects.back().first, 16);
    EXPECT_EQ(m.help->m_nPrevPage, 1);
}

TEST(About, WaitsThenDriftsAndStartsAgain)
{
    MenuApp m;
    m.Open(MenuAbout);
    auto* a = m.Menu<CAboutMenu>(MenuAbout);
    // Every block is set to 100 pixels high, and frames last 500 ms.
    for (int& h : a->m_nBlockHeight)
        h = 100;
    m.host.frameMs = 500;
    m.Settle(3);
    EXPECT_EQ(a->m_nTextY, 90); // 1,500 ms are not more than 1,500
    // The fourth 500 ms frame ends the start pause. A 40 ms frame then moves the text 2 pixels,
    // from 90 to 88.
    m.Settle(1);
    EXPECT_FALSE(a->m_bStartPause);
    m.host.frameMs = 40;
    m.Settle(1);
    EXPECT_EQ(a->m_nTextY, 88); // one pixel every 20 ms
    // Blocks of 500 pixels and 120 of gaps: the text restarts once its end passes y 70.
    a->m_nTextY = 70 - 620 + 1;
    // From -549, moving two pixels up gives -551. Its end, at 69, has passed 70, so the text
    // restarts at 413.
    m.Settle(1);
    EXPECT_EQ(a->m_nTextY, 413);
    a->m_nTextY = 481; // dragged too far down: put at its end position
    m.host.frameMs = 0;
    m.Settle(1);
    // The end position is 70 - 620 = -550, where the text's end sits at y 70.
    EXPECT_EQ(a->m_nTextY, 481 - (481 + 620) + 70);
}

TEST(About, TheVersionGoesIntoACopyOfTheCredits)
{
    MenuApp m;
    static unsigned short credits[] = {'C', 'r', 'e', 'd', 'i', 't', 's', ' ', 'x', '.', 'x', '.', 'x', 0};
    static unsigned short shortText[] = {'v', 0};
    // A 135-entry table with only entry 134 set is installed as the strings, and it is removed at
    // the end of the test.
    static unsigned short* strings[135] = {};
    strings[134] = credits;
    m.root.m_pStrings = strings;
    m.root.m_nStringCount = 135;
    m.Open(MenuAbout);
    auto* a = m.Menu<CAboutMenu>(MenuAbout);
    // The x.x.x is replaced by the version in a copy of the text. A text without it, such as "v",
    // yields just the version.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(a->BlockText(0))), u"Credits 1.0.0");
    EXPECT_EQ(credits[8], 'x'); // the table is untouched
    strings[134] = shortText;
    m.Open(MenuInfo);
    m.Open(MenuAbout);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(a->BlockText(0))), u"1.0.0");
    EXPECT_EQ(shortText[1], 0);
    m.Open(MenuInfo);
    m.root.m_pStrings = nullptr;
    m.root.m_nStringCount = 0;
}

TEST(Tutorial, FromTheInformationMenuStraightToLoading)
{
    MenuApp m;
    // The tutorial menu has item 0 at y 194, item 1 at y 270 and back at (10, 437).
    m.Item(MenuInsTutor, 0, 0, 32, 194);
    m.Item(MenuInsTutor, 0, 1, 32, 270);
    m.Area(MenuInsTutor, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
    m.app.m_bTutorialFromGame = 0;
    m.Open(MenuInsTutor);
    m.Tap(20, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuInfo);
    m.Open(MenuInsTutor);
    // From the information menu, item 1 goes straight to loading the tutorial in mode 0.
    m.Tap(40, 275);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuLoadScreen);
    EXPECT_EQ(m.app.m_nPlayType, PLAYTYPE_TUTORIAL);
    EXPECT_EQ(m.app.m_ModeSetting[PLAYTYPE_TUTORIAL].m_eGameMode, 0);
}

TEST(Tutorial, FromAMatchTheSecondPageAsksFirst)
{
    MenuApp m;
    m.Item(MenuInsTutor, 0, 1, 32, 270);
    m.Area(MenuInsTutor, 0, 10, 437, 40, 40, CMenu::AREA_BACK, 0);
    m.Item(MenuInsTutor, 1, 1, 32, 314);
    m.app.m_bTutorialFromGame = 1;
    m.Open(MenuInsTutor);
    auto* t = m.Menu<CInsTutorMenu>(MenuInsTutor);
    // From a match, item 1 asks first: list 1 opens and back is hidden. Answering no restores
    // both, and back then returns to the in-game menu.
    m.Tap(40, 275);
    m.Settle();
    EXPECT_EQ(t->m_nTouchList, 1);
    EXPECT_FALSE(t->m_bShowBack);
    m.Tap(40, 320); // no
    m.Settle();
    EXPECT_EQ(t->m_nTouchList, 0);
    EXPECT_TRUE(t->m_bShowBack);
    m.Tap(20, 450);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuInGameMenu);
}

TEST(InfoMenu, ButtonsAndTheShareRequest)
{
    MenuApp m;
    // The four items are 77 pixels apart starting from y 114, so item 3 starts at y 345.
    for (int i = 0; i < 4; ++i)
        m.Item(MenuInfo, 0, i, 32, 114 + 77 * i);
    m.Open(MenuInfo);
    m.Tap(40, 120);
    m.Settle();
    EXPECT_EQ(m.factory.GetMenuType(), MenuAchievement);
    EXPECT_EQ(m.app.m_nAchievementReturnMenu, MenuInfo);
    m.Open(MenuInfo);
    // Item 3 sets the share flag and language number 3 for German while staying on the information
    // menu. The global flag is reset afterwards.
    g_bTouchTwitter = 0;
    m.root.m_eLanguage = LANGUAGE_DE;
    m.Tap(40, 114 + 231 + 5);
    m.Settle();
    EXPECT_EQ(g_bTouchTwitter, 1);
    EXPECT_EQ(languageSelectedNumber, 3);
    EXPECT_EQ(m.factory.GetMenuType(), MenuInfo);
    g_bTouchTwitter = 0;
}

TEST(CheatMenu, RowsActAtTheNextUpdateAndTheListKeepsToTheTop)
{
    MenuApp m;
    m.Open(MenuCheat);
    auto* cheat = m.factory.GetMenu(MenuCheat);
    ASSERT_NE(cheat, nullptr);
    // Dragging down at the top leaves the list where it is.
    m.Down(100, 200);
    m.Frame();
    m.Move(100, 260);
    m.Frame();
    m.Up();
    m.Frame();
    // The drag leaves the click counter at -1, so no row acts.
    EXPECT_EQ(cheat->m_nClickCounter, -1);
    EXPECT_EQ(static_cast<CCheatMenu*>(cheat)->m_nScroll, 0);
    // Row 4 (y 380-439 at rest) unlocks the whole career.
    m.Tap(100, 390);
    // A single settled frame is enough for the row to act, after which all six cups report
    // finished.
    m.Settle(1);
    for (int c = 0; c < 6; ++c)
        EXPECT_TRUE(m.app.m_pCareer->m_cups[c].IsCupFinished()) << c;
    // Row 3 grants every achievement.
    m.Tap(100, 330);
    // Row 3 at y 330 also acts within one frame, and the result is read back from the save.
    m.Settle(1);
    AchievementSave a;
    m.app.m_pSaveLoad->ReadAchievements(a);
    for (int i = 0; i < AchievementSave::kCount; ++i)
        EXPECT_TRUE(a.m_bAchievement[i]) << i;
}
