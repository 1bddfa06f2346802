/*
 * Checks the base scene node through an empty node: its transform composition down the tree, its
 * changed and stale flags, its reference-counted child and animator ownership, its
 * case-insensitive searches, attribute round trips and cloning. It also checks the animator base
 * class's defaults and timeline handling. Most tests build small trees by hand. They drop the
 * test's own reference right after addChild, so the parent becomes the only owner. Updates are
 * driven explicitly through onAnimate, onUpdateTime or updateAbsolutePosition.
 */
#include "SceneTestDoubles.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/ITimelineController.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using tessim_test::CountingAnimator;

namespace
{
// Tolerance for results that pass through sin/cos rotation and matrix products.
const f32 kTol = 1e-5f;
} // namespace

TEST(SceneNode, NewNodeHasItsTranslationAndTheConstructionFlags)
{
    CEmptySceneNode* node = new CEmptySceneNode(7);
    node->setPosition(1, 2, 3);
    node->updateAbsolutePosition(false);
    EXPECT_EQ(node->getAbsolutePosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(node->getID(), 7);
    EXPECT_EQ(node->getType(), ESNT_EMPTY);
    EXPECT_EQ(ESNT_UNKNOWN, 0x6E6B6E75u);
    node->drop();

    CEmptySceneNode fresh(1);
    // The whole default flag word is pinned, so any change to the construction flags fails here.
    EXPECT_EQ(fresh.getFlags(), 0x191u);
}

TEST(SceneNode, SetPositionAloneKeepsTheRotationPart)
{
    CEmptySceneNode node;
    // With z = sin(0.25) and w = cos(0.25), this is a rotation of 0.5 radians about z.
    node.setRotation(core::quaternion(0, 0, std::sin(0.25f), std::cos(0.25f)));
    const core::matrix4 before = node.getRelativeTransformation();
    node.setPosition(5, 6, 7);
    const core::matrix4& after = node.getRelativeTransformation();
    // Entries 0 to 11 hold rotation and scale and must be untouched; the translation lands in 12
    // to 14.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(after[12], 5.f);
    EXPECT_EQ(after[14], 7.f);
}

TEST(SceneNode, ScaleWithinTheToleranceOfOneLeavesRowsUnscaled)
{
    struct Case
    {
        f32 sx;
        f32 expectedM0;
    } cases[] = {{1.0000005f, 1.f}, {1.01f, 1.01f}, {2.f, 2.f}};
    for (const Case& c : cases)
    {
        CEmptySceneNode node;
        node.setScale(core::vector3df(c.sx, 1, 1));
        EXPECT_EQ(node.getRelativeTransformation()[0], c.expectedM0) << c.sx;
    }
}

TEST(SceneNode, ChildFollowsItsParentAndSetRelativeTransformationAloneDoesNotRecompute)
{
    CEmptySceneNode* parent = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    parent->addChild(child);
    parent->setPosition(10, 0, 0);
    child->setPosition(0, 5, 0);
    // Animating the parent recomputes the child: (10,0,0) + (0,5,0) gives (10,5,0).
    parent->onAnimate(0);
    EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(10, 5, 0));

    core::matrix4 m;
    m.setTranslation(core::vector3df(1, 1, 1));
    // The relative position changes to (1,1,1), but nothing marks the node changed, so the next
    // update keeps the old absolute position.
    child->setRelativeTransformation(m);
    child->updateAbsolutePosition(false);
    EXPECT_EQ(child->getAbsolutePosition(), core::vector3df(10, 5, 0)); // nothing marked it changed
    EXPECT_EQ(child->getPosition(), core::vector3df(1, 1, 1));
    child->drop();
    parent->drop();
}

TEST(SceneNode, RotatedAndScaledParentComposesWithTheChild)
{
    CEmptySceneNode* parent = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    parent->addChild(child);
    // From here the parent holds the only reference; child stays valid while parent lives.
    child->drop();
    // 90 degrees about z: x goes to y.
    parent->setRotation(core::quaternion(0, 0, std::sin(core::PI / 4), std::cos(core::PI / 4)));
    parent->setScale(core::vector3df(2, 2, 2));
    parent->setPosition(1, 0, 0);
    child->setPosition(1, 0, 0);
    // Passing true carries the update to the child. Its local (1,0,0) is scaled by 2 to (2,0,0),
    // rotated to (0,±2,0) and offset by the parent's (1,0,0), giving (1,±2,0). fabs makes the
    // check independent of the sign convention.
    parent->updateAbsolutePosition(true);
    const core::vector3df p = child->getAbsolutePosition();
    EXPECT_NEAR(p.X, 1.f, kTol);
    EXPECT_NEAR(std::fabs(p.Y), 2.f, kTol);

    // setAbsoluteTransformation gives back a relative matrix that recombines to the given one.
    core::matrix4 wanted;
    wanted.setTranslation(core::vector3df(3, 4, 5));
    child->setAbsoluteTransformation(wanted);
    child->setPosition(child->getPosition()); // mark it changed so the parent product runs again
    child->updateAbsolutePosition(false);
    EXPECT_NEAR(child->getAbsolutePosition().X, 3.f, 1e-4f);
    EXPECT_NEAR(child->getAbsolutePosition().Y, 4.f, 1e-4f);
    EXPECT_NEAR(child->getAbsolutePosition().Z, 5.f, 1e-4f);
    // The parent's scale of 2 is divided out of the relative matrix, which leaves 0.5.
    EXPECT_NEAR(child->getScale().X, 0.5f, 1e-5f);
    parent->drop();
}

TEST(SceneNode, TransformedBoundingBoxIsTheUnitCubeMovedAndScaled)
{
    CEmptySceneNode node;
    node.setPosition(10, 0, 0);
    node.setScale(core::vector3df(2, 3, 4));
    node.updateAbsolutePosition(false);
    const core::aabbox3df& box = node.getTransformedBoundingBox();
    // With scale (2,3,4) the box spans ±2, ±3 and ±4; the x offset of 10 moves it to 8..12.
    EXPECT_EQ(box.MinEdge, core::vector3df(8, -3, -4));
    EXPECT_EQ(box.MaxEdge, core::vector3df(12, 3, 4));
    // Computing the transformed box clears the stale flag.
    EXPECT_EQ(node.getFlags() & ISceneNode::EF_BOX_STALE, 0u);
}

TEST(SceneNode, ParentClearsItsChangedFlagOnlyAfterTheChildrenAnimated)
{
    CEmptySceneNode* parent = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    parent->addChild(child);
    child->drop();
    parent->onAnimate(0);
    parent->setPosition(0, 7, 0);
    parent->onAnimate(16);
    // The child reached Y = 7 in the same call, so it saw the parent as changed before the parent
    // cleared its flag.
    EXPECT_EQ(child->getAbsolutePosition().Y, 7.f);
    EXPECT_EQ(parent->getFlags() & ISceneNode::EF_ABSOLUTE_CHANGED, 0u);
    parent->drop();
}

TEST(SceneNode, InvisibleNodeAnimatesNeitherItselfNorItsSubtree)
{
    CEmptySceneNode* parent = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    parent->addChild(child);
    child->drop();
    CountingAnimator* a = new CountingAnimator;
    CountingAnimator* b = new CountingAnimator;
    parent->addAnimator(a);
    child->addAnimator(b);
    parent->setVisible(false);
    // While the parent is hidden, neither call reaches the parent's animator or the child's.
    parent->onAnimate(5);
    parent->onUpdateTime(5);
    EXPECT_EQ(a->animations + b->animations + a->timeUpdates + b->timeUpdates, 0);
    parent->setVisible(true);
    parent->onAnimate(5);
    parent->onUpdateTime(9);
    EXPECT_EQ(a->animations, 1);
    EXPECT_EQ(b->animations, 1);
    EXPECT_EQ(b->timeUpdates, 1);
    // onUpdateTime passes its time unchanged down to the child's animator.
    EXPECT_EQ(b->lastTime, 9u);
    parent->drop();
    a->drop();
    b->drop();
}

TEST(SceneNode, ChildrenAreHeldByExactlyOneReferenceAndMoveBetweenParents)
{
    CEmptySceneNode* a = new CEmptySceneNode;
    CEmptySceneNode* b = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    // A null child and the node itself are both ignored.
    a->addChild(nullptr);
    a->addChild(a);
    EXPECT_TRUE(a->getChildren().empty());
    a->addChild(child);
    // Two references: the test's own and the parent's. Moving the child to b keeps it at 2,
    // because a releases its reference as b takes one.
    EXPECT_EQ(child->getReferenceCount(), 2);
    b->addChild(child);
    EXPECT_EQ(child->getReferenceCount(), 2);
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_EQ(b->getChildren().size(), 1u);
    EXPECT_EQ(child->getParent(), b);
    // Removing from a node that is not the parent fails and changes nothing.
    EXPECT_FALSE(a->removeChild(child));
    EXPECT_TRUE(b->removeChild(child));
    EXPECT_EQ(child->getReferenceCount(), 1);
    EXPECT_EQ(child->getParent(), nullptr);
    b->addChild(child);
    child->drop();
    // After the drop above, b holds the last reference, so removeAll destroys the child.
    b->removeAll();
    EXPECT_TRUE(b->getChildren().empty());
    a->drop();
    b->drop();
}

TEST(SceneNode, DestroyingAParentReleasesItsSubtreeAndUnbindsAnimators)
{
    CEmptySceneNode* parent = new CEmptySceneNode;
    CEmptySceneNode* child = new CEmptySceneNode;
    parent->addChild(child);
    CountingAnimator* animator = new CountingAnimator;
    child->addAnimator(animator);
    child->addBindedAnimator(animator);
    child->addBindedAnimator(animator); // once only
    EXPECT_EQ(animator->binds, 1);
    // One reference each from the test, the animator list and the bound list; the repeated bind
    // adds none.
    EXPECT_EQ(animator->getReferenceCount(), 3);
    child->drop();
    parent->drop();
    // Destroying the child unbinds the animator twice and releases both node-held references,
    // leaving only the test's.
    EXPECT_EQ(animator->unbinds, 2);
    EXPECT_EQ(animator->getReferenceCount(), 1);
    animator->drop();
}

TEST(SceneNode, SearchesIgnoreCaseAndEmptyUidFindsTheStart)
{
    CEmptySceneNode* root = new CEmptySceneNode;
    CEmptySceneNode* a = new CEmptySceneNode;
    CEmptySceneNode* b = new CEmptySceneNode;
    a->setName("camera");
    b->setName("Board");
    root->addChild(a);
    a->addChild(b);
    a->drop();
    b->drop();
    EXPECT_EQ(root->getSceneNodeFromName("CAMERA"), a);
    EXPECT_EQ(root->getSceneNodeFromName("board"), b);
    EXPECT_EQ(root->getSceneNodeFromName("nothing"), nullptr);
    // An empty UID or scope ID returns the node the search starts from.
    EXPECT_EQ(root->getSceneNodeFromUID(""), root);
    EXPECT_EQ(a->getSceneNodeFromScopeID(""), a);
    root->drop();
}

TEST(SceneNode, AttributesOnlyCarryCameraOffsetAndLayerWithOptionFlagsTwo)
{
    for (int flags : {1, 2, 3})
    {
        CEmptySceneNode node;
        node.setCameraOffset(4.5f);
        node.setRenderingLayer(3);
        io::CAttributes out;
        io::SAttributeReadWriteOptions options;
        options.Flags = flags;
        node.serializeAttributes(&out, &options);
        // Only a Flags value of exactly 2 writes these entries; 3 also has that bit set but writes
        // none.
        EXPECT_EQ(out.existsAttribute("Camera Offset"), flags == 2);
        EXPECT_EQ(out.existsAttribute("Rendering Layer"), flags == 2);
    }
}

TEST(SceneNode, AttributesRoundTripEveryCullingValueAndTheBaseMembers)
{
    struct Case
    {
        u32 culling;
        const char* literal;
    } cases[] = {{EAC_OFF, "false"},
                 {EAC_BOX, "box"},
                 {EAC_FRUSTUM_BOX, "frustum_box"},
                 {EAC_FRUSTUM_SPHERE, "frustum_sphere"},
                 {EAC_FRUSTUM_BOX_3, "frustum_box_3"}};
    for (const Case& c : cases)
    {
        CEmptySceneNode source(12);
        source.setName("piece");
        source.setPosition(1, 2, 3);
        // (0, 0.6, 0, 0.8) has length 1 (0.36 + 0.64), so it should come back unchanged.
        source.setRotation(core::quaternion(0, 0.6f, 0, 0.8f));
        source.setScale(core::vector3df(2, 2, 2));
        source.setVisible(false);
        source.setIsDebugObject(true);
        source.setAutomaticCulling(c.culling);
        io::CAttributes attributes;
        source.serializeAttributes(&attributes, nullptr);
        EXPECT_STREQ(attributes.getEnum("AutomaticCulling"), c.literal);

        CEmptySceneNode copy;
        copy.deserializeAttributes(&attributes, nullptr);
        EXPECT_EQ(copy.getAutomaticCulling(), c.culling);
        EXPECT_STREQ(copy.getName(), "piece");
        EXPECT_EQ(copy.getID(), 12);
        EXPECT_EQ(copy.getPosition(), core::vector3df(1, 2, 3));
        EXPECT_EQ(copy.getRotation(), core::quaternion(0, 0.6f, 0, 0.8f));
        EXPECT_FALSE(copy.isVisible());
        EXPECT_TRUE(copy.isDebugObject());
        // Reading the attributes recomputes the absolute position with no separate update call.
        EXPECT_EQ(copy.getAbsolutePosition(), core::vector3df(1, 2, 3));
    }
}

TEST(SceneNode, UnknownCullingLiteralReadsAsNoCulling)
{
    io::CAttributes attributes;
    attributes.addString("AutomaticCulling", "sideways");
    CEmptySceneNode node;
    node.deserializeAttributes(&attributes, nullptr);
    // An unrecognised culling literal reads as all bits set.
    EXPECT_EQ(node.getAutomaticCulling(), static_cast<u32>(-1));
}

TEST(SceneNode, EulerRotationAttributeReadsAsAQuaternion)
{
    io::CAttributes attributes;
    // The rotation is read as Euler degrees: 90 about x gives (sin 45°, 0, 0, cos 45°).
    attributes.addVector3d("Rotation", core::vector3df(90, 0, 0));
    attributes.addVector3d("Scale", core::vector3df(1, 1, 1));
    CEmptySceneNode node;
    node.deserializeAttributes(&attributes, nullptr);
    const core::quaternion& q = node.getRotation();
    EXPECT_NEAR(q.X, std::sin(core::PI / 4), 1e-6f);
    EXPECT_NEAR(q.Y, 0.f, 1e-6f);
    EXPECT_NEAR(q.Z, 0.f, 1e-6f);
    EXPECT_NEAR(q.W, std::cos(core::PI / 4), 1e-6f);
}

TEST(SceneNode, CloneCopiesTheSubtreeAndAnimatorsWithoutParentOrManager)
{
    CEmptySceneNode* holder = new CEmptySceneNode;
    CEmptySceneNode* source = new CEmptySceneNode(3);
    holder->addChild(source);
    // holder keeps source alive once the test drops its reference.
    source->drop();
    source->setName("top");
    source->setPosition(4, 5, 6);
    source->setCameraOffset(9.f);
    CEmptySceneNode* child = new CEmptySceneNode(4);
    child->setName("below");
    source->addChild(child);
    child->drop();
    CountingAnimator* animator = new CountingAnimator;
    source->addAnimator(animator);
    animator->drop();

    // The copy has no parent and no manager, and it does not take the camera offset. Its animator
    // is a fresh object made by createClone, and the caller owns its single reference.
    ISceneNode* copy = source->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), ESNT_EMPTY);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getSceneManager(), nullptr);
    EXPECT_STREQ(copy->getName(), "top");
    EXPECT_EQ(copy->getID(), 3);
    EXPECT_EQ(copy->getAbsolutePosition(), source->getAbsolutePosition());
    EXPECT_EQ(copy->getCameraOffset(), 0.f);
    ASSERT_EQ(copy->getChildren().size(), 1u);
    EXPECT_STREQ(copy->getChildren().front().getName(), "below");
    ASSERT_EQ(copy->getAnimators().size(), 1u);
    EXPECT_NE(copy->getAnimators().front(), animator);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    copy->drop();
    holder->drop();
}

TEST(Animator, BaseAnswersItsDefaultsAndReplacesItsTimelineOnce)
{
    struct Timeline : ITimelineController
    {
        bool setClip(s32 i) override { return i == 1; }
        bool setClip(const char*) override { return true; }
        s32 getClipIndex(const char*) const override { return 4; }
    };
    CountingAnimator* animator = new CountingAnimator;
    EXPECT_EQ(animator->getType(), ESNAT_UNKNOWN);
    EXPECT_EQ(animator->getLength(), 0u);
    EXPECT_FALSE(animator->isEventReceiverEnabled());
    // With no timeline, selecting a clip fails and lookups give -1.
    EXPECT_FALSE(animator->setAnimationClip(1)); // no timeline: refused
    EXPECT_EQ(animator->getAnimationClipIndex("walk"), -1);

    Timeline* first = new Timeline;
    first->grab(); // the test's own look
    animator->setTimelineCtrl(first);
    first->drop();
    // Counting: new gives 1, grab 2, setTimelineCtrl 3, and the drop leaves 2, held by the test
    // and the animator.
    EXPECT_EQ(first->getReferenceCount(), 2);
    // Setting the same controller again leaves the count at 2.
    animator->setTimelineCtrl(first); // the same one stays alive
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_TRUE(animator->setAnimationClip(1));
    EXPECT_EQ(animator->getAnimationClipIndex("walk"), 4);
    // Clearing the controller releases the animator's reference.
    animator->setTimelineCtrl(nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(animator->getTimelineCtrl(), nullptr);
    first->drop();
    animator->drop();
}
