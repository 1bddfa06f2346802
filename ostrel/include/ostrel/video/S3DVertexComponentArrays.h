#pragma once
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/vector2d.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/video/EOrthoOrientation.h"
#include "ostrel/video/ETexGenType.h"

namespace ostrel
{
namespace video
{
// Layouts of the interleaved vertex records of mesh buffers.
enum E_VERTEX_TYPE
{
    EVT_STANDARD = 0,        // S3DVertex, 36 bytes
    EVT_2TCOORDS = 1,        // S3DVertex2TCoords, 44 bytes
    EVT_TANGENTS = 2,        // S3DVertexTangents, 60 bytes
    EVT_COMPONENT_ARRAYS = 3 // the pointer already points at an S3DVertexComponentArrays
};

// Byte offsets and sizes of the interleaved records (colour is 4 bytes).
const u32 VERTEX_POSITION_OFFSET = 0;
const u32 VERTEX_NORMAL_OFFSET = 12;
const u32 VERTEX_COLOR_OFFSET = 24;
const u32 VERTEX_TCOORDS_OFFSET = 28;
const u32 VERTEX_TCOORDS2_OFFSET = 36;
const u32 VERTEX_TANGENT_OFFSET = 36;
const u32 VERTEX_BINORMAL_OFFSET = 48;
const u32 STANDARD_VERTEX_SIZE = 36;
const u32 TWO_TCOORDS_VERTEX_SIZE = 44;
const u32 TANGENTS_VERTEX_SIZE = 60;

// Record size of an interleaved type, 0 for any other value.
inline u32 getVertexPitchFromType(E_VERTEX_TYPE type)
{
    switch (type)
    {
    case EVT_STANDARD:
        return STANDARD_VERTEX_SIZE;
    case EVT_2TCOORDS:
        return TWO_TCOORDS_VERTEX_SIZE;
    case EVT_TANGENTS:
        return TANGENTS_VERTEX_SIZE;
    default:
        return 0;
    }
}

// Value type of one vertex component.
enum E_VERTEX_ATTRIBUTE_TYPE
{
    EVAT_BYTE = 0,
    EVAT_UBYTE = 1,
    EVAT_SHORT = 2,
    EVAT_USHORT = 3,
    EVAT_INT = 4,
    EVAT_UINT = 5,
    EVAT_FLOAT = 6
};

// Component mask of vertex streams.
enum E_VERTEX_ATTRIBUTE_MASK
{
    EVAM_POSITION = 1u << 0,
    EVAM_TEXCOORD0 = 1u << 1,
    EVAM_TEXCOORD1 = 1u << 2,
    EVAM_NORMAL = 1u << 17,
    EVAM_COLOR = 1u << 18
};
// Bit of texture-coordinate set `set` (0 to 7; the record holds two).
inline u32 texCoordMaskBit(u32 set)
{
    return 1u << (1 + set);
}
const u32 MAX_TEXCOORD_SETS = 2;

// For each vertex component: where the values are, how far apart (bytes) and of which type.
struct S3DVertexComponentArrays
{
    struct SComponent
    {
        u32 Type; // E_VERTEX_ATTRIBUTE_TYPE
        void* Pointer;
        u32 Stride;

        void set(u32 type, void* pointer, u32 stride)
        {
            Type = type;
            Pointer = pointer;
            Stride = stride;
        }
    };
    // Decoded value = Offset + stored value * Scale when the type is not float (first two entries used).
    struct STexCoordComponent : SComponent
    {
        f32 Scale[3];
        f32 Offset[3];
    };

    template <template <class> class V, class T> struct SAccessorEx
    {
        u32 Type;
        u32 Stride;
        void* Pointer;
        V<T> Scale;
        V<T> Offset;

        // Value of vertex `index` (float components only).
        V<T>& operator[](u32 index) const
        {
            return *reinterpret_cast<V<T>*>(static_cast<unsigned char*>(Pointer) + index * Stride);
        }
    };

    S3DVertexComponentArrays();

    // Points the components at interleaved records of `type`; type 3 copies the record that
    // `vertices` points at; other types change nothing.
    void assign(void* vertices, E_VERTEX_TYPE type);

    // 0 and a float accessor of the positions; -1 (out untouched) when they are missing or not float.
    int getPositionAccessor(SAccessorEx<core::vector3d, f32>& out) const;

    SComponent Position;
    SComponent Normal;
    STexCoordComponent TexCoord[MAX_TEXCOORD_SETS];
    SComponent Color;
    SComponent ExtraA;
    u32 ExtraWord;
    SComponent ExtraB;
    SComponent ExtraC;
    f32 PositionScale[3];
    f32 PositionOffset[3];
};

namespace detail
{
// Packed layout of the components in `mask` (position, normal, colour, then texture sets): each
// component's byte offset goes into its pointer field; returns the stride of one vertex.
u32 getStrides(u32 mask, S3DVertexComponentArrays& arrays);
// Turns the offsets that getStrides stored into pointers into the packed buffer at `base`.
void assignPointers(unsigned char* base, u32 stride, u32 mask, S3DVertexComponentArrays& arrays);
} // namespace detail

// Sphere-map texture coordinates of vertices first to end - 1 (pointers start at vertex `first`).
void computeSphereMapTexCoords(const core::CMatrix4<f32>& modelView, const core::CMatrix4<f32>* normalMatrix,
                               u32 first, u32 end, const core::vector3d<f32>* positions, u32 positionStride,
                               const core::vector3d<f32>* normals, u32 normalStride, core::vector2d<f32>* out,
                               u32 outStride, E_ORTHO_ORIENTATION orientation);
// Texture coordinates straight from the transformed normals.
void computeSimpleSphereMapTexCoords(const core::CMatrix4<f32>& matrix, u32 first, u32 end,
                                     const core::vector3d<f32>* normals, u32 normalStride,
                                     core::vector2d<f32>* out, u32 outStride, bool normalize,
                                     E_ORTHO_ORIENTATION orientation);
} // namespace video
} // namespace ostrel
