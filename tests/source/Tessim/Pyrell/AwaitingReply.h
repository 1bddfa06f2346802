// Whether a device waits on an answer from the stand-in services, whose silence it times out on the game's
// clock. The tests run their games on a fast clock; while this holds they move that clock on no faster than
// the real one, so that a service process which a loaded machine starves for a few seconds is not taken for
// one that never answers.
#pragma once
#include "Common/TolvexComponent.h"
#include "Common/TolvexSereverConfig.h"
#include "Account/TolvexLogin.h"
#include "Account/TolvexSocial.h"
#include "Account/TolvexUser.h"
#include "Multiplayer/TolvexMPLobby.h"
#include "Pyrell/PyrellManager.h"
#include "Pyrell/PyrellRank.h"

namespace pyrell_test
{
// A web request is out (the configuration, the login, the user, the friends, the messages, the leaderboard,
// the ranking or a score), or the lobby awaits a reply or the connection's greeting.
inline bool AwaitingReply(const PyrellManager& device)
{
    const TolvexWebComponent* web[] = {device.m_pServerConfig, device.m_pLogin,   device.m_pUser,
                                       device.m_pUserFriend,   device.m_pMessage, device.m_pLeaderboard,
                                       device.m_pRank};
    for (const TolvexWebComponent* c : web)
        if (c && c->IsEnabled()) return true;
    return device.m_lobby && device.m_lobby->IsWaiting();
}
} // namespace pyrell_test
