// The list box: selection by mouse and keys with its events, type-ahead, auto scroll and items.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/gui/CGUIScrollBar.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// Made under the root and sized to the whole 320 x 480 screen; the list boxes are made under it,
// so the GUI events they report to their parent collect in kinds.
class Kinds : public IGUIElement
{
public:
    explicit Kinds(IGUIEnvironment* env)
        : IGUIElement(EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 320, 480))
    {
    }
    // Returning false leaves each event unhandled, so recording one changes nothing for the
    // element that sent it.
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT) kinds.push_back(e.GUIEvent.EventType);
        return false;
    }
    std::vector<s32> kinds;
};

class GUIListBox : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it makes the device and env that the font and parent
        // below need.
        GUIFixture::SetUp();
        // A font of one glyph, 10 x 10: rows are 14 high.
        const u32 UL = 0xFFFF00FFu, LR = 0xFF0000FFu;
        std::vector<u32> px(13 * 12, 0);
        px[0] = UL;
        px[1] = LR;
        px[10 * 13 + 10] = LR;
        const std::vector<unsigned char> bytes = gui_test::tga32(13, 12, px);
        ASSERT_TRUE(tessim_test::writeAll(dir.file("ten.tga"), bytes.data(), bytes.size()));
        IGUIFont* font = env->getFont(dir.file("ten.tga").c_str());
        ASSERT_NE(font, nullptr) << log.text();
        env->getSkin()->setFont(font);
        // The root holds the new element, so dropping the creator's reference leaves the root
        // owning it and parent valid until teardown.
        parent = new Kinds(env);
        parent->drop();
    }
    // 100 x 71 at (10, 10): five rows of 14 show.
    CGUIListBox* list(std::initializer_list<const wchar_t*> items)
    {
        // Each call adds a new list box under parent, so several boxes in one test report into the
        // same kinds.
        auto* l = static_cast<CGUIListBox*>(env->addListBox(core::rect<s32>(10, 10, 110, 81), parent));
        for (const wchar_t* t : items)
            l->addItem(t);
        return l;
    }
    static SEvent key(s32 code, wchar_t ch = 0, bool down = true)
    {
        SEvent e;
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.Char = ch;
        e.KeyInput.PressedDown = down;
        return e;
    }
    // A press and then a release at x 20, inside the box's 10 to 110, given straight to the box.
    void click(CGUIListBox* l, s32 y)
    {
        l->onEvent(mouse(20, y, EMIE_LMOUSE_PRESSED_DOWN));
        l->onEvent(mouse(20, y, EMIE_LMOUSE_LEFT_UP));
    }
    // Constructed with the fixture: it sets the engine clock to 10000 and holds it there, so only
    // advance moves the time the 500 ms tests measure.
    gui_test::TestClock clock;
    Kinds* parent = nullptr;
};
} // namespace

TEST_F(GUIListBox, ClicksSelectAndSelectAgainWithin500ms)
{
    CGUIListBox* l = list({L"one", L"two", L"three"});
    EXPECT_EQ(l->getItemHeight(), 14);
    // y 28 is 18 below the box's top at 10, past the first 14-high row that starts at 11, so it
    // lands 3 pixels into row 1.
    click(l, 10 + 1 + 14 + 3);
    EXPECT_EQ(l->getSelected(), 1);
    // The clock has not moved, so this second click on row 1 counts as selecting it again.
    click(l, 10 + 1 + 14 + 3);
    clock.advance(499);
    click(l, 10 + 1 + 14 + 3);
    // A gap of exactly 500 ms is no longer within the window: this click reports a change.
    clock.advance(500);
    click(l, 10 + 1 + 14 + 3);
    EXPECT_EQ(parent->kinds, (std::vector<s32>{EGET_LISTBOX_CHANGED, EGET_LISTBOX_SELECTED_AGAIN,
                                               EGET_LISTBOX_SELECTED_AGAIN, EGET_LISTBOX_CHANGED}));

    // Below the last item the last is chosen; an empty list still reports with nothing selected.
    click(l, 79);
    EXPECT_EQ(l->getSelected(), 2);
    // A second, empty box under the same parent; clearing kinds keeps the first box's events out
    // of the check.
    CGUIListBox* empty = list({});
    parent->kinds.clear();
    click(empty, 20);
    EXPECT_EQ(empty->getSelected(), -1);
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_LISTBOX_CHANGED});
    parent->kinds.clear();
    // Page up, page down, end, home, up and down: each is taken by the empty box, yet nothing is
    // selected and no event is sent.
    for (s32 code : {0x21, 0x22, 0x23, 0x24, 0x26, 0x28})
        EXPECT_TRUE(empty->onEvent(key(code)));
    EXPECT_EQ(empty->getSelected(), -1);
    EXPECT_TRUE(parent->kinds.empty());

    // Release of space or return selects again.
    EXPECT_TRUE(l->onEvent(key(0x0D, 0, false)));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_LISTBOX_SELECTED_AGAIN});
}

TEST_F(GUIListBox, HoverSelectsSilently)
{
    CGUIListBox* box = new CGUIListBox(env, parent, -1, core::rect<s32>(10, 10, 110, 81), true, false, true);
    box->drop();
    box->addItem(L"a");
    box->addItem(L"b");
    // A mouse move with no button selects row 1.
    EXPECT_TRUE(box->onEvent(mouse(20, 10 + 1 + 14 + 3)));
    EXPECT_EQ(box->getSelected(), 1);
    // The up key moves the selection to row 0, and neither change reaches parent as an event.
    box->onEvent(key(0x26));
    EXPECT_EQ(box->getSelected(), 0);
    EXPECT_TRUE(parent->kinds.empty());
}

TEST_F(GUIListBox, KeysAndAutoScroll)
{
    CGUIListBox* l = list({L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"});
    CGUIScrollBar* bar = l->getScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // Ten rows of 14 make 140 pixels, 71 of them shown, so the bar runs 0 to 69.
    EXPECT_EQ(bar->getMax(), 140 - 71);

    l->onEvent(key(0x28));
    EXPECT_EQ(l->getSelected(), 0);
    // Page down moves by the five rows shown, from 0 to 5.
    l->onEvent(key(0x22));
    EXPECT_EQ(l->getSelected(), 5);
    // Row 5 ends at 84, past the 71 shown: scrolled by 84 - 71.
    EXPECT_EQ(bar->getPos(), 13);
    l->onEvent(key(0x23));
    EXPECT_EQ(l->getSelected(), 9);
    // The last row ends at 140, so 140 - 71 = 69, the bar's maximum.
    EXPECT_EQ(bar->getPos(), 69);
    l->onEvent(key(0x24));
    EXPECT_EQ(bar->getPos(), 0);
    EXPECT_EQ(parent->kinds, std::vector<s32>(4, EGET_LISTBOX_CHANGED));

    l->setAutoScrollEnabled(false);
    l->setSelected(9);
    EXPECT_EQ(bar->getPos(), 0);
    // An index past the ten items leaves nothing selected.
    l->setSelected(42);
    EXPECT_EQ(l->getSelected(), -1);
}

TEST_F(GUIListBox, TypeAhead)
{
    CGUIListBox* l = list({L"apple", L"bread", L"brown", L"avocado", L"banana"});
    l->onEvent(key(0x42, L'b'));
    EXPECT_EQ(l->getSelected(), 1);
    // "br" still matches bread first, so the selection stays on row 1 and no event is sent.
    l->onEvent(key(0x52, L'r'));
    EXPECT_EQ(l->getKeyBuffer(), L"br");
    EXPECT_EQ(l->getSelected(), 1);
    // "bro" no longer matches bread; brown at row 2 is taken.
    l->onEvent(key(0x4F, L'o'));
    EXPECT_EQ(l->getSelected(), 2);
    // A pause of 500 ms starts over.
    clock.advance(500);
    // The search moves on from row 2, so avocado at row 3 is found before apple.
    l->onEvent(key(0x41, L'a'));
    EXPECT_EQ(l->getKeyBuffer(), L"a");
    EXPECT_EQ(l->getSelected(), 3);
    // Holding a key steps through the items that begin with it, wrapping round.
    l->onEvent(key(0x41, L'a'));
    EXPECT_EQ(l->getKeyBuffer(), L"a");
    EXPECT_EQ(l->getSelected(), 0);
    l->onEvent(key(0x41, L'a'));
    EXPECT_EQ(l->getSelected(), 3);
    // No match: nothing changes.
    clock.advance(600);
    // Five changes in all: b, o and the three a presses; r and z changed nothing.
    l->onEvent(key(0x5A, L'z'));
    EXPECT_EQ(l->getSelected(), 3);
    EXPECT_EQ(parent->kinds, std::vector<s32>(5, EGET_LISTBOX_CHANGED));
}

TEST_F(GUIListBox, ItemsColoursAndRemoval)
{
    CGUIListBox* l = list({L"a", L"b", L"c"});
    l->setSelected(2);
    // Removing a row above the selection shifts it down, so "c" stays selected at its new index 1.
    l->removeItem(0);
    EXPECT_EQ(l->getSelected(), 1);
    // Removing the selected row leaves nothing selected.
    l->removeItem(1);
    EXPECT_EQ(l->getSelected(), -1);
    // An index past the end is ignored: "b" alone remains.
    l->removeItem(7);
    EXPECT_EQ(l->getItemCount(), 1u);
    EXPECT_EQ(l->getListItem(1), nullptr);
    EXPECT_EQ(l->getIcon(5), -1);
    // With "z" put in front and then swapped, the items run "b", "z".
    EXPECT_EQ(l->insertItem(0, L"z", -1), 0);
    l->swapItems(0, 1);
    EXPECT_STREQ(l->getListItem(0), L"b");

    l->setItemOverrideColor(0, EGUI_LBC_TEXT, video::SColor(255, 1, 2, 3));
    EXPECT_TRUE(l->hasItemOverrideColor(0, EGUI_LBC_TEXT));
    EXPECT_FALSE(l->hasItemOverrideColor(0, EGUI_LBC_ICON));
    EXPECT_FALSE(l->hasItemOverrideColor(9, EGUI_LBC_TEXT));
    l->setSelected(1);
    driver->draws.clear();
    l->draw();
    // The overridden text of the first row, in the row 3 pixels in.
    bool found = false;
    for (const auto& d : driver->draws)
        if (d.ul == video::SColor(255, 1, 2, 3))
        {
            // 10 for the box's left, 1 plus 3 in, 0 for the row's icon space, and 3 more.
            EXPECT_EQ(d.dest.UpperLeftCorner.X, 10 + 1 + 3 + 0 + 3);
            found = true;
        }
    EXPECT_TRUE(found);
    l->clearItemOverrideColor(0);
    EXPECT_FALSE(l->hasItemOverrideColor(0, EGUI_LBC_TEXT));

    // The items come back through the attributes; a damaged count asks for no more than they could hold.
    io::IAttributes* set = env->getFileSystem()->createEmptyAttributes(driver);
    l->serializeAttributes(set, nullptr);
    CGUIListBox* copy = list({});
    copy->deserializeAttributes(set, nullptr);
    ASSERT_EQ(copy->getItemCount(), 2u);
    EXPECT_STREQ(copy->getListItem(0), L"b");
    // The override colour does not come back through the attributes.
    EXPECT_FALSE(copy->hasItemOverrideColor(0, EGUI_LBC_TEXT));
    set->setAttribute("ItemCount", 2000000000);
    copy->deserializeAttributes(set, nullptr);
    // Even with a count of two billion, no more items are made than there are attributes, and the
    // two read whole are kept.
    EXPECT_LE(copy->getItemCount(), static_cast<u32>(set->getAttributeCount()));
    EXPECT_STREQ(copy->getListItem(1), L"z");
    set->drop();

    l->clear();
    EXPECT_EQ(l->getItemCount(), 0u);
    EXPECT_EQ(l->getIconWidth(), 0);
    // Clearing also forgets the selection and sets the icon width back to 0.
    EXPECT_EQ(l->getSelected(), -1);
    EXPECT_EQ(env->addGUIElement("listBox")->getType(), EGUIET_LIST_BOX);
}
