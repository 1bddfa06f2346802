#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A bar with a button at each end and a thumb between them; its position runs from 0 to a maximum.
class IGUIScrollBar : public IGUIElement
{
public:
    IGUIScrollBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_SCROLL_BAR, environment, parent, id, rectangle)
    {
    }

    virtual s32 getMax() const = 0;
    // Below 1 stores 0 (and disables the buttons).
    virtual void setMax(s32 max) = 0;
    virtual s32 getSmallStep() const = 0;
    // Below 1 falls back to 10.
    virtual void setSmallStep(s32 step) = 0;
    virtual s32 getLargeStep() const = 0;
    // Below 1 falls back to 50.
    virtual void setLargeStep(s32 step) = 0;
    virtual s32 getPos() const = 0;
    // Held within 0..maximum; sends no event.
    virtual void setPos(s32 pos) = 0;
};
} // namespace gui
} // namespace ostrel
