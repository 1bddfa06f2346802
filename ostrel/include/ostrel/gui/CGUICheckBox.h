/*
 * Check box element that keeps its checked value, a pressed flag and a time, and reports to its
 * parent through toParent. setChecked only changes the value and tells the parent nothing.
 */
#pragma once
#include "ostrel/gui/IGUICheckBox.h"

namespace ostrel
{
namespace gui
{
class CGUICheckBox : public IGUICheckBox
{
public:
    CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                 const core::rect<s32>& rectangle);

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void setChecked(bool checked) override { Checked = checked; }
    bool isChecked() const override { return Checked; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    bool isPressed() const { return Pressed; }
    u32 getCheckTime() const { return CheckTime; }

private:
    bool toParent(const SEvent& event);
    // Inverts the value and tells the parent; nothing without a parent.
    void toggle();

    // Pressed is separate from Checked: isPressed and isChecked report different flags.
    bool Pressed;
    bool Checked;
    u32 CheckTime;
};
} // namespace gui
} // namespace ostrel
