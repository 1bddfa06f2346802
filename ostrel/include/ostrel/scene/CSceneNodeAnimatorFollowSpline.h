#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
// Moves a node along a closed Hermite spline through a list of points.
class CSceneNodeAnimatorFollowSpline : public ISceneNodeAnimator
{
public:
    // The speed is in points per second.
    CSceneNodeAnimatorFollowSpline(u32 startTime, const core::vector<core::vector3df>& points,
                                   f32 speed = 1.f, f32 tightness = 0.5f);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FOLLOW_SPLINE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const core::vector<core::vector3df>& getPoints() const { return Points; }

private:
    core::vector<core::vector3df> Points;
    f32 Speed;
    f32 Tightness;
    u32 StartTime;
};

// "<prefix>" followed by the one character whose code is `number` (1 for the first entry): the names
// of numbered attributes such as the spline's points. False for 0 and past 255, where no such
// character exists.
bool numberedAttributeName(const char* prefix, u32 number, core::stringc& out);
} // namespace scene
} // namespace ostrel
