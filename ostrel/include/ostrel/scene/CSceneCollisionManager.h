/*
 * Declares the scene manager's collision queries: rays against a triangle selector, rays and
 * screen points against node bounding boxes, conversion between screen and world positions through
 * a camera, and moving an ellipsoid through the world. collideWithWorld takes a recursion depth
 * and an SCollisionData by reference, and testTriangleIntersection takes a pointer to that same
 * record, so one movement's state passes between those calls. fetchTriangles fills the shared
 * Triangles buffer that the selector-based queries read.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/scene/ISceneCollisionManager.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
class CSceneManager;

// The scene manager's collision manager. One scratch buffer of triangles serves every query, so the
// queries do not allocate once it has grown, and are not reentrant.
class CSceneCollisionManager : public ISceneCollisionManager
{
public:
    // One movement's working record: its inputs, plus the nearest hit found so far, which each
    // triangle test may replace.
    struct SCollisionData
    {
        core::vector3df eRadius;
        core::vector3df R3Velocity;
        core::vector3df R3Position;
        core::vector3df velocity;
        core::vector3df normalizedVelocity;
        core::vector3df basePoint;
        // foundCollision says whether nearestDistance, intersectionPoint and intersectionTriangle
        // hold a hit at all; read them only when it is true.
        bool foundCollision;
        f32 nearestDistance;
        core::vector3df intersectionPoint;
        core::triangle3df intersectionTriangle;
        // The number of triangles hit. It is signed, so a count that starts at zero can be checked
        // for staying non-negative.
        s32 triangleHits;
        f32 slidingSpeed;
        ITriangleSelector* selector;
    };

    CSceneCollisionManager(CSceneManager* manager, video::IVideoDriver* driver);
    ~CSceneCollisionManager() override;

    bool getCollisionPoint(const core::line3df& ray, ITriangleSelector* selector,
                           core::vector3df& outCollisionPoint, core::triangle3df& outTriangle) override;
    core::vector3df getCollisionResultPosition(ITriangleSelector* selector, const core::vector3df& position,
                                               const core::vector3df& radius, const core::vector3df& velocity,
                                               core::triangle3df& outTriangle, bool& outFalling,
                                               f32 slidingSpeed, const core::vector3df& gravity) override;
    core::line3df getRayFromScreenCoordinates(core::position2d<s32> position,
                                              ICameraSceneNode* camera = nullptr) override;
    core::position2d<s32> getScreenCoordinatesFrom3DPosition(const core::vector3df& position,
                                                             ICameraSceneNode* camera = nullptr) override;
    ISceneNode* getSceneNodeFromScreenCoordinatesBB(core::position2d<s32> position, s32 idBitMask = 0,
                                                    bool noDebugObjects = false) override;
    ISceneNode* getSceneNodeFromRayBB(const core::line3df& ray, s32 idBitMask = 0,
                                      bool noDebugObjects = false, ISceneNode* root = nullptr) override;
    ISceneNode* getSceneNodeFromCameraBB(ICameraSceneNode* camera, s32 idBitMask = 0,
                                         bool noDebugObjects = false) override;

    // outBestDistance is both input and output: a node counts only if it is nearer than the value
    // passed in, so callers seed it and can chain calls over several roots.
    void getPickedNodeBB(ISceneNode* root, const core::line3df& ray, s32 idBitMask, bool noDebugObjects,
                         f32& outBestDistance, ISceneNode*& outBestNode);
    core::vector3df collideEllipsoidWithWorld(ITriangleSelector* selector, const core::vector3df& position,
                                              const core::vector3df& radius, const core::vector3df& velocity,
                                              f32 slidingSpeed, const core::vector3df& gravity,
                                              core::triangle3df& outTriangle, bool& outFalling);
    // position and velocity are passed by value, so each recursion level works on its own copies
    // while data is shared.
    core::vector3df collideWithWorld(s32 recursionDepth, SCollisionData& data, core::vector3df position,
                                     core::vector3df velocity);
    void testTriangleIntersection(SCollisionData* data, const core::triangle3df& triangle);

private:
    // Fills the scratch buffer from the selector; the count delivered, never above the buffer.
    s32 fetchTriangles(ITriangleSelector* selector, const core::line3df* line, const core::aabbox3df* box,
                       const core::matrix4* transform);

    CSceneManager* SceneManager;
    video::IVideoDriver* Driver;
    core::vector<core::triangle3df> Triangles;
};
} // namespace scene
} // namespace ostrel
