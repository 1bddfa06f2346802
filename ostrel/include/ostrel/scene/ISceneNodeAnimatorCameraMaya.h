#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// An orbiting camera: pointer drags turn, zoom and pan it around its target.
class ISceneNodeAnimatorCameraMaya : public ISceneNodeAnimator
{
public:
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 moveSpeed) = 0;
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 rotateSpeed) = 0;
    virtual f32 getZoomSpeed() const = 0;
    virtual void setZoomSpeed(f32 zoomSpeed) = 0;
};
} // namespace scene
} // namespace ostrel
