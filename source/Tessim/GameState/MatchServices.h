#pragma once
// What the match and its states reach through the registry: the application object, the touch pad and the
// sound effects. Each is safe outside the application's life: before the registry is filled the
// application is the global one and there is no touch pad.
#include "Common/Root.h"
#include "GamePlay/GamePlayHost.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

namespace MatchServices
{
inline CTessimApp* App()
{
    return Root::Get() ? Root::Get()->m_pApp : g_pApp;
}

// A sound effect at full volume, once; nothing without a sound manager.
inline void Play(int id)
{
    if (ITessimSoundManagerInterface* s = GetGamePlayHost().GetSoundManager())
        s->PlaySoundEffect(id, 1.0f, false);
}

inline CTouchpad* Pad()
{
    return Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
}
} // namespace MatchServices
