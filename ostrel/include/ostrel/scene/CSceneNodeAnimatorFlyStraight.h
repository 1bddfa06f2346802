#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// Moves a node along a straight line in a given time, once or over and over.
class CSceneNodeAnimatorFlyStraight : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorFlyStraight(const core::vector3df& start, const core::vector3df& end, u32 timeForWay,
                                  bool loop, u32 startTime);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_STRAIGHT; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    void recalculateImidiateValues();

    core::vector3df Start;
    core::vector3df End;
    core::vector3df Vector;
    f32 WayLength;
    f32 TimeFactor;
    u32 StartTime;
    u32 TimeForWay;
    bool Loop;
};
} // namespace scene
} // namespace ostrel
