#pragma once
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/plane3d.h"
#include "ostrel/video/EDriverTypes.h"

namespace ostrel
{
namespace scene
{
// The camera's view volume: six outward-facing planes (a point is inside when n.p + D <= 0 for
// all), the box around the camera and the far corners, and the matrices they came from.
struct SViewFrustum
{
    enum VFPLANES
    {
        VF_FAR_PLANE = 0,
        VF_NEAR_PLANE,
        VF_LEFT_PLANE,
        VF_RIGHT_PLANE,
        VF_BOTTOM_PLANE,
        VF_TOP_PLANE,
        VF_PLANE_COUNT
    };
    enum E_MATRIX
    {
        EM_VIEW = 0,
        EM_WORLD = 1,
        EM_PROJECTION = 2,
        EM_VIEW_PROJECTION = 3,
        EM_VIEW_INVERSE = 4,
        EM_CURRENT = 5,
        EM_COUNT
    };

    SViewFrustum();

    // Recombines the matrices after the view (0) or world (1) matrix changed; other states change nothing.
    void setTransformState(video::E_TRANSFORMATION_STATE state);

    // The corner where the far plane meets plane a (top or bottom) and plane b (left or right);
    // (0, 0, 0) when the planes do not meet in one point.
    core::vector3df getFarCorner(u32 topOrBottom, u32 leftOrRight) const;
    core::vector3df getFarLeftUp() const { return getFarCorner(VF_TOP_PLANE, VF_LEFT_PLANE); }
    core::vector3df getFarRightUp() const { return getFarCorner(VF_TOP_PLANE, VF_RIGHT_PLANE); }
    core::vector3df getFarLeftDown() const { return getFarCorner(VF_BOTTOM_PLANE, VF_LEFT_PLANE); }
    core::vector3df getFarRightDown() const { return getFarCorner(VF_BOTTOM_PLANE, VF_RIGHT_PLANE); }
    const core::aabbox3df& getBoundingBox() const { return BoundingBox; }

    // Planes and box from the view-projection matrix, seen from `position`.
    void recalculatePlanes(const core::vector3df& position);

    core::vector3df CameraPosition;
    core::plane3df Planes[VF_PLANE_COUNT];
    core::aabbox3df BoundingBox;
    core::matrix4 Matrices[EM_COUNT];
};
} // namespace scene
} // namespace ostrel
