#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/line3d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/triangle3d.h"

namespace ostrel
{
namespace scene
{
class ICameraSceneNode;
class ISceneNode;
class ITriangleSelector;

// Geometric questions about a scene: picking rays, screen positions of points, the node a ray meets
// first, where a ray meets triangles, and how a moving ellipsoid slides along them.
class ISceneCollisionManager : public virtual IReferenceCounted
{
public:
    ~ISceneCollisionManager() override {}

    // The nearest point where the segment meets a triangle of the selector; outputs are untouched
    // when it meets none.
    virtual bool getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector,
                                   core::vector3df& outCollisionPoint, core::triangle3df& outTriangle) = 0;
    // Where an ellipsoid of `radius` at `position` ends after moving by `velocity` and then falling by
    // `gravity`, sliding along the selector's triangles.
    virtual core::vector3df getCollisionResultPosition(ITriangleSelector* selector,
                                                       const core::vector3df& position,
                                                       const core::vector3df& radius,
                                                       const core::vector3df& velocity,
                                                       core::triangle3df& outTriangle, bool& outFalling,
                                                       f32 slidingSpeed, const core::vector3df& gravity) = 0;
    // The line through the scene under a screen position (null camera: the active one).
    virtual core::line3df getRayFromScreenCoordinates(core::position2d<s32> position,
                                                      ICameraSceneNode* camera = nullptr) = 0;
    // The screen position of a point; (-1000, -1000) without a camera, (-10000, -10000) behind it.
    virtual core::position2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3df& position,
                                                                     ICameraSceneNode* camera = nullptr) = 0;
    virtual ISceneNode* getSceneNodeFromScreenCoordinatesBB(core::position2d<s32> position, s32 idBitMask = 0,
                                                            bool noDebugObjects = false) = 0;
    virtual ISceneNode* getSceneNodeFromRayBB(const core::line3df& ray, s32 idBitMask = 0,
                                              bool noDebugObjects = false, ISceneNode* root = nullptr) = 0;
    virtual ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask = 0,
                                                 bool noDebugObjects = false) = 0;
};
} // namespace scene
} // namespace ostrel
