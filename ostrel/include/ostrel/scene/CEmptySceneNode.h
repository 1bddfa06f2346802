#pragma once
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
// A node that draws nothing: it groups its children under one transformation.
class CEmptySceneNode : public ISceneNode
{
public:
    explicit CEmptySceneNode(s32 id = -1);
    ~CEmptySceneNode() override {}

    void render(void* /*userData*/) override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_EMPTY; }
    ISceneNode* clone() override;

protected:
    core::aabbox3df Box;
};

// The root of a scene manager's graph; its attributes are the manager's own.
class CSceneManagerRootNode : public CEmptySceneNode
{
public:
    explicit CSceneManagerRootNode(s32 id = -1) : CEmptySceneNode(id) {}
    ~CSceneManagerRootNode() override {}

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_SCENE_MANAGER; }
};
} // namespace scene
} // namespace ostrel
