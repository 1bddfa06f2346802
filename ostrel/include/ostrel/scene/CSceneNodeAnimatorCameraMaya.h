/*
 * Declares a mouse-driven camera animator. onEvent records three button states and the cursor
 * position. The per-drag start positions and flags let animateNode measure each turn, pan or zoom
 * from where that drag began. RotX, RotY and CurrentZoom carry the finished turns and zoom into
 * the next drag.
 */
#pragma once
#include "ostrel/core/position2d.h"
#include "ostrel/scene/ISceneNodeAnimatorCameraMaya.h"

namespace ostrel
{
namespace gui
{
class ICursorControl;
}
namespace scene
{
class ICameraSceneNode;

// Left drag turns, right drag pans, middle (or left and right together) drag zooms; the turn and the
// zoom are kept when a drag ends.
class CSceneNodeAnimatorCameraMaya : public ISceneNodeAnimatorCameraMaya
{
public:
    // The default rotateSpeed is negative, which reverses the turn direction relative to the drag.
    CSceneNodeAnimatorCameraMaya(gui::ICursorControl* cursorControl, f32 rotateSpeed = -1500.f,
                                 f32 zoomSpeed = 200.f, f32 translateSpeed = 1500.f);
    ~CSceneNodeAnimatorCameraMaya() override;

    void animateNode(ISceneNode* node, u32 timeMs) override;
    bool onEvent(const SEvent& event) override;
    bool isEventReceiverEnabled() const override { return true; }
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_CAMERA_MAYA; }

    // The move speed reported and set here is the pan speed, TranslateSpeed.
    f32 getMoveSpeed() const override { return TranslateSpeed; }
    void setMoveSpeed(f32 moveSpeed) override { TranslateSpeed = moveSpeed; }
    f32 getRotateSpeed() const override { return RotateSpeed; }
    void setRotateSpeed(f32 rotateSpeed) override { RotateSpeed = rotateSpeed; }
    f32 getZoomSpeed() const override { return ZoomSpeed; }
    void setZoomSpeed(f32 zoomSpeed) override { ZoomSpeed = zoomSpeed; }

private:
    bool MouseKeys[3]; // left, middle, right
    gui::ICursorControl* CursorControl;
    core::vector3df Pos;
    bool Zooming;
    bool Rotating;
    bool Translating;
    f32 ZoomSpeed;
    f32 RotateSpeed;
    f32 TranslateSpeed;
    // Cursor positions where the current turn, zoom and pan drags started; the drag distance is
    // measured from these points.
    core::position2d<f32> RotateStart;
    core::position2d<f32> ZoomStart;
    core::position2d<f32> TranslateStart;
    // The zoom kept between drags, so a new drag continues from it rather than starting over.
    f32 CurrentZoom;
    f32 RotX;
    f32 RotY;
    core::vector3df Target;
    core::vector3df OldTarget;
    // Stored separately from Target, so a change of camera can be noticed.
    ICameraSceneNode* OldCamera;
    core::position2d<f32> MousePos;
};
} // namespace scene
} // namespace ostrel
