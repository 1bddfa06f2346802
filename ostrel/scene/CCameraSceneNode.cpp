/*
 * Keeps a perspective or orthographic projection and a look-at view for a camera node. Each setter
 * for near, far, aspect, field of view or magnification rebuilds the projection at once. The view
 * matrix and frustum planes are rebuilt on each scene registration, which also queues the camera
 * for the camera pass, but only when it is the active one. render hands both matrices to the
 * driver, and each has already passed through the driver's orientation transform.
 */
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <cstring>

namespace ostrel
{
namespace scene
{
namespace
{
f32 floatOfBits(u32 bits)
{
    // Reinterprets the bit pattern as a float; memcpy avoids breaking aliasing rules.
    f32 f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

core::vector3df normalizedUnlessZero(core::vector3df v)
{
    const f32 sq = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    // A zero vector comes back unchanged instead of being divided by zero; the length is taken in
    // double precision.
    if (sq != 0.f)
    {
        const f32 inv = static_cast<f32>(1.0 / std::sqrt(static_cast<f64>(sq)));
        v.X *= inv;
        v.Y *= inv;
        v.Z *= inv;
    }
    return v;
}

core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

f32 dot(const core::vector3df& a, const core::vector3df& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
} // namespace

CCameraSceneNode::CCameraSceneNode(s32 id, const core::vector3df& position, const core::vector3df& lookAt)
    : ICameraSceneNode(id, position, core::quaternion(0, 0, 0, 1), core::vector3df(1, 1, 1)), Target(lookAt),
      UpVector(0, 1, 0), Magnification(1.f), Fovy(floatOfBits(0x3fa0d97c)), Aspect(4.f / 3.f), ZNear(1.f),
      ZFar(3000.f), InputReceiverEnabled(true)
{
    // The projection is built once here, and automatic culling is switched off for the camera
    // itself.
    recalculateProjectionMatrix();
    setAutomaticCulling(EAC_OFF);
}

void CCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal)
{
    // The given matrix is stored as is, without the orientation transform; any later setter
    // replaces it with a recalculated one.
    IsOrthogonal = isOrthogonal;
    ViewArea.Matrices[SViewFrustum::EM_PROJECTION] = projection;
    ViewArea.setTransformState(video::ETS_PROJECTION);
}

void CCameraSceneNode::setNearValue(f32 value)
{
    ZNear = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setFarValue(f32 value)
{
    ZFar = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setAspectRatio(f32 value)
{
    Aspect = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setFOV(f32 value)
{
    Fovy = value;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::setMAG(f32 magnification)
{
    Magnification = magnification;
    recalculateProjectionMatrix();
}

void CCameraSceneNode::recalculateProjectionMatrix()
{
    core::matrix4& m = ViewArea.Matrices[SViewFrustum::EM_PROJECTION];
    m.makeZero();
    if (isOrthogonal())
    {
        // In orthographic mode the view is 2*Magnification high, so with Magnification 1 and
        // Aspect 2, m[0] is 0.5 and m[5] is 1. Depth maps ZNear to 0 and ZFar to 1.
        const f32 width = 2.f * Magnification * Aspect;
        const f32 height = 2.f * Magnification;
        m[0] = 2.f / width;
        m[5] = 2.f / height;
        m[10] = 1.f / (ZFar - ZNear);
        m[14] = ZNear / (ZNear - ZFar);
        m[15] = 1.f;
    }
    else
    {
        // In perspective mode, w is taken from view-space z (m[11] = 1), and depth again maps to 0
        // at ZNear and 1 at ZFar. With 1 and 3000, m[10] and -m[14] both equal 3000/2999.
        const f64 h = 1.0 / std::tan(static_cast<f64>(Fovy * 0.5f));
        m[0] = static_cast<f32>(h / Aspect);
        m[5] = static_cast<f32>(h);
        m[10] = ZFar / (ZFar - ZNear);
        m[11] = 1.f;
        m[14] = -(ZNear * ZFar) / (ZFar - ZNear);
        m[15] = 0.f;
    }
    m.setDefinitelyIdentityMatrix(false);
    if (SceneManager && SceneManager->getVideoDriver())
    {
        video::IVideoDriver* driver = SceneManager->getVideoDriver();
        driver->Orientation3DProjectionTransform(m.pointer(), driver->getOrientation3D());
    }
    ViewArea.setTransformState(video::ETS_PROJECTION);
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    const core::vector3df pos = getAbsolutePosition();
    const core::vector3df d = normalizedUnlessZero(Target - pos);
    core::vector3df up = normalizedUnlessZero(UpVector);
    const f32 dp = std::fabs(dot(d, up));
    // An up vector along the line of sight leaves the view undefined: tilt it.
    if (dp + 1e-6f >= 1.f && dp - 1e-6f <= 1.f) up.X += 0.5f;

    const core::vector3df z = normalizedUnlessZero(Target - pos);
    // The view axes are z along the line of sight, x = z cross up and y = x cross z. They fill the
    // first three columns, and the translation is minus each axis dotted with the position, so the
    // camera position maps to the origin.
    const core::vector3df x = normalizedUnlessZero(cross(z, up));
    const core::vector3df y = cross(x, z);
    core::matrix4& v = ViewArea.Matrices[SViewFrustum::EM_VIEW];
    v[0] = x.X;
    v[4] = x.Y;
    v[8] = x.Z;
    v[1] = y.X;
    v[5] = y.Y;
    v[9] = y.Z;
    v[2] = z.X;
    v[6] = z.Y;
    v[10] = z.Z;
    v[3] = v[7] = v[11] = 0.f;
    v[12] = -dot(x, pos);
    v[13] = -dot(y, pos);
    v[14] = -dot(z, pos);
    v[15] = 1.f;
    v.setDefinitelyIdentityMatrix(false);
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (driver) driver->Orientation3DViewTransform(v.pointer(), driver->getOrientation3D());
    ViewArea.setTransformState(video::ETS_VIEW);
    // The frustum planes are recomputed after the view matrix so that they follow this frame's
    // position and direction.
    recalculateViewArea();
    if (SceneManager && SceneManager->getActiveCamera() == this)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_CAMERA, nullptr, 0x7fffffff);
    return true;
}

void CCameraSceneNode::recalculateViewArea()
{
    ViewArea.recalculatePlanes(getAbsolutePosition());
}

void CCameraSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver) return;
    driver->setTransform(video::ETS_PROJECTION, ViewArea.Matrices[SViewFrustum::EM_PROJECTION]);
    driver->setTransform(video::ETS_VIEW, ViewArea.Matrices[SViewFrustum::EM_VIEW]);
}

void CCameraSceneNode::remove()
{
    // When this node is the manager's active camera, that slot is cleared first, before the node
    // leaves the scene.
    if (SceneManager && SceneManager->getActiveCamera() == this) SceneManager->setActiveCamera(nullptr);
    ISceneNode::remove();
}

bool CCameraSceneNode::onEvent(const SEvent& event)
{
    if (!InputReceiverEnabled) return false;
    // The first enabled animator that handles the event ends the search, and the event counts as
    // consumed.
    for (ISceneNodeAnimator* animator : Animators)
        if (animator->isEventReceiverEnabled() && animator->onEvent(event)) return true;
    return false;
}

void CCameraSceneNode::onChangedSceneManager()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (driver)
    {
        const core::dimension2d<s32>& size = driver->getCurrentRenderTargetSize();
        // The aspect follows the render target, so 800 by 600 gives 1.333; a zero height falls
        // back to 4/3.
        Aspect = size.Height ? static_cast<f32>(size.Width) / static_cast<f32>(size.Height) : 4.f / 3.f;
    }
    else
        Aspect = 4.f / 3.f;
    recalculateProjectionMatrix();
    recalculateViewArea();
}

void CCameraSceneNode::serializeAttributes(io::IAttributes* out,
                                           io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addVector3d("Target", Target);
    out->addVector3d("UpVector", UpVector);
    out->addFloat("Fovy", Fovy);
    out->addFloat("Aspect", Aspect);
    out->addFloat("ZNear", ZNear);
    out->addFloat("ZFar", ZFar);
}

void CCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    Target = in->getVector3d("Target");
    UpVector = in->getVector3d("UpVector");
    Fovy = in->getFloat("Fovy");
    ZNear = in->getFloat("ZNear");
    ZFar = in->getFloat("ZFar");
    // The aspect follows the render target, whatever the file says.
    onChangedSceneManager();
}
} // namespace scene
} // namespace ostrel
