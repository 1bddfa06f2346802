/*
 * Declares the abstract list box that the environment's addListBox returns. Items are addressed by
 * an unsigned index and carry a text and an s32 icon, and can be added, inserted, replaced,
 * swapped or removed. Each item can also override any of the colour kinds named by
 * EGUI_LISTBOX_COLOR, and getItemDefaultColor reports the colour used otherwise.
 */
#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
class IGUISpriteBank;

// The colour kinds an item can override, used as the colourType argument below. EGUI_LBC_COUNT
// equals 4, the number of kinds before it.
enum EGUI_LISTBOX_COLOR
{
    EGUI_LBC_TEXT = 0,
    EGUI_LBC_TEXT_HIGHLIGHT,
    EGUI_LBC_ICON,
    EGUI_LBC_ICON_HIGHLIGHT,
    EGUI_LBC_COUNT
};

// A scrolling list of text items with optional icons and colours, selected by mouse, keys and typing.
class IGUIListBox : public IGUIElement
{
public:
    // Passes EGUIET_LIST_BOX to the base, so getType on any list box reports that type.
    IGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_LIST_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // Null past the end.
    virtual const wchar_t* getListItem(u32 id) const = 0;
    virtual u32 addItem(const wchar_t* text) = 0;
    virtual u32 addItem(const wchar_t* text, s32 icon) = 0;
    virtual void removeItem(u32 index) = 0;
    virtual s32 getIcon(u32 index) const = 0;
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    virtual void clear() = 0;
    virtual s32 getSelected() const = 0;
    virtual void setSelected(s32 index) = 0;
    virtual void setAutoScrollEnabled(bool scroll) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    virtual void setItemOverrideColor(u32 index, const video::SColor& colour) = 0;
    virtual void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType,
                                      const video::SColor& colour) = 0;
    virtual void clearItemOverrideColor(u32 index) = 0;
    virtual void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) = 0;
    virtual bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const = 0;
    virtual video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const = 0;
    virtual video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colourType) const = 0;
    virtual void setItem(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual s32 insertItem(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual void swapItems(u32 index1, u32 index2) = 0;
};
} // namespace gui
} // namespace ostrel
