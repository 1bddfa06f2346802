// Scenes built from a file's visual scenes: instances before child nodes, names and transforms, skipped
// kinds, and the file kept in the cache while a scene is built and unloaded with its last object.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CCameraSceneNode.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// "main" is the only scene named in the scene list, so "unused" must never be built. Of the three
// instances on "top", none adds a node. "noscene.bdae" holds a visual scene but no scene-list
// entry.
const char* const Scenes = R"(
s = SceneFile()
s.add_effect('fx')
s.add_visual_scene('main', [
    {'id': 'top', 'name': 'Top', 'position': (1, 2, 3), 'scale': (2, 2, 2),
     'instances': [(5, '#nothing', 0, []), (3, '#missing', 0, []), (7, '#x', 0, [])],
     'children': [{'id': 'a', 'name': 'A'}, {'id': 'b', 'name': 'B'}]},
    {'id': 'second', 'name': 'Second'}])
s.add_visual_scene('unused', [{'id': 'never'}])
s.scene_list.append('main')
save('scene.bdae', s.tobytes())
t = SceneFile()
t.add_visual_scene('main', [{'id': 'only'}])
save('noscene.bdae', t.tobytes())
)";

// Provides the device and the directory, where the script above saves its files.
class ConstructScene : public scene_file_test::DeviceFixture
{
protected:
    ConstructScene() : DeviceFixture(Scenes) {}
};

// Joins the child names with a trailing comma, so "" means no children and the order of the
// children is kept.
std::string childNames(scene::ISceneNode* node)
{
    std::string out;
    for (scene::ISceneNode& child : node->getChildren())
        out += std::string(child.getName()) + ",";
    return out;
}
} // namespace

TEST_F(ConstructScene, NodesInOrderWithTheirTransforms)
{
    CRootSceneNode* root = CColladaDatabase::constructScene(
        device->getVideoDriver(), dir.file("scene.bdae").c_str(), &CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    // The root takes the name of the scene chosen from the scene list.
    EXPECT_STREQ(root->getName(), "main");
    ASSERT_EQ(childNames(root), "Top,Second,");
    // The first child, "Top", carries the instances and the child nodes under test.
    scene::ISceneNode* top = &root->getChildren().front();
    // Skipped and missing instances add nothing; the child nodes follow in order.
    EXPECT_EQ(childNames(top), "A,B,");
    EXPECT_EQ(top->getPosition(), core::vector3df(1, 2, 3));
    EXPECT_EQ(top->getScale(), core::vector3df(2, 2, 2));
    root->drop();
}

TEST_F(ConstructScene, AFileWithoutSceneEntriesGivesAnEmptyRoot)
{
    // A null factory is accepted and still yields a root, which has no children because there is
    // no scene-list entry.
    CRootSceneNode* root =
        CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("noscene.bdae").c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getChildren().empty());
    root->drop();
}

TEST_F(ConstructScene, TheFileStaysWhileBuiltAndGoesWithTheLastObject)
{
    CResFileManager* manager = CResFileManager::Inst;
    // With auto-unload on, a file stays loaded only while something built from it holds it.
    manager->setAutoUnload(true);
    EXPECT_EQ(
        CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("absent.bdae").c_str(), nullptr),
        nullptr);
    // A failed build on a missing file leaves the flag as the caller set it.
    EXPECT_TRUE(manager->getAutoUnload());
    const u32 before = manager->getLoadedFileCount();
    CRootSceneNode* root =
        CColladaDatabase::constructScene(device->getVideoDriver(), dir.file("scene.bdae").c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(manager->getAutoUnload());
    // While the root lives, its file counts as one more loaded file.
    EXPECT_EQ(manager->getLoadedFileCount(), before + 1);
    root->drop();
    // Dropping the last object built from the file unloads the file.
    EXPECT_EQ(manager->getLoadedFileCount(), before);
}

TEST_F(ConstructScene, CamerasAimingAtTheirOwnAncestorsLetTheSceneGo)
{
    // One camera aims at the node it hangs under, one at the scene root (whose UID is the file's path).
    ASSERT_TRUE(scene_file_test::runWriter(dir, R"(
s = SceneFile()
s.add_camera('up', target='#holder')
s.add_camera('root', target='#' + os.path.realpath('aim.bdae'))
s.add_visual_scene('v', [{'id': 'holder', 'instances': [(1, '#up', 0, []), (1, '#root', 0, [])]}])
s.scene_list.append('v')
save('aim.bdae', s.tobytes())
)"));
    CResFileManager* manager = CResFileManager::Inst;
    manager->setAutoUnload(true);
    const std::string path = dir.file("aim.bdae");
    // Both cameras hang under "holder": "up" aims at its own parent, and "root" aims at the scene
    // root's UID, the file path.
    CRootSceneNode* root = CColladaDatabase::constructScene(device->getVideoDriver(), path.c_str(), nullptr);
    ASSERT_NE(root, nullptr);
    scene::ISceneNode* holder = &root->getChildren().front();
    std::vector<CCameraSceneNode*> cameras;
    for (scene::ISceneNode& child : holder->getChildren())
        cameras.push_back(dynamic_cast<CCameraSceneNode*>(&child));
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0]->getTargetNode(), holder);
    // The scene root cannot be chosen as a target, so that camera has none.
    EXPECT_EQ(cameras[1]->getTargetNode(), nullptr) << "the root is no target";
    EXPECT_NE(manager->get(path.c_str(), false), nullptr);
    root->drop();
    // Neither camera's aim keeps the scene or its file alive once the root is dropped.
    EXPECT_EQ(manager->get(path.c_str(), false), nullptr) << "nothing keeps the scene, nor its file";
}
