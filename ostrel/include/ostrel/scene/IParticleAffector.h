#pragma once
// The affectors of a scene-graph particle system: the common interface and one interface per kind.
// The node calls each affector of its list, in order, over its whole particle array at every
// animation step, after emission and before moving and ageing the particles.
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/scene/SParticle.h"

namespace ostrel
{
namespace io
{
class IAttributes;
}
namespace scene
{
enum E_PARTICLE_AFFECTOR_TYPE
{
    // Never reported by an affector: the name of the empty trailing slot in a description.
    EPAT_NONE = 0,
    EPAT_ATTRACT,
    EPAT_FADE_OUT,
    EPAT_GRAVITY,
    EPAT_ROTATE,
    EPAT_SCALE,
    EPAT_SPIN,
    EPAT_COUNT
};

// The names under which attributes carry the affector kinds, indexed by type code; closed by null.
extern const char* const ParticleAffectorTypeNames[];

class IParticleAffector : public io::IAttributeExchangingObject
{
public:
    IParticleAffector() : Enabled(true) {}

    virtual void affect(u32 now, SParticle* particlearray, u32 count) = 0;
    virtual void setEnabled(bool enabled) { Enabled = enabled; }
    virtual bool getEnabled() const { return Enabled; }

    using io::IAttributeExchangingObject::deserializeAttributes;
    // Reads the affector's settings by position from `startIndex` on, while the names match, and
    // answers the index after the last one read.
    virtual s32 deserializeAttributes(s32 /*startIndex*/, io::IAttributes* /*in*/,
                                      io::SAttributeReadWriteOptions* /*options*/ = nullptr)
    {
        return 0;
    }
    virtual E_PARTICLE_AFFECTOR_TYPE getType() const = 0;

protected:
    bool Enabled;
};

class IParticleAttractionAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_ATTRACT; }
    virtual void setPoint(const core::vector3df& point) = 0;
    virtual void setAttract(bool attract) = 0;
    virtual void setAffectX(bool affect) = 0;
    virtual void setAffectY(bool affect) = 0;
    virtual void setAffectZ(bool affect) = 0;
    virtual const core::vector3df& getPoint() const = 0;
    virtual bool getAttract() const = 0;
    virtual bool getAffectX() const = 0;
    virtual bool getAffectY() const = 0;
    virtual bool getAffectZ() const = 0;
};

class IParticleFadeOutAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_FADE_OUT; }
    virtual void setTargetColor(const video::SColor& targetColor) = 0;
    virtual void setFadeOutTime(f32 fadeOutTime) = 0;
    virtual const video::SColor& getTargetColor() const = 0;
    virtual f32 getFadeOutTime() const = 0;
};

class IParticleGravityAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_GRAVITY; }
    virtual void setTimeForceLost(f32 timeForceLost) = 0;
    virtual void setGravity(const core::vector3df& gravity) = 0;
    virtual f32 getTimeForceLost() const = 0;
    virtual const core::vector3df& getGravity() const = 0;
};

class IParticleRotationAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_ROTATE; }
    virtual void setPivotPoint(const core::vector3df& point) = 0;
    virtual void setSpeed(const core::vector3df& speed) = 0;
    virtual const core::vector3df& getPivotPoint() const = 0;
    virtual const core::vector3df& getSpeed() const = 0;
};

class IParticleSizeAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_SCALE; }
    virtual void setTargetSize(f32 size) = 0;
    virtual void setVariation(f32 variation) = 0;
    virtual void setGrowForTime(f32 time) = 0;
    virtual void setFadeForTime(f32 time) = 0;
    virtual f32 getTargetSize() const = 0;
    virtual f32 getVariation() const = 0;
    virtual f32 getGrowForTime() const = 0;
    virtual f32 getFadeForTime() const = 0;
};

class IParticleSpinAffector : public IParticleAffector
{
public:
    E_PARTICLE_AFFECTOR_TYPE getType() const override { return EPAT_SPIN; }
    virtual void setSpinTime(f32 time) = 0;
    virtual void setVariation(f32 variation) = 0;
    virtual f32 getSpinTime() const = 0;
    virtual f32 getVariation() const = 0;
};
} // namespace scene
} // namespace ostrel
