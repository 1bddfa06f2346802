// Generation, size, emitter, motion, forces, spin and life models.
#include "ostrel/ps/PModels.h"
#include "PModelMath.h"
#include "ostrel/os/Printer.h"
#include "ostrel/ps/PForce.h"
#include "ostrel/ps/vHalf.h"
#include <algorithm>
#include <cmath>

namespace ostrel
{
namespace ps
{
using detail::turnRandomly;
using detail::unit;

// birthFraction carries the fractional births left over from one frame into the next.
PGenerationModel::PGenerationModel() : BirthRate(1.0f), MaxParticles(1), birthFraction(0)
{
    registerParameter("BirthRate", &BirthRate);
    registerParameter("MaxParticles", &MaxParticles);
}

// A MaxParticles of zero or less, or one not below MaxLiveParticles, gives MaxLiveParticles; for
// example 50 gives 50 and 0 gives MaxLiveParticles.
u32 PGenerationModel::effectiveCap() const
{
    if (MaxParticles > 0 && MaxParticles < MaxLiveParticles) return static_cast<u32>(MaxParticles);
    return MaxLiveParticles;
}

void PGenerationModel::initGenerationModel()
{
    birthFraction = 0;
    particles.clear();
    // Reserving the cap means later resizes within it do not reallocate, so iterators into
    // particles survive births.
    particles.reserve(effectiveCap());
}

IParticleContext::ParticleItt PGenerationModel::generateParticles()
{
    // a is the carried fraction plus this frame's births. A carry of 0.6 with dt 0.05 and
    // BirthRate 30 gives 2.1: two births and 0.1 carried.
    const f32 a = birthFraction + deltaTime * BirthRate;
    const u32 live = static_cast<u32>(particles.size());
    const u32 cap = effectiveCap();
    u32 births;
    // With less than one birth, the fraction is kept as it is. A negative rate keeps its negative
    // remainder, since a - trunc(a) of -0.3 is -0.3.
    if (!(a >= 1))
    {
        // Also a NaN sum: nothing is carried from it.
        birthFraction = std::isnan(a) ? 0.0f : a - std::trunc(a);
        return particles.end();
    }
    // A huge or infinite a is clamped before the cast to u32, which it would otherwise overflow.
    if (a >= static_cast<f32>(MaxLiveParticles))
    {
        // More births than any system holds: the excess is lost in any case.
        births = MaxLiveParticles;
        birthFraction = 0;
    }
    else
    {
        births = static_cast<u32>(a);
        birthFraction = a - static_cast<f32>(births);
    }
    u32 target = births + live;
    if (target > cap) target = cap;
    // The live count exceeds the cap when the cap was lowered. The particles past it are dropped,
    // none are born, and end() marks an empty newborn range.
    if (target < live)
    {
        particles.resize(target);
        return particles.end();
    }
    // Newborns are copies of SParticle::Template(). The returned iterator is the first of them, so
    // [result, end) is the range the init steps fill.
    particles.resize(target, SParticle::Template());
    return particles.begin() + live;
}

PSizeModel::PSizeModel() : TargetSize(1.0f), SizeVariation(0), SizeGrowthTime(0), SizeFadeTime(0)
{
    registerParameter("TargetSize", &TargetSize);
    registerParameter("SizeVariation", &SizeVariation);
    registerParameter("SizeGrowthTime", &SizeGrowthTime);
    registerParameter("SizeFadeTime", &SizeFadeTime);
}

void PSizeModel::initPSize(ParticleItt first, ParticleItt last)
{
    for (ParticleItt it = first; it != last; ++it)
    {
        // Each particle's target size is fixed at birth.
        it->targetSize = TargetSize + spread(TargetSize, SizeVariation);
        // With a growth time the particle starts at size zero; otherwise it starts at its target
        // size.
        it->size = SizeGrowthTime > 0 ? 0.0f : it->targetSize;
    }
}

void PSizeModel::applyPSize(ParticleItt first, ParticleItt last)
{
    for (ParticleItt it = first; it != last; ++it)
    {
        // Fade is checked after growth, so it overrides growth where both apply. For target 2 and
        // growth time 1, age 0.5 gives 1; for life 3 and fade time 0.5, age 2.8 leaves 0.2 and
        // gives 0.8.
        it->size = it->targetSize;
        if (SizeGrowthTime > 0 && it->age < SizeGrowthTime)
            it->size = it->targetSize * it->age / SizeGrowthTime;
        const f32 remaining = it->life - it->age;
        if (SizeFadeTime > 0 && remaining < SizeFadeTime)
            it->size = it->targetSize * remaining / SizeFadeTime;
    }
}

PEmitterModel::PEmitterModel()
    : EmitterType(0), RadiusLength(2.0f), Width(2.0f), Height(2.0f),
      Domain(new PDBox(core::vector3df(-1, -1, -1), core::vector3df(1, 1, 1)))
{
    registerParameter("EmitterType", &EmitterType);
    registerParameter("RadiusLength", &RadiusLength);
    registerParameter("Width", &Width);
    registerParameter("Height", &Height);
}

PEmitterModel::~PEmitterModel()
{
    delete Domain;
}

// The domain built by the constructor is replaced here from EmitterType. An unknown type leaves no
// domain.
void PEmitterModel::initPEmitterModel()
{
    delete Domain;
    Domain = nullptr;
    switch (EmitterType)
    {
    case PDomain::EDT_BOX:
        Domain = new PDBox(Width, Height, RadiusLength);
        break;
    case PDomain::EDT_SPHERE:
        Domain = new PDSphere(core::vector3df(0, 0, 0), RadiusLength, 0);
        break;
    case PDomain::EDT_CYLINDER:
        Domain = new PDCylinder(Height, RadiusLength);
        break;
    default:
        break;
    }
}

void PEmitterModel::initPPosition(ParticleItt first, ParticleItt last)
{
    const core::matrix4* world = getWorldMatrixPtr();
    // The domain is given the world matrix before any position is generated.
    if (world && Domain) Domain->transform(*world);
    // Without a domain (an emitter type no file carries) particles are born at the emitter's place.
    const core::vector3df place = world ? world->getTranslation() : core::vector3df(0, 0, 0);
    for (ParticleItt it = first; it != last; ++it)
        it->position = Domain ? Domain->generate(getPRand()) : place;
}

PMotionModel::PMotionModel() : Direction(0, 0, 0), DirectionVariation(0), Speed(0), SpeedVariation(0)
{
    registerParameter("Direction", &Direction);
    registerParameter("DirectionVariation", &DirectionVariation);
    registerParameter("Speed", &Speed);
    registerParameter("SpeedVariation", &SpeedVariation);
}

void PMotionModel::initPMotion(ParticleItt first, ParticleItt last)
{
    // Without a world matrix, a default-constructed matrix is used for the turn into world space.
    const core::matrix4 m = getWorldMatrixPtr() ? *getWorldMatrixPtr() : core::matrix4();
    // A Direction with every component within 1e-6 of zero selects a random direction: three
    // uniform draws, offset by vHalf and normalised.
    const bool noDirection =
        std::fabs(Direction.X) <= 1e-6f && std::fabs(Direction.Y) <= 1e-6f && std::fabs(Direction.Z) <= 1e-6f;
    PSRandom& random = getPRand();
    for (ParticleItt it = first; it != last; ++it)
    {
        const f32 speed = Speed + spreadIfAny(Speed, SpeedVariation);
        core::vector3df d;
        if (noDirection)
        {
            const f32 ux = random.uniform();
            const f32 uy = random.uniform();
            const f32 uz = random.uniform();
            d = unit(core::vector3df(ux, uy, uz) - vHalf);
        }
        else
        {
            d = Direction;
            // DirectionVariation 1 gives a width of 180 degrees, so each turn is within plus or
            // minus 90. The result is rotated by the matrix and normalised, so only Speed sets the
            // velocity's length.
            if (DirectionVariation > 0) d = turnRandomly(d, DirectionVariation * 180.0f, random);
            core::vector3df turned;
            m.rotateVect(turned, d);
            d = unit(turned);
        }
        it->velocity = d * speed;
    }
}

void PMotionModel::applyPMotion(ParticleItt first, ParticleItt last)
{
    for (ParticleItt it = first; it != last; ++it)
        it->position += it->velocity * deltaTime;
}

PForcesModel::~PForcesModel()
{
    for (PForce* force : forces)
        delete force;
}

// The list's count after the call is returned. A null force changes nothing. A force refused for
// exceeding MaxForces is still deleted, so ownership passes to the model in every non-null case.
int PForcesModel::addPForce(PForce* force)
{
    if (!force) return static_cast<int>(forces.size());
    if (forces.size() >= MaxForces)
    {
        os::Printer::log("Particle system: too many forces, one is ignored", ELL_WARNING);
        delete force;
        return static_cast<int>(forces.size());
    }
    forces.push_back(force);
    needsSort = true;
    return static_cast<int>(forces.size());
}

// Forces are matched by key, not by pointer, and only the first match is deleted and erased. The
// argument itself is deleted only if it is that stored force.
void PForcesModel::removePForce(PForce* force)
{
    if (!force) return;
    for (std::vector<PForce*>::iterator it = forces.begin(); it != forces.end(); ++it)
        if ((*it)->getKey() == force->getKey())
        {
            delete *it;
            forces.erase(it);
            needsSort = true;
            return;
        }
}

// No new sort is flagged, since erasing keeps the order of the remaining forces.
void PForcesModel::removePForce(int position)
{
    // Position 0 is left in place, as the list always did.
    if (position < 1 || static_cast<size_t>(position) >= forces.size()) return;
    delete forces[position];
    forces.erase(forces.begin() + position);
}

void PForcesModel::sortIfNeeded()
{
    if (!needsSort) return;
    // A stable sort keeps forces of equal priority in the order they were added.
    std::stable_sort(forces.begin(), forces.end(), SortPriorityForce());
    needsSort = false;
}

void PForcesModel::initPForcesModel()
{
    sortIfNeeded();
}

void PForcesModel::applyPForces(ParticleItt first, ParticleItt last)
{
    // The sort is checked on every apply, so forces added between frames still run in priority
    // order, each given this model as its context.
    sortIfNeeded();
    for (PForce* force : forces)
        force->apply(first, last, this);
}

PSpinModel::PSpinModel()
    : SpinTime(0), SpinVariation(0), SpinPhase(0), SpinPhaseVariation(0), SpinAxis(0, 0, 0),
      SpinAxisVariation(0), SpinAxisType(0)
{
    registerParameter("SpinTime", &SpinTime);
    registerParameter("SpinVariation", &SpinVariation);
    registerParameter("SpinPhase", &SpinPhase);
    registerParameter("SpinPhaseVariation", &SpinPhaseVariation);
    registerParameter("SpinAxis", &SpinAxis);
    registerParameter("SpinAxisVariation", &SpinAxisVariation);
    registerParameter("SpinAxisType", &SpinAxisType);
}

// Axis type 0 draws a random axis, type 2 uses the particle's velocity, and any other type uses
// SpinAxis. Type 2 sees the initial velocity only if the motion model initialised these particles
// first.
void PSpinModel::initPSpin(ParticleItt first, ParticleItt last)
{
    PSRandom& random = getPRand();
    for (ParticleItt it = first; it != last; ++it)
    {
        it->spinTime = SpinTime + spreadIfAny(SpinTime, SpinVariation);
        it->spinAngle = SpinPhase + spreadIfAny(SpinPhase, SpinPhaseVariation);
        core::vector3df axis;
        if (SpinAxisType == 0)
        {
            const f32 ux = random.uniform();
            const f32 uy = random.uniform();
            const f32 uz = random.uniform();
            axis = unit(core::vector3df(ux, uy, uz) - vHalf);
        }
        else
        {
            axis = SpinAxisType == 2 ? it->velocity : SpinAxis;
            if (SpinAxisVariation > 0) axis = turnRandomly(axis, SpinAxisVariation * 180.0f, random);
            axis = unit(axis);
        }
        it->spinAxis = axis;
    }
}

void PSpinModel::applyPSpin(ParticleItt first, ParticleItt last)
{
    // One full turn of 2*pi per spinTime: spinTime 2 with dt 0.5 adds about 1.571. A zero spinTime
    // leaves the angle unchanged, and a negative one turns the other way.
    for (ParticleItt it = first; it != last; ++it)
        if (it->spinTime != 0) it->spinAngle += (6.2831855f / it->spinTime) * deltaTime;
}

PLifeModel::PLifeModel() : Life(0), LifeVariation(0)
{
    registerParameter("Life", &Life);
    registerParameter("LifeVariation", &LifeVariation);
}

void PLifeModel::initPLife(ParticleItt first, ParticleItt last)
{
    for (ParticleItt it = first; it != last; ++it)
    {
        it->age = 0;
        // Life is spread by up to half of LifeVariation either way.
        it->life = Life + LifeVariation * (getPRand().uniform() - 0.5f);
    }
}

void PLifeModel::applyPLife(ParticleItt first, ParticleItt last)
{
    for (ParticleItt it = first; it != last; ++it)
        it->age += deltaTime;
    // remove_if keeps the survivors in their order at the front of the range. The erase then
    // shortens particles, which invalidates iterators past kept.
    const ParticleItt kept = std::remove_if(first, last, AgeNKillCheck());
    particles.erase(kept, last);
}
} // namespace ps
} // namespace ostrel
