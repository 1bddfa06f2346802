#pragma once
// Animation tracks: one animation record of a loaded scene file evaluated at a time in milliseconds,
// written into a caller's buffer (get) or applied to a target object (apply).
//
// Two parallel forms share every formula: counted track objects (CAnimationTrack and its families), one
// per animation, which the animator owns; and stateless singletons (IAnimationTrackEx), one per value
// family for the whole program, which take the animation as their first argument.
//
// In every entry: t the time in ms, out a value buffer, target the object driven (a scene node, a
// material, a light's data, a float), info the applicator record (material families), k, k0 and k1 key
// indices, r the ratio between two keys, w a blend weight, values an array of count evaluated values
// (each getValueSize() bytes) and weights count floats.
#include "ostrel/IReferenceCounted.h"
#include "ostrel/collada/SAnimation.h"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
// Extra data an apply needs beside its target. Material channels carry the parameter they drive.
class CApplicatorInfo
{
public:
    virtual ~CApplicatorInfo() {}
    virtual CApplicatorInfo* clone() const = 0;
};

class CMaterialApplicatorInfo : public CApplicatorInfo
{
public:
    enum : u16
    {
        NoParameter = 0xFFFF
    };
    // The channel's parameter name (a text of the scene file, not copied) and the renderer's id for it.
    CMaterialApplicatorInfo(const char* name = nullptr, u16 id = NoParameter) : Name(name), ParameterId(id) {}
    CApplicatorInfo* clone() const override { return new CMaterialApplicatorInfo(Name, ParameterId); }

    const char* Name;
    u16 ParameterId;
};

// The parameter id of a material applicator record; NoParameter for none or another kind of record.
u16 getParameterId(const CApplicatorInfo* info);

// Where a time falls among an animation's keys.
struct SKeyPosition
{
    // The last key at or before the time (0 before the second key).
    s32 Key;
    // True when the value lies between Key and Key + 1, at Ratio.
    bool Between;
    f32 Ratio;
};

// The key times of one sampler. The usable key count is the input's, limited to the keys whose time
// lies inside the image and to the output's key count: a damaged file cannot make a search read past
// either array.
struct SKeyTimes
{
    explicit SKeyTimes(const SSampler& sampler);
    s32 time(s32 k) const { return Times.s32At(static_cast<u32>(k) * 4u); }
    // Index of the last key at or before t, 0 before the second key; -1 without keys.
    s32 find(s32 t) const;
    // find, then whether to interpolate: not on a key, not at or past the last key, and only when both
    // the caller and the sampler ask for it. False without keys.
    bool locate(s32 t, bool interpolate, SKeyPosition& out) const;

    res::Ref Times;
    s32 Count;
    s32 Interpolation;
};
} // namespace animation_track

class IAnimationTrackEx;

class CAnimationTrack : public IReferenceCounted
{
public:
    typedef animation_track::CApplicatorInfo CApplicatorInfo;

    explicit CAnimationTrack(const SAnimation& animation);

    const SAnimation& getAnimation() const { return Animation; }
    // The first channel: target name, type and sub-index or parameter name.
    SChannel getChannel() const { return Animation.getChannel(0); }
    // The key times of sampler 0.
    SSource getInputSource() const { return Animation.getSampler(0).getInput(); }
    // Key times of sampler 0; false without keys.
    bool getKeyTimeRange(s32& first, s32& last) const;

    virtual u32 getValueSize() const = 0;
    virtual void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const = 0;
    // Blends into the target memory itself.
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                   const CApplicatorInfo* info);
    virtual void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const = 0;
    // Writes the value into the target memory.
    virtual void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const;
    virtual void getKeyBasedValue(s32 k, void* out) const = 0;
    virtual void applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const;
    // Weighted forms; the base ones do nothing.
    virtual void getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const;
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                   const CApplicatorInfo* info, f32 w);
    virtual void getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out, f32 w) const;
    virtual void applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info,
                                    f32 w) const;
    virtual void getKeyBasedValue(s32 k, void* out, f32 w) const;
    virtual void applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info, f32 w) const;
    virtual IAnimationTrackEx* getAnimationTrackEx() const = 0;

    // The value at t: one key or two (see SKeyTimes::locate). The forms with k store the key found there
    // (they never read it).
    virtual void getValue(s32 t, void* out, bool interpolate) const;
    virtual void applyValue(s32 t, void* target, const CApplicatorInfo* info, bool interpolate) const;
    virtual void getValue(s32 t, void* out, s32& k, bool interpolate) const;
    virtual void applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k, bool interpolate) const;
    virtual void getValue(s32 t, void* out, f32 w, bool interpolate) const;
    virtual void applyValue(s32 t, void* target, const CApplicatorInfo* info, f32 w, bool interpolate) const;
    virtual void getValue(s32 t, void* out, s32& k, f32 w, bool interpolate) const;
    virtual void applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k, f32 w,
                            bool interpolate) const;

protected:
    SAnimation Animation;
};

class IAnimationTrackEx
{
public:
    typedef animation_track::CApplicatorInfo CApplicatorInfo;

    virtual ~IAnimationTrackEx() {}
    virtual u32 getValueSize() const = 0;
    virtual void getBlendedValue(void* values, const f32* weights, s32 count, void* out) const = 0;
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                   const CApplicatorInfo* info) const;
    virtual void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const = 0;
    virtual void getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const = 0;
    virtual void getBlendedValue(void* values, const f32* weights, s32 count, void* out, f32 w) const;
    virtual void getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out, f32 w) const;
    virtual void getKeyBasedValue(const SAnimation& anim, s32 k, void* out, f32 w) const;
    virtual void applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                                    const CApplicatorInfo* info) const;
    virtual void applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                                    const CApplicatorInfo* info) const;
    virtual void applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                   const CApplicatorInfo* info, f32 w) const;
    virtual void applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                                    const CApplicatorInfo* info, f32 w) const;
    virtual void applyKeyBasedValue(const SAnimation& anim, s32 k, void* target, const CApplicatorInfo* info,
                                    f32 w) const;
    virtual void getValue(const SAnimation& anim, s32 t, void* out, bool interpolate) const = 0;
    virtual void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                            bool interpolate) const;
    virtual void getValue(const SAnimation& anim, s32 t, void* out, s32& k, bool interpolate) const = 0;
    virtual void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info, s32& k,
                            bool interpolate) const;
    // Applies an already evaluated value.
    virtual void applyValue(const void* value, void* target, const CApplicatorInfo* info) const = 0;
};

class CAnimationTrackEx : public IAnimationTrackEx
{
public:
    using IAnimationTrackEx::applyValue;
    using IAnimationTrackEx::getValue;

    void getValue(const SAnimation& anim, s32 t, void* out, bool interpolate) const override;
    void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                    bool interpolate) const override;
    void getValue(const SAnimation& anim, s32 t, void* out, s32& k, bool interpolate) const override;
    void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info, s32& k,
                    bool interpolate) const override;
    virtual void getValue(const SAnimation& anim, s32 t, void* out, f32 w, bool interpolate) const;
    virtual void getValue(const SAnimation& anim, s32 t, void* out, s32& k, f32 w, bool interpolate) const;
    virtual void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info, f32 w,
                            bool interpolate) const;
    virtual void applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info, s32& k,
                            f32 w, bool interpolate) const;
    // Reads the target's current value back into out; the default copies getValueSize() bytes.
    virtual void retrieveValue(const void* target, void* out) const;
};
} // namespace collada
} // namespace ostrel
