// The multiplayer menus in a window, used with the mouse: the game's own view and delegate on the window
// back-end, mouse clicks pushed as the window system delivers them, from the main menu to a hosted room over
// the in-process nearby air. Runs where a display is (a private Xvfb one under CTest).
#include "Common/Root.h"
#include "MenuFactory.h"
#include "Network/NetworkEngine.h"
#include "Network/bluetooth/BluetoothController.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "TessimApp.h"
#include "MouseWindow.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "platform/Clock.h"
#include "platform/Nearby.h"
#include "platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

TEST(GLMultiplayerMouse, TheMenusFromMainToAHostedRoomAnswerMouseClicksInAWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server";
    auto air = std::make_shared<platform::InProcessNearbyAir>();
    platform::setNearbyAir(air);
    Net_SetParkingWait(2, 10);
    CUdpConnectionByBt::ResetProgramDeviceState();
    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    tessim_test::TempDir docs;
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
        // The logo waits six seconds and a tap.
        steps(170);
        click(160, 240);
        steps(3);
        ASSERT_EQ(menu(), MenuMain);
        g_pApp->m_OptionItems.m_szName[0] = 'A';
        g_pApp->m_OptionItems.m_szName[1] = 0;
        g_pApp->m_nIcon = 1;

        const struct
        {
            int x, y, menu;
        } walk[] = {
            {160, 305, MenuMPSetting},           // main menu: multiplayer
            {160, 210, MenuWiFiOrBlueTooth},     // a local game
            {160, 345, MenuMPHostJoin},          // Bluetooth
            {160, 210, MenuCreatRoom},           // host
            {160, 345, MenuRoom},                // create
            {30, 455, MenuCreatRoom},            // back
            {30, 455, MenuMPHostJoin},           // back
            {160, 345, MenuMultiPlayerRoomList}, // join
        };
        for (const auto& w : walk)
        {
            click(w.x, w.y);
            ASSERT_EQ(menu(), w.menu) << "after a click at " << w.x << ", " << w.y;
        }
        EXPECT_EQ(g_pApp->m_pNetworkEngine->GetStyle(), ENV::MULTI_PLAYER_STYLE_BLUETOOTH);
        screen->terminate();
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
    }
    Net_WaitBackgroundIdle(3000);
    platform::setNearbyAir(nullptr);
    Net_SetParkingWait(24, 500);
}
