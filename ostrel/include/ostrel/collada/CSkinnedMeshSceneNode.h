#pragma once
// The node of a skinned mesh: drawn like a scene-file mesh, but the mesh's box is already in world space.
#include "ostrel/collada/CMeshSceneNode.h"

namespace ostrel
{
namespace collada
{
class CSkinnedMeshSceneNode : public CMeshSceneNode
{
public:
    CSkinnedMeshSceneNode(const boost::intrusive_ptr<collada::IMesh>& mesh, const res::Ref& node, s32 id = -1,
                          const core::vector3df& position = core::vector3df(0, 0, 0),
                          const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                          const core::vector3df& scale = core::vector3df(1, 1, 1))
        : CMeshSceneNode(mesh, node, id, position, rotation, scale)
    {
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    }

    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_SKIN_MESH; }
    const core::aabbox3df& getTransformedBoundingBox() const override { return getBoundingBox(); }
};
} // namespace collada
} // namespace ostrel
