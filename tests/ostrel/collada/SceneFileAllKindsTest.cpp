// The scene file of every kind under the null driver: loaded through the scene manager's getMesh, run
// for some frames and removed, it leaves nothing behind (the file unloads with the last object built
// from it, the scratch heap is back where it was), and it loads again after that.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ITimelineController.h"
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

// Two scenes of one file: each has its own meshes and animator (nothing of them lives in the shared
// image), so one played from another time stands elsewhere; the file stays until the second goes.
TEST_F(SceneFileAllKinds, TwoScenesOfOneFileAnimateApart)
{
    ASSERT_TRUE(scene_file_test::writeAllKinds(dir));
    scene::CSceneManager* smgr = device->getSceneManager();
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    const u32 filesBefore = manager->getLoadedFileCount();
    // The cache answers the first scene's stand-in while that scene lives; dropping it from the cache
    // builds a second scene from the same loaded file.
    boost::intrusive_ptr<scene::IAnimatedMesh> first = smgr->getMesh(dir.file("allkinds.bdae").c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(smgr->getMesh(dir.file("allkinds.bdae").c_str()), first);
    ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 1u);
    smgr->getMeshCache()->removeMesh(first);
    smgr->getMesh(dir.file("allkinds.bdae").c_str());
    ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 2u);
    EXPECT_EQ(manager->getLoadedFileCount(), filesBefore + 1);
    scene::ISceneNode* a = &smgr->getRootNode()->getChildren().front();
    scene::ISceneNode* b = &smgr->getRootNode()->getChildren().back();
    for (int i = 0; i < 30; ++i)
        smgr->update(20.f, false);
    ASSERT_EQ(b->getAnimators().size(), 1u);
    auto* animator = dynamic_cast<collada::CSceneNodeAnimator*>(b->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    animator->getTimelineCtrl()->jumpTo(0);
    smgr->update(20.f, false); // the jump holds for one update
    smgr->update(20.f, false);
    const auto mesh = [](scene::ISceneNode* scene, const char* uid)
    {
        scene::ISceneNode* holder = scene->getSceneNodeFromUID(uid);
        return holder && !holder->getChildren().empty()
                   ? static_cast<collada::CMeshSceneNode&>(holder->getChildren().front()).getMesh().get()
                   : nullptr;
    };
    auto* morphA = dynamic_cast<collada::CMorphingMesh*>(mesh(a, "face"));
    auto* morphB = dynamic_cast<collada::CMorphingMesh*>(mesh(b, "face"));
    ASSERT_TRUE(morphA && morphB);
    EXPECT_NE(morphA, morphB);
    EXPECT_NE(mesh(a, "body"), mesh(b, "body"));
    EXPECT_NEAR(morphA->getTargetWeight(1), 0.62f, 1e-4f);
    EXPECT_NEAR(morphB->getTargetWeight(1), 0.02f, 1e-4f);
    EXPECT_NEAR(a->getSceneNodeFromUID("slider")->getPosition().X, -1.76f, 1e-4f);
    EXPECT_NEAR(b->getSceneNodeFromUID("slider")->getPosition().X, -2.96f, 1e-4f);

    a->remove();
    EXPECT_EQ(manager->getLoadedFileCount(), filesBefore + 1);
    b->remove();
    EXPECT_EQ(manager->getLoadedFileCount(), filesBefore);
}
