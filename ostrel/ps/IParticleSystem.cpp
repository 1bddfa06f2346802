/*
 * Runs a particle system as a fixed chain of models and lets them share named parameters.
 * Parameters are stored under a hash of their name, and lookup goes through the same hash. update
 * steps time, restarts on a backwards jump, gives fresh particles their initial values, then
 * applies life and the other models to every particle. SParticle::Template supplies one shared
 * particle with zeroed motion, white colour and an identity texture transform.
 */
#include "ostrel/ps/IParticleSystem.h"

namespace ostrel
{
namespace ps
{
const SParticle& SParticle::Template()
{
    // Built once on first call and shared by all callers afterwards.
    static const SParticle particle = []
    {
        SParticle p;
        p.position = core::vector3df(0, 0, 0);
        p.velocity = core::vector3df(0, 0, 0);
        p.color = video::SColor(255, 255, 255, 255);
        const f32 identity[6] = {1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i)
            p.texTransform[i] = identity[i];
        p.animOffset = p.animLength = 0;
        p.age = p.life = p.size = p.targetSize = p.spinTime = p.spinAngle = 0;
        p.spinAxis = core::vector3df(0, 0, 0);
        return p;
    }();
    return particle;
}

u32 IParticleContext::hashString(const char* name)
{
    u32 h = 0;
    if (!name) return h;
    for (const char* c = name; *c; ++c)
    {
        // Bytes are sign-extended first, so characters above 127 hash as large u32 values; "A"
        // gives 0x9E3779B9 + 65 = 0x9E3779FA.
        const u32 value = static_cast<u32>(static_cast<s32>(static_cast<signed char>(*c)));
        h ^= value + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}

void* IParticleContext::getParameter(const char* name)
{
    // A miss leaves an empty entry behind, as the registry always did; callers ask for known names.
    return parameters[hashString(name)];
}

void IParticleContext::registerParameter(const char* name, void* address)
{
    // insert keeps an existing entry, so when two names hash alike the first registered address
    // stays.
    parameters.insert(std::make_pair(hashString(name), address));
}

void IParticleSystem::reset()
{
    Random.reset();
    previousTime = 0;
    time = 0;
    initGenerationModel();
    initPSizeModel();
    initPColorModel();
    initPEmitterModel();
    initPMotionModel();
    initPForcesModel();
    initPSpinModel();
    initPLifeModel();
    initPRenderDataModel();
}

void IParticleSystem::update(f32 t)
{
    // A time earlier than the last one restarts the system from scratch before stepping.
    if (t - time < 0) reset();
    previousTime = time;
    time = t;
    deltaTime = time - previousTime;

    // Only particles from first to end, the ones generated this step, receive initial values.
    const ParticleItt first = generateParticles();
    const ParticleItt end = particles.end();
    initPColor(first, end);
    initPSize(first, end);
    initPPosition(first, end);
    initPForces(first, end);
    initPMotion(first, end);
    initPSpin(first, end);
    initPLife(first, end);
    initPRenderData(first, end);

    applyPLife(particles.begin(), particles.end());

    // Read again after applyPLife so the later passes see the container as life handling left it.
    const ParticleItt begin = particles.begin();
    const ParticleItt last = particles.end();
    applyPColor(begin, last);
    applyPSize(begin, last);
    applyPForces(begin, last);
    applyPMotion(begin, last);
    applyPSpin(begin, last);
    applyPRenderData(begin, last);
}
} // namespace ps
} // namespace ostrel
