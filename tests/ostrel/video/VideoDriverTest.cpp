/*
 * Tests the CNullDriver base through LinkingDriver, which restores the base frame handling and
 * records what reaches drawVertexPrimitiveList. Each test gets a fresh driver on a windowless
 * device, and covers the option word, frame counters, per-type primitive counts, hardware-buffer
 * links and their ageing, resize handling, dynamic lights, the primitive limit, and feature and
 * texture-size settings.
 */
#include "TestSupport.h"
#include "VideoTestDoubles.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/CNullShaderManager.h"
#include "ostrel/video/ITexture.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;
using tessim_test::LinkingDriver;
using tessim_test::TestMeshBuffer;

namespace
{
// A null device (no window) gives the driver its 320 x 480 screen and its file system.
class DriverBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SCreationParameters p;
        p.DriverKind = 0;
        // DriverKind 0 selects the windowless device whose 320 x 480 screen the resize test
        // checks.
        device = createDeviceEx(p);
        ASSERT_NE(device, nullptr);
        driver = new LinkingDriver(device);
    }
    void TearDown() override
    {
        // The driver is dropped before the device it was made with.
        driver->drop();
        device->drop();
    }
    IDevice* device = nullptr;
    LinkingDriver* driver = nullptr;
};
} // namespace

TEST_F(DriverBase, OptionWordKeepsTheLowFourBitsExclusive)
{
    // The start value 18 is 16 | 2: one exclusive low bit plus one other.
    EXPECT_EQ(driver->getOptions(), 18u);
    struct
    {
        u32 start, bits;
        bool on;
        u32 expected;
    } cases[] = {
        {8, 2, true, 2}, // an exclusive bit replaces the other
        {18 | 1 | 8, 16 | 4, true, 16 | 4},
        {18 | 4, 4, false, 18},    // switching off touches only its own bits
        {18, 128, true, 18 | 128}, // non-exclusive bits add up
        {18 | 128 | 256, 128 | 256, false, 18},
    };
    for (const auto& c : cases)
    {
        // Every bit is cleared before each case so cases do not leak into one another.
        driver->setOption(0xFFFFFFFFu, false);
        driver->setOption(c.start & ~15u, true);
        if (c.start & 15u) driver->setOption(c.start & 15u, true);
        // Several exclusive bits at once are allowed and kept together.
        driver->setOption(c.bits, c.on);
        EXPECT_EQ(driver->getOptions(), c.expected) << "start " << c.start << " bits " << c.bits;
    }
    // getOption is true when any of the asked bits is set: after the last case the word is 18, and
    // 16 is on though 1 is not.
    EXPECT_TRUE(driver->getOption(16 | 1));
    // None of 1, 4 or 8 is set in 18.
    EXPECT_FALSE(driver->getOption(1 | 4 | 8));
}

TEST_F(DriverBase, FrameBracketCountsAndRecordsFrames)
{
    driver->beginScene();
    driver->endScene();
    // An empty frame reports no primitives and no 3D draw calls.
    EXPECT_EQ(driver->getFPSCounter().getPrimitive(), 0u);
    EXPECT_EQ(driver->getFPSCounter().getDrawCalls3D(), 0u);

    driver->beginScene();
    driver->draw3DLine(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 1, 1), SColor(0xFFFFFFFFu));
    driver->draw3DTriangle(core::triangle3d<f32>(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 0, 0),
                                                 core::vector3d<f32>(0, 1, 0)),
                           SColor(0xFF00FF00u));
    driver->draw3DBox(core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1), SColor(0xFF0000FFu));
    EXPECT_EQ(driver->getFrameCounter(0), 16u); // 1 + 3 + 12 lines
    // Both frame counters count the same 16 during the frame; the FPS counter shows them only
    // after endScene.
    EXPECT_EQ(driver->getFrameCounter(1), 16u);
    driver->endScene();
    EXPECT_EQ(driver->getFPSCounter().getPrimitive(), 16u);

    driver->beginScene();
    // A new beginScene starts the frame counters from zero.
    EXPECT_EQ(driver->getFrameCounter(0), 0u);
    driver->endScene();
}

TEST_F(DriverBase, LinesAreTwoColouredVerticesInComponentArrays)
{
    driver->draw3DLine(core::vector3d<f32>(1, 2, 3), core::vector3d<f32>(4, 5, 6), SColor(255, 10, 20, 30));
    // The arrays live on the stack of the call; only the count is kept.
    ASSERT_EQ(driver->primitiveCounts.size(), 1u);
    // A line is drawn as one primitive through drawVertexPrimitiveList.
    EXPECT_EQ(driver->primitiveCounts[0], 1u);
}

TEST_F(DriverBase, MeshBufferPrimitiveCountFollowsThePrimitiveType)
{
    struct
    {
        E_PRIMITIVE_TYPE type;
        u32 indices;
        u32 primitives;
    } cases[] = {
        {EPT_POINTS, 7, 7},         {EPT_POINT_SPRITES, 5, 5},  {EPT_LINE_STRIP, 5, 4},
        {EPT_LINE_STRIP, 0, 0},     {EPT_LINE_LOOP, 5, 5},      {EPT_LINES, 6, 3},
        {EPT_TRIANGLE_STRIP, 6, 4}, {EPT_TRIANGLE_STRIP, 2, 0}, {EPT_TRIANGLE_FAN, 5, 3},
        {EPT_TRIANGLES, 9, 3},      {EPT_TRIANGLES, 10, 3},     {EPT_QUAD_STRIP, 8, 3},
        {EPT_QUADS, 8, 2},
    };
    for (const auto& c : cases)
    {
        driver->primitiveCounts.clear();
        boost::intrusive_ptr<const scene::IMeshBuffer> mb(new TestMeshBuffer(c.type, c.indices));
        driver->drawMeshBuffer(mb);
        ASSERT_EQ(driver->primitiveCounts.size(), 1u);
        EXPECT_EQ(driver->primitiveCounts[0], c.primitives) << "type " << c.type << " indices " << c.indices;
    }
    // The default EHM_NEVER hint draws directly, so no link is made.
    EXPECT_EQ(driver->linksMade, 0); // no hints, no GPU copy asked for
    // An empty pointer is drawn with no expectation; the test only needs the call to return.
    driver->drawMeshBuffer(boost::intrusive_ptr<const scene::IMeshBuffer>());
}

TEST_F(DriverBase, LinksAreReusedAndDroppedAfterTwentyThousandIdleFrames)
{
    // A static hint makes the driver make a link, and drawing through a link skips
    // drawVertexPrimitiveList, so no primitive counts are recorded.
    boost::intrusive_ptr<const scene::IMeshBuffer> used(
        new TestMeshBuffer(EPT_TRIANGLES, 3, scene::EHM_STATIC));
    boost::intrusive_ptr<const scene::IMeshBuffer> idle(
        new TestMeshBuffer(EPT_TRIANGLES, 3, scene::EHM_STATIC));
    driver->drawMeshBuffer(used);
    driver->drawMeshBuffer(idle); // last drawn in frame N = 0
    EXPECT_EQ(driver->linksMade, 2);
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 2u);
    EXPECT_TRUE(driver->primitiveCounts.empty());

    for (u32 frame = 0; frame < 20000; ++frame)
    {
        // Redrawing resets the used link's IdleFrames in LinkingDriver::drawHardwareBuffer, while
        // each endScene ages the idle one.
        driver->drawMeshBuffer(used);
        driver->endScene();
    }
    // The frame end of N + 20000 (the 20001st since the draw) drops it, not earlier.
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 2u);
    driver->drawMeshBuffer(used);
    driver->endScene();
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 1u);
    // Asking for the dropped buffer's link makes a third link and raises the count back to 2.
    EXPECT_EQ(driver->getBufferLink(idle) != nullptr, true); // asked again, it is made anew
    EXPECT_EQ(driver->linksMade, 3);
    // A buffer with the EHM_NEVER hint gets no link at all.
    EXPECT_EQ(driver->getBufferLink(
                  boost::intrusive_ptr<const scene::IMeshBuffer>(new TestMeshBuffer(EPT_LINES, 2))),
              nullptr);
    // Deleting the remade link brings the count back to 1; deleting null changes nothing.
    driver->deleteHardwareBuffer(driver->getBufferLink(idle));
    driver->deleteHardwareBuffer(nullptr);
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 1u);
}

TEST_F(DriverBase, ResizeMovesOnlyAFullScreenViewport)
{
    EXPECT_EQ(driver->getScreenSize(), core::dimension2d<s32>(320, 480));
    EXPECT_EQ(driver->getViewPort(), core::rect<s32>(0, 0, 320, 480));
    driver->onResize(core::dimension2d<s32>(480, 320));
    // A viewport covering the whole screen follows the new size.
    EXPECT_EQ(driver->getViewPort(), core::rect<s32>(0, 0, 480, 320));
    driver->setViewport(core::rect<s32>(0, 0, 100, 100));
    driver->onResize(core::dimension2d<s32>(320, 480));
    EXPECT_EQ(driver->getScreenSize(), core::dimension2d<s32>(320, 480));
    // A custom viewport survives a resize unchanged.
    EXPECT_EQ(driver->getViewPort(), core::rect<s32>(0, 0, 100, 100));
}

TEST_F(DriverBase, DynamicLightsAndPrimitiveLimit)
{
    boost::intrusive_ptr<CLight> light = CLight::allocate();
    driver->addDynamicLight(light);
    EXPECT_EQ(driver->getDynamicLightCount(), 1u);
    // Two references: the test's pointer and the driver's list.
    EXPECT_EQ(light->getReferenceCount(), 2);
    EXPECT_EQ(driver->getDynamicLight(0), light);
    EXPECT_FALSE(driver->getDynamicLight(1));
    driver->deleteAllDynamicLights();
    EXPECT_EQ(light->getReferenceCount(), 1);
    // The null driver reports zero as its maximum even though it accepted a light above.
    EXPECT_EQ(driver->getMaxDynamicLightCount(), 0u);

    // The logger records messages for as long as it is in scope.
    tessim_test::RecordingLogger log;
    driver->maxPrimitives = 100;
    // The limit is inclusive: 100 passes, 101 fails and logs exactly one error whose text is
    // compared exactly.
    EXPECT_TRUE(driver->checkPrimitiveCount(100));
    EXPECT_FALSE(driver->checkPrimitiveCount(101));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "Could not draw triangles, too many primitives(101), maxium is 100.");
    EXPECT_EQ(log.messages[0].level, ELL_ERROR);
}

TEST_F(DriverBase, FeatureSwitchesAndTextures)
{
    EXPECT_TRUE(driver->isFeatureEnabled(EVDF_MIP_MAP));
    driver->disableFeature(EVDF_MIP_MAP, true);
    EXPECT_FALSE(driver->isFeatureEnabled(EVDF_MIP_MAP));
    driver->disableFeature(EVDF_MIP_MAP, false);
    EXPECT_TRUE(driver->isFeatureEnabled(EVDF_MIP_MAP));
    EXPECT_EQ(driver->addTexture(boost::intrusive_ptr<ITexture>()), 65535);
    driver->setMaxTextureSize(core::dimension2d<s32>(64, 32));
    EXPECT_EQ(driver->getMaxTextureSize(), core::dimension2d<s32>(64, 32));
}
