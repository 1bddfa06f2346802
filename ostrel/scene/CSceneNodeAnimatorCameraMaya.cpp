/*
 * Orbits a camera around a target with the mouse. onEvent keeps the state of three buttons and the
 * pointer's relative position. animateNode turns held buttons into drags: zoom with the middle
 * button or both outer buttons, pan with the right, rotation with the left. Each drag records its
 * start, previews its effect while held and commits it to CurrentZoom, OldTarget or RotX and RotY
 * on release.
 */
#include "ostrel/scene/CSceneNodeAnimatorCameraMaya.h"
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
constexpr f64 DegToRad = 3.14159265358979323846 / 180.0;

core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}
} // namespace

CSceneNodeAnimatorCameraMaya::CSceneNodeAnimatorCameraMaya(gui::ICursorControl* cursorControl,
                                                           f32 rotateSpeed, f32 zoomSpeed, f32 translateSpeed)
    : MouseKeys{false, false, false}, CursorControl(cursorControl), Pos(0, 0, 0), Zooming(false),
      Rotating(false), Translating(false), ZoomSpeed(zoomSpeed), RotateSpeed(rotateSpeed),
      TranslateSpeed(translateSpeed), RotateStart(0.f, 0.f), ZoomStart(0.f, 0.f), TranslateStart(0.f, 0.f),
      CurrentZoom(70.f), RotX(0.f), RotY(0.f), Target(0, 0, 0), OldTarget(0, 0, 0), OldCamera(nullptr),
      MousePos(0.5f, 0.5f)
{
    if (CursorControl)
    {
        CursorControl->grab();
        MousePos = CursorControl->getRelativePosition();
    }
}

CSceneNodeAnimatorCameraMaya::~CSceneNodeAnimatorCameraMaya()
{
    if (CursorControl) CursorControl->drop();
}

bool CSceneNodeAnimatorCameraMaya::onEvent(const SEvent& event)
{
    if (event.EventType != EET_MOUSE_INPUT_EVENT) return false;
    switch (event.MouseInput.Event)
    {
    // Button states are indexed left 0, middle 1, right 2.
    case EMIE_LMOUSE_PRESSED_DOWN:
        MouseKeys[0] = true;
        break;
    case EMIE_RMOUSE_PRESSED_DOWN:
        MouseKeys[2] = true;
        break;
    case EMIE_MMOUSE_PRESSED_DOWN:
        MouseKeys[1] = true;
        break;
    case EMIE_LMOUSE_LEFT_UP:
        MouseKeys[0] = false;
        break;
    case EMIE_RMOUSE_LEFT_UP:
        MouseKeys[2] = false;
        break;
    case EMIE_MMOUSE_LEFT_UP:
        MouseKeys[1] = false;
        break;
    case EMIE_MOUSE_MOVED:
        // Without a cursor control the event's own pixel position is used, on the same 640 x 480
        // reference as the first-person camera.
        if (CursorControl)
            MousePos = CursorControl->getRelativePosition();
        else
            MousePos = core::position2d<f32>((event.MouseInput.X - 320) / 640.f + 0.5f,
                                             (event.MouseInput.Y - 240) / 480.f + 0.5f);
        break;
    case 7:
    case 8:
        return false;
    default:
        break;
    }
    return true;
}

// Time is ignored: each call depends only on the buttons and on how far the pointer has moved
// since a drag began.
void CSceneNodeAnimatorCameraMaya::animateNode(ISceneNode* node, u32)
{
    if (!node || node->getType() != ESNT_CAMERA) return;
    ICameraSceneNode* camera = dynamic_cast<ICameraSceneNode*>(node);
    if (!camera) return;

    // A newly attached camera's target becomes the committed pan centre, so orbiting starts around
    // where the camera already looks.
    if (camera != OldCamera)
    {
        OldTarget = camera->getTarget();
        OldCamera = camera;
    }
    Target = camera->getTarget();

    f32 nRotX = RotX;
    f32 nRotY = RotY;
    f32 nZoom = CurrentZoom;

    const bool left = MouseKeys[0], middle = MouseKeys[1], right = MouseKeys[2];
    // Zoom is decided first, so the pan and rotate tests below see Zooming already set on the
    // frame a two-button press begins, and they do not start.
    if ((left && right) || middle)
    {
        if (!Zooming)
        {
            ZoomStart = MousePos;
            Zooming = true;
        }
        else
        {
            // Dragging left lengthens the orbit: CurrentZoom 70, ZoomSpeed 100 and a drag from X
            // 0.5 to 0.3 give 70 + 0.2 * 100 = 90; the preview never goes below 0.1.
            nZoom = CurrentZoom + (ZoomStart.X - MousePos.X) * ZoomSpeed;
            if (nZoom < 0.1f) nZoom = 0.1f;
        }
    }
    else if (Zooming)
    {
        const f32 old = CurrentZoom;
        CurrentZoom = CurrentZoom + (ZoomStart.X - MousePos.X) * ZoomSpeed;
        nZoom = CurrentZoom;
        // On release a negative result is discarded and the previous distance is kept.
        if (nZoom < 0.f) nZoom = CurrentZoom = old;
        Zooming = false;
    }

    const core::vector3df& up = camera->getUpVector();
    const core::vector3df pos = camera->getPosition();
    const core::vector3df d = pos - Target;
    // tvectX lies across the view; tvectY is built from the view and the far plane's bottom edge.
    // d is negated when up.Y is not positive, which reverses tvectY.
    core::vector3df tvectX = cross(up, d);
    tvectX.normalize();
    const SViewFrustum* frustum = camera->getViewFrustum();
    const core::vector3df e = frustum->getFarLeftDown() - frustum->getFarRightDown();
    core::vector3df tvectY = cross(up.Y > 0.f ? d : -d, e);
    tvectY.normalize();

    // Pan always starts from OldTarget, so each call replaces the camera's own target with the
    // committed centre plus any pan in progress.
    core::vector3df translate = OldTarget;
    const auto pan = [&]()
    {
        return tvectX * ((TranslateStart.X - MousePos.X) * TranslateSpeed) +
               tvectY * ((TranslateStart.Y - MousePos.Y) * TranslateSpeed);
    };
    if (right && !Zooming)
    {
        if (!Translating)
        {
            TranslateStart = MousePos;
            Translating = true;
        }
        else
            translate += pan();
    }
    else if (Translating)
    {
        translate += pan();
        OldTarget = translate;
        Translating = false;
    }

    if (left && !Zooming)
    {
        if (!Rotating)
        {
            RotateStart = MousePos;
            Rotating = true;
            nRotX = RotX;
            nRotY = RotY;
        }
        else
        {
            nRotX = RotX + (RotateStart.X - MousePos.X) * RotateSpeed;
            nRotY = RotY + (RotateStart.Y - MousePos.Y) * RotateSpeed;
        }
    }
    else if (Rotating)
    {
        RotX = RotX + (RotateStart.X - MousePos.X) * RotateSpeed;
        RotY = RotY + (RotateStart.Y - MousePos.Y) * RotateSpeed;
        nRotX = RotX;
        nRotY = RotY;
        Rotating = false;
    }

    Target = translate;
    const f64 rx = nRotX * DegToRad, ry = nRotY * DegToRad;
    // The camera sits at distance nZoom from the target, with RotX around the vertical and RotY as
    // elevation. Zoom 70 with both angles at 0 gives offset (70, 0, 0); RotY 90 gives (0, 70, 0)
    // with up (-1, 0, 0), so up stays perpendicular to the offset.
    Pos = Target + core::vector3df(static_cast<f32>(nZoom * std::cos(ry) * std::cos(rx)),
                                   static_cast<f32>(nZoom * std::sin(ry)),
                                   static_cast<f32>(nZoom * std::cos(ry) * std::sin(rx)));
    const core::vector3df newUp(static_cast<f32>(-std::sin(ry) * std::cos(rx)),
                                static_cast<f32>(std::cos(ry)),
                                static_cast<f32>(-std::sin(ry) * std::sin(rx)));
    camera->setPosition(Pos);
    camera->setTarget(Target);
    camera->setUpVector(newUp);
}

// The clone gets only the speeds and the cursor control; zoom, rotation and target start from the
// constructor's defaults.
ISceneNodeAnimator* CSceneNodeAnimatorCameraMaya::createClone()
{
    return new CSceneNodeAnimatorCameraMaya(CursorControl, RotateSpeed, ZoomSpeed, TranslateSpeed);
}
} // namespace scene
} // namespace ostrel
