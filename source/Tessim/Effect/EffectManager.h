#pragma once
#include "Efflib/EffectImpl.h"

// The game's pool of live particle effects: 20 slots, each owning one loaded effect.
//
// A handle names a slot and the generation of the effect in it (slot + 32 x generation), so a
// handle kept after its effect went (released by Update when finished, or destroyed) names nothing:
// GetEffect answers null for it and DestoryEffectInstance leaves the slot's new effect alone.
// Handles are never negative; -1 means no effect.
class EffectManager
{
public:
    enum
    {
        SLOT_NUM = 20,
        HANDLE_SLOT_BITS = 5
    };

    EffectManager();
    virtual ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Loads a ".beff" file into the lowest free slot; its handle, or -1 when the file does not load
    // or every slot is taken.
    virtual int CreateEffectInstance(const char* file);
    virtual void DestoryEffectInstance(int handle);
    // The effect the handle names, null when it names none (any more).
    virtual EffectImpl* GetEffect(int handle);
    // Deletes every finished effect that is marked for release.
    virtual void Update(unsigned int dt);

    // The slot a live handle names, -1 for a stale or bad one.
    int GetSlot(int handle) const;
    int GetLiveCount() const;

    EffectImpl* m_pEffects[SLOT_NUM];

private:
    int m_generation[SLOT_NUM];
};

// Lets go of the effect library's shared materials while their driver still lives.
void EfflibReleaseSharedMaterials();
