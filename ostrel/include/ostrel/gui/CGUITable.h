/*
 * Declares a table element whose rows hold vectors of cells, and each cell keeps its full text,
 * the text cut to the column width, a colour and an untyped data pointer. Columns carry a name, a
 * text colour, a width and an ordering mode. Vertical and horizontal scroll bars, a font and the
 * cell padding are kept beside them. The selection, the active column with its ordering and the
 * column being resized are tracked as indices. Private helpers recompute heights and widths, cut
 * text, and map mouse positions to rows, columns and headers.
 */
#pragma once
#include "ostrel/gui/IGUITable.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class IGUIFont;
class IGUIScrollBar;

class CGUITable : public IGUITable
{
public:
    CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
              bool clip = true, bool drawBack = false, bool moveOverSelect = true);
    ~CGUITable() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    void addColumn(const wchar_t* caption, s32 columnIndex = -1) override;
    void removeColumn(u32 columnIndex) override;
    // Both counts cast vector sizes to s32, while the row and column index parameters are u32.
    s32 getColumnCount() const override { return static_cast<s32>(Columns.size()); }
    bool setActiveColumn(s32 idx, bool doOrder = false) override;
    // Returns the ActiveTab member, which holds the active column index in this class.
    s32 getActiveColumn() const override { return ActiveTab; }
    EGUI_ORDERING_MODE getActiveColumnOrdering() const override { return CurrentOrdering; }
    void setColumnWidth(u32 columnIndex, u32 width) override;
    void setResizableColumns(bool resizable) override { ResizableColumns = resizable; }
    bool hasResizableColumns() const override { return ResizableColumns; }
    void setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode) override;
    s32 getSelected() const override { return Selected; }
    s32 getSelectedColumn() const override { return SelectedColumn; }
    s32 getRowCount() const override { return static_cast<s32>(Rows.size()); }
    u32 addRow(u32 rowIndex) override;
    void removeRow(u32 rowIndex) override;
    void clearRows() override;
    void swapRows(u32 rowIndexA, u32 rowIndexB) override;
    // Called with no arguments, it passes column -1 and EGOM_NONE.
    void orderRows(s32 columnIndex = -1, EGUI_ORDERING_MODE mode = EGOM_NONE) override;
    void getRowColumn(u32 x, u32 y, s32& row, s32& column) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) override;
    void setCellData(u32 rowIndex, u32 columnIndex, void* data) override;
    void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) override;
    const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const override;
    void* getCellData(u32 rowIndex, u32 columnIndex) const override;
    void clear() override;
    // The flags are stored as given, with no check of their bits.
    void setDrawFlags(s32 flags) override { DrawFlags = flags; }
    s32 getDrawFlags() const override { return DrawFlags; }
    void setSelectableColumn(bool selectable) override { SelectColumn = selectable; }
    bool getSelectableColumn() const override { return SelectColumn; }
    void refreshControls() override;
    void checkScrollbars() override;

    // What a cell shows: its text cut to the column, or null out of range.
    const wchar_t* getCellBrokenText(u32 rowIndex, u32 columnIndex) const;
    u32 getColumnWidth(u32 columnIndex) const;
    EGUI_COLUMN_ORDERING getColumnOrdering(u32 columnIndex) const;
    const wchar_t* getColumnName(u32 columnIndex) const;
    video::SColor getCellColor(u32 rowIndex, u32 columnIndex) const;
    s32 getItemHeight() const { return ItemHeight; }
    s32 getTotalItemWidth() const { return TotalItemWidth; }
    s32 getResizedColumn() const { return CurrentResizedColumn; }
    IGUIScrollBar* getVerticalScrollBar() const { return VerticalScrollBar; }
    IGUIScrollBar* getHorizontalScrollBar() const { return HorizontalScrollBar; }
    void setCellPadding(s32 width, s32 height);

private:
    struct Cell
    {
        core::stringw Text;
        // Kept apart from Text, so the full text survives however narrowly the column cuts it.
        core::stringw BrokenText;
        video::SColor Color;
        // An untyped pointer stored for setCellData and getCellData; it starts null in every new
        // cell.
        void* Data = nullptr;
    };
    struct Row
    {
        std::vector<Cell> Items;
    };
    struct Column
    {
        core::stringw Name;
        video::SColor TextColor;
        // A new column starts zero-wide with no ordering until setColumnWidth or setColumnOrdering
        // changes it.
        u32 Width = 0;
        EGUI_COLUMN_ORDERING OrderingMode = EGCO_NONE;
    };

    void recalculateHeights();
    void recalculateWidths();
    // Declared const and writes only into brokenText, so it can cut any given text without
    // touching a cell.
    void breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth) const;
    void selectNew(s32 ypos, bool onlyHover = false);
    void selectColumn(s32 xpos, bool onlyHover = false);
    bool selectColumnHeader(s32 xpos, s32 ypos);
    bool dispatchToScrollBars(const SEvent& event);
    void sendEvent(s32 kind);
    s32 columnsLeft() const;
    IGUIFont* defaultFont() const;

    std::vector<Column> Columns;
    std::vector<Row> Rows;
    IGUIFont* Font;
    IGUIScrollBar* VerticalScrollBar;
    IGUIScrollBar* HorizontalScrollBar;
    bool Clip;
    bool DrawBack;
    bool MoveOverSelect;
    bool Selecting;
    s32 CurrentResizedColumn;
    s32 ResizeStart;
    bool ResizableColumns;
    bool SelectColumn;
    s32 ItemHeight;
    // TotalItemWidth is exposed through getTotalItemWidth, while TotalItemHeight has no getter
    // here.
    s32 TotalItemHeight;
    s32 TotalItemWidth;
    s32 Selected;
    s32 SelectedColumn;
    // Both are set through setCellPadding, which takes the width first and the height second.
    s32 CellHeightPadding;
    s32 CellWidthPadding;
    s32 ActiveTab;
    EGUI_ORDERING_MODE CurrentOrdering;
    s32 DrawFlags;
    bool OfferingToScrollBar;
};
} // namespace gui
} // namespace ostrel
