#pragma once
// The online menus over a real online manager, the loopback web service and lobby server, and a menu world
// with the English texts: what the login, hub, room and waiting-room tests share.
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "MenuAppFixture.h"
#include "../Pyrell/AwaitingReply.h"
#include "HeldFrames.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Network/NetworkEngine.h"
#include "PackLive/CPackLive.h"
#include "Pyrell/PyrellManager.h"
#include "TolvexLobbyServer.h"
#include "TolvexWebService.h"
#include "menus/OnlineHubMenus.h"
#include "menus/OnlineLoginMenus.h"
#include "menus/OnlineRoomMenus.h"
#include "Pyrell/PyrellRank.h"
#include "menus/ProfileMenu.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessim_test
{
inline std::u16string U(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return out;
}

class OnlineMenuFixture : public ::testing::Test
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
    // Frames until the predicate holds: `most` frames at most while no reply of the services is awaited, and
    // as many as it takes while one is (by this device, or by the other given), for a minute of real time at
    // most: a service process that the machine starves answers late, which is no fault of the menus.
    bool FramesUntil(const std::function<bool()>& done, int most = 3000,
                     const PyrellManager* alsoAwaiting = nullptr)
    {
        return tessim_test::CountedUntil(
            done,
            [&]
            {
                return pyrell_test::AwaitingReply(*manager) ||
                       (alsoAwaiting && pyrell_test::AwaitingReply(*alsoAwaiting));
            },
            [&] { Frames(1); }, most);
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
} // namespace tessim_test
