// The motion, deletion and collision-response animators, driven with explicit times.
#include "SceneTestDoubles.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneNodeAnimators.h"
#include "ostrel/scene/CTriangleSelector.h"
#include "ostrel/scene/ISceneNodeAnimatorFactory.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// Copies an initializer list into the engine's vector type that the animators take.
core::vector<vector3df> points(std::initializer_list<vector3df> list)
{
    core::vector<vector3df> out;
    for (const vector3df& p : list)
        out.push_back(p);
    return out;
}

struct Node
{
    // Holds the single reference to a fresh empty node and drops it when the wrapper goes out of
    // scope.
    Node() : node(new CEmptySceneNode(-1)) {}
    ~Node() { node->drop(); }
    CEmptySceneNode* operator->() const { return node; }
    CEmptySceneNode* node;
};
} // namespace

TEST(MotionAnimators, FollowSplinePassesThroughItsPointsWhateverTheTightness)
{
    const core::vector<vector3df> three =
        points({vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(10, 10, 5)});
    for (const f32 tightness : {0.f, 0.5f, 2.f})
    {
        CSceneNodeAnimatorFollowSpline* spline =
            new CSceneNodeAnimatorFollowSpline(500, three, 1.f, tightness);
        Node node;
        // The expectations put one point per 1000 ms after the start of 500 at speed 1: 1500 gives
        // index 1 and 2500 gives index 2.
        spline->animateNode(node.node, 1500);
        EXPECT_TRUE(node->getPosition().equals(three[1], 1e-5f)) << tightness;
        spline->animateNode(node.node, 2500);
        EXPECT_TRUE(node->getPosition().equals(three[2], 1e-5f)) << tightness;
        // 3500 is a third step and wraps back to the first point, so the path is closed.
        spline->animateNode(node.node, 3500);
        EXPECT_TRUE(node->getPosition().equals(three[0], 1e-5f)) << "closed path, " << tightness;
        // 1000 is halfway between points 0 and 1, so the position must be off the point.
        spline->animateNode(node.node, 1000);
        EXPECT_FALSE(node->getPosition().equals(three[0], 1e-3f)) << "between points";
        spline->drop();
    }

    Node node;
    node->setPosition(vector3df(3, 3, 3));
    CSceneNodeAnimatorFollowSpline* none = new CSceneNodeAnimatorFollowSpline(0, core::vector<vector3df>());
    // An empty spline leaves the position as it was.
    none->animateNode(node.node, 700);
    EXPECT_EQ(node->getPosition(), vector3df(3, 3, 3));
    none->drop();
    CSceneNodeAnimatorFollowSpline* one = new CSceneNodeAnimatorFollowSpline(0, points({vector3df(1, 2, 3)}));
    // A single point puts the node on that point at any time.
    one->animateNode(node.node, 700);
    EXPECT_EQ(node->getPosition(), vector3df(1, 2, 3));
    one->drop();
}

TEST(MotionAnimators, FollowSplinePointsUseNamesEndingInTheirNumber)
{
    CSceneNodeAnimatorFollowSpline* spline = new CSceneNodeAnimatorFollowSpline(
        0, points({vector3df(1, 0, 0), vector3df(2, 0, 0), vector3df(3, 0, 0)}), 2.f, 0.25f);
    io::CAttributes attributes;
    spline->serializeAttributes(&attributes, nullptr);
    // The name ends in the raw byte of the 1-based index, not its decimal digit, so "Point1" is
    // absent.
    EXPECT_TRUE(attributes.existsAttribute("Point\x01"));
    EXPECT_TRUE(attributes.existsAttribute("Point\x03"));
    EXPECT_FALSE(attributes.existsAttribute("Point1"));
    EXPECT_FALSE(attributes.existsAttribute("Point\x04"));

    // Editor form: one more (0, 0, 0) point, dropped again when read in that form.
    io::SAttributeReadWriteOptions editor;
    editor.Flags = 2;
    io::CAttributes editing;
    spline->serializeAttributes(&editing, &editor);
    EXPECT_TRUE(editing.existsAttribute("Point\x04"));
    CSceneNodeAnimatorFollowSpline* back = new CSceneNodeAnimatorFollowSpline(0, core::vector<vector3df>());
    // Read back with the same options, the extra point is dropped again, leaving 3.
    back->deserializeAttributes(&editing, &editor);
    EXPECT_EQ(back->getPoints().size(), 3u);

    // Reading stops at the first missing number.
    attributes.addVector3d("Point\x05", vector3df(9, 9, 9));
    // With no fourth point, reading stops before the fifth, so the count stays at 3.
    back->deserializeAttributes(&attributes, nullptr);
    EXPECT_EQ(back->getPoints().size(), 3u);
    back->drop();
    spline->drop();
}

TEST(MotionAnimators, FlyCircleStaysInThePlaneOfItsAxis)
{
    CSceneNodeAnimatorFlyCircle* circle =
        new CSceneNodeAnimatorFlyCircle(100, vector3df(1, 2, 3), 5.f, 0.001f, vector3df(0, 4, 0));
    Node node;
    for (u32 t : {100u, 900u, 2600u, 4000u})
    {
        circle->animateNode(node.node, t);
        EXPECT_NEAR(node->getPosition().Y, 2.f, 1e-5f);
        EXPECT_NEAR(node->getPosition().getDistanceFrom(vector3df(1, 2, 3)), 5.f, 1e-4f);
    }

    // An axis read as zero becomes the y axis.
    io::CAttributes attributes;
    attributes.addVector3d("Center", vector3df(0, 7, 0));
    attributes.addFloat("Radius", 2.f);
    attributes.addFloat("Speed", 0.002f);
    attributes.addVector3d("Direction", vector3df(0, 0, 0));
    circle->deserializeAttributes(&attributes, nullptr);
    circle->animateNode(node.node, 1234);
    // The node stays in the plane y = 7 of the new centre.
    EXPECT_NEAR(node->getPosition().Y, 7.f, 1e-5f);
    EXPECT_NEAR(node->getPosition().getDistanceFrom(vector3df(0, 7, 0)), 2.f, 1e-4f);
    circle->drop();
}

TEST(MotionAnimators, FlyStraightStopsAtTheEndOrStartsOver)
{
    Node node;
    CSceneNodeAnimatorFlyStraight* once =
        new CSceneNodeAnimatorFlyStraight(vector3df(0, 0, 0), vector3df(10, 0, 0), 1000, false, 100);
    // 500 of the 1000 ms have passed since the start at 100, which puts the node halfway at x = 5.
    once->animateNode(node.node, 600);
    EXPECT_TRUE(node->getPosition().equals(vector3df(5, 0, 0), 1e-4f));
    // Without looping, any time at or past the end holds the end point.
    for (u32 t : {1100u, 5000u})
    {
        once->animateNode(node.node, t);
        EXPECT_EQ(node->getPosition(), vector3df(10, 0, 0));
    }
    CSceneNodeAnimatorFlyStraight* loop =
        new CSceneNodeAnimatorFlyStraight(vector3df(0, 0, 0), vector3df(10, 0, 0), 1000, true, 100);
    // With looping, 1000 ms elapsed wraps to the start.
    loop->animateNode(node.node, 1100);
    EXPECT_TRUE(node->getPosition().equals(vector3df(0, 0, 0), 1e-4f));
    // 1250 ms elapsed leaves 250 ms after the wrap, a quarter of the way: x = 2.5.
    loop->animateNode(node.node, 1350);
    EXPECT_TRUE(node->getPosition().equals(vector3df(2.5f, 0, 0), 1e-4f));

    // A way of no time neither divides by zero nor leaves the line.
    CSceneNodeAnimatorFlyStraight* instant =
        new CSceneNodeAnimatorFlyStraight(vector3df(0, 0, 0), vector3df(10, 0, 0), 0, true, 0);
    // A duration of 0 holds the start point.
    instant->animateNode(node.node, 50);
    EXPECT_EQ(node->getPosition(), vector3df(0, 0, 0));
    instant->drop();
    loop->drop();
    once->drop();
}

TEST(MotionAnimators, RotationAddsItsTurnPerTenMilliseconds)
{
    Node node;
    CSceneNodeAnimatorRotation* rotation = new CSceneNodeAnimatorRotation(0, core::quaternion(0.1f, 0, 0, 0));
    rotation->animateNode(node.node, 0);
    EXPECT_EQ(node->getRotation(), core::quaternion(0, 0, 0, 1)) << "same time: nothing";
    // 20 ms after the start is two 10 ms steps, so X reaches twice 0.1.
    rotation->animateNode(node.node, 20);
    EXPECT_NEAR(node->getRotation().X, 0.2f, 1e-6f);
    rotation->drop();
}

TEST(MotionAnimators, DeletionQueuesTheNodeAfterItsTimeUnlessEditing)
{
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
    ISceneNode* node = smgr->addSceneNode("empty", smgr->getRootNode());
    ISceneNodeAnimator* deletion =
        smgr->getSceneNodeAnimatorFactory(0)->createSceneNodeAnimator("deletion", node);
    ASSERT_NE(deletion, nullptr);
    deletion->drop();
    CSceneNodeAnimatorDelete* later = new CSceneNodeAnimatorDelete(smgr, 1000);

    smgr->getParameters()->addBool("OSTREL_Editor", true);
    // While the editor flag is set, even a time well past the end does not queue the node.
    later->animateNode(node, 5000);
    smgr->clearDeletionList();
    EXPECT_EQ(smgr->getRootNode()->getChildren().size(), 1u) << "editing: kept";

    smgr->getParameters()->setAttribute("OSTREL_Editor", false);
    // Exactly 1000 is not past the time yet.
    later->animateNode(node, 1000);
    smgr->clearDeletionList();
    EXPECT_EQ(smgr->getRootNode()->getChildren().size(), 1u) << "not yet: the time must be passed";
    later->animateNode(node, 1001);
    // A second call past the time still ends, after one clearing, with the node gone and the tree
    // empty.
    later->animateNode(node, 1002);
    smgr->clearDeletionList();
    EXPECT_TRUE(smgr->getRootNode()->getChildren().empty());
    later->drop();
    smgr->drop();
}

TEST(MotionAnimators, FactoryMakesEveryTypeByNameAndAddsItToTheTarget)
{
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
    ISceneNode* node = smgr->addSceneNode("empty", smgr->getRootNode());
    ISceneNodeAnimatorFactory* factory = smgr->getSceneNodeAnimatorFactory(0);
    for (u32 i = 0; i < factory->getCreatableSceneNodeAnimatorTypeCount(); ++i)
    {
        const char* name = factory->getCreateableSceneNodeAnimatorTypeName(i);
        ISceneNodeAnimator* animator = factory->createSceneNodeAnimator(name, node);
        ASSERT_NE(animator, nullptr) << name;
        // The index in the factory equals the animator's enum value.
        EXPECT_EQ(animator->getType(), static_cast<E_SCENE_NODE_ANIMATOR_TYPE>(i)) << name;
        EXPECT_EQ(animator->getReferenceCount(), 2) << "the caller's and the node's";
        ISceneNodeAnimator* clone = animator->createClone();
        ASSERT_NE(clone, nullptr) << name;
        EXPECT_EQ(clone->getType(), animator->getType());
        clone->drop();
        animator->drop();
    }
    // One animator of each of the 9 types is now attached.
    EXPECT_EQ(node->getAnimators().size(), 9u);
    smgr->drop();
}

namespace
{
// A camera-like setup for the collision response: a manager, a floor and a node above it.
class CollisionResponse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr);
        core::vector<core::triangle3df> floor;
        // Two triangles form a 200 by 200 floor at y = 0.
        floor.push_back(
            core::triangle3df(vector3df(-100, 0, -100), vector3df(100, 0, -100), vector3df(-100, 0, 100)));
        floor.push_back(
            core::triangle3df(vector3df(100, 0, -100), vector3df(100, 0, 100), vector3df(-100, 0, 100)));
        // Owned by the fixture; TearDown drops it before the manager.
        world = new CTriangleSelector(floor, nullptr);
    }
    void TearDown() override
    {
        world->drop();
        smgr->drop();
    }
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = nullptr;
    CTriangleSelector* world = nullptr;
};
} // namespace

TEST_F(CollisionResponse, WithoutAWorldOrMovementNothingHappens)
{
    ISceneNode* node = smgr->addSceneNode("empty", smgr->getRootNode());
    node->setPosition(vector3df(0, 10, 0));
    CSceneNodeAnimatorCollisionResponse* response = new CSceneNodeAnimatorCollisionResponse(
        smgr, nullptr, node, vector3df(1, 1, 1), vector3df(0, -100, 0), vector3df(0, 0, 0), 0.0005f);
    response->animateNode(node, 100);
    response->animateNode(node, 200);
    EXPECT_EQ(node->getPosition(), vector3df(0, 10, 0)) << "no world";

    response->setWorld(world);
    response->setGravity(vector3df(0, 0, 0));
    // With a world but no gravity and no move since the last step, nothing changes.
    response->animateNode(node, 300);
    EXPECT_EQ(node->getPosition(), vector3df(0, 10, 0)) << "no move, no gravity";
    response->drop();
}

TEST_F(CollisionResponse, GravityPullsTheNodeDownOntoTheWorldAndFallingIsTracked)
{
    ISceneNode* node = smgr->addSceneNode("empty", smgr->getRootNode());
    node->setPosition(vector3df(0, 3, 0));
    CSceneNodeAnimatorCollisionResponse* response = new CSceneNodeAnimatorCollisionResponse(
        smgr, world, nullptr, vector3df(1, 1, 1), vector3df(0, -1000, 0), vector3df(0, 0, 0), 0.0005f);
    // The gravity of -1000 given is divided by 1000.
    EXPECT_FLOAT_EQ(response->getGravity().Y, -1.f) << "stored per millisecond";
    response->animateNode(node, 0);
    EXPECT_EQ(node->getPosition(), vector3df(0, 3, 0)) << "the first step only takes the node";
    response->animateNode(node, 16);
    EXPECT_NEAR(node->getPosition().Y, 2.f, 1e-4f) << "one step of gravity, nothing hit";
    EXPECT_TRUE(response->isFalling());
    for (u32 t = 32; t < 400; t += 16)
        response->animateNode(node, t);
    // With a radius of 1, resting on the floor at y = 0 puts the node at y = 1.
    EXPECT_NEAR(node->getPosition().Y, 1.f, 0.01f) << "resting on the floor";
    EXPECT_FALSE(response->isFalling());

    // A sideways move at resting height is kept by the collision step.
    node->setPosition(vector3df(5, 1.0005f, 0));
    response->animateNode(node, 416);
    EXPECT_NEAR(node->getPosition().X, 5.f, 1e-3f) << "a move along the floor is kept";
    // Lifting the node to y = 50 leaves nothing below it, so it is falling.
    node->setPosition(vector3df(5, 50, 0));
    response->animateNode(node, 432);
    EXPECT_TRUE(response->isFalling()) << "nothing below after the jump";
    response->animateNode(node, 448);
    EXPECT_NEAR(node->getPosition().Y, 1.f, 0.01f) << "the fall grows with time fallen times frame time";
    node->setPosition(vector3df(5, 50, 0));
    response->animateNode(node, 464);
    EXPECT_TRUE(response->isFalling());
    response->setWorld(world);
    // setWorld also resets the falling state, even with the same world.
    EXPECT_FALSE(response->isFalling()) << "a new world clears the fall";
    response->drop();
}

TEST_F(CollisionResponse, ACorrectedCameraTakesItsTargetAlong)
{
    for (const bool animateTarget : {true, false})
    {
        CCameraSceneNode* camera = new CCameraSceneNode(-1, vector3df(0, 3, 0), vector3df(0, 3, 10));
        CSceneNodeAnimatorCollisionResponse* response = new CSceneNodeAnimatorCollisionResponse(
            smgr, world, camera, vector3df(1, 1, 1), vector3df(0, 0, 0), vector3df(0, 0, 0), 0.0005f);
        io::CAttributes attributes;
        response->serializeAttributes(&attributes, nullptr);
        // Following the target is on by default, as the serialized value shows.
        EXPECT_TRUE(attributes.getBool("AnimateCameraTarget"));
        attributes.setAttribute("AnimateCameraTarget", animateTarget);
        response->deserializeAttributes(&attributes, nullptr);

        // A move down into the floor is stopped half a unit higher than asked.
        camera->setPosition(vector3df(0, 0.5f, 0));
        // The camera was asked to move to y 0.5, inside its radius of 1 from the floor, and is
        // pushed back up to about y 1.
        response->animateNode(camera, 16);
        const vector3df correction = camera->getPosition() - vector3df(0, 0.5f, 0);
        EXPECT_NEAR(correction.Y, 0.5f, 0.01f);
        const vector3df expectedTarget =
            vector3df(0, 3, 10) + (animateTarget ? correction : vector3df(0, 0, 0));
        EXPECT_TRUE(camera->getTarget().equals(expectedTarget, 1e-4f)) << animateTarget;
        response->drop();
        camera->drop();
    }
}
