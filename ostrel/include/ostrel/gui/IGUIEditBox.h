#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
class IGUIFont;

// A text-entry field: one line or several, with a cursor, a mark, a password mask and a length limit.
// The edited text is the element's caption.
class IGUIEditBox : public IGUIElement
{
public:
    IGUIEditBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_EDIT_BOX, environment, parent, id, rectangle)
    {
    }

    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual void setOverrideColor(video::SColor colour) = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual void setDrawBorder(bool border) = 0;
    virtual void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) = 0;
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    virtual void setMultiLine(bool enable) = 0;
    virtual bool isMultiLineEnabled() const = 0;
    virtual void setAutoScroll(bool enable) = 0;
    virtual bool isAutoScrollEnabled() const = 0;
    virtual void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') = 0;
    virtual bool isPasswordBox() const = 0;
    virtual core::dimension2d<s32> getTextDimension() = 0;
    // 0: no limit. A longer text is cut to the limit.
    virtual void setMax(u32 max) = 0;
    virtual u32 getMax() const = 0;
};
} // namespace gui
} // namespace ostrel
