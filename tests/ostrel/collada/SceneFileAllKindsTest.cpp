// The scene file of every kind under the null driver: loaded through the scene manager's getMesh, run
// for some frames and removed, it leaves nothing behind (the file unloads with the last object built
// from it, the scratch heap is back where it was), and it loads again after that.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/IVideoDriver.h"
#include <gtest/gtest.h>

using namespace ostrel;

using SceneFileAllKinds = scene_file_test::DeviceFixture;

TEST_F(SceneFileAllKinds, RunsUnderTheNullDriverAndLeavesNothingOnceRemoved)
{
    ASSERT_TRUE(scene_file_test::writeAllKinds(dir));
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->getAutoUnload());
    scene::CSceneManager* smgr = device->getSceneManager();
    const u32 filesBefore = manager->getLoadedFileCount();
    const u32 scratch = core::detail::getProcessBufferHeapUsedBytes();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        tessim_test::RecordingLogger logger;
        smgr->getMesh(dir.file("allkinds.bdae").c_str());
        ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 1u) << logger.text();
        EXPECT_EQ(manager->getLoadedFileCount(), filesBefore + 1);
        scene::ISceneNode* scene = &smgr->getRootNode()->getChildren().front();
        auto* sparks = dynamic_cast<collada::CParticleSystemSceneNode*>(
            smgr->getSceneNodeFromType(scene::ESNT_COLLADA_PARTICLE_SYSTEM, scene));
        ASSERT_NE(sparks, nullptr);
        for (int frame = 0; frame < 60; ++frame)
        {
            device->getVideoDriver()->beginScene();
            smgr->update(20.f, false);
            smgr->drawAll();
            device->getVideoDriver()->endScene();
        }
        EXPECT_GT(sparks->getParticleCount(), 10u);

        scene->remove();
        EXPECT_TRUE(smgr->getRootNode()->getChildren().empty());
        EXPECT_EQ(manager->getLoadedFileCount(), filesBefore) << "unloaded with the last object";
        EXPECT_EQ(manager->get(dir.file("allkinds.bdae").c_str(), false), nullptr);
        EXPECT_EQ(core::detail::getProcessBufferHeapUsedBytes(), scratch);
    }
}
