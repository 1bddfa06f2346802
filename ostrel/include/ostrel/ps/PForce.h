#pragma once
// Forces acting on the particles of a system. A force scene node keeps its parameters in a force block
// (which starts with the address of the node's absolute transformation) and hands each system it is bound
// to a PForceProxy over that block; the system's forces model owns the proxy and applies the forces in
// ascending priority (gravity and wind 0, deflectors 1).
#include "ostrel/ps/IParticleContext.h"

namespace ostrel
{
namespace ps
{
class PForce
{
public:
    PForce(const void* key, s32 priority) : Key(key), Priority(priority) {}
    virtual ~PForce() {}
    virtual void apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
                       IParticleContext* context) = 0;
    // The force block it acts for; removePForce finds forces by it.
    const void* getKey() const { return Key; }
    s32 getPriority() const { return Priority; }

protected:
    const void* Key;
    s32 Priority;
};

struct SortPriorityForce
{
    bool operator()(const PForce* a, const PForce* b) const { return a->getPriority() < b->getPriority(); }
};

// Force blocks. Shape 0 is planar (along the node's local z axis); any other shape is spherical
// (towards the node's position).
struct SGravityForceData
{
    const core::matrix4* Transform;
    f32 Strength;
    f32 Decay;
    s32 Shape;
};

struct SWindForceData
{
    const core::matrix4* Transform;
    f32 Strength;
    f32 Decay;
    f32 Turbulence;
    f32 Frequency;
    f32 Scale;
    s32 Shape;
};

struct SDeflectorForceData
{
    const core::matrix4* Transform;
    f32 Bounce;
    f32 Variation;
    f32 Chaos;
    f32 Friction;
    f32 InheritVelocity;
    f32 Width;
    f32 Length;
};

// Adds the pull of gravity to the velocities.
struct PGravity
{
    explicit PGravity(const SGravityForceData* data) : Data(data) {}
    void apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
               IParticleContext* context);
    const SGravityForceData* Data;
};

// Moves positions directly (velocities stay), with non-negative random turbulence from the C library's rand.
struct PWind
{
    explicit PWind(const SWindForceData* data) : Data(data) {}
    void apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
               IParticleContext* context);
    const SWindForceData* Data;
};

// A rectangle the particles bounce off; it remembers the node's transformation of the previous step so
// that a moving deflector gives its motion to the particles it hits.
struct PDeflector
{
    explicit PDeflector(const SDeflectorForceData* data)
        : Data(data), Previous(data && data->Transform ? *data->Transform : core::matrix4())
    {
    }
    void apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
               IParticleContext* context);
    const SDeflectorForceData* Data;
    core::matrix4 Previous;
};

template <class T> class PForceProxy : public PForce
{
public:
    PForceProxy(const T& force, s32 priority) : PForce(force.Data, priority), Force(force) {}
    void apply(IParticleContext::ParticleItt first, IParticleContext::ParticleItt last,
               IParticleContext* context) override
    {
        Force.apply(first, last, context);
    }
    T Force;
};
} // namespace ps
} // namespace ostrel
