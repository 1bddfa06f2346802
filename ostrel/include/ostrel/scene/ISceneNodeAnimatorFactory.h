#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/scene/ESceneNodeTypes.h"

namespace ostrel
{
namespace scene
{
class ISceneNode;
class ISceneNodeAnimator;

// Creates animators by type or name; a given target adds the animator to itself. The caller
// receives the creation reference in every case.
class ISceneNodeAnimatorFactory : public IReferenceCounted
{
public:
    virtual ISceneNodeAnimator* createSceneNodeAnimator(E_SCENE_NODE_ANIMATOR_TYPE type,
                                                        ISceneNode* target) = 0;
    virtual ISceneNodeAnimator* createSceneNodeAnimator(const char* typeName, ISceneNode* target) = 0;
    virtual u32 getCreatableSceneNodeAnimatorTypeCount() const = 0;
    virtual E_SCENE_NODE_ANIMATOR_TYPE getCreateableSceneNodeAnimatorType(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeAnimatorTypeName(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeAnimatorTypeName(E_SCENE_NODE_ANIMATOR_TYPE type) const = 0;
};
} // namespace scene
} // namespace ostrel
