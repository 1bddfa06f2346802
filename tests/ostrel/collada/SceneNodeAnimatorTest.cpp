// The animator of a scene file: its tracks bound by channel under the scene's root, played at the
// timeline's position, unbound when nodes or the root let go, compatible channels, and the file's
// triggered events; files written by the project's writer.
#include "../video/MaterialTestDoubles.h"
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CAnimationTrack.h"
#include "ostrel/collada/CColladaAnimationTrack.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/collada/SAnimation.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/scene/ITimelineController.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// The Python body the fixture runs. In animated.bdae the eight add_track calls come in the order
// move, late, ghost, hide, tint, blob, rate, aim, and binding i in the tests is the i-th of them.
// 'ghost' names no node and 'tint' names a material this scene lacks. queries.bdae holds one
// single-key channel per case of the compatibility test, in the order of that test's case table.
// The other files each hold one feature: events, a scene without tracks, a light, materials, an
// image list.
const char* const Files = R"(
from tessim_data.scene_anim import *
from tessim_data.scene_anim_clips import add_clips, add_events
import tessim_data.scene_particles as sp
from tessim_data import scene_skin as sk

s = SceneFile()
sp.add_emitter(s, 'sparks', birth_rate=4)
tri = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
sk.add_mesh_geometry(s, 'base', tri, [[0, 1, 2]])
t1 = sk.add_mesh_geometry(s, 't1', [(x, y, 1) for x, y, _ in tri], [[0, 1, 2]])
t2 = sk.add_mesh_geometry(s, 't2', [(x, y, 2) for x, y, _ in tri], [[0, 1, 2]])
s.add_morph('blobMesh', [t1, t2], '#base', 0, (0.0, 0.0))
s.add_visual_scene('world', [{'id': 'box', 'children': [{'id': 'lid'}]},
                             {'id': 'emitterNode', 'instances': [sp.emitter_instance('#sparks')]},
                             {'id': 'face', 'instances': [(2, '#blobMesh', 0, [])]}])
s.scene_list.append('world')
add_track(s, 'move', 'box', POSITION, [0, 1000], [(0, 0, 0), (10, 20, 30)])
add_track(s, 'late', 'lid', POSITION_Y, [500, 2000], [1.0, 4.0], default=(7.0, 0.0, 9.0))
add_track(s, 'ghost', 'nobody', POSITION, [0, 1500], [(0, 0, 0), (1, 1, 1)])
add_track(s, 'hide', 'box', VISIBILITY, [0, 600, 1200], [1.0, 0.0, 0.0])
add_track(s, 'tint', 'mat', MATERIAL_PARAMETER, [0, 1000], [(1.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 1.0)],
          sub='Diffuse')
add_track(s, 'blob', 'blobMesh', MORPH_WEIGHT, [0, 1000], [0.0, 1.0], sub=0)
add_track(s, 'rate', 'sparks', 28, [0, 1000], [10.0, 20.0])
add_track(s, 'aim', 'sparks', 33, [0, 1000], [(0, 0, 0), (2, 4, 6)])
save('animated.bdae', s.tobytes())

# Channels to ask the animator about.
q = SceneFile()
for target, kind, sub in [('box', POSITION_X, None), ('box', SCALE, None), ('crate', POSITION, None),
                          ('box', VISIBILITY, None), ('blobMesh', MORPH_WEIGHT, 0), ('blobMesh', MORPH_WEIGHT, 1),
                          ('lid', POSITION_Z, None), ('mat', 257, 'Diffuse')]:
    add_track(q, 'q', target, kind, [0], [0.0], sub=sub)
save('queries.bdae', q.tobytes())

e = SceneFile()
add_clips(e, [('Idle', 0, 1000)])
add_events(e, [(100, ['a']), (200, ['b', 'c']), (980, ['wrap'])])
save('events.bdae', e.tobytes())

n = SceneFile()
n.add_visual_scene('world', [{'id': 'still'}])
n.scene_list.append('world')
save('still.bdae', n.tobytes())

g = SceneFile()
g.add_light('lampLight')
g.add_visual_scene('world', [{'id': 'lamp', 'instances': [(4, '#lampLight', 0, [])]}])
g.scene_list.append('world')
add_track(g, 'glow', 'lampLight', LIGHT_COLOR, [0, 10], [(255, 0, 0), (0, 255, 0)], element=UBYTE)
save('light.bdae', g.tobytes())

m = SceneFile()
m.add_effect_record('Tint', [('T', [dict(bindings=[(6, 0, 0, 0)])])],
                    [dict(name='DiffuseColor', type=15, shader_type=6, count=1, values=bytes((255, 255, 255, 255)))])
m.add_material('mat', 0)
sk.add_mesh_geometry(m, 'tri', [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [[0, 1, 2]])
m.add_visual_scene('world', [{'id': 'face', 'instances': [(3, '#tri', 0, [0])]}])
m.scene_list.append('world')
add_track(m, 'tint', 'mat', MATERIAL_PARAMETER, [0, 10], [(255, 0, 0), (0, 255, 0)], element=UBYTE,
          sub='DiffuseColor')
add_track(m, 'slideU', 'mat', 257, [0, 10], [0.0, 1.0], sub='DiffuseColor')
add_track(m, 'other', 'mat', MATERIAL_PARAMETER, [0, 10], [(255, 0, 0), (0, 255, 0)], element=UBYTE,
          sub='Nothing')
save('materials.bdae', m.tobytes())

l = SceneFile()
l.add_image_list('flip', ['a.png', 'b.png'])
save('imagelist.bdae', l.tobytes())
)";

// Each test gets the device of DeviceFixture, which is handed the script above, and reads the
// files it wrote from the fixture's folder `dir`.
class SceneNodeAnimatorTest : public scene_file_test::DeviceFixture
{
protected:
    SceneNodeAnimatorTest() : DeviceFixture(Files) {}
    // Returns the database by value, built from the file's full path in the test folder with a
    // null second argument.
    CColladaDatabase open(const char* name) { return CColladaDatabase(dir.file(name).c_str(), nullptr); }
};

// Owns one reference each to a scene's root and its animator. Building the scene does not bind the
// animator; tests that need bindings call addAnimator themselves.
struct SScene
{
    CRootSceneNode* Root = nullptr;
    CSceneNodeAnimator* Animator = nullptr;
    // Either pointer may come back null: still.bdae yields no animator. That is why the destructor
    // checks and the tests ASSERT before using them.
    SScene(const CColladaDatabase& db, video::IVideoDriver* driver)
    {
        Root = db.constructScene(driver);
        Animator = db.constructAnimator();
    }
    // The animator's reference is released before the root's.
    ~SScene()
    {
        if (Animator) Animator->drop();
        if (Root) Root->drop();
    }
    // Looks a node up by UID under the root; the tests treat null as "not found".
    scene::ISceneNode* node(const char* uid) const { return Root->getSceneNodeFromUID(uid); }
    // Feeds an absolute clock in ms; the timeline advances by the difference from the previous
    // frame, so only the spacing of the values matters.
    void frame(u32 t) const { Root->onAnimate(t); }
};

// Matches the events callback: `user` is the vector given to setEventsCallback, and each event is
// stored as text@elapsed, for example "b@50" for key 'b' passed 50 ms before the frame's position.
void record(const STriggeredEvent& event, void* user)
{
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(event.Text) + "@" +
                                                            std::to_string(event.Elapsed));
}
} // namespace

TEST_F(SceneNodeAnimatorTest, BindsEachChannelToWhatItNamesUnderTheRoot)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    ASSERT_TRUE(s.Root && s.Animator);
    // One target per add_track call of animated.bdae, ghost and tint included, though they find
    // nothing to bind.
    ASSERT_EQ(s.Animator->getTargetCount(), 8);
    for (s32 i = 0; i < 8; ++i)
        EXPECT_EQ(s.Animator->getBinding(i).Target, nullptr) << "unbound until it joins a root";
    // Key ranges 0-1000, 500-2000, 0-1500, 0-1200, ...: the range runs from the earliest first key to the
    // earliest last key (not the latest), the length is the longest track's.
    EXPECT_EQ(s.Animator->getStart(), 0);
    EXPECT_EQ(s.Animator->getEnd(), 1000);
    // 'late' spans 2000 - 500 and 'ghost' 1500 - 0, both 1500.
    EXPECT_EQ(s.Animator->getLength(), 1500u);

    // Joining a root is what binds: each track looks up the name it targets under that root.
    s.Root->addAnimator(s.Animator);
    EXPECT_EQ(s.Animator->getBoundRoot(), s.Root);
    scene::ISceneNode* box = s.node("box");
    ASSERT_NE(box, nullptr);
    CParticleSystemSceneNode* sparks =
        dynamic_cast<CParticleSystemSceneNode*>(s.Root->getParticleSystem("sparks"));
    ASSERT_NE(sparks, nullptr);
    CMorphingMesh* blob = dynamic_cast<CMorphingMesh*>(s.Root->getMorphingMesh("blobMesh"));
    ASSERT_NE(blob, nullptr);
    // The order follows the add_track calls. 'ghost' finds no node 'nobody'. 'rate' and 'aim'
    // (kinds 28 and 33) bind to the emitter's named parameters instead of a node.
    const void* expected[] = {box,
                              s.node("lid"),
                              nullptr,
                              box,
                              nullptr /* the material is not in the root */,
                              &blob->getTarget(1).Weight /* sub-index 0: the first morph target */,
                              sparks->getParticleSystem()->getParameter("BirthRate"),
                              sparks->getParticleSystem()->getParameter("Direction")};
    for (s32 i = 0; i < 8; ++i)
        EXPECT_EQ(s.Animator->getBinding(i).Target, expected[i]) << "binding " << i;
    // These make sure slots 6 and 7 did not pass only by comparing null with null.
    EXPECT_NE(expected[6], nullptr);
    EXPECT_NE(expected[7], nullptr);
    EXPECT_STREQ(s.Animator->getBindURI(1), "lid");
    // 'move' and 'hide' both name the box, yet it lists the animator a single time.
    ASSERT_EQ(box->getBindedAnimators().size(), 1u) << "bound nodes hold the animator once";
    EXPECT_EQ(box->getBindedAnimators().front(), s.Animator);
    // 12 is the size of three f32 values, the whole position that 'move' drives.
    EXPECT_EQ(s.Animator->getTargetSize(0), 12);
}

TEST_F(SceneNodeAnimatorTest, TracksWriteTheirTargetsAtTheTimelinesPosition)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    s.Root->addAnimator(s.Animator);
    scene::ISceneNode* box = s.node("box");
    scene::ISceneNode* lid = s.node("lid");
    s.frame(10000); // the first frame takes the clock: position 0
    EXPECT_EQ(box->getPosition(), core::vector3df(0, 0, 0));
    // 250 ms in: a quarter of the way from (0, 0, 0) to (10, 20, 30).
    s.frame(10250);
    EXPECT_EQ(box->getPosition(), core::vector3df(2.5f, 5, 7.5f));
    // 'late' starts at 500, so y holds its first key 1.0; x and z come from the track's default
    // (7, _, 9).
    EXPECT_EQ(lid->getPosition(), core::vector3df(7, 1, 9)) << "before its first key, the first key's value";
    ps::IParticleSystem* sparks =
        dynamic_cast<CParticleSystemSceneNode*>(s.Root->getParticleSystem("sparks"))->getParticleSystem();
    // 10 + 0.25 * (20 - 10) = 12.5, and a quarter of (2, 4, 6) for the direction.
    EXPECT_EQ(*static_cast<f32*>(sparks->getParameter("BirthRate")), 12.5f);
    EXPECT_EQ(*static_cast<core::vector3df*>(sparks->getParameter("Direction")),
              core::vector3df(0.5f, 1, 1.5f));
    EXPECT_TRUE(box->isVisible());
    s.frame(10700);
    // At 700 the key at 600 has passed, and its value 0 hides the box.
    EXPECT_FALSE(box->isVisible());
    s.frame(10750);
    // (750 - 500) / (2000 - 500) = 1/6 of the way from 1 to 4 gives 1.5.
    EXPECT_EQ(lid->getPosition(), core::vector3df(7, 1.5f, 9));

    // Step: each key holds until the next.
    s.Animator->setInterpolationMode(ISceneNodeAnimator::EIM_STEP);
    // jumpTo sets the timeline's position directly; the next frame writes targets from there.
    s.Animator->getTimelineCtrl()->jumpTo(250);
    s.frame(20000);
    EXPECT_EQ(box->getPosition(), core::vector3df(0, 0, 0));
}

TEST_F(SceneNodeAnimatorTest, NodesAndTheRootLetGoOfTheAnimator)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    s.Root->addAnimator(s.Animator);
    scene::ISceneNode* box = s.node("box");
    scene::ISceneNode* lid = s.node("lid");
    // The box goes (with the lid below it): its bindings and the lid's are cleared, nothing is written.
    box->grab();
    s.Root->removeChild(box);
    box->drop();
    // Slots 0, 1 and 3 are 'move' (box), 'late' (lid, the box's child) and 'hide' (box).
    EXPECT_EQ(s.Animator->getBinding(0).Target, nullptr);
    EXPECT_EQ(s.Animator->getBinding(1).Target, nullptr);
    EXPECT_EQ(s.Animator->getBinding(3).Target, nullptr);
    // So do the parameters of a particle system that goes.
    EXPECT_NE(s.Animator->getBinding(6).Target, nullptr);
    scene::ISceneNode* emitter = s.node("emitterNode");
    emitter->grab();
    s.Root->removeChild(emitter);
    emitter->drop();
    // 'rate' and 'aim' both pointed into the removed emitter's particle system.
    EXPECT_EQ(s.Animator->getBinding(6).Target, nullptr);
    EXPECT_EQ(s.Animator->getBinding(7).Target, nullptr);
    // And the weights of a morphing mesh whose node goes.
    EXPECT_NE(s.Animator->getBinding(5).Target, nullptr);
    scene::ISceneNode* face = s.node("face");
    face->grab();
    s.Root->removeChild(face);
    face->drop();
    // Slot 5 is 'blob', the weight of a target of the mesh under 'face'.
    EXPECT_EQ(s.Animator->getBinding(5).Target, nullptr);
    // Frames after the removals run with the cleared bindings.
    s.frame(0);
    s.frame(500);

    // Leaving the root unbinds everything; joining it again binds anew.
    SScene t(open("animated.bdae"), device->getVideoDriver());
    t.Root->addAnimator(t.Animator);
    lid = t.node("lid");
    t.Root->removeAnimator(t.Animator);
    EXPECT_EQ(t.Animator->getBoundRoot(), nullptr);
    EXPECT_TRUE(lid->getBindedAnimators().empty());
    for (s32 i = 0; i < t.Animator->getTargetCount(); ++i)
        EXPECT_EQ(t.Animator->getBinding(i).Target, nullptr);
    // Only SScene's reference is left once the root and the nodes have released theirs.
    EXPECT_EQ(t.Animator->getReferenceCount(), 1);
    t.Root->addAnimator(t.Animator);
    // Joining again repeats the name lookup; the lid is found once more.
    EXPECT_EQ(t.Animator->getBinding(1).Target, lid);
}

TEST_F(SceneNodeAnimatorTest, CompatibleChannelsByNameTypeAndMorphTarget)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    const CColladaDatabase queries = open("queries.bdae");
    // Channel i is the single channel of the i-th query animation, so it pairs with cases[i].
    const auto channel = [&](u32 i) { return SAnimation(queries.getAnimation(i)).getChannel(0); };
    const struct
    {
        const char* what;
        bool compatible;
    } cases[] = {{"per-axis position of a node moved whole", true},
                 {"scale of a node only moved", false},
                 {"a node without tracks", false},
                 {"visibility", true},
                 {"the same morph target", true},
                 {"another morph target", false},
                 {"whole position of a node moved on one axis", true},
                 {"a texture transform has no compatibility set", false}};
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(s.Animator->hasCompatibleTarget(channel(i)), cases[i].compatible) << cases[i].what;

    int dummy = 0;
    // The first binding whose channel is compatible gets the pointer: here 'move', slot 0. `dummy`
    // is only compared, since no frame runs.
    EXPECT_TRUE(s.Animator->setCompatibleTarget(channel(0), &dummy));
    EXPECT_EQ(s.Animator->getBinding(0).Target, &dummy) << "the first binding of that node";
    // 'crate' has no track, so nothing is redirected and false is returned.
    EXPECT_FALSE(s.Animator->setCompatibleTarget(channel(2), &dummy));
    // Redirects the binding of the track named for 'lid' by that name.
    s.Animator->setTarget("lid", &dummy);
    EXPECT_EQ(s.Animator->getBinding(1).Target, &dummy);
}

TEST_F(SceneNodeAnimatorTest, EventsOfTheKeysTheTimelinePasses)
{
    SScene s(open("events.bdae"), device->getVideoDriver());
    ASSERT_NE(s.Animator, nullptr);
    // events.bdae holds clips and events only, so the animator exists without targets.
    EXPECT_EQ(s.Animator->getTargetCount(), 0);
    std::vector<std::string> got;
    s.Animator->setEventsCallback(record, &got);
    scene::ITimelineController* timeline = s.Animator->getTimelineCtrl();
    timeline->jumpTo(50);
    for (u32 clock : {5000u, 5100u, 5200u})
        s.Animator->updateTime(clock);
    // 5000 takes the clock. 5100 moves 50 -> 150 past the key at 100, and 5200 moves 150 -> 250
    // past the key at 200. Each is reported 50 ms after its key: 150 - 100 and 250 - 200.
    EXPECT_EQ(got, (std::vector<std::string>{"a@50", "b@50", "c@50"}));

    // A wrap from 950 to 30 in the clip 0-1000 delivers the key at 980 as 50 ms past.
    got.clear();
    timeline->jumpTo(950);
    for (u32 clock : {9000u, 9080u})
        s.Animator->updateTime(clock);
    // 950 + 80 = 1030, which wraps to 30 in the 0-1000 clip.
    EXPECT_EQ(timeline->getTime(), 30);
    EXPECT_EQ(got, (std::vector<std::string>{"wrap@50"}));

    // Without a callback of the application's, events are logged as not handled.
    tessim_test::RecordingLogger logger;
    s.Animator->setEventsCallback(FxEchoNotHandledEvents, nullptr);
    timeline->jumpTo(90);
    // 0 takes the clock; 20 moves 90 -> 110 and passes key 'a' at 100.
    for (u32 clock : {0u, 20u})
        s.Animator->updateTime(clock);
    EXPECT_TRUE(logger.contains("Event not handled")) << logger.text();
    EXPECT_TRUE(logger.contains("a"));
}

TEST_F(SceneNodeAnimatorTest, AKeyAFrameLandsOnFiresOnce)
{
    SScene s(open("events.bdae"), device->getVideoDriver());
    ASSERT_NE(s.Animator, nullptr);
    std::vector<std::string> got;
    s.Animator->setEventsCallback(record, &got);
    scene::ITimelineController* timeline = s.Animator->getTimelineCtrl();
    timeline->jumpTo(0);
    for (u32 clock : {7000u, 7100u, 7200u, 7300u})
        s.Animator->updateTime(clock);
    // 7100 ends exactly on key 100 (a@0) and 7200 exactly on 200 (b@0, c@0). 7300 starts on 200
    // and does not fire its keys again.
    EXPECT_EQ(got, (std::vector<std::string>{"a@0", "b@0", "c@0"})) << "the frames at 100 and 200 end on keys";

    // A jump back onto a key delivers it with the next update.
    got.clear();
    timeline->jumpTo(100);
    for (u32 clock : {7400u, 7500u})
        s.Animator->updateTime(clock);
    // After the jump, 7400 moves 100 -> 200: 'a' is delivered 100 ms after its key, and 200's keys
    // land at 0.
    EXPECT_EQ(got, (std::vector<std::string>{"a@100", "b@0", "c@0"}));
}

TEST_F(SceneNodeAnimatorTest, OnlyFilesWithSomethingToAnimateGetAnAnimator)
{
    // still.bdae has a visual scene but no tracks, so no animator is built.
    EXPECT_EQ(open("still.bdae").constructAnimator(), nullptr);
    SScene list(open("imagelist.bdae"), device->getVideoDriver());
    ASSERT_NE(list.Animator, nullptr);
    ASSERT_EQ(list.Animator->getTargetCount(), 1);
    list.Root->addAnimator(list.Animator);
    // The image list's one track names no node, and its target is the root itself.
    EXPECT_EQ(list.Animator->getBinding(0).Target, list.Root) << "an image list drives the root";
}

TEST_F(SceneNodeAnimatorTest, TheSceneOfAFileNameComesWithItsAnimatorBound)
{
    // Built from a file name with no driver; this form binds the animator before returning.
    CRootSceneNode* root = CColladaDatabase::constructScene(nullptr, dir.file("animated.bdae").c_str(),
                                                            &CColladaDatabase::DefaultFactory);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getAnimators().size(), 1u);
    CSceneNodeAnimator* animator = dynamic_cast<CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->getReferenceCount(), 5)
        << "the root, the two nodes it moves, the particle system and the morphing mesh's node";
    EXPECT_EQ(animator->getBinding(0).Target, root->getSceneNodeFromUID("box"));
    // The root's drop is the test's only release; the animator is not dropped separately.
    root->drop();
}

TEST_F(SceneNodeAnimatorTest, MaterialChannelsBindTheRootsMaterialWithTheParameterId)
{
    // Renderers of the fixed-function family, whose parameters the effect's bindings name.
    struct GLESDriver : tessim_test::FixedDriver
    {
        // Reports a fixed-function GL driver type so that the effect's bindings map to this
        // renderer's parameters.
        u32 getDriverType() const override { return video::EDTB_FIXED_GL; }
    } gles;
    SScene s(open("materials.bdae"), &gles);
    ASSERT_TRUE(s.Root && s.Animator);
    // 'tint', 'slideU' (kind 257) and 'other', in that order.
    ASSERT_EQ(s.Animator->getTargetCount(), 3);
    s.Root->addAnimator(s.Animator);
    const boost::intrusive_ptr<video::CMaterial> material = s.Root->hasMaterial("mat");
    ASSERT_TRUE(material) << "the scene registered the material it built";
    // 0xffff is the id for a parameter the renderer lacks, as the 'unknown parameter' case shows.
    const u16 diffuse = material->getMaterialRenderer()->getParameterID("DiffuseColor", 0);
    ASSERT_NE(diffuse, 0xffff);
    const struct
    {
        const char* what;
        u16 id;
    } cases[] = {
        {"material parameter", diffuse}, {"texture transform", diffuse}, {"unknown parameter", 0xffff}};
    for (s32 i = 0; i < 3; ++i)
    {
        const CSceneNodeAnimator::SBinding& b = s.Animator->getBinding(i);
        EXPECT_EQ(b.Target, material.get()) << cases[i].what;
        const auto* info = dynamic_cast<const animation_track::CMaterialApplicatorInfo*>(b.Info);
        ASSERT_NE(info, nullptr) << cases[i].what;
        EXPECT_EQ(info->ParameterId, cases[i].id) << cases[i].what;
        // The infos are distinct objects, so freeing one leaves the others.
        EXPECT_NE(info, s.Animator->getBinding((i + 1) % 3).Info) << "each binding keeps its own copy";
    }
    s.Animator->setTarget(0, nullptr, nullptr);
    EXPECT_EQ(s.Animator->getBinding(0).Info, nullptr) << "a new target without info deletes the old";
}

TEST_F(SceneNodeAnimatorTest, ALightChannelBindsTheLightsData)
{
    // The file's classes build no track for light channels; the animator binds whatever track it is given.
    const CColladaDatabase db = open("light.bdae");
    SScene s(db, device->getVideoDriver());
    ASSERT_EQ(s.Animator->getTargetCount(), 0);
    // A track built by the test from the file's first animation; dropping after addAnimationTrack
    // gives back the reference `new` gave the test.
    animation_track::CFloat* track = new animation_track::CFloat(SAnimation(db.getAnimation(0)));
    s.Animator->addAnimationTrack(track);
    track->drop();
    s.Root->addAnimator(s.Animator);
    // The light is found under its own id, not under 'lamp', the node that instances it.
    scene::CLightSceneNode* light = dynamic_cast<scene::CLightSceneNode*>(s.node("lampLight"));
    ASSERT_NE(light, nullptr);
    // The target is the light's data, not the node.
    EXPECT_EQ(s.Animator->getBinding(0).Target, &light->getLightData());
}

TEST_F(SceneNodeAnimatorTest, AttributesOfTheAnimator)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    s.Root->addAnimator(s.Animator);
    s.Animator->setInterpolationMode(ISceneNodeAnimator::EIM_STEP);
    io::CAttributes attributes;
    s.Animator->serializeAttributes(&attributes, nullptr);
    EXPECT_EQ(attributes.getFloat("BlendOutWeight"), 1.f);
    // The 1000 ms end and the 1500 ms length are reported in seconds.
    EXPECT_EQ(attributes.getFloat("End"), 1.f);
    EXPECT_EQ(attributes.getFloat("Length"), 1.5f);
    EXPECT_EQ(attributes.getString("Interpolation Type"), "Step");
    // The bound root is reported by UID, the file by its full path.
    EXPECT_EQ(attributes.getString("Binded to"), s.Root->getUID());
    EXPECT_EQ(attributes.getString("Source"), dir.file("animated.bdae").c_str());
}

TEST_F(SceneNodeAnimatorTest, ComputedValuesGoToValueTargetsOnly)
{
    SScene s(open("animated.bdae"), device->getVideoDriver());
    s.Root->addAnimator(s.Animator);
    scene::ISceneNode* box = s.node("box");
    const core::vector3df before = box->getPosition();
    core::vector3df lid(-1, -1, -1);
    // Slot 1 ('late') now points at a vector3df of the test's own in place of the lid node.
    s.Animator->setTarget(1, &lid, nullptr); // a value buffer of the caller's
    s.Animator->getTimelineCtrl()->jumpTo(1250);
    s.Animator->computeAnimationValues(0);
    // (1250 - 500) / 1500 = 0.5 of the way from 1 to 4 gives 2.5 on y; x and z are the track's
    // default 7 and 9.
    EXPECT_EQ(lid, core::vector3df(7, 2.5f, 9));
    EXPECT_EQ(box->getPosition(), before) << "the node object is not written over";
    // The key at 1250 would hide the box, but computing values leaves the node's visibility as it
    // was.
    EXPECT_TRUE(box->isVisible());
    ps::IParticleSystem* sparks =
        dynamic_cast<CParticleSystemSceneNode*>(s.Root->getParticleSystem("sparks"))->getParticleSystem();
    // A particle parameter is a plain value, so it is written: 'rate' holds its last key 20 after
    // 1000.
    EXPECT_EQ(*static_cast<f32*>(sparks->getParameter("BirthRate")), 20.f) << "past its last key";
}
