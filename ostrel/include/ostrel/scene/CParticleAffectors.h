#pragma once
// The engine's particle affectors.
#include "ostrel/scene/IParticleAffector.h"

namespace ostrel
{
namespace scene
{
// Moves particles towards a point, or away from it, at a speed in units per second. It measures
// time between its own calls: the first call only records the time.
class CParticleAttractionAffector : public IParticleAttractionAffector
{
public:
    CParticleAttractionAffector(const core::vector3df& point, f32 speed, bool attract, bool affectX,
                                bool affectY, bool affectZ);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    void setPoint(const core::vector3df& point) override { Point = point; }
    void setAttract(bool attract) override { Attract = attract; }
    void setAffectX(bool affect) override { AffectX = affect; }
    void setAffectY(bool affect) override { AffectY = affect; }
    void setAffectZ(bool affect) override { AffectZ = affect; }
    const core::vector3df& getPoint() const override { return Point; }
    bool getAttract() const override { return Attract; }
    bool getAffectX() const override { return AffectX; }
    bool getAffectY() const override { return AffectY; }
    bool getAffectZ() const override { return AffectZ; }
    virtual void setSpeed(f32 speed) { Speed = speed; }
    virtual f32 getSpeed() const { return Speed; }

private:
    core::vector3df Point;
    f32 Speed;
    bool AffectX;
    bool AffectY;
    bool AffectZ;
    bool Attract;
    u32 LastTime;
};

// Blends a particle's colour from its start colour to a target colour over its last milliseconds.
class CParticleFadeOutAffector : public IParticleFadeOutAffector
{
public:
    CParticleFadeOutAffector(const video::SColor& targetColor, u32 fadeOutTime);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    void setTargetColor(const video::SColor& targetColor) override { TargetColor = targetColor; }
    void setFadeOutTime(f32 fadeOutTime) override { FadeOutTime = fadeOutTime; }
    const video::SColor& getTargetColor() const override { return TargetColor; }
    f32 getFadeOutTime() const override { return FadeOutTime; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    video::SColor TargetColor;
    f32 FadeOutTime;
};

// Blends a particle's velocity from its start velocity to the gravity vector (units per ms) as it
// ages, reaching gravity at the time force lost.
class CParticleGravityAffector : public IParticleGravityAffector
{
public:
    CParticleGravityAffector(const core::vector3df& gravity, u32 timeForceLost);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    void setTimeForceLost(f32 timeForceLost) override { TimeForceLost = timeForceLost; }
    void setGravity(const core::vector3df& gravity) override { Gravity = gravity; }
    f32 getTimeForceLost() const override { return TimeForceLost; }
    const core::vector3df& getGravity() const override { return Gravity; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    f32 TimeForceLost;
    core::vector3df Gravity;
};

// Turns particle positions about a pivot at a speed in degrees per second about each axis. Like the
// attraction affector it measures time between its own calls.
class CParticleRotationAffector : public IParticleRotationAffector
{
public:
    CParticleRotationAffector(const core::vector3df& speed, const core::vector3df& pivotPoint);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    void setPivotPoint(const core::vector3df& point) override { PivotPoint = point; }
    void setSpeed(const core::vector3df& speed) override { Speed = speed; }
    const core::vector3df& getPivotPoint() const override { return PivotPoint; }
    const core::vector3df& getSpeed() const override { return Speed; }

private:
    core::vector3df PivotPoint;
    core::vector3df Speed;
    u32 LastTime;
};

// Sizes the quads: a target size less a per-particle variation drawn at birth, grown in over the
// first milliseconds and shrunk out over the last.
class CParticleSizeAffector : public IParticleSizeAffector
{
public:
    CParticleSizeAffector(f32 targetSize, f32 variation, u32 growForTime, u32 fadeForTime);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    void setTargetSize(f32 size) override { TargetSize = size; }
    void setVariation(f32 variation) override { Variation = variation; }
    void setGrowForTime(f32 time) override { GrowForTime = time; }
    void setFadeForTime(f32 time) override { FadeForTime = time; }
    f32 getTargetSize() const override { return TargetSize; }
    f32 getVariation() const override { return Variation; }
    f32 getGrowForTime() const override { return GrowForTime; }
    f32 getFadeForTime() const override { return FadeForTime; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    f32 TargetSize;
    f32 Variation;
    f32 GrowForTime;
    f32 FadeForTime;
};

// Spins the quads a full turn every spin time, less a per-particle variation drawn at birth.
class CParticleSpinAffector : public IParticleSpinAffector
{
public:
    CParticleSpinAffector(u32 spinTime, f32 variation);

    void affect(u32 now, SParticle* particlearray, u32 count) override;
    // The time is kept in whole milliseconds.
    void setSpinTime(f32 time) override;
    void setVariation(f32 variation) override { Variation = variation; }
    f32 getSpinTime() const override { return static_cast<f32>(SpinTime); }
    f32 getVariation() const override { return Variation; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    using IParticleAffector::deserializeAttributes;
    s32 deserializeAttributes(s32 startIndex, io::IAttributes* in,
                              io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    u32 SpinTime;
    f32 Variation;
};
} // namespace scene
} // namespace ostrel
