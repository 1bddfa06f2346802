/*
 * Declares the interface of a text label element: the constructor fixes its element type, and
 * implementations supply the font, colour, background, border, alignment and wrapping setters and
 * report the text's width and height.
 */
#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
// Fonts appear here only as pointers, so a declaration is enough and the font header need not be
// included.
class IGUIFont;

// A label: one aligned line, or word-wrapped lines, over an optional background and border.
class IGUIStaticText : public IGUIElement
{
public:
    // The element type is always EGUIET_STATIC_TEXT, whatever the caller passes for the other
    // arguments.
    IGUIStaticText(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_STATIC_TEXT, environment, parent, id, rectangle)
    {
    }

    // Called with no argument, this passes a null font pointer.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual IGUIFont* getOverrideFont() const = 0;
    virtual void setOverrideColor(video::SColor colour) = 0;
    virtual video::SColor getOverrideColor() const = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    virtual bool isOverrideColorEnabled() const = 0;
    virtual void setBackgroundColor(video::SColor colour) = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual void setDrawBorder(bool draw) = 0;
    virtual void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) = 0;
    virtual void setWordWrap(bool enable) = 0;
    virtual bool isWordWrapEnabled() const = 0;
    virtual s32 getTextHeight() const = 0;
    virtual s32 getTextWidth() const = 0;
};
} // namespace gui
} // namespace ostrel
