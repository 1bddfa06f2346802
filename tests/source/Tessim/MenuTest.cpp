// The menu base class driven by a real touch pad and an injected clock: touch areas turned into actions,
// the click effect and its pending action, the panel and its lockout, the fade-in, and the background.
#include "MenuTestSupport.h"
#include "TessimLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessim_test;

namespace
{
// The menu type shared by every area the fixture adds and by InstallMenu and DoChangeMenu, so the
// touch list being read belongs to the active menu.
const int kMenu = MenuOptions;

// Records each callback by name in calls, with the current item for pressed and next, so a test
// checks both which callbacks ran and in what order by comparing one string.
class ProbeMenu : public CMenu
{
public:
    // An item count of 4 makes the fifth item area (value 4) fall outside the range the menu
    // accepts.
    explicit ProbeMenu(CMenuFactory* f) : CMenu(f) { m_nItemCount = 4; }
    void OnEnter() override { ++m_nEnterCount; }
    void OnExit() override
    {
        // The guard keeps the count from going below zero on an exit without a matching enter.
        if (m_nEnterCount > 0) --m_nEnterCount;
    }
    void OnItemPressed() override { calls += "pressed" + std::to_string(m_nItem) + " "; }
    void GoBack() override { calls += "back "; }
    void GoNext() override { calls += "next" + std::to_string(m_nItem) + " "; }
    void OnItemMoveLeft() override { calls += "left "; }
    void OnItemMoveRight() override { calls += "right "; }
    void OnItemPageUp() override { calls += "pageup "; }
    void OnPopPanelState() override { calls += "pop "; }
    std::string calls;
};

// A menu with one layout: items 0-4 in a column (item 4 is not below the count), arrows, buttons, a press
// area, and a Back area with an item area under it.
struct MenuFixture : MenuWorld
{
    MenuFixture()
    {
        // Cleared first so the lists hold only the areas added below.
        factory.ClearTouch();
        // Set before the menu is built so code that reaches the factory through the root finds
        // this one; the world's destructor clears it again.
        root.m_pMenuFactory = &factory;
        // Items start at y 100 and are 40 high, so item 1 spans y 140 to 179: a tap at (50, 150)
        // hits item 1, (50, 230) item 3 and (50, 270) item 4.
        for (int i = 0; i < 5; ++i)
            AddArea(factory, kMenu, 0, 30, 100 + 40 * i, 260, 40, CMenu::AREA_ITEM, i);
        AddArea(factory, kMenu, 0, 0, 320, 30, 30, CMenu::AREA_LEFT, 1);
        // The value 255 lets this arrow act whatever the current item is, unlike the left arrow,
        // which is tied to item 1.
        AddArea(factory, kMenu, 0, 290, 320, 30, 30, CMenu::AREA_RIGHT, 255);
        AddArea(factory, kMenu, 0, 270, 437, 50, 43, CMenu::AREA_NEXT, 0);
        AddArea(factory, kMenu, 0, 0, 400, 40, 30, CMenu::AREA_PAGE_UP, 0);
        AddArea(factory, kMenu, 0, 100, 400, 40, 30, CMenu::AREA_PRESS, 3);
        AddArea(factory, kMenu, 0, 200, 400, 40, 30, CMenu::AREA_ITEM, 2); // under the Back area below
        AddArea(factory, kMenu, 0, 200, 400, 40, 30, CMenu::AREA_BACK, 0);
        menu = new ProbeMenu(&factory);
        factory.InstallMenu(kMenu, menu);
        factory.DoChangeMenu(kMenu, -1);
    }
    // A tap: down, then up, each a frame with the menu's update.
    void Tap(int x, int y, int upX = -1, int upY = -1)
    {
        Down(x, y);
        factory.UpdateMenu();
        // The comma runs both the move and its frame only when a release point is given, so a test
        // can press in one place and release in another.
        if (upX >= 0) Move(upX, upY), factory.UpdateMenu();
        Up();
        factory.UpdateMenu();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // A pad update with no finger, so each frame's menu update sees no new touch.
            Idle();
            factory.UpdateMenu();
        }
    }
    TestMenuHost host;
    CMenuFactory factory;
    ProbeMenu* menu;
};
} // namespace

TEST(MenuBase, AnItemTapRunsGoNextWhenTheClickEffectEndsOnItsFourthFrame)
{
    MenuFixture f;
    f.Tap(50, 150); // item 1
    EXPECT_EQ(f.menu->m_nItem, 1);
    EXPECT_EQ(f.menu->m_nAction, CMenu::ACTION_GO_NEXT);
    // The tap starts the click effect at 10 and plays sound 16.
    EXPECT_EQ(f.menu->m_nClickCounter, 10);
    ASSERT_EQ(f.host.sound.effects.size(), 1u);
    EXPECT_EQ(f.host.sound.effects[0].first, 16);
    // At 34 ms a frame the counter runs 10, 9, 7, 4, 0.
    const int expected[] = {9, 7, 4};
    for (int c : expected)
    {
        f.Frames(1);
        EXPECT_EQ(f.menu->m_nClickCounter, c);
        // Nothing runs while the counter is still above zero, so GoNext waits for the effect to
        // end.
        EXPECT_EQ(f.menu->calls, "");
    }
    f.Frames(1);
    // The fourth frame ends the effect, runs GoNext with item 1 and sets the counter back to -1.
    EXPECT_EQ(f.menu->calls, "next1 ");
    EXPECT_EQ(f.menu->m_nClickCounter, -1);
}

TEST(MenuBase, TheClickEffectEndsAfter400MsWhateverTheFrames)
{
    MenuFixture f;
    // With 0 ms frames the effect cannot advance during the tap; the single 410 ms frame that
    // follows is past 400 ms, so the action runs after one frame.
    f.host.frameMs = 0;
    f.Tap(50, 110);
    f.host.frameMs = 410;
    f.Frames(1);
    EXPECT_EQ(f.menu->calls, "next0 ");
}

TEST(MenuBase, ReleasesCountOnlyAfterAPressOnSomeArea)
{
    MenuFixture f;
    // Pressed at (5, 5), outside every area, then released over item 1: nothing is chosen and no
    // effect starts.
    f.Tap(5, 5, 50, 150); // down outside every area, released over item 1
    EXPECT_EQ(f.menu->m_nItem, -1);
    EXPECT_EQ(f.menu->m_nClickCounter, -1);
    // It is the release's area that picks the item: pressed on item 2 and released on item 3, item
    // 3 is chosen.
    f.Tap(50, 180, 50, 230); // down on item 2, released over item 3
    EXPECT_EQ(f.menu->m_nItem, 3);
    EXPECT_EQ(f.menu->m_nAction, CMenu::ACTION_GO_NEXT);
}

TEST(MenuBase, AnItemValueNotBelowTheCountIsIgnoredAndThePressIsCleared)
{
    MenuFixture f;
    f.Down(50, 270); // item 4 of 4
    f.factory.UpdateMenu();
    // Item 4 is not below the count of 4, so no hover item is set, but the press is still recorded
    // as 4 until the release clears it.
    EXPECT_EQ(f.menu->m_nHoverItem, -1);
    EXPECT_EQ(f.menu->m_nPressedArea, 4);
    f.Up();
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->m_nItem, -1);
    EXPECT_EQ(f.menu->m_nClickCounter, -1);
    EXPECT_EQ(f.menu->m_nPressedArea, -1);
}

TEST(MenuBase, HeldTouchesSetTheHoverFields)
{
    MenuFixture f;
    f.Down(50, 150);
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->m_nHoverItem, 1);
    // (280, 450) lies inside the Next area at x 270 to 319 and y 437 to 479, so the hover item is
    // cleared and Next counts as held.
    f.Move(280, 450);
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->m_nHoverItem, -1);
    EXPECT_TRUE(f.menu->m_bNextHeld);
    // (110, 410) lies in the press area with value 3, which sets both the hover press and the
    // current item.
    f.Move(110, 410);
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->m_nHoverPress, 3);
    EXPECT_EQ(f.menu->m_nItem, 3);
    f.Up();
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->calls, "pressed3 ");
    EXPECT_EQ(f.menu->m_nPressedItem, 3);
    EXPECT_EQ(f.menu->m_nHoverPress, -1);
}

TEST(MenuBase, ArrowsActForTheirItemOr255)
{
    MenuFixture f;
    f.menu->m_nItem = 0;
    f.Down(300, 330); // right arrow, value 255: always
    f.factory.UpdateMenu();
    // Putting the item back to 0 between hold and release shows that a value of 255 acts whatever
    // item is current.
    f.menu->m_nItem = 0; // the hold made 255 the item; the release still acts
    f.Up();
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->calls, "right ");
    f.menu->calls.clear();
    f.menu->m_nItem = 0;
    f.Down(10, 330);
    f.factory.UpdateMenu(); // the hold makes value 1 the item
    f.menu->m_nItem = 0;
    f.Up();
    f.factory.UpdateMenu();
    EXPECT_EQ(f.menu->calls, ""); // left arrow of item 1 while item 0 is current
    f.Tap(10, 330);               // the hold makes 1 current, so the release acts
    EXPECT_EQ(f.menu->calls, "left ");
    // (10, 410) lies in the page-up area at x 0 to 39, y 400 to 429.
    f.Tap(10, 410);
    EXPECT_EQ(f.menu->calls, "left pageup ");
}

TEST(MenuBase, AHiddenBackButtonPassesTheReleaseToTheAreaUnderIt)
{
    MenuFixture f;
    // Back and item 2 share this rectangle; with Back shown it wins, plays sound 15 and runs
    // GoBack once the effect ends.
    f.Tap(210, 410);
    EXPECT_EQ(f.menu->m_nAction, CMenu::ACTION_GO_BACK);
    EXPECT_EQ(f.host.sound.effects.back().first, 15);
    f.Frames(4);
    EXPECT_EQ(f.menu->calls, "back ");
    f.menu->calls.clear();
    // With Back hidden, the same tap falls through to item 2 and picks GoNext.
    f.menu->m_bShowBack = 0;
    f.Tap(210, 410);
    EXPECT_EQ(f.menu->m_nItem, 2);
    EXPECT_EQ(f.menu->m_nAction, CMenu::ACTION_GO_NEXT);
}

TEST(MenuBase, AHiddenNextButtonLeavesItsActionPending)
{
    MenuFixture f;
    f.menu->m_bShowNext = 0;
    f.Tap(280, 450);
    // A tap on a hidden Next plays its sound but starts no click effect, so GoNext stays pending
    // through the five frames.
    EXPECT_EQ(f.menu->m_nClickCounter, -1);
    EXPECT_EQ(f.menu->m_nAction, CMenu::ACTION_GO_NEXT);
    EXPECT_EQ(f.host.sound.effects.size(), 1u);
    f.Frames(5);
    EXPECT_EQ(f.menu->calls, "");
    f.menu->m_bShowNext = 1;
    f.Tap(280, 450);
    f.Frames(4);
    // No item was ever chosen, so GoNext runs with item -1.
    EXPECT_EQ(f.menu->calls, "next-1 ");
}

TEST(MenuBase, ItemMovesWrap)
{
    MenuFixture f;
    // With 7 items, moving up from 0 wraps to 6 and moving down from 6 wraps back to 0.
    f.menu->m_nItemCount = 7;
    f.menu->m_nItem = 0;
    f.menu->OnItemMoveUp();
    EXPECT_EQ(f.menu->m_nItem, 6);
    f.menu->OnItemMoveDown();
    EXPECT_EQ(f.menu->m_nItem, 0);
}

TEST(MenuBase, ThePanelIgnoresTapsForOneSecondAndFreezesTheBackground)
{
    MenuFixture f;
    const unsigned short text[] = {'H', 'i', 0};
    f.menu->PushPanelText(text);
    ASSERT_TRUE(f.menu->m_bPanel);
    const unsigned short other[] = {'X', 0};
    // A second push while the panel is open leaves the first text in place.
    f.menu->PushPanelText(other); // ignored while open
    EXPECT_EQ(f.menu->m_szPanelText[0], 'H');
    // The background positions are static and shared by all menus, so the test sets one to 0 to
    // see whether it moves.
    CMenu::m_nPosX1 = 0;
    // 500 ms is inside the one-second lockout: the tap leaves the panel open, the background
    // frozen and the item unchanged.
    f.host.now += 500;
    f.Tap(50, 150);
    EXPECT_TRUE(f.menu->m_bPanel);
    EXPECT_EQ(CMenu::m_nPosX1, 0);
    EXPECT_EQ(f.menu->m_nItem, -1); // the menu's input did not run
    f.host.now += 500;
    f.Down(50, 150);
    f.factory.UpdateMenu();
    EXPECT_FALSE(f.menu->m_bPanel);
    // At 1000 ms a press closes the panel and calls OnPopPanelState, and one 34 ms frame moves the
    // background by -2 again.
    EXPECT_EQ(f.menu->calls, "pop ");
    EXPECT_EQ(CMenu::m_nPosX1, -2);
}

TEST(MenuBase, TheLockoutSurvivesAClockWrap)
{
    MenuFixture f;
    f.host.now = 0xFFFFFF00u;
    const unsigned short text[] = {'H', 0};
    f.menu->PushPanelText(text);
    // 256 ms up to the wrap plus 200 after it; at 800 the elapsed time is 1056 ms, past the
    // lockout.
    f.host.now = 200; // 456 ms later across the wrap
    f.Down(50, 150);
    f.factory.UpdateMenu();
    EXPECT_TRUE(f.menu->m_bPanel);
    f.host.now = 800;
    // The release and the new press come in the same frame before the update, so the menu sees a
    // fresh press.
    f.Up();
    f.Down(50, 150);
    f.factory.UpdateMenu();
    EXPECT_FALSE(f.menu->m_bPanel);
}

TEST(MenuBase, ALostLobbyPanelLeadsToTheOnlineLoginOnATap)
{
    MenuFixture f;
    const unsigned short text[] = {'L', 0};
    f.menu->PushPanelText(text);
    f.menu->m_bLobbyErrorPanel = 1;
    // A press closes this panel at once, clears the flag and switches to MenuOrvaneLogin.
    f.Down(50, 150); // no lockout for this panel
    f.factory.UpdateMenu();
    EXPECT_EQ(f.factory.GetMenuType(), MenuOrvaneLogin);
    EXPECT_FALSE(f.menu->m_bPanel);
    EXPECT_FALSE(f.menu->m_bLobbyErrorPanel);
    EXPECT_EQ(f.menu->calls, "pop ");
}

TEST(MenuBase, PanelTextsAreBoundedTo64Units)
{
    MenuFixture f;
    unsigned short longText[200];
    for (int i = 0; i < 199; ++i)
        longText[i] = 'a' + i % 26;
    longText[199] = 0;
    f.menu->PushPanelText(longText);
    // Of 199 letters, 63 are kept and index 63 holds the terminator.
    EXPECT_EQ(f.menu->m_szPanelText[62], longText[62]);
    EXPECT_EQ(f.menu->m_szPanelText[63], 0);
}

TEST(MenuBase, RibbonsMoveOnSlowFramesAndWrap)
{
    MenuFixture f;
    CMenu::m_nPosX1 = -638;
    CMenu::m_nPosX2 = -316;
    CMenu::m_nPosX3 = 0;
    f.host.frameMs = 33; // not slower than 33 ms: no move
    f.Frames(1);
    EXPECT_EQ(CMenu::m_nPosX1, -638);
    f.host.frameMs = 34;
    f.Frames(1);
    // From -638, a 34 ms frame moves the first ribbon by -2, the second by -5 and the third by
    // -10.
    EXPECT_EQ(CMenu::m_nPosX1, 0);  // -640 wraps to 0
    EXPECT_EQ(CMenu::m_nPosX2, -1); // -321 + 320
    EXPECT_EQ(CMenu::m_nPosX3, -10);
}

TEST(MenuBase, TheMosaicChangesAfter250Ms)
{
    MenuFixture f;
    CMenu::m_sMosaicElapse = 0;
    f.host.frameMs = 100;
    f.Frames(3);
    // Three 100 ms frames add up to 300 with no change; the change and the reset come on the next
    // frame.
    EXPECT_EQ(CMenu::m_sMosaicElapse, 300);
    f.Frames(1);
    EXPECT_EQ(CMenu::m_sMosaicElapse, 0);
    EXPECT_GE(f.menu->m_nMosaic1, 11);
    EXPECT_LE(f.menu->m_nMosaic1, 21);
    EXPECT_GE(f.menu->m_nMosaic2, 22);
    EXPECT_LE(f.menu->m_nMosaic2, 31);
}

TEST(MenuBase, FadeInAndClickEffectWriteTheDebugLog)
{
    TempDir dir;
    SetTessimLogFolder(dir.path().c_str());
    // Closing the log makes the next write open a fresh file in the new folder.
    CloseTessimLog();
    MenuFixture f;
    f.menu->StartFadeIn();
    f.host.frameMs = 200;
    f.menu->Paint();
    // The first 200 ms paint sets the fade-in time to 200; the next one ends it at -1.
    EXPECT_EQ(f.menu->m_nFadeInTime, 200);
    f.menu->Paint();
    EXPECT_EQ(f.menu->m_nFadeInTime, -1);
    f.menu->StartClickEffect();
    f.menu->Paint();
    f.menu->Paint();
    // Every Paint call is counted, the fade-in and the click-effect paints alike.
    EXPECT_EQ(f.menu->m_nPaintCount, 4);
    CloseTessimLog();
    std::vector<unsigned char> bytes = readAll(dir.file("Tessim.log"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Fade in: MenuOptions\nFade out: MenuOptions\nFade out: MenuOptions\n");
    // The folder is reset so later tests do not write into the removed temporary directory.
    SetTessimLogFolder(nullptr);
}

TEST(MenuBase, PauseStoresTheTime)
{
    MenuFixture f;
    f.host.now = 4242;
    // Pausing stores the host's current time as given.
    f.factory.PauseMenu();
    EXPECT_EQ(f.menu->m_nPauseTime, 4242);
}
