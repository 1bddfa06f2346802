/*
 * Sorts the triangles of several index lists, one per mesh chunk, into an octree once at
 * construction. Each calculatePolys call then gathers the indices of every cell not wholly outside
 * a frustum into one reusable output buffer per chunk. The constructor copies each chunk's indices
 * into the root, and each node moves the triangles that fit wholly inside one of its eight octants
 * into a new child and keeps the rest itself, so every triangle ends up in exactly one node. Nodes
 * own their index lists and children; the tree owns the root and the output buffers, which are
 * sized so that a full gather cannot overflow them.
 */
#pragma once
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/plane3d.h"
#include "ostrel/core/SAllocator.h"
#include <cmath>
#include <cstring>
#include <utility>

namespace ostrel
{
namespace scene
{
// Triangles of a static mesh sorted into an octree, so that a frame gathers only the triangles of
// the cells that may touch the view. One tree per vertex type; positions come first in every type.
template <class T> class OctTree
{
public:
    // Input chunk: a triangle list of 16-bit indices into Vertices, three per triangle; only the
    // Pos member of each vertex is read.
    struct SMeshChunk
    {
        core::vector<T> Vertices;
        core::vector<u16> Indices;
        s32 MaterialId = 0;
    };
    // A node's share of one chunk's indices; entry i of a node's list always belongs to meshes[i].
    struct SIndexChunk
    {
        core::vector<u16> Indices;
        s32 MaterialId = 0;
    };
    // Output buffer of one chunk: Indices has room for MaxSize entries (at least one), and the
    // first CurrentSize are filled by the last gather.
    struct SIndexData
    {
        u16* Indices = nullptr;
        s32 CurrentSize = 0;
        s32 MaxSize = 0;
    };
    // Planes in the tree's own space; a cell is outside when all its corners lie beyond one plane.
    struct SFrustum
    {
        core::plane3df Planes[6];
    };

    class OctTreeNode
    {
    public:
        // Takes ownership of indices: it is deleted here when it holds no index, otherwise kept as
        // IndexData. Depth is 1 at the root and one more per level.
        OctTreeNode(u32& nodeCount, u32 parentDepth, const core::vector<SMeshChunk>& meshes,
                    core::vector<SIndexChunk>* indices, s32 minimalPolysPerNode)
            : Box(-1, -1, -1, 1, 1, 1), IndexData(nullptr), Depth(parentDepth + 1)
        {
            // Every node counts, including one that receives no indices.
            ++nodeCount;
            for (OctTreeNode*& child : Children)
                child = nullptr;
            bool any = false;
            for (size_t i = 0; i < indices->size() && !any; ++i)
                if (!(*indices)[i].Indices.empty())
                {
                    // The box starts at the first vertex used rather than the placeholder
                    // (-1,-1,-1)-(1,1,1), so it fits the triangles tightly.
                    Box.reset(meshes[i].Vertices[(*indices)[i].Indices[0]].Pos);
                    any = true;
                }
            // With no indices at all the node is a leaf without data, which getPolys passes over.
            if (!any)
            {
                delete indices;
                return;
            }
            s32 total = 0;
            for (size_t i = 0; i < indices->size(); ++i)
            {
                const SIndexChunk& chunk = (*indices)[i];
                const core::vector<T>& vertices = meshes[i].Vertices;
                for (u16 index : chunk.Indices)
                    Box.addInternalPoint(vertices[index].Pos);
                // total counts indices, not triangles: with minimalPolysPerNode 96 a node of 30
                // triangles (90 indices) stays a leaf, while one of 33 triangles (99 indices)
                // splits.
                total += static_cast<s32>(chunk.Indices.size());
            }
            const core::vector3df extent = Box.MaxEdge - Box.MinEdge;
            // If all points coincide within 1e-6, splitting could never separate them, and every
            // child would rebuild the same node without end, so such a node stays a leaf.
            const bool emptyBox =
                std::fabs(extent.X) <= 1e-6f && std::fabs(extent.Y) <= 1e-6f && std::fabs(extent.Z) <= 1e-6f;
            if (minimalPolysPerNode >= total || emptyBox)
            {
                IndexData = indices;
                return;
            }
            const core::vector3df middle = (Box.MinEdge + Box.MaxEdge) * 0.5f;
            // Bit 4 of corner picks the max X side, bit 1 max Y and bit 2 max Z. For example,
            // corner 5 spans from the middle to (MaxX, MaxY, MinZ).
            for (u32 corner = 0; corner < 8; ++corner)
            {
                const core::vector3df edge((corner & 4) ? Box.MaxEdge.X : Box.MinEdge.X,
                                           (corner & 1) ? Box.MaxEdge.Y : Box.MinEdge.Y,
                                           (corner & 2) ? Box.MaxEdge.Z : Box.MinEdge.Z);
                core::aabbox3df childBox(middle);
                childBox.addInternalPoint(edge);
                // Sized like the parent's list, so chunk i still lines up with meshes[i] and with
                // output buffer i.
                core::vector<SIndexChunk>* childIndices = new core::vector<SIndexChunk>(indices->size());
                bool got = false;
                for (size_t i = 0; i < indices->size(); ++i)
                {
                    SIndexChunk& chunk = (*indices)[i];
                    SIndexChunk& taken = (*childIndices)[i];
                    taken.MaterialId = chunk.MaterialId;
                    const core::vector<T>& vertices = meshes[i].Vertices;
                    // Triangles that stay are compacted to the front in their order. Since each
                    // corner removes what it takes, a triangle that fits two octant boxes goes to
                    // the lower-numbered corner.
                    size_t kept = 0;
                    // One or two trailing indices that make no whole triangle are never kept: of 8
                    // indices, triangles 0..5 are sorted and resize drops indices 6 and 7.
                    for (size_t t = 0; t + 2 < chunk.Indices.size(); t += 3)
                    {
                        const u16 a = chunk.Indices[t], b = chunk.Indices[t + 1], c = chunk.Indices[t + 2];
                        if (childBox.isPointInside(vertices[a].Pos) &&
                            childBox.isPointInside(vertices[b].Pos) &&
                            childBox.isPointInside(vertices[c].Pos))
                        {
                            taken.Indices.push_back(a);
                            taken.Indices.push_back(b);
                            taken.Indices.push_back(c);
                            got = true;
                        }
                        else
                        {
                            chunk.Indices[kept++] = a;
                            chunk.Indices[kept++] = b;
                            chunk.Indices[kept++] = c;
                        }
                    }
                    chunk.Indices.resize(kept);
                }
                // An octant that receives nothing gets no child and leaves a null slot.
                if (got)
                    Children[corner] =
                        new OctTreeNode(nodeCount, Depth, meshes, childIndices, minimalPolysPerNode);
                else
                    delete childIndices;
            }
            // The node keeps the triangles that straddle octant borders, even when that list has
            // become empty.
            IndexData = indices;
        }

        // A node owns its index list and all its children, so deleting the root frees the whole
        // tree.
        ~OctTreeNode()
        {
            delete IndexData;
            for (OctTreeNode* child : Children)
                delete child;
        }

        void getPolys(const SFrustum& frustum, SIndexData* out) const
        {
            core::vector3df corners[8];
            Box.getEdges(corners);
            // The test is conservative: a cell is dropped only when all eight corners lie beyond
            // the same plane (n.p + D > 1e-6). A cell outside the volume across two planes is
            // still gathered.
            for (const core::plane3df& plane : frustum.Planes)
            {
                bool allOutside = true;
                for (const core::vector3df& corner : corners)
                    if (plane.Normal.dotProduct(corner) + plane.D <= 1e-6f)
                    {
                        allOutside = false;
                        break;
                    }
                // Returning skips the whole subtree, since each child's box lies within its
                // parent's box.
                if (allOutside) return;
            }
            if (IndexData)
                for (size_t i = 0; i < IndexData->size(); ++i)
                {
                    const SIndexChunk& chunk = (*IndexData)[i];
                    if (chunk.Indices.empty()) continue;
                    // Appends at CurrentSize. Each triangle sits in one node only, so one gather
                    // never adds more than the chunk's index count, which is MaxSize.
                    std::memcpy(out[i].Indices + out[i].CurrentSize, chunk.Indices.data(),
                                chunk.Indices.size() * sizeof(u16));
                    out[i].CurrentSize += static_cast<s32>(chunk.Indices.size());
                }
            for (OctTreeNode* child : Children)
                if (child) child->getPolys(frustum, out);
        }

        core::aabbox3df Box;
        core::vector<SIndexChunk>* IndexData;
        OctTreeNode* Children[8];
        u32 Depth;
    };

    // meshes is read only while building; afterwards the tree holds copies of the indices and no
    // vertex data.
    OctTree(const core::vector<SMeshChunk>& meshes, s32 minimalPolysPerNode)
        : Root(nullptr), IndexData(nullptr), IndexDataCount(static_cast<u32>(meshes.size())), NodeCount(0)
    {
        IndexData = new SIndexData[IndexDataCount];
        core::vector<SIndexChunk>* chunks = new core::vector<SIndexChunk>(meshes.size());
        for (u32 i = 0; i < IndexDataCount; ++i)
        {
            IndexData[i].MaxSize = static_cast<s32>(meshes[i].Indices.size());
            // Never a zero-length array, so an empty chunk still has a buffer and a non-null
            // pointer.
            IndexData[i].Indices = new u16[meshes[i].Indices.size() ? meshes[i].Indices.size() : 1];
            (*chunks)[i].Indices = meshes[i].Indices;
            (*chunks)[i].MaterialId = meshes[i].MaterialId;
        }
        // The root takes ownership of chunks.
        Root = new OctTreeNode(NodeCount, 0, meshes, chunks, minimalPolysPerNode);
    }
    ~OctTree()
    {
        for (u32 i = 0; i < IndexDataCount; ++i)
            delete[] IndexData[i].Indices;
        delete[] IndexData;
        delete Root;
    }
    // A copy would make two trees delete the same nodes and buffers.
    OctTree(const OctTree&) = delete;
    OctTree& operator=(const OctTree&) = delete;

    // Resets every buffer, then refills them; the results stay valid until the next call. frustum
    // must be given in the tree's own space.
    void calculatePolys(const SFrustum& frustum)
    {
        for (u32 i = 0; i < IndexDataCount; ++i)
            IndexData[i].CurrentSize = 0;
        Root->getPolys(frustum, IndexData);
    }
    const SIndexData* getIndexData() const { return IndexData; }
    u32 getIndexDataCount() const { return IndexDataCount; }
    u32 getNodeCount() const { return NodeCount; }
    const OctTreeNode* getRoot() const { return Root; }

private:
    OctTreeNode* Root;
    SIndexData* IndexData;
    u32 IndexDataCount;
    u32 NodeCount;
};
} // namespace scene
} // namespace ostrel
