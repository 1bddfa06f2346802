#pragma once
// The track families that drive scene nodes (position, scale, rotation, visibility, whole or per axis)
// and plain values (particle-system floats and vectors, morph weights, a light's colour).
//
// A template family is a mixin (value type, key arithmetic, blend, applicator): CVirtualEx over it is
// the family's singleton, CVirtual over that singleton its track object, both running the mixin's
// arithmetic. The named families (CFloat, CVector3d, CWeight, CVisibility, CLightColorEx) are classes
// of their own.
#include "ostrel/collada/CAnimationTrack.h"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
template <int N> struct SFloats
{
    f32 V[N];
};
template <int N> struct SBytes
{
    u8 V[N];
};

// ---- Mixins: Value, key(anim, k, value), keys(anim, k0, k1, r, value), blend(values, weights, count,
// value), apply(value, target, info), retrieve(target, value). key and keys start from the value they
// are given (the caller's buffer for gets, a zero value for applies).

struct SSceneNodePosition
{
    static void apply(const SFloats<3>& value, void* target);
    static void retrieve(const void* target, SFloats<3>& value);
};
struct SSceneNodeScale
{
    static void apply(const SFloats<3>& value, void* target);
    static void retrieve(const void* target, SFloats<3>& value);
};

// A whole vector of three floats per key.
template <class Node> struct CVectorMixin
{
    typedef SFloats<3> Value;
    static void key(const SAnimation& anim, s32 k, Value& value);
    static void keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value);
    static void blend(const Value* values, const f32* weights, s32 count, Value& value);
    static void apply(const Value& value, void* target, const CApplicatorInfo*)
    {
        Node::apply(value, target);
    }
    static void retrieve(const void* target, Value& value) { Node::retrieve(target, value); }
};

// One float per key for axis A of the vector; the other axes come from the animation's default vector.
template <class Node, int A> struct CVectorComponentMixin : CVectorMixin<Node>
{
    typedef SFloats<3> Value;
    static void key(const SAnimation& anim, s32 k, Value& value);
    static void keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value);
};

// Rotations: quaternion keys (x, y, z, w), or angles in radians about the animation's default vector.
struct CSceneNodeQuaternionMixin
{
    typedef SFloats<4> Value;
    static void key(const SAnimation& anim, s32 k, Value& value);
    static void keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value);
    static void blend(const Value* values, const f32* weights, s32 count, Value& value);
    static void apply(const Value& value, void* target, const CApplicatorInfo* info);
    static void retrieve(const void* target, Value& value);
};
struct CSceneNodeQuaternionAngleMixin : CSceneNodeQuaternionMixin
{
    static void key(const SAnimation& anim, s32 k, Value& value);
    static void keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value);
};

typedef CVectorMixin<SSceneNodePosition> CSceneNodePositionMixin;
typedef CVectorMixin<SSceneNodeScale> CSceneNodeScaleMixin;
template <int A> using CSceneNodePositionComponentMixin = CVectorComponentMixin<SSceneNodePosition, A>;
template <int A> using CSceneNodeScaleComponentMixin = CVectorComponentMixin<SSceneNodeScale, A>;

// The weighted spherical blend of count rotations (see CSceneNodeQuaternionMixin).
void blendQuaternions(const SFloats<4>* values, const f32* weights, s32 count, SFloats<4>& out);

// ---- The template families

template <class M> class CVirtualEx : public CAnimationTrackEx
{
public:
    typedef M Mixin;
    typedef typename M::Value Value;
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;

    // Made on the first call, lives to the end of the program.
    static CVirtualEx& getInstance();

    u32 getValueSize() const override { return sizeof(Value); }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                           const CApplicatorInfo* info) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                            const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                            const CApplicatorInfo* info) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void retrieveValue(const void* target, void* out) const override;
};

template <class X> class CVirtual : public CAnimationTrack
{
public:
    typedef typename X::Mixin Mixin;
    typedef typename X::Value Value;
    using CAnimationTrack::applyBlendedValue;
    using CAnimationTrack::applyKeyBasedValue;
    using CAnimationTrack::getBlendedValue;
    using CAnimationTrack::getKeyBasedValue;

    explicit CVirtual(const SAnimation& animation) : CAnimationTrack(animation) {}

    u32 getValueSize() const override { return sizeof(Value); }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    // The target is an object, not a value: the blend goes through the family's applicator.
    void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                           const CApplicatorInfo* info) override;
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(s32 k, void* out) const override;
    void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const override;
    IAnimationTrackEx* getAnimationTrackEx() const override { return &X::getInstance(); }

    // Applies an already evaluated value.
    virtual void applyValue(const void* value, void* target, const CApplicatorInfo* info) const;
    using CAnimationTrack::applyValue;
    // Blends and applies through the family's applicator.
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                   const CApplicatorInfo* info) const;
};

typedef CVirtualEx<CSceneNodePositionMixin> CSceneNodePositionEx;
typedef CVirtualEx<CSceneNodePositionComponentMixin<0>> CSceneNodePositionXEx;
typedef CVirtualEx<CSceneNodePositionComponentMixin<1>> CSceneNodePositionYEx;
typedef CVirtualEx<CSceneNodePositionComponentMixin<2>> CSceneNodePositionZEx;
typedef CVirtualEx<CSceneNodeScaleMixin> CSceneNodeScaleEx;
typedef CVirtualEx<CSceneNodeScaleComponentMixin<0>> CSceneNodeScaleXEx;
typedef CVirtualEx<CSceneNodeScaleComponentMixin<1>> CSceneNodeScaleYEx;
typedef CVirtualEx<CSceneNodeScaleComponentMixin<2>> CSceneNodeScaleZEx;
typedef CVirtualEx<CSceneNodeQuaternionMixin> CSceneNodeQuaternionEx;
typedef CVirtualEx<CSceneNodeQuaternionAngleMixin> CSceneNodeQuaternionAngleEx;

typedef CVirtual<CSceneNodePositionEx> CSceneNodePosition;
typedef CVirtual<CSceneNodePositionXEx> CSceneNodePositionX;
typedef CVirtual<CSceneNodePositionYEx> CSceneNodePositionY;
typedef CVirtual<CSceneNodePositionZEx> CSceneNodePositionZ;
typedef CVirtual<CSceneNodeScaleEx> CSceneNodeScale;
typedef CVirtual<CSceneNodeScaleXEx> CSceneNodeScaleX;
typedef CVirtual<CSceneNodeScaleYEx> CSceneNodeScaleY;
typedef CVirtual<CSceneNodeScaleZEx> CSceneNodeScaleZ;
typedef CVirtual<CSceneNodeQuaternionEx> CSceneNodeQuaternion;
typedef CVirtual<CSceneNodeQuaternionAngleEx> CSceneNodeQuaternionAngle;

// ---- The named families

// A float (particle-system parameter) written in place.
class CFloatEx : public CAnimationTrackEx
{
public:
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    static CFloatEx s_Instance;
    u32 getValueSize() const override { return 4; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
};

// A three-float vector (particle-system parameter) written in place; its blend is normalised by the
// weights and it has weighted gets.
class CVector3dEx : public CAnimationTrackEx
{
public:
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    static CVector3dEx s_Instance;
    u32 getValueSize() const override { return 12; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const override;
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out, f32 w) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out, f32 w) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
};

// A morph target's weight.
class CWeightEx : public CFloatEx
{
public:
    using CAnimationTrackEx::applyValue;
    using CFloatEx::applyBlendedValue;
    using CFloatEx::applyKeyBasedValue;
    static CWeightEx s_Instance;
    void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                           const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                            const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                            const CApplicatorInfo* info) const override;
};

// A scene node's visibility: an int 0 or 1, a key being visible from 1.0 on.
class CVisibilityEx : public CAnimationTrackEx
{
public:
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    static CVisibilityEx s_Instance;
    u32 getValueSize() const override { return 4; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                            const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                            const CApplicatorInfo* info) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void retrieveValue(const void* target, void* out) const override;
    // Shows the node, then hides it at the first hidden value of non-zero weight.
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const;
};

// A light's diffuse colour (four floats) from keys of three bytes.
class CLightColorEx : public CAnimationTrackEx
{
public:
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    static CLightColorEx s_Instance;
    u32 getValueSize() const override { return 16; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void retrieveValue(const void* target, void* out) const override;
};

class CFloat : public CAnimationTrack
{
public:
    using CAnimationTrack::getBlendedValue;
    using CAnimationTrack::getKeyBasedValue;
    explicit CFloat(const SAnimation& animation) : CAnimationTrack(animation) {}
    u32 getValueSize() const override { return 4; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(s32 k, void* out) const override;
    IAnimationTrackEx* getAnimationTrackEx() const override { return &CFloatEx::s_Instance; }
};

class CVector3d : public CAnimationTrack
{
public:
    using CAnimationTrack::getBlendedValue;
    using CAnimationTrack::getKeyBasedValue;
    explicit CVector3d(const SAnimation& animation) : CAnimationTrack(animation) {}
    u32 getValueSize() const override { return 12; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(s32 k, void* out) const override;
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const override;
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out, f32 w) const override;
    void getKeyBasedValue(s32 k, void* out, f32 w) const override;
    IAnimationTrackEx* getAnimationTrackEx() const override { return &CVector3dEx::s_Instance; }
};

class CWeight : public CFloat
{
public:
    using CAnimationTrack::applyBlendedValue;
    using CAnimationTrack::applyKeyBasedValue;
    explicit CWeight(const SAnimation& animation) : CFloat(animation) {}
    IAnimationTrackEx* getAnimationTrackEx() const override { return &CWeightEx::s_Instance; }
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const;
    virtual void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target) const;
    virtual void applyKeyBasedValue(s32 k, void* target) const;
};

class CVisibility : public CAnimationTrack
{
public:
    using CAnimationTrack::applyBlendedValue;
    using CAnimationTrack::applyKeyBasedValue;
    using CAnimationTrack::getBlendedValue;
    using CAnimationTrack::getKeyBasedValue;
    explicit CVisibility(const SAnimation& animation) : CAnimationTrack(animation) {}
    u32 getValueSize() const override { return 4; }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    // The target is a node: blends go through setVisible.
    void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                           const CApplicatorInfo* info) override;
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(s32 k, void* out) const override;
    void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const override;
    IAnimationTrackEx* getAnimationTrackEx() const override { return &CVisibilityEx::s_Instance; }
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const;
};
} // namespace animation_track
} // namespace collada
} // namespace ostrel
