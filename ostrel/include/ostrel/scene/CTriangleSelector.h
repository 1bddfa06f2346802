#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ITriangleSelector.h"

namespace ostrel
{
namespace scene
{
class ISceneNode;

// The triangles of a mesh (or a given list) in the object space of a node; a mesh's triangles are
// handed out with their second and third corners exchanged, so that the collision manager sees the
// mesh's outer faces as fronts; queries move them into
// world space with the node's absolute transformation at the time of the query, so the selector
// follows the node. The box and line queries keep the triangles whose bounding box meets the box
// around the query.
class CTriangleSelector : public ITriangleSelector
{
public:
    // The mesh's triangle lists; buffers of another primitive type are left out. The node is not
    // counted: it normally holds the selector.
    CTriangleSelector(const IMesh* mesh, const ISceneNode* node);
    CTriangleSelector(const core::vector<core::triangle3df>& triangles, const ISceneNode* node);

    s32 getTriangleCount() const override { return static_cast<s32>(Triangles.size()); }
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::matrix4* transform) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::aabbox3df& box, const core::matrix4* transform) const override;
    void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                      const core::line3df& line, const core::matrix4* transform) const override;

private:
    void collect(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                 const core::aabbox3df* filter, const core::matrix4* transform) const;

    const ISceneNode* Node;
    core::vector<core::triangle3df> Triangles;
};
} // namespace scene
} // namespace ostrel
