#pragma once
#include "ostrel/gui/IGUIComboBox.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

class CGUIComboBox : public IGUIComboBox
{
public:
    CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIComboBox() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    // The selected item's text; null with nothing selected.
    const wchar_t* getText() const override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    const wchar_t* getItem(u32 idx) const override;
    u32 addItem(const wchar_t* text) override;
    void removeItem(u32 idx) override;
    void clear() override;
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 idx) override;
    void setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) override;

    // Opens the list when it is closed, closes it when it is open.
    void openCloseMenu();
    IGUIListBox* getListBox() const { return ListBox; }
    IGUIButton* getListButton() const { return ListButton; }
    IGUIStaticText* getSelectedText() const { return SelectedText; }
    EGUI_ALIGNMENT getHorizontalAlignment() const { return HAlign; }
    EGUI_ALIGNMENT getVerticalAlignment() const { return VAlign; }

private:
    void sendSelectionChangedEvent();
    // Keeps the selection in range after a step; reports a change from old.
    void clampAndReport(s32 old);

    IGUIButton* ListButton;
    IGUIStaticText* SelectedText;
    IGUIListBox* ListBox;
    // A list just closed, held until its own event handling has returned.
    IGUIListBox* Retired;
    std::vector<core::stringw> Items;
    s32 Selected;
    bool HasFocus;
    IGUIElement* LastFocus;
    EGUI_ALIGNMENT HAlign;
    EGUI_ALIGNMENT VAlign;
};
} // namespace gui
} // namespace ostrel
