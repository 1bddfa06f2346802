#pragma once
#include "ostrel/scene/IDummyTransformationSceneNode.h"

namespace ostrel
{
namespace scene
{
// Keeps a matrix of its own; setting it moves the node's position, rotation and scale to match,
// so the usual relative and absolute transformations follow the matrix.
class CDummyTransformationSceneNode : public IDummyTransformationSceneNode
{
public:
    explicit CDummyTransformationSceneNode(s32 id = -1);
    ~CDummyTransformationSceneNode() override {}

    core::matrix4& getRelativeTransformationMatrix() override { return RelativeTransformationMatrix; }
    void setRelativeTransformationMatrix(const core::matrix4& matrix) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    void render(void* /*userData*/) override {}
    E_SCENE_NODE_TYPE getType() const override { return ESNT_DUMMY_TRANSFORMATION; }
    ISceneNode* clone() override;

private:
    core::matrix4 RelativeTransformationMatrix;
    core::aabbox3df Box;
};
} // namespace scene
} // namespace ostrel
