/*
 * Serves as the base of each GUI element: it keeps the parent–child tree with reference counting,
 * lays elements out, and walks the tree for drawing, hit testing, lookup and tab navigation.
 * Layout starts from DesiredRect. Alignment moves its edges by the parent's change in size since
 * LastParentRect, min and max sizes then give RelativeRect, and the parent's position gives
 * AbsoluteRect and the clipping rect, before recursing into the children. ScaleRect holds
 * parent-relative fractions for scaled edges; move and setRelativeRect refresh them whenever they
 * set DesiredRect. Attributes save the desired rect and flags and are read back through the
 * setters.
 */
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/SEvent.h"
#include "ostrel/io/IAttributes.h"
#include <algorithm>

namespace ostrel
{
namespace gui
{
// Indexed by element type and ended by nullptr; getTypeName only reads indices below
// EGUIET_NAMED_COUNT.
const char* const GUIElementTypeNames[] = {"button",     "checkBox",    "comboBox",       "contextMenu",
                                           "menu",       "editBox",     "fileOpenDialog", "colorSelectDialog",
                                           "inOutFader", "image",       "listBox",        "meshViewer",
                                           "messageBox", "modalScreen", "scrollBar",      "spinBox",
                                           "staticText", "tab",         "tabControl",     "table",
                                           "toolBar",    "window",      nullptr};

// Indexed by the alignment value passed to addEnum and getEnum, and ended by nullptr.
const char* const GUIAlignmentNames[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};

IGUIElement::IGUIElement(EGUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : Parent(nullptr), RelativeRect(rectangle), AbsoluteRect(rectangle), AbsoluteClippingRect(rectangle),
      DesiredRect(rectangle), LastParentRect(0, 0, 0, 0), ScaleRect(0.f, 0.f, 0.f, 0.f), MaxSize(0, 0),
      MinSize(1, 1), IsVisible(true), IsEnabled(true), IsSubElement(false), NoClip(false),
      IgnoreAllClipping(false), ID(id), IsTabStop(false), TabOrder(-1), IsTabGroup(false),
      AlignLeft(EGUIA_UPPERLEFT), AlignRight(EGUIA_UPPERLEFT), AlignTop(EGUIA_UPPERLEFT),
      AlignBottom(EGUIA_UPPERLEFT), Environment(environment), Type(type)
{
    // Without a parent the rectangles stay exactly as given.
    if (!parent) return;
    // addChild takes the parent's reference to this element and sets Parent. Parent starts null,
    // so the remove inside addChild does nothing.
    parent->addChild(this);
    // Placed in the parent without alignment or size limits: nothing has been resized yet.
    LastParentRect = parent->getAbsoluteRect();
    // Example: a rectangle (10, 10, 50, 30) in a parent at (100, 200) gets the absolute rect (110,
    // 210, 150, 230).
    AbsoluteRect += parent->getAbsoluteRect().UpperLeftCorner;
    AbsoluteClippingRect = AbsoluteRect;
    AbsoluteClippingRect.clipAgainst(parent->getClippingRect());
}

IGUIElement::~IGUIElement()
{
    for (IGUIElement* child : Children)
    {
        // Parent is cleared before the drop so that a child kept alive by another reference does
        // not point at this destroyed element.
        child->Parent = nullptr;
        child->drop();
    }
}

bool IGUIElement::onEvent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

namespace
{
// Example with the parent 40 pixels wider, so change = 40 and halfChange = 20: an edge at 90 moves
// to 130 for lower-right and to 110 for center. A scaled edge ignores its old place and becomes
// base times fraction, so 0.5 of 140 gives 70.
s32 alignedEdge(s32 edge, EGUI_ALIGNMENT alignment, s32 change, s32 halfChange, f32 base, f32 fraction)
{
    switch (alignment)
    {
    case EGUIA_LOWERRIGHT:
        return edge + change;
    case EGUIA_CENTER:
        return edge + halfChange;
    case EGUIA_SCALE:
        return static_cast<s32>(base * fraction);
    default:
        // Upper-left, and -1 from an attribute set without the alignment.
        return edge;
    }
}
} // namespace

void IGUIElement::updateAbsolutePosition()
{
    core::rect<s32> parentAbsolute(0, 0, 0, 0);
    core::rect<s32> parentClip;
    if (Parent)
    {
        parentAbsolute = Parent->AbsoluteRect;
        // NoClip clips against the root's clipping rect instead of the direct parent's, which lets
        // the element reach outside its parent.
        if (NoClip)
        {
            IGUIElement* top = Parent;
            while (top->Parent)
                top = top->Parent;
            parentClip = top->AbsoluteClippingRect;
        }
        else
            parentClip = Parent->AbsoluteClippingRect;
    }

    // The change is measured against the parent size of the previous layout, so repeated calls
    // with an unchanged parent leave non-scaled edges where they are.
    const s32 dx = parentAbsolute.getWidth() - LastParentRect.getWidth();
    const s32 dy = parentAbsolute.getHeight() - LastParentRect.getHeight();
    // Integer division truncates, so a change of 41 moves centered edges by 20.
    const s32 halfX = dx / 2;
    const s32 halfY = dy / 2;
    // The base is 0 when no edge on that axis scales, and it is then never used.
    const f32 fw = (AlignLeft == EGUIA_SCALE || AlignRight == EGUIA_SCALE)
                       ? static_cast<f32>(parentAbsolute.getWidth())
                       : 0.f;
    const f32 fh = (AlignTop == EGUIA_SCALE || AlignBottom == EGUIA_SCALE)
                       ? static_cast<f32>(parentAbsolute.getHeight())
                       : 0.f;

    DesiredRect.UpperLeftCorner.X =
        alignedEdge(DesiredRect.UpperLeftCorner.X, AlignLeft, dx, halfX, fw, ScaleRect.UpperLeftCorner.X);
    DesiredRect.LowerRightCorner.X =
        alignedEdge(DesiredRect.LowerRightCorner.X, AlignRight, dx, halfX, fw, ScaleRect.LowerRightCorner.X);
    DesiredRect.UpperLeftCorner.Y =
        alignedEdge(DesiredRect.UpperLeftCorner.Y, AlignTop, dy, halfY, fh, ScaleRect.UpperLeftCorner.Y);
    DesiredRect.LowerRightCorner.Y =
        alignedEdge(DesiredRect.LowerRightCorner.Y, AlignBottom, dy, halfY, fh, ScaleRect.LowerRightCorner.Y);

    RelativeRect = DesiredRect;
    // Both limits are tested against the desired size, so a maximum below the minimum wins only
    // for sizes above it.
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    if (w < MinSize.Width) RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + MinSize.Width;
    // A MaxSize of 0 on an axis means no upper limit.
    if (MaxSize.Width && MaxSize.Width < w)
        RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + MaxSize.Width;
    if (h < MinSize.Height) RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + MinSize.Height;
    if (MaxSize.Height && MaxSize.Height < h)
        RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + MaxSize.Height;
    // repair swaps any corners that ended up reversed.
    RelativeRect.repair();

    AbsoluteRect = RelativeRect;
    AbsoluteRect += parentAbsolute.UpperLeftCorner;
    AbsoluteClippingRect = AbsoluteRect;
    // Without a parent, or with IgnoreAllClipping, the clip stays equal to the element's own
    // absolute rectangle.
    if (!IgnoreAllClipping && Parent) AbsoluteClippingRect.clipAgainst(parentClip);

    // Recorded so that the next call measures only the change in parent size from this point on.
    LastParentRect = parentAbsolute;

    // Children run last because they read this element's new AbsoluteRect and clipping rect.
    for (IGUIElement* child : Children)
        child->updateAbsolutePosition();
}

bool IGUIElement::isPointInside(const core::position2d<s32>& point) const
{
    // Uses the clipped rectangle, so parts cut off by ancestors do not count as hits.
    return AbsoluteClippingRect.isPointInside(point);
}

void IGUIElement::addChild(IGUIElement* child)
{
    if (!child) return;
    // The grab comes before remove because leaving the old parent drops the child, which could
    // destroy it if that parent held the only reference.
    child->grab();
    child->remove();
    // With LastParentRect set to the current rect, the next layout sees no change in parent size;
    // the child's absolute rect is not recomputed here. A child that is already here is moved to
    // the end of the list.
    child->LastParentRect = AbsoluteRect;
    child->Parent = this;
    Children.push_back(child);
}

void IGUIElement::removeChild(IGUIElement* child)
{
    auto it = std::find(Children.begin(), Children.end(), child);
    if (it == Children.end()) return;
    child->Parent = nullptr;
    Children.erase(it);
    // The drop may destroy the child, so it comes last.
    child->drop();
}

void IGUIElement::remove()
{
    if (Parent) Parent->removeChild(this);
}

void IGUIElement::draw()
{
    if (!IsVisible) return;
    // List order is drawing order, so later children paint over earlier ones. An invisible element
    // hides its whole subtree.
    for (IGUIElement* child : Children)
        child->draw();
}

void IGUIElement::OnPostRender(u32 timeMs)
{
    if (!IsVisible) return;
    for (IGUIElement* child : Children)
        child->OnPostRender(timeMs);
}

// Example: a left edge at 50 in a parent 200 wide stores 0.25. Only edges aligned to scale change,
// and without a parent nothing changes.
void IGUIElement::recalculateScaleRect(const core::rect<s32>& from)
{
    if (!Parent) return;
    const f32 w = static_cast<f32>(Parent->AbsoluteRect.getWidth());
    const f32 h = static_cast<f32>(Parent->AbsoluteRect.getHeight());
    // A parent of width or height 0 gives an infinite or undefined fraction, as the position back from it.
    if (AlignLeft == EGUIA_SCALE) ScaleRect.UpperLeftCorner.X = static_cast<f32>(from.UpperLeftCorner.X) / w;
    if (AlignRight == EGUIA_SCALE)
        ScaleRect.LowerRightCorner.X = static_cast<f32>(from.LowerRightCorner.X) / w;
    if (AlignTop == EGUIA_SCALE) ScaleRect.UpperLeftCorner.Y = static_cast<f32>(from.UpperLeftCorner.Y) / h;
    if (AlignBottom == EGUIA_SCALE)
        ScaleRect.LowerRightCorner.Y = static_cast<f32>(from.LowerRightCorner.Y) / h;
}

void IGUIElement::move(const core::position2d<s32>& offset)
{
    DesiredRect += offset;
    // The fractions are recomputed from the moved rect so that the next layout does not pull
    // scaled edges back.
    recalculateScaleRect(DesiredRect);
    updateAbsolutePosition();
}

bool IGUIElement::bringToFront(IGUIElement* child)
{
    auto it = std::find(Children.begin(), Children.end(), child);
    if (it == Children.end()) return false;
    // splice relinks the node at the end, which is the top of the drawing order, without copying.
    // The method returns false when child is not a direct child.
    Children.splice(Children.end(), Children, it);
    return true;
}

IGUIElement* IGUIElement::getElementFromId(s32 id, bool searchChildren) const
{
    // Searches depth-first in list order: each child is checked before its descendants, and this
    // element itself is never matched.
    for (IGUIElement* child : Children)
    {
        if (child->getID() == id) return child;
        if (searchChildren)
            if (IGUIElement* found = child->getElementFromId(id, true)) return found;
    }
    return nullptr;
}

const c8* IGUIElement::getTypeName() const
{
    // Negative types and types past the named ones give nullptr.
    return (Type >= 0 && Type < EGUIET_NAMED_COUNT) ? GUIElementTypeNames[Type] : nullptr;
}

IGUIElement* IGUIElement::getElementFromPoint(const core::position2d<s32>& point)
{
    if (!isVisible()) return nullptr;
    // Children are tried from last to first, topmost first, before the element itself. An
    // invisible element hides its whole subtree from hits.
    for (auto it = Children.rbegin(); it != Children.rend(); ++it)
        if (IGUIElement* hit = (*it)->getElementFromPoint(point)) return hit;
    return isPointInside(point) ? this : nullptr;
}

bool IGUIElement::getNextElement(s32 startOrder, bool reverse, bool group, IGUIElement*& first,
                                 IGUIElement*& closest, bool includeInvisible) const
{
    // wanted is the order right after startOrder in the search direction, and an element holding
    // it ends the search at once.
    s32 wanted = startOrder + (reverse ? -1 : 1);
    // A reverse search from -1 looks for the highest order.
    if (wanted == -2) wanted = 1073741824;

    for (IGUIElement* child : Children)
    {
        // Invisible children are skipped unless asked for. Outside group searches, a tab group is
        // skipped together with its whole subtree.
        if (!(child->isVisible() || includeInvisible) || (!group && child->isTabGroup())) continue;
        if (child->isTabStop() && child->isTabGroup() == group)
        {
            const s32 o = child->getTabOrder();
            if (o == wanted)
            {
                closest = child;
                return true;
            }
            // closest keeps the nearest order past startOrder, and first keeps the lowest order
            // overall (the highest in reverse) for wrapping around. Example: forward from 2 with
            // orders 1, 4 and 5, no 3 exists, so closest is 4 and first is 1.
            const bool beyondStart = reverse ? o < startOrder : o > startOrder;
            if (beyondStart &&
                (!closest || (reverse ? o > closest->getTabOrder() : o < closest->getTabOrder())))
                closest = child;
            if (!first || (reverse ? o > first->getTabOrder() : o < first->getTabOrder())) first = child;
        }
        // Descendants are searched with includeInvisible false, whatever this call was given.
        if (child->getNextElement(startOrder, reverse, group, first, closest, false)) return true;
    }
    return false;
}

void IGUIElement::setRelativeRect(const core::rect<s32>& rectangle)
{
    // The fractions are taken from the new rect before it becomes DesiredRect and is laid out.
    recalculateScaleRect(rectangle);
    DesiredRect = rectangle;
    updateAbsolutePosition();
}

void IGUIElement::setEdgeAlignment(EGUI_ALIGNMENT left, EGUI_ALIGNMENT right, EGUI_ALIGNMENT top,
                                   EGUI_ALIGNMENT bottom)
{
    AlignLeft = left;
    AlignRight = right;
    AlignTop = top;
    AlignBottom = bottom;
    // Only the fractions are refreshed here; the layout waits for the next updateAbsolutePosition.
    recalculateScaleRect(DesiredRect);
}

void IGUIElement::setMaxSize(const core::dimension2d<s32>& size)
{
    // A value of 0 on an axis leaves that axis unlimited.
    MaxSize = size;
    updateAbsolutePosition();
}

void IGUIElement::setMinSize(const core::dimension2d<s32>& size)
{
    // Values below 1 become 1.
    MinSize = core::dimension2d<s32>(std::max(size.Width, 1), std::max(size.Height, 1));
    updateAbsolutePosition();
}

void IGUIElement::setTabOrder(s32 index)
{
    if (index >= 0)
    {
        TabOrder = index;
        return;
    }
    // Automatic numbering starts at 0 and becomes one past the highest order found. A tab group
    // searches the whole tree from its root among tab groups. Any other element searches its
    // nearest tab-group ancestor, and stays at 0 if it has none.
    TabOrder = 0;
    const IGUIElement* searchRoot = nullptr;
    if (IsTabGroup)
    {
        searchRoot = this;
        while (searchRoot->Parent)
            searchRoot = searchRoot->Parent;
    }
    else
    {
        for (const IGUIElement* e = Parent; e && !searchRoot; e = e->Parent)
            if (e->isTabGroup()) searchRoot = e;
    }
    if (!searchRoot) return;
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    // A reverse search from -1 leaves first at the highest order, counting invisible elements at
    // the top level. With orders 0 and 3 present, the result is 4.
    searchRoot->getNextElement(-1, true, IsTabGroup, first, closest, true);
    if (first) TabOrder = first->getTabOrder() + 1;
}

void IGUIElement::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    out->addInt("Id", ID);
    out->addString("Name", Name.c_str());
    out->addString("Caption", getText());
    // The desired rect is written, before min and max sizes are applied.
    out->addRect("Rect", DesiredRect);
    // Sizes are stored as positions.
    out->addPosition2d("MinSize", core::position2di(MinSize.Width, MinSize.Height));
    out->addPosition2d("MaxSize", core::position2di(MaxSize.Width, MaxSize.Height));
    out->addBool("NoClip", NoClip);
    out->addBool("IgnoreAllClipping", IgnoreAllClipping);
    out->addEnum("LeftAlign", AlignLeft, GUIAlignmentNames);
    out->addEnum("RightAlign", AlignRight, GUIAlignmentNames);
    out->addEnum("TopAlign", AlignTop, GUIAlignmentNames);
    out->addEnum("BottomAlign", AlignBottom, GUIAlignmentNames);
    out->addBool("Visible", IsVisible);
    out->addBool("Enabled", IsEnabled);
    out->addBool("TabStop", IsTabStop);
    out->addBool("TabGroup", IsTabGroup);
    out->addInt("TabOrder", TabOrder);
}

void IGUIElement::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    setID(in->getInt("Id"));
    setName(in->getString("Name").c_str());
    setText(in->getStringW("Caption").c_str());
    setVisible(in->getBool("Visible"));
    setEnabled(in->getBool("Enabled"));
    IsTabStop = in->getBool("TabStop");
    IsTabGroup = in->getBool("TabGroup");
    // The order is stored as read; a negative value does not trigger automatic numbering.
    TabOrder = in->getInt("TabOrder");
    // Positions and sizes from a description stay within a million pixels, where their sums cannot
    // overflow.
    auto bounded = [](s32 v) { return std::min(std::max(v, -(1 << 20)), 1 << 20); };
    const core::position2di maxSize = in->getPosition2d("MaxSize");
    // Max and min size are set before the rect, and each setter lays the element out again.
    // bounded turns 5000000 into 1048576.
    setMaxSize(core::dimension2d<s32>(bounded(maxSize.X), bounded(maxSize.Y)));
    const core::position2di minSize = in->getPosition2d("MinSize");
    setMinSize(core::dimension2d<s32>(bounded(minSize.X), bounded(minSize.Y)));
    NoClip = in->getBool("NoClip");
    IgnoreAllClipping = in->getBool("IgnoreAllClipping");
    // An edge whose alignment is missing or has no known name takes the default, upper-left.
    auto alignment = [in](const char* name)
    {
        const s32 value = in->getEnum(name, GUIAlignmentNames);
        return value < 0 ? EGUIA_UPPERLEFT : static_cast<EGUI_ALIGNMENT>(value);
    };
    // Alignment is set before the rect so that the scale fractions come from the final rect with
    // the new alignments.
    setEdgeAlignment(alignment("LeftAlign"), alignment("RightAlign"), alignment("TopAlign"),
                     alignment("BottomAlign"));
    const core::rect<s32> r = in->getRect("Rect");
    setRelativeRect(core::rect<s32>(bounded(r.UpperLeftCorner.X), bounded(r.UpperLeftCorner.Y),
                                    bounded(r.LowerRightCorner.X), bounded(r.LowerRightCorner.Y)));
}
} // namespace gui
} // namespace ostrel
