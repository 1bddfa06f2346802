// The textures of a scene file's images on the GL driver: found beside the file, kept in the file's side
// table, registered under the image's id, and let go when the file goes.
#include "../collada/SceneFileWriter.h"
#include "GLDriverFixture.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/ITexture.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
class GLSceneFileTextures : public tessim_test::GLDriverFixture
{
};
} // namespace

TEST_F(GLSceneFileTextures, ImagesGetTheirTexturesFromBesideTheFile)
{
    tessim_test::TempDir dir;
    for (const char* name : {"wall.png", "a.png", "b.png"})
        ASSERT_EQ(std::system(("convert -size 4x4 xc:red " + dir.file(name)).c_str()), 0);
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
    tessim_test::RecordingLogger log;
    CResFile* file = manager->get(dir.file("textured.bdae").c_str(), true);
    ASSERT_NE(file, nullptr) << log.text();
    const res::Ref images = file->getRoot().arrayAt(52);
    video::ITexture* wall = file->getTexture(images.element(0, 20).at(16));
    ASSERT_NE(wall, nullptr);
    video::CTextureManager& textures = driver->getTextureManager();
    EXPECT_EQ(textures.getRaw(textures.getId("wall")), wall) << "registered under the image's id";
    EXPECT_EQ(file->getTexture(images.element(1, 20).at(16)), nullptr);
    EXPECT_EQ(file->getTexture(images.element(2, 20).at(16)), nullptr) << "data may not climb out";
    EXPECT_TRUE(log.contains("reaches outside the mounted folders"));

    const res::Ref list = images.element(3, 20).refAt(16).at(4);
    const res::Ref slots = list.arrayAt(4).element(1, 16).refAt(12);
    EXPECT_NE(file->getTexture(slots.element(0, 4)), nullptr);
    EXPECT_NE(file->getTexture(slots.element(1, 4)), nullptr);
    EXPECT_EQ(file->getTexture(slots.element(2, 4)), nullptr);
    EXPECT_EQ(file->getTextureCount(), 3u);

    // Unloaded, the file lets its textures go, and the manager forgets those nobody else holds.
    EXPECT_EQ(manager->unload(dir.file("textured.bdae").c_str(), false), 0);
    EXPECT_EQ(textures.getId("wall"), 0xffff);
}
