#pragma once
#include "CKeyData.h"

class IParticle;

// Changes the velocity of every live particle of its emitter once per emitter update.
class IAffector
{
public:
    explicit IAffector(int param, bool scaleFixed) : m_enabled(true), m_scaleFixed(scaleFixed), m_param(param)
    {
    }
    virtual ~IAffector() {}
    virtual void affect(IParticle* particle) = 0;
    virtual IAffector* clone() const = 0;
    // Multiplies the affector's size-like track (only called when m_scaleFixed is clear).
    virtual void scale(float f) = 0;

    bool m_enabled;
    bool m_scaleFixed;
    int m_param;
};

// Adds strength x normalised direction to the speed.
class AffectorGravity : public IAffector
{
public:
    explicit AffectorGravity(int param) : IAffector(param, false), strength(0.f) {}
    void affect(IParticle* particle) override;
    IAffector* clone() const override;
    void scale(float f) override { strength *= f; }

    CKeyDataFloat strength;
    // No default key: a file that gives none leaves the direction at zero (no pull).
    CKeyDataVector gravityDirection;
};

// Multiplies the speed by factor.
class AffectorAcc : public IAffector
{
public:
    explicit AffectorAcc(int param) : IAffector(param, true), factor(0.f) {}
    void affect(IParticle* particle) override;
    IAffector* clone() const override;
    void scale(float f) override { factor *= f; }

    CKeyDataFloat factor;
};
