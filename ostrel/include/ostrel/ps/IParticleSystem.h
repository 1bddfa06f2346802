#pragma once
// A scene-file particle system: the context, a random source, an optional world matrix (not owned; the
// scene node points it at its own absolute transformation) and the step that runs the models' hooks in
// their fixed order. Built by PSManager::createParticleSystem.
#include "ostrel/ps/IParticleContext.h"

namespace ostrel
{
namespace ps
{
class IParticleSystem : public virtual IParticleContext
{
public:
    PSRandom& getPRand() override { return Random; }
    const core::matrix4* getWorldMatrixPtr() const override { return WorldMatrix; }
    void setWorldMatrixPtr(const core::matrix4* matrix) { WorldMatrix = matrix; }
    ~IParticleSystem() override {}

    // The generator from its seed, the clock at 0, every model initialised.
    void reset();
    // One step to absolute time t (seconds); a time before the last one resets the system first.
    void update(f32 t);

protected:
    PSRandom Random;
    const core::matrix4* WorldMatrix = nullptr;
};
} // namespace ps
} // namespace ostrel
