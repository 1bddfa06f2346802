/*
 * Declares a shadow-volume node behind an abstract interface through which its owner swaps the
 * source mesh and asks for a rebuild. The concrete node keeps a joined copy of the shadow mesh's
 * positions with 16-bit indices and a pool of volume vertex arrays. createShadowVolume builds one
 * volume from one light position. The getters expose these arrays, with getShadowVolumesUsed
 * giving how many volumes to read, and Box is what culling sees through getBoundingBox.
 */
#pragma once
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include <vector>

namespace ostrel
{
namespace scene
{
class IShadowVolumeSceneNode : public ISceneNode
{
public:
    IShadowVolumeSceneNode(s32 id) : ISceneNode(id) {}
    virtual void setShadowMesh(const boost::intrusive_ptr<const IMesh>& mesh) = 0;
    virtual void updateShadowVolumes() = 0;
};

// Extruded volumes of the parent's mesh away from each shadow-casting light in range, rebuilt once
// a frame by the animated mesh node that owns it.
class CShadowVolumeSceneNode : public IShadowVolumeSceneNode
{
public:
    struct SShadowVolume
    {
        std::vector<core::vector3df> vertices;
        s32 count = 0;
        s32 size = 0;
    };

    CShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh, s32 id, bool caps,
                           f32 infinity);

    // Only swaps the pointer; the volumes keep the old mesh's shape until updateShadowVolumes runs
    // again.
    void setShadowMesh(const boost::intrusive_ptr<const IMesh>& mesh) override { ShadowMesh = mesh; }
    void updateShadowVolumes() override;
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_SHADOW_VOLUME; }

    s32 getShadowVolumesUsed() const { return ShadowVolumesUsed; }
    // No range check: i must lie below the size of ShadowVolumes.
    const SShadowVolume& getShadowVolume(s32 i) const { return ShadowVolumes[i]; }
    const std::vector<core::vector3df>& getJoinedVertices() const { return Vertices; }
    const std::vector<u16>& getJoinedIndices() const { return Indices; }
    s32 getIndexCount() const { return IndexCount; }
    s32 getVertexCount() const { return VertexCount; }

private:
    void createShadowVolume(const core::vector3df& light);

    core::aabbox3df Box;
    std::vector<SShadowVolume> ShadowVolumes;
    std::vector<core::vector3df> Vertices;
    // Indices are 16-bit, so the joined vertex list can be addressed only up to 65536 entries.
    std::vector<u16> Indices;
    std::vector<u16> Edges;
    boost::intrusive_ptr<const IMesh> ShadowMesh;
    s32 IndexCount;
    s32 VertexCount;
    s32 ShadowVolumesUsed;
    f32 Infinity;
    bool UseCaps;
};
} // namespace scene
} // namespace ostrel
