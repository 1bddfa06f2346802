/*
 * Implements a table GUI element that keeps columns (name, width, text colour, ordering mode) and
 * rows of cells (text, a copy cut to the column width, colour, a data pointer), draws them under a
 * header of column panes, and scrolls them with two scroll bars it creates itself. Mutators that
 * change sizes end in recalculateWidths or recalculateHeights. These total the column widths or
 * the row heights and call checkScrollbars, which shows, sizes and places the bars. breakText cuts
 * each cell's text to its column width when the text or the width changes, so draw only renders
 * the stored cut text. onEvent turns mouse input into row and column selection, column resizing by
 * dragging header borders, and ordering by header clicks, and reports changes to the parent
 * through sendEvent; serializeAttributes and deserializeAttributes write and read the state as
 * named attributes.
 */
#include "ostrel/gui/CGUITable.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIScrollBar.h"
#include "ostrel/io/IAttributes.h"
#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

namespace ostrel
{
namespace gui
{
// Names for the column ordering modes, indexed by the value that deserializeAttributes casts to
// EGUI_COLUMN_ORDERING; the null entry marks the end of the list.
const char* const GUIColumnOrderingNames[] = {"none",    "custom",         "ascend",
                                              "descend", "ascend_descend", nullptr};
// Names for the two directed ordering modes; serializeAttributes indexes this array with
// CurrentOrdering, and the null entry ends the list.
const char* const GUIOrderingModeNames[] = {"ascending", "descending", nullptr};

CGUITable::CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                     const core::rect<s32>& rectangle, bool clip, bool drawBack, bool moveOverSelect)
    : IGUITable(environment, parent, id, rectangle), Font(nullptr), VerticalScrollBar(nullptr),
      HorizontalScrollBar(nullptr), Clip(clip), DrawBack(drawBack), MoveOverSelect(moveOverSelect),
      Selecting(false), CurrentResizedColumn(-1), ResizeStart(0), ResizableColumns(true), SelectColumn(false),
      ItemHeight(0), TotalItemHeight(0), TotalItemWidth(0), Selected(-1), SelectedColumn(-1),
      CellHeightPadding(2), CellWidthPadding(5), ActiveTab(-1), CurrentOrdering(EGOM_NONE), DrawFlags(7),
      OfferingToScrollBar(false)
{
    // Without an environment the table gets no scroll bars; the other methods check the bar
    // pointers before using them.
    if (Environment)
    {
        // The bars start at a fixed rectangle; checkScrollbars moves them to their real place once
        // the table's size and contents are known.
        VerticalScrollBar = Environment->addScrollBar(false, core::rect<s32>(0, 0, 100, 100), this, -1);
        HorizontalScrollBar = Environment->addScrollBar(true, core::rect<s32>(0, 0, 100, 100), this, -1);
        for (IGUIScrollBar* bar : {VerticalScrollBar, HorizontalScrollBar})
        {
            // The table keeps its own reference to each bar and drops it in the destructor.
            bar->grab();
            bar->setNotClipped(false);
            // As sub-elements without tab stops, the bars act as parts of the table rather than as
            // separate controls for focus and tabbing.
            bar->setSubElement(true);
            bar->setTabStop(false);
        }
    }
    // Measures the row height and the totals, then decides which bars are needed.
    refreshControls();
}

CGUITable::~CGUITable()
{
    if (VerticalScrollBar) VerticalScrollBar->drop();
    if (HorizontalScrollBar) HorizontalScrollBar->drop();
    // Font was grabbed in recalculateHeights, so that reference is released here.
    if (Font) Font->drop();
}

// Returns the skin's default font, or null when there is no environment or no skin; callers then
// fall back to zero text widths.
IGUIFont* CGUITable::defaultFont() const
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

void CGUITable::addColumn(const wchar_t* caption, s32 columnIndex)
{
    Column column;
    column.Name = caption ? caption : L"";
    IGUIFont* font = defaultFont();
    const s32 textWidth = font ? font->getDimension(column.Name.c_str()).Width : 0;
    // The starting width fits the caption with padding on both sides plus 15 pixels; a 40-pixel
    // caption with padding 5 gives 40 + 10 + 15 = 65. The max keeps a negative sum from wrapping
    // to a huge u32.
    column.Width = static_cast<u32>(std::max(0, textWidth + CellWidthPadding * 2 + 15));
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // Without a skin the column text is opaque black.
    column.TextColor = skin ? skin->getColor(EGDC_BUTTON_TEXT) : video::SColor(255, 0, 0, 0);

    // A negative or past-the-end index appends; any other index inserts before that column, and
    // every row gets a blank cell at the same place so cell indices stay aligned with Columns.
    const bool append = columnIndex < 0 || columnIndex >= static_cast<s32>(Columns.size());
    const size_t at = append ? Columns.size() : static_cast<size_t>(columnIndex);
    Columns.insert(Columns.begin() + static_cast<std::ptrdiff_t>(at), column);
    for (Row& row : Rows)
    {
        Cell cell;
        cell.Color = column.TextColor;
        row.Items.insert(row.Items.begin() + static_cast<std::ptrdiff_t>(at), cell);
    }
    // The first column added becomes the active column, the one that ordering and the header arrow
    // use.
    if (ActiveTab == -1) ActiveTab = 0;
    recalculateWidths();
}

void CGUITable::removeColumn(u32 columnIndex)
{
    if (columnIndex < Columns.size())
    {
        Columns.erase(Columns.begin() + columnIndex);
        for (Row& row : Rows)
            row.Items.erase(row.Items.begin() + columnIndex);
    }
    // Removing the active column or one before it resets the active column to the first one, or to
    // -1 when no columns remain.
    if (static_cast<s32>(columnIndex) <= ActiveTab) ActiveTab = Columns.empty() ? -1 : 0;
    recalculateWidths();
}

bool CGUITable::setActiveColumn(s32 idx, bool doOrder)
{
    // Returns false for an out-of-range index and changes nothing.
    if (idx < 0 || idx >= static_cast<s32>(Columns.size())) return false;
    const bool changed = ActiveTab != idx;
    ActiveTab = idx;
    if (doOrder)
    {
        switch (Columns[static_cast<size_t>(idx)].OrderingMode)
        {
        // A custom column leaves ordering to the parent: the parent is told that the header
        // changed, and orderRows ignores EGOM_NONE.
        case EGCO_CUSTOM:
            CurrentOrdering = EGOM_NONE;
            sendEvent(EGET_TABLE_HEADER_CHANGED);
            break;
        case EGCO_ASCENDING:
            CurrentOrdering = EGOM_ASCENDING;
            break;
        case EGCO_DESCENDING:
            CurrentOrdering = EGOM_DESCENDING;
            break;
        case EGCO_FLIP_ASCENDING_DESCENDING:
            // A flip column alternates its direction: ascending becomes descending, and any other
            // current mode, including none, becomes ascending.
            CurrentOrdering = CurrentOrdering == EGOM_ASCENDING ? EGOM_DESCENDING : EGOM_ASCENDING;
            break;
        default:
            CurrentOrdering = EGOM_NONE;
            break;
        }
        orderRows(getActiveColumn(), CurrentOrdering);
    }
    // The parent is told only when the active column actually moved; for a custom column it has
    // already received one event above.
    if (changed) sendEvent(EGET_TABLE_HEADER_CHANGED);
    return true;
}

void CGUITable::setColumnWidth(u32 columnIndex, u32 width)
{
    if (columnIndex < Columns.size())
    {
        Column& column = Columns[columnIndex];
        IGUIFont* font = defaultFont();
        // The width never goes below the caption width plus padding on both sides; with no font
        // the least width is just the padding, and it is applied only when positive.
        const s32 least = (font ? font->getDimension(column.Name.c_str()).Width : 0) + CellWidthPadding * 2;
        if (least > 0 && width < static_cast<u32>(least)) width = static_cast<u32>(least);
        column.Width = width;
        // Each cell of the column is cut again to the new width before the totals and the bars are
        // updated.
        for (Row& row : Rows)
            breakText(row.Items[columnIndex].Text, row.Items[columnIndex].BrokenText, width);
    }
    recalculateWidths();
}

void CGUITable::setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode)
{
    // Only stores the mode; it takes effect the next time the column is activated with ordering.
    if (columnIndex < Columns.size()) Columns[columnIndex].OrderingMode = mode;
}

u32 CGUITable::addRow(u32 rowIndex)
{
    // An index past the end adds nothing and is returned as given; an index equal to the row count
    // appends.
    if (rowIndex > Rows.size()) return rowIndex;
    Row row;
    row.Items.resize(Columns.size());
    // New cells take their column's text colour.
    for (size_t i = 0; i < Columns.size(); ++i)
        row.Items[i].Color = Columns[i].TextColor;
    Rows.insert(Rows.begin() + rowIndex, std::move(row));
    recalculateHeights();
    return rowIndex;
}

void CGUITable::removeRow(u32 rowIndex)
{
    if (rowIndex >= Rows.size()) return;
    Rows.erase(Rows.begin() + rowIndex);
    // Keeps the selection within the rows: with 3 rows and row 2 selected, removing any row sets
    // Selected to 1, and removing the only row leaves -1.
    if (Selected >= static_cast<s32>(Rows.size())) Selected = static_cast<s32>(Rows.size()) - 1;
    recalculateHeights();
}

void CGUITable::clearRows()
{
    Rows.clear();
    // Scrolls back to the top before the height total drops to zero.
    if (VerticalScrollBar) VerticalScrollBar->setPos(0);
    recalculateHeights();
}

void CGUITable::swapRows(u32 rowIndexA, u32 rowIndexB)
{
    if (rowIndexA >= Rows.size() || rowIndexB >= Rows.size()) return;
    std::swap(Rows[rowIndexA], Rows[rowIndexB]);
    // The selection follows the row it pointed at.
    if (Selected == static_cast<s32>(rowIndexA))
        Selected = static_cast<s32>(rowIndexB);
    else if (Selected == static_cast<s32>(rowIndexB))
        Selected = static_cast<s32>(rowIndexA);
}

void CGUITable::orderRows(s32 columnIndex, EGUI_ORDERING_MODE mode)
{
    // -1 stands for the active column.
    if (columnIndex == -1) columnIndex = getActiveColumn();
    if (columnIndex < 0 || columnIndex >= static_cast<s32>(Columns.size())) return;
    // EGOM_NONE and any other mode leave the rows in their current order.
    if (mode != EGOM_ASCENDING && mode != EGOM_DESCENDING) return;
    const size_t c = static_cast<size_t>(columnIndex);
    // A stable sort exchanges exactly the rows a pass of neighbour swaps would, in n log n: equal texts
    // keep their order.
    std::vector<size_t> order(Rows.size());
    // Row indices are sorted instead of the rows, so each row's old index stays known for moving
    // the selection.
    std::iota(order.begin(), order.end(), size_t(0));
    if (mode == EGOM_ASCENDING)
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return Rows[a].Items[c].Text < Rows[b].Items[c].Text; });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return Rows[b].Items[c].Text < Rows[a].Items[c].Text; });
    std::vector<Row> sorted;
    sorted.reserve(Rows.size());
    s32 selected = Selected;
    for (size_t i = 0; i < order.size(); ++i)
    {
        sorted.push_back(std::move(Rows[order[i]]));
        // Selected is matched against the old indices so the selection stays on the same row; with
        // the order {2, 0, 1} and row 0 selected, the selection moves to 1.
        if (static_cast<s32>(order[i]) == Selected) selected = static_cast<s32>(i);
    }
    Rows = std::move(sorted);
    Selected = selected;
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text)
{
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // With a skin, the text takes the skin's button text colour and replaces the colour set on the
    // cell; without one, the cell keeps its colour.
    const video::SColor colour =
        skin ? skin->getColor(EGDC_BUTTON_TEXT) : Rows[rowIndex].Items[columnIndex].Color;
    setCellText(rowIndex, columnIndex, text, colour);
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color)
{
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return;
    Cell& cell = Rows[rowIndex].Items[columnIndex];
    cell.Text = text ? text : L"";
    // The cut text is always rebuilt from the full text at the column's current width.
    breakText(cell.Text, cell.BrokenText, Columns[columnIndex].Width);
    cell.Color = color;
}

void CGUITable::setCellData(u32 rowIndex, u32 columnIndex, void* data)
{
    // Only the pointer is stored.
    if (rowIndex < Rows.size() && columnIndex < Columns.size()) Rows[rowIndex].Items[columnIndex].Data = data;
}

void CGUITable::setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color)
{
    if (rowIndex < Rows.size() && columnIndex < Columns.size())
        Rows[rowIndex].Items[columnIndex].Color = color;
}

const wchar_t* CGUITable::getCellText(u32 rowIndex, u32 columnIndex) const
{
    // Returns null out of range; otherwise the pointer points into the cell's stored string.
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return nullptr;
    return Rows[rowIndex].Items[columnIndex].Text.c_str();
}

const wchar_t* CGUITable::getCellBrokenText(u32 rowIndex, u32 columnIndex) const
{
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return nullptr;
    return Rows[rowIndex].Items[columnIndex].BrokenText.c_str();
}

void* CGUITable::getCellData(u32 rowIndex, u32 columnIndex) const
{
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return nullptr;
    return Rows[rowIndex].Items[columnIndex].Data;
}

video::SColor CGUITable::getCellColor(u32 rowIndex, u32 columnIndex) const
{
    // Out of range gives a fully transparent black.
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size()) return video::SColor(0, 0, 0, 0);
    return Rows[rowIndex].Items[columnIndex].Color;
}

u32 CGUITable::getColumnWidth(u32 columnIndex) const
{
    return columnIndex < Columns.size() ? Columns[columnIndex].Width : 0;
}

EGUI_COLUMN_ORDERING CGUITable::getColumnOrdering(u32 columnIndex) const
{
    return columnIndex < Columns.size() ? Columns[columnIndex].OrderingMode : EGCO_NONE;
}

const wchar_t* CGUITable::getColumnName(u32 columnIndex) const
{
    return columnIndex < Columns.size() ? Columns[columnIndex].Name.c_str() : nullptr;
}

void CGUITable::clear()
{
    // Removes both rows and columns and scrolls both bars back to 0 before the totals are
    // recomputed.
    Rows.clear();
    Columns.clear();
    if (VerticalScrollBar) VerticalScrollBar->setPos(0);
    if (HorizontalScrollBar) HorizontalScrollBar->setPos(0);
    recalculateHeights();
    recalculateWidths();
}

void CGUITable::setCellPadding(s32 width, s32 height)
{
    CellWidthPadding = width;
    CellHeightPadding = height;
    // The row height follows the padding on the next measure.
    if (Font) Font->drop();
    // Clearing the cached font makes recalculateHeights see a new font and measure ItemHeight
    // again with the new padding; without it, ItemHeight would keep the old padding for as long as
    // the skin font stays the same.
    Font = nullptr;
    refreshControls();
}

void CGUITable::refreshControls()
{
    updateAbsolutePosition();
    // Hiding both bars first means checkScrollbars resets the position to 0 of any bar it shows
    // again.
    if (VerticalScrollBar) VerticalScrollBar->setVisible(false);
    if (HorizontalScrollBar) HorizontalScrollBar->setVisible(false);
    recalculateHeights();
    recalculateWidths();
}

void CGUITable::recalculateWidths()
{
    // The total width is the plain sum of the column widths; for columns of 65 and 120 it is 185.
    TotalItemWidth = 0;
    for (const Column& column : Columns)
        TotalItemWidth += static_cast<s32>(column.Width);
    checkScrollbars();
}

void CGUITable::recalculateHeights()
{
    TotalItemHeight = 0;
    IGUIFont* font = defaultFont();
    // ItemHeight is measured again only when the skin font differs from the cached one, so a
    // padding change has to clear the cache first.
    if (font != Font)
    {
        if (Font) Font->drop();
        Font = font;
        if (Font) Font->grab();
        // The row height is the height of "A" plus padding above and below; a 14-pixel glyph with
        // padding 2 gives 18.
        ItemHeight = Font ? Font->getDimension(L"A").Height + CellHeightPadding * 2 : 0;
    }
    // With 18-pixel rows, 50 rows total 900 pixels.
    TotalItemHeight = ItemHeight * static_cast<s32>(Rows.size());
    checkScrollbars();
}

void CGUITable::checkScrollbars()
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // Needs both bars and a skin; without them the bars keep their current state.
    if (!HorizontalScrollBar || !VerticalScrollBar || !skin) return;
    const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
    const bool wasHorizontal = HorizontalScrollBar->isVisible();
    const bool wasVertical = VerticalScrollBar->isVisible();
    // Both bars are decided again from scratch; the earlier visibility is used only to decide
    // whether to reset a bar's position.
    HorizontalScrollBar->setVisible(false);
    VerticalScrollBar->setVisible(false);

    // The client area leaves out the left and top border pixel and, vertically, the header row and
    // one more pixel.
    s32 clientWidth = AbsoluteRect.LowerRightCorner.X - (AbsoluteRect.UpperLeftCorner.X + 1);
    s32 clientHeight =
        AbsoluteRect.LowerRightCorner.Y - (AbsoluteRect.UpperLeftCorner.Y + 1 + ItemHeight + 1);
    if (TotalItemWidth > clientWidth)
    {
        HorizontalScrollBar->setVisible(true);
        HorizontalScrollBar->setMax(TotalItemWidth - clientWidth);
        // A horizontal bar takes its height out of the rows' area.
        clientHeight -= s;
    }
    if (TotalItemHeight > clientHeight)
    {
        VerticalScrollBar->setVisible(true);
        VerticalScrollBar->setMax(TotalItemHeight - clientHeight);
        // A vertical bar takes width, which can make the columns overflow: with client width 300,
        // total 290 and bar size 16, 290 > 284, so the horizontal bar appears too, with max 6.
        if (!HorizontalScrollBar->isVisible() && TotalItemWidth > clientWidth - s)
        {
            HorizontalScrollBar->setVisible(true);
            HorizontalScrollBar->setMax(TotalItemWidth - (clientWidth - s));
        }
    }

    // The bars are placed in the table's own coordinates, one pixel in from the edge; when both
    // show, each stops short of the other's strip so the corner stays free.
    const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    if (VerticalScrollBar->isVisible())
    {
        // A bar that has just appeared starts at position 0.
        if (!wasVertical) VerticalScrollBar->setPos(0);
        VerticalScrollBar->setRelativeRect(HorizontalScrollBar->isVisible()
                                               ? core::rect<s32>(w - s, 1, w - 1, h - 1 - s)
                                               : core::rect<s32>(w - s, 1, w - 1, h - 1));
    }
    if (HorizontalScrollBar->isVisible())
    {
        if (!wasHorizontal) HorizontalScrollBar->setPos(0);
        HorizontalScrollBar->setRelativeRect(VerticalScrollBar->isVisible()
                                                 ? core::rect<s32>(1, h - s, w - 1 - s, h - 1)
                                                 : core::rect<s32>(1, h - s, w - 1, h - 1));
    }
}

void CGUITable::breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth) const
{
    IGUIFont* font = defaultFont();
    // Without a measuring font, whether the skin's or the cached one, the text is used unchanged.
    if (!font || !Font)
    {
        brokenText = text;
        return;
    }
    // maxLength is the room inside the padding, and maxLengthDots the room left once "..." is
    // added; width 100, padding 5 and 9-pixel dots give 90 and 81.
    const s32 maxLength = static_cast<s32>(cellWidth) - CellWidthPadding * 2;
    const s32 maxLengthDots = maxLength - font->getDimension(L"...").Width;
    core::stringw line, lineBeforeDots;
    bool beforeDotsTaken = false;
    s32 pos = 0;
    size_t i = 0;
    for (; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        // The scan stops at the first newline, or where the summed character widths pass the room.
        if (c == L'\n') break;
        const wchar_t one[2] = {c, 0};
        pos += font->getDimension(one).Width;
        if (pos > maxLength) break;
        line += c;
        // The longest beginning that still leaves room for the dots.
        if (!beforeDotsTaken && font->getDimension(line.c_str()).Width > maxLengthDots)
        {
            // Dropping the last character gives the longest beginning that, measured as a whole,
            // fits together with the dots.
            lineBeforeDots = line.substr(0, line.size() - 1);
            beforeDotsTaken = true;
        }
    }
    // Only a text scanned to its end is shown whole; a scan that stopped early shows the saved
    // beginning followed by dots.
    if (i == text.size())
        brokenText = line;
    else
        brokenText = lineBeforeDots + L"...";
}

void CGUITable::sendEvent(s32 kind)
{
    // Without a parent nothing is sent; otherwise the event goes straight to the parent's onEvent,
    // with the table as caller and no other element.
    if (!Parent) return;
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = this;
    e.GUIEvent.Element = nullptr;
    e.GUIEvent.EventType = kind;
    Parent->onEvent(e);
}

s32 CGUITable::columnsLeft() const
{
    // Gives the screen x of the first column's left edge, one pixel in from the border and moved
    // left by the horizontal scroll; a left edge at 100 scrolled by 30 gives 71.
    s32 x = AbsoluteRect.UpperLeftCorner.X + 1;
    if (HorizontalScrollBar && HorizontalScrollBar->isVisible()) x -= HorizontalScrollBar->getPos();
    return x;
}

void CGUITable::selectNew(s32 ypos, bool onlyHover)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    // Positions on the header row or above it are ignored.
    if (!skin || ypos < AbsoluteRect.UpperLeftCorner.Y + ItemHeight) return;
    const s32 old = Selected;
    if (ItemHeight != 0)
        Selected = (ypos - AbsoluteRect.UpperLeftCorner.Y - ItemHeight - 1 +
                    (VerticalScrollBar ? VerticalScrollBar->getPos() : 0)) /
                   ItemHeight;
    // Clamps into range; with no rows the selection becomes -1.
    if (Selected >= static_cast<s32>(Rows.size()))
        Selected = static_cast<s32>(Rows.size()) - 1;
    else if (Selected < 0)
        Selected = 0;
    // With onlyHover the selection moves silently; otherwise the parent learns whether the same
    // row was chosen again or a different one.
    if (Parent && !onlyHover) sendEvent(Selected == old ? EGET_TABLE_SELECTED_AGAIN : EGET_TABLE_CHANGED);
}

void CGUITable::selectColumn(s32 xpos, bool onlyHover)
{
    // Does nothing unless column selection is enabled; an x outside every column leaves the
    // selection unchanged.
    if (!SelectColumn) return;
    s32 start = columnsLeft();
    for (size_t i = 0; i < Columns.size(); ++i)
    {
        const s32 end = start + static_cast<s32>(Columns[i].Width);
        if (xpos >= start && xpos < end)
        {
            // Choosing the column that is already selected selects it again, as for rows.
            const s32 old = SelectedColumn;
            SelectedColumn = static_cast<s32>(i);
            if (Parent && !onlyHover)
                sendEvent(SelectedColumn == old ? EGET_TABLE_SELECTED_AGAIN : EGET_TABLE_CHANGED);
            return;
        }
        start = end;
    }
}

bool CGUITable::selectColumnHeader(s32 xpos, s32 ypos)
{
    // Only a y within the header row counts; a hit makes that column active and orders the rows by
    // its mode.
    if (ypos > AbsoluteRect.UpperLeftCorner.Y + ItemHeight) return false;
    s32 start = columnsLeft();
    for (size_t i = 0; i < Columns.size(); ++i)
    {
        const s32 end = start + static_cast<s32>(Columns[i].Width);
        if (xpos >= start && xpos < end)
        {
            setActiveColumn(static_cast<s32>(i), true);
            return true;
        }
        start = end;
    }
    return false;
}

void CGUITable::getRowColumn(u32 x, u32 y, s32& row, s32& column)
{
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    const s32 sx = static_cast<s32>(x), sy = static_cast<s32>(y);
    // Positions on the header leave row and column untouched.
    if (!skin || sy < AbsoluteRect.UpperLeftCorner.Y + ItemHeight) return;
    const s32 offset = sy - AbsoluteRect.UpperLeftCorner.Y - ItemHeight - 1 +
                       (VerticalScrollBar ? VerticalScrollBar->getPos() : 0);
    row = ItemHeight == 0 ? 0 : offset / ItemHeight;
    // Integer division turns -1 / 18 into 0, so a negative offset (the pixel between header and
    // rows) is tested on its own to give -1; rows past the last one also give -1.
    if (offset < 0 || row >= static_cast<s32>(Rows.size())) row = -1;
    // Columns are searched from the right end back; column is left untouched when x misses them
    // all.
    s32 end = columnsLeft() + TotalItemWidth;
    for (s32 i = static_cast<s32>(Columns.size()) - 1; i >= 0; --i)
    {
        const s32 start = end - static_cast<s32>(Columns[static_cast<size_t>(i)].Width);
        if (sx >= start && sx < end)
        {
            column = i;
            return;
        }
        end = start;
    }
}

bool CGUITable::dispatchToScrollBars(const SEvent& event)
{
    // A bar that does not take the click hands it back to the table, which must not offer it again.
    if (!Environment || !Environment->hasFocus(this) || OfferingToScrollBar) return false;
    const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
    bool consumed = false;
    // The flag stays raised for the whole offer, so if a bar passes the event back into onEvent,
    // this method returns false at once.
    OfferingToScrollBar = true;
    // A bar gets the event only if it is visible, contains the point, and no earlier bar consumed
    // it.
    for (IGUIScrollBar* bar : {VerticalScrollBar, HorizontalScrollBar})
        if (!consumed && bar && bar->isVisible() && bar->getAbsoluteRect().isPointInside(p))
            consumed = bar->onEvent(event);
    OfferingToScrollBar = false;
    return consumed;
}

bool CGUITable::onEvent(const SEvent& event)
{
    // A disabled table passes every event on to its parent.
    if (!IsEnabled) return Parent ? Parent->onEvent(event) : false;
    switch (event.EventType)
    {
    case EET_GUI_EVENT:
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST)
        {
            // Losing focus ends any column resize and any row selection drag.
            CurrentResizedColumn = -1;
            Selecting = false;
        }
        else if (event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED &&
                 (event.GUIEvent.Caller == VerticalScrollBar || event.GUIEvent.Caller == HorizontalScrollBar))
            return true;
        break;
    case EET_MOUSE_INPUT_EVENT:
    {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_MOUSE_WHEEL:
            // Each wheel step scrolls 10 pixels, toward the top for positive wheel values.
            if (VerticalScrollBar)
                VerticalScrollBar->setPos(VerticalScrollBar->getPos() -
                                          static_cast<s32>(event.MouseInput.Wheel) * 10);
            return true;
        case EMIE_LMOUSE_PRESSED_DOWN:
        {
            // Clicks on a visible bar go to the bar first.
            if (dispatchToScrollBars(event)) return true;
            // Walking from the right end, a press within 3 pixels of a column's right edge starts
            // resizing that column; an edge at 200 catches x from 197 to 202.
            if (ResizableColumns && p.Y <= AbsoluteRect.UpperLeftCorner.Y + ItemHeight)
            {
                s32 end = columnsLeft() + TotalItemWidth;
                for (s32 i = static_cast<s32>(Columns.size()) - 1; i >= 0; --i)
                {
                    if (end - 3 <= p.X && p.X < end + 3)
                    {
                        CurrentResizedColumn = i;
                        ResizeStart = p.X;
                        if (Environment) Environment->setFocus(this);
                        return true;
                    }
                    end -= static_cast<s32>(Columns[static_cast<size_t>(i)].Width);
                }
            }
            // Otherwise a header click activates a column, and a click below starts row selection,
            // which the release completes.
            if (selectColumnHeader(p.X, p.Y)) return true;
            Selecting = true;
            if (Environment) Environment->setFocus(this);
            return true;
        }
        case EMIE_LMOUSE_LEFT_UP:
            // Release ends any drag, and focus is given up when the release is outside the table.
            CurrentResizedColumn = -1;
            Selecting = false;
            if (!AbsoluteRect.isPointInside(p) && Environment) Environment->removeFocus(this);
            if (dispatchToScrollBars(event)) return true;
            // The release point picks the row and the column, and the parent is notified.
            selectNew(p.Y, false);
            selectColumn(p.X, false);
            return true;
        case EMIE_MOUSE_MOVED:
            if (CurrentResizedColumn >= 0)
            {
                if (ResizableColumns && CurrentResizedColumn < static_cast<s32>(Columns.size()))
                {
                    const u32 c = static_cast<u32>(CurrentResizedColumn);
                    // The width changes by the distance moved since the last event; setColumnWidth
                    // keeps it at least as wide as the caption.
                    setColumnWidth(c, static_cast<u32>(std::max(0, static_cast<s32>(Columns[c].Width) + p.X -
                                                                       ResizeStart)));
                    // Resetting ResizeStart makes each move apply only its own distance.
                    ResizeStart = p.X;
                }
                else
                    CurrentResizedColumn = -1;
            }
            // While a selection is being dragged, or always with MoveOverSelect, moving over the
            // table selects the row under the pointer and notifies the parent.
            if ((Selecting || MoveOverSelect) && AbsoluteRect.isPointInside(p))
            {
                selectNew(p.Y, false);
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // Events the table did not consume go up to the parent.
    return Parent ? Parent->onEvent(event) : false;
}

void CGUITable::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (!skin) return;
    IGUIFont* font = skin->getFont(EGDF_DEFAULT);
    // Nothing is drawn without a skin or its default font.
    if (!font) return;

    const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
    // tableRect is the area inside the border, less any bar strips; the header is clipped to it,
    // and the rows to clientClip below the header.
    core::rect<s32> tableRect(AbsoluteRect);
    tableRect.UpperLeftCorner.X += 1;
    tableRect.UpperLeftCorner.Y += 1;
    const bool vertical = VerticalScrollBar && VerticalScrollBar->isVisible();
    const bool horizontal = HorizontalScrollBar && HorizontalScrollBar->isVisible();
    if (vertical) tableRect.LowerRightCorner.X -= s;
    if (horizontal) tableRect.LowerRightCorner.Y -= s;
    const s32 headerBottom = tableRect.UpperLeftCorner.Y + ItemHeight;
    core::rect<s32> clientClip(tableRect);
    clientClip.UpperLeftCorner.Y = headerBottom + 1;
    // originX and originY give the screen position of row 0, column 0, moved by the scroll
    // positions.
    const s32 originX = tableRect.UpperLeftCorner.X - (horizontal ? HorizontalScrollBar->getPos() : 0);
    const s32 originY = headerBottom + 1 - (vertical ? VerticalScrollBar->getPos() : 0);

    skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, AbsoluteRect,
                           Clip ? &AbsoluteClippingRect : nullptr);

    // Only the rows that reach the pane are visited, so the cost follows the height, not the row count.
    const s32 top = AbsoluteRect.UpperLeftCorner.Y, bottom = AbsoluteRect.LowerRightCorner.Y;
    s32 first = 0;
    // The first row to visit is the count of rows above the top, minus one for rounding; with row
    // 0 starting 100 pixels above the top and 18-pixel rows, 100 / 18 − 1 = 4.
    if (ItemHeight > 0) first = std::max(0, (top - originY) / ItemHeight - 1);
    const video::SColor grey = skin->getColor(EGDC_GRAY_TEXT);
    for (s32 i = first; i < static_cast<s32>(Rows.size()); ++i)
    {
        core::rect<s32> row(originX, originY + i * ItemHeight, originX + TotalItemWidth,
                            originY + (i + 1) * ItemHeight);
        // Rows below the pane end the loop; rows still above its top are skipped.
        if (row.UpperLeftCorner.Y > bottom) break;
        if (row.LowerRightCorner.Y < top) continue;
        // EGTDF_ROWS draws a one-pixel line along the bottom of each row.
        if (DrawFlags & EGTDF_ROWS)
        {
            core::rect<s32> line(row);
            line.UpperLeftCorner.Y = line.LowerRightCorner.Y - 1;
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, &clientClip);
        }
        const bool selected = i == Selected;
        if (selected && (DrawFlags & EGTDF_ACTIVE_ROW))
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), row, &clientClip);
        s32 x = originX;
        const Row& r = Rows[static_cast<size_t>(i)];
        for (size_t j = 0; j < Columns.size(); ++j)
        {
            const s32 width = static_cast<s32>(Columns[j].Width);
            const core::rect<s32> text(x + CellWidthPadding, row.UpperLeftCorner.Y,
                                       x + width - CellWidthPadding, row.LowerRightCorner.Y);
            // Disabled text is grey; a selected row uses the highlight text colour instead of each
            // cell's own colour.
            const video::SColor colour = !IsEnabled ? grey
                                         : selected ? skin->getColor(EGDC_HIGH_LIGHT_TEXT)
                                                    : r.Items[j].Color;
            font->draw(r.Items[j].BrokenText.c_str(), text, colour, false, true, &clientClip);
            x += width;
        }
    }

    // The header panes are drawn after the rows so they cover them; they follow the horizontal
    // scroll but not the vertical one.
    s32 x0 = originX;
    for (size_t i = 0; i < Columns.size(); ++i)
    {
        const s32 x1 = x0 + static_cast<s32>(Columns[i].Width);
        skin->draw3DButtonPaneStandard(
            this, core::rect<s32>(x0, tableRect.UpperLeftCorner.Y, x1, headerBottom), &tableRect);
        if (DrawFlags & EGTDF_COLUMNS)
            skin->draw2DRectangle(
                this, skin->getColor(EGDC_3D_SHADOW),
                core::rect<s32>(x0, clientClip.UpperLeftCorner.Y, x0 + 1, clientClip.LowerRightCorner.Y),
                &tableRect);
        if (SelectColumn && static_cast<s32>(i) == SelectedColumn)
            skin->draw2DRectangle(
                this, skin->getColor(EGDC_HIGH_LIGHT),
                core::rect<s32>(x0, tableRect.UpperLeftCorner.Y, x1, tableRect.LowerRightCorner.Y),
                &tableRect);
        font->draw(Columns[i].Name.c_str(),
                   core::rect<s32>(x0 + CellWidthPadding, tableRect.UpperLeftCorner.Y, x1, headerBottom),
                   IsEnabled ? skin->getColor(EGDC_BUTTON_TEXT) : grey, false, true, &tableRect);
        // The active column shows an arrow: up for ascending, down for any other mode, including
        // none.
        if (static_cast<s32>(i) == ActiveTab)
            skin->drawIcon(this, CurrentOrdering == EGOM_ASCENDING ? EGDI_CURSOR_UP : EGDI_CURSOR_DOWN,
                           core::position2d<s32>(x1 - CellWidthPadding - 5, tableRect.UpperLeftCorner.Y + 7),
                           0, 0, false, &tableRect);
        x0 = x1;
    }
    // A plain pane fills the header to the right of the last column.
    skin->draw3DButtonPaneStandard(
        this, core::rect<s32>(x0, tableRect.UpperLeftCorner.Y, tableRect.LowerRightCorner.X, headerBottom),
        &tableRect);

    // Child elements, the scroll bars among them, draw last.
    IGUIElement::draw();
}

void CGUITable::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    // Indices are written in decimal so that every column and cell keeps a name of its own.
    out->addInt("ColumnCount", static_cast<s32>(Columns.size()));
    // Column attributes are named like Column0name and Column0width.
    for (size_t i = 0; i < Columns.size(); ++i)
    {
        const std::string base = "Column" + std::to_string(i);
        out->addString((base + "name").c_str(), Columns[i].Name.c_str());
        out->addColor((base + "color").c_str(), Columns[i].TextColor);
        out->addInt((base + "width").c_str(), static_cast<s32>(Columns[i].Width));
        out->addEnum((base + "OrderingMode").c_str(), Columns[i].OrderingMode, GUIColumnOrderingNames);
    }
    out->addInt("RowCount", static_cast<s32>(Rows.size()));
    // Each cell's text and colour are written as Row<i>cell<j>text and Row<i>cell<j>color; cell
    // data pointers are not written.
    for (size_t i = 0; i < Rows.size(); ++i)
        for (size_t j = 0; j < Rows[i].Items.size(); ++j)
        {
            const std::string base = "Row" + std::to_string(i) + "cell" + std::to_string(j);
            out->addString((base + "text").c_str(), Rows[i].Items[j].Text.c_str());
            out->addColor((base + "color").c_str(), Rows[i].Items[j].Color);
        }
    out->addBool("Clip", Clip);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("ResizableColumns", ResizableColumns);
    out->addInt("CellWidthPadding", CellWidthPadding);
    out->addInt("CellHeightPadding", CellHeightPadding);
    out->addEnum("CurrentOrdering",
                 CurrentOrdering >= EGOM_NONE && CurrentOrdering < EGOM_DESCENDING
                     ? GUIOrderingModeNames[CurrentOrdering]
                     : "",
                 GUIOrderingModeNames);
    out->addInt("DrawFlags", DrawFlags);
}

void CGUITable::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // Columns and rows are rebuilt from scratch, so anything added before loading is discarded.
    Columns.clear();
    // Every column and cell written leaves attributes, which bounds what a damaged count can ask for.
    const s32 attributeCount = in->getAttributeCount();
    // The columns and cells are found through one index of the names (the first of a name, as the set's
    // own search finds it) rather than a search of the whole set each.
    std::unordered_map<std::string, s32> index;
    index.reserve(static_cast<size_t>(std::max(attributeCount, 0)));
    // Where a name repeats, emplace keeps the first index.
    for (s32 k = 0; k < attributeCount; ++k)
        if (const char* name = in->getAttributeName(k)) index.emplace(name, k);
    auto find = [&index](const std::string& name)
    {
        const auto at = index.find(name);
        return at == index.end() ? -1 : at->second;
    };
    // A column count larger than the number of attributes is cut down to it; an absent name gives
    // -1 as the index passed to the getter.
    const s32 columnCount = std::min(in->getInt("ColumnCount"), attributeCount);
    for (s32 i = 0; i < columnCount; ++i)
    {
        const std::string base = "Column" + std::to_string(i);
        Column column;
        column.Name = in->getStringW(find(base + "name"));
        column.TextColor = in->getColor(find(base + "color"));
        // Widths are kept between 0 and 2^20 pixels.
        column.Width = static_cast<u32>(std::min(std::max(0, in->getInt(find(base + "width"))), 1 << 20));
        const s32 mode = in->getEnum(find(base + "OrderingMode"), GUIColumnOrderingNames);
        // Only a positive result becomes an ordering; 0 or a negative one means none.
        column.OrderingMode = mode > 0 ? static_cast<EGUI_COLUMN_ORDERING>(mode) : EGCO_NONE;
        Columns.push_back(column);
    }
    Rows.clear();
    // The cells together, not just the rows and the columns each, are bounded by the attributes.
    const s32 cellsPerRow = std::max<s32>(1, static_cast<s32>(Columns.size()));
    // With 100 attributes and 4 columns, at most 25 rows are read, whatever RowCount says.
    const s32 rowCount = std::min(in->getInt("RowCount"), attributeCount / cellsPerRow);
    for (s32 i = 0; i < rowCount; ++i)
    {
        Row row;
        row.Items.resize(Columns.size());
        for (size_t j = 0; j < Columns.size(); ++j)
        {
            const std::string base = "Row" + std::to_string(i) + "cell" + std::to_string(j);
            Cell& cell = row.Items[j];
            cell.Text = in->getStringW(find(base + "text"));
            // This first cut runs before the font is taken again, so it may just copy the text.
            breakText(cell.Text, cell.BrokenText, Columns[j].Width);
            cell.Color = in->getColor(find(base + "color"));
        }
        Rows.push_back(std::move(row));
    }
    // The totals and the cached font are reset so that refreshControls measures everything again.
    ItemHeight = TotalItemHeight = TotalItemWidth = 0;
    if (Font) Font->drop();
    Font = nullptr;
    Clip = in->getBool("Clip");
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    ResizableColumns = in->getBool("ResizableColumns");
    CurrentResizedColumn = -1;
    ResizeStart = 0;
    // Selection, active column and drag state are not restored by loading.
    Selected = -1;
    // Paddings within a few thousand pixels keep every sum over them in range.
    CellWidthPadding = std::min(std::max(in->getInt("CellWidthPadding"), -4096), 4096);
    CellHeightPadding = std::min(std::max(in->getInt("CellHeightPadding"), -4096), 4096);
    ActiveTab = -1;
    Selecting = false;
    CurrentOrdering = static_cast<EGUI_ORDERING_MODE>(in->getEnum("CurrentOrdering", GUIOrderingModeNames));
    DrawFlags = in->getInt("DrawFlags");
    // Takes the skin font again, then recomputes the heights, the widths and the bars.
    refreshControls();
    // Cut again now that the font is known: the texts above were read before it was taken.
    for (size_t j = 0; j < Columns.size(); ++j)
        for (Row& row : Rows)
            breakText(row.Items[j].Text, row.Items[j].BrokenText, Columns[j].Width);
}
} // namespace gui
} // namespace ostrel
