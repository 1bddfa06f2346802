// A skinned bar from a scene file written by the project's writer, built by the scene construction and
// drawn by the scene manager on Mesa: the half on the turned joint shows where the joint put it, and,
// with skinning switched off, the bind pose shows instead.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CModularSkinnedMesh.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/core/ProcessBuffer.h"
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
sk.add_skin(s, 'twenty', '#bar', ['A', 'B'] + ['none'] * 18, [sk.IDENTITY, sk.translation(-1, 0, 0)] +
            [sk.IDENTITY] * 18, [[(0, 1)]] * 4 + [[(1, 1)]] * 2)
s.add_visual_scene('main', [
    {'id': 'jointA', 'sid': 'A', 'children': [
        {'id': 'jointB', 'sid': 'B', 'position': (1, 0, 0), 'rotation': (0, 0, -0.70710678, 0.70710678)}]},
    {'id': 'body', 'instances': [(2, '#barSkin', 0, [])]}])
s.scene_list.append('main')
save('bar.bdae', s.tobytes())
)";

// Two modules of one figure, quads left and right of the origin on one joint, and a morph whose base
// quad lies left and whose target lies right.
const char* const PartsScene = R"(
from tessim_data import scene_skin as sk
s = SceneFile()
def quad(x0, x1):
    return [(x0, -0.4, 0), (x1, -0.4, 0), (x1, 0.4, 0), (x0, 0.4, 0)]
uv = [(0.5, 0.5)] * 4
for name, x0, x1 in (('left', -1, -0.2), ('right', 0.2, 1)):
    sk.add_mesh_geometry(s, name, quad(x0, x1), [[0, 1, 2, 0, 2, 3]], texcoords=uv)
    sk.add_skin(s, name + 'Skin', '#' + name, ['A'], [sk.IDENTITY], [[(0, 1)]] * 4, boxes=[(x0, -0.4, 0, x1, 0.4, 0)])
target = sk.add_mesh_geometry(s, 'moved', quad(0.2, 1), [[0, 1, 2, 0, 2, 3]], texcoords=uv)
s.add_morph('slide', [target], '#left', 0, (1,))
s.add_morph('skinSlide', [target], '#leftSkin', 0, (0.5,))
s.add_visual_scene('main', [
    {'id': 'joint', 'sid': 'A'},
    {'id': 'figure', 'instances': [(11, None, 0, [], sk.modular_instance(
        [('a', '#leftSkin', ['#leftSkin']), ('b', '#rightSkin', ['#rightSkin'])]))]},
    {'id': 'morph', 'instances': [(2, '#slide', 0, [])]},
    {'id': 'skinMorph', 'instances': [(2, '#skinSlide', 0, [])]}])
s.scene_list.append('main')
save('parts.bdae', s.tobytes())
)";

// Fixture for the GL skinning tests: it builds scenes from writer scripts, shares one white
// material, draws a frame and reads pixels from the screenshot.
class GLSkinnedMeshDraw : public tessim_test::GLDriverFixture
{
protected:
    // Releases the test's GL objects while the driver still exists, before the base TearDown takes
    // the driver down.
    void TearDown() override
    {
        // Unbinding first means the driver no longer points at the material released below; the
        // null check covers a SetUp that never made a driver.
        if (driver) driver->setMaterial(nullptr);
        // The material's texture goes while its driver lives.
        whiteMaterial = nullptr;
        // The renderer goes too, after the material that was allocated from it.
        renderer = nullptr;
        GLDriverFixture::TearDown();
    }
    // Built once per test and then cached. It makes a 2 x 2 opaque white texture, a fixed-function
    // shader with one active unit, and a one-pass renderer "SkinnedBar" with technique "T". Any
    // failed step returns nullptr, so the caller's getMaterial check fails. Every texel and the
    // diffuse colour are white, so a covered pixel sums to 765 in brightnessAt, well above the
    // tests' 600, while the black clear gives 0, below 60.
    boost::intrusive_ptr<CMaterial> white()
    {
        // Later calls in the same test share this material.
        if (whiteMaterial) return whiteMaterial;
        CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(2, 2));
        // i & 1 is x and i >> 1 is y, so i = 0..3 visits (0,0), (1,0), (0,1), (1,1), which is all
        // four texels.
        for (s32 i = 0; i < 4; ++i)
            image->setPixel(i & 1, i >> 1, SColor(255, 255, 255, 255));
        boost::intrusive_ptr<ITexture> texture = driver->createTexture(image, "white");
        // The texture is held from here on by its intrusive_ptr, so the image is given up.
        image->drop();
        SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(1);
        SFixedGLShaderFragmentState fragment;
        fragment.setActiveUnitCount(1);
        CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        // A null shader or a refused begin stops the build with nullptr.
        if (!shader || !m.beginMaterialRenderer("SkinnedBar", true) || !m.beginTechnique("T", true))
            return nullptr;
        const detail::renderpass::SRenderState state(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f, 1.f);
        if (!m.addRenderPass(shader, 0xffffffffu, state)) return nullptr;
        m.endTechnique(true, 0);
        // endMaterialRenderer gives an id that get turns into the renderer; it is kept in the
        // field for the life of the material.
        renderer = m.get(m.endMaterialRenderer());
        if (!renderer) return nullptr;
        boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
        // The white texture is bound to the renderer's first texture parameter.
        material->setParameter(renderer->getParameterID(ESPT_TEXTURE, 0), 0, texture);
        const u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        // 0xffff means the renderer has no diffuse-colour parameter, so one is set only when it
        // exists.
        if (diffuse != 0xffff) material->setParameter(diffuse, 0, SColor(255, 255, 255, 255));
        return whiteMaterial = material;
    }
    // The brightness of the pixel where a world point shows, through the driver's view and projection.
    u32 brightnessAt(IImage* shot, const core::vector3df& world)
    {
        // World to view, then view to homogeneous clip coordinates with the driver's current
        // matrices, which the last draw left in place.
        core::vector3df view;
        driver->getTransform(ETS_VIEW).transformVect(view, world);
        f32 clip[4];
        driver->getTransform(ETS_PROJECTION).transformVect(clip, view);
        // The perspective divide gives device coordinates in -1..1, mapped to pixels. For example,
        // x = 0 lands at Width / 2, and y = 1 lands on row 0, because image rows grow downward.
        const s32 x = static_cast<s32>((clip[0] / clip[3] + 1.f) * 0.5f * shot->getDimension().Width);
        const s32 y = static_cast<s32>((1.f - clip[1] / clip[3]) * 0.5f * shot->getDimension().Height);
        const SColor c = shot->getPixel(x, y);
        // The sum runs from 0 to 765.
        return c.getRed() + c.getGreen() + c.getBlue();
    }
    // Clears to opaque black and runs one update-and-draw cycle of the whole scene manager. It
    // returns the screenshot, which the caller must drop.
    IImage* draw(scene::CSceneManager* smgr)
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        // A zero time step refreshes the scene before drawing without advancing any time.
        smgr->update(0.f);
        smgr->drawAll();
        driver->endScene();
        return driver->createScreenShot();
    }

    // Runs the writer script into dir and builds the named file. The new root is attached under
    // the scene manager's root. It returns nullptr if either step fails.
    collada::CRootSceneNode* build(const tessim_test::TempDir& dir, const char* script, const char* file)
    {
        if (!scene_file_test::runWriter(dir, script)) return nullptr;
        collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
            driver, dir.file(file).c_str(), &collada::CColladaDatabase::DefaultFactory);
        if (!root) return nullptr;
        scene::CSceneManager* smgr = device->getSceneManager();
        smgr->getRootNode()->addChild(root);
        // From here on the root lives through the scene manager's tree; the returned pointer is
        // borrowed, not owned.
        root->drop();
        return root;
    }
    // Adds a camera under the scene root at from, aimed at at; the ASSERT ends the calling helper
    // if the camera cannot be made.
    void look(const core::vector3df& from, const core::vector3df& at)
    {
        scene::CSceneManager* smgr = device->getSceneManager();
        scene::ICameraSceneNode* camera =
            static_cast<scene::ICameraSceneNode*>(smgr->addSceneNode("camera", smgr->getRootNode()));
        ASSERT_NE(camera, nullptr);
        camera->setPosition(from);
        camera->setTarget(at);
    }
    // The mesh of node uid sits on its first child, taken as a CMeshSceneNode. dynamic_cast gives
    // nullptr when that mesh is not a T, and a missing node or one without children also gives
    // nullptr.
    template <class T> T* meshOf(collada::CRootSceneNode* root, const char* uid)
    {
        scene::ISceneNode* holder = root->getSceneNodeFromUID(uid);
        if (!holder || holder->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(
            static_cast<collada::CMeshSceneNode&>(holder->getChildren().front()).getMesh().get());
    }

    // Held so the white material's renderer outlives each draw.
    boost::intrusive_ptr<CMaterialRenderer> renderer;
    // The cache read by white(); it is null until the first call.
    boost::intrusive_ptr<CMaterial> whiteMaterial;
};
} // namespace

// Vertices 0 to 3 (x 0 and 1) follow A and vertices 4 and 5 (x 2) follow B. Take (2, -0.25): B's
// inverse bind gives (1, -0.25), turning x onto y gives (0.25, 1), and B's place adds (1, 0, 0)
// for (1.25, 1). So the far end rises above x = 1.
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

    // A frame without the skin first: what the frame itself keeps of the scratch heap.
    node.setVisible(false);
    // The hidden frame makes any heap the frame itself keeps part of the baseline, so the
    // comparison below measures only the skin.
    draw(smgr)->drop();
    node.setVisible(true);
    const u32 scratch = core::detail::getProcessBufferHeapUsedBytes();
    IImage* shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    // Equal counts mean the skin's scratch vertices were given back within the same frame.
    EXPECT_EQ(core::detail::getProcessBufferHeapUsedBytes(), scratch)
        << "scratch vertices are returned after the draw";
    EXPECT_GT(brightnessAt(shot, core::vector3df(0.5f, 0, 0)), 600u) << "the half on A";
    // (1, 0.9) lies between the x = 1 vertices at y ±0.25 and the raised end near y = 1.
    EXPECT_GT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 600u) << "the half on B, turned up";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 60u) << "nothing left where B's half was";
    shot->drop();

    // With skinning off the source positions are drawn, so B's half is back at x 1 to 2 and the
    // raised spot goes dark.
    mesh->setIsSkinningEnabled(false);
    shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 600u) << "the bind pose";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 60u);
    shot->drop();
    // The bind pose is drawn with the node's transformation after the bind-shape matrix.
    core::matrix4 at;
    at.setTranslation(core::vector3df(0, 0, 2));
    // With skinning off, the node's translation reaches the driver's world matrix, here (0, 0, 2).
    mesh->setTransform(driver, at);
    EXPECT_EQ(driver->getTransform(ETS_WORLD).getTranslation(), core::vector3df(0, 0, 2));
    mesh->setIsSkinningEnabled(true);
    mesh->setTransform(driver, at);
    // With skinning on, the same call leaves the world matrix at identity.
    EXPECT_TRUE(driver->getTransform(ETS_WORLD).isIdentity()) << "skinned vertices are in world space";
}

// The two slot meshes each get the white material before they are merged. After
// updateBuffer(true), which must return 0, the figure draws as one buffer that needs its own
// material. The morph nodes are hidden, so only the quads at x -1..-0.2 and 0.2..1 show: ±0.6 is
// lit and the gap at 0 is dark.
TEST_F(GLSkinnedMeshDraw, MergedModulesDrawInOneBufferAndAnEmptiedSlotGoes)
{
    tessim_test::TempDir dir;
    collada::CRootSceneNode* root = build(dir, PartsScene, "parts.bdae");
    ASSERT_NE(root, nullptr);
    collada::CModularSkinnedMesh* figure = meshOf<collada::CModularSkinnedMesh>(root, "figure");
    ASSERT_NE(figure, nullptr);
    for (u32 slot = 0; slot < 2; ++slot)
        figure->getSlot(slot).Mesh->setMaterial(0, white());
    ASSERT_EQ(figure->updateBuffer(true), 0);
    ASSERT_EQ(figure->getMeshBufferCount(), 1u);
    figure->setMaterial(0, white());
    root->getSceneNodeFromUID("morph")->setVisible(false);
    root->getSceneNodeFromUID("skinMorph")->setVisible(false);
    look(core::vector3df(0, 0, 4), core::vector3df(0, 0, 0));
    scene::CSceneManager* smgr = device->getSceneManager();

    IImage* shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(-0.6f, 0, 0)), 600u) << "the left module";
    EXPECT_GT(brightnessAt(shot, core::vector3df(0.6f, 0, 0)), 600u) << "the right module";
    EXPECT_LT(brightnessAt(shot, core::vector3df(0, 0, 0)), 60u);
    shot->drop();

    // Module -1 in category 1 empties that slot, so the right quad is gone from the next frame
    // while the left one stays.
    figure->setCategoryModule(1, -1, true);
    shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(-0.6f, 0, 0)), 600u);
    EXPECT_LT(brightnessAt(shot, core::vector3df(0.6f, 0, 0)), 60u) << "the emptied slot";
    shot->drop();
}

// The base is the left quad; target 1 is the right quad and starts with weight 1, so the right
// side is lit. At weight 0.5 the x ranges average: (-1 + 0.2) / 2 = -0.4 and (-0.2 + 1) / 2 = 0.4.
// So 0 is lit and ±0.9 falls outside.
TEST_F(GLSkinnedMeshDraw, AMorphDrawsWhereItsWeightsPutIt)
{
    tessim_test::TempDir dir;
    collada::CRootSceneNode* root = build(dir, PartsScene, "parts.bdae");
    ASSERT_NE(root, nullptr);
    collada::CMorphingMesh* morph = meshOf<collada::CMorphingMesh>(root, "morph");
    ASSERT_NE(morph, nullptr);
    morph->setMaterial(0, white());
    root->getSceneNodeFromUID("figure")->setVisible(false);
    root->getSceneNodeFromUID("skinMorph")->setVisible(false);
    look(core::vector3df(0, 0, 4), core::vector3df(0, 0, 0));
    scene::CSceneManager* smgr = device->getSceneManager();

    IImage* shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(0.6f, 0, 0)), 600u) << "all weight on the target";
    EXPECT_LT(brightnessAt(shot, core::vector3df(-0.6f, 0, 0)), 60u);
    shot->drop();

    morph->setTargetWeight(1, 0.5f);
    shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(0, 0, 0)), 600u) << "halfway";
    EXPECT_LT(brightnessAt(shot, core::vector3df(0.9f, 0, 0)), 60u);
    EXPECT_LT(brightnessAt(shot, core::vector3df(-0.9f, 0, 0)), 60u);
    shot->drop();
}

// init(driver, false) gives the skin output memory tied to the buffer's driver binding. The first
// draw skins into it; once skinning is switched off those vertices are drawn again, so B's half
// stays raised.
TEST_F(GLSkinnedMeshDraw, KeptOutputIsSkinnedAtRegistrationAndStaysWhenSkinningGoesOff)
{
    tessim_test::TempDir dir;
    collada::CRootSceneNode* root = build(dir, BarScene, "bar.bdae");
    ASSERT_NE(root, nullptr);
    collada::CSkinnedMesh* mesh = meshOf<collada::CSkinnedMesh>(root, "body");
    ASSERT_NE(mesh, nullptr);
    mesh->setMaterial(0, white());
    // Output memory kept with the buffer's driver binding instead of scratch memory at each draw.
    mesh->init(driver, false);
    ASSERT_TRUE(mesh->areBuffersPrepared());
    look(core::vector3df(1, 0.5f, 4), core::vector3df(1, 0.5f, 0));
    scene::CSceneManager* smgr = device->getSceneManager();

    IImage* shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 600u) << "the half on B, turned up";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 60u);
    shot->drop();

    mesh->setIsSkinningEnabled(false);
    shot = draw(smgr);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(brightnessAt(shot, core::vector3df(1, 0.9f, 0)), 600u) << "the last skinned vertices stay";
    EXPECT_LT(brightnessAt(shot, core::vector3df(1.8f, 0, 0)), 60u);
    shot->drop();
}

// The "twenty" controller has 20 joints. At four texels each the bone texture is 80 x 1, and 1 /
// 80 = 0.0125 is the inverse width the technique reports.
TEST_F(GLSkinnedMeshDraw, BoneTextureHasFourTexelsAJointAndNearestFiltering)
{
    tessim_test::TempDir dir;
    collada::CRootSceneNode* root = build(dir, BarScene, "bar.bdae");
    ASSERT_NE(root, nullptr);
    // Absolute positions are updated before the controller is built against this root.
    root->updateAbsolutePosition(true);
    boost::intrusive_ptr<collada::IMesh> built = root->getDatabase().constructController("twenty", root);
    collada::CSkinnedMesh* mesh = dynamic_cast<collada::CSkinnedMesh*>(built.get());
    ASSERT_NE(mesh, nullptr);
    scene::ISceneNode* attached = mesh->getAttachedNode();
    collada::detail::CColladaHardwareTextureSkinTechnique texture(&mesh->getSkin(), &mesh->getCache(),
                                                                  &attached);
    collada::SBuffer record;
    boost::intrusive_ptr<scene::IMeshBuffer> source = mesh->getSourceMesh()->getMeshBuffer(0);
    texture.init(record, source.get(), driver, true);
    // Marking every part of the cache stale makes prepareCache rebuild the bone texture;
    // afterwards isDirty reports 0.
    mesh->getCache().Stale = collada::SSkinCache::ES_ALL;
    texture.prepareCache();
    ITexture* bones = mesh->getCache().BoneTexture.get();
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->getSize(), core::dimension2d<s32>(80, 1));
    EXPECT_EQ(bones->getMinFilter(), 0);
    EXPECT_FLOAT_EQ(texture.getInverseWidth(), 0.0125f);
    EXPECT_EQ(texture.isDirty(), 0u);
    // The shader reads the bone indices and weights from the influences, through the output buffer.
    EXPECT_EQ(record.OutputBuffer->getArrays().ExtraA.Pointer, mesh->getSkin().Influences);
}

// The skinMorph base is the skinned left quad, with target weight 0.5. Its node is hidden for one
// frame to set the heap baseline, then shown. Each of three frames must leave the process-buffer
// heap as it was, so the skin's and the morph's scratch are both given back every frame.
TEST_F(GLSkinnedMeshDraw, AMorphOfASkinGivesBackTheSkinsScratchVerticesToo)
{
    tessim_test::TempDir dir;
    collada::CRootSceneNode* root = build(dir, PartsScene, "parts.bdae");
    ASSERT_NE(root, nullptr);
    collada::CMorphingMesh* morph = meshOf<collada::CMorphingMesh>(root, "skinMorph");
    ASSERT_NE(morph, nullptr);
    ASSERT_TRUE(dynamic_cast<collada::CSkinnedMesh*>(morph->getTarget(0).Mesh.get())) << "the base is a skin";
    morph->setMaterial(0, white());
    for (const char* other : {"figure", "morph", "skinMorph"})
        root->getSceneNodeFromUID(other)->setVisible(false);
    look(core::vector3df(0, 0, 4), core::vector3df(0, 0, 0));
    scene::CSceneManager* smgr = device->getSceneManager();
    draw(smgr)->drop();
    root->getSceneNodeFromUID("skinMorph")->setVisible(true);
    const u32 scratch = core::detail::getProcessBufferHeapUsedBytes();
    for (int frame = 0; frame < 3; ++frame)
    {
        IImage* shot = draw(smgr);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(core::detail::getProcessBufferHeapUsedBytes(), scratch) << frame;
        // Halfway between the skinned left quad and the target on the right.
        EXPECT_GT(brightnessAt(shot, core::vector3df(0, 0, 0)), 600u) << frame;
        EXPECT_LT(brightnessAt(shot, core::vector3df(0.9f, 0, 0)), 60u) << frame;
        shot->drop();
    }
}
