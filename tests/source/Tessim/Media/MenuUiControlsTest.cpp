/*
 * Exercises menu buttons and sprite animation over the kit's recording driver, with the sheet from
 * testSheet(). That sheet's animations 0-15 are 40 x 30 boxes, 16 has two frames of one time unit,
 * and 17 has a frame without time. A control list routes pointer down, move and up to its buttons,
 * which report clicks to an IEventHandler observer as (id, event) pairs. Each test gets a sheet
 * loaded in SetUp and dropped in TearDown.
 */
#include "Media/MenuUiControls.h"
#include "MusicBoxFixture.h"

using namespace media_test;

namespace
{
// Records every event it receives, in order, and returns 0.
struct Clicks : IEventHandler
{
    int HandleEvent(int id, int event, void*) override
    {
        clicks.push_back({id, event});
        return 0;
    }
    std::vector<std::pair<int, int>> clicks;
};

class MenuUiControls : public kit_test::KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // The sheet is parsed from bytes in memory; the ASSERT ends the test at once if they do
        // not load.
        std::vector<unsigned char> bytes = testSheet();
        sheet = new ASprite();
        ASSERT_TRUE(sheet->LoadFromMemory(bytes.data(), bytes.size(), "t.bsprite"));
    }
    void TearDown() override
    {
        sheet->drop();
        KitFixture::TearDown();
    }
    ASprite* sheet = nullptr;
};
} // namespace

TEST_F(MenuUiControls, ClickNeedsThePressToStayInTheRectangle)
{
    Clicks observer;
    CMenuUiControlList list;
    // Buttons made with new are handed to the list and are not deleted by the test.
    CMenuUiButton* a = new CMenuUiButton(1, {10, 10}, -1, sheet, 0, -1, -1, 1);
    CMenuUiButton* b = new CMenuUiButton(2, {100, 10}, -1, sheet, 0, -1, -1, 1);
    a->SetEventObserver(&observer);
    b->SetEventObserver(&observer);
    list.AddChild(a);
    list.AddChild(b);
    // The touch rectangle is the button's position plus animation 0's 40 x 30 box: x 10 to 50, y
    // 10 to 40.
    EXPECT_EQ(10, a->GetRect().left);
    EXPECT_EQ(50, a->GetRect().right);
    EXPECT_EQ(40, a->GetRect().bottom);

    // Press, move out, release: no click.
    ASSERT_TRUE(list.HandlePointerDown({20, 20}));
    EXPECT_TRUE(a->IsPressed());
    // Moving outside the rectangle releases the press, so the later release inside makes no click.
    list.HandlePointerMove({300, 300});
    EXPECT_FALSE(a->IsPressed());
    list.HandlePointerUp({20, 20});
    EXPECT_TRUE(observer.clicks.empty());

    // Press and release anywhere without a move: one click.
    list.HandlePointerDown({20, 20});
    // With no move in between, a release far away still clicks, reported as event 3.
    list.HandlePointerUp({300, 300});
    ASSERT_EQ(1u, observer.clicks.size());
    EXPECT_EQ(std::make_pair(1, 3), observer.clicks[0]);

    // A move onto another button moves the press there.
    list.HandlePointerDown({20, 20});
    // A move onto b hands both the press and the focus to b; the release then clicks b and clears
    // the focus.
    list.HandlePointerMove({110, 20});
    EXPECT_FALSE(a->IsPressed());
    EXPECT_TRUE(b->IsPressed());
    EXPECT_EQ(b, list.GetFocus());
    list.HandlePointerUp({0, 0});
    EXPECT_EQ(std::make_pair(2, 3), observer.clicks.back());
    EXPECT_EQ(nullptr, list.GetFocus());
}

TEST_F(MenuUiControls, HiddenButtonsTakeNoPress)
{
    Clicks observer;
    CMenuUiButton button(1, {0, 0}, -1, sheet, 0, -1, -1, 1);
    button.SetEventObserver(&observer);
    // A hidden button counts as disabled, refuses a press and draws nothing; showing it again
    // restores both.
    button.SetHide(true);
    EXPECT_TRUE(button.IsDisabled());
    EXPECT_FALSE(button.HandlePointerDown({5, 5}));
    driver->clear();
    button.Draw();
    EXPECT_TRUE(driver->quads.empty() && driver->rects.empty());
    button.SetHide(false);
    EXPECT_FALSE(button.IsDisabled());
    EXPECT_TRUE(button.HandlePointerDown({5, 5}));
    EXPECT_TRUE(button.HandlePointerUp({5, 5}));
    EXPECT_EQ(1u, observer.clicks.size());
}

TEST_F(MenuUiControls, ScaleResizesTheTouchRectangleAboutItsCentre)
{
    // The touch rectangle starts at 100..140 across and 100..130 down, unchanged at scale 100.
    CMenuUiButton button(1, {100, 100}, -1, sheet, 0, -1, -1, -1);
    button.SetBtnScale(100, 100);
    EXPECT_EQ(100, button.GetRect().left);
    EXPECT_EQ(140, button.GetRect().right);
    EXPECT_EQ(130, button.GetRect().bottom);
    // Half-extents are size times scale over 200, using integer division: 10 across and 7 down
    // about the centre (120, 115), giving 110..130 and 108..122.
    button.SetBtnScale(50, 50);
    EXPECT_EQ(110, button.GetRect().left);
    EXPECT_EQ(130, button.GetRect().right);
    EXPECT_EQ(108, button.GetRect().top);
    EXPECT_EQ(122, button.GetRect().bottom);
}

TEST_F(MenuUiControls, AnimationRepeatsAndEnds)
{
    // Two frames of time 1: three updates each, six for a play.
    ASpriteInstance three(sheet);
    // Repeat count 3 gives four plays of six updates; the 1000-update guard ends the loop if the
    // animation never stops.
    three.SetAnim(16, 3);
    int updates = 0;
    while (three.GetAnim() != -1 && updates < 1000)
    {
        three.Update();
        ++updates;
    }
    // 24 updates is four plays of six, so the count 3 adds three plays after the first.
    EXPECT_EQ(24, updates) << "four plays of six updates";

    // A count of -1 keeps the animation current indefinitely.
    ASpriteInstance forever(sheet);
    forever.SetAnim(16, -1);
    for (int i = 0; i < 600; ++i)
        forever.Update();
    EXPECT_EQ(16, forever.GetAnim());

    // Animation 17's single frame has no time, so it never advances.
    ASpriteInstance still(sheet);
    still.SetAnim(17, 0);
    for (int i = 0; i < 50; ++i)
        still.Update();
    EXPECT_EQ(17, still.GetAnim());

    ASpriteInstance next(sheet);
    // After one play of six updates, the animation set by SetNextAnim takes over.
    next.SetAnim(16, 0);
    next.SetNextAnim(0);
    for (int i = 0; i < 6; ++i)
        next.Update();
    EXPECT_EQ(0, next.GetAnim());

    // An instance without a sheet has an empty rectangle.
    ASpriteInstance none;
    EXPECT_EQ(0, none.GetAnimRect().right);
    // Animation 0's 40 x 30 box at (5, 7) ends at 45 and 37.
    next.SetPosition(5, 7);
    EXPECT_EQ(45, next.GetAnimRect().right);
    EXPECT_EQ(37, next.GetAnimRect().bottom);
}

// A frame reaching the greatest int, placed further right, stays at the greatest int instead of wrapping,
// and so does the rectangle of a button made of it.
TEST_F(MenuUiControls, AnimationRectanglesAtTheIntLimitsAreClamped)
{
    kit_test::SheetWriter w;
    w.modules = {{0, 0, 4, 4}};
    // -2147483647 - 1 is written this way because 2147483648 does not fit in an int as a literal.
    w.frames = {{-2147483647 - 1, -10, 2147483647, 2147483647, {{0, 0, 0, 0}}}};
    w.anims = {{{0, 1, 0, 0, 0}}};
    const std::vector<unsigned char> bytes = w.bytes();
    ASprite* wide = new ASprite();
    ASSERT_TRUE(wide->LoadFromMemory(bytes.data(), bytes.size(), "wide.bsprite"));
    ASpriteInstance instance(wide);
    instance.SetAnim(0, -1);
    instance.SetPosition(100, -100);
    // The rectangle's right edge and its width stay at 2147483647 instead of wrapping.
    const ASpriteInstance::Rect r = instance.GetAnimRect();
    EXPECT_EQ(r.left, -2147483647 - 1 + 100);
    EXPECT_EQ(r.right, 2147483647);
    EXPECT_EQ(r.top, -110);
    EXPECT_EQ(r.bottom, 2147483647 - 100);
    EXPECT_EQ(r.width(), 2147483647);
    // Moving further left leaves the left edge at the least int.
    instance.SetPosition(-200, 0);
    EXPECT_EQ(instance.GetAnimRect().left, -2147483647 - 1);
    wide->drop();
}
