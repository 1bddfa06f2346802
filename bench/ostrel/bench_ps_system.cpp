// Figures for a scene-file particle system of 2,000 live particles: one step (births, ageing, forces,
// motion, spin, back-to-front sort and bounds) and the building of its quads for a turned view, printed
// as particles per millisecond.
#include "BenchHarness.h"
#include "ostrel/ps/CPSQuadMeshBuffer.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/ps/PForce.h"
#include "ostrel/ps/PRenderDataBillboardModel.h"
#include "ostrel/ps/PSManager.h"
#include <cstdio>
#include <memory>

namespace
{
// Each measured lambda adds a particle or vertex value into this volatile, so that work's result
// is stored.
volatile float g_sink;
}

int main()
{
    using namespace ostrel;
    const s32 count = 2000;
    std::unique_ptr<ps::IParticleSystem> system(ps::PSManager::instance().createParticleSystem());
    ps::CPSQuadMeshBuffer quad;
    // All parameters, the world matrix pointer, the force and the view are set before reset is
    // called.
    system->setParameter<s32>("MaxParticles", count);
    // Two seconds of life at 1,000 births a second keeps the system full.
    system->setParameter<f32>("BirthRate", 1000);
    // With Life 2.5 and LifeVariation 0.5, plus 1,000 births a second, about 2,000 particles are
    // alive at once, matching MaxParticles.
    system->setParameter<f32>("Life", 2.5f);
    system->setParameter<f32>("LifeVariation", 0.5f);
    system->setParameter<f32>("TargetSize", 0.5f);
    system->setParameter<f32>("SizeVariation", 0.2f);
    system->setParameter<f32>("SizeGrowthTime", 0.2f);
    system->setParameter<f32>("SizeFadeTime", 0.5f);
    system->setParameter<f32>("Speed", 3);
    system->setParameter<f32>("SpeedVariation", 0.3f);
    system->setParameter("Direction", core::vector3df(0, 1, 0));
    system->setParameter<f32>("DirectionVariation", 0.2f);
    system->setParameter<f32>("SpinTime", 1);
    system->setParameter<s32>("SpinAxisType", 2);
    system->setParameter<s32>("EmitterType", 1);
    system->setParameter<scene::IMeshBuffer*>("RenderMesh", &quad);
    core::matrix4 world;
    world.setTranslation(core::vector3df(1, 2, 3));
    // The world matrix is passed by address, so the system reads this local variable and not a
    // copy.
    system->setWorldMatrixPtr(&world);
    core::matrix4 forceAt;
    // The gravity data refers to forceAt by address, and the force is then added through a proxy.
    ps::SGravityForceData gravity = {&forceAt, 0.005f, 0, 0};
    system->addPForce(new ps::PForceProxy<ps::PGravity>(ps::PGravity(&gravity), 0));
    core::matrix4 view;
    view.setRotationDegrees(core::vector3df(20, 35, 0));
    system->setParameter("ViewMatrix", view);
    system->reset();

    f32 t = 0;
    // The warm-up runs 200 steps of 1/30 s, about 6.7 s, which is longer than a particle's life,
    // so births and deaths are in balance before timing starts.
    for (int i = 0; i < 200; ++i)
        system->update(t += 1.0f / 30);
    std::printf("live particles: %zu\n", system->getParticles().size());

    const int steps = 2000;
    const double stepNs = bench::measure("step of 2,000 particles (1/30 s)", steps,
                                         [&](int)
                                         {
                                             system->update(t += 1.0f / 30);
                                             // Reading particle 0 relies on the warm-up having
                                             // left the system non-empty.
                                             g_sink = g_sink + system->getParticles()[0].position.X;
                                         });
    int frame = 0;
    const double buildNs =
        bench::measure("quads of 2,000 particles built", steps,
                       [&](int)
                       {
                           // ++frame passes a new frame number on every call: 1, 2, 3 and so on.
                           const video::S3DVertexComponentArrays* a = system->getRenderData(++frame);
                           g_sink = g_sink + static_cast<const f32*>(a->Position.Pointer)[0];
                       });
    const double live = static_cast<double>(system->getParticles().size());
    // Particles per ms is live / (ns per step / 10⁶). With 2,000 live particles and 100,000 ns per
    // step (0.1 ms), that gives 20,000.
    std::printf("particles stepped per ms: %.0f\n", live / (stepNs / 1e6));
    std::printf("particles' vertices built per ms: %.0f\n", live / (buildNs / 1e6));
    std::printf("particles stepped and built per ms: %.0f\n", live / ((stepNs + buildNs) / 1e6));
    return 0;
}
