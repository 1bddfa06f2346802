#pragma once
#include "ostrel/scene/CMeshSceneNode.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
// A mesh node whose copy of its mesh bobs in a travelling wave computed from the source mesh's
// positions and the engine's clock at every registration.
class CWaterSurfaceSceneNode : public CMeshSceneNode
{
public:
    CWaterSurfaceSceneNode(video::IVideoDriver* driver, f32 waveHeight, f32 waveSpeed, f32 waveLength,
                           const boost::intrusive_ptr<IMesh>& mesh, ISceneNode* parent,
                           CSceneManager* manager, s32 id = -1,
                           const core::vector3df& position = core::vector3df(0, 0, 0),
                           const core::vector3df& rotation = core::vector3df(0, 0, 0),
                           const core::vector3df& scale = core::vector3df(1, 1, 1));

    bool onRegisterSceneNode() override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_WATER_SURFACE; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const boost::intrusive_ptr<IMesh>& getSourceMesh() const { return OriginalMesh; }
    static core::quaternion rotationFromEuler(const core::vector3df& radians);

private:
    void animateWaterSurface();

    f32 WaveLength;
    f32 WaveSpeed;
    f32 WaveHeight;
    boost::intrusive_ptr<IMesh> OriginalMesh;
};
} // namespace scene
} // namespace ostrel
