#pragma once
#include "CKeyData.h"
#include "ostrel/video/CMaterial.h"
#include <string>

class IEmitter;
class IParticle;

// The recipe of an emitter's particles: kind, life, colour, size and spin over time, and the
// material and texture they draw with.
class ParticleDesc
{
public:
    enum
    {
        PT_BILLBOARD = 0,
        PT_FREE = 1,
        PT_DIRECTIONAL = 2,
        PT_EMITTER = 3,
        PT_STRIPE = 4
    };

    explicit ParticleDesc(IEmitter* emitter);
    ~ParticleDesc();
    ParticleDesc(const ParticleDesc&) = delete;
    ParticleDesc& operator=(const ParticleDesc&) = delete;

    // 0 blended, 1 additive; other values keep the current material. Each description draws with
    // a material of its own (a copy of the blend type's shared one), so that descriptions of one
    // blend type can carry different textures.
    void SetBlendType(int blendType);
    void SetTextureName(const char* name);
    // A new particle of the description's kind for `owner`; null for a kind outside 0-4.
    IParticle* GetParticle(IEmitter* owner) const;

    const boost::intrusive_ptr<ostrel::video::CMaterial>& GetMaterial() const { return m_material; }
    const char* GetTexturePath() const { return m_texturePath.c_str(); }

    IEmitter* m_emitter;
    int m_blendType;
    int m_particleType;
    std::string m_texturePath;
    int m_life;
    int m_lifeRandom;
    CKeyDataInt red, green, blue, alpha;
    CKeyDataFloat width, height;
    int m_sizeRandom;
    bool m_sizeRandomShared;
    struct SAngle
    {
        float angle;
        int random;
    } m_angle[3];
    CKeyDataFloat spinX, spinY, spinZ;
    int m_spinRandom[3];
    CKeyDataFloat widthScale, heightScale;
    int m_reserved14;
    boost::intrusive_ptr<ostrel::video::CMaterial> m_material;

private:
    void applyTexture();
    boost::intrusive_ptr<ostrel::video::ITexture> m_texture;
};
