// The scene graph's particle system drawn on Mesa: a fountain whose drops rise, bend under a gravity
// affector and fade out, held against a reference picture.
#include "GLSceneFileDrawFixture.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GLSceneParticles : public tessim_test::GLSceneFileDrawFixture
{
protected:
    void TearDown() override
    {
        os::Timer::setTime(0);
        GLSceneFileDrawFixture::TearDown();
    }

    // Whether any pixel of the rectangle is brighter than `level` in some channel.
    static bool lit(IImage* shot, s32 x0, s32 y0, s32 x1, s32 y1, u32 level = 40)
    {
        for (s32 y = y0; y < y1; ++y)
            for (s32 x = x0; x < x1; ++x)
            {
                const SColor c = shot->getPixel(x, y);
                if (c.getRed() > level || c.getGreen() > level || c.getBlue() > level) return true;
            }
        return false;
    }
};
} // namespace

TEST_F(GLSceneParticles, FountainWithGravityAndFade)
{
    scene::CSceneManager* smgr = device->getSceneManager();
    driver->setOrientation3D(EOO_0);
    scene::CCameraSceneNode* camera =
        new scene::CCameraSceneNode(-1, core::vector3df(0, 3, -24), core::vector3df(0, 3, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);

    scene::ISceneNode* made = smgr->addSceneNode("particleSystem", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    scene::CParticleSystemSceneNode* fountain = static_cast<scene::CParticleSystemSceneNode*>(made);
    fountain->getMaterial(0) =
        driver->getMaterialRendererManager().createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND);
    ASSERT_TRUE(fountain->getMaterial(0));
    fountain->setParticleSize(core::dimension2d<f32>(0.35f, 0.35f));
    scene::IParticleBoxEmitter* jet = fountain->createBoxEmitter(
        core::aabbox3df(-0.2f, 0, -0.2f, 0.2f, 0.1f, 0.2f), core::vector3df(0, 0.02f, 0), 150, 200,
        SColor(255, 60, 140, 255), SColor(255, 220, 240, 255), 1800, 2400, 25);
    fountain->setEmitter(jet);
    jet->drop();
    scene::IParticleGravityAffector* gravity =
        fountain->createGravityAffector(core::vector3df(0, -0.02f, 0), 1500);
    fountain->addAffector(gravity);
    gravity->drop();
    scene::IParticleFadeOutAffector* fade = fountain->createFadeOutParticleAffector(SColor(0, 0, 0, 0), 900);
    fountain->addAffector(fade);
    fade->drop();

    // Three seconds in steps of 20 ms on the engine's clock, from a fixed random sequence.
    os::Randomizer::seed = 20261214;
    for (u32 t = 1000; t <= 4000; t += 20)
    {
        os::Timer::setTime(t);
        smgr->update(20.f, false);
    }
    EXPECT_GT(fountain->getNumberOfParticles(), 300u);
    EXPECT_LT(fountain->getNumberOfParticles(), 500u);
    // The drops rise about 7.5 units before they turn.
    const core::aabbox3df& box = fountain->getBoundingBox();
    EXPECT_GT(box.MaxEdge.Y, 6.f);
    EXPECT_LT(box.MaxEdge.Y, 9.f);

    IImage* shot = drawFrame();
    ASSERT_NE(shot, nullptr);
    // Drops over the jet and near the top of the arc; nothing in the corners.
    EXPECT_TRUE(lit(shot, 150, 250, 170, 330));
    EXPECT_TRUE(lit(shot, 120, 130, 200, 200));
    EXPECT_FALSE(lit(shot, 0, 0, 40, 40, 8));
    EXPECT_FALSE(lit(shot, 280, 440, 320, 480, 8));
    EXPECT_LE(goldenDifference(shot, "scene_particles_fountain.png"), 8);
    shot->drop();
    smgr->clear();
}
