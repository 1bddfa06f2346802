// Animation tracks of scene files: key search and the one-key/two-key rule, the node and value families
// on real scene nodes and lights, the channel compatibility table and the database's choice of family.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/IColladaSceneNodeAnimatorChannelType.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/video/CLight.h"
#include <boost/intrusive_ptr.hpp>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

using namespace ostrel;
using namespace ostrel::collada;
using namespace ostrel::collada::animation_track;

namespace
{
const char* const Tracks = R"(
from tessim_data.scene_anim import *
import math
s = SceneFile()
add_track(s, 'steps', 'n', 28, [0, 100, 200], [10.0, 20.0, 40.0])
add_track(s, 'hold', 'n', 28, [0, 100, 200], [10.0, 20.0, 40.0], interpolation=0)
add_track(s, 'one', 'n', 28, [50], [7.0])
add_track(s, 'far', 'n', 28, [-2147483647, 2147483647], [0.0, 1.0])
add_track(s, 'shuffled', 'n', 28, [0, 300, 100, 100, 50], [1.0, 2.0, 3.0, 4.0, 5.0])
add_track(s, 'move', 'box', POSITION, [0, 1000], [(0, 0, 0), (10, 20, 30)])
add_track(s, 'lift', 'box', POSITION_Y, [0], [4.0], default=(1, 2, 3))
add_track(s, 'bare', 'box', POSITION_Y, [0], [4.0])
add_track(s, 'grow', 'box', SCALE_Z, [0, 100], [1.0, 3.0], default=(2, 2, 2))
h = math.sqrt(0.5)
add_track(s, 'turn', 'box', ROTATION, [0, 100], [(0, 0, 0, 1), (0, 1, 0, 0)])
add_track(s, 'flip', 'box', ROTATION, [0, 100], [(0, h, 0, h), (0, -h, 0, -h)])
add_track(s, 'spin', 'box', ROTATION_ANGLE, [0, 100], [0.0, math.pi], default=(0, 0, 1))
add_track(s, 'spin2', 'box', ROTATION_ANGLE, [0], [math.pi], default=(0, 0, 2))
add_track(s, 'show', 'box', VISIBILITY, [0, 100], [0.5, 1.0])
add_track(s, 'tint', 'lamp', LIGHT_COLOR, [0, 100], [(255, 0, 51), (0, 255, 0)], element=UBYTE)
add_track(s, 'aim', 'ps', 33, [0, 100], [(0, 0, 0), (10, 10, 10)])
add_track(s, 'morph', 'blob', MORPH_WEIGHT, [0, 100], [0.0, 1.0], sub=2)
add_track(s, 'nokeys', 'n', 28, [], [])
save('tracks.bdae', s.tobytes())
)";

class AnimationTrack : public scene_file_test::DatabaseFixture
{
protected:
    AnimationTrack() : DatabaseFixture(Tracks, "tracks.bdae", &CColladaDatabase::DefaultFactory) {}

    SAnimation animation(const char* id) const
    {
        u32 categories = CColladaDatabase::EC_ANIMATION;
        return database.find(id, categories);
    }
    boost::intrusive_ptr<CAnimationTrack> track(const char* id) const
    {
        return boost::intrusive_ptr<CAnimationTrack>(database.constructAnimation(animation(id)), false);
    }
};

struct SKeyCase
{
    const char* anim;
    s32 t;
    bool interpolate;
    f32 value;
    s32 key;
};

void expectQuaternion(const core::quaternion& q, f32 x, f32 y, f32 z, f32 w)
{
    EXPECT_NEAR(q.X, x, 1e-5f);
    EXPECT_NEAR(q.Y, y, 1e-5f);
    EXPECT_NEAR(q.Z, z, 1e-5f);
    EXPECT_NEAR(q.W, w, 1e-5f);
}
} // namespace

TEST_F(AnimationTrack, KeysAreFoundAndInterpolatedOnlyBetweenThem)
{
    const SKeyCase cases[] = {
        {"steps", 50, true, 15.f, 0},
        {"steps", 100, true, 20.f, 1},
        {"steps", 150, true, 30.f, 1},
        {"steps", 250, true, 40.f, 2},
        {"steps", -10, true, 10.f, 0},
        {"steps", 150, false, 20.f, 1},
        {"steps", 200, true, 40.f, 2},
        {"hold", 150, true, 20.f, 1},
        {"hold", 99, true, 10.f, 0},
        {"one", -1000, true, 7.f, 0},
        {"one", 50, true, 7.f, 0},
        {"one", 1000, false, 7.f, 0},
        // Times far apart: the difference does not overflow.
        {"far", 0, true, 0.5f, 0},
    };
    for (const SKeyCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.anim) + " at " + std::to_string(c.t));
        auto object = track(c.anim);
        ASSERT_TRUE(object);
        // The key reference is written, never read: whatever it holds gives the same value.
        for (s32 hint : {0, 2, 77, -5})
        {
            f32 value = -1.f;
            s32 k = hint;
            object->getValue(c.t, &value, k, c.interpolate);
            EXPECT_FLOAT_EQ(value, c.value);
            EXPECT_EQ(k, c.key);
        }
        // The family's singleton evaluates the same from the animation.
        auto* ex = static_cast<CAnimationTrackEx*>(object->getAnimationTrackEx());
        ASSERT_NE(ex, nullptr);
        f32 value = -1.f;
        s32 k = 9;
        ex->getValue(object->getAnimation(), c.t, &value, k, c.interpolate);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(k, c.key);
        // And a float track's target is the float itself.
        f32 target = -1.f;
        object->applyValue(c.t, &target, nullptr, c.interpolate);
        EXPECT_FLOAT_EQ(target, c.value);
    }
}

TEST_F(AnimationTrack, DamagedKeyTimesGiveAKeyValueOrOneBetween)
{
    auto shuffled = track("shuffled");
    ASSERT_TRUE(shuffled);
    for (s32 t : {-5, 0, 49, 50, 75, 100, 150, 299, 300, 301, INT_MAX, INT_MIN})
    {
        f32 value = -1.f;
        shuffled->getValue(t, &value, true);
        EXPECT_TRUE(value >= 1.f && value <= 5.f) << t << " gave " << value;
    }
}

TEST_F(AnimationTrack, AnAnimationWithoutKeysGetsNoTrackAndItsFamilyChangesNothing)
{
    EXPECT_FALSE(track("nokeys"));
    f32 value = 3.f;
    s32 k = 4;
    CFloatEx::s_Instance.getValue(animation("nokeys"), 10, &value, k, true);
    EXPECT_EQ(value, 3.f);
    EXPECT_EQ(k, 4);
}

TEST_F(AnimationTrack, NodeFamiliesDriveARealNode)
{
    boost::intrusive_ptr<scene::CEmptySceneNode> node(new scene::CEmptySceneNode(), false);
    track("move")->applyValue(250, node.get(), nullptr, true);
    EXPECT_EQ(node->getPosition(), core::vector3df(2.5f, 5.f, 7.5f));

    // Per axis: the other components come from the default vector, or are 0 without one.
    track("lift")->applyValue(0, node.get(), nullptr, true);
    EXPECT_EQ(node->getPosition(), core::vector3df(1.f, 4.f, 3.f));
    track("bare")->applyValue(0, node.get(), nullptr, true);
    EXPECT_EQ(node->getPosition(), core::vector3df(0.f, 4.f, 0.f));
    // ...and a get without a default vector leaves them as the caller had them.
    f32 buffer[3] = {7.f, 8.f, 9.f};
    track("bare")->getValue(0, buffer, true);
    EXPECT_EQ(core::vector3df(buffer[0], buffer[1], buffer[2]), core::vector3df(7.f, 4.f, 9.f));
    track("grow")->applyValue(50, node.get(), nullptr, true);
    EXPECT_EQ(node->getScale(), core::vector3df(2.f, 2.f, 2.f));

    // Rotations: shortest-path spherical interpolation; the angle family turns about the stored axis.
    const f32 h = std::sqrt(0.5f);
    track("turn")->applyValue(50, node.get(), nullptr, true);
    expectQuaternion(node->getRotation(), 0.f, h, 0.f, h);
    for (s32 t : {1, 50, 99})
    {
        track("flip")->applyValue(t, node.get(), nullptr, true);
        expectQuaternion(node->getRotation(), 0.f, -h, 0.f, -h);
    }
    track("flip")->applyValue(0, node.get(), nullptr, true);
    expectQuaternion(node->getRotation(), 0.f, h, 0.f, h);
    track("spin")->applyValue(100, node.get(), nullptr, true);
    expectQuaternion(node->getRotation(), 0.f, 0.f, 1.f, 0.f);
    track("spin")->applyValue(50, node.get(), nullptr, true);
    expectQuaternion(node->getRotation(), 0.f, 0.f, h, h);
    track("spin2")->applyValue(0, node.get(), nullptr, true);
    expectQuaternion(node->getRotation(), 0.f, 0.f, 2.f, 0.f);

    // Visibility: a key shows from 1.0 on; between keys the first decides.
    auto show = track("show");
    show->applyValue(0, node.get(), nullptr, true);
    EXPECT_FALSE(node->isVisible());
    show->applyValue(100, node.get(), nullptr, true);
    EXPECT_TRUE(node->isVisible());
    show->applyValue(60, node.get(), nullptr, true);
    EXPECT_FALSE(node->isVisible());

    // Weighted applies leave the node as it is.
    const core::vector3df before = node->getPosition();
    track("move")->applyValue(500, node.get(), nullptr, 0.5f, true);
    EXPECT_EQ(node->getPosition(), before);

    // The node singletons read the node back.
    f32 position[3] = {};
    static_cast<CAnimationTrackEx*>(track("move")->getAnimationTrackEx())
        ->retrieveValue(node.get(), position);
    EXPECT_EQ(core::vector3df(position[0], position[1], position[2]), before);
}

TEST_F(AnimationTrack, BlendsFollowEachFamily)
{
    SFloats<4> quats[2] = {{{0.f, 0.f, 0.f, 1.f}}, {{0.f, 1.f, 0.f, 0.f}}};
    SFloats<4> q = {};
    const f32 none[2] = {0.f, 0.f};
    CSceneNodeQuaternionEx::getInstance().getBlendedValue(quats, none, 2, &q);
    expectQuaternion(core::quaternion(q.V[0], q.V[1], q.V[2], q.V[3]), 0.f, 0.f, 0.f, 1.f);
    const f32 firstWhole[2] = {1.f, 0.5f};
    CSceneNodeQuaternionEx::getInstance().getBlendedValue(quats, firstWhole, 2, &q);
    expectQuaternion(core::quaternion(q.V[0], q.V[1], q.V[2], q.V[3]), 0.f, 0.f, 0.f, 1.f);

    // The vector parameter's blend is normalised by the weights; the float's is a plain weighted sum.
    const f32 weights[2] = {1.f, 3.f};
    f32 vectors[6] = {0, 0, 0, 10, 10, 10};
    f32 v[3] = {};
    CVector3dEx::s_Instance.getBlendedValue(vectors, weights, 2, v);
    EXPECT_EQ(core::vector3df(v[0], v[1], v[2]), core::vector3df(7.5f, 7.5f, 7.5f));
    f32 floats[2] = {0.f, 10.f};
    f32 f = 0.f;
    CFloatEx::s_Instance.getBlendedValue(floats, weights, 2, &f);
    EXPECT_EQ(f, 30.f);
    // Weights that cancel out give a value, not no number.
    const f32 cancelling[3] = {1.f, -1.f, 2.f};
    f32 three[9] = {1, 1, 1, 5, 5, 5, 3, 3, 3};
    CVector3dEx::s_Instance.getBlendedValue(three, cancelling, 3, v);
    EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]));

    // Visibility: hidden by the first hidden value of non-zero weight.
    boost::intrusive_ptr<scene::CEmptySceneNode> node(new scene::CEmptySceneNode(), false);
    s32 shown[2] = {1, 0};
    const f32 ignored[2] = {1.f, 0.f}, counted[2] = {1.f, 0.2f};
    CVisibilityEx::s_Instance.applyBlendedValue(shown, ignored, 2, node.get());
    EXPECT_TRUE(node->isVisible());
    CVisibilityEx::s_Instance.applyBlendedValue(shown, counted, 2, node.get());
    EXPECT_FALSE(node->isVisible());
    // Through the track object's raw-memory entry the node is still driven through setVisible.
    auto show = track("show");
    show->applyBlendedValue(shown, ignored, 2, node.get(), nullptr);
    EXPECT_TRUE(node->isVisible());
    // A hidden node read back into a slot that held something else blends as hidden.
    node->setVisible(false);
    shown[1] = -1;
    CVisibilityEx::s_Instance.retrieveValue(node.get(), &shown[1]);
    CVisibilityEx::s_Instance.applyBlendedValue(shown, counted, 2, node.get());
    EXPECT_FALSE(node->isVisible());
}

TEST_F(AnimationTrack, WeightedGetsChangeOnlyTheVectorFamily)
{
    f32 value = 5.f;
    track("steps")->getValue(50, &value, 0.5f, true);
    EXPECT_EQ(value, 5.f);
    f32 q[4] = {1.f, 2.f, 3.f, 4.f};
    track("turn")->getValue(50, q, 0.5f, true);
    EXPECT_EQ(q[3], 4.f);
    // out = w * value + (1 - w) * out: value (5, 5, 5) at t = 50.
    f32 v[3] = {1.f, 2.f, 3.f};
    track("aim")->getValue(50, v, 0.25f, true);
    EXPECT_FLOAT_EQ(v[0], 0.25f * 5.f + 0.75f * 1.f);
    EXPECT_FLOAT_EQ(v[2], 0.25f * 5.f + 0.75f * 3.f);
}

TEST_F(AnimationTrack, LightColourAndMorphWeight)
{
    // The light colour has only a singleton: its value is four floats, the fourth left as it was.
    const SAnimation tint = animation("tint");
    IAnimationTrackEx* family = CColladaDatabase::getAnimationTrackEx(tint);
    ASSERT_EQ(family, &CLightColorEx::s_Instance);
    EXPECT_FALSE(track("tint")) << "no track object for light colours";
    f32 colour[4] = {0.f, 0.f, 0.f, 0.7f};
    CLightColorEx::s_Instance.getValue(tint, 0, colour, true);
    EXPECT_FLOAT_EQ(colour[0], 1.f);
    EXPECT_FLOAT_EQ(colour[1], 0.f);
    EXPECT_FLOAT_EQ(colour[2], 0.2f);
    EXPECT_FLOAT_EQ(colour[3], 0.7f);
    boost::intrusive_ptr<video::CLight> light = video::CLight::allocate();
    CLightColorEx::s_Instance.applyValue(colour, light.get(), nullptr);
    EXPECT_FLOAT_EQ(light->DiffuseColor.b, 0.2f);
    f32 back[4] = {};
    CLightColorEx::s_Instance.retrieveValue(light.get(), back);
    EXPECT_FLOAT_EQ(back[3], 0.7f);

    // A morph weight is written in place.
    f32 weight = -1.f;
    auto morph = track("morph");
    ASSERT_TRUE(morph);
    EXPECT_EQ(morph->getChannel().getSubIndex(), 2);
    morph->applyValue(25, &weight, nullptr, true);
    EXPECT_FLOAT_EQ(weight, 0.25f);
}

TEST(AnimationChannelTypes, CompatibilityClasses)
{
    typedef detail::IColladaSceneNodeAnimatorChannelType T;
    auto members = [](s32 type)
    {
        std::string bits;
        for (s32 j = 0; j < 63; ++j)
            if (T::isCompatible(type, j)) bits += std::to_string(j) + " ";
        return bits;
    };
    EXPECT_EQ(members(3), "1 2 3 4 ");
    EXPECT_EQ(members(9), "5 6 7 8 9 ");
    EXPECT_EQ(members(11), "10 11 12 13 ");
    EXPECT_EQ(members(20), "20 ");
    EXPECT_EQ(members(23), "21 22 23 24 25 ");
    EXPECT_EQ(members(58), "57 58 59 60 61 ");
    EXPECT_EQ(members(62), "62 ");
    for (s32 i = 0; i < 63; ++i)
        for (s32 j = 0; j < 63; ++j)
            ASSERT_EQ(T::isCompatible(i, j), T::isCompatible(j, i)) << i << " " << j;
    // Words hold bits 0 to 31 first.
    EXPECT_EQ(T::CompatibilityTable[1].Words[0], 0x1Eu);
    EXPECT_EQ(T::CompatibilityTable[52].Words[1], 0x1Fu << 20);
    // Types outside the table are compatible with nothing.
    EXPECT_FALSE(T::isCompatible(257, 257));
    EXPECT_FALSE(T::isCompatible(1, 64));
    EXPECT_FALSE(T::isCompatible(-1, 1));
}
