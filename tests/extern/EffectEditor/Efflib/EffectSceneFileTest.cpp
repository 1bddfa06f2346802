// Effects that name scene files, built by the engine's scene-file database from files the project's
// writer makes: the scene hangs under the scene root with its animator, plays with the scene's clock,
// takes the effect's scale and position, and goes (with its cached file) when the effect goes. A file
// that is missing or damaged is logged and the effect goes on without it.
#include "../../../ostrel/collada/SceneFileWriter.h"
#include "BeffBuilder.h"
#include "EfflibTestSupport.h"
#include "Efflib/EffectImpl.h"
#include "Efflib/IEmitter.h"
#include "TestSupport.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/scene/CSceneManager.h"
#include <fstream>
#include <gtest/gtest.h>

using namespace ostrel;
using efflib_test::BeffBuilder;

namespace
{
// Writer script: a quad node that slides 1.5 units along X over 1000 ms, saved whole, as a copy
// cut to half its length, and as a four-byte tag followed by 1024 filler bytes.
const char* const MovingQuad = R"(
from tessim_data.scene_anim import add_track, POSITION
s = SceneFile()
s.add_geometry('quad', dict(box=(-1, -1, 0, 1, 1, 0),
                            sources=[(6, [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0])],
                            buffers=[dict(position=0, indices=[0, 1, 2, 0, 2, 3])]))
s.add_visual_scene('world', [{'id': 'quadNode', 'instances': [(3, '#quad', 0, [])]}])
s.scene_list.append('world')
add_track(s, 'slide', 'quadNode', POSITION, [0, 1000], [(0, 0, 0), (1.5, 0, 0)])
data = s.tobytes()
save('quad.bdae', data)
save('truncated.bdae', data[:len(data) // 2])
save('garbage.bdae', b'BRES' + bytes(range(256)) * 4)
)";

class EffectSceneFile : public efflib_test::NullDeviceFixture
{
protected:
    void SetUp() override
    {
        NullDeviceFixture::SetUp();
        // The files are written into a fresh temp folder on every SetUp.
        ASSERT_TRUE(scene_file_test::runWriter(dir, MovingQuad));
        smgr = device->getSceneManager();
        manager = collada::CResFileManager::Inst;
        ASSERT_NE(manager, nullptr);
    }
    // A scene file, then an emitter that asks for the scene's node "quadNode".
    BeffBuilder effectOn(const std::string& bdae) const
    {
        BeffBuilder b;
        // Two nodes: the scene file by its full path in the temp folder, then the emitter that
        // asks for "quadNode".
        b.header(2).i32(1).str(dir.file(bdae)).i32(0).emitter("quadNode", 0);
        return b;
    }
    bool cached(const std::string& bdae) const
    {
        return manager->get(dir.file(bdae).c_str(), false) != nullptr;
    }
    size_t rootChildren() const { return smgr->getRootNode()->getChildren().size(); }

    tessim_test::TempDir dir;
    scene::CSceneManager* smgr = nullptr;
    collada::CResFileManager* manager = nullptr;
};
} // namespace

TEST_F(EffectSceneFile, TheSceneHangsUnderTheRootPlaysScalesAndGoesWithItsFile)
{
    const size_t before = rootChildren();
    BeffBuilder b = effectOn("quad.bdae");
    {
        EffectImpl effect;
        tessim_test::RecordingLogger logger;
        ASSERT_TRUE(b.loadInto(effect));
        EXPECT_FALSE(logger.contains("could not be built")) << logger.text();
        // Only the scene root is top-level; the emitter hangs inside the scene.
        ASSERT_EQ(effect.m_nodes.size(), 1u) << "the attached emitter is no top-level node";
        scene::ISceneNode* scene = effect.m_nodes[0];
        EXPECT_EQ(scene->getType(), scene::ESNT_COLLADA_ROOT);
        EXPECT_EQ(scene->getParent(), smgr->getRootNode());
        EXPECT_EQ(scene->getAnimators().size(), 1u);
        scene::ISceneNode* quad = scene->getSceneNodeFromUID("quadNode");
        ASSERT_NE(quad, nullptr);
        ASSERT_EQ(effect.m_emitters.size(), 1u);
        EXPECT_EQ(effect.m_emitters[0]->getParent(), quad);
        EXPECT_TRUE(effect.IsFinished()) << "scene files and attached emitters are not waited for";
        EXPECT_TRUE(cached("quad.bdae"));

        // The animation starts where the effect starts, whatever the scene clock reads by then.
        smgr->update(5000.f, false);
        // Even though the first update brings 5000 ms, the quad is still at its start position.
        EXPECT_NEAR(quad->getPosition().X, 0.f, 1e-4f);
        smgr->update(500.f, false);
        // 500 ms is half of the 1000 ms track, so X is half of 1.5.
        EXPECT_NEAR(quad->getPosition().X, 0.75f, 1e-3f);
        smgr->update(500.f, false);
        EXPECT_NEAR(quad->getPosition().X, 1.5f, 1e-3f);

        effect.SetScale(core::vector3df(2, 2, 2));
        EXPECT_EQ(scene->getScale(), core::vector3df(2, 2, 2));
        // The scale goes to the scene root; the attached emitter keeps its own scale of 1.
        EXPECT_EQ(effect.m_emitters[0]->getScale(), core::vector3df(1, 1, 1));
        effect.SetPosition(core::vector3df(3, 4, 5));
        EXPECT_EQ(scene->getPosition(), core::vector3df(3, 4, 5));
    }
    // Leaving the block destroys the effect, and with it the scene and the cached file.
    EXPECT_EQ(rootChildren(), before);
    EXPECT_FALSE(cached("quad.bdae")) << "nothing built from the file is left";
}

TEST_F(EffectSceneFile, TheFileStaysWhileAnotherEffectUsesItOrAutoUnloadIsOff)
{
    BeffBuilder b = effectOn("quad.bdae");
    EffectImpl* first = new EffectImpl;
    EffectImpl* second = new EffectImpl;
    ASSERT_TRUE(b.loadInto(*first));
    ASSERT_TRUE(b.loadInto(*second));
    EXPECT_NE(first->m_nodes[0], second->m_nodes[0]) << "each effect has a scene of its own";
    delete first;
    // The file stays cached while the second effect still uses it, and goes with the last one.
    EXPECT_TRUE(cached("quad.bdae"));
    delete second;
    EXPECT_FALSE(cached("quad.bdae"));

    // With auto-unload off the file outlives its effect. The flag is switched back on at the end
    // so later tests find the default.
    manager->setAutoUnload(false);
    EffectImpl* kept = new EffectImpl;
    ASSERT_TRUE(b.loadInto(*kept));
    EXPECT_FALSE(manager->getAutoUnload()) << "building leaves the flag as it found it";
    delete kept;
    EXPECT_TRUE(cached("quad.bdae"));
    manager->setAutoUnload(true);
}

TEST_F(EffectSceneFile, AFileThatCannotBeBuiltIsLoggedAndLeftOut)
{
    // A missing file, a cut one and one of filler bytes each get logged, and the effect still
    // loads.
    for (const char* name : {"absent.bdae", "truncated.bdae", "garbage.bdae"})
    {
        SCOPED_TRACE(name);
        const size_t before = rootChildren();
        tessim_test::RecordingLogger logger;
        EffectImpl effect;
        ASSERT_TRUE(effectOn(name).loadInto(effect));
        EXPECT_TRUE(logger.contains("scene file that could not be built")) << logger.text();
        ASSERT_EQ(effect.m_emitters.size(), 1u);
        ASSERT_EQ(effect.m_nodes.size(), 1u);
        // With no scene to attach to, the emitter is the only top-level node.
        EXPECT_EQ(effect.m_nodes[0], effect.m_emitters[0]) << "the emitter stays under the scene root";
        EXPECT_EQ(rootChildren(), before + 1);
        smgr->update(100.f, false);
        // After an update of the scene nothing of the failed file is left in the cache.
        EXPECT_FALSE(cached(name));
    }
}
