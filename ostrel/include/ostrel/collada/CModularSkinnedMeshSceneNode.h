#pragma once
// The node of a modular skinned mesh: saves and restores the chosen module of every category as an
// enumeration attribute named by the category.
#include "ostrel/collada/CSkinnedMeshSceneNode.h"

namespace ostrel
{
namespace collada
{
class CModularSkinnedMeshSceneNode : public CSkinnedMeshSceneNode
{
public:
    using CSkinnedMeshSceneNode::CSkinnedMeshSceneNode;

    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_MODULAR_SKIN_MESH; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The literal of an empty slot.
    static const char* const NotUsed;
};
} // namespace collada
} // namespace ostrel
