// The animated mesh node's frame arithmetic, passes and shadow child against a recording driver.
#include "SceneNodeDoubles.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CShadowVolumeSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Records how many times the end callback fired and the node it was handed, so the end-callback
// test can count calls per step and check which node reported.
class CountingEnd : public IAnimationEndCallBack
{
public:
    void animationEnded(IAnimatedMeshSceneNode* node) override
    {
        ++calls;
        last = node;
    }
    int calls = 0;
    IAnimatedMeshSceneNode* last = nullptr;
};

// Each test gets a fresh recording driver and scene manager. It also gets two material instances,
// which the animated() helper hands out by kind letter.
class AnimatedMeshNode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timer is shared global state. Pinning it at 0 makes the loop begin times, which
        // setFrameLoop takes from the clock, start at 0, so the times given to onAnimate can be
        // read as milliseconds since the loop began.
        os::Timer::setTime(0);
        driver = new tessim_test::DrawListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        // The manager takes the driver in its constructor, so the driver's back-pointer to the
        // manager can only be set afterwards.
        driver->smgr = smgr;
        opaque = driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
        blended =
            driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    }
    void TearDown() override
    {
        // The materials came from the driver's renderer manager, so their references are released
        // before the manager and driver are dropped.
        opaque = nullptr;
        blended = nullptr;
        smgr->drop();
        driver->drop();
        // This resets the clock again, so a time set inside a test, such as 1000 in
        // FrameLoopClampsAndSwaps, does not carry into the next test.
        os::Timer::setTime(0);
    }

    // `frames` frames, each a mesh whose buffer i has the material kinds[i] ('s' solid, 't' blended).
    boost::intrusive_ptr<SAnimatedMesh> animated(u32 frames, const char* kinds = "s")
    {
        boost::intrusive_ptr<SAnimatedMesh> mesh(new SAnimatedMesh);
        for (u32 f = 0; f < frames; ++f)
        {
            // Every frame is a separate CMesh with its own buffers. This lets the draw test tell
            // from a buffer pointer which frame was drawn.
            boost::intrusive_ptr<CMesh> frame(new CMesh);
            for (const char* k = kinds; *k; ++k)
                frame->addMeshBuffer(new SMeshBuffer, *k == 't' ? blended : opaque);
            mesh->addFrame(frame);
        }
        return mesh;
    }
    // addChild gives the root a reference and drop releases the creation one. The scene then owns
    // the node, and the returned raw pointer stays valid until TearDown drops the manager.
    CAnimatedMeshSceneNode* attach(CAnimatedMeshSceneNode* node)
    {
        smgr->getRootNode()->addChild(node);
        node->drop();
        return node;
    }

    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
    boost::intrusive_ptr<video::CMaterial> opaque, blended;
};
} // namespace

TEST_F(AnimatedMeshNode, FrameArithmetic)
{
    // Eleven frames: loop 0..10 at the default 25 frames a second.
    CAnimatedMeshSceneNode* node = attach(new CAnimatedMeshSceneNode(animated(11)));
    EXPECT_EQ(node->getStartFrame(), 0);
    // Eleven frames give an end frame of 10. At 25 frames a second the speed is 0.025 frames per
    // ms, so the ten-frame loop lasts 400 ms.
    EXPECT_EQ(node->getEndFrame(), 10);
    node->onAnimate(1000);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 5.f); // 0.025 x (1000 mod 400)
    node->onAnimate(399);
    // 399 ms × 0.025 = 9.975, just short of wrapping back to 0.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 9.975f);

    // A negative speed runs down from the end frame.
    node->setAnimationSpeed(-25.f);
    node->setFrameLoop(0, 10); // restarts at time 0
    node->onAnimate(100);
    // A speed of -25 gives -0.025 per ms, and 100 ms give 2.5 frames counted down from end frame
    // 10, which is 7.5.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 10.f - 2.5f);

    // Speed 0 freezes the start frame; so does a loop of one frame.
    node->setAnimationSpeed(0);
    node->onAnimate(12345);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 0.f);
    node->setAnimationSpeed(25);
    node->setFrameLoop(4, 4);
    node->onAnimate(777);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 4.f);

    // A speed so fast that the loop lasts under a millisecond does not divide by zero.
    node->setFrameLoop(0, 1);
    // A speed of 5000 is 5 frames per ms, so the two-frame loop lasts 0.2 ms. The expected result
    // is the start frame, not a crash.
    node->setAnimationSpeed(5000.f);
    node->onAnimate(50);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 0.f);
}

TEST_F(AnimatedMeshNode, FrameLoopClampsAndSwaps)
{
    CAnimatedMeshSceneNode* node = attach(new CAnimatedMeshSceneNode(animated(6)));
    struct Case
    {
        s32 begin, end, start, finish;
    } cases[] = {{8, 3, 3, 5}, {-4, 2, 0, 2}, {2, 4, 2, 4}, {9, 9, 5, 5}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(node->setFrameLoop(c.begin, c.end));
        EXPECT_EQ(node->getStartFrame(), c.start);
        EXPECT_EQ(node->getEndFrame(), c.finish);
        EXPECT_FLOAT_EQ(node->getFrameNr(), static_cast<f32>(c.start));
    }
    // Jumping to a frame clamps into the loop and moves the begin time so the clock carries on there.
    node->setFrameLoop(0, 5);
    // The clock is set to 1000 before setCurrentFrame, so the begin time is placed relative to
    // 1000 and onAnimate(1000) adds no elapsed time to frame 3.
    os::Timer::setTime(1000);
    node->setCurrentFrame(3);
    node->setLoopMode(false);
    node->onAnimate(1000);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 3.f);
    node->setCurrentFrame(42);
    // 42 lies past the loop end of 5 and is clamped to it.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 5.f);
}

TEST_F(AnimatedMeshNode, EndCallbackOnEveryStepPastTheEnd)
{
    CAnimatedMeshSceneNode* node = attach(new CAnimatedMeshSceneNode(animated(11)));
    CountingEnd* end = new CountingEnd;
    node->setAnimationEndCallback(end);
    node->setLoopMode(false);
    // With looping off, 200 ms × 0.025 = 5 frames, short of the end, so there is no callback yet.
    node->onAnimate(200);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 5.f);
    EXPECT_EQ(end->calls, 0);
    node->onAnimate(500);
    // 500 ms would be frame 12.5. It is held at 10 and fires the first call, and the step at 520
    // fires again, which makes two.
    EXPECT_FLOAT_EQ(node->getFrameNr(), 10.f);
    node->onAnimate(520);
    EXPECT_EQ(end->calls, 2);
    EXPECT_EQ(end->last, node);

    node->setAnimationSpeed(-25.f);
    node->setFrameLoop(0, 10);
    // The negative speed restarts at clock 0. 1000 ms × -0.025 would be 10 − 25, so it stops at
    // start frame 0 and fires a third call.
    node->onAnimate(1000);
    EXPECT_FLOAT_EQ(node->getFrameNr(), 0.f);
    EXPECT_EQ(end->calls, 3);
    node->setAnimationEndCallback(nullptr);
    // Clearing the callback releases the node's reference, leaving only the one from new. The drop
    // that follows frees the callback.
    EXPECT_EQ(end->getReferenceCount(), 1);
    end->drop();
}

TEST_F(AnimatedMeshNode, DrawsEachBufferInThePassOfItsMaterialWithTheFrameMesh)
{
    boost::intrusive_ptr<SAnimatedMesh> mesh = animated(4, "st");
    CAnimatedMeshSceneNode* node = attach(new CAnimatedMeshSceneNode(mesh));
    node->setPosition(core::vector3df(3, 0, 0));
    // The clock and the update time are both 80, and 80 × 0.025 = 2, so frame 2 is the mesh whose
    // buffers are expected.
    os::Timer::setTime(80); // frame 2
    smgr->update(80, false);
    smgr->drawAll();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].pass, ESNRP_SOLID);
    EXPECT_EQ(driver->draws[0].buffer, mesh->Meshes[2]->getMeshBuffer(0).get());
    EXPECT_EQ(driver->draws[0].material, opaque.get());
    EXPECT_EQ(driver->draws[1].pass, ESNRP_TRANSPARENT);
    EXPECT_EQ(driver->draws[1].buffer, mesh->Meshes[2]->getMeshBuffer(1).get());
    EXPECT_FLOAT_EQ(driver->draws[0].world.getTranslation().X, 3.f);
    // The node registers once for the solid pass and once for the transparent pass, because its
    // buffers use both kinds of material.
    EXPECT_EQ(node->getRenderCount(), 2u);

    // Rendered from identity, the world matrix is the identity for every buffer.
    driver->draws.clear();
    node->setRenderFromIdentity(true);
    smgr->drawAll();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_TRUE(driver->draws[1].world.isIdentity());

    // A solid-only mesh registers once.
    driver->draws.clear();
    // The two-frame solid mesh gives end frame 1. Passing null afterwards keeps it, so both of its
    // buffers are drawn, and the single solid pass gives a render count of 1.
    node->setMesh(animated(2, "ss"));
    node->setMesh(nullptr); // changes nothing
    smgr->drawAll();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(node->getRenderCount(), 1u);
    EXPECT_EQ(node->getEndFrame(), 1);
}

TEST_F(AnimatedMeshNode, AttributesAndFactory)
{
    // The factory name "animatedMesh" builds a node without a mesh. It has no materials and an
    // empty box.
    ISceneNode* made = smgr->addSceneNode("animatedMesh", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), ESNT_ANIMATED_MESH);
    CAnimatedMeshSceneNode* node = static_cast<CAnimatedMeshSceneNode*>(made);
    EXPECT_EQ(node->getMesh(), nullptr);
    EXPECT_EQ(node->getMaterialCount(), 0u);
    EXPECT_TRUE(node->getBoundingBox().isEmpty());
    smgr->drawAll(); // a node without a mesh draws nothing and does not fail
    EXPECT_TRUE(driver->draws.empty());

    node->setMesh(animated(3));
    node->setAnimationSpeed(12.f);
    node->setLoopMode(false);
    io::CAttributes* attributes = new io::CAttributes;
    node->serializeAttributes(attributes, nullptr);
    // A speed of 12 is written to the attribute as 0.012, that is 12 / 1000.
    EXPECT_FLOAT_EQ(attributes->getFloat("FramesPerSecond"), 0.012f);
    EXPECT_FALSE(attributes->getBool("Looping"));
    EXPECT_STREQ(attributes->getString("Mesh").c_str(), ""); // not in the mesh cache

    CAnimatedMeshSceneNode* other = attach(new CAnimatedMeshSceneNode(animated(2)));
    boost::intrusive_ptr<IAnimatedMesh> kept = other->getMesh();
    other->deserializeAttributes(attributes, nullptr);
    // The other node reads back the stored 0.012 as its speed, and the looping flag as false.
    EXPECT_FLOAT_EQ(other->getAnimationSpeed(), 0.012f);
    EXPECT_FALSE(other->getLoopMode());
    EXPECT_EQ(other->getMesh(), kept); // the empty name keeps the mesh
    attributes->drop();

    // The clone points to the same mesh object as the node it was cloned from and has the same
    // speed.
    ISceneNode* copy = other->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CAnimatedMeshSceneNode*>(copy)->getMesh(), kept);
    EXPECT_FLOAT_EQ(static_cast<CAnimatedMeshSceneNode*>(copy)->getAnimationSpeed(), 0.012f);
    copy->drop();
}

TEST_F(AnimatedMeshNode, ShadowChildOnlyWithTheStencilFeature)
{
    CAnimatedMeshSceneNode* node = attach(new CAnimatedMeshSceneNode(animated(2)));
    // The driver lacks EVDF_STENCIL_BUFFER, so no shadow node is made and no child is added.
    EXPECT_EQ(node->addShadowVolumeSceneNode(nullptr, -1, true, 1000.f), nullptr);
    EXPECT_TRUE(node->getChildren().empty());

    driver->features.insert(video::EVDF_STENCIL_BUFFER);
    CShadowVolumeSceneNode* shadow = node->addShadowVolumeSceneNode(nullptr, 7, true, 1000.f);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getType(), ESNT_SHADOW_VOLUME);
    EXPECT_EQ(shadow->getParent(), node);
    EXPECT_EQ(shadow->getID(), 7);
    // Once a shadow exists, a second request returns null.
    EXPECT_EQ(node->addShadowVolumeSceneNode(nullptr, -1, true, 1000.f), nullptr); // one shadow only

    // Removing the shadow child forgets the link and keeps the child.
    EXPECT_TRUE(node->removeChild(shadow));
    EXPECT_EQ(node->getShadow(), nullptr);
    EXPECT_EQ(node->getChildren().size(), 1u);
}
