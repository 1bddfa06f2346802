#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
// A dialog that shows a hue ring and the alpha, red, green, blue, hue, saturation and lightness rows of
// a colour, each an edit box with a scroll bar; OK and Cancel report to the parent and close it.
class IGUIColorSelectDialog : public IGUIElement
{
public:
    IGUIColorSelectDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                          const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COLOR_SELECT_DIALOG, environment, parent, id, rectangle)
    {
    }
};
} // namespace gui
} // namespace ostrel
