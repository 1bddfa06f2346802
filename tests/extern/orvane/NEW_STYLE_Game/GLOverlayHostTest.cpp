/*
 * Tests the overlay host on a headless 320 x 480 platform with its own GL context. The fixture
 * swaps the first, disconnect and invitation screen makers for probe screens that write what
 * happens to them into a shared log, then builds a host that loads nothing until its first Update.
 * Tests drive the host through Update, touches, keys and direct calls, then compare the log, the
 * stack depth and the slots. A second fixture points the host at the generated data bundle and
 * reads pixels back to check drawn colours.
 */
#include "../System/PackFixture.h"
#include "Gles/GLImage.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "Online/TolvexLogin.h"
#include "System/OrvanePlatform.h"
#include "platform/Platform.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by every probe screen and cleared in SetUp; tests compare its entries in order, so the
// order in which the host resumes and deletes screens matters.
std::vector<std::string> g_log;

// A screen that notes what the host does to it.
class ProbeScreen : public OrvaneInvitationScreen
{
public:
    ProbeScreen(OrvaneStateHandler* handler, std::string name, int id = kOvnScreenHub)
        : OrvaneInvitationScreen(handler, false), m_name(std::move(name)), m_id(id)
    {
    }
    // Logging on destruction shows when the host really deletes a popped screen, which the tests
    // expect only at the next Update.
    ~ProbeScreen() override { g_log.push_back("deleted " + m_name); }
    void SwitchState() override { g_log.push_back("resumed " + m_name); }
    int State() override { return m_id; }
    // Reports the test-controlled busy flag; while it is true, a waiting invitation screen is not
    // shown over this one.
    bool IsProcess() override { return busy; }
    bool HandleEvent(orvane::_event e) override
    {
        // Only kinds 1 and 2 are logged, as pressed and released with the layout coordinates the
        // screen receives; other kinds pass through unlogged.
        if (e.kind == 1 || e.kind == 2)
            g_log.push_back(m_name + (e.kind == 1 ? " pressed " : " released ") + std::to_string(e.x) + "," +
                            std::to_string(e.y));
        // The base handler must still run, or the menu would never see the touch and the corner
        // button's click would not reach OnMenuItemClicked.
        return OrvaneState::HandleEvent(e);
    }
    void OnMenuItemClicked(int id) override
    {
        g_log.push_back(m_name + " clicked " + std::to_string(id));
        // Item 0 is the corner button; popping with true makes the host resume the screen below,
        // which is why the touch test expects "resumed first".
        if (id == 0) m_pHandler->PopOrvaneState(true);
    }
    bool PushInvitation(const char* room, const char* name, const char*, const char*) override
    {
        // The host passes the derived display name: the invitation test expects "ann" for
        // "ann@users/x" and "Bobby" when that name is supplied.
        invitations.push_back(std::string(room) + "/" + name);
        return true;
    }
    void SetLastState(OrvaneState* last) override { lastState = last; }
    // A touch button over the whole bottom-left corner of the layout.
    void AddCornerButton() { m_pMenu->AddMenuItem(this, 0, nullptr, {0, 220, 100, 100}); }

    bool busy = false;
    std::vector<std::string> invitations;
    OrvaneState* lastState = nullptr;

private:
    std::string m_name;
    int m_id;
};

class GLOverlayHost : public orvane_test::ResourceFolder
{
protected:
    // The platform is portrait, 320 wide and 480 high, while screens lay out in 480 x 320, so
    // touches and pixel reads are rotated.
    void SetUp() override
    {
        ResourceFolder::SetUp();
        g_log.clear();
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        options.bundleDir = Bundle();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
        auto& makers = GetOrvaneScreenMakers();
        // Giving the first screen the login id matters: the host drops invitations and ignores
        // keep-alive failures while that screen is concerned.
        makers.first = [](OrvaneStateHandler* h) { return new ProbeScreen(h, "first", kOvnScreenLogin); };
        makers.disconnect = [](OrvaneStateHandler* h, OrvaneState*)
        { return new ProbeScreen(h, "disconnect", kOvnScreenDisconnect); };
        makers.invitation = [](OrvaneStateHandler* h, OrvaneState*)
        { return new ProbeScreen(h, "invitation", kOvnScreenInvitation); };
        // Language 9 is out of range and the host turns it into 0; nothing is loaded until the
        // first Update.
        host.reset(new COrvane(nullptr, nullptr, nullptr, 9, nullptr, true));
    }
    void TearDown() override
    {
        // The host goes first, while the context is still current, so its screens and online
        // objects are deleted before the GL objects are.
        host.reset();
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        // The keep-alive failure count is static and a test can leave it at 3, which would
        // otherwise carry into the next test.
        OrvaneState::m_iKeepFailedCount = 0;
        context.reset();
        screen.reset();
        orvane::g_ovnSavePath.clear();
        ResourceFolder::TearDown();
    }
    virtual std::string Bundle() { return dir.path(); }
    // Assumes the top screen is a probe screen; tests call it only when it is, or when State alone
    // is needed.
    ProbeScreen* Top() { return static_cast<ProbeScreen*>(host->GetCurState()); }
    // A touch at a point of the 480 x 320 layout, given as the portrait view reports it.
    void Touch(int x, int y, bool down) { host->handleTouch(320.0f - y, static_cast<float>(x), down); }

    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
    std::unique_ptr<COrvane> host;
};
} // namespace

// Before the first Update the host has no screen; that Update loads and pushes the first screen
// and returns false because the overlay goes on.
TEST_F(GLOverlayHost, FirstUpdateLoadsAndShowsTheFirstScreen)
{
    EXPECT_EQ(g_pOrvaneInstance, host.get());
    EXPECT_EQ(host->GetLanguage(), 0); // out of range becomes 0
    EXPECT_FALSE(host->IsInitialized());
    EXPECT_EQ(host->GetCurState(), nullptr);
    EXPECT_FALSE(host->Update());
    EXPECT_TRUE(host->IsInitialized());
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(Top()->State(), kOvnScreenLogin);
    EXPECT_EQ(host->GetStackDepth(), 1);
    EXPECT_EQ(std::string(host->GetUDID()).size(), 40u);
    // The missing packs leave fonts and sheets empty and the overlay still runs.
    ASSERT_NE(host->GetFont(13), nullptr);
    ASSERT_NE(host->GetASprite(1), nullptr);
    EXPECT_FALSE(host->Update());
}

TEST_F(GLOverlayHost, HostDeletedBeforeItsFirstUpdate)
{
    // Deleted before any Update, no screen was ever made, so nothing is logged, and the global
    // instance pointer is cleared.
    host.reset();
    EXPECT_EQ(g_pOrvaneInstance, nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GLOverlayHost, StackHoldsNineteenAndDeletesPoppedScreensOneUpdateLater)
{
    host->Update();
    std::vector<ProbeScreen*> pushed;
    // Eighteen pushes on top of the first screen fill the stack to nineteen; the twentieth push
    // must be refused.
    for (int i = 2; i <= 19; ++i)
    {
        pushed.push_back(new ProbeScreen(host.get(), "s" + std::to_string(i)));
        ASSERT_TRUE(host->PushOrvaneState(pushed.back())) << i;
    }
    EXPECT_EQ(host->GetStackDepth(), 19);
    std::unique_ptr<ProbeScreen> extra(new ProbeScreen(host.get(), "extra"));
    // The refusal is said on standard error; standard output stays quiet.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool pushed19 = host->PushOrvaneState(extra.get());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(pushed19);
    EXPECT_EQ(err, "Too more game state! Push failed!\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(host->GetStackDepth(), 19);
    // A refused push leaves the screen with the caller, so the test deletes it and clears its
    // "deleted extra" entry.
    extra.reset();
    g_log.clear();

    // The first pop removes s19 and resumes s18; the second removes s18 without resuming anything,
    // so "resumed s18" appears once.
    ASSERT_TRUE(host->PopOrvaneState(true));
    ASSERT_TRUE(host->PopOrvaneState(false));
    // Still alive until the next update; the new top was resumed once (the first pop asked for it).
    EXPECT_EQ(g_log, (std::vector<std::string>{"resumed s18"}));
    // Slots count from 1, the first screen in slot 1, so slot 19 still holds s19 until the Update
    // deletes it.
    EXPECT_EQ(host->GetSlot(19), pushed.back());
    host->Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"resumed s18", "deleted s18", "deleted s19"}));
    EXPECT_EQ(host->GetSlot(19), nullptr);
    EXPECT_EQ(host->GetStackDepth(), 17);

    // A screen pushed before that update (a key typed in the frame a text entry closed) takes the popped
    // screen's slot; the popped one is still deleted at the update, and the new one lives on.
    g_log.clear();
    // Popping s17 and pushing "next" before the Update leaves the depth at 17 and the instance
    // count unchanged once s17 is deleted.
    const int screens = OrvaneState::m_instanceCount;
    ASSERT_TRUE(host->PopOrvaneState(false));
    ASSERT_TRUE(host->PushOrvaneState(new ProbeScreen(host.get(), "next")));
    host->Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"deleted s17"}));
    EXPECT_EQ(OrvaneState::m_instanceCount, screens);
    EXPECT_EQ(host->GetStackDepth(), 17);
}

TEST_F(GLOverlayHost, PoppingTheOnlyScreenEndsTheOverlay)
{
    host->Update();
    ASSERT_TRUE(host->PopOrvaneState(true));
    // With the last screen gone, Update returns true to say the overlay has ended; a further pop
    // finds nothing and fails.
    EXPECT_TRUE(host->Update());
    EXPECT_EQ(g_log, (std::vector<std::string>{"deleted first"}));
    EXPECT_FALSE(host->PopOrvaneState(true));
}

TEST_F(GLOverlayHost, TouchesDriveTheTopScreensButtons)
{
    host->Update();
    ProbeScreen* second = new ProbeScreen(host.get(), "second");
    second->AddCornerButton();
    ASSERT_TRUE(host->PushOrvaneState(second));
    // Layout (40, 280) lies in the corner button's rectangle {0, 220, 100, 100} and reaches the
    // view as (40, 40).
    Touch(40, 280, true);
    host->Update();
    Touch(40, 280, false);
    // Two touches between updates: only the last one counts.
    Touch(400, 10, true);
    Touch(40, 280, false);
    // Waits out the menu's click delay; the extra Update deletes the popped screen, giving the
    // log's last two entries.
    for (int i = 0; i < 7; ++i)
        host->Update();
    host->Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"second pressed 40,280", "second released 40,280",
                                               "second clicked 0", "resumed first", "deleted second"}));
    EXPECT_EQ(Top()->State(), kOvnScreenLogin);
}

TEST_F(GLOverlayHost, InvitationWaitsForAnIdleTopAndLoginDropsIt)
{
    host->Update();
    ProbeScreen* first = Top();
    // On the login screen the invitation is dropped and no invitation screen is made.
    first->OnChatRoomInvitation("room@rooms", "ann@users/x", "play?", "secret", "");
    EXPECT_EQ(host->m_pInvitationState, nullptr); // dropped on the login screen

    ProbeScreen* hub = new ProbeScreen(host.get(), "hub");
    ASSERT_TRUE(host->PushOrvaneState(hub));
    hub->busy = true;
    testing::internal::CaptureStdout();
    hub->OnChatRoomInvitation("room@rooms", "ann@users/x", "play?", "secret", "");
    hub->OnChatRoomInvitation("other@rooms", "bob@users", "", "", "Bobby");
    std::string out = testing::internal::GetCapturedStdout();
    // The room password must not reach standard output.
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
    ProbeScreen* invitation = static_cast<ProbeScreen*>(host->m_pInvitationState);
    ASSERT_NE(invitation, nullptr);
    // Both invitations go to one invitation screen, in the order they came.
    EXPECT_EQ(invitation->invitations, (std::vector<std::string>{"room@rooms/ann", "other@rooms/Bobby"}));
    host->Update();
    EXPECT_EQ(Top(), hub); // busy: the invitation waits
    hub->busy = false;
    host->Update();
    EXPECT_EQ(Top(), invitation);
    // It pops itself: deleted at the next update and the field is cleared.
    host->PopOrvaneState(true);
    host->Update();
    EXPECT_EQ(host->m_pInvitationState, nullptr);
    EXPECT_EQ(Top(), hub);
}

TEST_F(GLOverlayHost, ThirdKeepAliveFailureShowsTheDisconnectScreenOverTextEntry)
{
    host->Update();
    ProbeScreen* hub = new ProbeScreen(host.get(), "hub");
    ASSERT_TRUE(host->PushOrvaneState(hub));
    ProbeScreen* entry = new ProbeScreen(host.get(), "entry", kOvnScreenTextEntry);
    ASSERT_TRUE(host->PushOrvaneState(entry));

    // Only request 16, the keep-alive, counts; request 12 is ignored.
    hub->OnRequestTimeout(12); // not a keep-alive: does not count
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 0);
    // The login screen never counts.
    static_cast<ProbeScreen*>(host->GetSlot(1))->OnRequestFailure(16, 0);
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 0);
    hub->OnNetworkError();
    hub->OnRequestFailure(16, 5);
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 2);
    EXPECT_EQ(host->m_pDisconnectState, nullptr);
    hub->OnRequestTimeout(16);
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 3);
    // The third failure makes the disconnect screen at once; the next Update pushes it above the
    // text entry and clears the field.
    ASSERT_NE(host->m_pDisconnectState, nullptr);
    hub->OnNetworkError(); // ignored from now on
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 3);
    host->Update();
    EXPECT_EQ(Top()->State(), kOvnScreenDisconnect);
    EXPECT_EQ(host->GetSlot(2), hub);
    EXPECT_EQ(host->m_pDisconnectState, nullptr);
    char none[] = "";
    // A successful keep-alive reply sets the failure count back to zero.
    hub->OnRequestSuccess(16, none, 0);
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 0);
}

TEST_F(GLOverlayHost, NormalPlayKeepsTheConsoleQuiet)
{
    // What the overlay notes on its way (an invitation, failed keep-alives, a full stack, a picture it could
    // not keep) goes to its debug output, which prints nothing: the console keeps to real faults.
    host->Update();
    ProbeScreen* hub = new ProbeScreen(host.get(), "hub");
    ASSERT_TRUE(host->PushOrvaneState(hub));
    testing::internal::CaptureStdout();
    hub->OnChatRoomInvitation("room@rooms", "ann@users/x", "play?", "secret", "Ann");
    for (int i = 0; i < 3; ++i)
        hub->OnRequestFailure(16, 5);
    // Pushes until the full stack refuses; the refused screen stays with its unique_ptr, and
    // release hands each accepted one to the host.
    for (int i = 3; i <= 20; ++i)
    {
        std::unique_ptr<ProbeScreen> next(new ProbeScreen(host.get(), "s" + std::to_string(i)));
        if (!host->PushOrvaneState(next.get())) break; // the full stack refuses it
        next.release();
    }
    OrvaneState::SaveFileToLocal("x", nullptr, 4);
    OrvaneState::SavePicToLocal(nullptr, "x", 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(OrvaneState::m_iKeepFailedCount, 3);
    EXPECT_NE(host->m_pInvitationState, nullptr);
}

TEST_F(GLOverlayHost, ScreensShareOneSetOfOnlineObjectsAndTheTopHearsThem)
{
    host->Update();
    orvane::TolvexLogin* login = OrvaneState::m_vn_login;
    ASSERT_NE(login, nullptr);
    ProbeScreen* second = new ProbeScreen(host.get(), "second");
    host->PushOrvaneState(second);
    EXPECT_EQ(OrvaneState::m_vn_login, login);
    // The shared login object reports to whichever screen is on top and follows it back to the
    // first screen on a pop.
    EXPECT_EQ(login->GetObserver(), second);
    host->PopOrvaneState(false);
    EXPECT_EQ(login->GetObserver(), host->GetSlot(1));
    host->Update();
    EXPECT_EQ(OrvaneState::m_instanceCount, 1);
    host.reset();
    // Deleting the host deletes every screen and the shared online objects.
    EXPECT_EQ(OrvaneState::m_instanceCount, 0);
    EXPECT_EQ(OrvaneState::m_vn_login, nullptr);
}

TEST_F(GLOverlayHost, PicturesInTheSaveFolder)
{
    host->Update();
    const char png[] = "not really a picture";
    // The name is lowercased and ".png" is added: "Avatar_7" is saved as "avatar_7.png".
    EXPECT_TRUE(OrvaneState::SavePicToLocal("Avatar_7", png, sizeof(png)));
    char* data = nullptr;
    int length = 0;
    ASSERT_TRUE(OrvaneState::LoadFileFromLocal("avatar_7.png", data, length));
    EXPECT_EQ(std::string(data, length), std::string(png, sizeof(png)));
    delete[] data;
    EXPECT_FALSE(OrvaneState::SavePicToLocal("../escape", png, sizeof(png)));
    EXPECT_FALSE(OrvaneState::SaveFileToLocal("x", nullptr, 4));
    EXPECT_EQ(OrvaneState::LoadPicFromLocal("missing"), nullptr);
    // Data that is not a picture still gives an image object, but an empty one; a missing file
    // gives null.
    std::unique_ptr<orvane::CGLImage> bad(OrvaneState::LoadPicFromLocal("avatar_7"));
    ASSERT_NE(bad, nullptr);
    EXPECT_TRUE(bad->IsNull());
}

TEST_F(GLOverlayHost, TextEntryByTouchAndKeyboard)
{
    host->Update();
    struct Case
    {
        const char* what;
        int buttonX; // OK at 410, Back at 15
        const char* expected;
    } cases[] = {{"OK stores", 430, "bob\xc3\xa9"}, {"Back keeps", 30, "bo"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        char name[16] = "bo";
        ASSERT_TRUE(host->PushOrvaneState(new OrvaneStateEdit(host.get(), "Name", name, false, 5, false)));
        host->Update();
        EXPECT_TRUE(host->WantsText());
        for (char32_t ch : std::u32string(U"b\u00e9\u00e9"))
        {
            platform::KeyInput k;
            k.character = ch;
            host->handleKey(k);
        }
        // OK sits at layout x 410 and Back at 15; both presses land inside them at y 110.
        Touch(c.buttonX, 110, true);
        host->Update();
        Touch(c.buttonX, 110, false);
        for (int i = 0; i < 9; ++i)
            host->Update();
        EXPECT_EQ(Top()->State(), kOvnScreenLogin);
        EXPECT_STREQ(name, c.expected);
        EXPECT_FALSE(host->WantsText());
        EXPECT_EQ(g_log.back(), "resumed first");
    }
}

namespace
{
// The host over the generated data bundle: its packs, fonts, sheets and texts.
class GLOverlayHostBundle : public GLOverlayHost
{
protected:
    // Set at build time to the generated bundle, so fonts, sheets and texts really load.
    std::string Bundle() override { return TESSIM_BUNDLE_DIR; }
    // The colour at a point of the 480 x 320 layout, read from the portrait view.
    std::vector<int> At(int x, int y)
    {
        unsigned char p[4];
        // Layout (x, y) is portrait (320 - y, x) counted from the top; GL rows count from the
        // bottom, so the row is 479 - x. Layout (200, 200) reads view pixel (120, 279).
        glReadPixels(320 - y, 479 - x, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
};

// The sheets are 16-colour pictures with a 16-bit palette: colours come back within a few steps.
void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << "channel " << c;
}

class BoxScreen : public ProbeScreen
{
public:
    using ProbeScreen::ProbeScreen;
    void Show(const char* title, const char* text) { m_pMessageBox = new COrvaneMessageBox(title, text); }
    void Paint() override
    {
        // Clearing first keeps the previous frame out of the read pixels; the box is drawn after
        // the screen so it sits on top.
        m_pHandler->ClearScreen();
        OrvaneState::Paint();
        if (m_pMessageBox) m_pMessageBox->Repaint(m_pHandler);
    }
};
} // namespace

TEST_F(GLOverlayHostBundle, ButtonsAndMessageBoxDrawFromTheBundle)
{
    GetOrvaneScreenMakers().first = [](OrvaneStateHandler* h) { return new BoxScreen(h, "box"); };
    host->Update();
    BoxScreen* box = static_cast<BoxScreen*>(host->GetCurState());
    // The back button takes its size from its picture: the button and the room above it for its caption.
    EXPECT_EQ(box->GetMenu()->GetItem(0)->GetRect().w, 50);
    EXPECT_EQ(box->GetMenu()->GetItem(0)->GetRect().h, 68);
    EXPECT_STREQ(box->GetMenu()->GetItem(0)->GetTitle(), "Back");
    host->Update();
    const std::vector<int> black = {0, 0, 0};
    const std::vector<int> button = {0x3C, 0x7B, 0xE0};
    EXPECT_EQ(At(200, 200), black);
    // (37, 281) lies inside the button's picture, 25 right and 30 down from its corner at (12,
    // 251).
    ExpectNear(At(12 + 25, 251 + 18 + 12), button, 8);
    EXPECT_EQ(At(12 + 3, 251 + 8), black); // above the button, left of its caption
    box->Show("Title", "Text");
    host->Update();
    const std::vector<int> panel = {0x25, 0x32, 0x4F};
    ExpectNear(At(120, 200), panel, 8);
    // The shade halves what lies outside the panel.
    std::vector<int> shaded = At(12 + 25, 251 + 18 + 12);
    // The button colour 0x3C, 0x7B, 0xE0 halves to about 0x1E, 0x3D, 0x70 under the shade.
    ExpectNear(shaded, {button[0] / 2, button[1] / 2, button[2] / 2}, 8);
}
