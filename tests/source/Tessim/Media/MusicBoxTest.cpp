/*
 * Exercises the music box bar and its song list through MusicBoxFixture's scripted touch pad and
 * frame() calls, over a cMediaPlayer of kind 3 and the fake library. makeBox creates the box
 * hidden, and showBar taps the tab at (300, 460) and waits out the slide. After that, buttons are
 * pressed either by HandleEvent with a control id and event 3, or by touches. FakeMusicHost
 * records effects, sound calls, pauses, resumes and the music source. Static CMusicBox flags such
 * as m_bFirstPlay carry across boxes, so the fixture, and tests that loop, set them back.
 */
#include "MusicBoxFixture.h"

using namespace media_test;

namespace
{
class MusicBox : public MusicBoxFixture
{
};
// Ids of the bar's controls, as passed to HandleEvent and GetChildById.
const int LIST = 1, PREV = 2, PLAY = 3, NEXT = 4;
} // namespace

TEST_F(MusicBox, TheTabSlidesTheBarInOverTwelveFramesAndItHidesAfterTenSeconds)
{
    CMusicBox& b = makeBox();
    // The hidden bar rests at x 320; shown, it slides to 42.
    EXPECT_EQ(320, b.GetBarX());
    down(300, 460);
    frame();
    up(300, 460);
    // The tab shows the bar on release and plays effect 16.
    EXPECT_TRUE(b.IsBarShown());
    EXPECT_EQ(std::vector<int>{16}, host.sound.effects);
    // After eleven frames x is 45, one more frame brings it to 42, and a further frame ends the
    // motion.
    for (int i = 1; i < 11; ++i)
        frame();
    EXPECT_EQ(45, b.GetBarX()) << "after eleven frames";
    frame();
    EXPECT_EQ(42, b.GetBarX());
    frame();
    EXPECT_FALSE(b.IsBarMoving());
    // Twelve frames of 33 ms since the tap: ten seconds are up after 97 frames of 100 ms.
    int frames = 0;
    // The 200-frame guard ends the loop if the bar never hides.
    while (b.IsBarShown() && frames < 200)
    {
        frame(100);
        ++frames;
    }
    // 97 frames of 100 ms after the slide completes the ten seconds begun at the tab.
    EXPECT_EQ(97, frames);
    // Hiding slides back to 320 within thirteen frames.
    for (int i = 0; i < 13; ++i)
        frame();
    EXPECT_EQ(320, b.GetBarX());
    EXPECT_FALSE(b.IsBarMoving());
}

// The hidden bar draws nothing: the corner under its tab shows the match's own note button, with no mark of
// the box's over it; shown, the bar draws its six controls.
TEST_F(MusicBox, AHiddenBarDrawsNothing)
{
    // A texture is registered so the shown bar has something to draw with.
    addTexture("in_game_res.tga", 64, 64);
    CMusicBox& b = makeBox();
    driver->clear();
    b.draw();
    EXPECT_TRUE(driver->quads.empty() && driver->rects.empty())
        << driver->quads.size() << " quads and " << driver->rects.size() << " rectangles";
    showBar();
    driver->clear();
    b.draw();
    // Six drawn items, one per control of the shown bar.
    EXPECT_EQ(driver->quads.size() + driver->rects.size(), 6u);
}

TEST_F(MusicBox, ButtonsDoNotActWhileTheBarSlides)
{
    // While the bar slides, a press neither plays nor starts the cool-down.
    CMusicBox& b = makeBox();
    down(300, 460);
    frame();
    ASSERT_TRUE(b.IsBarMoving());
    b.HandleEvent(PLAY, 3, nullptr);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(0, b.GetCoolDown());
}

TEST_F(MusicBox, FirstPlayQueuesTheSongsAndStartsWithTheFirst)
{
    CMusicBox& b = makeBox();
    showBar();
    // The source is set to 1 first, so the change to 2 shows that playing took the music.
    host.source = 1;
    b.HandleEvent(PLAY, 3, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(L"Ada - Morning", playing());
    EXPECT_FALSE(CMusicBox::m_bFirstPlay);
    EXPECT_EQ(2, host.source) << "the device's music has the speaker";
    EXPECT_EQ((std::vector<std::string>{"push", "stop"}), host.sound.calls);
    // Each acting press starts a 25-frame cool-down.
    EXPECT_EQ(25, b.GetCoolDown());

    // Within the cool-down a second press does nothing; the list button works at once.
    b.HandleEvent(NEXT, 3, nullptr);
    EXPECT_EQ(L"Ada - Morning", playing());
    // Twenty-five frames of waiting end the cool-down, so NEXT then acts.
    for (int i = 0; i < 25; ++i)
        frame();
    b.HandleEvent(NEXT, 3, nullptr);
    EXPECT_EQ(L"Ada - Noon", playing());
    // Opening the list pauses the host once.
    b.HandleEvent(LIST, 3, nullptr);
    EXPECT_TRUE(b.IsListOpen());
    EXPECT_EQ(1, host.pauses);
}

TEST_F(MusicBox, PlayPausesAPlayingPlayerAndPlaysItAgain)
{
    CMusicBox& b = makeBox();
    showBar();
    b.HandleEvent(PLAY, 3, nullptr);
    // The cool-down is waited out before each press, or the press would be ignored.
    for (int i = 0; i < 25; ++i)
        frame();
    b.HandleEvent(PLAY, 3, nullptr);
    EXPECT_FALSE(player->IsPlaying());
    for (int i = 0; i < 25; ++i)
        frame();
    b.HandleEvent(PLAY, 3, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(L"Ada - Morning", playing());
}

TEST_F(MusicBox, WithAnEmptyLibraryTheButtonsOnlyStartTheCoolDown)
{
    emptyLibrary();
    CMusicBox& b = makeBox();
    showBar();
    // Fifty idle frames of 100 ms, five seconds, pass before the presses.
    for (int t = 0; t < 5000; t += 100)
        frame(100);
    // With no songs, each press still sets the 25-frame cool-down and leaves show time at 0, with
    // nothing playing; the cool-down is waited out before the next id.
    for (int id : {PREV, PLAY, NEXT})
    {
        b.HandleEvent(id, 3, nullptr);
        EXPECT_EQ(25, b.GetCoolDown());
        EXPECT_EQ(0, b.GetShowTime());
        EXPECT_FALSE(player->IsPlaying());
        for (int i = 0; i < 25; ++i)
            frame();
    }
}

TEST_F(MusicBox, TheBarsButtonsWorkByTouch)
{
    CMusicBox& b = makeBox();
    showBar();
    // The play button's touch rectangle: (191, 70)-(228, 105).
    down(200, 80);
    frame();
    up(200, 80);
    frame();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(L"Ada - Morning", playing());
    (void)b;
}

TEST_F(MusicBox, TouchesBegunOnTheTabOrTheBarAreTheBoxsAloneOthersPassUnder)
{
    CMusicBox& b = makeBox();
    // While the bar is away, its place on the screen is the board's.
    down(200, 80);
    frame();
    EXPECT_TRUE(pad->IsClicked(0));
    up(200, 80);
    frame();
    EXPECT_TRUE(pad->IsUp(0));
    frame();

    // The tab's press, holds and release are hidden from everyone after the box.
    down(300, 460);
    frame();
    EXPECT_TRUE(b.IsBarShown());
    // The tab's touch is taken, so it is not reported as touched.
    EXPECT_TRUE(pad->IsTaken(0));
    EXPECT_FALSE(pad->IsTouched(0));
    frame();
    EXPECT_FALSE(pad->IsTouched(0));
    up(300, 460);
    frame();
    EXPECT_FALSE(pad->IsUp(0));
    for (int i = 0; i < 12; ++i)
        frame();
    ASSERT_FALSE(b.IsBarMoving());

    // On the bar, between its buttons too; off it the touch passes.
    struct Case
    {
        int x, y;
        bool box;
    } cases[] = {{300, 50, true},   {100, 115, true}, {16, 80, false},
                 {100, 117, false}, {300, 452, true}, {289, 470, false}};
    // After each case the bar is shown again if needed, and its slide is waited out, so each case
    // starts from a resting bar.
    for (const Case& c : cases)
    {
        down(c.x, c.y);
        frame();
        // The streamed coordinates name the failing case in the test output.
        EXPECT_EQ(c.box, pad->IsTaken(0)) << c.x << ", " << c.y;
        up(c.x, c.y);
        frame();
        frame();
        if (!b.IsBarShown()) tap(300, 460); // the tab hid it: show it again
        for (int i = 0; i < 12; ++i)
            frame();
    }

    // The list button sticks out left of the bar's back.
    down(20, 80);
    frame();
    // A touch on the list button is taken even left of the bar's back.
    EXPECT_TRUE(pad->IsTaken(0));
    move(20, 300);
    frame();
    up(20, 300);
    frame();
    // Sliding off the list button before release opens nothing.
    EXPECT_FALSE(b.IsListOpen());

    // A touch begun on the board and slid onto the play button is not the bar's: it presses nothing.
    down(200, 300);
    frame();
    move(200, 80);
    frame();
    // A touch that began on the board stays the board's and is reported as moving, so the play
    // button never sees it.
    EXPECT_TRUE(pad->IsMoving(0));
    up(200, 80);
    frame();
    EXPECT_FALSE(player->IsPlaying());

    // Pressed on play, slid off the bar and released: the press is cancelled.
    down(200, 80);
    frame();
    move(200, 300);
    frame();
    // A taken touch is not reported as moving to those after the box.
    EXPECT_FALSE(pad->IsMoving(0));
    up(200, 300);
    frame();
    EXPECT_FALSE(player->IsPlaying());
    // Sliding off the bar leaves the play button unpressed, and nothing plays.
    EXPECT_FALSE(static_cast<CMenuUiMoveButton*>(b.GetControls()->GetChildById(PLAY))->IsPressed());
}

TEST_F(MusicBox, LongTitlesScroll)
{
    // The label is "Ab - " plus the title: 19 characters scroll, 18 do not.
    struct Case
    {
        std::string title;
        bool scrolls;
    } cases[] = {{"cdefghijklmnop", true}, {"cdefghijklmno", false}}; // "Ab - " + 14 = 19, + 13 = 18
    for (const Case& c : cases)
    {
        platform::MediaLibrary::shared().setContents({song("Ab", "X", c.title)}, {});
        player->GetNumberOfGroups();
        delete box;
        CMusicBox& b = makeBox();
        showBar();
        b.HandleEvent(PLAY, 3, nullptr);
        // Playing sets the flag that shows the small label.
        EXPECT_TRUE(CMusicBox::m_musicMiniLabelShow);
        b.draw();
        b.draw();
        // Two draws move a scrolling label to -2; a label that fits stays at 0.
        EXPECT_EQ(c.scrolls ? -2 : 0, CMusicBox::m_musicBoxOffX) << c.title;
        EXPECT_TRUE(g_songListView->IsMiniLabelVisible());
        // Pausing and setting m_bFirstPlay back make the next case start from a first play again.
        player->Pause();
        CMusicBox::m_bFirstPlay = true;
    }
}

TEST_F(MusicBox, PauseAndResumeFollowTheDevicesMusic)
{
    // Pause stops the player and marks the music paused; a second Pause changes nothing, and
    // Resume plays again and clears the mark.
    CMusicBox& b = makeBox();
    showBar();
    b.HandleEvent(PLAY, 3, nullptr);
    ASSERT_EQ(2, host.source);
    b.Pause();
    EXPECT_TRUE(CMusicBox::m_musicIsPaused);
    EXPECT_FALSE(player->IsPlaying());
    b.Pause();
    b.Resume();
    EXPECT_FALSE(CMusicBox::m_musicIsPaused);
    EXPECT_TRUE(player->IsPlaying());
}

// ------------------------------------------------------------------------------------ the song list

namespace
{
class SongList : public MusicBoxFixture
{
protected:
    // Opens the list from a shown bar with the LIST button and returns its view.
    MenuUiViewMusicBox& open()
    {
        CMusicBox& b = makeBox();
        showBar();
        b.HandleEvent(LIST, 3, nullptr);
        EXPECT_TRUE(b.IsListOpen());
        return *b.GetListView();
    }
    // A tap on entry i of the list (rows 45 pixels apart from y 198 at offset 0).
    void tapRow(int i, int offset = 0) { tap(100, offset + 45 * i + 198 + 20); }
};
} // namespace

TEST_F(SongList, OpensOnTheSongsAndTappingOnePlaysItAndCloses)
{
    // The list opens on 6 songs, and drawing fills the labels with numbered names. Row 2 lies at y
    // 308, "Ada - Evening"; tapping it selects that entry and closes the list within 10 frames.
    // The host is then resumed once and the song plays.
    MenuUiViewMusicBox& list = open();
    EXPECT_EQ(6, list.GetCount());
    EXPECT_TRUE(g_songListView->IsVisible());
    box->draw();
    EXPECT_EQ(u"1. Ada - Morning", g_songListView->GetText(0));
    EXPECT_EQ(u"6. Bo - Three", g_songListView->GetText(5));
    tapRow(2);
    EXPECT_TRUE(list.IsClosing());
    EXPECT_EQ(2, list.GetSelected());
    for (int i = 0; i < 10 && box->IsListOpen(); ++i)
        frame();
    EXPECT_FALSE(box->IsListOpen());
    EXPECT_EQ(1, host.resumes);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(L"Ada - Evening", playing());
    EXPECT_FALSE(g_songListView->IsVisible());
}

TEST_F(SongList, APlaylistsSongsSlideInAndOneOfThemPlays)
{
    MenuUiViewMusicBox& list = open();
    list.HandleEvent(3, 3, nullptr); // playlists
    EXPECT_EQ(2, list.GetCount());
    box->draw();
    EXPECT_EQ(u"Busy", g_songListView->GetText(1));
    // Row 1, at y 263, is "Busy"; tapping it keeps the list open, loads the playlist's 4 songs at
    // slide -285, and makes "Busy" the title.
    tapRow(1);
    EXPECT_EQ(4, list.GetCount());
    EXPECT_FALSE(list.IsClosing());
    EXPECT_EQ(-285.0f, list.GetSlideTarget());
    EXPECT_EQ(L"Busy", std::wstring(player->GetTitleName()));
    for (int i = 0; i < 200 && list.GetSlideTarget() != 0; ++i)
        frame();
    EXPECT_EQ(0.0f, list.GetSlide());
    // Once the slide reaches 0, row 3, "Ada - Noon", plays after the list closes.
    tapRow(3);
    ASSERT_TRUE(list.IsClosing());
    for (int i = 0; i < 12 && box->IsListOpen(); ++i)
        frame();
    EXPECT_EQ(L"Ada - Noon", playing());
}

TEST_F(SongList, CategoryButtonsSwitchTheList)
{
    MenuUiViewMusicBox& list = open();
    // A category button checks itself and unchecks the others: albums give 3 entries, artists 2.
    list.HandleEvent(4, 3, nullptr); // albums
    EXPECT_EQ(3, list.GetCount());
    EXPECT_TRUE(static_cast<CMenuUiButton*>(list.GetControls().GetChildById(4))->IsChecked());
    EXPECT_FALSE(static_cast<CMenuUiButton*>(list.GetControls().GetChildById(6))->IsChecked());
    list.HandleEvent(5, 3, nullptr); // artists
    EXPECT_EQ(2, list.GetCount());
    // Id 8 names no category and returns 0.
    EXPECT_EQ(0, list.HandleEvent(8, 3, nullptr));
    // By touch: the songs button at (160, 92).
    down(170, 100);
    // The songs button, pressed by touch, brings back all 6 songs.
    frame();
    up(170, 100);
    frame();
    EXPECT_EQ(6, list.GetCount());
}

TEST_F(SongList, TheBackTabLeavesTheMusicAlone)
{
    // The tab closes the list and resumes the host once without starting the player; the effects
    // are 16, 16, then 15.
    open();
    down(300, 460);
    frame();
    EXPECT_FALSE(box->IsListOpen());
    EXPECT_EQ(1, host.resumes);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(std::vector<int>({16, 16, 15}), host.sound.effects);
}

TEST_F(SongList, ScrollingStopsAtTheEndsAndEasesBack)
{
    // Twelve songs make a list long enough to scroll.
    emptyLibrary();
    std::vector<platform::MediaItem> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(song("A", "B", "Song" + std::to_string(i)));
    platform::MediaLibrary::shared().setContents(many, {});
    MenuUiViewMusicBox& list = open();
    ASSERT_EQ(12, list.GetCount());
    // A fling upward well past the end.
    down(100, 400);
    frame();
    for (int y = 360; y >= 200; y -= 40)
    {
        move(100, y);
        frame();
    }
    up(100, 200);
    for (int i = 0; i < 200; ++i)
        frame();
    // An upward fling settles at -315, seven rows of 45, and comes to rest with velocity 0.
    EXPECT_EQ(-45 * 7, list.GetOffset());
    EXPECT_EQ(0, list.GetVelocity());
    // A fling downward past the top comes back to 0.
    down(100, 220);
    frame();
    for (int y = 260; y <= 400; y += 40)
    {
        move(100, y);
        frame();
    }
    up(100, 400);
    for (int i = 0; i < 200; ++i)
        frame();
    // A downward fling past the top eases back to offset 0.
    EXPECT_EQ(0, list.GetOffset());
}

TEST_F(SongList, AShortListDoesNotScroll)
{
    MenuUiViewMusicBox& list = open();
    // Two entries are too few to scroll, so a 40-pixel drag leaves the offset at 0.
    list.HandleEvent(3, 3, nullptr); // two playlists
    down(100, 300);
    frame();
    move(100, 260);
    frame();
    up(100, 260);
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(0, list.GetOffset());
}
