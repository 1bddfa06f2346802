#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/scene/ESceneNodeTypes.h"

namespace ostrel
{
namespace scene
{
class ISceneNode;

// Creates scene nodes by type code or type name. With a parent the node is added to it and the
// parent holds it; without one the caller receives the creation reference.
class ISceneNodeFactory : public IReferenceCounted
{
public:
    virtual ISceneNode* addSceneNode(E_SCENE_NODE_TYPE type, ISceneNode* parent) = 0;
    virtual ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) = 0;
    virtual u32 getCreatableSceneNodeTypeCount() const = 0;
    virtual E_SCENE_NODE_TYPE getCreateableSceneNodeType(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeTypeName(u32 index) const = 0;
    virtual const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE type) const = 0;
};
} // namespace scene
} // namespace ostrel
