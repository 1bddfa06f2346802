// Lobby replies and pushes as the online manager reads them: any sequence of packets of any type, in any
// sub-state, keeps the room and list within their caps, the own record within the room, every text
// terminated, and the match server's address within its room.
#include "Common/CIPhoneSocket.h"
#include "Common/ZP_API.h"
#include "Common/TolvexSettings.h"
#include "Multiplayer/DataPacket.h"
#include "Pyrell/PyrellManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// No name of the input ever leaves the machine: nothing resolves but dotted addresses.
bool NoResolver(const char*, in_addr*)
{
    return false;
}

const int kTypes[] = {17, 18, 21, 32, 35, 38, 41, 44, 47, 50, 76, 80, 12, 16, 97, 98, 99, 6, 21};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000) return 0;
    static bool once = []
    {
        // No shipped configuration: the manager stays unconfigured and sends nothing.
        tolvex::settings().configDir = "/nonexistent-tessim-fuzz/";
        tolvex::settings().documentsDir = "/nonexistent-tessim-fuzz/";
        CIPhoneSocket::SetResolver(&NoResolver);
        // The client's trace lines would cost more than the packets.
        ZP_DEBUG_SET_OUTPUT(nullptr);
        return true;
    }();
    (void)once;
    PyrellManager manager;
    std::strcpy(manager.m_szUserName, "alice");
    std::strcpy(manager.m_szRoomHost, "bob");
    manager.m_bPlayRequested = 1;
    manager.m_random = [&](int a, int b) { return a + static_cast<int>(size) % (b - a + 1); };
    size_t at = 0;
    // Each packet: a type selector, a sub-state, a 16-bit length and the fields.
    while (at + 4 <= size)
    {
        const int type = kTypes[data[at] % (sizeof kTypes / sizeof kTypes[0])];
        manager.SetOnlineSubState(data[at + 1] % 22);
        const size_t length = std::min<size_t>(data[at + 2] | (data[at + 3] << 8), size - at - 4);
        at += 4;
        DataPacketLobby packet;
        packet.setMessageBody(data + at, static_cast<int>(length));
        at += length;
        switch (type)
        {
        case 12:
            manager.OnMPCreateSessionSuccess(&packet);
            break;
        case 16:
            manager.OnMPJoinSessionSuccess(&packet);
            break;
        case 97:
            manager.OnMPListSessionSuccess(&packet);
            break;
        case 98:
            manager.OnMPGetLobbyForName(&packet);
            break;
        case 99:
            manager.OnMPGetLobbyInfo(&packet);
            break;
        case 6:
            manager.OnMPLoginSuccess(&packet);
            break;
        default:
            manager.OnMPProcessPushMessages(&packet, type);
            break;
        }
        manager.OnMPSetParamSuccess(40);
        manager.Update();
        check(manager.GetGamePlayerNum() <= PyrellManager::kMaxRecords);
        check(manager.m_lobbyList.size() <= static_cast<size_t>(PyrellManager::kMaxRecords));
        check(manager.m_lobbyInfoList.size() <= static_cast<size_t>(PyrellManager::kMaxRecords));
        check(!manager.m_pOwnPlayer || std::find(manager.m_roomPlayers.begin(), manager.m_roomPlayers.end(),
                                                 manager.m_pOwnPlayer) != manager.m_roomPlayers.end());
        for (const _PLAYER* p : manager.m_roomPlayers)
            check(p->name && p->tag && p->param && std::strlen(p->param) <= 4096);
        check(std::memchr(manager.m_szServerIP, 0, sizeof manager.m_szServerIP) != nullptr);
        check(std::memchr(manager.m_szLobbyTag, 0, sizeof manager.m_szLobbyTag) != nullptr);
        check(manager.m_nServerUdpPort == -1 ||
              (manager.m_nServerUdpPort > 0 && manager.m_nServerUdpPort < 65536));
    }
    return 0;
}
