/*
 * A CRTP mixin that gives a value holder typed getters and setters over one packed parameter
 * block. Derived must supply getParameterDef(id), getValues() and onParameterWrite(). Each
 * accessor looks up the definition, checks the value type and, for single elements, the index. It
 * then finds element i at Offset + i * elementSize. Setters call onParameterWrite before they
 * store, so the owner learns of a change before the bytes move. The single-element setters skip
 * both the call and the store when the value has not changed, except for matrices and four-float
 * vectors.
 */
#pragma once
// Typed access to the parameter values of a material or, as default values, of a material
// renderer. Values are packed one after the other without alignment (a float may follow a
// ubyte), so every element is read and written with memcpy. Elements of float4x4, sampler and
// light parameters hold native pointers: to a separately allocated matrix (null: the identity),
// to a counted texture, to a counted light.
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/vector2d.h"
#include "ostrel/core/vector4d.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/SColor.h"
#include "ostrel/video/SShaderParameterDef.h"
#include "ostrel/video/SShaderParameterTypeInspection.h"
#include <boost/intrusive_ptr.hpp>
#include <cstring>
#include <type_traits>

namespace ostrel
{
namespace video
{
namespace detail
{
// Building one of these from a raw pointer adds a reference, so a getter hands the caller its own
// hold while the block keeps the stored one.
typedef boost::intrusive_ptr<ITexture> TexturePtr;
typedef boost::intrusive_ptr<CLight> LightPtr;

// The element types of the typed array setters.
template <class T> struct SIsValidSetMaterialParamaterOverload : std::false_type
{
};
// Only the element types marked true pass the static_assert in setParameterCvt. Matrices and
// lights have no entry, so they are written through setParameter or the type-tagged
// setParameterCvt.
template <> struct SIsValidSetMaterialParamaterOverload<int> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<float> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<core::vector4d<int>> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<core::vector4d<float>> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<SColor> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<SColorf> : std::true_type
{
};
template <> struct SIsValidSetMaterialParamaterOverload<TexturePtr> : std::true_type
{
};

// Helpers on one value block; shared by materials and renderers.
namespace values
{
// Reads exactly sizeof(T) bytes at p, so T has to be trivially copyable and no larger than the
// element it reads.
template <class T> inline T load(const u8* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <class T> inline void store(u8* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
}

// This is the distance between array elements: with a size of s, element 2 of a parameter starts
// at Offset + 2s.
inline u32 elementSize(const SShaderParameterDef& def)
{
    return SShaderParameterTypeInspection::getValueTypeSize(def.ValueType);
}

// The matrix an element stands for: the stored one, or the identity for none.
inline const core::matrix4& matrixAt(const u8* p)
{
    // The element holds only a pointer, so a null pointer stands for the identity and no matrix is
    // allocated for it.
    const core::matrix4* m = load<const core::matrix4*>(p);
    return m ? *m : core::IdentityMatrix;
}

// Takes hold of what a copied block points to: fresh matrix copies, one more reference on each
// texture and light.
void takeHold(u8* values, const SShaderParameterDef* defs, u16 count);
// Frees stored matrices and drops textures and lights, clearing their pointers.
void release(u8* values, const SShaderParameterDef* defs, u16 count);
// Stores a matrix element: the identity frees the stored one.
void storeMatrix(u8* p, const core::matrix4& m);
// Texture and light setters call this only after checking that the new pointer differs from the
// stored one.
void storeReference(u8* p, const IReferenceCounted* object);
// The 65 bytes a matrix element is hashed and compared by: 16 floats and the identity flag.
void matrixBytes(const u8* p, u8 (&bytes)[65]);
} // namespace values

// Derived is the concrete material or renderer; self() casts to it to reach the definitions, the
// value block and the change notification.
template <class Derived> class IMaterialParameters
{
public:
    // Fails, leaving `out` untouched, when the id is unknown, the index is at or past ArraySize,
    // or the stored type is not exactly float.
    bool getParameter(u16 id, u32 index, float& out) const { return getElement(id, index, ESPVT_FLOAT, out); }
    bool getParameter(u16 id, u32 index, core::vector2d<float>& out) const
    {
        return getElement(id, index, ESPVT_FLOAT2, out);
    }
    bool getParameter(u16 id, u32 index, core::vector4d<float>& out) const
    {
        return getElement(id, index, ESPVT_FLOAT4, out);
    }
    bool getParameter(u16 id, u32 index, SColor& out) const
    {
        return getElement(id, index, ESPVT_COLOR, out);
    }
    bool getParameter(u16 id, u32 index, SColorf& out) const
    {
        return getElement(id, index, ESPVT_COLORF, out);
    }
    // Any of the sampler value types is accepted, and a null stored pointer yields an empty
    // TexturePtr.
    bool getParameter(u16 id, u32 index, TexturePtr& out) const
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || !SShaderParameterTypeInspection::isSampler(def->ValueType)) return false;
        out = TexturePtr(values::load<ITexture*>(at(*def, index)));
        return true;
    }
    bool getParameter(u16 id, u32 index, LightPtr& out) const
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_LIGHT) return false;
        out = LightPtr(values::load<CLight*>(at(*def, index)));
        return true;
    }
    // Copies the identity when the element stores no matrix, so callers never see a null.
    bool getParameter(u16 id, u32 index, core::matrix4& out) const
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_FLOAT4X4) return false;
        out = values::matrixAt(at(*def, index));
        return true;
    }
    // Every element; a stride of 0 means one matrix after the other.
    bool getParameter(u16 id, core::matrix4* out, int stride) const
    {
        // The index is not checked here: the call writes ArraySize matrices, and `out` must have
        // room for all of them at the given byte stride.
        const SShaderParameterDef* def = self().getParameterDef(id);
        if (!def || def->ValueType != ESPVT_FLOAT4X4) return false;
        if (stride == 0) stride = static_cast<int>(sizeof(core::matrix4));
        for (u32 i = 0; i < def->ArraySize; ++i)
            *reinterpret_cast<core::matrix4*>(reinterpret_cast<u8*>(out) +
                                              static_cast<ptrdiff_t>(i) * stride) =
                values::matrixAt(at(*def, i));
        return true;
    }

    bool setParameter(u16 id, u32 index, const float& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_FLOAT) return false;
        u8* p = at(*def, index);
        // The comparison is exact, so any bit change marks the owner, and a NaN compares unequal
        // to itself and marks every time.
        if (values::load<float>(p) != v)
        {
            self().onParameterWrite();
            values::store(p, v);
        }
        return true;
    }
    // Marks the owner only when a component moves by more than 1e-6; the value is stored anyway.
    bool setParameter(u16 id, u32 index, const core::vector4d<float>& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_FLOAT4) return false;
        u8* p = at(*def, index);
        const core::vector4d<float> old = values::load<core::vector4d<float>>(p);
        if (differs(old.X, v.X) || differs(old.Y, v.Y) || differs(old.Z, v.Z) || differs(old.W, v.W))
            self().onParameterWrite();
        values::store(p, v);
        return true;
    }
    bool setParameter(u16 id, u32 index, const SColor& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_COLOR) return false;
        u8* p = at(*def, index);
        // The four colour bytes are compared raw, so any channel change counts, alpha included.
        if (std::memcmp(p, &v, 4) != 0)
        {
            self().onParameterWrite();
            values::store(p, v);
        }
        return true;
    }
    bool setParameter(u16 id, u32 index, const TexturePtr& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || !SShaderParameterTypeInspection::isSampler(def->ValueType)) return false;
        u8* p = at(*def, index);
        // Only pointer identity is compared: setting the texture that is already stored does
        // nothing, and setting an empty pointer stores null.
        if (values::load<ITexture*>(p) != v.get())
        {
            self().onParameterWrite();
            values::storeReference(p, v.get());
        }
        return true;
    }
    bool setParameter(u16 id, u32 index, const LightPtr& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_LIGHT) return false;
        u8* p = at(*def, index);
        if (values::load<CLight*>(p) != v.get())
        {
            self().onParameterWrite();
            values::storeReference(p, v.get());
        }
        return true;
    }
    bool setParameter(u16 id, u32 index, const core::matrix4& v)
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != ESPVT_FLOAT4X4) return false;
        // No comparison is made for matrices: every call marks the owner, and the identity
        // releases any stored copy.
        self().onParameterWrite();
        values::storeMatrix(at(*def, index), v);
        return true;
    }
    bool setParameter(u16 id, const float* source, int stride)
    {
        const SShaderParameterDef* def = self().getParameterDef(id);
        if (!def || def->ValueType != ESPVT_FLOAT) return false;
        self().onParameterWrite();
        // Marks the owner unconditionally. Because `same` is true, a stride of 0 copies ArraySize
        // packed floats in one memcpy.
        writeArray(*def, source, stride, true, [](u8* p, const float& v) { values::store(p, v); });
        return true;
    }
    // A stride of 0 means one matrix after the other.
    bool setParameter(u16 id, const core::matrix4* source, int stride)
    {
        const SShaderParameterDef* def = self().getParameterDef(id);
        if (!def || def->ValueType != ESPVT_FLOAT4X4) return false;
        self().onParameterWrite();
        if (stride == 0) stride = static_cast<int>(sizeof(core::matrix4));
        for (u32 i = 0; i < def->ArraySize; ++i)
            values::storeMatrix(at(*def, i),
                                *reinterpret_cast<const core::matrix4*>(reinterpret_cast<const u8*>(source) +
                                                                        static_cast<ptrdiff_t>(i) * stride));
        return true;
    }

    // Writes every element of the parameter from `source`, element i at source + i * stride
    // bytes, converting where the parameter's value type accepts T. A stride of 0 copies a packed
    // block, and only without a conversion.
    template <class T> bool setParameterCvt(u16 id, const T* source, int stride)
    {
        // Turns an unsupported T into a compile error instead of a silent false at run time.
        static_assert(SIsValidSetMaterialParamaterOverload<T>::value,
                      "no material parameter takes this type");
        const SShaderParameterDef* def = self().getParameterDef(id);
        if (!def) return false;
        const u32 vt = def->ValueType;
        if constexpr (std::is_same<T, int>::value || std::is_same<T, float>::value)
        {
            if (vt != ESPVT_INT && vt != ESPVT_FLOAT) return false;
            self().onParameterWrite();
            // `same` is true only when the source and the target are both int or both float. A
            // conversion truncates toward zero, so 2.7f stored into an int gives 2, and -2.7f
            // gives -2.
            const bool same = (vt == ESPVT_INT) == std::is_same<T, int>::value;
            if (vt == ESPVT_INT)
                writeArray(*def, source, stride, same,
                           [](u8* p, const T& v) { values::store(p, static_cast<s32>(v)); });
            else
                writeArray(*def, source, stride, same,
                           [](u8* p, const T& v) { values::store(p, static_cast<f32>(v)); });
        }
        else if constexpr (std::is_same<T, core::vector4d<int>>::value)
        {
            if (vt != ESPVT_INT4) return false;
            self().onParameterWrite();
            writeArray(*def, source, stride, true, [](u8* p, const T& v) { values::store(p, v); });
        }
        else if constexpr (std::is_same<T, TexturePtr>::value)
        {
            if (!SShaderParameterTypeInspection::isSampler(vt)) return false;
            self().onParameterWrite();
            // With a stride of 0 nothing is written, because copying TexturePtr bytes would bypass
            // reference counting. Each element instead goes through storeReference.
            if (stride != 0)
                for (u32 i = 0; i < def->ArraySize; ++i)
                    values::storeReference(at(*def, i), sourceAt(source, i, stride).get());
        }
        else
        {
            if (vt != ESPVT_FLOAT4 && vt != ESPVT_COLOR && vt != ESPVT_COLORF) return false;
            self().onParameterWrite();
            // The source type is inferred from T: SColor, SColorf, or otherwise the four-float
            // vector. It decides whether a plain copy is possible.
            const u32 sourceType = std::is_same<T, SColor>::value    ? ESPVT_COLOR
                                   : std::is_same<T, SColorf>::value ? ESPVT_COLORF
                                                                     : ESPVT_FLOAT4;
            // Any mix of colour, float colour and four-float vector is converted per element by
            // storeColorLike. Only matching types may use the packed stride-0 copy.
            writeArray(*def, source, stride, sourceType == vt,
                       [vt](u8* p, const T& v) { storeColorLike(p, vt, v); });
        }
        return true;
    }

    // The source holds elements of `type`.
    bool setParameterCvt(u16 id, E_SHADER_PARAMETER_VALUE_TYPE type, const void* source, int stride)
    {
        // `type` describes the source only. The overloads it forwards to check the target's value
        // type and return false on a mismatch.
        switch (type)
        {
        case ESPVT_INT:
            return setParameterCvt(id, static_cast<const int*>(source), stride);
        case ESPVT_INT4:
            return setParameterCvt(id, static_cast<const core::vector4d<int>*>(source), stride);
        case ESPVT_FLOAT:
            return setParameterCvt(id, static_cast<const float*>(source), stride);
        case ESPVT_FLOAT4:
            return setParameterCvt(id, static_cast<const core::vector4d<float>*>(source), stride);
        case ESPVT_COLOR:
            return setParameterCvt(id, static_cast<const SColor*>(source), stride);
        case ESPVT_COLORF:
            return setParameterCvt(id, static_cast<const SColorf*>(source), stride);
        // Matrices go to setParameter, which requires the target to be FLOAT4X4 and treats a
        // stride of 0 as packed matrices.
        case ESPVT_FLOAT4X4:
            return setParameter(id, static_cast<const core::matrix4*>(source), stride);
        case ESPVT_SAMPLER1D:
        case ESPVT_SAMPLER2D:
        case ESPVT_SAMPLER3D:
        case ESPVT_SAMPLER_CUBE:
            return setParameterCvt(id, static_cast<const TexturePtr*>(source), stride);
        // These two- and three-component types have no conversion. The target must have the same
        // type, and the bytes are copied element by element, or as one block for a stride of 0.
        case ESPVT_INT2:
        case ESPVT_INT3:
        case ESPVT_FLOAT2:
        case ESPVT_FLOAT3:
        {
            const SShaderParameterDef* def = self().getParameterDef(id);
            if (!def || def->ValueType != type) return false;
            self().onParameterWrite();
            const u32 size = values::elementSize(*def);
            const u8* s = static_cast<const u8*>(source);
            if (stride == 0)
                std::memcpy(at(*def, 0), s, static_cast<size_t>(size) * def->ArraySize);
            else
                for (u32 i = 0; i < def->ArraySize; ++i)
                    std::memcpy(at(*def, i), s + static_cast<ptrdiff_t>(i) * stride, size);
            return true;
        }
        case ESPVT_LIGHT:
        {
            const SShaderParameterDef* def = self().getParameterDef(id);
            if (!def || def->ValueType != ESPVT_LIGHT) return false;
            self().onParameterWrite();
            // As with textures, a stride of 0 writes no lights, since reference-counted pointers
            // cannot be copied as raw bytes.
            if (stride != 0)
                for (u32 i = 0; i < def->ArraySize; ++i)
                    values::storeReference(at(*def, i),
                                           sourceAt(static_cast<const LightPtr*>(source), i, stride).get());
            return true;
        }
        // Unknown types fail before onParameterWrite is called, so the owner is not marked.
        default:
            return false;
        }
    }

protected:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    Derived& self() { return static_cast<Derived&>(*this); }

    // The definition when the id and index are in range.
    const SShaderParameterDef* element(u16 id, u32 index) const
    {
        const SShaderParameterDef* def = self().getParameterDef(id);
        // Null both for an unknown id and for an index at or past ArraySize. The single-element
        // accessors rely on this for their bounds check.
        return def && index < def->ArraySize ? def : nullptr;
    }
    u8* at(const SShaderParameterDef& def, u32 index)
    {
        // No bounds check is made here. Callers pass either an index already checked by element()
        // or a loop counter below ArraySize.
        return self().getValues() + def.Offset + static_cast<size_t>(index) * values::elementSize(def);
    }
    const u8* at(const SShaderParameterDef& def, u32 index) const
    {
        return self().getValues() + def.Offset + static_cast<size_t>(index) * values::elementSize(def);
    }
    template <class T> bool getElement(u16 id, u32 index, u32 valueType, T& out) const
    {
        const SShaderParameterDef* def = element(id, index);
        if (!def || def->ValueType != valueType) return false;
        out = values::load<T>(at(*def, index));
        return true;
    }
    // Symmetric tolerance test: 1.0f against 1.0000005f gives 5e-7, which does not count as a
    // change. Any comparison with NaN is false, so a NaN is never reported as different.
    static bool differs(float a, float b) { return a - b > 1e-6f || b - a > 1e-6f; }
    template <class T> static const T& sourceAt(const T* source, u32 i, int stride)
    {
        return *reinterpret_cast<const T*>(reinterpret_cast<const u8*>(source) +
                                           static_cast<ptrdiff_t>(i) * stride);
    }
    template <class T, class Store>
    void writeArray(const SShaderParameterDef& def, const T* source, int stride, bool same, Store store)
    {
        // A stride of 0 means a packed source block. It is copied in one memcpy when no conversion
        // is needed and is otherwise ignored.
        if (stride == 0)
        {
            if (same)
                std::memcpy(at(def, 0), source,
                            static_cast<size_t>(values::elementSize(def)) * def.ArraySize);
            return;
        }
        for (u32 i = 0; i < def.ArraySize; ++i)
            store(at(def, i), sourceAt(source, i, stride));
    }
    // Worked values: 0.5 becomes 127.5 and then 127, 1.0 becomes 255, and 2.0 becomes 510, whose
    // low byte is 254. Values of 0 or less, and NaN, give 0.
    static u8 toColorByte(float v)
    {
        // Truncation to an unsigned integer, its low 8 bits; negative values give 0.
        const float scaled = v * 255.f;
        if (!(scaled > 0.f)) return 0;
        // Floats of 2^64 and above cannot be converted to u64, so this branch returns 0 before the
        // cast is reached.
        if (scaled >= 18446744073709551616.f) return 0; // beyond any integer: no low bits left
        return static_cast<u8>(static_cast<u64>(scaled) & 0xff);
    }
    // An SColor source is first scaled to 0..1 floats, so 255 becomes 1.0 and 128 becomes about
    // 0.502. It is stored unchanged when the target is also a colour. Float sources have their
    // first four floats copied as they lie in memory.
    template <class T> static void storeColorLike(u8* p, u32 valueType, const T& v)
    {
        float f[4];
        if constexpr (std::is_same<T, SColor>::value)
        {
            const float scale = 1.f / 255.f;
            f[0] = v.r * scale;
            f[1] = v.g * scale;
            f[2] = v.b * scale;
            f[3] = v.a * scale;
            if (valueType == ESPVT_COLOR)
            {
                values::store(p, v);
                return;
            }
        }
        else
        {
            std::memcpy(f, &v, sizeof(f));
        }
        if (valueType == ESPVT_COLOR)
        {
            // Each float is converted with the truncating toColorByte, and the bytes are written
            // in the order the floats were read.
            const u8 bytes[4] = {toColorByte(f[0]), toColorByte(f[1]), toColorByte(f[2]), toColorByte(f[3])};
            std::memcpy(p, bytes, 4);
        }
        else
            std::memcpy(p, f, sizeof(f));
    }
};
} // namespace detail
} // namespace video
} // namespace ostrel
