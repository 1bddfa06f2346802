// Context menus and the menu bar: their layout, what a click answers and sends, closing when the
// focus leaves, the event parent of a closed menu, sub-menus and the item attributes.
#include "TenPixelFixture.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/IGUIButton.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUIMenu : public gui_test::TenPixelFixture
{
protected:
    GUIMenu() { parentWidth = 480; }
    CGUIContextMenu* popup()
    {
        return static_cast<CGUIContextMenu*>(env->addContextMenu(core::rect<s32>(20, 20, 120, 120), parent));
    }
    static bool isChild(IGUIElement* parent, IGUIElement* child)
    {
        for (IGUIElement* c : parent->getChildren())
            if (c == child) return true;
        return false;
    }
};
} // namespace

TEST_F(GUIMenu, PopupLayout)
{
    CGUIContextMenu* m = popup();
    EXPECT_EQ(m->getAbsoluteRect(), core::rect<s32>(20, 20, 120, 30));
    EXPECT_EQ(env->getFocus(), m);

    // Each item is its text plus 40 wide; the menu at least 100 wide, 3 above and 5 below the items.
    EXPECT_EQ(m->addItem(L"abc", 1), 0u);
    EXPECT_EQ(m->addItem(L"abcd", 2), 1u);
    EXPECT_EQ(m->getItemDim(0), core::dimension2d<s32>(70, 10));
    EXPECT_EQ(m->getItemDim(1), core::dimension2d<s32>(80, 10));
    EXPECT_EQ(m->getItemPosY(0), 3);
    EXPECT_EQ(m->getItemPosY(1), 13);
    EXPECT_EQ(m->getAbsoluteRect(), core::rect<s32>(20, 20, 120, 48));

    m->addSeparator();
    EXPECT_EQ(m->getItemDim(2), core::dimension2d<s32>(100, 10));
    EXPECT_STREQ(m->getItemText(2), L"");
    EXPECT_EQ(m->getItemCommandId(2), -1);
    m->setItemText(0, L"abcdefghijklm");
    EXPECT_EQ(m->getAbsoluteRect(), core::rect<s32>(20, 20, 20 + 170, 20 + 3 + 30 + 5));
    EXPECT_EQ(m->getItemText(3), nullptr);
    EXPECT_EQ(m->getSubMenu(3), nullptr);
    EXPECT_FALSE(m->isItemEnabled(3));
    m->removeItem(0);
    m->removeItem(9);
    EXPECT_EQ(m->getItemCount(), 2u);
    EXPECT_EQ(m->getAbsoluteRect().getWidth(), 100);
    m->removeAllItems();
    EXPECT_EQ(m->getAbsoluteRect(), core::rect<s32>(20, 20, 120, 30));

    // A sub-menu overlaps its item's right end by 5, level with the item.
    m->addItem(L"abc", 1);
    m->addItem(L"more", 2, true, true);
    auto* sub = static_cast<CGUIContextMenu*>(m->getSubMenu(1));
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(sub->getID(), 2);
    EXPECT_EQ(sub->getAbsoluteRect(), core::rect<s32>(20 + 95, 20 + 13, 20 + 195, 20 + 23));
}

TEST_F(GUIMenu, ClickAnswersAndEvents)
{
    CGUIContextMenu* m = popup();
    m->addItem(L"abc", 1);
    m->addSeparator();
    m->addItem(L"off", 3, false);
    m->addItem(L"more", 4, true, true);
    // Items (absolute y): 23-33, 33-43, 43-53, 53-63.
    const struct
    {
        s32 y;
        u32 answer;
    } cases[] = {{38, 2}, {48, 2}, {58, 2}, {100, 0}};
    for (const auto& c : cases)
    {
        const core::position2d<s32> p(50, c.y);
        m->highlight(p, false);
        EXPECT_EQ(m->sendClick(p), c.answer) << c.y;
        // Through the event path the menu stays, with the focus, for answer 2.
        m->onEvent(mouse(50, c.y));
        if (c.answer == 2)
        {
            EXPECT_TRUE(m->onEvent(mouse(50, c.y, EMIE_LMOUSE_LEFT_UP)));
            EXPECT_EQ(env->getFocus(), m);
            EXPECT_TRUE(isChild(parent, m));
        }
    }
    EXPECT_TRUE(parent->kinds.empty());

    // A plain item tells the parent, which asks the caller what was chosen; the menu then closes.
    m->grab();
    m->onEvent(mouse(50, 28));
    EXPECT_EQ(m->getSelectedItem(), 0);
    EXPECT_TRUE(m->onEvent(mouse(50, 28, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_MENU_ITEM_SELECTED});
    EXPECT_EQ(parent->callers, std::vector<IGUIElement*>{m});
    EXPECT_EQ(m->getItemCommandId(static_cast<u32>(m->getSelectedItem())), 1);
    EXPECT_EQ(m->getParent(), nullptr);
    EXPECT_FALSE(isChild(parent, m));
    EXPECT_EQ(env->getFocus(), nullptr);

    // Closed, it still delivers a late click to its former parent.
    EXPECT_EQ(m->getEventParent(), parent);
    m->highlight(core::position2d<s32>(50, 28), false);
    EXPECT_EQ(m->sendClick(core::position2d<s32>(50, 28)), 1u);
    EXPECT_EQ(parent->kinds.size(), 2u);
    m->drop();

    // A click outside closes a fresh menu without a word.
    parent->clear();
    CGUIContextMenu* other = popup();
    other->addItem(L"abc", 1);
    other->onEvent(mouse(300, 300, EMIE_LMOUSE_LEFT_UP));
    EXPECT_FALSE(isChild(parent, other));
    EXPECT_TRUE(parent->kinds.empty());
}

TEST_F(GUIMenu, FocusLeavingClosesThePopup)
{
    IGUIElement* button = env->addButton(core::rect<s32>(200, 200, 250, 230), parent);
    CGUIContextMenu* m = popup();
    m->addItem(L"more", 1, true, true);
    IGUIElement* sub = m->getSubMenu(0);
    // A sub-menu never takes the focus, and offering it keeps the menu open.
    EXPECT_FALSE(env->setFocus(sub));
    EXPECT_EQ(env->getFocus(), m);
    EXPECT_TRUE(isChild(parent, m));

    m->grab();
    EXPECT_TRUE(env->setFocus(button));
    EXPECT_FALSE(isChild(parent, m));
    EXPECT_EQ(m->getEventParent(), parent);
    EXPECT_EQ(static_cast<CGUIContextMenu*>(sub)->getEventParent(), parent);
    m->drop();

    // A menu that does not allow the focus refuses it and never closes itself.
    auto* still = new CGUIContextMenu(env, parent, -1, core::rect<s32>(0, 0, 10, 10), true, false);
    still->drop();
    EXPECT_EQ(env->getFocus(), button);
    EXPECT_TRUE(isChild(parent, still));
}

TEST_F(GUIMenu, SubMenus)
{
    CGUIContextMenu* m = popup();
    m->addItem(L"abc", 1);
    m->addItem(L"abcde", 2, true, true);
    auto* sub = static_cast<CGUIContextMenu*>(m->getSubMenu(1));
    sub->addItem(L"xyz", 70);
    // The sub-menu keeps its place: absolute (115, 33) to (215, 51), its item at y 36-46.
    ASSERT_EQ(sub->getAbsoluteRect(), core::rect<s32>(115, 33, 215, 51));

    m->onEvent(mouse(50, 38));
    EXPECT_TRUE(sub->isVisible());
    // Off every item with the sub-menu open, its owner stays highlighted.
    m->onEvent(mouse(300, 300));
    EXPECT_EQ(m->getSelectedItem(), 1);
    EXPECT_TRUE(sub->isVisible());

    // Resting on another item closes it.
    m->onEvent(mouse(50, 28));
    EXPECT_FALSE(sub->isVisible());
    m->onEvent(mouse(50, 38));

    // Its item's click comes from the sub-menu, through the owner to the owner's parent.
    m->onEvent(mouse(150, 40));
    EXPECT_EQ(m->getSelectedItem(), 1);
    EXPECT_EQ(sub->getSelectedItem(), 0);
    m->grab();
    m->onEvent(mouse(150, 40, EMIE_LMOUSE_LEFT_UP));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_MENU_ITEM_SELECTED});
    EXPECT_EQ(parent->callers, std::vector<IGUIElement*>{sub});
    EXPECT_EQ(m->getParent(), nullptr);
    m->drop();

    // setSubMenu with none clears the item; another menu takes the place without moving.
    CGUIContextMenu* n = popup();
    n->addItem(L"abc", 1);
    auto* loose = new CGUIContextMenu(env, parent, -1, core::rect<s32>(0, 0, 100, 100), false, true);
    n->setSubMenu(0, loose);
    EXPECT_EQ(n->getSubMenu(0), loose);
    EXPECT_FALSE(loose->isVisible());
    EXPECT_FALSE(loose->isFocusAllowed());
    EXPECT_EQ(loose->getParent(), parent);
    n->setSubMenu(0, nullptr);
    EXPECT_EQ(n->getSubMenu(0), nullptr);
    loose->drop();
}

TEST_F(GUIMenu, ItemAttributes)
{
    CGUIContextMenu* m = popup();
    m->addItem(L"Zoë", 1, true, false, true);
    m->addSeparator();
    m->addItem(L"off", 3, false);
    io::IAttributes* out = env->getFileSystem()->createEmptyAttributes(driver);
    m->serializeAttributes(out, nullptr);
    // Item 0 bears the bare names, item k appends the character k.
    EXPECT_TRUE(out->existsAttribute("Text"));
    EXPECT_TRUE(out->existsAttribute("IsSeparator\x01"));
    EXPECT_FALSE(out->existsAttribute("Text\x01"));
    EXPECT_FALSE(out->existsAttribute("CommandID\x01"));
    EXPECT_EQ(out->getInt("CommandID\x02"), 3);
    EXPECT_FALSE(out->existsAttribute("ParentItem"));
    EXPECT_EQ(out->getPosition2d("Position"), core::position2di(20, 20));
    out->drop();

    auto* copy = new CGUIContextMenu(env, parent, -1, core::rect<s32>(0, 0, 10, 10), false, true);
    copy->drop();
    copy->addItem(L"gone", 9);
    roundTrip(m, copy);
    ASSERT_EQ(copy->getItemCount(), 3u);
    EXPECT_STREQ(copy->getItemText(0), L"Zoë");
    EXPECT_EQ(copy->getItemCommandId(0), 1);
    EXPECT_FALSE(copy->isItemChecked(0));
    EXPECT_EQ(copy->getItemDim(1), core::dimension2d<s32>(100, 10));
    EXPECT_EQ(copy->getItemCommandId(1), -1);
    EXPECT_FALSE(copy->isItemEnabled(2));
    EXPECT_EQ(copy->getPosition(), core::position2d<s32>(20, 20));

    // A menu read under another attaches itself to its item.
    auto* child = new CGUIContextMenu(env, m, -1, core::rect<s32>(0, 0, 10, 10), false, true);
    child->drop();
    roundTrip(copy, child, [](io::IAttributes* a) { a->addInt("ParentItem", 2); });
    EXPECT_EQ(m->getSubMenu(2), child);
    EXPECT_FALSE(child->isVisible());
    io::IAttributes* again = env->getFileSystem()->createEmptyAttributes(driver);
    child->serializeAttributes(again, nullptr);
    EXPECT_EQ(again->getInt("ParentItem"), 2);
    again->drop();
    roundTrip(copy, child, [](io::IAttributes* a) { a->addInt("ParentItem", 40); });
    EXPECT_EQ(m->getSubMenu(2), child);
    EXPECT_EQ(env->addGUIElement("contextMenu")->getType(), EGUIET_CONTEXT_MENU);
}

TEST_F(GUIMenu, BarLayout)
{
    IGUIContextMenu* bar = env->addMenu(parent);
    auto* b = static_cast<CGUIMenu*>(bar);
    EXPECT_EQ(bar->getType(), EGUIET_MENU);
    b->addItem(L"abc", 1);
    b->addSeparator();
    b->addItem(L"abcd", 2);
    // Text plus 20 wide, side by side; a separator takes no width. The bar spans its parent.
    EXPECT_EQ(b->getItemPosY(0), 0);
    EXPECT_EQ(b->getItemDim(0).Width, 50);
    EXPECT_EQ(b->getItemPosY(1), 50);
    EXPECT_EQ(b->getItemDim(1).Width, 0);
    EXPECT_EQ(b->getItemPosY(2), 50);
    EXPECT_EQ(b->getItemDim(2).Width, 60);
    EXPECT_EQ(b->getAbsoluteRect(), core::rect<s32>(0, 0, 480, 15));
    EXPECT_EQ(b->getRect(2, b->getAbsoluteRect()), core::rect<s32>(50, 0, 110, 15));

    auto* alone = new CGUIMenu(env, nullptr, -1, core::rect<s32>(0, 0, 10, 10));
    alone->addItem(L"abc", 1);
    alone->addItem(L"abcd", 2);
    EXPECT_EQ(alone->getAbsoluteRect(), core::rect<s32>(0, 0, 110, 15));
    alone->drop();
    EXPECT_EQ(env->addGUIElement("menu", parent)->getType(), EGUIET_MENU);
}

TEST_F(GUIMenu, BarDropDowns)
{
    IGUIElement* button = env->addButton(core::rect<s32>(200, 200, 250, 230), parent);
    auto* bar = static_cast<CGUIMenu*>(env->addMenu(parent));
    bar->addItem(L"abc", 1, true, true);
    bar->addItem(L"abcd", 2, true, true);
    auto* first = static_cast<CGUIContextMenu*>(bar->getSubMenu(0));
    auto* second = static_cast<CGUIContextMenu*>(bar->getSubMenu(1));
    first->addItem(L"xyz", 11);
    ASSERT_EQ(first->getAbsoluteRect(), core::rect<s32>(0, 15, 100, 33));

    // A press opens the item's drop-down and takes the focus; a second press closes it, the item
    // staying highlighted.
    EXPECT_TRUE(bar->onEvent(mouse(10, 5, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_EQ(env->getFocus(), bar);
    EXPECT_TRUE(first->isVisible());
    bar->onEvent(mouse(10, 5, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(bar->getSelectedItem(), 0);

    // Sliding along the bar moves the highlight but opens nothing while none is open...
    bar->onEvent(mouse(80, 5));
    EXPECT_EQ(bar->getSelectedItem(), 1);
    EXPECT_FALSE(second->isVisible());
    // ...and switches drop-downs while one is.
    bar->onEvent(mouse(80, 5, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_TRUE(second->isVisible());
    bar->onEvent(mouse(10, 5));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    // Choosing in the drop-down: the event comes from it, and the bar gives up the focus.
    bar->onEvent(mouse(20, 25));
    EXPECT_FALSE(bar->onEvent(mouse(20, 25, EMIE_LMOUSE_LEFT_UP)));
    EXPECT_TRUE(bar->onEvent(mouse(20, 25, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_MENU_ITEM_SELECTED});
    EXPECT_EQ(parent->callers, std::vector<IGUIElement*>{first});
    EXPECT_NE(env->getFocus(), bar);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(bar->getSelectedItem(), -1);

    // Losing the focus closes everything; the bar itself stays.
    bar->onEvent(mouse(10, 5, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_TRUE(first->isVisible());
    env->setFocus(button);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(bar->getSelectedItem(), -1);
    EXPECT_EQ(bar->getParent(), parent);
}
