// The application object on the headless platform: start-up with and without a save record, the record's
// versions and damaged blocks, "config.txt", the device language, the paced frame on an injected clock,
// the wrapping millisecond clock, pause and resume, and the logo screen's timing.
#include "AppState/AppStateTradeMark.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/MessageCenter.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "Effect/EffectManager.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <vector>
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace
{
const long long kDay = 1700000000000LL; // a time of day in ms

class GLApp : public ::testing::Test
{
protected:
    // clock is declared before scoped, so it is built first and the ScopedClock is handed a
    // constructed FakeClock.
    GLApp() : clock(kDay, 0), scoped(clock) {}
    // Tears down in reverse of Start's creation order; tests that restart within one case reset
    // the same three in the same order.
    ~GLApp() override
    {
        app.reset();
        view.reset();
        screen.reset();
        DOCUMENT_PATH = nullptr;
    }

    // Starts the application; `language` is the device's first preferred language.
    void Start(const char* language = "en")
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        // An empty bundle dir unless a test sets `bundle` first.
        options.bundleDir = bundle.empty() ? std::string() : bundle;
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        screen->services().setPreferredLanguages({language});
        view.reset(new OstrelGLView());
        ASSERT_TRUE(view->initWithCoder(*screen));
        app.reset(new CTessimApp());
        // Each yield moves the fake clock on 1 ms and is counted, so a wait for the next frame
        // ends and the count equals the milliseconds waited.
        app->SetYieldHook(
            [this]
            {
                clock.advance(1);
                ++yields;
            });
        // init must return 1; the 320 × 480 size is also what the frame sampling below walks.
        ASSERT_EQ(app->init(320, 480), 1);
    }
    // The save record is the file Tessimsav in the documents dir.
    std::vector<unsigned char> Record() { return tessim_test::readAll(docs.file("Tessimsav")); }
    void WriteRecord(const std::vector<unsigned char>& r)
    {
        ASSERT_TRUE(tessim_test::writeAll(docs.file("Tessimsav"), r.data(), r.size()));
    }
    int StateId() const { return app->m_nAppState; }

    tessim_test::TempDir docs;
    std::string bundle;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    std::unique_ptr<CTessimApp> app;
    int yields = 0;
};

int Get32(const std::vector<unsigned char>& b, size_t at)
{
    // Little-endian; the top byte is cast to unsigned so shifting it by 24 can't overflow a signed
    // int.
    return static_cast<int>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                            (static_cast<unsigned>(b[at + 3]) << 24));
}
} // namespace

TEST_F(GLApp, FirstStartWritesAFreshRecordAndShowsTheLogo)
{
    Start("fr");
    const std::vector<unsigned char> r = Record();
    // A fresh record is 42352 bytes and byte 0 holds its version, 9; a version-8 record is handled
    // in its own test below.
    ASSERT_EQ(r.size(), 42352u);
    EXPECT_EQ(r[0], 9);
    // The language is a 32-bit value at 160; the tests here show fr as 1, es as 2, de as 3 and ja
    // as 5.
    EXPECT_EQ(Get32(r, 160), 1) << "the device's French";
    EXPECT_EQ(Get32(r, 152), 100);
    // The career starts at 176 with 112 bytes per cup, and a cup's level is 4 bytes in.
    EXPECT_EQ(Get32(r, 176 + 112 * 5 + 4), 2) << "cup 5 plays at level 2";
    EXPECT_EQ(r[1040], 0);
    EXPECT_EQ(r[21696], 0);
    EXPECT_EQ(Root::Get()->m_eLanguage, LANGUAGE_FR);
    EXPECT_EQ(StateId(), CTessimApp::APPSTATE_TRADEMARK);
    app->draw();
    EXPECT_NE(dynamic_cast<CAppStateTradeMark*>(app->GetCurState()), nullptr);
    // The scene camera hangs under the root and is held by the scene alone (the tree and the active-camera
    // reference), so it goes with the scene manager.
    ostrel::scene::ICameraSceneNode* camera = app->m_pSceneManager->getActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getParent(), app->m_pSceneManager->getRootNode());
    EXPECT_EQ(camera->getReferenceCount(), 2);
}

// The effects hang under the scene the application's own camera looks at: a flash made through the
// application's pool lights the frames the application draws.
TEST_F(GLApp, AnEffectDrawsThroughTheApplicationsCamera)
{
    // The game's real assets are needed to load the effect.
    bundle = TESSIM_BUNDLE_DIR;
    Start();
    // Captures the current frame and samples every second pixel in both directions, 160 × 240 =
    // 38400 values.
    auto lit = [this]
    {
        const std::string file = docs.file("shot.png");
        std::string error;
        EXPECT_TRUE(screen->captureFrame(file, &error)) << error;
        ostrel::video::IImage* shot =
            app->m_pVideoDriver->getTextureManager().createImageFromFile(file.c_str());
        EXPECT_NE(shot, nullptr);
        std::vector<unsigned> pixels;
        for (int y = 0; shot && y < 480; y += 2)
            for (int x = 0; x < 320; x += 2)
                pixels.push_back(shot->getPixel(x, y).color());
        if (shot) shot->drop();
        return pixels;
    };
    // Three frames at 40 ms are drawn before the baseline capture.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance(40);
        app->draw();
    }
    const std::vector<unsigned> before = lit();
    const int flash = app->m_pEffectManager->CreateEffectInstance("2.beff");
    ASSERT_GE(flash, 0);
    app->m_pEffectManager->GetEffect(flash)->SetScale(10.f, 10.f, 1.f);
    app->m_pEffectManager->GetEffect(flash)->SetPosition(0.f, 5.f, 0.f);
    // The largest count of changed samples over any one of the 25 frames; more than 300 of 38400
    // must change.
    int changed = 0;
    for (int i = 0; i < 25; ++i)
    {
        clock.advance(40);
        app->draw();
        // The effect manager is advanced by the same 40 ms the clock moved.
        app->m_pEffectManager->Update(40);
        const std::vector<unsigned> now = lit();
        int n = 0;
        for (size_t k = 0; k < now.size() && k < before.size(); ++k)
            n += now[k] != before[k];
        changed = std::max(changed, n);
    }
    EXPECT_GT(changed, 300) << "the flash lights part of the screen";
}

TEST_F(GLApp, AnUnknownDeviceLanguageOpensTheLanguageMenu)
{
    Start("zh-Hant");
    // zh-Hant matches none of the game's languages, so none is chosen and the language menu opens
    // instead of the logo.
    EXPECT_EQ(app->m_nLanguage, -1);
    EXPECT_EQ(Root::Get()->m_eLanguage, LANGUAGE_NONE);
    EXPECT_EQ(StateId(), CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), MenuLanguage);
}

TEST_F(GLApp, AVersion8RecordKeepsOnlyItsSettings)
{
    {
        Start("ja");
        // These settings and one finished round are saved, then the application goes before the
        // record is edited.
        app->m_nSfxVolume = 40;
        app->m_pCareer->m_cups[0].m_rounds[0].m_bFinished = 1;
        ASSERT_TRUE(app->SaveGameSetting());
        app.reset();
        view.reset();
        screen.reset();
    }
    std::vector<unsigned char> r = Record();
    EXPECT_EQ(Get32(r, 160), 5);
    // Downgraded to version 8 with the game slot at 1040 marked in use; on start only the settings
    // survive and the record is rewritten as version 9 with the slot cleared.
    r[0] = 8;
    r[1040] = 1; // a game slot marked in use
    WriteRecord(r);
    Start("en");
    EXPECT_EQ(app->m_nSfxVolume, 40);
    EXPECT_EQ(app->m_nLanguage, 5) << "the record's language, not the device's";
    EXPECT_EQ(app->m_pCareer->m_cups[0].m_rounds[0].m_bFinished, 0) << "a new career";
    const std::vector<unsigned char> after = Record();
    EXPECT_EQ(after[0], 9);
    EXPECT_EQ(after[1040], 0);
    // The SFX volume is the 32-bit value at 148.
    EXPECT_EQ(Get32(after, 148), 40);
}

TEST_F(GLApp, DamagedOrForeignRecordsGiveTheDefaults)
{
    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        int expectedLanguage;
    };
    // Replaced by a real record saved on a German device; each case damages a copy.
    std::vector<unsigned char> good(42352, 0);
    {
        Start("de");
        good = Record();
        app.reset();
        view.reset();
        screen.reset();
    }
    // Restarting with es: cases that keep the settings show de's 3, those that fall back show es's
    // 2.
    const Case cases[] = {
        {"short", [](std::vector<unsigned char>& r) { r.resize(20000); }, 3}, // its settings are kept
        {"language out of range", [](std::vector<unsigned char>& r) { r[160] = 77; }, 2},
        {"foreign bytes", [](std::vector<unsigned char>& r) { std::memset(r.data(), 0xAB, r.size()); }, 2},
        {"career cup type damaged", [](std::vector<unsigned char>& r) { r[176 + 112] = 9; }, 3},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> r = good;
        c.damage(r);
        WriteRecord(r);
        Start("es");
        EXPECT_EQ(app->m_nLanguage, c.expectedLanguage) << c.what;
        EXPECT_EQ(app->m_pCareer->m_nCurCup, 0) << c.what;
        // Every case ends with a full-size version-9 record written over the damaged one.
        EXPECT_EQ(Record().size(), 42352u) << c.what;
        EXPECT_EQ(Record()[0], 9) << c.what;
        EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav.bad")), r) << c.what << ": the old file is kept";
        // The kept copy is removed so the next case checks only its own.
        std::remove(docs.file("Tessimsav.bad").c_str());
        app.reset();
        view.reset();
        screen.reset();
    }
}

// Nothing the game can have written costs the player his career or his achievements: a current cup outside
// the ladder keeps the career (its pending result only clears the flag); a career that must start anew takes
// its icon count with it, and a count past nine is cut, not the whole achievements block dropped.
TEST_F(GLApp, ACareerOrAchievementsFieldOutOfRangeLosesNothingElse)
{
    std::vector<unsigned char> good;
    {
        Start("de");
        app->m_pCareer->m_cups[0].m_rounds[2].m_bFinished = 1;
        app->m_pCareer->m_cups[0].m_rounds[2].m_nBestScore = 77;
        ASSERT_TRUE(app->SaveGameSetting());
        good = Record();
        app.reset();
        view.reset();
        screen.reset();
    }
    // Offsets of the career and achievements blocks in the record; a cup is 112 bytes, so career +
    // 112 is cup 1's type.
    const size_t career = 176, achievements = 968;
    {
        // Cup 6 is outside the ladder, yet the career and its round 2 result must survive; only
        // the pending flag is cleared.
        std::vector<unsigned char> r = good;
        r[career + 672] = 6;   // current cup 6
        r[career + 752] = 1;   // a result waiting to be judged
        r[achievements + 3] = 1;
        WriteRecord(r);
        Start("es");
        EXPECT_EQ(app->m_pCareer->m_cups[0].m_rounds[2].m_bFinished, 1);
        EXPECT_EQ(app->m_pCareer->m_cups[0].m_rounds[2].m_nBestScore, 77);
        EXPECT_EQ(app->m_pCareer->m_bResultPending, 0);
        const std::vector<unsigned char> after = Record();
        EXPECT_EQ(after[career + 752], 0) << "only the pending flag changed";
        EXPECT_EQ(after[achievements + 3], 1);
        app.reset();
        view.reset();
        screen.reset();
    }
    {
        // A damaged cup type forces a new career, whose icon count restarts at 0 while achievement
        // 7 stays; AddUnlockedIcons then writes 2.
        std::vector<unsigned char> r = good;
        r[career + 112] = 9; // cup 1's type: no career
        r[achievements + 7] = 1;
        r[achievements + 64] = 9; // all nine icons
        WriteRecord(r);
        Start("es");
        EXPECT_EQ(app->m_pCareer->m_cups[0].m_rounds[2].m_bFinished, 0) << "a new career";
        AchievementSave a;
        ASSERT_TRUE(app->m_pSaveLoad->ReadAchievements(a));
        EXPECT_EQ(a.m_nIcons, 0) << "the new career's icons start at none";
        EXPECT_EQ(a.m_bAchievement[7], 1);
        app->AddUnlockedIcons(2);
        ASSERT_TRUE(app->m_pSaveLoad->ReadAchievements(a));
        EXPECT_EQ(a.m_nIcons, 2);
        app.reset();
        view.reset();
        screen.reset();
    }
    {
        // Eleven icons are cut to nine rather than the achievements being dropped.
        std::vector<unsigned char> r = good;
        r[achievements + 7] = 1;
        r[achievements + 64] = 11; // left by an older build
        WriteRecord(r);
        Start("es");
        AchievementSave a;
        ASSERT_TRUE(app->m_pSaveLoad->ReadAchievements(a));
        EXPECT_EQ(a.m_nIcons, 9);
        EXPECT_EQ(a.m_bAchievement[7], 1) << "the earned achievements stay";
    }
}

TEST_F(GLApp, ConfigTextIsTheSecondLinesParentheses)
{
    // The bundle dir is a temp dir holding only config.txt.
    tessim_test::TempDir b;
    bundle = b.path();
    struct Case
    {
        const char* file;
        const char* text;
    };
    // The text is what lies between the second line's '(' and the ')' after it, at most 32
    // characters; with no ')' it is empty, with no '(' it runs from the line start to ')', and a
    // file of one line gives none.
    const Case cases[] = {
        {"first\nver (abc) end\n", "abc"},
        {"first\n()\n", ""},
        {"first\nno close (abc\n", ""},
        {"first\nopen missing) x\n", "open missing"},
        {"first\n(0123456789012345678901234567890123456789)\n", "01234567890123456789012345678901"},
        {"only one line", ""},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(tessim_test::writeAll(b.file("config.txt"), c.file, std::strlen(c.file)));
        // Each start runs with no save record.
        std::remove(docs.file("Tessimsav").c_str());
        Start();
        EXPECT_STREQ(app->m_szConfigText, c.text) << c.file;
        app.reset();
        view.reset();
        screen.reset();
    }
}

TEST_F(GLApp, FramesArePacedAtLeast34MsApart)
{
    Start();
    app->draw();
    const int first = app->m_nFrameCount;
    yields = 0;
    // 16 ms after the first frame, so draw yields 18 times, 1 ms each, until 34 ms have passed.
    clock.advance(16);
    app->draw();
    EXPECT_EQ(app->m_nFrameCount, first + 1);
    EXPECT_EQ(yields, 18) << "the second frame starts 34 ms after the first";
    // Far later: no waiting.
    clock.advance(500);
    yields = 0;
    app->draw();
    EXPECT_EQ(yields, 0);
}

// Waiting for the next frame sleeps once for the time still to go instead of spinning.
TEST_F(GLApp, TheFramePacingSleepsUntilTheNextFrameIsDue)
{
    Start();
    // Without the yield hook the wait goes through the sleep hook, which moves the clock by what
    // was asked.
    app->SetYieldHook(nullptr);
    std::vector<unsigned int> sleeps;
    app->SetSleepHook(
        [this, &sleeps](unsigned int ms)
        {
            sleeps.push_back(ms);
            clock.advance(ms);
        });
    app->draw();
    sleeps.clear();
    const int first = app->m_nFrameCount;
    clock.advance(16);
    app->draw();
    EXPECT_EQ(app->m_nFrameCount, first + 1);
    EXPECT_EQ(sleeps, (std::vector<unsigned int>{18})) << "one sleep to 34 ms after the last frame";
    sleeps.clear();
    clock.advance(500);
    app->draw();
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(GLApp, TheMillisecondClockWrapsAndAWrapRunsTheNextFrameAtOnce)
{
    // 65535 s + 990 ms reads 65535990; one more second plus 5 ms reads 5, matching the millisecond
    // count taken modulo 65536000.
    clock.setTimeOfDayMs(65535LL * 1000 + 990);
    EXPECT_EQ(CTessimApp::GetCurMTime(), 65535990u);
    clock.setTimeOfDayMs(65536LL * 1000 + 5);
    EXPECT_EQ(CTessimApp::GetCurMTime(), 5u);
    clock.setTimeOfDayMs(65535LL * 1000 + 990);
    Start();
    app->draw();
    // The clock now reads lower than at the last frame, and the frame is drawn with no wait.
    clock.setTimeOfDayMs(65536LL * 1000 + 5);
    yields = 0;
    app->draw();
    EXPECT_EQ(yields, 0);
}

TEST_F(GLApp, APauseIsNotCountedAsFrameTime)
{
    Start();
    app->draw();
    clock.advance(40);
    app->draw();
    EXPECT_EQ(app->GetTimeDiff(), 40u);
    clock.advance(10);
    // Pausing 10 ms after the last frame reports a diff of 0; the 5000 ms spent paused are left
    // out of the next frame's 40.
    app->Pause();
    EXPECT_EQ(app->GetTimeDiff(), 0u);
    clock.advance(5000);
    app->Resume();
    clock.advance(30);
    app->draw();
    EXPECT_EQ(app->GetTimeDiff(), 40u) << "10 ms before the pause and 30 after it";
}

TEST_F(GLApp, TheLogoScreenWaitsSixSecondsThenATapOpensTheMenus)
{
    Start();
    app->draw(); // the logo state begins; its first frame counts no time
    CAppStateTradeMark* logo = dynamic_cast<CAppStateTradeMark*>(app->GetCurState());
    ASSERT_NE(logo, nullptr);
    CTouchpad* pad = Root::Get()->m_pTouchpad;
    int tapId = 0;
    // A tap: the touch begins, one 40 ms frame, the touch ends at the same spot, another frame.
    auto tap = [&]
    {
        pad->TouchBegin(TouchParam{&tapId, true, 100, 100});
        clock.advance(40);
        app->draw();
        pad->TouchEnd(TouchParam{&tapId, false, 100, 100});
        clock.advance(40);
        app->draw();
    };
    // Once the logo's time passes 3 s it is on page 1.
    while (logo->m_nTime <= 3000)
    {
        clock.advance(100);
        app->draw();
    }
    EXPECT_EQ(logo->m_nPage, 1);
    tap();
    EXPECT_EQ(StateId(), CTessimApp::APPSTATE_TRADEMARK) << "taps before 6 s do nothing";
    // Frames of 100 ms until the splash is shown, which happens only after 6 s of logo time.
    while (!logo->m_bSplashShown)
    {
        clock.advance(100);
        app->draw();
    }
    EXPECT_GT(logo->m_nTime, 6000);
    tap();
    EXPECT_EQ(StateId(), CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), MenuMain);
    app->draw();
    // One more frame makes the menu state current.
    EXPECT_TRUE(app->IsMenuState());
}

TEST_F(GLApp, OutsideAMatchNoGameAndNoSeatIsFound)
{
    Start();
    app->draw();
    EXPECT_EQ(app->GetCurGame(), nullptr);
    for (int i : {-1, 0, 1, 2})
        EXPECT_EQ(app->GetHumanClient(i), nullptr);
    // Switching multiplayer to mode 1 still finds no human seat while no match runs.
    app->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode = 1;
    EXPECT_EQ(app->GetHumanClient(1), nullptr);
    // The match-control calls do nothing outside a match.
    app->PauseGame();
    app->ResumeGame();
    app->StartTutorial();
    app->ResumeGameFromTutorial();
    app->RestartSingleGame();
    EXPECT_EQ(app->GetCurGame(), nullptr);
}

TEST_F(GLApp, LeavingAMatchFromTheMenusEmptiesTheMessageQueue)
{
    Start();
    ASSERT_NE(app->m_pMessageCenter, nullptr);
    app->m_pMessageCenter->AddMessage(0, 1, 0, 1000, 160, 240, nullptr);
    app->m_pMessageCenter->AddMessage(1, 2, 500, 1000, 160, 240, nullptr);
    ASSERT_EQ(app->m_pMessageCenter->GetMessages().size(), 2u);
    // The static hook reaches the application's message center and empties it.
    CMenu::ClearMessages();
    EXPECT_TRUE(app->m_pMessageCenter->GetMessages().empty());
    // The hook goes with the application, so a later menu never reaches a deleted queue.
    app.reset();
    EXPECT_EQ(CMenu::s_pClearMessages, nullptr);
    // The call must still be harmless with the hook cleared.
    CMenu::ClearMessages();
}
