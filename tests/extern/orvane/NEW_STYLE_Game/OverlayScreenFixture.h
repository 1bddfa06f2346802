#pragma once
// A logged-in overlay for the screens after the login: the real host on Mesa with the generated bundle, the
// overlay's services on the loopback web service, a stand-in hub at the bottom of the stack, touches in the
// 480 x 320 layout and typed keys, and the reference-picture check.
#include "OverlayMesaFixture.h"
#include "OverlayPicture.h"
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "Online/TolvexUser.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"
#include "TolvexWebService.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace orvane_test
{
class StandInScreen : public OrvaneState
{
public:
    StandInScreen(OrvaneStateHandler* h, int id) : OrvaneState(h, false), m_id(id) {}
    void SwitchState() override { RegisterOnlineObject(); }
    int State() override { return m_id; }
    bool IsProcess() override { return false; }

private:
    int m_id;
};

class OverlayScreen : public OverlayMesa
{
protected:
    void SetUp() override
    {
        SetUpOverlay();
        GetOrvaneScreenMakers().first = [](OrvaneStateHandler* h)
        { return new StandInScreen(h, kOvnScreenHub); };
        OrvaneState::m_bAutoLogin = true;
        host.reset(new COrvane(nullptr, nullptr, nullptr, 0, nullptr, true));
        ASSERT_FALSE(host->Update());
        // Logged in as alice (uid 77) with her information read from a user-information reply.
        orvane::TolvexUser* user = OrvaneState::m_vn_user;
        user->SetUID("77");
        user->setPassword("secret");
        const std::string info = "un|77|name|alice|e|alice@mail.loopback|ef|1|c|DE|a|s3|x|b|r|4|";
        user->ReadReply(81, info.data(), info.size());
    }
    void TearDown() override
    {
        host.reset();
        orvane::SetPhotoChooser(nullptr);
        OverlayMesa::TearDown();
    }
    void Push(OrvaneState* s) { ASSERT_TRUE(host->PushOrvaneState(s)); }
    void Tap(int x, int y)
    {
        Touch(x, y, true);
        host->handleTouch(320.0f - y, static_cast<float>(x), false);
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            host->Update();
    }
    void Touch(int x, int y, bool down)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), down);
        host->Update();
    }
    // A press, a move to (x2, y) in steps and a release there.
    void Swipe(int x1, int x2, int y)
    {
        Touch(x1, y, true);
        const int step = x2 > x1 ? 60 : -60;
        for (int x = x1; (step > 0 ? x < x2 : x > x2); x += step)
            Touch(x, y, true);
        Touch(x2, y, true);
        Touch(x2, y, false);
        for (int i = 0; i < 25; ++i)
            host->Update();
    }
    void Type(int x, int y, const std::string& text, int backspaces = 0)
    {
        Tap(x, y);
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenTextEntry);
        platform::KeyInput back;
        back.key = platform::KeyBack;
        for (int i = 0; i < backspaces; ++i)
            host->handleKey(back);
        for (char c : text)
        {
            platform::KeyInput typed;
            typed.character = static_cast<char32_t>(c);
            host->handleKey(typed);
        }
        Key(platform::KeyReturn);
    }
    void Key(int key)
    {
        platform::KeyInput down;
        down.key = key;
        host->handleKey(down);
        for (int i = 0; i < 3; ++i)
            host->Update();
    }
    bool UpdateUntil(const std::function<bool()>& done, int seconds = 60)
    {
        return pumpUntil(
            [&]()
            {
                if (host->Update()) return true;
                return done();
            },
            seconds);
    }
    // The function numbers of the requests so far, in order ("14 82 81").
    std::string Sent()
    {
        std::string all;
        for (const std::string& r : service.requests())
        {
            const std::string text = requestText(r);
            const size_t bar = text.find('|', 2);
            if (text.size() > 2 && bar != std::string::npos)
                all += (all.empty() ? "" : " ") + text.substr(2, bar - 2);
        }
        return all;
    }
    std::string AllRequests()
    {
        std::string all;
        for (const std::string& r : service.requests())
            all += r + "\n";
        return all;
    }
    // Paints and compares with tests/golden/<name> (TESSIM_UPDATE_GOLDEN=1 writes it anew, after checking
    // it by eye).
    void ExpectPicture(const std::string& name)
    {
        host->Paint();
        orvane_test::ExpectFrameMatchesGolden(name);
    }

};
} // namespace orvane_test
