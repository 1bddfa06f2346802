/*
 * Builds meshes in code: cones, cylinders, arrows, spheres, hill planes, cubes and heightmap
 * terrain, each filled into standard vertices with 16-bit indices. Single shapes go through
 * finish, which wraps one buffer in a CMesh and computes its box, while arrows and terrain gather
 * several buffers in one mesh. The helpers in the anonymous namespace make vertices, append
 * triangles, normalise vectors and write flat face normals. The rest copies meshes buffer by
 * buffer, choosing the vertex struct by type, and recomputes normals either flat or smoothed,
 * optionally weighted by corner angle.
 */
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <cstdio>

namespace ostrel
{
namespace scene
{
namespace
{
const f32 kTwoPi = 6.2831855f;
const f32 kPi = 3.1415927f;
const video::SColor kWhite(255, 255, 255, 255);

core::vector3df unitOrZero(core::vector3df v)
{
    // A zero vector is returned unchanged, so degenerate triangles get a zero normal rather than a
    // division by zero; the root is taken in double precision.
    const f32 sq = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    if (sq == 0.f) return v;
    const f32 inv = static_cast<f32>(1.0 / std::sqrt(static_cast<f64>(sq)));
    return core::vector3df(v.X * inv, v.Y * inv, v.Z * inv);
}

// The engine's cross product of (B - A) with (C - A), scaled to unit length.
core::vector3df faceNormal(const core::vector3df& A, const core::vector3df& B, const core::vector3df& C)
{
    const core::vector3df a = B - A;
    const core::vector3df b = C - A;
    // Example: A at the origin, B = (1,0,0) and C = (0,1,0) give (0, 0, -1).
    return unitOrZero(core::vector3df(a.Z * b.Y - a.Y * b.Z, a.X * b.Z - a.Z * b.X, a.Y * b.X - a.X * b.Y));
}

video::S3DVertex vertex(const core::vector3df& pos, const core::vector3df& normal, video::SColor colour,
                        f32 u = 0.f, f32 v = 0.f)
{
    return video::S3DVertex(pos, normal, colour, core::vector2df(u, v));
}

void addTriangle(SMeshBuffer& b, u32 a, u32 c, u32 d)
{
    // Indices are cast to 16 bits, so every index a buffer uses must stay below 65536.
    b.Indices.push_back(static_cast<u16>(a));
    b.Indices.push_back(static_cast<u16>(c));
    b.Indices.push_back(static_cast<u16>(d));
}

// Face normals written to the three corners of every triangle, later triangles winning.
void flatNormals(IMeshBuffer& b)
{
    // Indices are read as u16, and a trailing group of fewer than three indices is skipped by the
    // loop bound.
    const u16* idx = static_cast<const u16*>(static_cast<const IMeshBuffer&>(b).getIndices());
    const u32 count = b.getIndexCount();
    for (u32 i = 0; i + 2 < count; i += 3)
    {
        const core::vector3df n =
            faceNormal(b.getPosition(idx[i]), b.getPosition(idx[i + 1]), b.getPosition(idx[i + 2]));
        b.getNormal(idx[i]) = n;
        b.getNormal(idx[i + 1]) = n;
        b.getNormal(idx[i + 2]) = n;
    }
}

boost::intrusive_ptr<IMesh> finish(const boost::intrusive_ptr<SMeshBuffer>& buffer,
                                   const boost::intrusive_ptr<video::CMaterial>& material = nullptr)
{
    // The material defaults to none; the box is recalculated after the buffer is added so it
    // covers the new vertices.
    boost::intrusive_ptr<CMesh> mesh(new CMesh);
    mesh->addMeshBuffer(buffer, material);
    mesh->recalculateBoundingBox();
    return mesh;
}
} // namespace

boost::intrusive_ptr<IMesh> createConeMesh(f32 radius, f32 length, u32 tessellation,
                                           const video::SColor& colorTop, const video::SColor& colorBottom,
                                           f32 oblique)
{
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    const u32 t = tessellation;
    const f32 step = kTwoPi / static_cast<f32>(t);
    // Each step adds two ring vertices half a step apart, giving 2t in all; with t = 4 they sit 45
    // degrees apart at indices 0 to 7, the tip is 8 and the base centre 9.
    for (u32 i = 0; i < t; ++i)
    {
        const f32 angle = static_cast<f32>(i) * step;
        for (f32 a : {angle, angle + step / 2.f})
        {
            const core::vector3df p(std::cos(a) * radius, 0.f, std::sin(a) * radius);
            // Ring normals point straight out horizontally, without the slope of the cone's side.
            b->Vertices.push_back(vertex(p, unitOrZero(core::vector3df(p.X, 0.f, p.Z)), colorTop));
        }
    }
    const u32 tip = 2 * t;
    const u32 base = 2 * t + 1;
    // The tip is shifted along X by oblique, leaning the cone; the base centre stays at the
    // origin.
    b->Vertices.push_back(vertex(core::vector3df(oblique, length, 0), core::vector3df(0, 1, 0), colorTop));
    b->Vertices.push_back(vertex(core::vector3df(0, 0, 0), core::vector3df(0, -1, 0), colorBottom));
    // Side fan from each ring vertex to the tip, closed from 2t - 1 back to 0; the second fan
    // covers the base around its centre the same way.
    for (u32 i = 0; i + 1 < 2 * t; ++i)
        addTriangle(*b, i, tip, i + 1);
    addTriangle(*b, 2 * t - 1, tip, 0);
    for (u32 i = 0; i + 1 < 2 * t; ++i)
        addTriangle(*b, base, i, i + 1);
    addTriangle(*b, base, 2 * t - 1, 0);
    return finish(b);
}

boost::intrusive_ptr<IMesh> createCylinderMesh(f32 radius, f32 length, u32 tessellation,
                                               const video::SColor& color, bool closeTop, f32 oblique)
{
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    const u32 t = tessellation;
    const f32 rec = 1.f / static_cast<f32>(t);
    const f32 step = kTwoPi * rec;
    f32 u = 0.f;
    // Each half step adds a bottom vertex, then a top one, so even indices lie on the bottom ring
    // and odd ones on the top, 4t in all; u reaches (t - 0.5)/t at the last pair.
    for (u32 k = 0; k < t; ++k)
    {
        const f32 angle = static_cast<f32>(k) * step;
        const f32 angles[2] = {angle, angle + step / 2.f};
        const f32 us[2] = {u, u + rec / 2.f};
        for (int h = 0; h < 2; ++h)
        {
            const core::vector3df bottom(std::cos(angles[h]) * radius, 0.f, std::sin(angles[h]) * radius);
            const core::vector3df top(bottom.X + oblique, length, bottom.Z);
            b->Vertices.push_back(
                vertex(bottom, unitOrZero(core::vector3df(bottom.X, 0, bottom.Z)), color, us[h], 0.f));
            // The top normal is the normalised top position itself, Y included.
            b->Vertices.push_back(vertex(top, unitOrZero(top), color, us[h], 1.f));
        }
        u += rec;
    }
    // n counts the ring vertices; n is the bottom centre and n + 1 the top centre when closeTop
    // adds it. With t = 2 the rings use 0 to 7, the bottom centre is 8 and the top 9.
    const u32 n = 4 * t;
    b->Vertices.push_back(vertex(core::vector3df(0, 0, 0), core::vector3df(0, -1, 0), color, 1.f, 1.f));
    if (closeTop)
        b->Vertices.push_back(vertex(core::vector3df(oblique, length, 0), core::vector3df(0, 1, 0), color));
    // Two triangles per side quad join the pair at i with the pair at i + 2; the two after the
    // loop join the last pair to the first.
    for (u32 i = 0; i + 4 <= n; i += 2)
    {
        addTriangle(*b, i + 2, i, i + 1);
        addTriangle(*b, i + 2, i + 1, i + 3);
    }
    addTriangle(*b, 0, n - 2, n - 1);
    addTriangle(*b, 0, n - 1, 1);
    // Bottom cap fan around n, closed from n - 2 back to 0; the top cap below uses the odd indices
    // around n + 1.
    for (u32 i = 0; i + 4 <= n; i += 2)
        addTriangle(*b, n, i, i + 2);
    addTriangle(*b, n, n - 2, 0);
    if (closeTop)
    {
        for (u32 i = 0; i + 4 <= n; i += 2)
            addTriangle(*b, i + 1, n + 1, i + 3);
        addTriangle(*b, n - 1, n + 1, 1);
    }
    return finish(b);
}

boost::intrusive_ptr<IMesh> createArrowMesh(u32 tessellationCylinder, u32 tessellationCone, f32 height,
                                            f32 cylinderHeight, f32 widthCylinder, f32 widthCone,
                                            video::SColor colorCylinder, video::SColor colorCone)
{
    // The shaft is an open cylinder of cylinderHeight; the head is a cone covering the rest of the
    // height, its base centre coloured like the shaft.
    boost::intrusive_ptr<IMesh> shaft =
        createCylinderMesh(widthCylinder, cylinderHeight, tessellationCylinder, colorCylinder, false, 0.f);
    boost::intrusive_ptr<IMesh> head =
        createConeMesh(widthCone, height - cylinderHeight, tessellationCone, colorCone, colorCylinder, 0.f);
    // createCylinderMesh returns finish's CMesh, which is what this cast relies on.
    CMesh* mesh = static_cast<CMesh*>(shaft.get());
    for (u32 i = 0; i < head->getMeshBufferCount(); ++i)
    {
        boost::intrusive_ptr<IMeshBuffer> buffer = head->getMeshBuffer(i);
        for (u32 v = 0; v < buffer->getVertexCount(); ++v)
            buffer->getPosition(v).Y += cylinderHeight;
        mesh->addMeshBuffer(buffer, nullptr);
    }
    return shaft;
}

boost::intrusive_ptr<IMesh> createSphereMesh(f32 radius, u32 polyCountX, u32 polyCountY)
{
    // Both counts are at least 2; if their product exceeds 32767 the larger is cut, e.g. 200 by
    // 200 keeps X = 200 and sets Y = 32767 / 201 = 163, while 300 by 200 sets X = 32767 / 200 - 1
    // = 162.
    u32 X = polyCountX < 2 ? 2 : polyCountX;
    u32 Y = polyCountY < 2 ? 2 : polyCountY;
    if (X * Y > 32767)
    {
        if (X > Y)
            X = 32767 / Y - 1;
        else
            Y = 32767 / (X + 1);
    }
    // Each ring holds P = X + 1 vertices: X around the circle plus a seam copy of the first with u
    // = 1, so the texture wraps without sharing a vertex across the seam.
    const u32 P = X + 1;
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    b->Vertices.reserve(P * Y + 2);
    b->Indices.reserve(6 * X * Y);

    // Indices are written before any vertex exists; they follow the layout the vertex loop
    // produces, with ring r starting at r * P.
    for (u32 r = 0; r + 1 < Y; ++r)
    {
        const u32 base = r * P;
        for (u32 j = 0; j + 1 < X; ++j)
        {
            const u32 c = base + j;
            addTriangle(*b, c + P, c, c + 1);
            addTriangle(*b, c + P, c + 1, c + 1 + P);
        }
        // The row's last quad reaches the seam vertex at base + X instead of wrapping to the
        // first.
        addTriangle(*b, base + X - 1 + P, base + X - 1, base + X);
        addTriangle(*b, base + X - 1 + P, base + X, base + X + P);
    }
    // The north pole N follows all Y rings, the south pole S follows it, and L is the first vertex
    // of the last ring; the two fans join the first ring to N and the last to S.
    const u32 N = P * Y;
    const u32 S = N + 1;
    const u32 L = (Y - 1) * P;
    for (u32 j = 0; j + 1 < X; ++j)
    {
        addTriangle(*b, N, j + 1, j);
        addTriangle(*b, L + j, L + j + 1, S);
    }
    addTriangle(*b, N, X, X - 1);
    addTriangle(*b, L + X - 1, L, S);

    const video::SColor ringColour(100, 255, 255, 255);
    const f64 AX = static_cast<f64>(kTwoPi / static_cast<f32>(X));
    const f64 AY = static_cast<f64>(kPi / static_cast<f32>(Y));
    f64 a = 0.0;
    // Ring k lies at angle (k + 1) * AY from +Y, so v = a / pi runs from 1/Y up to 1.
    for (u32 k = 0; k < Y; ++k)
    {
        a += AY;
        const f64 sinA = std::sin(a);
        f64 g = 0.0;
        const u32 first = static_cast<u32>(b->Vertices.size());
        for (u32 i = 0; i < X; ++i)
        {
            const core::vector3df pos(static_cast<f32>(radius * std::cos(g) * sinA),
                                      static_cast<f32>(radius * std::cos(a)),
                                      static_cast<f32>(radius * std::sin(g) * sinA));
            core::vector3df normal = unitOrZero(pos);
            f32 tu;
            // Only the first ring computes u, from the angle around Y recovered with acos and
            // mirrored for negative Z; with X = 4 it gets u = 0, 0.25, 0.5 and 0.75. Later rings
            // copy u from the vertex P places back, the same column one ring up.
            if (k == 0)
            {
                f64 value;
                // On the Y axis the angle around it is undefined, so u is set to 0.5.
                if (normal.Y == -1.f || normal.Y == 1.f)
                    value = 0.5;
                else
                {
                    f64 c = static_cast<f64>(normal.X) / sinA;
                    // Clamped because rounding can push the ratio just outside acos's domain.
                    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
                    value = std::acos(c) * 0.5 / static_cast<f64>(kPi);
                }
                if (normal.Z < 0.f) value = 1.0 - value;
                tu = static_cast<f32>(value);
            }
            else
                tu = b->Vertices[b->Vertices.size() - P].TCoords.X;
            b->Vertices.push_back(
                vertex(pos, normal, ringColour, tu, static_cast<f32>(a / static_cast<f64>(kPi))));
            g += AX;
        }
        // The seam copy duplicates the ring's first vertex with u changed to 1.
        video::S3DVertex seam = b->Vertices[first];
        seam.TCoords.X = 1.f;
        b->Vertices.push_back(seam);
    }
    // The poles come last, at N and S, with u = 0.5 and v = 0 and 1.
    b->Vertices.push_back(
        vertex(core::vector3df(0, radius, 0), core::vector3df(0, 1, 0), ringColour, 0.5f, 0.f));
    b->Vertices.push_back(
        vertex(core::vector3df(0, -radius, 0), core::vector3df(0, -1, 0), ringColour, 0.5f, 1.f));
    return finish(b);
}

boost::intrusive_ptr<IMesh> createHillPlaneMesh(const core::dimension2d<f32>& tileSize,
                                                const core::dimension2d<u32>& tileCount,
                                                const boost::intrusive_ptr<video::CMaterial>& material,
                                                f32 hillHeight, const core::dimension2d<f32>& countHills,
                                                const core::dimension2d<f32>& textureRepeatCount)
{
    const u32 W = tileCount.Width;
    const u32 H = tileCount.Height;
    // Hill counts below 0.01 fall back to 1.
    const f32 cw = countHills.Width < 0.01f ? 1.f : countHills.Width;
    const f32 ch = countHills.Height < 0.01f ? 1.f : countHills.Height;
    // cx and cy are half the plane's extent; subtracting them centres the grid on the origin.
    const f32 cx = static_cast<f32>(W) * tileSize.Width * 0.5f;
    const f32 cy = static_cast<f32>(H) * tileSize.Height * 0.5f;
    // The texture repeat is spread over the tiles, so each tile advances u and v by repeat count /
    // tile count.
    const f32 sx = textureRepeatCount.Width / static_cast<f32>(W);
    const f32 sy = textureRepeatCount.Height / static_cast<f32>(H);
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    f32 px = 0.f, tx = 0.f;
    for (u32 x = 0; x <= W; ++x)
    {
        f32 py = 0.f, ty = 0.f;
        for (u32 y = 0; y <= H; ++y)
        {
            const f32 X = px - cx;
            const f32 Z = py - cy;
            f32 Yv = 0.f;
            if (hillHeight != 0.f)
                Yv = std::sin(X * cw * kPi / cx) * std::cos(ch * Z * kPi / cy) * hillHeight;
            b->Vertices.push_back(
                vertex(core::vector3df(X, Yv, Z), core::vector3df(0, 0, 0), kWhite, tx, 1.f - ty));
            py += tileSize.Height;
            ty += sy;
        }
        px += tileSize.Width;
        tx += sx;
    }
    for (u32 x = 0; x < W; ++x)
        for (u32 y = 0; y < H; ++y)
        {
            // Vertices run in columns of H + 1 along Z, so the neighbour along X is c + H + 1;
            // with H = 2, cell 0 uses triangles 0, 1, 3 and 1, 4, 3.
            const u32 c = x * (H + 1) + y;
            addTriangle(*b, c, c + 1, c + H + 1);
            addTriangle(*b, c + 1, c + H + 2, c + H + 1);
        }
    flatNormals(*b);
    return finish(b, material);
}

boost::intrusive_ptr<IMesh> createCubeMesh(f32 size)
{
    struct SCorner
    {
        f32 x, y, z;
    };
    // Each face gets its own four corners, normal and texture coordinates, 24 vertices in all, so
    // faces share no normals; corners at plus or minus 0.5 times size centre the cube on the
    // origin.
    static const f32 normals[6][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    static const SCorner corners[6][4] = {
        {{-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f}, {.5f, .5f, -.5f}, {.5f, -.5f, -.5f}},
        {{.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {.5f, .5f, .5f}, {.5f, -.5f, .5f}},
        {{.5f, -.5f, .5f}, {.5f, .5f, .5f}, {-.5f, .5f, .5f}, {-.5f, -.5f, .5f}},
        {{-.5f, -.5f, .5f}, {-.5f, .5f, .5f}, {-.5f, .5f, -.5f}, {-.5f, -.5f, -.5f}},
        {{.5f, .5f, .5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f}, {-.5f, .5f, .5f}},
        {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, -.5f, .5f}, {-.5f, -.5f, .5f}}};
    static const f32 tcoords[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    for (u32 f = 0; f < 6; ++f)
    {
        for (u32 v = 0; v < 4; ++v)
        {
            const SCorner& c = corners[f][v];
            b->Vertices.push_back(vertex(core::vector3df(c.x * size, c.y * size, c.z * size),
                                         core::vector3df(normals[f][0], normals[f][1], normals[f][2]), kWhite,
                                         tcoords[v][0], tcoords[v][1]));
        }
        // Two triangles per face, split along the diagonal from corner 0 to corner 2.
        addTriangle(*b, 4 * f, 4 * f + 1, 4 * f + 2);
        addTriangle(*b, 4 * f, 4 * f + 2, 4 * f + 3);
    }
    return finish(b);
}

boost::intrusive_ptr<IMesh> createTerrainMesh(video::IImage* texture, video::IImage* heightmap,
                                              const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                                              video::IVideoDriver* driver,
                                              const core::dimension2d<s32>& defaultVertexBlockSize,
                                              bool debugBorders)
{
    if (!texture || !heightmap) return nullptr;
    // Blocks overlap by one row and column so neighbours share edge vertices; a block size of 17
    // steps by 16, so blocks start at 0, 16, 32 and each covers 17 samples. With debugBorders the
    // step equals the block size, leaving gaps.
    const s32 skip = debugBorders ? 0 : 1;
    const s32 stepX = defaultVertexBlockSize.Width - skip;
    const s32 stepY = defaultVertexBlockSize.Height - skip;
    // A step of 0 or less would never move to the next block.
    if (stepX <= 0 || stepY <= 0)
    {
        os::Printer::log("Terrain block size must exceed its border skip; no terrain made", ELL_ERROR);
        return nullptr;
    }
    // The time value and the buffer index go into each texture name.
    const u32 stamp = os::Timer::getRealTime() / 1000;
    const core::dimension2d<s32> hs = heightmap->getDimension();
    const core::dimension2d<s32> ts = texture->getDimension();
    // Texture pixels per heightmap pixel, used to cut out each block's part of the texture.
    const f32 rx = static_cast<f32>(ts.Width) / static_cast<f32>(hs.Width);
    const f32 ry = static_cast<f32>(ts.Height) / static_cast<f32>(hs.Height);
    // An 8-bit grey level maps linearly onto 0 to maxHeight.
    const f32 heightStep = maxHeight / 255.f;
    boost::intrusive_ptr<CMesh> mesh(new CMesh);

    for (s32 py = 0; py < hs.Height; py += stepY)
        for (s32 px = 0; px < hs.Width; px += stepX)
        {
            // Blocks at the right and bottom edges shrink to the samples that remain.
            const s32 bw = std::min(defaultVertexBlockSize.Width, hs.Width - px);
            const s32 bh = std::min(defaultVertexBlockSize.Height, hs.Height - py);
            boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
            b->setHardwareMappingHint(EHM_STATIC, EBT_VERTEX_AND_INDEX);
            const f32 du = 1.f / static_cast<f32>(bw);
            const f32 dv = 1.f / static_cast<f32>(bh);
            // Coordinates start half a step in, so within the block's own texture u runs from
            // 0.5/bw to (bw - 0.5)/bw, and v likewise.
            f32 tv = 0.5f * dv;
            for (s32 y = 0; y < bh; ++y)
            {
                f32 tu = 0.5f * du;
                for (s32 x = 0; x < bw; ++x)
                {
                    const video::SColor c = heightmap->getPixel(px + x, py + y);
                    // The grey level is the average of red, green and blue.
                    const s32 grey = (c.r + c.g + c.b) / 3;
                    const core::vector3df pos(
                        static_cast<f32>(px) * stretchSize.Width + static_cast<f32>(x) * stretchSize.Width,
                        static_cast<f32>(grey) * heightStep,
                        static_cast<f32>(py) * stretchSize.Height + static_cast<f32>(y) * stretchSize.Height);
                    b->Vertices.push_back(vertex(pos, core::vector3df(0, 0, 0), kWhite, tu, tv));
                    tu += du;
                }
                tv += dv;
            }
            // Vertices are row-major with bw per row, so the sample below c is c + bw; a block one
            // sample wide or tall gets no triangles.
            for (s32 y = 0; y + 1 < bh; ++y)
                for (s32 x = 0; x + 1 < bw; ++x)
                {
                    const u32 c = static_cast<u32>(y * bw + x);
                    addTriangle(*b, c, c + bw, c + 1);
                    addTriangle(*b, c + 1, c + bw, c + 1 + bw);
                }
            flatNormals(*b);

            boost::intrusive_ptr<video::CMaterial> material;
            // A block with no vertices, or a call with no driver, gets no material or texture.
            if (!b->Vertices.empty() && driver)
            {
                video::CImage* part = new video::CImage(
                    texture, core::position2d<s32>(static_cast<s32>(rx * px), static_cast<s32>(ry * py)),
                    core::dimension2d<s32>(static_cast<s32>(rx * bw), static_cast<s32>(ry * bh)));
                char name[64];
                std::snprintf(name, sizeof(name), "terrain%u_%u", stamp, mesh->getMeshBufferCount());
                // The engine's list has no renderer behind type 5; an unlit textured type draws the blocks.
                material = driver->getMaterialRendererManager().createMaterialInstance(
                    video::EMT_UNLIT_TEXTURED_BLEND);
                boost::intrusive_ptr<video::ITexture> tex =
                    driver->getTextureManager().addTexture(name, part, true);
                if (tex)
                {
                    if (material)
                    {
                        const u16 id =
                            material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
                        if (id != 0xffff) material->setParameter(id, 0, tex);
                    }
                    char text[128];
                    std::snprintf(text, sizeof(text), "Generated terrain texture (%dx%d): %s",
                                  tex->getSize().Width, tex->getSize().Height, name);
                    os::Printer::log(text, ELL_INFORMATION);
                }
                else
                    os::Printer::log("Could not create terrain texture.", name, ELL_ERROR);
                // part was made with new here; drop releases that reference after the texture
                // manager has used it.
                part->drop();
            }
            mesh->addMeshBuffer(b, material);
        }
    mesh->recalculateBoundingBox();
    return mesh;
}

namespace
{
// Copies a buffer that must really be a CMeshBuffer of T: arrays, change IDs and mapping hints.
template <class T> boost::intrusive_ptr<IMeshBuffer> copyBuffer(const IMeshBuffer& source)
{
    const CMeshBuffer<T>& from = static_cast<const CMeshBuffer<T>&>(source);
    boost::intrusive_ptr<CMeshBuffer<T>> copy(new CMeshBuffer<T>);
    copy->Vertices = from.Vertices;
    copy->Indices = from.Indices;
    copy->ChangedID_Vertex = from.ChangedID_Vertex;
    copy->ChangedID_Index = from.ChangedID_Index;
    copy->MappingHint_Vertex = from.MappingHint_Vertex;
    copy->MappingHint_Index = from.MappingHint_Index;
    return copy;
}

// Only the engine's whole-vertex buffers can be copied by class; anything else (views, the
// scene files' buffers) has no such arrays and is copied by its vertices and indices instead.
template <class T> boost::intrusive_ptr<IMeshBuffer> copyAny(const IMeshBuffer& source)
{
    if (dynamic_cast<const CMeshBuffer<T>*>(&source)) return copyBuffer<T>(source);
    boost::intrusive_ptr<CMeshBuffer<T>> copy(new CMeshBuffer<T>);
    // Here the arrays are read through the interface as T and u16; a null array leaves that part
    // empty.
    const T* v = static_cast<const T*>(source.getVertices());
    if (v) copy->Vertices.assign(v, v + source.getVertexCount());
    const u16* i = static_cast<const u16*>(source.getIndices());
    if (i) copy->Indices.assign(i, i + source.getIndexCount());
    copy->ChangedID_Vertex = source.getChangedID_Vertex();
    copy->ChangedID_Index = source.getChangedID_Index();
    copy->MappingHint_Vertex = source.getHardwareMappingHint_Vertex();
    copy->MappingHint_Index = source.getHardwareMappingHint_Index();
    return copy;
}
} // namespace

boost::intrusive_ptr<IMesh> createMeshCopy(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (!mesh) return nullptr;
    boost::intrusive_ptr<CMesh> copy(new CMesh);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
    {
        boost::intrusive_ptr<IMeshBuffer> source = mesh->getMeshBuffer(i);
        // Null buffers and unsupported vertex types are skipped, so the copy can hold fewer
        // buffers and later ones move to lower positions.
        if (!source) continue;
        boost::intrusive_ptr<IMeshBuffer> buffer;
        switch (source->getVertexType())
        {
        case video::EVT_STANDARD:
            buffer = copyAny<video::S3DVertex>(*source);
            break;
        case video::EVT_2TCOORDS:
            buffer = copyAny<video::S3DVertex2TCoords>(*source);
            break;
        case video::EVT_TANGENTS:
            buffer = copyAny<video::S3DVertexTangents>(*source);
            break;
        default:
            continue;
        }
        copy->addMeshBuffer(buffer, mesh->getMaterial(i));
    }
    // The source's box is copied, not recomputed.
    copy->setBoundingBox(mesh->getBoundingBox());
    return copy;
}

void recalculateNormals(const boost::intrusive_ptr<IMeshBuffer>& buffer, bool smooth, bool angleWeighted)
{
    if (!buffer) return;
    IMeshBuffer& b = *buffer;
    // Flat mode writes face normals straight to the corners; smooth mode sums each face's normal
    // into its corners, then normalises the sums.
    if (!smooth)
    {
        flatNormals(b);
        return;
    }
    const u32 vertices = b.getVertexCount();
    // Normals are cleared first because the loop below adds to them.
    for (u32 v = 0; v < vertices; ++v)
        b.getNormal(v) = core::vector3df(0, 0, 0);
    const u16* idx = static_cast<const u16*>(static_cast<const IMeshBuffer&>(b).getIndices());
    const u32 count = b.getIndexCount();
    for (u32 i = 0; i + 2 < count; i += 3)
    {
        const core::vector3df& A = b.getPosition(idx[i]);
        const core::vector3df& B = b.getPosition(idx[i + 1]);
        const core::vector3df& C = b.getPosition(idx[i + 2]);
        const core::vector3df n = faceNormal(A, B, C);
        f32 wa = 1.f, wb = 1.f, wc = 1.f;
        // Corner weights are the triangle's inner angles, from the law of cosines on squared edge
        // lengths; for A at the origin, B = (1,0,0) and C = (0,1,0) they are pi/2 at A and pi/4 at
        // B and C.
        if (angleWeighted)
        {
            const f32 ab = (B - A).getLengthSQ();
            const f32 bc = (C - B).getLengthSQ();
            const f32 ca = (A - C).getLengthSQ();
            auto angle = [](f32 adj1, f32 adj2, f32 opposite)
            {
                const f32 d = 2.f * std::sqrt(adj1) * std::sqrt(adj2);
                // A zero-length adjacent edge gives a zero angle, so that corner gets no share.
                if (d == 0.f) return 0.f;
                f32 c = (adj1 + adj2 - opposite) / d;
                c = c < -1.f ? -1.f : (c > 1.f ? 1.f : c);
                return std::acos(c);
            };
            wa = angle(ca, ab, bc);
            wb = angle(ab, bc, ca);
            wc = angle(bc, ca, ab);
        }
        b.getNormal(idx[i]) += n * wa;
        b.getNormal(idx[i + 1]) += n * wb;
        b.getNormal(idx[i + 2]) += n * wc;
    }
    for (u32 v = 0; v < vertices; ++v)
        b.getNormal(v) = unitOrZero(b.getNormal(v));
}

void recalculateNormals(const boost::intrusive_ptr<IMesh>& mesh, bool smooth, bool angleWeighted)
{
    if (!mesh) return;
    // Applies the buffer version to each buffer with the same options.
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        recalculateNormals(mesh->getMeshBuffer(i), smooth, angleWeighted);
}
} // namespace scene
} // namespace ostrel
