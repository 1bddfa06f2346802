#pragma once
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
// An invisible node that only carries a transformation for its children.
class IDummyTransformationSceneNode : public ISceneNode
{
public:
    explicit IDummyTransformationSceneNode(s32 id = -1) : ISceneNode(id) {}

    virtual core::matrix4& getRelativeTransformationMatrix() = 0;
    virtual void setRelativeTransformationMatrix(const core::matrix4& matrix) = 0;
};
} // namespace scene
} // namespace ostrel
