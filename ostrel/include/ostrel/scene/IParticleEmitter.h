#pragma once
// The emitters of a scene-graph particle system: the common interface and one interface per shaped
// kind. An emitter decides from its rate how many particles are due at an animation step and builds
// them in an array of its own, which the node copies from.
#include "ostrel/core/aabbox3d.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/scene/SParticle.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
class IAttributes;
}
namespace scene
{
class IAnimatedMeshSceneNode;
class IMesh;

enum E_PARTICLE_EMITTER_TYPE
{
    EPET_POINT = 0,
    EPET_ANIMATED_MESH,
    EPET_BOX,
    EPET_CYLINDER,
    EPET_MESH,
    EPET_RING,
    EPET_SPHERE,
    // One past the table: what a node without an emitter writes.
    EPET_COUNT
};

// The names under which attributes carry the emitter kinds, indexed by type code; closed by null.
extern const char* const ParticleEmitterTypeNames[];

class IParticleEmitter : public io::IAttributeExchangingObject
{
public:
    // The number of new particles due at `now`, `timeSinceLastCall` milliseconds after the previous
    // call. When it is above 0, `outArray` points at that many particles, valid until the next call.
    virtual u32 emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray) = 0;
    virtual void setDirection(const core::vector3df& direction) = 0;
    virtual void setMinParticlesPerSecond(u32 minPPS) = 0;
    virtual void setMaxParticlesPerSecond(u32 maxPPS) = 0;
    virtual void setMinStartColor(const video::SColor& color) = 0;
    virtual void setMaxStartColor(const video::SColor& color) = 0;
    virtual const core::vector3df& getDirection() const = 0;
    virtual u32 getMinParticlesPerSecond() const = 0;
    virtual u32 getMaxParticlesPerSecond() const = 0;
    virtual const video::SColor& getMinStartColor() const = 0;
    virtual const video::SColor& getMaxStartColor() const = 0;

    using io::IAttributeExchangingObject::deserializeAttributes;
    // Reads the emitter's settings and answers the index at which the caller goes on reading.
    virtual s32 deserializeAttributes(s32 /*startIndex*/, io::IAttributes* /*in*/,
                                      io::SAttributeReadWriteOptions* /*options*/ = nullptr)
    {
        return 0;
    }
    virtual E_PARTICLE_EMITTER_TYPE getType() const { return EPET_POINT; }
};

class IParticleAnimatedMeshSceneNodeEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_ANIMATED_MESH; }
    virtual void setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node) = 0;
    virtual void setUseNormalDirection(bool useNormalDirection) = 0;
    virtual void setNormalDirectionModifier(f32 modifier) = 0;
    virtual void setEveryMeshVertex(bool everyMeshVertex) = 0;
    virtual IAnimatedMeshSceneNode* getAnimatedMeshSceneNode() const = 0;
    virtual bool isUsingNormalDirection() const = 0;
    virtual f32 getNormalDirectionModifier() const = 0;
    virtual bool getEveryMeshVertex() const = 0;
};

class IParticleBoxEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_BOX; }
    virtual void setBox(const core::aabbox3df& box) = 0;
    virtual const core::aabbox3df& getBox() const = 0;
};

class IParticleCylinderEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_CYLINDER; }
    virtual void setCenter(const core::vector3df& center) = 0;
    virtual void setNormal(const core::vector3df& normal) = 0;
    virtual void setRadius(f32 radius) = 0;
    virtual void setLength(f32 length) = 0;
    virtual void setOutlineOnly(bool outlineOnly) = 0;
    virtual const core::vector3df& getCenter() const = 0;
    virtual const core::vector3df& getNormal() const = 0;
    virtual f32 getRadius() const = 0;
    virtual f32 getLength() const = 0;
    virtual bool getOutlineOnly() const = 0;
};

class IParticleMeshEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_MESH; }
    virtual void setMesh(const boost::intrusive_ptr<const IMesh>& mesh) = 0;
    virtual void setUseNormalDirection(bool useNormalDirection) = 0;
    virtual void setNormalDirectionModifier(f32 modifier) = 0;
    virtual void setEveryMeshVertex(bool everyMeshVertex) = 0;
    virtual const boost::intrusive_ptr<const IMesh>& getMesh() const = 0;
    virtual bool isUsingNormalDirection() const = 0;
    virtual f32 getNormalDirectionModifier() const = 0;
    virtual bool getEveryMeshVertex() const = 0;
};

class IParticleRingEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_RING; }
    virtual void setCenter(const core::vector3df& center) = 0;
    virtual void setRadius(f32 radius) = 0;
    virtual void setRingThickness(f32 thickness) = 0;
    virtual const core::vector3df& getCenter() const = 0;
    virtual f32 getRadius() const = 0;
    virtual f32 getRingThickness() const = 0;
};

class IParticleSphereEmitter : public IParticleEmitter
{
public:
    E_PARTICLE_EMITTER_TYPE getType() const override { return EPET_SPHERE; }
    virtual void setCenter(const core::vector3df& center) = 0;
    virtual void setRadius(f32 radius) = 0;
    virtual const core::vector3df& getCenter() const = 0;
    virtual f32 getRadius() const = 0;
};
} // namespace scene
} // namespace ostrel
