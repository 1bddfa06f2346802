#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A pop-up list of commands, separators and entries that open sub-menus.
class IGUIContextMenu : public IGUIElement
{
public:
    IGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                    const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_CONTEXT_MENU, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // A null text makes a separator. Returns the new item's index.
    virtual u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                        bool checked = false) = 0;
    virtual void addSeparator() = 0;
    // Null out of range.
    virtual const wchar_t* getItemText(u32 idx) const = 0;
    virtual void setItemText(u32 idx, const wchar_t* text) = 0;
    virtual bool isItemEnabled(u32 idx) const = 0;
    virtual void setItemEnabled(u32 idx, bool enabled) = 0;
    virtual void setItemChecked(u32 idx, bool enabled) = 0;
    virtual bool isItemChecked(u32 idx) const = 0;
    virtual void removeItem(u32 idx) = 0;
    virtual void removeAllItems() = 0;
    // The highlighted item, -1 for none: what a receiver of the item-selected event asks for.
    virtual s32 getSelectedItem() const = 0;
    virtual s32 getItemCommandId(u32 idx) const = 0;
    virtual void setItemCommandId(u32 idx, s32 id) = 0;
    virtual IGUIContextMenu* getSubMenu(u32 idx) const = 0;
};
} // namespace gui
} // namespace ostrel
