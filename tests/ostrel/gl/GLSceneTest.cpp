// A small scene drawn by the scene manager through the OpenGL ES driver on Mesa: a camera, an
// opaque quad and a half-transparent quad in front of it, checked by pixels.
#include "GLDriverFixture.h"
#include "ostrel/scene/CBatchMesh.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/S3DVertex.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using namespace ostrel::video;

namespace
{
// A square of side 2*half in its own x-y plane, drawn from both sides in one colour.
class QuadNode : public ISceneNode
{
public:
    QuadNode(f32 half, SColor colour, const boost::intrusive_ptr<CMaterial>& material,
             E_SCENE_NODE_RENDER_PASS pass)
        : Material(material), Pass(pass), Box(-half, -half, 0, half, half, 0)
    {
        Vertices[0] = S3DVertex(-half, -half, 0, 0, 0, -1, colour, 0, 0);
        Vertices[1] = S3DVertex(-half, half, 0, 0, 0, -1, colour, 0, 1);
        Vertices[2] = S3DVertex(half, half, 0, 0, 0, -1, colour, 1, 1);
        Vertices[3] = S3DVertex(half, -half, 0, 0, 0, -1, colour, 1, 0);
        setAutomaticCulling(EAC_FRUSTUM_BOX);
    }
    bool onRegisterSceneNode() override
    {
        SceneManager->registerNodeForRendering(this, Material, nullptr, Pass);
        return true;
    }
    void render(void*) override
    {
        ++renders;
        IVideoDriver* driver = SceneManager->getVideoDriver();
        driver->setTransform(ETS_WORLD, getAbsoluteTransformation());
        driver->setMaterial(Material);
        static const u16 indices[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        driver->drawVertexPrimitiveList(Vertices, indices, 0, 4, 4, EVT_STANDARD, EPT_TRIANGLES, EIT_16BIT,
                                        nullptr);
    }
    const core::aabbox3df& getBoundingBox() const override { return Box; }

    int renders = 0;

private:
    boost::intrusive_ptr<CMaterial> Material;
    E_SCENE_NODE_RENDER_PASS Pass;
    core::aabbox3df Box;
    S3DVertex Vertices[4];
};

class GLScene : public tessim_test::GLDriverFixture
{
protected:
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        const SColor c = shot ? shot->getPixel(x, y) : SColor(0);
        if (shot) shot->drop();
        return c;
    }
};

bool near(u8 a, int b)
{
    return a >= b - 3 && a <= b + 3;
}
} // namespace

TEST_F(GLScene, SolidThenTransparentQuadsThroughTheActiveCamera)
{
    CSceneManager* smgr = device->getSceneManager();
    ASSERT_NE(smgr, nullptr);
    driver->setOrientation3D(EOO_0);
    CCameraSceneNode* camera = new CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);

    CMaterialRendererManager& materials = driver->getMaterialRendererManager();
    QuadNode* red = new QuadNode(2.f, SColor(255, 255, 0, 0),
                                 materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED), ESNRP_AUTOMATIC);
    // In front of the red one and off to its side, registered before it: the passes still draw it last.
    QuadNode* blue =
        new QuadNode(1.f, SColor(128, 0, 0, 255),
                     materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND), ESNRP_AUTOMATIC);
    blue->setPosition(2, 0, -1);
    // Behind the camera: culled, never drawn.
    QuadNode* behind =
        new QuadNode(1.f, SColor(255, 0, 255, 0), materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED),
                     ESNRP_AUTOMATIC);
    behind->setPosition(0, 0, -20);
    smgr->getRootNode()->addChild(blue);
    smgr->getRootNode()->addChild(red);
    smgr->getRootNode()->addChild(behind);

    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    smgr->update(0.f, false);
    smgr->drawAll();
    EXPECT_EQ(red->renders, 1);
    EXPECT_EQ(blue->renders, 1);
    EXPECT_EQ(behind->renders, 0);

    EXPECT_EQ(pixel(160, 240), SColor(255, 255, 0, 0));
    EXPECT_EQ(pixel(5, 5), SColor(255, 0, 0, 0));
    // World +x is screen left for a camera looking down +z with y up. Left of centre the blue
    // quad lies over the red one; further out over the black background; right of centre only red.
    const SColor over = pixel(110, 240);
    EXPECT_TRUE(near(over.r, 127) && near(over.g, 0) && near(over.b, 128))
        << int(over.r) << " " << int(over.g) << " " << int(over.b);
    const SColor alone = pixel(60, 240);
    EXPECT_TRUE(near(alone.r, 0) && near(alone.b, 128)) << int(alone.r) << " " << int(alone.b);
    EXPECT_EQ(pixel(210, 240), SColor(255, 255, 0, 0));
    driver->endScene();

    red->drop();
    blue->drop();
    behind->drop();
    smgr->clear();
}

namespace
{
// Draws every buffer of a mesh with its own material.
class MeshDrawNode : public ISceneNode
{
public:
    MeshDrawNode(const boost::intrusive_ptr<IMesh>& mesh, const boost::intrusive_ptr<CMaterial>& material)
        : Mesh(mesh), Material(material)
    {
    }
    bool onRegisterSceneNode() override
    {
        SceneManager->registerNodeForRendering(this, Material, nullptr, ESNRP_SOLID);
        return true;
    }
    void render(void*) override
    {
        IVideoDriver* driver = SceneManager->getVideoDriver();
        driver->setTransform(ETS_WORLD, getAbsoluteTransformation());
        driver->setMaterial(Material);
        for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i)
            driver->drawMeshBuffer(Mesh->getMeshBuffer(i));
    }
    const core::aabbox3df& getBoundingBox() const override { return Mesh->getBoundingBox(); }

private:
    boost::intrusive_ptr<IMesh> Mesh;
    boost::intrusive_ptr<CMaterial> Material;
};
} // namespace

TEST_F(GLScene, GeneratedCubeAndSphereShowTheirPixels)
{
    CSceneManager* smgr = device->getSceneManager();
    driver->setOrientation3D(EOO_0);
    CCameraSceneNode* camera = new CCameraSceneNode(-1, core::vector3df(0, 0, -10), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);

    boost::intrusive_ptr<IMesh> cube = createCubeMesh(4.f);
    boost::intrusive_ptr<IMesh> sphere = createSphereMesh(1.f, 16, 16);
    for (IMesh* mesh : {cube.get(), sphere.get()})
    {
        boost::intrusive_ptr<IMeshBuffer> b = mesh->getMeshBuffer(0);
        video::S3DVertex* v = static_cast<video::S3DVertex*>(b->getVertices());
        for (u32 i = 0; i < b->getVertexCount(); ++i)
            v[i].Color = mesh == cube.get() ? SColor(255, 0, 255, 0) : SColor(255, 255, 255, 0);
    }
    CMaterialRendererManager& materials = driver->getMaterialRendererManager();
    MeshDrawNode* cubeNode = new MeshDrawNode(cube, materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED));
    MeshDrawNode* sphereNode =
        new MeshDrawNode(sphere, materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED));
    sphereNode->setPosition(0, 0, -4); // in front of the cube's near face at z = -2
    smgr->getRootNode()->addChild(cubeNode);
    smgr->getRootNode()->addChild(sphereNode);

    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    smgr->update(0.f, false);
    smgr->drawAll();
    // Cube of side 4 seen from 8 units off its face: about 4 / (2 * 8 * tan 36deg) of the height.
    EXPECT_EQ(pixel(160, 240), SColor(255, 255, 255, 0)); // the sphere over the cube
    EXPECT_EQ(pixel(160, 240 + 70), SColor(255, 0, 255, 0));
    EXPECT_EQ(pixel(160 + 60, 240), SColor(255, 0, 255, 0));
    EXPECT_EQ(pixel(160, 240 + 110), SColor(255, 0, 0, 0));
    EXPECT_EQ(pixel(10, 10), SColor(255, 0, 0, 0));
    driver->endScene();
    cubeNode->drop();
    sphereNode->drop();
    smgr->clear();
}

TEST_F(GLScene, CompiledDrawsRememberTheNodeThatMadeThem)
{
    CSceneManager* smgr = device->getSceneManager();
    boost::intrusive_ptr<IMesh> cube = createCubeMesh(1.f);
    MeshDrawNode* a = new MeshDrawNode(
        cube, driver->getMaterialRendererManager().createMaterialInstance(EMT_UNLIT_NON_TEXTURED));
    a->setID(41);
    smgr->getRootNode()->addChild(a);
    scene::CBatchMesh mesh;
    scene::CBatchListCompileData data(&mesh);
    driver->beginScene();
    driver->beginCompile(&data);
    smgr->drawAll();
    // A draw outside the scene's drawing has no node.
    driver->drawMeshBuffer(cube->getMeshBuffer(0));
    driver->endCompile();
    driver->endScene();
    ASSERT_EQ(mesh.getSegmentCount(), 2u);
    EXPECT_EQ(mesh.getSegment(0).NodeID, 41);
    EXPECT_EQ(mesh.getSegment(1).NodeID, -1);
    a->drop();
    smgr->clear();
}
