// Colour and texture-transform tracks of the particles.
#include "ostrel/ps/PModels.h"
#include <cmath>
#include <limits>

namespace ostrel
{
namespace ps
{
namespace
{
// Track times come from file parameters: out-of-range or NaN times are clamped rather than converted
// with undefined results.
s32 toTrackTime(f32 ms)
{
    if (std::isnan(ms)) return 0;
    // 2147483520 is the largest float below 2^31, so 3e9 ms maps to 2147483647.
    if (ms >= 2147483520.0f) return std::numeric_limits<s32>::max();
    if (ms <= -2147483648.0f) return std::numeric_limits<s32>::min();
    // Truncates toward zero: 12.9 ms gives 12 and -12.9 gives -12.
    return static_cast<s32>(ms);
}

// SAnimation: 12 sampler count, 16 samplers (20 bytes: 4 key times, 8 key values, both source records
// once loaded), 20 channel count, 24 channels (16 bytes: 8 channel type), 32 the five default values.
// A source record: 8 key count, 12 the keys.
const u32 SamplerStride = 20, ChannelStride = 16;
} // namespace

PColorModel::PColorModel()
    : AnimKeyMappingType(0), AnimOffset(0), AnimOffsetVariation(0), AnimLength(0), AnimLengthVariation(0),
      AnimScaleMultiplier(0), AnimScaleMultiplierVariation(0)
{
    // Each field is registered with its address, so settings found by name through getParameter
    // land in it.
    registerParameter("TextureTransformTrack", &TextureTransformTrack);
    registerParameter("DiffuseColorTrack", &DiffuseColorTrack);
    registerParameter("AnimKeyMappingType", &AnimKeyMappingType);
    registerParameter("AnimOffset", &AnimOffset);
    registerParameter("AnimOffsetVariation", &AnimOffsetVariation);
    registerParameter("AnimLength", &AnimLength);
    registerParameter("AnimLengthVariation", &AnimLengthVariation);
    registerParameter("AnimScaleMultiplier", &AnimScaleMultiplier);
    registerParameter("AnimScaleMultiplierVariation", &AnimScaleMultiplierVariation);
}

void PColorModel::initPColor(ParticleItt first, ParticleItt last)
{
    // With neither track set, nothing is done and new particles get no animation offset or length.
    if (!TextureTransformTrack && !DiffuseColorTrack) return;
    for (ParticleItt it = first; it != last; ++it)
    {
        // Each new particle gets the base value plus whatever spreadIfAny returns for its
        // variation.
        it->animOffset = AnimOffset + spreadIfAny(AnimOffset, AnimOffsetVariation);
        it->animLength = AnimLength + spreadIfAny(AnimLength, AnimLengthVariation);
    }
}

void PColorModel::evaluateTextureTransform(const res::Ref& animation, s32 t, f32 out[6])
{
    // Defaults are offsets 0 and 0, rotation 0 and scales 1 and 1; any of them not set by a
    // channel stays.
    f32 v[5] = {0, 0, 0, 1, 1};
    const res::Ref defaults = animation.refAt(32);
    // The stored defaults replace these only when all 20 bytes lie inside the file.
    if (defaults && defaults.has(0, 20))
        for (u32 i = 0; i < 5; ++i)
            v[i] = defaults.f32At(4 * i);
    const u32 channels = animation.countAt(20, ChannelStride);
    const u32 samplers = animation.countAt(12, SamplerStride);
    // Channel c is paired with sampler c; channels or samplers beyond the shorter list are
    // ignored.
    for (u32 c = 0; c < channels && c < samplers; ++c)
    {
        const u32 target = animation.arrayAt(20).element(c, ChannelStride).u32At(8) & 0xFF;
        // Channel types 1 to 5 select v[0] to v[4]; other types are skipped.
        if (target < 1 || target > 5) continue;
        const res::Ref sampler = animation.arrayAt(12).element(c, SamplerStride);
        const res::Ref input = sampler.refAt(4), output = sampler.refAt(8);
        const u32 n = input.u32At(8);
        const res::Ref times = input.refAt(12), values = output.refAt(12);
        // A channel without keys, or whose keys do not lie inside the file, sets nothing.
        if (n == 0 || n > output.u32At(8) || !times.has(0, 4 * n) || !values.has(0, 4 * n)) continue;
        // Finds the last key at or before t with no interpolation. Keys at 0, 100 and 200 with t =
        // 150 end with hi = 1; t = -5 gives hi = 0, and a single key always gives key 0.
        s32 lo = 1, hi = static_cast<s32>(n) - 1;
        while (lo <= hi)
        {
            const s32 mid = (lo + hi) / 2;
            if (t < times.s32At(4 * static_cast<u32>(mid)))
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        v[target - 1] = values.f32At(4 * static_cast<u32>(hi));
    }
    // Writes two rows of a 2x3 transform: rotation by v[2] radians, each row scaled by v[3] or
    // v[4], with v[0] and v[1] as the offsets in the third column.
    const f32 c = std::cos(v[2]), s = std::sin(v[2]);
    out[0] = v[3] * c;
    out[1] = -(s * v[3]);
    out[2] = v[0];
    out[3] = s * v[4];
    out[4] = c * v[4];
    out[5] = v[1];
}

void PColorModel::applyPColor(ParticleItt first, ParticleItt last)
{
    if (!TextureTransformTrack && !DiffuseColorTrack) return;
    for (ParticleItt it = first; it != last; ++it)
    {
        // Mapping type 1 stretches the track over the particle's life: offset 0, length 2,
        // multiplier 1, age 1 and life 4 give 1000*(1*2/4) = 500 ms; other types play it in real
        // time from the offset.
        const f32 tms =
            AnimKeyMappingType == 1
                ? 1000.0f * (it->animOffset + (it->age * it->animLength / it->life) * AnimScaleMultiplier)
                : 1000.0f * (it->animOffset + it->age);
        const s32 t = toTrackTime(tms);
        if (TextureTransformTrack) evaluateTextureTransform(TextureTransformTrack, t, it->texTransform);
        // The colour evaluator gets both the time and the time divided by 33.
        if (DiffuseColorTrack && ColorEvaluator)
            ColorEvaluator(ColorSource, DiffuseColorTrack, t, toTrackTime(tms / 33), it->color);
    }
}
} // namespace ps
} // namespace ostrel
