#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A check box; a completed click or key press toggles it and tells the parent.
class IGUICheckBox : public IGUIElement
{
public:
    IGUICheckBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_CHECK_BOX, environment, parent, id, rectangle)
    {
    }

    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
};
} // namespace gui
} // namespace ostrel
