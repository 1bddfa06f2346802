#pragma once
#include "ostrel/core/triangle3d.h"
#include "ostrel/scene/ISceneNodeAnimatorCollisionResponse.h"

namespace ostrel
{
namespace scene
{
class CSceneManager;
class ISceneNode;

// Each step takes the move the node made since the last one, adds gravity and lets the collision
// manager slide an ellipsoid around the node along the world; a camera's target moves with it.
class CSceneNodeAnimatorCollisionResponse : public ISceneNodeAnimatorCollisionResponse
{
public:
    // The gravity is in units per second.
    CSceneNodeAnimatorCollisionResponse(CSceneManager* manager, ITriangleSelector* world, ISceneNode* object,
                                        const core::vector3df& ellipsoidRadius,
                                        const core::vector3df& gravity,
                                        const core::vector3df& ellipsoidTranslation, f32 slidingSpeed);
    ~CSceneNodeAnimatorCollisionResponse() override;

    bool isFalling() const override { return Falling; }
    void setEllipsoidRadius(const core::vector3df& radius) override { Radius = radius; }
    core::vector3df getEllipsoidRadius() const override { return Radius; }
    void setGravity(const core::vector3df& gravity) override { Gravity = gravity; }
    core::vector3df getGravity() const override { return Gravity; }
    void setEllipsoidTranslation(const core::vector3df& translation) override { Translation = translation; }
    core::vector3df getEllipsoidTranslation() const override { return Translation; }
    void setWorld(ITriangleSelector* world) override;
    ITriangleSelector* getWorld() const override { return World; }

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_COLLISION_RESPONSE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    void setNode(ISceneNode* node);

    core::vector3df LastPosition;
    core::vector3df Radius;
    core::vector3df Gravity;
    core::vector3df Translation;
    ITriangleSelector* World;
    ISceneNode* Object;
    CSceneManager* SceneManager;
    u32 LastTime;
    u32 FallStartTime;
    f32 SlidingSpeed;
    bool Falling;
    bool IsCamera;
    bool AnimateCameraTarget;
    core::triangle3df CollisionTriangle;
};
} // namespace scene
} // namespace ostrel
