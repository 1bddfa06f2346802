#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include <vector>

namespace ostrel
{
namespace gui
{
class IGUIFont;

class CGUIContextMenu : public IGUIContextMenu
{
public:
    CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                    const core::rect<s32>& rectangle, bool getFocus = true, bool allowFocus = true);
    ~CGUIContextMenu() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void setVisible(bool visible) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
                bool checked = false) override;
    void addSeparator() override;
    const wchar_t* getItemText(u32 idx) const override;
    void setItemText(u32 idx, const wchar_t* text) override;
    bool isItemEnabled(u32 idx) const override;
    void setItemEnabled(u32 idx, bool enabled) override;
    void setItemChecked(u32 idx, bool enabled) override;
    bool isItemChecked(u32 idx) const override;
    void removeItem(u32 idx) override;
    void removeAllItems() override;
    s32 getSelectedItem() const override { return HighLighted; }
    s32 getItemCommandId(u32 idx) const override;
    void setItemCommandId(u32 idx, s32 id) override;
    IGUIContextMenu* getSubMenu(u32 idx) const override;

    // Gives the item that menu (or none) as its sub-menu; the menu is not re-parented.
    virtual void setSubMenu(u32 index, CGUIContextMenu* menu);
    virtual void recalculateSize();
    // Whether an item here or in an open sub-menu lies under the point.
    virtual bool highlight(const core::position2d<s32>& p, bool canOpenSubMenu);
    // 0 off the menu and its open sub-menus, 1 a click delivered, 2 a disabled item, separator or
    // sub-menu entry.
    virtual u32 sendClick(const core::position2d<s32>& p);
    virtual core::rect<s32> getHRect(u32 item, const core::rect<s32>& absolute) const;
    virtual core::rect<s32> getRect(u32 item, const core::rect<s32>& absolute) const;

    void closeAllSubMenus();
    bool hasOpenSubMenu() const;
    // Where the click event goes once the menu has left its parent; passed on to every sub-menu.
    void setEventParent(IGUIElement* parent);

    IGUIElement* getEventParent() const { return EventParent; }
    bool isFocusAllowed() const { return AllowFocus; }
    const core::position2d<s32>& getPosition() const { return Pos; }
    // The measured size and offset of an item; zero out of range.
    core::dimension2d<s32> getItemDim(u32 idx) const;
    s32 getItemPosY(u32 idx) const;

protected:
    struct SItem
    {
        core::stringw Text;
        bool IsSeparator = false;
        bool Enabled = true;
        bool Checked = false;
        core::dimension2d<s32> Dim;
        s32 PosY = 0;
        CGUIContextMenu* SubMenu = nullptr;
        s32 CommandId = -1;
    };

    // Takes the skin's menu font when it changed; true when it did.
    bool refreshFont();
    void sendSelected();
    bool isInside(const core::position2d<s32>& p, const core::rect<s32>& r) const
    {
        return p.X >= r.UpperLeftCorner.X && p.X <= r.LowerRightCorner.X && p.Y >= r.UpperLeftCorner.Y &&
               p.Y <= r.LowerRightCorner.Y;
    }

    std::vector<SItem> Items;
    core::position2d<s32> Pos;
    IGUIElement* EventParent;
    IGUIFont* LastFont;
    u32 ChangeTime;
    s32 HighLighted;
    bool AllowFocus;
};

// A strip across the top of its parent whose items open drop-down menus below them.
class CGUIMenu : public CGUIContextMenu
{
public:
    CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void recalculateSize() override;
    core::rect<s32> getHRect(u32 item, const core::rect<s32>& absolute) const override;
    core::rect<s32> getRect(u32 item, const core::rect<s32>& absolute) const override;
};
} // namespace gui
} // namespace ostrel
