#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
// One page of a tab control; its text is the caption on its tab button.
class IGUITab : public IGUIElement
{
public:
    IGUITab(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB, environment, parent, id, rectangle)
    {
    }

    // The index in its tab control; -1 before it belongs to one.
    virtual s32 getNumber() const = 0;
    virtual void setDrawBackground(bool draw = true) = 0;
    virtual void setBackgroundColor(video::SColor c) = 0;
    virtual bool isDrawingBackground() const = 0;
    virtual video::SColor getBackgroundColor() const = 0;
    virtual void setTextColor(video::SColor c) = 0;
    virtual video::SColor getTextColor() const = 0;
};

// A row of tab buttons over (or under) a body that shows the active tab's page.
class IGUITabControl : public IGUIElement
{
public:
    IGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB_CONTROL, environment, parent, id, rectangle)
    {
    }

    // Null without a skin.
    virtual IGUITab* addTab(const wchar_t* caption, s32 id = -1) = 0;
    virtual s32 getTabCount() const = 0;
    // Null out of range (and for an empty entry).
    virtual IGUITab* getTab(s32 idx) const = 0;
    // False for an index out of range; tells the parent when the active tab changes.
    virtual bool setActiveTab(s32 idx) = 0;
    virtual bool setActiveTab(IGUIElement* tab) = 0;
    virtual s32 getActiveTab() const = 0;
    virtual void setTabHeight(s32 height) = 0;
    virtual s32 getTabHeight() const = 0;
    // Upper-left puts the row at the top; any other value at the bottom.
    virtual void setTabVerticalAlignment(EGUI_ALIGNMENT alignment) = 0;
    virtual EGUI_ALIGNMENT getTabVerticalAlignment() const = 0;
    virtual void setTabExtraWidth(s32 extraWidth) = 0;
    virtual s32 getTabExtraWidth() const = 0;
};
} // namespace gui
} // namespace ostrel
