#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
class ITriangleSelector;

// Keeps a node from passing through a world of triangles, with gravity.
class ISceneNodeAnimatorCollisionResponse : public ISceneNodeAnimator
{
public:
    virtual bool isFalling() const = 0;
    virtual void setEllipsoidRadius(const core::vector3df& radius) = 0;
    virtual core::vector3df getEllipsoidRadius() const = 0;
    // In units per millisecond.
    virtual void setGravity(const core::vector3df& gravity) = 0;
    virtual core::vector3df getGravity() const = 0;
    virtual void setEllipsoidTranslation(const core::vector3df& translation) = 0;
    virtual core::vector3df getEllipsoidTranslation() const = 0;
    virtual void setWorld(ITriangleSelector* world) = 0;
    virtual ITriangleSelector* getWorld() const = 0;
};
} // namespace scene
} // namespace ostrel
