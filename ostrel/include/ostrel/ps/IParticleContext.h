#pragma once
// What every model of a scene-file particle system shares: the particles, the clock and a registry of
// named parameters (name hash -> address of a model's field). Each hook is answered by exactly one model;
// the system's update calls them in a fixed order (see IParticleSystem).
#include "ostrel/ps/PSRandom.h"
#include "ostrel/ps/SParticle.h"
#include "ostrel/core/CMatrix4.h"
#include <map>
#include <vector>

namespace ostrel
{
namespace video
{
struct S3DVertexComponentArrays;
}
namespace ps
{
class PForce;

class IParticleContext
{
public:
    typedef std::vector<SParticle> ParticleVector;
    typedef ParticleVector::iterator ParticleItt;

    IParticleContext() : time(0), previousTime(0), deltaTime(0) {}
    virtual ~IParticleContext() {}
    IParticleContext(const IParticleContext&) = delete;
    IParticleContext& operator=(const IParticleContext&) = delete;

    // The 32-bit hash of a name (characters taken as signed bytes, not folded); 0 for an empty name.
    static u32 hashString(const char* name);
    // The address registered under the name; null for a name never registered (which then stays in the
    // map with a null address).
    void* getParameter(const char* name);
    // Writes through the registered address; nothing for an unknown name. The value's type must be the
    // registered one.
    template <class T> void setParameter(const char* name, const T& value)
    {
        if (void* p = getParameter(name)) *static_cast<T*>(p) = value;
    }

    const ParticleVector& getParticles() const { return particles; }
    ParticleVector& getParticles() { return particles; }
    f32 getTime() const { return time; }
    f32 getDeltaTime() const { return deltaTime; }

    virtual const video::S3DVertexComponentArrays* getRenderData(int frameId) = 0;
    virtual unsigned long getRenderBufferSizeNeeded() const = 0;
    virtual void setRenderBuffer(void* buffer, unsigned long size) = 0;
    virtual PSRandom& getPRand() = 0;
    virtual const core::matrix4* getWorldMatrixPtr() const = 0;
    virtual void initGenerationModel() = 0;
    virtual ParticleItt generateParticles() = 0;
    virtual void initPSizeModel() = 0;
    virtual void initPSize(ParticleItt it) = 0;
    virtual void applyPSize(ParticleItt it) = 0;
    virtual void initPSize(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPSize(ParticleItt first, ParticleItt last) = 0;
    virtual void initPColorModel() = 0;
    virtual void initPColor(ParticleItt it) = 0;
    virtual void applyPColor(ParticleItt it) = 0;
    virtual void initPColor(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPColor(ParticleItt first, ParticleItt last) = 0;
    virtual void initPEmitterModel() = 0;
    virtual void initPPosition(ParticleItt it) = 0;
    virtual void initPPosition(ParticleItt first, ParticleItt last) = 0;
    virtual void initPMotionModel() = 0;
    virtual void initPMotion(ParticleItt it) = 0;
    virtual void applyPMotion(ParticleItt it) = 0;
    virtual void initPMotion(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPMotion(ParticleItt first, ParticleItt last) = 0;
    virtual int addPForce(PForce* force) = 0;
    virtual void removePForce(PForce* force) = 0;
    virtual void removePForce(int position) = 0;
    virtual void initPForcesModel() = 0;
    virtual void initPForces(ParticleItt it) = 0;
    virtual void applyPForces(ParticleItt it) = 0;
    virtual void initPForces(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPForces(ParticleItt first, ParticleItt last) = 0;
    virtual void initPSpinModel() = 0;
    virtual void initPSpin(ParticleItt it) = 0;
    virtual void applyPSpin(ParticleItt it) = 0;
    virtual void initPSpin(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPSpin(ParticleItt first, ParticleItt last) = 0;
    virtual void initPLifeModel() = 0;
    virtual void initPLife(ParticleItt it) = 0;
    virtual void applyPLife(ParticleItt it) = 0;
    virtual void initPLife(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPLife(ParticleItt first, ParticleItt last) = 0;
    virtual void initPRenderDataModel() = 0;
    virtual void initPRenderData(ParticleItt it) = 0;
    virtual void applyPRenderData(ParticleItt it) = 0;
    virtual void initPRenderData(ParticleItt first, ParticleItt last) = 0;
    virtual void applyPRenderData(ParticleItt first, ParticleItt last) = 0;

protected:
    // The first registration of a hash stays.
    void registerParameter(const char* name, void* address);
    // spread(x, v) = x * v * (u - 0.5) with a fresh uniform u.
    f32 spread(f32 x, f32 v) { return x * v * -0.5f + x * v * getPRand().uniform(); }
    // The same, drawing only when x * v is not 0.
    f32 spreadIfAny(f32 x, f32 v) { return x * v != 0 ? spread(x, v) : 0.0f; }

    ParticleVector particles;
    std::map<u32, void*> parameters;
    f32 time, previousTime, deltaTime;
};
} // namespace ps
} // namespace ostrel
