/*
 * Declares a spin box made of an edit box and up and down buttons, holding its value range, step
 * size and decimal places as members beside the edit box text. setText and getText override the
 * element's text accessors. The static parse reads a number from the start of a string.
 */
#pragma once
#include "ostrel/gui/IGUISpinBox.h"

namespace ostrel
{
namespace gui
{
class IGUIButton;

class CGUISpinBox : public IGUISpinBox
{
public:
    CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~CGUISpinBox() override;

    bool onEvent(const SEvent& event) override;
    void setText(const wchar_t* text) override;
    const wchar_t* getText() const override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    IGUIEditBox* getEditBox() const override { return EditBox; }
    void setValue(f32 value) override;
    f32 getValue() const override;
    void setRange(f32 min, f32 max) override;
    f32 getMin() const override { return RangeMin; }
    f32 getMax() const override { return RangeMax; }
    // Stores the step as given, with no check: a zero or negative step is kept, and a call with no
    // argument sets 1.0.
    void setStepSize(f32 step = 1.0f) override { StepSize = step; }
    void setDecimalPlaces(s32 places) override;
    f32 getStepSize() const override { return StepSize; }
    void verifyValueRange() override;

    IGUIButton* getUpButton() const { return ButtonSpinUp; }
    IGUIButton* getDownButton() const { return ButtonSpinDown; }
    s32 getDecimalPlaces() const { return DecimalPlaces; }

    // The number at the start of a text: a sign, digits, and a fraction that may carry an exponent.
    static f32 parse(const wchar_t* text);

private:
    IGUIEditBox* EditBox;
    IGUIButton* ButtonSpinUp;
    IGUIButton* ButtonSpinDown;
    f32 StepSize;
    f32 RangeMin;
    f32 RangeMax;
    // Kept next to DecimalPlaces, which setDecimalPlaces changes and getDecimalPlaces reads.
    core::stringw FormatString;
    s32 DecimalPlaces;
};
} // namespace gui
} // namespace ostrel
