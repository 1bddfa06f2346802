// The score upload (59) and game-end (60) menus over the online manager and the loopback web service.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "MenuAppFixture.h"
#include "MenuPaint.h"
#include "../Pyrell/AwaitingReply.h"
#include "HeldFrames.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Pyrell/PyrellManager.h"
#include "Pyrell/PyrellRank.h"
#include "TolvexWebService.h"
#include "menus/OnlineConnectionStatus.h"
#include "menus/OnlineUploadScoreMenu.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
class NetOnlineScoreMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = tolvex::settings();
        tolvex::settings().configHost = "127.0.0.1";
        tolvex::settings().configPort = web.port();
        tolvex::settings().documentsDir = documents.path();
        tolvex::settings().configDir = bundle.path();
        const char local[] = "QVD: 1234\r\n";
        ASSERT_TRUE(tessim_test::writeAll(bundle.file("oconf.bar"), local, sizeof local - 1));
        TolvexSereverConfig::Reset();
        clock.setTimeOfDayMs(1765700000000LL);
        COrvane::SetSaveFolder(documents.path());
        m.reset(new tessim_test::MenuApp);
        manager.reset(new PyrellManager);
        m->root.m_pOnlineManager = manager.get();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (manager->m_nConfigState != 2 && std::chrono::steady_clock::now() < end)
            manager->Update();
        ASSERT_EQ(manager->m_nConfigState, 2);
        std::strcpy(manager->m_szUid, "77");
        m->Item(MenuOnlineUploadScore, 0, 0, 60, 300);
        m->Area(MenuOnlineUploadScore, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        for (int i = 0; i < 3; ++i)
            m->Item(MenuOnlineGameEnd, 0, i, 35, 130 + 100 * i);
    }
    void TearDown() override
    {
        m->root.m_pOnlineManager = nullptr;
        m.reset();
        manager.reset();
        COrvane::SetSaveFolder(std::string());
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    COnlineUploadScoreMenu* upload() { return m->Menu<COnlineUploadScoreMenu>(MenuOnlineUploadScore); }
    // One frame of the game: the manager, then the menus; a little real time for the loopback to answer.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            manager->Update();
            m->Idle();
            m->Frame();
            m->host.now += 34;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Frames until the predicate holds: `most` frames at most while no reply of the service is awaited, and
    // as many as it takes while one is, for a minute of real time at most: a service process that the machine
    // starves answers late, which is no fault of the menus.
    bool FramesUntil(const std::function<bool()>& done, int most = 3000)
    {
        return tessim_test::CountedUntil(
            done, [&] { return pyrell_test::AwaitingReply(*manager); }, [&] { Frames(1); }, most);
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService web;
    tessim_test::TempDir documents;
    tessim_test::TempDir bundle;
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    std::unique_ptr<tessim_test::MenuApp> m;
    std::unique_ptr<PyrellManager> manager;
};

TEST_F(NetOnlineScoreMenus, UploadWaitsNinetyFramesShowsTheResultAndLeadsToTheGameEnd)
{
    manager->m_nScoreToUpload = 321;
    m->Open(MenuOnlineUploadScore);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_UPLOADING);
    // The reply comes before the 90th frame (the service is given the real time it takes, without frames of
    // the menu); the menu still waits for that frame.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (manager->m_pRank->m_nUploadState != PyrellRank::UPLOAD_ACCEPTED &&
           std::chrono::steady_clock::now() < end)
    {
        manager->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(manager->m_pRank->m_nUploadState, PyrellRank::UPLOAD_ACCEPTED);
    const int waited = 90 - upload()->m_nCheckCounter;
    Frames(89 - waited);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_UPLOADING);
    Frames(1);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_UPLOADED);
    EXPECT_NE(web.requests().back().find("\"text\": \"g|101|i|1234|u|77|s|321|\""), std::string::npos);
    // Shown for 90 frames, then the game-end menu.
    Frames(89);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineUploadScore);
    Frames(1);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineGameEnd);

    // Its three buttons.
    const int targets[3] = {MenuOnlineCreateJoin, MenuMain, MenuOnlineItem};
    for (int i = 0; i < 3; ++i)
    {
        m->Open(MenuOnlineGameEnd);
        m->Tap(50, 140 + 100 * i);
        m->Settle(20);
        // The online hub and the create-or-join menu may not be part of this build; then the menu stays.
        EXPECT_EQ(m->factory.GetMenuType(), m->factory.GetMenu(targets[i]) ? targets[i] : MenuOnlineGameEnd)
            << i;
    }
}

TEST_F(NetOnlineScoreMenus, RefusedUploadOffersRetryAndAWayOn)
{
    manager->m_nScoreToUpload = -5; // the service refuses a negative score
    m->Open(MenuOnlineUploadScore);
    // Back does nothing while uploading.
    m->Tap(20, 450);
    m->Settle();
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineUploadScore);
    ASSERT_TRUE(
        FramesUntil([&] { return upload()->m_nState == COnlineUploadScoreMenu::STATE_REFUSED; }, 200));
    EXPECT_EQ(upload()->m_bShowBack, 1);

    // Retry: checked after 30 frames this time.
    manager->m_nScoreToUpload = 5;
    upload()->m_nScore = 7;
    m->Tap(70, 310);
    m->Settle(12);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_UPLOADING);
    EXPECT_EQ(upload()->m_bShowBack, 0);
    ASSERT_TRUE(
        FramesUntil([&] { return upload()->m_nState == COnlineUploadScoreMenu::STATE_UPLOADED; }, 200));

    // A refused upload can be left for the game-end menu.
    m->Open(MenuOnlineUploadScore);
    upload()->m_nScore = -1;
    manager->m_nScoreToUpload = -1;
    m->Open(MenuOnlineUploadScore);
    ASSERT_TRUE(
        FramesUntil([&] { return upload()->m_nState == COnlineUploadScoreMenu::STATE_REFUSED; }, 200));
    m->Tap(20, 450);
    m->Settle(20);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineGameEnd);
}

TEST_F(NetOnlineScoreMenus, UploadThatNeverAnswersEndsInTheRetryState)
{
    web.command("delivery fault=silent");
    m->Open(MenuOnlineUploadScore);
    Frames(120);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_UPLOADING);
    m->host.now += COnlineUploadScoreMenu::kUploadTimeoutMs;
    Frames(1);
    EXPECT_EQ(upload()->m_nState, COnlineUploadScoreMenu::STATE_REFUSED);

    // Lost at the transport: refused at once, without waiting for the time-out.
    web.command("delivery fault=cut");
    m->Open(MenuOnlineGameEnd);
    m->Open(MenuOnlineUploadScore);
    ASSERT_TRUE(
        FramesUntil([&] { return upload()->m_nState == COnlineUploadScoreMenu::STATE_REFUSED; }, 200));
}

TEST_F(NetOnlineScoreMenus, LostLobbyConnectionLeadsToTheLoginMenu)
{
    struct Case
    {
        int code;
        int menu;
        int text;
    } cases[] = {{41, MenuOnlineUploadScore, 424},
                 {-2, MenuOnlineUploadScore, 248},
                 {50, MenuOnlineGameEnd, 412},
                 {16464, MenuOnlineGameEnd, 412},
                 {0, MenuOnlineGameEnd, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        m->Open(c.menu);
        CMenu* menu = m->factory.GetCurMenu();
        menu->m_bPanel = 0;
        manager->m_bLobbyLoggedIn = 1;
        manager->m_nErrorCode = c.code;
        menu->UpdateLobbyConnectionStatus();
        if (c.text < 0)
        {
            EXPECT_EQ(menu->m_bPanel, 0);
            EXPECT_EQ(manager->m_bLobbyLoggedIn, 1);
            continue;
        }
        EXPECT_EQ(menu->m_bPanel, 1);
        EXPECT_EQ(menu->m_bLobbyErrorPanel, 1);
        EXPECT_EQ(manager->m_bLobbyLoggedIn, 0);
        EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY);
        EXPECT_EQ(OnlineConnectionStatusText(c.code, c.menu), c.text);
        menu->m_bPanel = 0;
        menu->m_bLobbyErrorPanel = 0;
    }
    // The texts of the other menus.
    struct Text
    {
        int code, menu, text;
    } texts[] = {{41, MenuOnlineItem, 425},    {41, MenuOnlineJoin, 413},        {-2, MenuOnlineItem, 425},
                 {-2, MenuOnlineJoin, 412},    {16464, MenuOrvaneLogin, 414},    {40, MenuOrvaneLogin, 412},
                 {16434, MenuOnlineJoin, 412}, {41, MenuTestServerJoinRoom, 415}};
    for (const Text& t : texts)
        EXPECT_EQ(OnlineConnectionStatusText(t.code, t.menu), t.text) << t.code << " " << t.menu;
}
} // namespace
