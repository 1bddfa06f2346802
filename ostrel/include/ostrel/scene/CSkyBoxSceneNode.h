#pragma once
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/S3DVertexComponentArrays.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
// Six textured squares around the camera, drawn before anything solid without depth, so they look
// infinitely far away; an orthogonal camera gets the one face it looks at as a full-screen image.
class CSkyBoxSceneNode : public ISceneNode
{
public:
    typedef boost::intrusive_ptr<video::ITexture> TexturePtr;

    CSkyBoxSceneNode(video::IVideoDriver* driver, const TexturePtr& back, const TexturePtr& left,
                     const TexturePtr& front, const TexturePtr& right, const TexturePtr& top,
                     const TexturePtr& bottom, s32 id);

    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override { return Materials[index]; }
    // The writable slot of face i, which is below 6.
    boost::intrusive_ptr<video::CMaterial>& getMaterialSlot(u32 index) { return Materials[index]; }
    u32 getMaterialCount() const override { return 6; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_SKY_BOX; }
    virtual ISceneNode* clone(ISceneNode* newParent, CSceneManager* newManager);
    ISceneNode* clone() override { return clone(nullptr, nullptr); }

    // The face an orthogonal camera looking along `direction` shows.
    static u32 orthogonalFace(const core::vector3df& direction);
    // The texture of face i, null when it has none.
    TexturePtr faceTexture(u32 face) const;

private:
    struct SVertex
    {
        f32 X, Y, Z, U, V;
    };

    core::aabbox3df Box;
    u16 Indices[24];
    SVertex Vertices[24];
    video::S3DVertexComponentArrays Arrays;
    boost::intrusive_ptr<video::CMaterial> Materials[6];
    u16 TextureParameter;
};
} // namespace scene
} // namespace ostrel
