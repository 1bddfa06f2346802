/*
 * Tests S3DVertexComponentArrays, which describes vertex data as separate components, each with a
 * type, pointer, stride, scale and offset. The suites check the defaults, assign over interleaved
 * vertex records and over another component record, the float-only position accessor, the detail
 * helpers that pack selected components into one buffer, sphere-map texture coordinate generation
 * and the tex-gen name table. Pointer checks work by comparing addresses at byte offsets into
 * local buffers, so buffer contents matter only where values are read back.
 */
#include "ostrel/video/S3DVertex.h"
#include "ostrel/video/S3DVertexComponentArrays.h"
#include <cstring>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

TEST(VertexArrays, DefaultsDescribeOneValueSetPerComponent)
{
    // Default strides are those of one tightly packed value per component: three floats for
    // position and normal (12), two for a texture coordinate (8), four bytes of colour.
    S3DVertexComponentArrays a;
    EXPECT_EQ(a.Position.Type, EVAT_FLOAT);
    EXPECT_EQ(a.Position.Stride, 12u);
    EXPECT_EQ(a.Normal.Stride, 12u);
    EXPECT_EQ(a.TexCoord[0].Stride, 8u);
    EXPECT_EQ(a.TexCoord[1].Scale[2], 0.0f);
    EXPECT_EQ(a.Color.Type, EVAT_UBYTE);
    EXPECT_EQ(a.Color.Stride, 4u);
    EXPECT_EQ(a.ExtraB.Type, EVAT_FLOAT);
    EXPECT_EQ(a.ExtraC.Stride, 1u);
    EXPECT_EQ(a.Position.Pointer, nullptr);
}

TEST(VertexArrays, AssignInterleavedRecords)
{
    // Room for three records of the largest stride, 60; only addresses into it are compared,
    // nothing is read.
    unsigned char records[3 * 60] = {};
    struct Case
    {
        E_VERTEX_TYPE type;
        u32 stride;
        int secondTexOffset; // -1: none
    };
    // Per vertex type: record stride and where the second texture coordinate starts; for 2TCOORDS
    // it follows the first, 28 + 8 = 36, and tangent records have none.
    const Case cases[] = {{EVT_STANDARD, 36, 28}, {EVT_2TCOORDS, 44, 36}, {EVT_TANGENTS, 60, -1}};
    for (const Case& c : cases)
    {
        S3DVertexComponentArrays a;
        // Shows that assign rewrites pointers, strides and types but not the scale values.
        a.PositionScale[0] = 9.0f; // left alone by assign
        a.assign(records, c.type);
        EXPECT_EQ(a.Position.Pointer, records);
        EXPECT_EQ(a.Normal.Pointer, records + 12);
        EXPECT_EQ(a.Color.Pointer, records + 24);
        EXPECT_EQ(a.Color.Type, EVAT_UBYTE);
        EXPECT_EQ(a.TexCoord[0].Pointer, records + 28);
        EXPECT_EQ(a.TexCoord[1].Pointer, c.secondTexOffset < 0 ? nullptr : records + c.secondTexOffset);
        typedef const S3DVertexComponentArrays::SComponent* Comp;
        // Every component, including the Extra ones and an absent TexCoord[1], takes the record
        // stride.
        for (Comp comp : {Comp(&a.Position), Comp(&a.Normal), Comp(&a.TexCoord[0]), Comp(&a.TexCoord[1]),
                          Comp(&a.Color), Comp(&a.ExtraA), Comp(&a.ExtraB), Comp(&a.ExtraC)})
            EXPECT_EQ(comp->Stride, c.stride) << c.type;
        EXPECT_EQ(a.ExtraC.Type, EVAT_FLOAT);
        EXPECT_EQ(a.PositionScale[0], 9.0f);
    }
}

TEST(VertexArrays, AssignCopiesAComponentRecordAndIgnoresUnknownTypes)
{
    S3DVertexComponentArrays source;
    float positions[6] = {};
    // The third argument is the stride, as the copy's check of 6 shows.
    source.Position.set(EVAT_SHORT, positions, 6);
    source.TexCoord[1].Scale[1] = 0.25f;
    source.TexCoord[1].Offset[0] = -1.0f;
    source.PositionOffset[2] = 3.0f;
    source.ExtraWord = 77;

    S3DVertexComponentArrays copy;
    // With EVT_COMPONENT_ARRAYS the pointer is read as another component record and copied whole,
    // scales, offsets and ExtraWord included.
    copy.assign(&source, EVT_COMPONENT_ARRAYS);
    EXPECT_EQ(copy.Position.Type, static_cast<u32>(EVAT_SHORT));
    EXPECT_EQ(copy.Position.Pointer, positions);
    EXPECT_EQ(copy.Position.Stride, 6u);
    EXPECT_EQ(copy.TexCoord[1].Scale[1], 0.25f);
    EXPECT_EQ(copy.TexCoord[1].Offset[0], -1.0f);
    EXPECT_EQ(copy.PositionOffset[2], 3.0f);
    EXPECT_EQ(copy.ExtraWord, 77u);

    S3DVertexComponentArrays untouched;
    // An unknown vertex type leaves the record at its defaults, so Position stays null.
    untouched.assign(positions, static_cast<E_VERTEX_TYPE>(7));
    EXPECT_EQ(untouched.Position.Pointer, nullptr);
}

TEST(VertexArrays, PositionAccessorOnlyForFloatPositions)
{
    float data[6] = {1, 2, 3, 4, 5, 6};
    S3DVertexComponentArrays a;
    S3DVertexComponentArrays::SAccessorEx<core::vector3d, f32> acc;
    // A sentinel stride shows that a failed call leaves the accessor untouched.
    acc.Stride = 99;
    EXPECT_EQ(a.getPositionAccessor(acc), -1); // no positions
    a.Position.set(EVAT_SHORT, data, 6);
    // Short positions are refused just as missing ones are.
    EXPECT_EQ(a.getPositionAccessor(acc), -1);
    EXPECT_EQ(acc.Stride, 99u);
    // A stride of 12 bytes is three floats, so element 1 starts at data[3] and reads (4, 5, 6);
    // scale and offset come back as identity.
    a.Position.set(EVAT_FLOAT, data, 12);
    ASSERT_EQ(a.getPositionAccessor(acc), 0);
    EXPECT_EQ(acc.Scale, core::vector3df(1, 1, 1));
    EXPECT_EQ(acc.Offset, core::vector3df(0, 0, 0));
    EXPECT_EQ(acc[1], core::vector3df(4, 5, 6));
}

TEST(VertexArrays, PackedStridesAndPointers)
{
    struct Case
    {
        u32 mask;
        u32 stride;
        int normal, color, tex0, tex1; // byte offsets, -1 when not selected
    };
    // Packed strides add component sizes in a fixed order, position 12, normal 12, colour 4, tex0
    // 8, tex1 8, and offsets are running sums: colour with tex1 puts colour at 0, tex1 at 4,
    // stride 12.
    const Case cases[] = {
        {EVAM_POSITION, 12, -1, -1, -1, -1},
        {EVAM_POSITION | EVAM_NORMAL, 24, 12, -1, -1, -1},
        {EVAM_POSITION | EVAM_NORMAL | EVAM_COLOR | EVAM_TEXCOORD0, 36, 12, 24, 28, -1},
        {EVAM_COLOR | EVAM_TEXCOORD1, 12, -1, 0, -1, 4},
        {EVAM_POSITION | EVAM_TEXCOORD0 | EVAM_TEXCOORD1, 28, -1, -1, 12, 20},
    };
    // Left uninitialised because only pointer values are checked.
    unsigned char buffer[64];
    for (const Case& c : cases)
    {
        S3DVertexComponentArrays a;
        const u32 stride = detail::getStrides(c.mask, a);
        EXPECT_EQ(stride, c.stride) << c.mask;
        detail::assignPointers(buffer, stride, c.mask, a);
        if (c.mask & EVAM_POSITION)
        {
            EXPECT_EQ(a.Position.Pointer, buffer);
            EXPECT_EQ(a.Position.Stride, stride);
        }
        if (c.normal >= 0)
        {
            EXPECT_EQ(a.Normal.Pointer, buffer + c.normal) << c.mask;
            EXPECT_EQ(a.Normal.Stride, stride);
        }
        if (c.color >= 0)
        {
            EXPECT_EQ(a.Color.Pointer, buffer + c.color) << c.mask;
        }
        if (c.tex0 >= 0)
        {
            EXPECT_EQ(a.TexCoord[0].Pointer, buffer + c.tex0) << c.mask;
        }
        if (c.tex1 >= 0)
        {
            EXPECT_EQ(a.TexCoord[1].Pointer, buffer + c.tex1) << c.mask;
            EXPECT_EQ(a.TexCoord[1].Stride, stride);
        }
    }
}

TEST(VertexArrays, SimpleSphereMapByOrientation)
{
    struct Case
    {
        core::vector3df normal;
        E_ORTHO_ORIENTATION orientation;
        core::vector2df uv;
    };
    // Identity matrix cases: a normal along z lands on the centre (0.5, 0.5), one along x reaches
    // u = 1 at EOO_0, and other orientations rotate where the same normal lands.
    const Case cases[] = {
        {{0, 0, 1}, EOO_0, {0.5f, 0.5f}},   {{1, 0, 0}, EOO_0, {1.0f, 0.5f}},
        {{1, 0, 0}, EOO_90, {0.5f, 0.0f}},  {{0, 1, 0}, EOO_180, {0.5f, 0.0f}},
        {{0, 1, 0}, EOO_270, {1.0f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        core::vector2df out(-1, -1);
        // One vertex (range 0 to 1), normal stride 12, output stride 8, the flag true and the
        // case's orientation.
        computeSimpleSphereMapTexCoords(core::IdentityMatrix, 0, 1, &c.normal, 12, &out, 8, true,
                                        c.orientation);
        EXPECT_EQ(out, c.uv) << c.orientation;
    }

    // Normalising applies only when asked: a long normal then lands on the unit sphere.
    core::vector3df longNormal(0, 0, 4);
    core::vector2df out;
    computeSimpleSphereMapTexCoords(core::IdentityMatrix, 0, 1, &longNormal, 12, &out, 8, false, EOO_0);
    // The z component alone does not move the result, so the unnormalised (0, 0, 4) still lands on
    // the centre.
    EXPECT_EQ(out, core::vector2df(0.5f, 0.5f));
    longNormal.set(4, 0, 0);
    computeSimpleSphereMapTexCoords(core::IdentityMatrix, 0, 1, &longNormal, 12, &out, 8, false, EOO_0);
    // With the flag false the normal is used as given: x = 4 gives u = 0.5 + 4 × 0.5 = 2.5.
    EXPECT_EQ(out, core::vector2df(2.5f, 0.5f));
}

TEST(VertexArrays, SphereMapReflectsTheEyeVector)
{
    // Interleaved position + normal records, stride 24; the output stride skips a float.
    struct Rec
    {
        core::vector3df pos, normal;
    } recs[2] = {{{0, 0, -1}, {0, 0, 1}}, {{0, 0, -1}, {0, 0, 1}}};
    float out[6] = {-1, -1, -7, -1, -1, -7};
    computeSphereMapTexCoords(core::IdentityMatrix, nullptr, 0, 2, &recs[0].pos, 24, &recs[0].normal, 24,
                              reinterpret_cast<core::vector2df*>(out), 12, EOO_0);
    // e = (0,0,-1), n = (0,0,1): r = (0,0,1), k = 0.25, (u, v) = (0.5, 0.5).
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.5f);
    // The output stride of 12 skips this float, so it keeps its -7 sentinel.
    EXPECT_EQ(out[2], -7.0f);
    // The second vertex's u sits three floats in.
    EXPECT_EQ(out[3], 0.5f);

    float untouched[2] = {-1, -1};
    // An empty range, start 3 to end 3, writes nothing.
    computeSphereMapTexCoords(core::IdentityMatrix, nullptr, 3, 3, &recs[0].pos, 24, &recs[0].normal, 24,
                              reinterpret_cast<core::vector2df*>(untouched), 8, EOO_0);
    EXPECT_EQ(untouched[0], -1.0f);
}

TEST(VertexArrays, TexGenNames)
{
    // The null pointer only selects the overload for E_TEX_GEN_TYPE; the table is indexed by enum
    // value.
    const char* const* names = getStringsInternal(static_cast<E_TEX_GEN_TYPE*>(nullptr));
    EXPECT_STREQ(names[ETGT_NONE], "None");
    EXPECT_STREQ(names[ETGT_SPHERE_MAP], "Sphere Map");
    EXPECT_STREQ(names[ETGT_SIMPLE_SPHERE_MAP], "Simple Sphere Map");
    // Three names followed by a null terminator.
    EXPECT_EQ(names[3], nullptr);
}

TEST(VertexArrays, AssignOverRealRecordsReadsTheirFields)
{
    // v[0] keeps default values; only v[1] is checked, reached by adding one stride to each
    // component pointer.
    S3DVertex2TCoords v[2];
    v[1] = S3DVertex2TCoords(core::vector3df(1, 2, 3), core::vector3df(0, 1, 0), SColor(255, 10, 20, 30),
                             core::vector2df(0.25f, 0.5f), core::vector2df(0.75f, 1.0f));
    S3DVertexComponentArrays a;
    a.assign(v, EVT_2TCOORDS);
    const unsigned char* second = static_cast<const unsigned char*>(a.Position.Pointer) + a.Position.Stride;
    EXPECT_EQ(*reinterpret_cast<const core::vector3df*>(second), v[1].Pos);
    const unsigned char* color = static_cast<const unsigned char*>(a.Color.Pointer) + a.Color.Stride;
    // Alpha was given first to SColor but is not the first byte in memory.
    EXPECT_EQ(color[0], 10); // red first in memory
    const unsigned char* tc1 =
        static_cast<const unsigned char*>(a.TexCoord[1].Pointer) + a.TexCoord[1].Stride;
    EXPECT_EQ(*reinterpret_cast<const core::vector2df*>(tc1), v[1].TCoords2);
}
