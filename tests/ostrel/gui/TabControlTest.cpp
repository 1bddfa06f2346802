// The tab control and its tabs: activation and its event, when the scroll buttons are needed and what
// they do, choosing by click, and the tab list filled from tab attributes.
#include "TenPixelFixture.h"
#include "ostrel/gui/CGUITabControl.h"
#include "ostrel/gui/IGUIButton.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUITabControl : public gui_test::TenPixelFixture
{
protected:
    void SetUp() override
    {
        TenPixelFixture::SetUp();
        // Tab rows 32 high, scroll buttons 16 square with 40 kept for them.
        env->getSkin()->setSize(EGDS_WINDOW_BUTTON_WIDTH, 16);
        env->getSkin()->setSize(EGDS_BUTTON_HEIGHT, 30);
    }
    // 300 x 200 at (10, 10): tab buttons start at x 12 and are their caption plus the extra width wide.
    CGUITabControl* control(std::initializer_list<const wchar_t*> captions)
    {
        auto* c = static_cast<CGUITabControl*>(env->addTabControl(core::rect<s32>(10, 10, 310, 210), parent));
        for (const wchar_t* t : captions)
            c->addTab(t);
        return c;
    }
};
} // namespace

TEST_F(GUITabControl, ActivationAndClicks)
{
    CGUITabControl* c = control({L"abc", L"de"});
    ASSERT_EQ(c->getTabCount(), 2);
    EXPECT_EQ(c->getTabHeight(), 32);
    IGUITab* first = c->getTab(0);
    IGUITab* second = c->getTab(1);
    EXPECT_EQ(c->getActiveTab(), 0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(second->getNumber(), 1);
    EXPECT_STREQ(second->getText(), L"de");
    EXPECT_EQ(first->getAbsoluteRect(), core::rect<s32>(11, 42, 309, 209));
    EXPECT_EQ(c->getTab(2), nullptr);

    EXPECT_TRUE(c->setActiveTab(1));
    EXPECT_TRUE(c->setActiveTab(1));
    EXPECT_FALSE(c->setActiveTab(2));
    EXPECT_FALSE(c->setActiveTab(-1));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_TAB_CHANGED});
    EXPECT_EQ(parent->callers, std::vector<IGUIElement*>{c});
    EXPECT_TRUE(c->setActiveTab(first));
    EXPECT_FALSE(c->setActiveTab(c));
    EXPECT_EQ(parent->kinds.size(), 2u);

    // Buttons: "abc" spans x 12-62 and "de" 62-102 over y 12-44; releases choose, presses are kept.
    EXPECT_TRUE(c->onEvent(mouse(80, 20, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(c->onEvent(mouse(80, 20, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getActiveTab(), 1);
    EXPECT_FALSE(c->onEvent(mouse(40, 100, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_FALSE(c->onEvent(mouse(200, 20, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getActiveTab(), 1);

    // At the bottom the row is the last 32 pixels.
    c->setTabVerticalAlignment(EGUIA_LOWERRIGHT);
    EXPECT_FALSE(c->onEvent(mouse(20, 20, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_TRUE(c->onEvent(mouse(20, 200, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getActiveTab(), 0);

    c->setEnabled(false);
    EXPECT_FALSE(c->onEvent(mouse(80, 200, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getActiveTab(), 0);

    // Removing a page renumbers the rest.
    c->removeChild(first);
    EXPECT_EQ(c->getTabCount(), 1);
    EXPECT_EQ(second->getNumber(), 0);
    EXPECT_EQ(c->getTab(0), second);
    EXPECT_EQ(env->addGUIElement("tabControl")->getType(), EGUIET_TAB_CONTROL);
    EXPECT_EQ(env->addGUIElement("tab")->getType(), EGUIET_TAB);
}

TEST_F(GUITabControl, ScrollButtons)
{
    // One 28-character caption: 280 plus the extra width, from x 12 against the right edge 310.
    CGUITabControl* c = control({L"abcdefghijklmnopqrstuvwxyzab"});
    c->setTabExtraWidth(18);
    EXPECT_FALSE(c->hasScrollControl());
    EXPECT_FALSE(c->getUpButton()->isVisible());
    c->setTabExtraWidth(19);
    EXPECT_TRUE(c->hasScrollControl());
    EXPECT_TRUE(c->getUpButton()->isVisible());
    EXPECT_TRUE(c->getDownButton()->isVisible());
    c->setTabExtraWidth(-4);
    EXPECT_EQ(c->getTabExtraWidth(), 0);

    // Five buttons of 120: the down button shifts while the rest overflows the row less the 40 kept.
    CGUITabControl* five =
        control({L"abcdefghij", L"abcdefghij", L"abcdefghij", L"abcdefghij", L"abcdefghij"});
    EXPECT_EQ(five->getScrollButtonReserve(), 40);
    EXPECT_EQ(five->getUpButton()->getAbsoluteRect(), core::rect<s32>(10 + 259, 18, 10 + 275, 34));
    EXPECT_EQ(five->getDownButton()->getAbsoluteRect(), core::rect<s32>(10 + 276, 18, 10 + 292, 34));
    EXPECT_TRUE(five->onEvent(clicked(five->getUpButton())));
    EXPECT_EQ(five->getFirstVisibleTab(), 0);
    for (s32 expected : {1, 2, 3, 3})
    {
        EXPECT_TRUE(five->onEvent(clicked(five->getDownButton())));
        EXPECT_EQ(five->getFirstVisibleTab(), expected);
    }
    // The row now starts with tab 3.
    EXPECT_TRUE(five->onEvent(mouse(20, 20, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(five->getActiveTab(), 3);
    five->onEvent(clicked(five->getUpButton()));
    EXPECT_EQ(five->getFirstVisibleTab(), 2);
    // Shifted, the buttons stay even when everything would fit.
    five->setTabExtraWidth(0);
    EXPECT_TRUE(five->hasScrollControl());

    // Heights below zero are zero, and the room kept follows them.
    five->setTabHeight(-5);
    EXPECT_EQ(five->getTabHeight(), 0);
    EXPECT_EQ(five->getScrollButtonReserve(), 0);
}

TEST_F(GUITabControl, TabsFromAttributes)
{
    CGUITabControl* c = control({L"abc"});
    IGUITab* first = c->getTab(0);
    auto* late = static_cast<CGUITab*>(env->addTab(core::rect<s32>(0, 0, 50, 50), c));
    EXPECT_EQ(late->getNumber(), -1);
    late->setDrawBackground(true);
    late->setBackgroundColor(video::SColor(255, 1, 2, 3));
    late->setTextColor(video::SColor(255, 4, 5, 6));
    // Number 3 in a list of one pads it with two empty entries; visible, it becomes the active page.
    roundTrip(late, late, [](io::IAttributes* a) { a->setAttribute("TabNumber", 3); });
    ASSERT_EQ(c->getTabCount(), 4);
    EXPECT_EQ(c->getTab(1), nullptr);
    EXPECT_EQ(c->getTab(2), nullptr);
    EXPECT_EQ(c->getTab(3), late);
    EXPECT_EQ(c->getActiveTab(), 3);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(late->isDrawingBackground());
    EXPECT_EQ(late->getBackgroundColor(), video::SColor(255, 1, 2, 3));
    EXPECT_EQ(late->getTextColor(), video::SColor(255, 4, 5, 6));
    // Empty entries measure as tabs without a caption.
    driver->draws.clear();
    c->draw();
    EXPECT_FALSE(driver->draws.empty());

    // Taking an occupied number moves the occupant to the end.
    auto* other = static_cast<CGUITab*>(env->addTab(core::rect<s32>(0, 0, 50, 50), c));
    other->setVisible(false);
    roundTrip(other, other, [](io::IAttributes* a) { a->setAttribute("TabNumber", 0); });
    EXPECT_EQ(c->getTab(0), other);
    EXPECT_EQ(c->getTab(4), first);
    EXPECT_EQ(first->getNumber(), 4);
    EXPECT_EQ(c->getActiveTab(), 3);

    // A number no description of this control could hold joins at the end.
    auto* stray = static_cast<CGUITab*>(env->addTab(core::rect<s32>(0, 0, 50, 50), c));
    roundTrip(stray, stray, [](io::IAttributes* a) { a->setAttribute("TabNumber", 1000000); });
    EXPECT_EQ(c->getTabCount(), 6);
    EXPECT_EQ(c->getTab(5), stray);

    // The control's own attributes.
    c->setTabHeight(20);
    c->setTabVerticalAlignment(EGUIA_LOWERRIGHT);
    CGUITabControl* copy = control({});
    roundTrip(c, copy);
    EXPECT_EQ(copy->getTabHeight(), 20);
    EXPECT_EQ(copy->getTabVerticalAlignment(), EGUIA_LOWERRIGHT);
    EXPECT_EQ(copy->getActiveTab(), -1);
}
