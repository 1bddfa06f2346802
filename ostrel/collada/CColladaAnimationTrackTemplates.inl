// Members of the template track families, included by the files that make their instances.
#include "AnimationKeys.h"
#include "ostrel/collada/CColladaAnimationTrack.h"

namespace ostrel
{
namespace collada
{
namespace animation_track
{
// ---- CVirtualEx

template <class M> CVirtualEx<M>& CVirtualEx<M>::getInstance()
{
    static CVirtualEx s_Instance;
    return s_Instance;
}

template <class M>
void CVirtualEx<M>::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    Value v = load<Value>(out);
    M::blend(static_cast<const Value*>(values), weights, count, v);
    store(out, v);
}

template <class M>
void CVirtualEx<M>::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                      const CApplicatorInfo* info) const
{
    Value v{};
    M::blend(static_cast<const Value*>(values), weights, count, v);
    M::apply(v, target, info);
}

template <class M>
void CVirtualEx<M>::getKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* out) const
{
    Value v = load<Value>(out);
    M::keys(anim, k0, k1, r, v);
    store(out, v);
}

template <class M> void CVirtualEx<M>::getKeyBasedValue(const SAnimation& anim, s32 k, void* out) const
{
    Value v = load<Value>(out);
    M::key(anim, k, v);
    store(out, v);
}

template <class M>
void CVirtualEx<M>::applyKeyBasedValue(const SAnimation& anim, s32 k0, s32 k1, f32 r, void* target,
                                       const CApplicatorInfo* info) const
{
    Value v{};
    M::keys(anim, k0, k1, r, v);
    M::apply(v, target, info);
}

template <class M>
void CVirtualEx<M>::applyKeyBasedValue(const SAnimation& anim, s32 k, void* target,
                                       const CApplicatorInfo* info) const
{
    Value v{};
    M::key(anim, k, v);
    M::apply(v, target, info);
}

template <class M>
void CVirtualEx<M>::applyValue(const void* value, void* target, const CApplicatorInfo* info) const
{
    if (value) M::apply(load<Value>(value), target, info);
}

template <class M> void CVirtualEx<M>::retrieveValue(const void* target, void* out) const
{
    Value v = load<Value>(out);
    M::retrieve(target, v);
    store(out, v);
}

// ---- CVirtual

template <class X>
void CVirtual<X>::getBlendedValue(void* values, const f32* weights, s32 count, void* out) const
{
    X::getInstance().getBlendedValue(values, weights, count, out);
}

template <class X>
void CVirtual<X>::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                    const CApplicatorInfo* info)
{
    static_cast<const CVirtual*>(this)->applyBlendedValue(values, weights, count, target, info);
}

template <class X> void CVirtual<X>::getKeyBasedValue(s32 k0, s32 k1, f32 r, void* out) const
{
    X::getInstance().getKeyBasedValue(Animation, k0, k1, r, out);
}

template <class X> void CVirtual<X>::getKeyBasedValue(s32 k, void* out) const
{
    X::getInstance().getKeyBasedValue(Animation, k, out);
}

template <class X>
void CVirtual<X>::applyKeyBasedValue(s32 k0, s32 k1, f32 r, void* target, const CApplicatorInfo* info) const
{
    X::getInstance().applyKeyBasedValue(Animation, k0, k1, r, target, info);
}

template <class X>
void CVirtual<X>::applyKeyBasedValue(s32 k, void* target, const CApplicatorInfo* info) const
{
    X::getInstance().applyKeyBasedValue(Animation, k, target, info);
}

template <class X>
void CVirtual<X>::applyValue(const void* value, void* target, const CApplicatorInfo* info) const
{
    X::getInstance().applyValue(value, target, info);
}

template <class X>
void CVirtual<X>::applyBlendedValue(void* values, const f32* weights, s32 count, void* target,
                                    const CApplicatorInfo* info) const
{
    X::getInstance().applyBlendedValue(values, weights, count, target, info);
}

} // namespace animation_track
} // namespace collada
} // namespace ostrel
