#pragma once
// A particle system composed as the manager composes it, whose clock a test can set, so that single hooks
// and forces can run on particles the test places.
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/ps/PModels.h"
#include "ostrel/ps/PRenderDataBillboardModel.h"

namespace ps_test
{
class TestSystem : public ostrel::ps::IParticleSystem,
                   public ostrel::ps::PGenerationModel,
                   public ostrel::ps::PSizeModel,
                   public ostrel::ps::PColorModel,
                   public ostrel::ps::PEmitterModel,
                   public ostrel::ps::PMotionModel,
                   public ostrel::ps::PForcesModel,
                   public ostrel::ps::PSpinModel,
                   public ostrel::ps::PLifeModel,
                   public ostrel::ps::PRenderDataBillboardModel
{
public:
    void setDelta(ostrel::f32 dt) { deltaTime = dt; }
    // One particle at `position` moving with `velocity`, living long.
    ostrel::ps::SParticle& add(const ostrel::core::vector3df& position,
                               const ostrel::core::vector3df& velocity)
    {
        ostrel::ps::SParticle p = ostrel::ps::SParticle::Template();
        p.position = position;
        p.velocity = velocity;
        p.life = 100;
        p.age = 0;
        p.size = p.targetSize = 1;
        p.spinTime = p.spinAngle = 0;
        particles.push_back(p);
        return particles.back();
    }
    void applyForces() { applyPForces(particles.begin(), particles.end()); }
};
} // namespace ps_test
