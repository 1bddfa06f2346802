// The water surface: wave heights from the source mesh and the clock.
#include "SceneNodeDoubles.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CWaterSurfaceSceneNode.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
class WaterSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is set to 0 so the waves start at phase 0. It is reset again on teardown so
        // later tests also start from 0.
        os::Timer::setTime(0);
        driver = new tessim_test::DrawListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
        os::Timer::setTime(0);
    }
    static boost::intrusive_ptr<CMesh> triangle(const core::vector3df& a, const core::vector3df& b,
                                                const core::vector3df& c)
    {
        // The helper builds a one-triangle mesh and recalculates its bounding box.
        boost::intrusive_ptr<SMeshBuffer> buffer(new SMeshBuffer);
        for (const core::vector3df& p : {a, b, c})
        {
            video::S3DVertex v;
            v.Pos = p;
            buffer->Vertices.push_back(v);
        }
        buffer->Indices = {0, 1, 2};
        boost::intrusive_ptr<CMesh> mesh(new CMesh);
        mesh->addMeshBuffer(buffer, nullptr);
        mesh->recalculateBoundingBox();
        return mesh;
    }

    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
};
} // namespace

TEST_F(WaterSurface, HeightsAtTimeZeroAndThePeriod)
{
    const f32 H = 2.f, L = 10.f;
    // The x offset L·π/2 makes x / L equal π/2, where the sine peaks.
    const f32 quarter = L * core::PI / 2.f;
    boost::intrusive_ptr<CMesh> source =
        triangle(core::vector3df(0, 0, 0), core::vector3df(quarter, 0, 0), core::vector3df(0, 1, 5));
    CWaterSurfaceSceneNode* water =
        new CWaterSurfaceSceneNode(driver, H, 300.f, L, source, nullptr, smgr, 4, core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(water);
    water->drop();
    EXPECT_EQ(water->getType(), ESNT_WATER_SURFACE);
    EXPECT_EQ(water->getAutomaticCulling(), static_cast<u32>(EAC_FRUSTUM_BOX));
    EXPECT_EQ(water->getSourceMesh(), source);
    EXPECT_NE(water->getMesh(), source);

    water->onRegisterSceneNode();
    boost::intrusive_ptr<IMeshBuffer> drawn = water->getMesh()->getMeshBuffer(0);
    EXPECT_FLOAT_EQ(drawn->getPosition(0).Y, H);
    EXPECT_NEAR(drawn->getPosition(1).Y, 2 * H, 1e-5f);
    // The heights follow y + H·sin(x / L + t / 300) + H·cos(z / L + t / 300). For (0, 1, 5) at t =
    // 0 this gives 1 + 0 + H·cos(0.5).
    EXPECT_NEAR(drawn->getPosition(2).Y, 1 + H * std::sin(0.f) + H * std::cos(0.5f), 1e-5f);
    EXPECT_EQ(drawn->getPosition(1).X, quarter); // x and z stay
    // The source is untouched.
    EXPECT_EQ(source->getMeshBuffer(0)->getPosition(0).Y, 0.f);

    // With speed 300 the pattern repeats every 300 x 2 pi ms.
    os::Timer::setTime(static_cast<u32>(std::lround(300.0 * 2.0 * core::PI64)));
    water->onRegisterSceneNode();
    EXPECT_NEAR(drawn->getPosition(0).Y, H, 1e-2f);
    // 471 / 300 = 1.57, so the origin's height is H·(sin 1.57 + cos 1.57).
    os::Timer::setTime(471); // a quarter period: sin 1.57 + cos 1.57
    water->onRegisterSceneNode();
    EXPECT_NEAR(drawn->getPosition(0).Y, H * (std::sin(1.57f) + std::cos(1.57f)), 1e-5f);
}

TEST_F(WaterSurface, FactoryNodeWithoutMesh)
{
    ISceneNode* made = smgr->addSceneNode("waterSurface", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), ESNT_WATER_SURFACE);
    CWaterSurfaceSceneNode* water = static_cast<CWaterSurfaceSceneNode*>(made);
    EXPECT_EQ(water->getMesh(), nullptr);
    // Registration still succeeds without a mesh, and the camera added next lets drawAll run,
    // which then draws nothing.
    EXPECT_TRUE(water->onRegisterSceneNode());
    smgr->addSceneNode("camera", smgr->getRootNode());
    smgr->drawAll();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(WaterSurface, EulerRotation)
{
    // A yaw of π/2 gives a half-angle of π/4 about Y, so Y and W are both √0.5.
    const core::quaternion q = CWaterSurfaceSceneNode::rotationFromEuler(core::vector3df(0, core::PI / 2, 0));
    EXPECT_NEAR(q.Y, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.W, std::sqrt(0.5f), 1e-6f);
}
