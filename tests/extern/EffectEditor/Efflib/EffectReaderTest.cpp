/*
 * Tests the effect reader on .beff bytes built by hand: the version check, the fields of an
 * emitter record, how emitters attach under scene files, removal of nodes, cutting of long texts,
 * scaling, and refusal of damaged files; the last test loads the bundle's own effects. For each
 * test the fixture puts in place a fake scene-file builder that counts its calls. It returns
 * nothing for "missing.bdae" and otherwise a root holding one node whose UID is "hand". TearDown
 * puts EffectImpl::BuildSceneFile back.
 */
#include "BeffBuilder.h"
#include "EfflibTestSupport.h"
#include "Efflib/EffectImpl.h"
#include "Efflib/IAffector.h"
#include "Efflib/IEmitter.h"
#include "Efflib/ParticleDesc.h"
#include "TestSupport.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include <cstring>
#include <gtest/gtest.h>

using namespace ostrel;
using efflib_test::BeffBuilder;

namespace
{
// What the scene-file reader would build: a root (type "daer") holding a node with the UID "hand".
class FakeSceneRoot : public scene::CEmptySceneNode
{
public:
    // The reader's built scene is told apart by this type, as the check on m_nodes[1] shows.
    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_ROOT; }
};
class FakeUidNode : public scene::CEmptySceneNode
{
public:
    const char* getUID() const override { return "hand"; }
};
// Counts builder calls; SetUp sets it back to zero.
int g_builds = 0;
scene::ISceneNode* buildFakeScene(video::IVideoDriver*, const char* name, collada::CColladaFactory*)
{
    ++g_builds;
    if (std::strcmp(name, "missing.bdae") == 0) return nullptr;
    FakeSceneRoot* root = new FakeSceneRoot;
    FakeUidNode* hand = new FakeUidNode;
    root->addChild(hand);
    hand->drop();
    return root;
}

class EffectReader : public efflib_test::NullDeviceFixture
{
protected:
    void SetUp() override
    {
        NullDeviceFixture::SetUp();
        // The builder hook is static, so it has to be restored in TearDown or later tests would
        // keep building fake scenes.
        EffectImpl::SetSceneFileBuilder(buildFakeScene);
        g_builds = 0;
        root = device->getSceneManager()->getRootNode();
    }
    void TearDown() override
    {
        EffectImpl::SetSceneFileBuilder(&EffectImpl::BuildSceneFile);
        NullDeviceFixture::TearDown();
    }
    size_t rootChildren() const { return root->getChildren().size(); }
    scene::ISceneNode* root = nullptr;
};
} // namespace

TEST_F(EffectReader, VersionsOtherThanTwoAreRefusedAndAnEmptyFileIsAnEmptyEffect)
{
    // Versions 1 and 3 are refused. Zero bytes load as an effect with no nodes that is already
    // finished, and a header with no nodes still takes the file's name.
    for (int version : {1, 3})
    {
        EffectImpl effect;
        EXPECT_FALSE(BeffBuilder().header(0, version).loadInto(effect)) << version;
    }
    EffectImpl empty;
    EXPECT_TRUE(BeffBuilder().loadInto(empty));
    EXPECT_TRUE(empty.m_nodes.empty());
    EXPECT_TRUE(empty.IsFinished());
    EffectImpl none;
    EXPECT_TRUE(BeffBuilder().header(0).loadInto(none));
    EXPECT_STREQ(none.GetName(), "test.beff");
}

TEST_F(EffectReader, EmitterRecordFieldsChildrenAndAffectors)
{
    BeffBuilder b;
    // One node: kind word 0 (an emitter), then an empty UID and one child.
    b.header(1).i32(0);
    b.str("").i32(1);
    // In order: shape, face camera, a word whose value 3 makes both m_localSpace and
    // m_rotateVelocity true, word3, life, delay, interval, a word the test does not check, end
    // with emitter, and the two speed randoms.
    for (int w : {1, 1, 3, 9, 30, 2, 4, 9, 1, 15, 25})
        b.i32(w);
    // radiusX is the first of the fifteen key tracks.
    b.floatKeys({{0, 2.f}, {10, 3.f}}); // radiusX
    for (int t = 1; t < 15; ++t)
        b.noKeys();
    // The particle type, then fifteen words of mixed ints and floats. Life 50 comes first and
    // blend type 0 last; the rest are as checked below.
    b.i32(1)
        .i32(50)
        .i32(10)
        .i32(20)
        .i32(1)
        .f32(0.5f)
        .i32(5)
        .f32(0)
        .i32(0)
        .f32(0)
        .i32(0)
        .i32(1)
        .i32(2)
        .i32(3)
        .i32(0)
        .i32(0);
    b.str("spark.tga");
    for (int t = 0; t < 11; ++t)
        b.noKeys();
    b.i32(3); // affectors: gravity, an unknown type, acceleration
    // Each affector record starts with its type and a scale-fixed word (0, then 1 for the third
    // record), followed by its keys.
    b.i32(11).i32(0).floatKeys({{0, 0.5f}}).i32(1).i32(0).f32(0).f32(-1).f32(0);
    // Type 12 is left out of the list, and the record after it is still read, so the parent ends
    // up with two affectors.
    b.i32(12).i32(7);
    b.i32(13).i32(1).floatKeys({{0, 0.9f}});
    // The child's block sets only its life, to 5.
    b.emitter("", 0, {0, 0, 0, 0, 5}); // the child

    EffectImpl effect;
    ASSERT_TRUE(b.loadInto(effect));
    ASSERT_EQ(effect.m_emitters.size(), 2u);
    // Children are stored before their parent, and only the parent is a top-level node.
    IEmitter* child = effect.m_emitters[0]; // children come first
    IEmitter* parent = effect.m_emitters[1];
    ASSERT_EQ(effect.m_nodes.size(), 1u);
    EXPECT_EQ(effect.m_nodes[0], parent);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(child->m_life, 5);
    EXPECT_EQ(parent->m_shape, 1);
    EXPECT_TRUE(parent->m_faceCamera);
    EXPECT_TRUE(parent->m_localSpace);
    EXPECT_TRUE(parent->m_rotateVelocity);
    EXPECT_EQ(parent->m_word3, 9);
    EXPECT_EQ(parent->m_life, 30);
    EXPECT_EQ(parent->m_delay, 2);
    EXPECT_EQ(parent->m_interval, 4);
    EXPECT_TRUE(parent->m_endWithEmitter);
    EXPECT_EQ(parent->m_speedRandom, 15);
    EXPECT_EQ(parent->m_directionalSpeedRandom, 25);
    EXPECT_EQ(parent->radiusX.size(), 2u);
    EXPECT_EQ(parent->radiusX.getDataAtTime(0), 2.f);
    const ParticleDesc& desc = parent->GetDesc();
    EXPECT_EQ(desc.m_particleType, 1);
    EXPECT_EQ(desc.m_life, 50);
    EXPECT_TRUE(desc.m_sizeRandomShared);
    EXPECT_EQ(desc.m_angle[0].angle, 0.5f);
    EXPECT_EQ(desc.m_angle[0].random, 5);
    EXPECT_EQ(desc.m_spinRandom[2], 3);
    EXPECT_EQ(desc.m_blendType, 0);
    EXPECT_STREQ(desc.GetTexturePath(), "spark.tga");
    ASSERT_EQ(parent->GetAffectors().size(), 2u);
    EXPECT_EQ(parent->GetAffectors()[0]->m_param, 11);
    EXPECT_FALSE(parent->GetAffectors()[0]->m_scaleFixed);
    EXPECT_EQ(parent->GetAffectors()[1]->m_param, 13);
    EXPECT_TRUE(parent->GetAffectors()[1]->m_scaleFixed);
}

TEST_F(EffectReader, EmittersAttachUnderTheLastSceneFileThatBuilt)
{
    BeffBuilder b;
    b.header(6);
    b.i32(0).emitter("hand", 0);  // before any scene file: under the root
    b.i32(1).str("arm.bdae");     // builds
    b.i32(0).emitter("HAND", 0);  // attached to the node "hand" (case-insensitive)
    b.i32(0).emitter("elbow", 0); // no such node: stays under the root
    b.i32(1).str("missing.bdae"); // fails
    b.i32(0).emitter("hand", 0);  // nothing to attach to
    const size_t before = rootChildren();
    EffectImpl effect;
    ASSERT_TRUE(b.loadInto(effect));
    // One build for "arm.bdae" and one for "missing.bdae".
    EXPECT_EQ(g_builds, 2);
    ASSERT_EQ(effect.m_emitters.size(), 4u);
    ASSERT_EQ(effect.m_nodes.size(), 4u); // the scene root and three emitters under the root
    EXPECT_EQ(effect.m_nodes[1]->getType(), scene::ESNT_COLLADA_ROOT);
    scene::ISceneNode* hand = effect.m_nodes[1]->getSceneNodeFromUID("hand");
    EXPECT_EQ(effect.m_emitters[1]->getParent(), hand);
    EXPECT_EQ(effect.m_emitters[2]->getParent(), root);
    EXPECT_EQ(effect.m_emitters[3]->getParent(), root);
    // The root gains the scene root and three emitters; the emitter attached to "hand" is not
    // among them.
    EXPECT_EQ(rootChildren(), before + 4);
    // Only top-level emitters count; all are endless here.
    EXPECT_FALSE(effect.IsFinished());
}

TEST_F(EffectReader, ASceneFileWithOnlyAttachedEmittersIsFinishedAtOnce)
{
    BeffBuilder b;
    // With only an attached emitter there is no top-level emitter to wait for.
    b.header(2).i32(1).str("arm.bdae").i32(0).emitter("hand", 0);
    EffectImpl effect;
    ASSERT_TRUE(b.loadInto(effect));
    EXPECT_TRUE(effect.IsFinished());
}

TEST_F(EffectReader, DestroyingTheEffectRemovesEveryNode)
{
    BeffBuilder b;
    // The root gains the scene root and the top-level parent emitter; the second emitter hangs
    // under the parent. Destroying the effect takes all of these away.
    b.header(3).i32(1).str("arm.bdae").i32(0).emitter("hand", 0).i32(0).emitter("", 1).emitter("", 0);
    const size_t before = rootChildren();
    {
        EffectImpl effect;
        ASSERT_TRUE(b.loadInto(effect));
        EXPECT_EQ(rootChildren(), before + 2);
    }
    EXPECT_EQ(rootChildren(), before);
}

TEST_F(EffectReader, LongTextsAreCutAndTheFollowingFieldsStillRead)
{
    const std::string longTexture(600, 't');
    const std::string longUid(300, 'u');
    BeffBuilder b;
    // The life after the texts must still read 77, which shows the reader moved past the whole of
    // each long text; the texture path keeps 511 characters.
    b.header(1).i32(0).emitter(longUid, 0, {0, 0, 0, 0, 77}, longTexture);
    EffectImpl effect;
    ASSERT_TRUE(b.loadInto(effect));
    ASSERT_EQ(effect.m_emitters.size(), 1u);
    EXPECT_EQ(std::strlen(effect.m_emitters[0]->GetDesc().GetTexturePath()), 511u);
    EXPECT_EQ(effect.m_emitters[0]->m_life, 77);
}

TEST_F(EffectReader, ScaleByTheMeanOfTheVectorOnceAndSceneRootsByTheVector)
{
    BeffBuilder b;
    b.header(2).i32(1).str("arm.bdae").i32(0).emitter("", 0);
    EffectImpl effect;
    ASSERT_TRUE(b.loadInto(effect));
    IEmitter* e = effect.m_emitters[0];
    effect.SetScale(core::vector3df(2, 2, 2));
    // The factor is the mean of the components as computed in float, a hair below the exact mean:
    // (10+10+1)/3 = 7 reads 6.9999995.
    EXPECT_EQ(effect.m_scale, 1.9999999f);
    EXPECT_EQ(e->speed.getDataAtTime(0), 1.9999999f);
    EXPECT_EQ(effect.m_nodes[0]->getScale(), core::vector3df(2, 2, 2));
    // A second call does not rescale the emitters, while the scene root takes each vector, zero
    // included.
    effect.SetScale(core::vector3df(2, 2, 2));
    EXPECT_EQ(e->speed.getDataAtTime(0), 1.9999999f);
    effect.SetScale(core::vector3df(0, 0, 0));
    EXPECT_EQ(effect.m_nodes[0]->getScale(), core::vector3df(0, 0, 0));
    EXPECT_EQ(e->speed.getDataAtTime(0), 1.9999999f);

    EffectImpl fresh;
    ASSERT_TRUE(b.loadInto(fresh));
    fresh.SetScale(core::vector3df(10, 10, 1));
    EXPECT_EQ(fresh.m_scale, 6.9999995f);
    EffectImpl unit;
    ASSERT_TRUE(b.loadInto(unit));
    unit.SetScale(core::vector3df(1, 1, 1));
    EXPECT_EQ(unit.m_emitters[0]->speed.getDataAtTime(0), 0.99999994f);

    effect.SetPosition(core::vector3df(5, 6, 7));
    // The position reaches the top-level emitter.
    EXPECT_EQ(e->getPosition(), core::vector3df(5, 6, 7));
}

TEST_F(EffectReader, DamagedFilesAreRefusedAndLeaveNothingBehind)
{
    BeffBuilder whole;
    whole.header(1).i32(0).emitter("", 1).emitter("", 0);
    const size_t before = rootChildren();
    // Every cut short of the whole file ends inside a record.
    for (size_t cut = 13; cut < whole.bytes.size(); cut += 7)
    {
        BeffBuilder shorter;
        shorter.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + cut);
        EffectImpl effect;
        EXPECT_FALSE(shorter.loadInto(effect)) << cut;
        EXPECT_TRUE(effect.m_emitters.empty());
        EXPECT_EQ(rootChildren(), before);
    }

    struct Case
    {
        const char* what;
        BeffBuilder bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"node count past the cap", BeffBuilder().header(EffectImpl::MAX_NODES + 1)});
    BeffBuilder keys;
    // An emitter with its eleven block words, then a key count over the cap as the first track.
    keys.header(1).i32(0).str("").i32(0);
    for (int w = 0; w < 11; ++w)
        keys.i32(0);
    keys.i32(EffectImpl::MAX_KEYS + 1);
    cases.push_back({"key count past the cap", keys});
    BeffBuilder deep;
    deep.header(1).i32(0);
    // MAX_CHILD_DEPTH + 2 emitters, each holding the next as its one child, then a leaf.
    for (int d = 0; d <= EffectImpl::MAX_CHILD_DEPTH + 1; ++d)
        deep.emitter("", 1);
    deep.emitter("", 0);
    cases.push_back({"children nested too deep", deep});
    BeffBuilder negative;
    // Kind 0, then a UID length of -5.
    negative.header(1).i32(0).i32(-5);
    cases.push_back({"negative text length", negative});
    BeffBuilder longText;
    // Kind 1 (a scene file) with a text length of 100000.
    longText.header(1).i32(1).i32(100000).i32(0);
    cases.push_back({"text longer than the file", longText});
    for (Case& c : cases)
    {
        // Each refusal must also log at error level.
        tessim_test::RecordingLogger log;
        EffectImpl effect;
        EXPECT_FALSE(c.bytes.loadInto(effect)) << c.what;
        EXPECT_EQ(rootChildren(), before) << c.what;
        EXPECT_TRUE(log.hasLevel(ELL_ERROR)) << c.what;
    }

    // Negative counts read as none.
    BeffBuilder none;
    // Children -3, fifteen track counts of -9, eleven of -1 and an affector count of -2 all read
    // as zero, and the single emitter loads.
    none.header(1).i32(0).str("").i32(-3);
    for (int w = 0; w < 11; ++w)
        none.i32(0);
    for (int t = 0; t < 15; ++t)
        none.i32(-9);
    none.i32(0);
    for (int w = 1; w < 16; ++w)
        none.i32(0);
    none.str("");
    for (int t = 0; t < 11; ++t)
        none.i32(-1);
    none.i32(-2);
    EffectImpl effect;
    EXPECT_TRUE(none.loadInto(effect));
    EXPECT_EQ(effect.m_emitters.size(), 1u);
}

TEST_F(EffectReader, TheBundlesEffectsLoad)
{
    // Registers the bundle folder so that bare file names resolve.
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
    struct Case
    {
        const char* file;
        size_t emitters;
        bool endless;
    } cases[] = {{"1.beff", 10, false}, {"2.beff", 2, true}, {"EffectEditor1.beff", 1, false}};
    for (const Case& c : cases)
    {
        EffectImpl effect;
        ASSERT_TRUE(effect.LoadEffect(c.file)) << c.file;
        EXPECT_EQ(effect.m_emitters.size(), c.emitters) << c.file;
        EXPECT_STREQ(effect.GetName(), c.file);
        // 200 updates of 33 ms, about 6.6 s: the finite effects end within that time and the
        // endless one does not.
        for (int i = 0; i < 200; ++i)
            for (IEmitter* e : effect.m_emitters)
                e->update(33);
        EXPECT_EQ(effect.IsFinished(), !c.endless) << c.file;
    }
}
