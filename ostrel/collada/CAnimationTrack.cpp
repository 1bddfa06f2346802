// Key search and the time-based entries shared by every track, and the animation record accessors.
#include "ostrel/collada/CAnimationTrack.h"
#include <algorithm>
#include <cstring>

namespace ostrel
{
namespace collada
{
// ---- Records

SSource SAnimation::getSource(u32 i) const
{
    // An index out of range gives a default-constructed record instead of reading past the array;
    // the sampler and channel getters below do the same.
    return i < getSourceCount() ? SSource(arrayAt(4).element(i, SSource::Size)) : SSource();
}

SSampler SAnimation::getSampler(u32 i) const
{
    return i < getSamplerCount() ? SSampler(arrayAt(12).element(i, SSampler::Size)) : SSampler();
}

SChannel SAnimation::getChannel(u32 i) const
{
    return i < getChannelCount() ? SChannel(arrayAt(20).element(i, SChannel::Size)) : SChannel();
}

SChannel::Type SAnimation::getType() const
{
    // The animation's type is that of channel 0; an animation with no channels is ECT_NONE.
    const SChannel channel = getChannel(0);
    return channel ? channel.getType() : SChannel::ECT_NONE;
}

const char* SChannel::getParticleParameterName(s32 type)
{
    static const char* const Names[] = {"BirthRate",
                                        "TargetSize",
                                        "SizeVariation",
                                        "Speed",
                                        "SpeedVariation",
                                        "Direction",
                                        "DirectionVariation",
                                        "SpinTime",
                                        "SpinVariation",
                                        "SpinPhase",
                                        "SpinPhaseVariation",
                                        "SpinAxis",
                                        "SpinAxisVariation",
                                        "AnimOffset",
                                        "AnimOffsetVariation",
                                        "AnimLength",
                                        "AnimLengthVariation",
                                        "AnimScaleMultiplier",
                                        "AnimScaleMultiplierVariation"};
    // Names is indexed by the distance from ECT_PS_BIRTH_RATE, so its order follows the enum's
    // order across that span; any type outside the span gives null.
    if (type < ECT_PS_BIRTH_RATE || type > ECT_PS_ANIM_SCALE_MULTIPLIER_VARIATION) return nullptr;
    return Names[type - ECT_PS_BIRTH_RATE];
}

namespace animation_track
{
u16 getParameterId(const CApplicatorInfo* info)
{
    // Only material applicator info carries a parameter id. Any other info, or a null info
    // (dynamic_cast gives null), yields NoParameter.
    const CMaterialApplicatorInfo* material = dynamic_cast<const CMaterialApplicatorInfo*>(info);
    return material ? material->ParameterId : u16(CMaterialApplicatorInfo::NoParameter);
}

// ---- Key search

SKeyTimes::SKeyTimes(const SSampler& sampler) : Count(0), Interpolation(0)
{
    if (!sampler) return;
    Interpolation = sampler.getInterpolation();
    const SSource input = sampler.getInput();
    const SSource output = sampler.getOutput();
    Times = input.getData();
    // The key count is the smaller of the input and output counts, so every time used has a
    // matching value.
    s32 count = std::min(input.getCount(), output.getCount());
    if (count <= 0 || !Times) return;
    // Only the times that lie inside the image.
    const u32 room = (Times.file->size() - Times.offset) / 4u;
    Count = static_cast<s32>(std::min<u32>(static_cast<u32>(count), room));
}

s32 SKeyTimes::find(s32 t) const
{
    const s32 last = Count - 1;
    // With no keys this returns -1; with one key it returns 0.
    if (last < 1) return last;
    // The search starts at 1 and returns hi, the last key whose time is at or before t, or 0 when
    // t lies before time(1), including times before key 0. With times 0, 10, 20: t = 15 gives 1,
    // and t = -5 gives 0.
    s32 lo = 1, hi = last;
    while (lo <= hi)
    {
        const s32 mid = lo + (hi - lo) / 2;
        if (t < time(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return hi;
}

bool SKeyTimes::locate(s32 t, bool interpolate, SKeyPosition& out) const
{
    out.Key = find(t);
    out.Between = false;
    out.Ratio = 0.f;
    if (out.Key < 0) return false;
    const s32 at = time(out.Key);
    // No ratio is made when t hits a key exactly, when the key is the last one (so times past the
    // end hold the last value), when interpolate is false, or when Interpolation is 0.
    if (t == at || out.Key == Count - 1 || !interpolate || Interpolation == 0) return true;
    // Differences in 64 bits: times from a file may lie far apart.
    const f32 num = static_cast<f32>(static_cast<s64>(t) - at);
    const f32 den = static_cast<f32>(static_cast<s64>(time(out.Key + 1)) - at);
    // With times 10 and 20 and t = 15, r is 0.5. A t before key 0 gives a negative r, which is
    // clamped to 0.
    f32 r = num / den;
    // Keys out of order can give any quotient, even no number at all.
    if (!(r >= 0.f)) r = 0.f;
    if (r >= 1.f) r = 1.f;
    out.Between = true;
    out.Ratio = r;
    return true;
}
} // namespace animation_track

using animation_track::SKeyPosition;
using animation_track::SKeyTimes;

namespace
{
// Hands the key (or the two keys and the ratio between them) of time t to one of two readers and
// stores the key found in k; without a key at t nothing is read and k stays.
template <class Between, class At>
void atTime(const SAnimation& anim, s32 t, bool interpolate, s32& k, Between between, At at)
{
    SKeyPosition p;
    // The key times are rebuilt from sampler 0 on every call; nothing is cached between calls.
    if (!SKeyTimes(anim.getSampler(0)).locate(t, interpolate, p)) return;
    if (p.Between)
        between(p.Key, p.Key + 1, p.Ratio);
    else
        at(p.Key);
    // k is written only after a value was read, so a caller's previous key survives a miss.
    k = p.Key;
}
} // namespace

// ---- CAnimationTrack

CAnimationTrack::CAnimationTrack(const SAnimation& animation) : Animation(animation) {}

bool CAnimationTrack::getKeyTimeRange(s32& first, s32& last) const
{
    const SKeyTimes keys(Animation.getSampler(0));
    // On false, first and last keep whatever the caller passed in.
    if (keys.Count <= 0) return false;
    first = keys.time(0);
    last = keys.time(keys.Count - 1);
    return true;
}

void CAnimationTrack::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                        const CApplicatorInfo*)
{
    // The applicator info is dropped: the base apply forwards to the matching get, and the
    // key-based apply overloads below do the same.
    getBlendedValue(values, weights, count, target);
}

void CAnimationTrack::applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo*) const
{
    getKeyBasedValue(k0, k1, r, target);
}

void CAnimationTrack::applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo*) const
{
    getKeyBasedValue(k, target);
}

// The weighted base entries do nothing, so a track without overrides leaves its output untouched
// when a weight is given.
void CAnimationTrack::getBlendedValue(void*, const f32*, s32, void*, f32) const {}

void CAnimationTrack::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                        const CApplicatorInfo*, f32 w)
{
    getBlendedValue(values, weights, count, target, w);
}

void CAnimationTrack::getKeyBasedValue(s32, s32, f32, void*, f32) const {}
void CAnimationTrack::applyKeyBasedValue(s32, s32, f32, void*, const CApplicatorInfo*, f32) const {}
void CAnimationTrack::getKeyBasedValue(s32, void*, f32) const {}
void CAnimationTrack::applyKeyBasedValue(s32, void*, const CApplicatorInfo*, f32) const {}

void CAnimationTrack::getValue(s32 t, void* out, bool interpolate) const
{
    // k is only scratch here; the key that was found is discarded.
    s32 k = 0;
    getValue(t, out, k, interpolate);
}

void CAnimationTrack::applyValue(s32 t, void* target, const CApplicatorInfo* info, bool interpolate) const
{
    s32 k = 0;
    applyValue(t, target, info, k, interpolate);
}

void CAnimationTrack::getValue(s32 t, void* out, s32& k, bool interpolate) const
{
    // A null out reads nothing and leaves k unchanged. The apply forms below do not test target;
    // they hand it on as given.
    if (!out) return;
    atTime(
        Animation, t, interpolate, k, [&](s32 k0, s32 k1, f32 r) { getKeyBasedValue(k0, k1, r, out); },
        [&](s32 key) { getKeyBasedValue(key, out); });
}

void CAnimationTrack::applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k,
                                 bool interpolate) const
{
    atTime(
        Animation, t, interpolate, k,
        [&](s32 k0, s32 k1, f32 r) { applyKeyBasedValue(k0, k1, r, target, info); },
        [&](s32 key) { applyKeyBasedValue(key, target, info); });
}

void CAnimationTrack::getValue(s32 t, void* out, f32 w, bool interpolate) const
{
    s32 k = 0;
    getValue(t, out, k, w, interpolate);
}

void CAnimationTrack::applyValue(s32 t, void* target, const CApplicatorInfo* info, f32 w,
                                 bool interpolate) const
{
    s32 k = 0;
    applyValue(t, target, info, k, w, interpolate);
}

void CAnimationTrack::getValue(s32 t, void* out, s32& k, f32 w, bool interpolate) const
{
    if (!out) return;
    atTime(
        Animation, t, interpolate, k, [&](s32 k0, s32 k1, f32 r) { getKeyBasedValue(k0, k1, r, out, w); },
        [&](s32 key) { getKeyBasedValue(key, out, w); });
}

void CAnimationTrack::applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k, f32 w,
                                 bool interpolate) const
{
    atTime(
        Animation, t, interpolate, k,
        [&](s32 k0, s32 k1, f32 r) { applyKeyBasedValue(k0, k1, r, target, info, w); },
        [&](s32 key) { applyKeyBasedValue(key, target, info, w); });
}

// ---- IAnimationTrackEx defaults

void IAnimationTrackEx::applyBlendedValue(void*, const f32*, s32, void*, const CApplicatorInfo*) const {}
// These defaults take the animation on every call instead of holding one, and each of them leaves
// its output unchanged.
void IAnimationTrackEx::getBlendedValue(void*, const f32*, s32, void*, f32) const {}
void IAnimationTrackEx::getKeyBasedValue(const SAnimation&, s32, s32, f32, void*, f32) const {}
void IAnimationTrackEx::getKeyBasedValue(const SAnimation&, s32, void*, f32) const {}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimation&, s32, s32, f32, void*,
                                           const CApplicatorInfo*) const
{
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimation&, s32, void*, const CApplicatorInfo*) const {}
void IAnimationTrackEx::applyBlendedValue(void*, const f32*, s32, void*, const CApplicatorInfo*, f32) const {}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimation&, s32, s32, f32, void*, const CApplicatorInfo*,
                                           f32) const
{
}
void IAnimationTrackEx::applyKeyBasedValue(const SAnimation&, s32, void*, const CApplicatorInfo*, f32) const
{
}
// The time-based applyValue defaults do nothing; CAnimationTrackEx gives them the key search
// shared with CAnimationTrack.
void IAnimationTrackEx::applyValue(const SAnimation&, s32, void*, const CApplicatorInfo*, bool) const {}
void IAnimationTrackEx::applyValue(const SAnimation&, s32, void*, const CApplicatorInfo*, s32&, bool) const {}

// ---- CAnimationTrackEx

void CAnimationTrackEx::getValue(const SAnimation& anim, s32 t, void* out, bool interpolate) const
{
    s32 k = 0;
    getValue(anim, t, out, k, interpolate);
}

void CAnimationTrackEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                   bool interpolate) const
{
    s32 k = 0;
    applyValue(anim, t, target, info, k, interpolate);
}

void CAnimationTrackEx::getValue(const SAnimation& anim, s32 t, void* out, s32& k, bool interpolate) const
{
    // The same key search as CAnimationTrack::getValue, run on the animation passed in rather than
    // on a stored one.
    if (!out) return;
    atTime(
        anim, t, interpolate, k, [&](s32 k0, s32 k1, f32 r) { getKeyBasedValue(anim, k0, k1, r, out); },
        [&](s32 key) { getKeyBasedValue(anim, key, out); });
}

void CAnimationTrackEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                   s32& k, bool interpolate) const
{
    atTime(
        anim, t, interpolate, k,
        [&](s32 k0, s32 k1, f32 r) { applyKeyBasedValue(anim, k0, k1, r, target, info); },
        [&](s32 key) { applyKeyBasedValue(anim, key, target, info); });
}

void CAnimationTrackEx::getValue(const SAnimation& anim, s32 t, void* out, f32 w, bool interpolate) const
{
    s32 k = 0;
    getValue(anim, t, out, k, w, interpolate);
}

void CAnimationTrackEx::getValue(const SAnimation& anim, s32 t, void* out, s32& k, f32 w,
                                 bool interpolate) const
{
    if (!out) return;
    atTime(
        anim, t, interpolate, k, [&](s32 k0, s32 k1, f32 r) { getKeyBasedValue(anim, k0, k1, r, out, w); },
        [&](s32 key) { getKeyBasedValue(anim, key, out, w); });
}

void CAnimationTrackEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                   f32 w, bool interpolate) const
{
    s32 k = 0;
    applyValue(anim, t, target, info, k, w, interpolate);
}

void CAnimationTrackEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                   s32& k, f32 w, bool interpolate) const
{
    atTime(
        anim, t, interpolate, k,
        [&](s32 k0, s32 k1, f32 r) { applyKeyBasedValue(anim, k0, k1, r, target, info, w); },
        [&](s32 key) { applyKeyBasedValue(anim, key, target, info, w); });
}

void CAnimationTrackEx::retrieveValue(const void* target, void* out) const
{
    // Copies getValueSize() bytes from the target into out; nothing is copied when either pointer
    // is null.
    if (target && out) std::memcpy(out, target, getValueSize());
}
} // namespace collada
} // namespace ostrel
