#pragma once
// The mesh of a skin controller: a source mesh (a geometry, or another controller's mesh) deformed by
// joints, each vertex by up to four of them with weights. The joints are the scene nodes whose scope
// ids the skin names, searched under the node the mesh is attached to (the scene-file root). Each
// buffer is skinned by the first technique, in the order bone texture, bone matrices, bone quaternions,
// software, that works with its material's current technique.
#include "ostrel/collada/CColladaSkinTechnique.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/ISkinnedMesh.h"
#include <memory>

namespace ostrel
{
namespace collada
{
class CSkinnedMesh : public ISkinnedMesh, public IRootAttachment
{
public:
    // Controller record: 0 kind, 4 id, 8 the skin record (see SSkin.h).
    CSkinnedMesh(const CColladaDatabase& database, const res::Ref& controller, CRootSceneNode* root);
    ~CSkinnedMesh() override;

    // False (the reason logged) when the skin or its source cannot be used: every operation then
    // does nothing.
    bool isValid() const { return Valid; }

    void attach(CRootSceneNode* root) override { attach(static_cast<scene::ISceneNode*>(root)); }
    void attach(scene::ISceneNode* node);
    scene::ISceneNode* getAttachedNode() const { return AttachedNode; }

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return Source ? Source->getMeshBufferCount() : 0; }
    boost::intrusive_ptr<scene::IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    const core::aabbox3df& getBoundingBox() const override;
    E_TYPE getType() const override { return ET_SKINNED; }
    void onAnimate(u32 timeMs) override;
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    u32 index) override;
    void releaseProcessBuffer(video::IVideoDriver* driver, u32 index) override;
    void init(video::IVideoDriver* driver, bool perFrameBuffers) override;
    void setTransform(video::IVideoDriver* driver, const core::matrix4& matrix) override;
    void skin(u32 index) override;
    bool needOutputBuffer() override;
    void setIsSkinningEnabled(bool on) override;

    const SSkin& getSkin() const { return Skin; }
    const boost::intrusive_ptr<IMesh>& getSourceMesh() const { return Source; }
    // The technique buffer `index` uses (picked anew when its material's technique changed).
    detail::IColladaSkinTechnique* getTechnique(u32 index);
    SSkinCache& getCache() { return Cache; }

private:
    void instanciateMesh(CRootSceneNode* root);
    // Every vertex a buffer draws must have its influences and float positions and normals.
    bool checkSource(bool initialised);
    void reverifySkinTechnique(SBuffer& record);

    SSkin Skin;
    bool Valid;
    bool SourceNeedsRelease;
    mutable core::aabbox3df Box;
    std::vector<std::unique_ptr<detail::IColladaSkinTechnique>> Techniques;
    std::vector<SBuffer> Buffers;
    boost::intrusive_ptr<IMesh> Source;
    scene::ISceneNode* AttachedNode;
    // The root the mesh waits in until the scene is complete (it leaves that list when destroyed first).
    CRootLink Root;
    mutable SSkinCache Cache;
};
} // namespace collada
} // namespace ostrel
