/*
 * Keeps one installed seat host behind GetSeatHost. When none is installed, or null is installed,
 * a built-in idle host takes its place, and that idle host reports a fixed ASCII player name.
 */
#include "Network/SeatHost.h"
#include "Network/NetworkEngine.h"

namespace
{
CIdleSeatHost g_idleSeatHost;
ISeatHost* g_pSeatHost = &g_idleSeatHost;
} // namespace

ISeatHost& GetSeatHost()
{
    return *g_pSeatHost;
}

void SetSeatHost(ISeatHost* host)
{
    g_pSeatHost = host ? host : &g_idleSeatHost;
}

ENV::MULTI_PLAYER_STYLE ISeatHost::GetStyle()
{
    CNetworkEngine* engine = GetNetworkEngine();
    return engine ? engine->GetStyle() : ENV::MULTI_PLAYER_STYLE_NONE;
}

void CIdleSeatHost::GetPlayerName(unsigned short out[16])
{
    static const char kName[] = "Player";
    int i = 0;
    for (; kName[i] && i < 15; ++i)
        out[i] = static_cast<unsigned short>(kName[i]);
    // Fills the rest with zeros up to all 16 units, so the name is always terminated: "Player"
    // fills units 0 to 5 and units 6 to 15 are 0.
    for (; i < 16; ++i)
        out[i] = 0;
}
