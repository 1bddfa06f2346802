/*
 * Particles of five kinds, each a quad of four vertices that the emitter draws as two triangles.
 * init samples the emitter's description once for life, starting colour, angles, spin factors and
 * size, and IParticle::update ages, moves and recolours the particle, marking it idle once its
 * life is spent. The billboard, free and directional updates run the base update first and shape
 * their quad only while not idle. Billboard and directional quads are built against the active
 * camera's view, free quads against the emitter's m_facing matrix, and stripe quads, in init,
 * against named nodes of the emitter's parent; emitter particles draw nothing and move clones of
 * child emitters.
 */
#include "IEmitter.h"
#include "IParticle.h"
#include "ParticleDesc.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/IVideoDriver.h"

using namespace ostrel;

// Two triangles over the quad, 0-2-1 and 1-2-3, with vertex 0 at texture corner (0,0), 1 at (1,0),
// 2 at (0,1) and 3 at (1,1) as init assigns them.
const unsigned short IParticle::s_indices[6] = {0, 2, 1, 1, 2, 3};
// Names looked up under the emitter's parent by ParticleStripe::init for the two ends of each
// ribbon segment.
const char* const dummy_stripe_begin = "Dummy_Weapon_Start";
const char* const dummy_stripe_end = "Dummy_Weapon_End";

namespace
{
// The engine's cross product.
core::vector3df cross(const core::vector3df& a, const core::vector3df& b)
{
    return a.crossProduct(b);
}

float percentFactor(int percentage)
{
    // Returns (100 - r) / 100 for r drawn by eff_rand between 0 and percentage; e.g. r = 30 gives
    // 0.7.
    return (100.f - static_cast<float>(efflib::eff_rand(0, percentage))) * 0.01f;
}

scene::ICameraSceneNode* activeCamera(const IEmitter* emitter)
{
    // Null when the emitter, its scene manager or an active camera is missing; the billboard and
    // directional updates then return early and keep their previous corners.
    scene::CSceneManager* smgr = emitter ? emitter->getSceneManager() : nullptr;
    return smgr ? smgr->getActiveCamera() : nullptr;
}

// The emitter's rotation without translation and scale, inverted: takes world directions into the
// emitter's own space.
core::matrix4 inverseRotation(const IEmitter* emitter)
{
    core::matrix4 m = emitter->getAbsoluteTransformation();
    // Translation is cleared before inverting so it plays no part in the result.
    m[12] = m[13] = m[14] = 0.f;
    const core::vector3df s = m.getScale();
    const float sc[3] = {s.X, s.Y, s.Z};
    // Each row is divided by its own scale component to leave a pure rotation; a zero scale leaves
    // that row untouched rather than dividing by zero.
    for (int r = 0; r < 3; ++r)
        if (sc[r] != 0.f)
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] /= sc[r];
    m.makeInverse();
    return m;
}

core::vector3df turned(const core::vector3df& v, float angle, const core::vector3df& axis)
{
    core::quaternion q;
    q.fromAngleAxis(angle, axis);
    core::vector3df out;
    q.getMatrix().rotateVect(out, v);
    return out;
}
} // namespace

IParticle::IParticle(IEmitter* emitter)
    : m_emitter(emitter), m_age(0), m_life(0), m_idle(false), m_angle(0, 0, 0), m_width(0.f), m_height(0.f),
      m_speed(0, 0, 0), m_position(0, 0, 0), m_spinFactor(1, 1, 1)
{
    // Opaque white corners at the origin until init gives them texture coordinates and colour and
    // a subclass gives them positions.
    for (video::S3DVertex& v : m_vertices)
        v = video::S3DVertex(0, 0, 0, 0, 0, 0, video::SColor(255, 255, 255, 255), 0, 0);
}

void IParticle::reset()
{
    // Leaves life, colour, angles and sizes alone; init sets those right after calling it.
    m_age = 0;
    m_position.set(0, 0, 0);
    m_idle = false;
}

void IParticle::init(const ParticleDesc& desc)
{
    reset();
    // Life in ms: desc.m_life frames times kFrameMs, times a factor from m_lifeRandom, rounded by
    // toInt.
    m_life = efflib::toInt(static_cast<float>(desc.m_life) * efflib::kFrameMs *
                           efflib::upwardFactor(desc.m_lifeRandom));
    static const float tc[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Starting colour comes from each channel track's first frame; SColor takes alpha first.
    const video::SColor colour(
        static_cast<u8>(desc.alpha.getDataAtFrame(0)), static_cast<u8>(desc.red.getDataAtFrame(0)),
        static_cast<u8>(desc.green.getDataAtFrame(0)), static_cast<u8>(desc.blue.getDataAtFrame(0)));
    for (int i = 0; i < 4; ++i)
    {
        m_vertices[i].TCoords.set(tc[i][0], tc[i][1]);
        m_vertices[i].Color = colour;
    }
    // Each initial angle is the description's angle shrunk by its random percentage, e.g. angle 90
    // with a draw of 20 becomes 72.
    m_angle.X = desc.m_angle[0].angle * percentFactor(desc.m_angle[0].random);
    m_angle.Y = desc.m_angle[1].angle * percentFactor(desc.m_angle[1].random);
    m_angle.Z = desc.m_angle[2].angle * percentFactor(desc.m_angle[2].random);
    m_spinFactor.X = percentFactor(desc.m_spinRandom[0]);
    m_spinFactor.Y = percentFactor(desc.m_spinRandom[1]);
    m_spinFactor.Z = percentFactor(desc.m_spinRandom[2]);
    const int emitterAge = m_emitter ? m_emitter->m_age : 0;
    // Size is sampled at the emitter's age, not the particle's, so later particles follow the
    // width and height tracks; e.g. width 4 at that age with a draw of 25 gives m_width 3.
    const float s = 1.f - 0.01f * static_cast<float>(efflib::eff_rand(0, desc.m_sizeRandom));
    m_width = desc.width.getDataAtTime(emitterAge) * s;
    // With shared randomness the height reuses the width's factor and keeps the quad's aspect;
    // otherwise a second draw scales it.
    const float t = desc.m_sizeRandomShared
                        ? s
                        : 1.f - 0.01f * static_cast<float>(efflib::eff_rand(0, desc.m_sizeRandom));
    m_height = desc.height.getDataAtTime(emitterAge) * t;
}

void IParticle::update(unsigned int dt)
{
    // Tested before ageing, so the particle goes idle on the update after its age passes m_life:
    // with life 100 and dt 60 it ages to 60, then 120, then idles.
    if (m_age > m_life)
    {
        m_idle = true;
        return;
    }
    m_age += static_cast<int>(dt);
    // m_speed is per second: dt is in ms and 0.001 converts it, e.g. speed 5 over dt 200 moves 1.
    m_position += m_speed * (0.001f * static_cast<float>(dt));
    const ParticleDesc& desc = m_emitter->GetDesc();
    // Colours are refreshed only when the red or alpha track has more than one key; otherwise
    // init's colour stays, even if green or blue have keys.
    if (desc.red.size() > 1 || desc.alpha.size() > 1)
    {
        const video::SColor colour(static_cast<u8>(desc.alpha.getDataAtTime(m_age)),
                                   static_cast<u8>(desc.red.getDataAtTime(m_age)),
                                   static_cast<u8>(desc.green.getDataAtTime(m_age)),
                                   static_cast<u8>(desc.blue.getDataAtTime(m_age)));
        for (video::S3DVertex& v : m_vertices)
            v.Color = colour;
    }
}

void IParticle::render(video::IVideoDriver* driver)
{
    driver->drawVertexPrimitiveList(m_vertices, s_indices, 0, 4, 2, video::EVT_STANDARD, video::EPT_TRIANGLES,
                                    video::EIT_16BIT, nullptr);
}

void ParticleBillboard::update(unsigned int dt)
{
    IParticle::update(dt);
    if (m_idle) return;
    scene::ICameraSceneNode* camera = activeCamera(m_emitter);
    if (!camera) return;
    const ParticleDesc& desc = m_emitter->GetDesc();
    core::vector3df view = efflib::normalized(camera->getTarget() - camera->getAbsolutePosition());
    core::vector3df up = camera->getUpVector();
    // With particles in the emitter's space, view and up are taken into that space too, unless
    // m_faceCamera keeps them as world directions.
    if (m_emitter->m_localSpace && !m_emitter->m_faceCamera)
    {
        const core::matrix4 m = inverseRotation(m_emitter);
        m.transformVect(view);
        m.transformVect(up);
    }
    // Spin is added once per update, not scaled by dt, and rolls the up vector about the view
    // axis.
    m_angle.Z += desc.spinZ.getDataAtTime(m_age) * m_spinFactor.Z;
    if (m_angle.Z != 0.f) up = turned(up, m_angle.Z, view);
    core::vector3df right = cross(up, view);
    // Up parallel to the view gives a zero cross product; swapping X and Y of up gives a usable
    // right, e.g. up (0,1,0) becomes (1,0,0).
    if (right.getLength() == 0.f) right.set(up.Y, up.X, up.Z);
    right = efflib::normalized(right) * (desc.widthScale.getDataAtTime(m_age) * 0.5f * m_width);
    // Up is rebuilt from right and view so it stays square to the view even when the camera's up
    // is not; both vectors are half extents scaled by their tracks.
    const core::vector3df u =
        efflib::normalized(cross(right, view)) * (desc.heightScale.getDataAtTime(m_age) * 0.5f * m_height);
    const core::vector3df& p = m_position;
    m_vertices[0].Pos = p - right - u;
    m_vertices[1].Pos = p + right - u;
    m_vertices[2].Pos = p - right + u;
    m_vertices[3].Pos = p + right + u;
}

void ParticleFree::update(unsigned int dt)
{
    IParticle::update(dt);
    if (m_idle) return;
    const ParticleDesc& desc = m_emitter->GetDesc();
    m_angle += core::vector3df(desc.spinX.getDataAtTime(m_age) * m_spinFactor.X,
                               desc.spinY.getDataAtTime(m_age) * m_spinFactor.Y,
                               desc.spinZ.getDataAtTime(m_age) * m_spinFactor.Z);
    // Half extents along X and Z, so the unrotated quad lies flat in the XZ plane.
    core::vector3df a(desc.widthScale.getDataAtTime(m_age) * 0.5f * m_width, 0, 0);
    core::vector3df b(0, 0, desc.heightScale.getDataAtTime(m_age) * 0.5f * m_height);
    core::matrix4 rotation;
    rotation.setRotationRadians(m_angle);
    rotation.rotateVect(a);
    rotation.rotateVect(b);
    const core::vector3df corners[4] = {-a - b, a - b, -a + b, a + b};
    for (int i = 0; i < 4; ++i)
    {
        core::vector3df v = corners[i];
        // Corners are turned by the emitter's m_facing before the position is added, so the
        // position itself is not rotated.
        m_emitter->m_facing.transformVect(v);
        m_vertices[i].Pos = v + m_position;
    }
}

void ParticleDirectional::update(unsigned int dt)
{
    IParticle::update(dt);
    if (m_idle) return;
    scene::ICameraSceneNode* camera = activeCamera(m_emitter);
    if (!camera) return;
    const ParticleDesc& desc = m_emitter->GetDesc();
    core::vector3df view = efflib::normalized(camera->getTarget() - camera->getAbsolutePosition());
    // In local space only the view is taken into emitter space, and m_faceCamera is not consulted
    // here, unlike the billboard.
    if (m_emitter->m_localSpace) inverseRotation(m_emitter).transformVect(view);
    const core::vector3df d = efflib::normalized(m_speed);
    core::vector3df right = cross(d, view);
    // A velocity parallel to the view falls back to d with X and Y swapped, as in the billboard.
    if (right.getLength() == 0.f) right.set(d.Y, d.X, d.Z);
    right = efflib::normalized(right) * (desc.widthScale.getDataAtTime(m_age) * 0.5f * m_width);
    // The long side runs along the velocity: vertices 2 and 3 (texture v = 1) lie behind the
    // particle, vertices 0 and 1 ahead of it.
    core::vector3df along = -d * (desc.heightScale.getDataAtTime(m_age) * 0.5f * m_height);
    m_angle.Z += desc.spinZ.getDataAtTime(m_age) * m_spinFactor.Z;
    // Spin turns both half extents about the view axis, keeping them square to each other.
    if (m_angle.Z != 0.f)
    {
        right = turned(right, m_angle.Z, view);
        along = turned(along, m_angle.Z, view);
    }
    const core::vector3df& p = m_position;
    m_vertices[0].Pos = p - right - along;
    m_vertices[1].Pos = p + right - along;
    m_vertices[2].Pos = p - right + along;
    m_vertices[3].Pos = p + right + along;
}

ParticleEmitter::~ParticleEmitter()
{
    // Outside a scene walk the clones leave the tree at once.
    DestroyEmitters(false);
}

void ParticleEmitter::init(const ParticleDesc& desc)
{
    IParticle::init(desc);
    // Pool particles are reused, so clones left from a previous life are let go before new ones
    // are made.
    DestroyEmitters(true);
    // Only direct children of type ESNT_EFFECT_EMITTER are cloned, one clone each.
    for (scene::ISceneNode& child : m_emitter->getChildren())
        if (child.getType() == scene::ESNT_EFFECT_EMITTER)
            m_emitters.push_back(static_cast<IEmitter&>(child).Clone());
}

void ParticleEmitter::update(unsigned int dt)
{
    IParticle::update(dt);
    for (IEmitter* clone : m_emitters)
        clone->setPosition(m_position);
    // Clones go as soon as the age passes life, one update before the base update marks the
    // particle idle.
    if (m_life < m_age) DestroyEmitters(true);
}

// During the scene's animation walk the clones are siblings of the emitter being walked: they
// leave the tree through the scene manager's deletion queue at the end of the frame instead of
// at once, so that the walk's next node stays valid.
void ParticleEmitter::DestroyEmitters(bool inSceneWalk)
{
    for (IEmitter* clone : m_emitters)
    {
        scene::CSceneManager* smgr = clone->getSceneManager();
        // Queuing needs a scene manager and a parent; without them remove is used even during a
        // walk.
        if (inSceneWalk && smgr && clone->getParent())
        {
            // Hidden so that a queued clone draws nothing for the rest of the frame.
            clone->setVisible(false);
            smgr->addToDeletionQueue(clone);
        }
        else
            clone->remove();
        // Each clone is dropped once, after it has left the tree or been queued to leave it.
        clone->drop();
    }
    m_emitters.clear();
}

void ParticleStripe::init(const ParticleDesc& desc)
{
    IParticle::init(desc);
    scene::ISceneNode* parent = m_emitter->getParent();
    if (!parent) return;
    // A missing dummy node leaves that vertex where it was.
    if (scene::ISceneNode* begin = parent->getSceneNodeFromName(dummy_stripe_begin))
        m_vertices[2].Pos = begin->getAbsolutePosition();
    if (scene::ISceneNode* end = parent->getSceneNodeFromName(dummy_stripe_end))
        m_vertices[3].Pos = end->getAbsolutePosition();
    // The new segment's near edge is the last particle's far edge, so segments join into one
    // ribbon; the first one, with no last particle, copies its own far edge and starts with zero
    // width.
    const IParticle* last = m_emitter->m_lastParticle;
    const IParticle* source = last ? last : this;
    const video::S3DVertex v2 = source->getVertex(2);
    const video::S3DVertex v3 = source->getVertex(3);
    // Whole vertices are copied, so colour and texture coordinates come along with the positions.
    m_vertices[0] = v2;
    m_vertices[1] = v3;
}
