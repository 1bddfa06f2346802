/*
 * Builds the registry with every slot and service null and no language chosen, and keeps the
 * sprite slot table with index checks. Destroying it clears the singleton pointer only when that
 * pointer names this instance.
 */
#include "Common/Root.h"

Root::Root()
    : m_pDevice(nullptr), m_pSceneManager(nullptr), m_pVideoDriver(nullptr),
      m_pTextureManager(nullptr), m_pSprites{}, m_pFonts{}, m_pTouchpad(nullptr), m_pMenuFactory(nullptr),
      m_pApp(nullptr), m_pGraphics(nullptr), m_pOnlineManager(nullptr), m_pNetworkEngine(nullptr),
      m_pInput(nullptr), m_pMessageCenter(nullptr), m_pStrings(nullptr), m_pTextBuffer(nullptr),
      m_nStringCount(0), m_eLanguage(LANGUAGE_NONE), m_bMissingTextReported(false)
{
}

Root::~Root()
{
    if (msSingleton == this) msSingleton = nullptr;
}

AnimObject2D* Root::GetSprite(int slot) const
{
    if (slot < 0 || slot >= SPRITE_SLOT_NUM) return nullptr;
    return m_pSprites[slot];
}

bool Root::SetSpriteIfEmpty(int slot, AnimObject2D* sprite)
{
    // An occupied slot refuses the sprite, so the first one registered stays; the caller keeps
    // ownership either way.
    if (slot < 0 || slot >= SPRITE_SLOT_NUM || m_pSprites[slot]) return false;
    m_pSprites[slot] = sprite;
    return true;
}

void Root::ClearSprite(int slot, AnimObject2D* sprite)
{
    if (slot < 0 || slot >= SPRITE_SLOT_NUM) return;
    // Clearing only the same sprite stops an owner whose sprite was refused from emptying
    // another's slot.
    if (m_pSprites[slot] == sprite) m_pSprites[slot] = nullptr;
}
