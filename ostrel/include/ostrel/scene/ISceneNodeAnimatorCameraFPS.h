#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// Actions of the first-person camera's key map.
enum EKEY_ACTION
{
    EKA_MOVE_FORWARD = 0,
    EKA_MOVE_BACKWARD,
    EKA_STRAFE_LEFT,
    EKA_STRAFE_RIGHT,
    EKA_JUMP_UP,
    EKA_COUNT
};

struct SKeyMap
{
    s32 Action;
    s32 KeyCode;
};

// A first-person camera: keys move it, the pointer turns it.
class ISceneNodeAnimatorCameraFPS : public ISceneNodeAnimator
{
public:
    // In units per millisecond.
    virtual f32 getMoveSpeed() const = 0;
    virtual void setMoveSpeed(f32 moveSpeed) = 0;
    virtual f32 getRotateSpeed() const = 0;
    virtual void setRotateSpeed(f32 rotateSpeed) = 0;
    virtual void setKeyMap(SKeyMap* map, u32 count) = 0;
    virtual void setVerticalMovement(bool allow) = 0;
};
} // namespace scene
} // namespace ostrel
