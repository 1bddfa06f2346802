// The textures of a scene file's images on the GL driver: found beside the file, kept in the file's side
// table, registered under the image's id, and let go when the file goes.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// Adds nothing to the driver fixture; it only gives the texture tests their own suite name.
class GLSceneFileTextures : public tessim_test::GLDriverFixture
{
};
} // namespace

// Writes three 4x4 PNGs and a scene file naming four images, loads the file through the file
// manager, then checks which images got textures and that unloading releases them.
TEST_F(GLSceneFileTextures, ImagesGetTheirTexturesFromBesideTheFile)
{
    tessim_test::TempDir dir;
    // Only these three files are made, so 'missing.png' and 'nothing.png' never exist and their
    // slots must stay empty.
    for (const char* name : {"wall.png", "a.png", "b.png"})
        ASSERT_EQ(std::system(("convert -size 4x4 xc:red " + dir.file(name)).c_str()), 0);
    // 'gone' names an absent file, 'outside' climbs one folder above the file with '../', and
    // 'flip' is a list of three frames of which the third is absent.
    ASSERT_TRUE(scene_file_test::runWriter(dir, R"(
s = SceneFile()
s.add_image('wall', 'wall.png')
s.add_image('gone', 'missing.png')
s.add_image('outside', '../wall.png')
s.add_image_list('flip', ['a.png', 'b.png', 'nothing.png'])
save('textured.bdae', s.tobytes())
)"));
    CResFileManager* manager = CResFileManager::Inst;
    ASSERT_NE(manager, nullptr);
    // The logger records what the load reports, so a failed load prints it and the refused path
    // can be checked below.
    tessim_test::RecordingLogger log;
    CResFile* file = manager->get(dir.file("textured.bdae").c_str(), true);
    ASSERT_NE(file, nullptr) << log.text();
    // Image records come back in the order the script added them: 0 wall, 1 gone, 2 outside, 3
    // flip.
    const res::Ref images = file->getRoot().arrayAt(52);
    video::ITexture* wall = file->getTexture(images.element(0, 20).at(16));
    ASSERT_NE(wall, nullptr);
    video::CTextureManager& textures = driver->getTextureManager();
    EXPECT_EQ(textures.getRaw(textures.getId("wall")), wall) << "registered under the image's id";
    EXPECT_EQ(file->getTexture(images.element(1, 20).at(16)), nullptr);
    // The wall.png outside the folder exists only if something else made it, yet the slot must
    // stay null because the path is refused, as the log line checked next shows.
    EXPECT_EQ(file->getTexture(images.element(2, 20).at(16)), nullptr) << "data may not climb out";
    EXPECT_TRUE(log.contains("reaches outside the mounted folders"));

    // The flip list's frame slots sit inside its own record, one per listed file in the same
    // order.
    const res::Ref list = images.element(3, 20).refAt(16).at(4);
    const res::Ref slots = list.arrayAt(4).element(1, 16).refAt(12);
    EXPECT_NE(file->getTexture(slots.element(0, 4)), nullptr);
    EXPECT_NE(file->getTexture(slots.element(1, 4)), nullptr);
    EXPECT_EQ(file->getTexture(slots.element(2, 4)), nullptr);
    // Only found textures count: wall plus the two list frames a and b, 1 + 2 = 3.
    EXPECT_EQ(file->getTextureCount(), 3u);

    // Unloaded, the file lets its textures go, and the manager forgets those nobody else holds.
    EXPECT_EQ(manager->unload(dir.file("textured.bdae").c_str(), false), 0);
    // 0xffff is the id the test treats as none, so the name is no longer registered.
    EXPECT_EQ(textures.getId("wall"), 0xffff);

    // A texture the manager let go of first has its last reference in the file: unloading frees it and
    // touches it no more.
    file = manager->get(dir.file("textured.bdae").c_str(), true);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->getTexture(file->getRoot().arrayAt(52).element(0, 20).at(16)), nullptr);
    const u16 id = textures.getId("wall");
    ASSERT_NE(id, 0xffff);
    ASSERT_TRUE(textures.remove(id, true));
    EXPECT_EQ(manager->unload(dir.file("textured.bdae").c_str(), false), 0);
}

namespace
{
// A resources file holding image data by name, as packs of the application may.
class ResourcePack : public io::IReadFile
{
public:
    s32 read(void*, u32) override { return 0; }
    bool seek(s32, bool) override { return false; }
    s32 getSize() const override { return 0; }
    s32 getPos() const override { return 0; }
    const c8* getFileName() const override { return "pack"; }
    const void* getExternalBuffer(const c8* name, s32* size) const override
    {
        // Any other name gives no buffer and leaves size untouched.
        if (std::string(name) != "packed.png") return nullptr;
        *size = static_cast<s32>(png.size());
        return png.data();
    }
    // Filled by the test before use; the pointer handed out points into this vector.
    std::vector<unsigned char> png;
};
} // namespace

// The image's file lies nowhere beside the scene file, so only the pack passed to post-load
// processing can supply it.
TEST_F(GLSceneFileTextures, AResourcesFileSuppliesImagesFoundNowhereElse)
{
    tessim_test::TempDir dir;
    ASSERT_EQ(std::system(("convert -size 2x2 xc:blue " + dir.file("made.png")).c_str()), 0);
    ASSERT_TRUE(scene_file_test::runWriter(dir, R"(
s = SceneFile()
s.add_image('packed', 'packed.png')
save('packed.bdae', s.tobytes())
)"));
    CResFileManager* manager = CResFileManager::Inst;
    CResFile* file = manager->get(dir.file("packed.bdae").c_str(), true);
    ASSERT_NE(file, nullptr);
    const res::Ref slot = file->getRoot().arrayAt(52).at(16);
    // The folder holds made.png, not packed.png, so the first lookup finds nothing.
    EXPECT_EQ(file->getTexture(slot), nullptr) << "not beside the file";
    // Reference counted like other read files: released with drop at the end of the test.
    ResourcePack* pack = new ResourcePack;
    pack->png = tessim_test::readAll(dir.file("made.png"));
    ASSERT_FALSE(pack->png.empty());
    // A processed file only looks its textures up again.
    EXPECT_TRUE(manager->postLoadProcess(file, pack));
    video::ITexture* texture = file->getTexture(slot);
    ASSERT_NE(texture, nullptr);
    // The 2x2 size matches the blue image made above, so the texture came from the pack's bytes.
    EXPECT_EQ(texture->getSize(), core::dimension2d<s32>(2, 2));
    video::CTextureManager& textures = driver->getTextureManager();
    EXPECT_EQ(textures.getRaw(textures.getId("packed")), texture) << "registered under the image's id";
    pack->drop();
}

// A material in lib.bdae binds its 'map' sampler to an image list; main.bdae only names that
// material, so building its scene must load the library and feed the list's frames to the
// material.
TEST_F(GLSceneFileTextures, ImageListSamplersOfAnotherFilesMaterial)
{
    tessim_test::TempDir dir;
    for (const char* name : {"a.png", "b.png"})
        ASSERT_EQ(std::system(("convert -size 4x4 xc:red " + dir.file(name)).c_str()), 0);
    ASSERT_TRUE(scene_file_test::runWriter(dir, R"(
tex = (0, 0x5862A000, 1.0, 1.0)
lib = SceneFile()
flip = lib.add_image_list('flip', ['a.png', 'b.png'])
lib.add_effect_record('texfx', [('T', [dict(word=1 << 4, units=[tex], bindings=[(2, 0, 0, 0)])])],
    [dict(name='map', type=12, shader_type=2, count=1, values=[None])])
lib.add_material('flipmat', 0, [('map', 12, flip)])
save('lib.bdae', lib.tobytes())
s = SceneFile()
s.add_geometry('tri', dict(sources=[(6, [0, 0, 0, 1, 0, 0, 0, 1, 0])], buffers=[dict(indices=[0, 1, 2])]))
s.add_visual_scene('v', [{'id': 'n', 'instances': [(3, '#tri', 0, ['lib.bdae#flipmat'])]}])
s.scene_list.append('v')
save('main.bdae', s.tobytes())
)"));
    CResFileManager* manager = CResFileManager::Inst;
    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
        driver, dir.file("main.bdae").c_str(), &collada::CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    // The library was loaded by building the main scene; the test expects it still held.
    CResFile* lib = manager->get(dir.file("lib.bdae").c_str(), false);
    ASSERT_NE(lib, nullptr) << "kept while the scene uses its material";
    const res::Ref list = lib->getRoot().arrayAt(52).refAt(16).at(4);
    const res::Ref slots = list.arrayAt(4).element(1, 16).refAt(12);
    video::ITexture* first = lib->getTexture(slots.element(0, 4));
    video::ITexture* second = lib->getTexture(slots.element(1, 4));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ASSERT_EQ(root->getChildren().size(), 1u);
    // The root's single child holds node 'n' as its first child; the cast yields null if that is
    // no mesh node.
    collada::CMeshSceneNode* node =
        dynamic_cast<collada::CMeshSceneNode*>(&root->getChildren().front().getChildren().front());
    ASSERT_NE(node, nullptr);
    boost::intrusive_ptr<video::CMaterial> material = node->getMaterial(0);
    ASSERT_TRUE(material);
    const u16 map = material->getMaterialRenderer()->getParameterID("map", 0);
    ASSERT_NE(map, 0xffff);
    boost::intrusive_ptr<video::ITexture> shown;
    ASSERT_TRUE(material->getParameter(map, 0, shown));
    // Before any animation the sampler shows frame 0, the texture of a.png.
    EXPECT_EQ(shown.get(), first) << "the list's first frame";
    // The list's animation drives the parameter through the scene root.
    root->setIFLAnimationValue(list, second);
    ASSERT_TRUE(material->getParameter(map, 0, shown));
    EXPECT_EQ(shown.get(), second);
    material = nullptr;
    root->drop();
}
