#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
// What a click on a column's header does.
enum EGUI_COLUMN_ORDERING
{
    EGCO_NONE = 0,
    EGCO_CUSTOM,
    EGCO_ASCENDING,
    EGCO_DESCENDING,
    EGCO_FLIP_ASCENDING_DESCENDING,
    EGCO_COUNT
};

// The five ordering names, then a null entry.
extern const char* const GUIColumnOrderingNames[];

// Read back from attributes, descending (which has no name) comes back as -1, which draws and flips as
// descending does: the type holds any int.
enum EGUI_ORDERING_MODE : s32
{
    EGOM_NONE = 0,
    EGOM_ASCENDING,
    EGOM_DESCENDING,
    EGOM_COUNT
};

// Names of the ascending and descending modes only, then a null entry: a mode is stored under the name
// at its own index, so none reads back as 0, ascending as 1 and descending (no name) as -1.
extern const char* const GUIOrderingModeNames[];

enum EGUI_TABLE_DRAW_FLAGS
{
    EGTDF_ROWS = 1,
    EGTDF_COLUMNS = 2,
    EGTDF_ACTIVE_ROW = 4,
    EGTDF_COUNT
};

// A grid of named columns and rows of cells, sorted from its header, with a selected row (and column).
class IGUITable : public IGUIElement
{
public:
    IGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TABLE, environment, parent, id, rectangle)
    {
    }

    // An index below 0 or past the end appends.
    virtual void addColumn(const wchar_t* caption, s32 columnIndex = -1) = 0;
    virtual void removeColumn(u32 columnIndex) = 0;
    virtual s32 getColumnCount() const = 0;
    // With doOrder the column's ordering mode sorts the rows; false for an index out of range.
    virtual bool setActiveColumn(s32 idx, bool doOrder = false) = 0;
    virtual s32 getActiveColumn() const = 0;
    virtual EGUI_ORDERING_MODE getActiveColumnOrdering() const = 0;
    // Never narrower than the header text and its padding.
    virtual void setColumnWidth(u32 columnIndex, u32 width) = 0;
    virtual void setResizableColumns(bool resizable) = 0;
    virtual bool hasResizableColumns() const = 0;
    virtual void setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode) = 0;
    virtual s32 getSelected() const = 0;
    virtual s32 getSelectedColumn() const = 0;
    virtual s32 getRowCount() const = 0;
    // Inserts before the index, appends at the count; nothing past it.
    virtual u32 addRow(u32 rowIndex) = 0;
    virtual void removeRow(u32 rowIndex) = 0;
    virtual void clearRows() = 0;
    virtual void swapRows(u32 rowIndexA, u32 rowIndexB) = 0;
    // Column -1 is the active column. The selection moves with its row.
    virtual void orderRows(s32 columnIndex = -1, EGUI_ORDERING_MODE mode = EGOM_NONE) = 0;
    // The row and column under a screen point; row -1 off the rows, column left alone off the columns.
    virtual void getRowColumn(u32 x, u32 y, s32& row, s32& column) = 0;
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) = 0;
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) = 0;
    virtual void setCellData(u32 rowIndex, u32 columnIndex, void* data) = 0;
    virtual void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) = 0;
    virtual const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const = 0;
    virtual void* getCellData(u32 rowIndex, u32 columnIndex) const = 0;
    virtual void clear() = 0;
    // A set of EGUI_TABLE_DRAW_FLAGS.
    virtual void setDrawFlags(s32 flags) = 0;
    virtual s32 getDrawFlags() const = 0;
    virtual void setSelectableColumn(bool selectable) = 0;
    virtual bool getSelectableColumn() const = 0;
    virtual void refreshControls() = 0;
    virtual void checkScrollbars() = 0;
};
} // namespace gui
} // namespace ostrel
