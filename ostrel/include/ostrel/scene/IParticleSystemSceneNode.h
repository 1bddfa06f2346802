/*
 * Sets the contract of a particle-system node. Emitters and affectors of every kind in
 * IParticleEmitter.h and IParticleAffector.h are built through the node's own factories, then
 * handed back to it with setEmitter and addAffector. Per the comments of those headers, at each
 * animation step the emitter's new particles are copied into the node's pool and the affectors
 * then run over the whole pool, in list order. Drawing and the bounding box stay abstract, so
 * every concrete particle node must supply them.
 */
#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/scene/IParticleAffector.h"
#include "ostrel/scene/IParticleEmitter.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
// Picks how each particle's quad faces the camera when the node draws it; chosen through
// setBillboardType.
enum E_PARTICLE_BILLBOARD_TYPE
{
    // Quads in the camera's view plane.
    EPBT_SCREEN_ALIGNED = 0,
    // Quads at right angles to the camera's up vector, turned towards its line of sight.
    EPBT_FLAT = 1
};

// A scene node that owns a pool of particles, fed by one emitter, changed by an ordered list of
// affectors and drawn as one textured quad per particle. The factories build emitters and affectors
// with one reference owned by the caller; the node keeps none of them until told to.
class IParticleSystemSceneNode : public ISceneNode
{
public:
    // Hands the id and the relative position, rotation and scale straight to the base node;
    // nothing particle-specific is set here.
    IParticleSystemSceneNode(s32 id, const core::vector3df& position, const core::quaternion& rotation,
                             const core::vector3df& scale)
        : ISceneNode(id, position, rotation, scale)
    {
    }

    virtual void setParticleSize(const core::dimension2d<f32>& size) = 0;
    virtual void setParticlesAreGlobal(bool global) = 0;
    // Without a reference.
    virtual IParticleEmitter* getEmitter() = 0;
    // Replaces the node's single emitter, which is how a factory-built emitter comes to be used. A
    // node left without one writes EPET_COUNT as its emitter kind when it saves its attributes.
    virtual void setEmitter(IParticleEmitter* emitter) = 0;
    // Appends to the ordered list. Affectors run in that order at each step, so a later affector
    // sees the values an earlier one left in the particles.
    virtual void addAffector(IParticleAffector* affector) = 0;
    // After this, each step goes from emission straight to moving and ageing the particles.
    virtual void removeAllAffectors() = 0;

    // Like every factory below, it answers a new emitter with one reference for the caller, and
    // the node does not use it until it is passed to setEmitter. The particles-per-second pair is
    // the rate range that emitt later counts due particles from.
    virtual IParticleAnimatedMeshSceneNodeEmitter* createAnimatedMeshSceneNodeEmitter(
        IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3df& direction,
        f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
        u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
        u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    // The box is read back through IParticleBoxEmitter::getBox; the trailing rate, colour,
    // lifetime and angle parameters recur on every emitter factory.
    virtual IParticleBoxEmitter* createBoxEmitter(const core::aabbox3df& box,
                                                  const core::vector3df& direction, u32 minParticlesPerSecond,
                                                  u32 maxParticlesPerSecond,
                                                  const video::SColor& minStartColor,
                                                  const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                  u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    // Each shape argument here has a matching getter on IParticleCylinderEmitter, including length
    // and outlineOnly.
    virtual IParticleCylinderEmitter*
    createCylinderEmitter(const core::vector3df& center, f32 radius, const core::vector3df& normal,
                          f32 length, bool outlineOnly, const core::vector3df& direction,
                          u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                          const video::SColor& minStartColor, const video::SColor& maxStartColor,
                          u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    // The mesh arrives as an intrusive pointer to const, so the emitter can keep the mesh alive
    // without being able to change it.
    virtual IParticleMeshEmitter*
    createMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection,
                      const core::vector3df& direction, f32 normalDirectionModifier, s32 mbNumber,
                      bool everyMeshVertex, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                      const video::SColor& minStartColor, const video::SColor& maxStartColor, u32 lifeTimeMin,
                      u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    // Answers the plain emitter type, whose default getType already reports EPET_POINT, so there
    // is no point-specific interface.
    virtual IParticleEmitter* createPointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                                 u32 maxParticlesPerSecond,
                                                 const video::SColor& minStartColor,
                                                 const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                 u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    virtual IParticleRingEmitter* createRingEmitter(const core::vector3df& center, f32 radius,
                                                    f32 ringThickness, const core::vector3df& direction,
                                                    u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                    const video::SColor& minStartColor,
                                                    const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                    u32 lifeTimeMax, s32 maxAngleDegrees) = 0;
    virtual IParticleSphereEmitter* createSphereEmitter(const core::vector3df& center, f32 radius,
                                                        const core::vector3df& direction,
                                                        u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                        const video::SColor& minStartColor,
                                                        const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                        u32 lifeTimeMax, s32 maxAngleDegrees) = 0;

    // speed has no getter on IParticleAttractionAffector; point, attract and the three axis
    // switches map onto its setters.
    virtual IParticleAttractionAffector* createAttractionAffector(const core::vector3df& point, f32 speed,
                                                                  bool attract, bool affectX, bool affectY,
                                                                  bool affectZ) = 0;
    // The duration comes in as a u32 here, but the interface reads it back as an f32 through
    // getFadeOutTime.
    virtual IParticleFadeOutAffector* createFadeOutParticleAffector(const video::SColor& targetColor,
                                                                    u32 timeNeededToFadeOut) = 0;
    // timeForceLost is a u32 here but an f32 through IParticleGravityAffector's getter and setter.
    virtual IParticleGravityAffector* createGravityAffector(const core::vector3df& gravity,
                                                            u32 timeForceLost) = 0;
    virtual IParticleRotationAffector* createRotationAffector(const core::vector3df& speed,
                                                              const core::vector3df& pivotPoint) = 0;
    // growForTime and fadeForTime are u32 here, while the size interface exposes both as f32.
    virtual IParticleSizeAffector* createSizeAffector(f32 targetSize, f32 variation, u32 growForTime,
                                                      u32 fadeForTime) = 0;
    virtual IParticleSpinAffector* createSpinAffector(u32 spinTime, f32 variation) = 0;

    // The particles now in the node's pool, not the number that one emitt call reports.
    virtual u32 getNumberOfParticles() const = 0;
    virtual void setBillboardType(E_PARTICLE_BILLBOARD_TYPE type) = 0;
    virtual void setTransparency(f32 transparency) = 0;

    // Redeclared pure so that no particle node can inherit a default for drawing or for its box.
    void render(void* userData) override = 0;
    const core::aabbox3df& getBoundingBox() const override = 0;
};
} // namespace scene
} // namespace ostrel
