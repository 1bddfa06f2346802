// A skinned bar from a scene file written by the project's writer, built by the scene construction and
// drawn by the scene manager on Mesa: the half on the turned joint shows where the joint put it, and,
// with skinning switched off, the bind pose shows instead.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Joint A at the origin, joint B at (1, 0, 0) turned a quarter about z (x onto y); the bar runs from
// x = 0 to 2, its last unit on B.
const char* const BarScene = R"(
from tessim_data import scene_skin as sk
s = SceneFile()
pos = [(0, -0.25, 0), (0, 0.25, 0), (1, -0.25, 0), (1, 0.25, 0), (2, -0.25, 0), (2, 0.25, 0)]
sk.add_mesh_geometry(s, 'bar', pos, [[0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5]], texcoords=[(0.5, 0.5)] * 6)
sk.add_skin(s, 'barSkin', '#bar', ['A', 'B'], [sk.IDENTITY, sk.translation(-1, 0, 0)],
            [[(0, 1)]] * 4 + [[(1, 1)]] * 2)
s.add_visual_scene('main', [
    {'id': 'jointA', 'sid': 'A', 'children': [
        {'id': 'jointB', 'sid': 'B', 'position': (1, 0, 0), 'rotation': (0, 0, -0.70710678, 0.70710678)}]},
    {'id': 'body', 'instances': [(2, '#barSkin', 0, [])]}])
s.scene_list.append('main')
save('bar.bdae', s.tobytes())
)";

class GLSkinnedMeshDraw : public tessim_test::GLDriverFixture
{
protected:
    void TearDown() override
    {
        if (driver) driver->setMaterial(nullptr);
        renderer = nullptr;
        GLDriverFixture::TearDown();
    }
    boost::intrusive_ptr<CMaterial> white()
    {
        CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(2, 2));
        for (s32 i = 0; i < 4; ++i)
            image->setPixel(i & 1, i >> 1, SColor(255, 255, 255, 255));
        boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "white");
        image->drop();
        SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(1);
        SFixedGLShaderFragmentState fragment;
        fragment.setActiveUnitCount(1);
        CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        if (!shader || !m.beginMaterialRenderer("SkinnedBar", true) || !m.beginTechnique("T", true))
            return nullptr;
        const detail::renderpass::SRenderState state(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
        if (!m.addRenderPass(shader, 0xffffffffu, state)) return nullptr;
        m.endTechnique(true, 0);
        renderer = m.get(m.endMaterialRenderer());
        if (!renderer) return nullptr;
        boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
        material->setParameter(renderer->getParameterID(ESPT_TEXTURE, 0), 0, texture);
        const u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        if (diffuse != 0xffff) material->setParameter(diffuse, 0, SColor(255, 255, 255, 255));
        return material;
    }
    // The brightness of the pixel where a world point shows, through the driver's view and projection.
    u32 brightnessAt(IImage* shot, const core::vector3df& world)
    {
        core::vector3df view;
        driver->getTransform(ETS_VIEW).transformVect(view, world);
        f32 clip[4];
        driver->getTransform(ETS_PROJECTION).transformVect(clip, view);
        const s32 x = static_cast<s32>((clip[0] / clip[3] + 1.f) * 0.5f * shot->getDimension().Width);
        const s32 y = static_cast<s32>((1.f - clip[1] / clip[3]) * 0.5f * shot->getDimension().Height);
        const SColor c = shot->getPixel(x, y);
        return c.getRed() + c.getGreen() + c.getBlue();
    }
    IImage* draw(scene::CSceneManager* smgr)
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        smgr->update(0.f);
        smgr->drawAll();
        driver->endScene();
        return driver->createScreenShot();
    }

    boost::intrusive_ptr<CMaterialRenderer> renderer;
};
} // namespace

TEST_F(GLSkinnedMeshDraw, TheTurnedJointBendsTheBarAndSkinningOffShowsTheBindPose)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::runWriter(dir, BarScene));
    scene::CSceneManager* smgr = device->getSceneManager();
    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
        driver, dir.file("bar.bdae").c_str(), &collada::CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    smgr->getRootNode()->addChild(root);
    root->drop();
    scene::ISceneNode* body = root->getSceneNodeFromUID("body");
    ASSERT_TRUE(body && !body->getChildren().empty());
    collada::CMeshSceneNode& node = static_cast<collada::CMeshSceneNode&>(body->getChildren().front());
    collada::CSkinnedMesh* mesh = dynamic_cast<collada::CSkinnedMesh*>(node.getMesh().get());
    ASSERT_NE(mesh, nullptr);
    mesh->setMaterial(0, white());
    ASSERT_TRUE(mesh->getMaterial(0));

    scene::ICameraSceneNode* camera =
        static_cast<scene::ICameraSceneNode*>(smgr->addSceneNode("camera", smgr->getRootNode()));
    ASSERT_NE(camera, nullptr);
    camera->setPosition(core::vector3df(1, 0.5f, 4));
    camera->setTarget(core::vector3df(1, 0.5f, 0));

    IImage* shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(0.5f, 0, 0)), 600u) << "the half on A";
    EXPECT_GT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 600u) << "the half on B, turned up";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 60u) << "nothing left where B's half was";
    shot->drop();

    mesh->setIsSkinningEnabled(false);
    shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 600u) << "the bind pose";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 60u);
    shot->drop();
}
