/*
 * A scene node that emits, moves and draws a pool of particles from keyed tracks sampled at its
 * own age. onAnimate turns the node by the rotation tracks and passes the frame time to update.
 * update waits out the delay, emits at the interval while alive, then steps each live particle,
 * runs the enabled affectors and rebuilds the bounds. Emission picks a point or disc shape, takes
 * an idle particle from the pool, initialises it from the shared description and sets its position
 * and velocity in local or world space. render draws live particles with the description's
 * material.
 */
#include "IEmitter.h"
#include "IAffector.h"
#include "IParticle.h"
#include "ParticleDesc.h"
#include "ostrel/IDevice.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdio>

using namespace ostrel;

namespace
{
// A box of 0.8 on each side around the origin starts every rebuilt bounds, so the bounds are never
// empty.
const core::aabbox3df kEmptyBox(-0.4f, -0.4f, -0.4f, 0.4f, 0.4f, 0.4f);

// The rotation that turns `from` onto `to` (both normalised here), as a matrix.
core::matrix4 rotationFromTo(core::vector3df from, core::vector3df to)
{
    from.normalize();
    to.normalize();
    const float d = from.dotProduct(to);
    core::quaternion q;
    // Vectors in the same direction need no turn.
    if (d >= 1.f) return core::matrix4();
    // For nearly opposite vectors s below would fall near zero and its inverse blow up, so a half
    // turn is built directly.
    if (d <= -1.f + 1e-6f)
    {
        // Half a turn about any axis across `from`.
        core::vector3df axis = core::vector3df(1, 0, 0).crossProduct(from);
        // If from lies along X the first cross product is zero, so Z is tried instead.
        if (axis.getLengthSQ() == 0.f) axis = core::vector3df(0, 0, 1).crossProduct(from);
        axis.normalize();
        q.set(axis.X, axis.Y, axis.Z, 0.f);
    }
    else
    {
        // s is twice the cosine of half the angle. The quaternion's vector part is the cross
        // product over s and its w is s / 2.
        const float s = std::sqrt((1.f + d) * 2.f);
        const float inv = 1.f / s;
        // The right-handed from x to.
        const core::vector3df c(from.Y * to.Z - from.Z * to.Y, from.Z * to.X - from.X * to.Z,
                                from.X * to.Y - from.Y * to.X);
        q.set(c.X * inv, c.Y * inv, c.Z * inv, s * 0.5f);
    }
    q.normalize();
    return q.getMatrix();
}
} // namespace

// m_lastEmitTime far in the past lets the first update after any delay emit at once; m_life -1
// means the emitter never ends.
IEmitter::IEmitter(EffectImpl* owner)
    : ISceneNode(-1, core::vector3df(0, 0, 0), core::quaternion(0, 0, 0, 1), core::vector3df(1, 1, 1)),
      m_lastParticle(nullptr), m_box(kEmptyBox), m_nextIdle(0), m_age(0), m_lastEmitTime(-99999999),
      m_delayElapsed(0), m_lastAnimateTime(0), m_desc(std::make_shared<ParticleDesc>(this)),
      m_localSpace(false), m_rotateVelocity(true), m_faceCamera(false), m_shape(0), m_delay(0), radiusX(1.f),
      radiusY(1.f), radiusZ(1.f), radiusRandom(0), rotationX(0.f), rotationY(0.f), rotationZ(0.f),
      offsetX(0.f), offsetY(0.f), offsetZ(0.f), emitCount(1.f), m_word3(0), m_life(-1), m_interval(0),
      m_word7(0), m_endWithEmitter(false), speed(1.f), m_speedRandom(0), directionalSpeed(0.f),
      spreadAngle(0), direction(core::vector3df(0, 1, 0)), m_directionalSpeedRandom(0), m_owner(owner)
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    IDevice* device = EfflibGetOstrelDevice();
    scene::CSceneManager* smgr = device ? device->getSceneManager() : nullptr;
    // Every emitter starts under the scene root; the loader may hang it elsewhere.
    if (smgr) smgr->getRootNode()->addChild(this);
}

IEmitter::~IEmitter()
{
    releaseAllParticles();
    for (IAffector* affector : m_affectors)
        delete affector;
    m_affectors.clear();
}

bool IEmitter::onRegisterSceneNode()
{
    if (!isVisible()) return false;
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, scene::ESNRP_TRANSPARENT, nullptr,
                                               0x7fffffff);
    return true;
}

void IEmitter::onAnimate(u32 time)
{
    // The node turns by the rotation tracks sampled at the emitter's age before the base onAnimate
    // runs.
    setRotation(core::quaternion(rotationX.getDataAtTime(m_age), rotationY.getDataAtTime(m_age),
                                 rotationZ.getDataAtTime(m_age)));
    ISceneNode::onAnimate(time);
    unsigned int dt = time - m_lastAnimateTime;
    // A gap over two seconds counts as one 33 ms step, as does a clock that went back, since the
    // unsigned difference wraps. A jump from 1000 to 5000 advances 33 ms.
    if (dt > 2000) dt = 33;
    update(dt);
    m_lastAnimateTime = time;
}

void IEmitter::setPosition(const core::vector3df& position)
{
    ISceneNode::setPosition(position);
    // In world space the box is kept relative to the position, so moving marks it stale.
    if (!m_localSpace) Flags |= EF_BOX_STALE;
}

bool IEmitter::IsFinished() const
{
    if (m_life == -1) return false;
    // Life is in frames, so m_life 30 ends at an age of about 1000 ms.
    return static_cast<float>(m_age) >= static_cast<float>(m_life) * efflib::kFrameMs;
}

void IEmitter::update(unsigned int dt)
{
    if (!isVisible()) return;
    const int delay = efflib::framesToMs(m_delay);
    // During the delay the age does not advance. Once the elapsed time passes the delay, the
    // overshoot is added: a 1-frame delay (33 ms) with 20 ms elapsed and dt 33 adds 20 ms of age.
    if (delay > m_delayElapsed)
    {
        m_delayElapsed += static_cast<int>(dt);
        if (delay < m_delayElapsed) m_age += m_delayElapsed - delay;
        return;
    }
    m_age += static_cast<int>(dt);
    const bool alive =
        m_life == -1 || static_cast<float>(m_age) < static_cast<float>(m_life) * efflib::kFrameMs;
    // Emission happens when more than the interval has passed since the last one. An interval of 0
    // emits on each update that advances the age.
    if (alive && efflib::framesToMs(m_interval) < m_age - m_lastEmitTime)
    {
        // No emission can place more particles than the pool holds.
        int n = efflib::toInt(emitCount.getDataAtTime(m_age));
        if (n > MAX_PARTICLES) n = MAX_PARTICLES;
        for (int i = 0; i < n; ++i)
            emitByType();
        m_lastEmitTime = m_age;
    }
    // An ended emitter that takes its particles with it idles them all and leaves the box as it
    // was.
    if (!alive && m_endWithEmitter)
    {
        endAllParticles();
        return;
    }
    // Bounds are rebuilt from live particles in node space, with world-space particles taken
    // relative to the emitter's position.
    m_box = kEmptyBox;
    const core::vector3df origin = getAbsolutePosition();
    for (IParticle* p : m_particles)
    {
        if (p->isIdle()) continue;
        p->update(dt);
        // Affectors run after the particle's own step, each seeing the speed the previous one
        // left.
        for (IAffector* affector : m_affectors)
            if (affector->m_enabled) affector->affect(p);
        m_box.addInternalPoint(m_localSpace ? p->m_position : p->m_position - origin);
    }
    Flags |= EF_BOX_STALE;
}

IParticle* IEmitter::emitByType()
{
    IParticle* p = nullptr;
    // Shape 0 is a point and 1 to 3 a disc; any other value emits nothing.
    if (m_shape == 0)
        p = emit_point();
    else if (m_shape >= 1 && m_shape <= 3)
        p = emit_disc();
    m_lastParticle = p;
    return p;
}

IParticle* IEmitter::emit()
{
    IParticle* p = GetIdleParticle();
    if (p) p->init(*m_desc);
    return p;
}

IParticle* IEmitter::GetIdleParticle()
{
    const int count = static_cast<int>(m_particles.size());
    for (int looked = 0; looked < count; ++looked)
    {
        // The search starts where the last one stopped and wraps once round the pool; m_nextIdle
        // stays on the particle returned.
        if (m_nextIdle >= count) m_nextIdle = 0;
        IParticle* p = m_particles[m_nextIdle];
        if (p->isIdle()) return p;
        ++m_nextIdle;
    }
    // The pool grows only when every particle is busy and it holds fewer than MAX_PARTICLES.
    if (count >= MAX_PARTICLES) return nullptr;
    // A description of an unknown kind makes no particle; the emission is skipped.
    IParticle* fresh = m_desc->GetParticle(this);
    if (fresh) m_particles.push_back(fresh);
    return fresh;
}

void IEmitter::endAllParticles()
{
    // Idled particles stay in the pool for reuse.
    for (IParticle* p : m_particles)
        p->setIdle();
}

void IEmitter::releaseAllParticles()
{
    // The particles are deleted, so m_nextIdle and m_lastParticle are reset with them.
    for (IParticle* p : m_particles)
        delete p;
    m_particles.clear();
    m_nextIdle = 0;
    m_lastParticle = nullptr;
}

void IEmitter::AddAffector(IAffector* affector)
{
    if (affector) m_affectors.push_back(affector);
}

int IEmitter::GetLiveParticleCount() const
{
    int n = 0;
    for (const IParticle* p : m_particles)
        n += p->isIdle() ? 0 : 1;
    return n;
}

void IEmitter::Scale(float f)
{
    radiusX *= f;
    radiusY *= f;
    radiusZ *= f;
    speed *= f;
    directionalSpeed *= f;
    offsetX *= f;
    offsetY *= f;
    offsetZ *= f;
    // The description is shared with clones, so a clone's width and height change too.
    m_desc->width *= f;
    m_desc->height *= f;
    for (IAffector* affector : m_affectors)
        if (!affector->m_scaleFixed) affector->scale(f);
}

core::vector3df IEmitter::spread(const core::vector3df& dir, const core::vector3df& other) const
{
    const int a = spreadAngle.getDataAtTime(m_age);
    // The spread angle is in whole degrees. It tilts dir about the axis dir x other, and 0 returns
    // dir unchanged.
    if (a == 0) return dir;
    core::quaternion q;
    // The factor turns degrees into radians.
    q.fromAngleAxis(static_cast<float>(a) * 0.017453292f, dir.crossProduct(other));
    core::vector3df out;
    q.getMatrix().rotateVect(out, dir);
    return out;
}

IParticle* IEmitter::emit_point()
{
    IParticle* p = emit();
    if (!p) return nullptr;
    core::vector3df position(offsetX.getDataAtTime(m_age), offsetY.getDataAtTime(m_age),
                             offsetZ.getDataAtTime(m_age));
    core::vector3df velocity(0, 0, 0);
    float s = speed.getDataAtTime(m_age);
    if (s != 0.f)
    {
        if (m_speedRandom != 0) s *= efflib::upwardFactor(m_speedRandom);
        // The random part has each component in [-512, 511] before normalising, then takes length
        // s.
        velocity = efflib::normalized(efflib::randomVector()) * s;
    }
    float d = directionalSpeed.getDataAtTime(m_age);
    if (d != 0.f)
    {
        if (m_directionalSpeedRandom != 0) d *= efflib::upwardFactor(m_directionalSpeedRandom);
        core::vector3df dir = efflib::normalized(direction.getDataAtTime(m_age));
        if (spreadAngle.getDataAtTime(m_age) != 0)
            dir = spread(dir, efflib::normalized(efflib::randomVector()));
        velocity += dir * d;
    }
    // In world space the offset point goes through the full transform, while the velocity is only
    // turned.
    if (!m_localSpace)
    {
        const core::matrix4& m = getAbsoluteTransformation();
        m.transformVect(position);
        m.rotateVect(velocity);
    }
    p->m_position = position;
    p->setSpeed(velocity);
    return p;
}

IParticle* IEmitter::emit_disc()
{
    IParticle* p = emit();
    if (!p) return nullptr;
    // m_facing is reset on every emission and set only when facing the camera.
    m_facing.makeIdentity();
    core::vector3df r = efflib::randomVector();
    // Zeroing Y puts the point on the XZ disc.
    r.Y = 0.f;
    r = efflib::normalized(r);
    // Each axis draws its own shrink of (100 - eff_rand(0, k)) percent of its radius, so k 20
    // keeps 80 to 100 percent.
    const int k = radiusRandom.getDataAtTime(m_age);
    const float px =
        r.X * radiusX.getDataAtTime(m_age) * (100.f - static_cast<float>(efflib::eff_rand(0, k))) * 0.01f;
    const float pz =
        r.Z * radiusZ.getDataAtTime(m_age) * (100.f - static_cast<float>(efflib::eff_rand(0, k))) * 0.01f;
    core::vector3df point(px, 0.f, pz);
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    // Without a camera the disc keeps its own orientation.
    const bool facing = m_faceCamera && camera;
    if (facing)
        m_facing =
            rotationFromTo(core::vector3df(0, 1, 0), camera->getAbsolutePosition() - camera->getTarget());
    // Velocity starts outward from the centre and takes length speed; a zero speed zeroes it.
    core::vector3df velocity = efflib::normalized(point);
    float s = speed.getDataAtTime(m_age);
    if (s != 0.f)
    {
        if (m_speedRandom != 0) s *= efflib::upwardFactor(m_speedRandom);
        velocity *= s;
    }
    else
        velocity.set(0, 0, 0);
    float d = directionalSpeed.getDataAtTime(m_age);
    if (d != 0.f)
    {
        if (m_directionalSpeedRandom != 0) d *= efflib::upwardFactor(m_directionalSpeedRandom);
        core::vector3df dir = efflib::normalized(direction.getDataAtTime(m_age));
        // On the disc, spread tilts the direction about an axis across dir and the inward vector.
        if (spreadAngle.getDataAtTime(m_age) != 0) dir = spread(dir, efflib::normalized(-point));
        velocity += dir * d;
    }
    point += core::vector3df(offsetX.getDataAtTime(m_age), offsetY.getDataAtTime(m_age),
                             offsetZ.getDataAtTime(m_age));
    // When facing, point and velocity are turned by m_facing. In world space only the emitter's
    // position is added, not its rotation or scale.
    if (facing)
    {
        m_facing.transformVect(point);
        if (!m_localSpace) point += getAbsolutePosition();
        m_facing.transformVect(velocity);
    }
    else if (!m_localSpace)
    {
        const core::matrix4& m = getAbsoluteTransformation();
        m.transformVect(point);
        // Velocity follows the node's rotation only when m_rotateVelocity is set.
        if (m_rotateVelocity) m.rotateVect(velocity);
    }
    p->m_position = point;
    p->setSpeed(velocity);
    return p;
}

void IEmitter::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver) return;
    core::matrix4 world;
    // World-space particles draw with an identity world matrix.
    if (m_localSpace)
    {
        const core::matrix4& a = getAbsoluteTransformation();
        // Camera-facing local particles keep the node's scale and position but drop its rotation.
        if (m_faceCamera)
        {
            const core::vector3df s = a.getScale();
            world.makeIdentity();
            world[0] = s.X;
            world[5] = s.Y;
            world[10] = s.Z;
            world.setTranslation(a.getTranslation());
        }
        else
            world = a;
    }
    driver->setTransform(video::ETS_WORLD, world);
    const boost::intrusive_ptr<video::CMaterial>& material = m_desc->GetMaterial();
    // Without a material nothing is drawn, though the world transform is already set.
    if (!material) return;
    driver->setMaterial(material);
    // Particles draw from last to first.
    for (size_t i = m_particles.size(); i-- > 0;)
        if (!m_particles[i]->isIdle()) m_particles[i]->render(driver);
}

IEmitter* IEmitter::Clone()
{
    IEmitter* copy = new IEmitter(m_owner);
    char name[512];
    // The copy's name is the original's with _clone added, cut to 511 bytes.
    std::snprintf(name, sizeof(name), "%s_clone", getName());
    copy->setName(name);
    copy->m_box = m_box;
    // Each affector is cloned, while the description below is shared rather than copied.
    for (IAffector* affector : m_affectors)
        copy->m_affectors.push_back(affector->clone());
    copy->m_desc = m_desc;
    copy->m_shape = m_shape;
    copy->m_delay = m_delay;
    copy->m_localSpace = m_localSpace;
    copy->m_faceCamera = m_faceCamera;
    copy->m_life = m_life;
    copy->m_interval = m_interval;
    copy->m_word3 = m_word3;
    copy->m_word7 = m_word7;
    copy->m_endWithEmitter = m_endWithEmitter;
    copy->m_speedRandom = m_speedRandom;
    copy->m_directionalSpeedRandom = m_directionalSpeedRandom;
    // Track assignment merges, so the copy's constructor keys (radiusX 1 at frame 0, say) stay
    // unless the source has a key at the same frame.
    copy->radiusX = radiusX;
    copy->radiusY = radiusY;
    copy->radiusZ = radiusZ;
    copy->radiusRandom = radiusRandom;
    copy->rotationX = rotationX;
    copy->rotationY = rotationY;
    copy->rotationZ = rotationZ;
    copy->offsetX = offsetX;
    copy->offsetY = offsetY;
    copy->offsetZ = offsetZ;
    copy->emitCount = emitCount;
    copy->speed = speed;
    copy->directionalSpeed = directionalSpeed;
    copy->spreadAngle = spreadAngle;
    copy->direction = direction;
    return copy;
}
