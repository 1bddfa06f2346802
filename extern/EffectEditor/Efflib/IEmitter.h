#pragma once
#include "CKeyData.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/scene/ISceneNode.h"
#include <memory>
#include <vector>

class EffectImpl;
class IAffector;
class IParticle;
class ParticleDesc;

// A scene node that gives off particles: a pool of particles, one description, affectors and 15
// key tracks over its own age. The scene manager animates it (onAnimate advances it) and draws it
// in the transparent pass.
class IEmitter : public ostrel::scene::ISceneNode
{
public:
    // The pool reuses idle particles and grows while none is idle, up to this many; past it an
    // emission is skipped until a particle goes idle.
    enum
    {
        MAX_PARTICLES = 2048
    };

    explicit IEmitter(EffectImpl* owner);
    ~IEmitter() override;

    bool onRegisterSceneNode() override;
    void onAnimate(ostrel::u32 timeMs) override;
    void render(void* userData) override;
    const ostrel::core::aabbox3df& getBoundingBox() const override { return m_box; }
    using ostrel::scene::ISceneNode::setPosition;
    void setPosition(const ostrel::core::vector3df& position) override;
    ostrel::scene::E_SCENE_NODE_TYPE getType() const override { return ostrel::scene::ESNT_EFFECT_EMITTER; }

    void update(unsigned int dt);
    bool IsFinished() const;
    IParticle* emitByType();
    IParticle* emit();
    IParticle* GetIdleParticle();
    void endAllParticles();
    void releaseAllParticles();
    void AddAffector(IAffector* affector);
    void Scale(float f);
    IEmitter* Clone();

    ParticleDesc& GetDesc() { return *m_desc; }
    const ParticleDesc& GetDesc() const { return *m_desc; }
    const std::vector<IParticle*>& GetParticles() const { return m_particles; }
    const std::vector<IAffector*>& GetAffectors() const { return m_affectors; }
    int GetLiveParticleCount() const;

    IParticle* m_lastParticle;
    ostrel::core::aabbox3df m_box;
    std::vector<IParticle*> m_particles;
    int m_nextIdle;
    std::vector<IAffector*> m_affectors;
    int m_age;
    int m_lastEmitTime;
    int m_delayElapsed;
    unsigned int m_lastAnimateTime;
    ostrel::core::matrix4 m_facing;
    // Shared with this emitter's clones, so that it lives as long as any of them, whichever goes first.
    std::shared_ptr<ParticleDesc> m_desc;
    bool m_localSpace;
    bool m_rotateVelocity;
    bool m_faceCamera;
    int m_shape;
    int m_delay;
    CKeyDataFloat radiusX, radiusY, radiusZ;
    CKeyDataInt radiusRandom;
    CKeyDataFloat rotationX, rotationY, rotationZ;
    CKeyDataFloat offsetX, offsetY, offsetZ;
    CKeyDataFloat emitCount;
    int m_word3;
    int m_life;
    int m_interval;
    int m_word7;
    bool m_endWithEmitter;
    CKeyDataFloat speed;
    int m_speedRandom;
    CKeyDataFloat directionalSpeed;
    CKeyDataInt spreadAngle;
    CKeyDataVector direction;
    int m_directionalSpeedRandom;
    EffectImpl* m_owner;

private:
    IParticle* emit_point();
    IParticle* emit_disc();
    ostrel::core::vector3df spread(const ostrel::core::vector3df& dir,
                                   const ostrel::core::vector3df& other) const;
};
