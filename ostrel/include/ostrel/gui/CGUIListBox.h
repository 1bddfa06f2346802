/*
 * A scrollable list element: each ListItem carries its text, an icon index and a table of
 * overrides by colour type. The box tracks the selected index, the item heights and the icon width
 * alongside a scroll bar that it reaches as a CGUIScrollBar. Selection and keyboard lookup work on
 * the same Items vector, with a key buffer and a timestamp declared for typing ahead.
 */
#pragma once
#include "ostrel/gui/IGUIListBox.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class CGUIScrollBar;
class IGUIFont;

class CGUIListBox : public IGUIListBox
{
public:
    // clip defaults to true; drawBack and moveOverSelect default to false.
    CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                bool clip = true, bool drawBack = false, bool moveOverSelect = false);
    ~CGUIListBox() override;

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    const wchar_t* getListItem(u32 id) const override;
    // The one-argument form forwards to the two-argument one with icon -1, the same value that a
    // new ListItem's icon starts at.
    u32 addItem(const wchar_t* text) override { return addItem(text, -1); }
    u32 addItem(const wchar_t* text, s32 icon) override;
    void removeItem(u32 index) override;
    s32 getIcon(u32 index) const override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    void clear() override;
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 index) override;
    void setAutoScrollEnabled(bool scroll) override { AutoScroll = scroll; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    void setItemOverrideColor(u32 index, const video::SColor& colour) override;
    void setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType, const video::SColor& colour) override;
    void clearItemOverrideColor(u32 index) override;
    void clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) override;
    bool hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const override;
    video::SColor getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colourType) const override;
    video::SColor getItemDefaultColor(EGUI_LISTBOX_COLOR colourType) const override;
    void setItem(u32 index, const wchar_t* text, s32 icon) override;
    s32 insertItem(u32 index, const wchar_t* text, s32 icon) override;
    void swapItems(u32 index1, u32 index2) override;

    // Returns the concrete CGUIScrollBar type, not an interface.
    CGUIScrollBar* getScrollBar() const { return ScrollBar; }
    s32 getItemHeight() const { return ItemHeight; }
    s32 getIconWidth() const { return ItemsIconWidth; }
    // A reference to the member itself, so it follows later changes to the buffer.
    const core::stringw& getKeyBuffer() const { return KeyBuffer; }
    // Fills the attribute labels of a colour type; false for types out of range.
    static bool getSerializationLabels(EGUI_LISTBOX_COLOR colourType, core::stringc& useLabel,
                                       core::stringc& colourLabel);

private:
    // Each item holds one override slot per colour type, EGUI_LBC_COUNT in all, with Use false in
    // every slot until a colour is set, and an icon of -1 by default.
    struct ListItem
    {
        core::stringw text;
        s32 icon = -1;
        struct
        {
            bool Use = false;
            video::SColor Color;
        } OverrideColors[EGUI_LBC_COUNT];
    };

    void recalculateItemHeight();
    void recalculateItemWidth(s32 icon);
    void recalculateScrollPos();
    void selectNew(s32 ypos, bool onlyHover = false);
    void sendEvent(s32 kind);
    void typeAhead(wchar_t c);
    bool beginsWith(const core::stringw& text) const;

    // The indices taken by getListItem, removeItem, setItem and the other item methods refer to
    // positions in this vector.
    std::vector<ListItem> Items;
    s32 Selected;
    s32 ItemHeight;
    s32 TotalItemHeight;
    s32 ItemsIconWidth;
    IGUIFont* Font;
    IGUISpriteBank* IconBank;
    CGUIScrollBar* ScrollBar;
    bool Selecting;
    bool DrawBack;
    bool MoveOverSelect;
    u32 SelectTime;
    bool AutoScroll;
    core::stringw KeyBuffer;
    u32 LastKeyTime;
};
} // namespace gui
} // namespace ostrel
