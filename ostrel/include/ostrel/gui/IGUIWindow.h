#pragma once
#include "ostrel/gui/IGUIElement.h"

namespace ostrel
{
namespace gui
{
class IGUIButton;

// A movable window with a title bar and its close, minimize and maximize buttons.
class IGUIWindow : public IGUIElement
{
public:
    // The type is the window's own unless a kind of window (the message box) names its own.
    IGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
               EGUI_ELEMENT_TYPE type = EGUIET_WINDOW)
        : IGUIElement(type, environment, parent, id, rectangle)
    {
    }

    virtual IGUIButton* getCloseButton() const = 0;
    virtual IGUIButton* getMinimizeButton() const = 0;
    virtual IGUIButton* getMaximizeButton() const = 0;
};
} // namespace gui
} // namespace ostrel
