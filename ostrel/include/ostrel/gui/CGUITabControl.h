/*
 * Declares a tab control and the tab pages it shows. CGUITab is a child page that carries its
 * number and its background and text colours. CGUITabControl keeps its tabs in order in a vector,
 * together with an active index, the tab height, alignment and extra width, and up and down
 * buttons for scrolling the tab row. needScrollControl decides whether the row overflows from a
 * given start index, and CurrentScrollTabIndex records the first tab shown.
 */
#pragma once
#include "ostrel/gui/IGUITabControl.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class IGUIButton;

class CGUITab : public IGUITab
{
public:
    CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
            s32 id);

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    s32 getNumber() const override { return Number; }
    // Not part of IGUITab; it lets the control renumber a tab, for instance when addTab(CGUITab*)
    // moves an occupant to the end.
    void setNumber(s32 n) { Number = n; }
    void setDrawBackground(bool draw = true) override { DrawBackground = draw; }
    void setBackgroundColor(video::SColor c) override { BackColor = c; }
    bool isDrawingBackground() const override { return DrawBackground; }
    video::SColor getBackgroundColor() const override { return BackColor; }
    void setTextColor(video::SColor c) override { TextColor = c; }
    video::SColor getTextColor() const override { return TextColor; }

private:
    s32 Number;
    video::SColor BackColor;
    bool DrawBackground;
    video::SColor TextColor;
};

class CGUITabControl : public IGUITabControl
{
public:
    // Given only the first three arguments, the control fills its background, draws a border and
    // has id -1.
    CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                   bool fillbackground = true, bool border = true, s32 id = -1);
    ~CGUITabControl() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    IGUITab* addTab(const wchar_t* caption, s32 id = -1) override;
    // Takes a tab that is already a child: at its number, moving an occupant to the end.
    void addTab(CGUITab* tab);
    // The vector size is cast to s32, so the count is exact only below the s32 maximum.
    s32 getTabCount() const override { return static_cast<s32>(Tabs.size()); }
    IGUITab* getTab(s32 idx) const override;
    bool setActiveTab(s32 idx) override;
    // Selects by element rather than by index, for a caller that holds the tab itself.
    bool setActiveTab(IGUIElement* tab) override;
    s32 getActiveTab() const override { return ActiveTab; }
    void setTabHeight(s32 height) override;
    s32 getTabHeight() const override { return TabHeight; }
    void setTabVerticalAlignment(EGUI_ALIGNMENT alignment) override;
    EGUI_ALIGNMENT getTabVerticalAlignment() const override { return VerticalAlignment; }
    void setTabExtraWidth(s32 extraWidth) override;
    s32 getTabExtraWidth() const override { return TabExtraWidth; }

    IGUIButton* getUpButton() const { return UpButton; }
    IGUIButton* getDownButton() const { return DownButton; }
    bool hasScrollControl() const { return ScrollControl; }
    s32 getFirstVisibleTab() const { return CurrentScrollTabIndex; }
    // Returns TabMaxWidth under this name.
    s32 getScrollButtonReserve() const { return TabMaxWidth; }
    // Whether the tab buttons from start on overflow the row (leaving room for the scroll buttons when
    // asked).
    bool needScrollControl(s32 startIndex = 0, bool withScrollControl = false);

private:
    void recalculateScrollBar();
    s32 tabButtonWidth(const CGUITab* tab) const;
    bool selectTab(const core::position2d<s32>& p);
    void drawCaption(const CGUITab* tab, const core::rect<s32>& r, const core::rect<s32>& clip);

    // Raw tab pointers in tab order; getTab and setActiveTab(s32) take indices into this vector.
    std::vector<CGUITab*> Tabs;
    s32 ActiveTab;
    bool Border;
    bool FillBackground;
    bool ScrollControl;
    s32 TabHeight;
    EGUI_ALIGNMENT VerticalAlignment;
    IGUIButton* UpButton;
    IGUIButton* DownButton;
    s32 TabMaxWidth;
    s32 CurrentScrollTabIndex;
    s32 TabExtraWidth;
};
} // namespace gui
} // namespace ostrel
