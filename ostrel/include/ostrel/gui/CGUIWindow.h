/*
 * Declares a window with close, minimize and restore buttons and a drag state made of a flag and a
 * start point. toParent is protected so that derived classes can call it.
 */
#pragma once
#include "ostrel/gui/IGUIWindow.h"

namespace ostrel
{
namespace gui
{
class CGUIWindow : public IGUIWindow
{
public:
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
               EGUI_ELEMENT_TYPE type = EGUIET_WINDOW);
    ~CGUIWindow() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    IGUIButton* getCloseButton() const override { return CloseButton; }
    IGUIButton* getMinimizeButton() const override { return MinButton; }
    // Returns RestoreButton, because the class keeps no separate maximize button.
    IGUIButton* getMaximizeButton() const override { return RestoreButton; }

    bool isDragging() const { return Dragging; }

protected:
    bool toParent(const SEvent& event);

    core::position2d<s32> DragStart;
    bool Dragging;
    IGUIButton* CloseButton;
    IGUIButton* MinButton;
    IGUIButton* RestoreButton;
};
} // namespace gui
} // namespace ostrel
