#pragma once
// The online manager against the loopback web service and lobby server: the configuration comes from the
// service, the lobby server's address is the loopback lobby's, the stored login lives in a scratch folder,
// and the network engine that takes the match server's address is a real one.
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Multiplayer/DataPacket.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Network/NetworkEngine.h"
#include "Pyrell/PyrellManager.h"
#include "Root.h"
#include "TestSupport.h"
#include "TolvexLobbyServer.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pyrell_test
{
// Runs until the predicate holds, bounded in real time. The bound is generous: a machine busy with other work
// can take many seconds over what an idle one does in a fraction of one.
template <class Pred> bool pumpUntil(Pred done, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// A lobby packet as a callback is handed it: the fields only.
class Fields
{
public:
    Fields& s16(const std::string& text)
    {
        bytes.push_back(static_cast<unsigned char>(text.size() >> 8));
        bytes.push_back(static_cast<unsigned char>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Fields& i32(int v)
    {
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<unsigned char>(static_cast<unsigned int>(v) >> (8 * k)));
        return *this;
    }
    Fields& i16(int v)
    {
        bytes.push_back(static_cast<unsigned char>(v >> 8));
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Fields& u8(int v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Fields& player(const std::string& name, const std::string& tag, int status, const std::string& param)
    {
        return s16(name).s16(tag).u8(status).s16(param);
    }
    std::unique_ptr<DataPacketLobby> packet() const
    {
        std::unique_ptr<DataPacketLobby> p(new DataPacketLobby);
        p->setMessageBody(bytes.data(), static_cast<int>(bytes.size()));
        return p;
    }
    std::string hex() const
    {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char b : bytes)
        {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    std::vector<unsigned char> bytes;
};

class OnlineFixture : public ::testing::Test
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
        Root::msSingleton = &root;
        root.m_pNetworkEngine = &engine;
        web.command("reply 107 f|107|r|s|127.0.0.1|" + std::to_string(lobby.port()) + "|");
    }
    void TearDown() override
    {
        manager.reset();
        root.m_pNetworkEngine = nullptr;
        Root::msSingleton = nullptr;
        COrvane::SetSaveFolder(std::string());
        TolvexSereverConfig::Reset();
        tolvex::settings() = saved;
    }

    template <class Pred> bool pump(Pred done, int seconds = 60)
    {
        return pumpUntil(
            [&]()
            {
                manager->Update();
                return done();
            },
            seconds);
    }
    void configured()
    {
        manager.reset(new PyrellManager);
        ASSERT_TRUE(pump([&] { return manager->m_nConfigState == 2; }));
        ASSERT_NE(manager->m_pLogin, nullptr);
    }
    // Logged in to the service and to the lobby.
    void inLobby(const char* name = "alice", const char* password = "secret")
    {
        configured();
        ASSERT_TRUE(manager->SetLoginCredentials(name, password));
        ASSERT_EQ(manager->SendLogin(), 1);
        ASSERT_TRUE(pump([&] { return manager->m_bLobbyLoggedIn != 0; }));
        ASSERT_EQ(manager->m_eSubState, PyrellManager::OSS_LOBBY);
    }
    void inRoom()
    {
        inLobby();
        ASSERT_EQ(
            manager->m_lobby->mpSendCreateLobby("alice", 1, 1, 4, "0&4&0&1,2,3,4", 13, nullptr, 0, nullptr),
            1);
        ASSERT_TRUE(pump([&] { return manager->m_bRoomCreated != 0; }));
    }
    // Sends a push from the lobby server and pumps until the predicate holds.
    template <class Pred> bool push(int type, const std::string& hex, Pred done)
    {
        lobby.command("push " + std::to_string(type) + (hex.empty() ? "" : " " + hex));
        return pump(done);
    }
    int requestsOf(const std::string& part)
    {
        int n = 0;
        for (const std::string& r : web.requests())
            if (r.find(part) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> roomNames() const
    {
        std::vector<std::string> out;
        for (const _PLAYER* p : manager->m_roomPlayers)
            out.push_back(p->name);
        return out;
    }

    tolvex::Settings saved;
    tessim_test::TolvexWebService web;
    tessim_test::TolvexLobbyServer lobby;
    tessim_test::TempDir documents;
    tessim_test::TempDir bundle;
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    Root root;
    CNetworkEngine engine;
    std::unique_ptr<PyrellManager> manager;
};
} // namespace pyrell_test
