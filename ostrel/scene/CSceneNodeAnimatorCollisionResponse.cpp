/*
 * Moves a node through a triangle world so that it slides along surfaces and falls under gravity.
 * Each animateNode call treats the node's movement since the previous call as velocity and adds a
 * gravity step that grows while falling. It then asks the scene's collision manager for the
 * position reached, sets it, and for a camera shifts the target by the same correction. setNode
 * and setWorld reset the timing.
 */
#include "ostrel/scene/CSceneNodeAnimatorCollisionResponse.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/ISceneCollisionManager.h"
#include "ostrel/scene/ITriangleSelector.h"

namespace ostrel
{
namespace scene
{
// Gravity is stored scaled by 0.001; createClone multiplies by 1000 to pass the constructor's unit
// again.
CSceneNodeAnimatorCollisionResponse::CSceneNodeAnimatorCollisionResponse(
    CSceneManager* manager, ITriangleSelector* world, ISceneNode* object,
    const core::vector3df& ellipsoidRadius, const core::vector3df& gravity,
    const core::vector3df& ellipsoidTranslation, f32 slidingSpeed)
    : LastPosition(object ? object->getPosition() : core::vector3df(0, 0, 0)), Radius(ellipsoidRadius),
      Gravity(gravity * 0.001f), Translation(ellipsoidTranslation), World(world), Object(object),
      SceneManager(manager), LastTime(os::Timer::getTime()), FallStartTime(LastTime),
      SlidingSpeed(slidingSpeed), Falling(false), IsCamera(object && object->getType() == ESNT_CAMERA),
      AnimateCameraTarget(true),
      CollisionTriangle(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 0))
{
    if (World) World->grab();
}

CSceneNodeAnimatorCollisionResponse::~CSceneNodeAnimatorCollisionResponse()
{
    if (World) World->drop();
}

// The new world is grabbed before the old one is dropped, so passing the current world again does
// not release it.
void CSceneNodeAnimatorCollisionResponse::setWorld(ITriangleSelector* world)
{
    Falling = false;
    LastTime = os::Timer::getTime();
    FallStartTime = LastTime;
    if (world) world->grab();
    if (World) World->drop();
    World = world;
}

void CSceneNodeAnimatorCollisionResponse::setNode(ISceneNode* node)
{
    Object = node;
    if (Object)
    {
        LastPosition = Object->getPosition();
        IsCamera = Object->getType() == ESNT_CAMERA;
    }
    LastTime = os::Timer::getTime();
    FallStartTime = LastTime;
}

void CSceneNodeAnimatorCollisionResponse::animateNode(ISceneNode* node, u32 timeMs)
{
    // A call for another node only rebinds and records its position; movement is measured from the
    // next call.
    if (node != Object)
    {
        setNode(node);
        return;
    }
    if (!World || !Object) return;
    // Without a scene manager there is no collision manager to ask.
    ISceneCollisionManager* collision = SceneManager ? SceneManager->getSceneCollisionManager() : nullptr;
    if (!collision) return;

    const u32 previousTime = LastTime;
    LastTime = timeMs;

    const core::vector3df position = Object->getPosition();
    const core::vector3df velocity = position - LastPosition;
    f32 scale = 1.f;
    // While not falling, the gravity step is the stored Gravity once. While falling, it grows with
    // fall time and frame time: 200 ms into a fall with a 16 ms step the scale is 3200, so stored
    // (0, -0.01, 0) gives (0, -32, 0).
    if (Falling) scale = static_cast<f32>((timeMs - FallStartTime) * (timeMs - previousTime));
    const core::vector3df gravityStep = Gravity * scale;

    if (!(velocity + gravityStep).equals(core::vector3df(0, 0, 0), 1e-6f))
    {
        core::triangle3df triangle = CollisionTriangle;
        bool falling = false;
        // The query works on the ellipsoid centre, which is offset from the node by Translation;
        // Translation is added back to the result.
        const core::vector3df result =
            collision->getCollisionResultPosition(World, LastPosition - Translation, Radius, velocity,
                                                  triangle, falling, SlidingSpeed, gravityStep);
        const core::vector3df newPosition = result + Translation;
        if (!falling)
            Falling = false;
        else
        {
            // The fall time starts only on the transition into falling, so a continuing fall keeps
            // its start.
            if (!Falling) FallStartTime = timeMs;
            Falling = true;
        }
        Object->setPosition(newPosition);
    }

    if (AnimateCameraTarget && IsCamera)
    {
        ICameraSceneNode* camera = dynamic_cast<ICameraSceneNode*>(Object);
        // The correction is how far the response moved the node from where it was put: placed at Y
        // 5 and pushed to Y 6 gives (0, 1, 0). The target moves by the same amount, so the view
        // direction is kept.
        const core::vector3df correction = Object->getPosition() - LastPosition - velocity;
        if (camera) camera->setTarget(camera->getTarget() + correction);
    }
    LastPosition = Object->getPosition();
}

ISceneNodeAnimator* CSceneNodeAnimatorCollisionResponse::createClone()
{
    CSceneNodeAnimatorCollisionResponse* copy = new CSceneNodeAnimatorCollisionResponse(
        SceneManager, World, Object, Radius, Gravity * 1000.f, Translation, SlidingSpeed);
    return copy;
}

void CSceneNodeAnimatorCollisionResponse::serializeAttributes(io::IAttributes* out,
                                                              io::SAttributeReadWriteOptions*) const
{
    out->addVector3d("Radius", Radius);
    out->addVector3d("Gravity", Gravity);
    out->addVector3d("Translation", Translation);
    out->addBool("AnimateCameraTarget", AnimateCameraTarget);
}

void CSceneNodeAnimatorCollisionResponse::deserializeAttributes(io::IAttributes* in,
                                                                io::SAttributeReadWriteOptions*)
{
    Radius = in->getVector3d("Radius");
    Gravity = in->getVector3d("Gravity");
    Translation = in->getVector3d("Translation");
    AnimateCameraTarget = in->getBool("AnimateCameraTarget");
}
} // namespace scene
} // namespace ostrel
