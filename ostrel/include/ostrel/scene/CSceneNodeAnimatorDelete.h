#pragma once
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace scene
{
class CSceneManager;

// Removes its node from the scene once a time has passed (never while the scene is being edited).
class CSceneNodeAnimatorDelete : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorDelete(CSceneManager* manager, u32 deleteTime);

    void animateNode(ISceneNode* node, u32 timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_DELETION; }

private:
    u32 DeleteTime;
    CSceneManager* SceneManager;
};
} // namespace scene
} // namespace ostrel
