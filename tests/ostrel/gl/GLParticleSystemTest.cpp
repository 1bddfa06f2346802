// An emitter of a written scene file drawn by the scene manager on Mesa: its particles show as quads in
// the material's colour where the emitter is placed, and nothing is drawn once they have died.
#include "../collada/SceneFileWriter.h"
#include "GLSceneFileDrawFixture.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Three particles born at once in a tiny box, still, one unit wide, living two seconds.
const char* const Emitter = R"(
from tessim_data import scene_particles as sp
s = SceneFile()
sp.add_emitter(s, 'glow', type=0, shape=(0.01, 0.01, 0.01), max_particles=3, birth_rate=100, life=2,
               target_size=1, speed=0, direction_type=0, spin_axis_type=0)
save('glow.bdae', s.tobytes())
)";

class GLParticleSystem : public tessim_test::GLSceneFileDrawFixture
{
protected:
    SColor pixel(IImage* shot, s32 x, s32 y) { return shot->getPixel(x, y); }
};

} // namespace

TEST_F(GLParticleSystem, ParticlesDrawAsQuadsWhereTheEmitterIs)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::runWriter(dir, Emitter));
    const collada::CColladaDatabase db = openUncached(dir, "glow.bdae");
    ASSERT_NE(db.getFile(), nullptr);
    const res::Ref emitter = db.getRoot().arrayAt(92);
    ASSERT_TRUE(emitter);

    scene::CSceneManager* smgr = device->getSceneManager();
    driver->setOrientation3D(EOO_0);
    scene::CCameraSceneNode* camera =
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);

    boost::intrusive_ptr<CMaterial> material = driver->getMaterialRendererManager().createMaterialInstance(
        EMT_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR);
    ASSERT_TRUE(material);
    const u16 diffuse = material->getMaterialRenderer()->getParameterID(ESPT_DIFFUSE_COLOR, 0);
    ASSERT_NE(diffuse, 0xffff);
    material->setParameter(diffuse, 0, SColor(255, 255, 160, 0));

    // World +x is screen left for this camera: the emitter sits left of the centre.
    collada::CParticleSystemSceneNode* node =
        new collada::CParticleSystemSceneNode(db, emitter, res::Ref(), nullptr);
    node->initParticleSystem();
    node->addMaterial(material);
    node->init();
    node->setPosition(core::vector3df(2, 0, 0));
    smgr->getRootNode()->addChild(node);
    node->drop();

    IImage* shot = drawFrame(500.f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(node->getParticleCount(), 3u);
    // A one-unit quad ten units away spans about 33 pixels, centred two units (67 pixels) left of the middle.
    const SColor at = shot->getPixel(93, 240);
    EXPECT_TRUE(near(at, 255, 160, 0))
        << int(at.getRed()) << " " << int(at.getGreen()) << " " << int(at.getBlue());
    EXPECT_TRUE(near(shot->getPixel(93, 228), 255, 160, 0)) << "the quad's upper part";
    EXPECT_TRUE(near(shot->getPixel(93, 200), 0, 0, 0)) << "above the quad";
    EXPECT_TRUE(near(shot->getPixel(160, 240), 0, 0, 0)) << "nothing at the centre";
    EXPECT_TRUE(near(shot->getPixel(240, 240), 0, 0, 0)) << "nothing right of it";
    shot->drop();

    // Past their life the particles are gone and the node is not drawn.
    shot = drawFrame(2000.f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(node->getParticleCount(), 0u);
    EXPECT_TRUE(near(shot->getPixel(93, 240), 0, 0, 0));
    shot->drop();
    smgr->clear();
}
