// The element base: alignment on resize, size limits, clipping, hit tests, the Tab search and attributes.
#include "GUIFixture.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/io/IAttributes.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// A tree without an environment: a parent at (0, 0) of the given size and whatever is put under it.
class GUIElement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, core::rect<s32>(0, 0, 200, 100));
    }
    // Children hold no reference of the test's own, so dropping the root is the one release the
    // tree needs.
    void TearDown() override { root->drop(); }
    // The creation reference is dropped at once, so the parent holds the only one and the pointer
    // stays valid only while the element keeps a parent.
    IGUIElement* child(const core::rect<s32>& r, IGUIElement* parent = nullptr, s32 id = -1)
    {
        IGUIElement* e = new IGUIElement(EGUIET_ELEMENT, nullptr, parent ? parent : root, id, r);
        e->drop();
        return e;
    }
    // Resizing the root is what realigns its children; with the root at the origin, a direct
    // child's relative and absolute rectangles match.
    void resizeRoot(s32 w, s32 h) { root->setRelativeRect(core::rect<s32>(0, 0, w, h)); }
    IGUIElement* root = nullptr;
};
} // namespace

TEST_F(GUIElement, EdgesFollowTheParentByTheirAlignment)
{
    // Every edge on the lower right keeps its distance from the parent's right and bottom: 230 -
    // 50 = 180 for the left edge, 120 - 40 = 80 for the top.
    IGUIElement* lower = child(core::rect<s32>(150, 60, 190, 90));
    lower->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    IGUIElement* centre = child(core::rect<s32>(10, 10, 50, 20));
    centre->setEdgeAlignment(EGUIA_CENTER, EGUIA_CENTER, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    // Each edge is kept as a fraction of the parent: 50 of 200 becomes 230 / 4 = 57.5, which lands
    // on 57.
    IGUIElement* scaled = child(core::rect<s32>(50, 25, 100, 50));
    scaled->setEdgeAlignment(EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE, EGUIA_SCALE);

    resizeRoot(230, 120);
    EXPECT_EQ(lower->getRelativeRect(), core::rect<s32>(180, 80, 220, 110));
    EXPECT_EQ(lower->getDesiredRect(), core::rect<s32>(180, 80, 220, 110));
    // Grown by 30 wide: the centred edges move by 15.
    EXPECT_EQ(centre->getRelativeRect(), core::rect<s32>(25, 10, 65, 20));
    // The same fractions (a quarter, a half) of the new size.
    EXPECT_EQ(scaled->getRelativeRect(), core::rect<s32>(57, 30, 115, 60));

    // Growing by 5 twice moves a centred edge by 2 each time.
    root->setRelativeRect(core::rect<s32>(0, 0, 200, 100));
    // Resetting the root leaves the centred child where the last resize put it, so it is put back
    // by hand first.
    centre->setRelativeRect(core::rect<s32>(10, 10, 50, 20));
    // Each resize moves a centred edge by half of that step's change, cut to a whole number: 5 / 2
    // = 2.5 gives 2, so two steps reach 14 rather than the 15 a single 10-pixel change gives.
    resizeRoot(205, 100);
    EXPECT_EQ(centre->getRelativeRect().UpperLeftCorner.X, 12);
    resizeRoot(210, 100);
    EXPECT_EQ(centre->getRelativeRect().UpperLeftCorner.X, 14);
    // Shrinking by 5 halves toward zero as well.
    resizeRoot(205, 100);
    EXPECT_EQ(centre->getRelativeRect().UpperLeftCorner.X, 12);

    // The absolute rectangle follows the parent's corner.
    root->move(core::position2d<s32>(7, 3));
    // Moving the root by (7, 3) offsets the absolute corners beneath it by the same amount.
    EXPECT_EQ(lower->getAbsoluteRect().UpperLeftCorner,
              lower->getRelativeRect().UpperLeftCorner + core::position2d<s32>(7, 3));
}

TEST_F(GUIElement, SizeLimitsAreTestedAgainstTheDesiredSize)
{
    // Each row holds a desired width, a minimum, a maximum (0 for none) and the width that
    // results.
    struct
    {
        s32 desired, min, max, width;
    } cases[] = {
        {20, 10, 8, 8}, {5, 10, 8, 10}, {5, 10, 0, 10}, {500, 1, 0, 500}, {20, 1, 30, 20}, {40, 1, 30, 30},
    };
    for (const auto& c : cases)
    {
        IGUIElement* e = child(core::rect<s32>(10, 10, 10 + c.desired, 20));
        // Each limit is compared with the desired width only: 5 under a minimum of 10 gives 10
        // even though the maximum is 8, while 20 over a maximum of 8 gives 8 although that is
        // under the minimum.
        e->setMaxSize(core::dimension2d<s32>(c.max, 0));
        // The minimum height of 1 is below the desired 10, and the maximum height of 0 sets no
        // limit, so only widths are tested.
        e->setMinSize(core::dimension2d<s32>(c.min, 1));
        EXPECT_EQ(e->getRelativeRect().getWidth(), c.width) << c.desired << " " << c.min << " " << c.max;
        // The limits never touch the desired rectangle.
        EXPECT_EQ(e->getDesiredRect().getWidth(), c.desired);
    }
}

TEST_F(GUIElement, ClippingToParentRootOrNothing)
{
    IGUIElement* box = child(core::rect<s32>(50, 50, 100, 80));
    IGUIElement* inner = child(core::rect<s32>(40, 20, 120, 60), box);
    // (40, 20, 120, 60) under the box at (50, 50) is (90, 70, 170, 110) absolute; the clip is that
    // cut to the box, (90, 70, 100, 80).
    inner->updateAbsolutePosition();
    EXPECT_EQ(inner->getAbsoluteRect(), core::rect<s32>(90, 70, 170, 110));
    EXPECT_EQ(inner->getClippingRect(), core::rect<s32>(90, 70, 100, 80));
    // Freed from its parent's clip, the element is still cut to the root's 200 by 100, so only the
    // bottom moves from 110 to 100.
    inner->setNotClipped(true);
    inner->updateAbsolutePosition();
    EXPECT_EQ(inner->getClippingRect(), core::rect<s32>(90, 70, 170, 100));
    inner->setIgnoreAllClipping(true);
    inner->updateAbsolutePosition();
    EXPECT_EQ(inner->getClippingRect(), inner->getAbsoluteRect());
    // Entirely outside its parent: an empty clip at the parent's edge.
    inner->setNotClipped(false);
    inner->setIgnoreAllClipping(false);
    // Setting the rectangle recomputes without a separate update; (100, 100) under the box is
    // (150, 150) absolute, wholly past the box's corner (100, 80).
    inner->setRelativeRect(core::rect<s32>(100, 100, 120, 120));
    EXPECT_EQ(inner->getClippingRect(), core::rect<s32>(100, 80, 100, 80));
}

TEST_F(GUIElement, HitTestsTakeTheLaterChildAndSkipHiddenBranches)
{
    IGUIElement* a = child(core::rect<s32>(0, 0, 50, 50), nullptr, 1);
    IGUIElement* b = child(core::rect<s32>(25, 25, 75, 75), nullptr, 2);
    // c is a grandchild of the root, at (25, 25, 35, 35) absolute.
    IGUIElement* c = child(core::rect<s32>(0, 0, 10, 10), b, 3);
    // Both a and b cover (40, 40); the later child in the list is tried first and wins.
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(40, 40)), b);
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(50, 50)), b);
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(26, 26)), c);
    // A point outside the root finds nothing, not even the root.
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(300, 30)), nullptr);
    b->setVisible(false);
    // (30, 30) also lies inside c, so getting a shows that the hidden b is skipped together with
    // everything under it.
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(30, 30)), a);
    // Where no child covers the point, the element asked answers for itself.
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(70, 70)), root);
    b->setVisible(true);
    EXPECT_TRUE(root->bringToFront(a));
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(30, 30)), a);
    // Only a direct child is accepted; c belongs to b.
    EXPECT_FALSE(root->bringToFront(c));
    EXPECT_EQ(root->getChildren().back(), a);
    EXPECT_EQ(root->getElementFromId(3), nullptr);
    EXPECT_EQ(root->getElementFromId(3, true), c);
    // The root has id 0 yet is not matched: the search covers only what lies below the element.
    EXPECT_EQ(root->getElementFromId(0, true), nullptr);
}

TEST_F(GUIElement, ReparentingMovesTheReference)
{
    IGUIElement* a = child(core::rect<s32>(0, 0, 10, 10));
    IGUIElement* b = child(core::rect<s32>(0, 0, 10, 10));
    // The test's own reference keeps a alive after it leaves the tree.
    a->grab();
    EXPECT_EQ(a->getReferenceCount(), 2);
    // The count stays at 2 because b's reference replaces the root's.
    b->addChild(a);
    EXPECT_EQ(a->getParent(), b);
    EXPECT_EQ(a->getReferenceCount(), 2);
    EXPECT_EQ(root->getChildren().size(), 1u);
    b->removeChild(root);
    a->remove();
    EXPECT_EQ(a->getParent(), nullptr);
    // Only the test's grab is left once a has no parent; the drop below releases it.
    EXPECT_EQ(a->getReferenceCount(), 1);
    a->remove();
    a->drop();
}

TEST_F(GUIElement, TabSearchFindsTheClosestOrWrapsAround)
{
    IGUIElement* stops[4];
    const s32 orders[4] = {1, 2, 5, 7};
    for (int i = 0; i < 4; ++i)
    {
        stops[i] = child(core::rect<s32>(0, 0, 10, 10));
        stops[i]->setTabStop(true);
        stops[i]->setTabOrder(orders[i]);
    }
    IGUIElement *first = nullptr, *closest = nullptr;
    // Start 3: no stop has order 4, so the call returns false yet leaves the nearest higher order,
    // 5, in closest.
    EXPECT_FALSE(root->getNextElement(3, false, false, first, closest));
    EXPECT_EQ(closest, stops[2]);
    first = closest = nullptr;
    // Start 7: nothing is higher, so closest stays null while first holds the lowest order, 1, for
    // wrapping around.
    EXPECT_FALSE(root->getNextElement(7, false, false, first, closest));
    EXPECT_EQ(closest, nullptr);
    EXPECT_EQ(first, stops[0]);
    first = closest = nullptr;
    // Start 1: order 2 follows directly and the call returns true.
    EXPECT_TRUE(root->getNextElement(1, false, false, first, closest));
    EXPECT_EQ(closest, stops[1]);
    first = closest = nullptr;
    // Searching backward, first ends on the highest order, 7.
    root->getNextElement(-1, true, false, first, closest);
    EXPECT_EQ(first, stops[3]);

    // Automatic order: one above the highest in the group; a hidden stop still counts.
    stops[3]->setVisible(false);
    IGUIElement* next = child(core::rect<s32>(0, 0, 10, 10));
    next->setTabStop(true);
    next->setTabOrder(-1);
    // With no tab group above it, an automatic order comes out as 0.
    EXPECT_EQ(next->getTabOrder(), 0);
    root->setTabGroup(true);
    next->setTabOrder(-1);
    // Once the root is a group the order is one above the highest there: the hidden stop's 7 gives
    // 8.
    EXPECT_EQ(next->getTabOrder(), 8);
    // A group below the root is skipped by a plain search, and with it all it holds.
    IGUIElement* group = child(core::rect<s32>(0, 0, 10, 10));
    group->setTabGroup(true);
    IGUIElement* inside = child(core::rect<s32>(0, 0, 10, 10), group);
    inside->setTabStop(true);
    inside->setTabOrder(-1);
    // Its own order 0 is the highest of its group so far.
    EXPECT_EQ(inside->getTabOrder(), 1);
    first = closest = nullptr;
    root->getNextElement(-1, true, false, first, closest);
    EXPECT_NE(first, inside);
}

TEST_F(GUIElement, AttributesRoundTripAndMissingOnesReadAsDefaults)
{
    SCreationParameters p;
    p.DriverKind = 0;
    // A device is made only for its file system, which creates the attribute sets; the tree still
    // has no environment.
    IDevice* device = createDeviceEx(p);
    io::IAttributes* out = device->getFileSystem()->createEmptyAttributes();
    IGUIElement* e = child(core::rect<s32>(5, 6, 70, 80), nullptr, 42);
    e->setName("named");
    e->setText(L"Caption");
    // The arguments run left, right, top, bottom, so the right edge is the scaled one.
    e->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_SCALE, EGUIA_CENTER, EGUIA_UPPERLEFT);
    e->setMaxSize(core::dimension2d<s32>(300, 200));
    e->setTabStop(true);
    e->setTabOrder(3);
    e->setNotClipped(true);
    e->serializeAttributes(out, nullptr);
    EXPECT_EQ(out->getAttributeCount(), 17);
    EXPECT_STREQ(out->getEnum("RightAlign"), "scale");

    IGUIElement* copy = child(core::rect<s32>(0, 0, 1, 1));
    // copy starts as a 1 by 1 rectangle, so every value checked below comes from the set.
    copy->deserializeAttributes(out, nullptr);
    EXPECT_EQ(copy->getID(), 42);
    EXPECT_STREQ(copy->getName(), "named");
    EXPECT_STREQ(copy->getText(), L"Caption");
    EXPECT_EQ(copy->getRelativeRect(), core::rect<s32>(5, 6, 70, 80));
    EXPECT_EQ(copy->getAlignRight(), EGUIA_SCALE);
    EXPECT_EQ(copy->getMaxSize(), core::dimension2d<s32>(300, 200));
    EXPECT_TRUE(copy->isTabStop());
    EXPECT_EQ(copy->getTabOrder(), 3);
    EXPECT_TRUE(copy->isNotClipped());
    EXPECT_TRUE(copy->isVisible());

    // An empty set: hidden, no limits, minimum raised to 1.
    io::IAttributes* empty = device->getFileSystem()->createEmptyAttributes();
    // MinSize is read from a position; (0, -3) is below 1 on both axes and is raised to (1, 1).
    empty->addPosition2d("MinSize", core::position2di(0, -3));
    copy->deserializeAttributes(empty, nullptr);
    // A missing Visible reads as false, so the copy that was visible is now hidden.
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getMinSize(), core::dimension2d<s32>(1, 1));
    EXPECT_EQ(copy->getAlignLeft(), EGUIA_UPPERLEFT);
    // No Rect in the set: the result matches an all-zero rectangle widened to the 1 by 1 minimum.
    EXPECT_EQ(copy->getRelativeRect(), core::rect<s32>(0, 0, 1, 1));
    // The sets are dropped before the device whose file system made them.
    empty->drop();
    out->drop();
    device->drop();
}
