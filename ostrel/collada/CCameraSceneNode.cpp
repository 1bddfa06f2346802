/*
 * Builds an engine camera from a scene-file camera record. The constructor takes the up axis from
 * the database root, then sets either an orthographic magnification or a vertical field of view
 * from the record. An optional target node is held by reference count. At registration the camera
 * aims at that node, or otherwise at a point 100 units along its own −Z.
 */
#include "ostrel/collada/CCameraSceneNode.h"
#include "ostrel/os/Printer.h"
#include <cmath>

namespace ostrel
{
namespace collada
{
CCameraSceneNode::CCameraSceneNode(const CColladaDatabase& database, const res::Ref& camera)
    : scene::CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 100)), UID(""),
      Database(database), TargetNode(nullptr), Record(camera)
{
    if (const char* id = camera.textAt(0)) UID = id;
    const res::Ref root = database.getRoot();
    // A root value of 0, 1 or 2 picks X, Y or Z as up. A missing root or any other value keeps the
    // base default.
    switch (root ? root.u32At(4) : 0xFFFFFFFFu)
    {
    case 0:
        setUpVector(core::vector3df(1, 0, 0));
        break;
    case 1:
        setUpVector(core::vector3df(0, 1, 0));
        break;
    case 2:
        setUpVector(core::vector3df(0, 0, 1));
        break;
    default:
        break;
    }
    if (!camera) return;
    const f32 angleOrMagnification = camera.f32At(8);
    f32 aspect = camera.f32At(12);
    // Every projection divides by the aspect ratio: one that is not a positive number would fill
    // the projection with infinities and nothing would be drawn.
    if (!(aspect > 0.0f) || !std::isfinite(aspect))
    {
        os::Printer::log("Scene-file camera with an aspect ratio that is not a positive number; 1 is used",
                         UID, ELL_WARNING);
        aspect = 1.0f;
    }
    if (camera.u32At(4) != 0)
    {
        IsOrthogonal = true;
        setAspectRatio(aspect);
        setMAG(angleOrMagnification / aspect);
    }
    else
    {
        // The record gives the horizontal angle; the camera takes the vertical one.
        const f64 pi = 3.14159265358979323846;
        const f64 horizontal = static_cast<f64>(angleOrMagnification) * pi / 180.0;
        // Vertical = 2·atan(tan(h/2)/aspect): 90° across at aspect 2 gives 2·atan(0.5) ≈ 53.13°
        // tall.
        setFOV(static_cast<f32>(2.0 * std::atan(std::tan(horizontal * 0.5) / static_cast<f64>(aspect))));
    }
}

CCameraSceneNode::~CCameraSceneNode()
{
    if (TargetNode) TargetNode->drop();
}

const char* CCameraSceneNode::getTargetText() const
{
    const char* text = Record.textAt(24);
    // Never returns null, so callers can compare or copy the result without checking it.
    return text ? text : "";
}

void CCameraSceneNode::setTargetNode(scene::ISceneNode* node)
{
    // Grabbing before dropping keeps a node that is passed again from losing its last reference in
    // between.
    if (node) node->grab();
    if (TargetNode) TargetNode->drop();
    TargetNode = node;
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    if (TargetNode)
    {
        setTarget(TargetNode->getAbsolutePosition());
        // Refreshes this node's absolute position first, so the direction to the target is
        // measured from where the camera is now.
        updateAbsolutePosition(false);
        const core::vector3df euler = Target - getAbsolutePosition();
        core::quaternion rotation;
        rotation.set(euler);
        setRotation(rotation);
    }
    else
    {
        core::vector3df ahead(0, 0, -100);
        AbsoluteTransformation.transformVect(ahead);
        setTarget(ahead);
    }
    return scene::CCameraSceneNode::onRegisterSceneNode();
}
} // namespace collada
} // namespace ostrel
