#pragma once
// Track families that animate materials: a material parameter of one to four floats or a three- or
// four-byte colour, the texture matrix of a material (offset, rotation and scale of the texture
// coordinates), and the texture itself, switched by key (an image-file list). Material targets are
// video::CMaterial; the parameter comes from the applicator record (CMaterialApplicatorInfo), and
// without one nothing is applied.
#include "ostrel/collada/CColladaAnimationTrack.h"
#include "ostrel/core/CMatrix4.h"
#include <type_traits>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace collada
{
class CResFile;

namespace animation_track
{
// Elements of type T (f32 or u8), N per key.
template <class T, int N> struct CMaterialMixin
{
    typedef typename std::conditional<std::is_same<T, f32>::value, SFloats<N>, SBytes<N>>::type Value;
    static void key(const SAnimation& anim, s32 k, Value& value);
    static void keys(const SAnimation& anim, s32 k0, s32 k1, f32 r, Value& value);
    static void blend(const Value* values, const f32* weights, s32 count, Value& value);
    static void apply(const Value& value, void* target, const CApplicatorInfo* info);
    // A material keeps no copy of what was applied: nothing is read back.
    static void retrieve(const void*, Value&) {}
};

typedef CVirtualEx<CMaterialMixin<f32, 1>> CMaterialFloatEx;
typedef CVirtualEx<CMaterialMixin<f32, 2>> CMaterialFloat2Ex;
typedef CVirtualEx<CMaterialMixin<f32, 3>> CMaterialFloat3Ex;
typedef CVirtualEx<CMaterialMixin<f32, 4>> CMaterialFloat4Ex;
typedef CVirtualEx<CMaterialMixin<u8, 3>> CMaterialColor3Ex;
typedef CVirtualEx<CMaterialMixin<u8, 4>> CMaterialColor4Ex;
typedef CVirtual<CMaterialFloatEx> CMaterialFloat;
typedef CVirtual<CMaterialFloat2Ex> CMaterialFloat2;
typedef CVirtual<CMaterialFloat3Ex> CMaterialFloat3;
typedef CVirtual<CMaterialFloat4Ex> CMaterialFloat4;
typedef CVirtual<CMaterialColor3Ex> CMaterialColor3;
typedef CVirtual<CMaterialColor4Ex> CMaterialColor4;

// The texture-transform record: U offset, V offset, rotation in degrees, U scale, V scale.
struct STextureTransform
{
    f32 OffsetU, OffsetV, Rotation, ScaleU, ScaleV;
};

// One sampler and one channel per animated component; channel i uses sampler i and names its
// component by the low byte of its type (1 U offset .. 5 V scale). The animation's default value is
// the whole record (the identity record (0, 0, 0, 1, 1) when it has none).
class CTextureTransformEx : public CAnimationTrackEx
{
public:
    using CAnimationTrackEx::applyBlendedValue;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getBlendedValue;
    using CAnimationTrackEx::getKeyBasedValue;
    using CAnimationTrackEx::getValue;
    static CTextureTransformEx s_Instance;

    // The record at t; every channel decides between one key and two on its own.
    static void evaluate(const SAnimation& anim, s32 t, bool interpolate, STextureTransform& out);
    // Turns the texture about the centre (0.5, 0.5), scales it and offsets it.
    static core::matrix4 getMatrix(const STextureTransform& record);
    // (0, 0, 0, 1, 1) plus each record times its weight; the caller's records are left weighted.
    static void blend(void* values, const f32* weights, s32 count, STextureTransform& out);
    // Sets the matrix of the record on the material parameter of the applicator record.
    static void setMatrix(const STextureTransform& record, void* target, const CApplicatorInfo* info);

    u32 getValueSize() const override { return sizeof(STextureTransform); }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    // Keys of one channel are not a record: the key-based entries do nothing.
    void getKeyBasedValue(const SAnimation&, s32, s32, f32, void*) const override {}
    void getKeyBasedValue(const SAnimation&, s32, void*) const override {}
    void getValue(const SAnimation& anim, s32 t, void* out, bool interpolate) const override;
    void getValue(const SAnimation& anim, s32 t, void* out, s32& k, bool interpolate) const override;
    void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                    bool interpolate) const override;
    void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info, s32& k,
                    bool interpolate) const override;
    void applyValue(const void* value, void* target, const CApplicatorInfo* info) const override;
    void retrieveValue(const void*, void*) const override {}
    // Without an applicator record there is no parameter to set: nothing happens.
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target) const;
};

class CTextureTransform : public CAnimationTrack
{
public:
    using CAnimationTrack::applyKeyBasedValue;
    using CAnimationTrack::getBlendedValue;
    using CAnimationTrack::getKeyBasedValue;
    explicit CTextureTransform(const SAnimation& animation) : CAnimationTrack(animation) {}

    u32 getValueSize() const override { return sizeof(STextureTransform); }
    void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const override;
    // The target is a material: the blend sets its matrix.
    void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                           const CApplicatorInfo* info) override;
    void getKeyBasedValue(s32, s32, f32, void*) const override {}
    void getKeyBasedValue(s32, void*) const override {}
    void applyKeyBasedValue(s32, s32, f32, void*, const CApplicatorInfo*) const override {}
    void applyKeyBasedValue(s32, void*, const CApplicatorInfo*) const override {}
    IAnimationTrackEx* getAnimationTrackEx() const override { return &CTextureTransformEx::s_Instance; }
    void getValue(s32 t, void* out, bool interpolate) const override;
    void getValue(s32 t, void* out, s32& k, bool interpolate) const override;
    void applyValue(s32 t, void* target, const CApplicatorInfo* info, bool interpolate) const override;
    void applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k,
                    bool interpolate) const override;
    using CAnimationTrack::applyValue;
    using CAnimationTrack::getValue;
};

// An image-file list: its keys are the textures of the list's frames, held in the loaded file's side
// table; applied to the scene's root, which sets them on the material parameters bound to the list.
// Values are texture references (boost::intrusive_ptr<video::ITexture>).
class CImageFileList : public CAnimationTrack
{
public:
    using CAnimationTrack::applyBlendedValue;
    using CAnimationTrack::getValue;
    // `file` holds the frames' textures; the track keeps a reference on it.
    CImageFileList(const SAnimation& animation, CResFile* file);
    ~CImageFileList() override;

    // The last key time; the appended getValue entries repeat the list with this period.
    s32 getCycleLength() const { return CycleLength; }
    // The texture of key k, null for none.
    video::ITexture* getTexture(s32 k) const;

    u32 getValueSize() const override;
    void getBlendedValue(void*, const f32*, s32, void*) const override {}
    // The target is the scene's root, not a value: nothing is blended into it.
    void applyBlendedValue(void*, const f32*, s32, void*, const CApplicatorInfo*) override {}
    void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const override;
    void getKeyBasedValue(s32 k, void* out) const override;
    void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const override;
    void applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const override;
    IAnimationTrackEx* getAnimationTrackEx() const override { return nullptr; }
    // The frame at t, repeating with the cycle length, never interpolated; k is not written.
    virtual void getValue(s32 t, void* out) const;
    virtual void getValue(s32 t, void* out, s32& k) const;

private:
    CResFile* File;
    s32 CycleLength;
};
} // namespace animation_track
} // namespace collada
} // namespace ostrel
