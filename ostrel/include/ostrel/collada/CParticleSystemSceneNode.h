#pragma once
// The node through which a scene file carries a particle emitter: it builds a particle system from the
// file's emitter record (SEmitter), binds the force nodes its instance names once the scene is complete,
// steps the system with the scene time and draws the particles as camera-facing quads in the transparent
// pass. Animators drive the system's parameters by name through getParticleSystem()->getParameter.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CMaterial.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace ps
{
class IParticleSystem;
class CPSQuadMeshBuffer;
} // namespace ps
namespace collada
{
class CParticleSystemSceneNode : public scene::ISceneNode, public IRootAttachment
{
public:
    typedef boost::intrusive_ptr<video::CMaterial> MaterialPtr;

    // SEmitter (144 bytes): 0 id, 8 emitter type, 12 shape values, 24 maximum particles, 32 birth rate,
    // 40 life, 44 life variation, 48 target size, 52 size variation, 56 growth time, 60 fade time, 64 speed,
    // 68 speed variation, 72 direction type, 76 direction values, 92 animation offset, 96 its variation,
    // 100 key mapping type, 104 animation length, 108 its variation, 112 scale multiplier, 116 its
    // variation, 120 spin time, 124 its variation, 128 spin phase, 132 its variation, 136 spin axis type,
    // 140 spin axis values. `forceNames` is the instance's counted list of force references (a count, then
    // a pointer to that many text pointers). Registers itself with the root.
    CParticleSystemSceneNode(const CColladaDatabase& database, const res::Ref& emitter,
                             const res::Ref& forceNames, CRootSceneNode* root);
    ~CParticleSystemSceneNode() override;

    // Builds the system's parameters from the emitter record (the factory calls it after construction).
    virtual void initParticleSystem();
    virtual u32 getParticleCount() const;
    // Binds the colour and texture tracks and the render material, then resets the system.
    virtual void init();
    // Binds the force nodes the instance names (the root calls it once the scene is loaded).
    void attach(CRootSceneNode* root) override;

    void onAnimate(u32 timeMs) override;
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    // The bounds of the particle positions after the last step, in world coordinates.
    const core::aabbox3df& getBoundingBox() const override;
    // Already in world coordinates: the node's transformation is not applied again.
    const core::aabbox3df& getTransformedBoundingBox() const override { return getBoundingBox(); }
    const char* getUID() const override;
    MaterialPtr getMaterial(u32 index) const override;
    u32 getMaterialCount() const override { return static_cast<u32>(Materials.size()); }
    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_PARTICLE_SYSTEM; }
    ISceneNode* clone() override { return nullptr; }

    // The scene database appends the instance's materials.
    void addMaterial(const MaterialPtr& material) { Materials.push_back(material); }
    ps::IParticleSystem* getParticleSystem() const { return ParticleSystem; }
    const res::Ref& getEmitterRecord() const { return Emitter; }

private:
    CColladaDatabase Database;
    ps::IParticleSystem* ParticleSystem;
    ps::CPSQuadMeshBuffer* RenderMesh;
    core::matrix4* ViewMatrixParameter;
    core::aabbox3df* BoundingBoxParameter;
    res::Ref Emitter;
    res::Ref ForceRefs;
    CRootLink Root;
    std::vector<MaterialPtr> Materials;
    // Force nodes bound to the system: their force objects point into them, so they are kept while the
    // system lives.
    std::vector<boost::intrusive_ptr<scene::ISceneNode>> BoundForces;
};
} // namespace collada
} // namespace ostrel
