/*
 * Numeric entry widget built from an edit box, which holds the value as text, and two small
 * buttons that step it up or down. The text is the only store of the value. getValue parses it
 * with parse, and setValue formats a float back into it with FormatString and then clamps it into
 * RangeMin..RangeMax through verifyValueRange. Button clicks and Enter in the edit box become
 * EGET_SPINBOX_CHANGED events sent to the parent. The three child elements are grabbed in the
 * constructor and dropped in the destructor.
 */
#include "ostrel/gui/CGUISpinBox.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IAttributes.h"
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

namespace ostrel
{
namespace gui
{
namespace
{
// Entry n is ten to the power minus n, so n fraction digits read as an integer scale back into
// place; entry 0 only meets a fraction of zero, when a point has no digits after it.
const f32 fast_atof_table[16] = {0.f,   0.1f,  0.01f,  0.001f, 0.0001f, 1e-5f,  1e-6f,  1e-7f,
                                 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f,  1e-13f, 1e-14f, 1e-15f};

bool digit(u32 c)
{
    return c >= '0' && c <= '9';
}
} // namespace

CGUISpinBox::CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUISpinBox(environment, parent, id, rectangle), EditBox(nullptr), ButtonSpinUp(nullptr),
      ButtonSpinDown(nullptr), StepSize(1.f), RangeMin(-FLT_MAX), RangeMax(FLT_MAX), FormatString(L"%f"),
      DecimalPlaces(-1)
{
    // Button width when no skin is present; with a skin it is the skin's scrollbar size.
    s32 b = 16;
    IGUISpriteBank* bank = nullptr;
    IGUISkin* skin = Environment ? Environment->getSkin() : nullptr;
    if (skin)
    {
        b = skin->getSize(EGDS_SCROLLBAR_SIZE);
        bank = skin->getSpriteBank();
    }
    const s32 w = rectangle.getWidth(), h = rectangle.getHeight();

    // The down button fills the lower half of a strip b wide at the right edge and the up button
    // the upper half; for h 20 that gives rows 11..20 and 0..10.
    ButtonSpinDown =
        Environment->addButton(core::rect<s32>(w - b, h / 2 + 1, w, h), this, -1, nullptr, nullptr);
    ButtonSpinDown->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_LOWERRIGHT);
    ButtonSpinUp = Environment->addButton(core::rect<s32>(w - b, 0, w, h / 2), this, -1, nullptr, nullptr);
    ButtonSpinUp->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_CENTER);
    struct
    {
        IGUIButton* button;
        EGUI_DEFAULT_ICON icon;
        const wchar_t* text;
    } parts[] = {{ButtonSpinDown, EGDI_SMALL_CURSOR_DOWN, L"-"}, {ButtonSpinUp, EGDI_SMALL_CURSOR_UP, L"+"}};
    for (auto& part : parts)
    {
        // Each button is grabbed so the member pointers stay valid until the destructor drops
        // them; as sub-elements without tab stops they act as parts of this widget.
        part.button->grab();
        part.button->setSubElement(true);
        part.button->setTabStop(false);
        // With a sprite bank the arrows come from skin icons; without one the buttons show a plain
        // minus and plus.
        if (bank)
        {
            part.button->setSpriteBank(bank);
            const s32 icon = static_cast<s32>(skin->getIcon(part.icon));
            part.button->setSprite(EGBS_BUTTON_UP, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
            part.button->setSprite(EGBS_BUTTON_DOWN, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
        }
        else
            part.button->setText(part.text);
    }

    // The edit box takes the width left of the buttons, one pixel short of them.
    EditBox = Environment->addEditBox(text, core::rect<s32>(0, 0, w - b - 1, h), true, this, -1);
    EditBox->grab();
    EditBox->setSubElement(true);
    EditBox->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
}

CGUISpinBox::~CGUISpinBox()
{
    if (ButtonSpinUp) ButtonSpinUp->drop();
    if (ButtonSpinDown) ButtonSpinDown->drop();
    if (EditBox) EditBox->drop();
}

f32 CGUISpinBox::parse(const wchar_t* text)
{
    // A null text reads as zero.
    if (!text) return 0.f;
    // A character beyond 8 bits ends the number (cut to its low byte, U+0131 would read as a 1).
    auto at = [&](size_t i)
    {
        const u32 c = static_cast<u32>(text[i]);
        return c <= 0xFF ? c : 0u;
    };
    size_t i = 0;
    bool negative = false;
    // Only a leading minus is taken; a plus sign ends the number at once and reads as zero.
    if (at(i) == '-')
    {
        negative = true;
        ++i;
    }
    // Whole digits in double precision: a 32-bit count would wrap past ten digits and read nonsense.
    double whole = 0;
    for (; digit(at(i)); ++i)
        whole = std::min(whole * 10.0 + (at(i) - '0'), 1e300);
    // For "12.5" the whole part is 12, then fraction 5 with n 1 adds 5 × 0.1, giving 12.5.
    f32 value = static_cast<f32>(whole);
    if (at(i) == '.')
    {
        ++i;
        u32 fraction = 0;
        s32 n = 0;
        // Nine digits fit the count and are more than a float keeps; later ones are read and dropped.
        for (; digit(at(i)); ++i)
            if (n < 9)
            {
                fraction = fraction * 10u + (at(i) - '0');
                ++n;
            }
        value += static_cast<f32>(fraction) * fast_atof_table[n];
        // An exponent is read only after a fractional part, so "1.5e2" gives 1.5 × 100 = 150 while
        // "15e2" stops at the e and gives 15.
        if (at(i) == 'e')
        {
            ++i;
            bool negExp = false;
            if (at(i) == '-')
            {
                negExp = true;
                ++i;
            }
            s32 e = 0;
            // Once the exponent reaches 1000 further digits are consumed but no longer grow it.
            for (; digit(at(i)); ++i)
                if (e < 1000) e = e * 10 + static_cast<s32>(at(i) - '0');
            value = static_cast<f32>(static_cast<double>(value) * std::pow(10.0, negExp ? -e : e));
        }
    }
    return negative ? -value : value;
}

f32 CGUISpinBox::getValue() const
{
    const wchar_t* text = EditBox->getText();
    // Empty text reads as zero without parsing.
    return text && *text ? parse(text) : 0.f;
}

void CGUISpinBox::setValue(f32 value)
{
    wchar_t buffer[100];
    // swprintf returns a negative count on failure, for instance when the text needs more than 100
    // wide characters; the edit box then gets an empty string.
    if (std::swprintf(buffer, 100, FormatString.c_str(), static_cast<double>(value)) < 0) buffer[0] = 0;
    EditBox->setText(buffer);
    // Clamping may call setValue again with the nearer end of the range.
    verifyValueRange();
}

void CGUISpinBox::setRange(f32 min, f32 max)
{
    // An inverted range would throw the value between its ends for ever: keep it ordered.
    if (min > max) std::swap(min, max);
    RangeMin = min;
    RangeMax = max;
    verifyValueRange();
}

void CGUISpinBox::verifyValueRange()
{
    const f32 v = getValue();
    // With range 0..10, text "12" is rewritten as setValue(10) and "-3" as setValue(0).
    if (v < RangeMin)
        setValue(RangeMin);
    else if (v > RangeMax)
        setValue(RangeMax);
}

void CGUISpinBox::setDecimalPlaces(s32 places)
{
    DecimalPlaces = places;
    // -1 restores plain "%f"; any other count builds a format such as "%.2f" for 2.
    if (places == -1)
        FormatString = L"%f";
    else
        FormatString = L"%." + core::stringw(std::to_wstring(places).c_str()) + L"f";
    // Re-formats the current value so the text shows the new precision at once.
    setValue(getValue());
}

void CGUISpinBox::setText(const wchar_t* text)
{
    EditBox->setText(text);
    // Round-trips the new text through parse and the format, so "3abc" is rewritten as 3 in
    // FormatString.
    setValue(getValue());
    verifyValueRange();
}

const wchar_t* CGUISpinBox::getText() const
{
    return EditBox->getText();
}

bool CGUISpinBox::onEvent(const SEvent& event)
{
    // A disabled widget, or any event that is not a GUI event, is left to the base element.
    if (!IsEnabled || event.EventType != EET_GUI_EVENT) return IGUIElement::onEvent(event);
    bool changed = false;
    if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED)
    {
        if (event.GUIEvent.Caller == ButtonSpinUp)
        {
            setValue(getValue() + StepSize);
            changed = true;
        }
        else if (event.GUIEvent.Caller == ButtonSpinDown)
        {
            setValue(getValue() - StepSize);
            changed = true;
        }
    }
    else if (event.GUIEvent.EventType == EGET_EDITBOX_ENTER && event.GUIEvent.Caller == EditBox)
    {
        verifyValueRange();
        changed = true;
    }
    // Events this widget does not handle go on to the base element.
    if (!changed) return IGUIElement::onEvent(event);
    // A handled click or Enter tells the parent with this widget as caller, and the event counts
    // as consumed.
    if (Parent)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = this;
        e.GUIEvent.Element = nullptr;
        e.GUIEvent.EventType = EGET_SPINBOX_CHANGED;
        Parent->onEvent(e);
    }
    return true;
}

void CGUISpinBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addFloat("Min", RangeMin);
    out->addFloat("Max", RangeMax);
    out->addFloat("Step", StepSize);
    out->addInt("DecimalPlaces", DecimalPlaces);
}

void CGUISpinBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    // The range is set before the decimal places, so the re-format done by setDecimalPlaces
    // already sees the new range.
    setRange(in->getFloat("Min"), in->getFloat("Max"));
    setStepSize(in->getFloat("Step"));
    setDecimalPlaces(in->getInt("DecimalPlaces"));
}
} // namespace gui
} // namespace ostrel
