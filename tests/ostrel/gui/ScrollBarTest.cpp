// The scroll bar: thumb geometry, tray paging on the real clock, its keys, buttons and wheel.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/gui/CGUIScrollBar.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class Changes : public IGUIElement
{
public:
    explicit Changes(IGUIEnvironment* env)
        : IGUIElement(EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 320, 480))
    {
    }
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED) ++count;
        return false;
    }
    int count = 0;
};

class GUIScrollBar : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        parent = new Changes(env);
        parent->drop();
    }
    // Vertical, 20 wide and 100 high, at (10, 10).
    CGUIScrollBar* bar()
    {
        return static_cast<CGUIScrollBar*>(
            env->addScrollBar(false, core::rect<s32>(10, 10, 30, 110), parent));
    }
    static SEvent key(s32 code)
    {
        SEvent e;
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = true;
        return e;
    }
    gui_test::TestClock clock;
    Changes* parent = nullptr;
};
} // namespace

TEST_F(GUIScrollBar, ThumbGeometryAndLimits)
{
    CGUIScrollBar* b = bar();
    EXPECT_EQ(b->getType(), EGUIET_SCROLL_BAR);
    EXPECT_EQ(b->getUpButton()->getRelativeRect(), core::rect<s32>(0, 0, 20, 20));
    EXPECT_EQ(b->getDownButton()->getRelativeRect(), core::rect<s32>(0, 80, 20, 100));
    EXPECT_TRUE(b->getUpButton()->isSubElement());
    EXPECT_FALSE(b->getUpButton()->isTabStop());

    b->setPos(50);
    EXPECT_EQ(b->getDrawHeight(), 20);
    EXPECT_EQ(b->getDrawPos(), 30);
    b->draw();
    EXPECT_EQ(b->getThumbRect(), core::rect<s32>(10, 10 + 40, 30, 10 + 60));

    b->setPos(500);
    EXPECT_EQ(b->getPos(), 100);
    b->setPos(-3);
    EXPECT_EQ(b->getPos(), 0);
    b->setSmallStep(0);
    b->setLargeStep(-1);
    EXPECT_EQ(b->getSmallStep(), 10);
    EXPECT_EQ(b->getLargeStep(), 50);

    // No range: buttons off, no thumb, the whole bar counts as the thumb, and a drag stays at 0.
    b->setMax(-5);
    EXPECT_EQ(b->getMax(), 0);
    EXPECT_FALSE(b->getUpButton()->isEnabled());
    EXPECT_FALSE(b->getDownButton()->isEnabled());
    b->draw();
    EXPECT_EQ(b->getThumbRect(), b->getAbsoluteRect());
    b->onEvent(mouse(20, 90, EMIE_LMOUSE_PRESSED_DOWN));
    b->onEvent(mouse(20, 100, EMIE_MOUSE_MOVED));
    b->onEvent(mouse(20, 100, EMIE_LMOUSE_LEFT_UP));
    EXPECT_EQ(b->getPos(), 0);
    EXPECT_EQ(parent->count, 0);

    // A horizontal bar lays its buttons out along the width.
    IGUIScrollBar* h = env->addScrollBar(true, core::rect<s32>(0, 0, 200, 16));
    EXPECT_EQ(static_cast<CGUIScrollBar*>(h)->getDownButton()->getRelativeRect(),
              core::rect<s32>(184, 0, 200, 16));
}

TEST_F(GUIScrollBar, TrayPagesEvery200ms)
{
    CGUIScrollBar* b = bar();
    b->draw();
    // A press low on the tray: desired position (95 - 10 - 30) / 40 * 100 = 137, held to the maximum later.
    ASSERT_TRUE(b->onEvent(mouse(20, 95, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_EQ(b->getPos(), 0);
    b->draw();
    EXPECT_EQ(b->getPos(), 50);
    EXPECT_EQ(parent->count, 1);
    clock.advance(100);
    b->draw();
    EXPECT_EQ(b->getPos(), 50);
    clock.advance(101);
    b->draw();
    EXPECT_EQ(b->getPos(), 100);
    clock.advance(201);
    b->draw();
    EXPECT_EQ(b->getPos(), 100);
    EXPECT_EQ(parent->count, 2);

    // Within one large step of the pointer the thumb jumps to it.
    b->setPos(0);
    b->onEvent(mouse(20, 10, EMIE_LMOUSE_LEFT_UP));
    b->draw();
    b->onEvent(mouse(20, 10 + 30 + 12, EMIE_LMOUSE_PRESSED_DOWN)); // desired 30
    clock.advance(201);
    b->draw();
    EXPECT_EQ(b->getPos(), 30);

    // Leaving the bar ends the tray click: no more paging, nothing sent.
    b->setPos(0);
    b->onEvent(mouse(20, 10, EMIE_LMOUSE_LEFT_UP));
    b->draw();
    const int before = parent->count;
    b->onEvent(mouse(20, 100, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_TRUE(b->onEvent(mouse(200, 100, EMIE_MOUSE_MOVED)));
    clock.advance(201);
    b->draw();
    EXPECT_EQ(b->getPos(), 0);
    EXPECT_EQ(parent->count, before);
}

TEST_F(GUIScrollBar, KeysButtonsAndWheel)
{
    CGUIScrollBar* b = bar();
    struct
    {
        s32 code;
        s32 from, to;
    } cases[] = {{0x24, 0, 0},    {0x23, 0, 100}, {0x21, 100, 50}, {0x22, 50, 100}, {0x22, 100, 100},
                 {0x26, 100, 90}, {0x25, 90, 80}, {0x27, 80, 90},  {0x28, 90, 100}};
    for (const auto& c : cases)
    {
        b->setPos(c.from);
        const int before = parent->count;
        EXPECT_TRUE(b->onEvent(key(c.code)));
        EXPECT_EQ(b->getPos(), c.to) << c.code;
        EXPECT_EQ(parent->count - before, c.from != c.to ? 1 : 0) << c.code;
    }
    EXPECT_FALSE(b->onEvent(key(0x41)));

    // The end buttons send the change even when the position holds.
    b->setPos(0);
    SEvent click;
    click.EventType = EET_GUI_EVENT;
    click.GUIEvent.EventType = EGET_BUTTON_CLICKED;
    click.GUIEvent.Caller = b->getUpButton();
    int before = parent->count;
    EXPECT_TRUE(b->onEvent(click));
    EXPECT_EQ(b->getPos(), 0);
    EXPECT_EQ(parent->count, before + 1);
    click.GUIEvent.Caller = b->getDownButton();
    b->onEvent(click);
    EXPECT_EQ(b->getPos(), 10);

    // The wheel only with the focus.
    SEvent wheel = mouse(20, 50, EMIE_MOUSE_WHEEL);
    wheel.MouseInput.Wheel = -2.0f;
    EXPECT_FALSE(b->onEvent(wheel));
    env->setFocus(b);
    before = parent->count;
    EXPECT_TRUE(b->onEvent(wheel));
    EXPECT_EQ(b->getPos(), 30);
    EXPECT_EQ(parent->count, before + 1);

    // A disabled bar leaves everything to its parent.
    b->setEnabled(false);
    EXPECT_FALSE(b->onEvent(key(0x24)));
    EXPECT_EQ(b->getPos(), 30);
    EXPECT_EQ(env->addGUIElement("scrollBar")->getType(), EGUIET_SCROLL_BAR);
}
