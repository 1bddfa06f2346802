#pragma once
#include "ostrel/scene/IBillboardSceneNode.h"
#include "ostrel/video/S3DVertex.h"

namespace ostrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
// One textured quad rebuilt at every render from the active camera's line of sight and up vector.
class CBillboardSceneNode : public IBillboard, public IBillboardSceneNode
{
public:
    CBillboardSceneNode(s32 id, const core::vector3df& position, const core::dimension2d<f32>& size,
                        video::SColor topColor = video::SColor(0xFFFFFFFF),
                        video::SColor bottomColor = video::SColor(0xFFFFFFFF));
    ~CBillboardSceneNode() override;

    void setSize(const core::dimension2d<f32>& size) override;
    const core::dimension2d<f32>& getSize() const override { return Size; }
    void setColor(const video::SColor& color) override;
    void setColor(const video::SColor& top, const video::SColor& bottom) override;
    void getColor(video::SColor& top, video::SColor& bottom) const override;

    bool onRegisterSceneNode() override;
    // With null user data only the quad is rebuilt; the scene manager passes back the 1 given at
    // registration, so a registered billboard draws.
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // The material whatever the index. Asked through the scene-node interface's const form, a
    // billboard answers no material.
    using ISceneNode::getMaterial;
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index);
    u32 getMaterialCount() const override { return 1; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_BILLBOARD; }
    ISceneNode* clone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material);
    const video::S3DVertex* getVertices() const { return Vertices; }

protected:
    core::dimension2d<f32> Size;
    core::aabbox3df Box;
    boost::intrusive_ptr<video::CMaterial> Material;
    video::S3DVertex Vertices[4];
    u16 Indices[6];
};
} // namespace scene
} // namespace ostrel
