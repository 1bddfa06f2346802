#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
class IGUIEditBox;

// A number in an edit box with buttons that step it up and down, kept within a range.
class IGUISpinBox : public IGUIElement
{
public:
    IGUISpinBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_SPIN_BOX, environment, parent, id, rectangle)
    {
    }

    virtual IGUIEditBox* getEditBox() const = 0;
    virtual void setValue(f32 value) = 0;
    // The edit box's text read as a number; 0 without text.
    virtual f32 getValue() const = 0;
    virtual void setRange(f32 min, f32 max) = 0;
    virtual f32 getMin() const = 0;
    virtual f32 getMax() const = 0;
    virtual void setStepSize(f32 step = 1.0f) = 0;
    // -1: as many as the default format writes.
    virtual void setDecimalPlaces(s32 places) = 0;
    virtual f32 getStepSize() const = 0;
    // Brings the value into the range.
    virtual void verifyValueRange() = 0;
};
} // namespace gui
} // namespace ostrel
