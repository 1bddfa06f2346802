/*
 * Declares a text element that can draw a border and a background, override the skin's font and
 * colour, align its text and wrap words. The text is held as a list of lines in BrokenText, which
 * breakText fills and getBrokenText exposes. activeFont chooses between the override font and the
 * skin's font.
 */
#pragma once
#include "ostrel/gui/IGUIStaticText.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class CGUIStaticText : public IGUIStaticText
{
public:
    CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                   s32 id, const core::rect<s32>& rectangle, bool background = false);
    ~CGUIStaticText() override;

    void draw() override;
    void setText(const wchar_t* text) override;
    void updateAbsolutePosition() override;

    // A call with no argument passes null, and activeFont then falls back to the skin's default
    // font.
    void setOverrideFont(IGUIFont* font = nullptr) override;
    IGUIFont* getOverrideFont() const override { return OverrideFont; }
    void setOverrideColor(video::SColor colour) override;
    video::SColor getOverrideColor() const override { return OverrideColor; }
    // Only flips the flag; the colour set by setOverrideColor is kept, so enabling the override
    // again restores it.
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    bool isOverrideColorEnabled() const override { return OverrideColorEnabled; }
    void setBackgroundColor(video::SColor colour) override;
    void setDrawBackground(bool draw) override { Background = draw; }
    void setDrawBorder(bool draw) override { Border = draw; }
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    s32 getTextHeight() const override;
    s32 getTextWidth() const override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The reference stays valid while the element lives, but its contents change whenever the
    // lines are rebuilt.
    const std::vector<core::stringw>& getBrokenText() const { return BrokenText; }
    video::SColor getBackgroundColor() const { return BGColor; }
    bool isDrawingBackground() const { return Background; }
    bool isDrawingBorder() const { return Border; }

private:
    void breakText();
    // The override font, else the skin's default font; null without either.
    IGUIFont* activeFont() const;

    std::vector<core::stringw> BrokenText;
    bool Border;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
    bool OverrideColorEnabled;
    bool WordWrap;
    bool Background;
    video::SColor OverrideColor;
    video::SColor BGColor;
    // Plain font pointers, like LastBreakFont below; the element holds no intrusive pointer to a
    // font.
    IGUIFont* OverrideFont;
    IGUIFont* LastBreakFont;
};
} // namespace gui
} // namespace ostrel
