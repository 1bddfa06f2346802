#pragma once

// One live particle effect of the pool.
class EffectImpl
{
public:
    virtual ~EffectImpl() {}
    virtual void SetScale(float x, float y, float z) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;

    // Set by the creator: the pool deletes the effect once all its emitters have finished.
    bool m_bReleaseWhenFinished = false;
};

// The game's pool of live effects (20 slots).
class EffectManager
{
public:
    enum
    {
        SLOT_NUM = 20,
    };

    virtual ~EffectManager() {}
    // Loads an effect file into the first free slot; the slot index, or -1 when loading fails or
    // every slot is taken.
    virtual int CreateEffectInstance(const char* file) = 0;
    virtual void DestoryEffectInstance(int slot) = 0;
    // The effect in the slot, null when the slot is empty.
    virtual EffectImpl* GetEffect(int slot) = 0;
    // Deletes every finished effect that is marked for release.
    virtual void Update(unsigned int dt) = 0;
};
