// The database's animations: the track class and the family chosen by the first channel's type, the
// family stored with every animation when the file loads, and finding an animation by target and type.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

using namespace ostrel;
using namespace ostrel::collada;
using namespace ostrel::collada::animation_track;

namespace
{
// Every "typeN" animation targets "x" with the same two keys at 0 and 10, so only the channel type
// differs between those cases. The material cases all use type 62 and differ only in element kind
// and value width. "nochannel" is rewritten with an empty list in the slot the test treats as its
// channels, and the image list "frames" is reached by position rather than by id.
const char* const Animations = R"(
from tessim_data.scene_anim import *
s = SceneFile()
for t in list(range(0, 64)) + [256, 257, 261, 262, 300, -1]:
    add_track(s, 'type%d' % t, 'x', t, [0, 10], [1.0, 2.0])
add_track(s, 'bytes3', 'm', 62, [0], [(1, 2, 3)], element=UBYTE)
add_track(s, 'bytes4', 'm', 62, [0], [(1, 2, 3, 4)], element=UBYTE)
add_track(s, 'bytes2', 'm', 62, [0], [(1, 2)], element=UBYTE)
for n in (1, 2, 3, 4, 5):
    add_track(s, 'floats%d' % n, 'm', 62, [0], [tuple(range(n))])
add_track(s, 'ints', 'm', 62, [0], [(1, 2)], element=INT)
# For look-ups by target: the first match in file order wins.
add_track(s, 'angleA', 'arm', ROTATION_ANGLE, [0], [1.0], default=(0, 0, 1))
add_track(s, 'quatA', 'arm', ROTATION, [0], [(0, 0, 0, 1)])
add_track(s, 'posYA', 'arm', POSITION_Y, [0], [1.0])
add_track(s, 'scaleA', 'arm', SCALE, [0], [(1, 1, 1)])
add_track(s, 'weight1', 'blob', MORPH_WEIGHT, [0], [1.0], sub=1)
add_track(s, 'weight2', 'blob', MORPH_WEIGHT, [0], [1.0], sub=2)
add_texture_transform(s, 'texA', 'mat', 'texture0', [(SCALE_V_C, [0], [2.0])])
a = s.animations[add_track(s, 'nochannel', None, 1, [0], [1.0])]
s.animations[-1] = (a[0], a[1], a[2], [], None)
s.add_image_list('frames', ['a.png', 'b.png'])
save('animations.bdae', s.tobytes())
)";

// Gives each test a database opened on "animations.bdae", built from the script above, with the
// default factory.
class AnimationConstruction : public scene_file_test::DatabaseFixture
{
protected:
    AnimationConstruction()
        : DatabaseFixture(Animations, "animations.bdae", &CColladaDatabase::DefaultFactory)
    {
    }

    // Searches only the animation category, so an id that also names something else cannot return
    // that other object.
    SAnimation animation(const std::string& id) const
    {
        u32 categories = CColladaDatabase::EC_ANIMATION;
        return database.find(id.c_str(), categories);
    }
    // The class of the track the database builds, "none" for none.
    std::string trackClass(const std::string& id) const
    {
        // constructAnimation returns either a new track or null, and null here is the "none"
        // answer in the case tables.
        CAnimationTrack* track = database.constructAnimation(animation(id));
        if (!track) return "none";
        // Dereferencing the track gives the dynamic type, so the name is the most derived class.
        // It is compared only with nameOf strings from the same build, never with spelled-out
        // names.
        const std::string name = typeid(*track).name();
        // A count of 1 shows that the database kept no reference of its own, so this drop destroys
        // the track.
        EXPECT_EQ(track->getReferenceCount(), 1);
        track->drop();
        return name;
    }
    template <class T> static std::string nameOf() { return typeid(T).name(); }
};
} // namespace

// A track class is built for only some channel types. Types 6 and 8 give none although types 5 and
// 9 do, and out-of-range types such as 256, 300 or -1 give none.
TEST_F(AnimationConstruction, TheFirstChannelsTypeChoosesTheTrackClass)
{
    const std::pair<std::string, std::string> cases[] = {
        {"type0", "none"},
        {"type1", nameOf<CSceneNodePosition>()},
        {"type2", nameOf<CSceneNodePositionX>()},
        {"type3", nameOf<CSceneNodePositionY>()},
        {"type4", nameOf<CSceneNodePositionZ>()},
        {"type5", nameOf<CSceneNodeQuaternion>()},
        {"type6", "none"},
        {"type8", "none"},
        {"type9", nameOf<CSceneNodeQuaternionAngle>()},
        {"type10", nameOf<CSceneNodeScale>()},
        {"type11", nameOf<CSceneNodeScaleX>()},
        {"type13", nameOf<CSceneNodeScaleZ>()},
        {"type14", nameOf<CWeight>()},
        {"type16", "none"},
        {"type17", "none"},
        {"type20", nameOf<CVisibility>()},
        {"type21", "none"},
        {"type26", "none"},
        {"type27", "none"},
        {"type28", nameOf<CFloat>()},
        {"type32", nameOf<CFloat>()},
        {"type33", nameOf<CVector3d>()},
        {"type39", nameOf<CVector3d>()},
        {"type46", nameOf<CFloat>()},
        {"type47", "none"},
        {"type61", "none"},
        {"type62", nameOf<CMaterialFloat>()},
        {"type63", "none"},
        {"type256", "none"},
        {"type257", nameOf<CTextureTransform>()},
        {"type261", nameOf<CTextureTransform>()},
        {"type262", "none"},
        {"type300", "none"},
        {"type-1", "none"},
        // Material parameters by their value source.
        {"bytes3", nameOf<CMaterialColor3>()},
        {"bytes4", nameOf<CMaterialColor4>()},
        {"bytes2", "none"},
        {"floats1", nameOf<CMaterialFloat>()},
        {"floats2", nameOf<CMaterialFloat2>()},
        {"floats3", nameOf<CMaterialFloat3>()},
        {"floats4", nameOf<CMaterialFloat4>()},
        {"floats5", "none"},
        {"ints", "none"},
        // An animation without a channel has no type.
        {"nochannel", "none"},
    };
    // Streaming the id into each failure message tells which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(trackClass(c.first), c.second) << c.first;
    // An empty animation builds nothing rather than failing.
    EXPECT_EQ(database.constructAnimation(SAnimation()), nullptr);
}

// The family can exist where no track class does: type 6 and type 16 have families but build no
// track, and "floats4" gets the three-byte colour family although its track is CMaterialFloat4.
TEST_F(AnimationConstruction, EveryLoadedAnimationCarriesItsFamily)
{
    CResFile* file = database.getFile();
    const std::pair<std::string, IAnimationTrackEx*> cases[] = {
        {"type0", nullptr},
        {"type1", &CSceneNodePositionEx::getInstance()},
        {"type4", &CSceneNodePositionZEx::getInstance()},
        {"type5", &CSceneNodeQuaternionEx::getInstance()},
        // Every rotation channel but the quaternion is served by the angle family.
        {"type6", &CSceneNodeQuaternionAngleEx::getInstance()},
        {"type7", &CSceneNodeQuaternionAngleEx::getInstance()},
        {"type8", &CSceneNodeQuaternionAngleEx::getInstance()},
        {"type9", &CSceneNodeQuaternionAngleEx::getInstance()},
        {"type12", &CSceneNodeScaleYEx::getInstance()},
        {"type14", &CWeightEx::s_Instance},
        {"type15", nullptr},
        {"type16", &CLightColorEx::s_Instance},
        {"type20", &CVisibilityEx::s_Instance},
        {"type26", nullptr},
        {"type30", &CFloatEx::s_Instance},
        {"type39", &CVector3dEx::s_Instance},
        // Material parameters: the three-byte colour family whatever the value source.
        {"type62", &CMaterialColor3Ex::getInstance()},
        {"floats4", &CMaterialColor3Ex::getInstance()},
        {"type261", &CTextureTransformEx::s_Instance},
        {"type262", nullptr},
    };
    for (const auto& c : cases)
    {
        const SAnimation a = animation(c.first);
        ASSERT_TRUE(a) << c.first;
        // The static lookup and the value stored in the loaded file must agree case by case.
        EXPECT_EQ(CColladaDatabase::getAnimationTrackEx(a), c.second) << c.first;
        EXPECT_EQ(file->getAnimationTrackEx(a), c.second) << c.first << " as stored";
    }
    // A track object answers the family stored with its animation.
    for (const char* id : {"type1", "type9", "type20", "type33", "bytes3", "type257"})
    {
        // The false argument adopts the reference returned by constructAnimation, so the pointer
        // releases the only one at the end of each pass.
        boost::intrusive_ptr<CAnimationTrack> track(database.constructAnimation(animation(id)), false);
        ASSERT_TRUE(track) << id;
        EXPECT_EQ(track->getAnimationTrackEx(), file->getAnimationTrackEx(animation(id))) << id;
    }
    // An empty animation or channel has no family instead of a default one.
    EXPECT_EQ(CColladaDatabase::getAnimationTrackEx(SAnimation()), nullptr);
    EXPECT_EQ(CColladaDatabase::getAnimationTrackEx(SChannel()), nullptr);
}

TEST_F(AnimationConstruction, ImageListsBuildTheirOwnTrack)
{
    // The image list's animation is reached through the root's records rather than by id, so these
    // fixed positions depend on how the writer lays out the file.
    const res::Ref image = database.getRoot().arrayAt(52).element(0, 20);
    const SAnimation list = image.refAt(16).at(4);
    boost::intrusive_ptr<CAnimationTrack> track(database.constructAnimation(list), false);
    ASSERT_TRUE(track);
    auto* frames = dynamic_cast<CImageFileList*>(track.get());
    ASSERT_NE(frames, nullptr);
    // Unlike the tracks above, the image list track reports no family; its target name is the
    // list's own name.
    EXPECT_EQ(frames->getCycleLength(), 100);
    EXPECT_EQ(frames->getAnimationTrackEx(), nullptr);
    EXPECT_STREQ(track->getChannel().getTargetName(), "frames");
}

TEST_F(AnimationConstruction, AnimationsAreFoundByTargetAndType)
{
    // Returns the found animation's id, or "none" when the lookup yields an empty animation.
    auto found = [&](const char* target, s32 type, u8 sub) -> std::string
    {
        const SAnimation a = database.getAnimation(target, static_cast<SChannel::Type>(type), sub);
        return a ? a.getId() : "none";
    };
    // Rotations match each other, positions each other, 256 any texture transform.
    EXPECT_EQ(found("arm", 5, 0), "angleA");
    // Type 9 also lands on "angleA", which precedes "quatA" in the file, so the first match wins.
    EXPECT_EQ(found("arm", 9, 0), "angleA");
    // POSITION_Y is matched by the whole-position type 1 and by type 4.
    EXPECT_EQ(found("arm", 1, 0), "posYA");
    EXPECT_EQ(found("arm", 4, 0), "posYA");
    EXPECT_EQ(found("arm", 10, 0), "scaleA");
    // Scale is matched only by its own type, so 11 misses "scaleA" while 10 finds it. Rotation
    // type 6 likewise finds nothing.
    EXPECT_EQ(found("arm", 11, 0), "none");
    EXPECT_EQ(found("arm", 6, 0), "none");
    // Type 256 finds the texture-transform track whatever its own transform channel is.
    EXPECT_EQ(found("mat", 256, 0), "texA");
    // Any other type: the same type and sub-index.
    EXPECT_EQ(found("blob", 14, 2), "weight2");
    EXPECT_EQ(found("blob", 14, 1), "weight1");
    // Sub-index 3 matches neither weight track, so the sub-index is part of the match for these
    // types.
    EXPECT_EQ(found("blob", 14, 3), "none");
    EXPECT_EQ(found("x", 28, 0), "type28");
    EXPECT_EQ(found("nobody", 1, 0), "none");
    // A null target gives an empty animation.
    EXPECT_FALSE(database.getAnimation(nullptr, SChannel::ECT_POSITION, 0));
}

namespace
{
// An image whose root record carries the processed flag.
const char* const Processed = R"(
from tessim_data.scene_anim import *
s = SceneFile()
add_track(s, 'move', 'box', POSITION, [0], [(1, 2, 3)])
s.root.u32(8, 1)
save('processed.bdae', s.tobytes())
)";

// Opens a file whose root record carries the processed flag, to check that families are still
// assigned when the file loads.
class AnimationConstructionStored : public scene_file_test::DatabaseFixture
{
protected:
    AnimationConstructionStored()
        : DatabaseFixture(Processed, "processed.bdae", &CColladaDatabase::DefaultFactory)
    {
    }
};
} // namespace

TEST_F(AnimationConstructionStored, AnImageStoredAsProcessedStillGetsItsFamilies)
{
    // Index 0 is "move", the script's only animation, and it must still get the position family.
    EXPECT_EQ(database.getFile()->getAnimationTrackEx(database.getAnimation(0u)),
              &CSceneNodePositionEx::getInstance());
}
