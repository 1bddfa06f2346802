#pragma once
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CLight.h"

namespace ostrel
{
namespace scene
{
// Places a dynamic light: the light reads its transformation from the node's absolute matrix, and
// the node hands the light to the driver when the light pass is drawn.
class CLightSceneNode : public ISceneNode
{
public:
    explicit CLightSceneNode(bool unused = false);
    CLightSceneNode(CLightSceneNode& other);
    ~CLightSceneNode() override;

    // Box and culling from the light's type: a cube of half size radius² / 2 with box culling for
    // point and spot lights, a point without culling for directional ones.
    virtual void doLightRecalc();
    const core::aabbox3df& getBoundingBox() const override;
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_LIGHT; }
    ISceneNode* clone() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    video::CLight& getLightData() { return *LightData; }
    const boost::intrusive_ptr<video::CLight>& getLight() const { return LightData; }

protected:
    void pointSourceAtNode();

    video::STransformationSource* Source;
    boost::intrusive_ptr<video::CLight> LightData;
    u32 CachedType;
    core::aabbox3df Box;
};
} // namespace scene
} // namespace ostrel
