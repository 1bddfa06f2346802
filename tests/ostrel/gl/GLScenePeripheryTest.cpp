// A demo scene on Mesa: a terrain from an ImageMagick height map under a sky box, a water surface and
// an animated mesh, held against a reference picture.
#include "GLSceneFileDrawFixture.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CAnimatedMeshSceneNode.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CSkyBoxSceneNode.h"
#include "ostrel/scene/CTerrainSceneNode.h"
#include "ostrel/scene/CWaterSurfaceSceneNode.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
class GLScenePeriphery : public tessim_test::GLSceneFileDrawFixture
{
protected:
    void TearDown() override
    {
        os::Timer::setTime(0);
        GLSceneFileDrawFixture::TearDown();
    }
    template <class Node> Node* attach(Node* node)
    {
        device->getSceneManager()->getRootNode()->addChild(node);
        node->drop();
        return node;
    }
    tessim_test::TempDir dir;
};
} // namespace

TEST_F(GLScenePeriphery, TerrainUnderSkyWithWaterAndAnAnimatedMesh)
{
    scene::CSceneManager* smgr = device->getSceneManager();
    driver->setOrientation3D(EOO_0);
    os::Timer::setTime(1000);
    scene::CCameraSceneNode* camera =
        attach(new scene::CCameraSceneNode(-1, core::vector3df(128, 70, -40), core::vector3df(128, 10, 110)));
    smgr->setActiveCamera(camera);

    // Sky: a lighter band on the upper half of every face.
    scene::CSkyBoxSceneNode::TexturePtr faces[6];
    for (int i = 0; i < 6; ++i)
        faces[i] = halvesTexture(("sky" + std::to_string(i)).c_str(), 8, SColor(255, 70, 110, 200),
                                 SColor(255, 120, 170, 230));
    attach(
        new scene::CSkyBoxSceneNode(driver, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], -1));

    // Terrain: a radial hill, 65 x 65 vertices spread over 256 units.
    const std::string map = dir.file("hill.png");
    ASSERT_EQ(std::system(("convert -size 65x65 radial-gradient:gray70-gray5 -depth 8 " + map).c_str()), 0);
    scene::CTerrainSceneNode* terrain = attach(new scene::CTerrainSceneNode(nullptr, -1, 4, scene::ETPS_17));
    io::IReadFile* file = io::createReadFile(map.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(terrain->loadHeightMap(file));
    file->drop();
    terrain->setScale(core::vector3df(4, 0.2f, 4));
    terrain->setMaterial(
        textured(halvesTexture("ground", 8, SColor(255, 60, 140, 50), SColor(255, 120, 100, 60))));
    terrain->scaleTexture(8, 0);

    // Water over the low ground, the wave at one second.
    boost::intrusive_ptr<scene::IMesh> plane = scene::createHillPlaneMesh(
        core::dimension2d<f32>(8, 8), core::dimension2d<u32>(32, 8),
        textured(halvesTexture("water", 8, SColor(255, 30, 60, 160), SColor(255, 40, 90, 190))), 0,
        core::dimension2d<f32>(0, 0), core::dimension2d<f32>(4, 1));
    attach(new scene::CWaterSurfaceSceneNode(driver, 1.f, 300.f, 10.f, plane, nullptr, smgr, -1,
                                             core::vector3df(128, 6, 20)));

    // An animated cube of two frames, the second one larger, on the hill top.
    boost::intrusive_ptr<scene::SAnimatedMesh> animated(new scene::SAnimatedMesh);
    boost::intrusive_ptr<CMaterial> crate =
        textured(halvesTexture("crate", 8, SColor(255, 200, 60, 40), SColor(255, 230, 200, 60)));
    for (f32 size : {10.f, 20.f})
    {
        boost::intrusive_ptr<scene::IMesh> cube = scene::createCubeMesh(size);
        cube->setMaterial(0, crate);
        animated->addFrame(cube);
    }
    animated->recalculateBoundingBox();
    scene::CAnimatedMeshSceneNode* box =
        attach(new scene::CAnimatedMeshSceneNode(animated, -1, core::vector3df(128, 50, 128)));
    box->setAnimationSpeed(1.f); // one frame a second: frame 1 after a second
    box->setFrameLoop(0, 1);
    box->setCurrentFrame(1);

    IImage* shot = drawFrame();
    ASSERT_NE(shot, nullptr);
    // Sky above the horizon, ground below, the cube in the middle.
    EXPECT_TRUE(near(shot->getPixel(160, 10), 120, 170, 230, 40) ||
                near(shot->getPixel(160, 10), 70, 110, 200, 40));
    EXPECT_GT(terrain->getIndicesToRender(), 0);
    EXPECT_LE(goldenDifference(shot, "scene_periphery_demo.png"), 8);
    shot->drop();
    smgr->clear();
}
