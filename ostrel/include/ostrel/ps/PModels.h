#pragma once
// The models of a scene-file particle system (all but the billboard render data,
// PRenderDataBillboardModel.h). Each is a mix-in over the shared context: it registers the addresses of its
// fields as named parameters and answers its own hooks. Times are seconds, angles radians unless said
// otherwise.
#include "ostrel/ps/IParticleContext.h"
#include "ostrel/ps/PDomain.h"
#include "ostrel/res/File.h"
#include <vector>

namespace ostrel
{
namespace ps
{
// Births at "BirthRate" particles a second, the fraction carried to the next step, up to "MaxParticles"
// (0: no cap of the file's). Births beyond the cap are lost.
class PGenerationModel : public virtual IParticleContext
{
public:
    // Live particles of one system never exceed this, whatever the parameters ask (each particle costs
    // four 16-bit-indexed vertices, so more could not be drawn anyway).
    enum : s32
    {
        MaxLiveParticles = 16384
    };

    PGenerationModel();
    void initGenerationModel() override;
    ParticleItt generateParticles() override;

protected:
    // The cap that applies: "MaxParticles" (negative taken as no cap), never above MaxLiveParticles.
    u32 effectiveCap() const;

    f32 BirthRate;
    s32 MaxParticles;
    f32 birthFraction;
};

// Target size with a relative spread; growth from 0 over "SizeGrowthTime" and fade over the last
// "SizeFadeTime" seconds of life.
class PSizeModel : public virtual IParticleContext
{
public:
    PSizeModel();
    void initPSizeModel() override {}
    void initPSize(ParticleItt it) override { initPSize(it, it + 1); }
    void applyPSize(ParticleItt it) override { applyPSize(it, it + 1); }
    void initPSize(ParticleItt first, ParticleItt last) override;
    void applyPSize(ParticleItt first, ParticleItt last) override;

protected:
    f32 TargetSize, SizeVariation, SizeGrowthTime, SizeFadeTime;
};

// Colour and texture-transform tracks: scene-file animations (the parameters hold a res::Ref, null for
// none) evaluated at each particle's track time.
class PColorModel : public virtual IParticleContext
{
public:
    // Writes an animation's colour at a time (ms) through the owner's track families (`source` is the
    // owner's); false when the animation has no colour family.
    typedef bool (*ColorTrackEvaluator)(const void* source, const res::Ref& animation, s32 timeMs,
                                        s32 keyHint, video::SColor& out);
    // How this system evaluates colour tracks; without an evaluator they leave the colour alone.
    void setColorTrackEvaluator(ColorTrackEvaluator evaluator, const void* source)
    {
        ColorEvaluator = evaluator;
        ColorSource = source;
    }

    PColorModel();
    void initPColorModel() override {}
    void initPColor(ParticleItt) override {}
    void applyPColor(ParticleItt) override {}
    void initPColor(ParticleItt first, ParticleItt last) override;
    void applyPColor(ParticleItt first, ParticleItt last) override;

    // The texture transform of a texture-transform animation at a time (ms): the five components (offset
    // u, offset v, angle, scale u, scale v) from the defaults, each channel setting one from the key at or
    // before the time, without interpolation.
    static void evaluateTextureTransform(const res::Ref& animation, s32 timeMs, f32 out[6]);

protected:
    res::Ref TextureTransformTrack, DiffuseColorTrack;
    s32 AnimKeyMappingType;
    f32 AnimOffset, AnimOffsetVariation, AnimLength, AnimLengthVariation;
    f32 AnimScaleMultiplier, AnimScaleMultiplierVariation;
    ColorTrackEvaluator ColorEvaluator = nullptr;
    const void* ColorSource = nullptr;
};

// Birth positions from the emission domain ("EmitterType" 0 box, 1 sphere, 2 cylinder), placed by the
// world matrix.
class PEmitterModel : public virtual IParticleContext
{
public:
    PEmitterModel();
    ~PEmitterModel() override;
    void initPEmitterModel() override;
    void initPPosition(ParticleItt it) override { initPPosition(it, it + 1); }
    void initPPosition(ParticleItt first, ParticleItt last) override;
    const PDomain* getDomain() const { return Domain; }

protected:
    s32 EmitterType;
    f32 RadiusLength, Width, Height;
    PDomain* Domain;
};

// Birth velocity along "Direction" (turned by up to "DirectionVariation" x 180 degrees and by the world
// matrix) or, without a direction, a random one; positions integrate the velocities.
class PMotionModel : public virtual IParticleContext
{
public:
    PMotionModel();
    void initPMotionModel() override {}
    void initPMotion(ParticleItt it) override { initPMotion(it, it + 1); }
    void applyPMotion(ParticleItt it) override { applyPMotion(it, it + 1); }
    void initPMotion(ParticleItt first, ParticleItt last) override;
    void applyPMotion(ParticleItt first, ParticleItt last) override;

protected:
    core::vector3df Direction;
    f32 DirectionVariation, Speed, SpeedVariation;
};

// The forces bound to the system, owned, applied in ascending priority.
class PForcesModel : public virtual IParticleContext
{
public:
    // Forces one system takes; further ones are refused (a file can name one force node many times).
    enum : u32
    {
        MaxForces = 256
    };

    PForcesModel() : needsSort(false) {}
    ~PForcesModel() override;
    int addPForce(PForce* force) override;
    void removePForce(PForce* force) override;
    void removePForce(int position) override;
    void initPForcesModel() override;
    void initPForces(ParticleItt) override {}
    void applyPForces(ParticleItt) override {}
    void initPForces(ParticleItt, ParticleItt) override {}
    void applyPForces(ParticleItt first, ParticleItt last) override;
    const std::vector<PForce*>& getForces() const { return forces; }

protected:
    void sortIfNeeded();

    std::vector<PForce*> forces;
    bool needsSort;
};

// Spin time, phase and axis ("SpinAxisType" 0 random, 1 given, 2 the birth velocity).
class PSpinModel : public virtual IParticleContext
{
public:
    PSpinModel();
    void initPSpinModel() override {}
    void initPSpin(ParticleItt) override {}
    void applyPSpin(ParticleItt) override {}
    void initPSpin(ParticleItt first, ParticleItt last) override;
    void applyPSpin(ParticleItt first, ParticleItt last) override;

protected:
    f32 SpinTime, SpinVariation, SpinPhase, SpinPhaseVariation;
    core::vector3df SpinAxis;
    f32 SpinAxisVariation;
    s32 SpinAxisType;
};

// Life with an absolute spread; ageing removes the dead, the survivors keeping their order.
class PLifeModel : public virtual IParticleContext
{
public:
    PLifeModel();
    void initPLifeModel() override {}
    void initPLife(ParticleItt it) override { initPLife(it, it + 1); }
    void applyPLife(ParticleItt it) override { it->age += deltaTime; }
    void initPLife(ParticleItt first, ParticleItt last) override;
    void applyPLife(ParticleItt first, ParticleItt last) override;

protected:
    f32 Life, LifeVariation;
};

// Whether a particle has died (AgeNKillCheck of the compaction).
struct AgeNKillCheck
{
    bool operator()(const SParticle& p) const { return p.life <= p.age || p.age < 0; }
};
} // namespace ps
} // namespace ostrel
