// The game's view and delegate on the headless platform with a recording application object: the frame
// driver follows the life cycle, frames skip while the application is paused or a catalogue screen covers
// the view, push payloads become invitations, and text fields keep their length limit.
#include "TestSupport.h"
#include "iPhone/CustomControl.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
struct Record
{
    int inits = 0, draws = 0, pauses = 0, resumes = 0, netPauses = 0, netResumes = 0, deleted = 0;
    std::vector<std::string> invitations;
    bool paused = false;
};

class FakeApp : public ShellApplication
{
public:
    explicit FakeApp(Record& r) : R(r) {}
    ~FakeApp() override { ++R.deleted; }
    int init(int width, int height) override
    {
        ++R.inits;
        return width == 320 && height == 480;
    }
    void draw() override { ++R.draws; }
    bool isPaused() const override { return R.paused; }
    void Pause() override { ++R.pauses, R.paused = true; }
    void Resume() override { ++R.resumes, R.paused = false; }
    void NetPause() override { ++R.netPauses; }
    void NetResume() override { ++R.netResumes; }
    void autoStartGame(int mode, const char* name) override
    {
        R.invitations.push_back(std::to_string(mode) + ":" + name);
    }
    Record& R;
};

class Catalogue : public CatalogueView
{
public:
    bool must = true;
    int touches = 0;
    bool MustRender() override { return must; }
    int PaintIGP() override { return 1; }
    void handleTouch(const platform::Touch&) override { ++touches; }
};

class GLShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        EAGLView::setApplicationFactory([this]() { return std::make_unique<FakeApp>(record); });
        view = std::make_unique<EAGLView>();
        delegate = std::make_unique<GLESAppDelegate>(view.get());
        ASSERT_TRUE(view->initWithCoder(*screen));
        screen->setRootView(view.get());
        screen->setDelegate(delegate.get());
        screen->shell().setPushDelegate(delegate.get());
        userName[0] = 0;
        devTokenStr[0] = 0;
    }
    void TearDown() override
    {
        EAGLView::setApplicationFactory(nullptr);
        if (screen)
        {
            screen->shell().setPushDelegate(nullptr);
            screen->setDelegate(nullptr);
            screen->setRootView(nullptr);
        }
        delegate.reset();
        view.reset();
    }
    platform::PushPayload payload(const std::string& json)
    {
        platform::PushPayload p;
        std::string error;
        EXPECT_TRUE(p.parse(json, &error)) << error;
        return p;
    }

    tessim_test::TempDir docs;
    Record record;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<EAGLView> view;
    std::unique_ptr<GLESAppDelegate> delegate;
};
} // namespace

TEST_F(GLShell, FramesFollowTheLifeCycleAndThePause)
{
    EXPECT_EQ(record.inits, 1);
    screen->launch();
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(screen->runLoop().activeDrivers(), 1u);
    for (int i = 0; i < 3; ++i)
        screen->step();
    EXPECT_EQ(record.draws, 3);
    // The interval of 0 sent after every frame changed nothing.
    EXPECT_EQ(view->animationFrameInterval(), 0);

    // The window losing focus: the driver stops and the application pauses; regaining it resumes.
    screen->resignActive();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(record.pauses, 1);
    EXPECT_EQ(record.netPauses, 1);
    screen->step();
    EXPECT_EQ(record.draws, 3);
    screen->becomeActive();
    // Launching made the application active once already.
    EXPECT_EQ(record.resumes, 2);
    EXPECT_EQ(record.netResumes, 2);
    screen->step();
    EXPECT_EQ(record.draws, 4);

    // Paused by something else (an alert): the driver runs, the frames are skipped one callback at a time.
    record.paused = true;
    screen->step();
    EXPECT_EQ(record.draws, 4);
    record.paused = false;
    // A catalogue screen covering the view skips frames too, and takes every touch.
    Catalogue* igp = new Catalogue;
    GNewIGP(igp);
    igp->must = false;
    screen->step();
    EXPECT_EQ(record.draws, 4);
    EXPECT_EQ(GPaintIGP(), 0);
    igp->must = true;
    screen->step();
    EXPECT_EQ(record.draws, 5);
    EXPECT_EQ(GPaintIGP(), 1);
    EXPECT_EQ(g_enterIGP, 1);
    GDeleteIGP();
    EXPECT_EQ(GPaintIGP(), 0);
    EXPECT_EQ(GUpdateOrvane(), 1);

    screen->terminate();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(record.deleted, 1);
    EXPECT_EQ(view->app(), nullptr);
    // Activity changes after the application object is gone change nothing, not even the driver.
    screen->becomeActive();
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(GLShell, PushRegistrationKeepsTheTokenAsHex)
{
    std::vector<uint8_t> token(32);
    for (int i = 0; i < 32; ++i)
        token[i] = static_cast<uint8_t>(i * 8 + 1);
    screen->shell().setPushToken(token);
    screen->launch();
    EXPECT_EQ(screen->shell().registeredNotificationTypes(), 7);
    ASSERT_EQ(std::strlen(devTokenStr), 64u);
    EXPECT_EQ(std::string(devTokenStr, 6), "010911");
    // A token longer than the buffer is cut, never written past it.
    std::vector<unsigned char> longToken(100, 0xAB);
    char small[9];
    convertBufferToStr(longToken.data(), longToken.size(), small, sizeof small);
    EXPECT_STREQ(small, "abababab");
}

TEST_F(GLShell, PushInvitationsBecomeAlertsAndGames)
{
    g_nGameIdentifier = 1234;
    screen->launch();
    platform::Shell& shell = screen->shell();
    const std::string invite = R"({"type":"play","fromQVD":"1234","username":"Mika",
        "aps":{"alert":{"body":"Mika invites you"}},"button_ignore":"Later","button_play":"Play"})";
    shell.deliverRemoteNotification(payload(invite));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->title, "Tessim");
    EXPECT_EQ(shell.topAlert()->message, "Mika invites you");
    EXPECT_EQ(shell.topAlert()->buttons, (std::vector<std::string>{"Later", "Play"}));
    EXPECT_STREQ(userName, "Mika");
    EXPECT_EQ(record.pauses, 1);
    // A second invitation while the alert is open is dropped.
    shell.deliverRemoteNotification(payload(R"({"type":"play","fromQVD":1234,"username":"Other"})"));
    EXPECT_STREQ(userName, "Mika");
    EXPECT_TRUE(shell.answerAlert(1));
    EXPECT_EQ(record.invitations, (std::vector<std::string>{"2:Mika"}));
    EXPECT_EQ(userName[0], 0);
    EXPECT_EQ(record.resumes, 2); // launch, then the answer
    EXPECT_EQ(shell.topAlert(), nullptr);

    // A foreign game's invitation: only the OK button, no game; the name goes when it is pressed.
    shell.deliverRemoteNotification(payload(R"({"type":"play","fromQVD":"99","username":"Zed",
        "aps":{"alert":{"body":"hi"}},"button_ok":"OK"})"));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->buttons, (std::vector<std::string>{"OK"}));
    EXPECT_STREQ(userName, "Zed");
    EXPECT_TRUE(shell.answerAlert(0));
    EXPECT_EQ(userName[0], 0);
    EXPECT_EQ(record.invitations.size(), 1u);

    // No type: a notice with OK that pauses and resumes.
    shell.deliverRemoteNotification(payload(R"({"aps":{"alert":{"body":"News"}},"button_ok":"Fine"})"));
    EXPECT_TRUE(record.paused);
    EXPECT_TRUE(shell.answerAlert(0));
    EXPECT_FALSE(record.paused);

    // A name longer than the buffer is cut at a character boundary.
    shell.deliverRemoteNotification(
        payload(R"({"type":"play","fromQVD":"1234","username":"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"})"));
    EXPECT_EQ(std::strlen(userName), 30u);
    shell.answerAlert(0);
}

// Only a number equal to the game's identifier makes an invitation this game's: text and empty values are
// foreign, even where they would read as the identifier 0.
TEST_F(GLShell, OnlyTheGamesIdentifierAsANumberOffersTheGame)
{
    g_nGameIdentifier = 0;
    screen->launch();
    platform::Shell& shell = screen->shell();
    const char* foreign[] = {R"("abc")", R"("")", R"("0abc")", R"("1e0")", R"(" 0")", "0.0", "null", "false"};
    for (const char* from : foreign)
    {
        shell.deliverRemoteNotification(
            payload(std::string(R"({"type":"play","fromQVD":)") + from +
                    R"(,"username":"Zed","button_ok":"OK","button_play":"Play"})"));
        ASSERT_NE(shell.topAlert(), nullptr) << from;
        EXPECT_EQ(shell.topAlert()->buttons, (std::vector<std::string>{"OK"})) << from;
        EXPECT_TRUE(shell.answerAlert(0));
    }
    for (const char* from : {"0", R"("0")", R"("-0")"})
    {
        shell.deliverRemoteNotification(
            payload(std::string(R"({"type":"play","fromQVD":)") + from +
                    R"(,"username":"Ann","button_ignore":"No","button_play":"Play"})"));
        ASSERT_NE(shell.topAlert(), nullptr) << from;
        EXPECT_EQ(shell.topAlert()->buttons, (std::vector<std::string>{"No", "Play"})) << from;
        EXPECT_TRUE(shell.answerAlert(0));
    }
    g_nGameIdentifier = 2147483647;
    shell.deliverRemoteNotification(
        payload(R"({"type":"play","fromQVD":"2147483647","button_play":"Play"})"));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->buttons.size(), 2u);
    EXPECT_TRUE(shell.answerAlert(0));
    shell.deliverRemoteNotification(payload(R"({"type":"play","fromQVD":"-2147483649","button_ok":"OK"})"));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(shell.topAlert()->buttons.size(), 1u);
    EXPECT_TRUE(shell.answerAlert(0));
    EXPECT_EQ(record.invitations.size(), 0u);
}

// An invitation without a user name is as open as one with a name: a second invitation waits for nothing
// and is dropped, not stacked over the first.
TEST_F(GLShell, InvitationWithoutANameStillBlocksASecond)
{
    g_nGameIdentifier = 1234;
    screen->launch();
    platform::Shell& shell = screen->shell();
    shell.deliverRemoteNotification(
        payload(R"({"type":"play","fromQVD":1234,"button_ignore":"Later","button_play":"Play"})"));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_EQ(userName[0], 0);
    shell.deliverRemoteNotification(
        payload(R"({"type":"play","fromQVD":1234,"username":"Other","button_play":"Play"})"));
    EXPECT_EQ(userName[0], 0);
    EXPECT_EQ(record.pauses, 1);
    EXPECT_TRUE(shell.answerAlert(0));
    EXPECT_EQ(shell.topAlert(), nullptr) << "the second invitation was stacked under the first";
    // Answered: the next invitation is shown.
    shell.deliverRemoteNotification(
        payload(R"({"type":"play","fromQVD":1234,"username":"Third","button_play":"Play"})"));
    ASSERT_NE(shell.topAlert(), nullptr);
    EXPECT_STREQ(userName, "Third");
    EXPECT_TRUE(shell.answerAlert(0));
}

TEST_F(GLShell, LaunchFromAnInvitationStartsTheGameWithoutAlert)
{
    g_nGameIdentifier = 7;
    platform::PushPayload p = payload(R"({"type":"play","fromQVD":"7","username":"Ann"})");
    screen->setLaunchNotification(p);
    screen->launch();
    EXPECT_EQ(record.invitations, (std::vector<std::string>{"2:Ann"}));
    EXPECT_EQ(screen->shell().topAlert(), nullptr);
    EXPECT_EQ(userName[0], 0);
}

TEST_F(GLShell, OnOs2LaunchOptionsAreIgnoredAndNoRegistrationIsTried)
{
    TearDown();
    screen.reset();
    platform::PlatformOptions options;
    options.documentsDir = docs.path();
    options.device.systemVersion = "2.2.1";
    std::string error;
    screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    EAGLView::setApplicationFactory([this]() { return std::make_unique<FakeApp>(record); });
    view = std::make_unique<EAGLView>();
    delegate = std::make_unique<GLESAppDelegate>(view.get());
    ASSERT_TRUE(view->initWithCoder(*screen));
    screen->setDelegate(delegate.get());
    screen->shell().setPushDelegate(delegate.get());
    g_nGameIdentifier = 7;
    screen->setLaunchNotification(payload(R"({"type":"play","fromQVD":"7","username":"Ann"})"));
    screen->launch();
    EXPECT_TRUE(record.invitations.empty());
    EXPECT_EQ(screen->shell().registeredNotificationTypes(), 0);
    EXPECT_TRUE(view->isAnimating());
}

TEST_F(GLShell, EditBoxKeepsItsLimitForTypingAndPasting)
{
    CCustomEditBox login(2);
    login.SetFrame(40, 117, 237, 24);
    login.SetEditFrame(40, 60, 237, 24);
    CCustomEditBox name(2);
    name.SetInputTextLengthMax(5);
    name.SetFrame(60, 120, 200, 30);
    name.SetActive(true);
    EXPECT_EQ(g_nEditBoxTextLengthMax, 5);
    login.SetActive(true);
    EXPECT_EQ(g_nEditBoxTextLengthMax, 15);
    login.SetActive(false);
    name.SetActive(true); // already active: nothing changes
    EXPECT_EQ(g_nEditBoxTextLengthMax, 15);
    name.SetActive(false);
    name.SetActive(true);
    EXPECT_EQ(g_nEditBoxTextLengthMax, 5);

    platform::Shell& shell = screen->shell();
    // A tap on the field makes it first responder; the view starts the edit.
    EXPECT_TRUE(shell.tapTextFields(100, 130));
    EXPECT_TRUE(name.IsEditMode());
    EXPECT_EQ(view->curTextField, name.Field());
    shell.typeText(u"Ab");
    shell.typeText(u"0123456789"); // a paste that would pass the limit is refused whole
    EXPECT_EQ(name.Field()->text(), u"Ab");
    shell.typeText(u"cde");
    shell.typeText(u"f");
    EXPECT_EQ(name.Field()->text(), u"Abcde");
    shell.pressBackspace(); // deleting always works
    EXPECT_EQ(name.Field()->text(), u"Abcd");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.GetText())), u"Abcd");
    EXPECT_STREQ(name.GetValue(), "Abcd");
    shell.pressReturn();
    EXPECT_FALSE(name.IsEditMode());
    EXPECT_EQ(view->curTextField, nullptr);
    EXPECT_EQ(shell.firstResponder(), nullptr);

    // An empty field leaves the last text read in the buffer; SetText is bounded to the buffer.
    name.SetText(reinterpret_cast<const unsigned short*>(u""));
    EXPECT_EQ(name.GetText()[0], 0);
    std::u16string longText(300, u'x');
    name.SetText(reinterpret_cast<const unsigned short*>(longText.c_str()));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.GetText())).size(), 129u);
}
