#pragma once
// The mesh of a morph controller: a base mesh and target geometries whose positions and normals are
// blended by per-target weights into an output buffer per mesh buffer, in the base mesh's object space.
// The weights are what animation drives: weight j + 1 belongs to the morph-weight channel of index j.
//
// Morph record (24 bytes): 0 source url ("#" then a geometry or controller id), 4 method (0 normalized:
// the base weighs 1 minus the targets' weights; any other value relative: the targets are offsets),
// 8/12 weights (one float per target), 16/20 targets (geometry records).
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/IMesh.h"
#include "ostrel/scene/CMesh.h"
#include <vector>

namespace ostrel
{
namespace collada
{
class CMorphingMesh : public IMesh, public IMorphingMeshPart
{
public:
    struct SBuffer
    {
        boost::intrusive_ptr<scene::CMeshBufferProxy> OutputBuffer;
        boost::intrusive_ptr<video::CMaterial> Material;
    };
    struct STarget
    {
        // Null when the target's geometry was not built or does not fit the base mesh.
        boost::intrusive_ptr<IMesh> Mesh;
        f32 Weight;
    };

    // Controller record: 0 kind, 4 id, 8 the morph record.
    CMorphingMesh(const CColladaDatabase& database, const res::Ref& controller, CRootSceneNode* root);
    ~CMorphingMesh() override;

    // False (logged) when the base mesh cannot be built: the mesh then has no buffers.
    bool isValid() const { return Base != nullptr; }
    const char* getId() const override { return UID; }

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return static_cast<u32>(Buffers.size()); }
    boost::intrusive_ptr<scene::IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    // The base mesh's box, whatever the weights.
    const core::aabbox3df& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3df&) override {}
    E_TYPE getType() const override { return ET_MORPHING; }
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    u32 index) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 index) override;
    void init(video::IVideoDriver* driver, bool perFrameBuffers) override;

    // Target 0 is the base mesh; the morph targets follow from 1.
    u32 getTargetCount() const { return static_cast<u32>(Targets.size()); }
    f32 getTargetWeight(u32 target) const { return target < Targets.size() ? Targets[target].Weight : 0.f; }
    void setTargetWeight(u32 target, f32 weight)
    {
        if (target < Targets.size()) Targets[target].Weight = weight;
    }
    const STarget& getTarget(u32 target) const { return Targets[target]; }
    bool isNormalized() const { return Method == 0; }
    // Blends mesh buffer `index` into its output buffer's arrays.
    void morph(u32 index);

private:
    void instanciateMesh(CRootSceneNode* root);
    // Whether a target's buffers cover the base buffers' vertices with float positions.
    bool fits(const IMesh& target, u32 number, bool initialised) const;
    // Whether the base's buffers have float positions and normals (those that exist before init).
    bool checkBase(bool initialised) const;

    std::vector<SBuffer> Buffers;
    std::vector<STarget> Targets;
    res::Ref Morph;
    u32 Method;
    CRootLink Root;
    bool BaseNeedsRelease;
    boost::intrusive_ptr<IMesh> Base;
    core::aabbox3df EmptyBox;
};
} // namespace collada
} // namespace ostrel
