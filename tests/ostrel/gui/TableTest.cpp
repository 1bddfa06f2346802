// The table: sorting with the selection carried, cut cell texts, column widths and resizing, the
// selection events, scrolling and its attributes.
#include "TenPixelFixture.h"
#include "ostrel/gui/CGUITable.h"
#include "ostrel/gui/IGUIScrollBar.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUITable : public gui_test::TenPixelFixture
{
protected:
    // 300 x 200 at (10, 10): rows are 14 high, the header ends at y 24 and row r starts at 25 + 14 r.
    CGUITable* table(std::initializer_list<const wchar_t*> column0 = {}, bool twoColumns = true)
    {
        auto* t = static_cast<CGUITable*>(env->addTable(core::rect<s32>(10, 10, 310, 210), parent));
        t->addColumn(L"Name");
        if (twoColumns) t->addColumn(L"Team");
        for (const wchar_t* text : column0)
        {
            const u32 row = t->addRow(static_cast<u32>(t->getRowCount()));
            t->setCellText(row, 0, text);
        }
        return t;
    }
    static s32 rowY(s32 r) { return 25 + 14 * r + 5; }
    void click(CGUITable* t, s32 x, s32 y)
    {
        t->onEvent(mouse(x, y, EMIE_LMOUSE_PRESSED_DOWN));
        t->onEvent(mouse(x, y, EMIE_LMOUSE_LEFT_UP));
    }
    std::vector<std::wstring> column0(CGUITable* t)
    {
        std::vector<std::wstring> texts;
        for (s32 r = 0; r < t->getRowCount(); ++r)
            texts.push_back(t->getCellText(static_cast<u32>(r), 0));
        return texts;
    }
};
} // namespace

TEST_F(GUITable, SortingCarriesTheSelection)
{
    CGUITable* t = table({L"b", L"a", L"c"});
    EXPECT_EQ(t->getItemHeight(), 14);
    click(t, 30, rowY(0));
    ASSERT_EQ(t->getSelected(), 0);
    t->setColumnOrdering(0, EGCO_FLIP_ASCENDING_DESCENDING);
    parent->clear();

    EXPECT_TRUE(t->setActiveColumn(0, true));
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(t->getSelected(), 1);
    EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_ASCENDING);
    t->setActiveColumn(0, true);
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    EXPECT_EQ(t->getActiveColumnOrdering(), EGOM_DESCENDING);
    EXPECT_EQ(t->getSelected(), 1);
    // The column was active already: sorting it reports nothing.
    EXPECT_TRUE(parent->kinds.empty());

    // A custom column tells the parent and leaves the order to it; becoming active tells it again.
    t->setColumnOrdering(1, EGCO_CUSTOM);
    t->setActiveColumn(1, true);
    EXPECT_EQ(parent->kinds, (std::vector<s32>{EGET_TABLE_HEADER_CHANGED, EGET_TABLE_HEADER_CHANGED}));
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    EXPECT_FALSE(t->setActiveColumn(2));
    EXPECT_FALSE(t->setActiveColumn(-1));

    // Equal texts keep their order, in both directions; a prefix sorts first.
    CGUITable* same = table({L"x", L"xy", L"x", L"w"});
    int tags[4] = {0, 1, 2, 3};
    for (u32 r = 0; r < 4; ++r)
        same->setCellData(r, 0, &tags[r]);
    same->orderRows(0, EGOM_ASCENDING);
    EXPECT_EQ(column0(same), (std::vector<std::wstring>{L"w", L"x", L"x", L"xy"}));
    EXPECT_EQ(same->getCellData(1, 0), &tags[0]);
    EXPECT_EQ(same->getCellData(2, 0), &tags[2]);
    same->orderRows(-1, EGOM_DESCENDING);
    EXPECT_EQ(same->getCellData(1, 0), &tags[0]);
    EXPECT_EQ(same->getCellData(2, 0), &tags[2]);
    same->orderRows(0, EGOM_NONE);
    same->orderRows(5, EGOM_ASCENDING);
    EXPECT_EQ(column0(same), (std::vector<std::wstring>{L"xy", L"x", L"x", L"w"}));
}

TEST_F(GUITable, HeaderClickSortsAndItsBorderResizes)
{
    CGUITable* t = table({L"b", L"a"});
    t->setColumnOrdering(0, EGCO_ASCENDING);
    // "Name": 4 characters of 10 plus padding 2 x 5 plus 15.
    ASSERT_EQ(t->getColumnWidth(0), 65u);
    ASSERT_EQ(t->getColumnWidth(1), 65u);

    // Within 3 pixels of the first column's right edge (x 11 + 65): a resize, not a header click.
    EXPECT_TRUE(t->onEvent(mouse(74, 15, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_EQ(t->getResizedColumn(), 0);
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"b", L"a"}));
    t->onEvent(mouse(94, 15));
    EXPECT_EQ(t->getColumnWidth(0), 85u);
    EXPECT_EQ(t->getTotalItemWidth(), 150);
    // Dragged far left the column stops at its header text plus padding.
    t->onEvent(mouse(0, 15));
    EXPECT_EQ(t->getColumnWidth(0), 50u);
    t->onEvent(mouse(0, 15, EMIE_LMOUSE_LEFT_UP));
    EXPECT_EQ(t->getResizedColumn(), -1);
    t->setColumnWidth(1, 3);
    EXPECT_EQ(t->getColumnWidth(1), 50u);

    // A press inside the header away from a border sorts by that column.
    EXPECT_TRUE(t->onEvent(mouse(30, 15, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"a", L"b"}));
    // Without resizable columns the border is part of the header.
    t->setColumnOrdering(0, EGCO_DESCENDING);
    t->setResizableColumns(false);
    t->onEvent(mouse(60, 15, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_EQ(t->getResizedColumn(), -1);
    EXPECT_EQ(column0(t), (std::vector<std::wstring>{L"b", L"a"}));

    // Losing the focus ends a resize.
    t->setResizableColumns(true);
    t->onEvent(mouse(60, 15, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_EQ(t->getResizedColumn(), 0);
    env->setFocus(nullptr);
    EXPECT_EQ(t->getResizedColumn(), -1);
}

TEST_F(GUITable, CellTextsAreCutWithDots)
{
    CGUITable* t = table({}, false);
    t->addRow(0);
    // 100 wide: 90 for the text, 60 of it when "..." (30) follows.
    t->setColumnWidth(0, 100);
    const struct
    {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"abcdefghi", L"abcdefghi"},
        {L"abcdefghij", L"abcdef..."},
        {L"abcdefghijklmnopqrstuvwxyz", L"abcdef..."},
        {L"ab\ncd", L"..."},
        {L"", L""},
    };
    for (const auto& c : cases)
    {
        t->setCellText(0, 0, c.text);
        EXPECT_STREQ(t->getCellBrokenText(0, 0), c.shown) << c.text;
        EXPECT_STREQ(t->getCellText(0, 0), c.text);
    }
    // A wider column cuts again.
    t->setCellText(0, 0, L"abcdefghij", video::SColor(255, 1, 2, 3));
    t->setColumnWidth(0, 110);
    EXPECT_STREQ(t->getCellBrokenText(0, 0), L"abcdefghij");
    EXPECT_EQ(t->getCellColor(0, 0), video::SColor(255, 1, 2, 3));

    // The drawn text is the cut one, inside the padding.
    t->setColumnWidth(0, 100);
    driver->draws.clear();
    t->draw();
    s32 glyphs = 0, right = 0;
    for (const auto& d : driver->draws)
        if (d.dest.UpperLeftCorner.Y >= 25 && d.dest.getWidth() == 10 && d.dest.getHeight() == 10)
        {
            ++glyphs;
            right = std::max(right, d.dest.LowerRightCorner.X);
        }
    EXPECT_EQ(glyphs, 9);
    EXPECT_LE(right, 11 + 100 - 5);
}

TEST_F(GUITable, RowAndColumnSelectionEvents)
{
    CGUITable* t = table({L"a", L"b", L"c"});
    click(t, 30, rowY(1));
    EXPECT_EQ(t->getSelected(), 1);
    click(t, 30, rowY(1));
    // Below the last row the last is chosen.
    click(t, 30, rowY(7));
    EXPECT_EQ(t->getSelected(), 2);
    EXPECT_EQ(parent->kinds,
              (std::vector<s32>{EGET_TABLE_CHANGED, EGET_TABLE_SELECTED_AGAIN, EGET_TABLE_CHANGED}));

    // A drag over the rows reports on every move.
    parent->clear();
    t->onEvent(mouse(30, rowY(0), EMIE_LMOUSE_PRESSED_DOWN));
    t->onEvent(mouse(30, rowY(0)));
    t->onEvent(mouse(30, rowY(1)));
    EXPECT_EQ(parent->kinds, (std::vector<s32>{EGET_TABLE_CHANGED, EGET_TABLE_CHANGED}));
    t->onEvent(mouse(30, rowY(1), EMIE_LMOUSE_LEFT_UP));
    // Moves without a pressed button select nothing (move-over-select is off).
    parent->clear();
    EXPECT_FALSE(t->onEvent(mouse(30, rowY(2))));
    EXPECT_EQ(t->getSelected(), 1);
    EXPECT_TRUE(parent->kinds.empty());

    // With selectable columns a click also chooses its column: changed for a new column, selected
    // again for the same one.
    t->setSelectableColumn(true);
    parent->clear();
    click(t, 11 + 65 + 10, rowY(0));
    EXPECT_EQ(t->getSelectedColumn(), 1);
    click(t, 11 + 65 + 10, rowY(0));
    click(t, 20, rowY(0));
    EXPECT_EQ(t->getSelectedColumn(), 0);
    EXPECT_EQ(parent->kinds,
              (std::vector<s32>{EGET_TABLE_CHANGED, EGET_TABLE_CHANGED, EGET_TABLE_SELECTED_AGAIN,
                                EGET_TABLE_SELECTED_AGAIN, EGET_TABLE_SELECTED_AGAIN, EGET_TABLE_CHANGED}));

    // A release outside gives up the focus but still selects by its position.
    t->onEvent(mouse(30, rowY(2), EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_EQ(env->getFocus(), t);
    t->onEvent(mouse(400, rowY(2), EMIE_LMOUSE_LEFT_UP));
    EXPECT_NE(env->getFocus(), t);
    EXPECT_EQ(t->getSelected(), 2);
    EXPECT_EQ(t->getSelectedColumn(), 0);

    // A disabled table passes everything on.
    t->setEnabled(false);
    parent->clear();
    EXPECT_FALSE(t->onEvent(mouse(30, rowY(0), EMIE_LMOUSE_LEFT_UP)));
    EXPECT_EQ(t->getSelected(), 2);
    EXPECT_EQ(parent->mice, std::vector<s32>{EMIE_LMOUSE_LEFT_UP});
}

TEST_F(GUITable, ScrollingAndHitTest)
{
    CGUITable* t = table();
    for (u32 r = 0; r < 30; ++r)
        t->addRow(r);
    IGUIScrollBar* v = t->getVerticalScrollBar();
    IGUIScrollBar* h = t->getHorizontalScrollBar();
    // 420 pixels of rows in 200 - 1 - 14 - 1 = 184.
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(v->getMax(), 420 - 184);
    const s32 s = env->getSkin()->getSize(EGDS_SCROLLBAR_SIZE);
    EXPECT_EQ(v->getRelativeRect(), core::rect<s32>(300 - s, 1, 299, 199));

    // A bar that refuses a click hands it back; the table takes it as a row click instead.
    env->setFocus(t);
    v->setEnabled(false);
    EXPECT_TRUE(t->onEvent(mouse(305, 100, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(t->onEvent(mouse(305, 100, EMIE_LMOUSE_LEFT_UP)));
    v->setEnabled(true);

    EXPECT_TRUE(t->onEvent(wheel(-2.f)));
    EXPECT_EQ(v->getPos(), 20);
    s32 row = -5, column = -5;
    t->getRowColumn(11 + 65 + 1, 25 + 14, row, column);
    EXPECT_EQ(row, (14 + 20) / 14);
    EXPECT_EQ(column, 1);
    // Off the columns the column is left alone; in the header nothing is written.
    column = -5;
    t->getRowColumn(250, 25, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, -5);
    row = -5;
    t->getRowColumn(20, 15, row, column);
    EXPECT_EQ(row, -5);

    // Wider columns than the table bring the horizontal bar, which narrows the vertical one.
    t->setColumnWidth(1, 400);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getMax(), 465 - 299);
    EXPECT_EQ(v->getRelativeRect(), core::rect<s32>(300 - s, 1, 299, 199 - s));
    t->clearRows();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->getPos(), 0);
}

// A long table draws only the rows that reach its pane, wherever it is scrolled to.
TEST_F(GUITable, OnlyTheRowsInViewAreDrawn)
{
    CGUITable* t = table({}, false);
    for (u32 r = 0; r < 2000; ++r)
    {
        t->addRow(r);
        t->setCellText(r, 0, std::to_wstring(r % 10).c_str());
    }
    IGUIScrollBar* v = t->getVerticalScrollBar();
    for (s32 pos : {0, v->getMax() / 2 + 5, v->getMax()})
    {
        v->setPos(pos);
        driver->draws.clear();
        t->draw();
        // One glyph a row in the column; the header's "Name" adds four (the scroll bar's icons lie to the right).
        s32 glyphs = 0;
        for (const auto& d : driver->draws)
            if (d.dest.getWidth() == 10 && d.dest.getHeight() == 10 && d.dest.UpperLeftCorner.X < 280)
            {
                ++glyphs;
                EXPECT_GE(d.dest.LowerRightCorner.Y, 10 - 14) << pos;
                EXPECT_LE(d.dest.UpperLeftCorner.Y, 210 + 14) << pos;
            }
        // 200 pixels of pane hold 15 rows of 14, part of one more at each end.
        EXPECT_GE(glyphs - 4, 13) << pos;
        EXPECT_LE(glyphs - 4, 17) << pos;
    }
}

TEST_F(GUITable, ColumnsAndRows)
{
    CGUITable* t = table({L"a", L"b", L"c"});
    t->addColumn(L"First", 0);
    EXPECT_STREQ(t->getColumnName(0), L"First");
    EXPECT_STREQ(t->getCellText(0, 1), L"a");
    EXPECT_STREQ(t->getCellText(0, 0), L"");
    EXPECT_EQ(t->getCellText(0, 3), nullptr);
    EXPECT_EQ(t->getCellText(3, 0), nullptr);

    // Removing the active column or one before it makes the first active; removing the last, none.
    t->setActiveColumn(2);
    t->removeColumn(1);
    EXPECT_EQ(t->getActiveColumn(), 0);
    t->setActiveColumn(1);
    t->removeColumn(2);
    EXPECT_EQ(t->getActiveColumn(), 1);
    t->removeColumn(0);
    t->removeColumn(0);
    EXPECT_EQ(t->getColumnCount(), 0);
    EXPECT_EQ(t->getActiveColumn(), -1);
    t->addColumn(L"Again");
    EXPECT_EQ(t->getActiveColumn(), 0);

    // Rows: past the end is ignored; removing the selected last row moves the selection up.
    click(t, 30, rowY(2));
    t->removeRow(3);
    EXPECT_EQ(t->getRowCount(), 3);
    t->addRow(9);
    EXPECT_EQ(t->getRowCount(), 3);
    t->swapRows(2, 0);
    EXPECT_EQ(t->getSelected(), 0);
    t->swapRows(0, 1);
    EXPECT_EQ(t->getSelected(), 1);
    t->removeRow(2);
    t->removeRow(1);
    EXPECT_EQ(t->getSelected(), 0);
    t->clear();
    EXPECT_EQ(t->getRowCount(), 0);
    EXPECT_EQ(t->getColumnCount(), 0);
}

TEST_F(GUITable, AttributesRoundTrip)
{
    CGUITable* t = table({L"Zoë", L"Ana", L"Kai"});
    t->setCellText(1, 1, L"Red", video::SColor(255, 200, 10, 10));
    t->setColumnWidth(1, 90);
    t->setColumnOrdering(0, EGCO_FLIP_ASCENDING_DESCENDING);
    t->setDrawFlags(EGTDF_ROWS);
    t->setResizableColumns(false);

    CGUITable* copy = static_cast<CGUITable*>(env->addTable(core::rect<s32>(0, 0, 50, 50), parent));
    roundTrip(t, copy);
    ASSERT_EQ(copy->getColumnCount(), 2);
    ASSERT_EQ(copy->getRowCount(), 3);
    EXPECT_STREQ(copy->getColumnName(1), L"Team");
    EXPECT_EQ(copy->getColumnWidth(1), 90u);
    EXPECT_EQ(copy->getColumnOrdering(0), EGCO_FLIP_ASCENDING_DESCENDING);
    EXPECT_EQ(copy->getColumnOrdering(1), EGCO_NONE);
    EXPECT_STREQ(copy->getCellText(0, 0), L"Zoë");
    EXPECT_STREQ(copy->getCellText(1, 1), L"Red");
    EXPECT_EQ(copy->getCellColor(1, 1), video::SColor(255, 200, 10, 10));
    EXPECT_EQ(copy->getDrawFlags(), EGTDF_ROWS);
    EXPECT_FALSE(copy->hasResizableColumns());
    EXPECT_EQ(copy->getItemHeight(), 14);
    EXPECT_EQ(copy->getSelected(), -1);
    EXPECT_EQ(copy->getActiveColumn(), -1);

    // The current ordering is stored by the name at its own index: none and ascending come back,
    // descending has no name and reads as -1.
    const struct
    {
        s32 clicks;
        s32 back;
    } orders[] = {{0, EGOM_NONE}, {1, EGOM_ASCENDING}, {2, -1}};
    for (const auto& o : orders)
    {
        CGUITable* source = table({L"x"});
        source->setColumnOrdering(0, EGCO_FLIP_ASCENDING_DESCENDING);
        for (s32 i = 0; i < o.clicks; ++i)
            source->setActiveColumn(0, true);
        roundTrip(source, copy);
        EXPECT_EQ(static_cast<s32>(copy->getActiveColumnOrdering()), o.back) << o.clicks;
    }
    // What read back as -1 is written again without a name.
    roundTrip(copy, copy);
    EXPECT_EQ(static_cast<s32>(copy->getActiveColumnOrdering()), -1);

    // An alignment without a known name reads as the default.
    t->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    roundTrip(t, copy,
              [](io::IAttributes* a) { a->setAttribute("LeftAlign", "sideways", GUIAlignmentNames); });
    EXPECT_EQ(copy->getAlignLeft(), EGUIA_UPPERLEFT);
    EXPECT_EQ(copy->getAlignRight(), EGUIA_LOWERRIGHT);

    // A damaged row count asks for no more rows than the attributes could describe.
    roundTrip(t, copy, [](io::IAttributes* a) { a->setAttribute("RowCount", 2000000000); });
    EXPECT_LE(copy->getRowCount(), 100);
    // Damaged counts of both ask for no more cells together than the attributes could describe.
    roundTrip(t, copy,
              [](io::IAttributes* a)
              {
                  a->setAttribute("RowCount", 2000000000);
                  a->setAttribute("ColumnCount", 2000000000);
              });
    EXPECT_LE(copy->getRowCount() * copy->getColumnCount(), 100);
    // What the set does hold is still read.
    ASSERT_GE(copy->getRowCount(), 1);
    EXPECT_STREQ(copy->getColumnName(1), L"Team");
    EXPECT_EQ(copy->getColumnOrdering(0), EGCO_FLIP_ASCENDING_DESCENDING);
    EXPECT_STREQ(copy->getCellText(0, 0), L"Zoë");
    EXPECT_EQ(env->addGUIElement("table")->getType(), EGUIET_TABLE);
}
