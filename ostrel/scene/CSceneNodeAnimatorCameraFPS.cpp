/*
 * Drives a camera node as a first-person view from keys and pointer movement. onEvent records the
 * pointer's relative position and, through the key map, which actions are held. Once per frame,
 * animateNode turns yaw and pitch by the pointer's offset from the centre, moves the camera for
 * the time since the last call, and sets the target 100 units ahead.
 */
#include "ostrel/scene/CSceneNodeAnimatorCameraFPS.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
namespace
{
constexpr f64 RadToDeg = 180.0 / 3.14159265358979323846;
constexpr f64 DegToRad = 3.14159265358979323846 / 180.0;

f32 wrapDegrees(f32 a)
{
    if (a < 0.f) a += 360.f;
    if (a >= 360.f) a -= 360.f;
    return a;
}
} // namespace

// MoveSpeed is kept per millisecond: 0.5 becomes 0.0005, so a 16 ms frame moves 0.008 units, and
// createClone multiplies it back.
CSceneNodeAnimatorCameraFPS::CSceneNodeAnimatorCameraFPS(gui::ICursorControl* cursorControl, f32 rotateSpeed,
                                                         f32 moveSpeed, f32 jumpSpeed, SKeyMap* keyMapArray,
                                                         u32 keyMapSize, bool noVerticalMovement)
    : CursorControl(cursorControl), MaxVerticalAngle(88.f), MoveSpeed(moveSpeed / 1000.f),
      RotateSpeed(rotateSpeed), JumpSpeed(jumpSpeed), LastAnimationTime(0), TargetVector(0, 0, 0),
      CenterCursor(0.f, 0.f), CursorPos(0.f, 0.f), CursorKeys{false, false, false, false, false},
      FirstUpdate(true), NoVerticalMovement(noVerticalMovement), KeyMapArray(keyMapArray),
      KeyMapSize(keyMapSize)
{
    if (CursorControl) CursorControl->grab();
    // Without a cursor control the pointer position comes only from events, and every step turns the
    // camera by its distance from the centre: until the first event it rests at the centre, so the
    // camera does not spin on its own.
    if (!CursorControl) CenterCursor = CursorPos = core::position2d<f32>(0.5f, 0.5f);
    if (keyMapArray && keyMapSize)
        setKeyMap(keyMapArray, keyMapSize);
    else
    {
        KeyMap.push_back({EKA_MOVE_FORWARD, 0x26});
        KeyMap.push_back({EKA_MOVE_BACKWARD, 0x28});
        KeyMap.push_back({EKA_STRAFE_LEFT, 0x25});
        KeyMap.push_back({EKA_STRAFE_RIGHT, 0x27});
        KeyMap.push_back({EKA_JUMP_UP, 0x4A});
    }
}

CSceneNodeAnimatorCameraFPS::~CSceneNodeAnimatorCameraFPS()
{
    if (CursorControl) CursorControl->drop();
}

// Replaces the whole map and keeps only entries whose action lies in [0, EKA_COUNT), because
// onEvent uses the action as an index into CursorKeys.
void CSceneNodeAnimatorCameraFPS::setKeyMap(SKeyMap* map, u32 count)
{
    KeyMap.clear();
    for (u32 i = 0; map && i < count; ++i)
        if (map[i].Action >= 0 && map[i].Action < EKA_COUNT)
            KeyMap.push_back({map[i].Action, map[i].KeyCode});
}

bool CSceneNodeAnimatorCameraFPS::onEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT)
    {
        if (event.MouseInput.Event != EMIE_MOUSE_MOVED) return false;
        // Without a cursor control, the pixel position is mapped onto a 640 x 480 reference
        // centred at 0.5: X 480 gives (480 - 320) / 640 + 0.5 = 0.75.
        if (CursorControl)
            CursorPos = CursorControl->getRelativePosition();
        else
            CursorPos = core::position2d<f32>((event.MouseInput.X - 320) / 640.f + 0.5f,
                                              (event.MouseInput.Y - 240) / 480.f + 0.5f);
        return true;
    }
    if (event.EventType == EET_KEY_INPUT_EVENT)
    {
        // The first entry whose key matches sets or clears its action and consumes the event; an
        // unmapped key returns false.
        for (const SCamKeyMap& entry : KeyMap)
            if (entry.KeyCode == event.KeyInput.Key)
            {
                CursorKeys[entry.Action] = event.KeyInput.PressedDown;
                return true;
            }
    }
    return false;
}

void CSceneNodeAnimatorCameraFPS::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || node->getType() != ESNT_CAMERA) return;
    ICameraSceneNode* camera = dynamic_cast<ICameraSceneNode*>(node);
    if (!camera) return;

    // On the first call the current pointer becomes the centre and the time base is set, so the
    // first step has zero elapsed time and no turn.
    if (FirstUpdate)
    {
        if (CursorControl) CenterCursor = CursorPos = CursorControl->getRelativePosition();
        LastAnimationTime = timeMs;
        FirstUpdate = false;
    }
    const f32 elapsed = static_cast<f32>(timeMs - LastAnimationTime);
    LastAnimationTime = timeMs;

    core::vector3df position = camera->getPosition();
    const core::vector3df d = camera->getTarget() - camera->getAbsolutePosition();
    // Yaw and pitch are read back from the current view: a target along +Z gives yaw 0, and a
    // level view gives atan2(h, 0) = 90, minus 90, so pitch 0.
    f32 yaw = wrapDegrees(static_cast<f32>(std::atan2(d.X, d.Z) * RadToDeg));
    f32 pitch =
        wrapDegrees(static_cast<f32>(std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * RadToDeg) - 90.f);

    const auto turn = [&]()
    {
        // Pitch stays within MaxVerticalAngle of level: with the default 88, a pitch of 100 clamps
        // to 88 and a pitch of 200 clamps to 272, the upward limit.
        pitch -= RotateSpeed * (0.5f - CursorPos.Y);
        const f32 m = MaxVerticalAngle;
        if (pitch > 2.f * m && pitch < 360.f - m)
            pitch = 360.f - m;
        else if (pitch > m && pitch < 360.f - m)
            pitch = m;
        yaw += (0.5f - CursorPos.X) * RotateSpeed;
    };
    if (CursorControl)
    {
        // A turn happens only when the pointer has left the centre; recentring afterwards makes
        // the next offset measure only new movement.
        if (CursorPos.X != CenterCursor.X || CursorPos.Y != CenterCursor.Y)
        {
            turn();
            CursorControl->setPosition(0.5f, 0.5f);
            CenterCursor = CursorPos = CursorControl->getRelativePosition();
        }
    }
    else
    {
        turn();
        CenterCursor = CursorPos;
    }

    const f64 cp = std::cos(yaw * DegToRad), sp = std::sin(yaw * DegToRad);
    const f64 cr = std::cos(pitch * DegToRad), sr = std::sin(pitch * DegToRad);
    const core::vector3df target(static_cast<f32>(100.0 * cr * sp), static_cast<f32>(-100.0 * sr),
                                 static_cast<f32>(100.0 * cr * cp));
    core::vector3df moveDir =
        NoVerticalMovement ? core::vector3df(static_cast<f32>(100.0 * sp), 0.f, static_cast<f32>(100.0 * cp))
                           : target;
    moveDir.normalize();
    if (CursorKeys[EKA_MOVE_FORWARD]) position += moveDir * (elapsed * MoveSpeed);
    if (CursorKeys[EKA_MOVE_BACKWARD]) position -= moveDir * (elapsed * MoveSpeed);

    const core::vector3df& up = camera->getUpVector();
    // Strafe is up crossed with the view: up (0, 1, 0) and view (0, 0, 100) give (100, 0, 0), so
    // strafing left moves toward +X.
    core::vector3df strafe(up.Y * target.Z - up.Z * target.Y, up.Z * target.X - up.X * target.Z,
                           up.X * target.Y - up.Y * target.X);
    if (NoVerticalMovement) strafe.Y = 0.f;
    strafe.normalize();
    if (CursorKeys[EKA_STRAFE_LEFT]) position += strafe * (elapsed * MoveSpeed);
    if (CursorKeys[EKA_STRAFE_RIGHT]) position -= strafe * (elapsed * MoveSpeed);
    if (CursorKeys[EKA_JUMP_UP]) position += up * (elapsed * JumpSpeed);

    camera->setPosition(position);
    TargetVector = target;
    camera->setTarget(target + position);
}

// The clone is built from the constructor's arguments, so it rebuilds its map from the array first
// given, not from later setKeyMap calls, and it starts with FirstUpdate set.
ISceneNodeAnimator* CSceneNodeAnimatorCameraFPS::createClone()
{
    return new CSceneNodeAnimatorCameraFPS(CursorControl, RotateSpeed, MoveSpeed * 1000.f, JumpSpeed,
                                           KeyMapArray, KeyMapSize, NoVerticalMovement);
}
} // namespace scene
} // namespace ostrel
