/*
 * Gives a particle description its own material and texture, and makes particles of its kind.
 * Blend type and texture are set separately, and each setter ends in applyTexture, so the material
 * carries the current texture whichever of the two is set first.
 */
#include "ParticleDesc.h"
#include "IEmitter.h"
#include "IParticle.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IVideoDriver.h"

ParticleDesc::ParticleDesc(IEmitter* emitter)
    : m_emitter(emitter), m_blendType(1), m_particleType(PT_BILLBOARD), m_life(100), m_lifeRandom(0),
      red(255), green(255), blue(255), alpha(255), width(1.f), height(1.f), m_sizeRandom(0),
      m_sizeRandomShared(false), m_angle{{0.f, 0}, {0.f, 0}, {0.f, 0}}, spinX(0.f), spinY(0.f),
      spinZ(0.f), m_spinRandom{0, 0, 0}, widthScale(1.f), heightScale(1.f), m_reserved14(0)
{
    // Gives every description a material of blend type 1 before any texture is set.
    SetBlendType(1);
}

ParticleDesc::~ParticleDesc() {}

void ParticleDesc::SetBlendType(int blendType)
{
    // Stored for any value, even one that leaves the material as it was.
    m_blendType = blendType;
    if (blendType != 0 && blendType != 1) return;
    boost::intrusive_ptr<ostrel::video::CMaterial> shared = EfflibGetMaterial(blendType);
    // Null when no shared material exists for the type; applyTexture then does nothing.
    m_material = shared ? shared->clone() : nullptr;
    applyTexture();
}

void ParticleDesc::SetTextureName(const char* name)
{
    const char* prefix = EfflibGetTextureSearchPath();
    // A null prefix or name counts as empty; the texture becomes null when there is no device or
    // driver.
    m_texturePath = std::string(prefix ? prefix : "") + (name ? name : "");
    ostrel::IDevice* device = EfflibGetOstrelDevice();
    ostrel::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    m_texture = driver ? driver->getTextureManager().getTexture(m_texturePath.c_str()) : nullptr;
    applyTexture();
}

void ParticleDesc::applyTexture()
{
    if (!m_material) return;
    const ostrel::u16 id = m_material->getMaterialRenderer()->getParameterID(ostrel::video::ESPT_TEXTURE, 0);
    // Only the material's first texture parameter is set, and only when the renderer returns an id
    // other than 0xffff for it.
    if (id != 0xffff) m_material->setParameter(id, 0, m_texture);
}

IParticle* ParticleDesc::GetParticle(IEmitter* owner) const
{
    switch (m_particleType)
    {
    case PT_BILLBOARD:
        return new ParticleBillboard(owner);
    case PT_FREE:
        return new ParticleFree(owner);
    case PT_DIRECTIONAL:
        return new ParticleDirectional(owner);
    case PT_EMITTER:
        return new ParticleEmitter(owner);
    case PT_STRIPE:
        return new ParticleStripe(owner);
    default:
        return nullptr;
    }
}
