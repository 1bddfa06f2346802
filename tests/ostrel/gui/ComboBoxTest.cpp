// The combo box: its items and shown text, the rules that open and close its list, the list's height,
// keys and wheel with the change event, choosing in the list, and its attributes.
#include "TenPixelFixture.h"
#include "ostrel/gui/CGUIComboBox.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUIStaticText.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUIComboBox : public gui_test::TenPixelFixture
{
protected:
    // 100 x 24 at (10, 10): an open list starts at y 34 with rows 14 high.
    CGUIComboBox* combo(std::initializer_list<const wchar_t*> items)
    {
        auto* c = static_cast<CGUIComboBox*>(env->addComboBox(core::rect<s32>(10, 10, 110, 34), parent));
        for (const wchar_t* t : items)
            c->addItem(t);
        return c;
    }
    static std::wstring shown(CGUIComboBox* c) { return c->getSelectedText()->getText(); }
};
} // namespace

TEST_F(GUIComboBox, ItemsAndTheShownText)
{
    CGUIComboBox* c = combo({});
    EXPECT_EQ(c->getText(), nullptr);
    EXPECT_EQ(c->addItem(L"one"), 0u);
    EXPECT_EQ(c->getSelected(), 0);
    EXPECT_EQ(shown(c), L"one");
    EXPECT_STREQ(c->getText(), L"one");
    c->addItem(L"two");
    c->addItem(L"three");
    c->setSelected(2);
    EXPECT_EQ(shown(c), L"three");
    c->setSelected(3);
    c->setSelected(-2);
    EXPECT_EQ(c->getSelected(), 2);

    // Removing an earlier item keeps the selection on its item; removing the selected one clears it.
    c->removeItem(0);
    EXPECT_EQ(c->getSelected(), 1);
    EXPECT_STREQ(c->getText(), L"three");
    c->removeItem(1);
    EXPECT_EQ(c->getSelected(), -1);
    EXPECT_EQ(shown(c), L"");
    c->removeItem(5);
    EXPECT_EQ(c->getItemCount(), 1u);
    EXPECT_EQ(c->getItem(1), nullptr);
    c->clear();
    EXPECT_EQ(c->getItemCount(), 0u);
    EXPECT_EQ(c->getSelected(), -1);
    EXPECT_TRUE(parent->kinds.empty());

    // The button sits at the right end; the field and button are parts, not saved elements.
    const s32 b = env->getSkin()->getSize(EGDS_WINDOW_BUTTON_WIDTH);
    EXPECT_EQ(c->getListButton()->getAbsoluteRect(), core::rect<s32>(110 - b - 2, 12, 108, 32));
    EXPECT_TRUE(c->getListButton()->isSubElement());
    EXPECT_TRUE(c->getSelectedText()->isSubElement());
    EXPECT_TRUE(c->isTabStop());
}

TEST_F(GUIComboBox, OpeningAndClosing)
{
    IGUIElement* elsewhere = env->addButton(core::rect<s32>(200, 200, 250, 230), parent);
    // At least one row, at most five.
    const struct
    {
        int items;
        s32 height;
    } sizes[] = {{0, 14}, {3, 42}, {5, 70}, {8, 70}};
    for (const auto& s : sizes)
    {
        CGUIComboBox* c = combo({});
        for (int i = 0; i < s.items; ++i)
            c->addItem(L"x");
        c->openCloseMenu();
        ASSERT_NE(c->getListBox(), nullptr);
        EXPECT_EQ(c->getListBox()->getAbsoluteRect(), core::rect<s32>(10, 34, 110, 34 + s.height)) << s.items;
        EXPECT_EQ(env->getFocus(), c->getListBox());
        c->openCloseMenu();
        EXPECT_EQ(c->getListBox(), nullptr);
        EXPECT_EQ(env->getFocus(), c);
    }

    CGUIComboBox* c = combo({L"a", L"b", L"c"});
    // A release on the box toggles; so does its button.
    EXPECT_TRUE(c->onEvent(mouse(50, 20, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_NE(c->getListBox(), nullptr);
    EXPECT_EQ(c->getListBox()->getSelected(), 0);
    EXPECT_TRUE(c->onEvent(mouse(300, 300, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_TRUE(c->onEvent(clicked(c->getListButton())));
    EXPECT_NE(c->getListBox(), nullptr);

    // Escape closes an open list and is anybody's when the list is shut.
    EXPECT_TRUE(c->onEvent(key(0x1B)));
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_FALSE(c->onEvent(key(0x1B)));
    EXPECT_EQ(parent->keys, std::vector<s32>{0x1B});

    // Return or space: the button shows pressed while held over a shut list; the release opens it.
    EXPECT_TRUE(c->onEvent(key(0x20)));
    EXPECT_TRUE(c->getListButton()->isPressed());
    EXPECT_TRUE(c->onEvent(key(0x20, false)));
    EXPECT_NE(c->getListBox(), nullptr);
    EXPECT_FALSE(c->getListButton()->isPressed());
    EXPECT_TRUE(c->onEvent(key(0x0D, false)));
    EXPECT_EQ(c->getListBox(), nullptr);

    // The focus moving to the button keeps the list; moving elsewhere closes it.
    c->openCloseMenu();
    env->setFocus(c->getListButton());
    EXPECT_NE(c->getListBox(), nullptr);
    c->openCloseMenu();
    c->openCloseMenu();
    EXPECT_TRUE(env->setFocus(elsewhere));
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_EQ(env->getFocus(), elsewhere);
    EXPECT_TRUE(parent->kinds.empty());
}

TEST_F(GUIComboBox, ChoosingInTheList)
{
    CGUIComboBox* c = combo({L"a", L"b", L"c"});
    c->openCloseMenu();
    IGUIListBox* list = c->getListBox();
    // Reports from anything but the open list are swallowed.
    SEvent stray;
    stray.EventType = EET_GUI_EVENT;
    stray.GUIEvent.Caller = c;
    stray.GUIEvent.EventType = EGET_LISTBOX_CHANGED;
    EXPECT_TRUE(c->onEvent(stray));
    EXPECT_EQ(c->getListBox(), list);

    // A press in the list goes to it; the release on row 1 (y 34 + 1 + 14) chooses, closes and reports once.
    EXPECT_TRUE(c->onEvent(mouse(50, 52, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(c->onEvent(mouse(50, 52, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(c->getSelected(), 1);
    EXPECT_EQ(shown(c), L"b");
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_EQ(env->getFocus(), c);
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_COMBO_BOX_CHANGED});
    EXPECT_EQ(parent->callers, std::vector<IGUIElement*>{c});
    // The closed list goes with the next frame.
    env->drawAll();
}

TEST_F(GUIComboBox, KeysAndWheel)
{
    CGUIComboBox* c = combo({L"a", L"b", L"c"});
    const struct
    {
        s32 code;
        s32 selected;
        bool reported;
    } steps[] = {{0x28, 1, true},  {0x23, 2, true}, {0x28, 2, false}, {0x24, 0, true},
                 {0x26, 0, false}, {0x22, 2, true}, {0x21, 0, true},  {0x26, 0, false}};
    for (const auto& s : steps)
    {
        parent->clear();
        EXPECT_TRUE(c->onEvent(key(s.code)));
        EXPECT_EQ(c->getSelected(), s.selected) << s.code;
        EXPECT_EQ(parent->kinds.size(), s.reported ? 1u : 0u) << s.code;
        EXPECT_TRUE(parent->keys.empty());
    }
    // Releases and other keys belong to the parent; a key over no selection still selects the first.
    parent->clear();
    EXPECT_FALSE(c->onEvent(key(0x28, false)));
    EXPECT_EQ(c->getSelected(), 0);
    c->setSelected(-1);
    EXPECT_FALSE(c->onEvent(key(0x25)));
    EXPECT_EQ(c->getSelected(), 0);
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_COMBO_BOX_CHANGED});
    EXPECT_EQ(parent->keys, (std::vector<s32>{0x28, 0x25}));

    // The wheel steps (down for a negative value) and always reaches the parent too.
    parent->clear();
    c->onEvent(wheel(1.f));
    EXPECT_EQ(c->getSelected(), 0);
    EXPECT_TRUE(parent->kinds.empty());
    c->onEvent(wheel(-1.f));
    EXPECT_EQ(c->getSelected(), 1);
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_COMBO_BOX_CHANGED});
    EXPECT_EQ(parent->mice, (std::vector<s32>{EMIE_MOUSE_WHEEL, EMIE_MOUSE_WHEEL}));

    // Nothing to choose: keys change and report nothing.
    CGUIComboBox* empty = combo({});
    parent->clear();
    for (s32 code : {0x21, 0x22, 0x23, 0x24, 0x26, 0x28})
        empty->onEvent(key(code));
    EXPECT_EQ(empty->getSelected(), -1);
    EXPECT_TRUE(parent->kinds.empty());

    // Disabled, it passes everything on.
    c->setEnabled(false);
    EXPECT_FALSE(c->onEvent(key(0x28)));
    EXPECT_EQ(c->getSelected(), 1);
}

TEST_F(GUIComboBox, Attributes)
{
    CGUIComboBox* c = combo({L"Zoë", L"b", L"c"});
    c->setSelected(2);
    c->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    io::IAttributes* out = env->getFileSystem()->createEmptyAttributes(driver);
    c->serializeAttributes(out, nullptr);
    EXPECT_TRUE(out->existsAttribute("ItemText"));
    EXPECT_TRUE(out->existsAttribute("Item\x01Text"));
    EXPECT_TRUE(out->existsAttribute("Item\x02Text"));
    out->drop();

    CGUIComboBox* copy = combo({L"old"});
    roundTrip(c, copy);
    ASSERT_EQ(copy->getItemCount(), 3u);
    EXPECT_STREQ(copy->getItem(0), L"Zoë");
    EXPECT_STREQ(copy->getItem(2), L"c");
    EXPECT_EQ(copy->getSelected(), 2);
    EXPECT_EQ(shown(copy), L"c");
    EXPECT_EQ(copy->getHorizontalAlignment(), EGUIA_CENTER);
    EXPECT_EQ(copy->getVerticalAlignment(), EGUIA_LOWERRIGHT);

    // A selection out of range leaves the first item chosen; a damaged count is bounded.
    roundTrip(c, copy, [](io::IAttributes* a) { a->setAttribute("Selected", 7); });
    EXPECT_EQ(copy->getSelected(), 0);
    roundTrip(c, copy, [](io::IAttributes* a) { a->setAttribute("ItemCount", 2000000000); });
    EXPECT_LE(copy->getItemCount(), 100u);
    EXPECT_EQ(env->addGUIElement("comboBox")->getType(), EGUIET_COMBO_BOX);
}

TEST_F(GUIComboBox, ThroughTheEnvironment)
{
    CGUIComboBox* c = combo({L"a", L"b", L"c"});
    auto click = [this](s32 x, s32 y)
    {
        env->postEventFromUser(mouse(x, y));
        env->postEventFromUser(mouse(x, y, EMIE_LMOUSE_PRESSED_DOWN));
        env->postEventFromUser(mouse(x, y, EMIE_LMOUSE_LEFT_UP));
        env->drawAll();
    };
    // On the field (its text, a part of the box) the list opens and takes the focus.
    click(40, 20);
    ASSERT_NE(c->getListBox(), nullptr);
    EXPECT_EQ(env->getFocus(), c->getListBox());
    // Row 2 of the list, below the box: chosen, closed, reported once.
    click(40, 34 + 1 + 2 * 14 + 5);
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_EQ(c->getSelected(), 2);
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_COMBO_BOX_CHANGED});
    // Open again, then a click elsewhere closes it without a choice.
    click(40, 20);
    ASSERT_NE(c->getListBox(), nullptr);
    click(250, 300);
    EXPECT_EQ(c->getListBox(), nullptr);
    EXPECT_EQ(c->getSelected(), 2);
    EXPECT_EQ(parent->kinds.size(), 1u);
}
