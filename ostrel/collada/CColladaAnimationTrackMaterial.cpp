// Material-parameter, texture-transform and image-list tracks.
#include "ostrel/collada/CColladaAnimationTrackMaterial.h"
#include "AnimationKeys.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>
#include <cmath>
#include <cstring>
#include <vector>

namespace ostrel
{
namespace collada
{
namespace animation_track
{
namespace
{
// Material tracks receive their target untyped; this is where it is taken as a CMaterial.
video::CMaterial* materialOf(void* target)
{
    return static_cast<video::CMaterial*>(target);
}

// The unused pointer argument only selects the overload: a null f32* reads the key through
// keyFloat and a null u8* reads it through keyByte, so templates pick the reader by T.
f32 element(const res::Ref& data, s32 k, u32 n, u32 c, f32*)
{
    return keyFloat(data, k, n, c);
}

f32 element(const res::Ref& data, s32 k, u32 n, u32 c, u8*)
{
    return keyByte(data, k, n, c);
}

void put(f32 v, f32& out)
{
    out = v;
}

// Byte channels go back through truncateToByte, so interpolated or blended colours are stored in
// the track's own component type.
void put(f32 v, u8& out)
{
    out = truncateToByte(v);
}

// Element 0 of a float2/float3/float4 parameter, or the first n elements of a float array parameter.
void setFloats(video::CMaterial* material, u16 id, const f32* v, u32 n)
{
    // An unknown parameter id leaves the material unchanged.
    const video::SShaderParameterDef* def = material->getParameterDef(id);
    if (!def) return;
    // A plain float array takes up to n values, clipped to its declared size: n = 3 into an array
    // of 2 writes elements 0 and 1 only.
    if (def->ValueType == video::ESPVT_FLOAT)
    {
        for (u32 i = 0; i < n && i < def->ArraySize; ++i)
            material->setParameter(id, i, v[i]);
        return;
    }
    // Any n other than 2 or 3 is treated as four components; a parameter of a different vector
    // type, or with no elements, is left alone.
    const u32 type = n == 2 ? video::ESPVT_FLOAT2 : n == 3 ? video::ESPVT_FLOAT3 : video::ESPVT_FLOAT4;
    if (def->ValueType != type || def->ArraySize == 0) return;
    // The setter writes every element of the parameter: the others keep their values.
    const size_t bytes = size_t(n) * 4u;
    // Copies the whole parameter out of the material's value storage from its offset; for a float3
    // array of 2 that is 24 bytes, of which the first 12 are then replaced by v.
    std::vector<u8> all(material->getValues() + def->Offset,
                        material->getValues() + def->Offset + bytes * def->ArraySize);
    std::memcpy(all.data(), v, bytes);
    material->setParameterCvt(id, static_cast<video::E_SHADER_PARAMETER_VALUE_TYPE>(type), all.data(), 0);
}
} // namespace

// ---- Material parameters

template <class T, int N> void CMaterialMixin<T, N>::key(const SAnimation& anim, s32 k, Value& value)
{
    // Key k holds N components; each is read as the storage type chosen by T and cast to T.
    const res::Ref data = keyData(anim);
    for (u32 c = 0; c < N; ++c)
        value.V[c] = static_cast<T>(element(data, k, N, c, static_cast<T*>(nullptr)));
}

// Linear interpolation between key k0 and k0 + 1; the second key argument is ignored. With r =
// 0.25 and components 10 and 20 the result is 12.5, which byte tracks then pass through
// truncateToByte.
template <class T, int N>
void CMaterialMixin<T, N>::keys(const SAnimation& anim, s32 k0, s32, f32 r, Value& value)
{
    const res::Ref data = keyData(anim);
    for (u32 c = 0; c < N; ++c)
    {
        f32 v = 0.f;
        v += (1.f - r) * element(data, k0, N, c, static_cast<T*>(nullptr));
        v += r * element(data, k0 + 1, N, c, static_cast<T*>(nullptr));
        put(v, value.V[c]);
    }
}

template <class T, int N>
void CMaterialMixin<T, N>::blend(const Value* values, const f32* weights, s32 count, Value& value)
{
    // A single source is copied as it is, so byte values skip the float round trip and keep their
    // exact value.
    if (count == 1)
    {
        value = loadValue<Value>(values, 0);
        return;
    }
    // Weights are used as given, not normalised: 100 and 200 at 0.5 each give 150, while weights
    // summing below 1 scale the result down.
    f32 sum[N] = {};
    for (s32 i = 0; i < count; ++i)
    {
        const Value v = loadValue<Value>(values, i);
        for (int c = 0; c < N; ++c)
            sum[c] += weights[i] * static_cast<f32>(v.V[c]);
    }
    for (int c = 0; c < N; ++c)
        put(sum[c], value.V[c]);
}

template <class T, int N>
void CMaterialMixin<T, N>::apply(const Value& value, void* target, const CApplicatorInfo* info)
{
    // No target, or no bound parameter, leaves the material untouched.
    const u16 id = getParameterId(info);
    if (!target || id == CMaterialApplicatorInfo::NoParameter) return;
    video::CMaterial* material = materialOf(target);
    // Chosen at compile time: float tracks go to a scalar setter or to setFloats, byte tracks
    // become one SColor.
    if constexpr (std::is_same<T, f32>::value)
    {
        if (N == 1)
            material->setParameter(id, 0, value.V[0]);
        else
            setFloats(material, id, value.V, N);
    }
    else
    {
        video::SColor color;
        color.r = value.V[0];
        color.g = value.V[1];
        color.b = value.V[2];
        // A three-component colour is written fully opaque, with alpha 255.
        color.a = N == 4 ? value.V[N - 1] : 255;
        material->setParameter(id, 0, color);
    }
}

// The six shapes built in this file: floats with 1 to 4 components and bytes with 3 or 4.
template struct CMaterialMixin<f32, 1>;
template struct CMaterialMixin<f32, 2>;
template struct CMaterialMixin<f32, 3>;
template struct CMaterialMixin<f32, 4>;
template struct CMaterialMixin<u8, 3>;
template struct CMaterialMixin<u8, 4>;
} // namespace animation_track
} // namespace collada
} // namespace ostrel

// The template families' members are defined with the node families; their material instances are
// made here.
#include "CColladaAnimationTrackTemplates.inl"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
// The virtual wrappers for the same six shapes, made from the template members of the included
// file.
template class CVirtualEx<CMaterialMixin<f32, 1>>;
template class CVirtualEx<CMaterialMixin<f32, 2>>;
template class CVirtualEx<CMaterialMixin<f32, 3>>;
template class CVirtualEx<CMaterialMixin<f32, 4>>;
template class CVirtualEx<CMaterialMixin<u8, 3>>;
template class CVirtualEx<CMaterialMixin<u8, 4>>;
template class CVirtual<CMaterialFloatEx>;
template class CVirtual<CMaterialFloat2Ex>;
template class CVirtual<CMaterialFloat3Ex>;
template class CVirtual<CMaterialFloat4Ex>;
template class CVirtual<CMaterialColor3Ex>;
template class CVirtual<CMaterialColor4Ex>;

// ---- Texture transform

CTextureTransformEx CTextureTransformEx::s_Instance;

// Builds the five-float record in layers: 0 for the first three entries and 1 for the last two,
// then the animation's default values when present, then each channel's value at time t.
void CTextureTransformEx::evaluate(const SAnimation& anim, s32 t, bool interpolate, STextureTransform& out)
{
    f32 record[5] = {0.f, 0.f, 0.f, 1.f, 1.f};
    const res::Ref defaults = anim.getDefaultValue();
    if (defaults)
        for (u32 i = 0; i < 5; ++i)
            record[i] = defaults.f32At(4 * i);
    const u32 channels = anim.getChannelCount();
    for (u32 i = 0; i < channels; ++i)
    {
        const SSampler sampler = anim.getSampler(i);
        const SKeyTimes keys(sampler);
        const s32 k = keys.find(t);
        if (k < 0) continue;
        const res::Ref data = sampler.getOutput().getData();
        f32 value = keyFloat(data, k, 1, 0);
        // Interpolates only when t falls between keys, the key is not the last, the caller asks
        // for it and the sampler's interpolation is not 0; otherwise the key's own value holds.
        // With keys 2 and 6 and a ratio of 0.25 the value is 3.
        if (t != keys.time(k) && k != keys.Count - 1 && interpolate && keys.Interpolation != 0)
        {
            SKeyPosition at;
            keys.locate(t, true, at);
            value = value + at.Ratio * (keyFloat(data, k + 1, 1, 0) - value);
        }
        // The low byte of the channel type picks the entry: 1 to 5 map to record indices 0 to 4,
        // and any other value drops the channel.
        const u32 component = static_cast<u32>(anim.getChannel(i).getType()) & 0xFFu;
        if (component >= 1 && component <= 5) record[component - 1] = value;
    }
    // Copied bytewise, so STextureTransform must be laid out as these five floats in the same
    // order.
    std::memcpy(&out, record, sizeof(record));
}

// Rotates about the texture centre (0.5, 0.5), then scales and offsets: u' = OffsetU + ScaleU *
// (c(u - 0.5) - s(v - 0.5) + 0.5), and likewise for v. With rotation 0 and scales 1 this is the
// identity plus the offsets in m[8] and m[9].
core::matrix4 CTextureTransformEx::getMatrix(const STextureTransform& r)
{
    const f32 angle = r.Rotation / 180.f * 3.141596f;
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    core::matrix4 m;
    for (u32 i = 0; i < 16; ++i)
        m[i] = 0.f;
    m[0] = r.ScaleU * c;
    m[1] = r.ScaleV * s;
    m[4] = -(r.ScaleU * s);
    m[5] = r.ScaleV * c;
    m[8] = r.OffsetU + r.ScaleU * (0.5f - 0.5f * c + 0.5f * s);
    m[9] = r.OffsetV + r.ScaleV * (0.5f - 0.5f * s - 0.5f * c);
    m[10] = 1.f;
    m[15] = 1.f;
    // The entries were written directly, so the identity flag must be cleared, or the matrix could
    // be taken as the identity.
    m.setDefinitelyIdentityMatrix(false);
    return m;
}

void CTextureTransformEx::blend(void* values, const f32* weights, s32 count, STextureTransform& out)
{
    f32 sum[5] = {0.f, 0.f, 0.f, 1.f, 1.f};
    // values holds count records of five packed floats.
    u8* bytes = static_cast<u8*>(values);
    for (s32 i = 0; i < count; ++i)
    {
        f32 v[5];
        std::memcpy(v, bytes + size_t(i) * sizeof(v), sizeof(v));
        for (int c = 0; c < 5; ++c)
        {
            v[c] *= weights[i];
            sum[c] += v[c];
        }
        std::memcpy(bytes + size_t(i) * sizeof(v), v, sizeof(v));
    }
    std::memcpy(&out, sum, sizeof(sum));
}

void CTextureTransformEx::setMatrix(const STextureTransform& record, void* target,
                                    const CApplicatorInfo* info)
{
    const u16 id = getParameterId(info);
    if (!target || id == CMaterialApplicatorInfo::NoParameter) return;
    materialOf(target)->setParameter(id, 0, getMatrix(record));
}

void CTextureTransformEx::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    STextureTransform r;
    blend(values, weights, count, r);
    store(out, r);
}

void CTextureTransformEx::getValue(const SAnimation& anim, s32 t, void* out, bool interpolate) const
{
    s32 k = 0;
    getValue(anim, t, out, k, interpolate);
}

// The key hint is unused: evaluate searches the keys of every channel on each call.
void CTextureTransformEx::getValue(const SAnimation& anim, s32 t, void* out, s32&, bool interpolate) const
{
    if (!out) return;
    STextureTransform r;
    evaluate(anim, t, interpolate, r);
    store(out, r);
}

void CTextureTransformEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                     bool interpolate) const
{
    s32 k = 0;
    applyValue(anim, t, target, info, k, interpolate);
}

void CTextureTransformEx::applyValue(const SAnimation& anim, s32 t, void* target, const CApplicatorInfo* info,
                                     s32&, bool interpolate) const
{
    STextureTransform r;
    evaluate(anim, t, interpolate, r);
    setMatrix(r, target, info);
}

void CTextureTransformEx::applyValue(const void* value, void* target, const CApplicatorInfo* info) const
{
    if (value) setMatrix(loadValue<STextureTransform>(value, 0), target, info);
}

void CTextureTransformEx::applyBlendedValue(void*, const f32*, s32, void*) const {}

// These tracks keep no state for this work: they forward to the shared s_Instance, passing their
// own Animation.
void CTextureTransform::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    CTextureTransformEx::s_Instance.getBlendedValue(values, weights, count, out);
}

void CTextureTransform::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                          const CApplicatorInfo* info)
{
    STextureTransform r;
    // Blends and applies in one step, without an output buffer.
    CTextureTransformEx::blend(values, weights, count, r);
    CTextureTransformEx::setMatrix(r, target, info);
}

void CTextureTransform::getValue(s32 t, void* out, bool interpolate) const
{
    s32 k = 0;
    getValue(t, out, k, interpolate);
}

void CTextureTransform::getValue(s32 t, void* out, s32& k, bool interpolate) const
{
    CTextureTransformEx::s_Instance.getValue(Animation, t, out, k, interpolate);
}

void CTextureTransform::applyValue(s32 t, void* target, const CApplicatorInfo* info, bool interpolate) const
{
    s32 k = 0;
    applyValue(t, target, info, k, interpolate);
}

void CTextureTransform::applyValue(s32 t, void* target, const CApplicatorInfo* info, s32& k,
                                   bool interpolate) const
{
    CTextureTransformEx::s_Instance.applyValue(Animation, t, target, info, k, interpolate);
}

// ---- Image-file list

namespace
{
typedef boost::intrusive_ptr<video::ITexture> TexturePtr;
}

// Takes a counted reference on File for the track's lifetime; the destructor drops it.
CImageFileList::CImageFileList(const SAnimation& animation, CResFile* file)
    : CAnimationTrack(animation), File(file), CycleLength(0)
{
    if (File) File->grab();
    const SSource times = animation.getSource(0);
    const res::Ref data = times.getData();
    const s32 count = times.getCount();
    // The cycle length is the time of the last key in source 0; with no keys or no data it stays
    // 0.
    if (count > 0 && data && data.has(0, 4)) CycleLength = data.s32At(static_cast<u32>(count - 1) * 4u);
}

CImageFileList::~CImageFileList()
{
    if (File) File->drop();
}

u32 CImageFileList::getValueSize() const
{
    // Each value slot is an intrusive pointer, so stored values hold a reference on their texture.
    return sizeof(TexturePtr);
}

video::ITexture* CImageFileList::getTexture(s32 k) const
{
    // Returns null for no file, a negative key or a key past the output source; each output
    // element is a 4-byte slot that the file resolves to a texture.
    if (!File || k < 0) return nullptr;
    const SSource frames = Animation.getSampler(0).getOutput();
    if (k >= frames.getCount()) return nullptr;
    const res::Ref slot = frames.getData().element(static_cast<u32>(k), 4);
    return slot ? File->getTexture(slot) : nullptr;
}

// Image lists step from key to key: the second key and the ratio are ignored.
void CImageFileList::getKeyBasedValue(s32 k0, s32, f32, void* out) const
{
    getKeyBasedValue(k0, out);
}

void CImageFileList::getKeyBasedValue(s32 k, void* out) const
{
    // This is an assignment, so out must already hold a constructed TexturePtr; the old texture is
    // released and the new one referenced.
    if (out) *static_cast<TexturePtr*>(out) = TexturePtr(getTexture(k));
}

void CImageFileList::applyKeyBasedValue(s32 k0, s32, f32, void* target, const CApplicatorInfo* info) const
{
    applyKeyBasedValue(k0, target, info);
}

void CImageFileList::applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo*) const
{
    if (!target) return;
    // The local pointer holds a reference on the texture for the length of the call.
    const TexturePtr texture(getTexture(k));
    static_cast<CRootSceneNode*>(target)->setIFLAnimationValue(Animation, texture.get());
}

void CImageFileList::getValue(s32 t, void* out) const
{
    s32 k = 0;
    getValue(t, out, k);
}

void CImageFileList::getValue(s32 t, void* out, s32&) const
{
    // A list without a period plays once.
    const s32 cycled = CycleLength > 0 ? t % CycleLength : t;
    // With CycleLength 300, t = 650 plays time 50; when find returns a negative key, out is left
    // unchanged.
    const s32 k = SKeyTimes(Animation.getSampler(0)).find(cycled);
    if (k >= 0) getKeyBasedValue(k, out);
}
} // namespace animation_track
} // namespace collada
} // namespace ostrel
