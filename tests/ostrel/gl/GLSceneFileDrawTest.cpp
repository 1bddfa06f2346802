// A small scene file written by the project's writer (a textured quad mesh, a light and a camera),
// built into scene-file nodes with an engine billboard beside it, drawn by the scene manager on
// Mesa: pixels probed where the mesh's two texture halves and the billboard must show.
#include "../collada/SceneFileWriter.h"
#include "GLSceneFileDrawFixture.h"
#include "ostrel/collada/CCameraSceneNode.h"
#include "ostrel/collada/CLightSceneNode.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CBillboardSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/video/CTextureManager.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// One camera, one light and a quad from (-1, -1, 0) to (1, 1, 0) with u running 0 to 1 along x.
const char* const QuadScene = R"(
s = SceneFile()
s.add_camera('eye', 0, 60, 320.0 / 480.0)
s.add_light('lamp', 1, (255, 255, 255, 255), 1.0, (1, 0, 0))
s.add_geometry('quad', dict(box=(-1, -1, 0, 1, 1, 0),
                            sources=[(6, [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]), (6, [0, 1, 1, 1, 1, 0, 0, 0])],
                            buffers=[dict(position=0, tex=1, indices=[0, 1, 2, 0, 2, 3])]))
s.add_geometry('quad_short', dict(box=(-1, -1, 0, 1, 1, 0),
                                  sources=[(2, [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]), (6, [0, 1, 1, 1, 1, 0, 0, 0])],
                                  buffers=[dict(position=0, tex=1, indices=[0, 1, 2, 0, 2, 3])]))
save('quad.bdae', s.tobytes())
)";

class GLSceneFileDraw : public tessim_test::GLSceneFileDrawFixture
{
protected:
    // The written quad scene with its camera five units before the quad and active.
    collada::CColladaDatabase openQuadBeforeCamera()
    {
        EXPECT_TRUE(scene_file_test::runWriter(dir, QuadScene));
        collada::CColladaDatabase db = openUncached(dir, "quad.bdae");
        if (!db.getFile()) return db;
        scene::CSceneManager* smgr = device->getSceneManager();
        collada::CCameraSceneNode* camera = new collada::CCameraSceneNode(db, db.getRoot().arrayAt(36));
        camera->setPosition(core::vector3df(0, 0, 5));
        smgr->getRootNode()->addChild(camera);
        smgr->setActiveCamera(camera);
        camera->drop();
        return db;
    }
    // A red-and-green texture on the mesh of geometry record `geometry`, in a node under the scene root.
    void addQuad(const collada::CColladaDatabase& db, const res::Ref& geometry)
    {
        boost::intrusive_ptr<collada::CMesh> mesh = collada::CMesh::create(db, geometry);
        ASSERT_TRUE(mesh);
        mesh->setMaterial(
            0, textured(halvesTexture("halves", 8, SColor(255, 255, 0, 0), SColor(255, 0, 255, 0))));
        ASSERT_TRUE(mesh->getMaterial(0));
        collada::CMeshSceneNode* quad = new collada::CMeshSceneNode(mesh, res::Ref());
        device->getSceneManager()->getRootNode()->addChild(quad);
        quad->drop();
    }

    tessim_test::TempDir dir;
};

} // namespace

TEST_F(GLSceneFileDraw, WrittenSceneDrawsItsMeshAndBillboard)
{
    const collada::CColladaDatabase db = openQuadBeforeCamera();
    ASSERT_NE(db.getFile(), nullptr);
    scene::CSceneManager* smgr = device->getSceneManager();
    collada::CLightSceneNode* light = new collada::CLightSceneNode(db, db.getRoot().arrayAt(44));
    smgr->getRootNode()->addChild(light);
    light->drop();
    ASSERT_NO_FATAL_FAILURE(addQuad(db, db.getRoot().arrayAt(76)));

    scene::CBillboardSceneNode* board =
        new scene::CBillboardSceneNode(-1, core::vector3df(0, 1.75f, 0), core::dimension2d<f32>(0.5f, 0.5f));
    const SColor blue(255, 0, 0, 255);
    board->setMaterial(textured(halvesTexture("blue", 2, blue, blue)));
    ASSERT_TRUE(board->getMaterial(0));
    smgr->getRootNode()->addChild(board);
    board->drop();

    IImage* shot = drawFrame();
    ASSERT_NE(shot, nullptr);
    EXPECT_LE(goldenDifference(shot, "scene_file_quad.png"), 8);
    const SColor left = shot->getPixel(130, 240), right = shot->getPixel(190, 240),
                 corner = shot->getPixel(10, 470);
    EXPECT_TRUE(near(left, 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(right, 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(corner, 0, 0, 0)) << "the quad does not fill the view";

    int bluePixels = 0;
    for (s32 y = 0; y < shot->getDimension().Height; ++y)
        for (s32 x = 0; x < shot->getDimension().Width; ++x)
            if (near(shot->getPixel(x, y), 0, 0, 255)) ++bluePixels;
    EXPECT_GT(bluePixels, 100) << "the billboard shows";
    shot->drop();
}

// The same quad with its positions stored as shorts, one stream of them back to back: it covers the
// same pixels as the float quad.
TEST_F(GLSceneFileDraw, ShortPositionsDrawTheSameQuad)
{
    const collada::CColladaDatabase db = openQuadBeforeCamera();
    ASSERT_NE(db.getFile(), nullptr);
    ASSERT_NO_FATAL_FAILURE(addQuad(db, db.getRoot().arrayAt(76).element(1, 16)));

    IImage* shot = drawFrame();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(shot->getPixel(130, 240), 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(shot->getPixel(190, 240), 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(shot->getPixel(135, 195), 255, 0, 0)) << "near the quad's upper left corner";
    EXPECT_TRUE(near(shot->getPixel(185, 285), 0, 255, 0)) << "near the quad's lower right corner";
    EXPECT_TRUE(near(shot->getPixel(160, 180), 0, 0, 0)) << "above the quad";
    EXPECT_TRUE(near(shot->getPixel(10, 470), 0, 0, 0)) << "the quad does not fill the view";
    shot->drop();
}
