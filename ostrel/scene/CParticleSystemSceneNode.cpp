/*
 * Runs a particle system as a scene node. An optional emitter adds particles on each animation
 * step, affectors then change them, and the living ones move by their velocity while the node's
 * bounding box is rebuilt around them. Rendering turns every particle into a camera-facing quad in
 * a vertex buffer that only grows, and draws only on the registered render pass. Emitters and
 * affectors come from factory methods whose one reference the caller must adopt or drop. Settings,
 * the emitter and the affector list are written to and read from attributes in a fixed order, and
 * clone rebuilds the emitter from its settings.
 */
#include "ostrel/scene/CParticleSystemSceneNode.h"
#include "ParticleHelpers.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CParticleAffectors.h"
#include "ostrel/scene/CParticleEmitters.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IAnimatedMeshSceneNode.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cstring>

namespace ostrel
{
namespace scene
{
namespace
{
// Owner name given to particle::logRefused when deserializeAttributes refuses a size attribute.
const char* const NodeOwner = "Particle system";

// The textbook a x b (the engine's crossProduct is its negation).
core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return core::vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

// The axis-aligned box of `box` transformed by `m`, from the matrix's translation and the smaller and
// larger product of each element with the old bounds.
core::aabbox3df transformedBox(const core::matrix4& m, const core::aabbox3df& box)
{
    const f32 oldMin[3] = {box.MinEdge.X, box.MinEdge.Y, box.MinEdge.Z};
    const f32 oldMax[3] = {box.MaxEdge.X, box.MaxEdge.Y, box.MaxEdge.Z};
    f32 newMin[3], newMax[3];
    for (u32 i = 0; i < 3; ++i)
    {
        // For output axis i, element m[j*4+i] weighs input axis j and m[12+i] is the translation.
        // Example: a pure translation by (5, 0, 0) maps the box -1..1 to X from 5 + (-1) = 4 to 5
        // + 1 = 6.
        newMin[i] = newMax[i] = m[12 + i];
        for (u32 j = 0; j < 3; ++j)
        {
            // With a negative element the old minimum gives the larger product, so each pair is
            // sorted before it is added. Element -2 on bounds -1..3 gives 2 and -6, adding -6 to
            // the new minimum and 2 to the new maximum.
            const f32 a = m[j * 4 + i] * oldMin[j];
            const f32 b = m[j * 4 + i] * oldMax[j];
            newMin[i] += std::min(a, b);
            newMax[i] += std::max(a, b);
        }
    }
    return core::aabbox3df(newMin[0], newMin[1], newMin[2], newMax[0], newMax[1], newMax[2]);
}

// The turn by `angle` radians about `axis` (right-hand rule): the matrix of the quaternion
// (axis sin(a/2), cos(a/2)), with the axis used as it stands.
struct STurn
{
    STurn(const core::vector3df& axis, f32 angle)
    {
        // An angle of 0 gives s = 0 and w = 1, so r is the identity and vectors pass through
        // unchanged.
        const f32 s = std::sin(angle * 0.5f);
        const f32 x = axis.X * s, y = axis.Y * s, z = axis.Z * s, w = std::cos(angle * 0.5f);
        r[0] = 1 - 2 * y * y - 2 * z * z;
        r[1] = 2 * x * y - 2 * w * z;
        r[2] = 2 * x * z + 2 * w * y;
        r[3] = 2 * x * y + 2 * w * z;
        r[4] = 1 - 2 * x * x - 2 * z * z;
        r[5] = 2 * y * z - 2 * w * x;
        r[6] = 2 * x * z - 2 * w * y;
        r[7] = 2 * y * z + 2 * w * x;
        r[8] = 1 - 2 * x * x - 2 * y * y;
    }
    core::vector3df operator()(const core::vector3df& v) const
    {
        return core::vector3df(r[0] * v.X + r[1] * v.Y + r[2] * v.Z, r[3] * v.X + r[4] * v.Y + r[5] * v.Z,
                               r[6] * v.X + r[7] * v.Y + r[8] * v.Z);
    }
    // Row-major: r[0..2] is the first row, and operator() multiplies it with v as a column vector.
    f32 r[9];
};
} // namespace

// Box starts as the unit cube around the origin until the first step with particles rebuilds it,
// and a LastEmitTime of 0 marks the clock as not yet read.
CParticleSystemSceneNode::CParticleSystemSceneNode(bool createDefaultEmitter, s32 id,
                                                   const core::vector3df& position,
                                                   const core::vector3df& rotation,
                                                   const core::vector3df& scale)
    : IParticleSystemSceneNode(id, position, core::quaternion(rotation), scale), ParticleSize(5.0f, 5.0f),
      LastEmitTime(0), Box(-1, -1, -1, 1, 1, 1), Buffer(new CMeshBuffer<video::S3DVertex>()),
      BillboardType(EPBT_SCREEN_ALIGNED), ParticlesAreGlobal(true), Transparency(1.0f)
{
    // The false argument makes the intrusive_ptr adopt the reference createBoxEmitter hands back
    // instead of adding another. Without a default emitter the node emits nothing until setEmitter
    // is called.
    if (createDefaultEmitter)
        Emitter = boost::intrusive_ptr<IParticleEmitter>(
            createBoxEmitter(core::aabbox3df(-10, 0, -10, 5, 30, 10), core::vector3df(0, 0.03f, 0), 5, 10,
                             video::SColor(0xFF000000), video::SColor(0xFFFFFFFF), 2000, 4000, 0),
            false);
}

CParticleSystemSceneNode::~CParticleSystemSceneNode() {}

void CParticleSystemSceneNode::setEmitter(IParticleEmitter* emitter)
{
    // Assigning to the intrusive_ptr takes its own reference, so the caller still owns the one it
    // passed and must drop it; null removes the emitter and stops emission.
    Emitter = emitter;
}

void CParticleSystemSceneNode::addAffector(IParticleAffector* affector)
{
    // Null is ignored. A non-null affector gains a reference from the list, so the caller keeps
    // its own; the same affector added twice acts twice per step.
    if (affector) Affectors.push_back(affector);
}

IParticleAnimatedMeshSceneNodeEmitter* CParticleSystemSceneNode::createAnimatedMeshSceneNodeEmitter(
    IAnimatedMeshSceneNode* node, bool useNormalDirection, const core::vector3df& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
    u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    // Every factory here returns a new object whose reference passes to the caller, who must adopt
    // it (intrusive_ptr with false) or drop it after handing it to setEmitter or addAffector, as
    // the constructor, deserializeAttributes and clone do. None of them attaches the result to
    // this node.
    return new CParticleAnimatedMeshSceneNodeEmitter(
        node, useNormalDirection, direction, normalDirectionModifier, mbNumber, everyMeshVertex,
        minParticlesPerSecond, maxParticlesPerSecond, minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax,
        maxAngleDegrees);
}

IParticleBoxEmitter* CParticleSystemSceneNode::createBoxEmitter(
    const core::aabbox3df& box, const core::vector3df& direction, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
    u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleBoxEmitter(box, direction, minParticlesPerSecond, maxParticlesPerSecond,
                                   minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleCylinderEmitter* CParticleSystemSceneNode::createCylinderEmitter(
    const core::vector3df& center, f32 radius, const core::vector3df& normal, f32 length, bool outlineOnly,
    const core::vector3df& direction, u32 minParticlesPerSecond, u32 maxParticlesPerSecond,
    const video::SColor& minStartColor, const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax,
    s32 maxAngleDegrees)
{
    return new CParticleCylinderEmitter(center, radius, normal, length, outlineOnly, direction,
                                        minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                        maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleMeshEmitter* CParticleSystemSceneNode::createMeshEmitter(
    const boost::intrusive_ptr<const IMesh>& mesh, bool useNormalDirection, const core::vector3df& direction,
    f32 normalDirectionModifier, s32 mbNumber, bool everyMeshVertex, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
    u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleMeshEmitter(mesh, useNormalDirection, direction, normalDirectionModifier, mbNumber,
                                    everyMeshVertex, minParticlesPerSecond, maxParticlesPerSecond,
                                    minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleEmitter*
CParticleSystemSceneNode::createPointEmitter(const core::vector3df& direction, u32 minParticlesPerSecond,
                                             u32 maxParticlesPerSecond, const video::SColor& minStartColor,
                                             const video::SColor& maxStartColor, u32 lifeTimeMin,
                                             u32 lifeTimeMax, s32 maxAngleDegrees)
{
    // Unlike the other emitter factories, the result is typed only as the base emitter.
    return new CParticlePointEmitter(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                                     maxStartColor, lifeTimeMin, lifeTimeMax, maxAngleDegrees);
}

IParticleRingEmitter* CParticleSystemSceneNode::createRingEmitter(
    const core::vector3df& center, f32 radius, f32 ringThickness, const core::vector3df& direction,
    u32 minParticlesPerSecond, u32 maxParticlesPerSecond, const video::SColor& minStartColor,
    const video::SColor& maxStartColor, u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleRingEmitter(center, radius, ringThickness, direction, minParticlesPerSecond,
                                    maxParticlesPerSecond, minStartColor, maxStartColor, lifeTimeMin,
                                    lifeTimeMax, maxAngleDegrees);
}

IParticleSphereEmitter* CParticleSystemSceneNode::createSphereEmitter(
    const core::vector3df& center, f32 radius, const core::vector3df& direction, u32 minParticlesPerSecond,
    u32 maxParticlesPerSecond, const video::SColor& minStartColor, const video::SColor& maxStartColor,
    u32 lifeTimeMin, u32 lifeTimeMax, s32 maxAngleDegrees)
{
    return new CParticleSphereEmitter(center, radius, direction, minParticlesPerSecond, maxParticlesPerSecond,
                                      minStartColor, maxStartColor, lifeTimeMin, lifeTimeMax,
                                      maxAngleDegrees);
}

IParticleAttractionAffector* CParticleSystemSceneNode::createAttractionAffector(const core::vector3df& point,
                                                                                f32 speed, bool attract,
                                                                                bool affectX, bool affectY,
                                                                                bool affectZ)
{
    return new CParticleAttractionAffector(point, speed, attract, affectX, affectY, affectZ);
}

IParticleFadeOutAffector*
CParticleSystemSceneNode::createFadeOutParticleAffector(const video::SColor& targetColor,
                                                        u32 timeNeededToFadeOut)
{
    return new CParticleFadeOutAffector(targetColor, timeNeededToFadeOut);
}

IParticleGravityAffector* CParticleSystemSceneNode::createGravityAffector(const core::vector3df& gravity,
                                                                          u32 timeForceLost)
{
    return new CParticleGravityAffector(gravity, timeForceLost);
}

IParticleRotationAffector* CParticleSystemSceneNode::createRotationAffector(const core::vector3df& speed,
                                                                            const core::vector3df& pivotPoint)
{
    return new CParticleRotationAffector(speed, pivotPoint);
}

IParticleSizeAffector* CParticleSystemSceneNode::createSizeAffector(f32 targetSize, f32 variation,
                                                                    u32 growForTime, u32 fadeForTime)
{
    return new CParticleSizeAffector(targetSize, variation, growForTime, fadeForTime);
}

IParticleSpinAffector* CParticleSystemSceneNode::createSpinAffector(u32 spinTime, f32 variation)
{
    return new CParticleSpinAffector(spinTime, variation);
}

boost::intrusive_ptr<video::CMaterial>& CParticleSystemSceneNode::getMaterial(u32)
{
    // The index is ignored: every call returns the one material used for all particles, by
    // reference, so the caller may replace it.
    return Material;
}

bool CParticleSystemSceneNode::onRegisterSceneNode()
{
    // Registers only while particles exist, so an empty system gets no render pass. The user data
    // 1 is not read as a pointer: render draws only when it receives non-null user data, and
    // otherwise just rebuilds the quads.
    if (!Particles.empty() && SceneManager)
        SceneManager->registerNodeForRendering(this, Material, reinterpret_cast<void*>(1), ESNRP_AUTOMATIC,
                                               nullptr, 0x7fffffff);
    // The result is true whether or not the node was registered.
    return true;
}

void CParticleSystemSceneNode::onAnimate(u32 timeMs)
{
    ISceneNode::onAnimate(timeMs);
    // The time given is the scene's; particles live on the engine's virtual clock, and stand still
    // while it is stopped.
    if (!os::Timer::isStopped()) doParticleSystem(os::Timer::getTime());
}

void CParticleSystemSceneNode::doParticleSystem(u32 now)
{
    // Zero marks a clock not yet read: the first step only records the time, so no particles
    // appear and none move until the second. A clock that reads exactly 0 keeps the system in this
    // state.
    if (LastEmitTime == 0)
    {
        LastEmitTime = now;
        return;
    }
    // Unsigned milliseconds since the last step; the emitter and the motion below both use this
    // span. Example: steps at 1000 and 1016 give dt 16.
    const u32 dt = now - LastEmitTime;
    LastEmitTime = now;

    const core::matrix4& m = AbsoluteTransformation;
    // Hidden nodes and emitters with a zero maximum rate add nothing, but existing particles still
    // age and move.
    if (Emitter && isVisible() && Emitter->getMaxParticlesPerSecond() != 0)
    {
        SParticle* array = nullptr;
        // The emitter points array at storage of its own; n counts the new particles in it, and
        // they are copied out at once.
        const u32 n = Emitter->emitt(now, dt, array);
        if (n > 0 && array)
        {
            // New particles are cut so the list never grows past MaxParticles; with 95 alive and a
            // cap of 100, only 5 of 12 emitted are kept.
            const u32 take = std::min<u32>(n, MaxParticles - static_cast<u32>(Particles.size()));
            for (u32 i = 0; i < take; ++i)
            {
                Particles.push_back(array[i]);
                SParticle& p = Particles.back();
                // Emitters work in node space: startVelocity is turned by the node's rotation
                // (rotateVect ignores translation), and in global mode the position is also moved
                // into world space, so later node moves do not drag those particles along.
                m.rotateVect(p.startVelocity);
                if (ParticlesAreGlobal) m.transformVect(p.position);
            }
        }
    }

    if (Particles.empty()) return;

    // Affectors see every particle, including those whose endTime has already passed and that are
    // removed just below.
    for (const boost::intrusive_ptr<IParticleAffector>& affector : Affectors)
        affector->affect(now, Particles.data(), static_cast<u32>(Particles.size()));

    // The box starts at one point so it never includes an unrelated origin: the node's world
    // position in global mode, where positions are world coordinates, or the local origin
    // otherwise.
    Box.reset(ParticlesAreGlobal ? m.getTranslation() : core::vector3df(0, 0, 0));
    // Dead particles leave in one pass that keeps the birth order of the living.
    const f32 step = static_cast<f32>(dt);
    size_t kept = 0;
    for (size_t i = 0; i < Particles.size(); ++i)
    {
        SParticle& p = Particles[i];
        // A particle lives through now == endTime and leaves only once now is past it.
        if (now > p.endTime) continue;
        p.position += p.velocity * step;
        Box.addInternalPoint(p.position);
        // Example: with the second of four particles dead, particle 2 is copied to slot 1 and
        // particle 3 to slot 2, then the list is cut to 3.
        if (kept != i) Particles[kept] = p;
        ++kept;
    }
    Particles.resize(kept);

    // The box is widened by half the larger side so that quads at its edge stay inside; a size of
    // 4 x 10 widens every side by 5.
    const f32 e =
        (ParticleSize.Width > ParticleSize.Height ? ParticleSize.Width : ParticleSize.Height) * 0.5f;
    Box.MinEdge -= core::vector3df(e, e, e);
    Box.MaxEdge += core::vector3df(e, e, e);

    if (ParticlesAreGlobal)
    {
        // Bounds are kept in node coordinates, as culling expects; a transformation without an
        // inverse gives the all-zero matrix.
        core::matrix4 inverse(core::matrix4::EM4CONST_NOTHING);
        if (!m.getInverse(inverse)) inverse.makeZero();
        // Global positions are world coordinates, so the box is mapped back through the inverse;
        // transformedBox keeps it axis-aligned, which can make it larger than the points need.
        Box = transformedBox(inverse, Box);
    }
}

void CParticleSystemSceneNode::reallocateBuffers()
{
    const size_t n = Particles.size();
    core::vector<video::S3DVertex>& vertices = Buffer->Vertices;
    core::vector<u16>& indices = Buffer->Indices;
    // The buffer only grows: it already fits with 4 vertices and 6 indices per particle, and extra
    // entries from a larger earlier count stay, since render draws only the first n quads.
    if (vertices.size() >= n * 4 && indices.size() >= n * 6) return;

    const size_t oldVertices = vertices.size();
    const size_t oldIndices = indices.size();
    // Texture coordinates of a quad's four corners in the order render places them: (0,0), (0,1),
    // (1,1), (1,0).
    static const f32 tcoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    vertices.resize(n * 4);
    // Only new vertices are set up, with i % 4 picking the corner; position, normal and colour are
    // overwritten by render every frame.
    for (size_t i = oldVertices; i < vertices.size(); ++i)
    {
        vertices[i] =
            video::S3DVertex(0, 0, 0, 0, 0, 0, video::SColor(0), tcoords[i % 4][0], tcoords[i % 4][1]);
    }
    indices.resize(n * 6, 0);
    // b is the first vertex of the quad whose indices start at i; they advance together, 4
    // vertices for every 6 indices.
    size_t b = oldVertices;
    for (size_t i = oldIndices; i + 5 < indices.size(); i += 6, b += 4)
    {
        const u16 base = static_cast<u16>(b);
        // Two triangles per quad, (0, 2, 1) and (0, 3, 2) relative to base. Example: the third
        // particle has base 8 and gets 8, 10, 9, 8, 11, 10.
        indices[i + 0] = base;
        indices[i + 1] = static_cast<u16>(base + 2);
        indices[i + 2] = static_cast<u16>(base + 1);
        indices[i + 3] = base;
        indices[i + 4] = static_cast<u16>(base + 3);
        indices[i + 5] = static_cast<u16>(base + 2);
    }
}

void CParticleSystemSceneNode::render(void* userData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    // Without a driver or an active camera nothing is built or drawn, not even the vertex update.
    if (!driver || !camera) return;

    bool sized = false;
    bool spun = false;
    // Without a fade-out affector, transparency pulls towards transparent black.
    video::SColor fade(0);
    // The affector list decides how quads are built: a scale affector makes each quad a square of
    // the particle's own size, a spin affector turns it by spinAngle, and the last fade-out
    // affector in the list gives the colour that transparency blends towards.
    for (const boost::intrusive_ptr<IParticleAffector>& affector : Affectors)
        switch (affector->getType())
        {
        case EPAT_SCALE:
            sized = true;
            break;
        case EPAT_SPIN:
            spun = true;
            break;
        case EPAT_FADE_OUT:
            if (const IParticleFadeOutAffector* f =
                    dynamic_cast<const IParticleFadeOutAffector*>(affector.get()))
                fade = f->getTargetColor();
            break;
        default:
            break;
        }

    // Unit sideways and upward directions of the quads (before the particle size) and their normal.
    core::vector3df side, up, normal;
    f32 upSign = 1.0f;
    if (BillboardType == EPBT_FLAT)
    {
        // Flat quads lie across the camera's up vector: side is at right angles to the view and
        // that up vector, up is at right angles to both side and the camera's up vector, and the
        // normal is the camera's up vector itself.
        core::vector3df view = camera->getTarget() - camera->getAbsolutePosition();
        view.normalize();
        const core::vector3df& cameraUp = camera->getUpVector();
        side = cross(view, cameraUp);
        side.normalize();
        up = cross(side, cameraUp);
        up.normalize();
        normal = cameraUp;
    }
    else
    {
        // Screen-aligned quads take their axes from the first, second and third columns of the
        // view matrix's rotation part; upSign flips the second so the quad's top matches the
        // corner order below.
        const core::matrix4& v = camera->getViewFrustum()->Matrices[SViewFrustum::EM_VIEW];
        side = core::vector3df(v[0], v[4], v[8]);
        up = core::vector3df(v[1], v[5], v[9]);
        upSign = -1.0f;
        normal = core::vector3df(v[2], v[6], v[10]);
    }
    // Half extents of the quad before any scale or spin; with ParticleSize 5 x 5 both are 2.5
    // units long.
    const core::vector3df h = side * (ParticleSize.Width * 0.5f);
    const core::vector3df vv = up * (ParticleSize.Height * 0.5f * upSign);

    reallocateBuffers();

    // t is clamped to 0..1. Particles are blended only when Transparency is below 1, towards fade
    // with weight 1 - t, so 0.75 gives 0.25 and 0 or less gives 1; the result is stored back into
    // the particle's colour.
    const f32 t = core::clamp(Transparency, 0.0f, 1.0f);
    video::S3DVertex* vertices = Buffer->Vertices.data();
    for (size_t i = 0; i < Particles.size(); ++i)
    {
        SParticle& p = Particles[i];
        if (Transparency < 1.0f) p.color = particle::blend(p.color, fade, 1.0f - t);
        core::vector3df qh = h, qv = vv;
        if (sized)
        {
            // A square of edge `size`, whatever the width and height.
            qh = side * (p.size * 0.5f);
            qv = up * (p.size * 0.5f * upSign);
        }
        if (spun)
        {
            // The spin turns both half extents about the quad normal, so the quad stays in its
            // plane.
            const STurn turn(normal, p.spinAngle);
            qh = turn(qh);
            qv = turn(qv);
        }
        // Corner order matches the texture coordinates set in reallocateBuffers; every vertex of a
        // quad gets the particle's colour and the shared normal.
        video::S3DVertex* q = vertices + i * 4;
        q[0].Pos = p.position - qh + qv;
        q[1].Pos = p.position - qh - qv;
        q[2].Pos = p.position + qh - qv;
        q[3].Pos = p.position + qh + qv;
        for (u32 k = 0; k < 4; ++k)
        {
            q[k].Color = p.color;
            q[k].Normal = normal;
        }
    }

    // Only the registered pass, which passes non-null user data, draws; other calls stop after
    // updating the vertices.
    if (!userData) return;
    core::matrix4 world;
    // Global particles are already in world coordinates and draw with the identity; local ones are
    // moved by the node's translation only, without its rotation or scale.
    if (!ParticlesAreGlobal) world.setTranslation(AbsoluteTransformation.getTranslation());
    driver->setTransform(video::ETS_WORLD, world);
    driver->setMaterial(Material);
    const u32 n = static_cast<u32>(Particles.size());
    // n * 4 vertices and n * 2 triangles; reallocateBuffers made sure the buffer holds at least
    // that many.
    driver->drawVertexPrimitiveList(Buffer->Vertices.data(), Buffer->Indices.data(), 0, n * 4, n * 2,
                                    video::EVT_STANDARD, Buffer->getPrimitiveType(), Buffer->getIndexType(),
                                    nullptr);
}

void CParticleSystemSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    // Attributes are written in the order deserializeAttributes reads them: node settings, the
    // emitter type, the emitter's own values, then for each affector an Affector entry followed by
    // that affector's values.
    out->addBool("GlobalParticles", ParticlesAreGlobal, false);
    out->addFloat("ParticleWidth", ParticleSize.Width, false);
    out->addFloat("ParticleHeight", ParticleSize.Height, false);
    // A node without emitter writes EPET_COUNT, which deserializeAttributes does not build, so the
    // node reads back without emitter.
    out->addEnum("Emitter", Emitter ? static_cast<s32>(Emitter->getType()) : static_cast<s32>(EPET_COUNT),
                 ParticleEmitterTypeNames, false);
    if (Emitter) Emitter->serializeAttributes(out, options);
    for (const boost::intrusive_ptr<IParticleAffector>& affector : Affectors)
    {
        out->addEnum("Affector", static_cast<s32>(affector->getType()), ParticleAffectorTypeNames, false);
        // Affectors get no options, unlike the emitter.
        affector->serializeAttributes(out, nullptr);
    }
    // An empty slot at the end, for editors to fill.
    if (options && (options->Flags & 2))
        out->addEnum("Affector", EPAT_NONE, ParticleAffectorTypeNames, false);
}

void CParticleSystemSceneNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    ParticlesAreGlobal = in->getBool("GlobalParticles");
    // A missing size reads as 0; one that is no size at all is refused.
    const f32 width = in->getFloat("ParticleWidth");
    const f32 height = in->getFloat("ParticleHeight");
    // Negative, infinite and NaN sizes are logged and the old size kept; the two sides are checked
    // apart, so a good width is taken even when the height is refused.
    if (particle::isFinite(width) && width >= 0.0f)
        ParticleSize.Width = width;
    else
        particle::logRefused(NodeOwner, "ParticleWidth");
    if (particle::isFinite(height) && height >= 0.0f)
        ParticleSize.Height = height;
    else
        particle::logRefused(NodeOwner, "ParticleHeight");

    // Without an Emitter attribute the current emitter and affectors stay as they are.
    if (in->findAttribute("Emitter") < 0) return;

    // Only point and box emitters are rebuilt, with fixed settings that their own attribute read
    // then replaces; any other type leaves the node without emitter.
    Emitter = nullptr;
    const video::SColor black(0xFF000000), white(0xFFFFFFFF);
    switch (in->getEnum("Emitter", ParticleEmitterTypeNames))
    {
    case EPET_POINT:
        Emitter = boost::intrusive_ptr<IParticleEmitter>(
            createPointEmitter(core::vector3df(0, 0.03f, 0), 5, 10, black, white, 2000, 4000, 0), false);
        break;
    case EPET_BOX:
        Emitter = boost::intrusive_ptr<IParticleEmitter>(
            createBoxEmitter(core::aabbox3df(-10, 0, -10, 5, 30, 10), core::vector3df(0, 0.03f, 0), 5, 10,
                             black, white, 2000, 4000, 0),
            false);
        break;
    default:
        break;
    }
    // index points at the first attribute after the emitter's values: the emitter's read returns
    // the last index it used, hence the + 1. Without emitter, reading starts at attribute 1.
    s32 index = Emitter ? Emitter->deserializeAttributes(0, in, nullptr) + 1 : 1;

    // Old affectors are removed before the list is read, so reading twice does not add them twice.
    removeAllAffectors();
    const s32 count = in->getAttributeCount();
    while (index >= 0 && index < count)
    {
        const char* name = in->getAttributeName(index);
        // Affector entries must follow one another; the first other name ends the list.
        if (!name || std::strcmp(name, "Affector") != 0) break;
        const s32 type = in->getEnum(index, ParticleAffectorTypeNames);
        ++index;
        IParticleAffector* affector = nullptr;
        switch (type)
        {
        case EPAT_FADE_OUT:
            affector = createFadeOutParticleAffector(video::SColor(0), 1000);
            break;
        case EPAT_GRAVITY:
            affector = createGravityAffector(core::vector3df(0, -0.03f, 0), 1000);
            break;
        case EPAT_SCALE:
            affector = createSizeAffector(1.0f, 0.0f, 1000, 0);
            break;
        case EPAT_SPIN:
            affector = createSpinAffector(1000, 0.0f);
            break;
        default:
            break;
        }
        // For an unknown type only its entry is passed over; if values of its own follow, their
        // names end the loop.
        if (!affector) continue;
        // Each affector reads its own attributes right behind its entry; it never moves the
        // reading back.
        index = std::max(index, affector->deserializeAttributes(index, in, options));
        addAffector(affector);
        // addAffector took its own reference, so the one from the factory is dropped here.
        affector->drop();
    }
}

ISceneNode* CParticleSystemSceneNode::clone()
{
    // The copy starts without emitter and with zero rotation; cloneMembers then copies the node
    // state it handles from the source.
    CParticleSystemSceneNode* copy =
        new CParticleSystemSceneNode(false, ID, RelativeTranslation, core::vector3df(0, 0, 0), RelativeScale);
    copy->cloneMembers(this);
    // The material is cloned, not shared, so changing one node's material leaves the other's
    // alone. The affectors are shared: both nodes hold the same objects.
    copy->Material = Material ? Material->clone() : nullptr;
    for (const boost::intrusive_ptr<IParticleAffector>& affector : Affectors)
        copy->addAffector(affector.get());
    copy->ParticleSize = ParticleSize;
    // Particles are not copied: the copy starts empty, and with the source's LastEmitTime its
    // first step covers the time since the source's last step.
    copy->LastEmitTime = LastEmitTime;
    copy->ParticlesAreGlobal = ParticlesAreGlobal;

    // The emitter is rebuilt from its settings; one of a class the engine does not know is left out.
    IParticleEmitter* emitter = nullptr;
    IParticleEmitter* source = Emitter.get();
    // Each case also checks the class with dynamic_cast, so an emitter whose type tag and class
    // disagree is left out.
    switch (source ? source->getType() : EPET_COUNT)
    {
    case EPET_POINT:
        if (const CParticlePointEmitter* e = dynamic_cast<const CParticlePointEmitter*>(source))
            emitter = createPointEmitter(e->getDirection(), e->getMinParticlesPerSecond(),
                                         e->getMaxParticlesPerSecond(), e->getMinStartColor(),
                                         e->getMaxStartColor(), e->getMinLifeTime(), e->getMaxLifeTime(),
                                         e->getMaxAngleDegrees());
        break;
    case EPET_ANIMATED_MESH:
        if (const CParticleAnimatedMeshSceneNodeEmitter* e =
                dynamic_cast<const CParticleAnimatedMeshSceneNodeEmitter*>(source))
        {
            // The animated mesh node is cloned rather than shared; a clone that is not an animated
            // mesh node is dropped and the copy stays without emitter.
            ISceneNode* nodeCopy =
                e->getAnimatedMeshSceneNode() ? e->getAnimatedMeshSceneNode()->clone() : nullptr;
            IAnimatedMeshSceneNode* animated = dynamic_cast<IAnimatedMeshSceneNode*>(nodeCopy);
            if (!animated)
            {
                if (nodeCopy) nodeCopy->drop();
                break;
            }
            CParticleAnimatedMeshSceneNodeEmitter* made = new CParticleAnimatedMeshSceneNodeEmitter(
                animated, e->getUseNormalDirection(), e->getDirection(), e->getNormalDirectionModifier(),
                e->getMBNumber(), e->getEveryMeshVertex(), e->getMinParticlesPerSecond(),
                e->getMaxParticlesPerSecond(), e->getMinStartColor(), e->getMaxStartColor(),
                e->getMinLifeTime(), e->getMaxLifeTime(), e->getMaxAngleDegrees());
            // The copied node belongs to nobody else: the new emitter keeps it alive.
            made->keepNodeAlive(nodeCopy);
            emitter = made;
        }
        break;
    case EPET_BOX:
        if (const CParticleBoxEmitter* e = dynamic_cast<const CParticleBoxEmitter*>(source))
            emitter =
                createBoxEmitter(e->getBox(), e->getDirection(), e->getMinParticlesPerSecond(),
                                 e->getMaxParticlesPerSecond(), e->getMinStartColor(), e->getMaxStartColor(),
                                 e->getMinLifeTime(), e->getMaxLifeTime(), e->getMaxAngleDegrees());
        break;
    case EPET_CYLINDER:
        if (const CParticleCylinderEmitter* e = dynamic_cast<const CParticleCylinderEmitter*>(source))
            emitter = createCylinderEmitter(e->getCenter(), e->getRadius(), e->getNormal(), e->getLength(),
                                            e->getOutlineOnly(), e->getDirection(),
                                            e->getMinParticlesPerSecond(), e->getMaxParticlesPerSecond(),
                                            e->getMinStartColor(), e->getMaxStartColor(), e->getMinLifeTime(),
                                            e->getMaxLifeTime(), e->getMaxAngleDegrees());
        break;
    case EPET_MESH:
        if (const CParticleMeshEmitter* e = dynamic_cast<const CParticleMeshEmitter*>(source))
            emitter = createMeshEmitter(
                e->getMesh(), e->getUseNormalDirection(), e->getDirection(), e->getNormalDirectionModifier(),
                e->getMBNumber(), e->getEveryMeshVertex(), e->getMinParticlesPerSecond(),
                e->getMaxParticlesPerSecond(), e->getMinStartColor(), e->getMaxStartColor(),
                e->getMinLifeTime(), e->getMaxLifeTime(), e->getMaxAngleDegrees());
        break;
    case EPET_RING:
        if (const CParticleRingEmitter* e = dynamic_cast<const CParticleRingEmitter*>(source))
            emitter = createRingEmitter(
                e->getCenter(), e->getRadius(), e->getRingThickness(), e->getDirection(),
                e->getMinParticlesPerSecond(), e->getMaxParticlesPerSecond(), e->getMinStartColor(),
                e->getMaxStartColor(), e->getMinLifeTime(), e->getMaxLifeTime(), e->getMaxAngleDegrees());
        break;
    case EPET_SPHERE:
        if (const CParticleSphereEmitter* e = dynamic_cast<const CParticleSphereEmitter*>(source))
            emitter = createSphereEmitter(e->getCenter(), e->getRadius(), e->getDirection(),
                                          e->getMinParticlesPerSecond(), e->getMaxParticlesPerSecond(),
                                          e->getMinStartColor(), e->getMaxStartColor(), e->getMinLifeTime(),
                                          e->getMaxLifeTime(), e->getMaxAngleDegrees());
        break;
    default:
        break;
    }
    if (emitter)
    {
        copy->setEmitter(emitter);
        // setEmitter took its own reference, so the one from the factory is dropped.
        emitter->drop();
    }
    return copy;
}
} // namespace scene
} // namespace ostrel
