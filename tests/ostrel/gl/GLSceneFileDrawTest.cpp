// A small scene file written by the project's writer (a textured quad mesh, a light and a camera),
// built into scene-file nodes with an engine billboard beside it, drawn by the scene manager on
// Mesa: pixels probed where the mesh's two texture halves and the billboard must show.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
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

class GLSceneFileDraw : public tessim_test::GLDriverFixture
{
protected:
    void TearDown() override
    {
        if (driver) driver->setMaterial(nullptr);
        renderer = nullptr;
        GLDriverFixture::TearDown();
    }
    boost::intrusive_ptr<CMaterial> textured(const boost::intrusive_ptr<ITexture>& texture)
    {
        SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(1);
        SFixedGLShaderFragmentState fragment;
        fragment.setActiveUnitCount(1);
        CFixedGLShaderManager* shaders = static_cast<CFixedGLShaderManager*>(driver->getShaderManager());
        boost::intrusive_ptr<const IShader> shader = shaders->createShader("", vertex, fragment);
        CMaterialRendererManager& m = driver->getMaterialRendererManager();
        if (!renderer)
        {
            if (!shader || !m.beginMaterialRenderer("SceneFileQuad", true) || !m.beginTechnique("T", true))
                return nullptr;
            const detail::renderpass::SRenderState state(0x18000010u, 0x00180000u, 0, 1.f, 1.f, 0.f, 1.f,
                                                         1.f);
            if (!m.addRenderPass(shader, 0xffffffffu, state)) return nullptr;
            m.endTechnique(true, 0);
            renderer = m.get(m.endMaterialRenderer());
            if (!renderer) return nullptr;
        }
        boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer);
        const u16 tex = renderer->getParameterID(ESPT_TEXTURE, 0);
        const u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        if (tex == 0xffff || !material->setParameter(tex, 0, texture)) return nullptr;
        if (diffuse != 0xffff) material->setParameter(diffuse, 0, SColor(255, 255, 255, 255));
        return material;
    }

    boost::intrusive_ptr<CMaterialRenderer> renderer;
};

bool near(SColor c, u32 r, u32 g, u32 b, u32 tolerance = 24)
{
    const auto d = [](u32 a, u32 e) { return a > e ? a - e : e - a; };
    return d(c.getRed(), r) <= tolerance && d(c.getGreen(), g) <= tolerance && d(c.getBlue(), b) <= tolerance;
}
} // namespace

TEST_F(GLSceneFileDraw, WrittenSceneDrawsItsMeshAndBillboard)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::runWriter(dir, QuadScene));
    std::ifstream in(dir.file("quad.bdae"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    io::IReadFile* read =
        io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), "quad.bdae", false);
    collada::CResFile* file = new collada::CResFile("quad.bdae", read, false, nullptr);
    read->drop();
    ASSERT_TRUE(file->isLoaded());
    collada::CColladaDatabase db(file);
    file->drop();

    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(8, 8));
    for (s32 y = 0; y < 8; ++y)
        for (s32 x = 0; x < 8; ++x)
            image->setPixel(x, y, x < 4 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0));
    boost::intrusive_ptr<ITexture> halves = driver->createTexture(image, "halves");
    image->drop();
    ASSERT_TRUE(halves);
    CImage* blueImage = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(2, 2));
    for (s32 i = 0; i < 4; ++i)
        blueImage->setPixel(i & 1, i >> 1, SColor(255, 0, 0, 255));
    boost::intrusive_ptr<ITexture> blue = driver->createTexture(blueImage, "blue");
    blueImage->drop();

    scene::CSceneManager* smgr = device->getSceneManager();
    ASSERT_NE(smgr, nullptr);
    const res::Ref root = db.getRoot();
    collada::CCameraSceneNode* camera = new collada::CCameraSceneNode(db, root.arrayAt(36));
    camera->setPosition(core::vector3df(0, 0, 5));
    smgr->getRootNode()->addChild(camera);
    smgr->setActiveCamera(camera);
    camera->drop();
    collada::CLightSceneNode* light = new collada::CLightSceneNode(db, root.arrayAt(44));
    smgr->getRootNode()->addChild(light);
    light->drop();

    boost::intrusive_ptr<collada::CMesh> mesh = collada::CMesh::create(db, root.arrayAt(76));
    ASSERT_TRUE(mesh);
    mesh->setMaterial(0, textured(halves));
    ASSERT_TRUE(mesh->getMaterial(0));
    collada::CMeshSceneNode* quad = new collada::CMeshSceneNode(mesh, res::Ref());
    smgr->getRootNode()->addChild(quad);
    quad->drop();

    scene::CBillboardSceneNode* board =
        new scene::CBillboardSceneNode(-1, core::vector3df(0, 1.75f, 0), core::dimension2d<f32>(0.5f, 0.5f));
    board->setMaterial(textured(blue));
    ASSERT_TRUE(board->getMaterial(0));
    smgr->getRootNode()->addChild(board);
    board->drop();

    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    smgr->update(0.f);
    smgr->drawAll();
    driver->endScene();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/scene_file_quad.png";
    if (std::getenv("TESSIM_UPDATE_GOLDEN"))
    {
        io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(golden.c_str());
        ASSERT_NE(out, nullptr);
        IImageWriter* png = createImageWriterPNG();
        EXPECT_TRUE(png->writeImage(out, shot));
        png->drop();
        out->drop();
    }
    const SColor left = shot->getPixel(130, 240), right = shot->getPixel(190, 240),
                 corner = shot->getPixel(10, 470);
    EXPECT_TRUE(near(left, 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(right, 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(corner, 0, 0, 0)) << "the quad does not fill the view";

    IImage* reference = driver->getTextureManager().createImageFromFile(golden.c_str());
    ASSERT_NE(reference, nullptr) << golden;
    ASSERT_EQ(reference->getDimension(), shot->getDimension());
    int worst = 0, bluePixels = 0;
    for (s32 y = 0; y < shot->getDimension().Height; ++y)
        for (s32 x = 0; x < shot->getDimension().Width; ++x)
        {
            const SColor a = shot->getPixel(x, y), b = reference->getPixel(x, y);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (near(a, 0, 0, 255)) ++bluePixels;
        }
    EXPECT_LE(worst, 8);
    EXPECT_GT(bluePixels, 100) << "the billboard shows";
    reference->drop();
    shot->drop();
}

// The same quad with its positions stored as shorts, one stream of them back to back: it covers the
// same pixels as the float quad.
TEST_F(GLSceneFileDraw, ShortPositionsDrawTheSameQuad)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::runWriter(dir, QuadScene));
    std::ifstream in(dir.file("quad.bdae"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    io::IReadFile* read =
        io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), "quad.bdae", false);
    collada::CResFile* file = new collada::CResFile("quad.bdae", read, false, nullptr);
    read->drop();
    ASSERT_TRUE(file->isLoaded());
    collada::CColladaDatabase db(file);
    file->drop();

    CImage* image = new CImage(ECF_A8R8G8B8, core::dimension2d<s32>(8, 8));
    for (s32 y = 0; y < 8; ++y)
        for (s32 x = 0; x < 8; ++x)
            image->setPixel(x, y, x < 4 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0));
    boost::intrusive_ptr<ITexture> halves = driver->createTexture(image, "halves");
    image->drop();
    ASSERT_TRUE(halves);

    scene::CSceneManager* smgr = device->getSceneManager();
    const res::Ref root = db.getRoot();
    collada::CCameraSceneNode* camera = new collada::CCameraSceneNode(db, root.arrayAt(36));
    camera->setPosition(core::vector3df(0, 0, 5));
    smgr->getRootNode()->addChild(camera);
    smgr->setActiveCamera(camera);
    camera->drop();
    boost::intrusive_ptr<collada::CMesh> mesh = collada::CMesh::create(db, root.arrayAt(76).element(1, 16));
    ASSERT_TRUE(mesh);
    mesh->setMaterial(0, textured(halves));
    collada::CMeshSceneNode* quad = new collada::CMeshSceneNode(mesh, res::Ref());
    smgr->getRootNode()->addChild(quad);
    quad->drop();

    driver->setClearColorImpl(SColor(255, 0, 0, 0));
    driver->clearBuffers(3);
    driver->beginScene();
    smgr->update(0.f);
    smgr->drawAll();
    driver->endScene();
    IImage* shot = driver->createScreenShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(shot->getPixel(130, 240), 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(shot->getPixel(190, 240), 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(shot->getPixel(135, 195), 255, 0, 0)) << "near the quad's upper left corner";
    EXPECT_TRUE(near(shot->getPixel(185, 285), 0, 255, 0)) << "near the quad's lower right corner";
    EXPECT_TRUE(near(shot->getPixel(160, 180), 0, 0, 0)) << "above the quad";
    EXPECT_TRUE(near(shot->getPixel(10, 470), 0, 0, 0)) << "the quad does not fill the view";
    shot->drop();
}
