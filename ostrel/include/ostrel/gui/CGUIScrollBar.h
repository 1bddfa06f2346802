/*
 * Declares a horizontal or vertical scroll bar made of two CGUIButton arrows and a thumb
 * rectangle, with its position, maximum and step sizes kept as integers. The public getters beyond
 * the interface expose the arrows, thumb, drawing offset and extent, so they can be read without
 * drawing.
 */
#pragma once
#include "ostrel/gui/IGUIScrollBar.h"

namespace ostrel
{
namespace gui
{
class CGUIButton;

class CGUIScrollBar : public IGUIScrollBar
{
public:
    CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                  const core::rect<s32>& rectangle, bool noClip = false);
    ~CGUIScrollBar() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    s32 getMax() const override { return Max; }
    void setMax(s32 max) override;
    s32 getSmallStep() const override { return SmallStep; }
    // Any step below 1 becomes 10: setSmallStep(0) or setSmallStep(-4) stores 10, while
    // setSmallStep(3) stores 3.
    void setSmallStep(s32 step) override { SmallStep = step < 1 ? 10 : step; }
    s32 getLargeStep() const override { return LargeStep; }
    // The same guard with 50 as the fallback: setLargeStep(0) stores 50, and setLargeStep(20)
    // stores 20.
    void setLargeStep(s32 step) override { LargeStep = step < 1 ? 50 : step; }
    s32 getPos() const override { return Pos; }
    void setPos(s32 pos) override;

    CGUIButton* getUpButton() const { return UpButton; }
    CGUIButton* getDownButton() const { return DownButton; }
    const core::rect<s32>& getThumbRect() const { return SliderRect; }
    s32 getDrawPos() const { return DrawPos; }
    s32 getDrawHeight() const { return DrawHeight; }
    bool isHorizontal() const { return Horizontal; }

private:
    void refreshControls();
    s32 getPosFromMousePos(const core::position2d<s32>& p) const;
    void recalculateThumb();
    void sendChanged();

    CGUIButton* UpButton;
    CGUIButton* DownButton;
    // getThumbRect returns this as a const reference, so a caller holding it sees later changes
    // while the bar lives.
    core::rect<s32> SliderRect;
    bool Dragging;
    bool Horizontal;
    bool DraggedBySlider;
    bool TrayClick;
    s32 Pos;
    s32 DrawPos;
    s32 DrawHeight;
    s32 Max;
    s32 SmallStep;
    s32 LargeStep;
    s32 DesiredPos;
    u32 LastChange;
};
} // namespace gui
} // namespace ostrel
