// Shadow volumes of an animated mesh node's mesh for the shadow-casting lights in range.
#include "SceneNodeDoubles.h"
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CShadowVolumeSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
class ShadowVolume : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new tessim_test::DrawListDriver;
        driver->features.insert(video::EVDF_STENCIL_BUFFER);
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
    }

    // One triangle per buffer in the plane z = 0, wound so its normal (w x u) points to -z.
    static boost::intrusive_ptr<SAnimatedMesh> triangles(u32 buffers)
    {
        boost::intrusive_ptr<CMesh> mesh(new CMesh);
        for (u32 b = 0; b < buffers; ++b)
        {
            boost::intrusive_ptr<SMeshBuffer> buffer(new SMeshBuffer);
            const f32 x = static_cast<f32>(b) * 2.f;
            for (const core::vector3df& p :
                 {core::vector3df(x, 0, 0), core::vector3df(x + 1, 0, 0), core::vector3df(x, 1, 0)})
            {
                video::S3DVertex v;
                v.Pos = p;
                buffer->Vertices.push_back(v);
            }
            buffer->Indices = {0, 1, 2};
            mesh->addMeshBuffer(buffer, nullptr);
        }
        return new SAnimatedMesh(mesh);
    }
    void addLight(const core::vector3df& at, f32 radius, bool casts)
    {
        boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
        const_cast<core::matrix4*>(light->getTransformation())->setTranslation(at);
        light->Radius = radius;
        light->CastShadows = casts;
        driver->addDynamicLight(light);
    }
    CShadowVolumeSceneNode* shadowOf(u32 buffers, bool caps)
    {
        node = new CAnimatedMeshSceneNode(triangles(buffers));
        smgr->getRootNode()->addChild(node);
        node->drop();
        node->updateAbsolutePosition(false);
        return node->addShadowVolumeSceneNode(nullptr, -1, caps, 10.f);
    }

    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
    CAnimatedMeshSceneNode* node = nullptr;
};
} // namespace

TEST_F(ShadowVolume, JoinsBuffersAndExtrudesEveryEdgeOfFacingTriangles)
{
    CShadowVolumeSceneNode* shadow = shadowOf(2, false);
    ASSERT_NE(shadow, nullptr);
    addLight(core::vector3df(0, 0, 5), 10.f, true);
    shadow->updateShadowVolumes();
    EXPECT_EQ(shadow->getIndexCount(), 6);
    EXPECT_EQ(shadow->getVertexCount(), 6);
    const std::vector<u16> joined(shadow->getJoinedIndices().begin(), shadow->getJoinedIndices().begin() + 6);
    EXPECT_EQ(joined, (std::vector<u16>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(shadow->getShadowVolumesUsed(), 1);
    const CShadowVolumeSceneNode::SShadowVolume& volume = shadow->getShadowVolume(0);
    // Both triangles face away from the light (normal -z, light at +z): 3 edges each, 6 vertices per
    // edge, but the volume holds at most 6 x 5 = 30 and stops once fewer than 6 places are left.
    EXPECT_EQ(volume.size, 30);
    EXPECT_EQ(volume.count, 30);
    // First side of the first edge: P, Q, P - L x infinity.
    EXPECT_EQ(volume.vertices[0], core::vector3df(0, 0, 0));
    EXPECT_EQ(volume.vertices[1], core::vector3df(1, 0, 0));
    EXPECT_EQ(volume.vertices[2], core::vector3df(0, 0, -50));

    // A light on the other side selects nothing.
    driver->deleteAllDynamicLights();
    addLight(core::vector3df(0, 0, -5), 10.f, true);
    shadow->updateShadowVolumes();
    EXPECT_EQ(shadow->getShadowVolume(0).count, 0);
}

TEST_F(ShadowVolume, LightsOutOfRangeOrNotCastingMakeNoVolume)
{
    CShadowVolumeSceneNode* shadow = shadowOf(1, false);
    addLight(core::vector3df(0, 0, 25), 10.f, true); // beyond twice the radius
    addLight(core::vector3df(0, 0, 5), 10.f, false); // does not cast
    shadow->updateShadowVolumes();
    EXPECT_EQ(shadow->getShadowVolumesUsed(), 0);
    // Without a volume, rendering sets no transformation.
    driver->transformCalls.clear();
    shadow->render(nullptr);
    EXPECT_TRUE(driver->transformCalls.empty());
    addLight(core::vector3df(0, 0, 20), 10.f, true); // exactly twice the radius still counts
    shadow->updateShadowVolumes();
    EXPECT_EQ(shadow->getShadowVolumesUsed(), 1);
    shadow->render(nullptr);
    EXPECT_EQ(driver->transformCalls.size(), 1u);
}

TEST_F(ShadowVolume, CapsAndALightAtTheOrigin)
{
    CShadowVolumeSceneNode* shadow = shadowOf(1, true);
    // At the mesh's origin the facing test uses the tiny (1e-4, 1e-4, 1e-4): the -z normal is selected.
    addLight(core::vector3df(0, 0, 0), 10.f, true);
    shadow->updateShadowVolumes();
    const CShadowVolumeSceneNode::SShadowVolume& volume = shadow->getShadowVolume(0);
    EXPECT_EQ(volume.size, 15);
    // Caps first (A, C, B, then moved by -E), then only one side fits in the 15 places.
    EXPECT_EQ(volume.count, 12);
    EXPECT_EQ(volume.vertices[1], core::vector3df(0, 1, 0));
    EXPECT_NEAR(volume.vertices[3].X, -0.0001f, 1e-7f);
    // The extruded side vertices equal the edge's own (degenerate sides).
    EXPECT_EQ(volume.vertices[8], volume.vertices[6]);
}

TEST_F(ShadowVolume, RegistersInTheShadowPassAndFollowsTheFrameOncePerFrame)
{
    CShadowVolumeSceneNode* shadow = shadowOf(1, false);
    EXPECT_EQ(shadow->getAutomaticCulling(), static_cast<u32>(EAC_OFF));
    // The scene manager hands the driver the lights of its light nodes each frame.
    CLightSceneNode* light = new CLightSceneNode;
    light->getLightData().Radius = 10.f;
    light->getLightData().CastShadows = true;
    light->setPosition(core::vector3df(0, 0, 5));
    smgr->getRootNode()->addChild(light);
    light->drop();
    EXPECT_EQ(shadow->getShadowVolumesUsed(), 0);
    ISceneNode* camera = smgr->addSceneNode("camera", smgr->getRootNode());
    camera->setPosition(core::vector3df(0, 0, -10));
    smgr->drawAll();
    EXPECT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(shadow->getShadowVolumesUsed(), 1);
}

TEST_F(ShadowVolume, AMovedAndScaledParentTakesTheLightIntoTheMeshsSpace)
{
    CShadowVolumeSceneNode* shadow = shadowOf(1, false);
    node->setPosition(core::vector3df(100, 0, 0));
    node->setScale(core::vector3df(2, 2, 2));
    node->updateAbsolutePosition(false);
    // In range of the moved parent only; in the mesh's space the light stands at (0, 0, 2.5).
    addLight(core::vector3df(100, 0, 5), 3.f, true);
    shadow->updateShadowVolumes();
    ASSERT_EQ(shadow->getShadowVolumesUsed(), 1);
    const CShadowVolumeSceneNode::SShadowVolume& volume = shadow->getShadowVolume(0);
    EXPECT_EQ(volume.vertices[0], core::vector3df(0, 0, 0));
    EXPECT_EQ(volume.vertices[2], core::vector3df(0, 0, -25));
    // The volume is drawn in the parent's place.
    driver->transformCalls.clear();
    shadow->render(nullptr);
    ASSERT_EQ(driver->transformCalls, std::vector<int>{video::ETS_WORLD});
    EXPECT_EQ(driver->getTransform(video::ETS_WORLD), node->getAbsoluteTransformation());
    EXPECT_EQ(driver->getTransform(video::ETS_WORLD).getTranslation(), core::vector3df(100, 0, 0));
}
