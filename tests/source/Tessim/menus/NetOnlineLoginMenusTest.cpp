// The login (17) and password (52) menus over the online manager, the loopback web service and lobby.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "MenuAppFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Network/NetworkEngine.h"
#include "PackLive/CPackLive.h"
#include "Pyrell/PyrellManager.h"
#include "TolvexLobbyServer.h"
#include "TolvexWebService.h"
#include "menus/OnlineLoginMenus.h"
#include "menus/ProfileMenu.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::u16string U(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

class NetOnlineLoginMenus : public ::testing::Test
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
        web.command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobby.port()) + "|");
        m.reset(new tessim_test::MenuApp);
        m->root.m_pNetworkEngine = &engine;
        const std::vector<unsigned char> texts = tessim_test::readAll(TESSIM_BUNDLE_DIR "/en.bin");
        ASSERT_TRUE(m->root.LoadTextFromMemory(texts.data(), texts.size(), static_cast<GameLanguage>(0)));
        manager.reset(new PyrellManager);
        m->root.m_pOnlineManager = manager.get();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (manager->m_nConfigState != 2 && std::chrono::steady_clock::now() < end)
            manager->Update();
        ASSERT_EQ(manager->m_nConfigState, 2);
        for (int i = 0; i < 3; ++i)
            m->Item(MenuOrvaneLogin, 0, i, 54, 270 + 60 * i);
        m->Item(MenuOrvaneLogin, 0, 3, 25, 230);
        m->Area(MenuOrvaneLogin, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        m->Item(MenuOnlineRetrievePassword, 0, 0, 54, 320);
        m->Area(MenuOnlineRetrievePassword, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
    }
    void TearDown() override
    {
        m->root.m_pOnlineManager = nullptr;
        m->root.m_pNetworkEngine = nullptr;
        m.reset();
        manager.reset();
        COrvane::SetSaveFolder(std::string());
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }
    COnlineLoginMenu* login() { return m->Menu<COnlineLoginMenu>(MenuOrvaneLogin); }
    COnlineRetrievePasswordMenu* retrieve()
    {
        return m->Menu<COnlineRetrievePasswordMenu>(MenuOnlineRetrievePassword);
    }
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
    bool FramesUntil(const std::function<bool()>& done, int most = 3000)
    {
        for (int i = 0; i < most && !done(); ++i)
            Frames(1);
        return done();
    }
    void Type(const std::u16string& name, const std::u16string& password)
    {
        login()->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(name.c_str()));
        login()->m_pPasswordBox->SetText(reinterpret_cast<const unsigned short*>(password.c_str()));
    }
    // The login button, then the frames of its click effect.
    void PressLogin()
    {
        m->Tap(60, 280);
        m->Settle(14);
    }
    // The open panel shows this text of the language table.
    static bool PanelIs(const CMenu* menu, int id)
    {
        const unsigned short* want = Root::Get()->GetString(id);
        if (!menu->m_bPanel || !want || !want[0]) return false;
        for (int i = 0; i < CMenu::PANEL_TEXT_LEN - 1; ++i)
        {
            if (menu->m_szPanelText[i] != want[i]) return false;
            if (!want[i]) break;
        }
        return true;
    }
    int Requests(const std::string& part)
    {
        int n = 0;
        for (const std::string& r : web.requests())
            if (r.find(part) != std::string::npos) ++n;
        return n;
    }
    bool Reached(int menu)
    {
        return m->factory.GetMenuType() == menu ||
               (!m->factory.GetMenu(menu) && login()->m_nPhase == COnlineLoginMenu::PHASE_LOGGED_IN);
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService web;
    tessim_test::TolvexLobbyServer lobby;
    tessim_test::TempDir documents;
    tessim_test::TempDir bundle;
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    CNetworkEngine engine;
    std::unique_ptr<tessim_test::MenuApp> m;
    std::unique_ptr<PyrellManager> manager;
};

TEST_F(NetOnlineLoginMenus, TypedLoginReachesTheLobbySetsTheUserStateAndOpensTheHub)
{
    m->Open(MenuOrvaneLogin);
    EXPECT_EQ(login()->m_nPhase, COnlineLoginMenu::PHASE_FORM);
    Type(u"alice", u"secret");
    // Remember on: the check box toggles.
    m->Tap(30, 240);
    m->Settle(14);
    EXPECT_EQ(login()->m_bRemember, 1);
    PressLogin();
    EXPECT_NE(login()->m_nPhase, COnlineLoginMenu::PHASE_FORM);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOnlineItem); }));
    EXPECT_TRUE(manager->m_bLobbyLoggedIn);
    // The login carried the client number and language, then the user state 3 followed.
    EXPECT_EQ(Requests("\"text\": \"f|15|"), 1);
    EXPECT_EQ(Requests("|a|3|"), 1);
    EXPECT_EQ(Requests("f|77|"), 0);
    // The waiting sound once, then the logged-in sound.
    int waiting = 0;
    for (const auto& e : m->host.sound.effects)
        waiting += e.first == 8;
    EXPECT_LE(waiting, 1);
    char name[64] = {}, password[64] = {};
    ASSERT_TRUE(CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr));
    EXPECT_STREQ(name, "alice");
}

TEST_F(NetOnlineLoginMenus, StoredLoginAndStartModesProceedWithoutATouchAndOnlyInvitationsSendAMessage)
{
    struct Case
    {
        int mode;
        bool message;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CPackLive::SaveVnUserInfo(true, "alice", "secret");
        web.command("clear");
        m->app.m_nAutoStartMode = c.mode;
        char inviter[] = "bob";
        m->app.m_pInviterName = inviter;
        m->Open(MenuOrvaneLogin);
        // Remembered: the form is filled and the login starts at once.
        EXPECT_EQ(login()->m_nPhase, COnlineLoginMenu::PHASE_LOGGING_IN);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOnlineItem); }));
        EXPECT_EQ(Requests("f|77|"), c.message ? 1 : 0);
        if (c.message)
        {
            // The invited player reads who invites to which game; the message goes to the invited player.
            EXPECT_EQ(Requests("|o|alice invite you to play "), 1);
            EXPECT_EQ(Requests("|n|bob|"), 1);
            EXPECT_EQ(Requests("|o|bob invite"), 0);
        }
        m->app.m_pInviterName = nullptr;
        m->Open(MenuMain);
        manager->m_lobby->mpDisconnect();
        manager->m_bLobbyLoggedIn = 0;
    }
}

TEST_F(NetOnlineLoginMenus, FieldsAreCheckedBeforeAnythingIsSent)
{
    const std::u16string fifteen = U("abcdefghijklmno");
    std::u16string wide(15, u'\u00e9'); // 15 characters, 30 bytes in UTF-8
    std::u16string longPaste(200, u'x');
    struct Case
    {
        std::u16string name, password;
        int panel; // 0: the login is sent
    } cases[] = {
        {u"", u"", 288},
        {u"alice", u"", 288},
        {u"", u"secret", 288},
        {fifteen, u"secret", 0},
        {fifteen + u"p", u"secret", 404},
        {u"alice", fifteen + u"p", 404},
        {longPaste, u"secret", 404},
        {wide, u"secret", 404},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panel);
        web.command("clear");
        m->Open(MenuOrvaneLogin);
        Type(c.name, c.password);
        PressLogin();
        if (c.panel)
        {
            EXPECT_EQ(login()->m_nPhase, COnlineLoginMenu::PHASE_FAILED);
            EXPECT_TRUE(PanelIs(login(), c.panel));
            Frames(3);
            EXPECT_EQ(Requests("f|15|"), 0);
            // The panel's tap after its lock leads back to the multiplayer menu.
            m->host.now += 1100;
            m->Tap(160, 240);
            m->Settle(4);
            EXPECT_EQ(m->factory.GetMenuType(), MenuMPSetting);
        }
        else
        {
            EXPECT_TRUE(FramesUntil([&] { return Requests("f|15|") == 1; }, 300));
            EXPECT_STREQ(manager->m_szUserName, "abcdefghijklmno");
            // The service does not know the name: its refusal opens the failure panel.
            EXPECT_TRUE(
                FramesUntil([&] { return login()->m_nPhase == COnlineLoginMenu::PHASE_FAILED; }, 300));
        }
    }
}

TEST_F(NetOnlineLoginMenus, ServiceErrorsOpenTheirPanelsAndForgetTheRememberChoice)
{
    struct Case
    {
        const char* reply; // empty: the service's own answer to a wrong password
        int panel;
    } cases[] = {{"f|15|r|e|67|", 426}, {"f|15|r|e|49|", 427}, {"f|15|r|e|101|", 416}, {"", 404}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panel);
        web.command(std::string("reply 15") + (c.reply[0] ? " " : "") + c.reply);
        m->Open(MenuOrvaneLogin);
        Type(u"alice", c.reply[0] ? u"secret" : u"wrong");
        login()->m_bRemember = 1;
        PressLogin();
        ASSERT_TRUE(FramesUntil([&] { return login()->m_nPhase == COnlineLoginMenu::PHASE_FAILED; }, 500));
        EXPECT_EQ(manager->m_bRemember, 0);
        EXPECT_TRUE(PanelIs(login(), c.panel));
        bool failSound = false;
        for (const auto& e : m->host.sound.effects)
            failSound |= e.first == 32;
        EXPECT_TRUE(failSound);
    }
    web.command("reply 15");
}

TEST_F(NetOnlineLoginMenus, BackClearsTheStartAndLeadsToTheMultiplayerMenu)
{
    m->app.m_nAutoStartMode = 2;
    m->app.m_bEnterLeaderBoard = 1;
    m->Open(MenuOrvaneLogin);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(m->factory.GetMenuType(), MenuMPSetting);
    EXPECT_EQ(m->app.m_nAutoStartMode, 0);
    EXPECT_EQ(m->app.m_bEnterLeaderBoard, 0);
}

TEST_F(NetOnlineLoginMenus, PasswordRetrievalSendsOnlyAValidNameAndReportsTheResult)
{
    struct Case
    {
        std::u16string name;
        bool sent;
        int phase;
    } cases[] = {{u"alice", true, COnlineRetrievePasswordMenu::PHASE_SENT},
                 {u"nobody", true, COnlineRetrievePasswordMenu::PHASE_FAILED},
                 {u"", false, COnlineRetrievePasswordMenu::PHASE_FAILED},
                 {U("abcdefghijklmnop"), false, COnlineRetrievePasswordMenu::PHASE_FAILED}};
    for (const Case& c : cases)
    {
        web.command("clear");
        m->Open(MenuOnlineRetrievePassword);
        retrieve()->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(c.name.c_str()));
        m->Tap(60, 330);
        m->Settle(14);
        ASSERT_TRUE(FramesUntil([&] { return retrieve()->m_bPanel != 0; }, 500));
        EXPECT_EQ(retrieve()->m_nPhase, c.phase);
        EXPECT_TRUE(PanelIs(retrieve(), c.phase == COnlineRetrievePasswordMenu::PHASE_SENT ? 286 : 287));
        EXPECT_EQ(Requests("f|52|"), c.sent ? 1 : 0);
        // The panel closes back to the input.
        m->host.now += 1100;
        m->Tap(160, 240);
        m->Settle(4);
        EXPECT_EQ(retrieve()->m_nPhase, COnlineRetrievePasswordMenu::PHASE_INPUT);
    }
    // Without the service nothing is sent: the failure panel.
    web.command("clear");
    TolvexSereverConfig::Reset();
    manager->m_nConfigState = 0;
    tolvex::settings().configPort = 1;
    m->Open(MenuOnlineRetrievePassword);
    retrieve()->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"alice"));
    m->Tap(60, 330);
    m->Settle(14);
    EXPECT_EQ(retrieve()->m_nResult, PyrellManager::ERROR_NETWORK);
    EXPECT_EQ(Requests("f|52|"), 0);
    // Back returns to the login.
    m->host.now += 1100;
    m->Tap(160, 240);
    m->Settle(4);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOrvaneLogin);
}
} // namespace
