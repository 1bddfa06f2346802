/*
 * Describes vertex data as separate strided component streams (position, normal, texture
 * coordinate sets, colour and three extra streams) and fills them from packed vertex types, from
 * an interleaved buffer laid out by a component mask, or by copying another description.
 * getStrides and assignPointers are a pair: the first computes the interleaved stride and stores
 * each component's byte offset in its pointer field, and the second, given the allocated base,
 * turns those offsets into real pointers. The sphere-map functions write generated texture
 * coordinates through strided pointers, turned to the screen orientation.
 */
#include "ostrel/video/S3DVertexComponentArrays.h"
#include <cmath>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// The null entry ends the name list that the attribute enum code walks.
const char* const TexGenTypeNames[] = {"None", "Sphere Map", "Simple Sphere Map", nullptr};

// The stride is in bytes, so the step goes through an unsigned char pointer whatever T is.
template <class T> const T* advance(const T* p, u32 stride)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(p) + stride);
}
template <class T> T* advance(T* p, u32 stride)
{
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(p) + stride);
}

void writeOriented(core::vector2d<f32>& out, f32 a, f32 b, E_ORTHO_ORIENTATION orientation)
{
    // The inputs are offsets from the texture centre, and each turn rotates them about (0.5, 0.5).
    // For example, a = 0.5 and b = 0 give (1, 0.5) unturned and (0.5, 0) at EOO_90.
    switch (orientation)
    {
    case EOO_90:
        out.set(0.5f + b, 0.5f - a);
        break;
    case EOO_180:
        out.set(0.5f + a, 0.5f - b);
        break;
    case EOO_270:
        out.set(0.5f + b, 0.5f + a);
        break;
    default:
        out.set(0.5f + a, 0.5f + b);
        break;
    }
}
} // namespace

const char* const* getStringsInternal(E_TEX_GEN_TYPE*)
{
    return TexGenTypeNames;
}

S3DVertexComponentArrays::S3DVertexComponentArrays() : ExtraWord(0)
{
    // The default strides are tightly packed: 12 for three floats, 8 for two, 4 for four bytes of
    // colour.
    Position.set(EVAT_FLOAT, nullptr, 12);
    Normal.set(EVAT_FLOAT, nullptr, 12);
    for (u32 i = 0; i < MAX_TEXCOORD_SETS; ++i)
    {
        TexCoord[i].set(EVAT_FLOAT, nullptr, 8);
        for (int j = 0; j < 3; ++j)
            TexCoord[i].Scale[j] = TexCoord[i].Offset[j] = 0.0f;
    }
    Color.set(EVAT_UBYTE, nullptr, 4);
    ExtraA.set(EVAT_UBYTE, nullptr, 4);
    ExtraB.set(EVAT_FLOAT, nullptr, 4);
    ExtraC.set(EVAT_UBYTE, nullptr, 1);
    for (int j = 0; j < 3; ++j)
        PositionScale[j] = PositionOffset[j] = 0.0f;
}

void S3DVertexComponentArrays::assign(void* vertices, E_VERTEX_TYPE type)
{
    if (type == EVT_COMPONENT_ARRAYS)
    {
        // A null pointer or the object itself leaves the description as it is.
        if (vertices && vertices != this) *this = *static_cast<const S3DVertexComponentArrays*>(vertices);
        return;
    }
    const u32 s = getVertexPitchFromType(type);
    // A type with no known pitch leaves every stream unchanged.
    if (!s) return;
    unsigned char* v = static_cast<unsigned char*>(vertices);
    Position.set(EVAT_FLOAT, v + VERTEX_POSITION_OFFSET, s);
    Normal.set(EVAT_FLOAT, v + VERTEX_NORMAL_OFFSET, s);
    TexCoord[0].set(EVAT_FLOAT, v + VERTEX_TCOORDS_OFFSET, s);
    Color.set(EVAT_UBYTE, v + VERTEX_COLOR_OFFSET, s);
    switch (type)
    {
    case EVT_STANDARD:
        // A standard vertex has one coordinate set, so the second set reads the same data as the
        // first.
        TexCoord[1].set(EVAT_FLOAT, v + VERTEX_TCOORDS_OFFSET, s);
        break;
    case EVT_2TCOORDS:
        TexCoord[1].set(EVAT_FLOAT, v + VERTEX_TCOORDS2_OFFSET, s);
        break;
    default:
        TexCoord[1].set(EVAT_FLOAT, nullptr, s);
        break;
    }
    ExtraA.set(EVAT_UBYTE, nullptr, s);
    ExtraWord = 0;
    ExtraB.set(EVAT_FLOAT, nullptr, s);
    ExtraC.set(EVAT_FLOAT, nullptr, s);
}

int S3DVertexComponentArrays::getPositionAccessor(SAccessorEx<core::vector3d, f32>& out) const
{
    // -1 means there is no float position stream; otherwise the accessor is the stream with
    // identity scale and zero offset.
    if (!Position.Pointer || Position.Type != EVAT_FLOAT) return -1;
    out.Type = EVAT_FLOAT;
    out.Stride = Position.Stride;
    out.Pointer = Position.Pointer;
    out.Scale.set(1.0f, 1.0f, 1.0f);
    out.Offset.set(0.0f, 0.0f, 0.0f);
    return 0;
}

namespace detail
{
namespace
{
// Offsets are kept in the pointer fields between getStrides and assignPointers.
void* offsetAsPointer(u32 offset)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
}
uintptr_t pointerAsOffset(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

u32 getStrides(u32 mask, S3DVertexComponentArrays& arrays)
{
    // The position-only and position-plus-normal layouts set their strides here and leave the
    // pointers, which assignPointers sets from fixed offsets.
    if (mask == EVAM_POSITION)
    {
        arrays.Position.Stride = 12;
        return 12;
    }
    if (mask == (EVAM_POSITION | EVAM_NORMAL))
    {
        arrays.Position.Stride = 24;
        arrays.Normal.Stride = 24;
        return 24;
    }
    // The general layout is position, normal, colour, then the texture sets in order. Position,
    // colour and set 0 give offsets 0, 12 and 16 and a stride of 24. The pointer fields hold
    // offsets until assignPointers runs, and the strides are set only there.
    u32 offset = (mask & EVAM_POSITION) ? 12 : 0;
    if (mask & EVAM_NORMAL)
    {
        arrays.Normal.Pointer = offsetAsPointer(offset);
        offset += 12;
    }
    if (mask & EVAM_COLOR)
    {
        arrays.Color.Pointer = offsetAsPointer(offset);
        offset += 4;
    }
    for (u32 set = 0; set < MAX_TEXCOORD_SETS; ++set)
    {
        if (mask & texCoordMaskBit(set))
        {
            arrays.TexCoord[set].Pointer = offsetAsPointer(offset);
            offset += 8;
        }
    }
    return offset;
}

void assignPointers(unsigned char* base, u32 stride, u32 mask, S3DVertexComponentArrays& arrays)
{
    // The mask and stride must be the ones given to and returned by getStrides, or the stored
    // offsets do not match.
    if (mask == EVAM_POSITION)
    {
        arrays.Position.Pointer = base;
        return;
    }
    if (mask == (EVAM_POSITION | EVAM_NORMAL))
    {
        arrays.Position.Pointer = base;
        arrays.Normal.Pointer = base + 12;
        return;
    }
    if (mask & EVAM_POSITION)
    {
        arrays.Position.Pointer = base;
        arrays.Position.Stride = stride;
    }
    if (mask & EVAM_NORMAL)
    {
        // The offset that getStrides stored in the pointer field is added to the base.
        arrays.Normal.Pointer = base + pointerAsOffset(arrays.Normal.Pointer);
        arrays.Normal.Stride = stride;
    }
    if (mask & EVAM_COLOR)
    {
        arrays.Color.Pointer = base + pointerAsOffset(arrays.Color.Pointer);
        arrays.Color.Stride = stride;
    }
    for (u32 set = 0; set < MAX_TEXCOORD_SETS; ++set)
    {
        if (mask & texCoordMaskBit(set))
        {
            arrays.TexCoord[set].Pointer = base + pointerAsOffset(arrays.TexCoord[set].Pointer);
            arrays.TexCoord[set].Stride = stride;
        }
    }
}
} // namespace detail

void computeSphereMapTexCoords(const core::CMatrix4<f32>& modelView, const core::CMatrix4<f32>* normalMatrix,
                               u32 first, u32 end, const core::vector3d<f32>* positions, u32 positionStride,
                               const core::vector3d<f32>* normals, u32 normalStride, core::vector2d<f32>* out,
                               u32 outStride, E_ORTHO_ORIENTATION orientation)
{
    const f32* m = modelView.pointer();
    // Without a normal matrix the model-view's upper 3x3 transforms the normals, and they are not
    // renormalised.
    const f32* nm = normalMatrix ? normalMatrix->pointer() : m;
    // first and end set only the count; the pointers must already address element first.
    for (u32 i = first; i < end; ++i)
    {
        const core::vector3d<f32>& p = *positions;
        // The matrix is column-major, with m[12] to m[14] as the translation; the normalised
        // eye-space position serves as the view direction.
        core::vector3d<f32> e(p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12],
                              p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13],
                              p.X * m[2] + p.Y * m[6] + p.Z * m[10] + m[14]);
        if (e.getLengthSQ() != 0.0f) e.normalize();

        const core::vector3d<f32>& q = *normals;
        core::vector3d<f32> n(q.X * nm[0] + q.Y * nm[4] + q.Z * nm[8],
                              q.X * nm[1] + q.Y * nm[5] + q.Z * nm[9],
                              q.X * nm[2] + q.Y * nm[6] + q.Z * nm[10]);
        if (normalMatrix && n.getLengthSQ() != 0.0f) n.normalize();

        // The view direction is reflected about the normal: r = e - 2(e·n)n.
        const core::vector3d<f32> r = e - n * (2.0f * e.dotProduct(n));
        // The standard sphere-map scale: r = (0, 0, 1) gives k = 0.5 / 2 = 0.25 and maps to the
        // texture centre (0.5, 0.5).
        const f32 k = 0.5f / std::sqrt(r.X * r.X + r.Y * r.Y + (r.Z + 1.0f) * (r.Z + 1.0f));
        writeOriented(*out, r.X * k, r.Y * k, orientation);

        positions = advance(positions, positionStride);
        normals = advance(normals, normalStride);
        out = advance(out, outStride);
    }
}

void computeSimpleSphereMapTexCoords(const core::CMatrix4<f32>& matrix, u32 first, u32 end,
                                     const core::vector3d<f32>* normals, u32 normalStride,
                                     core::vector2d<f32>* out, u32 outStride, bool normalize,
                                     E_ORTHO_ORIENTATION orientation)
{
    const f32* m = matrix.pointer();
    for (u32 i = first; i < end; ++i)
    {
        const core::vector3d<f32>& q = *normals;
        core::vector3d<f32> n(q.X * m[0] + q.Y * m[4] + q.Z * m[8], q.X * m[1] + q.Y * m[5] + q.Z * m[9],
                              q.X * m[2] + q.Y * m[6] + q.Z * m[10]);
        // A zero-length normal is left unscaled to avoid dividing by zero.
        if (normalize)
        {
            const f32 lengthSQ = n.getLengthSQ();
            if (lengthSQ != 0.0f) n /= std::sqrt(lengthSQ);
        }
        // The normal's x and y map straight into texture space; n = (1, 0, 0) gives (1, 0.5) with
        // no turn.
        writeOriented(*out, 0.5f * n.X, 0.5f * n.Y, orientation);

        normals = advance(normals, normalStride);
        out = advance(out, outStride);
    }
}
} // namespace video
} // namespace ostrel
