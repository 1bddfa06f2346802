// The whole offline menu tree walked headless on Mesa with the generated bundle, by touches on the areas of
// the bundle's "touch.txt": first start, language, logo, main menu, profile and icon, quick-game set-up,
// loading step by step, the match, pause, the in-game menu, quit; options, volumes, on/off, information,
// help, about; the career's cups, rounds and round information. Each menu's first settled frame is compared
// with tests/golden/menus/<name>.png (every channel within 3; TESSIM_UPDATE_GOLDEN=1 writes new references,
// which are checked by eye).
#include "../GLAppFixture.h"
#include "AppState/AppStateIGP.h"
#include "CareerMode.h"
#include "IGP.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Common/GameMath.h"
#include "Menu.h"
#include "iPhone/CustomControl.h"
#include "iPhone/EAGLView.h"
#include "iPhone/MenuTextField.h"
#include "menus/CareerMenus.h"
#include "menus/LoadScreenMenu.h"
#include "menus/ProfileMenu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace
{
class GLMenuWalk : public tessim_test::GLAppFixture
{
protected:
    // The computers' icons and the loading hints come from the game's generator: a fixed seed keeps the
    // pictures the same from run to run. The shared background's mosaic draws from it too, at times that its
    // clock (kept by the class) decides: that clock starts where a fresh program starts it, whatever ran
    // before in this process.
    GLMenuWalk()
    {
        Math::Seed(1);
        CMenu::m_nPosX1 = CMenu::m_nPosX2 = CMenu::m_nPosX3 = CMenu::m_nPosX4 = CMenu::m_nPosX5 = 0;
        CMenu::m_sMosaicElapse = 0;
    }
    ~GLMenuWalk() override
    {
        app.reset();
        RemoveShellTextFields();
    }

    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/touch.txt").good() &&
               std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/bg_menu_new.bsprite").good();
    }

    void Start(const char* language)
    {
        ASSERT_NO_FATAL_FAILURE(OpenScreen(Options(true), language));
        InstallShellTextFields(); // as the game's view does: the name is typed into a real field
        ASSERT_NO_FATAL_FAILURE(StartApp());
    }
    void Back() { Tap(CMenu::AREA_BACK, 0); }
    void Next() { Tap(CMenu::AREA_NEXT, 0); }
    void Item(int v) { Tap(CMenu::AREA_ITEM, v); }
    void Press(int v) { Tap(CMenu::AREA_PRESS, v); }

    // The settled look of the current menu against its reference picture.
    void Golden(const std::string& name)
    {
        if (CMenu* m = menus->GetCurMenu())
        {
            // The shared background depends on the way here: put it in a fixed place first.
            CMenu::m_nPosX1 = CMenu::m_nPosX2 = CMenu::m_nPosX3 = CMenu::m_nPosX4 = CMenu::m_nPosX5 = 0;
            CMenu::m_sMosaicElapse = 0;
            m->m_nMosaic1 = 11;
            m->m_nMosaic2 = 22;
            m->m_nFadeInTime = -1;
            m->m_nPaintCount = 0;
        }
        Frames(1);
        tessim_test::GoldenDiff diff;
        ASSERT_NO_FATAL_FAILURE(DiffWithGolden(
            name, std::string(TESSIM_SOURCE_DIR) + "/tests/golden/menus/" + name + ".png", 3, &diff));
        EXPECT_LE(diff.worst, 3) << name;
    }
};
} // namespace

TEST_F(GLMenuWalk, FirstStartThroughTheQuickGameAndBack)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets or touch.txt";
    Start("xx"); // no known language: the language menu comes first
    Frames(3);
    ASSERT_EQ(Menu(), MenuLanguage);
    Golden("language");
    Item(LANGUAGE_EN);
    EXPECT_EQ(app->m_nLanguage, LANGUAGE_EN);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_TRADEMARK);
    // The logo: six seconds, then a tap.
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    Golden("main");

    // Quick game: no name yet, so the profile and the icon come first.
    Item(1);
    ASSERT_EQ(Menu(), MenuProfile);
    auto* profile = static_cast<CProfileMenu*>(menus->GetCurMenu());
    profile->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"Ann"));
    Golden("profile");
    Next();
    ASSERT_EQ(Menu(), MenuIcon);
    Golden("icon");
    Item(2);
    ASSERT_EQ(Menu(), MenuQuickGameSetting);
    EXPECT_EQ(app->m_nIcon, 2);
    Golden("quick_game");
    Press(1); // mode 1
    Press(2); // level 2
    Press(3); // a time limit
    Press(4); // the other pair of colours
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode, 1);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameLevel, 2);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_ePieceTimer, 1);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_eColor, 1);
    Item(0); // start
    ASSERT_EQ(Menu(), MenuLoadScreen);
    auto* load = static_cast<CLoadScreenMenu*>(menus->GetCurMenu());
    int steps = 0;
    while (!load->m_bLoaded && steps++ < 60)
        Frames(1);
    ASSERT_TRUE(load->m_bLoaded);
    load->m_nHintText = 224;
    Golden("loading");
    TapAt(160, 300);
    Frames(5);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    // The tutorial question comes with the first match; no.
    Frames(20);
    if (Menu() == MenuTutorialConfirm)
    {
        Golden("tutorial_question");
        Item(1);
    }
    // Pause, then the in-game menu's quit and yes.
    TapAt(18, 465);
    Frames(5);
    ASSERT_EQ(Menu(), MenuInGameMenu);
    Golden("in_game");
    TapAt(160, 110 + 3 * 60 + 30); // row 3, status
    Frames(8);
    ASSERT_EQ(Menu(), MenuStatus);
    Golden("status");
    Back();
    ASSERT_EQ(Menu(), MenuInGameMenu);
    TapAt(160, 110 + 60 + 30); // row 1, quit
    Frames(8);
    Item(0);
    Frames(5);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Menu(), MenuMain);

    // A second quick game: the tutorial question is not asked again.
    Frames(3);
    Item(1);
    if (Menu() == MenuNewCon)
    {
        Golden("new_or_continue");
        Item(0); // start anew, then yes
        ASSERT_EQ(Menu(), MenuConfirm);
        Item(0);
    }
    ASSERT_EQ(Menu(), MenuQuickGameSetting);
    Item(0);
    ASSERT_EQ(Menu(), MenuLoadScreen);
    steps = 0;
    while (!load->m_bLoaded && steps++ < 60)
        Frames(1);
    TapAt(160, 300);
    Frames(25);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    EXPECT_NE(Menu(), MenuTutorialConfirm);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
}

TEST_F(GLMenuWalk, OptionsInformationHelpAndCareer)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets or touch.txt";
    Start("en");
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    Item(6);
    ASSERT_EQ(Menu(), MenuOptions);
    Golden("options");
    TapAt(160, 100 + 26); // row 0: volumes
    Frames(8);
    ASSERT_EQ(Menu(), MenuAudioTweak);
    Golden("volume");
    Back();
    TapAt(160, 100 + 3 * 64 + 26); // row 3: the cell marks
    Frames(8);
    ASSERT_EQ(Menu(), MenuOnOff);
    Golden("on_off");
    Item(0);
    EXPECT_EQ(app->m_bCellMarks, 1);
    ASSERT_EQ(Menu(), MenuOptions);
    TapAt(160, 100 + 64 + 26); // row 1: erase progress
    Frames(8);
    ASSERT_EQ(Menu(), MenuConfirm);
    Golden("confirm");
    Item(1);
    Back();
    ASSERT_EQ(Menu(), MenuMain);
    Item(4);
    ASSERT_EQ(Menu(), MenuInfo);
    Golden("info");
    Item(1);
    ASSERT_EQ(Menu(), MenuInsTutor);
    Golden("instructions");
    Item(0);
    ASSERT_EQ(Menu(), MenuHelp);
    Golden("help");
    Back();
    Back();
    Item(2);
    ASSERT_EQ(Menu(), MenuAbout);
    Frames(20);
    Golden("about");
    Back();
    Item(0);
    ASSERT_EQ(Menu(), MenuAchievement);
    Golden("achievements");
    Back();
    Back();
    ASSERT_EQ(Menu(), MenuMain);
    // The career, with a name and an icon already chosen.
    app->m_OptionItems.m_szName[0] = 'A';
    app->m_nIcon = 0;
    Item(0);
    ASSERT_EQ(Menu(), MenuCupSelect);
    Golden("cups");
    Press(0);
    ASSERT_EQ(Menu(), MenuRoundSelect);
    Golden("rounds");
    Press(0);
    ASSERT_EQ(Menu(), MenuRoundInfo);
    Golden("round_info");
    Next();
    ASSERT_EQ(Menu(), MenuLoadScreen);
    auto* load = static_cast<CLoadScreenMenu*>(menus->GetCurMenu());
    int steps = 0;
    while (!load->m_bLoaded && steps++ < 60)
        Frames(1);
    ASSERT_TRUE(load->m_bLoaded);
    TapAt(160, 300);
    Frames(2);
    // The roulette, a tap, the chosen colour's animation, a tap: the match.
    ASSERT_EQ(Menu(), MenuTurnSelect);
    Golden("turn_select");
    TapAt(160, 300);
    Frames(90);
    TapAt(160, 300);
    Frames(3);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    const int colour = app->m_ModeSetting[PLAYTYPE_CAREER].m_eColor;
    EXPECT_GE(colour, 0);
    EXPECT_LE(colour, 3);

    // The match's end as the score screen leaves it (a won round 0, nine achievements, the ninth new), then
    // the achievement page, the result, the icon notice and back to the rounds.
    CCareerMode* career = app->m_pCareer;
    const int scores[4] = {80, 10, 20, 30};
    for (int i = 0; i < 4; ++i)
        career->m_nScore[i] = scores[i];
    career->m_bResultPending = 1;
    AchievementSave a;
    app->m_pSaveLoad->ReadAchievements(a);
    for (int i = 0; i < 9; ++i)
        a.m_bAchievement[i] = 1;
    app->m_pSaveLoad->WriteAchievements(a);
    app->m_bNewAchievement[8] = 1;
    app->SetState(CTessimApp::APPSTATE_MENU);
    menus->DoChangeMenu(MenuResultAchievement, 0);
    Frames(3);
    ASSERT_EQ(Menu(), MenuResultAchievement);
    Golden("result_achievement");
    Next();
    ASSERT_EQ(Menu(), MenuCareerOK);
    EXPECT_EQ(career->m_cups[0].m_rounds[0].m_bFinished, 1);
    Golden("career_result");
    TapAt(160, 300);
    Frames(3);
    ASSERT_EQ(Menu(), MenuUnlockIcons);
    Golden("unlocked_icons");
    TapAt(160, 300);
    Frames(3);
    ASSERT_EQ(Menu(), MenuRoundSelect);
    EXPECT_EQ(static_cast<CRoundSelectMenu*>(menus->GetCurMenu())->m_nSelRound, 1);

    // With a quick game kept in the record, the quick-game button asks whether to continue it.
    Back();
    Back();
    ASSERT_EQ(Menu(), MenuMain);
    app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0] = 1;
    Item(1);
    ASSERT_EQ(Menu(), MenuNewCon);
    Golden("new_or_continue");
    Item(0);
    ASSERT_EQ(Menu(), MenuConfirm);
    Item(1); // no: back to the question, the game kept
    ASSERT_EQ(Menu(), MenuNewCon);
    EXPECT_EQ(app->m_pSaveLoad->GetGameSlot(PLAYTYPE_QUICK)[0], 1);
    Back();
    EXPECT_EQ(Menu(), MenuMain);
}

// The main menu's ways out: multiplayer and back, the community overlay and back, then the options.
TEST_F(GLMenuWalk, UnbuiltScreensLeaveThePlayerOnTheMainMenu)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets or touch.txt";
    Start("en");
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    app->m_OptionItems.m_szName[0] = 'A';
    app->m_nIcon = 1;
    // Multiplayer is built: there and back.
    Item(2);
    EXPECT_EQ(Menu(), MenuMPSetting);
    Back();
    ASSERT_EQ(Menu(), MenuMain);
    // Community opens the overlay on its login screen; the login page's back button (at 12, 251 of the
    // overlay's 480 x 320 layout, which the portrait view sees turned) brings the main menu back.
    Item(3);
    Frames(3);
    EXPECT_EQ(app->m_nAppState, 7);
    // The view hands the overlay its touches directly, past the game's touch pad.
    ASSERT_NE(g_pOrvaneInstance, nullptr);
    g_pOrvaneInstance->handleTouch(40, 40, true);
    Frames(2);
    g_pOrvaneInstance->handleTouch(40, 40, false);
    Frames(20);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Menu(), MenuMain);
    EXPECT_NE(menus->GetCurMenu(), nullptr);
    Item(6);
    EXPECT_EQ(Menu(), MenuOptions);
}

// "More games" opens the promotion catalogue over the whole view; leaving it brings back the main menu, and
// no touch made in the catalogue reaches the game. Without the install-date file the catalogue cannot start
// and a tap leaves it; with it, the catalogue loads the bundle's data and its back button leaves.
TEST_F(GLMenuWalk, MoreGamesOpensTheCatalogueAndComesBackToTheMainMenu)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets or touch.txt";
    Start("en");
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    for (const bool installed : {false, true})
    {
        if (installed)
        {
            ASSERT_TRUE(tessim_test::writeAll(docs.file("dateI"), "1", 1));
        }
        Item(5);
        Frames(3);
        ASSERT_EQ(app->m_nAppState, CTessimApp::APPSTATE_IGP);
        ASSERT_NE(g_pmyIGP, nullptr);
        Frames(30);
        if (installed)
        {
            // Its back button answers once the catalogue is built, which first waits for the link check's
            // thread: a busy machine can hold that longer than any count of frames.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto idle = [] { return IGP::s_igpInstance && IGP::s_igpInstance->m_state == IGP_STATE_IDLE; };
            while (!idle() && std::chrono::steady_clock::now() < limit)
            {
                Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_TRUE(idle()) << "the catalogue was never built";
        }
        EXPECT_EQ(g_enterIGP, 0);
        platform::Touch t;
        t.location = t.previousLocation = {30, 20};
        t.phase = platform::TouchPhase::Began;
        g_pmyIGP->handleTouch(t);
        Down(30, 20); // what the touch pad was given meanwhile is cleared every frame
        Frame();
        EXPECT_FALSE(pad->IsTouched(0));
        t.phase = platform::TouchPhase::Ended;
        g_pmyIGP->handleTouch(t);
        EXPECT_TRUE(WaitFor([&] { return g_pmyIGP == nullptr; }, 20)) << installed;
        Frames(3);
        EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
        EXPECT_EQ(Menu(), MenuMain);
        EXPECT_NE(menus->GetCurMenu(), nullptr);
    }
}

TEST(AppStateIGP, GameLanguagesMapToCatalogueLanguages)
{
    // English, French, Spanish, German, Italian, Japanese; Chinese and Korean show the English catalogue.
    const int expected[8] = {0, 3, 5, 2, 4, 1, 0, 0};
    for (int language = 0; language < 8; ++language)
        EXPECT_EQ(iLanguage[language], expected[language]) << language;
}

// The name typed into the real text field; an emptied field is an empty name, which opens the warning page
// and keeps the stored name.
TEST_F(GLMenuWalk, AnEmptiedNameFieldOpensTheWarning)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no menu sheets or touch.txt";
    Start("en");
    Frames(170, 40);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);
    Item(1);
    ASSERT_EQ(Menu(), MenuProfile);
    platform::Shell& shell = screen->shell();
    ASSERT_TRUE(shell.tapTextFields(150, 118));
    shell.typeText(u"Bo");
    Next();
    ASSERT_EQ(Menu(), MenuIcon);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(app->m_OptionItems.m_szName)), u"Bo");
    Back();
    ASSERT_EQ(Menu(), MenuProfile);
    auto* profile = static_cast<CProfileMenu*>(menus->GetCurMenu());
    ASSERT_TRUE(shell.tapTextFields(150, 118));
    shell.pressBackspace();
    shell.pressBackspace();
    Next();
    EXPECT_EQ(Menu(), MenuProfile);
    EXPECT_EQ(profile->m_nTouchList, 1) << "the warning page";
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(app->m_OptionItems.m_szName)), u"Bo");
}
