/*
 * Defines the three interleaved vertex records that mesh buffers store. The tangent and
 * two-texture-set records extend the standard one by appending fields after its 36 bytes. Equality
 * compares every field, including the colour's four bytes. The closing static_asserts pin sizes
 * and offsets to the constants that S3DVertexComponentArrays uses to address records by byte
 * offset.
 */
#pragma once
#include "ostrel/core/vector2d.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/video/S3DVertexComponentArrays.h"
#include "ostrel/video/SColor.h"
#include <cstddef>

namespace ostrel
{
namespace video
{
// Interleaved vertex record of mesh buffers: 36 bytes with no padding.
struct S3DVertex
{
    S3DVertex() {}
    S3DVertex(f32 x, f32 y, f32 z, f32 nx, f32 ny, f32 nz, SColor c, f32 tu, f32 tv)
        : Pos(x, y, z), Normal(nx, ny, nz), Color(c), TCoords(tu, tv)
    {
    }
    S3DVertex(const core::vector3df& pos, const core::vector3df& normal, SColor color,
              const core::vector2df& tcoords)
        : Pos(pos), Normal(normal), Color(color), TCoords(tcoords)
    {
    }

    bool operator==(const S3DVertex& o) const
    {
        // The colour is compared as its packed 32-bit number, so all four bytes, alpha included,
        // must match.
        return Pos == o.Pos && Normal == o.Normal && Color.toA8R8G8B8() == o.Color.toA8R8G8B8() &&
               TCoords == o.TCoords;
    }
    bool operator!=(const S3DVertex& o) const { return !(*this == o); }

    core::vector3df Pos;
    core::vector3df Normal;
    SColor Color;
    core::vector2df TCoords;
};

// A vertex with a second set of texture coordinates: 44 bytes.
struct S3DVertex2TCoords : public S3DVertex
{
    S3DVertex2TCoords() {}
    S3DVertex2TCoords(const core::vector3df& pos, const core::vector3df& normal, SColor color,
                      const core::vector2df& tcoords, const core::vector2df& tcoords2)
        : S3DVertex(pos, normal, color, tcoords), TCoords2(tcoords2)
    {
    }
    bool operator==(const S3DVertex2TCoords& o) const
    {
        return S3DVertex::operator==(o) && TCoords2 == o.TCoords2;
    }

    // Sits right after the 36-byte base, at VERTEX_TCOORDS2_OFFSET (36); only the total of 44 is
    // asserted below.
    core::vector2df TCoords2;
};

// A vertex with tangent and binormal: 60 bytes.
struct S3DVertexTangents : public S3DVertex
{
    S3DVertexTangents() {}
    S3DVertexTangents(const core::vector3df& pos, const core::vector3df& normal, SColor color,
                      const core::vector2df& tcoords, const core::vector3df& tangent,
                      const core::vector3df& binormal)
        : S3DVertex(pos, normal, color, tcoords), Tangent(tangent), Binormal(binormal)
    {
    }
    bool operator==(const S3DVertexTangents& o) const
    {
        return S3DVertex::operator==(o) && Tangent == o.Tangent && Binormal == o.Binormal;
    }

    // Tangent starts at byte 36 and Binormal at 48 (VERTEX_BINORMAL_OFFSET), giving 36 + 12 + 12 =
    // 60.
    core::vector3df Tangent;
    core::vector3df Binormal;
};

// The component arrays address these records by byte offset; keep the layouts in step.
static_assert(sizeof(SColor) == 4, "vertex colour must be 4 bytes");
// Standard record: 12 (position) + 12 (normal) + 4 (colour) + 8 (texture coordinates) = 36.
static_assert(sizeof(S3DVertex) == STANDARD_VERTEX_SIZE, "S3DVertex layout");
static_assert(sizeof(S3DVertex2TCoords) == TWO_TCOORDS_VERTEX_SIZE, "S3DVertex2TCoords layout");
static_assert(sizeof(S3DVertexTangents) == TANGENTS_VERTEX_SIZE, "S3DVertexTangents layout");
// Offsets follow from that order: normal after 12 position bytes, colour at 24, texture
// coordinates at 28.
static_assert(offsetof(S3DVertex, Normal) == VERTEX_NORMAL_OFFSET, "normal offset");
static_assert(offsetof(S3DVertex, Color) == VERTEX_COLOR_OFFSET, "colour offset");
static_assert(offsetof(S3DVertex, TCoords) == VERTEX_TCOORDS_OFFSET, "texture coordinate offset");
} // namespace video
} // namespace ostrel
