/*
 * Tests CPackLive, which runs the community overlay inside the game. It checks the overlay
 * language picked for each game language, and, on a headless GL screen, the overlay's life from
 * construction through Draw and Update to End. ClosingScreen is set as the first screen so that
 * the test decides when the state stack empties. TearDown resets the global screen makers and game
 * calls and deletes the overlay.
 */
#include "AppState/AppStateLive.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "System/OrvanePlatform.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A first screen that closes the overlay when asked.
class ClosingScreen : public OrvaneState
{
public:
    using OrvaneState::OrvaneState;
    void SwitchState() override {}
    int State() override { return kOvnScreenHub; }
    bool IsProcess() override { return false; }
    // Set by a test to make the screen pop itself on its next animation update; SetUp resets it.
    static bool s_close;
    void UpdateAnimation() override
    {
        OrvaneState::UpdateAnimation();
        // Popping the only screen empties the stack, and the next Draw then ends the overlay.
        if (s_close) m_pHandler->PopOrvaneState(true);
    }
};
bool ClosingScreen::s_close = false;

class GLCommunityHolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 320;
        options.height = 480;
        options.documentsDir = docs.path();
        options.bundleDir = bundle.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        // A current GL context is required before any overlay is created.
        ASSERT_TRUE(context && context->makeCurrent());
        ClosingScreen::s_close = false;
    }
    void TearDown() override
    {
        // Screen makers and game calls are global, so each test's settings are cleared for the
        // next test.
        GetOrvaneScreenMakers() = OrvaneScreenMakers();
        GetOrvaneGameCalls() = OrvaneGameCalls();
        GDeleteOrvane();
        context.reset();
        screen.reset();
        orvane::g_ovnSavePath.clear();
    }
    tessim_test::TempDir docs;
    tessim_test::TempDir bundle;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
};
} // namespace

TEST(CommunityHolder, OverlayLanguageOfEachGameLanguage)
{
    // English, French, Spanish, German, Italian, Japanese, then Chinese and Korean in English.
    const int expected[8] = {0, 3, 5, 2, 4, 1, 0, 0};
    // The index is the game language and the value the overlay language: English 0, Japanese 1,
    // German 2, French 3, Italian 4, Spanish 5. An out-of-range -1 gives 0.
    for (int game = 0; game < 8; ++game)
        EXPECT_EQ(CPackLive::OverlayLanguage(game), expected[game]) << game;
    EXPECT_EQ(CPackLive::OverlayLanguage(-1), 0);
}

TEST_F(GLCommunityHolder, RunsTheOverlayUntilItsLastScreenCloses)
{
    GetOrvaneScreenMakers().first = [](OrvaneStateHandler* h) { return new ClosingScreen(h, false); };
    // Game language 3 maps to overlay language 2, which is checked just below.
    CPackLive pack(3); // German
    ASSERT_NE(g_pOrvane, nullptr);
    ASSERT_NE(g_pOrvaneInstance, nullptr);
    EXPECT_EQ(g_pOrvaneInstance->GetLanguage(), 2);
    // The game's overlay opens the real hub and lost-connection screens and leads back to the rankings.
    EXPECT_TRUE(GetOrvaneScreenMakers().hub);
    EXPECT_TRUE(GetOrvaneScreenMakers().disconnect);
    EXPECT_TRUE(GetOrvaneGameCalls().enterLeaderBoard);
    // The keyboard goes to the overlay while it runs.
    EXPECT_NE(screen->keyboardListener(), nullptr);
    // While a screen is open, Update returns false on every frame.
    for (int i = 0; i < 3; ++i)
    {
        pack.Draw();
        EXPECT_FALSE(pack.Update());
    }
    ClosingScreen::s_close = true;
    pack.Draw(); // the screen pops itself
    pack.Draw(); // the empty stack ends the overlay
    // The end is reported once: true here, then false.
    EXPECT_TRUE(pack.Update());
    EXPECT_FALSE(pack.Update()); // cleared by reading
    // End deletes both overlay globals and releases the keyboard.
    pack.End();
    EXPECT_EQ(g_pOrvane, nullptr);
    EXPECT_EQ(g_pOrvaneInstance, nullptr);
    EXPECT_EQ(screen->keyboardListener(), nullptr);
}

TEST_F(GLCommunityHolder, TheOverlayCanStartAGameAndOpenTheFriendsAndMessagesScreens)
{
    GetOrvaneScreenMakers().first = [](OrvaneStateHandler* h) { return new ClosingScreen(h, false); };
    CPackLive pack(0);
    pack.Draw();
    const OrvaneScreenMakers& makers = GetOrvaneScreenMakers();
    EXPECT_TRUE(GetOrvaneGameCalls().autoStartGame);
    EXPECT_TRUE(makers.friends);
    EXPECT_TRUE(makers.messages);
    pack.End();
}
