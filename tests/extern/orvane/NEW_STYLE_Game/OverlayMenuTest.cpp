/*
 * Exercises the overlay's button menu and the screen helpers it sits beside. Events go into
 * OrvaneMenu::HandleEvent as press (kind 1), move (3) and release (2); a press marks the button
 * under it, and the click reaches the item's observer either at release or from a later Update, as
 * the first two tests show. The rest cover hidden, disabled and overlapping buttons, the cap on
 * items, a menu deleted from its own click, the message box panel and confirm menu, and
 * OrvaneState's input, country, error-text and local-name checks.
 */
#include "NEW_STYLE_Game/OrvaneMenu.h"
#include "NEW_STYLE_Game/OrvaneState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records the id of each click in the order the clicks arrive, so a test can check both which
// button clicked and that it clicked only once.
struct Clicks : orvane::TolvexObserver
{
    void OnMenuItemClicked(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// The leading flag is set only for kind 1, the press; release and move events carry it false.
orvane::_event Ev(int kind, int x, int y)
{
    return {kind == 1, kind, x, y};
}

// Runs the updates that follow a press until a click fires; the number of the update it fired in.
int UpdatesUntilClick(OrvaneMenu& menu, int limit = 20)
{
    // Counts from 1, so the result is the Update that fired; -1 means no click within the limit.
    for (int i = 1; i <= limit; ++i)
        if (menu.Update()) return i;
    return -1;
}
} // namespace

TEST(OverlayMenu, QuickTapClicksOnlyAfterThePressWasShown)
{
    Clicks clicks;
    OrvaneMenu menu(0, 0);
    menu.AddMenuItem(&clicks, 7, "ok", {100, 100, 50, 40});
    EXPECT_TRUE(menu.HandleEvent(Ev(1, 110, 110)));
    EXPECT_TRUE(menu.GetItem(0)->IsPressed());
    // Released at once: the click waits until the press counter passes 5.
    EXPECT_TRUE(menu.HandleEvent(Ev(2, 110, 110)));
    EXPECT_TRUE(clicks.ids.empty());
    // The release alone does not click; the seventh Update after it is the first to return true
    // and to deliver id 7.
    EXPECT_EQ(UpdatesUntilClick(menu), 7);
    EXPECT_EQ(clicks.ids, std::vector<int>{7});
    EXPECT_FALSE(menu.GetItem(0)->IsPressed());
}

TEST(OverlayMenu, LongPressClicksAtRelease)
{
    Clicks clicks;
    OrvaneMenu menu(10, 20); // the offset moves every button
    menu.AddMenuItem(&clicks, 3, nullptr, {0, 0, 30, 30});
    // Item rects are shifted by the menu's offset, so {0, 0, 30, 30} starts at x 10, and the press
    // at (15, 25) lands inside it.
    EXPECT_EQ(menu.GetItem(0)->GetRect().x, 10);
    ASSERT_TRUE(menu.HandleEvent(Ev(1, 15, 25)));
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(menu.Update()); // held: no click yet
    EXPECT_TRUE(menu.HandleEvent(Ev(2, 15, 25)));
    EXPECT_EQ(clicks.ids, std::vector<int>{3});
}

TEST(OverlayMenu, PressesThatDoNotClick)
{
    struct Case
    {
        const char* what;
        bool hide;
        bool disable;
        int releaseX;
    };
    const Case cases[] = {
        {"released outside after moving off", false, false, 300},
        {"hidden", true, false, 110},
        {"disabled", false, true, 110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clicks clicks;
        OrvaneMenu menu(0, 0);
        OrvaneMenuItem* item = menu.AddMenuItem(&clicks, 1, "x", {100, 100, 50, 40});
        if (c.hide)
        {
            item->SetVisible(false);
            item->SetEnable(true); // no effect on a hidden button
            EXPECT_FALSE(item->IsEnable());
        }
        if (c.disable) item->SetEnable(false);
        menu.HandleEvent(Ev(1, 110, 110));
        // The move comes before the release; in the first case it takes the finger to x 300,
        // outside the 100..150 button.
        menu.HandleEvent(Ev(3, c.releaseX, 110));
        menu.HandleEvent(Ev(2, c.releaseX, 110));
        for (int i = 0; i < 10; ++i)
            menu.Update();
        EXPECT_TRUE(clicks.ids.empty());
    }
}

TEST(OverlayMenu, LaterOverlappingButtonWinsAndNineAtMost)
{
    Clicks clicks;
    OrvaneMenu menu(0, 0);
    // Ten buttons share one rect, but the menu keeps only nine, so the tenth (id 9) is never
    // added.
    for (int i = 0; i < 10; ++i)
        menu.AddMenuItem(&clicks, i, nullptr, {0, 0, 100, 100});
    EXPECT_EQ(menu.GetItemCount(), 9);
    EXPECT_EQ(menu.GetItem(9), nullptr);
    EXPECT_EQ(menu.GetItem(-1), nullptr);
    EXPECT_EQ(menu.GetItemById(4), menu.GetItem(4));
    EXPECT_EQ(menu.GetItemById(9), nullptr);
    menu.HandleEvent(Ev(1, 5, 5));
    menu.HandleEvent(Ev(2, 5, 5));
    UpdatesUntilClick(menu);
    // The press lands on all nine rects, yet only the last one added (id 8) clicks, and none of
    // the earlier ones is left pressed.
    EXPECT_EQ(clicks.ids, std::vector<int>{8});
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(menu.GetItem(i)->IsPressed());
}

TEST(OverlayMenu, ClickMayDeleteTheMenu)
{
    struct Deleter : orvane::TolvexObserver
    {
        OrvaneMenu* menu = nullptr;
        void OnMenuItemClicked(int) override
        {
            delete menu;
            menu = nullptr;
        }
    } deleter;
    deleter.menu = new OrvaneMenu(0, 0);
    deleter.menu->AddMenuItem(&deleter, 0, "x", {0, 0, 10, 10});
    deleter.menu->HandleEvent(Ev(1, 1, 1));
    deleter.menu->HandleEvent(Ev(2, 1, 1));
    // The pointer is copied because the click sets deleter.menu to null; the loop tests
    // deleter.menu first, so menu is not used after the delete.
    OrvaneMenu* menu = deleter.menu;
    for (int i = 0; i < 10 && deleter.menu; ++i)
        menu->Update();
    EXPECT_EQ(deleter.menu, nullptr);
}

TEST(OverlayMessageBox, KindsAndGeometry)
{
    // Kind 0 is the plain panel (y 85, h 150); SetButtonType(1) makes it taller and higher (y 75,
    // h 165).
    COrvaneMessageBox box("Title", "Text");
    EXPECT_EQ(box.GetKind(), 0);
    EXPECT_EQ(box.GetPanel().y, 85);
    EXPECT_EQ(box.GetPanel().h, 150);
    box.SetButtonType(1);
    EXPECT_EQ(box.GetKind(), 1);
    EXPECT_EQ(box.GetPanel().y, 75);
    EXPECT_EQ(box.GetPanel().h, 165);
    EXPECT_EQ(box.GetPanel().x, 99);
    EXPECT_EQ(box.GetPanel().w, 280);
    box.SetText(nullptr); // keeps the text, still back to the plain panel
    EXPECT_STREQ(box.GetText(), "Text");
    EXPECT_EQ(box.GetKind(), 0);
    box.SetText("Other");
    EXPECT_STREQ(box.GetText(), "Other");

    Clicks clicks;
    // The caller owns the returned menu. Its No button comes first and its Yes button second, at x
    // 276.
    std::unique_ptr<OrvaneMenu> confirm(COrvaneMessageBox::GenerateConfirmMenu(&clicks));
    ASSERT_EQ(confirm->GetItemCount(), 2);
    EXPECT_EQ(confirm->GetItem(0)->GetId(), COrvaneMessageBox::kConfirmNo);
    EXPECT_EQ(confirm->GetItem(1)->GetId(), COrvaneMessageBox::kConfirmYes);
    EXPECT_EQ(confirm->GetItem(1)->GetRect().x, 276);
}

TEST(OverlayScreenBase, InputChecksCountriesAndErrors)
{
    // Letters, digits and underscores pass, and so does the empty string; a hyphen or a non-ASCII
    // byte fails.
    EXPECT_TRUE(OrvaneState::CheckInput("abc_XYZ_09"));
    EXPECT_TRUE(OrvaneState::CheckInput(""));
    EXPECT_FALSE(OrvaneState::CheckInput("ab-c"));
    EXPECT_FALSE(OrvaneState::CheckInput("\xc3\xa9"));
    EXPECT_TRUE(OrvaneState::CheckEmail("a@b.c"));
    EXPECT_FALSE(OrvaneState::CheckEmail("a @b.c"));

    // Valid indexes run from 1 to 83; 0 and 84 give "", and an unknown or null code maps back to
    // 1, so the round trip holds only for 1..83.
    EXPECT_STREQ(OrvaneState::IndexToCountry(1), "US");
    EXPECT_STREQ(OrvaneState::IndexToCountry(83), "VE");
    EXPECT_STREQ(OrvaneState::IndexToCountry(84), "");
    EXPECT_STREQ(OrvaneState::IndexToCountry(0), "");
    EXPECT_EQ(OrvaneState::CountryToIndex("DE"), 24);
    EXPECT_EQ(OrvaneState::CountryToIndex("XX"), 1);
    EXPECT_EQ(OrvaneState::CountryToIndex(nullptr), 1);
    for (int i = 1; i <= 83; ++i)
        EXPECT_EQ(OrvaneState::CountryToIndex(OrvaneState::IndexToCountry(i)), i);

    // Each row is an error code and the text id expected for it.
    const int table[][2] = {{41, 137}, {55, 18}, {97, 17}, {1005, 244}, {42, 136}, {-2, 136}};
    for (const auto& row : table)
        EXPECT_EQ(OrvaneState::ErrorTextId(row[0]), row[1]) << row[0];
}

TEST(OverlayScreenBase, LocalNamesStayInTheSaveFolder)
{
    const struct
    {
        const char* name;
        bool ok;
    } cases[] = {{"avatar_12.png", true},
                 {"user@host.net-1", true},
                 {"../x", false},
                 {"a/b", false},
                 {"..", false},
                 {"a\\b", false},
                 {"", false},
                 {nullptr, false},
                 {"a b", false},
                 {"x..y", false}};
    // Separators of either kind, "..", spaces, empty and null names are all refused, so a stored
    // name cannot leave the save folder.
    for (const auto& c : cases)
        EXPECT_EQ(OrvaneState::IsSafeLocalName(c.name), c.ok) << (c.name ? c.name : "(null)");
}
