/*
 * Acts on one particle at its own age. Gravity adds strength times the normalised direction to the
 * speed on each call, and acceleration multiplies the speed by factor. clone builds the same type
 * with the same param, then copies the enabled flag and the tracks.
 */
#include "IAffector.h"
#include "IParticle.h"

void AffectorGravity::affect(IParticle* p)
{
    const ostrel::core::vector3df d = efflib::normalized(gravityDirection.getDataAtTime(p->m_age));
    const float k = strength.getDataAtTime(p->m_age);
    p->m_speed += d * k;
}

IAffector* AffectorGravity::clone() const
{
    AffectorGravity* copy = new AffectorGravity(m_param);
    copy->m_enabled = m_enabled;
    // Track assignment merges into the constructor's frame-0 key, so a source key at frame 0
    // replaces it.
    copy->strength = strength;
    copy->gravityDirection = gravityDirection;
    return copy;
}

void AffectorAcc::affect(IParticle* p)
{
    p->m_speed *= factor.getDataAtTime(p->m_age);
}

IAffector* AffectorAcc::clone() const
{
    AffectorAcc* copy = new AffectorAcc(m_param);
    copy->m_enabled = m_enabled;
    copy->factor = factor;
    return copy;
}
