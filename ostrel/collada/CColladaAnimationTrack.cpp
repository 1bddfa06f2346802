// Scene-node and plain-value track families.
#include "ostrel/collada/CColladaAnimationTrack.h"
#include "AnimationKeys.h"
#include "ostrel/core/quaternion.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CLight.h"
#include <cmath>
#include <cstring>

namespace ostrel
{
namespace collada
{
namespace animation_track
{
namespace
{
// Every target handed to the node applicators below must point at a scene::ISceneNode; the cast
// checks nothing.
scene::ISceneNode* nodeOf(void* target)
{
    return static_cast<scene::ISceneNode*>(target);
}

f32 clamp01(f32 f)
{
    // Written as !(f > 0) so that NaN maps to 0 along with negatives: clamp01(NaN) is 0 and
    // clamp01(1.5) is 1.
    if (!(f > 0.f)) return 0.f;
    return f > 1.f ? 1.f : f;
}

// The three floats of the default vector; false without one.
bool defaultVector(const SAnimation& anim, SFloats<3>& v)
{
    // Reads the floats at 0, 4 and 8 of the default-value record; v keeps its old contents when
    // there is no record.
    const res::Ref d = anim.getDefaultValue();
    if (!d) return false;
    for (int i = 0; i < 3; ++i)
        v.V[i] = d.f32At(4u * i);
    return true;
}

SFloats<4> angleToQuaternion(const SAnimation& anim, f32 angle)
{
    SFloats<3> axis;
    // Without an axis there is nothing to turn about: no rotation.
    if (!defaultVector(anim, axis)) return SFloats<4>{{0.f, 0.f, 0.f, 1.f}};
    // The angle is in radians and the axis is used as stored, so the result is a unit quaternion
    // only if the axis has unit length. An angle of π about (0,0,1) gives about (0,0,1,0).
    const f32 s = std::sin(angle / 2.f);
    return SFloats<4>{{axis.V[0] * s, axis.V[1] * s, axis.V[2] * s, std::cos(angle / 2.f)}};
}
} // namespace

// ---- Node applicators

void SSceneNodePosition::apply(const SFloats<3>& v, void* target)
{
    // A null target is ignored, and retrieve likewise leaves v untouched.
    if (target) nodeOf(target)->setPosition(core::vector3df(v.V[0], v.V[1], v.V[2]));
}

void SSceneNodePosition::retrieve(const void* target, SFloats<3>& v)
{
    if (!target) return;
    const core::vector3df& p = static_cast<const scene::ISceneNode*>(target)->getPosition();
    v = SFloats<3>{{p.X, p.Y, p.Z}};
}

void SSceneNodeScale::apply(const SFloats<3>& v, void* target)
{
    if (target) nodeOf(target)->setScale(core::vector3df(v.V[0], v.V[1], v.V[2]));
}

void SSceneNodeScale::retrieve(const void* target, SFloats<3>& v)
{
    if (!target) return;
    const core::vector3df& s = static_cast<const scene::ISceneNode*>(target)->getScale();
    v = SFloats<3>{{s.X, s.Y, s.Z}};
}

// ---- Vectors

template <class Node> void CVectorMixin<Node>::key(const SAnimation& anim, s32 k, Value& value)
{
    const res::Ref data = keyData(anim);
    // Three floats are read per key, one per component.
    for (u32 c = 0; c < 3; ++c)
        value.V[c] = keyFloat(data, k, 3, c);
}

// The second key is always k0 + 1; the k1 argument is not read.
template <class Node> void CVectorMixin<Node>::keys(const SAnimation& anim, s32 k0, s32, f32 r, Value& value)
{
    const res::Ref data = keyData(anim);
    for (u32 c = 0; c < 3; ++c)
    {
        f32 v = 0.f;
        // Linear mix: keys 0 and 8 with r = 0.25 give 0.75·0 + 0.25·8 = 2.
        v += (1.f - r) * keyFloat(data, k0, 3, c);
        v += r * keyFloat(data, k0 + 1, 3, c);
        value.V[c] = v;
    }
}

template <class Node>
void CVectorMixin<Node>::blend(const Value* values, const f32* weights, s32 count, Value& value)
{
    // A single value is copied whole, whatever its weight. With more values the weighted sum is
    // not divided by the total weight, so 0.5·(2,0,0) + 0.5·(4,0,0) is (3,0,0), and count 0 yields
    // zero.
    if (count == 1)
    {
        value = loadValue<Value>(values, 0);
        return;
    }
    value = Value{{0.f, 0.f, 0.f}};
    for (s32 i = 0; i < count; ++i)
    {
        const Value v = loadValue<Value>(values, i);
        for (int c = 0; c < 3; ++c)
            value.V[c] += weights[i] * v.V[c];
    }
}

template <class Node, int A>
void CVectorComponentMixin<Node, A>::key(const SAnimation& anim, s32 k, Value& value)
{
    // The other two components come from the default vector, or keep what value held when there is
    // none; only component A comes from the keys.
    defaultVector(anim, value);
    value.V[A] = keyFloat(keyData(anim), k, 1, 0);
}

template <class Node, int A>
void CVectorComponentMixin<Node, A>::keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value)
{
    const res::Ref data = keyData(anim);
    const f32 a = keyFloat(data, k0, 1, 0);
    const f32 b = keyFloat(data, k1, 1, 0);
    defaultVector(anim, value);
    // Unlike CVectorMixin::keys, this reads k1 as given.
    value.V[A] = a + r * (b - a);
}

// ---- Rotations

void blendQuaternions(const SFloats<4>* values, const f32* weights, s32 count, SFloats<4>& out)
{
    // Leading zero weights are skipped so that the first contributing quaternion seeds the blend.
    // Count < 1 or all-zero weights give the identity (0,0,0,1).
    s32 s = 0;
    while (s < count && weights[s] == 0.f)
        ++s;
    if (count < 1 || s == count)
    {
        out = SFloats<4>{{0.f, 0.f, 0.f, 1.f}};
        return;
    }
    SFloats<4> current = loadValue<SFloats<4>>(values, s);
    f32 total = weights[s];
    // A first nonzero weight of exactly 1 returns that quaternion as is, and later entries are not
    // read.
    if (total != 1.f)
    {
        for (s32 i = s + 1; i < count; ++i)
        {
            if (weights[i] == 0.f) continue;
            const SFloats<4> q = loadValue<SFloats<4>>(values, i);
            total += weights[i];
            // f is this entry's share of the running total, so the chain gives each entry its
            // weight. Weights 0.25 then 0.75 make the total 1 and f 0.75, a slerp three quarters
            // of the way to the second quaternion.
            const f32 f = weights[i] / total;
            f32 d = 0.f;
            for (int c = 0; c < 4; ++c)
                d += current.V[c] * q.V[c];
            // q and −q are the same rotation, so flipping current keeps the slerp on the shorter
            // arc.
            if (d < 0.f)
            {
                for (int c = 0; c < 4; ++c)
                    current.V[c] = -current.V[c];
                d = -d;
            }
            // Near-equal quaternions have sinθ close to 0, so they are mixed linearly and
            // renormalised instead of being divided by it.
            if (1.f - d >= 0.05f)
            {
                const f32 theta = std::acos(d);
                const f32 sinTheta = std::sin(theta);
                const f32 a = std::sin((1.f - f) * theta) / sinTheta;
                const f32 b = std::sin(f * theta) / sinTheta;
                for (int c = 0; c < 4; ++c)
                    current.V[c] = current.V[c] * a + q.V[c] * b;
            }
            else
            {
                f32 length2 = 0.f;
                for (int c = 0; c < 4; ++c)
                {
                    current.V[c] = current.V[c] * (1.f - f) + q.V[c] * f;
                    length2 += current.V[c] * current.V[c];
                }
                if (length2 != 1.f && length2 > 0.f)
                {
                    const f32 length = std::sqrt(length2);
                    for (int c = 0; c < 4; ++c)
                        current.V[c] /= length;
                }
            }
        }
    }
    out = current;
}

void CSceneNodeQuaternionMixin::key(const SAnimation& anim, s32 k, Value& value)
{
    const res::Ref data = keyData(anim);
    for (u32 c = 0; c < 4; ++c)
        value.V[c] = keyFloat(data, k, 4, c);
}

void CSceneNodeQuaternionMixin::keys(const SAnimation& anim, s32 k0, s32, f32 r, Value& value)
{
    Value pair[2];
    // Like the vector mixin, this uses k0 + 1 and ignores k1. r = 0 gives weights (1,0) and
    // returns key k0 unchanged; r = 1 skips the zero weight and returns key k0 + 1.
    key(anim, k0, pair[0]);
    key(anim, k0 + 1, pair[1]);
    const f32 weights[2] = {1.f - r, r};
    blendQuaternions(pair, weights, 2, value);
}

void CSceneNodeQuaternionMixin::blend(const Value* values, const f32* weights, s32 count, Value& value)
{
    blendQuaternions(values, weights, count, value);
}

void CSceneNodeQuaternionMixin::apply(const Value& v, void* target, const CApplicatorInfo*)
{
    // Components are passed in X, Y, Z, W order, the same order retrieve reads them back.
    if (target) nodeOf(target)->setRotation(core::quaternion(v.V[0], v.V[1], v.V[2], v.V[3]));
}

void CSceneNodeQuaternionMixin::retrieve(const void* target, Value& v)
{
    if (!target) return;
    const core::quaternion& q = static_cast<const scene::ISceneNode*>(target)->getRotation();
    v = Value{{q.X, q.Y, q.Z, q.W}};
}

void CSceneNodeQuaternionAngleMixin::key(const SAnimation& anim, s32 k, Value& value)
{
    // Each key is one angle; the axis comes from the default vector through angleToQuaternion.
    value = angleToQuaternion(anim, keyFloat(keyData(anim), k, 1, 0));
}

void CSceneNodeQuaternionAngleMixin::keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value)
{
    const res::Ref data = keyData(anim);
    const f32 a = keyFloat(data, k0, 1, 0);
    const f32 b = keyFloat(data, k1, 1, 0);
    // The angle is interpolated before conversion, so keys 0 and π with r = 0.5 turn by π/2 about
    // the axis.
    value = angleToQuaternion(anim, a + r * (b - a));
}

} // namespace animation_track
} // namespace collada
} // namespace ostrel

#include "CColladaAnimationTrackTemplates.inl"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
// The member definitions come from the included .inl, and these explicit instantiations compile
// them for each mixin and track type listed.
template class CVirtualEx<CSceneNodePositionMixin>;
template class CVirtualEx<CSceneNodePositionComponentMixin<0>>;
template class CVirtualEx<CSceneNodePositionComponentMixin<1>>;
template class CVirtualEx<CSceneNodePositionComponentMixin<2>>;
template class CVirtualEx<CSceneNodeScaleMixin>;
template class CVirtualEx<CSceneNodeScaleComponentMixin<0>>;
template class CVirtualEx<CSceneNodeScaleComponentMixin<1>>;
template class CVirtualEx<CSceneNodeScaleComponentMixin<2>>;
template class CVirtualEx<CSceneNodeQuaternionMixin>;
template class CVirtualEx<CSceneNodeQuaternionAngleMixin>;
template class CVirtual<CSceneNodePositionEx>;
template class CVirtual<CSceneNodePositionXEx>;
template class CVirtual<CSceneNodePositionYEx>;
template class CVirtual<CSceneNodePositionZEx>;
template class CVirtual<CSceneNodeScaleEx>;
template class CVirtual<CSceneNodeScaleXEx>;
template class CVirtual<CSceneNodeScaleYEx>;
template class CVirtual<CSceneNodeScaleZEx>;
template class CVirtual<CSceneNodeQuaternionEx>;
template class CVirtual<CSceneNodeQuaternionAngleEx>;

// ---- Floats and weights

CFloatEx CFloatEx::s_Instance;
// Single instances that the track classes at the end of the file forward to, passing their own
// Animation.
CVector3dEx CVector3dEx::s_Instance;
CWeightEx CWeightEx::s_Instance;
CVisibilityEx CVisibilityEx::s_Instance;
CLightColorEx CLightColorEx::s_Instance;

void CFloatEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    // A plain weighted sum, not normalised: weights 0.5 and 0.5 over 2 and 6 give 4, and count 0
    // stores 0.
    f32 sum = 0.f;
    for (s32 i = 0; i < count; ++i)
        sum += weights[i] * loadValue<f32>(values, i);
    store(out, sum);
}

void CFloatEx::getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const
{
    const res::Ref data = keyData(anim);
    const f32 a = keyFloat(data, k0, 1, 0);
    const f32 b = keyFloat(data, k1, 1, 0);
    store(out, a + r * (b - a));
}

void CFloatEx::getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const
{
    store(out, keyFloat(keyData(anim), k, 1, 0));
}

void CFloatEx::applyValue(const void* value, void* target, const CApplicatorInfo*) const
{
    // Copies one f32 as raw bytes, so target must be the float itself.
    if (value && target) std::memcpy(target, value, 4);
}

void CWeightEx::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                  const CApplicatorInfo*) const
{
    // The target is the float slot, so the blended value is written straight into it; a null
    // target does nothing.
    if (target) getBlendedValue(values, weights, count, target);
}

void CWeightEx::applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                                   const CApplicatorInfo*) const
{
    if (target) getKeyBasedValue(anim, k0, k1, r, target);
}

void CWeightEx::applyKeyBasedValue(const SAnimation& anim, s32 k, void* target, const CApplicatorInfo*) const
{
    if (target) getKeyBasedValue(anim, k, target);
}

// ---- Vector parameters

namespace
{
typedef SFloats<3> Vec3;

// The blend normalised by the weights; false for no value. A running total of 0 adds nothing rather
// than no number at all.
bool blendVectors(const void* values, const f32* weights, s32 count, Vec3& out)
{
    if (count <= 0) return false;
    // Each step moves acc toward the next value by its share of the running total. Weights 1 and 3
    // over 0 and 4 give f = 0.75 and acc = 3, the weighted mean (1·0 + 3·4)/4.
    Vec3 acc = loadValue<Vec3>(values, 0);
    f32 total = weights[0];
    for (s32 i = 1; i < count; ++i)
    {
        const Vec3 v = loadValue<Vec3>(values, i);
        total += weights[i];
        const f32 f = total != 0.f ? weights[i] / total : 0.f;
        for (int c = 0; c < 3; ++c)
            acc.V[c] += f * (v.V[c] - acc.V[c]);
    }
    out = acc;
    return true;
}

void weighIn(const Vec3& value, f32 w, void* out)
{
    // Lerps what out already holds toward value by w: out 8, value 0 and w 0.25 give 6. out must
    // hold a valid vector beforehand.
    Vec3 o = load<Vec3>(out);
    for (int c = 0; c < 3; ++c)
        o.V[c] = w * value.V[c] + (1.f - w) * o.V[c];
    store(out, o);
}

Vec3 vectorKeys(const SAnimation& anim, s32 k0, s32 k1, f32 r)
{
    const res::Ref data = keyData(anim);
    Vec3 v;
    for (u32 c = 0; c < 3; ++c)
    {
        // Reads k1 as given, with three floats per key.
        const f32 a = keyFloat(data, k0, 3, c);
        v.V[c] = a + r * (keyFloat(data, k1, 3, c) - a);
    }
    return v;
}

Vec3 vectorKey(const SAnimation& anim, s32 k)
{
    const res::Ref data = keyData(anim);
    return Vec3{{keyFloat(data, k, 3, 0), keyFloat(data, k, 3, 1), keyFloat(data, k, 3, 2)}};
}
} // namespace

void CVector3dEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    Vec3 v;
    // With count 0, out is left as it was.
    if (blendVectors(values, weights, count, v)) store(out, v);
}

void CVector3dEx::getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const
{
    store(out, vectorKeys(anim, k0, k1, r));
}

void CVector3dEx::getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const
{
    store(out, vectorKey(anim, k));
}

void CVector3dEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const
{
    Vec3 v{{0.f, 0.f, 0.f}};
    // With count 0, v stays zero, so out is still pulled toward the origin by w.
    blendVectors(values, weights, count, v);
    weighIn(v, w, out);
}

void CVector3dEx::getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out, f32 w) const
{
    weighIn(vectorKeys(anim, k0, k1, r), w, out);
}

void CVector3dEx::getKeyBasedValue(const SAnimation& anim, s32 k, void* out, f32 w) const
{
    weighIn(vectorKey(anim, k), w, out);
}

void CVector3dEx::applyValue(const void* value, void* target, const CApplicatorInfo*) const
{
    // Copies three floats as raw bytes into target.
    if (value && target) std::memcpy(target, value, 12);
}

// ---- Visibility

namespace
{
s32 visibleKey(const SAnimation& anim, s32 k)
{
    // Any key below 1 hides: 0.99 gives 0 and 1.0 gives 1.
    return keyFloat(keyData(anim), k, 1, 0) >= 1.f ? 1 : 0;
}
} // namespace

void CVisibilityEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    // Hidden wins: one hidden entry with a nonzero weight hides the result, and count 0 leaves it
    // visible.
    s32 visible = 1;
    for (s32 i = 0; i < count; ++i)
        if (loadValue<s32>(values, i) == 0 && weights[i] != 0.f)
        {
            visible = 0;
            break;
        }
    store(out, visible);
}

void CVisibilityEx::getKeyBasedValue(const SAnimation& anim, s32 k0, s32, f32, void* out) const
{
    // Visibility steps rather than blends: k0 decides, and r is not read.
    store(out, visibleKey(anim, k0));
}

void CVisibilityEx::getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const
{
    store(out, visibleKey(anim, k));
}

void CVisibilityEx::applyKeyBasedValue(const SAnimation& anim, s32 k0, s32, f32, void* target,
                                       const CApplicatorInfo*) const
{
    if (target) nodeOf(target)->setVisible(visibleKey(anim, k0) != 0);
}

void CVisibilityEx::applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                                       const CApplicatorInfo*) const
{
    if (target) nodeOf(target)->setVisible(visibleKey(anim, k) != 0);
}

void CVisibilityEx::applyValue(const void* value, void* target, const CApplicatorInfo*) const
{
    if (value && target) nodeOf(target)->setVisible(load<s32>(value) != 0);
}

// The whole value is written: blends read it as an int, and a caller's slot need not start cleared.
void CVisibilityEx::retrieveValue(const void* target, void* out) const
{
    if (target && out) store<s32>(out, static_cast<const scene::ISceneNode*>(target)->isVisible() ? 1 : 0);
}

void CVisibilityEx::applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const
{
    if (!target) return;
    s32 visible = 1;
    getBlendedValue(values, weights, count, &visible);
    nodeOf(target)->setVisible(visible != 0);
}

// ---- Light colour

namespace
{
typedef SFloats<4> Colorf;

f32 colorChannel(const res::Ref& data, s32 k, u32 c)
{
    // Keys are three bytes, one per colour channel, scaled to 0..1, so 255 gives 1 and 128 gives
    // about 0.502.
    return keyByte(data, k, 3, c) / 255.0f;
}
} // namespace

void CLightColorEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    // Count 0 leaves out untouched, and a single value is copied whatever its weight.
    if (count <= 0) return;
    if (count == 1)
    {
        store(out, loadValue<Colorf>(values, 0));
        return;
    }
    auto mix = [](const Colorf& a, const Colorf& b, f32 f)
    {
        Colorf m;
        for (int c = 0; c < 4; ++c)
            m.V[c] = f * b.V[c] + (1.f - f) * a.V[c];
        return m;
    };
    if (count == 2)
    {
        const Colorf a = loadValue<Colorf>(values, 0), b = loadValue<Colorf>(values, 1);
        // A zero weight hands the other colour back whole. Otherwise f is w1/(w0+w1), so weights 1
        // and 3 give 0.75, and the clamp keeps negative weights from pushing f outside [0,1].
        if (weights[0] == 0.f)
            store(out, b);
        else if (weights[1] == 0.f)
            store(out, a);
        else
            store(out, mix(a, b, clamp01(weights[1] / (weights[0] + weights[1]))));
        return;
    }
    // Three or more values are mixed like blendVectors, but zero weights are skipped and each
    // share is clamped. With a first weight of 0, the first nonzero entry gets share 1 and
    // replaces acc.
    Colorf acc = loadValue<Colorf>(values, 0);
    f32 total = weights[0];
    for (s32 i = 1; i < count; ++i)
    {
        if (weights[i] == 0.f) continue;
        total += weights[i];
        acc = mix(acc, loadValue<Colorf>(values, i), clamp01(weights[i] / total));
    }
    store(out, acc);
}

void CLightColorEx::getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const
{
    const res::Ref data = keyData(anim);
    // out is read first so that alpha, which the keys do not carry, keeps whatever out held; out
    // must already hold a colour.
    Colorf v = load<Colorf>(out);
    for (u32 c = 0; c < 3; ++c)
    {
        const f32 a = colorChannel(data, k0, c);
        v.V[c] = a + r * (colorChannel(data, k1, c) - a);
    }
    store(out, v);
}

void CLightColorEx::getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const
{
    const res::Ref data = keyData(anim);
    Colorf v = load<Colorf>(out);
    for (u32 c = 0; c < 3; ++c)
        v.V[c] = colorChannel(data, k, c);
    store(out, v);
}

void CLightColorEx::applyValue(const void* value, void* target, const CApplicatorInfo*) const
{
    if (!value || !target) return;
    const Colorf v = load<Colorf>(value);
    // Target must be a video::CLight, and only its DiffuseColor is written.
    static_cast<video::CLight*>(target)->DiffuseColor = video::SColorf(v.V[0], v.V[1], v.V[2], v.V[3]);
}

void CLightColorEx::retrieveValue(const void* target, void* out) const
{
    if (!target || !out) return;
    const video::SColorf& c = static_cast<const video::CLight*>(target)->DiffuseColor;
    store(out, Colorf{{c.r, c.g, c.b, c.a}});
}

// ---- Track objects of the named families

void CFloat::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    // The named-family track classes hold no blending logic of their own. Each forwards to the
    // shared instance and adds its own Animation for key lookups.
    CFloatEx::s_Instance.getBlendedValue(values, weights, count, out);
}

void CFloat::getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const
{
    CFloatEx::s_Instance.getKeyBasedValue(Animation, k0, k1, r, out);
}

void CFloat::getKeyBasedValue(s32 k, void* out) const
{
    CFloatEx::s_Instance.getKeyBasedValue(Animation, k, out);
}

void CVector3d::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    CVector3dEx::s_Instance.getBlendedValue(values, weights, count, out);
}

void CVector3d::getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const
{
    CVector3dEx::s_Instance.getKeyBasedValue(Animation, k0, k1, r, out);
}

void CVector3d::getKeyBasedValue(s32 k, void* out) const
{
    CVector3dEx::s_Instance.getKeyBasedValue(Animation, k, out);
}

void CVector3d::getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const
{
    CVector3dEx::s_Instance.getBlendedValue(values, weights, count, out, w);
}

void CVector3d::getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out, f32 w) const
{
    CVector3dEx::s_Instance.getKeyBasedValue(Animation, k0, k1, r, out, w);
}

void CVector3d::getKeyBasedValue(s32 k, void* out, f32 w) const
{
    CVector3dEx::s_Instance.getKeyBasedValue(Animation, k, out, w);
}

void CWeight::applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const
{
    // A null target does nothing; otherwise the value is computed straight into the target slot.
    if (target) getBlendedValue(values, weights, count, target);
}

void CWeight::applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target) const
{
    if (target) getKeyBasedValue(k0, k1, r, target);
}

void CWeight::applyKeyBasedValue(s32 k, void* target) const
{
    if (target) getKeyBasedValue(k, target);
}

void CVisibility::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    CVisibilityEx::s_Instance.getBlendedValue(values, weights, count, out);
}

void CVisibility::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                    const CApplicatorInfo*)
{
    // Casting this to const selects the four-argument const overload below, which drops the info
    // pointer.
    static_cast<const CVisibility*>(this)->applyBlendedValue(values, weights, count, target);
}

void CVisibility::getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const
{
    CVisibilityEx::s_Instance.getKeyBasedValue(Animation, k0, k1, r, out);
}

void CVisibility::getKeyBasedValue(s32 k, void* out) const
{
    CVisibilityEx::s_Instance.getKeyBasedValue(Animation, k, out);
}

void CVisibility::applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const
{
    // k1 and r are forwarded, but the shared instance steps on k0 alone.
    CVisibilityEx::s_Instance.applyKeyBasedValue(Animation, k0, k1, r, target, info);
}

void CVisibility::applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const
{
    CVisibilityEx::s_Instance.applyKeyBasedValue(Animation, k, target, info);
}

void CVisibility::applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const
{
    CVisibilityEx::s_Instance.applyBlendedValue(values, weights, count, target);
}
} // namespace animation_track
} // namespace collada
} // namespace ostrel
