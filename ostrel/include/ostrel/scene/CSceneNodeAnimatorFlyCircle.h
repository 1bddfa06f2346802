#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// Moves a node around a circle about an axis through a centre.
class CSceneNodeAnimatorFlyCircle : public ISceneNodeAnimator
{
public:
    // The speed is in radians per millisecond.
    CSceneNodeAnimatorFlyCircle(u32 startTime, const core::vector3df& center, f32 radius, f32 speed,
                                const core::vector3df& direction);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_CIRCLE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    void init();

    core::vector3df Center;
    core::vector3df Direction;
    core::vector3df VecU;
    core::vector3df VecV;
    f32 Radius;
    f32 Speed;
    u32 StartTime;
};
} // namespace scene
} // namespace ostrel
