/*
 * A text-entry element behind IGUIEditBox that keeps its state in plain fields: the cursor and
 * mark positions, the horizontal and vertical scroll offsets, the text as broken into lines, and a
 * frame rectangle, all readable through getters that return them as stored. Input enters through
 * onEvent, with processMouse and processKey declared for mouse and key handling and inputChar for
 * a single character. The flag setters written inline only store their value, so anything derived
 * from those flags is left to the out-of-line methods.
 */
#pragma once
#include "ostrel/gui/IGUIEditBox.h"
#include <vector>

namespace ostrel
{
class IOSOperator;
namespace gui
{
class CGUIEditBox : public IGUIEditBox
{
public:
    CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~CGUIEditBox() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void setText(const wchar_t* text) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The default argument makes a call with no font pass null.
    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setOverrideColor(video::SColor colour) override;
    // Only the flag changes here and OverrideColor keeps its value, so turning the override off
    // and on again brings back the last colour that was set.
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    void setDrawBorder(bool border) override { Border = border; }
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    void setMultiLine(bool enable) override { MultiLine = enable; }
    bool isMultiLineEnabled() const override { return MultiLine; }
    void setAutoScroll(bool enable) override { AutoScroll = enable; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    // PasswordChar defaults to an asterisk when only the flag is passed.
    void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') override;
    bool isPasswordBox() const override { return PasswordBox; }
    core::dimension2d<s32> getTextDimension() override;
    void setMax(u32 max) override;
    u32 getMax() const override { return Max; }

    s32 getCursorPosition() const { return CursorPos; }
    s32 getMarkBegin() const { return MarkBegin; }
    s32 getMarkEnd() const { return MarkEnd; }
    // Both return references to the members themselves, so a caller sees later changes and must
    // not keep them past the box's lifetime.
    const std::vector<core::stringw>& getBrokenText() const { return BrokenText; }
    const std::vector<s32>& getBrokenTextPositions() const { return BrokenTextPositions; }
    bool isOverrideColorEnabled() const { return OverrideColorEnabled; }
    video::SColor getOverrideColor() const { return OverrideColor; }
    s32 getHorizontalScroll() const { return HScrollPos; }
    const core::rect<s32>& getFrameRect() const { return FrameRect; }

private:
    IGUIFont* activeFont() const;
    s32 getLineFromPos(s32 pos) const;
    void setTextRect(s32 line);
    s32 getCursorPos(s32 x, s32 y);
    void breakText();
    void calculateScrollPos();
    bool processMouse(const SEvent& event);
    bool processKey(const SEvent& event);
    void inputChar(wchar_t c);
    void sendEnter();
    // Cursor and marks brought back within the text (a shorter maximum may have cut it under them).
    void clampPositions();
    void computeFrame();

    bool MouseMarking;
    bool Border;
    bool OverrideColorEnabled;
    s32 MarkBegin;
    s32 MarkEnd;
    video::SColor OverrideColor;
    IGUIFont* OverrideFont;
    IGUIFont* LastBreakFont;
    IOSOperator* Operator;
    u32 BlinkStartTime;
    s32 CursorPos;
    s32 HScrollPos;
    s32 VScrollPos;
    u32 Max;
    bool WordWrap;
    bool MultiLine;
    bool AutoScroll;
    bool PasswordBox;
    wchar_t PasswordChar;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
    std::vector<core::stringw> BrokenText;
    std::vector<s32> BrokenTextPositions;
    core::rect<s32> CurrentTextRect;
    core::rect<s32> FrameRect;
};
} // namespace gui
} // namespace ostrel
