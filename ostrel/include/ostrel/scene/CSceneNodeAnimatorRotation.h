/*
 * Declares an animator that turns a node by a stored quaternion at fixed time steps. LastTime
 * remembers where the previous step ended, so late frames can catch up on the steps they missed.
 */
#pragma once
#include "ostrel/core/quaternion.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// Turns a node by a fixed rotation every 10 ms.
class CSceneNodeAnimatorRotation : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorRotation(u32 startTime, const core::quaternion& rotation);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_ROTATION; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    // The turn for one step, not a total angle.
    core::quaternion Rotation;
    u32 LastTime;
};
} // namespace scene
} // namespace ostrel
