#pragma once
#include "ostrel/IEventReceiver.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/gui/EGUIElementTypes.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include <list>

namespace ostrel
{
namespace gui
{
class IGUIEnvironment;

// Base of every GUI element and of the environment, which is the root of the tree. A parent holds
// one reference to each child; list order is drawing order, hit tests go the other way.
class IGUIElement : public IEventReceiver, public virtual io::IAttributeExchangingObject
{
public:
    IGUIElement(EGUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                const core::rect<s32>& rectangle);
    ~IGUIElement() override;

    // Unconsumed events go to the parent.
    bool onEvent(const SEvent& event) override;
    virtual void updateAbsolutePosition();
    // Edges included, against the clipping rectangle.
    virtual bool isPointInside(const core::position2d<s32>& point) const;
    virtual void addChild(IGUIElement* child);
    virtual void removeChild(IGUIElement* child);
    virtual void remove();
    virtual void draw();
    virtual void OnPostRender(u32 timeMs);
    virtual void move(const core::position2d<s32>& offset);
    virtual bool isVisible() const { return IsVisible; }
    virtual void setVisible(bool visible) { IsVisible = visible; }
    virtual bool isSubElement() const { return IsSubElement; }
    virtual void setSubElement(bool subElement) { IsSubElement = subElement; }
    virtual bool isEnabled() const { return IsEnabled; }
    virtual void setEnabled(bool enabled) { IsEnabled = enabled; }
    virtual void setText(const wchar_t* text) { Text = text ? text : L""; }
    virtual const wchar_t* getText() const { return Text.c_str(); }
    virtual void setToolTipText(const wchar_t* text) { ToolTipText = text ? text : L""; }
    virtual const core::stringw& getToolTipText() const { return ToolTipText; }
    virtual s32 getID() const { return ID; }
    virtual void setID(s32 id) { ID = id; }
    virtual const c8* getName() const { return Name.c_str(); }
    virtual void setName(const c8* name) { Name = name ? name : ""; }
    // Moves a child to the end of the list (drawn last, on top); false when it is not a child.
    virtual bool bringToFront(IGUIElement* child);
    virtual const std::list<IGUIElement*>& getChildren() const { return Children; }
    // Descendants only, never this element; depth-first with searchChildren.
    virtual IGUIElement* getElementFromId(s32 id, bool searchChildren = false) const;
    // Null for the types without a name.
    virtual const c8* getTypeName() const;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The topmost visible element under the point, children before their parent.
    IGUIElement* getElementFromPoint(const core::position2d<s32>& point);
    // The Tab search below this element. first and closest are in-out; true when an element with
    // exactly the wanted order was found (it is then closest).
    bool getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first, IGUIElement*& closest,
                        bool includeInvisible = false) const;

    IGUIElement* getParent() const { return Parent; }
    EGUI_ELEMENT_TYPE getType() const { return Type; }
    IGUIEnvironment* getEnvironment() const { return Environment; }
    const core::rect<s32>& getRelativeRect() const { return RelativeRect; }
    const core::rect<s32>& getAbsoluteRect() const { return AbsoluteRect; }
    const core::rect<s32>& getClippingRect() const { return AbsoluteClippingRect; }
    const core::rect<s32>& getDesiredRect() const { return DesiredRect; }
    void setRelativeRect(const core::rect<s32>& rectangle);
    void setEdgeAlignment(EGUI_ALIGNMENT left, EGUI_ALIGNMENT right, EGUI_ALIGNMENT top,
                          EGUI_ALIGNMENT bottom);
    EGUI_ALIGNMENT getAlignLeft() const { return AlignLeft; }
    EGUI_ALIGNMENT getAlignRight() const { return AlignRight; }
    EGUI_ALIGNMENT getAlignTop() const { return AlignTop; }
    EGUI_ALIGNMENT getAlignBottom() const { return AlignBottom; }
    // 0 means no limit. Both setters update the position.
    void setMaxSize(const core::dimension2d<s32>& size);
    const core::dimension2d<s32>& getMaxSize() const { return MaxSize; }
    // Raised to at least 1 in each direction.
    void setMinSize(const core::dimension2d<s32>& size);
    const core::dimension2d<s32>& getMinSize() const { return MinSize; }
    void setNotClipped(bool noClip) { NoClip = noClip; }
    bool isNotClipped() const { return NoClip; }
    void setIgnoreAllClipping(bool ignore) { IgnoreAllClipping = ignore; }
    bool isIgnoringAllClipping() const { return IgnoreAllClipping; }
    void setTabStop(bool enable) { IsTabStop = enable; }
    bool isTabStop() const { return IsTabStop; }
    void setTabGroup(bool isGroup) { IsTabGroup = isGroup; }
    bool isTabGroup() const { return IsTabGroup; }
    // A negative order asks for the next free order in the element's tab group.
    void setTabOrder(s32 index);
    s32 getTabOrder() const { return TabOrder; }

protected:
    std::list<IGUIElement*> Children;
    IGUIElement* Parent;
    core::rect<s32> RelativeRect;
    core::rect<s32> AbsoluteRect;
    core::rect<s32> AbsoluteClippingRect;
    core::rect<s32> DesiredRect;
    core::rect<s32> LastParentRect;
    // Each edge as a fraction of the parent's width (left, right) or height (top, bottom).
    core::rect<f32> ScaleRect;
    core::dimension2d<s32> MaxSize;
    core::dimension2d<s32> MinSize;
    bool IsVisible;
    bool IsEnabled;
    bool IsSubElement;
    bool NoClip;
    bool IgnoreAllClipping;
    core::stringw Text;
    core::stringw ToolTipText;
    core::stringc Name;
    s32 ID;
    bool IsTabStop;
    s32 TabOrder;
    bool IsTabGroup;
    EGUI_ALIGNMENT AlignLeft;
    EGUI_ALIGNMENT AlignRight;
    EGUI_ALIGNMENT AlignTop;
    EGUI_ALIGNMENT AlignBottom;
    IGUIEnvironment* Environment;
    EGUI_ELEMENT_TYPE Type;

private:
    void recalculateScaleRect(const core::rect<s32>& from);
};
} // namespace gui
} // namespace ostrel
