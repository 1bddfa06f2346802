// The login screen as the player meets it: the real host, touches in the 480 x 320 layout, typed keys into
// the text entry, the loopback web service behind the overlay's services and an injected clock.
#include "OverlayMesaFixture.h"
#include "OverlayPicture.h"
#include "../Online/OnlineTestSupport.h"
#include "../System/PackFixture.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexUser.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"
#include "Online/ZP_API.h"
#include "ProsodyServer.h"
#include "TolvexWebService.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class GLOverlayLogin : public orvane_test::OverlayMesa
{
protected:
    void Open(int language = 0)
    {
        host.reset(new COrvane(nullptr, nullptr, nullptr, language, nullptr, true));
        ASSERT_FALSE(host->Update());
    }
    OrvaneStateLogin* Login()
    {
        // The lowest screen of the stack.
        for (int i = 0; i < COrvane::kStackSlots; ++i)
            if (OrvaneState* s = host->GetSlot(i))
                return s->State() == kOvnScreenLogin ? static_cast<OrvaneStateLogin*>(s) : nullptr;
        return nullptr;
    }
    // A tap at a point of the 480 x 320 layout (the view reports it in portrait), held until it clicks.
    void Tap(int x, int y)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), true);
        host->Update();
        host->handleTouch(320.0f - y, static_cast<float>(x), false);
        for (int i = 0; i < OrvaneMenu::kClickDelay + 2; ++i)
            host->Update();
    }
    void Drag(int x, int y, bool down)
    {
        host->handleTouch(320.0f - y, static_cast<float>(x), down);
        host->Update();
    }
    // Taps a field, types the text and presses return.
    void Type(int x, int y, const std::string& text)
    {
        Tap(x, y);
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenTextEntry);
        for (char c : text)
        {
            platform::KeyInput typed;
            typed.character = static_cast<char32_t>(c);
            host->handleKey(typed);
        }
        Press(platform::KeyReturn);
        ASSERT_EQ(host->GetCurState()->State(), kOvnScreenLogin);
    }
    void Press(int key)
    {
        platform::KeyInput down;
        down.key = key;
        host->handleKey(down);
        for (int i = 0; i < 3; ++i)
            host->Update();
    }
    bool UpdateUntil(const std::function<bool()>& done)
    {
        return orvane_test::pumpUntil(
            [&]()
            {
                if (host->Update()) return true;
                return done();
            });
    }
    std::string Requests()
    {
        std::string all;
        for (const std::string& r : service.requests())
            all += orvane_test::requestText(r) + "\n";
        return all;
    }
    std::string MessageText()
    {
        const char* text = Login()->GetMessageBox()->GetText();
        return text ? text : "";
    }
};
} // namespace

TEST_F(GLOverlayLogin, FirstScreenStartsOnTheLoginPageWithRememberMeClearAndNothingStored)
{
    Open();
    ASSERT_NE(Login(), nullptr);
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
    EXPECT_FALSE(OrvaneState::m_bAutoLogin);
    EXPECT_FALSE(Login()->IsRequestPending());
    Type(200, 110, "alice");
    Type(200, 170, "secret");
    EXPECT_STREQ(Login()->GetUserName(), "alice");
    EXPECT_EQ(Login()->GetPasswordLength(), 6);
    // Nothing typed reaches the disk before a login succeeds.
    struct stat st;
    EXPECT_NE(stat((docs.path() + "/profile.sav").c_str(), &st), 0);
    // The back button on the login page ends the overlay.
    Tap(30, 270);
    EXPECT_TRUE(UpdateUntil([] { return false; }));
}

TEST_F(GLOverlayLogin, InputErrorsShowTheirTextsAndAReleaseReturnsToThePage)
{
    struct Case
    {
        const char* name;
        const char* password;
        const char* confirm;
        const char* email;
        int text;
    };
    const Case cases[] = {
        {"", "", "", "", 138},           {"bob-1", "pw", "pw", "a@b", 190}, {"bob 1", "pw", "pw", "a@b", 190},
        {"bob", "", "", "a@b", 140},     {"bob", "pw1", "pw2", "a@b", 149}, {"bob", "pw", "pw", "", 184},
        {"bob", "pw", "pw", "a @b", 18},
    };
    Open();
    // Straight to the registration form as the terms page leads there.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Login()->SetSubState(OrvaneStateLogin::SUB_REGISTER);
        if (*c.name) Type(130, 120, c.name);
        if (*c.email) Type(340, 120, c.email);
        if (*c.password) Type(130, 180, c.password);
        if (*c.confirm) Type(340, 180, c.confirm);
        Tap(430, 280);
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_MESSAGE);
        EXPECT_EQ(MessageText(), orvane::GetString(c.text));
        Drag(240, 160, true);
        Drag(240, 160, false);
        EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_REGISTER);
        Tap(30, 270); // back to the login page
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
    }
    // The log-in button: no name, then no password.
    Tap(250, 280);
    EXPECT_EQ(MessageText(), orvane::GetString(138));
    Drag(240, 160, true);
    Drag(240, 160, false);
    Type(200, 110, "alice");
    Tap(250, 280);
    EXPECT_EQ(MessageText(), orvane::GetString(139));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(GLOverlayLogin, EmailOptionNeedsAnEmail)
{
    Open();
    Login()->SetSubState(OrvaneStateLogin::SUB_REGISTER);
    Tap(60, 218);
    EXPECT_FALSE(Login()->GetEmailFlag());
    Type(340, 120, "a@b.test");
    Tap(60, 218);
    EXPECT_TRUE(Login()->GetEmailFlag());
    // Emptying the address clears the option on the next frame.
    Tap(340, 120);
    for (int i = 0; i < 10; ++i)
        Press(platform::KeyBack);
    Press(platform::KeyReturn);
    EXPECT_STREQ(Login()->GetEmail(), "");
    EXPECT_FALSE(Login()->GetEmailFlag());
}

TEST_F(GLOverlayLogin, FirstLoginShowsTheTermsThenRunsTheChainAndEndsWithoutAHub)
{
    Open();
    Tap(70, 220); // remember me
    EXPECT_TRUE(OrvaneState::m_bAutoLogin);
    Type(200, 110, "alice");
    Type(200, 170, "secret");
    Tap(250, 280);
    ASSERT_TRUE(Login()->IsProcess());
    // No terms file yet: the terms page comes.
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_PROTOCOL; }));
    EXPECT_TRUE(Login()->IsProtocolChanged());
    // Accept works only once the box is ticked.
    Tap(400, 290);
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_PROTOCOL);
    Tap(100, 250);
    EXPECT_TRUE(Login()->IsAgreed());
    Tap(400, 290);
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_WAITING);
    // The chat has no server configured, so the chain stops at the chat login with an error box; every
    // request before it went out in order.
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }));
    const std::string sent = Requests();
    size_t at = 0;
    for (const char* f : {"f|15|", "f|98|", "f|99|", "f|73|", "f|74|", "f|86|", "f|81|", "f|101|", "f|88|"})
    {
        size_t next = sent.find(f, at);
        EXPECT_NE(next, std::string::npos) << f << " in\n" << sent;
        if (next != std::string::npos) at = next;
    }
    // The login was remembered, the password with it; the file is the player's alone.
    struct stat st;
    ASSERT_EQ(stat((docs.path() + "/profile.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    char name[16], password[16];
    int time = 0;
    ASSERT_TRUE(COrvane::ReadUserInfo(name, 16, password, 16, &time));
    EXPECT_STREQ(name, "alice");
    EXPECT_STREQ(password, "secret");
    // The accepted terms version is kept for the user.
    std::ifstream terms(docs.path() + "/gctime_alice");
    std::string version;
    terms >> version;
    EXPECT_EQ(version, "g1");
}

TEST_F(GLOverlayLogin, RememberedLoginLogsInAtOnceAndALateReplyAfterTheTimeOutIsIgnored)
{
    ASSERT_TRUE(COrvane::SaveUserInfo(true, "alice", "wonder", 5));
    platform::FakeClock clock(0, 1000);
    platform::ScopedClock scoped(clock);
    Open();
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_WAITING);
    EXPECT_TRUE(Login()->IsRequestPending());
    clock.advance(OrvaneStateLogin::kRequestTimeoutMs + 1);
    host->Update();
    EXPECT_FALSE(Login()->IsRequestPending());
    ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_MESSAGE);
    EXPECT_EQ(MessageText(), orvane::GetString(137));
    // A reply that comes now changes nothing.
    char reply[] = "un|alice|gct|g1|";
    Login()->OnRequestSuccess(15, reply, sizeof(reply) - 1);
    Login()->OnChatConnected();
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_MESSAGE);
    EXPECT_EQ(host->GetStackDepth(), 1);
}

// A request the overlay's services refuse on the spot (here: no service address in the configuration)
// ends on the message page, which a release leaves, never on a waiting page with nothing under it.
TEST_F(GLOverlayLogin, ARequestRefusedAtOnceEndsOnTheMessagePage)
{
    std::ofstream(dir.file("oconf.bar"), std::ios::binary) << "QVD:1234\nZPPHPVerNo:2.1\n";
    struct Case
    {
        const char* what;
        std::function<void()> act;
        int back; // the page a release on the message returns to
    };
    const Case cases[] = {
        {"log in", [&] { Type(200, 110, "alice"), Type(200, 170, "secret"), Tap(250, 280); },
         OrvaneStateLogin::SUB_LOGIN},
        {"register", [&] { Tap(370, 280); }, OrvaneStateLogin::SUB_LOGIN},
        {"password reminder", [&] { Tap(435, 280), Type(200, 145, "bob"), Tap(430, 275); },
         OrvaneStateLogin::SUB_FORGET},
        {"remembered login", [&] { host.reset(), COrvane::SaveUserInfo(true, "alice", "secret", 5), Open(); },
         OrvaneStateLogin::SUB_LOGIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Open();
        c.act();
        host->Update();
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_MESSAGE);
        EXPECT_FALSE(Login()->IsProcess());
        EXPECT_FALSE(Login()->IsRequestPending());
        // The page under the message is drawn: not a black screen.
        host->Paint();
        std::vector<unsigned char> pixels(320 * 480 * 4);
        glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](unsigned char v) { return v > 40; }), 50000);
        Drag(240, 160, true);
        Drag(240, 160, false);
        EXPECT_EQ(Login()->GetSubState(), c.back);
        OrvaneState::m_bAutoLogin = false;
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(GLOverlayLogin, RememberMeOffStoresTheNameWithoutThePassword)
{
    Open();
    EXPECT_FALSE(OrvaneState::m_bAutoLogin);
    Type(200, 110, "bob");
    Type(200, 170, "hunter2");
    Tap(250, 280);
    ASSERT_TRUE(UpdateUntil([&] { return !Login()->IsProcess(); }));
    char name[16], password[16];
    int time = 0;
    ASSERT_TRUE(COrvane::ReadUserInfo(name, 16, password, 16, &time));
    EXPECT_STREQ(name, "bob");
    EXPECT_STREQ(password, "");
    EXPECT_GT(time, 0);
}

TEST_F(GLOverlayLogin, TermsPageScrollsWithinItsTextAndSurvivesAnEmptyText)
{
    Open();
    // An empty terms text: nothing to divide by.
    char empty[] = "c||gct|g2|";
    Tap(370, 280); // register asks for the terms
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_PROTOCOL; }));
    Login()->SetSubState(OrvaneStateLogin::SUB_LOGIN);
    Login()->OnMenuItemClicked(258);
    Login()->OnRequestSuccess(98, empty, sizeof(empty) - 1);
    ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_PROTOCOL);
    host->Paint();
    Drag(200, 100, true);
    Drag(200, 80, true);
    Drag(200, 80, false);
    EXPECT_EQ(Login()->GetScrollY(), 0);
}

TEST(OverlayLoginText, XmlContentAndBase64)
{
    char out[16];
    struct Case
    {
        const char* text;
        const char* tag;
        const char* want;
    } cases[] = {
        {"<item><title>Hi</title></item>", "title", "Hi"},
        {"<titles>no</titles><title a=\"1\">yes</title>", "title", "yes"},
        {"<title>open", "title", ""},
        {"<title>a very long title indeed</title>", "title", "a very long tit"},
        {"", "title", ""},
    };
    for (const Case& c : cases)
    {
        OrvaneStateLogin::getXMLContent(out, sizeof(out), c.text, c.tag);
        EXPECT_STREQ(out, c.want) << c.text;
    }
    struct B64
    {
        const char* in;
        const char* want; // null: refused
    } b64[] = {
        {"YXZhdGFy", "avatar"}, {"aWNvbg==", "icon"}, {"aQ=", "i"}, {"a$b=", nullptr}, {"YQ=a", nullptr}};
    for (const B64& c : b64)
    {
        int n = 0;
        std::unique_ptr<unsigned char[]> bytes(
            OrvaneStateLogin::base64_decode(c.in, static_cast<int>(strlen(c.in)), &n));
        if (!c.want)
            EXPECT_EQ(bytes, nullptr) << c.in;
        else
        {
            ASSERT_NE(bytes, nullptr) << c.in;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), n), c.want);
        }
    }
    OrvaneAdInfo ad = {};
    OrvaneStateLogin::ReadAdvertisement(
        "<rss><item><title>Sale</title><fileType>pngpngpngpng</fileType><width>64</width></item></rss>", ad);
    EXPECT_STREQ(ad.title, "Sale");
    EXPECT_STREQ(ad.fileType, "pngpngpng");
    EXPECT_EQ(ad.width, 64);
}

namespace
{
class StandIn : public OrvaneState
{
public:
    StandIn(OrvaneStateHandler* h, int id) : OrvaneState(h, false), m_id(id) {}
    void SwitchState() override {}
    int State() override { return m_id; }
    bool IsProcess() override { return false; }

private:
    int m_id;
};
} // namespace

TEST_F(GLOverlayLogin, ChatConnectedOpensTheHubOrEndsTheOverlayWithoutOne)
{
    ASSERT_TRUE(COrvane::SaveUserInfo(true, "alice", "secret", 5));
    // Without a hub the overlay ends once the login is through.
    Open();
    ASSERT_TRUE(Login()->IsRequestPending());
    Login()->OnChatConnected();
    EXPECT_TRUE(host->Update());
    host.reset();

    // With one, the hub comes; after a fresh registration the profile follows on top of it.
    GetOrvaneScreenMakers().hub = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenHub); };
    GetOrvaneScreenMakers().profile = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenProfile); };
    Open();
    ASSERT_TRUE(Login()->IsRequestPending());
    Login()->OnChatConnected();
    EXPECT_FALSE(host->Update());
    EXPECT_EQ(host->GetCurState()->State(), kOvnScreenHub);
    EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
    EXPECT_EQ(Login()->GetPasswordLength(), 0);
}

TEST_F(GLOverlayLogin, PasswordReminderRepliesAndReturns)
{
    struct Case
    {
        const char* name;
        int text;
        int page; // where a press on the message leads
    } cases[] = {{"bob", 186, OrvaneStateLogin::SUB_LOGIN},
                 {"nobody", 176, OrvaneStateLogin::SUB_FORGET}};
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Tap(435, 280);
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_FORGET);
        Type(200, 145, c.name);
        Tap(430, 275);
        ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }));
        EXPECT_EQ(MessageText(), orvane::GetString(c.text));
        Drag(240, 160, true);
        Drag(240, 160, false);
        EXPECT_EQ(Login()->GetSubState(), c.page);
        if (c.page == OrvaneStateLogin::SUB_LOGIN)
        {
            EXPECT_STREQ(Login()->GetUserName(), "");
        }
        if (Login()->GetSubState() != OrvaneStateLogin::SUB_LOGIN) Tap(30, 270);
    }
    EXPECT_NE(Requests().find("f|52|"), std::string::npos);
}

// The service's refusals of a login read as what went wrong; the message leads back to the login page.
TEST_F(GLOverlayLogin, AWrongPasswordOrAnUnknownNameSaysSo)
{
    struct Case
    {
        const char* name;
        const char* password;
        int text;
    } cases[] = {{"alice", "wrong", 142}, {"nobody", "secret", 176}};
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Type(200, 110, c.name);
        Type(200, 170, c.password);
        Tap(250, 280);
        ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }));
        EXPECT_EQ(MessageText(), orvane::GetString(c.text));
        EXPECT_FALSE(OrvaneState::m_vn_login->m_loggedIn);
        Drag(240, 160, true);
        Drag(240, 160, false);
        EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
    }
}

// Failures the service's error table has no text of its own for: the web service or the chat cannot be
// reached, or the chat's certificate is not from an authority the overlay trusts. Each ends the login on the
// general failure text, never on a waiting page.
TEST_F(GLOverlayLogin, AServiceThatCannotBeReachedEndsOnTheGeneralFailure)
{
    tessim_test::ProsodyServer xmpp{{{"alice", "secret"}}};
    if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
    struct Restore
    {
        ~Restore() { orvane::onlineSettings() = orvane::OnlineSettings(); }
    } restore;
    const std::string chat = "ChatServer:127.0.0.1\nChatDomian:localhost\nChatRoomDomian:rooms.localhost\n";
    struct Case
    {
        const char* what;
        int webPort;
        int chatPort;
        std::vector<std::string> authorities; // empty: the system's store, which does not know the test's
    } cases[] = {{"web service down", 1, xmpp.port(), {xmpp.caFile()}},
                 {"chat port closed", service.port(), 1, {xmpp.caFile()}},
                 {"chat certificate refused", service.port(), xmpp.port(), {}}};
    // The terms were accepted before, so the login goes straight on to the chat.
    std::ofstream(docs.path() + "/gctime_alice", std::ios::binary) << "g1";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.file("oconf.bar"), std::ios::binary) << orvane_test::overlayConfig(c.webPort, chat);
        orvane::onlineSettings().chatPort = c.chatPort;
        orvane::onlineSettings().chatCaFiles = c.authorities;
        Open();
        Type(200, 110, "alice");
        Type(200, 170, "secret");
        Tap(250, 280);
        // The whole chain and a TLS handshake: given time enough on a busy machine.
        ASSERT_TRUE(orvane_test::pumpUntil(
            [&] { return host->Update() || Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }, 20))
            << Requests();
        EXPECT_EQ(MessageText(), orvane::GetString(136)) << Login()->GetErrorCode() << "\n" << Requests();
        EXPECT_FALSE(OrvaneState::m_vn_chat->m_connected);
        if (c.webPort == service.port())
        {
            EXPECT_NE(Requests().find("f|88|"), std::string::npos) << "the chain reached the chat";
        }
        // The failed login is over: back on the login page, the time-out the login would have had shows
        // nothing later on.
        Drag(240, 160, true);
        Drag(240, 160, false);
        ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
        platform::FakeClock later(0, platform::clock().monotonicMs() + OrvaneStateLogin::kRequestTimeoutMs + 1);
        platform::ScopedClock scoped(later);
        host->Update();
        EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN) << MessageText();
        host.reset();
        std::filesystem::remove(docs.path() + "/profile.sav");
        service.command("clear");
    }
}

// What a failed login says tells the player what is wrong: no service set up (the bundle's own configuration,
// whose hosts name none, or a chat that names none), a service that cannot be reached, or a wrong password.
// Nothing is sent where no service is named.
TEST_F(GLOverlayLogin, ALoginFailureSaysWhetherNoServiceIsSetUpNoneAnswersOrThePasswordIsWrong)
{
    std::ifstream shippedFile(std::string(TESSIM_BUNDLE_DIR) + "/oconf.bar", std::ios::binary);
    ASSERT_TRUE(shippedFile);
    const std::string shipped((std::istreambuf_iterator<char>(shippedFile)), std::istreambuf_iterator<char>());
    // The terms were accepted before, so a login that the service takes goes straight on to the chat.
    std::ofstream(docs.path() + "/gctime_alice", std::ios::binary) << "g1";
    struct Case
    {
        const char* what;
        std::string config;
        const char* password;
        int text;
        bool sent;          // the login reached the web service
        const char* golden; // the message's reference picture, when one is kept
    } cases[] = {
        {"the bundle's configuration", shipped, "secret", 143, false, "ovn_login_no_service.png"},
        {"no chat set up", orvane_test::overlayConfig(service.port(), "ChatDomian:chat.tolvex.invalid\n"), "secret",
         143, true, nullptr},
        {"web service down", orvane_test::overlayConfig(1), "secret", 136, false, nullptr},
        {"wrong password", orvane_test::overlayConfig(service.port()), "wrong", 142, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.file("oconf.bar"), std::ios::binary) << c.config;
        Open();
        Type(200, 110, "alice");
        Type(200, 170, c.password);
        Tap(250, 280);
        ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }))
            << Requests();
        EXPECT_EQ(MessageText(), orvane::GetString(c.text)) << Login()->GetErrorCode();
        EXPECT_EQ(Requests().find("f|15|") != std::string::npos, c.sent) << Requests();
        if (c.golden)
        {
            host->Paint();
            orvane_test::ExpectFrameMatchesGolden(c.golden);
        }
        Drag(240, 160, true);
        Drag(240, 160, false);
        EXPECT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_LOGIN);
        host.reset();
        std::filesystem::remove(docs.path() + "/profile.sav");
        service.command("clear");
    }
}

// The whole road of a new player against the real chat server: terms, registration, the offer to log in,
// the login chain with its chat login, and the hub with the profile on top.
TEST_F(GLOverlayLogin, RegistrationConfirmedLogsInThroughTheChatToTheHub)
{
    tessim_test::ProsodyServer xmpp{{{"carol", "pw3"}}};
    if (!xmpp.ok()) GTEST_SKIP() << xmpp.error();
    struct Restore
    {
        ~Restore() { orvane::onlineSettings() = orvane::OnlineSettings(); }
    } restore;
    orvane::onlineSettings().chatPort = xmpp.port();
    orvane::onlineSettings().chatCaFiles = {xmpp.caFile()};
    std::ofstream(dir.file("oconf.bar"), std::ios::binary) << orvane_test::overlayConfig(
        service.port(), "ChatServer:127.0.0.1\nChatDomian:localhost\nChatRoomDomian:rooms.localhost\n");
    InstallOrvaneScreens();
    GetOrvaneScreenMakers().profile = [](OrvaneStateHandler* h) { return new StandIn(h, kOvnScreenProfile); };
    Open();
    Tap(370, 280);
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_PROTOCOL; }));
    Tap(100, 250);
    Tap(400, 290);
    ASSERT_EQ(Login()->GetSubState(), OrvaneStateLogin::SUB_REGISTER);
    Type(130, 120, "carol");
    Type(340, 120, "carol@mail.test");
    Type(130, 180, "pw3");
    Type(340, 180, "pw3");
    Tap(430, 280);
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_MESSAGE; }));
    EXPECT_EQ(MessageText(), orvane::GetString(205));
    Tap(300, 200); // yes, log in now
    const bool arrived = orvane_test::pumpUntil(
        [&] { return host->Update() || host->GetCurState()->State() == kOvnScreenProfile; }, 20);
    ASSERT_TRUE(arrived) << "see " << xmpp.folder() << " top " << host->GetCurState()->State() << " page "
                         << Login()->GetSubState() << " error " << Login()->GetErrorCode() << "\n"
                         << Requests();
    ASSERT_EQ(host->GetCurState()->State(), kOvnScreenProfile);
    EXPECT_TRUE(OrvaneState::m_vn_chat->m_connected);
    EXPECT_EQ(OrvaneState::m_vn_chat->m_client->jid().bare(), "carol@localhost");
    const std::string sent = Requests();
    EXPECT_LT(sent.find("f|11|"), sent.find("f|15|"));

    // Back on the hub, its log-out leaves the chat and returns to the login page.
    host->PopOrvaneState(true);
    ASSERT_TRUE(UpdateUntil(
        [&]
        {
            auto* hub = static_cast<OrvaneStateMenu*>(host->GetCurState());
            return hub->State() == kOvnScreenHub && hub->GetHubState() == OrvaneStateMenu::HUB_MAIN;
        }));
    Tap(434, 45);
    ASSERT_TRUE(UpdateUntil([&] { return host->GetCurState()->State() == kOvnScreenLogin; }));
    EXPECT_FALSE(OrvaneState::m_vn_chat->m_connected);
}

// The text entry over the login page while a name is being typed: the field's title on the dark backdrop
// and the text so far in the white field, before Return is pressed.
TEST_F(GLOverlayLogin, TextEntryShowsItsTitleAndTheTextAsItIsTyped)
{
    Open();
    Tap(200, 110);
    ASSERT_EQ(host->GetCurState()->State(), kOvnScreenTextEntry);
    for (char c : std::string("alice"))
    {
        platform::KeyInput typed;
        typed.character = static_cast<char32_t>(c);
        host->handleKey(typed);
    }
    host->Update();
    OrvaneState::m_frameCount = 15; // the caret is between blinks
    host->Paint();
    std::vector<unsigned char> shot(320 * 480 * 4);
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
    // Pixels of a rectangle of the 480 x 320 layout, by brightness (the view holds the layout on its side).
    auto count = [&](int x0, int y0, int x1, int y1, const std::function<bool(int)>& pick)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const unsigned char* p = &shot[((479 - x) * 320 + (319 - y)) * 4];
                n += pick((p[0] + p[1] + p[2]) / 3);
            }
        return n;
    };
    auto dark = [](int v) { return v < 90; };
    auto light = [](int v) { return v > 200; };
    // The title "User name" at (95, 60): light letters on a dark ground.
    EXPECT_GT(count(95, 60, 200, 80, light), 40);
    EXPECT_GT(count(95, 60, 200, 80, dark), 800);
    // The typed letters in the field (100, 100, 280 x 30): dark on white.
    EXPECT_GT(count(104, 104, 376, 126, dark), 40);
    orvane_test::ExpectFrameMatchesGolden("ovn_text_entry.png");
    Press(platform::KeyReturn);
    EXPECT_STREQ(Login()->GetUserName(), "alice");
}

// The login page with a typed name and a starred password, drawn by the host from the generated bundle on
// Mesa: tests/golden/ovn_login.png (TESSIM_UPDATE_GOLDEN=1 writes it anew, after checking it by eye).
TEST_F(GLOverlayLogin, LoginPageMatchesItsReferencePicture)
{
    Open();
    Type(200, 110, "alice");
    Type(200, 170, "secret");
    host->Paint();
    orvane_test::ExpectFrameMatchesGolden("ovn_login.png");
}

// The terms box's label drawn from the generated small font: the spaces between its six words stand out
// from the gaps between letters (a space after a 't', which fills its cell to the edge, too).
TEST_F(GLOverlayLogin, TermsLabelKeepsItsWordsApart)
{
    Open();
    Tap(370, 280); // register asks for the terms
    ASSERT_TRUE(UpdateUntil([&] { return Login()->GetSubState() == OrvaneStateLogin::SUB_PROTOCOL; }));
    ASSERT_STREQ(orvane::GetString(203), "I accept the terms of use");
    host->Paint();
    std::vector<unsigned char> shot(320 * 480 * 4);
    glReadPixels(0, 0, 320, 480, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
    // Columns of the 480 x 320 layout with light text pixels in the label's row (the view holds it on its side).
    auto inked = [&](int x)
    {
        for (int y = 240; y < 268; ++y)
        {
            const unsigned char* p = &shot[((479 - x) * 320 + (319 - y)) * 4];
            if ((p[0] + p[1] + p[2]) / 3 > 150) return true;
        }
        return false;
    };
    std::vector<int> gaps; // blank columns between inked ones, left to right
    int last = -1;
    for (int x = 115; x < 480; ++x)
        if (inked(x))
        {
            if (last >= 0 && x - last > 1) gaps.push_back(x - last - 1);
            last = x;
        }
    ASSERT_GE(gaps.size(), 6u);
    std::sort(gaps.begin(), gaps.end());
    const int widestInWord = gaps[gaps.size() - 6];
    const int narrowestSpace = gaps[gaps.size() - 5];
    EXPECT_GE(narrowestSpace, 2 * widestInWord) << "word gaps from " << narrowestSpace << ", letter gaps up to "
                                                 << widestInWord;
}
