/*
 * Installs the factories for the hub and disconnect screens into the shared maker table, and keeps
 * the single shared game-call table.
 */
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateMenu.h"

void InstallOrvaneScreens()
{
    OrvaneScreenMakers& makers = GetOrvaneScreenMakers();
    makers.hub = [](OrvaneStateHandler* h) -> OrvaneState* { return new OrvaneStateMenu(h); };
    makers.disconnect = [](OrvaneStateHandler* h, OrvaneState* last) -> OrvaneState*
    { return new OrvaneStateDisconnect(h, last); };
}

OrvaneGameCalls& GetOrvaneGameCalls()
{
    static OrvaneGameCalls calls;
    return calls;
}
