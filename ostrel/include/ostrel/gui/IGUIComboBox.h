#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A field showing the chosen item, with a button that drops down the list of choices.
class IGUIComboBox : public IGUIElement
{
public:
    IGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COMBO_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // Null out of range.
    virtual const wchar_t* getItem(u32 idx) const = 0;
    // The first item added is selected.
    virtual u32 addItem(const wchar_t* text) = 0;
    virtual void removeItem(u32 idx) = 0;
    virtual void clear() = 0;
    virtual s32 getSelected() const = 0;
    // -1 for none; other values out of range change nothing. Sends no event.
    virtual void setSelected(s32 idx) = 0;
    virtual void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) = 0;
};
} // namespace gui
} // namespace ostrel
