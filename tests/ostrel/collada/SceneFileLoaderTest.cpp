// The scene manager's loader of binary scene files: which names it takes, and getMesh on a scene file
// hanging the file's scene with its animator under the root each time it is asked.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/scene/CColladaBinaryFileLoader.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IMeshCache.h"
#include <fstream>
#include <gtest/gtest.h>

using namespace ostrel;

namespace
{
const char* const Files = R"(
from tessim_data.scene_anim_clips import add_clips, add_events
s = SceneFile()
s.add_visual_scene('world', [{'id': 'box', 'name': 'Box'}])
s.scene_list.append('world')
add_clips(s, [('Idle', 0, 1000)])
add_events(s, [(500, ['half'])])
data = s.tobytes()
save('SCENE.BDAE', data)
save('scene.bdae.bak', data)
t = SceneFile()
t.add_visual_scene('world', [{'id': 'still'}])
t.scene_list.append('world')
save('still.bdae', t.tobytes())
)";

class SceneFileLoader : public scene_file_test::DeviceFixture
{
protected:
    SceneFileLoader() : DeviceFixture(Files) {}
    void SetUp() override
    {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        smgr = device->getSceneManager();
        ASSERT_NE(smgr, nullptr);
        std::ofstream(dir.file("broken.bdae")) << "not a scene file";
    }

    u32 rootChildren() const { return static_cast<u32>(smgr->getRootNode()->getChildren().size()); }

    scene::CSceneManager* smgr = nullptr;
};
} // namespace

TEST_F(SceneFileLoader, TakesNamesHoldingTheExtension)
{
    scene::CColladaBinaryFileLoader* loader =
        new scene::CColladaBinaryFileLoader(smgr, device->getFileSystem());
    const struct
    {
        const char* name;
        bool taken;
    } cases[] = {{"scene.bdae", true}, {"a.bdae.bak", true}, {"scene.bda", false}, {"SCENE.BDAE", false}};
    for (const auto& c : cases)
        EXPECT_EQ(loader->isALoadableFileExtension(c.name), c.taken) << c.name;
    loader->drop();
}

TEST_F(SceneFileLoader, GetMeshHangsTheSceneOnceWhileItLives)
{
    tessim_test::RecordingLogger logger;
    const u32 before = rootChildren();
    // The capitals reach the loader lowered.
    const std::string name = dir.file("SCENE.BDAE");
    boost::intrusive_ptr<scene::IAnimatedMesh> mesh = smgr->getMesh(name.c_str());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u) << "the mesh only stands for the scene";
    ASSERT_EQ(rootChildren(), before + 1);
    scene::ISceneNode* scene = &smgr->getRootNode()->getChildren().back();
    ASSERT_NE(dynamic_cast<collada::CRootSceneNode*>(scene), nullptr);
    EXPECT_STREQ(scene->getName(), "world");
    ASSERT_EQ(scene->getAnimators().size(), 1u);
    collada::CSceneNodeAnimator* animator =
        dynamic_cast<collada::CSceneNodeAnimator*>(scene->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getBoundRoot(), scene);
    EXPECT_NE(animator->getEventsManager(), nullptr);
    // The root's list and the animator's scene node hold the only references.
    EXPECT_EQ(scene->getReferenceCount(), 1);
    EXPECT_EQ(animator->getReferenceCount(), 1);
    EXPECT_TRUE(logger.contains("Loaded mesh"));
    EXPECT_FALSE(logger.contains("unsupported"));

    // The cache learns the name: asking again answers the same stand-in and hangs nothing more while the
    // scene lives; once the scene is gone, the file is loaded again.
    EXPECT_EQ(smgr->getMeshCache()->getMeshCount(), 1u);
    EXPECT_EQ(smgr->getMesh(name.c_str()), mesh);
    EXPECT_EQ(rootChildren(), before + 1);
    EXPECT_FALSE(mesh->isExpired());
    scene->remove();
    EXPECT_EQ(rootChildren(), before);
    EXPECT_TRUE(mesh->isExpired());
    boost::intrusive_ptr<scene::IAnimatedMesh> again = smgr->getMesh(name.c_str());
    ASSERT_TRUE(again);
    EXPECT_NE(again, mesh);
    EXPECT_FALSE(again->isExpired());
    EXPECT_EQ(rootChildren(), before + 1);
    EXPECT_EQ(smgr->getMeshCache()->getMeshCount(), 1u);

    // Another name of the same bytes is another file.
    EXPECT_TRUE(smgr->getMesh(dir.file("scene.bdae.bak").c_str()));
    EXPECT_EQ(rootChildren(), before + 2);
}

TEST_F(SceneFileLoader, AFileWithoutAnimationsGetsNoAnimator)
{
    ASSERT_TRUE(smgr->getMesh(dir.file("still.bdae").c_str()));
    EXPECT_TRUE(smgr->getRootNode()->getChildren().back().getAnimators().empty());
}

TEST_F(SceneFileLoader, AFileThatIsNoSceneFileIsUnsupported)
{
    tessim_test::RecordingLogger logger;
    const u32 before = rootChildren();
    EXPECT_FALSE(smgr->getMesh(dir.file("broken.bdae").c_str()));
    EXPECT_EQ(rootChildren(), before);
    EXPECT_TRUE(logger.contains("unsupported"));
    EXPECT_EQ(smgr->getMeshCache()->getMeshCount(), 0u);
}
