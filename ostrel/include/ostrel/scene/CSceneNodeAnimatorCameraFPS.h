/*
 * Declares a first-person camera animator that takes events as well as animation steps. It keeps
 * per-action key flags, cursor positions and the last animation time as state between onEvent and
 * animateNode. Clones are built from the key-map array pointer stored here.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/position2d.h"
#include "ostrel/scene/ISceneNodeAnimatorCameraFPS.h"

namespace ostrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class CSceneNodeAnimatorCameraFPS : public ISceneNodeAnimatorCameraFPS
{
public:
    // The move speed is in units per second; the key-map array must outlive the clones made of this
    // animator, which are built from it.
    CSceneNodeAnimatorCameraFPS(gui::ICursorControl* cursorControl, f32 rotateSpeed = 100.f,
                                f32 moveSpeed = 500.f, f32 jumpSpeed = 0.f, SKeyMap* keyMapArray = nullptr,
                                u32 keyMapSize = 0, bool noVerticalMovement = false);
    ~CSceneNodeAnimatorCameraFPS() override;

    void animateNode(ISceneNode* node, u32 timeMs) override;
    bool onEvent(const SEvent& event) override;
    // Always true, so the animator is always offered input events.
    bool isEventReceiverEnabled() const override { return true; }
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_FPS; }

    f32 getMoveSpeed() const override { return MoveSpeed; }
    void setMoveSpeed(f32 moveSpeed) override { MoveSpeed = moveSpeed; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 rotateSpeed) override { RotateSpeed = rotateSpeed; }
    void setKeyMap(SKeyMap* map, u32 count) override;
    // The flag is stored inverted: allowing vertical movement clears NoVerticalMovement.
    void setVerticalMovement(bool allow) override { NoVerticalMovement = !allow; }

private:
    // Binds one action to one key code.
    struct SCamKeyMap
    {
        s32 Action;
        s32 KeyCode;
    };

    gui::ICursorControl* CursorControl;
    f32 MaxVerticalAngle;
    f32 MoveSpeed;
    f32 RotateSpeed;
    f32 JumpSpeed;
    u32 LastAnimationTime;
    core::vector3df TargetVector;
    core::vector<SCamKeyMap> KeyMap;
    core::position2d<f32> CenterCursor;
    core::position2d<f32> CursorPos;
    // One pressed flag per action, indexed by the action value up to EKA_COUNT.
    bool CursorKeys[EKA_COUNT];
    bool FirstUpdate;
    bool NoVerticalMovement;
    // Only the pointer and size are kept here, not a copy of the array.
    SKeyMap* KeyMapArray;
    u32 KeyMapSize;
};
} // namespace scene
} // namespace ostrel
