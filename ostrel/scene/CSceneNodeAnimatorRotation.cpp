/*
 * Adds a fixed quaternion increment to the node's rotation for every 10 ms since the previous
 * tick. LastTime stores that tick, so each call adds only the newly passed time.
 */
#include "ostrel/scene/CSceneNodeAnimatorRotation.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
CSceneNodeAnimatorRotation::CSceneNodeAnimatorRotation(u32 startTime, const core::quaternion& rotation)
    : Rotation(rotation), LastTime(startTime)
{
}

void CSceneNodeAnimatorRotation::animateNode(ISceneNode* node, u32 timeMs)
{
    if (!node || timeMs == LastTime) return;
    const f32 steps = static_cast<f32>(timeMs - LastTime) / 10.0f;
    // Example: 25 ms since the last tick add 2.5 times Rotation.
    node->setRotation(node->getRotation() + Rotation * steps);
    LastTime = timeMs;
}

ISceneNodeAnimator* CSceneNodeAnimatorRotation::createClone()
{
    // The clone counts from the last processed tick, not from the original start time.
    return new CSceneNodeAnimatorRotation(LastTime, Rotation);
}

void CSceneNodeAnimatorRotation::serializeAttributes(io::IAttributes* out,
                                                     io::SAttributeReadWriteOptions*) const
{
    out->addQuaternion("Rotation", Rotation);
}

void CSceneNodeAnimatorRotation::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    Rotation = in->getQuaternion("Rotation");
}
} // namespace scene
} // namespace ostrel
