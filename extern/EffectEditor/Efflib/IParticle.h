#pragma once
#include "ostrel/core/vector3d.h"
#include "ostrel/video/S3DVertex.h"
#include <vector>

class IEmitter;
class ParticleDesc;
namespace ostrel
{
namespace video
{
class IVideoDriver;
}
} // namespace ostrel

// One textured quad of four vertices that its emitter starts, moves, animates and draws.
class IParticle
{
public:
    explicit IParticle(IEmitter* emitter);
    virtual ~IParticle() {}
    virtual void update(unsigned int dt);
    virtual void init(const ParticleDesc& desc);
    virtual void render(ostrel::video::IVideoDriver* driver);

    void reset();
    void setSpeed(const ostrel::core::vector3df& speed) { m_speed = speed; }
    const ostrel::video::S3DVertex& getVertex(int i) const { return m_vertices[i]; }
    bool isIdle() const { return m_idle; }
    void setIdle() { m_idle = true; }

    IEmitter* m_emitter;
    int m_age;
    int m_life;
    bool m_idle;
    ostrel::video::S3DVertex m_vertices[4];
    ostrel::core::vector3df m_angle;
    float m_width;
    float m_height;
    ostrel::core::vector3df m_speed;
    ostrel::core::vector3df m_position;
    ostrel::core::vector3df m_spinFactor;

    static const unsigned short s_indices[6];
};

// Faces the camera with a roll.
class ParticleBillboard : public IParticle
{
public:
    using IParticle::IParticle;
    void update(unsigned int dt) override;
};

// Turns freely in space.
class ParticleFree : public IParticle
{
public:
    using IParticle::IParticle;
    void update(unsigned int dt) override;
};

// Stretched along its velocity.
class ParticleDirectional : public IParticle
{
public:
    using IParticle::IParticle;
    void update(unsigned int dt) override;
};

// Invisible; carries clones of its emitter's child emitters.
class ParticleEmitter : public IParticle
{
public:
    using IParticle::IParticle;
    ~ParticleEmitter() override;
    void update(unsigned int dt) override;
    void init(const ParticleDesc& desc) override;
    void render(ostrel::video::IVideoDriver*) override {}
    void DestroyEmitters(bool inSceneWalk);

    std::vector<IEmitter*> m_emitters;
};

// A ribbon segment between two named nodes of the emitter's parent.
class ParticleStripe : public IParticle
{
public:
    using IParticle::IParticle;
    void init(const ParticleDesc& desc) override;
};

extern const char* const dummy_stripe_begin;
extern const char* const dummy_stripe_end;
