/*
 * Runs the effect pool. Creation fills the lowest empty slot and bumps that slot's generation, and
 * every lookup and destroy goes through GetSlot, which accepts a handle only while its slot is
 * filled and its generation matches. The slots own their effects, which are deleted by a destroy,
 * by Update once they are finished and marked, or by the destructor.
 */
#include "EffectManager.h"

// ---- the pool ----

EffectManager::EffectManager()
{
    for (int i = 0; i < SLOT_NUM; ++i)
    {
        m_pEffects[i] = nullptr;
        m_generation[i] = 0;
    }
}

EffectManager::~EffectManager()
{
    for (EffectImpl*& effect : m_pEffects)
    {
        delete effect;
        effect = nullptr;
    }
    EfflibReleaseSharedMaterials();
}

int EffectManager::GetSlot(int handle) const
{
    if (handle < 0) return -1;
    // The low 5 bits give 0-31, and 20-31 name no slot.
    const int slot = handle & ((1 << HANDLE_SLOT_BITS) - 1);
    if (slot >= SLOT_NUM || !m_pEffects[slot]) return -1;
    return (handle >> HANDLE_SLOT_BITS) == m_generation[slot] ? slot : -1;
}

int EffectManager::GetLiveCount() const
{
    int n = 0;
    for (const EffectImpl* effect : m_pEffects)
        n += effect != nullptr;
    return n;
}

int EffectManager::CreateEffectInstance(const char* file)
{
    for (int slot = 0; slot < SLOT_NUM; ++slot)
    {
        if (m_pEffects[slot]) continue;
        EffectImpl* effect = new EffectImpl();
        if (!effect->LoadEffect(file))
        {
            delete effect;
            // A failed load gives up at once; later free slots are not tried.
            return -1;
        }
        m_pEffects[slot] = effect;
        // Generations wrap well before the handle could turn negative.
        m_generation[slot] = (m_generation[slot] + 1) & 0xFFFFFF;
        // The first effect in slot 3 gets generation 1, so its handle is 32 + 3 = 35.
        return (m_generation[slot] << HANDLE_SLOT_BITS) | slot;
    }
    return -1;
}

EffectImpl* EffectManager::GetEffect(int handle)
{
    const int slot = GetSlot(handle);
    return slot >= 0 ? m_pEffects[slot] : nullptr;
}

void EffectManager::DestoryEffectInstance(int handle)
{
    const int slot = GetSlot(handle);
    if (slot < 0) return;
    delete m_pEffects[slot];
    m_pEffects[slot] = nullptr;
}

void EffectManager::Update(unsigned int)
{
    for (EffectImpl*& effect : m_pEffects)
        if (effect && effect->m_releaseWhenFinished && effect->IsFinished())
        {
            delete effect;
            effect = nullptr;
        }
}
