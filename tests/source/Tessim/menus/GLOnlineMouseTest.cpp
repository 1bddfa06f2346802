// The online menus in a window, used with the mouse against the loopback web service and lobby server: the
// game's own view and delegate on the window back-end, mouse clicks pushed as the window system delivers
// them, from the main menu through the login, the hub, a room of one's own with its friends, and the room
// list to a guest's room. Runs where a display is (a private Xvfb one under CTest).
#include "Common/Root.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "MenuFactory.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Pyrell/PyrellManager.h"
#include "../Pyrell/AwaitingReply.h"
#include "../Pyrell/SecondDevice.h"
#include "TessimApp.h"
#include "HeldFrames.h"
#include "MouseWindow.h"
#include "TestSupport.h"
#include "TolvexLobbyServer.h"
#include "TolvexWebService.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "menus/OnlineLoginMenus.h"
#include "menus/OnlineRoomMenus.h"
#include "menus/OnlineWaitMenus.h"
#include "menus/ProfileMenu.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

TEST(GLOnlineMouse, TheOnlineMenusAnswerMouseClicksInAWindowAgainstTheLoopbackServices)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server";
    tessim_test::TolvexWebService web;
    tessim_test::TolvexLobbyServer lobby;
    tessim_test::TempDir docs, config;
    const tolvex::Settings saved = tolvex::settings();
    tolvex::settings().configHost = "127.0.0.1";
    tolvex::settings().configPort = web.port();
    tolvex::settings().configDir = config.path();
    const char local[] = "QVD: 1234\r\n";
    ASSERT_TRUE(tessim_test::writeAll(config.file("oconf.bar"), local, sizeof local - 1));
    TolvexSereverConfig::Reset();
    web.command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobby.port()) + "|");

    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    const platform::PlatformOptions options = tessim_test::MouseWindowOptions(docs.path(), TESSIM_BUNDLE_DIR);
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    screen->services().setPreferredLanguages({"en"});
    {
        EAGLView view;
        GLESAppDelegate delegate(&view);
        ASSERT_TRUE(view.initWithCoder(*screen));
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        screen->launch();
        g_pApp->SetYieldHook([&] { clock.advance(1); });
        auto steps = [&](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                clock.advance(40);
                screen->step();
            }
        };
        // Frames until the services have answered (they run in real time), within a minute: while a reply is
        // awaited (by this device or the other given), the game's clock, on which it times out, keeps to the
        // real one.
        const PyrellManager* other = nullptr;
        auto until = [&](const std::function<bool()>& done)
        {
            const auto awaiting = [&]
            {
                return (g_pApp->m_pOnlineManager && pyrell_test::AwaitingReply(*g_pApp->m_pOnlineManager)) ||
                       (other && pyrell_test::AwaitingReply(*other));
            };
            return tessim_test::HeldUntil(done, awaiting, [&] { steps(1); }, 40, 60, 2);
        };
        auto click = [&](int x, int y)
        {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            steps(2);
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
            steps(14); // the click effect runs its action
        };
        CMenuFactory* menus = Root::Get()->m_pMenuFactory;
        auto menu = [&] { return menus->GetMenuType(); };
        steps(170);
        click(160, 240);
        steps(3);
        ASSERT_EQ(menu(), MenuMain);
        g_pApp->m_OptionItems.m_szName[0] = 'A';
        g_pApp->m_OptionItems.m_szName[1] = 0;
        g_pApp->m_nIcon = 1;
        PyrellManager* manager = g_pApp->m_pOnlineManager;
        ASSERT_NE(manager, nullptr);

        click(160, 305); // main menu: multiplayer
        ASSERT_EQ(menu(), MenuMPSetting);
        click(160, 345); // online
        ASSERT_EQ(menu(), MenuOrvaneLogin);
        auto* login = static_cast<COnlineLoginMenu*>(menus->GetCurMenu());
        // The name and password come from the keyboard into the window's text fields.
        login->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"alice"));
        login->m_pPasswordBox->SetText(reinterpret_cast<const unsigned short*>(u"secret"));
        ASSERT_TRUE(until([&] { return manager->m_nConfigState == 2; }));
        click(160, 300); // log in
        ASSERT_TRUE(until([&] { return menu() == MenuOnlineItem; }));
        click(160, 450); // play
        ASSERT_EQ(menu(), MenuOnlineCreateJoin);
        click(160, 210); // create
        ASSERT_EQ(menu(), MenuOnlineCreateRoom);
        click(160, 190); // the mode
        EXPECT_EQ(g_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode, 1);
        click(160, 345); // create the room
        ASSERT_TRUE(until([&] { return menu() == MenuOnlineCreateWait; }));
        // Two colours each: the host's room has the two-player layout.
        EXPECT_EQ(menus->GetCurMenu()->m_nTouchList, 1);
        click(272, 450); // invite friends
        ASSERT_TRUE(until([&] { return menu() == MenuOnlineInviteFriend; }));
        web.command("clear");
        click(160, 147); // the first friend
        ASSERT_TRUE(until(
            [&]
            {
                return static_cast<COnlineInviteFriendMenu*>(menus->GetCurMenu())->m_nSendState ==
                       COnlineInviteFriendMenu::SEND_DONE;
            }));
        click(30, 455); // back to the room
        ASSERT_EQ(menu(), MenuOnlineCreateWait);
        click(30, 455); // leave it
        ASSERT_EQ(menu(), MenuOnlineCreateJoin);
        // bob, on another device, opens a two-player room (the one just left closed with its host).
        PyrellManager bob;
        other = &bob;
        const auto bobUntil = [&](const std::function<bool()>& done)
        {
            return until(
                [&]
                {
                    bob.Update();
                    return done();
                });
        };
        ASSERT_TRUE(pyrell_test::LogInSecondDevice(bob, "bob", "hunter2", bobUntil));
        ASSERT_EQ(bob.m_lobby->mpSendCreateLobby(bob.m_szUserName, 1, 1, 2, "bob&1&3&abcd", 12, nullptr, 0,
                                                 nullptr),
                  1);
        ASSERT_TRUE(bobUntil([&] { return bob.m_bRoomCreated != 0; }));
        click(160, 345); // join
        ASSERT_EQ(menu(), MenuOnlineJoin);
        auto* list = static_cast<COnlineJoinMenu*>(menus->GetCurMenu());
        ASSERT_TRUE(until([&] { return !list->m_bWaitingList && list->RoomOfRow(0); }));
        click(160, 144); // the first room
        EXPECT_EQ(list->m_nSelectedRow, 0);
        click(237, 388); // join it
        ASSERT_TRUE(until([&] { return menu() == MenuOnlineJoinWait; }));
        EXPECT_EQ(manager->m_nRoomCapacity, 2);
        click(30, 455); // back to the list
        EXPECT_EQ(menu(), MenuOnlineJoin);

        screen->terminate();
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
    COrvane::SetSaveFolder(std::string());
    TolvexSereverConfig::Reset();
    tolvex::settings() = saved;
}
