/*
 * Runs a particle system as a scene node. It holds one emitter and a list of affectors through
 * counted references, keeps the live particles, and turns them into quads in a growing vertex
 * buffer drawn with one material. onAnimate hands the virtual time to doParticleSystem, which
 * measures each step from LastEmitTime. onRegisterSceneNode and render then draw the result;
 * render with null user data only refreshes the quads.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/IParticleSystemSceneNode.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
// Declared only; the header holds it just through intrusive_ptr.
class CMaterial;
}
namespace scene
{
// The scene graph's particle system. Its first animation step only records the time; each later
// one emits, lets the affectors work, moves, ages and removes particles and rebuilds the bounding
// box. Drawing rewrites the positions, normals and colours of one quad per particle in a buffer that
// only grows, and draws them with one call.
class CParticleSystemSceneNode : public IParticleSystemSceneNode
{
public:
    // At most this many particles live at once: four vertices each stay addressable by 16-bit indices.
    static constexpr u32 MaxParticles = 16250;

    // `rotation` is Euler angles in radians.
    CParticleSystemSceneNode(bool createDefaultEmitter, s32 id, const core::vector3df& position,
                             const core::vector3df& rotation, const core::vector3df& scale);
    ~CParticleSystemSceneNode() override;

    void setParticleSize(const core::dimension2d<f32>& size) override { ParticleSize = size; }
    void setParticlesAreGlobal(bool global) override { ParticlesAreGlobal = global; }
    // Returns the raw pointer that the counted Emitter holds; the caller gets no reference of its
    // own.
    IParticleEmitter* getEmitter() override { return Emitter.get(); }
    // Emitter is an intrusive_ptr, so once an emitter is set the node counts as one of its owners.
    // It drops that reference when the emitter is replaced or the node is destroyed.
    void setEmitter(IParticleEmitter* emitter) override;
    void addAffector(IParticleAffector* affector) override;
    // Clears only the node's references; affectors held elsewhere live on.
    void removeAllAffectors() override { Affectors.clear(); }

    // The emitter built here stores the node uncounted, so the node must outlive it unless
    // keepNodeAlive takes a reference.
    IParticleAnimatedMeshSceneNodeEmitter* createAnimatedMeshSceneNodeEmitter(
        IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3df& direction,
        f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
        u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
        u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleBoxEmitter* createBoxEmitter(const core::aabbox3df& box, const core::vector3df& direction,
                                          u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                          const video::SColor& minStartColor,
                                          const video::SColor& maxStartColor, u32 lifeTimeMin,
                                          u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleCylinderEmitter* createCylinderEmitter(const core::vector3df& center, f32 radius,
                                                    const core::vector3df& normal, f32 length,
                                                    bool outlineOnly, const core::vector3df& direction,
                                                    u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                    const video::SColor& minStartColor,
                                                    const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                    u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleMeshEmitter* createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh,
                                            bool useNormalDirection, const core::vector3df& direction,
                                            f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex,
                                            u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                            const video::SColor& minStartColor,
                                            const video::SColor& maxStartColor, u32 lifeTimeMin,
                                            u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleEmitter* createPointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                         u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                         const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                         s32 maxAngleDegrees) override;
    IParticleRingEmitter* createRingEmitter(const core::vector3df& center, f32 radius, f32 ringThickness,
                                            const core::vector3df& direction, u32 minParticlesPerSecond,
                                            u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                            const video::SColor& maxStartColor, u32 lifeTimeMin,
                                            u32 lifeTimeMax, s32 maxAngleDegrees) override;
    IParticleSphereEmitter* createSphereEmitter(const core::vector3df& center, f32 radius,
                                                const core::vector3df& direction, u32 minParticlesPerSecond,
                                                u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                                const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                u32 lifeTimeMax, s32 maxAngleDegrees) override;

    IParticleAttractionAffector* createAttractionAffector(const core::vector3df& point, f32 speed,
                                                          bool attract, bool affectX, bool affectY,
                                                          bool affectZ) override;
    IParticleFadeOutAffector* createFadeOutParticleAffector(const video::SColor& targetColor,
                                                            u32 timeNeededToFadeOut) override;
    IParticleGravityAffector* createGravityAffector(const core::vector3df& gravity,
                                                    u32 timeForceLost) override;
    IParticleRotationAffector* createRotationAffector(const core::vector3df& speed,
                                                      const core::vector3df& pivotPoint) override;
    IParticleSizeAffector* createSizeAffector(f32 targetSize, f32 variation, u32 growForTime,
                                              u32 fadeForTime) override;
    IParticleSpinAffector* createSpinAffector(u32 spinTime, f32 variation) override;

    u32 getNumberOfParticles() const override { return static_cast<u32>(Particles.size()); }
    void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) override { BillboardType = type; }
    // Stored as given, with no clamping.
    void setTransparency(f32 transparency) override { Transparency = transparency; }

    // The node's one material, whatever the index; the owner sets it through this slot.
    using ISceneNode::getMaterial;
    // Declaring this getMaterial would hide the base class's other overloads; the using line above
    // keeps them visible.
    virtual boost::intrusive_ptr<video::CMaterial>& getMaterial(u32 index);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    bool onRegisterSceneNode() override;
    void onAnimate(u32 timeMs) override;
    // With null user data only the quads are rebuilt; registration passes 1, so a registered node draws.
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    // Matches the single Material slot that getMaterial answers for any index.
    u32 getMaterialCount() const override { return 1; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_PARTICLE_SYSTEM; }
    // The animated-mesh emitter does not count its node. For that reason a clone's emitter can
    // keep its own copy of the node alive through keepNodeAlive.
    ISceneNode* clone() override;

    // The animation step at `now` (engine milliseconds); onAnimate runs it with the virtual time.
    void doParticleSystem(u32 now);

    // A reference into the node's own list, which the next animation step may change or
    // reallocate.
    const core::vector<SParticle>& getParticles() const { return Particles; }
    // Dereferences Buffer, so a buffer has to exist when this is called.
    const CMeshBuffer<video::S3DVertex>& getMeshBuffer() const { return *Buffer; }
    const core::dimension2d<f32>& getParticleSize() const { return ParticleSize; }
    bool getParticlesAreGlobal() const { return ParticlesAreGlobal; }
    E_PARTICLE_BILLBOARD_TYPE getBillboardType() const { return BillboardType; }
    f32 getTransparency() const { return Transparency; }
    const core::vector<boost::intrusive_ptr<IParticleAffector>>& getAffectors() const { return Affectors; }

private:
    // Grows the quad buffer to the live count; new quads get their indices and texture coordinates
    // here, once.
    void reallocateBuffers();

    core::vector<boost::intrusive_ptr<IParticleAffector>> Affectors;
    boost::intrusive_ptr<IParticleEmitter> Emitter;
    // Never more than MaxParticles: 16250 quads × 4 vertices = 65000 vertices, below the 65536
    // that a 16-bit index can reach.
    core::vector<SParticle> Particles;
    core::dimension2d<f32> ParticleSize;
    // The time of the previous animation step. The first step only sets it, and each later step
    // measures its elapsed time from it.
    u32 LastEmitTime;
    core::aabbox3df Box;
    // Held as a counted reference and only ever grown by reallocateBuffers. Because the indices
    // and texture coordinates of old quads stay put, render has to rewrite only positions, normals
    // and colours.
    boost::intrusive_ptr<CMeshBuffer<video::S3DVertex>> Buffer;
    boost::intrusive_ptr<video::CMaterial> Material;
    E_PARTICLE_BILLBOARD_TYPE BillboardType;
    bool ParticlesAreGlobal;
    f32 Transparency;
};
} // namespace scene
} // namespace ostrel
