#pragma once
#include "ostrel/scene/IMeshSceneNode.h"

namespace ostrel
{
namespace scene
{
// Shows a static mesh with the mesh's own materials: registers in the solid pass, the transparent
// pass or both, and in each pass draws only the buffers whose material is of that kind.
class CMeshSceneNode : public IMeshSceneNode
{
public:
    CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, s32 id = -1,
                   const core::vector3df& position = core::vector3df(0, 0, 0),
                   const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                   const core::vector3df& scale = core::vector3df(1, 1, 1));
    ~CMeshSceneNode() override {}

    void setMesh(const boost::intrusive_ptr<IMesh>& mesh) override { Mesh = mesh; }
    boost::intrusive_ptr<IMesh> getMesh() override { return Mesh; }
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    // A node without a mesh answers an empty box at its origin.
    const core::aabbox3df& getBoundingBox() const override;
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_MESH; }
    // Null for a node without a mesh: there is nothing to copy the node's look from.
    ISceneNode* clone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    s32 getPassCount() const { return PassCount; }

protected:
    const char* meshName() const;

    boost::intrusive_ptr<IMesh> Mesh;
    s32 PassCount;
    core::aabbox3df EmptyBox;
};
} // namespace scene
} // namespace ostrel
