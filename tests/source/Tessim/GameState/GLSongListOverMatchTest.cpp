// The music box's song list opened over a quick game, drawn headless on Mesa with the generated bundle: the
// paused match stays drawn around the list, and the list's back control stands over the corner that takes its
// tap; with the list closed the match's corner buttons show.
#include "../GLAppFixture.h"
#include "../ShotProbe.h"
#include "GameState/SingleGameStates.h"
#include "Media/MusicBox.h"
#include "iPhone/DeviceServices.h"

#include <cstdlib>
#include <fstream>

namespace
{
// The pixels of (x0, y0) to (x1, y1), ends excluded, in which two frames differ by more than a trace.
int Changed(ostrel::video::IImage* a, ostrel::video::IImage* b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const ostrel::video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
            n += std::abs(int(p.r) - int(q.r)) > 24 || std::abs(int(p.g) - int(q.g)) > 24 ||
                 std::abs(int(p.b) - int(q.b)) > 24;
        }
    return n;
}

class GLSongListOverMatch : public tessim_test::GLAppFixture
{
protected:
    bool BundleReady() const
    {
        return std::ifstream(std::string(TESSIM_BUNDLE_DIR) + "/in_game_res.bsprite").good();
    }

    // A quick game in its play state on a device that offers the music box.
    void StartQuickGame()
    {
        ASSERT_NO_FATAL_FAILURE(Start(Options(true), "en"));
        // The device offers the music box, as the game's own view decides for a phone of today.
        DecideDeviceCapabilities();
        ASSERT_TRUE(IsMusicBoxNeeded());
        Frames(170, 40);
        TapAt(160, 240);
        Frames(3);
        ASSERT_EQ(Menu(), MenuMain);
        app->m_bOfferTutorial = 0;
        app->m_nPlayType = PLAYTYPE_QUICK;
        app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = GAMEMODE_FOUR_COLORS;
        app->m_ModeSetting[PLAYTYPE_QUICK].m_eColor = 0;
        app->m_bNewSingleGame = 1;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        ASSERT_TRUE(WaitFor([&] { return Game() && Game()->GetCurState() == Game()->m_pStatePlay; }, 600));
    }
};
} // namespace

TEST_F(GLSongListOverMatch, TheMatchAndTheBackControlStayDrawnUnderTheOpenList)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no in_game_res sheet";
    ASSERT_NO_FATAL_FAILURE(StartQuickGame());
    CMusicBox* box = app->m_pMusicBox;
    ASSERT_NE(box, nullptr);
    Frames(10);
    ostrel::video::IImage* match = tessim_test::CaptureShot(*screen, docs.file("match.png"));
    ASSERT_NE(match, nullptr);

    // The tab brings the bar in; its list button opens the list, which pauses the match.
    TapAt(300, 452);
    ASSERT_TRUE(WaitFor([&] { return box->IsBarShown() && !box->IsBarMoving(); }, 60));
    TapAt(60, 88);
    ASSERT_TRUE(WaitFor([&] { return box->IsListOpen(); }, 20));
    Frames(3);
    ASSERT_TRUE(Game()->m_bPaused);

    ostrel::video::IImage* shot = tessim_test::CaptureShot(*screen, docs.file("list_open.png"));
    ASSERT_NE(shot, nullptr);
    // Above the category buttons and left of the list's frame the match shows as it did before.
    const int around = 320 * 40 + 18 * 280;
    const int changed = Changed(shot, match, 0, 0, 320, 40) + Changed(shot, match, 0, 140, 18, 420);
    EXPECT_LT(changed * 20, around) << changed << " of " << around << " pixels around the list changed";
    // The back control's face fills the corner where a tap closes the list.
    EXPECT_GE(tessim_test::BackControlTenths(shot), 8);
    shot->drop();
    match->drop();
}

// With the list closed the match's two corner buttons stand at the bottom edge: the pause button on the left
// and, on a device that offers the music box, the note button on the right, under the music box's tab.
TEST_F(GLSongListOverMatch, WithTheListClosedBothCornerButtonsShow)
{
    if (!BundleReady()) GTEST_SKIP() << "the bundle has no in_game_res sheet";
    ASSERT_NO_FATAL_FAILURE(StartQuickGame());
    ASSERT_NE(app->m_pMusicBox, nullptr);
    Frames(10);
    ASSERT_FALSE(app->m_pMusicBox->IsListOpen());
    ostrel::video::IImage* shot = tessim_test::CaptureShot(*screen, docs.file("list_closed.png"));
    ASSERT_NE(shot, nullptr);
    // The inside of each 28 x 28 button: the button's blue-grey face or the white of its mark.
    const struct
    {
        const char* button;
        int x0, y0;
    } corners[] = {{"pause", 4, 451}, {"note", 290, 451}};
    for (const auto& c : corners)
    {
        const int face = tessim_test::CountPixels(shot, c.x0 + 4, c.y0 + 4, c.x0 + 24, c.y0 + 24,
                                                  tessim_test::BackControlFace);
        EXPECT_GE(face * 10 / (20 * 20), 5) << c.button << ": " << face << " of 400 pixels show a button";
    }
    shot->drop();
}
