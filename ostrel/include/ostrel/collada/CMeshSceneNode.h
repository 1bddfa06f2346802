#pragma once
// The node of a scene-file mesh: one registration per buffer, each with the buffer's material and
// the buffer's number plus one as user data, so each draw sets up and draws one buffer.
#include "ostrel/collada/IMesh.h"
#include "ostrel/res/File.h"
#include "ostrel/scene/IMeshSceneNode.h"

namespace ostrel
{
namespace collada
{
class CMeshSceneNode : public scene::IMeshSceneNode
{
public:
    CMeshSceneNode(const boost::intrusive_ptr<collada::IMesh>& mesh, const res::Ref& node, s32 id = -1,
                   const core::vector3df& position = core::vector3df(0, 0, 0),
                   const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                   const core::vector3df& scale = core::vector3df(1, 1, 1));
    ~CMeshSceneNode() override {}

    bool onRegisterSceneNode() override;
    void onAnimate(u32 timeMs) override;
    void render(void* userData) override;
    s32 getRenderVertexCount(void* userData) const override;
    const core::aabbox3df& getBoundingBox() const override;
    const char* getUID() const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return Mesh ? Mesh->getMeshBufferCount() : 0; }
    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_MESH; }
    // The mesh is fixed at construction.
    void setMesh(const boost::intrusive_ptr<scene::IMesh>&) override {}
    boost::intrusive_ptr<scene::IMesh> getMesh() override { return Mesh; }

private:
    res::Ref Node;
    boost::intrusive_ptr<collada::IMesh> Mesh;
    core::aabbox3df EmptyBox;
};
} // namespace collada
} // namespace ostrel
