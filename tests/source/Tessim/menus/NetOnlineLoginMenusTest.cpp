// The login (17) and password (52) menus over the online manager, the loopback web service and lobby.
#include "OnlineMenuFixture.h"
#include "AppState/AppStateLive.h"

namespace
{
using tessim_test::U;

// Adds nothing to OnlineMenuFixture, which supplies m, manager, web, lobby, Type, PressLogin,
// Requests and FramesUntil; it gives the login tests their own suite, and NetOnlineHubMenus below
// builds on it.
class NetOnlineLoginMenus : public tessim_test::OnlineMenuFixture
{
};

TEST_F(NetOnlineLoginMenus, TypedLoginReachesTheLobbySetsTheUserStateAndOpensTheHub)
{
    m->Open(MenuOrvaneLogin);
    EXPECT_EQ(login()->m_nPhase, COnlineLoginMenu::PHASE_FORM);
    Type(u"alice", u"secret");
    // Remember on: the check box toggles.
    m->Tap(30, 240);
    // The frames let the tap on the check box take effect before m_bRemember is read.
    m->Settle(14);
    EXPECT_EQ(login()->m_bRemember, 1);
    PressLogin();
    // The phase leaves the form at once on the press, before any frame has run, so the login
    // starts inside PressLogin's tap handling.
    EXPECT_NE(login()->m_nPhase, COnlineLoginMenu::PHASE_FORM);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOnlineItem); }));
    EXPECT_TRUE(manager->m_bLobbyLoggedIn);
    // The login carried the client number and language, then the user state 3 followed.
    EXPECT_EQ(Requests("\"text\": \"f|15|"), 1);
    EXPECT_EQ(Requests("|a|3|"), 1);
    // No start mode is set here, and the start-mode test below shows that only modes 1 and 3 send
    // this message.
    EXPECT_EQ(Requests("f|77|"), 0);
    // The waiting sound once, then the logged-in sound.
    int waiting = 0;
    for (const auto& e : m->host.sound.effects)
        waiting += e.first == 8;
    // EXPECT_LE accepts zero or one plays of effect 8; only a repeat fails.
    EXPECT_LE(waiting, 1);
    char name[64] = {}, password[64] = {};
    // The remember box ticked above made the login store its credentials; only the stored name is
    // checked, in 64-byte buffers.
    ASSERT_TRUE(CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr));
    EXPECT_STREQ(name, "alice");
}

TEST_F(NetOnlineLoginMenus, InvitationGoesStraightToTheHubOnlyWhenLoggedInToTheLobby)
{
    // The app is set to the menu state with its menu resources marked loaded before each start is
    // asked for.
    m->app.m_nAppState = CTessimApp::APPSTATE_MENU;
    m->app.m_bMenuResLoaded = 1;
    // Not logged in: by way of the main menu.
    m->Open(MenuOrvaneLogin);
    autoStartGame(2, "bob");
    m->Idle();
    // Without a lobby login the start is not dropped: the main menu opens and the mode and inviter
    // stay set.
    EXPECT_EQ(m->factory.GetMenuType(), MenuMain);
    EXPECT_EQ(m->app.m_nAutoStartMode, 2);
    EXPECT_STREQ(m->app.m_pInviterName, "bob");
    // Cleared so that reopening the login menu does not act on this start again.
    m->app.m_nAutoStartMode = 0;

    m->Open(MenuOrvaneLogin);
    Type(u"alice", u"secret");
    PressLogin();
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOnlineItem); }));
    ASSERT_TRUE(manager->m_bLobbyLoggedIn);
    m->Open(MenuMain);
    autoStartGame(2, "bob");
    m->Idle();
    // The same start, once the lobby login is held, skips the main menu and opens the hub
    // directly.
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineItem);
    EXPECT_EQ(m->app.m_nAutoStartMode, 2);
    m->app.m_nAutoStartMode = 0;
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
        // Credentials stored with remember on make the login menu log in as soon as it opens,
        // without typing or a tap.
        CPackLive::SaveVnUserInfo(true, "alice", "secret");
        // Clearing the service's record makes the request counts below cover this case alone.
        web.command("clear");
        m->app.m_nAutoStartMode = c.mode;
        char inviter[] = "bob";
        // The inviter pointer refers to this loop's local array, so it is reset to nullptr before
        // the array leaves scope at the end of each case.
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
        // The lobby is disconnected and the flag cleared so that the next case logs in again from
        // the start.
        manager->m_lobby->mpDisconnect();
        manager->m_bLobbyLoggedIn = 0;
    }
}

TEST_F(NetOnlineLoginMenus, FieldsAreCheckedBeforeAnythingIsSent)
{
    // Fifteen ASCII letters, the longest name that the cases below accept.
    const std::u16string fifteen = U("abcdefghijklmno");
    std::u16string wide(15, u'\u00e9'); // 15 characters, 30 bytes in UTF-8
    // A 200-character paste must also be refused, not shortened to fit.
    std::u16string longPaste(200, u'x');
    struct Case
    {
        std::u16string name, password;
        // The remaining values are the text numbers of the failure panels: 288 for an empty field,
        // and 404 for a field that is too long.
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
    // Fifteen plain letters pass while fifteen two-byte letters fail, so the length check counts
    // more than characters.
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
            // Three more frames still show no login request, so a refused form sends nothing later
            // either.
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
            // The accepted name reaches the manager unchanged; the service refuses it only
            // afterwards.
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
        const char16_t* name;
        const char16_t* password;
        // The empty reply lets the service give its own answer, so an unknown name and a wrong
        // password are refused by the service itself.
        const char* reply; // empty: the service's own answer
        int panel;
    } cases[] = {{u"nobody", u"secret", "", 426},
                 {u"alice", u"wrong", "", 427},
                 {u"alice", u"secret", "f|15|r|e|101|", 416},
                 {u"alice", u"secret", "f|15|r|e|12|", 404}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panel);
        web.command(std::string("reply 15") + (c.reply[0] ? " " : "") + c.reply);
        m->Open(MenuOrvaneLogin);
        Type(c.name, c.password);
        // Remember is set directly on the menu after typing, so the check below shows that the
        // failure cleared it in the manager.
        login()->m_bRemember = 1;
        PressLogin();
        ASSERT_TRUE(FramesUntil([&] { return login()->m_nPhase == COnlineLoginMenu::PHASE_FAILED; }, 500));
        EXPECT_EQ(manager->m_bRemember, 0);
        EXPECT_TRUE(PanelIs(login(), c.panel));
        bool failSound = false;
        // Any play of effect 32 recorded by the host counts.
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
    // The back area's point; both start flags are cleared along with the return.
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
        int panel;
    } cases[] = {{u"alice", true, COnlineRetrievePasswordMenu::PHASE_SENT, 286},
                 {u"nobody", true, COnlineRetrievePasswordMenu::PHASE_FAILED, 426},
                 {u"", false, COnlineRetrievePasswordMenu::PHASE_FAILED, 287},
                 {U("abcdefghijklmnop"), false, COnlineRetrievePasswordMenu::PHASE_FAILED, 287}};
    for (const Case& c : cases)
    {
        web.command("clear");
        m->Open(MenuOnlineRetrievePassword);
        // The box takes unsigned short text, so the UTF-16 string is reinterpreted as it is
        // passed.
        retrieve()->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(c.name.c_str()));
        m->Tap(60, 330);
        m->Settle(14);
        ASSERT_TRUE(FramesUntil([&] { return retrieve()->m_bPanel != 0; }, 500));
        EXPECT_EQ(retrieve()->m_nPhase, c.phase);
        EXPECT_TRUE(PanelIs(retrieve(), c.panel));
        EXPECT_EQ(Requests("f|52|"), c.sent ? 1 : 0);
        // The panel closes back to the input.
        m->host.now += 1100;
        m->Tap(160, 240);
        m->Settle(4);
        // Closing any panel, success or failure, returns the menu to its input phase.
        EXPECT_EQ(retrieve()->m_nPhase, COnlineRetrievePasswordMenu::PHASE_INPUT);
    }
    // Without the service nothing is sent: the failure panel.
    web.command("clear");
    TolvexSereverConfig::Reset();
    manager->m_nConfigState = 0;
    // After the configuration is reset and its state set back to 0, its port is set to 1, so the
    // retrieval gets a network error instead of a request.
    tolvex::settings().configPort = 1;
    m->Open(MenuOnlineRetrievePassword);
    retrieve()->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"alice"));
    m->Tap(60, 330);
    m->Settle(14);
    EXPECT_EQ(retrieve()->m_nResult, PyrellManager::ERROR_NETWORK);
    EXPECT_EQ(Requests("f|52|"), 0);
    // Back returns to the login.
    m->host.now += 1100;
    // The first tap closes the failure panel; only the second, on the back area, leaves the menu.
    m->Tap(160, 240);
    m->Settle(4);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOrvaneLogin);
}

class NetOnlineHubMenus : public NetOnlineLoginMenus
{
protected:
    // Adds a logged-in identity and the touch layout of the hub and of the create-or-join menu to
    // the login fixture.
    void SetUp() override
    {
        NetOnlineLoginMenus::SetUp();
        // Without the bundle the login's set-up skips the test and makes no manager.
        if (IsSkipped() || HasFatalFailure()) return;
        std::strcpy(manager->m_szUid, "77");
        std::strcpy(manager->m_szUserName, "alice");
        // The taps below at x 70, 130 and 190, y 370, fall just past items 1, 2 and 3 placed at x
        // 60, 120 and 180.
        for (int i = 0; i < 5; ++i)
            m->Item(MenuOnlineItem, 0, i, i * 60, 360);
        // The back area spans 10..60 by 437..477, which holds the taps at (20, 450) used
        // throughout.
        m->Area(MenuOnlineItem, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
        m->Item(MenuOnlineCreateJoin, 0, 0, 60, 155);
        // The taps at y 165 and y 300 fall on these two items: the test below shows 165 makes the
        // player host and 300 a guest.
        m->Item(MenuOnlineCreateJoin, 0, 1, 60, 290);
    }
    COnlineItemMenu* hub() { return m->Menu<COnlineItemMenu>(MenuOnlineItem); }
    // The hub counts as settled once no rank request is pending.
    bool Settled() { return !hub()->m_bRequestPending; }
    // Replaces the rank list with n rows ranked 1..n and named p0, p1 and so on, so paging can be
    // tested without the service.
    void SetRows(int n)
    {
        PyrellRank* rank = manager->m_pRank;
        rank->ClearRows();
        for (int i = 0; i < n; ++i)
        {
            GameRankInfo* row = new GameRankInfo;
            row->rank = i + 1;
            std::snprintf(row->name, sizeof row->name, "p%d", i);
            rank->m_rows.push_back(row);
        }
    }
};

TEST_F(NetOnlineHubMenus, FormatAmountGroupsByLanguage)
{
    struct Case
    {
        int n, language;
        const char* text;
    } cases[] = {
        {1234, 0, "1,234"},        {1234, 1, "1234"},    {12345, 1, "12 345"},
        {9999, 2, "9999"},         {999, 0, "999"},      {-999, 0, "-999"},
        {1234567, 3, "1.234.567"}, {-1234, 0, "-1,234"}, {-12345, 1, "-12345"},
        {1000000, 4, "1 000 000"}, {0, 0, "0"},
    };
    for (const Case& c : cases)
    {
        char buf[32];
        COnlineItemMenu::FormatAmount(buf, sizeof buf, c.n, c.language);
        EXPECT_STREQ(buf, c.text) << c.n << " " << c.language;
    }
    // "123,456" is cut to the four-byte buffer, leaving three characters and the terminator:
    // "123".
    char small[4];
    COnlineItemMenu::FormatAmount(small, sizeof small, 123456, 0);
    EXPECT_STREQ(small, "123");
}

TEST_F(NetOnlineHubMenus, EntryAsksAroundThePlayerAndFallsBackToTheTop)
{
    m->Open(MenuOnlineItem);
    EXPECT_TRUE(hub()->m_bRequestPending);
    EXPECT_TRUE(hub()->m_bAroundMode);
    // Without a score nobody is around the player: the top 100 are asked instead and drawn when they come.
    ASSERT_TRUE(FramesUntil([&] { return Settled(); }, 500));
    EXPECT_FALSE(hub()->m_bAroundMode);
    EXPECT_TRUE(FramesUntil([&] { return Requests("g|112|") == 1; }, 300));
    EXPECT_TRUE(hub()->m_bButtonsEnabled);
    ASSERT_TRUE(FramesUntil([&] { return manager->m_pRank->m_rows.size() == 2; }, 500));
    // The service's top list holds two rows, "ann" first.
    EXPECT_STREQ(manager->m_pRank->m_rows[0]->name, "ann");

    // With a score: the player's row is the fifth shown, or the list starts at the top.
    manager->m_pRank->SendUploadScore(250);
    ASSERT_TRUE(FramesUntil([&] { return manager->m_pRank->m_nUploadState == PyrellRank::UPLOAD_ACCEPTED; }));
    m->Tap(70, 370); // the around button
    m->Settle(14);
    EXPECT_FALSE(hub()->m_bButtonsEnabled);
    ASSERT_TRUE(FramesUntil([&] { return Settled(); }, 500));
    EXPECT_TRUE(hub()->m_bAroundMode);
    ASSERT_NE(manager->m_pRank->m_pOwnRow, nullptr);
    EXPECT_EQ(manager->m_pRank->m_pOwnRow->rank, 2);
    // The player's own rank is 2, at index 1; making it the fifth row would need a first row of
    // -3, so the list starts at 0.
    EXPECT_EQ(hub()->m_nFirstRow, 0);
}

TEST_F(NetOnlineHubMenus, PagingStopsAtTheLastTenRows)
{
    m->Open(MenuOnlineItem);
    ASSERT_TRUE(FramesUntil([&] { return Settled(); }, 500));
    Frames(20);
    SetRows(25);
    // Page down moves ten rows until the last ten are shown: 0, then 10, then 15 for 25 rows, and
    // 15 again once at the end.
    const int firsts[] = {10, 15, 15};
    for (int want : firsts)
    {
        m->Tap(190, 370); // page down
        m->Settle(14);
        EXPECT_EQ(hub()->m_nFirstRow, want);
    }
    m->Tap(130, 370); // page up
    m->Settle(14);
    // Page up moves back ten rows and stops at 0: 15, then 5, then 0.
    EXPECT_EQ(hub()->m_nFirstRow, 5);
    m->Tap(130, 370);
    m->Settle(14);
    EXPECT_EQ(hub()->m_nFirstRow, 0);
}

TEST_F(NetOnlineHubMenus, SlowReleaseFlipsOnlyPastTwoThirds)
{
    m->Open(MenuOnlineItem);
    ASSERT_TRUE(FramesUntil([&] { return Settled(); }, 500));
    struct Case
    {
        int distance, page; // page after the slide, from page 0
    } cases[] = {{200, 0}, {213, 1}, {-200, 0}, {-213, 1}, {3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        hub()->m_nPage = 0;
        // A rightward slide starts at x 50 and a leftward one at x 280, so the finger stays on the
        // screen.
        const int start = c.distance > 0 ? 50 : 280;
        m->Down(start, 200);
        m->Frame();
        for (int k = 1; k <= 10; ++k)
        {
            m->Move(start + c.distance * k / 10, 200);
            m->Frame();
        }
        // Held still: a slow release.
        m->Move(start + c.distance, 200);
        m->Frame();
        m->Up();
        m->Frame();
        // Up to 200 single settles let the page finish snapping back or across to idle.
        for (int k = 0; k < 200 && hub()->m_nDragState != COnlineItemMenu::DRAG_IDLE; ++k)
            m->Settle(1);
        EXPECT_EQ(hub()->m_nDragState, COnlineItemMenu::DRAG_IDLE);
        EXPECT_EQ(hub()->m_nPage, c.page);
        EXPECT_EQ(hub()->m_nPageOffset, 0);
    }
}

TEST_F(NetOnlineHubMenus, StartModesGoOnToCreateOrJoinAndBackLeavesTheLobby)
{
    struct Case
    {
        int mode, host;
    } cases[] = {{1, 1}, {2, 0}, {3, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m->app.m_bHost = 1 - c.host;
        m->app.m_nAutoStartMode = c.mode;
        m->Open(MenuOnlineItem);
        Frames(3);
        EXPECT_EQ(m->app.m_bHost, c.host);
        const int next = c.host ? MenuOnlineCreateRoom : MenuOnlineJoin;
        // If the factory has no menu of the next type, the hub stays on create-or-join.
        if (m->factory.GetMenu(next))
            EXPECT_EQ(m->factory.GetMenuType(), next);
        else
            EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineCreateJoin);
    }
    m->app.m_nAutoStartMode = 0;
    // Create and join by hand.
    m->Open(MenuOnlineCreateJoin);
    m->Tap(70, 300);
    m->Settle(14);
    EXPECT_EQ(m->app.m_bHost, 0);
    m->Open(MenuOnlineCreateJoin);
    m->Tap(70, 165);
    m->Settle(14);
    EXPECT_EQ(m->app.m_bHost, 1);
    // Back from 29 to the hub; the hub's back goes to the multiplayer menu.
    m->Open(MenuOnlineCreateJoin);
    m->Tap(20, 450);
    m->Settle(14);
    // The back area of the create-or-join menu is added only after the first back tap; the tap
    // after it must reach the hub.
    m->Area(MenuOnlineCreateJoin, 0, 10, 437, 50, 40, CMenu::AREA_BACK, 0);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(m->factory.GetMenuType(), MenuOnlineItem);
    m->Tap(20, 450);
    m->Settle(14);
    EXPECT_EQ(m->factory.GetMenuType(), MenuMPSetting);
}

TEST_F(NetOnlineHubMenus, LostLobbyOnTheHubShowsItsTextAndTheNextTapLeadsToTheLogin)
{
    struct Case
    {
        int error, text; // text 0: nothing happens
    } cases[] = {{41, 425}, {-2, 425}, {16464, 412}, {50, 412}, {40, 412}, {16434, 412}, {0, 0}, {12, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        m->Open(MenuOnlineItem);
        ASSERT_TRUE(FramesUntil([&] { return Settled(); }, 500));
        // The login is set after the hub settles, so clearing it on an error is seen after the two
        // settles.
        manager->m_bLobbyLoggedIn = 1;
        manager->m_nErrorCode = c.error;
        m->Settle(2);
        if (!c.text)
        {
            EXPECT_FALSE(hub()->m_bPanel);
            EXPECT_TRUE(manager->m_bLobbyLoggedIn);
            continue;
        }
        EXPECT_TRUE(PanelIs(hub(), c.text));
        EXPECT_FALSE(manager->m_bLobbyLoggedIn);
        EXPECT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY);
        m->host.now += 1100;
        m->Tap(160, 240);
        m->Settle(4);
        EXPECT_EQ(m->factory.GetMenuType(), MenuOrvaneLogin);
        m->Open(MenuMain);
    }
}

// Scripted draws for GenerateColor: each call takes the next value from the eight-entry ring and
// clamps it to [a, b], so a scripted 3 in a range of 0..2 gives 2.
int g_draws[8];
int g_drawn;
int Scripted(int a, int b)
{
    const int v = g_draws[g_drawn++ % 8];
    return v < a ? a : v > b ? b : v;
}

TEST(OnlineRoomDescription, ColoursByModeAndTheDescriptionRoundTrip)
{
    struct Case
    {
        int mode;
        int draws[3];
        int colours[4];
        const char* text;
    } cases[] = {
        {2, {0}, {5, 4, 255, 255}, "alice&2&1&fe``"},
        {2, {1}, {4, 5, 255, 255}, "alice&2&2&ef``"},
        {1, {1}, {1, 2, 3, 0}, "alice&1&3&bcda"},
        {1, {3}, {3, 0, 1, 2}, "alice&1&4&dabc"},
        // seat 3 takes pool[0] (pool becomes 3 1 2), seat 2 pool[2], seat 1 pool[0]: 1 3 2 0
        {0, {0, 2, 0}, {1, 3, 2, 0}, "alice&0&5&bdca"},
        {3, {3, 2, 1}, {0, 1, 2, 3}, "alice&3&6&abcd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        g_drawn = 0;
        for (int i = 0; i < 3; ++i)
            g_draws[i] = c.draws[i];
        int colours[4];
        OnlineRoom::GenerateColor(c.mode, colours, Scripted);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colours[i], c.colours[i]) << i;
        char text[64];
        // The digit after the second '&': in "alice&2&1&fe``", index 8 is '1'. This works only
        // because the name has five letters and the mode one digit.
        const int timer = c.text[8] - '0';
        ASSERT_TRUE(OnlineRoom::MakeDescription(text, sizeof text, "alice", c.mode, timer, colours));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(OnlineRoom::GetGameMode(text), c.mode);
        EXPECT_EQ(OnlineRoom::GetPieceTimer(text), timer);
        // Modes 1 and 2 are two-player rooms (volume 2), and the rest hold four.
        EXPECT_EQ(OnlineRoom::GetLobbyVolume(text), c.mode == 1 || c.mode == 2 ? 2 : 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(OnlineRoom::GetPlayerColor(text, i) - 'a', c.colours[i] == 255 ? -1 : c.colours[i]);
    }
    // Every permutation drawn for the four-colour modes holds each colour once.
    for (int seed = 0; seed < 24; ++seed)
    {
        g_drawn = 0;
        g_draws[0] = seed % 4;
        g_draws[1] = seed / 4 % 3;
        g_draws[2] = seed / 12;
        int colours[4];
        OnlineRoom::GenerateColor(0, colours, Scripted);
        int seen = 0;
        for (int v : colours)
            seen |= 1 << v;
        // Bits 0 to 3 all set: each of the four colours is used exactly once.
        EXPECT_EQ(seen, 15);
    }
    // What a guest reads of short or odd descriptions.
    struct Read
    {
        const char* text;
        int mode, volume, seat3, timer;
    } reads[] = {{"", -1, 0, -1, -1},
                 {"bob", -1, 0, -1, -1},
                 {"bob&&0&abcd", -1, 0, 'd', -1},
                 {"bob&1&0&ab", 1, 2, -1, -1},
                 {"bob&x&0&abcd", -1, 0, 'd', -1},
                 {"bob&3&0", 3, 4, -1, -1},
                 // A sign or a space is no mode (a negative one would pass for the "none" of -1 and below).
                 {"bob&-5&0&abcd", -1, 0, 'd', -1},
                 {"bob& 2&0&ab", -1, 0, -1, -1},
                 {"bob&+1&0&ab", -1, 0, -1, -1},
                 // Only the menu's turn times are taken from another player's room.
                 {"bob&1&6&ab", 1, 2, -1, 6},
                 {"bob&1&7&ab", 1, 2, -1, -1},
                 {"bob&1&-3&ab", 1, 2, -1, -1},
                 {"bob&1& 2&ab", 1, 2, -1, -1}};
    for (const Read& r : reads)
    {
        EXPECT_EQ(OnlineRoom::GetGameMode(r.text), r.mode) << r.text;
        EXPECT_EQ(OnlineRoom::GetPieceTimer(r.text), r.timer) << r.text;
        EXPECT_EQ(OnlineRoom::GetLobbyVolume(r.text), r.volume) << r.text;
        EXPECT_EQ(OnlineRoom::GetPlayerColor(r.text, 3), r.seat3) << r.text;
    }
    EXPECT_EQ(OnlineRoom::GetGameMode(nullptr), -1);
    char small[8];
    int colours[4] = {0, 1, 2, 3};
    // "alice&0&3&abcd" needs 14 characters and a terminator, more than 8 bytes, so MakeDescription
    // refuses it.
    EXPECT_FALSE(OnlineRoom::MakeDescription(small, sizeof small, "alice", 0, 3, colours));
}

TEST_F(NetOnlineHubMenus, RoomSettingsCycleAndCreateTheRoomInTheLobby)
{
    ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
    ASSERT_EQ(manager->SendLogin(), 1);
    ASSERT_TRUE(FramesUntil([&] { return manager->m_bLobbyLoggedIn != 0; }, 3000));
    // The game-mode area covers y 155..217 (tap at 170), the turn-time area 235..297 (tap at 250),
    // and the create item sits at (107, 320) (tap at 120, 330).
    m->Area(MenuOnlineCreateRoom, 0, 31, 155, 258, 62, CMenu::AREA_PRESS, 0);
    m->Area(MenuOnlineCreateRoom, 0, 31, 235, 258, 62, CMenu::AREA_PRESS, 1);
    m->Item(MenuOnlineCreateRoom, 0, 2, 107, 320);
    ModeSetting& s = m->app.m_ModeSetting[PLAYTYPE_MULTI];
    s.m_eGameMode = 1;
    s.m_ePieceTimer = 6;
    m->Open(MenuOnlineCreateRoom);
    m->Tap(100, 250); // the turn time: 6 gives 1, never 0
    m->Settle(2);
    EXPECT_EQ(s.m_ePieceTimer, 1);
    // Each tap moves the mode forward one step from 1, wrapping after 3: 2, 3, 0, 1.
    for (int want : {2, 3, 0, 1})
    {
        m->Tap(100, 170);
        m->Settle(2);
        EXPECT_EQ(s.m_eGameMode, want);
    }
    m->Tap(120, 330);
    m->Settle(14);
    auto* create = m->Menu<COnlineCreatRoomMenu>(MenuOnlineCreateRoom);
    // The menu stays in its creating state until the lobby answers.
    EXPECT_TRUE(create->m_bCreating);
    ASSERT_TRUE(FramesUntil([&] { return !create->m_bCreating; }, 3000));
    // The room's creator takes seat 0.
    EXPECT_EQ(manager->m_nOwnSeat, 0);
    // A two-player room of mode 1: the seats' colours are a rotation of the four.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->m_nSeatColour[i], (manager->m_nSeatColour[0] + i) % 4);
    // The room's description tells the guests its mode and turn time ("alice&1&1&" in hex).
    int described = 0;
    for (const auto& r : lobby.requests())
        if (r.first == 11 && r.second.find("616c6963652631263126") != std::string::npos) ++described;
    EXPECT_EQ(described, 1);
}

TEST_F(NetOnlineHubMenus, RoomListWithoutRoomsSaysSoAndRefreshesEveryThirtySeconds)
{
    ASSERT_TRUE(manager->SetLoginCredentials("alice", "secret"));
    ASSERT_EQ(manager->SendLogin(), 1);
    ASSERT_TRUE(FramesUntil([&] { return manager->m_bLobbyLoggedIn != 0; }, 3000));
    m->Open(MenuOnlineJoin);
    auto* join = m->Menu<COnlineJoinMenu>(MenuOnlineJoin);
    EXPECT_TRUE(join->m_bWaitingList);
    ASSERT_TRUE(FramesUntil([&] { return !join->m_bWaitingList; }, 3000));
    EXPECT_TRUE(PanelIs(join, 418));
    // With no rooms there is no room for the first row, and the panel shows text 418.
    EXPECT_EQ(join->RoomOfRow(0), nullptr);
    const unsigned listed = join->m_nListTime;
    m->host.now = listed + 29990;
    Frames(1);
    // At 29 990 ms the list is not refreshed; at 30 000 ms it is refreshed and the menu waits for
    // a new list.
    EXPECT_EQ(join->m_nListTime, listed);
    m->host.now = listed + 30000;
    Frames(1);
    EXPECT_NE(join->m_nListTime, listed);
    EXPECT_TRUE(join->m_bWaitingList);
}
} // namespace
