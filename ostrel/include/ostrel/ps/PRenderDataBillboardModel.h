#pragma once
// The ninth model of a scene-file particle system: the particles as camera-facing quads. It sizes a vertex
// buffer for "MaxParticles" particles from a one-particle template mesh ("RenderMesh"), builds the index
// array at each reset, sorts the particles back to front and keeps their bounds ("BBox") every step, and
// fills the vertices when asked for a frame it has not built.
#include "ostrel/core/aabbox3d.h"
#include "ostrel/ps/IParticleContext.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/S3DVertexComponentArrays.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace scene
{
class IMeshBuffer;
}
namespace ps
{
class PRenderDataBillboardModel : public virtual IParticleContext
{
public:
    enum E_COMPONENT : u32
    {
        EC_POSITION = 0x01,
        EC_NORMAL = 0x02,
        EC_TEXCOORD0 = 0x04,
        EC_TEXCOORD1 = 0x08,
        EC_COLOR = 0x10,
        EC_AFTER_COLOR = 0x20
    };

    PRenderDataBillboardModel();
    ~PRenderDataBillboardModel() override;

    void initPRenderDataModel() override;
    void initPRenderData(ParticleItt) override {}
    void applyPRenderData(ParticleItt) override {}
    void initPRenderData(ParticleItt, ParticleItt) override {}
    void applyPRenderData(ParticleItt first, ParticleItt last) override;
    const video::S3DVertexComponentArrays* getRenderData(int frameId) override;
    unsigned long getRenderBufferSizeNeeded() const override { return RBufferSizeNeeded; }
    // A buffer the caller owns from now on (at least getRenderBufferSizeNeeded bytes); null is ignored.
    void setRenderBuffer(void* buffer, unsigned long size) override;

    // The particles whose vertices the last getRenderData built (those that fit the buffer).
    u32 getRenderedParticleCount() const { return RenderedCount; }
    u32 getVerticesPerParticle() const { return verticesPerParticle; }
    const std::vector<u16>& getIndexArray() const { return indices; }
    u32 getComponentMask() const { return componentMask; }

protected:
    void layOut();

    bool AllocateBuffer;
    scene::IMeshBuffer* RenderMesh;
    boost::intrusive_ptr<video::CMaterial> RenderMaterial;
    u8* RenderBuffer;
    u32 RBufferSizeNeeded;
    bool Interleave;
    core::matrix4 ViewMatrix;
    core::aabbox3df BBox;

    u16 colorParameterId;
    video::S3DVertexComponentArrays vertexArrays;
    std::vector<u16> indices;
    u32 componentMask, vertexStride, verticesPerParticle, bytesPerParticle, bufferCapacity;
    // "MaxParticles" of the last initialisation: the particles the separate arrays are laid out for.
    u32 layoutCount;
    s32 lastFrameId;
    u32 RenderedCount;
    // Scratch of the back-to-front sort, kept between steps so that a step allocates nothing once grown.
    std::vector<std::pair<f32, u32>> sortKeys;
    ParticleVector sorted;
};

// Orders particles back to front along the view axis of a view matrix (larger key first).
struct AlphaSortNBboxCheck
{
    const f32* V;
    f32 key(const SParticle& p) const;
    bool operator()(const SParticle& a, const SParticle& b) const { return key(a) > key(b); }
};
} // namespace ps
} // namespace ostrel
