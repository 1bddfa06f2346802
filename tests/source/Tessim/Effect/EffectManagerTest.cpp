/*
 * Tests EffectManager's fixed pool of effect slots on a device created with DriverKind 0, with the
 * game bundle and a temporary folder mounted as file archives. SetUp writes two effect files of
 * its own and fills a Root singleton with the device, its driver and its scene manager before
 * creating the pool. TearDown deletes the pool first, then the Root, and drops the device last.
 * Handles come from CreateEffectInstance and map back to slots through GetSlot. A handle names
 * nothing once its effect is released.
 */
#include "Common/Root.h"
#include "Effect/EffectManager.h"
#include "Efflib/IEmitter.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Writes an effect file: the letters b, e, f, f, a 4-byte version field that is 2 here, the node
// count as 4 bytes, then the body.
void writeEffect(const std::string& path, int nodes, const std::vector<unsigned char>& body)
{
    std::vector<unsigned char> bytes = {'b', 'e', 'f', 'f', 2, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<unsigned char>(nodes >> (8 * i)));
    bytes.insert(bytes.end(), body.begin(), body.end());
    ASSERT_TRUE(tessim_test::writeAll(path, bytes.data(), bytes.size()));
}

class EffectPool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ostrel::SCreationParameters p;
        p.DriverKind = 0;
        device = ostrel::createDeviceEx(p);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
        ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(dir.path().c_str(), true, true));
        // An effect of one scene-file record: with no scene-file reader it holds nothing and is finished.
        const char name[] = "arm.bdae";
        // A 4-byte leading value of 1, then the name's length including its zero (9 for arm.bdae),
        // then the name itself.
        std::vector<unsigned char> scene = {1, 0, 0, 0, sizeof(name), 0, 0, 0};
        scene.insert(scene.end(), name, name + sizeof(name));
        writeEffect(dir.file("scene_only.beff"), 1, scene);
        writeEffect(dir.file("version1.beff"), 0, {});
        std::vector<unsigned char> v1 = tessim_test::readAll(dir.file("version1.beff"));
        // Byte 4 is the low byte of the version field; setting it to 1 gives the file that the
        // load test expects to be refused.
        v1[4] = 1;
        ASSERT_TRUE(tessim_test::writeAll(dir.file("version1.beff"), v1.data(), v1.size()));
        root = new Root();
        // The singleton is set and filled before the pool is made, and it is cleared before the
        // Root is deleted.
        Root::msSingleton = root;
        root->m_pDevice = device;
        root->m_pVideoDriver = device->getVideoDriver();
        root->m_pSceneManager = device->getSceneManager();
        pool = new EffectManager();
    }
    void TearDown() override
    {
        // The pool goes first, while the Root and device it used still exist.
        delete pool;
        Root::msSingleton = nullptr;
        delete root;
        device->drop();
    }
    // Counts the scene root's children, to see whether effects added nodes or left them behind.
    size_t sceneNodes() const { return device->getSceneManager()->getRootNode()->getChildren().size(); }

    tessim_test::TempDir dir;
    ostrel::IDevice* device = nullptr;
    Root* root = nullptr;
    EffectManager* pool = nullptr;
};
} // namespace

TEST_F(EffectPool, TwentySlotsThenRefusalAndTheLowestFreeSlotIsReused)
{
    std::vector<int> handles;
    // Slots fill in order 0, 1, 2, … up to SLOT_NUM.
    for (int i = 0; i < EffectManager::SLOT_NUM; ++i)
    {
        const int h = pool->CreateEffectInstance("2.beff");
        ASSERT_GE(h, 0);
        EXPECT_EQ(pool->GetSlot(h), i);
        handles.push_back(h);
    }
    const size_t nodes = sceneNodes();
    // A full pool refuses with -1 and adds no scene node.
    EXPECT_EQ(pool->CreateEffectInstance("2.beff"), -1);
    EXPECT_EQ(sceneNodes(), nodes);
    pool->DestoryEffectInstance(handles[7]);
    pool->DestoryEffectInstance(handles[3]);
    // Slots 7 and 3 are free; the lowest, 3, is taken, leaving 19 live effects.
    const int again = pool->CreateEffectInstance("EffectEditor1.beff");
    EXPECT_EQ(pool->GetSlot(again), 3);
    EXPECT_EQ(pool->GetLiveCount(), 19);
}

TEST_F(EffectPool, FailedLoadsLeaveThePoolAsItWas)
{
    const size_t nodes = sceneNodes();
    // A missing file and a version-1 file both fail without taking a slot or adding scene nodes.
    for (const char* file : {"nothing.beff", "version1.beff"})
    {
        EXPECT_EQ(pool->CreateEffectInstance(file), -1) << file;
        EXPECT_EQ(pool->GetLiveCount(), 0);
        EXPECT_EQ(sceneNodes(), nodes);
    }
    pool->DestoryEffectInstance(5); // a free slot: nothing happens
    pool->DestoryEffectInstance(-1);
    // A negative handle gives no effect.
    EXPECT_EQ(pool->GetEffect(-1), nullptr);
}

TEST_F(EffectPool, UpdateReleasesOnlyFlaggedFinishedEffects)
{
    const int flash = pool->CreateEffectInstance("2.beff"); // endless, not flagged
    const int fire = pool->CreateEffectInstance("1.beff");  // finite, flagged below
    const int scene = pool->CreateEffectInstance("scene_only.beff");
    ASSERT_TRUE(flash >= 0 && fire >= 0 && scene >= 0);
    // Update releases only flagged effects, and only once they have finished.
    pool->GetEffect(fire)->m_releaseWhenFinished = 1;
    pool->GetEffect(fire)->SetScale(10.f, 10.f, 1.f);
    pool->GetEffect(fire)->SetPosition(-20.f, -15.f, 0.f);
    EXPECT_EQ(pool->GetEffect(fire)->m_scale, 6.9999995f);
    pool->Update(0);
    EXPECT_NE(pool->GetEffect(scene), nullptr); // finished at once, but not flagged
    pool->GetEffect(scene)->m_releaseWhenFinished = 1;
    pool->Update(0);
    EXPECT_EQ(pool->GetEffect(scene), nullptr);
    EXPECT_NE(pool->GetEffect(fire), nullptr);
    ostrel::scene::CSceneManager* smgr = device->getSceneManager();
    // Up to 200 frames of 33 ms, in which the scene is updated and drawn so that the finite effect
    // can run out and Update can release it.
    for (int frame = 0; frame < 200 && pool->GetEffect(fire); ++frame)
    {
        smgr->update(33.f, false);
        smgr->drawAll();
        pool->Update(33);
    }
    EXPECT_EQ(pool->GetEffect(fire), nullptr);
    // The endless, unflagged effect is still there after 100 more updates.
    for (int frame = 0; frame < 100; ++frame)
        pool->Update(33);
    EXPECT_NE(pool->GetEffect(flash), nullptr);
}

TEST_F(EffectPool, AStaleHandleNamesNothingEvenWhenItsSlotIsTakenAgain)
{
    const int first = pool->CreateEffectInstance("scene_only.beff");
    pool->GetEffect(first)->m_releaseWhenFinished = 1;
    pool->Update(0); // released: the slot is free
    const int second = pool->CreateEffectInstance("2.beff");
    // The new effect reuses slot 0 while the old handle maps to -1, so a handle is not simply a
    // slot number.
    EXPECT_EQ(pool->GetSlot(second), 0);
    EXPECT_EQ(pool->GetSlot(first), -1);
    EXPECT_EQ(pool->GetEffect(first), nullptr);
    pool->DestoryEffectInstance(first); // must not touch the new effect
    EXPECT_NE(pool->GetEffect(second), nullptr);
    EXPECT_NE(first, second);
}

TEST_F(EffectPool, DeletingThePoolRemovesEveryEffectFromTheScene)
{
    const size_t nodes = sceneNodes();
    pool->CreateEffectInstance("1.beff");
    pool->CreateEffectInstance("2.beff");
    EXPECT_GT(sceneNodes(), nodes);
    // Deleting the pool with live effects takes their nodes out of the scene.
    delete pool;
    pool = nullptr;
    EXPECT_EQ(sceneNodes(), nodes);
}
