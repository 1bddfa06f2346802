// CPU cost of the scene graph's particle system per particle per frame, at about 1,000 and 10,000 live
// particles: the animation step (emission, gravity, fade, size and spin affectors, motion, ageing and
// bounds) and the building of the quads for the camera, through the null driver.
#include "BenchHarness.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CNullDriver.h"
#include <cstdio>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Frame step in milliseconds, used both for warm-up and for the timed frames.
const u32 kFrameMs = 16;
const u32 kLifeMs = 2000;

void run(CSceneManager* smgr, u32 target, int frames)
{
    CParticleSystemSceneNode* node = new CParticleSystemSceneNode(
        false, -1, core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(1, 1, 1));
    smgr->getRootNode()->addChild(node);
    node->drop();
    node->updateAbsolutePosition(false);
    // Births that keep `target` particles alive for their two seconds.
    const u32 rate = target * 1000 / kLifeMs;
    // Minimum and maximum rate are equal, and so are minimum and maximum lifetime, so the
    // population settles near the target instead of varying.
    IParticleBoxEmitter* box = node->createBoxEmitter(
        core::aabbox3df(-1, 0, -1, 1, 0.5f, 1), core::vector3df(0, 0.02f, 0), rate, rate,
        video::SColor(255, 60, 140, 255), video::SColor(255, 220, 240, 255), kLifeMs, kLifeMs, 20);
    node->setEmitter(box);
    box->drop();
    IParticleAffector* affectors[4] = {node->createGravityAffector(core::vector3df(0, -0.02f, 0), 1500),
                                       node->createFadeOutParticleAffector(video::SColor(0), 800),
                                       node->createSizeAffector(0.4f, 20.f, 200, 300),
                                       node->createSpinAffector(1500, 30.f)};
    // Each affector is added and then its creation reference dropped, as with the emitter.
    for (IParticleAffector* a : affectors)
    {
        node->addAffector(a);
        a->drop();
    }

    // Warm-up runs 188 frames of 16 ms, 3008 ms in all, which is longer than the 2000 ms lifetime.
    // The population is therefore at its steady size before timing starts.
    u32 now = 1000;
    for (u32 t = 0; t < 3000; t += kFrameMs)
    {
        node->doParticleSystem(now += kFrameMs);
        node->render(nullptr);
    }
    // The live count is read once after warm-up and used as the divisor for every per-particle
    // figure.
    const double live = node->getNumberOfParticles();
    double stepUs = 0, quadsUs = 0;
    for (int i = 0; i < frames; ++i)
    {
        // Thread CPU times bracket the step and the quad building separately within each frame.
        const double a = bench::cpuMicroseconds();
        node->doParticleSystem(now += kFrameMs);
        const double b = bench::cpuMicroseconds();
        node->render(nullptr);
        const double c = bench::cpuMicroseconds();
        stepUs += b - a;
        quadsUs += c - b;
    }
    stepUs /= frames;
    quadsUs /= frames;
    // Per-particle nanoseconds are us * 1000 / live; for example, 500 us over 1000 particles gives
    // 500 ns.
    std::printf("about %5u particles (%.0f live)\n", target, live);
    std::printf("  %-40s %8.1f us/frame %8.1f ns/particle\n", "step (emit, 4 affectors, move, age)", stepUs,
                stepUs * 1000 / live);
    std::printf("  %-40s %8.1f us/frame %8.1f ns/particle\n", "quads built for the camera", quadsUs,
                quadsUs * 1000 / live);
    std::printf("  %-40s %8.1f us/frame %8.1f ns/particle\n", "frame (both)", stepUs + quadsUs,
                (stepUs + quadsUs) * 1000 / live);
    // Removing the node leaves only the camera, so the second run starts from the same scene.
    node->remove();
}
} // namespace

int main()
{
    ostrel::init();
    {
        // The null driver and scene manager are built directly, without a device.
        video::CNullDriver* null = new video::CNullDriver(nullptr);
        CSceneManager* smgr = new CSceneManager(null, nullptr, nullptr, nullptr, nullptr);
        CCameraSceneNode* camera =
            new CCameraSceneNode(-1, core::vector3df(0, 3, -20), core::vector3df(0, 3, 0));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
        // The camera is registered once here. run drives the particle node directly and never
        // calls drawAll.
        camera->onRegisterSceneNode();
        // The larger population gets fewer timed frames: 2000 frames for about 1000 particles, 300
        // for about 10,000.
        run(smgr, 1000, 2000);
        run(smgr, 10000, 300);
        // The scene manager is dropped before the driver it was built on, and both are dropped
        // before exit.
        smgr->drop();
        null->drop();
    }
    ostrel::exit();
    return 0;
}
