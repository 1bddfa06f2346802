/*
 * Tests one frame of the scene manager: update drives the animators by time, and drawAll registers
 * visible nodes into per-pass lists, culls them against the active camera, sorts each list and
 * draws them in a fixed pass order. The SceneFrame fixture owns a heap recording driver and a
 * manager built on it. Its add helper hangs recording nodes in the tree, and each node appends a
 * RenderRecord to the shared log when drawn. The names helper reads that log back in drawing
 * order, optionally for one pass only. Tests that swap the timer's real clock restore it before
 * returning.
 */
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using tessim_test::RecordingDriver;
using tessim_test::RecordingNode;
using tessim_test::RenderRecord;

namespace
{
// Never changes in the shown code, so the swapped-in clock stands still and only explicit time
// steps move the scene.
u32 fakeNow = 1000;
u32 fakeClock()
{
    return fakeNow;
}

class SceneFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new RecordingDriver;
        // The manager receives the driver pointer; TearDown drops the manager first so the driver
        // outlives it.
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
    }

    // The parent, or else the root, takes the node. After the drop the tree holds the only
    // reference, so the returned pointer is valid only while the node stays in the tree.
    RecordingNode* add(const char* name, int pass = ESNRP_SOLID, ISceneNode* parent = nullptr)
    {
        RecordingNode* node = new RecordingNode(name, &log, pass);
        (parent ? parent : smgr->getRootNode())->addChild(node);
        node->drop();
        return node;
    }

    // A camera at the origin looking down +z, active.
    CCameraSceneNode* addCamera()
    {
        CCameraSceneNode* camera =
            new CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        return camera;
    }

    // A negative pass means every pass; the order is always the order of drawing.
    std::vector<std::string> names(int pass = -1) const
    {
        std::vector<std::string> out;
        for (const RenderRecord& r : log)
            if (pass < 0 || r.pass == pass) out.push_back(r.name);
        return out;
    }

    RecordingDriver* driver;
    CSceneManager* smgr;
    std::vector<RenderRecord> log;
};
} // namespace

TEST_F(SceneFrame, UpdateTakesTheVirtualTimeOrAddsTheGivenMilliseconds)
{
    os::Timer::RealTimeSource previous = os::Timer::getRealTimeSource();
    // With a fixed real clock the virtual time cannot drift between the calls below.
    os::Timer::setRealTimeSource(fakeClock);
    // A small virtual time: the scene time is a float, exact in whole milliseconds only below 2^24.
    os::Timer::setTime(1000);
    os::Timer::tick();
    tessim_test::CountingAnimator* animator = new tessim_test::CountingAnimator;
    smgr->getRootNode()->addAnimator(animator);
    // A negative time step means: take the timer's virtual time.
    smgr->update(-123456.f, false);
    const u32 first = animator->lastTime;
    EXPECT_EQ(static_cast<u32>(smgr->getSceneTime()), os::Timer::getTime());
    smgr->update(-123456.f, false);
    EXPECT_EQ(animator->animations, 2);
    // The clock did not move, so a second update with a negative step gives the same time.
    EXPECT_EQ(animator->lastTime, first);
    smgr->update(16.f, false);
    // A positive step adds its milliseconds to the scene time: first + 16.
    EXPECT_EQ(animator->lastTime, first + 16);
    smgr->update(4.f, true);
    EXPECT_EQ(animator->timeUpdates, 1);
    // With true, the animator gets one time update but no new animation, so animations stays at 3
    // from the three earlier updates.
    EXPECT_EQ(animator->animations, 3);
    animator->drop();
    // Restores the clock so later tests see real time.
    os::Timer::setRealTimeSource(previous);
}

TEST_F(SceneFrame, PassesAreDrawnInTheirFixedOrderAndEmptiedAfterwards)
{
    add("shadow", ESNRP_SHADOW);
    add("transparent", ESNRP_TRANSPARENT);
    add("solid", ESNRP_SOLID);
    add("sky", ESNRP_SKY_BOX);
    add("light", ESNRP_LIGHT);
    addCamera();
    smgr->drawAll();
    // The nodes were added in a different order; the draw order depends on the pass alone.
    EXPECT_EQ(names(), (std::vector<std::string>{"light", "sky", "solid", "shadow", "transparent"}));
    EXPECT_EQ(log[2].pass, ESNRP_SOLID);
    // After drawAll no pass is current.
    EXPECT_EQ(smgr->getCurrentRenderPass(), ESNRP_NONE);
    // The camera pass loaded projection then view.
    ASSERT_GE(driver->transformCalls.size(), 2u);
    EXPECT_EQ(driver->transformCalls[0], video::ETS_PROJECTION);
    EXPECT_EQ(driver->transformCalls[1], video::ETS_VIEW);
    // Batching without flushes is on for the solid pass only.
    bool sawOn = false, sawOff = false;
    for (auto& o : driver->options)
        if (o.first == video::EDO_BATCH_NO_FLUSH) (o.second ? sawOn : sawOff) = true;
    EXPECT_TRUE(sawOn && sawOff);
    log.clear();
    smgr->drawAll();
    // Five again, not ten: the lists are emptied after each frame and filled again on the next.
    EXPECT_EQ(names().size(), 5u); // registered again from scratch, nothing left over
}

TEST_F(SceneFrame, CameraRegisteredTwiceIsDrawnOnceAndCountsAsRefused)
{
    addCamera();
    smgr->drawAll();
    // drawAll registers the camera, then the walk reaches it again under the root.
    EXPECT_EQ(smgr->getParameters()->getInt("calls"), 2);
    EXPECT_EQ(smgr->getParameters()->getInt("culled"), 1);
    int loads = 0;
    for (int s : driver->transformCalls)
        loads += s == video::ETS_PROJECTION;
    // The projection is loaded once even though the camera registered twice.
    EXPECT_EQ(loads, 1);
}

TEST_F(SceneFrame, RefusedPassAndCountsOfTheFrame)
{
    RecordingNode* node = add("odd", ESNRP_NONE);
    smgr->drawAll();
    // The node did register, but a request for ESNRP_NONE is refused, so nothing is drawn.
    EXPECT_EQ(node->registrations, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(smgr->getParameters()->getInt("calls"), 1);
    EXPECT_EQ(smgr->getParameters()->getInt("culled"), 1);
    // Stats is static and counts only entries actually drawn, so it stays at 0 here.
    EXPECT_EQ(CSceneManager::Stats.Calls, 0u);
}

TEST_F(SceneFrame, CullingByTypeAgainstTheActiveCamera)
{
    struct Case
    {
        u32 culling;
        core::vector3df position;
        bool drawn;
    } cases[] = {
        {EAC_FRUSTUM_SPHERE, core::vector3df(0, 0, -500), true}, // never tested
        {EAC_OFF, core::vector3df(0, 0, -500), true},
        {EAC_BOX, core::vector3df(0, 0, 50), true},
        {EAC_BOX, core::vector3df(0, 0, -500), false},         // outside the frustum's box
        {EAC_FRUSTUM_BOX, core::vector3df(0, 0, 4000), false}, // behind the far plane
        {EAC_FRUSTUM_BOX, core::vector3df(0, 0, 50), true},
        {EAC_FRUSTUM_BOX, core::vector3df(0, 0, 0.2f), true},    // touches the near plane
        {EAC_FRUSTUM_BOX_3, core::vector3df(0, 0, -0.5f), true}, // behind the near plane: not tested
        {EAC_FRUSTUM_BOX_3, core::vector3df(800, 0, 100), false},
        {static_cast<u32>(-1), core::vector3df(0, 0, -500), true},
    };
    addCamera();
    for (const Case& c : cases)
    {
        log.clear();
        RecordingNode* node = add("n");
        node->setAutomaticCulling(c.culling);
        node->setPosition(c.position);
        // Carries the new position into the absolute positions before the frame is culled.
        smgr->getRootNode()->updateAbsolutePosition(true);
        smgr->drawAll();
        EXPECT_EQ(log.size(), c.drawn ? 1u : 0u) << c.culling << " at z " << c.position.Z;
        // Each case runs with exactly one node in the tree.
        node->remove();
    }
    // Without an active camera nothing is culled.
    smgr->setActiveCamera(nullptr);
    EXPECT_FALSE(smgr->isCulled(core::aabbox3df(0, 0, -600, 1, 1, -500), EAC_BOX));
}

TEST_F(SceneFrame, InvisibleOrCulledNodeIsSkippedWithItsSubtree)
{
    RecordingNode* parent = add("parent");
    RecordingNode* child = add("child", ESNRP_SOLID, parent);
    parent->setVisible(false);
    smgr->drawAll();
    EXPECT_EQ(parent->registrations, 0);
    // An invisible parent stops the walk, so the child is not reached either.
    EXPECT_EQ(child->registrations, 0);
    parent->setVisible(true);
    // The parent registers but keeps the walk out of its children.
    parent->enterChildren = false;
    smgr->drawAll();
    EXPECT_EQ(parent->registrations, 1);
    EXPECT_EQ(child->registrations, 0);
}

TEST_F(SceneFrame, OnlyTheNearestLightsUpToTheDriverLimitAreDrawn)
{
    addCamera();
    driver->maxLights = 8;
    for (int i = 0; i < 10; ++i)
    {
        RecordingNode* light = add(("light" + std::to_string(i)).c_str(), ESNRP_LIGHT);
        // Lights sit at z 100, 90, ... 10. With a limit of 8, the two farthest (light0 at 100 and
        // light1 at 90) are left out, and the rest are drawn nearest first, from light9 to light2.
        light->setPosition(0, 0, static_cast<f32>(100 - 10 * i)); // light9 is nearest
    }
    smgr->getRootNode()->updateAbsolutePosition(true);
    smgr->drawAll();
    std::vector<std::string> drawn = names(ESNRP_LIGHT);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn.front(), "light9");
    EXPECT_EQ(drawn.back(), "light2");
}

TEST_F(SceneFrame, LightWithALargeBoxSortsNearerThanASmallOneAtTheSamePlace)
{
    RecordingNode* small = add("small", ESNRP_LIGHT);
    RecordingNode* large = add("large", ESNRP_LIGHT);
    small->setPosition(0, 0, 20);
    large->setPosition(0, 0, 20);
    // Both lights share a position; only the box differs, and the larger box is expected to come
    // first.
    large->box = core::aabbox3df(-10, -10, -10, 10, 10, 10);
    smgr->getRootNode()->updateAbsolutePosition(true);
    smgr->drawAll();
    EXPECT_EQ(names(), (std::vector<std::string>{"large", "small"}));
}

TEST_F(SceneFrame, TransparentEntriesAreDrawnFarToNearWithTheCameraOffset)
{
    RecordingNode* near = add("near", ESNRP_TRANSPARENT);
    RecordingNode* far = add("far", ESNRP_TRANSPARENT);
    RecordingNode* lifted = add("lifted", ESNRP_TRANSPARENT);
    RecordingNode* front = add("front", ESNRP_TRANSPARENT);
    near->setPosition(0, 0, 5);
    far->setPosition(0, 0, 20);
    lifted->setPosition(0, 0, 6);
    lifted->setCameraOffset(100.f); // 36 + 100 lies beyond 10^2 = 100
    front->setPosition(0, 0, 1);
    // Squared distances are near 25, lifted 136, far 400 and front 1. Far to near gives far,
    // lifted, near, and front goes before all of them because of its key.
    front->sortKey = 3; // a larger key comes first whatever the distance
    smgr->getRootNode()->updateAbsolutePosition(true);
    smgr->drawAll();
    EXPECT_EQ(names(), (std::vector<std::string>{"front", "far", "lifted", "near"}));
    EXPECT_EQ(log[0].sortKey, 3);
}

TEST_F(SceneFrame, SolidOrderByKeyThenMaterialThenVertexCount)
{
    boost::intrusive_ptr<video::CMaterial> plain =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
    ASSERT_TRUE(plain);
    RecordingNode* a = add("a");
    RecordingNode* b = add("b");
    RecordingNode* keyed = add("keyed");
    RecordingNode* bigMesh = add("bigMesh");
    RecordingNode* smallMesh = add("smallMesh");
    // The largest key goes first, before any material grouping.
    keyed->sortKey = 5;
    bigMesh->material = plain;
    bigMesh->vertexCount = 500;
    smallMesh->material = plain;
    smallMesh->vertexCount = 20;
    smgr->drawAll();
    std::vector<std::string> drawn = names();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], "keyed");
    // No material before material; among those without, the lower node address first.
    const bool aFirst = a < b;
    EXPECT_EQ(drawn[1], aFirst ? "a" : "b");
    EXPECT_EQ(drawn[2], aFirst ? "b" : "a");
    // With the same material, the 20-vertex node goes before the 500-vertex node.
    EXPECT_EQ(drawn[3], "smallMesh");
    EXPECT_EQ(drawn[4], "bigMesh");
}

// Materials that differ only in their render state (here depth testing) do not take turns: every switch
// between them is a change of GL state for the driver.
TEST_F(SceneFrame, SolidMaterialsThatDifferOnlyInRenderStateAreDrawnInGroups)
{
    boost::intrusive_ptr<video::CMaterial> materials[2] = {
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED),
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_NO_DEPTH)};
    ASSERT_TRUE(materials[0] && materials[1]);
    const int nodes = 40;
    for (int i = 0; i < nodes; ++i)
    {
        RecordingNode* node = add(i % 2 ? "noDepth" : "depth");
        // The two materials alternate in the tree, so unsorted drawing would switch 39 times.
        node->material = materials[i % 2];
    }
    // A second frame checks that grouping holds again when the lists are filled anew.
    for (int frame = 0; frame < 2; ++frame)
    {
        log.clear();
        smgr->drawAll();
        const std::vector<std::string> drawn = names();
        ASSERT_EQ(drawn.size(), static_cast<size_t>(nodes));
        int switches = 0;
        for (size_t i = 1; i < drawn.size(); ++i)
            switches += drawn[i] != drawn[i - 1];
        // One switch means all of one material, then all of the other.
        EXPECT_EQ(switches, 1) << "frame " << frame;
    }
}

TEST_F(SceneFrame, AutomaticPassFollowsTheMaterialsBlending)
{
    boost::intrusive_ptr<video::CMaterial> opaque =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
    boost::intrusive_ptr<video::CMaterial> blended =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    ASSERT_TRUE(opaque && blended);
    add("none", ESNRP_AUTOMATIC);
    add("opaque", ESNRP_AUTOMATIC)->material = opaque;
    add("blended", ESNRP_AUTOMATIC)->material = blended;
    smgr->drawAll();
    // A node without a material goes to the solid pass; a blending material sends a node to the
    // transparent pass.
    EXPECT_EQ(names(ESNRP_SOLID), (std::vector<std::string>{"none", "opaque"}));
    EXPECT_EQ(names(ESNRP_TRANSPARENT), (std::vector<std::string>{"blended"}));
    // The pass list released its reference after the frame.
    EXPECT_EQ(opaque->getReferenceCount(), 2); // the test and the node: the list let go of its own
}

TEST_F(SceneFrame, CurrentRenderedNodeIsTheEntryBeingDrawn)
{
    RecordingNode* node = add("solid");
    // Outside drawing there is no current node.
    EXPECT_EQ(smgr->getCurrentRenderedNode(), nullptr);
    smgr->drawAll();
    // While the node was being drawn, the manager reported it as the current node.
    EXPECT_TRUE(node->currentWasSelf);
    EXPECT_EQ(smgr->getCurrentRenderedNode(nullptr, nullptr), nullptr);
}

TEST_F(SceneFrame, NodeQueuedForDeletionDuringUpdateIsDrawnThenLeaves)
{
    struct Deleter : tessim_test::CountingAnimator
    {
        void animateNode(ISceneNode* node, u32) override
        {
            // Queues the node during update; removal waits for drawAll.
            node->getSceneManager()->addToDeletionQueue(node);
        }
    };
    RecordingNode* doomed = add("doomed");
    Deleter* deleter = new Deleter;
    doomed->addAnimator(deleter);
    deleter->drop();
    smgr->update(16.f, false);
    // Still in the tree after update.
    EXPECT_EQ(smgr->getRootNode()->getChildren().size(), 1u);
    smgr->drawAll();
    // The queued node is still drawn in that frame and is removed afterwards.
    EXPECT_EQ(names(), (std::vector<std::string>{"doomed"}));
    EXPECT_TRUE(smgr->getRootNode()->getChildren().empty());
    smgr->addToDeletionQueue(nullptr); // ignored
}

TEST_F(SceneFrame, WalkFromAStartInNoListDoesNothingAndSaysSo)
{
    tessim_test::RecordingLogger logger;
    RecordingNode* loose = new RecordingNode("loose", &log);
    // The node is in no tree, so the walk registers nothing and logs that the start is in no list.
    smgr->registerSceneNodes(loose);
    EXPECT_EQ(loose->registrations, 0);
    EXPECT_TRUE(logger.contains("in no list"));
    loose->drop();

    // A start inside the tree covers only its own subtree.
    RecordingNode* a = add("a");
    RecordingNode* a1 = add("a1", ESNRP_SOLID, a);
    RecordingNode* b = add("b");
    // Starting at a reaches a and a1, but not its sibling b.
    smgr->drawAll(a);
    EXPECT_EQ(a->registrations + a1->registrations, 2);
    EXPECT_EQ(b->registrations, 0);
}

TEST_F(SceneFrame, NoDriverMeansNoDrawingAtAll)
{
    CSceneManager* bare = new CSceneManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    RecordingNode* node = new RecordingNode("n", &log);
    bare->getRootNode()->addChild(node);
    node->drop();
    // With no driver, drawAll returns before registering anything.
    bare->drawAll();
    EXPECT_EQ(node->registrations, 0);
    bare->drop();
}

TEST_F(SceneFrame, RootAttributesAreTheManagersAndClearKeepsTheRoot)
{
    smgr->getRootNode()->setName("world");
    smgr->setAmbientLight(video::SColorf(0.5f, 0.25f, 0.125f, 1.f));
    io::CAttributes attributes;
    smgr->getRootNode()->serializeAttributes(&attributes, nullptr);
    // Three attributes, with AmbientLight third; the test reads it back by index.
    ASSERT_EQ(attributes.getAttributeCount(), 3);
    EXPECT_STREQ(attributes.getAttributeName(2), "AmbientLight");
    smgr->setAmbientLight(video::SColorf());
    smgr->getRootNode()->setPosition(5, 5, 5);
    // Reading the attributes brings the ambient colour back, and the root's absolute position is
    // expected to stay at the origin.
    smgr->getRootNode()->deserializeAttributes(&attributes, nullptr);
    EXPECT_FLOAT_EQ(smgr->getAmbientLight().g, 0.25f);
    EXPECT_EQ(smgr->getRootNode()->getAbsolutePosition(), core::vector3df(0, 0, 0));
    add("x");
    // clear removes the children but keeps the root with its name and type.
    smgr->clear();
    EXPECT_TRUE(smgr->getRootNode()->getChildren().empty());
    EXPECT_STREQ(smgr->getRootNode()->getName(), "world");
    EXPECT_EQ(smgr->getRootNode()->getType(), ESNT_SCENE_MANAGER);
    ISceneNode* copy = smgr->getRootNode()->clone();
    // The root's clone is a plain empty node, not a scene manager node.
    EXPECT_EQ(copy->getType(), ESNT_EMPTY);
    copy->drop();
    // The root never becomes another node's child.
    RecordingNode* other = add("other");
    // The call is refused: the root gets no parent and other gets no child.
    other->addChild(smgr->getRootNode());
    EXPECT_EQ(smgr->getRootNode()->getParent(), nullptr);
    EXPECT_TRUE(other->getChildren().empty());
}
