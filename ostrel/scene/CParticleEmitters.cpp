/*
 * Creates new particles for a particle system. Each emitter's emitt asks takeDueAmount how many
 * particles are due from the time passed. It places that many by its shape: a point, a box, a
 * cylinder, mesh vertices, an animated mesh frame, a ring or a sphere. buildParticle then sets
 * direction, life and colour and resets the affector fields. The shared settings and helpers live
 * in the CParticleEmitterCommon template, instantiated at the end for each emitter interface.
 * Particles go into storage the emitter owns and points outArray at; a later call that emits
 * clears or overwrites it. Common settings are read back by attribute name and clamped to
 * consistent ranges.
 */
#include "ostrel/scene/CParticleEmitters.h"
#include "ParticleHelpers.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/IAnimatedMeshSceneNode.h"
#include "ostrel/scene/IMesh.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
// Ends with a null entry, so the list can be walked without a separate count.
const char* const ParticleEmitterTypeNames[] = {"Point", "AnimatedMesh", "Box",    "Cylinder",
                                                "Mesh",  "Ring",         "Sphere", nullptr};

namespace
{
using particle::rnd;

// fmod of a random value by `extent`: a random offset in [0, extent). A zero extent has no such
// offset; the shape then emits at its edge.
f32 randomOffset(f32 extent)
{
    // rnd() gives a whole number, so for an extent of 0.5 the remainder is always 0; the cylinder,
    // ring and sphere therefore scale by 1000 and back by 0.001 for finer offsets.
    const f32 r = static_cast<f32>(rnd());
    return extent != 0.0f ? std::fmod(r, extent) : 0.0f;
}

// Turns the X-Y pair of p about c's X-Y by the given degrees; the two helpers below do the same in
// their planes.
void turnXY(core::vector3df& p, f64 degrees, const core::vector3df& c)
{
    particle::turn(p.X, p.Y, degrees, c.X, c.Y);
}
void turnYZ(core::vector3df& p, f64 degrees, const core::vector3df& c)
{
    particle::turn(p.Y, p.Z, degrees, c.Y, c.Z);
}
void turnXZ(core::vector3df& p, f64 degrees, const core::vector3df& c)
{
    particle::turn(p.X, p.Z, degrees, c.X, c.Z);
}

const char* const EmitterOwner = "Particle emitter";
} // namespace

template <class I> u32 CParticleEmitterCommon<I>::takeDueAmount(u32 timeSinceLastCall)
{
    // Time gathers across calls until enough has passed for a particle, so short frames still add
    // up to the set rate.
    Time += timeSinceLastCall;
    // With different bounds the rate is drawn each call from [Min, Max), Max itself never drawn.
    const u32 pps = MinParticlesPerSecond == MaxParticlesPerSecond
                        ? MinParticlesPerSecond
                        : MinParticlesPerSecond + rnd() % (MaxParticlesPerSecond - MinParticlesPerSecond);
    // Milliseconds per particle: 50 per second gives 20.
    const f32 everyNth = 1000.0f / static_cast<f32>(pps);
    // Not yet due: Time is kept, so the next call adds to it.
    if (everyNth >= static_cast<f32>(Time)) return 0;
    // Rounded to the nearest; the remainder of the gathered time is dropped.
    const f32 amount = static_cast<f32>(Time) / everyNth + 0.5f;
    // Example: 20 ms per particle and 45 gathered ms give 2.75, cut to 2.
    Time = 0;
    // At most twice MaxParticlesPerSecond per call, so a long stall does not release many seconds'
    // worth at once.
    const u64 cap = static_cast<u64>(MaxParticlesPerSecond) * 2;
    // Compared in f64, so a float too large for u64 is capped rather than converted.
    const u64 due = static_cast<f64>(amount) >= static_cast<f64>(cap) ? cap : static_cast<u64>(amount);
    return due > 0xffffffffu ? 0xffffffffu : static_cast<u32>(due);
}

template <class I>
void CParticleEmitterCommon<I>::buildParticle(SParticle& p, u32 now, const core::vector3df& position,
                                              const core::vector3df& start) const
{
    p.position = position;
    p.startTime = now;
    p.velocity = start;
    if (MaxAngleDegrees != 0)
    {
        // Whole degrees in [-max, max - 1]; 64-bit so that no maximum overflows the doubling.
        const s64 span = static_cast<s64>(MaxAngleDegrees) * 2;
        // Example: MaxAngleDegrees 30 gives span 60 and angles from -30 to 29.
        const s64 a1 = static_cast<s64>(rnd()) % span - MaxAngleDegrees;
        const s64 a2 = static_cast<s64>(rnd()) % span - MaxAngleDegrees;
        const s64 a3 = static_cast<s64>(rnd()) % span - MaxAngleDegrees;
        const core::vector3df origin(0, 0, 0);
        // Turned about the origin in XY, then YZ, then XZ; the order changes the result, since
        // turns in different planes do not commute.
        turnXY(p.velocity, static_cast<f64>(a1), origin);
        turnYZ(p.velocity, static_cast<f64>(a2), origin);
        turnXZ(p.velocity, static_cast<f64>(a3), origin);
    }
    // Life in [MinLifeTime, MaxLifeTime): 1000 and 1500 give an end 1000 to 1499 ms after now.
    p.endTime = now + MinLifeTime;
    if (MaxLifeTime != MinLifeTime) p.endTime += rnd() % (MaxLifeTime - MinLifeTime);
    // f is a whole hundredth from 0 to 0.99, so blend gets a weight from 0.01 to 1 between the two
    // start colours.
    const f32 f = core::clamp(static_cast<f32>(rnd() % 100) / 100.0f, 0.0f, 1.0f);
    p.color = particle::blend(MinStartColor, MaxStartColor, 1.0f - f);
    // Fade-out and gravity affectors work from these start values, so they are copied after colour
    // and velocity are final.
    p.startColor = p.color;
    p.startVelocity = p.velocity;
    // Zeroed so the size and spin affectors, which draw their variations on the call at startTime,
    // start from no variation.
    p.size = 0;
    p.sizeVariation = 0;
    p.spinAngle = 0;
    p.spinVariation = 0;
}

template <class I> void CParticleEmitterCommon<I>::serializeCommon(io::IAttributes* out) const
{
    // Rates and lives go out as s32, and deserializeCommon refuses negative values, so only values
    // up to the s32 maximum read back.
    out->addVector3d("Direction", Direction, false);
    out->addInt("MinParticlesPerSecond", static_cast<s32>(MinParticlesPerSecond), false);
    out->addInt("MaxParticlesPerSecond", static_cast<s32>(MaxParticlesPerSecond), false);
    out->addColor("MinStartColor", MinStartColor, false);
    out->addColor("MaxStartColor", MaxStartColor, false);
    out->addInt("MinLifeTime", static_cast<s32>(MinLifeTime), false);
    out->addInt("MaxLifeTime", static_cast<s32>(MaxLifeTime), false);
    out->addInt("MaxAngleDegrees", MaxAngleDegrees, false);
}

template <class I> s32 CParticleEmitterCommon<I>::deserializeCommon(io::IAttributes* in)
{
    // Read by name, so the common attributes may come in any order and startIndex plays no part.
    core::vector3df direction = in->getVector3d("Direction");
    // A zero direction is replaced by a small upward one.
    if (!particle::isFinite(direction))
        particle::logRefused(EmitterOwner, "Direction");
    else
        Direction = direction.getLengthSQ() == 0.0f ? core::vector3df(0, 0.01f, 0) : direction;

    // Rates and lives are counts and durations: a negative one is a broken description, not a
    // huge unsigned value.
    const s32 minPPS = in->getInt("MinParticlesPerSecond");
    const s32 maxPPS = in->getInt("MaxParticlesPerSecond");
    if (minPPS < 0)
        particle::logRefused(EmitterOwner, "MinParticlesPerSecond");
    else
        MinParticlesPerSecond = static_cast<u32>(minPPS);
    if (maxPPS < 0)
        particle::logRefused(EmitterOwner, "MaxParticlesPerSecond");
    else
        MaxParticlesPerSecond = static_cast<u32>(maxPPS);
    // Example: 300 and 500 become min 300 and max 200 after the cap, then min 200; 0 and 0 become
    // 1 and 1.
    MinParticlesPerSecond = core::max_(1u, MinParticlesPerSecond);
    MaxParticlesPerSecond = core::clamp(MaxParticlesPerSecond, 1u, 200u);
    MinParticlesPerSecond = core::min_(MinParticlesPerSecond, MaxParticlesPerSecond);

    // Colours are taken as read.
    MinStartColor = in->getColor("MinStartColor");
    MaxStartColor = in->getColor("MaxStartColor");

    const s32 minLife = in->getInt("MinLifeTime");
    const s32 maxLife = in->getInt("MaxLifeTime");
    if (minLife < 0)
        particle::logRefused(EmitterOwner, "MinLifeTime");
    else
        MinLifeTime = static_cast<u32>(minLife);
    if (maxLife < 0)
        particle::logRefused(EmitterOwner, "MaxLifeTime");
    else
        MaxLifeTime = static_cast<u32>(maxLife);
    // A maximum below the minimum is raised to it, so MaxLifeTime - MinLifeTime in buildParticle
    // cannot wrap.
    MaxLifeTime = core::max_(MaxLifeTime, MinLifeTime);

    // Taken as read, with no range check.
    MaxAngleDegrees = in->getInt("MaxAngleDegrees");
    // Returns the position findAttribute reports for the last common attribute, not a count of
    // attributes read.
    return in->findAttribute("MaxAngleDegrees");
}

// Meshes: one particle per due turn at a vertex of one buffer, or one at every vertex of every buffer.
template <class I>
u32 CParticleEmitterCommon<I>::emitFromMesh(const IMesh* mesh, u32 mbCount, s32 mbNumber,
                                            bool everyMeshVertex, bool useNormalDirection,
                                            f32 normalDirectionModifier, u32 now, u32 amount,
                                            core::vector<SParticle>& out, SParticle*& outArray) const
{
    // out is cleared first, so the storage is reused and the returned count covers only this call.
    out.clear();
    if (!mesh) return 0;
    // Normals are divided by the modifier: 100 scales a unit normal to length 0.01.
    const f32 inverseModifier = 1.0f / normalDirectionModifier;
    for (u32 turn = 0; turn < amount; ++turn)
    {
        if (everyMeshVertex)
        {
            // Every due turn adds one particle per vertex of every buffer: 2 turns over two
            // buffers of 100 vertices give 400 particles.
            const u32 buffers = mesh->getMeshBufferCount();
            for (u32 b = 0; b < buffers; ++b)
            {
                const boost::intrusive_ptr<IMeshBuffer> buffer = mesh->getMeshBuffer(b);
                if (!buffer) continue;
                const IMeshBuffer* mb = buffer.get();
                const u32 vertices = mb->getVertexCount();
                for (u32 v = 0; v < vertices; ++v)
                {
                    out.emplace_back();
                    buildParticle(out.back(), now, mb->getPosition(v),
                                  useNormalDirection ? mb->getNormal(v) * inverseModifier : Direction);
                }
            }
            continue;
        }
        // No buffers to pick from ends the turns.
        if (mbCount == 0) break;
        // A negative buffer number picks a buffer at random each turn; otherwise that buffer is
        // used every time.
        const u32 index = mbNumber < 0 ? rnd() % mbCount : static_cast<u32>(mbNumber);
        const boost::intrusive_ptr<IMeshBuffer> buffer = mesh->getMeshBuffer(index);
        if (!buffer) continue;
        const IMeshBuffer* mb = buffer.get();
        const u32 vertices = mb->getVertexCount();
        if (vertices == 0) continue;
        const u32 v = rnd() % vertices;
        out.emplace_back();
        buildParticle(out.back(), now, mb->getPosition(v),
                      useNormalDirection ? mb->getNormal(v) * inverseModifier : Direction);
    }
    // With nothing emitted outArray is left as it was, and the count returned is 0.
    outArray = out.empty() ? outArray : out.data();
    return static_cast<u32>(out.size());
}

CParticlePointEmitter::CParticlePointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                             u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                             const video::SColor& maxStartColor, u32 lifeTimeMin,
                                             u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Particle()
{
    // The single particle always starts at the origin.
    Particle.position = core::vector3df(0, 0, 0);
}

u32 CParticlePointEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    // A point emitter holds one particle, so at most one is emitted per call however many are due;
    // taking the due count still resets the gathered time.
    if (takeDueAmount(timeSinceLastCall) == 0) return 0;
    buildParticle(Particle, now, core::vector3df(0, 0, 0), Direction);
    outArray = &Particle;
    return 1;
}

void CParticlePointEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (out) serializeCommon(out);
}

s32 CParticlePointEmitter::deserializeAttributes(s32, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    return in ? deserializeCommon(in) : 0;
}

CParticleBoxEmitter::CParticleBoxEmitter(const core::aabbox3df& box, const core::vector3df& direction,
                                         u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                         const video::SColor& minStartColor,
                                         const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
                                         s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Box(box)
{
}

u32 CParticleBoxEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    if (amount == 0) return 0;
    // Rebuilt each call to hold exactly the due amount.
    Particles.clear();
    Particles.resize(amount);
    const core::vector3df extent = Box.getExtent();
    for (SParticle& p : Particles)
    {
        core::vector3df position;
        // Each axis gets a random offset from the minimum edge, within the box's extent on that
        // axis.
        position.X = Box.MinEdge.X + randomOffset(extent.X);
        position.Y = Box.MinEdge.Y + randomOffset(extent.Y);
        position.Z = Box.MinEdge.Z + randomOffset(extent.Z);
        buildParticle(p, now, position, Direction);
    }
    outArray = Particles.data();
    return amount;
}

void CParticleBoxEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    // Only the size: a box read back is centred on the origin.
    out->addVector3d("Box", Box.getExtent() * 0.5f, false);
    serializeCommon(out);
}

s32 CParticleBoxEmitter::deserializeAttributes(s32, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in) return 0;
    const core::vector3df half = in->getVector3d("Box");
    if (!particle::isFinite(half))
        particle::logRefused(EmitterOwner, "Box");
    else
    {
        // A half size of 0 or below becomes 1: (2, 0, 3) gives the box from (-2, -1, -3) to (2, 1,
        // 3).
        const f32 x = half.X > 0 ? half.X : 1.0f;
        const f32 y = half.Y > 0 ? half.Y : 1.0f;
        const f32 z = half.Z > 0 ? half.Z : 1.0f;
        Box = core::aabbox3df(-x, -y, -z, x, y, z);
    }
    // Shape first, then the common settings by name.
    return deserializeCommon(in);
}

CParticleCylinderEmitter::CParticleCylinderEmitter(const core::vector3df& center, f32 radius,
                                                   const core::vector3df& normal, f32 length,
                                                   bool outlineOnly, const core::vector3df& direction,
                                                   u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                                   const video::SColor& minStartColor,
                                                   const video::SColor& maxStartColor, u32 lifeTimeMin,
                                                   u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Normal(normal), Radius(radius), Length(length), OutlineOnly(outlineOnly)
{
}

u32 CParticleCylinderEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    if (amount == 0) return 0;
    Particles.clear();
    Particles.resize(amount);
    for (SParticle& p : Particles)
    {
        // The disc lies in the x-z plane whatever the normal; the normal only spreads the length.
        // The start at (d, 0, d) puts a particle d * sqrt(2) from the axis, not d.
        const f32 d = OutlineOnly ? Radius : randomOffset(Radius * 1000.0f) * 0.001f;
        core::vector3df position(Center.X + d, Center.Y, Center.Z + d);
        // Turned about Center by a whole degree from 0 to 359.
        turnXZ(position, static_cast<f64>(rnd() % 360), Center);
        // The offset along the normal scales with Normal's own length: a normal of length 2
        // spreads particles over twice Length.
        position += Normal * (randomOffset(Length * 1000.0f) * 0.001f);
        buildParticle(p, now, position, Direction);
    }
    outArray = Particles.data();
    return amount;
}

CParticleMeshEmitter::CParticleMeshEmitter(const boost::intrusive_ptr<const IMesh>& mesh,
                                           bool useNormalDirection, const core::vector3df& direction,
                                           f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex,
                                           u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
                                           const video::SColor& minStartColor,
                                           const video::SColor& maxStartColor, u32 lifeTimeMin,
                                           u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      MBCount(0), MBNumber(mbNumber), EveryMeshVertex(everyMeshVertex),
      UseNormalDirection(useNormalDirection), NormalDirectionModifier(normalDirectionModifier)
{
    // Through setMesh so that MBCount matches the mesh.
    setMesh(mesh);
}

void CParticleMeshEmitter::setMesh(const boost::intrusive_ptr<const IMesh>& mesh)
{
    Mesh = mesh;
    // Changing Mesh without going through here would leave MBCount out of step.
    MBCount = Mesh ? Mesh->getMeshBufferCount() : 0;
}

u32 CParticleMeshEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    if (amount == 0) return 0;
    return emitFromMesh(Mesh.get(), MBCount, MBNumber, EveryMeshVertex, UseNormalDirection,
                        NormalDirectionModifier, now, amount, Particles, outArray);
}

CParticleAnimatedMeshSceneNodeEmitter::CParticleAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3df& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
    u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Node(nullptr), MBCount(0), MBNumber(mbNumber), EveryMeshVertex(everyMeshVertex),
      UseNormalDirection(useNormalDirection), NormalDirectionModifier(normalDirectionModifier),
      OwnedNode(nullptr)
{
    // Through the setter so the cached meshes and buffer count match the node.
    setAnimatedMeshSceneNode(node);
}

CParticleAnimatedMeshSceneNodeEmitter::~CParticleAnimatedMeshSceneNodeEmitter()
{
    // Drops only the reference adopted through keepNodeAlive; Node itself is not released here.
    if (OwnedNode) OwnedNode->drop();
}

void CParticleAnimatedMeshSceneNodeEmitter::setAnimatedMeshSceneNode(IAnimatedMeshSceneNode* node)
{
    Node = node;
    AnimatedMesh = node ? node->getMesh() : nullptr;
    // The buffer count comes from this fixed frame and is used for every frame emitted later.
    BaseMesh = AnimatedMesh ? AnimatedMesh->getMesh(0, 255, -1, -1) : nullptr;
    MBCount = BaseMesh ? BaseMesh->getMeshBufferCount() : 0;
}

// Adopts a reference without grabbing it: the one held before is dropped, and the destructor drops
// the new one.
void CParticleAnimatedMeshSceneNodeEmitter::keepNodeAlive(ISceneNode* node)
{
    if (OwnedNode) OwnedNode->drop();
    OwnedNode = node;
}

u32 CParticleAnimatedMeshSceneNodeEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    // Without a node or animated mesh nothing is emitted, though the gathered time was already
    // consumed.
    if (amount == 0 || !Node || !AnimatedMesh) return 0;
    // The frame the node shows at this moment.
    const s32 frame = core::clampToS32(std::floor(Node->getFrameNr()));
    const boost::intrusive_ptr<IMesh> mesh =
        AnimatedMesh->getMesh(frame, 255, Node->getStartFrame(), Node->getEndFrame());
    return emitFromMesh(mesh.get(), MBCount, MBNumber, EveryMeshVertex, UseNormalDirection,
                        NormalDirectionModifier, now, amount, Particles, outArray);
}

CParticleRingEmitter::CParticleRingEmitter(const core::vector3df& center, f32 radius, f32 ringThickness,
                                           const core::vector3df& direction, u32 minParticlesPerSecond,
                                           u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                           const video::SColor& maxStartColor, u32 lifeTimeMin,
                                           u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Radius(radius), RingThickness(ringThickness)
{
}

u32 CParticleRingEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    if (amount == 0) return 0;
    Particles.clear();
    Particles.resize(amount);
    for (SParticle& p : Particles)
    {
        // Up to half the thickness, in thousandths, with a random sign: radius 10 and thickness 2
        // give d from just over 9 to just under 11.
        f32 t = randomOffset(RingThickness * 0.5f * 1000.0f) * 0.001f;
        if (rnd() & 1) t = -t;
        // Starting at (d, 0, d) puts the ring at d * sqrt(2) from the centre, not at d.
        const f32 d = Radius + t;
        core::vector3df position(Center.X + d, Center.Y, Center.Z + d);
        // Tenths of a degree from 0 to 359.9, finer than the cylinder's whole degrees.
        turnXZ(position, static_cast<f64>(rnd() % 3600) * 0.1, Center);
        buildParticle(p, now, position, Direction);
    }
    outArray = Particles.data();
    return amount;
}

CParticleSphereEmitter::CParticleSphereEmitter(const core::vector3df& center, f32 radius,
                                               const core::vector3df& direction, u32 minParticlesPerSecond,
                                               u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                               const video::SColor& maxStartColor, u32 lifeTimeMin,
                                               u32 lifeTimeMax, s32 maxAngleDegrees)
    : CParticleEmitterCommon(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                             maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees),
      Center(center), Radius(radius)
{
}

u32 CParticleSphereEmitter::emitt(u32 now, u32 timeSinceLastCall, SParticle*& outArray)
{
    const u32 amount = takeDueAmount(timeSinceLastCall);
    if (amount == 0) return 0;
    Particles.clear();
    Particles.resize(amount);
    for (SParticle& p : Particles)
    {
        // The start at (d, d, d) reaches d * sqrt(3) from the centre, not d.
        const f32 d = randomOffset(Radius * 1000.0f) * 0.001f;
        core::vector3df position = Center + core::vector3df(d, d, d);
        // Three turns about Center, one per plane, each by a whole degree from 0 to 359.
        turnXY(position, static_cast<f64>(rnd() % 360), Center);
        turnYZ(position, static_cast<f64>(rnd() % 360), Center);
        turnXZ(position, static_cast<f64>(rnd() % 360), Center);
        buildParticle(p, now, position, Direction);
    }
    outArray = Particles.data();
    return amount;
}

// The template members defined here are compiled for each emitter interface, so other files can
// use them without seeing the definitions.
template class CParticleEmitterCommon<IParticleEmitter>;
template class CParticleEmitterCommon<IParticleAnimatedMeshSceneNodeEmitter>;
template class CParticleEmitterCommon<IParticleBoxEmitter>;
template class CParticleEmitterCommon<IParticleCylinderEmitter>;
template class CParticleEmitterCommon<IParticleMeshEmitter>;
template class CParticleEmitterCommon<IParticleRingEmitter>;
template class CParticleEmitterCommon<IParticleSphereEmitter>;
} // namespace scene
} // namespace ostrel
