/*
 * Holds a fixed list of triangles in the node's local space and hands out copies of them on
 * request. The triangles are either gathered once from a mesh's triangle-list buffers or copied
 * from a given list. Every query goes through collect, which moves each triangle into world space
 * with the node's absolute transformation, optionally drops those whose world box misses a filter
 * box, and optionally applies a further matrix. It stops once the caller's array is full. The
 * three getTriangles overloads differ only in the filter they pass: none, the given box, or the
 * box spanning a line's two ends.
 */
#include "ostrel/scene/CTriangleSelector.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
CTriangleSelector::CTriangleSelector(const IMesh* mesh, const ISceneNode* node) : Node(node)
{
    // A null mesh leaves the selector with no triangles.
    if (!mesh) return;
    for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
    {
        const boost::intrusive_ptr<IMeshBuffer> buffer = mesh->getMeshBuffer(b);
        // Buffers of any other primitive type are skipped whole, because only consecutive index
        // triples are read as triangles here.
        if (!buffer || buffer->getPrimitiveType() != video::EPT_TRIANGLES) continue;
        const u32 vertexCount = buffer->getVertexCount();
        const u32 indexCount = buffer->getIndexCount();
        const void* indices = buffer->getIndices();
        const bool wide = buffer->getIndexType() == video::EIT_32BIT;
        // Reads entry i at the buffer's own index width, 32-bit or 16-bit.
        const auto index = [&](u32 i) -> u32
        { return wide ? static_cast<const u32*>(indices)[i] : static_cast<const u16*>(indices)[i]; };
        // A buffer without indices adds nothing; the i + 2 < indexCount test ignores one or two
        // trailing indices that do not make a full triangle, so 7 indices give two triangles.
        for (u32 i = 0; indices && i + 2 < indexCount; i += 3)
        {
            const u32 a = index(i), c = index(i + 1), d = index(i + 2);
            // An index past the vertices would read outside the buffer: such a triangle is dropped.
            if (a >= vertexCount || c >= vertexCount || d >= vertexCount) continue;
            // Meshes wind their faces so that (B - A) x (C - A) points out of them, while the collision
            // manager reads a face's front from the engine's negated cross product: the last two
            // corners change places so that faces stop what comes at them from outside.
            Triangles.push_back(
                core::triangle3df(buffer->getPosition(a), buffer->getPosition(d), buffer->getPosition(c)));
        }
    }
}

CTriangleSelector::CTriangleSelector(const core::vector<core::triangle3df>& triangles, const ISceneNode* node)
    : Node(node), Triangles(triangles)
{
}

void CTriangleSelector::collect(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                const core::aabbox3df* filter, const core::matrix4* transform) const
{
    // The count is reset first, so every early return reports zero triangles.
    outTriangleCount = 0;
    if (!triangles || arraySize <= 0) return;
    core::matrix4 world;
    // Without a node, world keeps its default-constructed value.
    if (Node) world = Node->getAbsoluteTransformation();
    for (const core::triangle3df& t : Triangles)
    {
        // Once the array is full, the remaining triangles are left out and outTriangleCount equals
        // arraySize.
        if (outTriangleCount >= arraySize) break;
        core::triangle3df w;
        world.transformVect(w.pointA, t.pointA);
        world.transformVect(w.pointB, t.pointB);
        world.transformVect(w.pointC, t.pointC);
        if (filter)
        {
            core::aabbox3df box(w.pointA);
            box.addInternalPoint(w.pointB);
            box.addInternalPoint(w.pointC);
            // The filter is tested against the triangle's world-space box before any extra
            // transform, so the filter box is in world coordinates.
            if (!box.intersectsWithBox(*filter)) continue;
        }
        // The extra matrix is applied after filtering, so it changes only what is written out, not
        // which triangles are chosen.
        if (transform)
        {
            transform->transformVect(w.pointA);
            transform->transformVect(w.pointB);
            transform->transformVect(w.pointC);
        }
        triangles[outTriangleCount++] = w;
    }
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::matrix4* transform) const
{
    collect(triangles, arraySize, outTriangleCount, nullptr, transform);
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::aabbox3df& box, const core::matrix4* transform) const
{
    collect(triangles, arraySize, outTriangleCount, &box, transform);
}

void CTriangleSelector::getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                                     const core::line3df& line, const core::matrix4* transform) const
{
    // Only the box of the line's two ends is tested, so triangles inside that box are returned
    // even when the line itself misses them.
    core::aabbox3df box(line.start);
    box.addInternalPoint(line.end);
    collect(triangles, arraySize, outTriangleCount, &box, transform);
}
} // namespace scene
} // namespace ostrel
