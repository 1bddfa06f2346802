#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/line3d.h"
#include "ostrel/core/triangle3d.h"

namespace ostrel
{
namespace scene
{
// Source of world-space triangles for collision and picking; nodes hold one reference on theirs.
// Each query writes at most arraySize triangles, each transformed by `transform` when one is given,
// and sets outTriangleCount to the number written.
class ITriangleSelector : public virtual IReferenceCounted
{
public:
    ~ITriangleSelector() override {}

    // How many triangles the selector can deliver at most.
    virtual s32 getTriangleCount() const = 0;
    // Every triangle.
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::matrix4* transform) const = 0;
    // The triangles that may touch `box` (world space).
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::aabbox3df& box, const core::matrix4* transform) const = 0;
    // The triangles that may touch the segment `line` (world space).
    virtual void getTriangles(core::triangle3df* triangles, s32 arraySize, s32& outTriangleCount,
                              const core::line3df& line, const core::matrix4* transform) const = 0;
};
} // namespace scene
} // namespace ostrel
